#pragma once
// The rules a database must keep however its writers are interrupted: the
// check that the stress rounds run after every round, on the file and on
// every backup taken during it.
//
//   - no document number stored twice (visits, goods-received documents)
//   - the number record (que) holds the highest stored number of every
//     head that notes its numbers there
//   - no line without its document
//   - every header's stored totals are those of its lines by the money
//     rules of visits and trade documents
//   - no tracked item's stock on hand below zero
//   - the audit trail's changes, replayed, give the rows of the tables
//     written (visits, their lines, goods received and theirs), and the
//     file's trail is sealed whole
//   - the engine's own integrity check passes

#include "data/engine.h"

#include <QString>
#include <QStringList>

struct InvariantReport {
    qint64 checked = 0;     // single checks made (a head, a header, an item, ...)
    QStringList violations; // one text per broken rule, empty when all hold
    bool ok() const { return violations.isEmpty(); }
};

// Checks the database file; a file that cannot be opened or read is a
// violation, never a pass.
InvariantReport CheckInvariants(const QString& databaseFile);
// The same on the database of a location (a server: its own integrity is
// the server's, the rules are checked alike).
InvariantReport CheckInvariants(const DatabaseLocation& location);
