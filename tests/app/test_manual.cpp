// The user manual: the file the help menu opens (the working folder's own,
// else the one beside the program, else the installed one), and the check
// of a built manual by velinka-manual: every link, anchor and picture is
// there, every page is reached from the contents, and every picture
// carries the stamp of the program as it is now.

#include "app/mainwindow.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the parent folders first, then writes the file. It returns true only when the file opened
// and every byte was written. Truncate makes a second write replace the old content, so rewriting
// the program in the ProgramRebuilt row swaps its bytes for new ones.
bool write(const QString& file, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

// Returns the SHA-256 of the file's bytes as lowercase hex, or an empty string when the file
// cannot be opened.
QString stampOf(const QString& program)
{
    QFile f(program);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
}

// A screenshot as the tool writes it: a drawn picture with the stamp (none when empty).
bool writePicture(const QString& file, const QString& stamp)
{
    // The images/ subfolder does not exist yet when the first picture is written.
    QDir().mkpath(QFileInfo(file).absolutePath());
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::lightGray);
    QPainter p(&image);
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("ตรวจ - รักษา"));
    // Painting is ended before the text key is set and the image is saved.
    p.end();
    // The stamp goes into the PNG as a text entry under velinka-build. An empty stamp writes no
    // entry at all, which is the case the PictureUnstamped row needs.
    if (!stamp.isEmpty()) image.setText(QStringLiteral("velinka-build"), stamp);
    return image.save(file, "PNG");
}

// exitCode stays -1 when the tool is missing, never finishes or crashes. A test expecting 0 or 1
// then fails and shows output as its message.
struct Run {
    int exitCode = -1;
    QString output; // standard output and error
};

Run runTool(const QStringList& args)
{
    Run r;
    // If VELINKA_BINARY_DIR is unset, the path becomes "/velinka-manual", which the executable
    // check below then reports.
    const QString tool = qEnvironmentVariable("VELINKA_BINARY_DIR") + QStringLiteral("/velinka-manual");
    if (!QFileInfo(tool).isExecutable()) {
        r.output = QStringLiteral("no program %1").arg(tool);
        return r;
    }
    QProcess p;
    // Standard output and error share one channel, so the single readAll below collects both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    // A timeout of -1 waits without limit, so a tool that hangs also hangs the test.
    if (!p.waitForFinished(-1)) {
        r.output = p.errorString();
        return r;
    }
    // A crash counts as -1, not as whatever exitCode happens to hold.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// The faults a built manual can have; each row plants one.
enum class Fault { None, MissingPage, MissingAnchor, MissingPicture, OutOfManual, LostPage, PictureNotShown,
                   // Each value except None is planted by its own step in checkFindsEachFault.
                   PictureUnstamped, ProgramRebuilt };

} // namespace

// This lets Fault serve as a data column through addColumn<Fault> and QFETCH.
Q_DECLARE_METATYPE(Fault)

class TestManual : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void helpMenuFindsTheManual_data();
    void helpMenuFindsTheManual();
    void checkFindsEachFault_data();
    void checkFindsEachFault();
    void toolEmptiesOnlyAFolderItMade();
};

void TestManual::helpMenuFindsTheManual_data()
{
    QTest::addColumn<QStringList>("present"); // manuals there, as work/, prefix/bin/, prefix/share/velinka/
    QTest::addColumn<QString>("opened");
    QTest::newRow("the working folder's own first") << QStringList{"work", "bin", "share"} << "work";
    QTest::newRow("a build's, beside the program") << QStringList{"bin", "share"} << "bin";
    QTest::newRow("the installed one") << QStringList{"share"} << "share";
    // With no manual anywhere, the working folder's path is still expected back, so
    // ManualIndexFile returns a path even when no file exists.
    QTest::newRow("none: the working folder's is named") << QStringList{} << "work";
}

// The installed manual is expected at share/velinka under the program folder's parent. Passing
// usr/bin is therefore enough to reach usr/share/velinka.
void TestManual::helpMenuFindsTheManual()
{
    QFETCH(QStringList, present);
    QFETCH(QString, opened);
    QTemporaryDir root;
    const QHash<QString, QString> index = {
        {QStringLiteral("work"), root.filePath(QStringLiteral("home/Velinka/clinic_book/index.html"))},
        {QStringLiteral("bin"), root.filePath(QStringLiteral("usr/bin/clinic_book/index.html"))},
        {QStringLiteral("share"), root.filePath(QStringLiteral("usr/share/velinka/clinic_book/index.html"))},
    };
    // Both folders exist in every row, so rows differ only in which index.html files are present.
    QDir().mkpath(root.filePath(QStringLiteral("home/Velinka")));
    QDir().mkpath(root.filePath(QStringLiteral("usr/bin")));
    for (const QString& where : present) QVERIFY(write(index.value(where), "<html></html>"));
    QCOMPARE(ManualIndexFile(root.filePath(QStringLiteral("home/Velinka")), root.filePath(QStringLiteral("usr/bin"))),
             index.value(opened));
}

void TestManual::checkFindsEachFault_data()
{
    QTest::addColumn<Fault>("fault");
    // The problem text is matched as a substring of the tool's output.
    QTest::addColumn<QString>("problem"); // the one problem told; empty: none
    QTest::newRow("a sound manual") << Fault::None << QString();
    QTest::newRow("a link to a page that is not there")
        << Fault::MissingPage << "index.html: broken link labels.html (no file labels.html)";
    QTest::newRow("a link to an anchor that is not there")
        << Fault::MissingAnchor << "index.html: broken link visit.html#drug-labels (no anchor \"drug-labels\" in visit.html)";
    QTest::newRow("a picture that is not there")
        << Fault::MissingPicture << "visit.html: broken link images/receipt.png (no file images/receipt.png)";
    QTest::newRow("a link out of the manual")
        << Fault::OutOfManual << "visit.html: broken link ../README.md (leads out of the manual)";
    QTest::newRow("a page no page links to") << Fault::LostPage << "extra.html: no page links to it";
    QTest::newRow("a picture no page shows") << Fault::PictureNotShown << "images/extra.png: no page shows it";
    QTest::newRow("a picture without the stamp")
        << Fault::PictureUnstamped << "images/visit.png: carries no build stamp (velinka-build)";
    QTest::newRow("a program built again since") << Fault::ProgramRebuilt << "images/visit.png: drawn by another build";
}

// Builds a two-page manual that is sound as it stands, plants at most one fault, and runs --check
// against it.
void TestManual::checkFindsEachFault()
{
    QFETCH(Fault, fault);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("velinka"));
    QVERIFY(write(program, "the program of one build"));
    // The stamp is taken before any rewrite of the program. In the ProgramRebuilt row it therefore
    // belongs to the old bytes.
    const QString stamp = stampOf(program);
    const QString book = dir.filePath(QStringLiteral("clinic_book"));

    // The sound index links to a page, an anchor on that page, an anchor on itself, an https link
    // and a mailto link. Since the sound row must pass, the check has to accept all of these
    // kinds. The stylesheet link is met by manual.css, written below.
    QByteArray index = "<html><head><link rel=\"stylesheet\" href=\"manual.css\"></head><body>"
                       "<a href=\"visit.html\">ตรวจ - รักษา</a> <a href=\"visit.html#receipt\">ใบเสร็จ</a>"
                       "<a href=\"#top\" id=\"top\">สารบัญ</a> <a href=\"https://www.debian.org/\">Debian</a>"
                       "<a href='mailto:clinic@example.org'>mail</a>";
    // visit.html links back to the index and shows visit.png, so every page and the one picture
    // are reached in the sound manual.
    QByteArray visit = "<html><body><img src=\"images/visit.png\" alt=\"\"><h2 id=\"receipt\">ใบเสร็จ</h2>"
                       "<a href=\"index.html\">สารบัญ</a>";
    // Planted links are appended before the closing tags are added at the write.
    if (fault == Fault::MissingPage) index += "<a href=\"labels.html\">ฉลาก</a>";
    if (fault == Fault::MissingAnchor) index += "<a href=\"visit.html#drug-labels\">ฉลากยา</a>";
    if (fault == Fault::MissingPicture) visit += "<img src=\"images/receipt.png\">";
    if (fault == Fault::OutOfManual) visit += "<a href=\"../README.md\">README</a>";
    QVERIFY(write(book + QStringLiteral("/index.html"), index + "</body></html>"));
    QVERIFY(write(book + QStringLiteral("/visit.html"), visit + "</body></html>"));
    QVERIFY(write(book + QStringLiteral("/manual.css"), "body { margin: 1em }"));
    QVERIFY(writePicture(book + QStringLiteral("/images/visit.png"), fault == Fault::PictureUnstamped ? QString() : stamp));
    // extra.html links out to the index, but no page links to it.
    if (fault == Fault::LostPage) QVERIFY(write(book + QStringLiteral("/extra.html"), "<a href=\"index.html\">สารบัญ</a>"));
    // extra.png is stamped so that the only problem it can raise is that no page shows it.
    if (fault == Fault::PictureNotShown) QVERIFY(writePicture(book + QStringLiteral("/images/extra.png"), stamp));
    // Rewriting the program after the pictures were stamped changes its hash, so visit.png now
    // carries the stamp of another build.
    if (fault == Fault::ProgramRebuilt) QVERIFY(write(program, "the program of the next build"));

    const Run r = runTool({QStringLiteral("--check"), book, QStringLiteral("--program"), program});
    if (problem.isEmpty()) {
        QVERIFY2(r.exitCode == 0, qPrintable(r.output));
        return;
    }
    QVERIFY2(r.exitCode == 1, qPrintable(r.output));
    QVERIFY2(r.output.contains(problem), qPrintable(r.output));
    // The count shows the planted fault is the only problem found. A mistake in the sound part
    // would raise it above one.
    QVERIFY2(r.output.contains(QStringLiteral("1 problem(s)")), qPrintable(r.output));
}

// A folder given as the output that the tool did not make (it may be the
// user's) is left as it is.
void TestManual::toolEmptiesOnlyAFolderItMade()
{
    // The output folder mine already holds a user's file and was not made by the tool.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("velinka"));
    QVERIFY(write(program, "a program"));
    QVERIFY(write(dir.filePath(QStringLiteral("source/index.html")), "<html></html>"));
    const QString notes = dir.filePath(QStringLiteral("mine/notes.txt"));
    QVERIFY(write(notes, "the clinic's notes"));

    const Run r = runTool({QStringLiteral("--source"), dir.filePath(QStringLiteral("source")), QStringLiteral("--out"),
                           dir.filePath(QStringLiteral("mine")), QStringLiteral("--program"), program});
    // The tool must refuse with exit code 1 rather than write into the folder.
    QVERIFY2(r.exitCode == 1, qPrintable(r.output));
    QVERIFY2(r.output.contains(QStringLiteral("was not made by velinka-manual")), qPrintable(r.output));
    QVERIFY(QFile::exists(notes));
    // Hidden is included so that a hidden file the tool left behind would also make this
    // comparison fail.
    QCOMPARE(QDir(dir.filePath(QStringLiteral("mine"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("notes.txt")});
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestManual)
#include "test_manual.moc"
