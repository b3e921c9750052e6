#pragma once

// Registers every printed document of the program with the headless
// print command ("velinka print --list" names them), and every exported
// file with the export command ("velinka export --list"); each with the
// menu entry of the screen it is printed or exported from, which decides
// who may run it.
void RegisterPrintableDocuments();
