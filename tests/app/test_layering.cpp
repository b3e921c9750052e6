// The layers of src/ point down: the data layer includes nothing above
// it, the platform nothing of the program's subsystems, only app/ (and
// main.cpp) knows the main window, and no exception is thrown where it
// could cross a Qt slot. Read from the source files themselves.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

QString sourceDir() { return qEnvironmentVariable("VELINKA_SOURCE_DIR") + QStringLiteral("/src"); }

// Every .h and .cpp under src/, as its path relative to src/ ("data/stock.cpp").
QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(sourceDir(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(sourceDir()).relativeFilePath(it.next());
    files.sort();
    return files;
}

QStringList linesOf(const QString& file)
{
    QFile f(sourceDir() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

// The program's own headers a file includes ("app/sharedstate.h").
QStringList includesOf(const QString& file)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""));
    QStringList found;
    for (const QString& line : linesOf(file))
        if (const QRegularExpressionMatch m = include.match(line); m.hasMatch()) found << m.captured(1);
    return found;
}

const QStringList kScreenFolders = {QStringLiteral("visit/"),   QStringLiteral("trade/"),  QStringLiteral("registries/"),
                                    QStringLiteral("reports/"), QStringLiteral("billing/"), QStringLiteral("labels/")};

} // namespace

class TestLayering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void layerIncludesNothingAbove_data();
    void layerIncludesNothingAbove();
    void onlyAppKnowsTheMainWindow();
    void noThrowOutsideTheDocumentedPlaces();
};

void TestLayering::initTestCase()
{
    QVERIFY2(QFileInfo(sourceDir() + QStringLiteral("/data/connection.h")).exists(), qPrintable(sourceDir()));
}

void TestLayering::layerIncludesNothingAbove_data()
{
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QStringList>("above");
    QTest::newRow("data") << "data/" << (QStringList{QStringLiteral("app/"), QStringLiteral("platform/")} + kScreenFolders);
    QTest::newRow("platform") << "platform/" << (QStringList{QStringLiteral("app/")} + kScreenFolders);
}

void TestLayering::layerIncludesNothingAbove()
{
    QFETCH(QString, layer);
    QFETCH(QStringList, above);
    QStringList wrong;
    int seen = 0;
    for (const QString& file : sourceFiles()) {
        if (!file.startsWith(layer)) continue;
        ++seen;
        for (const QString& header : includesOf(file))
            for (const QString& folder : above)
                if (header.startsWith(folder)) wrong << file + QStringLiteral(" includes ") + header;
    }
    QVERIFY2(seen > 0, qPrintable(layer)); // the folder is where the test looks
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

void TestLayering::onlyAppKnowsTheMainWindow()
{
    QStringList wrong;
    for (const QString& file : sourceFiles()) {
        if (file.startsWith(QStringLiteral("app/")) || file == QStringLiteral("main.cpp")) continue;
        if (includesOf(file).contains(QStringLiteral("app/mainwindow.h"))) wrong << file;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// A throw may stand only on a line that says why it never reaches a Qt
// slot ("// thrown and caught before any slot: ..."). Comments and texts in
// quotes are not looked at.
void TestLayering::noThrowOutsideTheDocumentedPlaces()
{
    static const QRegularExpression quoted(QStringLiteral("\"(\\\\.|[^\"\\\\])*\""));
    static const QRegularExpression throwWord(QStringLiteral("\\bthrow\\b"));
    QStringList wrong;
    for (const QString& file : sourceFiles()) {
        const QStringList lines = linesOf(file);
        bool inComment = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString code = lines.at(i);
            if (inComment) {
                const qsizetype end = code.indexOf(QStringLiteral("*/"));
                if (end < 0) continue;
                code = code.mid(end + 2);
                inComment = false;
            }
            code.remove(quoted);
            const qsizetype line = code.indexOf(QStringLiteral("//"));
            const qsizetype block = code.indexOf(QStringLiteral("/*"));
            if (block >= 0 && (line < 0 || block < line)) {
                inComment = code.indexOf(QStringLiteral("*/"), block) < 0;
                code.truncate(block);
            } else if (line >= 0) {
                code.truncate(line);
            }
            if (!code.contains(throwWord)) continue;
            if (lines.at(i).contains(QStringLiteral("// thrown and caught before any slot:"))) continue;
            wrong << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(lines.at(i).trimmed());
        }
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

QTEST_APPLESS_MAIN(TestLayering)
#include "test_layering.moc"
