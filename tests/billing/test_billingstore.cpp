// The bills of customers and suppliers: which visits and documents a period
// lists, how their totals add, the status recorded for one bill and party
// only, the payment details kept with it, and the texts of a bill key.

#include "billing/billingstore.h"
#include "data/thaidate.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "trade/tradekind.h"
#include "trade/traderules.h"

#include <QtTest>

namespace {

// Period bounds as year-month-day text in the Buddhist-era years the seed data uses: the first and
// last day of August 2569. Each visit's DUE_DATE, not its SERV_DATE, must fall between them.
const QString August = QStringLiteral("25690801");
const QString AugustEnd = QStringLiteral("25690831");

// Credit visits of July 2569 due in August, around the edges that matter.
void seedVisits(DataFolderFixture& f)
{
    // Each visit row tests one edge. 001 has a NULL mark and 002 an empty one, and both still
    // count. 002 is awaiting collection (status 2). 003 is marked '1' and is left out. 004 is due
    // in September and falls outside the period. 005 has '2' as the key's fifth character, so it
    // is kind 2. 006 belongs to another customer, and its 10.125 rounds to 10.13. 009 is already
    // received and falls due on the period's first day.
    FIXTURE_SQL(f, "insert into service (SERV_NO, PBILL, SERV_DATE, DUE_DATE, CUST_NO, CUST_NAME, TOTAL, FG_OK, FG_BILL)"
                   " values"
                   " ('SV011000001', '6907100123', '05/07/2569', '04/08/2569', '000123', 'สมชาย', 100.004, 0, NULL),"
                   " ('SV011000002', '6907100123', '20/07/2569', '19/08/2569', '000123', 'สมชาย', 200.005, 2, ''),"
                   " ('SV011000003', '6907100123', '31/07/2569', '30/08/2569', '000123', 'สมชาย', 300, 0, '1'),"
                   " ('SV011000004', '6907100123', '02/07/2569', '02/09/2569', '000123', 'สมชาย', 50, 0, NULL),"
                   " ('SV012000005', '6907200123', '10/07/2569', '09/08/2569', '000123', 'สมชาย', 70, 0, NULL),"
                   " ('SV011000006', '6907100456', '15/07/2569', '14/08/2569', '000456', 'สมหญิง', 10.125, 0, NULL),"
                   " ('SV011000009', '6907100123', '01/07/2569', '01/08/2569', '000123', 'สมชาย', 5, 1, NULL)");
    // Two customers whose keys were cut to the same text.
    FIXTURE_SQL(f, "insert into service (SERV_NO, PBILL, SERV_DATE, DUE_DATE, CUST_NO, CUST_NAME, TOTAL, FG_OK)"
                   " values"
                   " ('SV011000007', '6907199999', '03/07/2569', '03/08/2569', '9999912345', 'ก', 1, 0),"
                   " ('SV011000008', '6907199999', '04/07/2569', '03/08/2569', '9999967890', 'ข', 2, 0)");
}

// Goods received on credit, due in May 2545 and around it.
void seedDocuments(DataFolderFixture& f)
{
    // Supplier 00099 is left out of this table on purpose, so document PO013000009 has a supplier
    // with no name.
    FIXTURE_SQL(f, "insert into supply (CUST_NO, CUST_NAME) values ('00011', 'บริษัท ยาดี จำกัด'),"
                   " ('00022', 'ห้าง เวชภัณฑ์'), ('00033', 'ผู้ขาย ก'), ('00034', 'ผู้ขาย ข')");
    // The shared key 4505300011 for 00011 holds 001 (1000) and 002 (500.125, status 2), while 008
    // is marked '1' and is left out. 4505300033 is shared by suppliers 00033 and 00034. 006 has
    // kind 4, shown by the key's fifth character. 007 falls due in April. 009 names the unknown
    // supplier.
    FIXTURE_SQL(f, "insert into order0 (INV_NO, P_BILL, INV_DATE, DUE_DATE, CUST_NO, SUM_TOTAL, FG_OK, FG_BILL) values"
                   " ('PO013000001', '4505300011', '20/04/2545', '20/05/2545', '00011', 1000, 0, 0),"
                   " ('PO013000002', '4505300011', '25/04/2545', '25/05/2545', '00011', 500.125, 2, NULL),"
                   " ('PO013000003', '4505300022', '01/05/2545', '31/05/2545', '00022', 300, 0, 0),"
                   " ('PO013000004', '4505300033', '02/05/2545', '30/05/2545', '00033', 40, 0, 0),"
                   " ('PO013000005', '4505300033', '02/05/2545', '30/05/2545', '00034', 60, 0, 0),"
                   " ('PO014000006', '4505400011', '03/05/2545', '30/05/2545', '00011', 70, 0, 0),"
                   " ('PO013000007', '4504300011', '03/03/2545', '03/04/2545', '00011', 80, 0, 0),"
                   " ('PO013000008', '4505300011', '26/04/2545', '26/05/2545', '00011', 90, 0, 1),"
                   " ('PO013000009', '4505300099', '26/04/2545', '26/05/2545', '00099', 9, 0, 0)");
}

// Pairs each bill key with its party as "bill/party", so one list comparison checks the row order
// and that each key went with the right party.
QStringList billsOf(const BillList& l)
{
    QStringList out;
    for (const BillRow& r : l.rows) out << r.bill + QLatin1Char('/') + r.partyNo;
    return out;
}

// Document numbers in the order the reader returned them, so comparisons also check the ordering.
QStringList numbersOf(const BillDocuments& d)
{
    QStringList out;
    for (const BillDocument& doc : d.documents) out << doc.number;
    return out;
}

// Reads the August period and aborts the whole run on a failed read, so a database error can never
// pass as an empty list.
BillList customerBills(const DataFolderFixture& f, const QString& kind, int status)
{
    const auto l = ReadCustomerBills(f.db(), August, AugustEnd, kind, status);
    if (!l) qFatal("%s", qPrintable(l.failure().text));
    return *l;
}

// Lines of one bill and customer within the August period; a failed read aborts the run just as in
// customerBills.
BillDocuments customerLines(const DataFolderFixture& f, const QString& bill, const QString& customer)
{
    const auto d = ReadCustomerBillLines(f.db(), bill, customer, August, AugustEnd);
    if (!d) qFatal("%s", qPrintable(d.failure().text));
    return *d;
}

// Reads FG_OK for each number with its own query, keeping the given order. Only the number is a
// bound parameter. The table and column names are pasted into the query text.
QList<int> statusesOf(const DataFolderFixture& f, const QString& table, const QString& numberColumn,
                      const QStringList& numbers)
{
    QList<int> out;
    for (const QString& n : numbers)
        out << scalar(f.db(), QStringLiteral("select FG_OK from %1 where %2 = :n").arg(table, numberColumn), {{"n", n}})
                   .toInt();
    return out;
}

// Counts every payment row in bill_pay, for all bills, so a test can confirm that a failed save
// added none.
int paymentRows(const DataFolderFixture& f) { return scalar(f.db(), QStringLiteral("select count(*) from bill_pay")).toInt(); }

} // namespace

// Each test slot builds its own DataFolderFixture, so no database state carries from one test or
// data row to the next.
class TestBillingStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void customerBillsOfAPeriod_data();
    void customerBillsOfAPeriod();
    void customerBillLinesAndTheirTotal();
    void totalsAddTheAmountsAsShown();
    void supplierBillsOfAMonth_data();
    void supplierBillsOfAMonth();
    void supplierBillFollowsTheDueDate();
    void statusIsRecordedForOneBillAndPartyOnly();
    void aDocumentChangedElsewhereFailsTheWholeSave();
    void aHeldLockFailsTheSaveAndWritesNothing();
    void paymentDetailsAreReadBackLatestFirst();
    void monthNames_data();
    void monthNames();
    void printedBillNumbers_data();
    void printedBillNumbers();
};

// The kind is matched against the fifth character of the bill key, and the status against FG_OK.
void TestBillingStore::customerBillsOfAPeriod_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("bills");
    // One row per visit, in key order; a marked visit and one due in
    // September are not listed.
    QTest::newRow("delivery notes not yet processed")
        << "1" << 0
        << QStringList{"6907100123/000123", "6907100456/000456", "6907199999/9999912345", "6907199999/9999967890"};
    // Only SV011000002 has status 2, so its customer's key is the only row.
    QTest::newRow("awaiting collection") << "1" << 2 << QStringList{"6907100123/000123"};
    // SV011000009 is received (FG_OK 1) and due on 01/08/2569, which shows the first day of the
    // period is included.
    QTest::newRow("received") << "1" << 1 << QStringList{"6907100123/000123"};
    // Only SV012000005 carries '2' in its key, so it is the only tax-invoice row.
    QTest::newRow("tax invoices") << "2" << 0 << QStringList{"6907200123/000123"};
    // A kind with no visits gives an empty list rather than a failed read.
    QTest::newRow("no kind 3 among visits") << "3" << 0 << QStringList{};
}

// Runs once per data row, each time on a newly seeded fixture.
void TestBillingStore::customerBillsOfAPeriod()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QStringList, bills);
    DataFolderFixture f;
    seedVisits(f);
    QCOMPARE(billsOf(customerBills(f, kind, status)), bills);
}

void TestBillingStore::customerBillLinesAndTheirTotal()
{
    DataFolderFixture f;
    seedVisits(f);
    // Whatever their status; not the marked one (FG_BILL '1'); an empty or
    // NULL mark counts; not the one due after the period.
    const BillDocuments d = customerLines(f, QStringLiteral("6907100123"), QStringLiteral("000123"));
    // SV011000009 is listed even though it is already received, because the line reader does not
    // filter by status.
    QCOMPARE(numbersOf(d), (QStringList{"SV011000001", "SV011000002", "SV011000009"}));
    // The total adds the two-decimal amounts, not the raw 305.009.
    QCOMPARE(d.total, 305.01); // 100.00 + 200.01 + 5.00
    // Index 1 is SV011000002; it keeps its own status and its due date as the stored text.
    QCOMPARE(d.documents.at(1).status, 2);
    QCOMPARE(d.documents.at(1).dueDate, QStringLiteral("19/08/2569"));
    // A key shared by two customers gives each only their own visit.
    QCOMPARE(numbersOf(customerLines(f, QStringLiteral("6907199999"), QStringLiteral("9999912345"))),
             QStringList{"SV011000007"});
    // The two visits share key 6907199999, so the reader must also match CUST_NO to keep each
    // customer apart.
    QCOMPARE(numbersOf(customerLines(f, QStringLiteral("6907199999"), QStringLiteral("9999967890"))),
             QStringList{"SV011000008"});
}

void TestBillingStore::totalsAddTheAmountsAsShown()
{
    // BillAmount rounds half away from zero at the cents: 200.005 gives 200.01, -0.005 gives
    // -0.01, and 100.004 drops to 100.00.
    QCOMPARE(BillAmount(100.004), 100.0);
    QCOMPARE(BillAmount(200.005), 200.01);
    QCOMPARE(BillAmount(-0.005), -0.01);
    DataFolderFixture f;
    seedVisits(f);
    // Kind 1, status 0 lists SV011000001, SV011000006, SV011000007 and SV011000008. The grand
    // total uses 10.13 for the 10.125 visit, so the raw sum of 113.129 would not match.
    const BillList l = customerBills(f, QStringLiteral("1"), 0);
    // 100.00 + 10.13 + 1.00 + 2.00 as the list shows them.
    QCOMPARE(l.grandTotal, 113.13);
}

// The month and year pick supplier documents by the month of their due date, and the kind is the
// key's fifth character, 3 or 4.
void TestBillingStore::supplierBillsOfAMonth_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("bills");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<double>("grandTotal");
    // One row per bill and supplier; a shared bill number gives two rows;
    // a marked document is left out of the sum; an unknown supplier has no name.
    QTest::newRow("May, delivery notes")
        << 5 << "3"
        << QStringList{"4505300011/00011", "4505300022/00022", "4505300033/00033", "4505300033/00034",
                       "4505300099/00099"}
        << QStringList{"บริษัท ยาดี จำกัด", "ห้าง เวชภัณฑ์", "ผู้ขาย ก", "ผู้ขาย ข", ""} << 1909.13;
    // Only PO014000006 carries kind 4 in its key.
    QTest::newRow("May, tax invoices") << 5 << "4" << QStringList{"4505400011/00011"}
                                       << QStringList{"บริษัท ยาดี จำกัด"} << 70.0;
    // PO013000007 falls due on 03/04/2545, so April lists it alone.
    QTest::newRow("April") << 4 << "3" << QStringList{"4504300011/00011"} << QStringList{"บริษัท ยาดี จำกัด"} << 80.0;
    // Months with no documents, including the out-of-range 13, give an empty list and zero, not a
    // failed read.
    QTest::newRow("June") << 6 << "3" << QStringList{} << QStringList{} << 0.0;
    QTest::newRow("month 13") << 13 << "3" << QStringList{} << QStringList{} << 0.0;
}

void TestBillingStore::supplierBillsOfAMonth()
{
    QFETCH(int, month);
    QFETCH(QString, kind);
    QFETCH(QStringList, bills);
    QFETCH(QStringList, names);
    QFETCH(double, grandTotal);
    DataFolderFixture f;
    seedDocuments(f);
    // Supplier reads take a month number and a Buddhist-era year instead of a pair of dates.
    const auto l = ReadSupplierBills(f.db(), month, 2545, kind);
    QVERIFY(l);
    QCOMPARE(billsOf(*l), bills);
    QStringList shownNames;
    // An unknown supplier such as 00099 shows an empty name, not a missing row.
    for (const BillRow& r : l->rows) shownNames << r.partyName;
    QCOMPARE(shownNames, names);
    QCOMPARE(l->grandTotal, grandTotal);
    // The row amount keeps the raw sum 1000 + 500.125 = 1500.125. The grand total instead adds the
    // rounded rows: 1500.13 + 300 + 40 + 60 + 9 = 1909.13. Only the May kind-3 case has this first
    // row.
    if (!l->rows.isEmpty() && month == 5 && kind == QLatin1String("3")) QCOMPARE(l->rows.first().amount, 1500.125);
}

void TestBillingStore::supplierBillFollowsTheDueDate()
{
    // The trade screen's key of a document dated 20/04/2545 and due 20/05/2545.
    const TradeKind goodsReceived = TradeKindFor(3, false);
    QCOMPARE(TradeBillGroup(QStringLiteral("20/05/2545"), goodsReceived, QStringLiteral("00011")),
             QStringLiteral("4505300011"));
    DataFolderFixture f;
    seedDocuments(f);
    // The marked PO013000008 under the same key is left out. The total adds 1000 and the rounded
    // 500.13 to give 1500.13.
    const auto d = ReadSupplierBillDocuments(f.db(), QStringLiteral("4505300011"), QStringLiteral("00011"));
    QVERIFY(d);
    QCOMPARE(numbersOf(*d), (QStringList{"PO013000001", "PO013000002"}));
    QCOMPARE(d->documents.first().date, QStringLiteral("20/04/2545"));
    QCOMPARE(d->total, 1500.13);
}

void TestBillingStore::statusIsRecordedForOneBillAndPartyOnly()
{
    DataFolderFixture f;
    seedVisits(f);
    seedDocuments(f);
    const QString bill = QStringLiteral("6907100123");
    const QStringList lines = numbersOf(customerLines(f, bill, QStringLiteral("000123")));
    // The save takes the side, key, party, the document numbers the caller read, the new status,
    // the payment details and a user name.
    QVERIFY(SaveBillStatus(f.db(), BillSide::Customer, bill, QStringLiteral("000123"), lines, 1, PaymentDetails(),
                           QStringLiteral("admin")));
    QCOMPARE(statusesOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), lines), (QList<int>{1, 1, 1}));
    // The marked visit, the one due later and the other kind keep theirs.
    QCOMPARE(statusesOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"),
                        {"SV011000003", "SV011000004", "SV012000005"}),
             (QList<int>{0, 0, 0}));

    // Suppliers: the documents of that bill and supplier only.
    const auto docs = ReadSupplierBillDocuments(f.db(), QStringLiteral("4505300033"), QStringLiteral("00033"));
    QVERIFY(docs);
    // PO013000005 shares this key but belongs to supplier 00034, so it keeps status 0.
    QVERIFY(SaveBillStatus(f.db(), BillSide::Supplier, QStringLiteral("4505300033"), QStringLiteral("00033"),
                           numbersOf(*docs), 2, PaymentDetails(), QStringLiteral("admin")));
    QCOMPARE(statusesOf(f, QStringLiteral("order0"), QStringLiteral("INV_NO"), {"PO013000004", "PO013000005"}),
             (QList<int>{2, 0}));
}

// The numbers are read first, and then one of them stops matching the bill before the save runs.
void TestBillingStore::aDocumentChangedElsewhereFailsTheWholeSave()
{
    DataFolderFixture f;
    seedVisits(f);
    const QString bill = QStringLiteral("6907100123");
    const QStringList lines = numbersOf(customerLines(f, bill, QStringLiteral("000123")));
    // Another computer moved the last visit to another customer meanwhile.
    FIXTURE_SQL(f, "update service set CUST_NO = '000999' where SERV_NO = 'SV011000009'");
    // Because one document no longer matches, the whole save fails with Missing. The other two
    // keep their old statuses 0 and 2, and no payment row is written.
    const DbStatus saved = SaveBillStatus(f.db(), BillSide::Customer, bill, QStringLiteral("000123"), lines, 1,
                                          PaymentDetails(), QString());
    QVERIFY(!saved);
    QCOMPARE(saved.failure().kind, FailureKind::Missing);
    QCOMPARE(statusesOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), lines), (QList<int>{0, 2, 1}));
    QCOMPARE(paymentRows(f), 0);
}

void TestBillingStore::aHeldLockFailsTheSaveAndWritesNothing()
{
    DataFolderFixture f;
    seedDocuments(f);
    // A short busy timeout makes the locked save fail quickly. The setting is shared by all
    // connections, so it is restored at the end for later tests.
    Connection::setBusyTimeoutMs(50);
    // A second connection to the fixture's folder, so the save has to compete with the lock that
    // HeldLock holds.
    Connection c(f.location());
    {
        HeldLock lock(f);
        const DbStatus saved = SaveBillStatus(c, BillSide::Supplier, QStringLiteral("4505300011"),
                                              QStringLiteral("00011"), {"PO013000001"}, 1, PaymentDetails(), QString());
        QVERIFY(!saved);
        QCOMPARE(saved.failure().kind, FailureKind::Busy);
        // A read under the lock is a failure too, never "no payment" (a
        // server's readers do not wait for a writer).
        const auto read = ReadPaymentDetails(c, QStringLiteral("4505300011"), QStringLiteral("00011"));
        // The read succeeds only when OnTestServer() is true. Otherwise it must fail with Busy
        // rather than return an empty result.
        QCOMPARE(bool(read), OnTestServer());
        if (!read) QCOMPARE(read.failure().kind, FailureKind::Busy);
    }
    Connection::setBusyTimeoutMs(Connection::BusyTimeoutMs);
    // After the lock is gone, the document still has status 0 and there are no payment rows, so
    // the failed save left nothing behind.
    QCOMPARE(statusesOf(f, QStringLiteral("order0"), QStringLiteral("INV_NO"), {"PO013000001"}), QList<int>{0});
    QCOMPARE(paymentRows(f), 0);
}

void TestBillingStore::paymentDetailsAreReadBackLatestFirst()
{
    DataFolderFixture f;
    seedDocuments(f);
    // Before any save, the read succeeds and holds no value, which is different from a failed
    // read.
    const auto none = ReadPaymentDetails(f.db(), QStringLiteral("4505300011"), QStringLiteral("00011"));
    QVERIFY(none);
    QVERIFY(!none->has_value());

    // Two saves on the same bill and supplier each add a payment row, and the read returns the
    // later one.
    PaymentDetails first;
    first.cash = 100;
    QVERIFY(SaveBillStatus(f.db(), BillSide::Supplier, QStringLiteral("4505300011"), QStringLiteral("00011"),
                           {"PO013000001", "PO013000002"}, 2, first, QStringLiteral("counter")));
    PaymentDetails second;
    second.cash = 500;
    second.cheque = 1000.56;
    second.bank = QStringLiteral("กรุงไทย");
    second.branch = QStringLiteral("สีลม");
    second.chequeNo = QStringLiteral("1234567");
    second.chequeDate = QStringLiteral("30/05/2545");
    QVERIFY(SaveBillStatus(f.db(), BillSide::Supplier, QStringLiteral("4505300011"), QStringLiteral("00011"),
                           {"PO013000001", "PO013000002"}, 1, second, QStringLiteral("admin")));
    const auto read = ReadPaymentDetails(f.db(), QStringLiteral("4505300011"), QStringLiteral("00011"));
    QVERIFY(read && read->has_value());
    // The status, user and recordedOn date come from the second save call, not from its
    // PaymentDetails fields.
    const PaymentDetails& p = **read;
    QCOMPARE(p.cash, 500.0);
    QCOMPARE(p.cheque, 1000.56);
    QCOMPARE(p.bank, QStringLiteral("กรุงไทย"));
    QCOMPARE(p.branch, QStringLiteral("สีลม"));
    QCOMPARE(p.chequeNo, QStringLiteral("1234567"));
    QCOMPARE(p.chequeDate, QStringLiteral("30/05/2545"));
    QCOMPARE(p.status, 1);
    QCOMPARE(p.user, QStringLiteral("admin"));
    QCOMPARE(p.recordedOn, TodayText());
    // Another supplier under the same key has none.
    const auto other = ReadPaymentDetails(f.db(), QStringLiteral("4505300011"), QStringLiteral("00012"));
    QVERIFY(other && !other->has_value());
    // Both saves stay stored, so the latest one is chosen on reading, not by overwriting the
    // first.
    QCOMPARE(paymentRows(f), 2);
}

void TestBillingStore::monthNames_data()
{
    // The heading takes the month from the key's third and fourth characters and prefixes the
    // first two with "25" for the year. Months outside 01 to 12 give December, and an empty key
    // gives December with the year "25".
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("heading");
    QTest::newRow("07") << "6907100123" << "เดือน กรกฎาคม พ.ศ. 2569";
    QTest::newRow("01") << "4501300011" << "เดือน มกราคม พ.ศ. 2545";
    QTest::newRow("11") << "6911100123" << "เดือน พฤศจิกายน พ.ศ. 2569";
    QTest::newRow("12") << "6912100123" << "เดือน ธันวาคม พ.ศ. 2569";
    QTest::newRow("13 is December") << "6913100123" << "เดือน ธันวาคม พ.ศ. 2569";
    QTest::newRow("00 is December") << "6900100123" << "เดือน ธันวาคม พ.ศ. 2569";
    QTest::newRow("empty") << "" << "เดือน ธันวาคม พ.ศ. 25";
}

void TestBillingStore::monthNames()
{
    QFETCH(QString, bill);
    QFETCH(QString, heading);
    QCOMPARE(BillMonthHeading(bill), heading);
}

void TestBillingStore::printedBillNumbers_data()
{
    // The printed form splits the key into year, month and kind, then joins them and the rest with
    // hyphens. Keys of five characters or fewer come back unchanged.
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("printed");
    // "6907100123" splits into 69, 07, 1 and 00123, giving 69-07-1-00123.
    QTest::newRow("six-digit customer") << "6907100123" << "69-07-1-00123";
    QTest::newRow("ten-character customer") << "690729999912345" << "69-07-2-9999912345";
    QTest::newRow("no party") << "69071" << "69071";
    QTest::newRow("empty") << "" << "";
}

void TestBillingStore::printedBillNumbers()
{
    QFETCH(QString, bill);
    QFETCH(QString, printed);
    QCOMPARE(PrintedBillNumber(bill), printed);
}

QTEST_MAIN(TestBillingStore)
#include "test_billingstore.moc"
