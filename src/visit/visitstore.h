#pragma once
// Reading and writing visits and their lines. Every save that writes more
// than one row runs in one write transaction that takes the file's write
// lock at its start, so that two workstations never number two visits
// alike, never both dispense the last units of an item, and never leave a
// line without its header totals.

#include "data/connection.h"
#include "data/documentrows.h"
#include "documents/documentstore.h"
#include "data/runningnumber.h"
#include "visit/visitrules.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The mode of a stored visit, from the kind digit of its number.
TaxMode TaxModeOfVisit(const QString& visitNumber);

// Moving through the visits of one number head by their numbers: no list is
// held open, so a head with hundreds of thousands of visits costs one index
// lookup per move. An empty number: there is none. A failed read is a failure.
DbResult<QString> FirstVisitOfHead(const Connection& c, const QString& head);
DbResult<QString> LastVisitOfHead(const Connection& c, const QString& head);
// The visit after (step 1) or before (step -1) a number, or empty at the end.
DbResult<QString> NeighbourVisit(const Connection& c, const QString& head, const QString& from, int step);
// The first visit of the head whose number starts with the text, or empty.
DbResult<QString> VisitStartingWith(const Connection& c, const QString& head, const QString& text);

// The visit row (every column of service), or no row.
DbResult<std::optional<QVariantMap>> ReadVisit(const Connection& c, const QString& visitNumber);

// The lines of a visit in line order, every column of service1.
DbResult<QList<QVariantMap>> ReadVisitLines(const Connection& c, const QString& visitNumber);
QList<VisitLine> AsVisitLines(const QList<QVariantMap>& rows);

// The header columns a visit save writes.
struct VisitHeader {
    QString date;          // SERV_DATE
    QString customerNo, customerName, customerCard;
    QString credit;        // CUST_CRE
    double discount = 0;   // as typed
    QString complaint;     // DAMAGE
    QString sickness, sickGroup;
    QString doctorNo, doctorName;
    double doctorPercent = 0;
    QString diagnosis;     // REM
    QString symptoms;      // REM2
    QString branch;        // OF_NO
};

// Saves a new visit of the head. The first number of a head is asked
// (before the write lock is taken); the number itself is taken inside the
// transaction that inserts the visit and notes it in que. Refused, with the
// slip for the screen to tell, when no number can be issued: a head of a
// prefix that is not 4 characters (nothing is asked then) or a number that
// CheckDocumentNumber refuses.
HeaderSaveResult InsertVisit(const Connection& c, const QString& head, const VisitHeader& h);
// Rewrites an existing visit; its number never changes. A visit deleted
// meanwhile on another computer is a Missing failure.
HeaderSaveResult UpdateVisit(const Connection& c, const QString& visitNumber, const VisitHeader& h);

// Deletes a visit that has no lines, the check and the delete in one
// transaction (lines saved meanwhile on another computer keep their visit).
DbResult<HeaderDeleteOutcome> DeleteVisit(const Connection& c, const QString& visitNumber);

// A line as the line panel saves it.
struct LineInput {
    QString itemCode, itemName, unit, group;
    bool stockItem = false; // CUT_STOCK "1"
    double quantity = 0, price = 0, discount = 0, taxRate = 0;
};

// Inserts a line (editAuto 0) or updates line editAuto of that visit, in one
// write transaction with the stock check of a stock item and the rewrite of
// the visit header's totals. A visit or line that is no longer stored (or a
// line of another visit) is a Missing failure: nothing is written.
DbResult<LineWritten> SaveVisitLine(const Connection& c, const QString& visitNumber, const LineInput& line, int editAuto = 0);

// Deletes a line of the visit and rewrites the header totals, in one transaction.
DbStatus DeleteVisitLine(const Connection& c, const QString& visitNumber, int lineAuto);

// Recomputes a stored visit's totals from its lines and writes them into
// its header (inside the caller's transaction when there is one).
DbStatus RewriteVisitTotals(const Connection& c, const QString& visitNumber);

// The stock a line of the item may take: on hand, plus what the line being
// edited already holds when it is the same item.
DbResult<double> AvailableForLine(const Connection& c, const QString& itemCode, int editAuto);

// Lines taken over into a visit from a product set or from an earlier visit.
enum class LineSource { ProductSet, EarlierVisit };

struct LinesCopied {
    LineOutcome outcome = LineOutcome::Saved;
    QString shortItem; // the item that would run short
};

// Copies the lines (suit1 or service1 rows) into the visit: every stock line
// is first checked alone against what was received less what was dispensed;
// when one would run short nothing is inserted. Then the lines are inserted
// and the header totals rewritten, all in one write transaction. A visit that
// is no longer stored is a Missing failure.
DbResult<LinesCopied> CopyLinesIntoVisit(const Connection& c, const QString& visitNumber, const QList<QVariantMap>& lines,
                                   LineSource source);

// The laboratory record of a visit (table lap), or none.
DbResult<std::optional<QVariantMap>> ReadLab(const Connection& c, const QString& visitNumber);
struct LabRecord {
    QString number, purpose, result, examiner; // LAP_NO, LAP_FOR, LAP_REM, LAP_PER_NAME
};
// Inserts (insert) or updates the visit's record; an update of a record
// deleted meanwhile is a Missing failure.
DbStatus SaveLab(const Connection& c, const QString& visitNumber, const QString& visitDate, const LabRecord& lab,
                 bool insert);

// The next appointment of a visit (APP_DATE, APP_TIME, APP_FOR).
DbStatus SaveAppointment(const Connection& c, const QString& visitNumber, const QString& date, const QString& time,
                         const QString& purpose);

struct Doctor {
    QString number, name;
    double percent = 0;
};
// The doctor names of the list, in table order.
DbResult<QStringList> ReadDoctorNames(const Connection& c);
// The doctor of a name, or none.
DbResult<std::optional<Doctor>> ReadDoctorByName(const Connection& c, const QString& name);
// The customer row of a number, or none.
DbResult<std::optional<QVariantMap>> ReadCustomer(const Connection& c, const QString& customerNo);

// The visits of one number head as the visit screen reads and writes them.
class VisitStore : public DocumentStore {
public:
    explicit VisitStore(const Connection& c) : c_(c) {}
    void setHead(const QString& head) { head_ = head; }
    const QString& head() const { return head_; }

    DbResult<std::optional<QVariantMap>> readHeader(const QString& key) const override { return ReadVisit(c_, key); }
    DbResult<QList<QVariantMap>> readLines(const QString& key) const override { return ReadVisitLines(c_, key); }
    DbResult<LineWritten> saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const override;
    DbResult<LineWritten> deleteLine(const QString& key, const QVariant& lineKey) const override;
    DbResult<HeaderDeleteOutcome> deleteHeader(const QString& key) const override { return DeleteVisit(c_, key); }
    DbResult<QString> first() const override { return FirstVisitOfHead(c_, head_); }
    DbResult<QString> last() const override { return LastVisitOfHead(c_, head_); }
    DbResult<QString> neighbour(const QString& from, int step) const override { return NeighbourVisit(c_, head_, from, step); }
    DbResult<QString> startingWith(const QString& text) const override { return VisitStartingWith(c_, head_, text); }
    // A visit of the prefix in either tax mode (the head without its digit).
    bool takesLines(const QString& key) const override { return !head_.isEmpty() && key.startsWith(head_.chopped(1)); }

private:
    const Connection& c_;
    QString head_;
};
