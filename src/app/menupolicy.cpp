/*
 * Decides, per menu state, whether each menu entry or menu is enabled, disabled or left as it was,
 * and finds the menu each entry lies in. MenuRuleFor answers from fixed name lists for three of
 * the states, and from a table of level digits after a login. EntryOpensAt climbs from an entry
 * through its menus with MenuOf, asking the login rule and falling back to the start-up rule where
 * the login keeps the item. Both tables are built once, on first use, and never change.
 */
#include "app/menupolicy.h"

#include <QHash>

namespace {

// The levels (digits) at which an entry is enabled after a login; level 0
// is a failed login.
const QHash<QString, QString>& loginLevels()
{
    // The entry is enabled when the level's decimal text occurs in its digit string: level 4
    // enables actStockIn ("1234") and disables actVisit ("1235"); level 0 leaves only the items
    // whose strings include 0.
    static const QHash<QString, QString> table = {
        {QStringLiteral("menuList"), QStringLiteral("012345")},
        {QStringLiteral("actCustomer"), QStringLiteral("12345")},
        {QStringLiteral("actVisit"), QStringLiteral("1235")},
        {QStringLiteral("actStockIn"), QStringLiteral("1234")},
        {QStringLiteral("actTradeStockIn"), QStringLiteral("1234")},
        {QStringLiteral("actTradeSale"), QStringLiteral("1234")},
        {QStringLiteral("actTradeQuotation"), QStringLiteral("123")},
        {QStringLiteral("actDebtors"), QStringLiteral("123")},
        {QStringLiteral("actCreditors"), QStringLiteral("123")},
        {QStringLiteral("actCashDrawer"), QStringLiteral("1235")},
        {QStringLiteral("menuRef"), QStringLiteral("123")},
        {QStringLiteral("actSets"), QStringLiteral("0123")},
        {QStringLiteral("menuSearch"), QStringLiteral("12345")},
        {QStringLiteral("menuReports"), QStringLiteral("12")},
        {QStringLiteral("actDoctorWork"), QStringLiteral("0123")},
        {QStringLiteral("actStockCard"), QStringLiteral("0123")},
        {QStringLiteral("actSelectDb"), QStringLiteral("1")},
        {QStringLiteral("actAuditTrail"), QStringLiteral("1")},
        {QStringLiteral("actDocCheck"), QStringLiteral("012345")},
        {QStringLiteral("actExit"), QStringLiteral("012345")},
        {QStringLiteral("menuHelp"), QStringLiteral("012345")},
    };
    return table;
}

// Each entry of a menu, by its menu (as the main window builds them).
const QHash<QString, QString>& menus()
{
    // The lists are written menu by menu and inverted here into entry-to-menu pairs; a name listed
    // under two menus would keep the later one, since insert replaces.
    static const QHash<QString, QString> table = [] {
        struct Menu {
            const char* name;
            const char* entries; // separated by blanks
        };
        const Menu lists[] = {
            {"menuStart", "actLogin actLogout actRepair actDocCheck actAuditTrail actSelectDb actExit"},
            {"menuList", "actCustomer actVisit actStockIn menuTradeHidden actDebtors actCreditors actCashDrawer"},
            {"menuTradeHidden", "actTradeStockIn actTradeSale actTradeQuotation"},
            {"menuRef", "actItems actDrugTypes actUsage actSets actDiseases actDoctors actEmployees actSuppliers"
                        " actBusiness actSettings"},
            {"menuSearch", "actDrugHistory actTreatHistory actTreatHistorySn"},
            {"menuReports", "actMedRecord actTreatSummary actTreatDetail actByDisease actByDiseaseGroup actFeesByGroup"
                            " actFeesByItem actDoctorWork actAppointments actCustomerLabels actItemList actBuyReport"
                            " actDrugUse actReorder actStockCard menuBuySaleHidden actBarcode actIncome actDashboard"},
            {"menuBuySaleHidden", "actBuyReport2 actPurchaseTax actSaleReport actSalesTax"},
            {"menuHelp", "actManual"},
        };
        QHash<QString, QString> parents;
        // Hidden submenus such as menuTradeHidden are themselves entries of another menu, so the
        // walk in EntryOpensAt can climb more than one level.
        for (const Menu& m : lists)
            for (const QString& e : QString::fromLatin1(m.entries).split(u' ', Qt::SkipEmptyParts))
                parents.insert(e, QString::fromLatin1(m.name));
        return parents;
    }();
    return table;
}

// Compares the whole name exactly and case-sensitively, so a name differing only in letter case
// matches nothing.
bool isOneOf(const QString& entry, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (entry == QLatin1String(n)) return true;
    return false;
}

} // namespace

// Any name not in a state's lists gets Keep, and the action stays as the previous state left it.
MenuRule MenuRuleFor(MenuState state, int level, const QString& entry)
{
    switch (state) {
    case MenuState::StartedUp:
        if (isOneOf(entry, {"menuStart", "actLogin", "actLogout", "actRepair", "actDocCheck", "actExit", "menuHelp"}))
            return MenuRule::Enable;
        if (isOneOf(entry, {"menuList", "menuRef", "menuSearch", "menuReports", "actVisit", "actStockIn",
                            "actDebtors", "actCreditors", "actCashDrawer", "actAuditTrail"}))
            return MenuRule::Disable;
        return MenuRule::Keep;
    case MenuState::LoggedOutInMenu:
        if (entry == QLatin1String("menuHelp")) return MenuRule::Enable;
        if (isOneOf(entry, {"menuList", "menuRef", "menuSearch", "menuReports", "actAuditTrail"})) return MenuRule::Disable;
        return MenuRule::Keep;
    case MenuState::LoggedIn: {
        const auto it = loginLevels().constFind(entry);
        if (it == loginLevels().constEnd()) return MenuRule::Keep;
        return it->contains(QString::number(level)) ? MenuRule::Enable : MenuRule::Disable;
    }
    case MenuState::LoggedOutInWindow:
        if (isOneOf(entry, {"menuList", "actDocCheck", "actExit", "menuHelp"})) return MenuRule::Enable;
        if (isOneOf(entry, {"actCustomer", "actVisit", "actStockIn", "actTradeStockIn", "actTradeSale",
                            "actTradeQuotation", "actDebtors", "actCreditors", "actCashDrawer", "menuRef",
                            "menuSearch", "menuReports", "actAuditTrail"}))
            return MenuRule::Disable;
        return MenuRule::Keep;
    }
    // Reached only for a value outside the enum's four cases.
    return MenuRule::Keep;
}

QString MenuOf(const QString& entry) { return menus().value(entry); }

bool EntryOpensAt(const QString& entry, int level)
{
    if (entry.isEmpty()) return false;
    // At level 4, actTradeSale is enabled ("1234"); menuTradeHidden is not in the login table, and
    // start-up also keeps it, so it passes; menuList is enabled ("012345"); its menu is empty,
    // which ends the loop. At level 5 actTradeSale is disabled and the walk returns false at once.
    for (QString e = entry; !e.isEmpty(); e = MenuOf(e)) {
        MenuRule rule = MenuRuleFor(MenuState::LoggedIn, level, e);
        if (rule == MenuRule::Keep) rule = MenuRuleFor(MenuState::StartedUp, level, e);
        if (rule == MenuRule::Disable) return false;
    }
    // A name the menu does not have opens nothing.
    return !MenuOf(entry).isEmpty();
}
