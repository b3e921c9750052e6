#pragma once
// The stock views as a whole: the item search and the drug-use history,
// the stock card, the item movement reports (drug use, purchases, sales) and
// the reorder-point report; their menu entries, their headless printouts
// ("velinka print") and exports ("velinka export").

#include "platform/print/printcommand.h"
#include "platform/ui/screenentry.h"

#include <optional>


// actItemList, actDrugHistory, actStockCard, actDrugUse, actBuyReport (the
// purchases and sales report, in the mode the menu sets) and actReorder.
QList<ScreenEntry> StockScreens();

// "velinka print": stock-card, reorder, item-list, drug-use-history,
// drug-use, purchases, sales; "velinka export": product-list, drug-use,
// purchases, sales.
void RegisterStockPrintables();

