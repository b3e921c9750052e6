#pragma once
// The windows and printed documents of the label sheets (barcode and
// address labels, the customer list) and the visit histories, for the menu
// and for "velinka print".

#include "labels/barcodelabels.h"
#include "platform/print/printcommand.h"
#include "platform/ui/screenentry.h"

#include <optional>

// actMedRecord, actTreatHistory, actBarcode and actCustomerLabels.
QList<ScreenEntry> LabelAndHistoryScreens();

// medical-record, history, barcode-labels, address-labels, customer-list.
void RegisterLabelAndHistoryPrintables();

// The barcode-labels options read into a request, its sheet and symbology;
// nothing with *error when an option is wrong or the code cannot print.
struct BarcodeLabelJob {
    BarcodeLabelRequest request;
    BarcodeSheetKind kind = BarcodeSheetKind::A4;
    Symbology symbology = Symbology::Ean13;
};
std::optional<BarcodeLabelJob> ReadBarcodeLabelJob(const PrintOptions& options, QString* error);
// What is wrong with the barcode-labels options before any item is read
// (a position off the sheet or twice, a margin that is no millimetres from
// 0 to 100); empty when nothing is.
QString BarcodeLabelOptionsProblem(const PrintOptions& options);
