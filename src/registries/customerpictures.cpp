/*
 * Ties a customer number and a picture slot to a file in the picture folder, and loads, stores and
 * renames those files. Every operation goes through PicturePath. A number that IsPictureNumber
 * rejects gives an empty path, and then nothing is read, written or renamed. Storing copies the
 * chosen file through an OutputFile and commits only after the whole copy is written. Renaming
 * moves a former number's pictures to a new one without replacing any picture already there.
 */
#include "registries/customerpictures.h"

#include "data/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The data folder must already end with a separator, because the parts are joined without one.
QString PictureFolder(const QString& dataFolder) { return dataFolder + QStringLiteral("pict_member/"); }

QString PictureFileName(const QString& customerNo, int n)
{
    // Neither the number nor n is checked here; callers that build paths go through PicturePath.
    return customerNo + QLatin1Char('_') + QString::number(n) + QStringLiteral(".jpg");
}

bool IsPictureNumber(const QString& customerNo)
{
    if (customerNo.isEmpty()) return false;
    // A separator, drive colon or control character anywhere makes the number unusable as a file
    // name.
    for (const QChar c : customerNo)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

QString PicturePath(const QString& folder, const QString& customerNo, int n)
{
    if (!IsPictureNumber(customerNo)) return {};
    return folder + PictureFileName(customerNo, n);
}

LoadedPicture LoadCustomerPicture(const QString& folder, const QString& customerNo, int n)
{
    LoadedPicture p;
    const QString path = PicturePath(folder, customerNo, n);
    // The isFile check keeps a directory or a missing path from being loaded; the image then stays
    // null.
    if (!path.isEmpty() && QFileInfo(path).isFile()) p.image.load(path);
    // found is set before the fallback, so temp.jpg never counts as the customer's own picture. If
    // temp.jpg cannot be read either, the image stays null.
    p.found = !p.image.isNull();
    if (!p.found) p.image.load(folder + QStringLiteral("temp.jpg"));
    return p;
}

AttemptStatus StoreCustomerPicture(const QString& folder, const QString& customerNo, int n, const QString& chosenFile)
{
    const auto fail = [](const QString& why) { return AttemptStatus(Refused(why)); };
    const QString target = PicturePath(folder, customerNo, n);
    if (target.isEmpty()) return fail(QStringLiteral("the customer number cannot name a file"));
    const QFileInfo source(chosenFile);
    if (!source.isFile()) return fail(QStringLiteral("no file %1").arg(chosenFile));
    // A folder that cannot be made returns MakeOutputFolder's own refusal unchanged.
    if (const AttemptStatus made = MakeOutputFolder(folder); !made) return made;
    // canonicalFilePath resolves links and relative parts, so two different spellings of the same
    // file compare equal.
    const QFileInfo existing(target);
    // Removing the target first would remove the very file chosen.
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath()) return Done{};
    // Written beside the target first, so that a failed copy keeps the old
    // picture; readable by no one the database is not readable by.
    QFile in(chosenFile);
    if (!in.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read %1: %2").arg(chosenFile, in.errorString()));
    OutputFile out(target);
    if (!out.open()) return fail(out.errorString());
    while (!in.atEnd()) {
        // Copies in chunks of 1 << 20 = 1,048,576 bytes.
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk counts as a failure only when the read set an error; otherwise the loop's
        // atEnd check ends it.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) return fail(in.errorString());
        // A short write fails before commit, so the old picture stays in place.
        if (out.file().write(chunk) != chunk.size()) return fail(out.file().errorString());
    }
    if (!out.commit()) return fail(out.errorString());
    return Done{};
}

void MoveCustomerPictures(const QString& folder, const QString& formerNo, const QString& newNo)
{
    // Goes through every slot, 1 to CustomerPictureCount.
    for (int n = 1; n <= CustomerPictureCount; ++n) {
        const QString from = PicturePath(folder, formerNo, n);
        const QString to = PicturePath(folder, newNo, n);
        // A slot is skipped when either number cannot name a file, when both numbers give the same
        // path, when the former number has no picture in that slot, or when the new number already
        // has one. For example, moving A1 to A2 renames A1_3.jpg to A2_3.jpg unless A2_3.jpg
        // exists.
        if (from.isEmpty() || to.isEmpty() || from == to || !QFileInfo::exists(from) || QFileInfo::exists(to)) continue;
        QFile::rename(from, to);
    }
}
