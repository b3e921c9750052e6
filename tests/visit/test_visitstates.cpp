// The visit screen as a document with lines: while a line is being added or
// changed, or a window or page works on the visit shown, nothing can change
// which visit is current, and a line only ever lands in the visit it was
// started on. A random walk over the enabled commands never leaves the
// screen in a state it cannot get out of, nor the file with a line without
// its visit or a header whose totals do not match its lines.

#include "app/sharedstate.h"
#include "platform/print/printpreview.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "platform/ui/failures.h"
#include "support/fixture.h"
#include "support/widgetdriver.h"
#include "visit/visitlinepicker.h"
#include "visit/visitrules.h"
#include "visit/visitscreen.h"
#include "visit/visitstore.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QTableWidget>
#include <QtTest>

namespace {

const QString A = QStringLiteral("SV011000001");
const QString B = QStringLiteral("SV011000002");

void seed(DataFolderFixture& f)
{
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01', PREFIX2 = 'SV02', F_PER1 = '0'");
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME, MAK_COM) values ('D01', 'นพ. ใจดี', 30)");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CRE) values ('000001', 'สมชาย ใจดี', 'สด'),"
                   " ('000002', 'สมหญิง รักษา', 'สด')");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_SPRICE, PRO_TOTAL, CUT_STOCK, TAX_RATE) values"
                   " ('P1', 'พาราเซตามอล', 'เม็ด', 150, 100, '1', 7), ('FEE', 'ค่าตรวจ', 'ครั้ง', 200, 0, '0', 0)");
    FIXTURE_SQL(f, "insert into order1 (INV_NO, PRO_NO, PRO_QTY, STK_POST) values ('RV001', 'P1', 100, 2)");
    FIXTURE_SQL(f, "insert into suit (SUIT_NO, SUIT_NAME) values ('S1', 'ชุดหนึ่ง')");
    FIXTURE_SQL(f, "insert into suit1 (SUIT_NO, QTY, SPR_NO, DESCRIP, U_NAME, P_PERU, CUT_STOCK, STK_POST, DISC, TAX_RATE, TAX)"
                   " values ('S1', 2, 'FEE', 'ค่าตรวจ', 'ครั้ง', 50, '0', 1, 0, 0, 0)");
}

// Two saved visits, A and B, of two patients; the screen shows B.
void twoVisits(VisitScreen& w, ScriptedMessageService& msgs)
{
    msgs.input(QStringLiteral("000001"));
    for (const char* patient : {"000001", "000002"}) {
        w.addVisit();
        w.choosePatient(QString::fromLatin1(patient));
        QVERIFY(w.saveVisit());
    }
    QCOMPARE(w.currentVisit(), B);
}

void pick(VisitScreen& w, const QString& code)
{
    QLineEdit* search = lineEdit(&w, "edItemSearch");
    search->setText(code);
    QTest::keyClick(search, Qt::Key_Return);
}

QStringList rows(const DataFolderFixture& f, const QString& sql)
{
    QStringList out;
    QSqlQuery q(f.db().db());
    if (!q.exec(sql)) return {QStringLiteral("error: ") + sql};
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i) r << q.value(i).toString();
        out << r.join(QLatin1Char('|'));
    }
    return out;
}

// Every line has its visit, and every header's stored totals are those of its lines.
void checkFile(const DataFolderFixture& f)
{
    QCOMPARE(rows(f, QStringLiteral("select auto from service1 where serv_no not in (select serv_no from service)")),
             QStringList());
    QSqlQuery q(f.db().db());
    QVERIFY(q.exec(QStringLiteral("select serv_no, sum, stax, total, discount from service")));
    while (q.next()) {
        const QString number = q.value(0).toString();
        const auto lines = ReadVisitLines(f.db(), number);
        QVERIFY(lines.ok());
        const VisitTotals t = TotalsFromLines(AsVisitLines(*lines), TaxModeOfVisit(number), q.value(4).toDouble());
        QVERIFY2(qAbs(t.sum - q.value(1).toDouble()) < 0.005 && qAbs(t.total - q.value(3).toDouble()) < 0.005,
                 qPrintable(number));
    }
}

// The ways of leaving the visit shown, each as the user would try it.
struct Leave {
    const char* name;
    std::function<void(VisitScreen&)> run;
};

QList<Leave> waysOfLeaving()
{
    auto press = [](const char* button) { return [button](VisitScreen& w) { pushButton(&w, button)->click(); }; };
    return {
        {"previous", press("btnPrior")},
        {"next", press("btnNext")},
        {"refresh", press("btnRefresh")},
        {"search", press("btnSearch")},
        {"find by number", press("btnFindNumber")},
        {"new visit", press("btnAdd")},
        {"edit visit", press("btnEdit")},
        {"delete visit", press("btnDelete")},
        {"laboratory", press("btnLab")},
        {"appointment", press("btnAppointment")},
        {"labels", press("btnLabels")},
        {"another line", press("btnLineAdd")},
        {"set window", press("btnLineSet")},
        {"close", press("btnClose")},
        // Called past the disabled buttons, as a program might.
        {"move called", [](VisitScreen& w) { w.moveVisit(1); }},
        {"add called", [](VisitScreen& w) { w.addVisit(); }},
        {"search called", [](VisitScreen& w) { w.openSearchPage(); }},
        {"set window called", [](VisitScreen& w) { w.openLinePicker(true); }},
    };
}

} // namespace

class TestVisitStates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { shared().UserLevel = 1; }
    void noWayOutOfTheVisitWhileALineIsOpen_data();
    void noWayOutOfTheVisitWhileALineIsOpen();
    void aLineForAnotherVisitIsRefused();
    void windowsFollowTheirVisit();
    void aWindowRefusesWhenItsVisitIsGone();
    void randomWalkKeepsScreenAndFileSound();
};

void TestVisitStates::noWayOutOfTheVisitWhileALineIsOpen_data()
{
    QTest::addColumn<bool>("changing");
    QTest::addColumn<int>("way");
    const QList<Leave> ways = waysOfLeaving();
    for (int i = 0; i < ways.size(); ++i) {
        QTest::addRow("adding, %s", ways.at(i).name) << false << i;
        QTest::addRow("changing, %s", ways.at(i).name) << true << i;
    }
}

void TestVisitStates::noWayOutOfTheVisitWhileALineIsOpen()
{
    QFETCH(bool, changing);
    QFETCH(int, way);
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    PrintPreviewCapture previews;
    VisitScreen w;
    w.show();
    twoVisits(w, msgs);
    w.moveVisit(-1);
    QCOMPARE(w.currentVisit(), A);
    if (changing) {
        w.addLine();
        pick(w, QStringLiteral("FEE"));
        QVERIFY(w.saveLine());
        w.editLine();
        QCOMPARE(w.lineMode(), QStringLiteral("edit"));
    } else {
        w.addLine();
        pick(w, QStringLiteral("P1"));
        QCOMPARE(w.lineMode(), QStringLiteral("add"));
    }
    lineEdit(&w, "edQty")->setText(QStringLiteral("3"));
    msgs.clear();

    waysOfLeaving().at(way).run(w);
    // Still on A with the line open; nothing else opened.
    QCOMPARE(w.currentVisit(), A);
    QCOMPARE(w.mode(), QStringLiteral("normal"));
    QCOMPARE(w.lineMode(), changing ? QStringLiteral("edit") : QStringLiteral("add"));
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    QVERIFY(w.isVisible());
    QVERIFY(!w.findChild<VisitLinePicker*>());
    QVERIFY(!qApp->topLevelWidgets().contains(nullptr));

    pushButton(&w, "btnLineSave")->click();
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
    QCOMPARE(rows(f, QStringLiteral("select serv_no, spr_no, qty from service1")),
             QStringList{A + (changing ? QStringLiteral("|FEE|3") : QStringLiteral("|P1|3"))});
    checkFile(f);
}

void TestVisitStates::aLineForAnotherVisitIsRefused()
{
    // Even when the visit shown changes under an open panel (a program
    // calling past the states), the line is never written to the other visit.
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    VisitScreen w;
    w.show();
    twoVisits(w, msgs);
    w.moveVisit(-1);
    w.addLine();
    pick(w, QStringLiteral("FEE"));
    QVERIFY(w.showVisit(B));
    msgs.clear();
    QVERIFY(!w.saveLine());
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่สามารถเพิ่มรายการได้...")});
    QCOMPARE(rows(f, QStringLiteral("select count(*) from service1")), QStringList{QStringLiteral("0")});
    // The panel's own cancel still gets the user out.
    pushButton(&w, "btnLineDone")->click();
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
    QVERIFY(pushButton(&w, "btnPrior")->isEnabled());
}

void TestVisitStates::windowsFollowTheirVisit()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    VisitScreen w;
    w.show();
    twoVisits(w, msgs);
    for (bool set : {true, false}) {
        QPointer<VisitLinePicker> picker = w.openLinePicker(set);
        QVERIFY(picker);
        QCOMPARE(w.lineMode(), QStringLiteral("add"));
        for (const Leave& way : waysOfLeaving()) way.run(w);
        QCOMPARE(w.currentVisit(), B);
        QVERIFY(w.isVisible());
        // The visit shown is changed past the states: the window refuses.
        QVERIFY(w.showVisit(A));
        msgs.clear();
        QVERIFY(!picker->useLines());
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่สามารถเพิ่มรายการได้...")});
        QVERIFY(w.showVisit(B));
        const bool used = picker->useLines();
        QVERIFY(used);
        QTRY_VERIFY(!picker);
        QCOMPARE(w.lineMode(), QStringLiteral("normal"));
        QVERIFY(pushButton(&w, "btnNext")->isEnabled());
    }
    // The set's line, then the earlier dispensing of the same patient's B
    // (which now holds the set's line) copied once more: all in B.
    QCOMPARE(rows(f, QStringLiteral("select serv_no, spr_no, qty from service1 order by auto")),
             (QStringList{B + QStringLiteral("|FEE|2"), B + QStringLiteral("|FEE|2")}));
    checkFile(f);

    // Closing a window without using it gives the screen back.
    QPointer<VisitLinePicker> picker = w.openLinePicker(true);
    QVERIFY(!pushButton(&w, "btnAdd")->isEnabled());
    pushButton(picker, "btnBack")->click();
    QTRY_VERIFY(!picker);
    QVERIFY(pushButton(&w, "btnAdd")->isEnabled());
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
}

void TestVisitStates::aWindowRefusesWhenItsVisitIsGone()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    VisitScreen w;
    w.show();
    twoVisits(w, msgs);
    QPointer<VisitLinePicker> picker = w.openLinePicker(true);
    // Another computer deletes the visit meanwhile.
    FIXTURE_SQL(f, "delete from service where serv_no = 'SV011000002'");
    msgs.clear();
    QVERIFY(!picker->useLines());
    // Told as deleted elsewhere, not as a lock to wait for.
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY(msgs.texts().first().startsWith(FailureSentence(FailureKind::Missing)));
    QCOMPARE(rows(f, QStringLiteral("select count(*) from service1")), QStringList{QStringLiteral("0")});
    // The screen closing takes its window along.
    closeWindow(picker);
    QTRY_VERIFY(!picker);
}

void TestVisitStates::randomWalkKeepsScreenAndFileSound()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    PrintPreviewCapture previews;
    msgs.input(QStringLiteral("000001"));
    VisitScreen w;
    w.show();
    const QStringList commands = {
        "btnAdd", "btnEdit", "btnDelete", "btnSave", "btnCancel", "btnPrior", "btnNext", "btnRefresh", "btnLab",
        "btnAppointment", "btnSearch", "btnFindNumber", "btnLabels", "btnLineAdd", "btnLineEdit", "btnLineDelete",
        "btnLineSet", "btnLineCopy", "btnLineSave", "btnLineDone", "btnPatientOk", "btnPatientCancel", "btnDiseaseBack",
        "btnLabBack", "btnLabAdd", "btnLabSave", "btnAppEdit", "btnAppSave", "btnAppBack", "btnSearchBack", "btnFindClose",
        "btnLabelBack", "btnLabelPrint", "btnDisease", "btnPatient", "btnUseLines", "btnBack"};
    QRandomGenerator random(20261212);
    for (int step = 0; step < 600; ++step) {
        for (int i = 0; i < 4; ++i) msgs.answer(random.bounded(2) == 0);
        // Everything the user can press now: the screen's and its windows'.
        QList<QPushButton*> live;
        QList<QWidget*> windows = {&w};
        for (VisitLinePicker* p : w.findChildren<VisitLinePicker*>()) windows << p;
        for (QWidget* window : std::as_const(windows))
            for (const QString& name : commands)
                for (QPushButton* b : window->findChildren<QPushButton*>(name))
                    if (b->isEnabled() && b->isVisibleTo(window) && b->window()->isVisible()) live << b;
        QVERIFY2(!live.isEmpty(), qPrintable(QStringLiteral("no command at step %1").arg(step)));
        // An open line always has its panel (or its window) to end it.
        if (w.lineMode() != QLatin1String("normal"))
            QVERIFY(pushButton(&w, "btnLineDone")->isVisibleTo(&w) || !w.findChildren<VisitLinePicker*>().isEmpty());
        QPushButton* b = live.at(int(random.bounded(quint32(live.size()))));
        const QString name = b->objectName();
        if (name == QLatin1String("btnLineSave") && w.lineMode() == QLatin1String("add")) {
            pick(w, random.bounded(2) ? QStringLiteral("P1") : QStringLiteral("FEE"));
            lineEdit(&w, "edQty")->setText(QString::number(1 + random.bounded(3)));
        }
        if (name == QLatin1String("btnSave") && w.mode() == QLatin1String("add") && w.page() == VisitScreen::MainPage &&
            lineEdit(&w, "ed_CUST_NO")->text().isEmpty())
            w.choosePatient(random.bounded(2) ? QStringLiteral("000001") : QStringLiteral("000002"));
        b->click();
        QCoreApplication::processEvents();
        if (!w.isVisible()) break; // closed by its own command
    }
    checkFile(f);
    // The walk did reach the states that matter: visits, lines and laboratory records saved.
    for (const char* table : {"service", "service1", "lap"})
        QVERIFY2(rows(f, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).value(0).toInt() > 0, table);
}

QTEST_MAIN(TestVisitStates)
#include "test_visitstates.moc"
