#pragma once
// The kinds of trade document: goods received into stock, sales and
// quotations, each with and without VAT. The kind is a digit, the fifth
// character of every document number; it fixes the tables, the number
// prefix, the labels, the tax treatment and the printouts for as long as a
// trade window is open.
//
//   kind  mode  VAT  document                          tables               party
//    1     1    no   sale on a delivery note           invoice / invoice1   customer
//    2     1    yes  sale on a tax invoice             invoice / invoice1   customer
//    3     3    no   goods received, flat-rate tax     order0 / order1      supply
//    4     3    yes  goods received, VAT               order0 / order1      supply
//    7     7    no   quotation                         quotation / quotation1 customer
//    8     7    yes  quotation with VAT                quotation / quotation1 customer

#include <QString>

enum class TradeFamily { Sale, GoodsReceived, Quotation };

struct TradeKind {
    int digit = 3;
    TradeFamily family = TradeFamily::GoodsReceived;
    bool vat = false;

    QString kindText() const { return QString::number(digit); }
    // INV_TYPE as stored: the kind digit, but kind 8 stores "7".
    QString storedType() const;
    QString headerTable() const;   // invoice, order0, quotation
    QString lineTable() const;     // invoice1, order1, quotation1
    QString partyTable() const;    // customer or supply
    QString prefixColumn() const;  // quorvexsys.PREFIX1 .. PREFIX8
    // The column of the number record (que) that notes the last number:
    // QUE_ORD_N, QUE_ORD_V for goods received; empty for sales and
    // quotations, whose numbers are not noted.
    QString queColumn() const;
    // STK_POST of a line of an item whose stock is tracked (CUT_STOCK "1"):
    // 2 for goods received, 1 for sales and quotations; a line of any other
    // item stores 0 and moves no stock.
    int stockPost(bool trackedItem) const;
    // Lines of the kind move stock (quotations never do).
    bool movesStock() const { return family != TradeFamily::Quotation; }
    // The header discount in baht is shown and taken off the grand total
    // (kinds 1, 3, 7; kind 8 shows and stores it but it does not count).
    bool showsHeaderDiscount() const { return digit != 2 && digit != 4; }
    bool discountCounts() const { return !vat; }
    int headerTaxRate() const { return vat ? 7 : 0; }

    // Texts of the screen and its printouts.
    QString windowTitle() const;
    QString partyCodeLabel() const;   // "รหัสลูกค้า", "รหัสผู้ขาย", "รหัสผู้ซื้อ"
    QString partyNameLabel() const;
    QString salespersonLabel() const; // "พนักงานขาย" for sales, else "พนักงาน"
    QString referenceLabel() const;   // "อ้างถึงใบสั่งซื้อ" for sales, else "อ้างถึง"
    QString quantityLabel() const;    // "จำนวนขาย" / "จำนวนซื้อ"
    QString priceLabel() const;       // "ราคาขาย" / "ราคาซื้อ"
    // The captions of the two print commands and the document set; "------"
    // is a command that stays disabled, empty one that is not shown.
    QString print1Caption() const;
    QString print2Caption() const;
    QString documentSetCaption() const;
};

// The kind a trade window opens in: TradeMode 1 (sales), 3 (goods received)
// or 7 (quotations) and the business's VAT setting (sevrsys.F_PER1 "1").
TradeKind TradeKindFor(int tradeMode, bool vatRegistered);
// The kind of a stored number (its fifth character); kind 3 for a number
// too short to have one, and for a digit that is no kind of this screen
// (5 and 6, the purchase orders).
TradeKind TradeKindOfNumber(const QString& number);
