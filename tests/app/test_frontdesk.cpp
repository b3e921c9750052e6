// The front desk's day in the frame of a 1366 x 768 screen: the frame says
// where the user is, a warning and the commands of an open panel stay in
// sight, the common commands answer their keys on any keyboard layout.

#include "app/login.h"
#include "app/mainwindow.h"
#include "app/sharedstate.h"
#include "platform/ui/commandkeys.h"
#include "platform/ui/linepanel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"
#include "support/framedriver.h"
#include "support/sql.h"
#include "support/widgetdriver.h"
#include "visit/visitscreen.h"

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

namespace {


// Whether the whole widget can be seen in the frame's work area: not cut off
// by the area nor by any widget it lies in (a scrolled area included: a
// warning that must be scrolled to is out of sight).
bool inSight(const QWidget* w, const QWidget* viewport)
{
    if (!w->isVisible()) return false;
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    QRect seen = viewport->rect();
    for (const QWidget* p = w->parentWidget(); p && p != viewport; p = p->parentWidget())
        seen &= QRect(p->mapTo(viewport, QPoint(0, 0)), p->size());
    return !r.isEmpty() && (r & seen) == r;
}

// The frame at the screen's size, the administrator logged in.
struct Frame {
    DataFolderFixture folder;
    ScriptedMessageService messages;
    MainWindow window;

    Frame()
    {
        folder.addUser(QStringLiteral("admin"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    }

    bool show() { return ShowFrame(window) && QTest::qWaitForWindowActive(&window); }

    void logIn() { LogInToFrame(window); }

    // Opens a menu entry's window; the screen in it.
    template <typename Screen = QWidget> Screen* open(const char* entry)
    {
        const QList<QMdiSubWindow*> before = window.area()->subWindowList();
        window.entry(QString::fromLatin1(entry))->trigger();
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : window.area()->subWindowList())
            if (!before.contains(sub)) return qobject_cast<Screen*>(sub->widget());
        return nullptr;
    }

    QWidget* viewport() const { return window.area()->viewport(); }
};

void seedVisit(DataFolderFixture& f, const QString& allergy)
{
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01', PREFIX2 = 'SV02', F_PER1 = '0'");
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME, MAK_COM) values ('D01', 'นพ. ใจดี', 30)");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CRE, CUST_HPS) values ('000001', 'นายสมชาย ใจดี', 'สด', :a)",
                {"a", allergy});
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_SPRICE, PRO_TOTAL, CUT_STOCK, TAX_RATE) values"
                   " ('P1', 'พาราเซตามอล', 'เม็ด', 150, 100, '1', 0), ('FEE', 'ค่าตรวจ', 'ครั้ง', 200, 0, '0', 0)");
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, CUST_CRE, MAKER_NAME, SUM, TOTAL) values"
                   " ('SV011000001', '01/12/2569', '000001', 'นายสมชาย ใจดี', 'สด', 'นพ. ใจดี', 0, 0),"
                   " ('SV011000002', '02/12/2569', '000001', 'นายสมชาย ใจดี', 'สด', 'นพ. ใจดี', 0, 0)");
}

// Saves a picture of the frame when VELINKA_TEST_SHOTS names a folder.
void picture(QWidget& w, const QString& name)
{
    const QString folder = qEnvironmentVariable("VELINKA_TEST_SHOTS");
    if (!folder.isEmpty()) w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The visit window of a frame over seedVisit()'s folder, the administrator logged in.
VisitScreen* openSeededVisit(Frame& f, const QString& allergy)
{
    seedVisit(f.folder, allergy);
    if (!f.show()) return nullptr;
    f.logIn();
    return f.open<VisitScreen>("actVisit");
}

} // namespace

class TestFrontDesk : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theDayStartsAtTheLogin();
    void theFrameSaysWhereYouAre();
    void theAllergyWarningAndThePanelsCommandsStayInSight_data();
    void theAllergyWarningAndThePanelsCommandsStayInSight();
    void eachKeyPressesItsCommand_data();
    void eachKeyPressesItsCommand();
    void theVisitAnswersItsKeys();
    void aRegistryAnswersItsKeys();
    void escapeLeavesThePageNotTheWindow();
    void noKeyPressesTwoButtonsOfOneWindow();
    void readOnlyFieldsLookReadOnly();
};

void TestFrontDesk::theDayStartsAtTheLogin()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("admin"), QStringLiteral("p"), 1);
    f.closeConnection();
    QProcess p;
    p.setWorkingDirectory(f.workingFolder());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELINKA_SMOKE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString built = qEnvironmentVariable("VELINKA_BINARY_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    p.start(built + QStringLiteral("/velinka"), QStringList());
    QVERIFY(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAll());
    QVERIFY2(p.exitCode() == 0, qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("velinka: shown Tpasswd \"Login\" in the frame")), qPrintable(output));
}

void TestFrontDesk::theFrameSaysWhereYouAre()
{
    Frame f;
    FIXTURE_SQL(f.folder, "update quorvexsys set OF_NAME = 'คลินิกหมอใจดี'");
    QVERIFY(f.show());
    QStatusBar* bar = f.window.statusBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(child<QLabel>(bar, "lblStatusUser")->text(), QStringLiteral("ยังไม่ได้เข้าสู่ระบบ"));
    QVERIFY2(child<QLabel>(bar, "lblStatusData")->text().contains(f.folder.databaseFile()) ||
                 f.folder.location().isServer(),
             qPrintable(child<QLabel>(bar, "lblStatusData")->text()));
    f.logIn();
    QCOMPARE(child<QLabel>(bar, "lblStatusClinic")->text(), QStringLiteral("คลินิกหมอใจดี"));
    QCOMPARE(child<QLabel>(bar, "lblStatusUser")->text(), QStringLiteral("ผู้ใช้ : admin  ระดับ 1"));
    f.window.logoutFromMenu();
    QCOMPARE(child<QLabel>(bar, "lblStatusUser")->text(), QStringLiteral("ยังไม่ได้เข้าสู่ระบบ"));
}

void TestFrontDesk::theAllergyWarningAndThePanelsCommandsStayInSight_data()
{
    QTest::addColumn<QString>("allergy");
    QTest::newRow("one drug") << QStringLiteral("แพ้ยาเพนิซิลลิน");
    QTest::newRow("the whole field") << QStringLiteral("แพ้ยาเพนิซิลลิน แอสไพริน ซัลฟา ไอบูโพรเฟน นาพรอกเซน "
                                                       "ไดโคลฟีแนค อะม็อกซีซิลลิน เซฟาเลกซิน ยาชาเฉพาะที่ อาหารทะเล กุ้ง");
}

void TestFrontDesk::theAllergyWarningAndThePanelsCommandsStayInSight()
{
    QFETCH(QString, allergy);
    Frame f;
    auto* visit = openSeededVisit(f, allergy);
    QVERIFY(visit);
    QCOMPARE(visit->currentVisit(), QStringLiteral("SV011000002"));
    QVERIFY(inSight(pushButton(visit, "btnLineAdd"), f.viewport()));
    pushButton(visit, "btnLineAdd")->click();
    QCoreApplication::processEvents();
    auto* warning = child<OneLineLabel>(visit, "lblAllergy");
    QCOMPARE(warning->wholeText(), QStringLiteral("ผู้ป่วยแพ้ยา : ") + allergy);
    QVERIFY(warning->text().startsWith(QStringLiteral("ผู้ป่วยแพ้ยา : ")));
    picture(f.window, QStringLiteral("visit-allergy"));
    if (qEnvironmentVariableIsSet("VELINKA_DEBUG_SIZES")) {
        auto* pages = visit->findChild<QStackedWidget*>(QStringLiteral("pages"));
        for (int i = 0; i < pages->count(); ++i)
            qDebug() << i << pages->widget(i)->objectName() << pages->widget(i)->minimumSizeHint() << pages->widget(i)->sizeHint();
        QWidget* main = pages->widget(0);
        for (QObject* o : main->children())
            if (auto* w = qobject_cast<QWidget*>(o)) qDebug() << "  " << w->objectName() << w->metaObject()->className() << w->minimumSizeHint() << w->geometry();
        for (QWidget* w : visit->findChildren<QWidget*>(QStringLiteral("linePanel")))
            for (QObject* o : w->children())
                if (auto* x = qobject_cast<QWidget*>(o)) qDebug() << "    " << x->objectName() << x->metaObject()->className() << x->minimumSizeHint() << x->geometry();
    }
    QStringList out;
    for (QWidget* w : {static_cast<QWidget*>(warning), static_cast<QWidget*>(pushButton(visit, "btnLineSave")),
                       static_cast<QWidget*>(pushButton(visit, "btnLineDone")),
                       static_cast<QWidget*>(lineEdit(visit, "edQty")), static_cast<QWidget*>(lineEdit(visit, "edItemSearch"))})
        if (!inSight(w, f.viewport())) out << w->objectName();
    QVERIFY2(out.isEmpty(), qPrintable(out.join(QLatin1Char(' '))));
    // The whole of the warning can be read, in the label or its tooltip.
    QVERIFY(warning->text().contains(allergy) || warning->toolTip().contains(allergy));
    // Nothing of the window scrolls to be seen.
    for (QAbstractScrollArea* a : visit->findChildren<QAbstractScrollArea*>(QStringLiteral("pagesScroll")))
        QVERIFY(!a->verticalScrollBar()->isVisible());
    // The big total and the lines stay too.
    QVERIFY(inSight(child<QLabel>(visit, "lblBigTotal"), f.viewport()));
}

void TestFrontDesk::eachKeyPressesItsCommand_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("key");
    QTest::newRow("F2 adds") << "btnAdd" << QKeySequence(Qt::Key_F2);
    QTest::newRow("F2 adds a patient") << "btnPatientAdd" << QKeySequence(Qt::Key_F2);
    QTest::newRow("F3 searches") << "btnSearch" << QKeySequence(Qt::Key_F3);
    QTest::newRow("F5 refreshes") << "btnRefresh" << QKeySequence(Qt::Key_F5);
    QTest::newRow("F5 runs a report") << "btnProcess" << QKeySequence(Qt::Key_F5);
    QTest::newRow("F9 saves") << "btnSave" << QKeySequence(Qt::Key_F9);
    QTest::newRow("F9 saves a line") << "btnLineSave" << QKeySequence(Qt::Key_F9);
    QTest::newRow("Ctrl+P prints") << "btnPrint" << QKeySequence(Qt::CTRL | Qt::Key_P);
    QTest::newRow("Ctrl+P prints a report") << "btnReport" << QKeySequence(Qt::CTRL | Qt::Key_P);
    QTest::newRow("Page Up: the one before") << "btnPrior" << QKeySequence(Qt::Key_PageUp);
    QTest::newRow("Page Down: the one after") << "btnNext" << QKeySequence(Qt::Key_PageDown);
    QTest::newRow("Ctrl+Page Up: the first") << "btnFirst" << QKeySequence(Qt::CTRL | Qt::Key_PageUp);
    QTest::newRow("Ctrl+Page Down: the last") << "btnLast" << QKeySequence(Qt::CTRL | Qt::Key_PageDown);
    QTest::newRow("Insert: a new line") << "btnLineAdd" << QKeySequence(Qt::Key_Insert);
}

// A key presses its command wherever the focus is in the window, whatever
// the keyboard's layout; not while the command is off or out of sight, and
// not in another window.
void TestFrontDesk::eachKeyPressesItsCommand()
{
    QFETCH(QString, button);
    QFETCH(QKeySequence, key);
    QCOMPARE(CommandKey(button), key);
    Frame f;
    QVERIFY(f.show());
    auto makeScreen = [&](const QString& name) {
        auto* screen = new QWidget;
        screen->setObjectName(name);
        auto* layout = new QVBoxLayout(screen);
        auto* field = new QLineEdit(screen);
        field->setObjectName(QStringLiteral("field"));
        auto* b = new QPushButton(QStringLiteral("คำสั่ง"), screen);
        b->setObjectName(button);
        layout->addWidget(field);
        layout->addWidget(b);
        f.window.openChild(screen);
        return screen;
    };
    QWidget* other = makeScreen(QStringLiteral("other"));
    QWidget* screen = makeScreen(QStringLiteral("screen"));
    auto* b = child<QPushButton>(screen, button.toLatin1().constData());
    QSignalSpy pressed(b, &QPushButton::clicked);
    QSignalSpy otherPressed(child<QPushButton>(other, button.toLatin1().constData()), &QPushButton::clicked);
    QVERIFY(b->toolTip().contains(key.toString(QKeySequence::NativeText)));
    QLineEdit* field = child<QLineEdit>(screen, "field");
    f.window.area()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(screen->parentWidget()));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keySequence(field, key);
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(otherPressed.count(), 0);
    b->setEnabled(false);
    QTest::keySequence(field, key);
    b->setEnabled(true);
    b->hide();
    QTest::keySequence(field, key);
    QCOMPARE(pressed.count(), 1);
}

void TestFrontDesk::theVisitAnswersItsKeys()
{
    Frame f;
    auto* visit = openSeededVisit(f, QString());
    QVERIFY(visit);
    QWidget* focus = visit->focusWidget() ? visit->focusWidget() : visit;
    focus->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto press = [&](QKeySequence key) {
        QWidget* at = QApplication::focusWidget() ? QApplication::focusWidget() : visit;
        QTest::keySequence(at, key);
        QCoreApplication::processEvents();
    };
    // Page Up / Page Down: the previous and the next visit.
    press(QKeySequence(Qt::Key_PageUp));
    QCOMPARE(visit->currentVisit(), QStringLiteral("SV011000001"));
    press(QKeySequence(Qt::Key_PageDown));
    QCOMPARE(visit->currentVisit(), QStringLiteral("SV011000002"));
    // Insert: a new line; after it is saved the next one is a key away.
    press(QKeySequence(Qt::Key_Insert));
    QVERIFY(pushButton(visit, "btnLineSave")->isVisible());
    lineEdit(visit, "edItemSearch")->setText(QStringLiteral("FEE"));
    QTest::keyClick(lineEdit(visit, "edItemSearch"), Qt::Key_Return);
    lineEdit(visit, "edQty")->setText(QStringLiteral("1"));
    lineEdit(visit, "edPrice")->setText(QStringLiteral("200"));
    press(QKeySequence(Qt::Key_F9)); // saves the line
    QCOMPARE(scalar(f.folder.db(), QStringLiteral("select count(*) from service1")).toInt(), 1);
    QCOMPARE(QApplication::focusWidget(), pushButton(visit, "btnLineAdd"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(pushButton(visit, "btnLineSave")->isVisible());
    // Escape in the panel cancels the line only.
    press(QKeySequence(Qt::Key_Escape));
    QVERIFY(!pushButton(visit, "btnLineSave")->isVisible());
    QCOMPARE(f.window.area()->subWindowList().size(), 1);
    // F2: a new visit, on the patient page; F2 there adds a patient.
    press(QKeySequence(Qt::Key_F2));
    QCOMPARE(visit->page(), int(VisitScreen::PatientPage));
    press(QKeySequence(Qt::Key_F2));
    QTRY_VERIFY(visit->findChild<RegistryScreen*>() || f.window.findChild<RegistryScreen*>());
    // F3 searches; the tooltip tells the key.
    QCOMPARE(KeyOf(pushButton(visit, "btnSearch")), QKeySequence(Qt::Key_F3));
    QVERIFY(pushButton(visit, "btnSearch")->toolTip().contains(QStringLiteral("F3")));
    QVERIFY(pushButton(visit, "btnSave")->toolTip().contains(QStringLiteral("F9")));
}

void TestFrontDesk::aRegistryAnswersItsKeys()
{
    Frame f;
    QVERIFY(f.show());
    f.logIn();
    auto* registry = f.open<RegistryScreen>("actDiseases");
    QVERIFY(registry);
    registry->grid()->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    QTest::keyClick(registry->grid(), Qt::Key_F2);
    QCOMPARE(registry->mode(), QStringLiteral("add"));
    QWidget* first = QApplication::focusWidget();
    QVERIFY(first);
    registry->setValue(QStringLiteral("SICKNESS"), QStringLiteral("ไข้หวัด"));
    registry->setValue(QStringLiteral("SICK_GROUP"), QStringLiteral("01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QCOMPARE(registry->mode(), QStringLiteral("normal"));
    QCOMPARE(scalar(f.folder.db(), QStringLiteral("select count(*) from sickness where sickness = 'ไข้หวัด'")).toInt(), 1);
}

void TestFrontDesk::escapeLeavesThePageNotTheWindow()
{
    Frame f;
    auto* visit = openSeededVisit(f, QString());
    QVERIFY(visit);
    visit->addVisit();
    QCOMPARE(visit->page(), int(VisitScreen::PatientPage));
    QTest::keyClick(lineEdit(visit, "edPatientSearch"), Qt::Key_Escape);
    QCOMPARE(visit->page(), int(VisitScreen::MainPage));
    QVERIFY(pushButton(visit, "btnSave")->isEnabled()); // the visit is still being added
    QVERIFY(f.messages.texts().isEmpty());
    QCOMPARE(f.window.area()->subWindowList().size(), 1);
    visit->cancelVisit();

    auto* registry = f.open<RegistryScreen>("actCustomer");
    QVERIFY(registry);
    registry->openSearch();
    QWidget* panel = child<QWidget>(registry, "searchPanel");
    QVERIFY(panel->isVisible());
    QTest::keyClick(lineEdit(registry, "edSearch"), Qt::Key_Escape);
    QVERIFY(!panel->isVisible());
    QVERIFY(pushButton(registry, "btnAdd")->isEnabled());
    QCOMPARE(f.window.area()->subWindowList().size(), 2);
}

// Two buttons of one window answering one key at once answer neither.
void TestFrontDesk::noKeyPressesTwoButtonsOfOneWindow()
{
    Frame f;
    QVERIFY(f.show());
    f.logIn();
    QStringList problems;
    const QList<QAction*> entries = MenuEntries(f.window);
    int keyed = 0;
    for (QAction* a : entries) {
        const QString entry = a->objectName();
        if (!f.window.opensWindow(entry) || !a->isEnabled() || entry == QLatin1String("actLogin")) continue;
        a->trigger();
        QCoreApplication::processEvents();
        for (QMdiSubWindow* sub : f.window.area()->subWindowList()) {
            QHash<QKeySequence, QStringList> live;
            for (QAbstractButton* b : sub->findChildren<QAbstractButton*>()) {
                if (KeyOf(b).isEmpty()) continue;
                ++keyed;
                if (b->isVisible() && b->isEnabled()) live[KeyOf(b)] << b->objectName();
            }
            for (auto it = live.cbegin(); it != live.cend(); ++it)
                if (it->size() > 1)
                    problems << QStringLiteral("%1: %2 on %3").arg(entry, it.key().toString(), it->join(QLatin1Char(',')));
            sub->close();
        }
        WindowsClosed();
    }
    QVERIFY(keyed > 0);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestFrontDesk::readOnlyFieldsLookReadOnly()
{
    setUpButtonKeys(qApp);
    QWidget form;
    auto* typed = new QLineEdit(&form);
    auto* shown = readOnly(new QLineEdit(&form));
    typed->setGeometry(0, 0, 120, 24);
    shown->setGeometry(0, 30, 120, 24);
    form.resize(130, 60);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage image = form.grab().toImage();
    const QColor white = image.pixelColor(60, 12);
    const QColor grey = image.pixelColor(60, 42);
    QVERIFY2(white != grey, qPrintable(white.name() + QLatin1Char(' ') + grey.name()));
    // Made writable, it looks it.
    shown->setReadOnly(false);
    QCOMPARE(form.grab().toImage().pixelColor(60, 42), white);
}

QTEST_MAIN(TestFrontDesk)
#include "test_frontdesk.moc"
