#pragma once

// Registers every printed document of the program with the headless
// print command ("velinka print --list" names them), and every exported
// file with the export command ("velinka export --list").
void RegisterPrintableDocuments();
