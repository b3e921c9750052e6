// The purchase-tax and sales-tax ledgers: which documents a month lists and
// in which order, the totals, the printed pages and their footers, the
// headless print command and the two screens.

#include "data/money.h"
#include "data/numbers.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/dateedit.h"
#include "reports/taxledger.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// A clinic, goods received and sales of March 2549 in every type, and some
// of the months around it. Stored out of number order on purpose.
void seed(DataFolderFixture& f)
{
    // The business name and tax id set here are the ones the printed ledger head shows in
    // ledgerHeadAndColumns and the PDF test reads back.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกสุขภาพดี', OF_TAXID = '0105551234567'");
    // The document type is the fifth character of INV_NO, as the check query in
    // totalsMatchTheStoredHeaders reads it. So PO013000002 is type 3 and stays out of the purchase
    // ledger. The rows dated 01/04, 28/02 and 15/03/2548 sit just outside March 2549 on each side.
    // March's type-4 values add to 1000 + 2.5 + 1234.567 = 2237.067, the tax to 70 + 5 + 86.42 =
    // 161.42, and the sums to 2398.487, which prints as 2,398.49.
    FIXTURE_SQL(f, "insert into order0 (INV_NO, INV_DATE, CUST_NAME, TOTAL, TAX, SUM_TOTAL) values"
                   " ('PO014000003', '02/03/2549', 'บริษัท ยาดี จำกัด', 1000, 70, 1070),"
                   " ('PO014000001', '28/03/2549', 'ห้าง เวชภัณฑ์', 2.5, 5, 7.5),"
                   " ('PO013000002', '10/03/2549', 'ไม่มีใบกำกับ', 500, 0, 500),"
                   " ('PO014000002', '31/03/2549', 'บริษัท ยาดี จำกัด', 1234.567, 86.42, 1320.987),"
                   " ('PO014000004', '01/04/2549', 'เดือนหน้า', 100, 7, 107),"
                   " ('PO014000005', '29/02/2547', 'อธิกสุรทิน', 100, 7, 107),"
                   " ('PO014000007', '28/02/2549', 'เดือนก่อน', 100, 7, 107),"
                   " ('PO014000006', '15/03/2548', 'ปีก่อน', 100, 7, 107)");
    // Only SL012000001 and SL012000002 are type 2. SL011000001 is type 1 and SL014000001 is type
    // 4, so both are left out of the sales ledger even though they are dated in March. The March
    // sales give a value of 200 + 7.5 = 207.5 and a tax of 14 + 0.525 = 14.525.
    FIXTURE_SQL(f, "insert into invoice (INV_NO, INV_DATE, CUST_NAME, TOTAL, TAX, SUM_TOTAL) values"
                   " ('SL012000002', '05/03/2549', 'สมชาย ใจดี', 200, 14, 214),"
                   " ('SL011000001', '05/03/2549', 'ขายสด', 300, 0, 300),"
                   " ('SL012000001', '20/03/2549', 'สมหญิง ใจงาม', 7.5, 0.525, 8.025),"
                   " ('SL014000001', '06/03/2549', 'ผิดชนิด', 50, 3.5, 53.5)");
}

// Copies the document numbers in the order the ledger holds them, so comparing the list checks
// both which documents are listed and their order.
QStringList numbersOf(const TaxLedger& l)
{
    QStringList out;
    for (const TaxLedgerLine& line : l.lines) out << line.number;
    return out;
}

// A failed read ends the whole test run through qFatal. Every data row, including months 0 and 13,
// must therefore come back as a ledger, empty or not, rather than as a failure.
TaxLedger read(const DataFolderFixture& f, TaxLedgerKind kind, int month, int year)
{
    const auto l = ReadTaxLedger(f.db(), kind, month, year);
    if (!l) qFatal("%s", qPrintable(l.failure().text));
    return *l;
}

// Purchases of a month: count documents of type "4" numbered 1..count.
void seedMany(DataFolderFixture& f, int count)
{
    // Inserts from count down to 1 so that the stored order is the reverse of number order. The
    // ledger can only list them ascending by sorting. Numbers are zero-padded to six digits; i = 7
    // gives PO014000007 with amounts 700, 49 and 749.
    for (int i = count; i >= 1; --i)
        FIXTURE_SQL(f, "insert into order0 (INV_NO, INV_DATE, CUST_NAME, TOTAL, TAX, SUM_TOTAL) values"
                       " (:pno, '15/06/2550', 'ผู้ขาย', :ptotal, :ptax, :psum)",
                    {"pno", QStringLiteral("PO014%1").arg(i, 6, 10, QLatin1Char('0'))}, {"ptotal", 100.0 * i},
                    {"ptax", 7.0 * i}, {"psum", 107.0 * i});
}

} // namespace

class TestTaxLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsTheMonthsTaxDocumentsInNumberOrder_data();
    void listsTheMonthsTaxDocumentsInNumberOrder();
    void totalsMatchTheStoredHeaders();
    void totalTexts_data();
    void totalTexts();
    void yearListRunsToThisYear();
    void everyPageFooterShowsTheMonthsTotals();
    void ledgerHeadAndColumns();
    void emptyMonthPrintsOnePageOfZeros();
    void printCommandWritesThePdf();
    void printCommandRefusesABadMonth_data();
    void printCommandRefusesABadMonth();
    void screenProcessesAndPreviews();
    void screenRerunsWhenTheMonthChanges();
    void salesScreenAndEmptyMonth();
};

void TestTaxLedger::listsTheMonthsTaxDocumentsInNumberOrder_data()
{
    QTest::addColumn<bool>("purchase");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QStringList>("numbers");
    // The rows are stored as 000003, 000001 and 000002, and PO013000002 shares the month. The
    // expected list is therefore both filtered by type and sorted by number.
    QTest::newRow("purchases: type 4 only, by number") << true << 3 << 2549
                                                        << QStringList{"PO014000001", "PO014000002", "PO014000003"};
    QTest::newRow("purchases: next month") << true << 4 << 2549 << QStringList{"PO014000004"};
    QTest::newRow("purchases: month before") << true << 2 << 2549 << QStringList{"PO014000007"};
    // The year is in the Buddhist era as stored; 2547 - 543 = 2004, a leap year, so 29/02/2547 is
    // a real date that must fall in February.
    QTest::newRow("purchases: 29 February of a leap year") << true << 2 << 2547 << QStringList{"PO014000005"};
    QTest::newRow("purchases: same month a year before") << true << 3 << 2548 << QStringList{"PO014000006"};
    QTest::newRow("purchases: month without documents") << true << 5 << 2549 << QStringList{};
    QTest::newRow("sales: type 2 only, by number") << false << 3 << 2549
                                                   << QStringList{"SL012000001", "SL012000002"};
    // Months outside 1..12 give an empty ledger instead of a failure, since read() would stop the
    // run on a failure.
    QTest::newRow("sales: no month") << false << 0 << 2549 << QStringList{};
    QTest::newRow("sales: month 13") << false << 13 << 2549 << QStringList{};
}

void TestTaxLedger::listsTheMonthsTaxDocumentsInNumberOrder()
{
    QFETCH(bool, purchase);
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QStringList, numbers);
    DataFolderFixture f;
    seed(f);
    // Each data row gets its own fixture, so the rows cannot see each other's data.
    const TaxLedger l = read(f, purchase ? TaxLedgerKind::Purchase : TaxLedgerKind::Sales, month, year);
    QCOMPARE(numbersOf(l), numbers);
}

void TestTaxLedger::totalsMatchTheStoredHeaders()
{
    DataFolderFixture f;
    seed(f);
    struct Case {
        TaxLedgerKind kind;
        const char* table;
        const char* type;
    };
    for (const Case& c : {Case{TaxLedgerKind::Purchase, "order0", "4"}, Case{TaxLedgerKind::Sales, "invoice", "2"}}) {
        const TaxLedger l = read(f, c.kind, 3, 2549);
        // Recomputes the month's totals in SQL straight from the stored headers. The LIKE matches
        // the dd/mm/yyyy text of March 2549 and the substr picks the document type, so the ledger
        // must agree with the raw rows.
        const auto stored = readRow(f.db(),
                                    QStringLiteral("select sum(TOTAL) as V, sum(TAX) as T, sum(SUM_TOTAL) as S from %1"
                                                   " where INV_DATE like '%/03/2549' and substr(INV_NO, 5, 1) = :ptype")
                                        .arg(QLatin1String(c.table)),
                                    {{"ptype", QString::fromLatin1(c.type)}});
        QVERIFY(stored);
        // Both sides pass through Money::fromDouble, so the comparison is made at Money's
        // precision, not at raw double precision.
        QCOMPARE(l.valueTotal, Money::fromDouble(stored->value(QStringLiteral("V")).toDouble()).toDouble());
        QCOMPARE(l.taxTotal, Money::fromDouble(stored->value(QStringLiteral("T")).toDouble()).toDouble());
        QCOMPARE(l.grandTotal(), Money::fromDouble(stored->value(QStringLiteral("S")).toDouble()).toDouble());
    }
    // Each amount is taken to four decimals as it is added.
    QCOMPARE(read(f, TaxLedgerKind::Sales, 3, 2549).taxTotal, 14.525);
    // 1000 + 2.5 + 1234.567 = 2237.067; the 500 of the type-3 document is not included.
    QCOMPARE(read(f, TaxLedgerKind::Purchase, 3, 2549).valueTotal, 2237.067);
}

void TestTaxLedger::totalTexts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    // TaxTotalText pads the whole part to at least two digits: 7.5 becomes "07.50", while 12 stays
    // "12.00".
    QTest::newRow("below ten") << 7.5 << "07.50";
    QTest::newRow("whole") << 5.0 << "05.00";
    QTest::newRow("zero") << 0.0 << "00.00";
    // 0.005 rounds half up to "00.01".
    QTest::newRow("half a satang rounds up") << 0.005 << "00.01";
    QTest::newRow("two digits") << 12.0 << "12.00";
    // The grouping commas show that the two-digit padding does not stop thousands being separated.
    QTest::newRow("thousands") << 1234567.891 << "1,234,567.89";
}

void TestTaxLedger::totalTexts()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(TaxTotalText(amount), text);
}

void TestTaxLedger::yearListRunsToThisYear()
{
    // The end year is passed in, and both ends are included: 2539..2569 gives 31 entries.
    const QStringList years = YearsFrom2539(2569);
    QCOMPARE(years.first(), QStringLiteral("2539"));
    QCOMPARE(years.last(), QStringLiteral("2569"));
    QCOMPARE(years.size(), 2569 - 2539 + 1);
    QVERIFY(years.contains(QStringLiteral("2556"))); // past the old end of the list
}

void TestTaxLedger::everyPageFooterShowsTheMonthsTotals()
{
    DataFolderFixture f;
    // Sixty lines are enough to need at least a second page, which the next check asserts.
    const int count = 60;
    seedMany(f, count);
    const auto doc = TaxLedgerDocument(f.db(), TaxLedgerKind::Purchase, 6, 2550);
    QVERIFY2(doc, qPrintable(Told(doc)));
    QVERIFY(doc->pageCount() >= 2);
    // 100 + 200 + ... + 6000 and 7 % of it.
    const double value = 100.0 * count * (count + 1) / 2;
    // With count = 60, value = 100 × 60 × 61 / 2 = 183000 and tax = 7 × 1830 = 12810. The grand
    // total is therefore 195810.
    const double tax = 7.0 * count * (count + 1) / 2;
    QStringList printed;
    for (const DocumentPage& page : doc->pages) {
        // Every page carries the whole month's totals, not a running or per-page sum. The value
        // uses the FormatNumber pattern, while tax and grand total use TaxTotalText.
        QCOMPARE(namedTexts(page, "valueTotal"), QStringList{FormatNumber(value, "##,###,##0.00")});
        QCOMPARE(namedTexts(page, "taxTotal"), QStringList{TaxTotalText(tax)});
        QCOMPARE(namedTexts(page, "grandTotal"),
                 QStringList{QStringLiteral("ยอดรวมทั้งสิ้น : ") + TaxTotalText(value + tax) + QStringLiteral(" บาท")});
        // The page element holds the page's own number, so each page shows where it stands.
        QCOMPARE(namedTexts(page, "page"), QStringList{QString::number(page.number)});
        QVERIFY(page.findText(QStringLiteral("วัน/เดือน/ปี"))); // column header again
        printed << namedTexts(page, "number");
        // The footer sits below every detail line of its page.
        const QRectF foot = page.named(QStringLiteral("valueTotal")).first().rect;
        for (const PageItem& i : page.named(QStringLiteral("number"))) QVERIFY(i.rect.bottom() <= foot.top());
    }
    // The numbers are gathered across all pages in order. This proves that no line is dropped or
    // repeated at a page break, and that the ascending order holds across pages despite the
    // reversed insert.
    QCOMPARE(printed.size(), count);
    for (int i = 0; i < count; ++i) QCOMPARE(printed.at(i), QStringLiteral("PO014%1").arg(i + 1, 6, 10, QLatin1Char('0')));
    // Detail amounts in their pattern, right edges at 163.8 and 193.1 from the margin.
    const DocumentPage& last = doc->pages.last();
    // The last line is i = 60: 100 × 60 = 6,000.00 and 7 × 60 = 420.00.
    QCOMPARE(namedTexts(last, "value").last(), QStringLiteral("6,000.00"));
    QCOMPARE(namedTexts(last, "tax").last(), QStringLiteral("420.00"));
    QCOMPARE(last.named(QStringLiteral("value")).last().rect.right(), 10 + 163.8);
    QCOMPARE(last.named(QStringLiteral("tax")).last().rect.right(), 10 + 193.1);
}

void TestTaxLedger::ledgerHeadAndColumns()
{
    DataFolderFixture f;
    seed(f);
    struct Case {
        TaxLedgerKind kind;
        QString title;
        double numberHeading;
    };
    // The number heading sits at a different offset for each kind: 28.6 for purchases and 27.8 for
    // sales.
    for (const Case& c : {Case{TaxLedgerKind::Purchase, QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีซื้อ"), 28.6},
                          Case{TaxLedgerKind::Sales, QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีขาย"), 27.8}}) {
        const auto doc = TaxLedgerDocument(f.db(), c.kind, 3, 2549);
        QVERIFY2(doc, qPrintable(Told(doc)));
        QCOMPARE(doc->title, c.title);
        // The ledger is laid out on Letter paper.
        QCOMPARE(doc->pageSize.id(), QPageSize::Letter);
        const DocumentPage& p = doc->pages.first();
        QCOMPARE(namedTexts(p, "title"), QStringList{c.title});
        QVERIFY(p.findText(QStringLiteral("(ใช้อ้างอิงเท่านั้น ไม่สามารถยื่นหน่วยราชการโดยตรงได้)")));
        QCOMPARE(namedTexts(p, "businessName"), QStringList{QStringLiteral("คลินิกสุขภาพดี")});
        QCOMPARE(namedTexts(p, "taxId"), QStringList{QStringLiteral("0105551234567")});
        const PageItem* heading = p.findText(QStringLiteral("เลขใบสำคัญ"));
        QVERIFY(heading);
        QCOMPARE(heading->rect.left(), 10 + c.numberHeading);
        QVERIFY(heading->font.bold);
        QCOMPARE(heading->font.pointSize, 16.0);
    }
    const auto sales = TaxLedgerDocument(f.db(), TaxLedgerKind::Sales, 3, 2549);
    QVERIFY(sales);
    const DocumentPage& p = sales->pages.first();
    // The detail lines follow document number, not date: SL012000001, dated 20/03, comes before
    // SL012000002, dated 05/03.
    QCOMPARE(namedTexts(p, "date"), (QStringList{"20/03/2549", "05/03/2549"}));
    QCOMPARE(namedTexts(p, "name"), (QStringList{"สมหญิง ใจงาม", "สมชาย ใจดี"}));
    QCOMPARE(namedTexts(p, "value"), (QStringList{"7.50", "200.00"}));
    // The line tax 0.525 prints as 0.53, although the totals keep the unrounded amount.
    QCOMPARE(namedTexts(p, "tax"), (QStringList{"0.53", "14.00"}));
    // 7.5 + 200 = 207.50 and 0.525 + 14 = 14.525, which prints as 14.53.
    QCOMPARE(namedTexts(p, "valueTotal"), QStringList{"207.50"});
    QCOMPARE(namedTexts(p, "taxTotal"), QStringList{"14.53"});
}

void TestTaxLedger::emptyMonthPrintsOnePageOfZeros()
{
    DataFolderFixture f;
    seed(f);
    // July 2549 has no documents, but the document still has one page so that the head and zero
    // footers print.
    const auto doc = TaxLedgerDocument(f.db(), TaxLedgerKind::Purchase, 7, 2549);
    QVERIFY(doc);
    QCOMPARE(doc->pageCount(), 1);
    QVERIFY(namedTexts(doc->pages.first(), "number").isEmpty());
    // An empty month prints "00.00" through the same two-digit padding as TaxTotalText.
    QCOMPARE(namedTexts(doc->pages.first(), "valueTotal"), QStringList{"00.00"});
    QCOMPARE(namedTexts(doc->pages.first(), "grandTotal"), QStringList{"ยอดรวมทั้งสิ้น : 00.00 บาท"});
}

void TestTaxLedger::printCommandWritesThePdf()
{
    // The PDF is checked as extracted text, so the test is skipped where pdftotext cannot be found
    // on the path.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    DataFolderFixture f;
    seed(f);
    // Registering the printables is what makes the purchase-tax and sales-tax names known to the
    // print command.
    RegisterTaxLedgerPrintables();
    QTemporaryDir dir;
    struct Case {
        QString name;
        QString number;
        QString party;
        QString grandTotal;
    };
    // The grand totals are 2398.487, which prints as 2,398.49, and 207.5 + 14.525 = 222.025, which
    // prints as 222.03.
    for (const Case& c : {Case{"purchase-tax", "PO014000002", "บริษัท ยาดี จำกัด", "2,398.49"},
                          Case{"sales-tax", "SL012000001", "สมหญิง ใจงาม", "222.03"}}) {
        const QString file = dir.filePath(c.name + QStringLiteral(".pdf"));
        // The month is passed as the two-digit text "03" and the year in the Buddhist era.
        const CommandRun r = runPrint({c.name, "--month", "03", "--year", "2549", "--pdf", file});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString text = pdfText(file);
        // Read back as printed, tone marks and vowels above included.
        for (const QString& t : {c.number, c.party, QStringLiteral("ยอดรวมทั้งสิ้น : ") + c.grandTotal + QStringLiteral(" บาท"),
                                 QStringLiteral("คลินิกสุขภาพดี"), QStringLiteral("รายการ"),
                                 QStringLiteral("(ใช้อ้างอิงเท่านั้น ไม่สามารถยื่นหน่วยราชการโดยตรงได้)"),
                                 QStringLiteral("เลขประจำตัวผู้เสียภาษี"), QStringLiteral("ภาษีมูลค่าเพิ่ม")})
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in ") + text));
    }
    // The --list output must name both ledgers once they are registered.
    const CommandRun list = runPrint({"--list"});
    QVERIFY(list.out.contains(QStringLiteral("purchase-tax")));
    QVERIFY(list.out.contains(QStringLiteral("sales-tax")));
}

void TestTaxLedger::printCommandRefusesABadMonth_data()
{
    QTest::addColumn<QStringList>("options");
    // Each case is a usage error: a month out of range, a missing month or year, or a two-digit
    // year.
    QTest::newRow("month 13") << QStringList{"--month", "13", "--year", "2549"};
    QTest::newRow("no month") << QStringList{"--year", "2549"};
    QTest::newRow("year of two digits") << QStringList{"--month", "03", "--year", "49"};
    QTest::newRow("no year") << QStringList{"--month", "03"};
}

void TestTaxLedger::printCommandRefusesABadMonth()
{
    QFETCH(QStringList, options);
    DataFolderFixture f;
    RegisterTaxLedgerPrintables();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("x.pdf"));
    const CommandRun r = runPrint(QStringList{"purchase-tax"} + options + QStringList{"--pdf", file});
    // Every bad month or year exits with code 2 and an error that mentions --month. Even the year
    // cases name that option, and no PDF file is left behind.
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("--month")));
    QVERIFY(!QFile::exists(file));
}

void TestTaxLedger::screenProcessesAndPreviews()
{
    DataFolderFixture f;
    seed(f);
    // The screen reads the fixture's database, so the fixture must exist before it.
    PurchaseTaxLedgerScreen screen;
    QCOMPARE(screen.objectName(), QStringLiteral("TbTax"));
    QCOMPARE(screen.windowTitle(), QStringLiteral(" รายงานภาษีซื้อ"));
    auto* month = child<QComboBox>(screen, "cmbMonth");
    auto* year = child<QComboBox>(screen, "cmbYear");
    // Opened on this month and year, the report off, nothing listed.
    const QDate today = QDate::currentDate();
    QCOMPARE(month->currentText(), QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    // The year list and its default are shown in the Buddhist era, the Gregorian year plus 543.
    QCOMPARE(year->currentText(), QString::number(today.year() + 543));
    QCOMPARE(year->itemText(0), QStringLiteral("2539"));
    QCOMPARE(year->itemText(year->count() - 1), QString::number(today.year() + 543));
    QCOMPARE(month->count(), 12);
    QVERIFY(!pushButton(screen, "btnReport")->isEnabled());
    QCOMPARE(child<QLabel>(screen, "lblGrandTotal")->text(), QStringLiteral("0.00"));

    // Index 2 is March, as the listed documents show, so the month list starts at January.
    month->setCurrentIndex(2);
    year->setCurrentText(QStringLiteral("2549"));
    // Processing fills the grid and the totals, and only then turns on the report button.
    click(screen, "btnProcess");
    QVERIFY(pushButton(screen, "btnReport")->isEnabled());
    const auto* grid = child<QTableView>(screen, "grdTax");
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("วันที่"));
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("PO014000001"));
    // Row 1 is PO014000002, whose 1234.567 shows as 1,234.57.
    QCOMPARE(grid->model()->index(1, 3).data().toString(), QStringLiteral("1,234.57"));
    QCOMPARE(grid->model()->index(0, 3).data().toString(), QStringLiteral("2.50"));
    QCOMPARE(child<QLabel>(screen, "lblValueTotal")->text(), QStringLiteral("2,237.07"));
    QCOMPARE(child<QLabel>(screen, "lblTaxTotal")->text(), QStringLiteral("161.42"));
    // 2237.067 + 161.42 = 2398.487, shown as 2,398.49.
    QCOMPARE(child<QLabel>(screen, "lblGrandTotal")->text(), QStringLiteral("2,398.49"));

    // The capture must exist before the report button is clicked, so that the preview document is
    // collected for checking.
    PrintPreviewCapture capture;
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 1);
    const PageDocument& doc = capture.documents().first();
    QCOMPARE(doc.title, QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีซื้อ"));
    QCOMPARE(namedTexts(doc.pages.first(), "number"), (QStringList{"PO014000001", "PO014000002", "PO014000003"}));
    QCOMPARE(namedTexts(doc.pages.first(), "valueTotal"), QStringList{"2,237.07"});
}

void TestTaxLedger::screenRerunsWhenTheMonthChanges()
{
    DataFolderFixture f;
    seed(f);
    PurchaseTaxLedgerScreen screen;
    auto* month = child<QComboBox>(screen, "cmbMonth");
    auto* year = child<QComboBox>(screen, "cmbYear");
    year->setCurrentText(QStringLiteral("2549"));
    // Index 3 is April, which holds only PO014000004.
    month->setCurrentIndex(3);
    // Before the first process, choosing a month lists nothing.
    Q_EMIT month->activated(3);
    QVERIFY(!screen.processed());
    QCOMPARE(child<QTableView>(screen, "grdTax")->model()->rowCount(), 0);
    click(screen, "btnProcess");
    // Processing uses the month that was selected before it, not the one in force when the screen
    // opened.
    QCOMPARE(numbersOf(screen.ledger()), QStringList{"PO014000004"});
    // Afterwards choosing or typing a month runs it again.
    month->setCurrentIndex(2);
    Q_EMIT month->activated(2);
    QCOMPARE(numbersOf(screen.ledger()), (QStringList{"PO014000001", "PO014000002", "PO014000003"}));
    year->setCurrentText(QStringLiteral("2548"));
    // Finishing an edit of the year text also reruns, now for March 2548, which holds only
    // PO014000006.
    Q_EMIT year->lineEdit()->editingFinished();
    QCOMPARE(numbersOf(screen.ledger()), QStringList{"PO014000006"});
    QCOMPARE(child<QTableView>(screen, "grdTax")->model()->rowCount(), 1);
    // A month typed as one digit still reads.
    month->setCurrentText(QStringLiteral("4"));
    // The year is set back to 2549 before the month edit ends, so the rerun reads April 2549.
    year->setCurrentText(QStringLiteral("2549"));
    Q_EMIT month->lineEdit()->editingFinished();
    QCOMPARE(numbersOf(screen.ledger()), QStringList{"PO014000004"});
}

void TestTaxLedger::salesScreenAndEmptyMonth()
{
    DataFolderFixture f;
    seed(f);
    SalesTaxLedgerScreen screen;
    QCOMPARE(screen.objectName(), QStringLiteral("TsTax"));
    QCOMPARE(screen.windowTitle(), QStringLiteral(" รายงานภาษีขาย"));
    const auto* grid = child<QTableView>(screen, "grdTax");
    // The sales screen's first heading differs from the purchase screen's.
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("วีนที่"));
    child<QComboBox>(screen, "cmbMonth")->setCurrentIndex(2);
    child<QComboBox>(screen, "cmbYear")->setCurrentText(QStringLiteral("2549"));
    click(screen, "btnProcess");
    // Only the two type-2 March sales are listed.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 2).data().toString(), QStringLiteral("สมหญิง ใจงาม"));
    QCOMPARE(child<QLabel>(screen, "lblValueTotal")->text(), QStringLiteral("207.50"));
    QCOMPARE(child<QLabel>(screen, "lblTaxTotal")->text(), QStringLiteral("14.53"));
    // 207.5 + 14.525 = 222.025
    QCOMPARE(child<QLabel>(screen, "lblGrandTotal")->text(), QStringLiteral("222.03"));

    // Index 6 is July, which has no sales. After processing, the labels show the padded "00.00"
    // form, not the "0.00" the purchase screen shows before any processing.
    child<QComboBox>(screen, "cmbMonth")->setCurrentIndex(6);
    click(screen, "btnProcess");
    QCOMPARE(grid->model()->rowCount(), 0);
    for (const char* name : {"lblGrandTotal", "lblValueTotal", "lblTaxTotal"})
        QCOMPARE(child<QLabel>(screen, name)->text(), QStringLiteral("00.00"));
}

QTEST_MAIN(TestTaxLedger)
#include "test_taxledger.moc"
