// A long report printed headless: the treatment detail of many lines, saved
// as PDF by the program itself, in memory that does not grow with its rows
// and pages.

#include "demogen/childrun.h"
#include "support/fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// 45 detail lines of 5 mm fit between the headings (under the title and
// the line that says what the report covers) and the footer of a Letter page.
constexpr int LinesPerPage = 45;

// Visits of four lines each through the year 2568, each line 1.00 baht.
void seedLines(DataFolderFixture& f, int lines)
{
    FIXTURE_SQL(f, "delete from service1");
    FIXTURE_SQL(f, "delete from service");
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < :visits)"
                   " insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NO, MAKER_NAME, TOTAL, PROCESS)"
                   " select 'SV01' || substr('0000000' || i, -7), printf('%02d/%02d/2568', 1 + i % 28, 1 + i % 12),"
                   " 'C' || (i % 500), 'ลูกค้า น้ำผึ้ง ' || i, 'D01', 'นพ.ก้อง', 4, 1 from n",
                {"visits", lines / 4});
    FIXTURE_SQL(f, "with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < :lines)"
                   " insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL)"
                   " select 'SV01' || substr('0000000' || (1 + i / 4), -7), '02' || (i % 4), 'ยาแก้ไอ น้ำ ' || i,"
                   " 1, 'ขวด', 1, 0, 1, 0, 0, 1 from n",
                {"lines", lines});
}

// The built program in the fixture's working folder: the year 2568's
// treatment detail, printed or exported (`command`) to the file named by
// `fileOption`.
ChildRun runDetail(const QString& workFolder, const QString& command, const QString& fileOption, const QString& file)
{
    return RunChild(workFolder, qEnvironmentVariable("VELINKA_BINARY_DIR") + QStringLiteral("/velinka"),
                    {command, QStringLiteral("treatments-detail"), QStringLiteral("--from"), QStringLiteral("01/01/2568"),
                     QStringLiteral("--to"), QStringLiteral("31/12/2568"), fileOption, file, QStringLiteral("--user"),
                     QStringLiteral("boss")},
                    "boss-pw");
}

QString popplerOutput(const char* tool, const QStringList& args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(QString::fromLatin1(tool)), args);
    if (!p.waitForFinished(120000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pageText(const QString& pdf, int page)
{
    const QString n = QString::number(page);
    return popplerOutput("pdftotext", {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-layout"), pdf,
                                       QStringLiteral("-")});
}

} // namespace

class TestLongPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void treatmentDetailPrintsInBoundedMemory();
    void treatmentDetailExportsInBoundedMemory();
};

// The same report of N and of 4N lines: the longer one's pages and rows
// are never all held, so the program's peak memory hardly differs.
void TestLongPrint::treatmentDetailPrintsInBoundedMemory()
{
    if (OnTestServer()) QSKIP("the program's memory is measured on the embedded file");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    DataFolderFixture f;
    f.addUser(QStringLiteral("boss"), QStringLiteral("boss-pw"), 1);
    QTemporaryDir out;
    QMap<int, long> peaks;
    for (const int lines : {5000, 20000}) {
        seedLines(f, lines);
        const QString pdf = out.filePath(QStringLiteral("detail-%1.pdf").arg(lines));
        const ChildRun run = runDetail(f.workingFolder(), QStringLiteral("print"), QStringLiteral("--pdf"), pdf);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        peaks.insert(lines, run.peakKb);

        const int pages = (lines + LinesPerPage - 1) / LinesPerPage;
        QVERIFY2(run.output.contains(QStringLiteral("(%1 pages)").arg(pages)), qPrintable(run.output));
        const QString info = popplerOutput("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))), qPrintable(info));
        // Nothing but the PDF is left in its folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).filter(QStringLiteral("%1").arg(lines)),
                 QStringList{QFileInfo(pdf).fileName()});

        const QString first = pageText(pdf, 1);
        QVERIFY2(first.contains(QStringLiteral("รายงานการตรวจรักษา")), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("SV010000001")) && first.contains(QStringLiteral("ยาแก้ไอ น้ำ 0 ")),
                 qPrintable(first));
        QVERIFY2(first.contains(QRegularExpression(QStringLiteral("หน้า\\s+1\\b"))), qPrintable(first));
        QVERIFY2(first.contains(QStringLiteral("%1.00").arg(LinesPerPage)), qPrintable(first)); // the running total
        const QString last = pageText(pdf, pages);
        QVERIFY2(last.contains(QStringLiteral("ยาแก้ไอ น้ำ %1").arg(lines - 1)), qPrintable(last));
        QVERIFY2(last.contains(QStringLiteral("SV01%1").arg(lines / 4, 7, 10, QLatin1Char('0'))), qPrintable(last));
        QVERIFY2(last.contains(QRegularExpression(QStringLiteral("หน้า\\s+%1\\b").arg(pages))), qPrintable(last));
        QVERIFY2(last.contains(QLocale(QLocale::English).toString(lines) + QStringLiteral(".00")), qPrintable(last));
    }
    // Four times the lines and pages: the peak grows by a few megabytes at
    // most (held, the pages alone took some 300 kB each).
    const long growthKb = peaks.value(20000) - peaks.value(5000);
    qInfo("peak memory: %ld kB for 5000 lines, %ld kB for 20000", peaks.value(5000), peaks.value(20000));
    QVERIFY2(growthKb < 16 * 1024, qPrintable(QStringLiteral("%1 kB more for four times the lines").arg(growthKb)));
}

// Its export, the same way: the lines are written as they are read.
void TestLongPrint::treatmentDetailExportsInBoundedMemory()
{
    if (OnTestServer()) QSKIP("the program's memory is measured on the embedded file");
    DataFolderFixture f;
    f.addUser(QStringLiteral("boss"), QStringLiteral("boss-pw"), 1);
    QTemporaryDir out;
    QMap<int, long> peaks;
    for (const int lines : {5000, 20000}) {
        seedLines(f, lines);
        const QString csv = out.filePath(QStringLiteral("detail-%1.csv").arg(lines));
        const ChildRun run = runDetail(f.workingFolder(), QStringLiteral("export"), QStringLiteral("--file"), csv);
        QVERIFY2(run.code == 0, qPrintable(run.output));
        peaks.insert(lines, run.peakKb);
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> written = file.readAll().split('\n');
        // The names, a line per row, each ended by CR LF.
        QCOMPARE(written.size(), lines + 2);
        QVERIFY(written.last().isEmpty());
        QVERIFY2(written.first().startsWith("'SERV_NO'"), written.first().constData());
        QVERIFY2(written.at(1).startsWith("'SV010000001'") && written.at(1).endsWith('\r'), written.at(1).constData());
        const QByteArray lastVisit = "'SV01" + QByteArray::number(lines / 4).rightJustified(7, '0') + "'";
        QVERIFY2(written.at(lines).startsWith(lastVisit), written.at(lines).constData());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).filter(QStringLiteral("-%1.").arg(lines)),
                 QStringList{QFileInfo(csv).fileName()});
    }
    const long growthKb = peaks.value(20000) - peaks.value(5000);
    qInfo("peak memory: %ld kB for 5000 lines, %ld kB for 20000", peaks.value(5000), peaks.value(20000));
    QVERIFY2(growthKb < 8 * 1024, qPrintable(QStringLiteral("%1 kB more for four times the lines").arg(growthKb)));
}

QTEST_MAIN(TestLongPrint)
#include "test_longprint.moc"
