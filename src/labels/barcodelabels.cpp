/*
 * Turns a sheet kind and a symbology into a printable page of barcode labels, and checks the input
 * before that. BarcodeLabelLayout pairs the sheet from barcodeSheet with fixed per-row coordinates
 * for each of the six kind and symbology pairs. BarcodeLabelDocument gives every position the same
 * code, marks which positions print, shrinks the name's font to fit its width, and hands one
 * drawer per label and one per sheet to LayOutLabels. BarcodeCodeProblem and ReadOffsetMm are the
 * checks a screen makes before asking for a document.
 */
#include "labels/barcodelabels.h"

#include "platform/print/fonts.h"

#include <QRegularExpression>

namespace {

LabelSheet barcodeSheet(BarcodeSheetKind kind, Symbology symbology)
{
    LabelSheet s;
    // The caption joins the sheet's name and the symbology's name, for example "A9" and "EAN13".
    s.caption = QStringLiteral("บาร์โค๊ด %1 %2")
                    .arg(BarcodeSheetName(kind), symbology == Symbology::Ean13 ? QStringLiteral("EAN13") : QStringLiteral("Code128"));
    s.font = {QStringLiteral("EucrosiaUPC"), 12};
    s.columns = 3;
    // Three columns on every sheet: A4 and A9 have 30 positions, so 10 rows; A10 has 24, so 8
    // rows. The row counts match the lengths of the barcodeY and nameY lists below.
    s.rows = BarcodeSheetPositions(kind) / 3;
    if (kind == BarcodeSheetKind::A4) {
        // Only the A4 kind switches paper with the symbology (letter for EAN-13, A4 for Code 128),
        // and it returns here with 10 mm on every side.
        s.paper = symbology == Symbology::Ean13 ? ReportPaper::letter() : ReportPaper::a4();
        s.margins = {10, 10, 10, 10};
        return s;
    }
    s.paper = ReportPaper::custom(160, 220);
    s.offsetsAreMargins = true;
    // Only two of the four A9 and A10 pairs get no bottom margin: A9 with EAN-13 and A10 with Code
    // 128. The other two keep 1 mm.
    const bool noBottom = (kind == BarcodeSheetKind::A9 && symbology == Symbology::Ean13) ||
                          (kind == BarcodeSheetKind::A10 && symbology == Symbology::Code128);
    s.margins = {0, 0, 1, noBottom ? 0.0 : 1.0};
    return s;
}

} // namespace

QString BarcodeSheetName(BarcodeSheetKind kind)
{
    switch (kind) {
    case BarcodeSheetKind::A4: return QStringLiteral("A4");
    case BarcodeSheetKind::A9: return QStringLiteral("A9");
    case BarcodeSheetKind::A10: return QStringLiteral("A10");
    }
    return {};
}

int BarcodeSheetPositions(BarcodeSheetKind kind) { return kind == BarcodeSheetKind::A10 ? 24 : 30; }

BarcodeLayout BarcodeLabelLayout(BarcodeSheetKind kind, Symbology symbology)
{
    BarcodeLayout l;
    l.sheet = barcodeSheet(kind, symbology);
    const bool ean = symbology == Symbology::Ean13;
    // The width of a name's box, and the width the name's font is shrunk to fit.
    l.nameWidth = ean ? 30.2 : 32.0;
    // The names stand above the bars. Where a row had no room for a line
    // between the rule above and the bars, its bars are a little lower; the
    // A9 sheets' first row, whose bars were 2.4 mm under the margin corner,
    // has its bars under its name and shorter bars so that they end above
    // the rule (A9 bars 13.5 mm tall).
    switch (kind) {
    // The count of rules need not match the count of rows: the A4 EAN-13 layout has 11 rules for
    // its 10 rows, and the A4 Code 128 layout has 10.
    case BarcodeSheetKind::A4:
        if (ean) {
            l.columnsX = {6.9, 66.7, 126.5};
            l.barcodeY = {11.1, 32.6, 54.0, 75.4, 96.8, 118.3, 139.7, 161.1, 182.6, 204.3};
            l.nameY = {6.0, 27.5, 48.9, 70.3, 91.7, 113.2, 134.6, 156.0, 177.5, 199.2};
            l.barcodeSize = {29.9, 15.1};
            l.rulesY = {5.8, 27.3, 48.7, 70.1, 91.5, 113.0, 134.4, 155.8, 177.3, 199.0, 220.4};
            l.ruleX = 4.2;
        } else {
            l.columnsX = {1.3, 61.1, 120.9};
            l.barcodeY = {1.1, 22.5, 43.9, 65.4, 86.8, 108.0, 129.4, 150.8, 172.2, 193.7};
            l.nameY = {-4.0, 17.4, 38.8, 60.3, 81.7, 102.9, 124.3, 145.7, 167.1, 188.6};
            l.barcodeSize = {31.8, 13.2};
            l.rulesY = {17.2, 38.6, 60.1, 81.5, 102.7, 124.1, 145.5, 166.7, 188.1, 209.3};
            l.ruleX = 0.5;
        }
        // Both A4 layouts share the rule length; A9 and A10 share both the rule's start and its
        // length.
        l.ruleLength = 178.3;
        break;
    case BarcodeSheetKind::A9:
        if (ean) {
            l.columnsX = {4.8, 59.0, 113.2};
            l.barcodeY = {5.1, 24.6, 46.6, 69.1, 90.8, 113.0, 134.9, 157.4, 179.4, 202.4};
            l.nameY = {0.0, 19.5, 41.5, 64.0, 85.7, 107.9, 129.8, 152.3, 174.3, 197.3};
            l.barcodeSize = {29.9, 13.5};
            l.rulesY = {19.3, 41.0, 63.8, 85.2, 107.4, 129.6, 152.1, 173.8, 197.1};
        } else {
            l.columnsX = {4.8, 57.9, 112.2};
            l.barcodeY = {5.1, 24.1, 46.3, 69.3, 90.8, 113.2, 135.2, 157.4, 179.1, 202.4};
            l.nameY = {0.0, 19.0, 41.2, 64.2, 85.7, 108.1, 130.1, 152.3, 174.0, 197.3};
            l.barcodeSize = {31.8, 13.5};
            l.rulesY = {18.8, 41.0, 64.0, 85.5, 107.9, 129.9, 152.1, 173.8, 197.1};
        }
        l.ruleX = 1.1;
        l.ruleLength = 144;
        break;
    case BarcodeSheetKind::A10:
        // The A10 columns are the same for both symbologies; only the rows and the bar size
        // differ.
        l.columnsX = {6.1, 59.3, 112.7};
        if (ean) {
            l.barcodeY = {7.7, 34.9, 63.2, 91.0, 118.8, 147.6, 175.7, 202.9};
            l.nameY = {2.6, 29.8, 58.1, 85.9, 113.7, 142.5, 170.6, 197.8};
            l.barcodeSize = {29.9, 14.0};
            l.rulesY = {25.4, 53.4, 81.5, 109.0, 137.1, 165.9, 194.2};
        } else {
            l.barcodeY = {5.3, 32.8, 60.9, 87.8, 116.4, 144.5, 174.1, 199.8};
            l.nameY = {0.2, 27.7, 55.8, 82.7, 111.3, 139.4, 169.0, 194.7};
            l.barcodeSize = {31.8, 15.1};
            l.rulesY = {25.1, 53.2, 81.2, 108.7, 137.1, 165.6, 193.9};
        }
        l.ruleX = 1.1;
        l.ruleLength = 144;
        break;
    }
    return l;
}

QString BarcodeCodeProblem(Symbology symbology, const QString& code)
{
    // Any symbology other than EAN-13 is checked by the Code 128 rules below.
    if (symbology == Symbology::Ean13) {
        // The pattern takes exactly thirteen ASCII digits, so a code of 12 or 14 digits, or one
        // with a space, is refused before its check digit is looked at.
        static const QRegularExpression digits(QStringLiteral("^[0-9]{13}$"));
        if (!digits.match(code).hasMatch()) return QStringLiteral("พิมพ์เฉพาะรหัส EAN 13 เท่านั้น ...");
        // A wrong 13th digit would print a symbol that scans as another code.
        if (!IsValidEan13(code))
            return QStringLiteral("หลักที่ 13 ของรหัส %1 ไม่ถูกต้อง ตามหลัก EAN 13 ต้องเป็น %2 ...")
                .arg(code)
                .arg(Ean13CheckDigit(code.left(12)));
        return {};
    }
    const int n = int(code.size());
    // An empty code (n = 0) is refused here. For example, 5 characters are refused and 6 pass on
    // to the encoding check.
    if (n < 2 || n > 12 || n % 2 != 0)
        return QStringLiteral("พิมพ์รหัสเฉพาะที่มีจำนวนหลักเป็นเลขคู่ เท่านั้น  เช่น 2, 4 , 6, 8, 10, หรือ 12 หลัก ...");
    if (!encodeBarcode(Symbology::Code128, code).valid)
        return QStringLiteral("รหัส %1 มีตัวอักษรที่พิมพ์เป็นบาร์โค๊ด Code 128 ไม่ได้ ...").arg(code);
    return {};
}

PageDocument BarcodeLabelDocument(const BarcodeLabelRequest& request, BarcodeSheetKind kind, Symbology symbology)
{
    const BarcodeLayout l = BarcodeLabelLayout(kind, symbology);
    LabelRequest<QString> labels;
    labels.top = request.top;
    labels.left = request.left;
    // One entry per position of the sheet. A printed list shorter than the sheet leaves the rest
    // unprinted: 24 ticks on a 30-position sheet leave positions 25 to 30 blank.
    for (int k = 0; k < l.sheet.positions(); ++k) {
        labels.printed << (k < request.printed.size() && request.printed.at(k));
        labels.payloads << request.code;
    }
    // A name wider than its label prints smaller, down to 8 pt, so that it
    // reads whole rather than cut at the label's edges.
    double nameSize = l.sheet.font.pointSize;
    FontSpec nameFont = l.sheet.font;
    // Steps of 0.5 pt from the sheet's 12 pt give at most 8 steps. The loop stops at 8 pt even
    // when the name is still wider than nameWidth, and it prints at that size.
    while (nameSize > 8 && textSizeMm(nameFont, request.name).width() > l.nameWidth) {
        nameSize -= 0.5;
        nameFont.pointSize = nameSize;
    }
    // The place's column and row index the layout's lists, and its position names the items. The
    // name is aligned to the bottom of its box, so it sits nearest the bars below it.
    const auto drawLabel = [&](ReportBand& band, const LabelPlace& place, const QString& code) {
        const double x = l.columnsX.at(place.column);
        band.barcode(x, l.barcodeY.at(place.row), l.barcodeSize.width(), l.barcodeSize.height(), symbology, code)
            .named(QStringLiteral("barcode%1").arg(place.position));
        if (request.names)
            band.label(x, l.nameY.at(place.row), request.name, l.nameWidth)
                .height(BarcodeLayout::NameHeight)
                .size(nameSize)
                .align(request.nameAlignment | Qt::AlignBottom)
                .named(QStringLiteral("name%1").arg(place.position));
    };
    // The page number is ignored: every sheet gets the same rules, and only when the request asks
    // for them.
    const auto drawSheet = [&](ReportBand& band, int) {
        if (!request.rules) return;
        for (int i = 0; i < l.rulesY.size(); ++i)
            band.hline(l.ruleX, l.rulesY.at(i), l.ruleLength).named(QStringLiteral("rule%1").arg(i + 1));
    };
    return LayOutLabels<QString>(l.sheet, labels, drawLabel, drawSheet);
}

std::optional<double> ReadOffsetMm(const QString& text)
{
    bool ok = false;
    // The text is trimmed first, so " 5.5 " reads as 5.5. Empty text, "abc" and "-1" give nothing,
    // and so does anything over 100; both 0 and 100 are taken.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || v < 0 || v > 100) return std::nullopt;
    return v;
}
