/*
 * A table model that shows a window of a query's rows, read in pages by "order by ... limit" from
 * the bound row onward rather than by offset. Each stored row holds the listed columns, then the
 * lead value when the query has a lead, then the key. placeOf can turn any row back into a bound,
 * and setHeader hides those trailing values from the view. settle rereads a page on each side of a
 * bound and resets the model, fetchBefore and fetchAfter insert a page at either end, and the seek
 * functions place the list on a text, a key or a saved place. KeysetKeys grows the list upward and
 * handles Ctrl+Home and Ctrl+End.
 */
#include "platform/ui/keysetmodel.h"

#include "data/connection.h"
#include "platform/ui/failures.h"

#include <QKeyEvent>
#include <QSqlField>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// Parameter names of the bounds in the generated conditions. In readPiece a piece's bindings under
// these names are added to the query's own, replacing any of the same name.
const QString LeadParam = QStringLiteral("keyset_lead");
const QString KeyParam = QStringLiteral("keyset_key");
const QString TextParam = QStringLiteral("keyset_text");

} // namespace

KeysetModel::KeysetModel(const Connection& c, const QStringList& headers, QObject* parent)
    : QAbstractTableModel(parent), c_(c), headers_(headers)
{
}

// Empties the list and marks both ends as reached, so nothing is fetched until a read such as
// toStart or openAtStart fills it.
void KeysetModel::setQuery(const KeysetQuery& query)
{
    beginResetModel();
    query_ = query;
    rows_.clear();
    header_ = QSqlRecord();
    atStart_ = atEnd_ = true;
    endResetModel();
}

// --- reading ---------------------------------------------------------------

DbResult<KeysetModel::Read> KeysetModel::readPiece(const QString& condition, const QVariantMap& extra, bool descending,
                                                   bool leadOrder, int rows) const
{
    // For columns "a, b", lead "name", key "id", leadOrder and 50 rows, the statement is "select
    // a, b, name, id from T where ... order by name, id limit 50". Read backward, " desc" goes on
    // both order columns.
    const QString direction = descending ? QStringLiteral(" desc") : QString();
    QString order = query_.key + direction;
    if (leadOrder) order = query_.lead + direction + QStringLiteral(", ") + order;
    QString columns = query_.columns;
    if (!query_.lead.isEmpty()) columns += QStringLiteral(", ") + query_.lead;
    columns += QStringLiteral(", ") + query_.key;
    const QString sql = QStringLiteral("select %1 from %2 where %3 order by %4 limit %5")
                            .arg(columns, query_.from, filtered(condition), order)
                            .arg(rows);
    QVariantMap bindings = query_.bindings;
    for (auto it = extra.cbegin(); it != extra.cend(); ++it) bindings.insert(it.key(), it.value());
    DbResult<ValueTable> table = FetchValueTable(c_, sql, bindings);
    if (!table) return table.failure();
    Read r;
    r.header = table->header;
    r.rows = std::move(table->rows);
    // A piece that fills exactly the rows asked counts as incomplete even when no row follows; the
    // next read then returns fewer and marks that end complete.
    r.complete = r.rows.size() < rows;
    return r;
}

// The pieces read one after the other until the rows asked for are there;
// read backward, the rows come in the list's order all the same.
DbResult<KeysetModel::Read> KeysetModel::readPieces(const QList<Piece>& pieces, bool descending, int rows) const
{
    Read all;
    for (const Piece& p : pieces) {
        // Each piece asks only for the rows still missing. With 50 wanted, if the null-lead piece
        // returns 20, the next piece is asked for 30.
        DbResult<Read> r = readPiece(p.condition, p.bindings, descending, p.leadOrder, rows - int(all.rows.size()));
        if (!r) return r.failure();
        if (all.header.isEmpty()) all.header = r->header;
        all.rows += r->rows;
        if (all.rows.size() >= rows) break;
    }
    all.complete = all.rows.size() < rows;
    // Backward pieces come nearest-first in descending order; reversing them puts the rows in
    // ascending list order, before the bound.
    if (descending) std::reverse(all.rows.begin(), all.rows.end());
    return all;
}

// AtRow includes the bound row itself only when it is inclusive. A Text bound matches the first
// value not less than the text: the key's when there is no lead, otherwise the lead's.
DbResult<KeysetModel::Read> KeysetModel::readForward(const Bound& from, int rows) const
{
    const QString& lead = query_.lead;
    const QString& key = query_.key;
    const QString after = from.inclusive ? QStringLiteral(">=") : QStringLiteral(">");
    QList<Piece> pieces;
    if (lead.isEmpty()) {
        switch (from.kind) {
        case Bound::Edge: pieces << Piece{QStringLiteral("1=1"), {}, false}; break;
        case Bound::AtRow:
            pieces << Piece{QStringLiteral("%1 %2 :%3").arg(key, after, KeyParam), {{KeyParam, from.key}}, false};
            break;
        case Bound::Text:
            pieces << Piece{QStringLiteral("%1 >= :%2").arg(key, TextParam), {{TextParam, from.lead}}, false};
            break;
        }
    } else {
        // Rows whose lead is NULL come first, in key order; then the others
        // in (lead, key) order. Each piece is one range of the index.
        const Piece notNull{QStringLiteral("%1 is not null").arg(lead), {}, true};
        switch (from.kind) {
        case Bound::Edge: pieces << Piece{QStringLiteral("%1 is null").arg(lead), {}, false} << notNull; break;
        case Bound::AtRow:
            // A bound row with a NULL lead is followed by the rest of the NULL rows after its key,
            // then by all rows with a lead. A bound row with a lead has only rows after it in
            // (lead, key) order, compared as a row value.
            if (from.lead.isNull())
                pieces << Piece{QStringLiteral("%1 is null and %2 %3 :%4").arg(lead, key, after, KeyParam),
                                {{KeyParam, from.key}}, false}
                       << notNull;
            else
                pieces << Piece{QStringLiteral("(%1, %2) %3 (:%4, :%5)").arg(lead, key, after, LeadParam, KeyParam),
                                {{LeadParam, from.lead}, {KeyParam, from.key}}, true};
            break;
        case Bound::Text:
            // NULL leads never satisfy ">=", so a Text seek lands only among rows that have a
            // lead.
            pieces << Piece{QStringLiteral("%1 >= :%2").arg(lead, TextParam), {{TextParam, from.lead}}, true};
            break;
        }
    }
    return readPieces(pieces, false, rows);
}

// Mirrors readForward, with pieces listed from the row nearest the bound. An AtRow bound is always
// exclusive here, whatever inclusive says, so the bound row is read only forward. Edge reads the
// rows with a lead backward, then the NULL-lead rows, which come first in the list.
DbResult<KeysetModel::Read> KeysetModel::readBackward(const Bound& from, int rows) const
{
    const QString& lead = query_.lead;
    const QString& key = query_.key;
    QList<Piece> pieces;
    if (lead.isEmpty()) {
        switch (from.kind) {
        case Bound::Edge: pieces << Piece{QStringLiteral("1=1"), {}, false}; break;
        case Bound::AtRow:
            pieces << Piece{QStringLiteral("%1 < :%2").arg(key, KeyParam), {{KeyParam, from.key}}, false};
            break;
        case Bound::Text:
            pieces << Piece{QStringLiteral("%1 < :%2").arg(key, TextParam), {{TextParam, from.lead}}, false};
            break;
        }
    } else {
        const Piece nulls{QStringLiteral("%1 is null").arg(lead), {}, false};
        switch (from.kind) {
        case Bound::Edge: pieces << Piece{QStringLiteral("%1 is not null").arg(lead), {}, true} << nulls; break;
        case Bound::AtRow:
            if (from.lead.isNull())
                pieces << Piece{QStringLiteral("%1 is null and %2 < :%3").arg(lead, key, KeyParam),
                                {{KeyParam, from.key}}, false};
            else
                pieces << Piece{QStringLiteral("(%1, %2) < (:%3, :%4)").arg(lead, key, LeadParam, KeyParam),
                                {{LeadParam, from.lead}, {KeyParam, from.key}}, true}
                       << nulls;
            break;
        case Bound::Text:
            pieces << Piece{QStringLiteral("%1 < :%2").arg(lead, TextParam), {{TextParam, from.lead}}, true} << nulls;
            break;
        }
    }
    return readPieces(pieces, true, rows);
}

// The last one or two fields, the lead and the key, are dropped from what the view shows. An empty
// record leaves the header as it was.
void KeysetModel::setHeader(const QSqlRecord& full)
{
    if (full.isEmpty()) return;
    const int hidden = query_.lead.isEmpty() ? 1 : 2;
    QSqlRecord listed;
    for (int i = 0; i < full.count() - hidden; ++i) listed.append(full.field(i));
    header_ = listed;
}

KeysetModel::Bound KeysetModel::boundOfRow(int row, bool inclusive) const
{
    const Place p = placeOf(row);
    Bound b;
    b.kind = Bound::AtRow;
    b.lead = p.lead;
    b.key = p.key;
    b.inclusive = inclusive;
    return b;
}

// Returns the index of the first row at or after the bound. With 50 rows before and 50 from it,
// that is 50; when nothing is at or after the bound it is -1, even though the rows before are
// listed. At the Edge nothing is read before, and the start counts as reached.
DbResult<int> KeysetModel::settle(const Bound& at)
{
    Read before, from;
    if (at.kind == Bound::Edge) {
        // The edge is the start for seek and reread; toEnd() reads backward itself.
        DbResult<Read> f = readForward(at, pageRows_);
        if (!f) return f.failure();
        from = *f;
        before.complete = true;
    } else {
        DbResult<Read> b = readBackward(at, pageRows_);
        if (!b) return b.failure();
        DbResult<Read> f = readForward(at, pageRows_);
        if (!f) return f.failure();
        before = *b;
        from = *f;
    }
    const int first = from.rows.isEmpty() ? -1 : int(before.rows.size());
    replaceRows(before, from);
    return first;
}

// The header comes from the forward read, or from the backward one when the forward read had none.
// Clearing lastFailure_ lets the next failed fetch be told again.
void KeysetModel::replaceRows(const Read& before, const Read& from)
{
    beginResetModel();
    setHeader(from.header.isEmpty() ? before.header : from.header);
    rows_ = before.rows + from.rows;
    atStart_ = before.complete;
    atEnd_ = from.complete;
    lastFailure_.reset();
    endResetModel();
}

// The page's own bound comes first: of two bounds on one column SQLite
// seeks by the first (a filter's lower bound would walk the whole range).
QString KeysetModel::filtered(const QString& condition) const
{
    // Gives, for example, "name >= :keyset_text and (active = 1)".
    if (query_.where.isEmpty()) return condition;
    return condition + QStringLiteral(" and (") + query_.where + QStringLiteral(")");
}

// Looks one column up for the row matching keyCondition within the query's own filter. No matching
// row gives an empty optional, not a failure.
DbResult<std::optional<QVariant>> KeysetModel::valueByKey(const QString& column, const QString& keyCondition,
                                                          const QVariant& key) const
{
    QVariantMap bindings = query_.bindings;
    bindings.insert(KeyParam, key);
    const DbResult<ValueTable> found = FetchValueTable(
        c_, QStringLiteral("select %1 from %2 where %3 limit 1").arg(column, query_.from, filtered(keyCondition)), bindings);
    if (!found) return found.failure();
    if (found->rows.isEmpty()) return std::optional<QVariant>();
    return std::optional<QVariant>(found->rows.first().value(0));
}

// On a failed read the previous query is put back, so the query matches the rows still listed.
DbStatus KeysetModel::openAtStart(const KeysetQuery& query)
{
    const KeysetQuery before = query_;
    query_ = query;
    const DbStatus read = toStart();
    if (!read) query_ = before;
    return read;
}

DbStatus KeysetModel::toStart()
{
    DbResult<int> r = settle(Bound{});
    if (!r) return r.failure();
    return Succeeded();
}

// The last page read backward, with nothing after it, so the end is marked reached; the start is
// reached only if that read came back short.
DbStatus KeysetModel::toEnd()
{
    DbResult<Read> b = readBackward(Bound{}, pageRows_);
    if (!b) return b.failure();
    Read none;
    none.complete = true;
    replaceRows(*b, none);
    return Succeeded();
}

// An empty text goes to the start of the list and answers 0, or -1 for an empty list.
DbResult<int> KeysetModel::seek(const QVariant& text)
{
    if (text.toString().isEmpty()) return seekPlace({});
    Bound b;
    b.kind = Bound::Text;
    b.lead = text;
    return settle(b);
}

// The list moves even when the answer is -1. With lead "Smith", text "Sm" finds the row; text "Sx"
// lands on the next value, which does not start with it, and gives -1.
DbResult<int> KeysetModel::seekPrefix(const QString& text)
{
    DbResult<int> row = seek(text);
    if (!row || *row < 0 || text.isEmpty()) return row;
    const Place found = placeOf(*row);
    return (query_.lead.isEmpty() ? found.key : found.lead).toString().startsWith(text) ? *row : -1;
}

// With a lead, the row's lead is looked up first to build the bound. A key not found then gives -1
// without moving the list. After settling, the row found is checked by text, since the seek lands
// on the next row when the key is gone.
DbResult<int> KeysetModel::seekKey(const QVariant& key)
{
    Bound b;
    b.kind = Bound::AtRow;
    b.key = key;
    b.inclusive = true;
    if (!query_.lead.isEmpty()) {
        const DbResult<std::optional<QVariant>> lead =
            valueByKey(query_.lead, QStringLiteral("%1 = :%2").arg(query_.key, KeyParam), key);
        if (!lead) return lead.failure();
        if (!lead->has_value()) return -1;
        b.lead = **lead;
    }
    DbResult<int> row = settle(b);
    if (!row || *row < 0) return row;
    return keyOf(*row).toString() == key.toString() ? *row : -1;
}

// The lead is the next-to-last stored value and the key is the last. A row out of range gives a
// default Place.
KeysetModel::Place KeysetModel::placeOf(int row) const
{
    if (row < 0 || row >= rows_.size()) return {};
    const QVariantList& values = rows_.at(row);
    return {query_.lead.isEmpty() ? QVariant() : values.at(values.size() - 2), values.last()};
}

// When the row and all after it are gone, settle answers -1 and this returns the last listed row,
// or -1 for an empty list.
DbResult<int> KeysetModel::seekPlace(const Place& place)
{
    if (!place.isValid()) {
        DbStatus s = toStart();
        if (!s) return s.failure();
        return rows_.isEmpty() ? -1 : 0;
    }
    Bound b;
    b.kind = Bound::AtRow;
    b.lead = place.lead;
    b.key = place.key;
    b.inclusive = true;
    const DbResult<int> at = settle(b);
    if (!at) return at;
    // The row and those after it are gone: the list's last row.
    return *at >= 0 ? *at : int(rows_.size()) - 1;
}

// Looks first in the rows already read, by exact text, then seeks the exact key. Only for a string
// key not found, the stored spelling is found case-insensitively with "collate nocase" and sought.
DbResult<int> KeysetModel::seekKeyAnyCase(const QVariant& key)
{
    if (const int at = rowOfKey(key); at >= 0) return at;
    const DbResult<int> row = seekKey(key);
    if (!row || *row >= 0 || key.typeId() != QMetaType::QString) return row;
    const DbResult<std::optional<QVariant>> stored =
        valueByKey(query_.key, QStringLiteral("%1 = :%2 collate nocase").arg(query_.key, KeyParam), key);
    if (!stored) return stored.failure();
    if (!stored->has_value()) return -1;
    return seekKey(**stored);
}

// Reads the list afresh around the row, which keeps its place even if rows before it were added or
// removed.
DbResult<int> KeysetModel::reread(int row) { return seekPlace(placeOf(row)); }

// Returns how many rows were inserted at the top, so the caller can keep the view still. Answers 0
// at the start or for an empty list.
DbResult<int> KeysetModel::fetchBefore()
{
    if (atStart_ || rows_.isEmpty()) return 0;
    DbResult<Read> b = readBackward(boundOfRow(0, false), pageRows_);
    if (!b) return b.failure();
    const int n = int(b->rows.size());
    if (n > 0) {
        beginInsertRows({}, 0, n - 1);
        rows_ = b->rows + rows_;
        endInsertRows();
    }
    atStart_ = b->complete;
    return n;
}

// Adds the next page after the last listed row. Nothing is read for an empty list or once the end
// is reached.
DbStatus KeysetModel::fetchAfter()
{
    if (atEnd_ || rows_.isEmpty()) return Succeeded();
    DbResult<Read> f = readForward(boundOfRow(int(rows_.size()) - 1, false), pageRows_);
    if (!f) return f.failure();
    if (!f->rows.isEmpty()) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + f->rows.size()) - 1);
        rows_ += f->rows;
        endInsertRows();
    }
    atEnd_ = f->complete;
    return Succeeded();
}

// False for an empty list, so the view never makes the first read; that comes from toStart, toEnd
// or a seek.
bool KeysetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !atEnd_ && !rows_.isEmpty();
}

// The view may call this again and again while reads fail. Only the first failure of a streak is
// told, and a success ends the streak.
void KeysetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid()) return;
    const DbStatus s = fetchAfter();
    if (s) {
        lastFailure_.reset();
        return;
    }
    const bool firstOfStreak = !lastFailure_.has_value();
    lastFailure_ = s.failure();
    if (firstOfStreak && onFailure_) onFailure_(*lastFailure_);
}

// --- the model ---------------------------------------------------------------

int KeysetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int KeysetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid()) return 0;
    // Headers given to the constructor win; otherwise the listed fields, without the lead and the
    // key.
    return headers_.isEmpty() ? header_.count() : int(headers_.size());
}

QVariant KeysetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return value(index.row(), index.column());
}

QVariant KeysetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return headers_.isEmpty() ? QVariant(header_.fieldName(section)) : QVariant(headers_.value(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The column is limited to columnCount, so the hidden lead and key are never reached through an
// index.
QVariant KeysetModel::value(int row, int column) const
{
    if (row < 0 || row >= rows_.size() || column < 0 || column >= columnCount()) return {};
    return rows_.at(row).value(column);
}

// The header's field names with the row's values; a row out of range gets the bare header.
QSqlRecord KeysetModel::record(int row) const
{
    QSqlRecord r = header_;
    if (row < 0 || row >= rows_.size()) return r;
    const QVariantList& values = rows_.at(row);
    for (int i = 0; i < r.count(); ++i) r.setValue(i, values.value(i));
    return r;
}

QVariant KeysetModel::keyOf(int row) const
{
    return row >= 0 && row < rows_.size() ? rows_.at(row).last() : QVariant();
}

// A linear search of the rows read so far, comparing keys as text, with case counted.
int KeysetModel::rowOfKey(const QVariant& key) const
{
    const QString text = key.toString();
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).last().toString() == text) return i;
    return -1;
}

// --- the view ----------------------------------------------------------------

namespace {

// Watches a keyset view's key presses and scroll position to read earlier rows, and to jump to the
// list's start or end.
class KeysetKeys : public QObject {
public:
    KeysetKeys(QTableView* view, KeysetModel* model) : QObject(view), view_(view), model_(model) {}

    // Reads the page before and keeps the rows in view where they stand.
    void growAtTop()
    {
        // busy_ stops a second read while one is in progress: inserting rows and setting the
        // scroll bar can report the bar at its minimum and call this again.
        if (busy_ || model_->atStart() || model_->rowCount() == 0) return;
        busy_ = true;
        QScrollBar* bar = view_->verticalScrollBar();
        const int value = bar->value();
        const DbResult<int> n = model_->fetchBefore();
        if (!n) {
            TellFailure(n.failure());
        } else if (*n > 0) {
            view_->doItemsLayout();
            // Scrolling is per item, so the bar's value counts rows. At value 0 with 50 rows
            // inserted above, setting 50 keeps the same rows in view.
            bar->setValue(value + *n);
        }
        busy_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses on the view itself are handled; everything else passes on.
        if (watched != view_ || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() == Qt::ControlModifier;
        if (ctrl && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            const bool start = key->key() == Qt::Key_Home;
            // Rereads the list at its start or end rather than scrolling to it. The key press is
            // consumed even on failure, so the view's own handling does not move the cursor.
            const DbStatus s = start ? model_->toStart() : model_->toEnd();
            if (!s) {
                TellFailure(s.failure());
                return true;
            }
            const int row = start ? 0 : model_->rowCount() - 1;
            if (row >= 0) {
                const int column = qMax(0, view_->currentIndex().column());
                view_->setCurrentIndex(model_->index(row, column));
                view_->scrollTo(view_->currentIndex());
            }
            return true;
        }
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_PageUp)) {
            // Up reaches 1 row; PageUp reaches the viewport height divided by 20 (400 px gives 20
            // rows), at least 1. The event is still passed on, so the view moves the cursor after
            // any rows are inserted above.
            const int reach = key->key() == Qt::Key_Up ? 1 : qMax(1, view_->viewport()->height() / 20);
            if (view_->currentIndex().row() < reach) growAtTop();
        }
        return false;
    }

private:
    QTableView* view_;
    KeysetModel* model_;
    bool busy_ = false;
};

} // namespace

void KeysetModel::setOnFailure(std::function<void(const DbFailure&)> tell) { onFailure_ = std::move(tell); }

// Per-item scrolling makes the scroll bar's value a row count, which growAtTop relies on. The
// filter is a child of the view and goes with it. Reaching the top of the bar reads the page
// before.
void attachKeysetView(QTableView* view, KeysetModel* model)
{
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    auto* keys = new KeysetKeys(view, model);
    view->installEventFilter(keys);
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, keys, [keys, view](int value) {
        if (value == view->verticalScrollBar()->minimum()) keys->growAtTop();
    });
    // A page the view asked for that cannot be read is told once, after the
    // view has finished its layout.
    model->setOnFailure([keys](const DbFailure& f) {
        // The failure is copied into the call. Tied to keys, the call is dropped if the view is
        // destroyed first.
        QTimer::singleShot(0, keys, [f] { TellFailure(f); });
    });
}
