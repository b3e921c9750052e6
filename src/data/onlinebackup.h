#pragma once
// A consistent copy of an open database made while other computers keep
// saving: the engine's online backup copies a few hundred pages at a time
// and lets writers in between; a save elsewhere during the copy makes it
// start again, so the copy is always one moment's state of the file.

#include "data/attempt.h"
#include "data/connection.h"

#include <QString>

struct OnlineCopyFigures {
    int steps = 0;    // copy steps taken
    int restarts = 0; // times the copy started again after a change elsewhere
};

// Copies the database of `source` into a new file `target` (an existing
// file is replaced). Gives up after `patienceMs` of trying (refused as
// Busy). Refused with the engine's words, and its failure with the kind
// its code tells (a damaged source is Damaged).
AttemptStatus CopyDatabaseOnline(const Connection& source, const QString& target, OnlineCopyFigures* figures = nullptr,
                                 int patienceMs = 120000);

// Puts the whole content of the database file `source` into the open
// database of `target`, in one write of the engine: its own journal makes it
// all or nothing, however the process ends meanwhile, and other connections
// read the new content at their next statement. `target` must have no
// transaction open. Refused as above; the target is then as it was.
AttemptStatus CopyFileIntoDatabase(const QString& source, const Connection& target);

// The engine's full integrity check: the lines it reports other than "ok"
// (none for a sound database). Of a file no one has open (a copy, a
// backup), read with the engine opened read-only; of an open database,
// through its connection.
DbResult<QStringList> IntegrityFindings(const QString& file);
DbResult<QStringList> IntegrityFindings(const Connection& c);
