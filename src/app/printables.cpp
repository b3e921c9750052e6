#include "app/printables.h"

#include "billing/billprints.h"
#include "labels/labelprintables.h"
#include "platform/print/printcommand.h"
#include "registries/itemscreens.h"
#include "registries/patientdata.h"
#include "registries/registryprints.h"
#include "reports/audittrail.h"
#include "reports/stockreports.h"
#include "reports/taxledger.h"
#include "reports/visitreports.h"
#include "trade/tradeprints.h"
#include "visit/visitprints.h"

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
    RegisterStockPrintables();
    RegisterTradePrintables();
    RegisterAuditTrailPrintables();
    RegisterPatientDataExport();
}
