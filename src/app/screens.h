#pragma once

#include "platform/ui/screenentry.h"

class MainWindow;

// The program's own windows: maintenance (actRepair), the document-number
// check (actDocCheck) and the choice of database (actSelectDb).
QList<ScreenEntry> AppScreens();

// Connects each menu entry to the screen it opens.
void RegisterScreens(MainWindow& w);
