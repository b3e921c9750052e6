#pragma once
// The administrator's view of the audit trail (data/audit.h): its rows of a
// period, newest first, filtered by user, patient, table and kind, read a
// page at a time by key (the time and ID of the last row shown), so that a
// list over years of rows costs one index seek per page. A row chosen shows
// its old and new values side by side. Printed (print preview, PDF) and
// written to CSV and .xlsx, on the screen and by "velinka print
// audit-trail" and "velinka export audit-trail".

#include "data/connection.h"
#include "data/spreadsheet.h"
#include "platform/print/pagemodel.h"
#include "platform/ui/screenentry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

class PeriodPanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;

// What the list shows: a period of Buddhist-era dates dd/mm/yyyy and, where
// not empty, one user (USRNAME), one patient number (CUSTOMER), one table
// (TBL) and one kind (KIND, as stored: "update", "login-failed" ...).
struct AuditFilter {
    QString fromDate;
    QString toDate;
    QString user;
    QString customer;
    QString table;
    QString kind;
};

// The period as the trail's times ("yyyy-MM-dd HH:mm:ss"): the from-date's
// first second and the to-date's last; nothing when a date names no day or
// the from-date lies after the to-date.
std::optional<std::pair<QString, QString>> AuditTimeRange(const QString& fromDate, const QString& toDate);

// The time as shown: "dd/mm/yyyy HH:mm:ss" with the Buddhist-era year; a
// text that is no time is shown as it is.
QString AuditTimeText(const QString& at);

struct AuditRow {
    qint64 id = 0;
    QString at;
    QString user;
    QString computer;
    QString kind;
    QString table;
    QString key;
    QString customer;
    QString oldValues; // JSON object, or empty
    QString newValues; // JSON object, or empty
};

// One page of the list, newest first: the rows after `after` (the last row
// of the page before), or from the newest when there is none. A filter
// whose period names no days has no rows.
DbResult<QList<AuditRow>> ReadAuditPage(const Connection& c, const AuditFilter& filter,
                                        const std::optional<AuditRow>& after, int rows);
// Every row of the filter, newest first (printouts and exports), read page
// by page.
DbResult<QList<AuditRow>> ReadAuditRows(const Connection& c, const AuditFilter& filter);

// A column of a row, side by side: its Thai name (where the program has
// one), the value before and after, and whether they differ.
struct AuditChange {
    QString column;
    QString label;
    QString oldValue;
    QString newValue;
    bool changed = false;
};
// The columns of a row's old and new values, in the table's declared order
// (columns it does not declare after them, by name). An event's detail
// stands as new values.
QList<AuditChange> AuditChanges(const AuditRow& row);

// The kinds a filter offers, as stored, in the order of the choice.
QStringList AuditKindChoices();

PageDocument AuditTrailDocument(const QList<AuditRow>& rows, const AuditFilter& filter);
SheetTable AuditTrailSheet(const QList<AuditRow>& rows);
// The CSV lines: a line of the column names, then a line per row.
QStringList AuditTrailExportLines(const QList<AuditRow>& rows);
// Where the screen writes them: "ประวัติการใช้งาน.csv" in the folder CSV of
// the data folder, and the spreadsheet beside it.
QString AuditTrailExportFile();
QString AuditTrailSheetFile();

// The list's model: the rows read so far, and the next page when the view
// scrolls to the end.
class AuditRowsModel : public QAbstractTableModel {
public:
    AuditRowsModel(const Connection& c, QObject* parent);
    // Reads the first page of the filter; false when the read failed (the
    // list is then empty).
    DbStatus open(const AuditFilter& filter);
    const AuditFilter& filter() const { return filter_; }
    const AuditRow& row(int i) const { return rows_.at(i); }
    const QList<AuditRow>& rows() const { return rows_; }
    bool atEnd() const { return atEnd_; }
    void setPageRows(int rows) { pageRows_ = qMax(2, rows); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    const Connection& db_;
    AuditFilter filter_;
    QList<AuditRow> rows_;
    bool opened_ = false;
    bool atEnd_ = true;
    int pageRows_ = 200;
};

// The screen (level 1): the filter, the list, the values of the row chosen.
class AuditTrailScreen : public QWidget {
    Q_OBJECT
public:
    explicit AuditTrailScreen(QWidget* parent = nullptr);

    // The filter as the widgets stand.
    AuditFilter filter() const;
    // "ประมวลผล": reads the list anew; false when the period names no days
    // or the read failed (told to the user).
    bool process();
    AuditRowsModel* model() const { return model_; }
    // The printout of every row of the last run (nothing before a run or
    // when it found no rows, told).
    std::optional<PageDocument> printDocument();
    void print();
    bool exportCsv();
    bool exportSheet();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showValues();
    std::optional<QList<AuditRow>> allRows();

    Connection db_;
    bool activated_ = false;
    PeriodPanel* period_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* customer_ = nullptr;
    QComboBox* table_ = nullptr;
    QComboBox* kind_ = nullptr;
    QTableView* grid_ = nullptr;
    AuditRowsModel* model_ = nullptr;
    QLabel* heading_ = nullptr;
    QTableWidget* values_ = nullptr;
};

// The menu entry "actAuditTrail".
QList<ScreenEntry> AuditTrailScreens();
// "velinka print audit-trail" and "velinka export audit-trail".
void RegisterAuditTrailPrintables();
