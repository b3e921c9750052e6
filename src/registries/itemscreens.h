#pragma once
// The menu entries and printed documents of the items and product sets.

#include "platform/ui/screenentry.h"

// "actItems" opens the item registry, "actSets" the product-set editor.
QList<ScreenEntry> ItemScreens();
// "velinka print product-set --set SUIT_NO".
void RegisterItemPrintables();
