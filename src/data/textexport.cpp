/*
 * Turns rows of values into text exports in code page 874 with CR LF line ends. WriteQueryExport
 * reads an executed query in full, ExportLines makes each row a line of single-quoted,
 * comma-separated values through ExportValueText, and WriteCp874Lines feeds the lines to a
 * Cp874LineWriter. The writer gathers lines in pending_ and, once about a million UTF-16 units
 * have gathered, converts them with iconv and writes them as one piece. It opens the output file,
 * making its folder first, only at its first flush, and keeps the first failure in failure_ so
 * that later writes are dropped and commit returns it.
 */
#include "data/textexport.h"

#include "data/outputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <optional>
#include <iconv.h>

namespace {

// Length of the UTF-8 sequence that starts with this byte.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    // Any other byte, including a stray continuation byte, counts as 4; the caller clamps the skip
    // to what is left of the input.
    return 4;
}

// The text in code page 874, '?' for a character it cannot hold (an export
// is not refused for one such character); nothing when the C library has no
// converter for the code page.
std::optional<QByteArray> toCp874(const QString& text)
{
    iconv_t converter = iconv_open("CP874", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;

    QByteArray in = text.toUtf8();
    // UTF-8 spends at least one byte on each character and CP874 writes exactly one, so the output
    // never outgrows this buffer.
    QByteArray out(in.size(), Qt::Uninitialized); // one byte per character at most
    char* inPtr = in.data();
    size_t inLeft = static_cast<size_t>(in.size());
    char* outPtr = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    bool ok = true;
    while (inLeft > 0) {
        if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) continue;
        // Only EILSEQ, a character with no CP874 byte, is skipped; any other iconv error fails the
        // whole conversion.
        if (errno != EILSEQ) {
            ok = false;
            break;
        }
        // The whole UTF-8 sequence is skipped, so a 4-byte emoji becomes a single '?'.
        const size_t skip = std::min<size_t>(sequenceLength(static_cast<unsigned char>(*inPtr)), inLeft);
        inPtr += skip;
        inLeft -= skip;
        *outPtr++ = '?';
        --outLeft;
    }
    iconv_close(converter);
    if (!ok) return std::nullopt;
    // Drops the part of the buffer the conversion did not fill.
    out.truncate(out.size() - static_cast<qsizetype>(outLeft));
    return out;
}

QString quoted(const QString& text) { return u'\'' + text + u'\''; }

} // namespace

AttemptStatus WriteCp874Lines(const QString& path, const QStringList& lines)
{
    Cp874LineWriter out(path);
    for (const QString& line : lines) out.write(line);
    return out.commit();
}

namespace {

// What the writer gathers before it converts and writes a piece.
constexpr qsizetype PieceChars = 1 << 20;

} // namespace

Cp874LineWriter::Cp874LineWriter(const QString& path)
    : path_(path)
{
}

Cp874LineWriter::~Cp874LineWriter() { delete out_; }

void Cp874LineWriter::write(const QString& line)
{
    if (failure_) return;
    pending_ += line;
    pending_ += QStringLiteral("\r\n");
    // When a flush fails, failure_ is set and every later line is dropped; commit then reports
    // that failure.
    if (pending_.size() >= PieceChars) flush();
}

bool Cp874LineWriter::flush()
{
    if (failure_) return false;
    // Because commit always flushes, a writer given no lines still creates an empty file.
    if (!out_) {
        const AttemptStatus folder = MakeOutputFolder(QFileInfo(path_).absolutePath());
        if (!folder) {
            failure_ = folder.refusal();
            return false;
        }
        out_ = new OutputFile(path_);
        if (!out_->open()) {
            failure_ = Refused(out_->errorString());
            return false;
        }
    }
    const std::optional<QByteArray> bytes = toCp874(pending_);
    pending_.clear();
    if (!bytes) {
        failure_ = Refused(QStringLiteral("แปลงข้อความเป็นรหัสภาษาไทย (874) ไม่ได้"));
        return false;
    }
    if (out_->file().write(*bytes) != bytes->size()) {
        failure_ = Refused(out_->file().errorString());
        return false;
    }
    return true;
}

AttemptStatus Cp874LineWriter::commit()
{
    // Every path on which flush returns false has set failure_, and after it returns true out_ is
    // open.
    if (!flush()) return *failure_;
    if (!out_->commit()) return Refused(out_->errorString());
    return Done{};
}

QString ExportValueText(const QVariant& value)
{
    if (value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (!std::isfinite(v)) return value.toString();
        // Fifteen significant digits hold what a double holds exactly;
        // beyond them, and beyond ten decimals, is the binary's noise.
        const int whole = std::fabs(v) < 1 ? 1 : int(std::floor(std::log10(std::fabs(v)))) + 1;
        QString text = QString::number(v, 'f', std::clamp(15 - whole, 0, 10));
        while (text.endsWith(u'0')) text.chop(1);
        if (text.endsWith(u'.')) text.chop(1);
        // A tiny negative value such as -1e-20 prints as "-0.00000000000000", which trims to "-0".
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    default:
        return value.toString();
    }
}

QString ExportNamesLine(const QStringList& columns)
{
    QStringList names;
    for (const QString& c : columns) names << quoted(c);
    return names.join(u',');
}

QString ExportValuesLine(const QVariantList& row)
{
    QStringList values;
    for (const QVariant& v : row) values << quoted(ExportValueText(v));
    return values.join(u',');
}

QStringList ExportLines(const QStringList& columns, const QList<QVariantList>& rows)
{
    QStringList lines{ExportNamesLine(columns)};
    for (const QVariantList& row : rows) lines << ExportValuesLine(row);
    return lines;
}

QString ExportOutcomeText(ExportOutcome outcome, const QString& path)
{
    switch (outcome) {
    case ExportOutcome::NoRows: return QStringLiteral("ไม่มีรายการ...");
    case ExportOutcome::NotWritten: return QStringLiteral("ไม่สามารถดำเนิการได้...");
    case ExportOutcome::Written: break;
    }
    return QStringLiteral("บันทึกลงแฟ้ม  ") + path + QStringLiteral(" สำเร็จ...");
}

ExportOutcome WriteQueryExport(const QString& path, QSqlQuery& query)
{
    // first() also moves the query to its first row, so the do-while below reads that row before
    // it calls next().
    if (!query.first()) return ExportOutcome::NoRows;

    const QSqlRecord record = query.record();
    QStringList columns;
    for (int i = 0; i < record.count(); ++i) columns << record.fieldName(i);
    QList<QVariantList> rows;
    do {
        QVariantList values;
        // The column count is taken once, from the record read at the first row.
        for (int i = 0; i < record.count(); ++i) values << query.value(i);
        rows << values;
    } while (query.next());
    const QStringList lines = ExportLines(columns, rows);

    if (!WriteCp874Lines(path, lines)) return ExportOutcome::NotWritten;
    return ExportOutcome::Written;
}
