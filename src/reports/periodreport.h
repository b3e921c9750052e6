#pragma once
// The period-report pattern: the report screens that list rows of a period
// (the visits, their lines, their appointments) by a from-date and a
// to-date, total them and print them.
//
// A report is a PeriodReport: its window class and caption, date labels,
// the statement with its date-key range, the report's own filter (a choice
// between all and one, with a text, a list or a set of options), the grid's
// columns, the columns it totals and its printouts. RunPeriodReport runs it
// for a period and filter; the screen, its printouts, "velinka print" and
// the tests all call it.

#include "data/connection.h"
#include "data/spreadsheet.h"
#include "platform/print/barchart.h"
#include "platform/print/coverline.h"
#include "platform/print/pagemodel.h"
#include "platform/print/printcommand.h"
#include "platform/print/reportdefinition.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/periodpanel.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BarChartView;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QVBoxLayout;

// The report's own filter as chosen: all rows, or only those of one
// disease, group, doctor, customer, prefix (the text).
struct PeriodFilter {
    bool one = false;
    QString text;
};

// A run: the period as date texts dd/mm/yyyy and the filter; a report
// whose period is a month, or may be left out, says so in monthYear and
// whole (see Period).
struct PeriodRequest {
    QString fromDate;
    QString toDate;
    PeriodFilter filter;
    bool whole = false;
    std::optional<std::pair<int, int>> monthYear = std::nullopt;

    Period period() const { return {whole, fromDate, toDate, monthYear}; }
};

// The result of a run: the statement's columns (upper case, in its order),
// its rows, and the totals of the report's total columns, each a sum of
// the rows' amounts taken to four decimals (fixed point).
struct PeriodRows {
    QStringList columns;
    QList<QVariantList> rows;
    QList<double> totals;
    // A run too long to hold (a long report printed headless): its rows are
    // read again from the statement by each pass of the layout, `rows` stays
    // empty and `streamed` is the number of rows.
    ReportRowFeed feed;
    int streamed = 0;

    int count() const { return feed ? streamed : int(rows.size()); }
    bool isEmpty() const { return count() == 0; }
    // The column's index, -1 when the statement has none.
    int columnIndex(const QString& column) const;
    QVariant value(int row, const QString& column) const;
    QString text(int row, const QString& column) const;
    // The total of the i-th total column; 0 when there is none.
    double total(int i = 0) const;
    // The rows for a layout (column names as the statement gives them).
    ReportRows reportRows() const;
    // The same for a layout of any length: the feed, or the rows held.
    ReportRowFeed rowFeed() const;
    // The values of one column, in row order.
    QStringList texts(const QString& column) const;
    // Hands each row's values (in the order of columns) to take: the rows
    // held, or those of a streamed run read again. False when take returned
    // false or the reading failed (the reason in *failure).
    bool forEachRow(const std::function<bool(const QVariantList&)>& take, QString* failure = nullptr) const;
};

// The statement of a run: SQL text with the parameters :mBegin and :mEnd
// (the period's date keys, yyyymmdd) and the report's own, named without
// their colon.
struct PeriodStatement {
    QString sql;
    QVariantMap bindings;
};

// What a printout knows besides the rows.
struct PeriodPrintContext {
    QString category;      // sevrsys.CATAGORY
    PeriodRequest request; // the run the rows come from
    int currentRow = 0;    // the grid's current row (0 when none)
};

struct PeriodPrintout {
    const char* objectName = "";
    QString caption; // the button
    std::function<PageDocument(const PeriodRows&, const PeriodPrintContext&)> build;
    // The build reads only rowFeed(), columnIndex() and the totals, so a
    // headless print may hand it rows read as the pages are laid out.
    bool streams = false;
};

struct PeriodGridColumn {
    QString heading;
    QString column;
    QString pattern; // FormatNumber pattern; empty: the value as stored
    // How the grid sizes the column (gridlayout.h): Stretch for the name the
    // row is about; a column with a pattern is a number, shown whole and
    // right-aligned.
    ColumnFit fit = ColumnFit::Content;
};

// The report's own filter on the screen.
struct PeriodChoice {
    enum class Field {
        None,     // no filter
        Text,     // a text field
        List,     // a drop-down list filled when the window is first shown
        Doctors,  // a list of the doctors the last run in "all" mode found
        Options,  // a set of option buttons, one always chosen (no all/one choice)
        TextOnly, // a text field, no all/one choice
    };
    Field field = Field::None;
    QString title;      // the choice's frame caption
    QString allCaption; // e.g. "ทั้งหมด"
    QString oneCaption; // e.g. "เฉพาะโรค"
    bool allFirst = true;      // "all" is the first of the two buttons
    QString fieldLabel;        // the label of the text field or list
    int maxLength = 0;         // text field
    int optionColumns = 5;     // Options: buttons across
    QStringList options;       // Options
    bool ownProcessButton = false; // a process button beside the field
    // Field::List: the entries, read when the window is first shown.
    std::function<DbResult<QStringList>(const Connection&)> listEntries;
    // Field::Doctors: the doctors of the period (a run in "all" mode reads them).
    std::function<PeriodStatement(const PeriodRequest&)> doctorsStatement;
};

struct PeriodReport {
    QString objectName; // the window class
    QString caption;
    // The period: its kind, labels and the dates the screen opens with (by
    // default the current month, the to-date following the month of a
    // from-date chosen).
    PeriodSetup period = defaultPeriod();
    // The statement of a run for the filter.
    std::function<PeriodStatement(const PeriodFilter&)> statement;
    QStringList totalColumns;
    // Further totals read by a statement of their own over the same period
    // and filter (:mBegin and :mEnd bound as for the rows), for amounts the
    // rows cannot give, such as one discount per document when the rows are
    // the documents' lines: the columns of its first row, each taken to four
    // decimals, follow the totals of totalColumns. Read only when the period
    // names its days.
    std::function<PeriodStatement(const PeriodFilter&)> totalsStatement;
    PeriodChoice choice;
    QList<PeriodGridColumn> grid; // empty: no grid and no process button, a printout runs the report
    // A chart of a run's rows, shown beside the grid after each run (the
    // printouts draw it on their first page themselves).
    std::function<BarChart(const PeriodRows&, const PeriodRequest&)> chart;
    // A footer under the grid: the text, then the total of that index.
    QString footerLabel;
    int footerTotal = -1;
    QString footerPattern = QStringLiteral("##,###,##0.00");
    QList<PeriodPrintout> printouts;
    // The spreadsheet of a run's rows (PeriodSheet); empty: the grid's
    // columns with their headings.
    std::function<SheetTable(const PeriodRows&)> sheet;
    // The printouts are refused ("ไม่มีข้อมูล...") before the first run, and
    // with printNeedsRows also while the last run found no rows; reports
    // without a grid run and print at once.
    bool printNeedsRows = false;
    // A column whose value goes into the filter's text field when the grid's
    // current row changes, or when a row is clicked.
    QString copyOnRowChange;
    QString copyOnClick;
    int width = 900;
    int height = 560;

    static PeriodSetup defaultPeriod()
    {
        PeriodSetup s;
        s.spacing = 12;
        return s;
    }
};

// "ไม่มีข้อมูล...".
QString NoDataText();

// The period's keys: the from-date's and to-date's yyyymmdd, or the month's
// (PeriodDateKeys); the whole history gives every key, 00000000 to 99999999
// (every row whose date names a day). A date text that names no day gives
// no period.
std::optional<std::pair<QString, QString>> PeriodKeys(const PeriodRequest& request);

// Runs the report's statement for the period and filter. A period whose
// dates name no day, or whose from-date lies after the to-date, has no rows.
DbResult<PeriodRows> RunPeriodReport(const Connection& c, const PeriodReport& report, const PeriodRequest& request);
// The same without holding the rows: one reading counts them and sums the
// totals, and the rows' feed runs the statement again on c for each pass of
// a layout (a headless print of a long period). c is of this thread.
DbResult<PeriodRows> RunPeriodReportStreamed(std::shared_ptr<const Connection> c, const PeriodReport& report,
                                             const PeriodRequest& request);

// The doctors of a period for the one-doctor choice: the names of the
// rows, each once, empty names left out, in name order.
DbResult<QStringList> RunPeriodDoctors(const Connection& c, const PeriodReport& report, const PeriodRequest& request);

// The page of the period reports' printouts: Letter, portrait, the
// margins, EucrosiaUPC 14 pt; the page header holds the title centred
// (18 pt bold, named "title") and, at the right, "หน้า" and the page
// number ("page") on the line at pageY. The page header's height is left
// to the report.
ReportDefinition PeriodLayout(const QString& title, const MarginsMm& margins, double pageY = 0);
// The width between the margins of a Letter page.
double PeriodLayoutWidth(const MarginsMm& margins);

// What a printed report covers, for its heading: "ตั้งแต่วันที่ 01/01/2569
// ถึงวันที่ 31/01/2569", "วันที่ 05/01/2569" for one day, "ประจำเดือน
// มกราคม 2569" for a month, "ทุกวันที่" for the whole history.
QString PeriodCoverText(const Period& period);


// sevrsys.CATAGORY.
DbResult<QString> ReadReportCategory(const Connection& c);

// Reads "like" patterns safely: the text with %, _ and \ taken as
// themselves (statements add " escape '\'").
QString LikeLiteral(const QString& text);

// The spreadsheet of a run: the report's own (PeriodReport::sheet), else
// the grid's columns with their headings, in the grid's order: a column
// with a number pattern a number with the pattern's decimals, a date column
// (a name ending in DATE) the Buddhist-era date text, any other the text.
SheetTable PeriodSheet(const PeriodReport& report, const PeriodRows& rows);

// Headless printing of a period report:
//   --from DD/MM/YYYY --to DD/MM/YYYY   the period (default: this month)
//   --report N                          the printout (1 the first)
// plus the filter option of the report (`filterOption`, when given: the
// filter is "one" with that text). `exporter`, when given, writes the file
// named by --export from the rows (a FILE ending in .xlsx is PeriodSheet's
// spreadsheet instead); a refusal to write fails the command.
// A run that finds no rows prints and writes nothing: the command tells
// NoDataText() (an export, noRowsText) and exits 1.
using PeriodExporter = std::function<AttemptStatus(const Connection&, const PeriodRows&, const PeriodPrintContext&,
                                                   const QString& file)>;
void RegisterPeriodPrintable(const QString& name, const QString& description, const PeriodReport& report,
                             const QString& filterOption = QString(), PeriodExporter exporter = {},
                             std::function<QString(const Connection&, const QString&)> filterValue = {});
// The same run for "velinka export <name>": the exporter writes the rows to
// --file, or to defaultFile() (where the screen writes) without it; a
// --file ending in .xlsx takes PeriodSheet's spreadsheet. An exporter that
// reads its rows by PeriodRows::forEachRow (exporterStreams) is given them
// as they are read, never held.
void RegisterPeriodExport(const QString& name, const QString& description, const PeriodReport& report,
                          const QString& filterOption, PeriodExporter exporter, std::function<QString()> defaultFile,
                          std::function<QString(const Connection&, const QString&)> filterValue = {},
                          const QString& noRowsText = NoDataText(), bool exporterStreams = false);
// The options of a period command beyond their declaration: the period
// with its defaults runs forward; an option-button filter is one of its
// options. Empty when fine.
QString PeriodOptionsProblem(const PeriodReport& report, const PrintOptions& options, const QString& filterOption);
// The document a headless command builds (tests and the registration).
Attempt<PageDocument> BuildPeriodDocument(const PeriodReport& report, const PrintOptions& options,
                                          const QString& filterOption, const PeriodExporter& exporter,
                                          const std::function<QString(const Connection&, const QString&)>& filterValue);

// The grid's model over the rows of the last run.
class PeriodRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    PeriodRowsModel(const QList<PeriodGridColumn>& columns, QObject* parent);
    void setRows(const PeriodRows* rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<PeriodGridColumn> columns_;
    QList<int> indexes_; // per grid column, the statement's column
    const PeriodRows* rows_ = nullptr;
};

// The screen of a period report.
class PeriodReportScreen : public QWidget {
    Q_OBJECT
public:
    const PeriodReport& report() const { return report_; }
    const PeriodRows& rows() const { return rows_; }
    const PeriodRequest& lastRequest() const { return last_; }
    bool processed() const { return processed_; }
    bool lastRunFoundRows() const { return processed_ && !rows_.isEmpty(); }
    // The filter as the widgets stand.
    PeriodFilter filter() const;
    PeriodRequest request() const;
    QString category() const { return category_; }
    int currentRow() const;

    // "&ประมวลผล": false when the read failed (told to the user; the grid
    // keeps nothing of it).
    bool process();
    // Sets the period and the filter of a request, as the user would
    // choose them, and runs the report (another screen's "show me").
    bool runFor(const PeriodRequest& request);
    // The document of a printout over the last run (nothing when refused).
    std::optional<PageDocument> printoutDocument(int index);
    void print(int index);

protected:
    explicit PeriodReportScreen(PeriodReport report, QWidget* parent = nullptr);
    void showEvent(QShowEvent* e) override;

    // For reports that add their own commands and panels.
    QPushButton* addButton(const char* objectName, const QString& caption);
    QVBoxLayout* screenLayout() const { return layout_; }
    const Connection& connection() const { return db_; }
    // After each run and each change of the current row.
    virtual void rowsChanged() {}
    virtual void firstActivation() {}

private:
    void buildChoice();
    void choiceChanged(bool one);
    void applyChoiceWidgets();
    void currentRowChanged();
    void showFooter();
    void fillDoctors();

    PeriodReport report_;
    Connection db_;
    PeriodRows rows_;
    PeriodRequest last_;
    bool processed_ = false;
    bool activated_ = false;
    QString category_;

    PeriodPanel* period_ = nullptr;
    QPushButton* process_ = nullptr;
    QPushButton* close_ = nullptr;
    QList<QPushButton*> printButtons_;
    QHBoxLayout* buttons_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    QGroupBox* choiceBox_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* one_ = nullptr;
    QLabel* fieldLabel_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* list_ = nullptr;
    QWidget* doctorPanel_ = nullptr;
    QButtonGroup* options_ = nullptr;
    QPushButton* fieldProcess_ = nullptr;
    PeriodRowsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    BarChartView* chart_ = nullptr;
    QLabel* footer_ = nullptr;
};
