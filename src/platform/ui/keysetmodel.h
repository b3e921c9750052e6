#pragma once
// A read-only list over a table that grows for years (visits, patients,
// items), read a page at a time by key: each page continues from the key of
// the last row shown (or the first, going up), so a page costs one index
// seek however deep in the list it is, and nothing is ever counted. The
// model holds one contiguous stretch of the list; it grows at its end as
// the view scrolls down (fetchMore) and at its start as the view reaches
// its top (attachKeysetView). Going to a text or to the first or last row
// replaces the stretch by the pages around that place.
//
// The list's order is (lead, key): lead an optional column that may hold
// NULL (listed first, as the database orders them), key a column that is
// unique and never NULL. Each page's statement is finished at once, so the
// list never holds a read lock while it is shown.

#include "data/dbresult.h"

#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class Connection;
class QTableView;

struct KeysetQuery {
    QString columns;        // the listed columns ("*" for every column)
    QString from;           // a table, or tables joined
    QString where{};        // a filter; named parameters in bindings (without colon)
    QVariantMap bindings{};
    QString lead{};         // the leading order column, or empty
    QString key;            // the unique order column
};

class KeysetModel : public QAbstractTableModel {
public:
    // Without headers the column titles are the statement's column names.
    explicit KeysetModel(const Connection& c, const QStringList& headers = {}, QObject* parent = nullptr);

    // Takes the statement; the list is empty until one of the moves below.
    void setQuery(const KeysetQuery& query);
    const KeysetQuery& query() const { return query_; }

    // Takes the statement and reads the first rows; a read that fails keeps
    // the statement and the rows there were.
    DbStatus openAtStart(const KeysetQuery& query);
    // The first rows of the list.
    DbStatus toStart();
    // The last rows of the list.
    DbStatus toEnd();
    // The rows around the first whose order column (lead, or key when there
    // is no lead) is not below the text; gives its row, or -1 when every
    // row is below it (the list then ends with its last rows). An empty text
    // is the start of the list.
    DbResult<int> seek(const QVariant& text);
    // As seek(), but gives -1 unless the row found starts with the text
    // (letter case counts).
    DbResult<int> seekPrefix(const QString& text);
    // The rows around the row of a key (its lead read first); -1 when no row
    // has the key (the list then stands at the place it would have had).
    DbResult<int> seekKey(const QVariant& key);
    // As seekKey(), and when no row has the key as given, the row whose key
    // equals it with letter case aside (A-Z).
    DbResult<int> seekKeyAnyCase(const QVariant& key);
    // A row's place in the list's order: its lead (when the list has one)
    // and its key. The place stays meaningful when the row is gone.
    struct Place {
        QVariant lead, key;
        bool isValid() const { return key.isValid(); }
    };
    Place placeOf(int row) const;
    // The rows around a place; gives the row at the place or the first after
    // it, or the last row when none comes after it (-1: the list is empty).
    DbResult<int> seekPlace(const Place& place);
    // Reads the list again around the row that is at `row` now (the start
    // when there is none); gives the row that stands there after the read.
    DbResult<int> reread(int row);

    // The stretch grows at its start; gives the number of rows put before
    // the first (0 at the start of the list).
    DbResult<int> fetchBefore();
    DbStatus fetchAfter();
    bool atStart() const { return atStart_; }
    bool atEnd() const { return atEnd_; }
    // The failure of the last read the view asked for (fetchMore), if any;
    // cleared by the next read that succeeds.
    const std::optional<DbFailure>& lastFailure() const { return lastFailure_; }
    // Called with the first failure of the reads the view asks for.
    void setOnFailure(std::function<void(const DbFailure&)> tell);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    QVariant value(int row, int column) const;
    QString text(int row, int column) const { return value(row, column).toString(); }
    // The listed columns (names, and values of a row).
    const QSqlRecord& record() const { return header_; }
    QSqlRecord record(int row) const;
    QVariant keyOf(int row) const;
    // The row of a key among the rows at hand, or -1.
    int rowOfKey(const QVariant& key) const;

    int pageRows() const { return pageRows_; }
    void setPageRows(int rows) { pageRows_ = qMax(2, rows); }

private:
    struct Row {
        QVariantList values; // listed columns, then lead (when there is one) and key
    };
    // Where a read starts: the list's edge, a row (its lead and key), or a
    // text of the order column.
    struct Bound {
        enum Kind { Edge, AtRow, Text } kind = Edge;
        QVariant lead, key;
        bool inclusive = false; // AtRow: the row itself belongs to the read
    };
    struct Read {
        QList<QVariantList> rows;
        QSqlRecord header;
        bool complete = false; // fewer rows than asked: the list ends (or starts) here
    };

    // A part of a read: the rows of one condition in one index order.
    struct Piece {
        QString condition;
        QVariantMap bindings;
        bool leadOrder;
    };

    DbResult<Read> readPieces(const QList<Piece>& pieces, bool descending, int rows) const;
    DbResult<Read> readForward(const Bound& from, int rows) const;
    DbResult<Read> readBackward(const Bound& from, int rows) const;
    DbResult<Read> readPiece(const QString& condition, const QVariantMap& extra, bool descending, bool leadOrder,
                             int rows) const;
    // Replaces the stretch by the rows before and from a bound; gives the
    // row of the first read forward, or -1 when there is none.
    DbResult<int> settle(const Bound& at);
    // The stretch becomes the rows read before and from a place.
    void replaceRows(const Read& before, const Read& from);
    // The condition with the list's own filter after it.
    QString filtered(const QString& condition) const;
    // A column of the first row whose key meets the condition (on :keyset_key).
    DbResult<std::optional<QVariant>> valueByKey(const QString& column, const QString& keyCondition,
                                                 const QVariant& key) const;
    void setHeader(const QSqlRecord& full);
    Bound boundOfRow(int row, bool inclusive) const;

    const Connection& c_;
    QStringList headers_;
    KeysetQuery query_;
    QSqlRecord header_;
    QList<QVariantList> rows_;
    bool atStart_ = true, atEnd_ = true;
    int pageRows_ = 200;
    std::optional<DbFailure> lastFailure_;
    std::function<void(const DbFailure&)> onFailure_;
};

// Lets a list view reach the rows before the stretch: reaching the top of
// the scroll bar, Up or Page Up on the first row read the page before and
// keep the rows in view where they stand; Ctrl+Home and Ctrl+End go to the
// start and the end of the list. A failed read is told.
void attachKeysetView(QTableView* view, KeysetModel* model);
