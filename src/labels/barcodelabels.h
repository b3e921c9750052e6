#pragma once
// Sheets of barcode stickers for one item: a barcode of the item's code on
// every ticked position, with the item's name when chosen, on one of three
// sheets (A4, A9, A10) in EAN-13 or Code 128.

#include "labels/labelsheet.h"
#include "platform/barcode/barcode.h"
#include "platform/print/pagemodel.h"

#include <QList>
#include <QString>

#include <optional>

enum class BarcodeSheetKind { A4, A9, A10 };

// One of the six layouts, in millimetres from the top-left margin corner.
// The name sits above its barcode, its box one line of its font tall and
// NameGap clear of the bars, and inside the label's row: below the rule
// above it, or below the margin corner in the first row (the A4 Code 128
// sheet's first row, whose bars are 1.1 mm under the corner, has its name
// 4 mm into the 10 mm top margin, where the rules' spacing puts the row's
// top).
struct BarcodeLayout {
    static constexpr double NameHeight = 4.9;
    static constexpr double NameGap = 0.2;

    LabelSheet sheet;
    QList<double> columnsX;  // barcode (and name) left edges
    QList<double> barcodeY;  // barcode tops, one per row
    QList<double> nameY;     // name tops, one per row
    QSizeF barcodeSize;
    double nameWidth = 30.2;
    QList<double> rulesY;
    double ruleX = 0;
    double ruleLength = 0;
};

BarcodeLayout BarcodeLabelLayout(BarcodeSheetKind kind, Symbology symbology);
// "A4", "A9", "A10".
QString BarcodeSheetName(BarcodeSheetKind kind);
// 30 positions on A4 and A9, 24 on A10.
int BarcodeSheetPositions(BarcodeSheetKind kind);

struct BarcodeLabelRequest {
    QString code;
    QString name;
    double top = 2;   // mm; moves the A9 and A10 sheets only
    double left = 6;
    bool rules = false;
    bool names = false;
    Qt::Alignment nameAlignment = Qt::AlignHCenter;
    QList<bool> printed; // position 1 first; missing positions do not print
};

// Why a code cannot print in a symbology, as the screen tells it; empty
// when it can. EAN-13 takes thirteen digits whose last is the check digit
// of the first twelve; Code 128 an even number of 2 to 12 characters it can
// encode.
QString BarcodeCodeProblem(Symbology symbology, const QString& code);

// The automatic 13th digit is WithEan13CheckDigit (registries/items.h).

// The sheet of a request. Items are named "barcode<k>", "name<k>" and "rule<i>".
PageDocument BarcodeLabelDocument(const BarcodeLabelRequest& request, BarcodeSheetKind kind, Symbology symbology);

// Reads an offset field: a number of millimetres, or nothing.
std::optional<double> ReadOffsetMm(const QString& text);

