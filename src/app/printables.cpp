/*
 * Registers every module's printable documents and then, last, names the screen entry each
 * printable or exportable document belongs to. The app uses that entry to decide who may print or
 * export it. Most documents map to a fixed entry name. For trade and envelope the name is empty,
 * and a function picks the entry from the print options at print time.
 */
#include "app/printables.h"

#include "billing/billprints.h"
#include "labels/labelprintables.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "registries/itemscreens.h"
#include "registries/patientdata.h"
#include "registries/registryprints.h"
#include "reports/audittrail.h"
#include "reports/dashboard.h"
#include "reports/stockreports.h"
#include "reports/taxledger.h"
#include "reports/visitreports.h"
#include "trade/tradekind.h"
#include "trade/tradeprints.h"
#include "visit/visitprints.h"

namespace {

// The screen of a trade document: goods received, a sale or a quotation,
// by the kind digit of its number.
QString tradeScreen(const PrintOptions& o)
{
    // The trimmed "document" option is read as a trade number, and its family chooses the screen.
    switch (TradeKindOfNumber(o.value(QStringLiteral("document")).trimmed()).family) {
    case TradeFamily::Sale: return QStringLiteral("actTradeSale");
    case TradeFamily::Quotation: return QStringLiteral("actTradeQuotation");
    case TradeFamily::GoodsReceived: break;
    }
    // Reached for goods received and for any family value the switch does not list.
    return QStringLiteral("actStockIn");
}

// The registry an envelope is addressed from.
QString envelopeScreen(const PrintOptions& o)
{
    // Checked in order, so options holding both supplier and doctor give actSuppliers, and options
    // holding none give actCustomer.
    if (o.contains(QStringLiteral("supplier"))) return QStringLiteral("actSuppliers");
    if (o.contains(QStringLiteral("doctor"))) return QStringLiteral("actDoctors");
    if (o.contains(QStringLiteral("employee"))) return QStringLiteral("actEmployees");
    return QStringLiteral("actCustomer");
}

void nameScreens()
{
    // Several names may share one entry; receipt, drug-labels, lab and certificate all belong to
    // actVisit.
    const std::pair<const char*, const char*> documents[] = {
        {"receipt", "actVisit"},
        {"drug-labels", "actVisit"},
        {"lab", "actVisit"},
        {"certificate", "actVisit"},
        {"member-card", "actCustomer"},
        {"product-set", "actSets"},
        {"bill", "actDebtors"},
        {"bill-receipt", "actDebtors"},
        {"bill-report", "actDebtors"},
        {"supplier-bill-report", "actCreditors"},
        {"history", "actTreatHistory"},
        {"drug-use-history", "actDrugHistory"},
        {"medical-record", "actMedRecord"},
        {"treatments", "actTreatSummary"},
        {"treatments-detail", "actTreatDetail"},
        {"by-disease", "actByDisease"},
        {"by-disease-group", "actByDiseaseGroup"},
        {"fees-by-group", "actFeesByGroup"},
        {"fees-by-code", "actFeesByItem"},
        {"doctors-work", "actDoctorWork"},
        {"appointments", "actAppointments"},
        {"address-labels", "actCustomerLabels"},
        {"customer-list", "actCustomerLabels"},
        {"item-list", "actItemList"},
        {"purchases", "actBuyReport"},
        {"drug-use", "actDrugUse"},
        {"sales", "actSaleReport"},
        {"reorder", "actReorder"},
        {"stock-card", "actStockCard"},
        {"purchase-tax", "actPurchaseTax"},
        {"sales-tax", "actSalesTax"},
        {"barcode-labels", "actBarcode"},
        {"income", "actIncome"},
        {"audit-trail", "actAuditTrail"},
        {"dashboard", "actDashboard"},
    };
    // A fixed entry carries only its name, with no chooser function.
    for (const auto& [name, entry] : documents)
        setPrintableScreen(QString::fromLatin1(name), CommandScreen{QString::fromLatin1(entry)});
    // An empty name with a chooser makes the screen depend on each print's options.
    setPrintableScreen(QStringLiteral("trade"), CommandScreen{QString(), tradeScreen});
    setPrintableScreen(QStringLiteral("envelope"), CommandScreen{QString(), envelopeScreen});

    // Exports are registered separately from printables, so a name such as sales appears in both
    // tables and is registered once in each.
    const std::pair<const char*, const char*> exports[] = {
        {"appointments", "actAppointments"}, {"drug-use", "actDrugUse"}, {"product-list", "actItemList"},
        {"purchases", "actBuyReport"},       {"sales", "actSaleReport"},  {"treatments-detail", "actTreatDetail"},
        {"audit-trail", "actAuditTrail"},    {"patient", "actCustomer"},
    };
    for (const auto& [name, entry] : exports)
        setExportableScreen(QString::fromLatin1(name), CommandScreen{QString::fromLatin1(entry)});
}

} // namespace

// The module registrations run first and nameScreens last, so each document name is known before
// its screen is set.
void RegisterPrintableDocuments()
{
    // Each module adds its documents here as its printouts are built.
    RegisterBillingPrintables();
    RegisterItemPrintables();
    RegisterLabelAndHistoryPrintables();
    RegisterRegistryPrintables();
    RegisterVisitPrintables();
    RegisterTaxLedgerPrintables();
    RegisterVisitReportPrintables();
    RegisterDashboardPrintables();
    RegisterStockPrintables();
    RegisterTradePrintables();
    RegisterAuditTrailPrintables();
    RegisterPatientDataExport();
    // Last: who may print each is the app's to say (its menu).
    nameScreens();
}
