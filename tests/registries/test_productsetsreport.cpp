// The printed product set as a page model built from a fixture database,
// and its headless print command.

#include "platform/print/printcommand.h"
#include "platform/ui/failures.h"
#include "registries/itemscreens.h"
#include "registries/productsetreport.h"
#include "support/fixture.h"
#include "support/refusal.h"

#include <QFile>
#include <QTextStream>
#include <QtTest>

namespace {

// Positions are compared within 0.001 mm, so sums such as 35 + 6.5 = 41.5 still match the exact
// values stated in the tests.
bool near(double a, double b) { return std::abs(a - b) < 0.001; }

// A set with n lines of item Pn at n × 1.25.
void addSet(const DataFolderFixture& f, const QString& code, const QString& name, int lines)
{
    // The set's header row goes into suit, and its lines go into suit1 under the same code;
    // passing lines = 0 leaves a set with a header and no lines.
    FIXTURE_SQL(f, "insert into suit (suit_no, suit_name) values (:c, :n)", {"c", code}, {"n", name});
    for (int i = 1; i <= lines; ++i)
        FIXTURE_SQL(f, "insert into suit1 (suit_no, spr_no, descrip, qty, u_name, \"group\", p_peru, cut_stock, stk_post)"
                       " values (:c, :p, :d, :q, 'เม็ด', 'D', :price, '1', 1)",
                    {"c", code}, {"p", QStringLiteral("P%1").arg(i)}, {"d", QStringLiteral("ยาที่ %1").arg(i)},
                    {"q", i % 2 ? double(i) : i + 0.5}, {"price", i * 1.25});
}

// When the text is missing, this logs the searched string before returning null, so a failing
// QVERIFY shows which text was absent.
const PageItem* text(const DocumentPage& page, const QString& t)
{
    const PageItem* item = page.findText(t);
    if (!item) qWarning("no text %s", qPrintable(t));
    return item;
}

// Only rules are kept, in page item order; the one-page test expects exactly two, the header rule
// first and the footer rule second.
QList<PageItem> lines(const DocumentPage& page)
{
    QList<PageItem> out;
    for (const PageItem& i : page.items)
        if (i.kind == PageItem::Kind::Line) out << i;
    return out;
}

} // namespace

// Each slot builds its own fixture database, so no rows carry over from one test to the next.
class TestProductSetsReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerDetailAndFooterOfOnePage();
    void longSetRunsOverPagesWithHeaderAndFooterOnEach();
    void setWithoutLinesPrintsItsHeader();
    void codeWithAQuoteIsFound();
    void headlessCommand_data();
    void headlessCommand();
    void failedReadGivesTheFailure_data();
    void failedReadGivesTheFailure();
};

// Set S2 is also stored so the test can show that only the requested set's lines are drawn. The
// update turns S1's first line into C9 priced at 1200, so the row check sees a thousands separator
// and a cut_stock of 0.
void TestProductSetsReport::headerDetailAndFooterOfOnePage()
{
    DataFolderFixture f;
    addSet(f, QStringLiteral("S1"), QStringLiteral("ชุดไข้หวัด"), 2);
    addSet(f, QStringLiteral("S2"), QStringLiteral("อื่น"), 1);
    FIXTURE_SQL(f, "update suit1 set spr_no = 'C9', descrip = 'ค่าตรวจ', qty = 1, u_name = 'ครั้ง', \"group\" = 'T',"
                   " p_peru = 1200, cut_stock = '0' where suit_no = 'S1' and spr_no = 'P1'");
    const Attempt<PageDocument> doc = BuildProductSetReport(f.db(), QStringLiteral("S1"));
    QVERIFY2(doc, qPrintable(Told(doc)));
    QCOMPARE(doc->pageCount(), 1);
    QCOMPARE(doc->pageSize.id(), QPageSize::A4);
    QCOMPARE(doc->orientation, QPageLayout::Portrait);
    const DocumentPage& page = doc->pages.first();

    // The title across the page between the margins, 18 point.
    const PageItem* title = text(page, QStringLiteral("รายงานสินค้าจัดเป็นชุด"));
    QVERIFY(title);
    // The title spans the 10 mm left margin plus 190 mm, which ends at 200 mm, the right margin of
    // the 210 mm A4 width.
    QVERIFY(near(title->rect.left(), 10) && near(title->rect.width(), 190) && near(title->rect.top(), 10));
    QVERIFY(title->alignment & Qt::AlignHCenter);
    QCOMPARE(title->font.family, QStringLiteral("EucrosiaUPC"));
    QCOMPARE(title->font.pointSize, 18.0);
    // Code and name below it, 14 point, then a rule.
    const PageItem* codeLabel = text(page, QStringLiteral("รหัสชุดสินค้า"));
    const PageItem* code = text(page, QStringLiteral("S1"));
    const PageItem* name = text(page, QStringLiteral("ชุดไข้หวัด"));
    QVERIFY(codeLabel && code && name && text(page, QStringLiteral("ชื่อชุดสินค้า")));
    // The header labels sit at 21 and 27 mm, 6 mm apart, and their values start at 40 mm.
    QVERIFY(near(codeLabel->rect.top(), 21) && near(code->rect.top(), 21) && near(code->rect.left(), 40));
    QVERIFY(near(name->rect.top(), 27) && near(name->rect.left(), 40));
    QCOMPARE(code->font.pointSize, 14.0);
    const QList<PageItem> rules = lines(page);
    QCOMPARE(rules.size(), 2);
    // The header rule lies at 34 mm and runs from margin to margin.
    QVERIFY(near(rules.at(0).line.y1(), 34) && near(rules.at(0).line.x1(), 10) && near(rules.at(0).line.x2(), 200));

    // One detail line per set line in stored order, left to right.
    const PageItem* first = text(page, QStringLiteral("C9"));
    const PageItem* second = text(page, QStringLiteral("P2"));
    QVERIFY(first && second);
    // The first detail row starts 1 mm below the rule, at 35 mm; the second row at 41.5 mm gives a
    // row pitch of 6.5 mm.
    QVERIFY(near(first->rect.top(), 35) && near(first->rect.left(), 10));
    QVERIFY(near(second->rect.top(), 41.5));
    QStringList row;
    for (const PageItem& i : page.items)
        if (i.kind == PageItem::Kind::Text && near(i.rect.top(), 35)) row << i.text;
    QCOMPARE(row, (QStringList{"C9", "ค่าตรวจ", "1", "1,200.00", "ครั้ง", "T", "0"}));
    const PageItem* qty = text(page, QStringLiteral("2.5"));
    // Quantity and price are right-aligned and end at 132 mm and 159 mm.
    QVERIFY(qty && near(qty->rect.right(), 132) && (qty->alignment & Qt::AlignRight));
    const PageItem* price = text(page, QStringLiteral("2.50"));
    QVERIFY(price && near(price->rect.right(), 159));
    QVERIFY(!page.findText(QStringLiteral("อื่น")));

    // The footer: a rule and the page number at the right, at the foot.
    const QList<PageItem> number = page.named(QStringLiteral("page"));
    QCOMPARE(number.size(), 1);
    QCOMPARE(number.first().text, QStringLiteral("1"));
    QVERIFY(near(number.first().rect.right(), 200) && (number.first().alignment & Qt::AlignRight));
    // The footer rule sits at 297 - 10 (bottom margin) - 8 (footer) + 1 = 280 mm.
    QVERIFY(near(rules.at(1).line.y1(), 297 - 10 - 8 + 1));
}

// Sixty lines split into 37 on the first page and 23 on the second, and each page repeats the
// header and carries its own page number.
void TestProductSetsReport::longSetRunsOverPagesWithHeaderAndFooterOnEach()
{
    DataFolderFixture f;
    addSet(f, QStringLiteral("BIG"), QStringLiteral("ชุดใหญ่"), 60);
    const Attempt<PageDocument> doc = BuildProductSetReport(f.db(), QStringLiteral("BIG"));
    QVERIFY2(doc, qPrintable(Told(doc)));
    // 297 - 10 - 8 - (10 + 25) = 244 mm of lines: 37 lines a page.
    QCOMPARE(doc->pageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        const DocumentPage& page = doc->pages.at(p);
        QVERIFY(page.findText(QStringLiteral("รายงานสินค้าจัดเป็นชุด")));
        QVERIFY(page.findText(QStringLiteral("ชุดใหญ่")));
        QCOMPARE(page.named(QStringLiteral("page")).value(0).text, QString::number(p + 1));
    }
    QVERIFY(doc->pages.at(0).findText(QStringLiteral("P37")));
    const PageItem* next = doc->pages.at(1).findText(QStringLiteral("P38"));
    // P38 opens page 2 at 35 mm, the same height as the first row on page 1, so the header is
    // redrawn before it.
    QVERIFY(next && near(next->rect.top(), 35));
    QVERIFY(doc->pages.at(1).findText(QStringLiteral("P60")));
}

// A set with no lines still gives a single page, and that page holds exactly the header texts and
// the page number "1", in that order.
void TestProductSetsReport::setWithoutLinesPrintsItsHeader()
{
    DataFolderFixture f;
    addSet(f, QStringLiteral("E0"), QStringLiteral("ชุดว่าง"), 0);
    const Attempt<PageDocument> doc = BuildProductSetReport(f.db(), QStringLiteral("E0"));
    QVERIFY2(doc, qPrintable(Told(doc)));
    QCOMPARE(doc->pageCount(), 1);
    QCOMPARE(doc->pages.first().texts(),
             (QStringList{"รายงานสินค้าจัดเป็นชุด", "รหัสชุดสินค้า", "E0", "ชื่อชุดสินค้า", "ชุดว่าง", "1"}));
}

// Codes reach the statements as parameters: a quote is part of the code.
void TestProductSetsReport::codeWithAQuoteIsFound()
{
    DataFolderFixture f;
    addSet(f, QStringLiteral("A'1"), QStringLiteral("ชุด"), 1);
    // A second set with three lines lets the test see that only the single line of A'1 is drawn.
    addSet(f, QStringLiteral("A"), QStringLiteral("อื่น"), 3);
    const Attempt<PageDocument> doc = BuildProductSetReport(f.db(), QStringLiteral("A'1"));
    QVERIFY2(doc, qPrintable(Told(doc)));
    QVERIFY(doc->pages.first().findText(QStringLiteral("P1")));
    QVERIFY(!doc->pages.first().findText(QStringLiteral("P2")));
    // A code shaped like an added condition matches no set and fails with the no-set message,
    // which shows the code is compared as a literal value.
    const Attempt<PageDocument> none = BuildProductSetReport(f.db(), QStringLiteral("A' or '1'='1"));
    QVERIFY(!none);
    QCOMPARE(Told(none), QStringLiteral("no product set A' or '1'='1"));
}

// The expected exit code is 0 when a set is printed, 1 for an unknown set and 2 when --set is
// missing; the message is a substring expected on the error stream.
void TestProductSetsReport::headlessCommand_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("set") << QStringList{"--set", "S1"} << 0 << "";
    QTest::newRow("unknown set") << QStringList{"--set", "S9"} << 1 << "no product set S9";
    QTest::newRow("no set named") << QStringList{} << 2 << "--set SUIT_NO";
}

void TestProductSetsReport::headlessCommand()
{
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, message);
    DataFolderFixture f;
    addSet(f, QStringLiteral("S1"), QStringLiteral("ชุดไข้หวัด"), 3);
    RegisterItemPrintables();
    const QString pdf = f.folder() + QStringLiteral("set.pdf");
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(runPrintCommand(QStringList{QStringLiteral("product-set")} + options + QStringList{"--pdf", pdf}, o, e), code);
    // The PDF exists only when the run succeeds, so a failed run must leave no file behind.
    QCOMPARE(QFile::exists(pdf), code == 0);
    if (code == 0) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(5), QByteArray("%PDF-"));
    } else {
        QVERIFY2(err.contains(message), qPrintable(err));
    }
    // The out string is reused for the listing, so the check only needs the product-set usage line
    // to appear somewhere in it.
    QTextStream list(&out);
    QCOMPARE(runPrintCommand({QStringLiteral("--list")}, list, e), 0);
    QVERIFY(out.contains(QStringLiteral("product-set --set SUIT_NO --pdf FILE")));
}

void TestProductSetsReport::failedReadGivesTheFailure_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("the set") << "suit";
    QTest::newRow("its lines") << "suit1";
}

// A read that fails is told with its failure: neither "no product set" nor
// a report of a set without lines.
void TestProductSetsReport::failedReadGivesTheFailure()
{
    QFETCH(QString, table);
    DataFolderFixture f;
    addSet(f, QStringLiteral("S1"), QStringLiteral("ชุดไข้หวัด"), 3);
    // Renaming the table makes the read fail rather than return no rows, which separates a failed
    // read from a missing set or an empty one.
    QVERIFY(execSql(f.db(), QStringLiteral("alter table %1 rename to %1_away").arg(table)));
    const Attempt<PageDocument> doc = BuildProductSetReport(f.db(), QStringLiteral("S1"));
    QVERIFY(!doc);
    const QString error = Told(doc);
    QVERIFY2(error.startsWith(FailureSentence(FailureKind::Other)), qPrintable(error));
    // The error wording depends on OnTestServer: the server says "does not exist" and the local
    // database says "no such table".
    QVERIFY2(error.contains(OnTestServer() ? QStringLiteral("does not exist") : QStringLiteral("no such table")), qPrintable(error));

    RegisterItemPrintables();
    QString out, err;
    QTextStream o(&out), e(&err);
    const QString pdf = f.folder() + QStringLiteral("set.pdf");
    // The same failure through the command gives exit code 1, writes no PDF and puts the failure
    // sentence on the error stream.
    QCOMPARE(runPrintCommand({QStringLiteral("product-set"), QStringLiteral("--set"), QStringLiteral("S1"),
                              QStringLiteral("--pdf"), pdf}, o, e), 1);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY2(err.contains(FailureSentence(FailureKind::Other)), qPrintable(err));
}

QTEST_MAIN(TestProductSetsReport)
#include "test_productsetsreport.moc"
