/*
 * Turns a SheetTable into an .xlsx workbook through libxlsxwriter, writing to OutputFile's
 * temporary path and committing only after the library has closed the workbook without an error.
 * SheetCellOf decides for each value whether it becomes an empty cell, a number or a text.
 * WriteSpreadsheet writes the bold captions in row 0 and the records from row 1. It grows each
 * column's width from the widest caption, text or shown number it meets, measured by textWidth and
 * shownNumber. The header row is frozen with a filter over every written row. A library error
 * stops the writing, but the workbook is still closed before the failure is returned.
 */
#include "data/spreadsheet.h"

#include "data/money.h"
#include "data/outputfile.h"
#include "data/thaidate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace {

// What a cell of a sheet may hold, in characters.
constexpr qsizetype MaxCellText = 32767;
// The width of a column, in characters of the sheet's font.
constexpr double MinWidth = 6;
constexpr double MaxWidth = 60;

// Cuts a text to MaxCellText UTF-16 units. When the cut falls between the two halves of a
// surrogate pair, the lone high half is dropped too, so a cell never holds half a character.
QString cellText(QString text)
{
    if (text.size() > MaxCellText) {
        text.truncate(MaxCellText);
        if (text.back().isHighSurrogate()) text.chop(1);
    }
    return text;
}

// The width the text takes in a cell, in characters: marks above and below
// a Thai letter take none.
double textWidth(const QString& text)
{
    double widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        double width = 0;
        for (const QChar c : line) {
            const QChar::Category category = c.category();
            // A low surrogate is skipped, so a character outside the Basic Multilingual Plane
            // counts once, through its high half.
            if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing || c.isLowSurrogate()) continue;
            width += 1;
        }
        widest = std::max(widest, width);
    }
    return widest;
}

// The Excel number format of a column, empty for Text and Date, which then get no format of their
// own. Decimals are clamped to 0..10: Number with 3 gives "#,##0.000", and with -1 gives "#,##0".
QByteArray numberFormat(const SheetColumn& column)
{
    switch (column.kind) {
    case CellKind::Integer:
        return "0";
    case CellKind::Money:
        return "#,##0.00";
    case CellKind::Number: {
        const int decimals = std::clamp(column.decimals, 0, 10);
        return decimals == 0 ? QByteArray("#,##0") : "#,##0." + QByteArray(decimals, '0');
    }
    case CellKind::Text:
    case CellKind::Date:
        break;
    }
    return {};
}

// The number as the sheet shows it, for the column's width.
QString shownNumber(const SheetColumn& column, double value)
{
    // Money and Number are shown in an English locale, so the width counts the comma separators
    // and the dot as the formats show them: 1234.5 as Money is "1,234.50", 8 characters. Integer
    // uses no separators, like its format "0".
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    switch (column.kind) {
    case CellKind::Integer:
        return QString::number(value, 'f', 0);
    case CellKind::Money:
        return english.toString(value, 'f', 2);
    default:
        return english.toString(value, 'f', std::clamp(column.decimals, 0, 10));
    }
}

// A sheet's name: at most 31 characters, none of []:*?/\, not starting or
// ending with an apostrophe.
QString sheetName(const QString& name)
{
    // Whitespace is simplified both before and after the forbidden characters are replaced: "a /
    // b" becomes "a   b" and then "a b".
    QString cleaned = name.simplified();
    for (QChar& c : cleaned)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u' ';
    cleaned = cleaned.simplified();
    while (cleaned.startsWith(u'\'')) cleaned.remove(0, 1);
    // Leading apostrophes go before the cut and trailing ones after it, because the cut may leave
    // a new one at the end. A high surrogate left by the cut is dropped, as in cellText.
    cleaned.truncate(31);
    if (!cleaned.isEmpty() && cleaned.back().isHighSurrogate()) cleaned.chop(1);
    while (cleaned.endsWith(u'\'')) cleaned.chop(1);
    cleaned = cleaned.trimmed();
    return cleaned.isEmpty() ? QStringLiteral("Sheet1") : cleaned;
}

QString cannotWrite(const QString& path, const QString& why)
{
    return QStringLiteral("เขียนแฟ้ม Excel %1 ไม่สำเร็จ : %2").arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why);
}

QString libraryError(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

} // namespace

bool IsSpreadsheetPath(const QString& path) { return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive); }

// Only the last suffix is replaced: "report.2566.csv" gives "report.2566.xlsx", and a path with no
// suffix gets ".xlsx" added.
QString SpreadsheetPathFor(const QString& path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return base + QStringLiteral(".xlsx");
}

SheetCell SheetCellOf(const SheetColumn& column, const QVariant& value)
{
    SheetCell cell;
    // Null and invalid values give an empty cell in every column kind.
    if (!value.isValid() || value.isNull()) return cell;
    // An empty text leaves the cell empty, so no column writes an empty string cell.
    const auto asText = [&cell](const QString& text) {
        if (!text.isEmpty()) {
            cell.type = SheetCell::Type::Text;
            cell.text = cellText(text);
        }
        return cell;
    };
    switch (column.kind) {
    case CellKind::Text:
        return asText(value.toString());
    case CellKind::Date: {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
            const QDate date = value.toDate();
            return date.isValid() && date != ZeroDate() ? asText(DateToText(date)) : cell;
        }
        const QString text = value.toString();
        // The empty date ("  /  /    ") and blanks are no date.
        if (text.trimmed().remove(u'/').trimmed().isEmpty()) return cell;
        return asText(text.trimmed());
    }
    case CellKind::Integer:
    case CellKind::Number:
    case CellKind::Money: {
        bool ok = false;
        double number = value.toDouble(&ok);
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty()) return cell;
            number = text.toDouble(&ok);
        }
        // A value that is no finite number, such as "n/a" or an infinity, is written as its text
        // rather than dropped.
        if (!ok || !std::isfinite(number)) return asText(value.toString());
        if (column.kind == CellKind::Money) {
            // The amount to four decimals, as the program counts it: no
            // binary noise under the satang.
            const Money money = Money::fromDouble(number);
            // The double is replaced only when isCounted() accepts the amount; otherwise it is
            // written as it came.
            if (money.isCounted()) number = money.toDouble();
        }
        cell.type = SheetCell::Type::Number;
        cell.number = number;
        return cell;
    }
    }
    return cell;
}

AttemptStatus WriteSpreadsheet(const QString& path, const SheetTable& table)
{
    if (table.columns.isEmpty()) return Refused(cannotWrite(path, QStringLiteral("ไม่มีคอลัมน์ที่จะเขียน")));
    // There must be fewer rows than LXW_ROW_MAX because row 0 is the header, so the last record
    // lands on row rows.size().
    if (table.columns.size() > LXW_COL_MAX || table.rows.size() >= qsizetype(LXW_ROW_MAX))
        return Refused(cannotWrite(path, QStringLiteral("ข้อมูลมีมากเกินกว่าที่แผ่นงาน Excel หนึ่งแผ่นรับได้ เลือกช่วงที่สั้นลง")));

    OutputFile out(path);
    if (!out.open(OutputFile::Folder::MakeMissing)) return Refused(out.errorString());
    // The library gets OutputFile's temporary path, so the real path is replaced only by commit,
    // after a complete close.
    const QByteArray temporary = QFile::encodeName(out.temporaryPath());

    // The library writes its own parts to temporary files of the system's
    // and the workbook to the path at the close; the workbook is freed by
    // the close, whatever it returns.
    lxw_workbook_options options{};
    lxw_workbook* workbook = workbook_new_opt(temporary.constData(), &options);
    if (!workbook) return Refused(cannotWrite(path, QStringLiteral("หน่วยความจำไม่พอ")));
    const QByteArray name = sheetName(table.name).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, name.constData());
    // When the library refuses even the cleaned name, the sheet is added under the library's own
    // default name.
    if (!sheet) sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        workbook_close(workbook);
        return Refused(cannotWrite(path, QStringLiteral("สร้างแผ่นงานไม่ได้")));
    }

    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    QList<lxw_format*> formats;
    QList<double> widths;
    for (const SheetColumn& column : table.columns) {
        lxw_format* format = nullptr;
        // Each number column gets its own format object. Text and date columns keep nullptr, the
        // library's default format.
        if (const QByteArray pattern = numberFormat(column); !pattern.isEmpty()) {
            format = workbook_add_format(workbook);
            format_set_num_format(format, pattern.constData());
        }
        formats << format;
        // Bold is a little wider.
        widths << textWidth(column.caption) * 1.1;
    }

    lxw_error error = LXW_NO_ERROR;
    // Every loop stops at the first error, and the later loops test error too, so nothing more is
    // written after a failure.
    for (int c = 0; c < table.columns.size() && !error; ++c)
        error = worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(table.columns.at(c).caption).toUtf8().constData(), header);
    for (int r = 0; r < table.rows.size() && !error; ++r) {
        const QVariantList& row = table.rows.at(r);
        for (int c = 0; c < table.columns.size() && !error; ++c) {
            const SheetColumn& column = table.columns.at(c);
            // For a row shorter than the columns, row.value(c) gives an invalid QVariant, which
            // becomes an empty cell.
            const SheetCell cell = SheetCellOf(column, row.value(c));
            const auto at = lxw_row_t(r + 1);
            switch (cell.type) {
            case SheetCell::Type::Empty:
                break;
            case SheetCell::Type::Number:
                error = worksheet_write_number(sheet, at, lxw_col_t(c), cell.number, formats.at(c));
                // A number's width is the length of the text its format shows, such as 8 for
                // 1234.5 in a Money column.
                widths[c] = std::max(widths[c], double(shownNumber(column, cell.number).size()));
                break;
            case SheetCell::Type::Text:
                error = worksheet_write_string(sheet, at, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr);
                widths[c] = std::max(widths[c], textWidth(cell.text));
                break;
            }
        }
    }
    for (int c = 0; c < table.columns.size() && !error; ++c)
        error = worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::clamp(widths.at(c) + 2, MinWidth, MaxWidth), nullptr);
    if (!error) {
        worksheet_freeze_panes(sheet, 1, 0);
        // The filter spans the header and every record row, from column 0 to the last column.
        error = worksheet_autofilter(sheet, 0, 0, lxw_row_t(table.rows.size()), lxw_col_t(table.columns.size() - 1));
    }
    // The workbook is closed in every case to free it. An error from writing is reported before
    // one from the close.
    const lxw_error closed = workbook_close(workbook);
    if (error) return Refused(cannotWrite(path, libraryError(error)));
    if (closed) return Refused(cannotWrite(path, libraryError(closed)));
    // The temporary file replaces the path only here, after both the writing and the close
    // succeeded.
    if (!out.commit()) return Refused(out.errorString());
    return Done{};
}
