/*
 * Binds each menu action name to a factory that builds a new screen each time it runs, with an
 * optional placement. AppScreens returns the program's own three windows as a list.
 * RegisterScreens hands that list to the frame along with the lists that the report, label, stock,
 * item and registry modules supply. It also registers the single screens one by one, so one call
 * at start-up wires every entry.
 */
#include "app/screens.h"

#include "app/cashdrawer.h"
#include "app/maintenance.h"
#include "app/mainwindow.h"
#include "app/numbercheck.h"
#include "billing/billingscreen.h"
#include "labels/labelprintables.h"
#include "registries/itemscreens.h"
#include "registries/registryscreens.h"
#include "registries/settings.h"
#include "reports/audittrail.h"
#include "reports/dashboard.h"
#include "reports/stockreports.h"
#include "reports/taxledger.h"
#include "reports/visitreports.h"
#include "trade/tradescreen.h"
#include "visit/visitscreen.h"

// All three entries are placed centred. Each lambda makes a new window on each call, so the list
// holds factories and no screen.
QList<ScreenEntry> AppScreens()
{
    return {{QStringLiteral("actRepair"), [] { return new MaintenanceScreen; }, ScreenPlacement::Centred},
            {QStringLiteral("actDocCheck"), [] { return new NumberCheckScreen; }, ScreenPlacement::Centred},
            {QStringLiteral("actSelectDb"), [] { return new SelectDatabaseScreen; }, ScreenPlacement::Centred}};
}

// Entries given without a placement argument take registerScreen's default. Here only the cash
// drawer and the debtors screen are placed centred among the single registrations.
void RegisterScreens(MainWindow& w)
{
    w.registerScreen(QStringLiteral("actCashDrawer"), [] { return new CashDrawerScreen; },
                     MainWindow::Placement::Centred);
    w.registerScreen(QStringLiteral("actVisit"), [] { return new VisitScreen; });
    // Goods received, sales and quotations: one screen, its kind from TradeMode.
    w.registerScreen(QStringLiteral("actStockIn"), [] { return new TradeScreen; });
    // Debtors and creditors are the same BillingScreen class built with different configs, and
    // only the debtors' window is centred.
    w.registerScreen(QStringLiteral("actDebtors"), [] { return new DebtorsScreen; }, MainWindow::Placement::Centred);
    w.registerScreen(QStringLiteral("actCreditors"), [] { return new CreditorsScreen; });
    w.registerScreen(QStringLiteral("actPurchaseTax"), [] { return new PurchaseTaxLedgerScreen; });
    w.registerScreen(QStringLiteral("actSalesTax"), [] { return new SalesTaxLedgerScreen; });
    // registerScreens takes whole lists of entries at once, in the order of these calls.
    w.registerScreens(VisitReportScreens());
    w.registerScreen(QStringLiteral("actDashboard"), [] { return new DashboardScreen; });
    w.registerScreens(LabelAndHistoryScreens());
    w.registerScreens(AppScreens());
    w.registerScreens(AuditTrailScreens());
    w.registerScreens(StockScreens());
    w.registerScreens(ItemScreens());
    w.registerScreens(RegistryScreens());
    w.registerScreen(QStringLiteral("actBusiness"), [] { return new BusinessSettingsScreen; });
    w.registerScreen(QStringLiteral("actSettings"), [] { return new SystemSettingsScreen; });
}
