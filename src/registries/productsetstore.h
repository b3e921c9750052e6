#pragma once
// Writing product sets (table suit) and their lines (suit1). A write that
// depends on a check runs in one write transaction with it: a line is never
// written into a set that another computer has deleted (an orphan line that
// a later set of the same code would take over), and a set is deleted only
// while it has no lines. The functions tell nothing; the screen does.

#include "data/connection.h"
#include "data/documentrows.h"
#include "documents/documentstore.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// Inserts a line into the set (lineAuto empty) or rewrites the line of that
// key in that set, with the check that the set is stored, in one write
// transaction. The line takes the item's code, name, unit, group and
// CUT_STOCK, the quantity, unit price and tax rate; the texts are cut to
// their columns. A set that is no longer stored, or a changed line that is
// no longer stored in it, is a Missing failure and nothing is written.
DbStatus SaveSetLine(const Connection& c, const QString& setCode, const DocumentLine& line,
                     const QVariant& lineAuto = QVariant());

// Deletes a line of the set; a line that is no longer stored is a Missing failure.
DbStatus DeleteSetLine(const Connection& c, const QString& setCode, const QVariant& lineAuto);

// The number of lines stored for a set.
DbResult<int> SetLineCount(const Connection& c, const QString& setCode);

// Every set (code SUIT_NO, name SUIT_NAME) in code order.
DbResult<QList<QVariantMap>> ReadSets(const Connection& c);

// A new set; a code that is already stored is a Constraint failure.
DbStatus InsertSet(const Connection& c, const QString& code, const QString& name);
// The new name of a set; a set that is no longer stored is a Missing failure.
DbStatus RenameSet(const Connection& c, const QString& code, const QString& name);

// Deletes a set that has no lines: the check and the delete in one write
// transaction, so that a line added meanwhile on another computer keeps its
// set. A set that is no longer stored is a Missing failure.
DbResult<HeaderDeleteOutcome> DeleteEmptySet(const Connection& c, const QString& code);

// The sets as the set editor reads and writes them: a set by its code, its
// lines in the order they were stored, the sets in code order.
class ProductSetStore : public DocumentStore {
public:
    explicit ProductSetStore(const Connection& c) : c_(c) {}

    DbResult<std::optional<QVariantMap>> readHeader(const QString& key) const override;
    DbResult<QList<QVariantMap>> readLines(const QString& key) const override;
    // A set's line takes the item, the quantity, the unit price and the tax rate.
    DbResult<LineWritten> saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const override;
    DbResult<LineWritten> deleteLine(const QString& key, const QVariant& lineKey) const override;
    DbResult<HeaderDeleteOutcome> deleteHeader(const QString& key) const override { return DeleteEmptySet(c_, key); }
    DbResult<QString> first() const override;
    DbResult<QString> last() const override;
    DbResult<QString> neighbour(const QString& from, int step) const override;

private:
    const Connection& c_;
};
