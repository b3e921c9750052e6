// On a server every user is a role of the server: its password is checked
// by the server, and what its level may read and write is the server's
// grant, refused by the server itself whatever the program does.

#include "app/login.h"
#include "app/mainwindow.h"
#include "app/migrate.h"
#include "app/passwords.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/database.h"
#include "data/serverroles.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/framedriver.h"
#include "support/widgetdriver.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QtTest>

namespace {

#define SKIP_WITHOUT_SERVER()                                                                     \
    do {                                                                                          \
        if (!OnTestServer()) QSKIP("the users are roles of a server: run with the test server"); \
    } while (0)

// The fixture's database as a user of the program, logged in with a password.
Connection asUser(const DataFolderFixture& f, const QString& user, const QString& password)
{
    DatabaseLocation l = f.location();
    l.user = UserRoleName(l.database, user);
    l.password = password;
    return Connection(l);
}

// Adds a user of the program: the row and the role, as the panel does.
void addServerUser(DataFolderFixture& f, const QString& user, const QString& password, int level)
{
    f.addUser(user, HashPassword(password), level, QStringLiteral("คุณ ") + user);
    const DbStatus saved = SaveUserRole(f.db(), QString(), user, password, level);
    if (!saved) qFatal("cannot add the role of %s: %s", qPrintable(user), qPrintable(saved.failure().text));
}

// The roles of the fixture's database that a role is a member of, by their
// last part ("level5", "user").
QStringList groupsOf(const DataFolderFixture& f, const QString& user)
{
    const QString prefix = RolePrefix(f.location().database);
    const DbResult<QList<QVariantList>> rows = FetchValueRows(
        f.db(),
        QStringLiteral("select substr(g.rolname, length(:pprefix) + 1) from pg_auth_members m join pg_roles g on g.oid = m.roleid"
                       " join pg_roles u on u.oid = m.member where u.rolname = :prole order by 1"),
        {{"pprefix", prefix}, {"prole", UserRoleName(f.location().database, user)}});
    if (!rows) qFatal("%s", qPrintable(rows.failure().text));
    QStringList groups;
    for (const QVariantList& r : *rows) groups << r.value(0).toString();
    return groups;
}

bool roleExists(const DataFolderFixture& f, const QString& role)
{
    return scalar(f.db(), QStringLiteral("select count(*) from pg_roles where rolname = '%1'").arg(role)).toInt() == 1;
}


} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roleNames_data();
    void roleNames();
    void grantsOfEachLevel_data();
    void grantsOfEachLevel();
    void loginIsTheServersCheck();
    void firstLoginSetsANewPassword();
    void userPanelMakesChangesAndDropsRoles();
    void migrateMakesTheRoles();
    void startWithoutTheOwnersPassword();
};

// One rule makes a role of a user name: the name in lower case after the
// database's prefix, a hash where the server would cut it.
void TestServerRoles::roleNames_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("sameAs");
    QTest::addColumn<bool>("hashed");
    QTest::newRow("letter case") << QStringLiteral("Somchai") << QStringLiteral("somchai") << false;
    QTest::newRow("thai") << QStringLiteral("สมชาย") << QStringLiteral("สมชาย") << false;
    QTest::newRow("long thai") << QStringLiteral("นางสาวสมหญิงใจดีมาก") << QStringLiteral("นางสาวสมหญิงใจดีมาก") << true;
}

void TestServerRoles::roleNames()
{
    QFETCH(QString, user);
    QFETCH(QString, sameAs);
    QFETCH(bool, hashed);
    const QString role = UserRoleName(QStringLiteral("clinic"), user);
    QCOMPARE(role, UserRoleName(QStringLiteral("clinic"), sameAs));
    QVERIFY(role.toUtf8().size() <= 63);
    QVERIFY(IsUserRoleName(QStringLiteral("clinic"), role));
    QCOMPARE(role.contains(user.toLower()), !hashed);
    // Another clinic's database on the same server has other roles.
    QVERIFY(role != UserRoleName(QStringLiteral("clinic2"), user));
    QVERIFY(!IsUserRoleName(QStringLiteral("clinic2"), role));
    QVERIFY(!IsUserRoleName(QStringLiteral("clinic"), LevelRoleName(QStringLiteral("clinic"), 1)));
}

void TestServerRoles::grantsOfEachLevel_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    const QString price = QStringLiteral("update product set PRO_SPRICE = 99 where PRO_NO = 'P1'");
    const QString deleteVisit = QStringLiteral("delete from service where SERV_NO = 'SV011000001'");
    const QString newVisit = QStringLiteral("insert into service (SERV_NO, CUST_NO) values ('SV011000002', '000001')");
    const QString visitTotals = QStringLiteral("update service set TOTAL = 10 where SERV_NO = 'SV011000001'");
    const QString passwords = QStringLiteral("select PASSWD from market");
    const QString names = QStringLiteral("select USRNAME, NAME, AC1 from market");
    const QString settings = QStringLiteral("update quorvexsys set OF_NAME = 'x'");
    const QString newUser = QStringLiteral("insert into market (USRNAME, AC1) values ('z', 5)");
    const QString deleteGoods = QStringLiteral("delete from order0 where INV_NO = 'RV011000001'");
    const QString goodsLine = QStringLiteral("insert into order1 (INV_NO, PRO_NO) values ('RV011000001', 'P1')");
    const QString readTrail = QStringLiteral("select count(*) from audit_trail");
    const QString addTrail = QStringLiteral("insert into audit_trail (KIND, TBL) values ('open', 'customer')");
    const QString changeTrail = QStringLiteral("update audit_trail set KIND = 'x'");
    const QString deleteTrail = QStringLiteral("delete from audit_trail");
    const QString newPatient = QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values ('000002', 'ข')");
    struct Case {
        const char* name;
        int level;
        QString sql;
        bool allowed;
    };
    const Case cases[] = {
        {"5 updates a price", 5, price, false},
        {"4 updates a price", 4, price, false},
        {"3 updates a price", 3, price, true},
        {"5 deletes a visit", 5, deleteVisit, false},
        {"3 deletes a visit", 3, deleteVisit, true},
        {"5 adds a visit", 5, newVisit, true},
        {"5 writes a visit's totals", 5, visitTotals, true},
        {"4 adds a visit", 4, newVisit, false},
        {"5 adds a patient", 5, newPatient, true},
        {"5 reads passwords", 5, passwords, false},
        {"2 reads passwords", 2, passwords, false},
        {"1 reads passwords", 1, passwords, true},
        {"5 reads the users' names", 5, names, true},
        {"2 adds a user", 2, newUser, false},
        {"1 adds a user", 1, newUser, true},
        {"2 changes the settings", 2, settings, false},
        {"1 changes the settings", 1, settings, true},
        {"4 adds a goods line", 4, goodsLine, true},
        {"5 adds a goods line", 5, goodsLine, false},
        {"4 deletes goods received", 4, deleteGoods, false},
        {"3 deletes goods received", 3, deleteGoods, true},
        {"5 adds to the audit trail", 5, addTrail, true},
        {"5 reads the audit trail", 5, readTrail, false},
        {"1 reads the audit trail", 1, readTrail, true},
        {"1 changes the audit trail", 1, changeTrail, false},
        {"1 deletes from the audit trail", 1, deleteTrail, false},
    };
    for (const Case& c : cases) QTest::newRow(c.name) << c.level << c.sql << c.allowed;
}

// Each statement runs as a user of the level in a transaction that is
// rolled back; the server either runs it or refuses it for want of the
// right (SQLSTATE 42501), never for another reason.
void TestServerRoles::grantsOfEachLevel()
{
    SKIP_WITHOUT_SERVER();
    QFETCH(int, level);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    DataFolderFixture f;
    QCOMPARE(InstallServerRoles(f.db()).ok(), true);
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_SPRICE) values ('P1', 'ยา', 10)");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'ก')");
    FIXTURE_SQL(f, "insert into service (SERV_NO, CUST_NO) values ('SV011000001', '000001')");
    FIXTURE_SQL(f, "insert into order0 (INV_NO) values ('RV011000001')");
    FIXTURE_SQL(f, "insert into audit_trail (KIND, TBL) values ('open', 'customer')");
    addServerUser(f, QStringLiteral("staff"), QStringLiteral("pw"), level);
    const Connection c = asUser(f, QStringLiteral("staff"), QStringLiteral("pw"));
    QVERIFY2(c.isOpen(), qPrintable(c.lastError()));
    QSqlQuery q(c.db());
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    const bool ran = q.exec(sql);
    const QString code = q.lastError().nativeErrorCode();
    const QString error = q.lastError().text();
    QSqlQuery(c.db()).exec(QStringLiteral("ROLLBACK"));
    if (allowed) QVERIFY2(ran, qPrintable(error));
    else QVERIFY2(!ran && code == QLatin1String("42501"), qPrintable(code + QLatin1Char(' ') + error));
    QCOMPARE(scalar(f.db(), QStringLiteral("select PRO_SPRICE from product")).toDouble(), 10.0);
}

// The login window's check is the server's: a wrong password is refused
// by it; the right one logs in, and every connection opened afterwards is
// the user's own, until the logout.
void TestServerRoles::loginIsTheServersCheck()
{
    SKIP_WITHOUT_SERVER();
    DataFolderFixture f;
    QVERIFY(InstallServerRoles(f.db()).ok());
    addServerUser(f, QStringLiteral("Nurse"), QStringLiteral("Secret5"), 5);
    // The row's hash says otherwise: the server's password is the one that counts.
    FIXTURE_SQL(f, "update market set PASSWD = :p", {"p", HashPassword(QStringLiteral("other"))});
    MainWindow w;
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("nurse"), QStringLiteral("other"));
    QCOMPARE(shared().UserLevel, 0);
    QVERIFY(!HasServerLogin());
    TypeLogin(login, QStringLiteral("nurse"), QStringLiteral("secret5"));
    QCOMPARE(shared().UserLevel, 0);
    TypeLogin(login, QStringLiteral("nobody"), QStringLiteral("Secret5"));
    QCOMPARE(shared().UserLevel, 0);
    TypeLogin(login, QStringLiteral("NURSE"), QStringLiteral("Secret5"));
    QCOMPARE(shared().UserLevel, 5);
    QCOMPARE(login->findChild<QLabel*>(QStringLiteral("lblGreeting"))->text(), QStringLiteral("Hello คุณ Nurse"));
    {
        const Connection later;
        QCOMPARE(scalar(later, QStringLiteral("select current_user")).toString(),
                 UserRoleName(f.location().database, QStringLiteral("nurse")));
        // And its level's rights only.
        QVERIFY(!Execute(later, QStringLiteral("update product set PRO_SPRICE = 1")));
    }
    pushButton(login, "btnLogout")->click();
    QVERIFY(!HasServerLogin());
    QCOMPARE(CurrentDatabase().user, f.location().user);
}

// A user made by the migration logs in once with the password given out,
// is asked for a new one, and from then on logs in with it only.
void TestServerRoles::firstLoginSetsANewPassword()
{
    SKIP_WITHOUT_SERVER();
    DataFolderFixture f;
    QVERIFY(InstallServerRoles(f.db()).ok());
    f.addUser(QStringLiteral("doc"), HashPassword(QStringLiteral("old")), 2, QStringLiteral("หมอ"));
    QVERIFY(SaveUserRole(f.db(), QString(), QStringLiteral("doc"), QStringLiteral("once"), 2, true).ok());
    MainWindow w;
    LoginScreen* login = OpenLogin(w);
    ScriptedMessageService msgs;
    TypeLogin(login, QStringLiteral("doc"), QStringLiteral("once"));
    QCOMPARE(msgs.texts(), QStringList{NewPasswordNeededText()});
    QCOMPARE(shared().UserLevel, 0);
    QVERIFY(login->findChild<QWidget*>(QStringLiteral("boxNewPassword"))->isVisible());
    lineEdit(login, "edNewPass1")->setText(QStringLiteral("mine"));
    lineEdit(login, "edNewPass2")->setText(QStringLiteral("mind"));
    pushButton(login, "btnLogin")->click();
    QCOMPARE(msgs.texts().last(), NewPasswordsDifferText());
    QCOMPARE(shared().UserLevel, 0);
    lineEdit(login, "edNewPass2")->setText(QStringLiteral("mine"));
    pushButton(login, "btnLogin")->click();
    QCOMPARE(shared().UserLevel, 2);
    QVERIFY(!login->findChild<QWidget*>(QStringLiteral("boxNewPassword"))->isVisible());
    {
        const Connection later;
        QVERIFY2(later.isOpen(), qPrintable(later.lastError())); // with the new password
        QCOMPARE(MustSetNewPassword(later).value(), false);
    }
    QVERIFY(!asUser(f, QStringLiteral("doc"), QStringLiteral("once")).isOpen());
    QVERIFY(asUser(f, QStringLiteral("doc"), QStringLiteral("mine")).isOpen());
}

// The administrator's panel makes the role of a new user, changes its
// level and password, keeps it through a new name, and drops the role of
// a user that is no longer in the table.
void TestServerRoles::userPanelMakesChangesAndDropsRoles()
{
    SKIP_WITHOUT_SERVER();
    DataFolderFixture f;
    QVERIFY(InstallServerRoles(f.db()).ok());
    addServerUser(f, QStringLiteral("boss"), QStringLiteral("b1"), 1);
    addServerUser(f, QStringLiteral("gone"), QStringLiteral("g1"), 3);
    MainWindow w;
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("boss"), QStringLiteral("b1"));
    QCOMPARE(shared().UserLevel, 1);
    // Another computer's owner took a user out of the table.
    FIXTURE_SQL(f, "delete from market where USRNAME = 'gone'");
    const auto edit = [&](const char* name) { return lineEdit(login, name); };
    ScriptedMessageService msgs;
    pushButton(login, "btnAdd")->click();
    edit("edName")->setText(QStringLiteral("พนักงาน"));
    edit("edUserName")->setText(QStringLiteral("Nid"));
    edit("edPass1")->setText(QStringLiteral("n1"));
    edit("edPass2")->setText(QStringLiteral("n1"));
    login->findChild<QRadioButton*>(QStringLiteral("rbLevel5"))->setChecked(true);
    pushButton(login, "btnSave")->click();
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(groupsOf(f, QStringLiteral("nid")), (QStringList{QStringLiteral("level5"), QStringLiteral("user")}));
    QVERIFY(asUser(f, QStringLiteral("nid"), QStringLiteral("n1")).isOpen());
    QVERIFY(!roleExists(f, UserRoleName(f.location().database, QStringLiteral("gone"))));
    QVERIFY(roleExists(f, UserRoleName(f.location().database, QStringLiteral("boss"))));

    // Level 2 and a new password.
    pushButton(login, "btnEdit")->click();
    edit("edPass1")->setText(QStringLiteral("n2"));
    edit("edPass2")->setText(QStringLiteral("n2"));
    login->findChild<QRadioButton*>(QStringLiteral("rbLevel2"))->setChecked(true);
    pushButton(login, "btnSave")->click();
    QCOMPARE(groupsOf(f, QStringLiteral("nid")), (QStringList{QStringLiteral("level2"), QStringLiteral("user")}));
    QVERIFY(!asUser(f, QStringLiteral("nid"), QStringLiteral("n1")).isOpen());
    QVERIFY(asUser(f, QStringLiteral("nid"), QStringLiteral("n2")).isOpen());

    // A new name, the password kept.
    pushButton(login, "btnEdit")->click();
    edit("edUserName")->setText(QStringLiteral("noi"));
    pushButton(login, "btnSave")->click();
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!roleExists(f, UserRoleName(f.location().database, QStringLiteral("nid"))));
    QVERIFY(asUser(f, QStringLiteral("noi"), QStringLiteral("n2")).isOpen());

    // A level-2 user cannot make roles, not even through the functions.
    const Connection two = asUser(f, QStringLiteral("noi"), QStringLiteral("n2"));
    QVERIFY(!SaveUserRole(two, QString(), QStringLiteral("intruder"), QStringLiteral("x"), 1));
    QVERIFY(!roleExists(f, UserRoleName(f.location().database, QStringLiteral("intruder"))));
    // Nor level 1 a role outside the clinic's users.
    const Connection one = asUser(f, QStringLiteral("boss"), QStringLiteral("b1"));
    QVERIFY(!Execute(one, QStringLiteral("select velinka_drop_user_role(:r)"), {{"r", LevelRoleName(f.location().database, 1)}}));
    QVERIFY(!Execute(one, QStringLiteral("select velinka_save_user_role('', 'postgres', '', 1, false)")));
}

// The migration to a server makes the level roles and a role for each user
// it copies, with a password for one login that it tells.
void TestServerRoles::migrateMakesTheRoles()
{
    SKIP_WITHOUT_SERVER();
    DataFolderFixture f;
    const Connection file(f.databaseFile());
    QVERIFY(CreateOrUpgradeDatabase(file));
    QVERIFY(execSql(file, QStringLiteral("insert into market (USRNAME, PASSWD, NAME, AC1) values ('Admin', 'x', 'ก', 1), ('counter', 'y', 'ข', 5)")));
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(RunMigrateCommand({QStringLiteral("--to-server")}, o, e), 0);
    o.flush();
    e.flush();
    QCOMPARE(ServerRolesInstalled(f.db()).value(), true);
    QCOMPARE(groupsOf(f, QStringLiteral("counter")),
             (QStringList{QStringLiteral("level5"), QStringLiteral("newpass"), QStringLiteral("user")}));
    QCOMPARE(groupsOf(f, QStringLiteral("admin")),
             (QStringList{QStringLiteral("level1"), QStringLiteral("newpass"), QStringLiteral("user")}));
    // Each password told logs its user in, once asked for a new one.
    for (const QString& user : {QStringLiteral("Admin"), QStringLiteral("counter")}) {
        const QString line = out.split(QLatin1Char('\n')).filter(QStringLiteral("  %1  ").arg(user)).value(0);
        const QString password = line.section(QStringLiteral("  "), 2, 2).trimmed();
        QVERIFY2(!password.isEmpty(), qPrintable(out + err));
        const Connection c = asUser(f, user, password);
        QVERIFY2(c.isOpen(), qPrintable(c.lastError()));
        QCOMPARE(MustSetNewPassword(c).value(), true);
    }
}

// A computer without the owner's password starts: the database is checked
// at the login, by the user's own connection.
void TestServerRoles::startWithoutTheOwnersPassword()
{
    SKIP_WITHOUT_SERVER();
    DataFolderFixture f;
    QVERIFY(InstallServerRoles(f.db()).ok());
    addServerUser(f, QStringLiteral("nurse"), QStringLiteral("n5"), 5);
    DatabaseLocation ini = f.location();
    ini.user = QStringLiteral("vk_nobody_here");
    QFile file(f.folder() + QString::fromLatin1(DatabaseIniName));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(DatabaseIniText(ini).toUtf8());
    file.close();
    QVERIFY(LoadStartup(f.workingFolder()));
    MainWindow w;
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("nurse"), QStringLiteral("n5"));
    QCOMPARE(shared().UserLevel, 5);
    // A database its owner has not brought up to date is not worked on.
    pushButton(login, "btnLogout")->click();
    FIXTURE_SQL(f, "update schema_stamp set STAMP = 'older'");
    login = OpenLogin(w);
    ScriptedMessageService msgs;
    TypeLogin(login, QStringLiteral("nurse"), QStringLiteral("n5"));
    QCOMPARE(msgs.texts(), QStringList{ServerNeedsUpgradeText()});
    QCOMPARE(shared().UserLevel, 0);
    QVERIFY(!HasServerLogin());
}

QTEST_MAIN(TestServerRoles)
#include "test_serverroles.moc"
