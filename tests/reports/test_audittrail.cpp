// The administrator's audit-trail screen: its filters over a fixture of
// trail rows, the list read page by page newest first, the side-by-side
// values of a row, and its headless print and export.

#include "app/printables.h"
#include "data/audit.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "reports/audittrail.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"
#include "support/xlsxreader.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

namespace {

// Ten rows over three days of December 2569 (2026), two of them at the same
// second, and one row in November.
void seed(DataFolderFixture& f)
{
    // Each pointer fills one column of audit_trail: a null pointer is stored as SQL NULL through
    // the lambda below, while an empty string stays an empty text, as in the user of the failed
    // logins.
    struct Row {
        const char *at, *user, *kind, *table, *key, *customer, *oldValues, *newValues;
    };
    // Rows are listed oldest first, so later inserts get the larger IDs; of the two rows at 01
    // 09:00:00 the service1 row comes second and is therefore listed before the service row.
    const Row rows[] = {
        {"2026-11-30 23:59:59", "admin", "insert", "customer", "C9", "C9", nullptr, R"({"CUST_NO":"C9"})"},
        {"2026-12-01 00:00:00", "admin", "insert", "customer", "C1", "C1", nullptr,
         R"({"CUST_NO":"C1","CUST_NAME":"นายหนึ่ง ใจดี","CUST_TEL":"081"})"},
        {"2026-12-01 09:00:00", "nurse", "insert", "service", "SV1", "C1", nullptr, R"({"SERV_NO":"SV1","TOTAL":350.5})"},
        {"2026-12-01 09:00:00", "nurse", "insert", "service1", "1", "C1", nullptr, R"({"SERV_NO":"SV1","QTY":2})"},
        {"2026-12-02 10:00:00", "", "login-failed", "market", "somchai", nullptr, nullptr, nullptr},
        {"2026-12-02 10:05:00", "admin", "update", "customer", "C1", "C1", R"({"CUST_TEL":"081","CUST_ADD1":"1 ถนนหนึ่ง"})",
         R"({"CUST_TEL":"089-999","CUST_ADD1":"2 ถนนสอง"})"},
        {"2026-12-02 11:00:00", "nurse", "open", "customer", "C2", "C2", nullptr, R"({"document":"medical-record"})"},
        {"2026-12-03 08:00:00", "", "login-failed", "market", "admin", nullptr, nullptr, nullptr},
        {"2026-12-03 12:00:00", "admin", "delete", "service1", "1", "C1", R"({"SERV_NO":"SV1","QTY":2})", nullptr},
        {"2026-12-31 23:59:59", "head", "print", "service", "SV1", "C1", nullptr, R"({"document":"receipt"})"},
    };
    // One insert per row; every row gets the same COMPUTER value, which no test filters on.
    for (const Row& r : rows) {
        auto v = [](const char* s) { return s ? QVariant(QString::fromUtf8(s)) : QVariant(); };
        FIXTURE_SQL(f,
                    "insert into audit_trail (AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES)"
                    " values (:pat, :puser, 'desk', :pkind, :ptbl, :pkey, :pcustomer, :pold, :pnew)",
                    {"pat", v(r.at)}, {"puser", v(r.user)}, {"pkind", v(r.kind)}, {"ptbl", v(r.table)},
                    {"pkey", v(r.key)}, {"pcustomer", v(r.customer)}, {"pold", v(r.oldValues)},
                    {"pnew", v(r.newValues)});
    }
}

// The rows listed, each as "time kind table key", newest first.
QStringList listed(const AuditRowsModel* m)
{
    QStringList rows;
    // mid(8) drops the "yyyy-mm-" part, so "2026-12-01 09:00:00" becomes "01 09:00:00"; the month
    // is lost, so the November row reads "30 23:59:59". The order is the model's own, as fetched
    // so far.
    for (const AuditRow& r : m->rows()) rows << QStringLiteral("%1 %2 %3 %4").arg(r.at.mid(8), r.kind, r.table, r.key);
    return rows;
}

// Selects the entry whose item data equals data. Every row with no filter passes "", so each combo
// must hold an entry with empty data; if none matches, QVERIFY2 fails the test and returns from
// here only.
void choose(QComboBox* box, const QString& data)
{
    const int i = box->findData(data);
    QVERIFY2(i >= 0, qPrintable(data));
    box->setCurrentIndex(i);
}

} // namespace

class TestAuditTrail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test, so the printable documents are registered for the headless
    // runs at the end.
    void initTestCase() { RegisterPrintableDocuments(); }
    void screenFilters_data();
    void screenFilters();
    void pagesFollowEachOtherAcrossEqualTimes();
    void updateRowShowsOldAndNewSideBySide();
    void timesAndPeriods();
    void headlessPrintAndExport();
};

void TestAuditTrail::screenFilters_data()
{
    // Dates are dd/mm/yyyy texts in the Buddhist era; an empty user, customer, table or kind
    // applies no filter.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("rows");
    const QStringList december{"31 23:59:59 print service SV1",    "03 12:00:00 delete service1 1",
                               "03 08:00:00 login-failed market admin", "02 11:00:00 open customer C2",
                               "02 10:05:00 update customer C1",    "02 10:00:00 login-failed market somchai",
                               "01 09:00:00 insert service1 1",     "01 09:00:00 insert service SV1",
                               "01 00:00:00 insert customer C1"};
    // Both bounds count to the second: 01 00:00:00 and 31 23:59:59 are in, while 30/11 23:59:59 is
    // out.
    QTest::newRow("the month, newest first, its first and last second in")
        << "01/12/2569" << "31/12/2569" << "" << "" << "" << "" << december;
    QTest::newRow("one day") << "02/12/2569" << "02/12/2569" << "" << "" << "" << ""
                             << QStringList{"02 11:00:00 open customer C2", "02 10:05:00 update customer C1",
                                            "02 10:00:00 login-failed market somchai"};
    QTest::newRow("the day before the period stays out")
        << "30/11/2569" << "30/11/2569" << "" << "" << "" << "" << QStringList{"30 23:59:59 insert customer C9"};
    QTest::newRow("failed logins") << "01/12/2569" << "31/12/2569" << "" << "" << "" << "login-failed"
                                   << QStringList{"03 08:00:00 login-failed market admin",
                                                  "02 10:00:00 login-failed market somchai"};
    // The period starts in November, but the November row is admin's, so the nurse still has only
    // three rows.
    QTest::newRow("one user") << "01/11/2569" << "31/12/2569" << "nurse" << "" << "" << ""
                              << QStringList{"02 11:00:00 open customer C2", "01 09:00:00 insert service1 1",
                                             "01 09:00:00 insert service SV1"};
    // CUSTOMER is set on rows of service and service1 too, so one patient spans three tables: six
    // rows.
    QTest::newRow("one patient") << "01/12/2569" << "31/12/2569" << "" << "C1" << "" << ""
                                 << QStringList{"31 23:59:59 print service SV1", "03 12:00:00 delete service1 1",
                                                "02 10:05:00 update customer C1", "01 09:00:00 insert service1 1",
                                                "01 09:00:00 insert service SV1", "01 00:00:00 insert customer C1"};
    QTest::newRow("one table") << "01/12/2569" << "31/12/2569" << "" << "" << "service1" << ""
                               << QStringList{"03 12:00:00 delete service1 1", "01 09:00:00 insert service1 1"};
    // The filters combine: each one must match for a row to be listed.
    QTest::newRow("patient, table and kind together")
        << "01/12/2569" << "31/12/2569" << "" << "C1" << "customer" << "update"
        << QStringList{"02 10:05:00 update customer C1"};
    QTest::newRow("user and kind that never met") << "01/12/2569" << "31/12/2569" << "nurse" << "" << "" << "delete"
                                                   << QStringList{};
}

// Each data row gets a fresh fixture, emptied and seeded, so the rows never depend on an earlier
// run.
void TestAuditTrail::screenFilters()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, user);
    QFETCH(QString, customer);
    QFETCH(QString, table);
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    DataFolderFixture f;
    f.clearAuditTrail();
    seed(f);
    // Captures any message the screen shows; the test ends by requiring that none was shown.
    ScriptedMessageService messages;
    AuditTrailScreen screen;
    screen.show();
    // A small page, so that the list is read in several pages as it scrolls.
    screen.model()->setPageRows(2);
    QVERIFY(child<DateTextEdit>(screen, "edFromDate")->setDateText(from));
    QVERIFY(child<DateTextEdit>(screen, "edToDate")->setDateText(to));
    lineEdit(&screen, "edUser")->setText(user);
    lineEdit(&screen, "edCustomer")->setText(customer);
    choose(child<QComboBox>(screen, "cbTable"), table);
    choose(child<QComboBox>(screen, "cbKind"), kind);
    click(screen, "btnProcess");
    while (screen.model()->canFetchMore({})) screen.model()->fetchMore({});
    // The loop above fetched every page. With two rows a page the nine December rows take five
    // pages, so a row repeated or skipped at a page boundary, as at 01 09:00:00, would change the
    // list.
    QCOMPARE(listed(screen.model()), rows);
    QCOMPARE(messages.texts(), QStringList{});
}

void TestAuditTrail::pagesFollowEachOtherAcrossEqualTimes()
{
    DataFolderFixture f;
    f.clearAuditTrail();
    // Five rows of one second: the page after a row continues by its ID.
    for (int i = 0; i < 5; ++i)
        FIXTURE_SQL(f, "insert into audit_trail (AT, KIND, TBL, ROW_KEY) values ('2026-12-05 10:00:00', 'open', 'customer', :pkey)",
                    {"pkey", QString::number(i)});
    // The whole month, with the four text filters left empty.
    const AuditFilter all{QStringLiteral("01/12/2569"), QStringLiteral("31/12/2569"), {}, {}, {}, {}};
    QStringList paged;
    // Empty for the first page; afterwards the last row read, after which the next page continues.
    std::optional<AuditRow> last;
    for (;;) {
        // Rows of one time come by ID, highest first: keys 0 to 4 were inserted in order, so the
        // pages are [4,3], [2,1] and then [0].
        const auto page = ReadAuditPage(f.db(), all, last, 2);
        QVERIFY(page);
        for (const AuditRow& r : *page) paged << r.key;
        // A page shorter than the page size is the last; a full page may be followed by an empty
        // one, which also ends the loop.
        if (page->size() < 2) break;
        last = page->last();
    }
    QCOMPARE(paged, (QStringList{"4", "3", "2", "1", "0"}));
    // The unpaged read must agree: all five rows of the same second.
    const auto whole = ReadAuditRows(f.db(), all);
    QVERIFY(whole);
    QCOMPARE(whole->size(), 5);
}

void TestAuditTrail::updateRowShowsOldAndNewSideBySide()
{
    DataFolderFixture f;
    f.clearAuditTrail();
    seed(f);
    ScriptedMessageService messages;
    AuditTrailScreen screen;
    screen.show();
    QVERIFY(child<DateTextEdit>(screen, "edFromDate")->setDateText(QStringLiteral("02/12/2569")));
    QVERIFY(child<DateTextEdit>(screen, "edToDate")->setDateText(QStringLiteral("02/12/2569")));
    // Only the update of C1 on 02/12 matches, so the values grid below is read with that single
    // row listed.
    choose(child<QComboBox>(screen, "cbKind"), QStringLiteral("update"));
    click(screen, "btnProcess");
    QCOMPARE(screen.model()->rowCount(), 1);
    auto* values = child<QTableWidget>(screen, "gridValues");
    // In the table's declared order, with the registry's Thai names, each
    // changed value marked.
    QStringList shown;
    // Columns 0 to 2 are name, old and new; Qt::UserRole on column 0 carries the changed flag.
    for (int r = 0; r < values->rowCount(); ++r)
        shown << QStringLiteral("%1|%2|%3|%4").arg(values->item(r, 0)->text(), values->item(r, 1)->text(),
                                                   values->item(r, 2)->text(),
                                                   values->item(r, 0)->data(Qt::UserRole).toBool() ? "changed" : "same");
    // The old JSON lists CUST_TEL first, yet CUST_ADD1 is shown first, so the stored order of the
    // keys plays no part.
    QCOMPARE(shown, (QStringList{QStringLiteral("ที่อยู่ (CUST_ADD1)|1 ถนนหนึ่ง|2 ถนนสอง|changed"),
                                 QStringLiteral("โทร. (CUST_TEL)|081|089-999|changed")}));
    // The old value of a changed column is drawn bold.
    QVERIFY(values->item(0, 1)->font().bold());

    // An insert has only new values; an event shows its detail as new values.
    AuditRow inserted;
    inserted.table = QStringLiteral("service");
    // TOTAL comes first in the JSON and EXTRA is unknown to the table; the expected order below is
    // SERV_NO, TOTAL, EXTRA.
    inserted.newValues = QStringLiteral(R"({"TOTAL":350.5,"SERV_NO":"SV1","EXTRA":"x"})");
    const QList<AuditChange> changes = AuditChanges(inserted);
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes.at(0).column, QStringLiteral("SERV_NO")); // declared order first
    // The JSON number 350.5 comes back as the text "350.5".
    QCOMPARE(changes.at(1).newValue, QStringLiteral("350.5"));
    QCOMPARE(changes.at(2).column, QStringLiteral("EXTRA"));    // then what the table does not declare
    // With no old values the old side is empty and the value still counts as changed.
    QVERIFY(changes.at(1).oldValue.isEmpty() && changes.at(1).changed);
}

void TestAuditTrail::timesAndPeriods()
{
    // The stored time is yyyy-mm-dd; the displayed one is dd/mm with the year plus 543: 2026 + 543
    // = 2569.
    QCOMPARE(AuditTimeText(QStringLiteral("2026-12-02 10:05:09")), QStringLiteral("02/12/2569 10:05:09"));
    // Whole days: the first day from 00:00:00 and the last to 23:59:59, so the text comparison
    // with AT includes both ends.
    QCOMPARE(AuditTimeRange(QStringLiteral("01/12/2569"), QStringLiteral("31/12/2569")),
             (std::optional<std::pair<QString, QString>>{{"2026-12-01 00:00:00", "2026-12-31 23:59:59"}}));
    // An end before the start gives no range.
    QVERIFY(!AuditTimeRange(QStringLiteral("02/12/2569"), QStringLiteral("01/12/2569")));
    // 31/02 is not a day, so there is no range even though the end follows the start.
    QVERIFY(!AuditTimeRange(QStringLiteral("31/02/2569"), QStringLiteral("01/03/2569")));

    DataFolderFixture f;
    f.clearAuditTrail();
    ScriptedMessageService messages;
    AuditTrailScreen screen;
    screen.show();
    QVERIFY(child<DateTextEdit>(screen, "edFromDate")->setDateText(QStringLiteral("02/12/2569")));
    QVERIFY(child<DateTextEdit>(screen, "edToDate")->setDateText(QStringLiteral("01/12/2569")));
    // Drops anything shown while the screen opened and the dates were set, so the count below
    // covers process() alone.
    messages.clear();
    QVERIFY(!screen.process());
    QCOMPARE(messages.texts().size(), 1);
    QVERIFY(messages.texts().first().contains(QStringLiteral("ช่วงวันที่ไม่ถูกต้อง")));
}

void TestAuditTrail::headlessPrintAndExport()
{
    DataFolderFixture f;
    f.clearAuditTrail();
    seed(f);
    // The same December period is passed to each command below.
    const QStringList december{"--from", "01/12/2569", "--to", "31/12/2569"};
    const QString pdf = f.folder() + QStringLiteral("trail.pdf");
    const CommandRun printed =
        runPrint(QStringList{"audit-trail"} + december + QStringList{"--kind", "login-failed", "--pdf", pdf});
    QCOMPARE(printed.code, 0);
    // The text checks run only when pdfText gives something back; otherwise only the exit code is
    // checked.
    const QString text = pdfText(pdf);
    if (!text.isEmpty()) {
        QVERIFY(text.contains(QStringLiteral("somchai")));
        QVERIFY(text.contains(QStringLiteral("เข้าระบบไม่สำเร็จ")));
        // Only the two failed logins are printed, so no service row, and thus no SV1, appears.
        QVERIFY(!text.contains(QStringLiteral("SV1")));
    }

    const QString csv = f.folder() + QStringLiteral("trail.csv");
    QCOMPARE(runExport(QStringList{"audit-trail"} + december + QStringList{"--customer", "C1", "--table", "customer", "--file", csv}).code, 0);
    // Read as CP874 and split on CRLF; Qt::SkipEmptyParts drops the empty part after the final
    // line break.
    const QStringList lines = readCp874(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3); // the names, then the insert and the update of C1
    // Values are single-quoted and times are in display form; newest first, so the update of 02/12
    // precedes the insert of 01/12.
    QVERIFY(lines.at(1).contains(QStringLiteral("'02/12/2569 10:05:00'")));
    QVERIFY(lines.at(1).contains(QStringLiteral("'update'")));
    QVERIFY(lines.at(2).contains(QStringLiteral("'insert'")));

    const QString xlsx = f.folder() + QStringLiteral("trail.xlsx");
    // The nurse has three rows in December: names in row 1, data in rows 2 to 4, hence A4 present
    // and A5 absent.
    QCOMPARE(runExport(QStringList{"audit-trail"} + december + QStringList{"--user", "nurse", "--file", xlsx}).code, 0);
    const XlsxSheet sheet = ReadXlsx(xlsx);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    // Column E holds the kind as a display label rather than the stored "open".
    QCOMPARE(sheet.cell(QStringLiteral("E2")).value, QStringLiteral("เปิดดู")); // the nurse's newest row first
    QVERIFY(sheet.has(QStringLiteral("A4")) && !sheet.has(QStringLiteral("A5")));

    // Nothing in the period: nothing printed or written.
    const QString none = f.folder() + QStringLiteral("none.pdf");
    const CommandRun empty = runPrint({"audit-trail", "--from", "01/01/2569", "--to", "31/01/2569", "--pdf", none});
    // Exit code 1 when the period has no rows, and no file is written; code 2 below is for a kind
    // the trail does not use.
    QCOMPARE(empty.code, 1);
    QVERIFY(!QFile::exists(none));
    // A kind that is not one of the trail's.
    QCOMPARE(runPrint(QStringList{"audit-trail"} + december + QStringList{"--kind", "changed", "--pdf", none}).code, 2);
}

QTEST_MAIN(TestAuditTrail)
#include "test_audittrail.moc"
