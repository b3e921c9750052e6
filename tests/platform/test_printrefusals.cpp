// Printouts whose database cannot be read refuse with the failure itself:
// its kind reaches the screen and the command line, so that a damaged or
// foreign file is told as damage (repair, restore) and never as a moment's
// trouble to try again.

#include "data/attempt.h"
#include "platform/ui/failures.h"
#include "registries/productsetreport.h"
#include "registries/registryprints.h"
#include "reports/taxledger.h"
#include "support/fixture.h"
#include "support/refusal.h"
#include "trade/tradeprints.h"
#include "visit/certificate.h"
#include "visit/visitprints.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

using Printout = std::function<Attempt<PageDocument>(const Connection&)>;

// Maps a data row's name to a builder with fixed keys. Any name not listed, such as "tax ledger",
// falls through to the last builder, the tax ledger.
Printout printoutNamed(const QString& name)
{
    if (name == QLatin1String("certificate"))
        return [](const Connection& c) { return CertificateDocument(c, QStringLiteral("SV011000001"), 1); };
    if (name == QLatin1String("lab result"))
        return [](const Connection& c) { return LabResultDocument(c, QStringLiteral("SV011000001")); };
    if (name == QLatin1String("product set"))
        return [](const Connection& c) { return BuildProductSetReport(c, QStringLiteral("S1")); };
    if (name == QLatin1String("envelope"))
        return [](const Connection& c) { return EnvelopeDocument(c, Addressee::Customer, QStringLiteral("000001")); };
    if (name == QLatin1String("trade document"))
        return [](const Connection& c) { return TradeDocumentPrintout(c, QStringLiteral("DN011000001"), 1); };
    return [](const Connection& c) { return TaxLedgerDocument(c, TaxLedgerKind::Sales, 3, 2569); };
}

} // namespace

class TestPrintRefusals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableDatabaseRefusesWithItsFailure_data();
    void unreadableDatabaseRefusesWithItsFailure();
};

// Every printout gets two rows: a file that is no database must be told as Damaged, and a database
// missing a table the printout reads must be told as Other.
void TestPrintRefusals::unreadableDatabaseRefusesWithItsFailure_data()
{
    QTest::addColumn<QString>("printout");
    QTest::addColumn<QString>("table"); // renamed away; empty: the file is no database
    QTest::addColumn<FailureKind>("kind");
    const QList<std::pair<const char*, const char*>> printouts = {
        {"certificate", "service"}, {"lab result", "service"},       {"product set", "suit"},
        {"envelope", "quorvexsys"}, {"trade document", "quorvexsys"}, {"tax ledger", "quorvexsys"}};
    for (const auto& [printout, table] : printouts) {
        QTest::addRow("%s, foreign file", printout) << printout << QString() << FailureKind::Damaged;
        QTest::addRow("%s, %s missing", printout, table) << printout << table << FailureKind::Other;
    }
}

void TestPrintRefusals::unreadableDatabaseRefusesWithItsFailure()
{
    QFETCH(QString, printout);
    QFETCH(QString, table);
    QFETCH(FailureKind, kind);
    // Starts as a refusal only so that it can be declared before the branches; both branches
    // replace it.
    Attempt<PageDocument> doc = Refused(QString());
    if (table.isEmpty()) {
        // Skipped on the test server, since this case depends on the connection reading the bytes
        // of this file itself.
        if (OnTestServer()) QSKIP("an embedded file's own bytes");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        QFile foreign(file);
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        // A PDF header followed by 4096 filler bytes: a file that exists and has content but is no
        // database.
        foreign.write(QByteArray("%PDF-1.5\n1 0 obj\n") + QByteArray(4096, 'x'));
        foreign.close();
        // IfMissing::Fail: the connection opens the existing file instead of making a database of
        // its own.
        const Connection c(file, IfMissing::Fail);
        doc = printoutNamed(printout)(c);
    } else {
        DataFolderFixture f;
        // Renaming the table away leaves the file sound but makes the printout's query fail, which
        // is not damage.
        QVERIFY(execSql(f.db(), QStringLiteral("alter table %1 rename to %1_away").arg(table)));
        doc = printoutNamed(printout)(f.db());
    }
    QVERIFY(!doc);
    // The refusal must carry a failure, not only text; the told message is shown when the failure
    // is missing.
    QVERIFY2(doc.refusal().failure, qPrintable(Told(doc)));
    // Compared by name, so a mismatch prints readable kinds.
    QCOMPARE(FailureKindName(doc.refusal().failure->kind), FailureKindName(kind));
    // Damage is told as damage whatever words the printout has of its own.
    if (kind == FailureKind::Damaged) QVERIFY2(Told(doc).startsWith(DamagedFileSentence()), qPrintable(Told(doc)));
}

QTEST_MAIN(TestPrintRefusals)
#include "test_printrefusals.moc"
