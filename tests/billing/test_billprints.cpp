// The printed bill, receipt and the two reports of bills: their texts at
// their places on the page, the footers on the last page only, the
// letterhead lines, and the headless print command with its refusals.

#include "billing/billprints.h"
#include "platform/print/printcommand.h"
#include "support/fixture.h"
#include "support/printdriver.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Height of a letter page in millimetres (11 inches); footer positions are measured up from it.
constexpr double LetterHeight = 279.4;

// Builds count documents numbered SV011 plus a six-digit index, each worth 100 times its index,
// with the total added alongside. For example, 40 lines sum to 100 × 820 = 82,000.
BillDocuments lines(int count)
{
    BillDocuments d;
    for (int i = 1; i <= count; ++i) {
        d.documents.append({QStringLiteral("SV011%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("05/07/2569"),
                            QStringLiteral("04/08/2569"), QStringLiteral("000123"), 100.0 * i, 0});
        d.total += 100.0 * i;
    }
    return d;
}

// The bill amount of 300 matches the default two lines (100 + 200). The letterhead comes from
// three business fields, and no margins are set.
CustomerBillPrint sample(int count = 2)
{
    CustomerBillPrint p;
    p.bill = {QStringLiteral("69071000123"), QStringLiteral("000123"), QStringLiteral("สมชาย ใจดี"), 300};
    p.lines = lines(count);
    p.letterhead = BillLetterhead({{QStringLiteral("OF_NAME"), QStringLiteral("คลินิกสุขภาพดี")},
                                   {QStringLiteral("OF_ADD1"), QStringLiteral("1 ถนนสุขุมวิท")},
                                   {QStringLiteral("OF_TEL"), QStringLiteral("02-123-4567")}});
    p.customerAddress = QStringLiteral("9 ซอย 1 นนทบุรี 11000");
    return p;
}

// Warns with the missing text, so a failed lookup names what was not found.
const PageItem* textAt(const DocumentPage& page, const QString& text)
{
    const PageItem* item = page.findText(text);
    if (!item) qWarning("no text %s", qPrintable(text));
    return item;
}

// Finds the text, stops the test if it is absent, then compares its top-left corner in
// millimetres. The do/while(0) wrapper lets the macro be used as a single statement.
#define AT(page, text, x, y)                                                                                           \
    do {                                                                                                               \
        const PageItem* item_ = textAt(page, QStringLiteral(text));                                                    \
        QVERIFY(item_);                                                                                                \
        QCOMPARE(item_->rect.left(), double(x));                                                                       \
        QCOMPARE(item_->rect.top(), double(y));                                                                        \
    } while (0)

} // namespace

class TestBillPrints : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void letterheadLines_data();
    void letterheadLines();
    void billPlacesItsTexts();
    void billFooterOnTheLastPageOnly();
    void receiptPlacesItsTextsWithinItsMargins();
    void reportsPlaceTheirColumns();
    void printCommandWritesEachDocument();
    void printCommandRefusesBadOptions_data();
    void printCommandRefusesBadOptions();
};

// Address parts are trimmed and joined with single spaces, and empty or absent parts are skipped.
// Each contact part present gets its own prefix: " Tel. ", " Fax. " or " Email : ".
void TestBillPrints::letterheadLines_data()
{
    QTest::addColumn<QVariantMap>("business");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("contact");
    QTest::newRow("telephone only") << QVariantMap{{"OF_ADD1", "1 ถนนสุขุมวิท"}, {"OF_TEL", "02-123-4567"}}
                                    << "1 ถนนสุขุมวิท" << " Tel. 02-123-4567";
    QTest::newRow("every part") << QVariantMap{{"OF_ADD1", "1"}, {"OF_ADD2", " ซอย 2 "}, {"OF_ADD4", "กรุงเทพฯ"},
                                               {"OF_ZIP", "10110"}, {"OF_TEL", "02"}, {"OF_FAX", "03"},
                                               {"OF_EMAIL", "a@b.th"}}
                                << "1 ซอย 2 กรุงเทพฯ 10110" << " Tel. 02 Fax. 03 Email : a@b.th";
    QTest::newRow("empty parts left out") << QVariantMap{{"OF_ADD1", "1"}, {"OF_ADD2", ""}, {"OF_ZIP", "10110"},
                                                         {"OF_FAX", "03"}}
                                          << "1 10110" << " Fax. 03";
    QTest::newRow("nothing") << QVariantMap{} << "" << "";
}

void TestBillPrints::letterheadLines()
{
    QFETCH(QVariantMap, business);
    QFETCH(QString, address);
    QFETCH(QString, contact);
    // The name loses its leading space but keeps the trailing one: " คลินิก " becomes "คลินิก ".
    business.insert(QStringLiteral("OF_NAME"), QStringLiteral(" คลินิก "));
    const Letterhead l = BillLetterhead(business);
    QCOMPARE(l.name, QStringLiteral("คลินิก "));
    QCOMPARE(l.address, address);
    QCOMPARE(l.contact, contact);
}

void TestBillPrints::billPlacesItsTexts()
{
    const PageDocument doc = CustomerBillDocument(sample());
    QCOMPARE(doc.pageCount(), 1);
    const DocumentPage& p = doc.pages.first();
    // sample() sets no margins, so the expected places add the default left of 5.1 mm and top of
    // 9.9 mm.
    const double left = 5.1, top = 9.9;
    AT(p, "ใบวางบิล", left + 90.5, top + 4.5);
    AT(p, "เลขที่", left + 143.1, top + 9.0);
    // The bill key 69071000123 is shown in its printed form, 69-07-1-000123.
    AT(p, "69-07-1-000123", left + 154.5, top + 9.0);
    AT(p, "วันที่   ", left + 143.9, top + 18.5);
    AT(p, "ที่อยู่", left + 17.5, top + 37.8);
    AT(p, "1 ถนนสุขุมวิท", left + 33.1, top + 37.8);
    AT(p, " Tel. 02-123-4567", left + 32.8, top + 46.3);
    AT(p, "สมชาย ใจดี", left + 44.2, top + 67.2);
    AT(p, "เพื่อเตรียมเบิกจ่าย  ดังนี้", left + 145.5, top + 75.9);
    QCOMPARE(namedTexts(p, "name"), QStringList{"คลินิกสุขภาพดี "});
    QCOMPARE(namedTexts(p, "from"), QStringList{"คลินิกสุขภาพดี "});
    QCOMPARE(textAt(p, QStringLiteral("ใบวางบิล"))->font.pointSize, 18.0);
    // Column titles under the header, lines under them, 7.7 mm apart.
    const double title = top + 86.8;
    QCOMPARE(textAt(p, QStringLiteral("เลขที่ใบส่งของ"))->rect.left(), left + 44.7);
    QCOMPARE(textAt(p, QStringLiteral("เป็นเงิน"))->rect.left(), left + 170.4);
    QVERIFY(textAt(p, QStringLiteral("เลขที่ใบส่งของ"))->rect.top() >= title);
    const QList<PageItem> numbers = p.named(QStringLiteral("number"));
    // The first "number" item is the bill's own number, and the rest are the document lines.
    QCOMPARE(numbers.size(), 3); // the bill's own, then two lines
    QCOMPARE(numbers.at(1).text, QStringLiteral("SV011000001"));
    QCOMPARE(numbers.at(1).rect.left(), left + 34.9);
    QCOMPARE(numbers.at(1).rect.width(), 40.0);
    QCOMPARE(numbers.at(2).rect.top() - numbers.at(1).rect.top(), 7.7);
    QCOMPARE(namedTexts(p, "count"), (QStringList{"1", "2"}));
    QCOMPARE(namedTexts(p, "amount"), (QStringList{"100.00", "200.00"}));
    QCOMPARE(p.named(QStringLiteral("amount")).first().rect.left(), left + 154.0);
    // The footer at the foot of the page: words, total, signatures.
    const double footer = LetterHeight - 9.9 - 53.2;
    AT(p, "รวมเงิน", left + 138.4, footer + 6.9);
    AT(p, "300.00", left + 154.5, footer + 6.9);
    const PageItem words = p.named(QStringLiteral("words")).first();
    // The words item spells the total in Thai inside angle brackets; 300 ends in
    // "สามร้อยบาทถ้วน>".
    QVERIFY2(words.text.startsWith(QLatin1Char('<')) && words.text.contains(QStringLiteral("สามร้อยบาทถ้วน>")),
             qPrintable(words.text));
    QCOMPARE(words.rect.topLeft(), QPointF(left + 16.7, footer + 6.3));
    AT(p, "ผู้รับบิล", left + 19.1, footer + 34.7);
    AT(p, "ผู้วางบิล", left + 105.8, footer + 34.9);
}

void TestBillPrints::billFooterOnTheLastPageOnly()
{
    // Forty lines cannot fit on one page. The total is 100 × (1 + … + 40) = 82,000, printed with a
    // thousands separator.
    const PageDocument doc = CustomerBillDocument(sample(40));
    QVERIFY(doc.pageCount() >= 2);
    for (int i = 0; i + 1 < doc.pageCount(); ++i) {
        QVERIFY(doc.pages.at(i).named(QStringLiteral("words")).isEmpty());
        QVERIFY(doc.pages.at(i).findText(QStringLiteral("ใบวางบิล"))); // the header on every page
    }
    QCOMPARE(doc.pages.last().named(QStringLiteral("words")).size(), 1);
    QCOMPARE(namedTexts(doc.pages.last(), "total"), QStringList{"82,000.00"});
    // The title row of columns is on the first page only.
    QVERIFY(doc.pages.first().findText(QStringLiteral("กำหนดชำระ")));
    QVERIFY(!doc.pages.last().findText(QStringLiteral("กำหนดชำระ")));
}

void TestBillPrints::receiptPlacesItsTextsWithinItsMargins()
{
    // The receipt takes its own margins from the print data, 2.5 mm left and 4 mm top, and thirty
    // lines push it onto a second page.
    CustomerBillPrint s = sample(30);
    s.top = 4;
    s.left = 2.5;
    s.payment.cash = 1000;
    const PageDocument doc = CustomerReceiptDocument(s);
    QVERIFY(doc.pageCount() >= 2);
    const DocumentPage& p = doc.pages.first();
    AT(p, "ใบเสร็จรับเงิน", 2.5 + 86.5, 4 + 3.4);
    AT(p, "69-07-1-000123", 2.5 + 154.3, 4 + 4.5);
    AT(p, "ได้รับเงินจาก", 2.5 + 17.2, 4 + 60.6);
    AT(p, "9 ซอย 1 นนทบุรี 11000", 2.5 + 25.1, 4 + 70.4);
    AT(p, "ตามใบส่งของ / ใบกำกับภาษี  ดังนี้", 2.5 + 17.2, 4 + 80.2);
    // The column titles on every page.
    for (const DocumentPage& page : doc.pages) AT(page, "เลขที่ใบส่งของ/ใบกำกับภาษี", 2.5 + 34.7, 4 + 89.7 + 3.0);
    const QList<PageItem> amounts = p.named(QStringLiteral("amount"));
    QCOMPARE(amounts.first().rect.left(), 2.5 + 152.1);
    // Receipt lines are spaced 7.9 mm apart, where the bill's are 7.7 mm.
    QCOMPARE(amounts.at(1).rect.top() - amounts.at(0).rect.top(), 7.9);
    QCOMPARE(amounts.first().font.family, QStringLiteral("Arial"));
    QCOMPARE(amounts.first().font.pointSize, 10.0);
    // The payment block on the last page, at the foot.
    const DocumentPage& last = doc.pages.last();
    QVERIFY(p.named(QStringLiteral("paid")).isEmpty());
    // The receipt's footer is taller than the bill's, 64.6 mm, because it also holds the payment
    // block.
    const double footer = LetterHeight - 9.9 - 64.6;
    AT(last, "รวมเงิน", 2.5 + 138.1, footer + 6.9);
    AT(last, "เงินสด", 2.5 + 23.3, footer + 21.2);
    AT(last, "ธนาคาร", 2.5 + 135.2, footer + 21.2);
    AT(last, "สาขา", 2.5 + 25.1, footer + 29.6);
    AT(last, "ผู้จัดการ", 2.5 + 115.4, footer + 42.6);
    // A cash amount was set, so the cash box is ticked. No cheque was set, so the cheque tick
    // stays empty.
    QCOMPARE(namedTexts(last, "cashTick"), QStringList{"X"});
    QVERIFY(namedTexts(last, "chequeTick").isEmpty());
    QCOMPARE(namedTexts(last, "paid"), QStringList{"1,000.00"});
    // Thirty lines total 100 × 465 = 46,500.
    QCOMPARE(namedTexts(last, "total"), QStringList{"46,500.00"});
}

void TestBillPrints::reportsPlaceTheirColumns()
{
    BillList bills;
    // Both reports take the same rows. The key passed with them only sets the month heading:
    // 69071000123 gives July 2569 and 45053000111 gives May 2545.
    bills.rows = {{QStringLiteral("69071000123"), QStringLiteral("000123"), QStringLiteral("สมชาย"), 100.5},
                  {QStringLiteral("69071000456"), QStringLiteral("000456"), QStringLiteral("สมหญิง"), 0.25}};
    bills.grandTotal = 100.75;
    // Each case gives a report's margins and where its columns start, measured from the left
    // margin. Amounts and the grand total are right-aligned, so those columns give their right
    // edges instead.
    struct Case {
        PageDocument doc;
        double left, top;
        QString title, month;
        double numberTitle, billX, nameX, amountRight, totalCaption, totalRight;
    };
    const Case cases[] = {
        {CustomerBillsReport(bills, QStringLiteral("69071000123")), 10, 10, QStringLiteral("รายงานการ วางบิล"),
         QStringLiteral("เดือน กรกฎาคม พ.ศ. 2569"), 7.9, 33.1, 87.0, 193.0, 133.9, 193.0},
        {SupplierBillsReport(bills, QStringLiteral("45053000111")), 5.1, 9.9, QStringLiteral("รายงานรับ วางบิล"),
         QStringLiteral("เดือน พฤษภาคม พ.ศ. 2545"), 13.5, 34.7, 84.7, 196.1, 142.9, 196.0},
    };
    for (const Case& c : cases) {
        const DocumentPage& p = c.doc.pages.first();
        QCOMPARE(namedTexts(p, "title"), QStringList{c.title});
        QCOMPARE(namedTexts(p, "month"), QStringList{c.month});
        QCOMPARE(textAt(p, QStringLiteral("ที่"))->rect.left(), c.left + c.numberTitle);
        const QList<PageItem> billItems = p.named(QStringLiteral("bill"));
        QCOMPARE(billItems.first().rect.left(), c.left + c.billX);
        QCOMPARE(p.named(QStringLiteral("name")).first().rect.left(), c.left + c.nameX);
        const QList<PageItem> amounts = p.named(QStringLiteral("amount"));
        QCOMPARE(amounts.first().rect.right(), c.left + c.amountRight);
        QCOMPARE(amounts.first().text, QStringLiteral("100.50"));
        // 0.25 is formatted with a pattern that has no leading zero, so it prints as ".25".
        QCOMPARE(amounts.at(1).text, QStringLiteral(".25")); // "###,###,###.00"
        QCOMPARE(textAt(p, QStringLiteral("รวมเป็นเงิน"))->rect.left(), c.left + c.totalCaption);
        QCOMPARE(p.named(QStringLiteral("grandTotal")).first().rect.right(), c.left + c.totalRight);
        QCOMPARE(namedTexts(p, "grandTotal"), QStringList{"100.75"});
        QCOMPARE(namedTexts(p, "count"), (QStringList{"1", "2"}));
        QCOMPARE(namedTexts(p, "page"), QStringList{"1"});
    }
}

void TestBillPrints::printCommandWritesEachDocument()
{
    DataFolderFixture f;
    // The business name set here shows up on the printed bill as its letterhead.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกสุขภาพดี'");
    FIXTURE_SQL(f, "insert into service (SERV_NO, PBILL, SERV_DATE, DUE_DATE, CUST_NO, CUST_NAME, TOTAL, FG_OK) values"
                   " ('SV011000001', '69071000123', '05/07/2569', '04/08/2569', '000123', 'สมชาย ใจดี', 100, 0),"
                   " ('SV011000002', '69071000456', '06/07/2569', '05/08/2569', '000456', 'สมหญิง รักดี', 250, 0)");
    FIXTURE_SQL(f, "insert into supply (CUST_NO, CUST_NAME) values ('00033', 'บริษัท ยาดี จำกัด')");
    FIXTURE_SQL(f, "insert into order0 (INV_NO, P_BILL, INV_DATE, DUE_DATE, CUST_NO, SUM_TOTAL, FG_OK) values"
                   " ('PO013000001', '450530033', '20/04/2545', '20/05/2545', '00033', 40, 0)");
    // The printables must be registered before the command can list them or print them.
    RegisterBillingPrintables();
    const CommandRun list = runPrint({"--list"});
    for (const char* name : {"bill", "bill-receipt", "bill-report", "supplier-bill-report"})
        QVERIFY2(list.out.contains(QLatin1String(name)), name);
    // PDFs are checked through the text pdftotext pulls from them, so the test is skipped when
    // that tool is missing.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    // The period and filters every customer case shares: due in August 2569, kind 1, status 0.
    const QStringList period = {"--from", "01/08/2569", "--to", "31/08/2569", "--type", "1", "--status", "0"};
    struct Case {
        QStringList args;
        QStringList texts;
    };
    // Without --bill, the bill prints SV011000001's bill, while the receipt picks 69071000456 by
    // name. The customer report total is 100 + 250 = 350.00.
    const Case cases[] = {
        {QStringList{"bill"} + period,
         {"SV011000001", "69-07-1-000123", "คลินิกสุขภาพดี", "สมชาย ใจดี", "หนึ่งร้อยบาทถ้วน>"}},
        {QStringList{"bill-receipt"} + period + QStringList{"--bill", "69071000456"},
         {"SV011000002", "69-07-1-000456", "สมหญิง รักดี", "สองร้อยห้าสิบบาทถ้วน>"}},
        {QStringList{"bill-report"} + period, {"69071000123", "69071000456", "350.00", "สมหญิง รักดี"}},
        {{"supplier-bill-report", "--month", "05", "--year", "2545", "--type", "3"},
         {"450530033", "บริษัท ยาดี จำกัด", "40.00"}},
    };
    for (const Case& c : cases) {
        const QString file = dir.filePath(c.args.first() + QStringLiteral(".pdf"));
        // Each document goes to its own PDF, named after its command, in the temporary folder.
        const CommandRun r = runPrint(c.args + QStringList{"--pdf", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString text = pdfText(file);
        for (const QString& t : c.texts) QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in ") + text));
    }
}

void TestBillPrints::printCommandRefusesBadOptions_data()
{
    QTest::addColumn<QStringList>("args");
    // Code 2 is a usage error, and stderr must then include the usage line. Code 1 means nothing
    // was found to print, and no usage line appears. Neither case may write the PDF.
    QTest::addColumn<int>("code"); // 2 usage, 1 nothing to print
    QTest::addColumn<QString>("error");
    const QStringList to = {"--to", "31/08/2569"};
    QTest::newRow("no from") << (QStringList{"bill"} + to) << 2 << "--from";
    // A date that does not exist is refused as a usage error in the same way a missing one is.
    QTest::newRow("no such day") << (QStringList{"bill", "--from", "31/02/2569"} + to) << 2 << "--from";
    QTest::newRow("kind 3") << (QStringList{"bill", "--from", "01/08/2569", "--type", "3"} + to) << 2 << "--type";
    QTest::newRow("status 5") << (QStringList{"bill-report", "--from", "01/08/2569", "--status", "5"} + to) << 2 << "--status";
    // The error repeats the bad value, so the message names both the option and the date.
    QTest::newRow("from after to") << (QStringList{"bill", "--from", "01/09/2569"} + to) << 2 << "--from 01/09/2569";
    // A valid September period finds no bills, so this is the nothing-to-print code with its Thai
    // message.
    QTest::newRow("nothing due") << (QStringList{"bill", "--from", "01/09/2569", "--to", "30/09/2569"}) << 1
                                 << "ไม่พบข้อมูลการวางบิลนี้..";
    QTest::newRow("unknown bill") << (QStringList{"bill", "--from", "01/08/2569", "--bill", "x"} + to) << 1 << "no bill x";
    // Supplier reports accept only the supplier kinds, so kind 1 is a usage error.
    QTest::newRow("supplier kind 1") << QStringList{"supplier-bill-report", "--month", "05", "--year", "2545", "--type", "1"}
                                     << 2 << "--type";
    QTest::newRow("supplier month 0") << QStringList{"supplier-bill-report", "--month", "0", "--year", "2545"} << 2
                                      << "--month";
    QTest::newRow("supplier nothing due") << QStringList{"supplier-bill-report", "--month", "06", "--year", "2545"} << 1
                                          << "ไม่พบข้อมูลการรับวางบิลนี้..";
}

void TestBillPrints::printCommandRefusesBadOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, error);
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into service (SERV_NO, PBILL, SERV_DATE, DUE_DATE, CUST_NO, CUST_NAME, TOTAL, FG_OK) values"
                   " ('SV011000001', '69071000123', '05/07/2569', '04/08/2569', '000123', 'สมชาย ใจดี', 100, 0)");
    RegisterBillingPrintables();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.pdf"));
    const CommandRun r = runPrint(args + QStringList{"--pdf", file});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QCOMPARE(r.err.contains(QStringLiteral("usage: velinka print")), code == 2);
    // No PDF may exist after any refusal, so a failed run never leaves a partial file behind.
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestBillPrints)
#include "test_billprints.moc"
