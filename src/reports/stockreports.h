#pragma once
// The stock views as a whole: the item search and the drug-use history,
// the stock card, the item movement reports (drug use, purchases, sales) and
// the reorder-point report; their menu entries, their headless printouts
// ("velinka print") and exports ("velinka export").

#include "platform/print/printcommand.h"

#include <optional>

class MainWindow;

// actItemList, actDrugHistory, actStockCard, actDrugUse, actBuyReport (the
// purchases and sales report, in the mode the menu sets) and actReorder.
void RegisterStockScreens(MainWindow& w);

// "velinka print": stock-card, reorder, item-list, drug-use-history,
// drug-use, purchases, sales; "velinka export": product-list, drug-use,
// purchases, sales.
void RegisterStockPrintables();

