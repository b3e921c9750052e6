#pragma once
// What the stores of documents with lines (visits, trade documents,
// product sets) answer alike.

#include "data/connection.h"
#include "data/runningnumber.h"

// A header saved: its number, or why no number was issued (the slip), or
// the failure.
enum class SaveOutcome { Saved, Refused, Failed };
struct HeaderSaveResult {
    SaveOutcome outcome = SaveOutcome::Failed;
    QString number;    // the document's number when saved
    DbFailure failure; // when it failed
    NumberSlip slip = NumberSlip::None; // why no number was issued, when refused
};

// A line written, or refused by its stock check.
enum class LineOutcome { Saved, NotEnoughStock };
struct LineWritten {
    LineOutcome outcome = LineOutcome::Saved;
    double available = 0; // what the stock check counted, when refused
};

enum class HeaderDeleteOutcome { Deleted, HasLines };

// Where a document's header and lines are stored: the two tables and the
// column of the document's key in both.
struct DocumentTables {
    QString header, lines, key;
};

// Deletes the header of that key while no line of it is stored: the check
// and the delete in one write transaction, so that a line saved meanwhile on
// another computer keeps its document. A header no longer stored is a
// Missing failure.
DbResult<HeaderDeleteOutcome> DeleteHeaderWithoutLines(const Connection& c, const DocumentTables& tables, const QString& key);
