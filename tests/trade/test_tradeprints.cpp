// The printed trade documents: the layout of each kind and command, the
// titles, the totals against the stored header, the amount in words, the
// settings that shape the print (pre-printed form, logo room, hidden dates,
// offsets), the detail rows of serial numbers and second details, the
// printed number, the screen's print buttons, the headless command and the
// PDF of every layout read back.

#include "app/sharedstate.h"
#include "data/bahttext.h"
#include "data/numbers.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"
#include "trade/tradeprints.h"
#include "trade/tradescreen.h"
#include "trade/tradestore.h"

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

// Lets TradeLayout be used as a data-table column type and be fetched with QFETCH.
Q_DECLARE_METATYPE(TradeLayout)

namespace {

// Numbers of the fixture documents, one per kind.
const QString Sale = QStringLiteral("DN011000001");       // kind 1
// Each prefix matches the PREFIXn value that seed writes, so the kind and the printed number agree
// with the setup. For example, IV012000001 prints as IV01-2-000001.
const QString TaxSale = QStringLiteral("IV012000001");    // kind 2
const QString Received = QStringLiteral("RC013000001");   // kind 3
const QString VatReceived = QStringLiteral("RV014000001"); // kind 4
const QString Quote = QStringLiteral("QT017000001");      // kind 7
const QString VatQuote = QStringLiteral("QV018000001");   // kind 8

// A line as addDocument saves it. serial and detail start empty and are set one field at a time
// where a test needs them, as detailRows does.
struct Line {
    Line(const QString& n, double q, double u, double r = 0) : name(n), quantity(q), unitPrice(u), taxRate(r) {}
    QString name;
    double quantity = 1, unitPrice = 0, taxRate = 0;
    QString serial, detail;
};

// A business with a tax ID, a customer and a supplier; every form setting
// at its full-form value.
void seed(DataFolderFixture& f, const char* pricesIncludeVat = "0")
{
    // Updates every row of quorvexsys. OF_ADD1 has blanks around it and OF_ADD2 is empty so that
    // the trimming in headingAndPartyTexts shows. TYPE_VAT is bound so that a test can choose
    // whether prices include VAT.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'บริษัท สุขภาพดี จำกัด', OF_ADD1 = ' 12 ถนนสุขุมวิท ', OF_ADD2 = '',"
                   " OF_ADD4 = 'กรุงเทพฯ', OF_ZIP = '10110', OF_TEL = '02-123-4567', OF_FAX = '', OF_EMAIL = 'a@b.th',"
                   " OF_TAXID = '0105551234567', PREFIX1 = 'DN01', PREFIX2 = 'IV01', PREFIX3 = 'RC01', PREFIX4 = 'RV01',"
                   " PREFIX7 = 'QT01', PREFIX8 = 'QV01', LINE1 = '1', LINE4 = '0', LINE5 = '1', HIDE_DATE = '1',"
                   " PRN_TOP = 0, PRN_LEFT = 0, TYPE_VAT = :t",
                {"t", QString::fromLatin1(pricesIncludeVat)});
    // Customer C01 and supplier S01 are the two parties addDocument picks between, by document
    // family.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ZIP, CUST_TEL, CUST_FAX)"
                   " values ('C01', 'ร้านยาใจดี', '1 ถนนพหลโยธิน', 'แขวงสามเสน', 'กรุงเทพฯ', '10400', '02-999-0000', '')");
    FIXTURE_SQL(f, "insert into supply (CUST_NO, CUST_NAME, CUST_ADD1) values ('S01', 'บริษัทยาไทย', '9 ถนนพระราม 4')");
}

void setting(DataFolderFixture& f, const QString& column, const QVariant& value)
{
    QString error;
    // The column name is spliced into the SQL and the value is bound. A failure records the
    // driver's error text in the test's message.
    QVERIFY2(execSql(f.db(), QStringLiteral("update quorvexsys set %1 = :v").arg(column), {{"v", value}}, &error),
             qPrintable(error));
}

// A stored document with its lines saved as the screen saves them (the
// header totals rewritten by the store).
void addDocument(DataFolderFixture& f, const QString& number, const QList<Line>& lines, double discount = 0)
{
    // The kind read from the number picks the header table, the stored type and the header's tax
    // rate. Goods received take the supplier as their party.
    const TradeKind kind = TradeKindOfNumber(number);
    const QString party = kind.family == TradeFamily::GoodsReceived ? QStringLiteral("S01") : QStringLiteral("C01");
    QString error;
    // DISCOUNT and CUST_DISC both take the same bound discount. The fixed fields, such as
    // REF_ORDER PO-77 and CUST_NO, are what the heading checks later look for.
    QVERIFY2(execSql(f.db(),
                     QStringLiteral("insert into %1 (INV_NO, INV_TYPE, INV_DATE, CUST_NO, CUST_NAME, SALE_NO, REF_ORDER,"
                                    " TAX_RATE, DISCOUNT, CUST_DISC, CUST_CRE, DUE_DATE, TOTAL, TAX, SUM_TOTAL) values"
                                    " (:pinv_no, :ptype, '05/04/2550', :pcust_no, 'ร้านยาใจดี', 'E01', 'PO-77',"
                                    " :prate, :pdisc, :pdisc, '30 ว.', '05/05/2550', 0, 0, 0)")
                         .arg(kind.headerTable()),
                     {{"pinv_no", number},
                      {"ptype", kind.storedType()},
                      {"pcust_no", party},
                      {"prate", kind.headerTaxRate()},
                      {"pdisc", discount}},
                     &error),
             qPrintable(error));
    const DbResult<TradeSettings> settings = ReadTradeSettings(f.db());
    QVERIFY(settings);
    // The context is built from the settings as they stand at this moment, so any setting that
    // shapes how lines are saved must be written before addDocument is called.
    const TradeContext t = TradeContextFor(kind, *settings);
    for (const Line& l : lines) {
        TradeLineInput in;
        // The item code depends only on the name's length (a six-character name gives X6), so
        // codes can repeat across lines.
        in.itemCode = QStringLiteral("X%1").arg(l.name.size());
        in.itemName = l.name;
        in.unit = QStringLiteral("ชิ้น");
        in.serial = l.serial;
        in.detail = l.detail;
        in.quantity = l.quantity;
        in.unitPrice = l.unitPrice;
        in.taxRate = l.taxRate;
        // Every line must come back Saved; otherwise QCOMPARE fails and the helper stops at that
        // line.
        QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, number, in)), Written::Saved);
    }
}

PageDocument printout(DataFolderFixture& f, const QString& number, int command)
{
    // Follows the program's own route, where the command and the settings pick the layout. A
    // refusal ends the test program with its message.
    const auto doc = TradeDocumentPrintout(f.db(), number, command);
    if (!doc) qFatal("%s", qPrintable(Told(doc)));
    return *doc;
}

PageDocument printout(DataFolderFixture& f, const QString& number, int command, TradeLayout layout)
{
    // Reads the print data for the command but forces the layout, so a test can check each layout
    // whatever the settings would choose.
    const auto data = ReadTradePrintData(f.db(), number, command);
    if (!data) qFatal("%s", qPrintable(Told(data)));
    return TradePrintout(*data, layout);
}

// The text of the element of that name on the first page, or "(none)".
QString named(const PageDocument& doc, const char* name)
{
    // Only the first page is looked at, and of several items with that name the first is taken.
    const QList<PageItem> items = doc.pages.first().named(QString::fromLatin1(name));
    return items.isEmpty() ? QStringLiteral("(none)") : items.first().text;
}

QList<PageItem> allNamed(const PageDocument& doc, const char* name) { return doc.pages.first().named(QString::fromLatin1(name)); }

QRectF rectOf(const PageDocument& doc, const char* name)
{
    const QList<PageItem> items = allNamed(doc, name);
    return items.isEmpty() ? QRectF() : items.first().rect;
}

int countOf(const PageDocument& doc, PageItem::Kind kind)
{
    int n = 0;
    // The bool adds as 0 or 1, which counts the items of that kind.
    for (const PageItem& i : doc.pages.first().items) n += i.kind == kind;
    return n;
}

bool has(const PageDocument& doc, const QString& text) { return doc.pages.first().findText(text) != nullptr; }

double stored(DataFolderFixture& f, const QString& number, const char* column)
{
    const TradeKind kind = TradeKindOfNumber(number);
    // The column name is spliced into the query. A missing row gives an invalid QVariant, which
    // reads as 0.0.
    return scalar(f.db(), QStringLiteral("select %1 from %2 where INV_NO = :n").arg(QString::fromLatin1(column), kind.headerTable()),
                  {{"n", number}})
        .toDouble();
}

} // namespace

class TestTradePrints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void layoutOfKindAndCommand_data();
    void layoutOfKindAndCommand();
    void titlesSignersAndPayment_data();
    void titlesSignersAndPayment();
    void totalsEqualTheStoredHeader_data();
    void totalsEqualTheStoredHeader();
    void amountInWords();
    void hiddenDates_data();
    void hiddenDates();
    void detailRows_data();
    void detailRows();
    void manyLinesFlowOntoMorePages();
    void printedNumber_data();
    void printedNumber();
    void headingAndPartyTexts();
    void preprintedFormKeepsHeadingTitleAndTaxLine_data();
    void preprintedFormKeepsHeadingTitleAndTaxLine();
    void logoRoomAndLogo();
    void offsetsMoveThePage();
    void unknownDocumentOrCommand();
    void printButtonsOpenTheirPreview();
    void headlessCommand();
    void pdfOfEveryLayout_data();
    void pdfOfEveryLayout();
};

void TestTradePrints::layoutOfKindAndCommand_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("salesForm");
    QTest::addColumn<QString>("layout"); // empty: no printout

    // Sales kinds 1 and 2 choose their layout by the form setting alone, the same for commands 0,
    // 1 and 2. For example, form 2 gives TPrnDO4s for every command.
    for (int command : {0, 1, 2}) {
        const QByteArray c = QByteArray::number(command);
        QTest::newRow("sale form 0 cmd " + c) << 1 << command << "0" << "TPrnDO9s";
        QTest::newRow("sale form 1 cmd " + c) << 2 << command << "1" << "TPrnDO8";
        QTest::newRow("sale form 2 cmd " + c) << 1 << command << "2" << "TPrnDO4s";
        QTest::newRow("sale form 3 cmd " + c) << 2 << command << "3" << "TPrnDO9";
        QTest::newRow("sale form 4 cmd " + c) << 2 << command << "4" << "TPrnDO8";
    }
    // Goods received and quotations ignore the form setting. Quotations print only with command 1,
    // and command 0 gives no layout for kinds 4 and 8. Kind 5 has no layout at all.
    QTest::newRow("received 1") << 3 << 1 << "2" << "TPrnSV_IN8";
    QTest::newRow("received vat 2") << 4 << 2 << "2" << "TPrnSV_IN8";
    QTest::newRow("received set") << 4 << 0 << "1" << "";
    QTest::newRow("quotation 1") << 7 << 1 << "2" << "TPrnQUO3";
    QTest::newRow("quotation vat 1") << 8 << 1 << "0" << "TPrnQUO3";
    QTest::newRow("quotation 2") << 7 << 2 << "1" << "";
    QTest::newRow("quotation set") << 8 << 0 << "1" << "";
    QTest::newRow("purchase order kind") << 5 << 1 << "1" << "";
}

void TestTradePrints::layoutOfKindAndCommand()
{
    QFETCH(int, kind);
    QFETCH(int, command);
    QFETCH(QString, salesForm);
    QFETCH(QString, layout);
    const auto chosen = TradeLayoutFor(kind, command, salesForm);
    // A missing layout compares as an empty name.
    QCOMPARE(chosen ? TradeLayoutName(*chosen) : QString(), layout);
}

void TestTradePrints::titlesSignersAndPayment_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QStringList>("signers");
    QTest::addColumn<bool>("payment");
    QTest::addColumn<bool>("vatCaption");

    // The signer captions are listed in the order they print. The receipt command adds the payee
    // between the deliverer and the manager.
    const QString receiver = QStringLiteral("ผู้รับของ"), deliverer = QStringLiteral("ผู้ส่งของ"),
                  payee = QStringLiteral("ผู้รับเงิน"), manager = QStringLiteral("ผู้จัดการ");
    // payment: the payment block appears only on the receipts of the sales kinds. vatCaption
    // follows the VAT kinds 2, 4 and 8.
    QTest::newRow("kind 1 delivery") << Sale << 1 << "ใบส่งของ" << "DELIVERY ORDER" << QStringList{receiver, deliverer, manager}
                                     << false << false;
    QTest::newRow("kind 1 receipt") << Sale << 2 << "ใบเสร็จรับเงิน" << "RECEIPT"
                                    << QStringList{receiver, deliverer, payee, manager} << true << false;
    QTest::newRow("kind 2 tax invoice") << TaxSale << 1 << "ใบส่งสินค้า/ใบกำกับภาษี" << "TAX INVOICE"
                                        << QStringList{receiver, deliverer, manager} << false << true;
    QTest::newRow("kind 2 receipt") << TaxSale << 2 << "ใบเสร็จรับเงิน/ใบกำกับภาษี" << "RECEIPT/TAX INVOICE"
                                    << QStringList{receiver, deliverer, payee, manager} << true << true;
    QTest::newRow("quotation") << Quote << 1 << "ใบเสนอราคา" << "" << QStringList{QStringLiteral("ผู้เสนอราคา"), deliverer, manager}
                               << false << false;
    QTest::newRow("quotation vat") << VatQuote << 1 << "ใบเสนอราคา" << ""
                                   << QStringList{QStringLiteral("ผู้เสนอราคา"), deliverer, manager} << false << true;
    QTest::newRow("goods received") << Received << 1 << "ใบสั่งซื้อ" << ""
                                    << QStringList{QStringLiteral("ผู้สั่งซื้อ"), deliverer, payee} << false << false;
    QTest::newRow("goods received vat 2") << VatReceived << 2 << "ใบสั่งซื้อ" << ""
                                          << QStringList{QStringLiteral("ผู้สั่งซื้อ"), deliverer, payee, manager} << false
                                          << true;
}

void TestTradePrints::titlesSignersAndPayment()
{
    QFETCH(QString, number);
    QFETCH(int, command);
    QFETCH(QString, title);
    QFETCH(QString, english);
    QFETCH(QStringList, signers);
    QFETCH(bool, payment);
    QFETCH(bool, vatCaption);
    DataFolderFixture f;
    seed(f);
    addDocument(f, number, {{QStringLiteral("สินค้า"), 1, 100, 7}});
    const PageDocument doc = printout(f, number, command);
    QCOMPARE(named(doc, "title"), title);
    QCOMPARE(named(doc, "englishTitle"), english);
    QStringList printed;
    for (const PageItem& i : allNamed(doc, "signer")) printed << i.text;
    QCOMPARE(printed, signers);
    QCOMPARE(has(doc, QStringLiteral("ชำระเงินโดย")), payment);
    QCOMPARE(has(doc, QStringLiteral("(  ) เงินสด")), payment);
    QCOMPARE(has(doc, QStringLiteral("ภาษี [VAT]")), vatCaption);
    // The tax ID line has text exactly where the VAT caption prints.
    QCOMPARE(named(doc, "taxid").isEmpty(), !vatCaption);
    // The quotation leaves the goods-received note out.
    QCOMPARE(has(doc, QStringLiteral("** ได้รับสินค้าตามรายการข้างบนนี้แล้ว")),
             TradeKindOfNumber(number).family != TradeFamily::Quotation);
}

void TestTradePrints::totalsEqualTheStoredHeader_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("pricesIncludeVat");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("discountText");
    QTest::addColumn<QString>("afterDiscount");
    QTest::addColumn<QString>("tax"); // "(none)": no tax row
    QTest::addColumn<QString>("grandTotal");

    // With VAT included, the line price of 107 holds 7 of VAT, giving a value of 100 plus 7 of
    // tax. With VAT added, 107 is the value and 7% of it, 7.49, is added for a total of 114.49.
    QTest::newRow("vat included") << TaxSale << "1" << 0.0 << "100.00" << "" << "100.00" << "7.00" << "107.00";
    QTest::newRow("vat added") << TaxSale << "0" << 0.0 << "107.00" << "" << "107.00" << "7.49" << "114.49";
    // Non-VAT documents get two lines, 2 × 150 + 1 × 200 = 500. A 50 discount leaves 450, and no
    // tax row is printed. An empty discount text means no discount is shown.
    QTest::newRow("kind 1 discount") << Sale << "0" << 50.0 << "500.00" << "50.00" << "450.00" << "(none)" << "450.00";
    QTest::newRow("kind 1 no discount") << Sale << "0" << 0.0 << "500.00" << "" << "500.00" << "(none)" << "500.00";
    QTest::newRow("quotation discount") << Quote << "0" << 50.0 << "500.00" << "50.00" << "450.00" << "(none)" << "450.00";
    // Kind 8 keeps its discount but it does not count.
    QTest::newRow("quotation vat") << VatQuote << "1" << 20.0 << "100.00" << "" << "100.00" << "7.00" << "107.00";
    QTest::newRow("goods received") << Received << "1" << 50.0 << "500.00" << "50.00" << "450.00" << "(none)" << "450.00";
    // Prices of goods received never include VAT.
    QTest::newRow("goods received vat") << VatReceived << "1" << 0.0 << "107.00" << "" << "107.00" << "7.49" << "114.49";
}

void TestTradePrints::totalsEqualTheStoredHeader()
{
    QFETCH(QString, number);
    QFETCH(QString, pricesIncludeVat);
    QFETCH(double, discount);
    QFETCH(QString, value);
    QFETCH(QString, discountText);
    QFETCH(QString, afterDiscount);
    QFETCH(QString, tax);
    QFETCH(QString, grandTotal);
    DataFolderFixture f;
    seed(f, qPrintable(pricesIncludeVat));
    const bool vat = TradeKindOfNumber(number).vat;
    const QList<Line> lines = vat ? QList<Line>{{QStringLiteral("สินค้าภาษี"), 1, 107, 7}}
                                  : QList<Line>{{QStringLiteral("สินค้า ก"), 2, 150}, {QStringLiteral("สินค้า ข"), 1, 200}};
    addDocument(f, number, lines, discount);
    // The six layout values 0 to 5 are forced in turn with command 1, and each must print the same
    // figures, so the totals come from the data rather than the layout.
    for (int layoutIndex = 0; layoutIndex < 6; ++layoutIndex) {
        const auto layout = TradeLayout(layoutIndex);
        const PageDocument doc = printout(f, number, 1, layout);
        const QString where = TradeLayoutName(layout);
        // The layout's name leads each message, so the failing layout is identified.
        QVERIFY2(named(doc, "value") == value, qPrintable(where + named(doc, "value")));
        QVERIFY2(named(doc, "discount") == discountText, qPrintable(where));
        QVERIFY2(named(doc, "afterDiscount") == afterDiscount, qPrintable(where));
        QVERIFY2(named(doc, "tax") == tax, qPrintable(where));
        QVERIFY2(named(doc, "grandTotal") == grandTotal, qPrintable(where));
        if (vat) QVERIFY2(named(doc, "rate") == QLatin1String("7"), qPrintable(where));
    }
    // The same figures as the header the store wrote.
    QCOMPARE(FormatNumber(stored(f, number, "TOTAL"), QStringLiteral("##,###,##0.00")), value);
    QCOMPARE(FormatNumber(stored(f, number, "SUM_TOTAL"), QStringLiteral("##,###,##0.00")), grandTotal);
    if (vat) QCOMPARE(FormatNumber(stored(f, number, "TAX"), QStringLiteral("##,###,##0.00")), tax);
}

void TestTradePrints::amountInWords()
{
    DataFolderFixture f;
    seed(f);
    // 500 less a 50 discount: the words are of 450, the total after the discount.
    addDocument(f, Sale, {{QStringLiteral("สินค้า"), 1, 500}}, 50);
    const PageDocument doc = printout(f, Sale, 2);
    // The words begin with a blank under one million.
    QCOMPARE(named(doc, "words"), QStringLiteral("< สี่ร้อยห้าสิบบาทถ้วน>"));
    QVERIFY(allNamed(doc, "words").first().font.italic);
    // The amount is passed as a number and compared with BahtText of its two-decimal text, so
    // 1234.5 is spelled as 1234.50 inside the angle brackets.
    QCOMPARE(TradeAmountInWords(1234.5), QLatin1Char('<') + *BahtText(QStringLiteral("1234.50")) + QLatin1Char('>'));
    // The compact layouts print no words.
    QCOMPARE(named(printout(f, Sale, 2, TradeLayout::TPrnDO4s), "words"), QStringLiteral("(none)"));
}

void TestTradePrints::hiddenDates_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<TradeLayout>("layout");
    QTest::addColumn<QString>("hideDate");
    QTest::addColumn<bool>("printed");

    // HIDE_DATE 0 hides the document and due dates, while 1 or an empty value prints them. Goods
    // received print the dates whatever the setting.
    QTest::newRow("DO8 hidden") << Sale << TradeLayout::TPrnDO8 << "0" << false;
    QTest::newRow("DO8 shown") << Sale << TradeLayout::TPrnDO8 << "1" << true;
    QTest::newRow("DO9 hidden") << TaxSale << TradeLayout::TPrnDO9 << "0" << false;
    QTest::newRow("DO4s hidden") << Sale << TradeLayout::TPrnDO4s << "0" << false;
    QTest::newRow("DO9s shown") << Sale << TradeLayout::TPrnDO9s << "" << true;
    QTest::newRow("quotation hidden") << Quote << TradeLayout::TPrnQUO3 << "0" << false;
    QTest::newRow("goods received always") << Received << TradeLayout::TPrnSV_IN8 << "0" << true;
}

void TestTradePrints::hiddenDates()
{
    QFETCH(QString, number);
    QFETCH(TradeLayout, layout);
    QFETCH(QString, hideDate);
    QFETCH(bool, printed);
    DataFolderFixture f;
    seed(f);
    setting(f, QStringLiteral("HIDE_DATE"), hideDate);
    addDocument(f, number, {{QStringLiteral("สินค้า"), 1, 10}});
    const PageDocument doc = printout(f, number, 1, layout);
    // A hidden date leaves its element in place with empty text (not "(none)"), and the date
    // appears nowhere else on the page.
    QCOMPARE(named(doc, "INV_DATE"), printed ? QStringLiteral("05/04/2550") : QString());
    QCOMPARE(named(doc, "DUE_DATE"), printed ? QStringLiteral("05/05/2550") : QString());
    QCOMPARE(has(doc, QStringLiteral("05/04/2550")), printed);
    QCOMPARE(has(doc, QStringLiteral("05/05/2550")), printed);
}

void TestTradePrints::detailRows_data()
{
    QTest::addColumn<TradeLayout>("layout");
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("itemText");  // the first line's item text
    QTest::addColumn<QStringList>("below"); // texts printed under it, in order

    // Full layouts print the serial (ATTRIB) and the detail (ATTRIB2) each on its own row under
    // the item. A detail with no serial is still three rows down, as the DO9 row shows.
    QTest::newRow("DO8 plain") << TradeLayout::TPrnDO8 << "" << "" << 1 << "ยาดม" << QStringList{};
    QTest::newRow("DO8 serial") << TradeLayout::TPrnDO8 << "SN-1" << "" << 2 << "ยาดม" << QStringList{"SN-1"};
    QTest::newRow("DO8 serial and detail") << TradeLayout::TPrnDO8 << "SN-1" << "สีแดง" << 3 << "ยาดม"
                                           << QStringList{"SN-1", "สีแดง"};
    QTest::newRow("DO9 detail only") << TradeLayout::TPrnDO9 << "" << "สีแดง" << 3 << "ยาดม" << QStringList{"สีแดง"};
    QTest::newRow("QUO3 serial") << TradeLayout::TPrnQUO3 << "SN-1" << "" << 2 << "ยาดม" << QStringList{"SN-1"};
    // The compact layouts append the serial to the item text on its single row and print no
    // detail.
    QTest::newRow("DO4s serial") << TradeLayout::TPrnDO4s << "SN-1" << "" << 1 << "ยาดม SN-1" << QStringList{};
    QTest::newRow("DO9s serial and detail") << TradeLayout::TPrnDO9s << "SN-1" << "สีแดง" << 1 << "ยาดม SN-1"
                                            << QStringList{};
}

void TestTradePrints::detailRows()
{
    QFETCH(TradeLayout, layout);
    QFETCH(QString, serial);
    QFETCH(QString, detail);
    QFETCH(int, rows);
    QFETCH(QString, itemText);
    QFETCH(QStringList, below);
    DataFolderFixture f;
    seed(f);
    // Only TPrnQUO3 needs a quotation; the other layouts print from the kind 1 sale.
    const QString number = layout == TradeLayout::TPrnQUO3 ? Quote : Sale;
    Line first{QStringLiteral("ยาดม"), 1, 10};
    first.serial = serial;
    first.detail = detail;
    addDocument(f, number, {first, {QStringLiteral("ยาหม่อง"), 1, 20}});
    const PageDocument doc = printout(f, number, 1, layout);
    // Compact layouts name the item column ITEM_TEXT, and the full layouts name it PRO_NAME.
    const QString nameColumn = layout == TradeLayout::TPrnDO4s || layout == TradeLayout::TPrnDO9s ? QStringLiteral("ITEM_TEXT")
                                                                                                 : QStringLiteral("PRO_NAME");
    const QList<PageItem> names = doc.pages.first().named(nameColumn);
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(0).text, itemText);
    const double rowHeight = layout == TradeLayout::TPrnDO4s || layout == TradeLayout::TPrnDO9s ? 5.5 : 6.0;
    // The gap from the first item to the second must be rows × row height, compared in tenths to
    // avoid float noise. For example, 3 rows of 6.0 give 180 against 180.
    QCOMPARE(qRound((names.at(1).rect.top() - names.at(0).rect.top()) * 10), qRound(rows * rowHeight * 10));
    QStringList printedBelow;
    double lastTop = names.at(0).rect.top();
    // Every ATTRIB item comes before every ATTRIB2 item, and each lies lower than the one before
    // and above the second item.
    for (const char* column : {"ATTRIB", "ATTRIB2"}) {
        for (const PageItem& i : allNamed(doc, column)) {
            QVERIFY(i.rect.top() > lastTop);
            QVERIFY(i.rect.top() < names.at(1).rect.top());
            lastTop = i.rect.top();
            printedBelow << i.text;
        }
    }
    QCOMPARE(printedBelow, below);
}

void TestTradePrints::manyLinesFlowOntoMorePages()
{
    DataFolderFixture f;
    seed(f);
    QList<Line> lines;
    // Forty lines at 10 each, 400 in all, which must need more than one page in both layouts.
    for (int i = 1; i <= 40; ++i) lines.append(Line(QStringLiteral("สินค้า %1").arg(i), 1, 10));
    addDocument(f, Sale, lines);
    for (const TradeLayout layout : {TradeLayout::TPrnDO8, TradeLayout::TPrnDO4s}) {
        const PageDocument doc = printout(f, Sale, 1, layout);
        QVERIFY(doc.pageCount() > 1);
        QStringList printed;
        for (const DocumentPage& page : doc.pages) {
            // The heading, the number and the totals on every page.
            QCOMPARE(page.named(QStringLiteral("INV_NO")).size(), 1);
            // Every page repeats the grand total of the whole document, not a running sum.
            QCOMPARE(page.named(QStringLiteral("grandTotal")).first().text, QStringLiteral("400.00"));
            const QString column = layout == TradeLayout::TPrnDO8 ? QStringLiteral("PRO_NAME") : QStringLiteral("ITEM_TEXT");
            for (const PageItem& i : page.named(column)) printed << i.text;
        }
        // 40 item texts across all pages, ending with the last line's.
        QCOMPARE(printed.size(), 40);
        QCOMPARE(printed.last(), QStringLiteral("สินค้า 40"));
    }
}

void TestTradePrints::printedNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("printed");
    // The rows show the last seven characters split into one digit and six. The rest is the prefix
    // with its blanks removed, and a number too short to split prints unchanged.
    QTest::newRow("full prefix") << "DN011000123" << "DN01-1-000123";
    QTest::newRow("one-letter prefix") << "P1000123" << "P-1-000123";
    QTest::newRow("blank-padded prefix") << "P   1000123" << "P-1-000123";
    QTest::newRow("too short") << "123" << "123";
}

void TestTradePrints::printedNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, printed);
    QCOMPARE(TradePrintedNumber(number), printed);
}

void TestTradePrints::headingAndPartyTexts()
{
    DataFolderFixture f;
    seed(f);
    addDocument(f, TaxSale, {{QStringLiteral("สินค้า"), 1, 10, 7}});
    const PageDocument doc = printout(f, TaxSale, 1);
    QCOMPARE(named(doc, "OF_NAME"), QStringLiteral("บริษัท สุขภาพดี จำกัด"));
    // Each part trimmed and followed by a blank, empty ones included.
    QCOMPARE(named(doc, "address"), QStringLiteral("12 ถนนสุขุมวิท  กรุงเทพฯ 10110 "));
    // The empty fax leaves no fax text between the phone and the email.
    QCOMPARE(named(doc, "contact"), QStringLiteral(" Tel. 02-123-4567 Email : a@b.th"));
    // Two blanks separate the caption from the tax ID.
    QCOMPARE(named(doc, "taxid"), QStringLiteral("เลขประจำตัวผู้เสียภาษี  0105551234567"));
    // INV_NO prints in the split form that printedNumber checks.
    QCOMPARE(named(doc, "INV_NO"), QStringLiteral("IV01-2-000001"));
    QCOMPARE(named(doc, "CUST_NO"), QStringLiteral("C01"));
    QCOMPARE(named(doc, "REF_ORDER"), QStringLiteral("PO-77"));
    QCOMPARE(named(doc, "partyAddress1"), QStringLiteral("1 ถนนพหลโยธิน แขวงสามเสน"));
    // The second address line joins ADD4, the zip code and the phone, and the empty fax again adds
    // nothing.
    QCOMPARE(named(doc, "partyAddress2"), QStringLiteral(" กรุงเทพฯ 10400 Tel. 02-999-0000"));
    for (const char* t : {"รหัสสินค้า", "รายการ", "จำนวน", "หน่วย", "ราคา/หน่วย", "ลด%", "จำนวนเงิน"})
        QVERIFY2(has(doc, QString::fromUtf8(t)), t);
    // Goods received: the supplier is the party.
    addDocument(f, Received, {{QStringLiteral("สินค้า"), 1, 10}});
    const PageDocument received = printout(f, Received, 1);
    QCOMPARE(named(received, "partyAddress1"), QStringLiteral("9 ถนนพระราม 4"));
    // Kind 3 is not a VAT kind, so the tax ID element is there but empty.
    QCOMPARE(named(received, "taxid"), QString());
}

void TestTradePrints::preprintedFormKeepsHeadingTitleAndTaxLine_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("line1");
    QTest::addColumn<TradeLayout>("layout");
    QTest::addColumn<QString>("title");

    // LINE1 0 selects the pre-printed form. Only the data, the business heading, the title and the
    // tax ID line print.
    QTest::newRow("DO8 form") << TaxSale << 2 << "0" << TradeLayout::TPrnDO8 << "ใบเสร็จรับเงิน/ใบกำกับภาษี";
    QTest::newRow("DO4s form") << TaxSale << 1 << "0" << TradeLayout::TPrnDO4s << "ใบส่งสินค้า/ใบกำกับภาษี";
    QTest::newRow("QUO3 form") << VatQuote << 1 << "0" << TradeLayout::TPrnQUO3 << "ใบเสนอราคา";
    QTest::newRow("SV_IN8 form") << VatReceived << 1 << "0" << TradeLayout::TPrnSV_IN8 << "ใบสั่งซื้อ";
    // The document set is data only whatever LINE1 says, and has no title.
    QTest::newRow("document set") << TaxSale << 0 << "1" << TradeLayout::TPrnDO8 << "";
}

void TestTradePrints::preprintedFormKeepsHeadingTitleAndTaxLine()
{
    QFETCH(QString, number);
    QFETCH(int, command);
    QFETCH(QString, line1);
    QFETCH(TradeLayout, layout);
    QFETCH(QString, title);
    DataFolderFixture f;
    seed(f);
    setting(f, QStringLiteral("LINE1"), line1);
    addDocument(f, number, {{QStringLiteral("สินค้า"), 1, 107, 7}});
    const PageDocument doc = printout(f, number, command, layout);
    // The pre-printed form has no frames or rules, and none of the captions checked below.
    QCOMPARE(countOf(doc, PageItem::Kind::Frame), 0);
    QCOMPARE(countOf(doc, PageItem::Kind::Line), 0);
    for (const char* caption : {"ชื่อลูกค้า", "เลขที่", "รายการ", "จำนวนเงิน", "ส่วนลด", "ภาษี [VAT]", "รวมเงินทั้งสิ้น",
                                "รวมทั้งสิ้น", "ผู้ส่งของ", "ผู้รับเงิน", "ผู้จัดการ", "ชำระเงินโดย", "(  ) เงินสด"})
        QVERIFY2(!has(doc, QString::fromUtf8(caption)), caption);
    QCOMPARE(named(doc, "title"), title);
    QCOMPARE(named(doc, "OF_NAME"), QStringLiteral("บริษัท สุขภาพดี จำกัด"));
    QCOMPARE(named(doc, "taxid"), QStringLiteral("เลขประจำตัวผู้เสียภาษี  0105551234567"));
    // The data still prints.
    QVERIFY(!named(doc, "grandTotal").isEmpty());
    QVERIFY(has(doc, QStringLiteral("สินค้า")));
    QVERIFY(has(doc, TradePrintedNumber(number)));

    // The full form prints what the pre-printed one leaves out.
    setting(f, QStringLiteral("LINE1"), QStringLiteral("1"));
    // Command 0 is swapped for 1 here, because the document set stays data only even with LINE1
    // set to 1.
    const PageDocument full = printout(f, number, command == 0 ? 1 : command, layout);
    QVERIFY(countOf(full, PageItem::Kind::Line) > 0);
    QVERIFY(has(full, QStringLiteral("รายการ")));
}

void TestTradePrints::logoRoomAndLogo()
{
    DataFolderFixture f;
    seed(f);
    addDocument(f, Sale, {{QStringLiteral("สินค้า"), 1, 10}});
    // With the seeded LINE4 of 0, the business name starts at the left edge and there is no logo
    // element.
    QCOMPARE(rectOf(printout(f, Sale, 1), "OF_NAME").left(), 0.0);
    QCOMPARE(named(printout(f, Sale, 1), "logo"), QStringLiteral("(none)"));

    // Room for the logo; a missing logo.bmp prints without it.
    setting(f, QStringLiteral("LINE4"), QStringLiteral("1"));
    // LINE4 1 moves the business name right by more than 10 in every layout, even when no logo
    // file exists.
    for (int i = 0; i < 6; ++i) {
        const PageDocument doc = printout(f, Sale, 1, TradeLayout(i));
        QVERIFY(rectOf(doc, "OF_NAME").left() > 10);
        QVERIFY(allNamed(doc, "logo").isEmpty());
    }
    QImage logo(32, 32, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The logo is read from logo.bmp in the data folder. Once that file exists it prints once in
    // each layout, left of the business name.
    QVERIFY(logo.save(f.folder() + QStringLiteral("logo.bmp"), "BMP"));
    for (int i = 0; i < 6; ++i) {
        const PageDocument doc = printout(f, Sale, 1, TradeLayout(i));
        const QList<PageItem> pictures = allNamed(doc, "logo");
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures.first().kind, PageItem::Kind::Picture);
        QVERIFY(pictures.first().rect.right() < rectOf(doc, "OF_NAME").left());
    }
}

void TestTradePrints::offsetsMoveThePage()
{
    DataFolderFixture f;
    seed(f);
    addDocument(f, Sale, {{QStringLiteral("สินค้า"), 1, 10}});
    const PageDocument before = printout(f, Sale, 1);
    // PRN_TOP and PRN_LEFT shift each checked element down and right by exactly their values.
    setting(f, QStringLiteral("PRN_TOP"), 5);
    setting(f, QStringLiteral("PRN_LEFT"), 3);
    const PageDocument after = printout(f, Sale, 1);
    // The header and the footer (the bottom margin is 12.5 − PRN_TOP) move alike.
    for (const char* name : {"title", "OF_NAME", "grandTotal", "PRO_NAME"}) {
        QCOMPARE(rectOf(after, name).top(), rectOf(before, name).top() + 5);
        QCOMPARE(rectOf(after, name).left(), rectOf(before, name).left() + 3);
    }
    // Footer at the bottom: 279.4 − 12.5 − its 82 mm.
    QVERIFY(qAbs(rectOf(before, "grandTotal").top() - (279.4 - 12.5 - 82 + 27.2)) < 0.01);
}

void TestTradePrints::unknownDocumentOrCommand()
{
    DataFolderFixture f;
    seed(f);
    addDocument(f, Quote, {{QStringLiteral("สินค้า"), 1, 10}});
    // A number with no stored document is refused, and the message names that number.
    const auto unknown = TradeDocumentPrintout(f.db(), QStringLiteral("DN011999999"), 1);
    QVERIFY(!unknown);
    QCOMPARE(Told(unknown), QStringLiteral("ไม่พบเอกสารเลขที่ DN011999999"));
    // A quotation has no layout for command 2, so it is refused with a message naming the
    // document, while command 1 still prints.
    const auto noLayout = TradeDocumentPrintout(f.db(), Quote, 2);
    QVERIFY(!noLayout);
    QVERIFY(Told(noLayout).contains(Quote));
    QVERIFY(TradeDocumentPrintout(f.db(), Quote, 1));
}

void TestTradePrints::printButtonsOpenTheirPreview()
{
    DataFolderFixture f;
    seed(f);
    FIXTURE_SQL(f, "update sevrsys set F_PER1 = '1'");
    setting(f, QStringLiteral("LINE5"), QStringLiteral("2"));
    addDocument(f, TaxSale, {{QStringLiteral("สินค้า"), 1, 10, 7}});
    shared().TradeMode = 1;
    TradeScreen w;
    w.show();
    QVERIFY(w.showDocument(TaxSale));
    // The captured documents are compared below in the order of the clicks.
    PrintPreviewCapture capture;
    for (const char* name : {"btnPrint1", "btnPrint2", "btnDocumentSet"}) {
        QPushButton* b = pushButton(&w, name);
        QVERIFY2(b->isEnabled(), name);
        b->click();
    }
    // Each of the three enabled buttons must hand over exactly one document.
    QCOMPARE(capture.documents().size(), 3);
    QStringList titles;
    for (const PageDocument& d : capture.documents()) {
        titles << named(d, "title");
        // LINE5 "2": the compact half-Letter layout.
        QCOMPARE(qRound(d.paperSizeMm().height()), 140);
    }
    // The titles are those of the tax invoice, the receipt and the untitled document set.
    QCOMPARE(titles, (QStringList{QStringLiteral("ใบส่งสินค้า/ใบกำกับภาษี"), QStringLiteral("ใบเสร็จรับเงิน/ใบกำกับภาษี"), QString()}));
}

void TestTradePrints::headlessCommand()
{
    DataFolderFixture f;
    seed(f);
    addDocument(f, Sale, {{QStringLiteral("สินค้า"), 1, 10}});
    // The trade printout is known to the headless command only after this registration, and --list
    // then names it.
    RegisterTradePrintables();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sale.pdf"));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(runPrintCommand({QStringLiteral("--list")}, out, err), 0);
    QVERIFY2(outText.contains(QStringLiteral("trade")), qPrintable(outText));
    QCOMPARE(runPrintCommand({QStringLiteral("trade"), QStringLiteral("--document"), Sale, QStringLiteral("--command"),
                              QStringLiteral("2"), QStringLiteral("--pdf"), file},
                             out, err),
             0);
    QVERIFY(QFileInfo(file).size() > 0);
    // Command 5 fails with exit code 2. So does a trade run without --document, and its error text
    // names the missing option.
    QCOMPARE(runPrintCommand({QStringLiteral("trade"), QStringLiteral("--document"), Sale, QStringLiteral("--command"),
                              QStringLiteral("5"), QStringLiteral("--pdf"), file},
                             out, err),
             2);
    QCOMPARE(runPrintCommand({QStringLiteral("trade"), QStringLiteral("--pdf"), file}, out, err), 2);
    // The QTextStream buffers its output, so it is flushed into errText before errText is read.
    err.flush();
    QVERIFY2(errText.contains(QStringLiteral("--document")), qPrintable(errText));
}

void TestTradePrints::pdfOfEveryLayout_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("command");
    QTest::addColumn<TradeLayout>("layout");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("TPrnDO8") << TaxSale << 2 << TradeLayout::TPrnDO8
                             << QStringList{"ใบเสร็จรับเงิน/ใบกำกับภาษี", "ชำระเงินโดย", "ยาแก้ไอ"};
    QTest::newRow("TPrnDO9") << Sale << 1 << TradeLayout::TPrnDO9 << QStringList{"ใบส่งของ", "ลำดับที่", "ยาแก้ไอ"};
    QTest::newRow("TPrnDO4s") << Sale << 1 << TradeLayout::TPrnDO4s << QStringList{"ใบส่งของ", "ราคาสุทธิ", "ยาแก้ไอ"};
    QTest::newRow("TPrnDO9s") << TaxSale << 2 << TradeLayout::TPrnDO9s
                              << QStringList{"ใบเสร็จรับเงิน/ใบกำกับภาษี", "รวมทั้งสิ้น", "ยาแก้ไอ"};
    QTest::newRow("TPrnQUO3") << VatQuote << 1 << TradeLayout::TPrnQUO3 << QStringList{"ใบเสนอราคา", "ผู้เสนอราคา", "ยาแก้ไอ"};
    QTest::newRow("TPrnSV_IN8") << VatReceived << 1 << TradeLayout::TPrnSV_IN8
                                << QStringList{"ใบสั่งซื้อ", "ผู้สั่งซื้อ", "ยาแก้ไอ"};
}

void TestTradePrints::pdfOfEveryLayout()
{
    QFETCH(QString, number);
    QFETCH(int, command);
    QFETCH(TradeLayout, layout);
    QFETCH(QStringList, texts);
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The PDF is read back with the external pdftotext tool. Without it the row is skipped, not
    // failed.
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    DataFolderFixture f;
    seed(f);
    addDocument(f, number, {{QStringLiteral("ยาแก้ไอ"), 2, 50, 7}});
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.pdf"));
    const PageDocument doc = printout(f, number, command, layout);
    const AttemptStatus written = writePdf(doc, file);
    QVERIFY2(written, qPrintable(Told(written)));
    QProcess p;
    // "-" sends the extracted text to standard output.
    p.start(pdftotext, {file, QStringLiteral("-")});
    // Waits up to 30 seconds; a timeout fails the row.
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // The text reads back as printed: tone marks, vowels above and below
    // and sara am as they are.
    texts << QStringLiteral("บริษัท สุขภาพดี จำกัด") << TradePrintedNumber(number);
    // The amount in words is checked only in layouts that print it.
    if (named(doc, "words") != QLatin1String("(none)")) texts << named(doc, "words");
    for (const QString& t : std::as_const(texts))
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in ") + text));
}

QTEST_MAIN(TestTradePrints)
#include "test_tradeprints.moc"
