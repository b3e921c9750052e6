/*
 * Keeps a query's whole result as rows of texts so that no statement stays open. load reads every
 * row through FetchValueRows and passes the rows to setRows, which swaps them in inside a model
 * reset so that views drop their old rows. data, text and findPrefix then read only those stored
 * texts.
 */
#include "platform/ui/rowsmodel.h"

#include "data/connection.h"

#include <algorithm>

RowsModel::RowsModel(const QStringList& headers, QObject* parent) : QAbstractTableModel(parent), headers_(headers) {}

DbStatus RowsModel::load(const Connection& c, const QString& sql, std::initializer_list<std::pair<const char*, QVariant>> bindings)
{
    const DbResult<QList<QVariantList>> read = FetchValueRows(c, sql, bindings);
    // Returning here skips setRows, so the shown rows stay as they were.
    if (!read) return read.failure();
    QVector<QStringList> rows;
    rows.reserve(read->size());
    for (const QVariantList& values : *read) {
        QStringList r;
        r.reserve(int(headers_.size()));
        // value(i) past a row's end is invalid, so short rows are padded with empty texts; values
        // beyond the headers are dropped.
        for (int i = 0; i < headers_.size(); ++i) r << values.value(i).toString();
        rows.append(std::move(r));
    }
    setRows(std::move(rows));
    return Succeeded();
}

void RowsModel::setRows(QVector<QStringList> rows)
{
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(headers_.size()); }

void RowsModel::setAlignment(int column, Qt::Alignment alignment) { alignments_.insert(column, alignment); }

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    // Checked before the role test below, which would return nothing for alignment.
    if (index.isValid() && role == Qt::TextAlignmentRole && alignments_.contains(index.column()))
        return QVariant(alignments_.value(index.column()));
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return text(index.row(), index.column());
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers_.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString RowsModel::text(int row, int column) const
{
    return row >= 0 && row < rows_.size() ? rows_.at(row).value(column) : QString();
}

int RowsModel::findPrefix(int column, const QString& text, bool sorted) const
{
    if (sorted) {
        // lower_bound finds the first row that is not less than the text, the only row of a sorted
        // column that can start with it: "AB" among "AA", "ABC", "B" lands on "ABC".
        const auto it = std::lower_bound(rows_.cbegin(), rows_.cend(), text,
                                         [column](const QStringList& r, const QString& t) { return r.value(column) < t; });
        if (it != rows_.cend() && it->value(column).startsWith(text)) return int(it - rows_.cbegin());
        // An order the database made differently from ours: fall back to a scan.
    }
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).value(column).startsWith(text)) return i;
    return -1;
}
