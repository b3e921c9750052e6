/*
 * Maps a trade document's kind digit to everything that depends on it: the tables, prefix and
 * number-record columns, stock posting, and the screen and print texts. Kinds are built only by
 * kindOfDigit, so each digit always pairs with the same family and VAT flag. TradeKindFor picks a
 * kind from the trade mode and VAT setting when a window opens, and TradeKindOfNumber recovers one
 * from a stored number. The other methods read only digit, family or vat and share no state.
 */
#include "trade/tradekind.h"

namespace {

bool isSale(const TradeKind& k) { return k.family == TradeFamily::Sale; }
bool isGoodsReceived(const TradeKind& k) { return k.family == TradeFamily::GoodsReceived; }

// Digits 1, 2, 4, 7 and 8 are the only listed kinds; every other value, including 3, 5, 6, 0 or a
// negative, yields goods received without VAT.
TradeKind kindOfDigit(int digit)
{
    switch (digit) {
    case 1: return {1, TradeFamily::Sale, false};
    case 2: return {2, TradeFamily::Sale, true};
    case 4: return {4, TradeFamily::GoodsReceived, true};
    case 7: return {7, TradeFamily::Quotation, false};
    case 8: return {8, TradeFamily::Quotation, true};
    default: return {3, TradeFamily::GoodsReceived, false};
    }
}

} // namespace

// Kind 8 is the only kind whose stored type differs from its digit, so both quotation kinds store
// "7"; prefixColumn still uses the digit and gives PREFIX8.
QString TradeKind::storedType() const { return digit == 8 ? QStringLiteral("7") : kindText(); }

QString TradeKind::headerTable() const
{
    switch (family) {
    case TradeFamily::Sale: return QStringLiteral("invoice");
    case TradeFamily::Quotation: return QStringLiteral("quotation");
    case TradeFamily::GoodsReceived: break;
    }
    // Goods received leaves the switch and lands here, as would any family value not listed.
    return QStringLiteral("order0");
}

QString TradeKind::lineTable() const
{
    switch (family) {
    case TradeFamily::Sale: return QStringLiteral("invoice1");
    case TradeFamily::Quotation: return QStringLiteral("quotation1");
    case TradeFamily::GoodsReceived: break;
    }
    return QStringLiteral("order1");
}

QString TradeKind::partyTable() const
{
    return isGoodsReceived(*this) ? QStringLiteral("supply") : QStringLiteral("customer");
}

QString TradeKind::prefixColumn() const { return QStringLiteral("PREFIX") + kindText(); }

QString TradeKind::queColumn() const
{
    // Only goods received has a number-record column; sales and quotations get an empty string.
    if (!isGoodsReceived(*this)) return QString();
    return vat ? QStringLiteral("QUE_ORD_V") : QStringLiteral("QUE_ORD_N");
}

int TradeKind::stockPost(bool trackedItem) const
{
    // Quotations are not excluded here, so a tracked quotation line still gets 1.
    if (!trackedItem) return 0;
    return isGoodsReceived(*this) ? 2 : 1;
}

QString TradeKind::windowTitle() const
{
    switch (digit) {
    case 1: return QStringLiteral("ขายสินค้าโดย ใบส่งของ ชั่วคราว  DELIVERY  ORDER");
    case 2: return QStringLiteral("ขายสินค้าโดย ใบกำกับภาษี  TAX INVOICE ");
    case 3: return QStringLiteral("ซื้อสินค้า/วัตถุดิบ โดยภาษีเหมาจ่าย  ");
    case 4: return QStringLiteral("ซื้อสินค้า/วัตถุดิบ โดยภาษีมูลค่าเพิ่ม");
    default: return QStringLiteral("ใบเสนอราคา");
    }
}

QString TradeKind::partyCodeLabel() const
{
    switch (family) {
    case TradeFamily::Sale: return QStringLiteral("รหัสลูกค้า");
    case TradeFamily::GoodsReceived: return QStringLiteral("รหัสผู้ขาย");
    case TradeFamily::Quotation: break;
    }
    return QStringLiteral("รหัสผู้ซื้อ");
}

QString TradeKind::partyNameLabel() const
{
    switch (family) {
    case TradeFamily::Sale: return QStringLiteral("ชื่อลูกค้า");
    case TradeFamily::GoodsReceived: return QStringLiteral("ชื่อผู้ขาย");
    case TradeFamily::Quotation: break;
    }
    return QStringLiteral("ชื่อผู้ซื้อ");
}

QString TradeKind::salespersonLabel() const
{
    return isSale(*this) ? QStringLiteral("พนักงานขาย") : QStringLiteral("พนักงาน");
}

QString TradeKind::referenceLabel() const
{
    return isSale(*this) ? QStringLiteral("อ้างถึงใบสั่งซื้อ") : QStringLiteral("อ้างถึง");
}

QString TradeKind::quantityLabel() const
{
    return isGoodsReceived(*this) ? QStringLiteral("จำนวนซื้อ") : QStringLiteral("จำนวนขาย");
}

QString TradeKind::priceLabel() const
{
    return isGoodsReceived(*this) ? QStringLiteral("ราคาซื้อ") : QStringLiteral("ราคาขาย");
}

QString TradeKind::print1Caption() const
{
    switch (digit) {
    case 1: return QStringLiteral("ใบส่งของ");
    case 2: return QStringLiteral("ใบส่งสินค้า/กำกับ");
    case 3:
    case 4: return QStringLiteral("ใบนำเข้า");
    default: return QStringLiteral("ใบเสนอราคา");
    }
}

QString TradeKind::print2Caption() const
{
    switch (digit) {
    case 1: return QStringLiteral("ใบเสร็จ");
    case 2: return QStringLiteral("ใบเสร็จ/กำกับ");
    case 3:
    case 4: return QStringLiteral("------");
    default: return QString();
    }
}

QString TradeKind::documentSetCaption() const
{
    switch (digit) {
    case 2: return QStringLiteral("เอกสารชุด");
    case 1:
    case 3:
    case 4: return QStringLiteral("------");
    default: return QString();
    }
}

// Any mode other than 1 or 7 opens as goods received; for example, mode 7 with VAT gives kind 8,
// and mode 5 without VAT gives kind 3.
TradeKind TradeKindFor(int tradeMode, bool vatRegistered)
{
    switch (tradeMode) {
    case 1: return kindOfDigit(vatRegistered ? 2 : 1);
    case 7: return kindOfDigit(vatRegistered ? 8 : 7);
    default: return kindOfDigit(vatRegistered ? 4 : 3);
    }
}

TradeKind TradeKindOfNumber(const QString& number)
{
    // Index 4 is the fifth character, so a number shorter than five characters has none and falls
    // back to kind 3.
    if (number.size() < 5) return kindOfDigit(3);
    const QChar c = number.at(4);
    // Only ASCII 0 to 9 count: a fifth character '2' gives a VAT sale, while a letter or a
    // non-ASCII digit gives kind 3.
    return kindOfDigit(c >= u'0' && c <= u'9' ? c.digitValue() : 3);
}
