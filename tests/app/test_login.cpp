// Login by level, the menu each level opens, the two logouts, and the
// administrator's user list.

#include "app/firstadmin.h"
#include "demogen/demodata.h"
#include "data/database.h"
#include "app/login.h"
#include "app/loginthrottle.h"
#include "app/menupolicy.h"
#include "app/passwords.h"
#include "app/mainwindow.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"
#include "support/framedriver.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QGroupBox>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

namespace {


// The enabled entries after a login, from the table of levels.
const char* const checkedEntries[] = {"menuList", "actCustomer", "actVisit", "actStockIn", "actDebtors",
                                      "actCreditors", "actCashDrawer", "menuRef", "actSets", "menuSearch",
                                      "menuReports", "actDoctorWork", "actDocCheck", "actExit", "menuHelp",
                                      "actTradeSale", "actTradeQuotation", "actStockCard", "actSelectDb", "actAuditTrail"};

// Walks checkedEntries in its fixed order and keeps each entry the window reports enabled, joined
// by single spaces. The expected strings in menuByLevel_data must therefore list entries in that
// same order. Entries outside the table, such as actLogin, never appear however they stand.
QString enabledEntries(const MainWindow& w)
{
    QStringList on;
    for (const char* e : checkedEntries)
        if (w.isEntryEnabled(QString::fromLatin1(e))) on << QString::fromLatin1(e);
    return on.join(QLatin1Char(' '));
}

} // namespace

// Each slot builds its own data folder fixture and, where needed, its own main window. Results are
// read from three places: shared() state, the window's menu entries, and the users table market.
class TestLogin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startUnderALockIsToldAndReadAtLogin();
    // Qt Test pairs this with checkLogin and runs checkLogin once per row added here, each time
    // with a freshly seeded fixture.
    void checkLogin_data();
    void checkLogin();
    void menuByLevel_data();
    void menuByLevel();
    void beforeLogin();
    void loginWindowGreetsAndShowsPanelToAdministrator();
    void openingLoginAgainResetsLevelButNotMenu();
    void logoutInWindowAndFromMenu();
    void userListSaveChecksPasswords();
    void userPanelRefusesAnIncompleteUser_data();
    void userPanelRefusesAnIncompleteUser();
    void emptyLoginNeverLogsIn();
    void menuEntryTwiceOpensTwoWindows();
    void firstAdministrator();
    void unreadableUsersAreNoWrongPassword();
    void windowOpenedUnderALockWorksOnceItIsGone();
    void editedUserDeletedMeanwhileIsTold();
    void firstAdministratorOnlyIntoAnEmptyTable_data();
    void firstAdministratorOnlyIntoAnEmptyTable();
    void enterOnTheFocusedLoginButtonLogsIn();
    void clearTextPasswordOfAnOlderFileIsHashedAtLogin();
    void clearTextPasswordIsHashedAtLoginInTheWindow();
    void userPanelShowsNoPassword();
    void editKeepsOrReplacesTheStoredHash();
    void firstAdministratorIsStoredHashed();
    void demoUsersAreStoredHashedAndLogIn();
    void waitAfterFailures_data();
    void waitAfterFailures();
    void failuresInARowMakeTheNameWait();
    void windowRefusesATryMadeTooSoon();
    void entriesOpenAsTheMenuDoes();
};

// before is the level held before the attempt and level is what CheckLogin reports back. The rows
// show three cases: an unknown name keeps before, a found name with a wrong password drops to 0,
// and a stored level of 0 or 6 logs in but reports 0.
void TestLogin::checkLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("level");
    // The level-1 user with the right password: found, password accepted, level 1 whatever the
    // level before.
    QTest::newRow("admin") << "somchai" << "Pass1" << 0 << true << 1;
    // The name matches regardless of letter case, so the capitalised spelling finds the same row.
    QTest::newRow("name in capitals") << "SOMCHAI" << "Pass1" << 0 << true << 1;
    // Same name, password differing only in case: found but refused, and the level falls from 3 to
    // 0 rather than staying 3.
    QTest::newRow("password letter case counts") << "somchai" << "pass1" << 3 << false << 0;
    QTest::newRow("level 4") << "nurse" << "n" << 0 << true << 4;
    QTest::newRow("level 5") << "counter" << "c" << 0 << true << 5;
    // Stored level 0 still passes the password check but reports level 0, as the row for level 6
    // does.
    QTest::newRow("level 0 stored") << "zero" << "z" << 2 << true << 0;
    QTest::newRow("level 6 stored") << "six" << "s" << 2 << true << 0;
    // No row for this name: ok is false and the reported level is the 3 passed in, unlike a wrong
    // password.
    QTest::newRow("unknown name keeps the level") << "nobody" << "x" << 3 << false << 3;
    // A row with an empty name and password (stored by an older program) is never found.
    QTest::newRow("empty name") << "" << "" << 2 << false << 2;
    // Blanks alone count as an empty name, so the row stored with an empty name is not reached
    // this way either.
    QTest::newRow("blank name") << "  " << "" << 2 << false << 2;
    // A user stored without a password never logs in, not even with none typed.
    QTest::newRow("no stored password, none typed") << "nopass" << "" << 2 << false << 0;
    QTest::newRow("no stored password, one typed") << "nopass" << "x" << 2 << false << 0;
}

void TestLogin::checkLogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, before);
    QFETCH(bool, ok);
    QFETCH(int, level);
    DataFolderFixture f;
    f.addUser(QStringLiteral("somchai"), QStringLiteral("Pass1"), 1, QStringLiteral("สมชาย"));
    f.addUser(QStringLiteral("nurse"), QStringLiteral("n"), 4);
    f.addUser(QStringLiteral("counter"), QStringLiteral("c"), 5);
    f.addUser(QStringLiteral("zero"), QStringLiteral("z"), 0);
    f.addUser(QStringLiteral("six"), QStringLiteral("s"), 6);
    f.addUser(QString(), QString(), 1, QStringLiteral("ว่าง"));
    f.addUser(QStringLiteral("nopass"), QString(), 1, QStringLiteral("ไม่มีรหัส"));
    // The before level goes in as the last argument and only shows in r.level when the name is
    // unknown.
    const LoginResult r = CheckLogin(f.db(), user, password, before);
    // found and passwordOk are combined because a found user with a wrong password must still
    // count as a failed login.
    QCOMPARE(r.found && r.passwordOk, ok);
    QCOMPARE(r.level, level);
}

// Each row lists the entries enabled after logging in at that level, in checkedEntries order. Only
// level 1 gains actSelectDb and actAuditTrail, level 3 loses menuReports, and level 4 and level 5
// share only a few entries besides menuList.
void TestLogin::menuByLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("1") << 1
        << "menuList actCustomer actVisit actStockIn actDebtors actCreditors actCashDrawer menuRef actSets menuSearch"
           " menuReports actDoctorWork actDocCheck actExit menuHelp actTradeSale actTradeQuotation actStockCard actSelectDb"
           " actAuditTrail";
    QTest::newRow("2") << 2
        << "menuList actCustomer actVisit actStockIn actDebtors actCreditors actCashDrawer menuRef actSets menuSearch"
           " menuReports actDoctorWork actDocCheck actExit menuHelp actTradeSale actTradeQuotation actStockCard";
    QTest::newRow("3") << 3
        << "menuList actCustomer actVisit actStockIn actDebtors actCreditors actCashDrawer menuRef actSets menuSearch"
           " actDoctorWork actDocCheck actExit menuHelp actTradeSale actTradeQuotation actStockCard";
    QTest::newRow("4") << 4 << "menuList actCustomer actStockIn menuSearch actDocCheck actExit menuHelp actTradeSale";
    QTest::newRow("5") << 5 << "menuList actCustomer actVisit actCashDrawer menuSearch actDocCheck actExit menuHelp";
    // A user stored at level 0 logs in and gets the reduced set, which still includes actSets,
    // actDoctorWork and actStockCard.
    QTest::newRow("0 failed") << 0 << "menuList actSets actDoctorWork actDocCheck actExit menuHelp actStockCard";
}

// Logs in through the login window rather than CheckLogin, so this covers the path from typing to
// the shared level and the menu state.
void TestLogin::menuByLevel()
{
    QFETCH(int, level);
    QFETCH(QString, enabled);
    DataFolderFixture f;
    f.addUser(QStringLiteral("u"), QStringLiteral("p"), level, QStringLiteral("ผู้ใช้ทดสอบ"));
    MainWindow w;
    w.setAskOnClose(false);
    // OpenLogin returns the login screen opened inside the window; TypeLogin fills user and
    // password and presses login on it.
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("u"), QStringLiteral("p"));
    QCOMPARE(shared().UserLevel, level);
    // Compared as one joined string, so a missing entry, an extra entry or a changed order all
    // fail with the full list shown.
    QCOMPARE(enabledEntries(w), enabled);
    // The administrator's panel is for level 1 only.
    QCOMPARE(login->findChild<QGroupBox*>(QStringLiteral("grpUsers"))->isVisibleTo(login), level == 1);
}

// No user has logged in here. Lists, references, search, reports and the visit, cash drawer and
// audit entries are off. The start menu entries, repair, document check, exit and help are on.
void TestLogin::beforeLogin()
{
    DataFolderFixture f;
    MainWindow w;
    w.setAskOnClose(false);
    for (const char* off : {"menuList", "menuRef", "menuSearch", "menuReports", "actVisit", "actCashDrawer", "actAuditTrail"})
        QVERIFY2(!w.isEntryEnabled(QString::fromLatin1(off)), off);
    for (const char* on : {"menuStart", "actLogin", "actLogout", "actRepair", "actDocCheck", "actExit", "menuHelp"})
        QVERIFY2(w.isEntryEnabled(QString::fromLatin1(on)), on);
    // Hidden entries exist and cannot be seen.
    for (const char* hidden : {"actSelectDb", "actTreatHistorySn", "actFeesByItem", "actStockCard"})
        QVERIFY2(w.entry(QString::fromLatin1(hidden)) && !w.entry(QString::fromLatin1(hidden))->isVisible(), hidden);
    // The menu action is what shows or hides a whole submenu, so its visibility is checked rather
    // than the menu widget's.
    QVERIFY(!w.menu(QStringLiteral("menuTradeHidden"))->menuAction()->isVisible());
    QVERIFY(!w.menu(QStringLiteral("menuBuySaleHidden"))->menuAction()->isVisible());
}

// A wrong password leaves the greeting empty and the level at 0. The right one, with the name in
// mixed case, greets by display name, shows the enter button and empties both fields. Clicking
// enter then closes the login sub-window.
void TestLogin::loginWindowGreetsAndShowsPanelToAdministrator()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("somchai"), QStringLiteral("Pass1"), 1, QStringLiteral("สมชาย"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    auto* enter = pushButton(login, "btnEnter");
    // The enter button stays hidden until a login succeeds.
    QVERIFY(!enter->isVisibleTo(login));
    TypeLogin(login, QStringLiteral("SomChai"), QStringLiteral("wrong"));
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QString());
    QCOMPARE(shared().UserLevel, 0);
    TypeLogin(login, QStringLiteral("SomChai"), QStringLiteral("Pass1"));
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QStringLiteral("Hello สมชาย"));
    QVERIFY(enter->isVisibleTo(login));
    QCOMPARE(lineEdit(login, "edUser")->text(), QString());
    QCOMPARE(lineEdit(login, "edPassword")->text(), QString());
    QCOMPARE(lineEdit(login, "edPassword")->echoMode(), QLineEdit::Password);
    enter->click();
    // Runs pending events so the login window's closing has taken effect before the sub-window
    // list is read.
    QCoreApplication::processEvents();
    QVERIFY(w.area()->subWindowList().isEmpty());
}

// Reopening the login window sets the shared level back to 0 at once. The menu entries enabled by
// the previous level-1 login stay enabled until a new login or logout changes them.
void TestLogin::openingLoginAgainResetsLevelButNotMenu()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1);
    MainWindow w;
    w.setAskOnClose(false);
    TypeLogin(OpenLogin(w), QStringLiteral("a"), QStringLiteral("p"));
    QCOMPARE(shared().UserLevel, 1);
    OpenLogin(w);
    QCOMPARE(shared().UserLevel, 0);
    QVERIFY(w.isEntryEnabled(QStringLiteral("menuReports")));
    QVERIFY(w.isEntryEnabled(QStringLiteral("actVisit")));
}

// Two logout paths are compared. The window's logout button leaves the level-0 menu set, which
// still has actSelectDb. The menu's logout entry turns menus off much as before any login, with
// help left on.
void TestLogin::logoutInWindowAndFromMenu()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1);
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    pushButton(login, "btnLogout")->click();
    QCOMPARE(shared().UserLevel, 0);
    // The string equals the "0 failed" row of menuByLevel plus actSelectDb, which this path leaves
    // enabled.
    QCOMPARE(enabledEntries(w), QStringLiteral("menuList actSets actDoctorWork actDocCheck actExit menuHelp actStockCard actSelectDb"));
    for (const char* off : {"actCustomer", "actVisit", "actStockIn", "actTradeSale", "actTradeQuotation", "actCashDrawer"})
        QVERIFY2(!w.isEntryEnabled(QString::fromLatin1(off)), off);

    // A fresh login is needed so the menu logout starts from level 1 rather than from the state
    // the button left.
    TypeLogin(OpenLogin(w), QStringLiteral("a"), QStringLiteral("p"));
    w.entry(QStringLiteral("actLogout"))->trigger();
    QCOMPARE(shared().UserLevel, 0);
    for (const char* off : {"menuList", "menuRef", "menuSearch", "menuReports", "actAuditTrail"})
        QVERIFY2(!w.isEntryEnabled(QString::fromLatin1(off)), off);
    QVERIFY(w.isEntryEnabled(QStringLiteral("menuHelp")));
}

// Covers the administrator's user panel. A password typed twice differently saves nothing and
// shows no message. Matching passwords store the new row with its level and the password hashed. A
// name taken in any letter case is refused with its own message and the typing is kept.
void TestLogin::userListSaveChecksPasswords()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    // Small lookups by object name on the login screen, keeping the many field and button accesses
    // short.
    auto edit = [login](const char* name) { return lineEdit(login, name); };
    auto button = [login](const char* name) { return pushButton(login, name); };
    QCOMPARE(edit("edUserName")->text(), QStringLiteral("a"));
    // After login the panel shows the first user read only; save is enabled only while adding or
    // editing.
    QVERIFY(!button("btnSave")->isEnabled());

    button("btnAdd")->click();
    // Adding locks the browse buttons and enables save until the row is saved or cancelled.
    QVERIFY(!button("btnAdd")->isEnabled() && !button("btnNext")->isEnabled() && button("btnSave")->isEnabled());
    edit("edName")->setText(QStringLiteral("พนักงานใหม่"));
    edit("edUserName")->setText(QStringLiteral("newbie"));
    edit("edPass1")->setText(QStringLiteral("secret"));
    edit("edPass2")->setText(QStringLiteral("secreT"));
    // The level is chosen by radio button; rbLevel5 stores 5 in AC1, as the following query
    // confirms.
    login->findChild<QRadioButton*>(QStringLiteral("rbLevel5"))->setChecked(true);
    ScriptedMessageService msgs;
    button("btnSave")->click();
    QVERIFY(msgs.entries.isEmpty()); // no message: nothing saved, still adding
    // Only the administrator's own row exists, so the mismatched save wrote nothing.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from market")).toInt(), 1);
    QVERIFY(button("btnSave")->isEnabled());

    edit("edPass2")->setText(QStringLiteral("secret"));
    button("btnSave")->click();
    // NAME and AC1 are joined with a bar so one scalar query checks both the display name and the
    // level.
    QCOMPARE(scalar(f.db(), QStringLiteral("select NAME || '|' || AC1 from market where USRNAME='newbie'")).toString(),
             QStringLiteral("พนักงานใหม่|5"));
    // The password is stored as its hash, not as typed.
    const QString stored = scalar(f.db(), QStringLiteral("select PASSWD from market where USRNAME='newbie'")).toString();
    // IsPasswordHash tells stored hashes from clear text; PasswordMatches checks the typed text
    // against the hash.
    QVERIFY(IsPasswordHash(stored) && PasswordMatches(stored, QStringLiteral("secret")));
    // A successful save returns the panel to browsing: add enabled again, save disabled, password
    // fields emptied.
    QVERIFY(button("btnAdd")->isEnabled() && !button("btnSave")->isEnabled());
    QCOMPARE(edit("edPass2")->text(), QString());

    // A second user of the same name (any letter case) is refused with its own message.
    button("btnAdd")->click();
    edit("edName")->setText(QStringLiteral("ซ้ำ"));
    edit("edUserName")->setText(QStringLiteral("NEWBIE"));
    edit("edPass1")->setText(QStringLiteral("x"));
    edit("edPass2")->setText(QStringLiteral("x"));
    login->findChild<QRadioButton*>(QStringLiteral("rbLevel4"))->setChecked(true);
    button("btnSave")->click();
    // Exactly one message, the name-taken text, proves the capitalised duplicate was caught as the
    // same name.
    QCOMPARE(msgs.texts(), QStringList{UserNameTakenText()});
    QCOMPARE(edit("edName")->text(), QStringLiteral("ซ้ำ"));
    button("btnCancel")->click();
    // Cancelling the refused add leaves the administrator and the one user saved before.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from market")).toInt(), 2);
}

// The rows cover new users and edits of an existing row. A level of 0 leaves the radio choice
// untouched. An empty message expects the save to succeed. focus names the widget expected to hold
// the keyboard focus after a refusal.
void TestLogin::userPanelRefusesAnIncompleteUser_data()
{
    QTest::addColumn<QString>("edited"); // the user name of the row edited; empty: a new user
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password"); // typed in both password fields
    QTest::addColumn<int>("level");        // 0: the choice left as it is
    QTest::addColumn<QString>("message");  // empty: saved
    QTest::addColumn<QString>("focus");
    QTest::newRow("new: no user name") << "" << "" << "s" << 5 << UserNameMissingText() << "edUserName";
    QTest::newRow("new: blank user name") << "" << "   " << "s" << 5 << UserNameMissingText() << "edUserName";
    QTest::newRow("new: no password") << "" << "newbie" << "" << 5 << PasswordMissingText() << "edPass1";
    QTest::newRow("new: no level chosen") << "" << "newbie" << "s" << 0 << LevelMissingText() << "rbLevel1";
    QTest::newRow("new: name of another user") << "" << "nurse" << "s" << 5 << UserNameTakenText() << "edUserName";
    QTest::newRow("new: the same name in capitals") << "" << "NURSE" << "s" << 5 << UserNameTakenText() << "edUserName";
    QTest::newRow("new: complete") << "" << "newbie" << "s" << 5 << "" << "";
    QTest::newRow("edit: user name emptied") << "nurse" << "" << "n" << 0 << UserNameMissingText() << "edUserName";
    // An edited user's password fields start empty: left so, the stored one stays.
    QTest::newRow("edit: password fields left empty") << "nurse" << "nurse" << "" << 0 << "" << "";
    QTest::newRow("edit: renamed to another user") << "nurse" << "A" << "n" << 0 << UserNameTakenText() << "edUserName";
    // A stored level of 0 shows with no radio button checked, so saving without a choice is
    // refused like a new user.
    QTest::newRow("edit: stored level 0 shows none") << "zero" << "zero" << "z" << 0 << LevelMissingText() << "rbLevel1";
    QTest::newRow("edit: stored level 0, one chosen") << "zero" << "zero" << "z" << 3 << "" << "";
    // Editing a user into its own name in capitals is not a clash with another user and saves
    // under the new spelling.
    QTest::newRow("edit: own name in capitals") << "nurse" << "NURSE" << "n" << 0 << "" << "";
}

// Save refuses a user without a name, a password or a level, or with the
// name of another user: told, nothing stored, still adding or editing with
// the typing kept.
void TestLogin::userPanelRefusesAnIncompleteUser()
{
    QFETCH(QString, edited);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, level);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // Three users: the administrator to log in with, "nurse" to clash with or edit, and "zero"
    // with a stored level of 0.
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("nurse"), QStringLiteral("n"), 4, QStringLiteral("พยาบาล"));
    f.addUser(QStringLiteral("zero"), QStringLiteral("z"), 0, QStringLiteral("ศูนย์"));
    const QString usersSql = QStringLiteral("select USRNAME, PASSWD, AC1 from market order by USRNAME");
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    // Read after the administrator's login, which stores that clear-text password hashed.
    const QString before = f.rowsText(usersSql);
    ScriptedMessageService msgs;
    if (edited.isEmpty()) {
        pushButton(login, "btnAdd")->click();
        lineEdit(login, "edName")->setText(QStringLiteral("ผู้ใช้ใหม่"));
    } else {
        while (lineEdit(login, "edUserName")->text() != edited) pushButton(login, "btnNext")->click();
        pushButton(login, "btnEdit")->click();
    }
    lineEdit(login, "edUserName")->setText(user);
    lineEdit(login, "edPass1")->setText(password);
    lineEdit(login, "edPass2")->setText(password);
    // Builds the radio button's object name from the level, e.g. 3 gives "rbLevel3".
    if (level > 0) login->findChild<QRadioButton*>(QStringLiteral("rbLevel%1").arg(level))->setChecked(true);
    pushButton(login, "btnSave")->click();

    // Success branch: no message, save disabled again, and the row found under the typed name with
    // its level and password.
    if (message.isEmpty()) {
        QCOMPARE(msgs.texts(), QStringList());
        QVERIFY(!pushButton(login, "btnSave")->isEnabled());
        // Looked up under the name as typed. The "own name in capitals" row therefore finds the
        // row saved as "NURSE" and expects 4, because its level was left as stored.
        QCOMPARE(scalar(f.db(), QStringLiteral("select AC1 from market where USRNAME = :u"), {{"u", user}}).toInt(),
                 level > 0 ? level : 4);
        // A password typed is stored as its hash; none typed keeps the stored one.
        const QString stored =
            scalar(f.db(), QStringLiteral("select PASSWD from market where USRNAME = :u"), {{"u", user}}).toString();
        // Only a typed password is hashed on save; with both fields empty the stored clear text
        // "n" stays unhashed.
        QCOMPARE(IsPasswordHash(stored), !password.isEmpty());
        const QString expected = password.isEmpty() ? QStringLiteral("n") : password;
        QVERIFY(PasswordMatches(stored, expected));
        // A level before of 0 is passed; only passwordOk matters here, confirming the stored value
        // works for a real login.
        QVERIFY(CheckLogin(f.db(), user, expected, 0).passwordOk);
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    // Refusals are information messages, not errors.
    QCOMPARE(msgs.entries.first().kind, ScriptedMessageService::Entry::Information);
    // The whole users table, passwords included, is compared with the snapshot, so a refused save
    // must write nothing at all.
    QCOMPARE(f.rowsText(usersSql), before);
    QVERIFY(pushButton(login, "btnSave")->isEnabled());
    QCOMPARE(lineEdit(login, "edUserName")->text(), user);
    // Focus goes to the field to correct. For a missing level that is the first level radio
    // button, rbLevel1.
    QCOMPARE(login->focusWidget()->objectName(), focus);
}

// No user name logs nobody in, not even a row stored with an empty name
// and password at level 1.
void TestLogin::emptyLoginNeverLogsIn()
{
    // A level-1 row with an empty name and password exists; typing nothing at all must still not
    // find it.
    DataFolderFixture f;
    f.addUser(QString(), QString(), 1, QStringLiteral("ว่าง"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    ScriptedMessageService msgs;
    TypeLogin(login, QString(), QString());
    QCOMPARE(shared().UserLevel, 0);
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QString());
    QVERIFY(!pushButton(login, "btnEnter")->isVisibleTo(login));
    QVERIFY(!login->findChild<QGroupBox*>(QStringLiteral("grpUsers"))->isVisibleTo(login));
    QVERIFY(!w.isEntryEnabled(QStringLiteral("actCustomer")));
    // After the refused empty login the keyboard focus returns to the user name field, and no
    // message is shown.
    QCOMPARE(login->focusWidget(), lineEdit(login, "edUser"));
    QCOMPARE(msgs.texts(), QStringList());
}

// Each trigger of a registered entry opens a new sub-window rather than raising an existing one.
// Entries that open the trade screen set the shared trade mode before opening it.
void TestLogin::menuEntryTwiceOpensTwoWindows()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1);
    MainWindow w;
    w.setAskOnClose(false);
    // The factory replaces the real screen with a plain widget, so only the window-opening path is
    // exercised.
    w.registerScreen(QStringLiteral("actCustomer"), [] { return new QWidget; });
    TypeLogin(OpenLogin(w), QStringLiteral("a"), QStringLiteral("p"));
    // Counted after login, since the login window itself is a sub-window.
    const int before = int(w.area()->subWindowList().size());
    w.entry(QStringLiteral("actCustomer"))->trigger();
    w.entry(QStringLiteral("actCustomer"))->trigger();
    QCOMPARE(int(w.area()->subWindowList().size()), before + 2);

    // The trade screen's mode is set before it opens.
    ScriptedMessageService msgs;
    w.entry(QStringLiteral("actTradeSale"))->trigger();
    // The trade sale entry sets trade mode 1, and the stock-in entry below sets 3, each before its
    // screen opens.
    QCOMPARE(shared().TradeMode, 1);
    w.entry(QStringLiteral("actStockIn"))->trigger();
    QCOMPARE(shared().TradeMode, 3);
}

// CreateFirstAdministrator refuses differing passwords and an empty display name, each time
// filling reason and leaving the table empty. It then succeeds, and the new user logs in at level
// 1 with the name typed in capitals.
void TestLogin::firstAdministrator()
{
    DataFolderFixture f;
    QVERIFY(HasNoUsers(f.db()));
    QString reason;
    QVERIFY(!CreateFirstAdministrator(f.db(), QStringLiteral("ผู้ดูแล"), QStringLiteral("boss"), QStringLiteral("a"),
                                      QStringLiteral("b"), &reason));
    QVERIFY(!reason.isEmpty());
    QVERIFY(!CreateFirstAdministrator(f.db(), QString(), QStringLiteral("boss"), QStringLiteral("a"), QStringLiteral("a"), &reason));
    QVERIFY(HasNoUsers(f.db()));
    QVERIFY(CreateFirstAdministrator(f.db(), QStringLiteral("ผู้ดูแล"), QStringLiteral("boss"), QStringLiteral("a"),
                                     QStringLiteral("a"), &reason));
    // CheckLogin with before 0 reports 1 only if the stored row has level 1 and the password
    // matches.
    QCOMPARE(CheckLogin(f.db(), QStringLiteral("BOSS"), QStringLiteral("a"), 0).level, 1);
}

// A login while another computer holds the file is told as a failure: the
// level, the menu, the greeting and the typing stay as they were (a wrong
// password would log out to level 0).
void TestLogin::unreadableUsersAreNoWrongPassword()
{
    // The fixture holds both an administrator and a second user so a failed login attempt can be
    // made while logged in at level 1.
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("nurse"), QStringLiteral("n"), 4);
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    QCOMPARE(shared().UserLevel, 1);
    // The menu after the level-1 login is kept so the locked attempt can be shown to leave it
    // unchanged.
    const QString menu = enabledEntries(w);
    ScriptedMessageService msgs;
    {
        HeldLock lock(f);
        // Without the lock really held the checks below would test a wrong password instead.
        QVERIFY(lock.isHeld());
        TypeLogin(login, QStringLiteral("nurse"), QStringLiteral("wrong"));
        const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
        QCOMPARE(errors.size(), 1);
        // Only the start is compared; the busy sentence may be followed by more text.
        QVERIFY2(errors.first().startsWith(FailureSentence(FailureKind::Busy)), qPrintable(errors.first()));
        QCOMPARE(msgs.texts().size(), 1);
        QCOMPARE(shared().UserLevel, 1);
        QCOMPARE(enabledEntries(w), menu);
        QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QStringLiteral("Hello ผู้ดูแล"));
        // The typed user name stays in the field, so the same attempt can be repeated once the
        // file is free.
        QCOMPARE(lineEdit(login, "edUser")->text(), QStringLiteral("nurse"));
        QVERIFY(login->findChild<QGroupBox*>(QStringLiteral("grpUsers"))->isVisibleTo(login));
    }
    // Read once the file is free: the wrong password it is.
    pushButton(login, "btnLogin")->click();
    QCOMPARE(shared().UserLevel, 0);
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QString());
    QCOMPARE(msgs.texts().size(), 1);
}

// The user list could not be read when the window opened: told then, and
// read at the administrator's login once the file is free.
void TestLogin::windowOpenedUnderALockWorksOnceItIsGone()
{
    // The lock is taken before the login window opens, so reading the user list fails once on
    // opening and once more on the login attempt.
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("b"), QStringLiteral("q"), 5, QStringLiteral("พนักงาน"));
    MainWindow w;
    w.setAskOnClose(false);
    w.show();
    ScriptedMessageService msgs;
    HeldLock lock(f);
    QVERIFY(lock.isHeld());
    LoginScreen* login = OpenLogin(w);
    // One error from opening the window under the lock.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 1);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 2);
    QCOMPARE(shared().UserLevel, 0);
    // The administrator's panel stays hidden since no login succeeded.
    QVERIFY(!login->findChild<QGroupBox*>(QStringLiteral("grpUsers"))->isVisibleTo(login));
    lock.release();

    pushButton(login, "btnLogin")->click();
    // With the lock released the kept typing logs in at level 1 and the user list is read at that
    // login, shown by the first row and the next one.
    QCOMPARE(shared().UserLevel, 1);
    QCOMPARE(msgs.texts().size(), 2);
    QCOMPARE(lineEdit(login, "edUserName")->text(), QStringLiteral("a"));
    QVERIFY(pushButton(login, "btnEdit")->isEnabled());
    pushButton(login, "btnNext")->click();
    // The second user's display name proves the panel now holds both rows read after the lock
    // went.
    QCOMPARE(lineEdit(login, "edName")->text(), QStringLiteral("พนักงาน"));
}

// Another computer deletes the user being edited: the save is told and
// adds no row; the typing stays.
void TestLogin::editedUserDeletedMeanwhileIsTold()
{
    // The second user's row is deleted with plain SQL after edit mode started, standing in for
    // another computer removing it.
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("b"), QStringLiteral("q"), 5, QStringLiteral("พนักงาน"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    pushButton(login, "btnNext")->click();
    pushButton(login, "btnEdit")->click();
    lineEdit(login, "edName")->setText(QStringLiteral("พนักงานเก่า"));
    FIXTURE_SQL(f, "delete from market where USRNAME = 'b'");
    ScriptedMessageService msgs;
    pushButton(login, "btnSave")->click();
    // The save updates no row and reports the save-failed text instead of inserting the user
    // again.
    QCOMPARE(msgs.texts(), QStringList{SaveFailedText()});
    QVERIFY(pushButton(login, "btnSave")->isEnabled());
    QCOMPARE(lineEdit(login, "edName")->text(), QStringLiteral("พนักงานเก่า"));
    // Only the administrator remains, so the failed edit did not add the deleted user back.
    QCOMPARE(f.rowsText(QStringLiteral("select USRNAME from market")), QStringLiteral("a"));
}

// Three ways the table is not empty or not readable; reason is the expected start of the returned
// explanation. The "user" row's reason is the Thai sentence the function returns for a table that
// already has users.
void TestLogin::firstAdministratorOnlyIntoAnEmptyTable_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a user made meanwhile") << "user" << "มีผู้ใช้งานในระบบแล้ว กรุณา Login ด้วย User Name ที่มีอยู่";
    QTest::newRow("users table unreadable") << "unreadable" << FailureSentence(FailureKind::Other);
    QTest::newRow("file held elsewhere") << "locked" << FailureSentence(FailureKind::Busy);
}

// The first administrator is added only into a table read as empty: not
// beside a user made on another computer, not when the table cannot be read.
void TestLogin::firstAdministratorOnlyIntoAnEmptyTable()
{
    // Sets up one state per row, then asks for a first administrator over a fresh connection to
    // the fixture's location.
    QFETCH(QString, state);
    QFETCH(QString, reason);
    DataFolderFixture f;
    ShortBusyWait quick;
    if (state == QLatin1String("user")) f.addUser(QStringLiteral("first"), QStringLiteral("x"), 1);
    if (state == QLatin1String("unreadable")) FIXTURE_SQL(f, "alter table market rename to market_away");
    // The lock lives in an optional so only the "locked" row holds it.
    std::optional<HeldLock> lock;
    if (state == QLatin1String("locked")) lock.emplace(f);
    const Connection c(f.location());
    QString why;
    QVERIFY(!CreateFirstAdministrator(c, QStringLiteral("ผู้ดูแล"), QStringLiteral("boss"), QStringLiteral("a"),
                                      QStringLiteral("a"), &why));
    QVERIFY2(why.startsWith(reason), qPrintable(why));
    // The lock is dropped and the table renamed back first, so the final count can read the users
    // table.
    lock.reset();
    if (state == QLatin1String("unreadable")) FIXTURE_SQL(f, "alter table market_away rename to market");
    // No row named "boss" exists, so each refusal wrote nothing.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from market where USRNAME = 'boss'")).toInt(), 0);
}

// The keyboard alone: the user name, Enter, the password, Enter (the focus
// is on "Login" then), Enter logs in once; Enter on "เข้าที่ทำงาน", where
// the focus goes next, closes the window.
void TestLogin::enterOnTheFocusedLoginButtonLogsIn()
{
    // Sets up Enter handling on buttons for the application object, so Enter on a focused button
    // presses it here as it does in the program.
    setUpButtonKeys(qApp); // as the application does
    DataFolderFixture f;
    f.addUser(QStringLiteral("somchai"), QStringLiteral("Pass1"), 1, QStringLiteral("สมชาย"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Counts loginApplied so the test can prove a single Enter on the login button logs in exactly
    // once.
    QSignalSpy applied(login, &LoginScreen::loginApplied);

    lineEdit(login, "edUser")->setFocus();
    keyText(lineEdit(login, "edUser"), QStringLiteral("somchai"));
    // pressEnter is compared with the widget expected to hold focus after the key: Enter in the
    // user field moves to the password field.
    QCOMPARE(pressEnter(), lineEdit(login, "edPassword"));
    keyText(lineEdit(login, "edPassword"), QStringLiteral("Pass1"));
    QCOMPARE(pressEnter(), pushButton(login, "btnLogin"));
    // Enter on the focused login button logs in and moves focus on to the enter button.
    QCOMPARE(pressEnter(), pushButton(login, "btnEnter"));
    QCOMPARE(applied.count(), 1);
    QCOMPARE(shared().UserLevel, 1);
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QStringLiteral("Hello สมชาย"));

    // Enter on the enter button closes the login window; QTRY_VERIFY polls because the close is
    // seen only after events run.
    pressEnter();
    QTRY_VERIFY(w.area()->subWindowList().isEmpty());
    // Closing the window keeps the level the login gave.
    QCOMPARE(shared().UserLevel, 1);
}

namespace {

// Reads one user's stored PASSWD with the name bound as a parameter, so a test can check hashing
// row by row.
QString storedPassword(DataFolderFixture& f, const QString& user)
{
    return scalar(f.db(), QStringLiteral("select PASSWD from market where USRNAME = :u"), {{"u", user}}).toString();
}

} // namespace

// A file of an older program holds clear-text passwords: a wrong one is
// refused and changes nothing; the right one logs in (the name in any
// letter case) and is then stored as its hash, in that user's row only;
// from then on the hash is checked, the password still exactly.
void TestLogin::clearTextPasswordOfAnOlderFileIsHashedAtLogin()
{
    // Skipped on the test server because it rebuilds the users table of an embedded file.
    if (OnTestServer()) QSKIP("the users table of an older embedded file");
    DataFolderFixture f;
    // The users table as an older program declared it: the password 16 wide.
    FIXTURE_SQL(f, "drop table market");
    FIXTURE_SQL(f, "create table market (USRNAME VARCHAR(16) DEFAULT '' NOT NULL, PASSWD VARCHAR(16) DEFAULT '',"
                   " NAME VARCHAR(40) DEFAULT '', AC1 SMALLINT DEFAULT 0)");
    f.addUser(QStringLiteral("somchai"), QStringLiteral("Pass1"), 1, QStringLiteral("สมชาย"));
    f.addUser(QStringLiteral("nurse"), QStringLiteral("n"), 4);

    // Wrong letter case and a trailing blank are both refused against clear text: no trimming, no
    // case folding.
    QVERIFY(!CheckLogin(f.db(), QStringLiteral("somchai"), QStringLiteral("pass1"), 0).passwordOk);
    QVERIFY(!CheckLogin(f.db(), QStringLiteral("somchai"), QStringLiteral("Pass1 "), 0).passwordOk);
    // A failed login leaves the clear-text password as it was.
    QCOMPARE(storedPassword(f, QStringLiteral("somchai")), QStringLiteral("Pass1"));

    // The first right login, with the name in mixed case, finds the row and is the step that
    // replaces the clear text by a hash.
    const LoginResult first = CheckLogin(f.db(), QStringLiteral("SomChai"), QStringLiteral("Pass1"), 0);
    QVERIFY(first.found && first.passwordOk);
    QCOMPARE(first.level, 1);
    QCOMPARE(first.name, QStringLiteral("สมชาย"));
    const QString hashed = storedPassword(f, QStringLiteral("somchai"));
    QVERIFY2(IsPasswordHash(hashed), qPrintable(hashed));
    QVERIFY(hashed.size() > 16); // kept whole: the engine does not cut to a declared width
    QVERIFY(!hashed.contains(QStringLiteral("Pass1")));
    // Only the logged-in user's row is hashed; the other user's clear text stays.
    QCOMPARE(storedPassword(f, QStringLiteral("nurse")), QStringLiteral("n"));

    // The stored text is no password now, the password still is.
    QVERIFY(!CheckLogin(f.db(), QStringLiteral("somchai"), hashed, 0).passwordOk);
    // A found name with a wrong password reports level 0, dropping the 3 passed as before.
    const LoginResult wrong = CheckLogin(f.db(), QStringLiteral("somchai"), QStringLiteral("pass1"), 3);
    QVERIFY(wrong.found && !wrong.passwordOk);
    QCOMPARE(wrong.level, 0);
    const LoginResult again = CheckLogin(f.db(), QStringLiteral("SOMCHAI"), QStringLiteral("Pass1"), 0);
    QVERIFY(again.passwordOk);
    QCOMPARE(again.level, 1);
    QCOMPARE(storedPassword(f, QStringLiteral("somchai")), hashed); // hashed once, not at every login
}

// The same through the login window.
void TestLogin::clearTextPasswordIsHashedAtLoginInTheWindow()
{
    // The same as the test above but through the window: both users start with clear-text
    // passwords.
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("b"), QStringLiteral("q"), 5, QStringLiteral("พนักงาน"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    // Wrong case in the password fails, and the stored clear text is not touched by that failure.
    TypeLogin(login, QStringLiteral("B"), QStringLiteral("Q"));
    QCOMPARE(shared().UserLevel, 0);
    QCOMPARE(storedPassword(f, QStringLiteral("b")), QStringLiteral("q"));
    // The right password logs in at level 5 and hashes only this user's password; the
    // administrator's "p" stays clear.
    TypeLogin(login, QStringLiteral("B"), QStringLiteral("q"));
    QCOMPARE(shared().UserLevel, 5);
    QVERIFY(IsPasswordHash(storedPassword(f, QStringLiteral("b"))));
    QCOMPARE(storedPassword(f, QStringLiteral("a")), QStringLiteral("p"));
    // Against the hash the password is still case-sensitive: "Q" fails and "q" logs in again.
    TypeLogin(login, QStringLiteral("b"), QStringLiteral("Q"));
    QCOMPARE(shared().UserLevel, 0);
    TypeLogin(login, QStringLiteral("b"), QStringLiteral("q"));
    QCOMPARE(shared().UserLevel, 5);
}

// Neither a hash nor an older clear-text password is shown, browsing or
// editing; the password fields still take 16 characters.
void TestLogin::userPanelShowsNoPassword()
{
    // Three users: one clear-text, one already hashed, and one more clear-text, so both kinds of
    // stored password are browsed.
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("nurse"), HashPassword(QStringLiteral("n")), 4, QStringLiteral("พยาบาล"));
    f.addUser(QStringLiteral("old"), QStringLiteral("clear"), 5, QStringLiteral("เก่า"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    QCOMPARE(shared().UserLevel, 1);
    // All three password fields take at most 16 characters, even though a stored hash is longer.
    QCOMPARE(lineEdit(login, "edPass1")->maxLength(), 16);
    QCOMPARE(lineEdit(login, "edPass2")->maxLength(), 16);
    QCOMPARE(lineEdit(login, "edPassword")->maxLength(), 16);
    QStringList seen;
    // For each of the three rows both password fields are empty, both while browsing and after
    // switching to edit; cancel then leaves edit mode before moving on.
    for (int i = 0; i < 3; ++i) {
        seen << lineEdit(login, "edUserName")->text();
        QCOMPARE(lineEdit(login, "edPass1")->text(), QString());
        QCOMPARE(lineEdit(login, "edPass2")->text(), QString());
        pushButton(login, "btnEdit")->click();
        QCOMPARE(lineEdit(login, "edPass1")->text(), QString());
        QCOMPARE(lineEdit(login, "edPass2")->text(), QString());
        pushButton(login, "btnCancel")->click();
        pushButton(login, "btnNext")->click();
    }
    // The three user names seen confirm the loop visited every row once.
    QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("nurse"), QStringLiteral("old")}));
}

// An edit with both password fields empty keeps the stored hash; both
// typed store the hash of the new one; one typed is refused as fields
// that differ (no message, nothing stored).
void TestLogin::editKeepsOrReplacesTheStoredHash()
{
    // Starts from a user stored with a hash so that keeping or replacing the hash can be compared
    // directly.
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    f.addUser(QStringLiteral("nurse"), HashPassword(QStringLiteral("n")), 4, QStringLiteral("พยาบาล"));
    const QString hash = storedPassword(f, QStringLiteral("nurse"));
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    ScriptedMessageService msgs;
    pushButton(login, "btnNext")->click();
    QCOMPARE(lineEdit(login, "edUserName")->text(), QStringLiteral("nurse"));

    pushButton(login, "btnEdit")->click();
    lineEdit(login, "edName")->setText(QStringLiteral("พยาบาลเวร"));
    // Only the display name changed and both password fields are empty: saved without a message
    // and with the same hash.
    pushButton(login, "btnSave")->click();
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!pushButton(login, "btnSave")->isEnabled());
    QCOMPARE(scalar(f.db(), QStringLiteral("select NAME from market where USRNAME='nurse'")).toString(),
             QStringLiteral("พยาบาลเวร"));
    QCOMPARE(storedPassword(f, QStringLiteral("nurse")), hash);
    QVERIFY(CheckLogin(f.db(), QStringLiteral("nurse"), QStringLiteral("n"), 0).passwordOk);

    pushButton(login, "btnEdit")->click();
    // One password field filled and the other empty counts as differing fields.
    lineEdit(login, "edPass2")->setText(QStringLiteral("new"));
    pushButton(login, "btnSave")->click();
    QCOMPARE(msgs.texts(), QStringList());
    // The refusal keeps edit mode, puts focus on the first password field, shows no message and
    // stores nothing.
    QVERIFY(pushButton(login, "btnSave")->isEnabled());
    QCOMPARE(login->focusWidget(), lineEdit(login, "edPass1"));
    QCOMPARE(storedPassword(f, QStringLiteral("nurse")), hash);

    lineEdit(login, "edPass1")->setText(QStringLiteral("new"));
    // Both fields now hold "new": saved, with a fresh hash that differs from the old one and does
    // not contain the text.
    pushButton(login, "btnSave")->click();
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!pushButton(login, "btnSave")->isEnabled());
    const QString replaced = storedPassword(f, QStringLiteral("nurse"));
    QVERIFY(IsPasswordHash(replaced) && replaced != hash);
    QVERIFY(!replaced.contains(QStringLiteral("new")));
    // The new password works with the name in any case, the old one no longer works, and the
    // password's own case still matters.
    QVERIFY(CheckLogin(f.db(), QStringLiteral("NURSE"), QStringLiteral("new"), 0).passwordOk);
    QVERIFY(!CheckLogin(f.db(), QStringLiteral("nurse"), QStringLiteral("n"), 0).passwordOk);
    QVERIFY(!CheckLogin(f.db(), QStringLiteral("nurse"), QStringLiteral("New"), 0).passwordOk);
}

// The first administrator's password is stored hashed. Login matches the password case-sensitively
// and the name in any case. The successful login leaves the stored hash unchanged.
void TestLogin::firstAdministratorIsStoredHashed()
{
    DataFolderFixture f;
    QString reason;
    QVERIFY(CreateFirstAdministrator(f.db(), QStringLiteral("ผู้ดูแล"), QStringLiteral("boss"), QStringLiteral("Secret9"),
                                     QStringLiteral("Secret9"), &reason));
    const QString stored = storedPassword(f, QStringLiteral("boss"));
    QVERIFY2(IsPasswordHash(stored), qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("Secret9")));
    QVERIFY(!CheckLogin(f.db(), QStringLiteral("boss"), QStringLiteral("secret9"), 0).passwordOk);
    QCOMPARE(CheckLogin(f.db(), QStringLiteral("Boss"), QStringLiteral("Secret9"), 0).level, 1);
    QCOMPARE(storedPassword(f, QStringLiteral("boss")), stored);
}

void TestLogin::startUnderALockIsToldAndReadAtLogin()
{
    // Another computer holds the file while this one starts: one Thai
    // sentence, without the engine's English; the business details the
    // printouts carry are read at the first login once the file answers.
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    // The business name is set in the system table so the later login has a value to read back.
    DataFolderFixture f;
    f.addUser(QStringLiteral("a"), QStringLiteral("p"), 1);
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกหมอดี'");
    // Cleared first, so the final name check can only pass if the login really read it.
    shared().Business = BusinessDetails();
    std::optional<Refusal> refused;
    {
        ShortBusyWait shortWait;
        HeldLock lock(f);
        QVERIFY(lock.isHeld());
        // LoadStartup reports failure under the lock; its refusal is kept in a variable that
        // outlives the lock's scope.
        const AttemptStatus started = LoadStartup(f.workingFolder());
        QVERIFY(!started);
        refused = started.refusal();
    }
    // The refusal text is exactly the busy sentence, with nothing after it.
    QCOMPARE(RefusalMessage(*refused), FailureSentence(FailureKind::Busy));
    QVERIFY(refused->failure && refused->failure->kind == FailureKind::Busy);
    // Startup read nothing: the flag is false and the name still empty until the file answers.
    QVERIFY(!shared().BusinessRead);
    QCOMPARE(shared().Business.name, QString());
    ScriptedMessageService msgs;
    MainWindow w;
    w.setAskOnClose(false);
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("a"), QStringLiteral("p"));
    QCOMPARE(shared().UserLevel, 1);
    // The first login after the lock reads the business details that startup could not.
    QVERIFY(shared().BusinessRead);
    QCOMPARE(shared().Business.name, QStringLiteral("คลินิกหมอดี"));
}

// The demo clinic's users are stored hashed from the start, each with its
// own salt, and log in with the password the README gives.
void TestLogin::demoUsersAreStoredHashedAndLogIn()
{
    // Skipped on the test server because the demo data is written as an embedded file.
    if (OnTestServer()) QSKIP("the demo data is an embedded file");
    QTemporaryDir dir;
    // Small options keep the generated demo data quick to build; only its users matter here.
    DemoOptions o;
    o.months = 1;
    o.visitsPerDay = 2;
    o.items = 30;
    o.patients = 10;
    QString error;
    QVERIFY2(GenerateDemoData(dir.filePath(QStringLiteral("demo")), o, &error), qPrintable(error));
    const Connection c(dir.filePath(QStringLiteral("demo/dat_clinic.abs")));
    QStringList hashes;
    // Three demo users and the levels each must log in at.
    for (const auto& [user, level] : {std::pair{"admin", 1}, std::pair{"head", 2}, std::pair{"counter", 5}}) {
        const QString name = QString::fromLatin1(user);
        const QString stored =
            FetchValue(c, QStringLiteral("select PASSWD from market where USRNAME = :u"), {{"u", name}})->value_or(QVariant()).toString();
        QVERIFY2(IsPasswordHash(stored), qPrintable(name + QLatin1Char(' ') + stored));
        QVERIFY(!stored.contains(QStringLiteral("1234")));
        hashes << stored;
        // A wrong password finds the user but fails the check.
        const LoginResult wrong = CheckLogin(c, name, QStringLiteral("12345"), 0);
        QVERIFY(wrong.found && !wrong.passwordOk);
        // DemoAdminPassword is the password every one of the three users is checked against here.
        const LoginResult r = CheckLogin(c, name, QString::fromLatin1(DemoAdminPassword), 0);
        QVERIFY2(r.found && r.passwordOk, user);
        QCOMPARE(r.level, level);
        // Logging in leaves the hash as it was.
        QCOMPARE(FetchValue(c, QStringLiteral("select PASSWD from market where USRNAME = :u"), {{"u", name}})->value_or(QVariant()).toString(),
                 stored);
    }
    // After duplicates are removed three hashes remain, so no two users share a stored hash.
    hashes.removeDuplicates();
    QCOMPARE(hashes.size(), 3);
}

namespace {

// A fixed UTC instant that every clock in the waits below is set from.
const QDateTime Noon(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);

// The clock of the waits stands where a test puts it.
class StoppedClock {
public:
    // Installs a login clock that returns now, and the destructor installs an empty one again. The
    // lambda captures this, so the object must outlive every login made under it, as the locals
    // below do.
    StoppedClock() { SetLoginClock([this] { return now; }); }
    ~StoppedClock() { SetLoginClock({}); }
    QDateTime now = Noon;
};

// Counts login-failed audit rows whose row key is the name exactly as typed, so "Nurse" and
// "nurse" are counted apart here.
int loginFailuresRecorded(const DataFolderFixture& f, const QString& typed)
{
    return f.rowsText(QStringLiteral("select count(*) from audit_trail where KIND = 'login-failed' and ROW_KEY = '%1'").arg(typed))
        .toInt();
}

} // namespace

// wait is 0 below five failures, then 1 second doubling per failure up to a 60-second cap: five
// give 1, seven give 4, ten give 32. left is the remaining part rounded up. Ten failures with 2000
// ms gone leave 30; forty with 59001 ms gone leave 0.999, so 1.
void TestLogin::waitAfterFailures_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("msPassed"); // since the last failure; negative: stamped by a clock ahead
    QTest::addColumn<int>("wait");     // LoginWaitSeconds
    QTest::addColumn<int>("left");     // LoginSecondsLeft

    QTest::newRow("none") << 0 << 0 << 0 << 0;
    QTest::newRow("four") << 4 << 0 << 0 << 0;
    QTest::newRow("fifth") << 5 << 0 << 1 << 1;
    QTest::newRow("fifth, part of its second gone") << 5 << 400 << 1 << 1;
    QTest::newRow("fifth, its second gone") << 5 << 1000 << 1 << 0;
    QTest::newRow("sixth doubles") << 6 << 1500 << 2 << 1;
    QTest::newRow("seventh") << 7 << 0 << 4 << 4;
    QTest::newRow("tenth") << 10 << 2000 << 32 << 30;
    QTest::newRow("eleventh reaches the longest") << 11 << 0 << 60 << 60;
    // The cap holds: forty failures wait 60 seconds, not more.
    QTest::newRow("never longer") << 40 << 59001 << 60 << 1;
    QTest::newRow("a huge count") << 100000 << 0 << 60 << 60;
    // A last failure stamped 300 seconds in the future gives the full 8-second wait for eight
    // failures, not 308.
    QTest::newRow("last failure stamped ahead of this clock") << 8 << -300000 << 8 << 8;
}

// Checks the wait for a count on its own, then the seconds left when the last failure stands at
// Noon and the clock stands msPassed later.
void TestLogin::waitAfterFailures()
{
    QFETCH(int, failures);
    QFETCH(int, msPassed);
    QFETCH(int, wait);
    QFETCH(int, left);
    QCOMPARE(LoginWaitSeconds(failures), wait);
    LoginAttempts a;
    a.failures = failures;
    a.last = Noon;
    QCOMPARE(LoginSecondsLeft(a, Noon.addMSecs(msPassed)), left);
}

// Five failures of a name make its next try wait, without a look at the
// password; a name that exists and one that does not are counted alike,
// each by itself, letter case aside; a success forgets the count. The
// fifth failure and the later ones are in the audit trail.
void TestLogin::failuresInARowMakeTheNameWait()
{
    // A stopped clock lets each step set the time exactly. Every try passes 3 as the level before,
    // so a refused try can be seen keeping it.
    DataFolderFixture f;
    f.addUser(QStringLiteral("nurse"), QStringLiteral("n"), 4);
    StoppedClock clock;
    // A database failure aborts the whole run, so every later check sees a real login result.
    const auto tryLogin = [&](const QString& user, const QString& password) {
        const DbResult<LoginResult> r = LogIn(f.db(), user, password, 3);
        if (!r) qFatal("login failed: %s", qPrintable(r.failure().text));
        return *r;
    };
    for (const QString& name : {QStringLiteral("nurse"), QStringLiteral("ghost")}) {
        for (int i = 1; i <= 4; ++i) {
            // Another letter case and blanks around count under the same name.
            const LoginResult r = tryLogin(i % 2 ? name : QLatin1Char(' ') + name.toUpper(), QStringLiteral("wrong"));
            QVERIFY(!r.passwordOk);
            QCOMPARE(r.waitSeconds, 0);
        }
        // Four failures write no audit row.
        QCOMPARE(loginFailuresRecorded(f, name), 0);
        // The fifth failure itself still reports no wait; the wait it sets applies to the next
        // try.
        QCOMPARE(tryLogin(name, QStringLiteral("wrong")).waitSeconds, 0);
        QCOMPARE(loginFailuresRecorded(f, name), 1);
        // The audit row of the fifth failure records the count as JSON.
        QCOMPARE(f.rowsText(QStringLiteral("select NEW_VALUES from audit_trail where KIND = 'login-failed' and ROW_KEY = '%1'").arg(name)),
                 QStringLiteral("{\"failures\":5}"));
    }
    // The two names are counted apart, and the same.
    QCOMPARE(f.rowsText(QStringLiteral("select USRNAME, FAILURES from login_attempt order by USRNAME")),
             QStringLiteral("ghost 5,nurse 5"));

    // Too soon: refused at once, the right password too, the level as it was.
    clock.now = Noon.addMSecs(999);
    LoginResult r = tryLogin(QStringLiteral("nurse"), QStringLiteral("n"));
    QCOMPARE(r.waitSeconds, 1);
    QVERIFY(!r.passwordOk);
    QCOMPARE(r.level, 3);
    QCOMPARE(f.rowsText(QStringLiteral("select FAILURES from login_attempt where USRNAME = 'nurse'")), QStringLiteral("5"));

    // Once the wait is over a wrong password counts again, and waits longer.
    clock.now = Noon.addSecs(1);
    QVERIFY(!tryLogin(QStringLiteral("Nurse"), QStringLiteral("N")).passwordOk);
    QCOMPARE(loginFailuresRecorded(f, QStringLiteral("Nurse")), 1);
    // The sixth failure waits 2 seconds; 1 second has passed since it, so 1 is left and the right
    // password is refused again.
    clock.now = Noon.addSecs(2);
    QCOMPARE(tryLogin(QStringLiteral("nurse"), QStringLiteral("n")).waitSeconds, 1);
    // Two seconds after the sixth failure the right password logs in at the stored level 4.
    clock.now = Noon.addSecs(3);
    r = tryLogin(QStringLiteral("nurse"), QStringLiteral("n"));
    QVERIFY(r.passwordOk);
    QCOMPARE(r.level, 4);
    // Forgotten: the next failure is a first one again.
    QCOMPARE(f.rowsText(QStringLiteral("select count(*) from login_attempt where USRNAME = 'nurse'")), QStringLiteral("0"));
    QVERIFY(!tryLogin(QStringLiteral("nurse"), QStringLiteral("x")).passwordOk);
    QCOMPARE(tryLogin(QStringLiteral("nurse"), QStringLiteral("n")).waitSeconds, 0);
    // The unknown name still waits: its count is its own.
    QCOMPARE(tryLogin(QStringLiteral("ghost"), QStringLiteral("x")).waitSeconds, 0); // its second is over
    QCOMPARE(tryLogin(QStringLiteral("ghost"), QStringLiteral("x")).waitSeconds, 2);
}

// The window tells how long to wait and keeps the level and the menu as
// they were; the password is typed again.
void TestLogin::windowRefusesATryMadeTooSoon()
{
    // The login window shows the wait and logs nobody in. The level, menu and greeting stay as
    // they were, the password is cleared and the user name is kept.
    DataFolderFixture f;
    f.addUser(QStringLiteral("somchai"), QStringLiteral("Pass1"), 1, QStringLiteral("สมชาย"));
    StoppedClock clock;
    // Seven failures wait 4 seconds; with the last one stamped 1 second before Noon, 3 seconds are
    // left when the clock reads Noon.
    FIXTURE_SQL(f, "insert into login_attempt (USRNAME, FAILURES, LAST_AT) values ('somchai', 7, :t)",
                {"t", Noon.addSecs(-1).toString(Qt::ISODateWithMs)});
    ScriptedMessageService msgs;
    MainWindow w;
    LoginScreen* login = OpenLogin(w);
    QSignalSpy applied(login, &LoginScreen::loginApplied);
    const QString before = enabledEntries(w);
    TypeLogin(login, QStringLiteral("SomChai"), QStringLiteral("Pass1"));
    QCOMPARE(msgs.texts(), QStringList{LoginWaitText(3)});
    // The wait text for 3 seconds is compared with the Thai sentence word for word.
    QCOMPARE(msgs.texts().first(), QStringLiteral("ใส่ชื่อผู้ใช้หรือรหัสผ่านผิดหลายครั้งติดกัน กรุณารอ 3 วินาที แล้วลองใหม่"));
    QCOMPARE(applied.count(), 0);
    QCOMPARE(shared().UserLevel, 0);
    QCOMPARE(enabledEntries(w), before);
    QVERIFY(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text().isEmpty());
    QVERIFY(lineEdit(login, "edPassword")->text().isEmpty());
    // The user name stays as typed, in its mixed case.
    QCOMPARE(lineEdit(login, "edUser")->text(), QStringLiteral("SomChai"));

    // After the wait the same typing logs in.
    msgs.entries.clear();
    // Four seconds after the last failure the 4-second wait is over, so the same typing logs in
    // and greets.
    clock.now = Noon.addSecs(3);
    TypeLogin(login, QStringLiteral("SomChai"), QStringLiteral("Pass1"));
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(shared().UserLevel, 1);
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QStringLiteral("Hello สมชาย"));
}

// What a headless command asks of a level is what the menu shows after a
// login at that level: each entry and every menu it lies in enabled.
void TestLogin::entriesOpenAsTheMenuDoes()
{
    // Each act entry's menu must be the one MenuOf reports. Then for every level from 0 to 5,
    // EntryOpensAt must agree with the window: the entry and every menu above it enabled.
    MainWindow w;
    QStringList entries;
    for (QAction* a : w.findChildren<QAction*>()) {
        const QString name = a->objectName();
        if (!name.startsWith(QLatin1String("act"))) continue;
        entries << name;
        const QList<QObject*> holders = a->associatedObjects();
        QString menu;
        // An action may belong to more than one object; the last QMenu among them is taken as its
        // menu.
        for (QObject* o : holders)
            if (qobject_cast<QMenu*>(o)) menu = o->objectName();
        QCOMPARE(MenuOf(name), menu);
    }
    // Guards against an empty or unexpected set of entries.
    QVERIFY(entries.contains(QStringLiteral("actIncome")));
    for (int level = 0; level <= 5; ++level) {
        // StartedUp is applied before each level because a login alone does not take back entries
        // an earlier level enabled.
        w.applyMenuState(MenuState::StartedUp);
        w.applyMenuState(MenuState::LoggedIn, level);
        for (const QString& e : entries) {
            // A hidden entry no state touches is never chosen at all.
            if (!w.entry(e)->isVisible() && !w.entry(e)->property("entryEnabled").isValid()) continue;
            bool open = w.isEntryEnabled(e);
            // Climbs from the entry's menu through each enclosing menu until MenuOf returns empty.
            // Each step reads the enabled state as an entry where one exists, else from the QMenu
            // itself. A disabled menu anywhere up the chain makes the entry closed even if the
            // entry itself is enabled.
            for (QString m = MenuOf(e); !m.isEmpty(); m = MenuOf(m))
                open = open && (w.entry(m) ? w.isEntryEnabled(m) : w.menu(m)->isEnabled());
            QVERIFY2(EntryOpensAt(e, level) == open, qPrintable(QStringLiteral("%1 at level %2").arg(e).arg(level)));
        }
    }
}

// QTEST_MAIN builds an application object, which these widget tests need.
QTEST_MAIN(TestLogin)
#include "test_login.moc"
