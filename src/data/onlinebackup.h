#pragma once
// A consistent copy of an open database made while other computers keep
// saving: the engine's online backup copies a few hundred pages at a time
// and lets writers in between; a save elsewhere during the copy makes it
// start again, so the copy is always one moment's state of the file. While
// no other computer has the file open, the copy goes in large steps
// without pauses, nearly as fast as a plain copy of the file.

#include "data/attempt.h"
#include "data/connection.h"
#include "data/progress.h"

#include <QString>

struct OnlineCopyFigures {
    int steps = 0;      // copy steps taken
    int stepsAlone = 0; // of them, taken while no other computer had the file open
    int restarts = 0;   // times the copy started again after a change elsewhere
};

// Copies the database of `source` into a new file `target` (an existing
// file is replaced). Gives up after `patienceMs` of trying (refused as
// Busy). Refused with the engine's words, and its failure with the kind
// its code tells (a damaged source is Damaged). The pages copied are
// reported to progress; stopped there, the target is removed and the
// refusal is CancelledRefusal(). The source's connection is used by this
// call only while it runs (it may run on another thread than the one that
// opened the connection, which does nothing with it meanwhile).
AttemptStatus CopyDatabaseOnline(const Connection& source, const QString& target, OnlineCopyFigures* figures = nullptr,
                                 int patienceMs = 120000, Progress* progress = nullptr);

// Puts the whole content of the database file `source` into the open
// database of `target`, in one write of the engine: its own journal makes it
// all or nothing, however the process ends meanwhile, and other connections
// read the new content at their next statement. `target` must have no
// transaction open. Refused as above; the target is then as it was, also
// when progress stopped it (the pages go in steps, all in one transaction).
AttemptStatus CopyFileIntoDatabase(const QString& source, const Connection& target, Progress* progress = nullptr);

// The engine's full integrity check: the lines it reports other than "ok"
// (none for a sound database). Of a file no one has open (a copy, a
// backup), read with the engine opened read-only; of an open database,
// through its connection.
// Stopped through progress, the failure is CancelledFailure().
DbResult<QStringList> IntegrityFindings(const QString& file, Progress* progress = nullptr);
DbResult<QStringList> IntegrityFindings(const Connection& c);

// The engine's handle of an embedded connection (nullptr on a server).
struct sqlite3;
sqlite3* EngineHandle(const Connection& c);
// The client library's connection (PGconn) of a server connection
// (nullptr on the file, or when it is not open).
struct pg_conn;
pg_conn* ServerHandle(const Connection& c);

// While it lives, a statement that runs long on the engine handle stops
// when progress is asked to stop (the statement fails as interrupted and
// its transaction rolls back). Without progress it does nothing.
class StopsWith {
public:
    StopsWith(sqlite3* db, Progress* progress);
    ~StopsWith();
    StopsWith(const StopsWith&) = delete;
    StopsWith& operator=(const StopsWith&) = delete;

private:
    sqlite3* db_;
};
