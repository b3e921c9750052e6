/*
 * Reads back a written .xlsx file without a zip library. ReadZipMembers walks the zip's central
 * directory, inflates each member with raw zlib and checks its CRC. ReadXlsx then requires the
 * core parts, checks that every XML part parses, and reads the first sheet. Styles and shared
 * strings are read first into lists indexed the way the sheet refers to them (the cell's s
 * attribute and a shared-string index), so each cell is resolved in one pass over sheet1.xml. A
 * failure sets only the error, which callers test with ok().
 */
#include "support/xlsxreader.h"

#include <QFile>
#include <QList>
#include <QXmlStreamReader>

#include <zlib.h>

namespace {

// Reads a little-endian unsigned value of 1 to 4 bytes, shifting in the highest byte first. For
// example, the bytes 0x50 0x4b read with a size of 2 give 0x4b50.
quint32 le(const QByteArray& b, qsizetype at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b.at(at + i));
    return v;
}

bool inflateRaw(const QByteArray& in, qsizetype size, QByteArray* out)
{
    out->resize(size);
    z_stream s{};
    // Negative window bits select a raw deflate stream with no zlib or gzip header, which is how
    // zip stores method 8 data.
    if (inflateInit2(&s, -MAX_WBITS) != Z_OK) return false;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out->data());
    s.avail_out = uInt(out->size());
    const int result = inflate(&s, Z_FINISH);
    // Success needs the whole stream to end within this single Z_FINISH call and to produce
    // exactly the uncompressed size from the central directory. The buffer is sized to that value,
    // so longer data cannot reach Z_STREAM_END.
    const bool ok = result == Z_STREAM_END && s.total_out == uLong(size);
    inflateEnd(&s);
    return ok;
}

// The number format codes of the built-in formats a sheet may name.
QString builtinFormat(int id)
{
    switch (id) {
    case 0: return {};
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    default: return QStringLiteral("builtin %1").arg(id);
    }
}

struct Style {
    QString format;
    bool bold = false;
};

QList<Style> readStyles(const QByteArray& xml)
{
    QMap<int, QString> formats;
    QList<bool> fontBold;
    QList<Style> styles;
    QXmlStreamReader r(xml);
    // Tracks which section the reader is in. font and xf elements also occur outside fonts and
    // cellXfs (cellStyleXfs and dxfs have them too), so they are counted only inside those two
    // sections.
    enum { None, Fonts, CellXfs } in = None;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == u"numFmt")
                formats.insert(r.attributes().value(QLatin1String("numFmtId")).toInt(), r.attributes().value(QLatin1String("formatCode")).toString());
            else if (name == u"fonts") in = Fonts;
            else if (name == u"cellXfs") in = CellXfs;
            else if (name == u"font" && in == Fonts) fontBold << false;
            else if (name == u"b" && in == Fonts && !fontBold.isEmpty()) fontBold.last() = true;
            else if (name == u"xf" && in == CellXfs) {
                const int id = r.attributes().value(QLatin1String("numFmtId")).toInt();
                const int font = r.attributes().value(QLatin1String("fontId")).toInt();
                // A custom numFmt code wins over the built-in id. numFmt codes are collected as
                // they are met, which comes before cellXfs in the standard's element order. A font
                // index past the list gives not-bold through QList::value's default.
                styles << Style{formats.contains(id) ? formats.value(id) : builtinFormat(id), fontBold.value(font)};
            }
        } else if (r.isEndElement() && (r.name() == u"fonts" || r.name() == u"cellXfs")) {
            in = None;
        }
    }
    return styles;
}

QStringList readSharedStrings(const QByteArray& xml)
{
    QStringList strings;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        // Each si starts a new entry, and every t inside it (plain or rich-text run) is appended
        // to it, so a string split into runs reads back whole.
        if (r.isStartElement() && r.name() == u"si") strings << QString();
        else if (r.isStartElement() && r.name() == u"t" && !strings.isEmpty()) strings.last() += r.readElementText();
    }
    return strings;
}

} // namespace

QMap<QString, QByteArray> ReadZipMembers(const QString& path, QString* error)
{
    QMap<QString, QByteArray> members;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return {};
    }
    const QByteArray zip = file.readAll();
    // The end of the central directory: its signature, looked for from the end.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size()) {
        *error = QStringLiteral("no end of central directory");
        return {};
    }
    // In the end-of-central-directory record, offset 10 holds the total number of entries and
    // offset 16 the central directory's start offset.
    const int count = int(le(zip, end + 10, 2));
    qsizetype at = le(zip, end + 16, 4);
    for (int i = 0; i < count; ++i) {
        if (at + 46 > zip.size() || le(zip, at, 4) != 0x02014b50) {
            *error = QStringLiteral("bad central directory entry %1").arg(i);
            return {};
        }
        const int method = int(le(zip, at + 10, 2));
        const quint32 crc = le(zip, at + 16, 4);
        const qsizetype packed = le(zip, at + 20, 4);
        const qsizetype size = le(zip, at + 24, 4);
        const int nameLength = int(le(zip, at + 28, 2));
        const int extraLength = int(le(zip, at + 30, 2));
        const int commentLength = int(le(zip, at + 32, 2));
        const qsizetype local = le(zip, at + 42, 4);
        const QString name = QString::fromUtf8(zip.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;
        if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50) {
            *error = QStringLiteral("bad local header of %1").arg(name);
            return {};
        }
        // The data begins after the local header's 30 fixed bytes plus that header's own name and
        // extra lengths, which can differ from the central directory's. For example, a local
        // header at 0 with a 19-byte name and no extra field puts the data at 49.
        const qsizetype data = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
        if (data + packed > zip.size()) {
            *error = QStringLiteral("%1 is cut short").arg(name);
            return {};
        }
        const QByteArray raw = zip.mid(data, packed);
        QByteArray content;
        if (method == 0) {
            content = raw;
        } else if (method != 8 || !inflateRaw(raw, size, &content)) {
            *error = QStringLiteral("%1 does not inflate (method %2)").arg(name).arg(method);
            return {};
        }
        // The CRC is checked on the decompressed bytes, and for stored members as well.
        if (crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())) != crc) {
            *error = QStringLiteral("%1 fails its CRC").arg(name);
            return {};
        }
        members.insert(name, content);
    }
    return members;
}

XlsxSheet ReadXlsx(const QString& path)
{
    XlsxSheet sheet;
    const QMap<QString, QByteArray> members = ReadZipMembers(path, &sheet.error);
    if (!sheet.ok()) return sheet;
    for (const char* required : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml", "xl/styles.xml"})
        if (!members.contains(QString::fromLatin1(required))) {
            sheet.error = QStringLiteral("no %1").arg(QString::fromLatin1(required));
            return sheet;
        }
    // Every part is well-formed XML (a text the writer failed to escape is not).
    for (auto m = members.cbegin(); m != members.cend(); ++m) {
        if (!m.key().endsWith(QLatin1String(".xml")) && !m.key().endsWith(QLatin1String(".rels"))) continue;
        QXmlStreamReader check(m.value());
        while (!check.atEnd()) check.readNext();
        if (check.hasError()) {
            sheet.error = m.key() + QStringLiteral(": ") + check.errorString();
            return sheet;
        }
    }
    sheet.sheetXml = members.value(QStringLiteral("xl/worksheets/sheet1.xml"));
    // Without a sharedStrings part this is an empty array, which gives an empty list. A cell of
    // type s then reads as an empty string.
    sheet.sharedStringsXml = members.value(QStringLiteral("xl/sharedStrings.xml"));
    const QStringList strings = readSharedStrings(sheet.sharedStringsXml);
    const QList<Style> styles = readStyles(members.value(QStringLiteral("xl/styles.xml")));

    QXmlStreamReader w(members.value(QStringLiteral("xl/workbook.xml")));
    while (!w.atEnd() && sheet.name.isEmpty())
        if (w.readNext() == QXmlStreamReader::StartElement && w.name() == u"sheet")
            sheet.name = w.attributes().value(QLatin1String("name")).toString();

    QXmlStreamReader r(sheet.sheetXml);
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) continue;
        if (r.name() == u"pane" && r.attributes().value(QLatin1String("state")) == u"frozen") {
            sheet.frozenRows = r.attributes().value(QLatin1String("ySplit")).toInt();
        } else if (r.name() == u"col") {
            const int first = r.attributes().value(QLatin1String("min")).toInt();
            const int last = r.attributes().value(QLatin1String("max")).toInt();
            // A col element covers min to max inclusive and gives each of those columns the same
            // width. For example, min 2 and max 4 fills columns 2, 3 and 4.
            for (int c = first; c <= last; ++c) sheet.widths.insert(c, r.attributes().value(QLatin1String("width")).toDouble());
        } else if (r.name() == u"c") {
            const QString ref = r.attributes().value(QLatin1String("r")).toString();
            const QString type = r.attributes().value(QLatin1String("t")).toString();
            const Style style = styles.value(r.attributes().value(QLatin1String("s")).toInt());
            XlsxCell cell;
            cell.format = style.format;
            cell.bold = style.bold;
            // Reads on to this cell's end tag, taking v as the value and appending each t of an
            // inline string. readElementText leaves the reader on the child's end tag, so the loop
            // carries on inside the cell.
            while (!(r.isEndElement() && r.name() == u"c") && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && r.name() == u"v") cell.value = r.readElementText();
                else if (r.isStartElement() && r.name() == u"t") cell.value += r.readElementText();
            }
            if (type == u"s") {
                cell.type = XlsxCell::Type::Text;
                // For a shared string, the value read is the index, which is then replaced by the
                // string. For example, a v of 3 gives the fourth entry.
                cell.value = strings.value(cell.value.toInt());
            } else if (type == u"inlineStr" || type == u"str") {
                cell.type = XlsxCell::Type::Text;
            } else if (type.isEmpty() || type == u"n") {
                // A missing t attribute means a number. Other types, such as b or e, stay Other.
                cell.type = XlsxCell::Type::Number;
            }
            sheet.cells.insert(ref, cell);
        }
    }
    if (r.hasError()) sheet.error = QStringLiteral("sheet1.xml: ") + r.errorString();
    return sheet;
}
