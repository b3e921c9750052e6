#include "app/printables.h"

#include "billing/billprints.h"
#include "platform/print/printcommand.h"
#include "registries/itemscreens.h"
#include "registries/registryprints.h"
#include "reports/taxledger.h"
#include "reports/visitreports.h"
#include "trade/tradeprints.h"
#include "visit/visitprints.h"

void RegisterPrintableDocuments()
{
    // Each module adds its documents here as its printouts are built.
    RegisterBillingPrintables();
    RegisterItemPrintables();
    RegisterRegistryPrintables();
    RegisterVisitPrintables();
    RegisterTaxLedgerPrintables();
    RegisterVisitReportPrintables();
    RegisterTradePrintables();
}
