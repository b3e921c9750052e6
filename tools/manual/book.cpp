/*
 * Builds and checks the manual folder. CopyBook empties an output folder only if it is empty or
 * holds the marker, makes images/, writes an unstamped marker, then copies the top-level .html and
 * .css files. MarkBook later rewrites the marker with the stamp that BuildStamp derives from the
 * program file. CheckBook reads every page once, collects its anchor ids and its links through
 * PageLinks, resolves each link with targetOf, walks the links from index.html, and checks that
 * each PNG in the folder is shown and carries the stamp. LooksDrawn samples pixels to reject
 * one-colour grabs.
 */
#include "book.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace {

// An unreadable page reads as empty, so it is checked as having no links and no anchors.
QString readText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// The ids a page's anchors can aim at.
QSet<QString> anchorsOf(const QString& html)
{
    // The backreference makes the closing quote match the opening one, so id="a'b" yields a'b.
    // Without DotMatchesEverythingOption, a value that spans a line break is not collected.
    static const QRegularExpression id(QStringLiteral(R"(\b(?:id|name)\s*=\s*(["'])(.*?)\1)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QSet<QString> out;
    for (auto it = id.globalMatch(html); it.hasNext();) out.insert(it.next().captured(2));
    return out;
}

bool isExternal(const QString& link)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    return scheme.match(link).hasMatch();
}

bool isPage(const QString& path) { return path.endsWith(QLatin1String(".html"), Qt::CaseInsensitive); }

// A link of a page split into the file (relative to the manual's folder,
// cleaned; empty for the page itself) and the anchor.
struct Target {
    QString file;
    QString anchor;
    bool outside = false;
};

// For example, "guide.html?x=1#Step%202" gives file "guide.html" and anchor "Step 2", and "#top"
// gives an empty file. Splitting on '#' happens before percent-decoding, so an encoded %23 stays
// part of the path.
Target targetOf(const QString& link)
{
    Target t;
    QString path = link;
    const qsizetype hash = path.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        t.anchor = QUrl::fromPercentEncoding(path.mid(hash + 1).toUtf8());
        path.truncate(hash);
    }
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0) path.truncate(query);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty()) return t;
    t.file = QDir::cleanPath(path);
    // cleanPath turns "a/../../b" into "../b", so an escape written anywhere in the path is caught
    // by the prefix test.
    t.outside = t.file.startsWith(QLatin1String("../")) || t.file == QLatin1String("..") || QDir::isAbsolutePath(t.file);
    return t;
}

} // namespace

// The error pointer may be null here. CopyBook and MarkBook write through theirs without a check.
// The hex of the 32-byte digest is 64 characters.
QString BuildStamp(const QString& programFile, QString* error)
{
    QFile f(programFile);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("cannot read %1: %2").arg(programFile, f.errorString());
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) {
        if (error) *error = QStringLiteral("cannot read %1").arg(programFile);
        return {};
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool CopyBook(const QString& sourceFolder, const QString& outputFolder, QString* error)
{
    const QDir source(sourceFolder);
    if (!source.exists(QStringLiteral("index.html"))) {
        *error = QStringLiteral("%1 holds no index.html").arg(sourceFolder);
        return false;
    }
    const QFileInfo out(outputFolder);
    if (out.exists()) {
        // Comparing canonical paths catches the source reached through a symlink or a differently
        // spelled path.
        if (out.canonicalFilePath() == QFileInfo(sourceFolder).canonicalFilePath()) {
            *error = QStringLiteral("the output folder is the source folder");
            return false;
        }
        // Only a folder this tool made is emptied.
        QDir outDir(outputFolder);
        // An empty folder may always be reused. A non-empty one only if it already holds the
        // marker.
        if (!outDir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) &&
            !outDir.exists(QString::fromLatin1(MarkerFileName))) {
            *error = QStringLiteral("%1 is not empty and was not made by velinka-manual; not touched").arg(outputFolder);
            return false;
        }
        // A link to the folder (the demo's) stays; what it holds goes.
        for (const QFileInfo& e : outDir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // A symlinked directory is removed as a link by QFile::remove, not recursed into, so
            // the folder it points at keeps its contents.
            const bool gone = e.isDir() && !e.isSymLink() ? QDir(e.filePath()).removeRecursively() : QFile::remove(e.filePath());
            if (!gone) {
                *error = QStringLiteral("cannot remove %1").arg(e.filePath());
                return false;
            }
        }
    }
    // mkpath makes the output folder and images/ together, and succeeds when they already exist.
    if (!QDir().mkpath(QDir(outputFolder).filePath(QStringLiteral("images")))) {
        *error = QStringLiteral("cannot make %1").arg(outputFolder);
        return false;
    }
    // A first mark, without a stamp, so that a run stopped half-way can be run again.
    if (!MarkBook(outputFolder, QString(), error)) return false;
    // Only files directly in the source folder are copied. The output was just emptied, so
    // QFile::copy, which fails on an existing target, finds none.
    const QStringList files = source.entryList({QStringLiteral("*.html"), QStringLiteral("*.css")}, QDir::Files);
    for (const QString& name : files) {
        const QString to = QDir(outputFolder).filePath(name);
        if (!QFile::copy(source.filePath(name), to)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(source.filePath(name), to);
            return false;
        }
        // Copies of read-only sources may be replaced by the next run.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    }
    return true;
}

bool MarkBook(const QString& outputFolder, const QString& stamp, QString* error)
{
    QFile marker(QDir(outputFolder).filePath(QString::fromLatin1(MarkerFileName)));
    // Truncate drops the earlier stamp. The first mark, with an empty stamp, is a single newline.
    if (!marker.open(QIODevice::WriteOnly | QIODevice::Truncate) || marker.write(stamp.toLatin1() + '\n') < 0) {
        *error = QStringLiteral("cannot write %1").arg(marker.fileName());
        return false;
    }
    return true;
}

QStringList PageLinks(const QString& html)
{
    // The lazy match stops at the first quote equal to the opening one. DotMatchesEverything keeps
    // a value that spans lines as one link.
    static const QRegularExpression link(QStringLiteral(R"(\b(?:href|src)\s*=\s*(["'])(.*?)\1)"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    QStringList out;
    for (auto it = link.globalMatch(html); it.hasNext();) out << it.next().captured(2);
    return out;
}

QStringList CheckBook(const QString& folder, const QString& stamp)
{
    QStringList problems;
    const QDir dir(folder);
    // Sorting by name keeps the order of reported problems stable from run to run.
    const QStringList pages = dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
    if (!pages.contains(QStringLiteral("index.html"))) problems << QStringLiteral("index.html: missing");

    QHash<QString, QString> html;
    QHash<QString, QSet<QString>> anchors;
    for (const QString& p : pages) {
        html.insert(p, readText(dir.filePath(p)));
        anchors.insert(p, anchorsOf(html.value(p)));
    }

    QHash<QString, QStringList> pagesLinked; // page -> pages it links to
    QSet<QString> picturesShown;
    for (const QString& p : pages) {
        for (const QString& link : PageLinks(html.value(p))) {
            if (link.trimmed().isEmpty()) {
                problems << QStringLiteral("%1: empty link").arg(p);
                continue;
            }
            if (isExternal(link)) continue;
            const Target t = targetOf(link);
            if (t.outside) {
                problems << QStringLiteral("%1: broken link %2 (leads out of the manual)").arg(p, link);
                continue;
            }
            // A link with only an anchor refers back to the page that holds it.
            const QString file = t.file.isEmpty() ? p : t.file;
            // isFile also rejects a link that names a folder.
            if (!QFileInfo(dir.filePath(file)).isFile()) {
                problems << QStringLiteral("%1: broken link %2 (no file %3)").arg(p, link, file);
                continue;
            }
            // Only .png targets count as pictures shown. Other linked files are checked only for
            // existence.
            if (isPage(file)) {
                pagesLinked[p] << file;
                if (!t.anchor.isEmpty() && !anchors.value(file).contains(t.anchor))
                    problems << QStringLiteral("%1: broken link %2 (no anchor \"%3\" in %4)").arg(p, link, t.anchor, file);
            } else if (file.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
                picturesShown.insert(file);
            }
        }
    }

    // Every page can be reached from the contents.
    QSet<QString> reached;
    // The walk is depth-first using a stack. Already reached pages stop cycles, and targets not
    // among the top-level pages are skipped.
    QStringList todo{QStringLiteral("index.html")};
    while (!todo.isEmpty()) {
        const QString p = todo.takeLast();
        if (reached.contains(p) || !html.contains(p)) continue;
        reached.insert(p);
        todo << pagesLinked.value(p);
    }
    for (const QString& p : pages)
        if (!reached.contains(p)) problems << QStringLiteral("%1: no page links to it").arg(p);

    // Every picture is shown and is of this build.
    QStringList pictures;
    // Subdirectories are searched so images/ is included. relativeFilePath gives "images/x.png",
    // the same form a cleaned link has, so the two sets compare.
    for (QDirIterator it(folder, {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        pictures << dir.relativeFilePath(it.next());
    std::sort(pictures.begin(), pictures.end());
    for (const QString& png : std::as_const(pictures)) {
        if (!picturesShown.contains(png)) problems << QStringLiteral("%1: no page shows it").arg(png);
        QImageReader reader(dir.filePath(png));
        // text() reads the PNG text entry without the picture having to match anything else. An
        // absent key reads as empty.
        const QString found = reader.text(QString::fromLatin1(BuildStampKey));
        if (found.isEmpty())
            problems << QStringLiteral("%1: carries no build stamp (%2)").arg(png, QString::fromLatin1(BuildStampKey));
        else if (found != stamp)
            problems << QStringLiteral("%1: drawn by another build (stamp %2), not by this one (%3)").arg(png, found, stamp);
    }
    return problems;
}

// About a 64 by 64 grid of points is sampled. A 1366x768 grab uses steps of 21 and 12, giving 66
// by 64 samples, while a 10x10 image has every pixel checked. More than 20 samples differing from
// the top-left pixel count as drawn.
bool LooksDrawn(const QImage& image)
{
    if (image.isNull()) return false;
    const QRgb first = image.pixel(0, 0);
    const int stepX = std::max(1, image.width() / 64);
    const int stepY = std::max(1, image.height() / 64);
    int other = 0;
    for (int y = 0; y < image.height(); y += stepY)
        for (int x = 0; x < image.width(); x += stepX)
            if (image.pixel(x, y) != first) ++other;
    return other > 20;
}
