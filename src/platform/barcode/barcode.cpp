/*
 * Turns text into libzint barcode symbols and scales them into page items. The encodeBarcode
 * function validates the text and calls encode, which configures and runs libzint. It then asks
 * libzint for a vector rendering and copies the bars and the human-readable digit groups into a
 * BarcodeSymbol in libzint units. The barcodeItems function maps that symbol into a millimetre box
 * as Bar and Text page items. The EAN-13 check digit is not computed here: it is read back from
 * the text libzint encodes for twelve digits.
 */
#include "platform/barcode/barcode.h"

#include "data/attempt.h"

#include <zint.h>

#include <algorithm>
#include <memory>

namespace {

// Lets a unique_ptr free the symbol with libzint's own delete, so every early return in encode and
// encodeBarcode releases it.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

// Only the ASCII digits 0 to 9 count, not other Unicode digits; an empty string is not all digits.
bool allDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Encodes into a zint symbol, or refuses with libzint's words.
Attempt<SymbolPtr> encode(int symbology, const QByteArray& data, bool showDigits)
{
    // A null symbol means libzint could not allocate it.
    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol) return Refused(QStringLiteral("out of memory"));
    symbol->symbology = symbology;
    // DATA_MODE takes the bytes as given; encodeBarcode has already reduced the text to Latin-1
    // bytes.
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = showDigits ? 1 : 0;
    if (symbology == BARCODE_QRCODE) {
        symbol->option_1 = 2; // error correction level M
        // The quiet zone becomes part of the vector size, so a box scaled to the symbol leaves the
        // margin around the modules.
        symbol->output_options |= BARCODE_QUIET_ZONES;
    }
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()),
                                   int(data.size()));
    // Return codes below ZINT_ERROR are warnings and still give a usable symbol; errtxt then holds
    // libzint's reason for the refusal.
    if (rc >= ZINT_ERROR) return Refused(QString::fromLatin1(symbol->errtxt));
    return symbol;
}

// Maps libzint's halign of a text string: 1 is left, 2 is right, and any other value is centred.
Qt::Alignment digitsAlignment(int halign)
{
    switch (halign) {
    case 1: return Qt::AlignLeft;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

} // namespace

BarcodeSymbol encodeBarcode(Symbology symbology, const QString& text, bool showDigits)
{
    BarcodeSymbol result;
    QString data = text;
    // Code 128 is the default; EAN-13 switches to libzint's EANX below.
    int zintSymbology = symbology == Symbology::QrCode ? BARCODE_QRCODE : BARCODE_CODE128;
    // QR codes never carry human-readable digits, whatever the caller asks.
    if (symbology == Symbology::QrCode) showDigits = false;
    if (symbology == Symbology::Ean13) {
        zintSymbology = BARCODE_EANX;
        if (data.size() == 13 && allDigits(data))
            data.chop(1); // libzint appends the check digit itself
    }
    // QString::toLatin1 would replace characters above U+00FF with '?', so they are refused before
    // encoding rather than silently altered.
    if (std::any_of(data.begin(), data.end(), [](QChar c) { return c.unicode() > 0xff; })) {
        result.error = QStringLiteral("only Latin-1 characters can be encoded");
        return result;
    }
    Attempt<SymbolPtr> encoded = encode(zintSymbology, data.toLatin1(), showDigits);
    if (!encoded) {
        result.error = encoded.refusal().text;
        return result;
    }
    SymbolPtr symbol = std::move(*encoded);
    // The vector rendering uses rotation 0; a null vector is treated as a failure, just like an
    // error code.
    if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector) {
        result.error = QString::fromLatin1(symbol->errtxt);
        return result;
    }
    result.valid = true;
    // For QR the result text is the input text; for linear codes it is libzint's printed text,
    // which for EAN-13 includes the check digit.
    result.text = symbology == Symbology::QrCode ? data : QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    const zint_vector* vector = symbol->vector;
    result.size = QSizeF(vector->width, vector->height);
    // libzint's rectangles and strings are singly linked lists, walked until next is null.
    for (const zint_vector_rect* r = vector->rectangles; r; r = r->next)
        result.bars.append(QRectF(r->x, r->y, r->width, r->height));
    for (const zint_vector_string* s = vector->strings; s; s = s->next) {
        BarcodeSymbol::Digits digits;
        digits.text = QString::fromUtf8(reinterpret_cast<const char*>(s->text), s->length);
        digits.anchor = QPointF(s->x, s->y);
        digits.alignment = digitsAlignment(s->halign);
        digits.fontSize = s->fsize;
        digits.width = s->width;
        result.digits.append(digits);
    }
    return result;
}

// The returned items are laid out in millimetres.
QList<PageItem> barcodeItems(const BarcodeSymbol& symbol, const QRectF& boxMm, const QString& name)
{
    QList<PageItem> items;
    // An empty box or symbol size would make the scale factors zero or infinite, so nothing is
    // drawn.
    if (!symbol.valid || symbol.size.isEmpty() || boxMm.isEmpty())
        return items;
    // The x and y axes scale independently, so a box of another aspect ratio stretches the bars.
    // For example, a 100×50-unit symbol in a 50×25 mm box gives sx = sy = 0.5.
    const double sx = boxMm.width() / symbol.size.width();
    const double sy = boxMm.height() / symbol.size.height();
    for (const QRectF& bar : symbol.bars) {
        PageItem item;
        item.kind = PageItem::Kind::Bar;
        item.name = name;
        item.rect = QRectF(boxMm.x() + bar.x() * sx, boxMm.y() + bar.y() * sy, bar.width() * sx,
                           bar.height() * sy);
        items.append(item);
    }
    // Text uses the smaller scale so the digits are never stretched larger than either axis
    // allows.
    const double emScale = std::min(sx, sy);
    for (const BarcodeSymbol::Digits& d : symbol.digits) {
        const double emMm = d.fontSize * emScale;
        // The width is at least 0.7 em per character. With fontSize 14 and emScale 0.5, emMm is 7,
        // and 13 digits need at least 0.7×7×13 = 63.7 mm.
        const double widthMm = std::max(d.width * sx, emMm * 0.7 * d.text.size());
        const double anchorX = boxMm.x() + d.anchor.x() * sx;
        const double baseline = boxMm.y() + d.anchor.y() * sy;
        // The anchor is the horizontal centre by default, or the left or right edge according to
        // the alignment.
        double left = anchorX - widthMm / 2;
        if (d.alignment & Qt::AlignLeft)
            left = anchorX;
        else if (d.alignment & Qt::AlignRight)
            left = anchorX - widthMm;
        PageItem item;
        item.kind = PageItem::Kind::Text;
        item.name = name;
        item.text = d.text;
        // DejaVu Sans digits are wider than the OCR-B libzint sizes them for.
        item.font.family = QStringLiteral("DejaVu Sans");
        // Converts em millimetres to points (72 per 25.4 mm), shrunk to 0.85: 7 mm gives about
        // 16.9 pt.
        item.font.pointSize = emMm * 0.85 * 72.0 / 25.4;
        // The text's bottom (baseline plus descent) sits a quarter em below the baseline.
        item.rect = QRectF(left, baseline - emMm, widthMm, emMm * 1.25);
        item.alignment = d.alignment | Qt::AlignBottom;
        item.clip = false;
        items.append(item);
    }
    return items;
}

// libzint computes the thirteenth digit. Anything other than twelve ASCII digits, a refusal, or
// unexpected output text gives -1.
int Ean13CheckDigit(const QString& twelveDigits)
{
    if (twelveDigits.size() != 12 || !allDigits(twelveDigits))
        return -1;
    const Attempt<SymbolPtr> symbol = encode(BARCODE_EANX, twelveDigits.toLatin1(), true);
    if (!symbol)
        return -1;
    const QString encoded = QString::fromUtf8(reinterpret_cast<const char*>((*symbol)->text));
    // The check digit is trusted only when libzint echoed the twelve digits unchanged and added
    // exactly one character.
    if (encoded.size() != 13 || !encoded.startsWith(twelveDigits))
        return -1;
    return encoded.at(12).digitValue();
}

bool IsValidEan13(const QString& code)
{
    // For example, 5901234123457: the check digit of 590123412345 is 7, which equals the last
    // digit, so the code is valid. A wrong length or a non-digit fails before libzint is called.
    return code.size() == 13 && allDigits(code) && Ean13CheckDigit(code.left(12)) == code.at(12).digitValue();
}
