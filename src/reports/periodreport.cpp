/*
 * Runs a period report's statement over a date range and an optional filter, and hands the rows
 * and their totals to headless print and export commands and to an on-screen report window. A
 * PeriodRequest becomes a pair of date keys (PeriodKeys). These are bound as mBegin and mEnd into
 * the report's statement, and the result becomes a PeriodRows that either holds every row or keeps
 * a feed that runs the statement again each time it is read. Printouts, exporters, PeriodSheet and
 * PeriodRowsModel all read that PeriodRows. The window keeps the last successful run (rows_,
 * last_, processed_) and the category read at its first showing, and its printouts are built from
 * those.
 */
#include "reports/periodreport.h"

#include "data/money.h"
#include "data/numbers.h"
#include "data/thaidate.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/chartview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

// --- The rows of a run ------------------------------------------------------

int PeriodRows::columnIndex(const QString& column) const
{
    // Column names are stored upper case by uniqueColumns, so the asked name is upper-cased before
    // the lookup; an absent column gives -1.
    return int(columns.indexOf(column.toUpper()));
}

QVariant PeriodRows::value(int row, const QString& column) const
{
    const int i = columnIndex(column);
    // An unknown column or an out-of-range row gives a null QVariant rather than failing, so
    // callers can ask for columns a statement may not return.
    if (i < 0 || row < 0 || row >= rows.size()) return {};
    return rows.at(row).value(i);
}

QString PeriodRows::text(int row, const QString& column) const
{
    const QVariant v = value(row, column);
    // A null value reads as an empty string, never as the text of a default value.
    return v.isNull() ? QString() : v.toString();
}

// An index outside the totals gives 0.0, so a footer index past the list or below zero shows zero.
double PeriodRows::total(int i) const { return i >= 0 && i < totals.size() ? totals.at(i) : 0.0; }

ReportRows PeriodRows::reportRows() const
{
    // The rows share their columns and their values with the run's.
    const auto names = std::make_shared<const RowColumns>(columns);
    ReportRows out;
    out.reserve(rows.size());
    // Every ReportRow points at the one shared names list instead of each carrying its own copy.
    for (const QVariantList& r : rows) out.append(ReportRow(names, r));
    return out;
}

// A streamed run hands out its own feed; a held run wraps its rows in heldRows, so a reader gets
// rows the same way in either case.
ReportRowFeed PeriodRows::rowFeed() const { return feed ? feed : heldRows(reportRows()); }

bool PeriodRows::forEachRow(const std::function<bool(const QVariantList&)>& take, QString* failure) const
{
    // Held rows are walked in place; when take returns false the walk stops and false is returned,
    // and failure is left untouched.
    if (!feed) {
        for (const QVariantList& r : rows)
            if (!take(r)) return false;
        return true;
    }
    // Each call makes a new reader; for a streamed run this executes the statement again.
    const std::unique_ptr<ReportRowReader> reader = feed();
    ReportRow row;
    while (reader->next(row))
        if (!take(row.values())) return false;
    // failure is set only after every row has been read; a stop asked for by take returns false
    // earlier without setting it.
    if (failure) *failure = reader->failure();
    return reader->failure().isEmpty();
}

QStringList PeriodRows::texts(const QString& column) const
{
    QStringList out;
    // One entry per row, empty where the value is null or the column is unknown.
    for (int r = 0; r < count(); ++r) out << text(r, column);
    return out;
}

QString NoDataText() { return QStringLiteral("ไม่มีข้อมูล..."); }

QString LikeLiteral(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        // Each %, _ and backslash gets a backslash before it, so a LIKE pattern built from the
        // text matches those characters literally when the statement uses backslash as its escape.
        // Example: "10%_a" becomes "10\%\_a".
        if (ch == u'%' || ch == u'_' || ch == u'\\') out += u'\\';
        out += ch;
    }
    return out;
}

std::optional<std::pair<QString, QString>> PeriodKeys(const PeriodRequest& request)
{
    // The whole history: every date key.
    if (request.whole) return std::make_pair(QStringLiteral("00000000"), QStringLiteral("99999999"));
    // Otherwise the keys come from the period; callers such as runFromOptions treat an empty
    // result as dates that could not be read.
    return PeriodDateKeys(request.period());
}

namespace {

DbResult<ValueTable> runStatement(const Connection& c, PeriodStatement st, const std::pair<QString, QString>& keys)
{
    // st is taken by value, so these bindings never reach the caller's statement; the insert
    // replaces any binding already named mBegin or mEnd.
    st.bindings.insert(QStringLiteral("mBegin"), keys.first);
    st.bindings.insert(QStringLiteral("mEnd"), keys.second);
    return FetchValueTable(c, st.sql, st.bindings);
}

} // namespace

namespace {

// Two columns of one name (a joined table's) are told apart as TOTAL and TOTAL_1.
QStringList uniqueColumns(const QSqlRecord& header)
{
    // Example: fields TOTAL, total, TOTAL become TOTAL, TOTAL_1, TOTAL_2, because the second
    // upper-cases to TOTAL, which is taken, so n=1 is tried, and the third passes TOTAL_1 to reach
    // TOTAL_2. A real column already named TOTAL_1 that comes later becomes TOTAL_1_1.
    QStringList columns;
    for (int i = 0; i < header.count(); ++i) {
        const QString name = header.fieldName(i).toUpper();
        QString unique = name;
        for (int n = 1; columns.contains(unique); ++n) unique = name + QStringLiteral("_%1").arg(n);
        columns << unique;
    }
    return columns;
}

// The rows of a run's statement, one at a time as they are read, none
// kept; each reading runs the statement again on the connection it shares
// with the others (of one thread: a headless command's).
class StatementRowReader : public ReportRowReader {
public:
    // The constructor does the whole execution: it checks the connection is open, prepares, binds
    // and executes. Any failure is stored, and next then returns false at once, so a reader that
    // could not start reads as an empty, failed one.
    StatementRowReader(std::shared_ptr<const Connection> c, const PeriodStatement& st) : c_(std::move(c))
    {
        // The SQL is kept so a read error found later in next can name the statement.
        where_ = st.sql;
        if (!c_->isOpen()) {
            failure_ = c_->openFailure();
            return;
        }
        query_ = QSqlQuery(c_->db());
        // Rows are read once from start to end, so the query need not keep the rows it has passed.
        query_.setForwardOnly(true);
        if (query_.prepare(c_->dialect().statement(st.sql))) {
            for (auto it = st.bindings.cbegin(); it != st.bindings.cend(); ++it)
                query_.bindValue(QLatin1Char(':') + it.key(), it.value());
            if (query_.exec()) {
                // names_ is set only after a successful exec; next uses its absence as a second
                // sign that there is nothing to read.
                names_ = std::make_shared<const RowColumns>(uniqueColumns(query_.record()));
                columns_ = int(query_.record().count());
                return;
            }
        }
        // Reached when either prepare or exec fails; the failure is built from the query's last
        // error and the statement.
        failure_ = FailureOf(query_.lastError(), st.sql);
    }

    bool next(ReportRow& row) override
    {
        if (failure_ || !names_) return false;
        if (!query_.next()) {
            // The end of the rows and a driver error both stop next; only a valid lastError marks
            // the stop as a failure.
            if (query_.lastError().isValid()) failure_ = FailureOf(query_.lastError(), where_);
            return false;
        }
        QVariantList values;
        values.reserve(columns_);
        for (int i = 0; i < columns_; ++i) values << query_.value(i);
        row = ReportRow(names_, std::move(values));
        return true;
    }
    // No stored failure gives an empty string, which forEachRow reads as success.
    QString failure() const override { return failure_ ? FailureMessage(*failure_) : QString(); }
    const std::optional<DbFailure>& dbFailure() const { return failure_; }
    QStringList columns() const { return names_ ? names_->names() : QStringList(); }

private:
    // Shared ownership keeps the connection open for as long as any reader made by a streamed feed
    // is alive.
    std::shared_ptr<const Connection> c_;
    QString where_;
    QSqlQuery query_;
    std::shared_ptr<const RowColumns> names_;
    // The column count is read once after exec and used for every row.
    int columns_ = 0;
    std::optional<DbFailure> failure_;
};

} // namespace

DbResult<PeriodRows> RunPeriodReport(const Connection& c, const PeriodReport& report, const PeriodRequest& request)
{
    PeriodRows out;
    // Totals start as one zero per total column, so their indexes match totalColumns even when no
    // row comes back.
    for (qsizetype i = 0; i < report.totalColumns.size(); ++i) out.totals.append(0.0);
    const auto keys = PeriodKeys(request);
    // Unreadable dates or a report without a statement give empty rows rather than a failure.
    if (!keys || !report.statement) return out;
    const DbResult<ValueTable> table = runStatement(c, report.statement(request.filter), *keys);
    if (!table) return table.failure();
    out.columns = uniqueColumns(table->header);
    out.rows = table->rows;
    // Each total column is summed over every row through Money; a column missing from the result
    // keeps its zero.
    for (int t = 0; t < report.totalColumns.size(); ++t) {
        const int column = out.columnIndex(report.totalColumns.at(t));
        if (column < 0) continue;
        Money sum;
        for (const QVariantList& r : out.rows) sum += Money::fromDouble(r.value(column).toDouble());
        out.totals[t] = sum.toDouble();
    }
    // The totals statement's first row is appended after the column totals, so its values start at
    // index totalColumns.size(). Example: two total columns and a three-column totals statement
    // give five totals, that statement's at 2 to 4. With no row, value(0) is an empty list and
    // each appended total is zero.
    if (report.totalsStatement) {
        const DbResult<ValueTable> sums = runStatement(c, report.totalsStatement(request.filter), *keys);
        if (!sums) return sums.failure();
        const QVariantList first = sums->rows.value(0);
        for (int i = 0; i < sums->header.count(); ++i) out.totals.append(Money::fromDouble(first.value(i).toDouble()).toDouble());
    }
    return out;
}

// Works like RunPeriodReport, but no row is kept: the rows are counted and summed while they are
// read, and a feed that reads them again is left behind for the layout.
DbResult<PeriodRows> RunPeriodReportStreamed(std::shared_ptr<const Connection> c, const PeriodReport& report,
                                             const PeriodRequest& request)
{
    PeriodRows out;
    for (qsizetype i = 0; i < report.totalColumns.size(); ++i) out.totals.append(0.0);
    const auto keys = PeriodKeys(request);
    if (!keys || !report.statement) return out;
    PeriodStatement st = report.statement(request.filter);
    // The date keys are bound here instead of in runStatement because the same bound statement is
    // kept in the feed.
    st.bindings.insert(QStringLiteral("mBegin"), keys->first);
    st.bindings.insert(QStringLiteral("mEnd"), keys->second);
    // One reading counts the rows and sums the totals; the layout reads them again.
    StatementRowReader reader(c, st);
    // One Money sum per total column, in totalColumns order.
    QList<Money> sums(report.totalColumns.size());
    ReportRow row;
    while (reader.next(row)) {
        // streamed holds the count, since out.rows stays empty in this mode.
        ++out.streamed;
        for (int t = 0; t < report.totalColumns.size(); ++t)
            sums[t] += Money::fromDouble(row.value(report.totalColumns.at(t)).toDouble());
    }
    // A failure while opening, executing or reading ends the run with that failure, and no partial
    // result is returned.
    if (reader.dbFailure()) return *reader.dbFailure();
    out.columns = reader.columns();
    for (int t = 0; t < report.totalColumns.size(); ++t)
        if (out.columns.contains(report.totalColumns.at(t).toUpper())) out.totals[t] = sums.at(t).toDouble();
    if (report.totalsStatement) {
        const DbResult<ValueTable> sums = runStatement(*c, report.totalsStatement(request.filter), *keys);
        if (!sums) return sums.failure();
        const QVariantList first = sums->rows.value(0);
        for (int i = 0; i < sums->header.count(); ++i) out.totals.append(Money::fromDouble(first.value(i).toDouble()).toDouble());
    }
    // The feed copies the connection pointer and the bound statement; each call opens a fresh
    // reader that executes the statement again with the same bindings.
    out.feed = [c, st] { return std::make_unique<StatementRowReader>(c, st); };
    return out;
}

DbResult<QStringList> RunPeriodDoctors(const Connection& c, const PeriodReport& report, const PeriodRequest& request)
{
    QStringList names;
    const auto keys = PeriodKeys(request);
    // Without readable dates or a doctors statement the list is empty and not a failure.
    if (!keys || !report.choice.doctorsStatement) return names;
    const DbResult<ValueTable> table = runStatement(c, report.choice.doctorsStatement(request), *keys);
    if (!table) return table.failure();
    // The first column of each row is taken; blank names and repeats are skipped, and the order of
    // first appearance is kept.
    for (const QVariantList& r : table->rows) {
        const QString name = r.value(0).toString();
        if (name.trimmed().isEmpty() || names.contains(name)) continue;
        names << name;
    }
    return names;
}

// 215.9 mm is the width of a letter sheet; example: margins of 10 and 10 leave 195.9 mm.
double PeriodLayoutWidth(const MarginsMm& margins) { return 215.9 - margins.left - margins.right; }

ReportDefinition PeriodLayout(const QString& title, const MarginsMm& margins, double pageY)
{
    ReportDefinition def;
    def.caption = title.trimmed();
    def.paper = ReportPaper::letter();
    def.orientation = QPageLayout::Portrait;
    def.margins = margins;
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    const double width = PeriodLayoutWidth(margins);
    // The title spans the full width, centred. Below it at pageY, the page label sits 20 mm from
    // the right edge and the page number is right-aligned in the last 12 mm.
    def.pageHeader.label(0, 0, title, width).centre().bold().size(18).named(QStringLiteral("title"));
    def.pageHeader.label(width - 20, pageY, QStringLiteral("หน้า")).named(QStringLiteral("pageLabel"));
    def.pageHeader.special(width - 12, pageY, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));
    return def;
}

QString PeriodCoverText(const Period& period)
{
    // The cases are checked in order: the whole history, a month and year, a single day, then a
    // range.
    if (period.whole) return QStringLiteral("ทุกวันที่");
    if (period.monthYear)
        return QStringLiteral("ประจำเดือน %1 %2").arg(ThaiMonthName(period.monthYear->first)).arg(period.monthYear->second);
    if (period.fromDate == period.toDate) return QStringLiteral("วันที่ %1").arg(period.fromDate);
    return QStringLiteral("ตั้งแต่วันที่ %1 ถึงวันที่ %2").arg(period.fromDate, period.toDate);
}

DbResult<QString> ReadReportCategory(const Connection& c)
{
    // Missing value (no row or a null) yields an empty category rather than a failure.
    const auto v = FetchValue(c, QStringLiteral("select CATAGORY from sevrsys"));
    if (!v) return v.failure();
    return v->has_value() ? (*v)->toString() : QString();
}

// --- Headless printing ------------------------------------------------------

namespace {

// A run's rows together with the context its printouts and exporters are given.
struct PeriodRun {
    PeriodRows rows;
    PeriodPrintContext context;
};

// The run a headless command asks for: its period, filter and rows; the
// options were checked (PeriodOptionsProblem). Refused with the text of no
// rows when the run finds none.
// With stream, the rows are not held but read again as the pages are laid
// out (RunPeriodReportStreamed): c must then outlive the document.
Attempt<PeriodRun> runFromOptions(const std::shared_ptr<const Connection>& connection, const PeriodReport& report,
                                  const PrintOptions& options, const QString& filterOption,
                                  const std::function<QString(const Connection&, const QString&)>& filterValue,
                                  const QString& noRowsText, bool stream = false)
{
    // c is the same connection the shared pointer owns; the pointer itself goes on to a streamed
    // run so its feed can keep the connection.
    const Connection& c = *connection;
    PeriodRequest request;
    std::tie(request.fromDate, request.toDate) = OptionPeriod(options);
    // Dates that give no keys are refused before any statement is run.
    if (!PeriodKeys(request)) return Refused(QStringLiteral("--from and --to must be dates DD/MM/YYYY of the Buddhist era"));
    const PeriodChoice::Field field = report.choice.field;
    // Options and TextOnly have no all-or-one choice, so without the option they filter by the
    // first option, or by an empty text when there are no options.
    const bool alwaysOne = field == PeriodChoice::Field::Options || field == PeriodChoice::Field::TextOnly;
    if (!filterOption.isEmpty() && options.contains(filterOption)) {
        const QString given = options.value(filterOption);
        // filterValue, when given, turns the option's text into the value to filter by, and may
        // use the connection to do so.
        request.filter = {true, filterValue ? filterValue(c, given) : given};
    } else if (alwaysOne) {
        request.filter = {true, report.choice.options.value(0)};
    }
    // The option check runs after the filter is set, and its text becomes the refusal.
    if (const QString problem = PeriodOptionsProblem(report, options, filterOption); !problem.isEmpty())
        return Refused(problem);
    const DbResult<PeriodRows> rows =
        stream ? RunPeriodReportStreamed(connection, report, request) : RunPeriodReport(c, report, request);
    if (!rows) return Refused(rows.failure());
    // A run that succeeds but finds no row is refused with noRowsText, not handed on as an empty
    // document.
    if (rows->isEmpty()) return Refused(noRowsText);
    const DbResult<QString> category = ReadReportCategory(c);
    if (!category) return Refused(category.failure());
    // The current row is 0, since a headless run has no grid selection.
    return PeriodRun{*rows, PeriodPrintContext{*category, request, 0}};
}

} // namespace

Attempt<PageDocument> BuildPeriodDocument(const PeriodReport& report, const PrintOptions& options,
                                          const QString& filterOption, const PeriodExporter& exporter,
                                          const std::function<QString(const Connection&, const QString&)>& filterValue)
{
    bool ok = false;
    // --report counts from 1 and defaults to 1; example: "--report 2" picks printouts.at(1), and
    // "abc" or "0" is refused.
    const int index = options.value(QStringLiteral("report"), QStringLiteral("1")).toInt(&ok) - 1;
    if (!ok || index < 0 || index >= report.printouts.size())
        return Refused(QStringLiteral("--report must be 1 to %1").arg(report.printouts.size()));
    const QString exportFile = options.value(QStringLiteral("export"));
    // A printout that can take its rows as they are read does, unless they
    // are exported too: a year's lines are then never held.
    const bool stream = report.printouts.at(index).streams && exportFile.isEmpty();
    // Each command opens its own connection, shared so that a streamed feed can outlive this
    // function.
    const auto connection = std::make_shared<const Connection>();
    const Connection& c = *connection;
    const Attempt<PeriodRun> run = runFromOptions(connection, report, options, filterOption, filterValue, NoDataText(), stream);
    if (!run) return run.refusal();
    if (!exportFile.isEmpty()) {
        if (!exporter) return Refused(QStringLiteral("this report has no export"));
        // A spreadsheet path is written from PeriodSheet; any other path goes to the report's
        // exporter. The export is written before the document is built, and a failed export
        // refuses the whole command.
        const AttemptStatus written = IsSpreadsheetPath(exportFile)
                                          ? WriteSpreadsheet(exportFile, PeriodSheet(report, run->rows))
                                          : exporter(c, run->rows, run->context, exportFile);
        if (!written) return written.refusal();
    }
    return report.printouts.at(index).build(run->rows, run->context);
}

QString PeriodOptionsProblem(const PeriodReport& report, const PrintOptions& options, const QString& filterOption)
{
    if (const QString problem = OptionPeriodProblem(options); !problem.isEmpty()) return problem;
    const QStringList& choices = report.choice.options;
    // Only Options fields are checked against their choices. The message joins every choice but
    // the last with commas and then names the last; example: choices A, B, C and a given D give
    // the arguments "A, B", "C" and "D".
    if (!filterOption.isEmpty() && report.choice.field == PeriodChoice::Field::Options && options.contains(filterOption) &&
        !choices.contains(options.value(filterOption)))
        return QStringLiteral("--%1 ต้องเป็น %2 หรือ %3 ไม่ใช่ %4")
            .arg(filterOption, choices.mid(0, choices.size() - 1).join(QStringLiteral(", ")), choices.value(choices.size() - 1),
                 options.value(filterOption));
    return {};
}

void RegisterPeriodExport(const QString& name, const QString& description, const PeriodReport& report,
                          const QString& filterOption, PeriodExporter exporter, std::function<QString()> defaultFile,
                          std::function<QString(const Connection&, const QString&)> filterValue, const QString& noRowsText,
                          bool exporterStreams)
{
    // The usage text lists the date options, plus the filter option when the report has one.
    QString arguments = QStringLiteral("[--from DD/MM/YYYY] [--to DD/MM/YYYY]");
    if (!filterOption.isEmpty()) arguments += QStringLiteral(" [--%1 VALUE]").arg(filterOption);
    registerExportableFile(
        name, arguments, description,
        [report, filterOption, exporter, defaultFile, filterValue, noRowsText, exporterStreams](
            const PrintOptions& o, const QString& file) -> Attempt<QString> {
            // Each export opens its own connection; exporterStreams decides whether the run keeps
            // its rows or reads them again while exporting.
            const auto connection = std::make_shared<const Connection>();
            const Connection& c = *connection;
            const Attempt<PeriodRun> run =
                runFromOptions(connection, report, o, filterOption, filterValue, noRowsText, exporterStreams);
            if (!run) return run.refusal();
            // With no file given, the export goes to the path defaultFile returns, and that path
            // is what the command answers with.
            const QString path = file.isEmpty() ? defaultFile() : file;
            if (const AttemptStatus written = exporter(c, run->rows, run->context, path); !written)
                return written.refusal();
            return path;
        },
        {}, [report, filterOption](const PrintOptions& o) { return PeriodOptionsProblem(report, o, filterOption); },
        [report, filterOption, filterValue, noRowsText](const PrintOptions& o) -> Attempt<SheetTable> {
            const Attempt<PeriodRun> run =
                runFromOptions(std::make_shared<const Connection>(), report, o, filterOption, filterValue, noRowsText);
            if (!run) return run.refusal();
            return PeriodSheet(report, run->rows);
        });
}

SheetTable PeriodSheet(const PeriodReport& report, const PeriodRows& rows)
{
    // A report's own sheet builder, when it has one, replaces the generic table below.
    if (report.sheet) return report.sheet(rows);
    SheetTable table;
    table.name = report.caption;
    QList<int> indexes;
    for (const PeriodGridColumn& g : report.grid) {
        // The decimals are the characters after the pattern's dot. Example: "#,##0.00" has its dot
        // at 5 of 8, giving 2 decimals and a Number column. "0" gives 0 decimals and no comma, so
        // Integer. "#,##0" has 0 decimals but a comma, so Number.
        const int dot = g.pattern.indexOf(u'.');
        const int decimals = dot < 0 ? 0 : int(g.pattern.size() - dot - 1);
        if (!g.pattern.isEmpty())
            table.addColumn(g.heading.trimmed(),
                            decimals == 0 && !g.pattern.contains(u',') ? CellKind::Integer : CellKind::Number, decimals);
        else if (g.column.endsWith(QLatin1String("DATE"), Qt::CaseInsensitive))
            table.addColumn(g.heading.trimmed(), CellKind::Date);
        else
            table.addColumn(g.heading.trimmed());
        // A grid column the run did not return gets -1 and its cells are left null.
        indexes << rows.columnIndex(g.column);
    }
    for (const QVariantList& r : rows.rows) {
        QVariantList values;
        for (int i : indexes) values << (i < 0 ? QVariant() : r.value(i));
        table.rows << values;
    }
    return table;
}

void RegisterPeriodPrintable(const QString& name, const QString& description, const PeriodReport& report,
                             const QString& filterOption, PeriodExporter exporter,
                             std::function<QString(const Connection&, const QString&)> filterValue)
{
    QString arguments = QStringLiteral("[--from DD/MM/YYYY] [--to DD/MM/YYYY]");
    // --report is offered only when there is more than one printout to choose from.
    if (report.printouts.size() > 1) arguments += QStringLiteral(" [--report 1-%1]").arg(report.printouts.size());
    if (!filterOption.isEmpty()) arguments += QStringLiteral(" [--%1 VALUE]").arg(filterOption);
    // --export is offered only to reports with an exporter; BuildPeriodDocument refuses it
    // otherwise.
    if (exporter) arguments += QStringLiteral(" [--export FILE]");
    registerPrintableDocument(
        name, arguments, description,
        [report, filterOption, exporter, filterValue](const PrintOptions& o) {
            return BuildPeriodDocument(report, o, filterOption, exporter, filterValue);
        },
        {}, [report, filterOption](const PrintOptions& o) { return PeriodOptionsProblem(report, o, filterOption); });
}

// --- The grid's model -------------------------------------------------------

PeriodRowsModel::PeriodRowsModel(const QList<PeriodGridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(columns)
{
}

// Each grid column's index into the rows is resolved once per reset instead of once per cell. A
// null rows gives -1 for every column. Only the pointer is kept, so the rows must outlive the
// model or be replaced through setRows.
void PeriodRowsModel::setRows(const PeriodRows* rows)
{
    beginResetModel();
    rows_ = rows;
    indexes_.clear();
    for (const PeriodGridColumn& c : columns_) indexes_ << (rows ? rows->columnIndex(c.column) : -1);
    endResetModel();
}

int PeriodRowsModel::rowCount(const QModelIndex& parent) const
{
    // Only the top level has rows, as a flat table needs; no rows set means zero rows.
    return parent.isValid() || !rows_ ? 0 : rows_->count();
}

int PeriodRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant PeriodRowsModel::data(const QModelIndex& index, int role) const
{
    // The column index is taken as valid; only the row is checked against the held rows.
    if (!rows_ || !index.isValid() || index.row() >= rows_->count()) return {};
    const PeriodGridColumn& c = columns_.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return c.pattern.isEmpty() ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    const int i = indexes_.value(index.column(), -1);
    if (i < 0) return {};
    const QVariant v = rows_->rows.at(index.row()).value(i);
    // A null value shows as an empty cell rather than being formatted as zero.
    if (v.isNull()) return QString();
    if (c.pattern.isEmpty()) return v.toString();
    return FormatNumber(v.toDouble(), c.pattern);
}

QVariant PeriodRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_.at(section).heading;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// --- The screen -------------------------------------------------------------

PeriodReportScreen::PeriodReportScreen(PeriodReport report, QWidget* parent) : QWidget(parent), report_(std::move(report))
{
    setObjectName(report_.objectName);
    setWindowTitle(report_.caption);
    // The totals start as zeros so the footer shows zero before the first run.
    for (qsizetype i = 0; i < report_.totalColumns.size(); ++i) rows_.totals.append(0.0);

    period_ = new PeriodPanel(report_.period, this);
    const bool hasGrid = !report_.grid.isEmpty();
    auto* dates = new QHBoxLayout;
    period_->addTo(dates);
    dates->addSpacing(16);

    buttons_ = new QHBoxLayout;
    if (hasGrid) {
        // Only a screen with a grid gets a process button; without one, each print button runs the
        // report itself (printoutDocument).
        process_ = makeButton(this, "btnProcess", QStringLiteral("&ประมวลผล"));
        buttons_->addWidget(process_);
        connect(process_, &QPushButton::clicked, this, [this] { process(); });
    }
    for (int i = 0; i < report_.printouts.size(); ++i) {
        const PeriodPrintout& p = report_.printouts.at(i);
        QPushButton* b = makeButton(this, p.objectName, p.caption);
        buttons_->addWidget(b);
        printButtons_ << b;
        // i is captured by value, so each button prints its own printout.
        connect(b, &QPushButton::clicked, this, [this, i] { print(i); });
    }
    // Only the grid screen's caption carries the & mnemonic.
    close_ = makeButton(this, "btnClose", hasGrid ? QStringLiteral("เ&ลิก") : QStringLiteral("เลิก"));
    connect(close_, &QPushButton::clicked, this, [this] { closeWindow(this); });

    layout_ = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addLayout(dates);
    top->addLayout(buttons_);
    top->addWidget(close_);
    top->addStretch();
    layout_->addLayout(top);

    buildChoice();

    if (hasGrid) {
        model_ = new PeriodRowsModel(report_.grid, this);
        model_->setRows(&rows_);
        grid_ = makeListView(this, "grdReport", model_);
        QList<ColumnFit> fits;
        for (const PeriodGridColumn& c : report_.grid)
            fits << (c.fit == ColumnFit::Content && !c.pattern.isEmpty() ? ColumnFit::Money : c.fit);
        FitGridColumns(grid_, fits);
        if (report_.chart) {
            // The chart beside the grid.
            auto* beside = new QHBoxLayout;
            beside->addWidget(grid_, 1);
            chart_ = new BarChartView(this);
            chart_->setObjectName(QStringLiteral("chtReport"));
            chart_->setMinimumWidth(380);
            beside->addWidget(chart_);
            layout_->addLayout(beside, 1);
        } else {
            layout_->addWidget(grid_, 1);
        }
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { currentRowChanged(); });
        // A click copies the clicked row's copyOnClick column into the filter text field, when
        // both exist.
        connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
            if (!report_.copyOnClick.isEmpty() && text_)
                text_->setText(rows_.text(index.row(), report_.copyOnClick));
        });
    }
    // A negative footerTotal means the report shows no footer total.
    if (report_.footerTotal >= 0) {
        auto* foot = new QHBoxLayout;
        foot->addStretch();
        if (!report_.footerLabel.isEmpty()) foot->addWidget(new QLabel(report_.footerLabel, this));
        footer_ = new QLabel(this);
        footer_->setObjectName(QStringLiteral("lblTotal"));
        footer_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        footer_->setMinimumWidth(140);
        foot->addWidget(footer_);
        layout_->addLayout(foot);
        showFooter();
    }
    // Without a grid, a stretch keeps the controls at the top.
    if (!hasGrid) layout_->addStretch();

    // Enter moves from date to date, then to the field of the filter or the command.
    QWidget* command = process_ ? static_cast<QWidget*>(process_) : printButtons_.value(0);
    QList<QWidget*> order = period_->fields();
    if (text_ && !report_.choice.ownProcessButton) order << text_;
    chainEnter(order, command);
    // With its own process button, the filter field's Enter goes to that button instead of the
    // main command.
    if (text_ && report_.choice.ownProcessButton && fieldProcess_) chainEnter({text_}, fieldProcess_);
    resize(report_.width, report_.height);
}

void PeriodReportScreen::buildChoice()
{
    const PeriodChoice& ch = report_.choice;
    using Field = PeriodChoice::Field;
    // A report without a filter gets no choice row at all.
    if (ch.field == Field::None) return;

    auto* row = new QHBoxLayout;
    if (ch.field == Field::Options) {
        choiceBox_ = new QGroupBox(ch.title, this);
        choiceBox_->setObjectName(QStringLiteral("grpChoice"));
        auto* grid = new QGridLayout(choiceBox_);
        options_ = new QButtonGroup(this);
        for (int i = 0; i < ch.options.size(); ++i) {
            auto* b = new QRadioButton(ch.options.at(i), choiceBox_);
            b->setObjectName(QStringLiteral("rbOption") + ch.options.at(i));
            options_->addButton(b, i);
            // Options are laid out in optionColumns columns, at least one. Example: optionColumns
            // 2 and five options fill rows 0 to 2, the fifth alone at row 2, column 0.
            grid->addWidget(b, i / qMax(1, ch.optionColumns), i % qMax(1, ch.optionColumns));
        }
        // The first option starts checked, so filter() always has a text once options exist.
        if (!options_->buttons().isEmpty()) options_->button(0)->setChecked(true);
        row->addWidget(choiceBox_);
        row->addStretch();
        layout_->addLayout(row);
        return;
    }

    // Text, List and Doctors get the all-or-one radio pair, starting on all; TextOnly is always
    // filtered and has no pair.
    if (ch.field != Field::TextOnly) {
        choiceBox_ = new QGroupBox(ch.title, this);
        choiceBox_->setObjectName(QStringLiteral("grpChoice"));
        auto* box = new QHBoxLayout(choiceBox_);
        all_ = new QRadioButton(ch.allCaption, choiceBox_);
        all_->setObjectName(QStringLiteral("rbAll"));
        one_ = new QRadioButton(ch.oneCaption, choiceBox_);
        one_->setObjectName(QStringLiteral("rbOne"));
        if (ch.allFirst) {
            box->addWidget(all_);
            box->addWidget(one_);
        } else {
            box->addWidget(one_);
            box->addWidget(all_);
        }
        all_->setChecked(true);
        row->addWidget(choiceBox_);
        connect(all_, &QRadioButton::clicked, this, [this] { choiceChanged(false); });
        connect(one_, &QRadioButton::clicked, this, [this] { choiceChanged(true); });
    }

    fieldLabel_ = new QLabel(ch.fieldLabel, this);
    fieldLabel_->setObjectName(QStringLiteral("lblFilter"));
    if (ch.field == Field::Text || ch.field == Field::TextOnly) {
        text_ = makeLineEdit(this, "edFilter", ch.maxLength);
        text_->setMinimumWidth(220);
        // A Text field starts disabled to match the all button; a TextOnly field stays enabled.
        if (ch.field == Field::Text) text_->setEnabled(false);
        row->addWidget(fieldLabel_);
        row->addWidget(text_);
    } else {
        list_ = new QComboBox(this);
        list_->setObjectName(QStringLiteral("cmbFilter"));
        list_->setMinimumWidth(220);
        // The doctor combo sits in a panel that stays hidden until one is chosen, and it is filled
        // by process after an all run.
        if (ch.field == Field::Doctors) {
            doctorPanel_ = new QGroupBox(this);
            doctorPanel_->setObjectName(QStringLiteral("pnlDoctor"));
            auto* panel = new QHBoxLayout(doctorPanel_);
            fieldLabel_->setParent(doctorPanel_);
            panel->addWidget(fieldLabel_);
            panel->addWidget(list_);
            doctorPanel_->setVisible(false);
            row->addWidget(doctorPanel_);
            // Picking a doctor runs the report.
            connect(list_, &QComboBox::activated, this, [this] { process(); });
        } else {
            // A List combo starts disabled to match the all button and is filled at the first
            // showing.
            list_->setEnabled(false);
            row->addWidget(fieldLabel_);
            row->addWidget(list_);
        }
    }
    if (ch.ownProcessButton) {
        fieldProcess_ = makeButton(this, "btnProcess2", QStringLiteral("&ประมวลผล"));
        row->addWidget(fieldProcess_);
        connect(fieldProcess_, &QPushButton::clicked, this, [this] { process(); });
    }
    row->addStretch();
    layout_->addLayout(row);
}

void PeriodReportScreen::choiceChanged(bool one)
{
    using Field = PeriodChoice::Field;
    // Choosing one doctor needs a run that found rows, since that run fills the list; otherwise
    // the choice returns to all. Either way the report runs again.
    if (report_.choice.field == Field::Doctors) {
        if (one && !lastRunFoundRows()) {
            messages().information(QStringLiteral("ประมวลผลทั้งหมดก่อน หากพบข้อมูลจึงสามารถเลือกเฉพาะรายได้."));
            all_->setChecked(true);
        }
        applyChoiceWidgets();
        process();
        return;
    }
    applyChoiceWidgets();
    // Choosing one focuses the field to fill; choosing all focuses the process button.
    if (one) {
        if (text_) text_->setFocus();
        if (list_) list_->setFocus();
    } else if (fieldProcess_) {
        fieldProcess_->setFocus();
    } else if (process_) {
        process_->setFocus();
    }
}

void PeriodReportScreen::applyChoiceWidgets()
{
    const bool one = one_ && one_->isChecked();
    if (doctorPanel_) {
        // For Doctors, showing and hiding the panel replaces enabling the combo.
        doctorPanel_->setVisible(one);
        return;
    }
    if (!all_) return; // a field without a choice is always in use
    if (text_) text_->setEnabled(one);
    if (list_) list_->setEnabled(one);
}

PeriodFilter PeriodReportScreen::filter() const
{
    using Field = PeriodChoice::Field;
    switch (report_.choice.field) {
    case Field::None:
        return {};
    case Field::Options:
        // The filter text is the checked option's caption, or empty when none is checked.
        return {true, options_ && options_->checkedButton() ? options_->checkedButton()->text() : QString()};
    case Field::TextOnly:
        // A TextOnly text is trimmed, while a Text field's text is passed as typed.
        return {true, text_->text().trimmed()};
    case Field::Text:
        return {one_->isChecked(), text_->text()};
    case Field::List:
    case Field::Doctors:
        return {one_->isChecked(), list_->currentText()};
    }
    return {};
}

PeriodRequest PeriodReportScreen::request() const
{
    const Period p = period_->period();
    // The fields are given in PeriodRequest's declared order: dates, filter, whole, month and
    // year.
    return {p.fromDate, p.toDate, filter(), p.whole, p.monthYear};
}

// With no grid or no current row, printouts get row 0.
int PeriodReportScreen::currentRow() const { return grid_ ? qMax(0, currentRowOf(grid_)) : 0; }

bool PeriodReportScreen::process()
{
    const PeriodRequest req = request();
    // The wait cursor covers both statements and is restored before any message is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DbResult<PeriodRows> read = RunPeriodReport(db_, report_, req);
    std::optional<DbResult<QStringList>> doctors;
    // The doctor list is read only after a successful all run, so picking one doctor keeps the
    // list from the all run.
    if (read && report_.choice.field == PeriodChoice::Field::Doctors && !req.filter.one)
        doctors = RunPeriodDoctors(db_, report_, req);
    QApplication::restoreOverrideCursor();
    if (!read) {
        // Nothing of an earlier run stays on show as if it were this one's.
        rows_ = PeriodRows();
        for (qsizetype i = 0; i < report_.totalColumns.size(); ++i) rows_.totals.append(0.0);
        // processed_ false makes grid screens refuse to print until a run succeeds.
        processed_ = false;
        if (model_) model_->setRows(&rows_);
        if (chart_) chart_->setChart({});
        showFooter();
        rowsChanged();
        TellFailure(read.failure());
        return false;
    }
    rows_ = *read;
    // last_ records the request behind the rows on show; the chart and printouts use it instead of
    // the fields as they now stand.
    last_ = req;
    processed_ = true;
    if (model_) model_->setRows(&rows_);
    if (chart_) chart_->setChart(report_.chart(rows_, last_));
    if (doctors) {
        // A failure reading the doctor list is reported, but the run itself still counts as done.
        if (!*doctors) {
            TellFailure(doctors->failure());
        } else {
            // The list is replaced, not added to, and the first doctor is selected.
            list_->clear();
            list_->addItems(**doctors);
            if (list_->count() > 0) list_->setCurrentIndex(0);
        }
    }
    // After a run with rows, the grid moves to the first row.
    if (grid_ && !rows_.isEmpty()) goToRow(grid_, 0);
    showFooter();
    rowsChanged();
    return true;
}

bool PeriodReportScreen::runFor(const PeriodRequest& request)
{
    // The dates are set only when the panel has from and to fields.
    if (period_->from() && period_->to()) {
        period_->from()->setDateText(request.fromDate);
        period_->to()->setDateText(request.toDate);
    }
    const PeriodFilter& f = request.filter;
    if (options_) {
        // For Options, the button whose caption matches the filter text is checked; an unmatched
        // text leaves the current choice.
        for (QAbstractButton* b : options_->buttons())
            if (b->text() == f.text) b->setChecked(true);
    } else {
        // For the other fields, the radio pair, the enabled state and then the field text follow
        // the request, in that order.
        if (one_ && all_) (f.one ? one_ : all_)->setChecked(true);
        applyChoiceWidgets();
        if (f.one && text_) text_->setText(f.text);
        if (f.one && list_) list_->setCurrentText(f.text);
    }
    return process();
}

std::optional<PageDocument> PeriodReportScreen::printoutDocument(int index)
{
    // An index outside the printouts builds nothing.
    if (index < 0 || index >= report_.printouts.size()) return std::nullopt;
    if (report_.grid.isEmpty()) {
        // Straight to the report: each print runs the report anew.
        if (!process()) return std::nullopt;
    } else if (!processed_ || (report_.printNeedsRows && rows_.isEmpty())) {
        messages().information(NoDataText());
        return std::nullopt;
    }
    // The context carries the category read at first showing, the request of the rows on show and
    // the grid's current row.
    return report_.printouts.at(index).build(rows_, {category_, last_, currentRow()});
}

void PeriodReportScreen::print(int index)
{
    const auto doc = printoutDocument(index);
    if (doc) showPrintPreview(*doc, this);
}

QPushButton* PeriodReportScreen::addButton(const char* objectName, const QString& caption)
{
    // Extra buttons join the row of print buttons, after those already there.
    QPushButton* b = makeButton(this, objectName, caption);
    buttons_->addWidget(b);
    return b;
}

void PeriodReportScreen::currentRowChanged()
{
    if (!report_.copyOnRowChange.isEmpty() && text_ && grid_) {
        const int row = currentRowOf(grid_);
        // With no current row the filter text is left as it is; rowsChanged runs either way.
        if (row >= 0) text_->setText(rows_.text(row, report_.copyOnRowChange));
    }
    rowsChanged();
}

void PeriodReportScreen::showFooter()
{
    // Shows the total at footerTotal formatted by footerPattern; without a footer label nothing is
    // done.
    if (footer_) footer_->setText(FormatNumber(rows_.total(report_.footerTotal), report_.footerPattern));
}

void PeriodReportScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The setup below runs only at the first showing, not when the window is shown again.
    if (activated_) return;
    activated_ = true;
    // The report opens at the top left of the frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(0, 0);
    // A failure reading the category is reported, and printouts then carry an empty category.
    const DbResult<QString> category = ReadReportCategory(db_);
    if (category)
        category_ = *category;
    else
        TellFailure(category.failure());
    // List entries are loaded once at the first showing, and the first entry is selected.
    if (report_.choice.field == PeriodChoice::Field::List && report_.choice.listEntries) {
        const DbResult<QStringList> entries = report_.choice.listEntries(db_);
        if (!entries) {
            TellFailure(entries.failure());
        } else {
            list_->addItems(*entries);
            if (list_->count() > 0) list_->setCurrentIndex(0);
        }
    }
    if (fieldProcess_) fieldProcess_->setFocus();
    firstActivation();
}
