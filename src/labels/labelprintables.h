#pragma once
// The windows and printed documents of the label sheets (barcode and
// address labels, the customer list) and the visit histories, for the menu
// and for "velinka print".

#include "labels/barcodelabels.h"
#include "platform/print/printcommand.h"
#include "platform/ui/screenentry.h"

// actMedRecord, actTreatHistory, actBarcode and actCustomerLabels.
QList<ScreenEntry> LabelAndHistoryScreens();

// medical-record, history, barcode-labels, address-labels, customer-list.
void RegisterLabelAndHistoryPrintables();

// The barcode-labels options read into a request, its sheet and symbology;
// refused when an option is wrong or the code cannot print, and with the
// failure when the item cannot be read.
struct BarcodeLabelJob {
    BarcodeLabelRequest request;
    BarcodeSheetKind kind = BarcodeSheetKind::A4;
    Symbology symbology = Symbology::Ean13;
};
Attempt<BarcodeLabelJob> ReadBarcodeLabelJob(const PrintOptions& options);
// What is wrong with the barcode-labels options before any item is read
// (a position off the sheet or twice, a margin that is no millimetres from
// 0 to 100); empty when nothing is.
QString BarcodeLabelOptionsProblem(const PrintOptions& options);
