#pragma once
// A consistent copy of an open database made while other computers keep
// saving: the engine's online backup copies a few hundred pages at a time
// and lets writers in between; a save elsewhere during the copy makes it
// start again, so the copy is always one moment's state of the file.

#include "data/connection.h"

#include <QString>

struct OnlineCopyFigures {
    int steps = 0;    // copy steps taken
    int restarts = 0; // times the copy started again after a change elsewhere
};

// Copies the database of `source` into a new file `target` (an existing
// file is replaced). Gives up after `patienceMs` of trying; false with the
// reason in *error.
bool CopyDatabaseOnline(const Connection& source, const QString& target, QString* error,
                        OnlineCopyFigures* figures = nullptr, int patienceMs = 120000);
