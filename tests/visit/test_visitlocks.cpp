// The visit screen while another computer holds the file's lock: every
// pick, look-up and save that cannot read or write says so and changes
// nothing, a failed read is never taken for "not found", and once the lock
// is gone the same window works, also one that was opened under the lock.
// On a server, whose readers never wait for a writer, the saves alone.

#include "app/sharedstate.h"
#include "data/connection.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"
#include "visit/visitlinepicker.h"
#include "visit/visitscreen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString A = QStringLiteral("SV011000001");

void seed(DataFolderFixture& f)
{
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01', PREFIX2 = 'SV02', F_PER1 = '0'");
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME, MAK_COM) values ('D01', 'นพ. ใจดี', 30), ('D02', 'พญ. ใจเย็น', 10)");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CRE) values ('000001', 'สมชาย ใจดี', 'สด'),"
                   " ('000002', 'สมหญิง รักษา', '30 ว.')");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_SPRICE, PRO_TOTAL, CUT_STOCK, TAX_RATE) values"
                   " ('P1', 'พาราเซตามอล', 'เม็ด', 150, 100, '1', 7), ('FEE', 'ค่าตรวจ', 'ครั้ง', 200, 0, '0', 0)");
}

void pick(VisitScreen& w, const QString& code)
{
    QLineEdit* search = lineEdit(&w, "edItemSearch");
    search->setText(code);
    QTest::keyClick(search, Qt::Key_Return);
}

QString one(const DataFolderFixture& f, const char* sql)
{
    return scalar(f.db(), QString::fromUtf8(sql)).toString();
}

// The failure of a read or write the platform reports: the sentence for a
// lock, the driver's text under it.
bool toldLocked(const ScriptedMessageService& msgs)
{
    for (const ScriptedMessageService::Entry& e : msgs.entries)
        if (e.kind == ScriptedMessageService::Entry::Error && e.text.contains(QStringLiteral("LOCK"))) return true;
    return false;
}

} // namespace

class TestVisitLocks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { shared().UserLevel = 1; }
    void picksAndLookUpsUnderALock();
    void savesUnderALockChangeNothing();
    void openingUnderALockWaitsOnce();
    void aWindowOpenedUnderALockWorksOnceItGoes();
    void aLinePickerOpenedUnderALock();
    void aLinePickerOpenedUnderALockAddsOnlyWhatItShows_data();
    void aLinePickerOpenedUnderALockAddsOnlyWhatItShows();
};

void TestVisitLocks::picksAndLookUpsUnderALock()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    seed(f);
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    VisitScreen w;
    w.show();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    QVERIFY(w.saveVisit());

    // An item picked before the lock is not the one saved after a pick that failed.
    w.addLine();
    pick(w, QStringLiteral("FEE"));
    QCOMPARE(lineEdit(&w, "edQty")->text(), QStringLiteral("1"));
    {
        HeldLock lock(f);
        msgs.clear();
        pick(w, QStringLiteral("P1"));
        QVERIFY(toldLocked(msgs));
        msgs.clear();
        QVERIFY(!w.saveLine());
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ใส่รหัสสินค้าก่อน...")});
        QCOMPARE(w.lineMode(), QStringLiteral("add"));
    }
    QCOMPARE(one(f, "select count(*) from service1"), QStringLiteral("0"));
    pick(w, QStringLiteral("P1"));
    QVERIFY(w.saveLine());
    QCOMPARE(one(f, "select spr_no from service1"), QStringLiteral("P1"));

    // A patient pick that cannot read the patient is told; the page stays.
    w.editVisit();
    w.openPatientPage();
    {
        HeldLock lock(f);
        msgs.clear();
        w.choosePatient(QStringLiteral("000002"));
        QVERIFY(toldLocked(msgs));
        QCOMPARE(w.page(), int(VisitScreen::PatientPage));
        QCOMPARE(lineEdit(&w, "ed_CUST_NO")->text(), QStringLiteral("000001"));
    }
    w.choosePatient(QStringLiteral("000002"));
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    QCOMPARE(lineEdit(&w, "ed_CUST_NO")->text(), QStringLiteral("000002"));
    w.cancelVisit();
    QCOMPARE(one(f, "select cust_no from service"), QStringLiteral("000001"));
}

void TestVisitLocks::savesUnderALockChangeNothing()
{
    DataFolderFixture f;
    ShortBusyWait quick;
    seed(f);
    ScriptedMessageService msgs;
    VisitScreen w;
    w.show();
    const QString saveFailed = QStringLiteral("ไม่สามารถ บันทึกได้ตอนนี้...");

    // A new visit: nothing can be read, nothing is saved, and the first
    // number of the head is not asked (the store alone: the last number
    // that cannot be read is no "first visit of the head"). A server's
    // readers never wait: there the number is read, the write is refused.
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    if (!OnTestServer()) {
        HeldLock lock(f);
        msgs.clear();
        QVERIFY(!w.saveVisit());
        QCOMPARE(msgs.texts(), QStringList{saveFailed});
        QCOMPARE(w.mode(), QStringLiteral("add"));
        VisitHeader h;
        h.date = QStringLiteral("01/01/2569");
        const HeaderSaveResult r = InsertVisit(w.connection(), QStringLiteral("SV011"), h);
        QCOMPARE(r.outcome, SaveOutcome::Failed);
        QCOMPARE(r.failure.kind, FailureKind::Busy);
        QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Input), QStringList());
    }
    msgs.input(QStringLiteral("000001"));
    QVERIFY(w.saveVisit());
    QCOMPARE(w.currentVisit(), A);

    // Another doctor: the look-up fails, the visit keeps its doctor.
    w.editVisit();
    child<QComboBox>(&w, "cbDoctor")->setCurrentText(QStringLiteral("พญ. ใจเย็น"));
    {
        HeldLock lock(f);
        msgs.clear();
        QVERIFY(!w.saveVisit());
        QCOMPARE(msgs.texts(), QStringList{saveFailed});
        QCOMPARE(w.mode(), QStringLiteral("edit"));
    }
    QCOMPARE(f.rowsText(QStringLiteral("select maker_no, maker_perc from service")), QStringLiteral("D01 30"));
    QVERIFY(w.saveVisit());
    QCOMPARE(f.rowsText(QStringLiteral("select maker_no, maker_perc from service")), QStringLiteral("D02 10"));

    // A line save under the lock keeps the panel open with what was typed.
    w.addLine();
    pick(w, QStringLiteral("P1"));
    lineEdit(&w, "edQty")->setText(QStringLiteral("4"));
    {
        HeldLock lock(f);
        msgs.clear();
        QVERIFY(!w.saveLine());
        QCOMPARE(msgs.texts(), QStringList{LockedSaveFailedText()});
        QCOMPARE(w.lineMode(), QStringLiteral("add"));
        QCOMPARE(lineEdit(&w, "edQty")->text(), QStringLiteral("4"));
    }
    QVERIFY(w.saveLine());
    QCOMPARE(f.rowsText(QStringLiteral("select qty, serv_no from service1")), QStringLiteral("4 ") + A);
    QCOMPARE(one(f, "select sum from service"), QStringLiteral("600"));

    // Deleting the line and the appointment under the lock: told, nothing changes.
    {
        HeldLock lock(f);
        msgs.clear();
        msgs.answer(true);
        w.deleteLine();
        QCOMPARE(msgs.texts().last(), LockedSaveFailedText());
    }
    QCOMPARE(one(f, "select count(*) from service1"), QStringLiteral("1"));
    w.openAppointmentPage();
    pushButton(&w, "btnAppEdit")->click();
    lineEdit(&w, "ed_APP_DATE")->setText(QStringLiteral("01/02/2570"));
    {
        HeldLock lock(f);
        msgs.clear();
        // On a server a change of one row is a transaction of its own, held
        // up by another computer's save only on that same row.
        QCOMPARE(w.saveAppointment(), OnTestServer());
        if (!OnTestServer()) {
            QVERIFY(toldLocked(msgs));
            QCOMPARE(w.page(), int(VisitScreen::AppointmentPage));
        }
    }
    if (!OnTestServer()) QVERIFY(w.saveAppointment());
    QCOMPARE(one(f, "select app_date from service"), QStringLiteral("01/02/2570"));
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
}

// Opening the screen while another computer holds the lock waits once
// and tells once: no further read waits for the lock before the message.
void TestVisitLocks::openingUnderALockWaitsOnce()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    seed(f);
    ScriptedMessageService msgs;
    HeldLock lock(f);
    static int busyReads = 0;
    busyReads = 0;
    const QtMessageHandler before = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.contains(QStringLiteral("busy at"))) ++busyReads;
    });
    {
        VisitScreen w;
        w.show();
        QCoreApplication::processEvents();
        qInstallMessageHandler(before);
        QCOMPARE(busyReads, 1);
        QCOMPARE(msgs.entries.size(), qsizetype(1));
        QVERIFY(toldLocked(msgs));
    }
    qInstallMessageHandler(before);
}

void TestVisitLocks::aWindowOpenedUnderALockWorksOnceItGoes()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    seed(f);
    ScriptedMessageService msgs;
    HeldLock lock(f);
    VisitScreen w;
    w.show();
    QVERIFY(toldLocked(msgs));
    QCOMPARE(w.currentVisit(), QString());
    // Its commands say why they cannot work yet, and change nothing.
    msgs.clear();
    pushButton(&w, "btnAdd")->click();
    QVERIFY(toldLocked(msgs));
    QCOMPARE(w.mode(), QStringLiteral("normal"));
    lock.release();

    msgs.clear();
    msgs.input(QStringLiteral("000001"));
    pushButton(&w, "btnAdd")->click();
    QCOMPARE(w.mode(), QStringLiteral("add"));
    QCOMPARE(w.head(), QStringLiteral("SV011"));
    w.choosePatient(QStringLiteral("000001"));
    QVERIFY(w.saveVisit());
    QCOMPARE(one(f, "select serv_no || ' ' || maker_no from service"), A + QStringLiteral(" D01"));
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information) + msgs.texts(ScriptedMessageService::Entry::Error),
             QStringList());
}

void TestVisitLocks::aLinePickerOpenedUnderALock()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    seed(f);
    FIXTURE_SQL(f, "insert into suit (SUIT_NO, SUIT_NAME) values ('S1', 'ชุดหนึ่ง')");
    FIXTURE_SQL(f, "insert into suit1 (SUIT_NO, QTY, SPR_NO, DESCRIP, U_NAME, P_PERU, CUT_STOCK, STK_POST, DISC, TAX_RATE, TAX)"
                   " values ('S1', 2, 'FEE', 'ค่าตรวจ', 'ครั้ง', 50, '0', 1, 0, 0, 0)");
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    VisitScreen w;
    w.show();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    QVERIFY(w.saveVisit());
    QPointer<VisitLinePicker> picker;
    {
        HeldLock lock(f);
        msgs.clear();
        picker = w.openLinePicker(true);
        QVERIFY(toldLocked(msgs));
        msgs.clear();
        QVERIFY(!picker->useLines());
        QVERIFY(toldLocked(msgs));
    }
    QCOMPARE(one(f, "select count(*) from service1"), QStringLiteral("0"));
    // The lists it could not read are read and shown when it is used; the
    // lines go in at the next press, once they have been seen.
    msgs.clear();
    QVERIFY(!picker->useLines());
    QCOMPARE(msgs.texts(), QStringList{VisitLinePicker::LinesNowShownText()});
    QCOMPARE(one(f, "select count(*) from service1"), QStringLiteral("0"));
    QVERIFY(picker->useLines());
    QTRY_VERIFY(!picker);
    QCOMPARE(f.rowsText(QStringLiteral("select spr_no, qty, serv_no from service1")), QStringLiteral("FEE 2 ") + A);
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
}

void TestVisitLocks::aLinePickerOpenedUnderALockAddsOnlyWhatItShows_data()
{
    QTest::addColumn<bool>("productSet");
    QTest::newRow("a product set") << true;
    QTest::newRow("an earlier visit") << false;
}

// A window opened while another computer holds the lock shows nothing; once
// the lock is gone, its first press shows the lines it now reads and adds
// none of them: neither the first set unseen nor the visit onto itself.
void TestVisitLocks::aLinePickerOpenedUnderALockAddsOnlyWhatItShows()
{
    QFETCH(bool, productSet);
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    seed(f);
    FIXTURE_SQL(f, "insert into suit (SUIT_NO, SUIT_NAME) values ('S1', 'ชุดหนึ่ง'), ('S2', 'ชุดสอง')");
    FIXTURE_SQL(f, "insert into suit1 (SUIT_NO, QTY, SPR_NO, DESCRIP, U_NAME, P_PERU, CUT_STOCK, STK_POST, DISC, TAX_RATE, TAX)"
                   " values ('S1', 2, 'FEE', 'ค่าตรวจ', 'ครั้ง', 50, '0', 1, 0, 0, 0),"
                   " ('S1', 1, 'FEE', 'ค่าตรวจ', 'ครั้ง', 200, '0', 1, 0, 0, 0),"
                   " ('S2', 5, 'FEE', 'ค่าตรวจ', 'ครั้ง', 10, '0', 1, 0, 0, 0)");
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    VisitScreen w;
    w.show();
    // An earlier visit of the patient with one line, then the visit worked
    // on with a line of its own (the first of the patient's visits listed).
    for (const char* qty : {"4", "3"}) {
        w.addVisit();
        w.choosePatient(QStringLiteral("000001"));
        QVERIFY(w.saveVisit());
        w.addLine();
        pick(w, QStringLiteral("FEE"));
        lineEdit(&w, "edQty")->setText(QString::fromLatin1(qty));
        QVERIFY(w.saveLine());
    }
    const QString B = QStringLiteral("SV011000002");
    QCOMPARE(w.currentVisit(), B);
    const QString before = f.rowsText(QStringLiteral("select serv_no, qty from service1 order by auto"));
    QPointer<VisitLinePicker> picker;
    {
        HeldLock lock(f);
        msgs.clear();
        picker = w.openLinePicker(productSet);
        QVERIFY(toldLocked(msgs));
    }
    auto* grid = child<QTableWidget>(picker, "gridSourceLines");
    QCOMPARE(grid->rowCount(), 0);

    msgs.clear();
    pushButton(picker, "btnUseLines")->click();
    QCOMPARE(msgs.texts(), QStringList{VisitLinePicker::LinesNowShownText()});
    QVERIFY(picker);
    QCOMPARE(f.rowsText(QStringLiteral("select serv_no, qty from service1 order by auto")), before);
    QCOMPARE(one(f, "select sum from service where serv_no = 'SV011000002'"), QStringLiteral("600"));
    // It shows the first set, or the newest visit of the patient: this one.
    const QString choice = child<QComboBox>(picker, "cbSource")->currentText();
    QCOMPARE(choice, productSet ? QStringLiteral("S1") : B);
    QCOMPARE(grid->rowCount(), productSet ? 2 : 1);

    // Choosing what to add, and the press after: those lines, once.
    child<QComboBox>(picker, "cbSource")->setCurrentText(productSet ? QStringLiteral("S2") : A);
    QCOMPARE(grid->rowCount(), 1);
    msgs.clear();
    pushButton(picker, "btnUseLines")->click();
    QTRY_VERIFY(!picker);
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(f.rowsText(QStringLiteral("select serv_no, qty from service1 order by auto")),
             before + QLatin1Char(',') + B + (productSet ? QStringLiteral(" 5") : QStringLiteral(" 4")));
    QCOMPARE(one(f, "select sum from service where serv_no = 'SV011000002'"), productSet ? QStringLiteral("650") : QStringLiteral("1400"));
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
}

QTEST_MAIN(TestVisitLocks)
#include "test_visitlocks.moc"
