// The stress and crash rounds: worker processes saving through the stores
// on one file while some are killed, the maintenance actor beside them
// (backup, repair, compact, restore and check, killed now and then too), and
// the check of the rules after the round; the check must find the faults
// planted on purpose.

#include "stress/invariants.h"
#include "support/fixture.h"

#include "data/thaidate.h"
#include "platform/ui/messageservice.h"
#include "visit/visitstore.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

struct StressRun {
    int exitCode = -1;
    QString output;
};

StressRun runStress(const QString& folder, const QStringList& extra = {})
{
    const QString program = qEnvironmentVariable("VELINKA_BINARY_DIR") + QStringLiteral("/velinka-stress");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, QStringList{QStringLiteral("--folder"), folder, QStringLiteral("--workers"), QStringLiteral("3"),
                                 QStringLiteral("--saves"), QStringLiteral("150"), QStringLiteral("--kills"),
                                 QStringLiteral("6"), QStringLiteral("--seed"), QStringLiteral("17")}
                         + extra);
    StressRun r;
    if (!p.waitForStarted() || !p.waitForFinished(240000)) {
        r.output = QStringLiteral("cannot run %1: %2").arg(program, p.errorString());
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// A figure of the summary ("kills 4"), or -1.
int figure(const QString& output, const QString& name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^%1 (\\d+)").arg(name), QRegularExpression::MultilineOption).match(output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The actor's figures of one operation ("maintenance repair: done 3, in use
// 5, failed 0, ..."); all -1 when the summary has none.
struct OperationFigures {
    int done = -1, inUse = -1, failed = -1;
};

OperationFigures operation(const QString& output, const QString& name)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^maintenance %1: done (\\d+), in use (\\d+), failed (\\d+)").arg(name),
                           QRegularExpression::MultilineOption)
            .match(output);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()};
}

// The kinds of the violations the summary counts ("violations 7 (header
// totals 4, integrity check 3)").
QStringList violationKinds(const QString& output)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^violations \\d+ \\((.*)\\)$"), QRegularExpression::MultilineOption).match(output);
    QStringList kinds;
    if (m.hasMatch())
        for (const QString& part : m.captured(1).split(QStringLiteral(", ")))
            kinds << part.section(QLatin1Char(' '), 0, -2);
    return kinds;
}

int count(const Connection& c, const char* sql) { return scalar(c, QString::fromLatin1(sql)).toInt(); }

} // namespace

class TestStress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundWithKillsKeepsEveryRule()
    {
        // On the test server the workers save into a new server database
        // that the folder's database.ini names.
        QTemporaryDir dir;
        std::unique_ptr<DataFolderFixture> server;
        if (OnTestServer()) server = std::make_unique<DataFolderFixture>();
        const QString folder = server ? server->folder() : dir.path();
        const StressRun r = runStress(folder);
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        QVERIFY2(figure(r.output, QStringLiteral("saves")) >= 450, qPrintable(r.output));
        QVERIFY2(figure(r.output, QStringLiteral("kills")) > 0, qPrintable(r.output));
        QCOMPARE(figure(r.output, QStringLiteral("violations")), 0);

        // The actor worked beside the workers: on the file every operation
        // was done at least once (repair, compact and restore only when no
        // worker had the file open: the workers leave it free between their
        // sessions), and none failed; on a server only the server's own
        // compact and repair apply, and they may run while others work.
        const QStringList done = server ? QStringList{QStringLiteral("repair"), QStringLiteral("compact")}
                                        : QStringList{QStringLiteral("backup"), QStringLiteral("repair"), QStringLiteral("compact"),
                                                      QStringLiteral("restore"), QStringLiteral("check")};
        for (const QString& name : {QStringLiteral("backup"), QStringLiteral("repair"), QStringLiteral("compact"),
                                    QStringLiteral("restore"), QStringLiteral("check")}) {
            const OperationFigures f = operation(r.output, name);
            QVERIFY2(f.failed == 0, qPrintable(name + QLatin1Char('\n') + r.output));
            if (done.contains(name)) QVERIFY2(f.done > 0, qPrintable(name + QLatin1Char('\n') + r.output));
            else QVERIFY2(f.done == 0 && f.inUse == 0, qPrintable(name + QLatin1Char('\n') + r.output));
        }

        // The check passes on the database the round left, which holds what
        // the workers saved: visits and goods received, with lines.
        const DatabaseLocation where =
            server ? server->location() : DatabaseLocation::embedded(dir.filePath(QStringLiteral("dat_clinic.abs")));
        const InvariantReport report = CheckInvariants(where);
        QVERIFY2(report.ok(), qPrintable(report.violations.join(QLatin1Char('\n'))));
        QVERIFY(report.checked > 10);
        Connection c(where);
        QVERIFY(count(c, "select count(*) from service") > 2);
        QVERIFY(count(c, "select count(*) from service1") > 0);
        QVERIFY(count(c, "select count(*) from order0") > 1);
        QVERIFY(count(c, "select count(*) from order1") > 0);
    }

    void plantedFaultIsFound()
    {
        if (OnTestServer()) QSKIP("the check itself is the same on both engines: found on the file");
        // The workers also write lines on a path that skips the header
        // rewrite: the round fails, and on nothing but header totals.
        QTemporaryDir dir;
        const StressRun r = runStress(dir.path(), {QStringLiteral("--plant"), QStringLiteral("skip-header-rewrite")});
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        QVERIFY2(figure(r.output, QStringLiteral("violations")) > 0, qPrintable(r.output));

        const InvariantReport report = CheckInvariants(dir.filePath(QStringLiteral("dat_clinic.abs")));
        QVERIFY(!report.ok());
        for (const QString& v : report.violations)
            QVERIFY2(v.startsWith(QStringLiteral("service ")) && v.contains(QStringLiteral("lines give")), qPrintable(v));
    }

    void plantedMaintenanceFaultIsFound()
    {
        if (OnTestServer()) QSKIP("the file's own maintenance: found on the file");
        // The actor repairs as the program once did: the write lock taken,
        // the file copied byte by byte through a second handle (whose closing
        // drops the process's locks), the indexes rebuilt and committed while
        // the workers save. The round finds what that does to the file: the
        // engine's integrity check, or the rules of the data themselves.
        QTemporaryDir dir;
        const StressRun r = runStress(dir.path(), {QStringLiteral("--plant"), QStringLiteral("repair-with-byte-copy")});
        QVERIFY2(r.exitCode == 1, qPrintable(r.output));
        QVERIFY2(figure(r.output, QStringLiteral("violations")) > 0, qPrintable(r.output));
        const QStringList kinds = violationKinds(r.output);
        const QStringList ofTheData{QStringLiteral("integrity check"), QStringLiteral("number stored twice"),
                                    QStringLiteral("line without its document"), QStringLiteral("header totals")};
        bool found = false;
        for (const QString& k : kinds) found = found || ofTheData.contains(k);
        QVERIFY2(found, qPrintable(r.output));
    }

    void checkFindsEachBrokenRule()
    {
        DataFolderFixture f;
        ScriptedMessageService messages; // the first number: the preset 000001
        FIXTURE_SQL(f, "insert into product (pro_no, pro_name, pro_total, cut_stock) values ('A', 'ยา', 5, '1')");
        VisitHeader h;
        h.date = TodayText();
        h.customerNo = QStringLiteral("C1");
        const HeaderSaveResult visit = InsertVisit(f.db(), QStringLiteral("TEST1"), h);
        QCOMPARE(visit.outcome, SaveOutcome::Saved);
        LineInput line;
        line.itemCode = QStringLiteral("A");
        line.stockItem = true;
        line.quantity = 2;
        line.price = 150;
        QCOMPARE(writtenOf(SaveVisitLine(f.db(), visit.number, line)), Written::Saved);
        const auto check = [&] { return CheckInvariants(f.location()); };
        const auto found = [&](const QString& what) {
            const InvariantReport r = check();
            for (const QString& v : r.violations)
                if (v.contains(what)) return true;
            qWarning("not found: %s among %s", qPrintable(what), qPrintable(r.violations.join(QStringLiteral(" | "))));
            return false;
        };
        {
            const InvariantReport r = check();
            QVERIFY2(r.ok(), qPrintable(r.violations.join(QLatin1Char('\n'))));
        }

        FIXTURE_SQL(f, "update service set total = total + 1");
        QVERIFY(found(QStringLiteral("lines give")));
        FIXTURE_SQL(f, "update service set total = total - 1");

        FIXTURE_SQL(f, "update que set que_srv_n = 'TEST1000009'");
        QVERIFY(found(QStringLiteral("que.QUE_SRV_N")));
        FIXTURE_SQL(f, "update que set que_srv_n = :n", {"n", visit.number});

        FIXTURE_SQL(f, "insert into service1 (serv_no, qty, p_peru, sum, total) values ('GONE1000001', 1, 10, 10, 10)");
        QVERIFY(found(QStringLiteral("without its document GONE1000001")));
        FIXTURE_SQL(f, "delete from service1 where serv_no = 'GONE1000001'");

        FIXTURE_SQL(f, "update product set pro_total = 1 where pro_no = 'A'");
        QVERIFY(found(QStringLiteral("item A: stock on hand -1")));
        FIXTURE_SQL(f, "update product set pro_total = 5 where pro_no = 'A'");

        QVERIFY(check().ok());
    }
};

QTEST_MAIN(TestStress)
#include "test_stress.moc"
