/*
 * Reads the audit trail of inserts, updates, deletes, openings, prints, exports and failed logins,
 * and shows it as an on-screen list, a printed report, a CSV file and a spreadsheet. ReadAuditPage
 * reads one page of rows for a filter, newest first, and ReadAuditRows joins pages into the whole
 * result. AuditChanges turns a row's old and new JSON values into per-column changes, which the
 * report, the sheet and the detail grid show. On the screen, AuditRowsModel loads further pages as
 * the view asks for them, while printing and export read every row again for the filter of the
 * last processing. The same report and files are also registered by name with option arguments.
 */
#include "reports/audittrail.h"

#include "app/sharedstate.h"
#include "data/audit.h"
#include "data/schema.h"
#include "data/textexport.h"
#include "data/thaidate.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/periodpanel.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "registries/columnlabels.h"
#include "reports/periodreport.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
// ReadAuditPage reads each result row by position in this list, so the order of these columns must
// match the AuditRow it builds.
const QString Columns =
    QStringLiteral("select ID, AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES from audit_trail");

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A JSON value as shown: a text as it is, a number in its shortest form,
// null as nothing, an object or list as JSON.
QString valueText(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return {};
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return ExportValueText(v.toDouble());
    case QJsonValue::String: return v.toString();
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

QJsonObject objectOf(const QString& json)
{
    // Blank text gives an empty object. Text that is not JSON, or is JSON but not an object, also
    // gives an empty object, because fromJson then yields a null or non-object document.
    if (json.trimmed().isEmpty()) return {};
    return QJsonDocument::fromJson(json.toUtf8()).object();
}

// The changes of a row on one line each: "ชื่อ: เดิม → ใหม่", or the one
// value a side has.
QString changesText(const AuditRow& row)
{
    // With the label ชื่อ: old "A" and new "B" give "ชื่อ: A → B"; old "A" with an empty new value
    // that differs gives "ชื่อ: A → (ว่าง)"; an empty old value gives "ชื่อ: B"; an unchanged
    // value is shown once. The lines are then joined with "; ".
    QStringList lines;
    for (const AuditChange& c : AuditChanges(row)) {
        if (!c.oldValue.isEmpty() && !c.newValue.isEmpty() && c.changed)
            lines << c.label + QStringLiteral(": ") + c.oldValue + QStringLiteral(" → ") + c.newValue;
        else if (c.newValue.isEmpty() && !c.oldValue.isEmpty())
            lines << c.label + QStringLiteral(": ") + c.oldValue + (c.changed ? QStringLiteral(" → ") + S("(ว่าง)") : QString());
        else
            lines << c.label + QStringLiteral(": ") + (c.changed && !c.oldValue.isEmpty() ? c.oldValue + QStringLiteral(" → ") : QString()) +
                         c.newValue;
    }
    return lines.join(QStringLiteral("; "));
}

QString filterText(const AuditFilter& f)
{
    // The period is always named. Each other part appears only when its filter is set, with the
    // table and kind shown by their labels, and the parts are separated by three spaces.
    QStringList parts{S("ตั้งแต่วันที่ %1 ถึงวันที่ %2").arg(f.fromDate, f.toDate)};
    if (!f.user.isEmpty()) parts << S("ผู้ใช้ %1").arg(f.user);
    if (!f.customer.isEmpty()) parts << S("ลูกค้า/คนไข้ %1").arg(f.customer);
    if (!f.table.isEmpty()) parts << S("ตาราง %1").arg(TableLabel(f.table));
    if (!f.kind.isEmpty()) parts << S("การกระทำ %1").arg(AuditKindLabel(f.kind));
    return parts.join(QStringLiteral("   "));
}

AuditFilter filterOf(const PrintOptions& o)
{
    // Each option is trimmed, and the table name is lower-cased before it is compared with TBL.
    const auto period = OptionPeriod(o);
    return {period.first,
            period.second,
            o.value(QStringLiteral("user")).trimmed(),
            o.value(QStringLiteral("customer")).trimmed(),
            o.value(QStringLiteral("table")).trimmed().toLower(),
            o.value(QStringLiteral("kind")).trimmed()};
}

Attempt<QList<AuditRow>> readFor(const PrintOptions& o)
{
    Connection c;
    const auto rows = ReadAuditRows(c, filterOf(o));
    if (!rows) return Refused(rows.failure());
    // An empty result is refused with the no-data text, so no document or file is made for a
    // period that has no rows.
    if (rows->isEmpty()) return Refused(NoDataText());
    return *rows;
}

// Column indexes of the on-screen list; ColumnCount, the last, is the number of columns, 7.
enum GridColumn { AtColumn, UserColumn, ComputerColumn, KindColumn, TableColumn, KeyColumn, CustomerColumn, ColumnCount };

} // namespace

std::optional<std::pair<QString, QString>> AuditTimeRange(const QString& fromDate, const QString& toDate)
{
    const auto from = ReadDate(fromDate);
    const auto to = ReadDate(toDate);
    // Both dates must read, and the end must not come before the start. A one-day period gives
    // that day's 00:00:00 to 23:59:59, so the whole end day is included. The bounds use the same
    // yyyy-MM-dd HH:mm:ss form as TimeFormat.
    if (!from || !to || *to < *from) return std::nullopt;
    return std::pair{from->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"),
                     to->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
}

QString AuditTimeText(const QString& at)
{
    const QDateTime t = QDateTime::fromString(at, TimeFormat);
    // AT text that does not match TimeFormat is shown as stored, rather than as an empty or wrong
    // date.
    if (!t.isValid()) return at;
    return DateToText(t.date()) + QLatin1Char(' ') + t.time().toString(QStringLiteral("HH:mm:ss"));
}

DbResult<QList<AuditRow>> ReadAuditPage(const Connection& c, const AuditFilter& filter,
                                        const std::optional<AuditRow>& after, int rows)
{
    const auto range = AuditTimeRange(filter.fromDate, filter.toDate);
    // An unusable period reads no rows rather than failing; process checks the period first and
    // tells the user.
    if (!range) return QList<AuditRow>{};
    QString sql = Columns + QStringLiteral(" where AT between :pfrom and :pto");
    QVariantMap b{{QStringLiteral("pfrom"), range->first}, {QStringLiteral("pto"), range->second}};
    // Adds an equality condition only for a filter that is set, so an empty filter matches every
    // value of that column.
    auto equal = [&](const char* column, const char* name, const QString& value) {
        if (value.isEmpty()) return;
        sql += QStringLiteral(" and %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        b.insert(QLatin1String(name), value);
    };
    // Names are kept in lower case (a name is matched whatever its case);
    // a failed login names the name typed.
    if (const QString user = filter.user.trimmed().toLower(); !user.isEmpty()) {
        sql += QStringLiteral(" and (USRNAME = :puser or (KIND = 'login-failed' and ROW_KEY = :puser))");
        b.insert(QStringLiteral("puser"), user);
    }
    equal("CUSTOMER", "pcustomer", filter.customer);
    equal("TBL", "ptbl", filter.table);
    equal("KIND", "pkind", filter.kind);
    if (after) {
        // After the last row shown in the order (AT, ID) descending.
        sql += QStringLiteral(" and AT <= :plast_at and (AT < :plast_at or ID < :plast_id)");
        b.insert(QStringLiteral("plast_at"), after->at);
        b.insert(QStringLiteral("plast_id"), after->id);
    }
    // ID breaks ties between rows with the same AT, which the paging condition above relies on.
    sql += QStringLiteral(" order by AT desc, ID desc limit :plimit");
    b.insert(QStringLiteral("plimit"), rows);
    const auto table = FetchValueTable(c, sql, b);
    if (!table) return table.failure();
    QList<AuditRow> found;
    found.reserve(table->rows.size());
    // Positions 0 to 9 follow Columns. ID is read as a number and the rest as text, with NULL as
    // empty.
    for (const QVariantList& r : table->rows)
        found.append({r.at(0).toLongLong(), text(r.at(1)), text(r.at(2)), text(r.at(3)), text(r.at(4)), text(r.at(5)),
                      text(r.at(6)), text(r.at(7)), text(r.at(8)), text(r.at(9))});
    return found;
}

DbResult<QList<AuditRow>> ReadAuditRows(const Connection& c, const AuditFilter& filter)
{
    // Reads pages of 1000 until one comes back short. For example, 2500 rows take pages of 1000,
    // 1000 and 500; exactly 2000 rows take a third read that returns none. A failed page returns
    // the failure and drops the rows already read.
    constexpr int Page = 1000;
    QList<AuditRow> all;
    std::optional<AuditRow> last;
    for (;;) {
        const auto page = ReadAuditPage(c, filter, last, Page);
        if (!page) return page.failure();
        all.append(*page);
        if (page->size() < Page) return all;
        last = page->last();
    }
}

QList<AuditChange> AuditChanges(const AuditRow& row)
{
    const QJsonObject before = objectOf(row.oldValues);
    const QJsonObject after = objectOf(row.newValues);
    QStringList columns;
    // Columns of a known table come first, in the table's defined order, and only those present on
    // either side. Keys the table does not define, or all keys when the table is unknown, follow
    // in alphabetical order, each once.
    if (const TableDef* t = FindTable(row.table))
        for (const ColumnDef& c : t->columns)
            if (before.contains(c.name) || after.contains(c.name)) columns << c.name;
    QStringList others;
    for (const QString& k : before.keys() + after.keys())
        if (!columns.contains(k) && !others.contains(k)) others << k;
    others.sort();
    columns += others;

    QList<AuditChange> changes;
    for (const QString& column : columns) {
        AuditChange c;
        c.column = column;
        c.label = ColumnLabel(row.table, column);
        c.oldValue = valueText(before.value(column));
        c.newValue = valueText(after.value(column));
        // Compares the JSON values, not the texts shown. A number 1 and a text "1" both show as 1
        // but count as changed, and a key missing on one side counts as changed against any value
        // on the other.
        c.changed = before.value(column) != after.value(column);
        changes.append(c);
    }
    return changes;
}

QStringList AuditKindChoices()
{
    // The seven kinds, in the order the kind filter offers them.
    return {QString::fromLatin1(AuditKinds::Insert), QString::fromLatin1(AuditKinds::Update),
            QString::fromLatin1(AuditKinds::Delete), QString::fromLatin1(AuditKinds::Open),
            QString::fromLatin1(AuditKinds::Print),  QString::fromLatin1(AuditKinds::Export),
            QString::fromLatin1(AuditKinds::LoginFailed)};
}

PageDocument AuditTrailDocument(const QList<AuditRow>& rows, const AuditFilter& filter)
{
    ReportDefinition def;
    def.caption = S("ประวัติการใช้งาน");
    def.paper = ReportPaper::letter();
    def.orientation = QPageLayout::Landscape;
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    // 279.4 mm is the long side of letter paper. Less the 10 + 10 side margins, this leaves 259.4
    // of printable width on the landscape page, which every band uses.
    const double width = 279.4 - 20;
    ReportBand& h = def.pageHeader;
    h.height = 24;
    h.label(0, 0, S("ประวัติการใช้งาน (การเพิ่ม แก้ไข ลบ เปิดดู พิมพ์ ส่งออก และการเข้าระบบไม่สำเร็จ)"), width)
        .centre().bold().size(18).named(QStringLiteral("title"));
    // The page word and number sit at the right end of the title line: the word starts 20 from the
    // right edge, and the number fills the last 12, right-aligned.
    h.label(width - 20, 0, S("หน้า")).named(QStringLiteral("pageLabel"));
    h.special(width - 12, 0, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));
    h.label(0, 8, filterText(filter), width).centre().named(QStringLiteral("filter"));
    h.hline(0, 15, width);
    // Left edges of the seven columns of the first detail line, with width as the right end of the
    // last. Each field is as wide as the gap to the next edge: for example, the user column runs
    // from 38 to 62 (24 wide), and the customer column from 206 to 259.4.
    const double x[] = {0, 38, 62, 92, 116, 170, 206, width};
    const QStringList headings{S("วันเวลา"), S("ผู้ใช้"), S("เครื่อง"), S("การกระทำ"), S("ตาราง"), S("รหัสรายการ"), S("ลูกค้า/คนไข้")};
    for (int i = 0; i < headings.size(); ++i) h.label(x[i], 16, headings.at(i)).bold();
    h.hline(0, 23, width);
    AddCoverLine(def, QString(), 8, 6); // the filter line says what it covers

    ReportBand& d = def.detail;
    d.height = 12;
    d.field(x[0], 0, x[1] - x[0], QStringLiteral("AT")).named(QStringLiteral("at"));
    d.field(x[1], 0, x[2] - x[1], QStringLiteral("USRNAME")).named(QStringLiteral("user"));
    d.field(x[2], 0, x[3] - x[2], QStringLiteral("COMPUTER")).named(QStringLiteral("computer"));
    d.field(x[3], 0, x[4] - x[3], QStringLiteral("KIND")).named(QStringLiteral("kind"));
    d.field(x[4], 0, x[5] - x[4], QStringLiteral("TBL")).named(QStringLiteral("table"));
    d.field(x[5], 0, x[6] - x[5], QStringLiteral("ROW_KEY")).named(QStringLiteral("key"));
    d.field(x[6], 0, x[7] - x[6], QStringLiteral("CUSTOMER")).named(QStringLiteral("customer"));
    // The changes text goes on a second line at 6, indented 8 under the first, in a smaller font.
    d.field(8, 6, width - 8, QStringLiteral("CHANGES"))
        .font(QStringLiteral("CordiaUPC"), 12)
        .stretching()
        .named(QStringLiteral("changes"));

    ReportBand& f = def.pageFooter;
    f.height = 7;
    f.hline(0, 0.5, width);
    // The count is fixed text built from all the rows, so every page's footer shows the total, not
    // the number of rows on that page.
    f.label(0, 1.5, S("จำนวน %1 รายการ").arg(rows.size())).named(QStringLiteral("count"));

    ReportRows reportRows;
    reportRows.reserve(rows.size());
    // Each row supplies the values the detail fields name, with times, kinds and tables already
    // turned into the texts to print.
    for (const AuditRow& r : rows) {
        ReportRow row;
        row.setValue(QStringLiteral("AT"), AuditTimeText(r.at));
        row.setValue(QStringLiteral("USRNAME"), r.user);
        row.setValue(QStringLiteral("COMPUTER"), r.computer);
        row.setValue(QStringLiteral("KIND"), AuditKindLabel(r.kind));
        row.setValue(QStringLiteral("TBL"), TableLabel(r.table));
        row.setValue(QStringLiteral("ROW_KEY"), r.key);
        row.setValue(QStringLiteral("CUSTOMER"), r.customer);
        row.setValue(QStringLiteral("CHANGES"), changesText(r));
        reportRows.append(row);
    }
    return layoutReport(def, reportRows);
}

SheetTable AuditTrailSheet(const QList<AuditRow>& rows)
{
    SheetTable t;
    t.name = S("ประวัติการใช้งาน");
    // The first column holds each row's ID as an integer. The kind is shown by its label while the
    // table keeps its stored name, and the raw JSON of both sides follows the readable changes.
    t.addColumn(S("ลำดับ"), CellKind::Integer);
    for (const char* c : {"วันเวลา", "ผู้ใช้", "เครื่อง", "การกระทำ", "ตาราง", "รหัสรายการ", "ลูกค้า/คนไข้", "รายละเอียด",
                          "ค่าเดิม (JSON)", "ค่าใหม่ (JSON)"})
        t.addColumn(S(c));
    for (const AuditRow& r : rows)
        t.rows.append({r.id, AuditTimeText(r.at), r.user, r.computer, AuditKindLabel(r.kind), r.table, r.key, r.customer,
                       changesText(r), r.oldValues, r.newValues});
    return t;
}

QStringList AuditTrailExportLines(const QList<AuditRow>& rows)
{
    QList<QVariantList> values;
    values.reserve(rows.size());
    // Unlike the sheet, the CSV keeps the stored kind code and has no readable changes column;
    // only the time is converted, by AuditTimeText.
    for (const AuditRow& r : rows)
        values.append({r.id, AuditTimeText(r.at), r.user, r.computer, r.kind, r.table, r.key, r.customer, r.oldValues,
                       r.newValues});
    return ExportLines({QStringLiteral("ID"), QStringLiteral("AT"), QStringLiteral("USRNAME"), QStringLiteral("COMPUTER"),
                        QStringLiteral("KIND"), QStringLiteral("TBL"), QStringLiteral("ROW_KEY"), QStringLiteral("CUSTOMER"),
                        QStringLiteral("OLD_VALUES"), QStringLiteral("NEW_VALUES")},
                       values);
}

// The CSV goes into the CSV folder under the data folder, and the spreadsheet path is derived from
// this same path.
QString AuditTrailExportFile() { return shared().DataFolder + QStringLiteral("CSV/") + S("ประวัติการใช้งาน.csv"); }

QString AuditTrailSheetFile() { return SpreadsheetPathFor(AuditTrailExportFile()); }

// --- The list's model ---------------------------------------------------------

AuditRowsModel::AuditRowsModel(const Connection& c, QObject* parent) : QAbstractTableModel(parent), db_(c) {}

DbStatus AuditRowsModel::open(const AuditFilter& filter)
{
    // The list is cleared and refilled between beginResetModel and endResetModel. atEnd_ starts
    // true, so after a failed read the empty list asks for no more pages.
    beginResetModel();
    filter_ = filter;
    rows_.clear();
    opened_ = true;
    atEnd_ = true;
    const auto page = ReadAuditPage(db_, filter_, std::nullopt, pageRows_);
    if (page) {
        rows_ = *page;
        // A page shorter than pageRows_ means the filter has no more rows. A full page leaves
        // fetching on, and the next fetch may then find none.
        atEnd_ = page->size() < pageRows_;
    }
    endResetModel();
    // The failure is returned only after the reset has ended, so the view is not left inside an
    // unfinished reset.
    if (!page) return page.failure();
    return Succeeded();
}

int AuditRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int AuditRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant AuditRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const AuditRow& r = rows_.at(index.row());
    // Failed logins are drawn in dark red, in every column.
    if (role == Qt::ForegroundRole && r.kind == QLatin1String(AuditKinds::LoginFailed)) return QColor(Qt::darkRed);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
    case AtColumn: return AuditTimeText(r.at);
    case UserColumn: return r.user;
    case ComputerColumn: return r.computer;
    case KindColumn: return AuditKindLabel(r.kind);
    case TableColumn: return TableLabel(r.table);
    case KeyColumn: return r.key;
    case CustomerColumn: return r.customer;
    }
    return {};
}

QVariant AuditRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    // The table column is marked to take the spare width, and the others to fit their contents.
    if (role == ColumnFitRole) return int(section == TableColumn ? ColumnFit::Stretch : ColumnFit::Content);
    if (role != Qt::DisplayRole) return {};
    static const QStringList titles{S("วันเวลา"), S("ผู้ใช้"), S("เครื่อง"), S("การกระทำ"), S("ตาราง"), S("รหัสรายการ"),
                                    S("ลูกค้า/คนไข้")};
    // value() gives an empty title for a section outside the seven.
    return titles.value(section);
}

bool AuditRowsModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && opened_ && !atEnd_; }

void AuditRowsModel::fetchMore(const QModelIndex& parent)
{
    // The next page starts after the last row loaded, so there must be one; an empty first page
    // has already set atEnd_.
    if (!canFetchMore(parent) || rows_.isEmpty()) return;
    const auto page = ReadAuditPage(db_, filter_, rows_.last(), pageRows_);
    if (!page) {
        atEnd_ = true; // told once; "ประมวลผล" reads again
        TellFailure(page.failure());
        return;
    }
    atEnd_ = page->size() < pageRows_;
    if (page->isEmpty()) return;
    // Only the new rows are inserted, at the end: with 200 rows loaded and 150 read, these are
    // rows 200 to 349.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page->size() - 1));
    rows_.append(*page);
    endInsertRows();
}

// --- The screen -----------------------------------------------------------------

AuditTrailScreen::AuditTrailScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TAuditTrail"));
    setWindowTitle(S("ประวัติการใช้งาน (ผู้ดูแลระบบ)"));
    resize(1180, 640);
    auto* layout = new QVBoxLayout(this);

    auto* filters = new QHBoxLayout;
    PeriodSetup setup;
    setup.spacing = 12;
    period_ = new PeriodPanel(setup, this);
    period_->addTo(filters);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(S("ผู้ใช้"), this));
    user_ = makeLineEdit(this, "edUser", 16);
    user_->setMinimumWidth(100);
    user_->setMaximumWidth(130);
    filters->addWidget(user_);
    filters->addWidget(new QLabel(S("รหัสลูกค้า/คนไข้"), this));
    customer_ = makeLineEdit(this, "edCustomer", 10);
    customer_->setMinimumWidth(100);
    customer_->setMaximumWidth(120);
    filters->addWidget(customer_);
    filters->addWidget(new QLabel(S("ตาราง"), this));
    table_ = new QComboBox(this);
    table_->setObjectName(QStringLiteral("cbTable"));
    // The first entry carries an empty value, which adds no table condition. Each other entry
    // shows the table's label with its stored name and carries that name.
    table_->addItem(S("ทุกตาราง"), QString());
    for (const QString& t : AuditedTables()) table_->addItem(TableLabel(t) + QStringLiteral(" (") + t + QLatin1Char(')'), t);
    table_->setMaximumWidth(280);
    filters->addWidget(table_);
    filters->addWidget(new QLabel(S("การกระทำ"), this));
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("cbKind"));
    kind_->addItem(S("ทุกประเภท"), QString());
    for (const QString& k : AuditKindChoices()) kind_->addItem(AuditKindLabel(k), k);
    filters->addWidget(kind_);
    filters->addStretch();
    QPushButton* process = makeButton(this, "btnProcess", S("&ประมวลผล"));
    filters->addWidget(process);
    layout->addLayout(filters);
    // Enter moves through the period fields, the user, customer, table and kind, and then to the
    // process button.
    chainEnter(period_->fields() + QList<QWidget*>{user_, customer_, table_, kind_}, process);

    auto* split = new QSplitter(Qt::Vertical, this);
    model_ = new AuditRowsModel(db_, this);
    grid_ = makeListView(split, "gridTrail", model_);
    FitGridColumns(grid_);
    auto* lower = new QWidget(split);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    heading_ = new QLabel(lower);
    heading_->setObjectName(QStringLiteral("lblRow"));
    lowerLayout->addWidget(heading_);
    values_ = makeLinesGrid(lower, "gridValues", {S("ข้อมูล"), S("ค่าเดิม"), S("ค่าใหม่")});
    values_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    values_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lowerLayout->addWidget(values_);
    split->addWidget(grid_);
    split->addWidget(lower);
    // The list gets three parts of the height and the change details two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* print = makeButton(this, "btnPrint", S("&พิมพ์"));
    QPushButton* csv = makeButton(this, "btnExportCsv", S("Export CSV"));
    QPushButton* sheet = makeButton(this, "btnExportXlsx", S("Excel (.xlsx)"));
    QPushButton* close = makeButton(this, "btnClose", S("ปิด"));
    for (QPushButton* b : {print, csv, sheet, close}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(process, &QPushButton::clicked, this, [this] { this->process(); });
    connect(print, &QPushButton::clicked, this, [this] { this->print(); });
    connect(csv, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(sheet, &QPushButton::clicked, this, [this] { exportSheet(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // The detail grid follows the current row and is rebuilt after each reload, since the old
    // current row no longer applies then.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showValues(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { showValues(); });
}

void AuditTrailScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show reads the rows; later shows keep the list as it was.
    if (activated_) return;
    activated_ = true;
    process();
}

AuditFilter AuditTrailScreen::filter() const
{
    const Period p = period_->period();
    // The combo boxes give their item data, so an "all" choice gives an empty filter. The user
    // name is lower-cased later, by ReadAuditPage.
    return {p.fromDate,           p.toDate,
            user_->text().trimmed(), customer_->text().trimmed(),
            table_->currentData().toString(), kind_->currentData().toString()};
}

bool AuditTrailScreen::process()
{
    const AuditFilter f = filter();
    // The period is checked here so that a bad range is told to the user, instead of the empty
    // list that ReadAuditPage alone would give.
    if (!AuditTimeRange(f.fromDate, f.toDate)) {
        messages().information(S("ช่วงวันที่ไม่ถูกต้อง ใส่วันที่เริ่มต้นและวันที่สิ้นสุดเป็น วว/ดด/ปปปป (พ.ศ.) "
                                 "โดยวันที่เริ่มต้นไม่เกินวันที่สิ้นสุด"));
        return false;
    }
    if (const DbStatus read = model_->open(f); !read) {
        TellFailure(read.failure());
        return false;
    }
    // Selecting the first row fills in its details.
    if (model_->rowCount() > 0) goToRow(grid_, 0);
    return true;
}

void AuditTrailScreen::showValues()
{
    const int row = currentRowOf(grid_);
    // The grid is emptied first, so a row without changes, or no row at all, leaves it empty.
    values_->setRowCount(0);
    if (row < 0 || row >= model_->rowCount()) {
        heading_->clear();
        return;
    }
    const AuditRow& r = model_->row(row);
    heading_->setText(S("%1  %2  %3  %4 %5").arg(AuditTimeText(r.at), r.user.isEmpty() ? S("(ไม่ระบุผู้ใช้)") : r.user,
                                                AuditKindLabel(r.kind), TableLabel(r.table), r.key));
    const QList<AuditChange> changes = AuditChanges(r);
    values_->setRowCount(int(changes.size()));
    for (int i = 0; i < changes.size(); ++i) {
        const AuditChange& c = changes.at(i);
        // A column with its own label shows the label with the column name in brackets; one whose
        // label is the column name shows that name once.
        const QString name = c.label == c.column ? c.column : c.label + QStringLiteral(" (") + c.column + QLatin1Char(')');
        const QStringList cells{name, c.oldValue, c.newValue};
        for (int col = 0; col < 3; ++col) {
            auto* item = new QTableWidgetItem(cells.at(col));
            // Changed values are bold, with a red tint on the old cell and a green tint on the new
            // one. The first cell also keeps the changed flag under Qt::UserRole.
            if (c.changed) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
                if (col > 0) item->setBackground(col == 1 ? QColor(255, 228, 225) : QColor(226, 245, 226));
            }
            values_->setItem(i, col, item);
        }
        values_->item(i, 0)->setData(Qt::UserRole, c.changed);
    }
}

std::optional<QList<AuditRow>> AuditTrailScreen::allRows()
{
    // An empty list means the last processing found nothing, so no read is made.
    if (model_->rowCount() == 0) {
        messages().information(NoDataText());
        return std::nullopt;
    }
    // Reads every row again for the filter of the last processing, not the values now typed, and
    // not only the pages the list has loaded. The result can therefore differ from the list by
    // rows recorded since.
    const auto rows = ReadAuditRows(db_, model_->filter());
    if (!rows) {
        TellFailure(rows.failure());
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        messages().information(NoDataText());
        return std::nullopt;
    }
    return *rows;
}

std::optional<PageDocument> AuditTrailScreen::printDocument()
{
    const auto rows = allRows();
    if (!rows) return std::nullopt;
    return AuditTrailDocument(*rows, model_->filter());
}

void AuditTrailScreen::print()
{
    if (const auto doc = printDocument()) showPrintPreview(*doc, this);
}

bool AuditTrailScreen::exportCsv()
{
    const auto rows = allRows();
    if (!rows) return false;
    const QString file = AuditTrailExportFile();
    // The lines are written in code page 874. A failed write names the file, advises checking that
    // the folder is writable, and adds the reason.
    if (const AttemptStatus written = WriteCp874Lines(file, AuditTrailExportLines(*rows)); !written) {
        messages().error(S("สร้างแฟ้ม %1 ไม่ได้ ตรวจดูว่าโฟลเดอร์เขียนได้ แล้วลองอีกครั้ง").arg(file) + QStringLiteral("\n\n") +
                         RefusalMessage(written.refusal()));
        return false;
    }
    messages().information(S("ดำเนินการสร้างแฟ้ม ") + file + S(" เรียบร้อยแล้ว..."));
    return true;
}

bool AuditTrailScreen::exportSheet()
{
    const auto rows = allRows();
    if (!rows) return false;
    return ExportSpreadsheet(AuditTrailSheetFile(), AuditTrailSheet(*rows));
}

QList<ScreenEntry> AuditTrailScreens()
{
    return {{QStringLiteral("actAuditTrail"), [] { return new AuditTrailScreen; }}};
}

void RegisterAuditTrailPrintables()
{
    const QString arguments = QStringLiteral(
        "--from D --to D [--user U] [--customer NO] [--table T] [--kind insert|update|delete|open|print|export|login-failed]");
    // The printable report and the exportable file share the name audit-trail and the same
    // options. Both read through readFor, so an empty period is refused rather than printed or
    // written.
    registerPrintableDocument(QStringLiteral("audit-trail"), arguments,
                              S("ประวัติการใช้งาน: การเพิ่ม แก้ไข ลบ เปิดดู พิมพ์ ส่งออก และการเข้าระบบไม่สำเร็จ ของช่วงวันที่"),
                              [](const PrintOptions& o) -> Attempt<PageDocument> {
                                  const auto rows = readFor(o);
                                  if (!rows) return rows.refusal();
                                  return AuditTrailDocument(*rows, filterOf(o));
                              });
    registerExportableFile(
        QStringLiteral("audit-trail"), arguments,
        S("ประวัติการใช้งานของช่วงวันที่ (ประวัติการใช้งาน.csv in the data folder's CSV folder)"),
        [](const PrintOptions& o, const QString& file) -> Attempt<QString> {
            const auto rows = readFor(o);
            if (!rows) return rows.refusal();
            // When no file is given, the default path in the data folder is used; the path
            // actually written is returned.
            const QString path = file.isEmpty() ? AuditTrailExportFile() : file;
            if (const AttemptStatus written = WriteCp874Lines(path, AuditTrailExportLines(*rows)); !written)
                return written.refusal();
            return path;
        },
        {}, {},
        [](const PrintOptions& o) -> Attempt<SheetTable> {
            const auto rows = readFor(o);
            if (!rows) return rows.refusal();
            return AuditTrailSheet(*rows);
        });
}
