// A server connection that breaks: during a save's COMMIT (the server took
// it and the answer was lost, or it never got there, or it cannot be asked
// in time), during a save before its COMMIT, and while a window rests. The
// save tells what the server holds, and the same connection works again at
// its next statement. Links are cut by a relay between the connection and
// the test server; the server ends a session itself, or restarts, in the
// middle of a commit. The
// embedded file has no link to lose: every case skips there.

#include "data/connection.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "support/cuttingproxy.h"
#include "support/fixture.h"
#include "visit/visitstore.h"

#include <QProcess>
#include <QtTest>

#include <atomic>
#include <functional>
#include <thread>

Q_DECLARE_METATYPE(CuttingProxy::Cut)

namespace {

#define SKIP_ON_FILE()                                                                                    \
    do {                                                                                                  \
        if (!OnTestServer()) QSKIP("the embedded file has no connection to lose");                        \
    } while (0)

// The fixture's database, reached through the relay.
DatabaseLocation through(const DataFolderFixture& f, const CuttingProxy& proxy)
{
    DatabaseLocation l = f.location();
    l.host = QStringLiteral("127.0.0.1");
    l.port = proxy.port();
    return l;
}

int count(const DataFolderFixture& f, const QString& sql)
{
    const auto n = FetchValue(f.db(), sql);
    if (!n) qFatal("%s: %s", qPrintable(sql), qPrintable(n.failure().text));
    return n->value_or(QVariant()).toInt();
}

// The wait for the server's word, shortened where the server is not to come back.
class CommitCheck {
public:
    explicit CommitCheck(int ms) { Connection::setCommitCheckMs(ms); }
    ~CommitCheck() { Connection::setCommitCheckMs(Connection::CommitCheckMs); }
};

LineInput feeLine()
{
    LineInput l;
    l.itemCode = QStringLiteral("FEE");
    l.itemName = QStringLiteral("ค่าตรวจ");
    l.unit = QStringLiteral("ครั้ง");
    l.quantity = 1;
    l.price = 300;
    return l;
}

// A throwaway server of a test's own (tests/support/pgserver.sh), which the
// test may restart: the shared test server serves other programs meanwhile.
class OwnServer {
public:
    OwnServer()
    {
        if (QProcess::execute(script_, {QStringLiteral("start"), info_}) != 0) return;
        QFile f(info_);
        if (!f.open(QIODevice::ReadOnly)) return;
        location_ = *TestServer();
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("port=")) location_.port = line.mid(5).trimmed().toInt();
    }
    ~OwnServer() { QProcess::execute(script_, {QStringLiteral("stop"), info_}); }
    bool started() const { return location_.isServer(); }
    const DatabaseLocation& location() const { return location_; }
    // Stops it at once, as a crash would, and starts it again.
    bool restart() const { return QProcess::execute(script_, {QStringLiteral("restart"), info_}) == 0; }

private:
    QTemporaryDir dir_;
    const QString script_ = qEnvironmentVariable("VELINKA_SOURCE_DIR") + QStringLiteral("/tests/support/pgserver.sh");
    const QString info_ = dir_.filePath(QStringLiteral("server.env"));
    DatabaseLocation location_;
};

// Makes every row inserted into the table wait at the commit (a deferred
// check that sleeps), so that the session can be ended in the middle of it.
void slowCommitOf(const Connection& c, const QString& table)
{
    const QStringList sql{
        QStringLiteral("CREATE OR REPLACE FUNCTION slow_check() RETURNS trigger LANGUAGE plpgsql"
                       " AS $$ BEGIN PERFORM pg_sleep(60); RETURN NULL; END $$"),
        QStringLiteral("CREATE CONSTRAINT TRIGGER slow_check AFTER INSERT ON %1 DEFERRABLE INITIALLY DEFERRED"
                       " FOR EACH ROW EXECUTE FUNCTION slow_check()")
            .arg(table)};
    for (const QString& s : sql) {
        QString error;
        if (!execSql(c, s, {}, &error)) qFatal("%s: %s", qPrintable(s), qPrintable(error));
    }
}

// Runs what (on a thread of its own) once the session pid sleeps in its commit.
std::thread whenCommitSleeps(const DatabaseLocation& location, int pid, std::function<bool(const Connection&)> what,
                             std::atomic<bool>* done)
{
    return std::thread([location, pid, what = std::move(what), done] {
        const Connection other(location);
        for (int i = 0; i < 600 && !*done; ++i) {
            const auto sleeping =
                FetchValue(other, QStringLiteral("select count(*) from pg_stat_activity where pid = :p and wait_event = 'PgSleep'"),
                           {{"p", pid}});
            if (sleeping && sleeping->value_or(QVariant()).toInt() == 1) *done = what(other);
            else QThread::msleep(50);
        }
    });
}

} // namespace

class TestLostConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commitCut_data();
    void commitCut();
    void visitLineSaveCutAtItsCommit_data();
    void visitLineSaveCutAtItsCommit();
    void sessionEndedByTheServerAtItsCommit();
    void serverRestartedDuringTheCommit();
    void cutBeforeTheCommitNeverWritesOutsideTheTransaction();
    void aConnectionCutAtRestWorksAtItsNextStatement();
};

void TestLostConnection::commitCut_data()
{
    QTest::addColumn<CuttingProxy::Cut>("cut");
    QTest::addColumn<bool>("serverBack"); // within the wait for its word
    QTest::addColumn<QString>("told");    // "saved", or the kind of the failure
    QTest::addColumn<int>("stored");
    QTest::newRow("COMMIT lost with the link") << CuttingProxy::Cut::BeforeCommit << true << "other" << 0;
    QTest::newRow("answer lost with the link") << CuttingProxy::Cut::AfterCommit << true << "saved" << 1;
    // Its session still holds the write lock: it is ended, or no one saves.
    QTest::newRow("COMMIT lost, the server unaware") << CuttingProxy::Cut::BeforeCommitUnnoticed << true << "other" << 0;
    QTest::newRow("COMMIT lost, server not back") << CuttingProxy::Cut::BeforeCommit << false << "unconfirmed" << 0;
    QTest::newRow("answer lost, server not back") << CuttingProxy::Cut::AfterCommit << false << "unconfirmed" << 1;
}

void TestLostConnection::commitCut()
{
    SKIP_ON_FILE();
    QFETCH(CuttingProxy::Cut, cut);
    QFETCH(bool, serverBack);
    QFETCH(QString, told);
    QFETCH(int, stored);
    DataFolderFixture f;
    CuttingProxy proxy(f.location().port);
    const Connection c(through(f, proxy));
    QVERIFY(c.isOpen());
    CommitCheck wait(serverBack ? Connection::CommitCheckMs : 1500);
    {
        WriteTransaction tx(c);
        QVERIFY(tx.isActive());
        QVERIFY(Execute(c, QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values ('D01', 'นพ. ใจดี')")).ok());
        proxy.cutAtNextCommit(cut);
        proxy.setRefusing(!serverBack);
        // The log has the outcome, a failure with its kind.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(told == QLatin1String("saved")
                                                                  ? QStringLiteral("^COMMIT: .* transaction \\d+ committed: saved$")
                                                                  : QStringLiteral("^%1 at COMMIT : ").arg(told)));
        const DbStatus st = tx.commitStatus();
        QCOMPARE(proxy.commitsCut(), 1);
        QCOMPARE(st.ok() ? QStringLiteral("saved") : FailureKindName(st.failure().kind), told);
        QVERIFY(!tx.isActive()); // settled: nothing left to commit or roll back
    }
    QCOMPARE(count(f, QStringLiteral("select count(*) from maker")), stored);
    if (!serverBack) QVERIFY(proxy.refused() > 0); // it kept trying within the wait

    // The same connection, the server back, works at its next statement and
    // sees what the server holds.
    proxy.setRefusing(false);
    const auto seen = FetchValue(c, QStringLiteral("select count(*) from maker"));
    QVERIFY2(seen.ok(), qPrintable(seen.ok() ? QString() : seen.failure().text));
    QCOMPARE(seen->value_or(QVariant()).toInt(), stored);
    WriteTransaction again(c);
    QVERIFY(again.isActive());
    QVERIFY(Execute(c, QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values ('D02', 'นพ. สอง')")).ok());
    QVERIFY(again.commit());
    QCOMPARE(count(f, QStringLiteral("select count(*) from maker")), stored + 1);
}

void TestLostConnection::visitLineSaveCutAtItsCommit_data()
{
    QTest::addColumn<CuttingProxy::Cut>("cut");
    QTest::addColumn<bool>("serverBack");
    QTest::addColumn<int>("lines");      // stored
    QTest::addColumn<bool>("saved");     // the outcome the screen receives
    QTest::addColumn<QString>("message"); // "none", "screen" (its own text), "unconfirmed"
    QTest::newRow("COMMIT lost with the link") << CuttingProxy::Cut::BeforeCommit << true << 0 << false << "screen";
    QTest::newRow("answer lost with the link") << CuttingProxy::Cut::AfterCommit << true << 1 << true << "none";
    QTest::newRow("answer lost, server not back") << CuttingProxy::Cut::AfterCommit << false << 1 << false << "unconfirmed";
}

void TestLostConnection::visitLineSaveCutAtItsCommit()
{
    SKIP_ON_FILE();
    QFETCH(CuttingProxy::Cut, cut);
    QFETCH(bool, serverBack);
    QFETCH(int, lines);
    QFETCH(bool, saved);
    QFETCH(QString, message);
    DataFolderFixture f;
    const QString visit = QStringLiteral("SV011000001");
    FIXTURE_SQL(f, "insert into service (SERV_NO) values (:n)", {"n", visit});
    CuttingProxy proxy(f.location().port);
    const Connection c(through(f, proxy));
    CommitCheck wait(serverBack ? Connection::CommitCheckMs : 1500);
    ScriptedMessageService msgs;

    proxy.cutAtNextCommit(cut);
    proxy.setRefusing(!serverBack);
    const auto r = SaveVisitLine(c, visit, feeLine());
    QCOMPARE(proxy.commitsCut(), 1);
    QCOMPARE(writtenOf(r) == Written::Saved, saved);
    // What the visit screen does with a line save that failed.
    if (!saved) TellFailure(r.failure(), LockedSaveFailedText());
    if (message == QLatin1String("none")) {
        QVERIFY(msgs.texts().isEmpty());
    } else if (message == QLatin1String("screen")) {
        QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), QStringList{LockedSaveFailedText()});
    } else {
        // Never "try again": it may be stored.
        QCOMPARE(r.failure().kind, FailureKind::Unconfirmed);
        QVERIFY(msgs.texts(ScriptedMessageService::Entry::Information).isEmpty());
        const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(FailureSentence(FailureKind::Unconfirmed)));
    }
    QCOMPARE(f.rowsText(QStringLiteral("select count(*) from service1 where serv_no = 'SV011000001'")), QString::number(lines));
    QCOMPARE(f.rowsText(QStringLiteral("select coalesce(total, 0) from service where serv_no = 'SV011000001'")),
             lines ? QStringLiteral("300") : QStringLiteral("0"));

    // The screen reads the visit again on the same connection.
    proxy.setRefusing(false);
    const auto read = ReadVisitLines(c, visit);
    QVERIFY(read.ok());
    QCOMPARE(int(read->size()), lines);
}

void TestLostConnection::sessionEndedByTheServerAtItsCommit()
{
    SKIP_ON_FILE();
    DataFolderFixture f;
    slowCommitOf(f.db(), QStringLiteral("maker"));
    const Connection c(f.location());
    const int pid = FetchValue(c, QStringLiteral("select pg_backend_pid()"))->value_or(QVariant()).toInt();
    QVERIFY(pid > 0);

    std::atomic<bool> ended{false};
    std::thread admin = whenCommitSleeps(
        f.location(), pid,
        [pid](const Connection& other) {
            const auto terminated = FetchValue(other, QStringLiteral("select pg_terminate_backend(:p)"), {{"p", pid}});
            return terminated && terminated->value_or(QVariant()).toBool();
        },
        &ended);
    DbStatus st = Succeeded();
    {
        WriteTransaction tx(c);
        QVERIFY(tx.isActive());
        QVERIFY(Execute(c, QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values ('D01', 'นพ. ใจดี')")).ok());
        st = tx.commitStatus();
    }
    admin.join();
    QVERIFY(ended);
    QVERIFY(!st.ok());
    QCOMPARE(st.failure().kind, FailureKind::Other);
    QCOMPARE(count(f, QStringLiteral("select count(*) from maker")), 0);
    // A new session of the same connection.
    const auto now = FetchValue(c, QStringLiteral("select pg_backend_pid()"));
    QVERIFY(now.ok());
    QVERIFY(now->value_or(QVariant()).toInt() != pid);
}

void TestLostConnection::serverRestartedDuringTheCommit()
{
    SKIP_ON_FILE();
    const OwnServer server;
    QVERIFY(server.started());
    const Connection c(server.location());
    QVERIFY(execSql(c, QStringLiteral("CREATE TABLE saved (x integer)")));
    slowCommitOf(c, QStringLiteral("saved"));
    const int pid = FetchValue(c, QStringLiteral("select pg_backend_pid()"))->value_or(QVariant()).toInt();

    // The server stops at once and starts again while the COMMIT is under
    // way; the save waits for it and asks.
    std::atomic<bool> restarted{false};
    std::thread admin = whenCommitSleeps(
        server.location(), pid, [&server](const Connection&) { return server.restart(); }, &restarted);
    DbStatus st = Succeeded();
    {
        WriteTransaction tx(c);
        QVERIFY(tx.isActive());
        QVERIFY(Execute(c, QStringLiteral("insert into saved (x) values (1)")).ok());
        st = tx.commitStatus();
    }
    admin.join();
    QVERIFY(restarted);
    QVERIFY(!st.ok());
    QCOMPARE(st.failure().kind, FailureKind::Other);
    // The connection works again, and holds what the failure said.
    const auto rows = FetchValue(c, QStringLiteral("select count(*) from saved"));
    QVERIFY(rows.ok());
    QCOMPARE(rows->value_or(QVariant()).toInt(), 0);
}

void TestLostConnection::cutBeforeTheCommitNeverWritesOutsideTheTransaction()
{
    SKIP_ON_FILE();
    DataFolderFixture f;
    CuttingProxy proxy(f.location().port);
    const Connection c(through(f, proxy));
    {
        WriteTransaction tx(c);
        QVERIFY(tx.isActive());
        QVERIFY(Execute(c, QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values ('D01', 'นพ. ใจดี')")).ok());
        proxy.cutAll();
        QTRY_COMPARE(proxy.links(), 0);
        // The rest of the save fails, statement after statement: none runs
        // on a connection opened anew, outside the transaction that the
        // server rolled back.
        for (const QString& no : {QStringLiteral("D02"), QStringLiteral("D03")}) {
            const auto next = Execute(c, QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values (:n, 'นพ. สอง')"), {{"n", no}});
            QVERIFY(!next.ok());
            QCOMPARE(next.failure().kind, FailureKind::Other);
        }
        QVERIFY(!tx.commit());
        QCOMPARE(tx.failure().kind, FailureKind::Other);
    }
    QCOMPARE(count(f, QStringLiteral("select count(*) from maker")), 0);
    // The save ended: the next statement opens the connection again.
    QVERIFY(FetchValue(c, QStringLiteral("select count(*) from maker")).ok());
    QCOMPARE(proxy.links(), 1);
}

void TestLostConnection::aConnectionCutAtRestWorksAtItsNextStatement()
{
    SKIP_ON_FILE();
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME) values ('D01', 'นพ. ใจดี')");
    CuttingProxy proxy(f.location().port);
    const Connection c(through(f, proxy));
    // A statement kept prepared on the connection that breaks.
    const QString sql = QStringLiteral("select mak_name from maker where mak_no = :n");
    QCOMPARE(FetchValue(c, sql, {{"n", QStringLiteral("D01")}})->value_or(QVariant()).toString(), QStringLiteral("นพ. ใจดี"));
    proxy.cutAll(); // as a server restart does while the window rests
    QTRY_COMPARE(proxy.links(), 0);
    const auto after = FetchValue(c, sql, {{"n", QStringLiteral("D01")}});
    QVERIFY2(after.ok(), qPrintable(after.ok() ? QString() : after.failure().text));
    QCOMPARE(after->value_or(QVariant()).toString(), QStringLiteral("นพ. ใจดี"));
    QVERIFY(c.isOpen());
}

QTEST_MAIN(TestLostConnection)
#include "test_lostconnection.moc"
