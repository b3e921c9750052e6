// Saving visits and lines: numbering, line amounts in both modes, the stock
// check, the header totals, and two workstations saving at once.

#include "data/stock.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "visit/visitstore.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Builds the fixed header every test here saves: one patient, one doctor, one credit value and
// branch "0". Only the date can be changed, and numbering() checks DUE_DATE against that default
// date.
VisitHeader header(const QString& date = QStringLiteral("07/03/2550"))
{
    VisitHeader h;
    h.date = date;
    h.customerNo = QStringLiteral("000001");
    h.customerName = QStringLiteral("สมชาย ใจดี");
    h.credit = QStringLiteral("สด");
    h.doctorNo = QStringLiteral("D01");
    h.doctorName = QStringLiteral("นพ. ทดสอบ");
    h.branch = QStringLiteral("0");
    return h;
}

// Builds a line input whose name is "ยา " plus the code. Defaults are 150 a unit, no discount, tax
// rate 7 and a stock item, so line("P1", 9) asks for 9 stock units at 150.
LineInput line(const QString& code, double qty, double price = 150, double disc = 0, double rate = 7, bool stock = true)
{
    LineInput l;
    l.itemCode = code;
    l.itemName = QStringLiteral("ยา ") + code;
    l.unit = QStringLiteral("เม็ด");
    l.stockItem = stock;
    l.quantity = qty;
    l.price = price;
    l.discount = disc;
    l.taxRate = rate;
    return l;
}

// Formats the header as "SUM TAX STAX TOTAL FOR_MAKER". TAX prints as an integer because it holds
// the rate (for example 7). If the read gives no map, the empty default prints as "0 0 0 0 0".
QString visitTotals(const Connection& c, const QString& no)
{
    // value_or supplies an empty map, so a missing row formats as zeros instead of failing here.
    const QVariantMap v = ReadVisit(c, no)->value_or(QVariantMap());
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(v.value(QStringLiteral("SUM")).toDouble())
        .arg(v.value(QStringLiteral("TAX")).toInt())
        .arg(v.value(QStringLiteral("STAX")).toDouble())
        .arg(v.value(QStringLiteral("TOTAL")).toDouble())
        .arg(v.value(QStringLiteral("FOR_MAKER")).toDouble());
}

} // namespace

// Each slot builds its own DataFolderFixture, so no rows carry from one test to the next.
class TestVisitStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numbering_data();
    void numbering();
    void browsingByNumber();
    void lineAmountsAndHeaderTotals_data();
    void lineAmountsAndHeaderTotals();
    void stockCheck();
    void deletingTheOnlyLineZeroesTheHeader();
    void visitSaveRecomputesFromStoredLines();
    void twoWorkstationsSavingAtOnce();
    void copyingLinesChecksEachLineAlone_data();
    void copyingLinesChecksEachLineAlone();
    void copiedAmounts();
};

// Columns: the number already stored, the reply to the first-number prompt, and the expected
// number. With nothing stored, the six-digit reply follows the head: "SV011" plus "000001" gives
// SV011000001. Otherwise the six-digit tail of the last number goes up by one. A reply that is not
// six plain digits is refused, and so is a stored tail of 999999, which has no successor.
void TestVisitStore::numbering_data()
{
    QTest::addColumn<QString>("stored"); // the last stored visit, or empty
    QTest::addColumn<QString>("answer"); // to the first-number box
    QTest::addColumn<QString>("number"); // empty: nothing saved
    QTest::newRow("first number asked") << "" << "000001" << "SV011000001";
    QTest::newRow("then the next") << "SV011000001" << "" << "SV011000002";
    QTest::newRow("carries into the thousands") << "SV011000999" << "" << "SV011001000";
    QTest::newRow("too short") << "" << "12" << "";
    QTest::newRow("not a number") << "" << "12345a" << "";
    QTest::newRow("negative") << "" << "-00001" << "";
    QTest::newRow("past 999999") << "SV011999999" << "" << "";
}

// Checks the returned number, the outcome, and how many rows were written. A refusal must leave
// the table as it was.
void TestVisitStore::numbering()
{
    QFETCH(QString, stored);
    QFETCH(QString, answer);
    QFETCH(QString, number);
    DataFolderFixture f;
    // The stored number is bound as the named parameter :n, not pasted into the SQL.
    if (!stored.isEmpty()) FIXTURE_SQL(f, "insert into service (SERV_NO) values (:n)", {"n", stored});
    ScriptedMessageService msgs;
    // A reply is queued only for rows that expect a prompt. Rows with a stored number must not ask
    // for one.
    if (!answer.isEmpty()) msgs.input(answer);
    const HeaderSaveResult r = InsertVisit(f.db(), QStringLiteral("SV011"), header());
    QCOMPARE(r.number, number);
    QCOMPARE(r.outcome, number.isEmpty() ? SaveOutcome::Refused : SaveOutcome::Saved);
    const int rows = scalar(f.db(), QStringLiteral("select count(*) from service")).toInt();
    // For example, "then the next" expects 1 + 1 = 2 rows, and "past 999999" expects 1 + 0 = 1.
    QCOMPARE(rows, (stored.isEmpty() ? 0 : 1) + (number.isEmpty() ? 0 : 1));
    if (!number.isEmpty()) {
        // A successful insert also writes the new number into the que table.
        QCOMPARE(scalar(f.db(), QStringLiteral("select QUE_SRV_N from que")).toString(), number);
        const QVariantMap v = ReadVisit(f.db(), number)->value();
        // These are the values InsertVisit fills into a new row. With the credit from header(),
        // the due date equals the visit date and RECV_DATE is left empty.
        QCOMPARE(v.value(QStringLiteral("PBILL")).toString(), QStringLiteral("50031000001"));
        QCOMPARE(v.value(QStringLiteral("FG_OK")).toInt(), 1);
        QCOMPARE(v.value(QStringLiteral("PROCESS")).toInt(), 2);
        QCOMPARE(v.value(QStringLiteral("DUE_DATE")).toString(), QStringLiteral("07/03/2550"));
        QCOMPARE(v.value(QStringLiteral("RECV_DATE")).toString(), QString(""));
    }
}

// The seeded rows span three heads, and only the SV011 rows may be returned. At either end,
// NeighbourVisit gives an empty string; it does not wrap around. VisitStartingWith returns the
// lowest number with the prefix: "SV0110000" matches 000001 and 000002, so it gives 000001.
// "SV01100001" matches only 000010. "SV012" lies outside the head, so it gives nothing even though
// such a row exists.
void TestVisitStore::browsingByNumber()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV011000001'), ('SV011000002'), ('SV011000010'),"
                   " ('SV012000001'), ('SV010999999')");
    const QString head = QStringLiteral("SV011");
    QCOMPARE(*FirstVisitOfHead(f.db(), head), QStringLiteral("SV011000001"));
    QCOMPARE(*LastVisitOfHead(f.db(), head), QStringLiteral("SV011000010"));
    QCOMPARE(*NeighbourVisit(f.db(), head, QStringLiteral("SV011000002"), 1), QStringLiteral("SV011000010"));
    QCOMPARE(*NeighbourVisit(f.db(), head, QStringLiteral("SV011000010"), 1), QString());
    QCOMPARE(*NeighbourVisit(f.db(), head, QStringLiteral("SV011000001"), -1), QString());
    QCOMPARE(*VisitStartingWith(f.db(), head, QStringLiteral("SV0110000")), QStringLiteral("SV011000001"));
    QCOMPARE(*VisitStartingWith(f.db(), head, QStringLiteral("SV01100001")), QStringLiteral("SV011000010"));
    QCOMPARE(*VisitStartingWith(f.db(), head, QStringLiteral("SV012")), QString());
}

// Both rows save the same line: 2 at 150 less a 10 % discount gives 300 − 30 = 270. The SV011
// visit stores no tax on the line. Its total is 270 − 20 = 250 and the doctor's 30 % share is 75.
// The SV022 visit adds 7 % of 270 = 18.9, for 288.9, and the doctor's share is 30 % of 270 = 81.
void TestVisitStore::lineAmountsAndHeaderTotals_data()
{
    QTest::addColumn<QString>("visit");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("lineRow"); // SUM TAX_RATE TAX TOTAL
    QTest::addColumn<QString>("totals");  // SUM TAX STAX TOTAL FOR_MAKER
    QTest::newRow("lump sum with overall discount") << "SV011000001" << 20.0 << "270 0 0 270" << "270 0 0 250 75";
    QTest::newRow("VAT") << "SV022000001" << 0.0 << "270 7 18.9 288.9" << "270 7 18.9 288.9 81";
}

void TestVisitStore::lineAmountsAndHeaderTotals()
{
    QFETCH(QString, visit);
    QFETCH(double, discount);
    QFETCH(QString, lineRow);
    QFETCH(QString, totals);
    DataFolderFixture f;
    // The header is seeded directly with its overall discount and a 30 % doctor share
    // (MAKER_PERC). The line save must then rewrite the header totals from these values.
    FIXTURE_SQL(f, "insert into service (SERV_NO, DISCOUNT, MAKER_PERC) values (:n, :d, 30)", {"n", visit}, {"d", discount});
    const auto r = SaveVisitLine(f.db(), visit, line(QStringLiteral("S01"), 2, 150, 10, 7, false));
    // Every ".0" is removed, so 270.0 compares as 270. The trailing "|00" asserts that a non-stock
    // line stores STK_POST 0 and CUT_STOCK 0.
    QCOMPARE(writtenOf(r), Written::Saved);
    QCOMPARE(scalar(f.db(), QStringLiteral("select SUM || ' ' || TAX_RATE || ' ' || TAX || ' ' || TOTAL || '|' || STK_POST || CUT_STOCK"
                                           " from service1"))
                 .toString()
                 .replace(QStringLiteral(".0"), QString()),
             lineRow + QStringLiteral("|00"));
    QCOMPARE(visitTotals(f.db(), visit), totals);
}

// The seeded rows give 8 on hand, which matches 10 + 5 − 3 − 4 over the product, order1, invoice1
// and service1 rows. The service1 row belongs to another visit.
void TestVisitStore::stockCheck()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', 10, '1')");
    FIXTURE_SQL(f, "insert into order1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 5, 2)");
    FIXTURE_SQL(f, "insert into invoice1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 3, 1)");
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, QTY, STK_POST) values ('SV011000009', 'P1', 4, 1)");
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV011000001')");
    const QString visit = QStringLiteral("SV011000001");
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 8.0);

    // Asking for 9 when 8 are on hand is refused. The result reports the 8 available, and no line
    // is written.
    auto r = SaveVisitLine(f.db(), visit, line(QStringLiteral("P1"), 9));
    QCOMPARE(writtenOf(r), Written::NotEnoughStock);
    QCOMPARE(r->available, 8.0);
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1 where serv_no = 'SV011000001'")).toInt(), 0);

    // Taking exactly the 8 on hand succeeds and leaves 0.
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), visit, line(QStringLiteral("P1"), 8))), Written::Saved);
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 0.0);
    const int saved = scalar(f.db(), QStringLiteral("select auto from service1 where serv_no = 'SV011000001'")).toInt();
    // Editing the line to 8 again: its own 8 count for the check.
    QCOMPARE(*AvailableForLine(f.db(), QStringLiteral("P1"), saved), 8.0);
    // When a saved line is rewritten, its own quantity counts as available: 0 on hand + 8 = 8. So
    // 8 again fits, while 8.5 is short by 0.5.
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), visit, line(QStringLiteral("P1"), 8), saved)), Written::Saved);
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), visit, line(QStringLiteral("P1"), 8.5), saved)), Written::NotEnoughStock);
    // A service item takes any quantity and moves no stock.
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), visit, line(QStringLiteral("FEE"), 1000, 100, 0, 0, false))), Written::Saved);
    QCOMPARE(scalar(f.db(), QStringLiteral("select STK_POST from service1 where SPR_NO = 'FEE'")).toDouble(), 0.0);
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 0.0);
}

void TestVisitStore::deletingTheOnlyLineZeroesTheHeader()
{
    DataFolderFixture f;
    // The SV022 visit applies tax. One line of 100 at 7 % gives sum 100, tax 7 and total 107, and
    // the 10 % doctor share is 10.
    FIXTURE_SQL(f, "insert into service (SERV_NO, MAKER_PERC) values ('SV022000001', 10)");
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), QStringLiteral("SV022000001"), line(QStringLiteral("S"), 1, 100, 0, 7, false))),
             Written::Saved);
    QCOMPARE(visitTotals(f.db(), QStringLiteral("SV022000001")), QStringLiteral("100 7 7 107 10"));
    const int auto_ = scalar(f.db(), QStringLiteral("select auto from service1")).toInt();
    QVERIFY(DeleteVisitLine(f.db(), QStringLiteral("SV022000001"), auto_));
    // Deleting the only line returns every header field, including the tax rate, to zero.
    QCOMPARE(visitTotals(f.db(), QStringLiteral("SV022000001")), QStringLiteral("0 0 0 0 0"));

    // A failure part-way (the header cannot be rewritten) leaves the line in place.
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), QStringLiteral("SV022000001"), line(QStringLiteral("S"), 1, 100, 0, 7, false))),
             Written::Saved);
    // From here on, updates to service fail. Both the line delete and the line save must rewrite
    // the header, so both fail, and neither changes the line count.
    f.refuseWrites(QStringLiteral("service"), QStringLiteral("update"));
    const int second = scalar(f.db(), QStringLiteral("select auto from service1")).toInt();
    QVERIFY(!DeleteVisitLine(f.db(), QStringLiteral("SV022000001"), second));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1")).toInt(), 1);
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), QStringLiteral("SV022000001"), line(QStringLiteral("S"), 1, 100, 0, 7, false))),
             Written::Failed);
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1")).toInt(), 1);
}

void TestVisitStore::visitSaveRecomputesFromStoredLines()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // The file starts empty, so InsertVisit asks for a first number. "000001" answers it, which
    // gives SV011000001.
    msgs.input(QStringLiteral("000001"));
    VisitHeader h = header();
    h.doctorPercent = 30;
    h.discount = 100;
    const QString no = InsertVisit(f.db(), QStringLiteral("SV011"), h).number;
    QCOMPARE(no, QStringLiteral("SV011000001"));
    QCOMPARE(writtenOf(SaveVisitLine(f.db(), no, line(QStringLiteral("S"), 1, 1000, 0, 0, false))), Written::Saved);
    // The doctor's fee of sum 1,000.00 less 100.00 at 30 %.
    QCOMPARE(visitTotals(f.db(), no), QStringLiteral("1000 0 0 900 270"));
    h.credit = QStringLiteral("1 ด.");
    // Changing the credit and saving again recomputes from the stored lines, so the totals stay
    // the same. FG_OK drops to 0, the due date moves, and no second header row is written.
    QCOMPARE(UpdateVisit(f.db(), no, h).outcome, SaveOutcome::Saved);
    QCOMPARE(visitTotals(f.db(), no), QStringLiteral("1000 0 0 900 270"));
    const QVariantMap v = ReadVisit(f.db(), no)->value();
    QCOMPARE(v.value(QStringLiteral("FG_OK")).toInt(), 0);
    QCOMPARE(v.value(QStringLiteral("DUE_DATE")).toString(), QStringLiteral("30/04/2550"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service")).toInt(), 1);
}

// Two computers save visits and dispense the same item at once: no number is
// stored twice, no line is lost, and the last units go out only once.
void TestVisitStore::twoWorkstationsSavingAtOnce()
{
    DataFolderFixture f;
    // The seeded SV011000000 makes numbering continue from it, so neither thread meets the
    // first-number prompt. Stock is 60, all from the product row.
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV011000000')");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', 60, '1')");
    const DatabaseLocation file = f.location();
    // Both threads increment these counters, so they are atomic.
    std::atomic<int> saved{0}, dispensed{0}, refused{0}, failed{0};
    auto workstation = [&] {
        // Each thread opens its own Connection to the same file.
        Connection c(file);
        for (int i = 0; i < 50; ++i) {
            const HeaderSaveResult v = InsertVisit(c, QStringLiteral("SV011"), header());
            if (v.outcome != SaveOutcome::Saved) {
                ++failed;
                continue;
            }
            ++saved;
            const auto l = SaveVisitLine(c, v.number, line(QStringLiteral("P1"), 1));
            if (writtenOf(l) == Written::Saved) ++dispensed;
            else if (writtenOf(l) == Written::NotEnoughStock) ++refused;
            else ++failed;
        }
    };
    std::thread a(workstation), b(workstation);
    a.join();
    b.join();
    QCOMPARE(failed.load(), 0);
    // 2 × 50 = 100 headers are saved, numbered 000001 to 000100, which with the seed makes 101
    // distinct. Each dispenses 1 unit, so 60 succeed and 40 are refused, and stock ends at exactly
    // 0. Each of the 60 dispensing headers totals 1 × 150.
    QCOMPARE(saved.load(), 100);
    QCOMPARE(dispensed.load(), 60);
    QCOMPARE(refused.load(), 40);
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(distinct serv_no) from service")).toInt(), 101);
    QCOMPARE(scalar(f.db(), QStringLiteral("select max(serv_no) from service")).toString(), QStringLiteral("SV011000100"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1")).toInt(), 60);
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service where sum = 150")).toInt(), 60);
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 0.0);
}

namespace {
// Builds a map shaped like a stored line. SUM, TAX and TOTAL are zero, so a product-set copy must
// compute its own amounts. cutStock "1" marks a stock item and "0" a service item.
QVariantMap setLine(const QString& code, double qty, const QString& cutStock = QStringLiteral("1"), double price = 50)
{
    return {{QStringLiteral("SPR_NO"), code},     {QStringLiteral("QTY"), qty},
            {QStringLiteral("DESCRIP"), code},    {QStringLiteral("P_PERU"), price},
            {QStringLiteral("TAX_RATE"), 7.0},    {QStringLiteral("CUT_STOCK"), cutStock},
            {QStringLiteral("STK_POST"), 1.0},    {QStringLiteral("DISC"), 0.0},
            {QStringLiteral("SUM"), 0.0},         {QStringLiteral("TAX"), 0.0},
            {QStringLiteral("TOTAL"), 0.0}};
}
} // namespace

// Received 10, dispensed 3: 7 available to the set and earlier-visit windows,
// whatever the base quantity and the sales say.
void TestVisitStore::copyingLinesChecksEachLineAlone_data()
{
    // Each line is checked against the 7 on its own. So two lines of 5 both fit, even though they
    // total 10. P2 has nothing received and cannot give 1. Because its line is short, the FEE line
    // before it is not copied either.
    QTest::addColumn<QList<QVariantMap>>("lines");
    QTest::addColumn<QString>("shortItem"); // empty: inserted
    QTest::newRow("exactly what is available") << QList<QVariantMap>{setLine("P1", 7)} << "";
    QTest::newRow("one unit more") << QList<QVariantMap>{setLine("P1", 8)} << "P1";
    QTest::newRow("two lines of one item, each fits") << QList<QVariantMap>{setLine("P1", 5), setLine("P1", 5)} << "";
    QTest::newRow("no stock check for service items") << QList<QVariantMap>{setLine("FEE", 500, "0")} << "";
    QTest::newRow("the short line stops all") << QList<QVariantMap>{setLine("FEE", 1, "0"), setLine("P2", 1)} << "P2";
    QTest::newRow("nothing to copy") << QList<QVariantMap>{} << "";
}

void TestVisitStore::copyingLinesChecksEachLineAlone()
{
    QFETCH(QList<QVariantMap>, lines);
    QFETCH(QString, shortItem);
    DataFolderFixture f;
    // The header starts at 99, so a rewrite to zero shows up when there is nothing to copy.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SUM, TOTAL) values ('SV011000001', 99, 99)");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', 100, '1'), ('P2', 100, '1')");
    FIXTURE_SQL(f, "insert into order1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 10, 2)");
    FIXTURE_SQL(f, "insert into invoice1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 10, 1)");
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, QTY, STK_POST) values ('SV011000009', 'P1', 3, 1)");
    const auto r = CopyLinesIntoVisit(f.db(), QStringLiteral("SV011000001"), lines, LineSource::ProductSet);
    QCOMPARE(r->shortItem, shortItem);
    QCOMPARE(writtenOf(r), shortItem.isEmpty() ? Written::Saved : Written::NotEnoughStock);
    const int inserted = scalar(f.db(), QStringLiteral("select count(*) from service1 where serv_no = 'SV011000001'")).toInt();
    // The copy is all or nothing: either every line is inserted or none is.
    QCOMPARE(inserted, shortItem.isEmpty() ? int(lines.size()) : 0);
    // The header totals are rewritten even when nothing was copied.
    if (lines.isEmpty()) QCOMPARE(visitTotals(f.db(), QStringLiteral("SV011000001")), QStringLiteral("0 0 0 0 0"));
}

void TestVisitStore::copiedAmounts()
{
    DataFolderFixture f;
    // Neither header sets MAKER_PERC, so FOR_MAKER stays 0 in both visits.
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV022000001'), ('SV011000001')");
    const QList<QVariantMap> set = {setLine("FEE", 2, "0")};
    // A set line of 2 at 50 is a visit line of 100 without tax in either mode;
    // the VAT visit still counts the tax of its rate in its totals.
    for (const char* visit : {"SV022000001", "SV011000001"})
        QCOMPARE(writtenOf(CopyLinesIntoVisit(f.db(), QString::fromLatin1(visit), set, LineSource::ProductSet)), Written::Saved);
    // "/" separates columns and " " separates rows. The two rows are the SV022 line and then the
    // SV011 line.
    QCOMPARE(f.rowsText(QStringLiteral("select SUM, TOTAL, TAX from service1 order by auto"), QStringLiteral("/"), QStringLiteral(" ")),
             QStringLiteral("100/100/0 100/100/0"));
    QCOMPARE(visitTotals(f.db(), QStringLiteral("SV022000001")), QStringLiteral("100 7 7 107 0"));
    QCOMPARE(visitTotals(f.db(), QStringLiteral("SV011000001")), QStringLiteral("100 0 0 100 0"));
    // An earlier visit's lines keep their own amounts.
    QVariantMap earlier = setLine("FEE", 1, "0");
    // Lines from an earlier visit keep these stored amounts (80 / 85.6), not 1 × 50 recomputed.
    earlier[QStringLiteral("SUM")] = 80.0;
    earlier[QStringLiteral("TOTAL")] = 85.6;
    earlier[QStringLiteral("TAX")] = 5.6;
    QCOMPARE(writtenOf(CopyLinesIntoVisit(f.db(), QStringLiteral("SV022000001"), {earlier}, LineSource::EarlierVisit)),
             Written::Saved);
    QCOMPARE(f.rowsText(QStringLiteral("select SUM, TOTAL from service1 where serv_no = 'SV022000001' order by auto desc limit 1"),
                        QStringLiteral("/")),
             QStringLiteral("80/85.6"));
}

QTEST_GUILESS_MAIN(TestVisitStore)
#include "test_visitstore.moc"
