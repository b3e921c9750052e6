#pragma once
// Writing product sets (table suit) and their lines (suit1). A write that
// depends on a check runs in one write transaction with it: a line is never
// written into a set that another computer has deleted (an orphan line that
// a later set of the same code would take over), and a set is deleted only
// while it has no lines. The functions tell nothing; the screen does.

#include "data/connection.h"
#include "data/documentrows.h"

#include <QString>
#include <QVariant>

// A line of a set as the set editor saves it: the item's texts and flags,
// the quantity and unit price typed. The texts are cut to their columns.
struct SetLineInput {
    QString itemCode, itemName, unit, group, cutStock;
    double quantity = 0, price = 0, taxRate = 0;
};

// Inserts a line into the set (lineAuto empty) or rewrites the line of that
// key in that set, with the check that the set is stored, in one write
// transaction. A set that is no longer stored, or a changed line that is no
// longer stored in it, is a Missing failure and nothing is written.
DbStatus SaveSetLine(const Connection& c, const QString& setCode, const SetLineInput& line,
                     const QVariant& lineAuto = QVariant());

// Deletes a line of the set; a line that is no longer stored is a Missing failure.
DbStatus DeleteSetLine(const Connection& c, const QString& setCode, const QVariant& lineAuto);

// The number of lines stored for a set.
DbResult<int> SetLineCount(const Connection& c, const QString& setCode);

// A new set; a code that is already stored is a Constraint failure.
DbStatus InsertSet(const Connection& c, const QString& code, const QString& name);
// The new name of a set; a set that is no longer stored is a Missing failure.
DbStatus RenameSet(const Connection& c, const QString& code, const QString& name);

// Deletes a set that has no lines: the check and the delete in one write
// transaction, so that a line added meanwhile on another computer keeps its
// set. A set that is no longer stored is a Missing failure.
DbResult<HeaderDeleteOutcome> DeleteEmptySet(const Connection& c, const QString& code);
