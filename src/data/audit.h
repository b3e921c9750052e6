#pragma once
// The audit trail: who changed what, and who looked at whose record.
//
// Every insert, update and delete of the audited tables (AuditedTables())
// is recorded by the database itself, by triggers, in the same transaction
// as the change: a row of the table audit_trail with the time, the user
// logged in, the computer, the table, the row's key, the patient the row
// belongs to (when it belongs to one), and the old and new values of the
// columns that changed (JSON objects, column name -> value; a picture is
// told by its size, a password by a mark, never by its text).
//
// What is not a change of a row (a patient's record opened, printed or
// exported; a failed login) is recorded by RecordEvent().
//
// On the embedded file each row carries a hash of itself and of the row
// before it (HASH), so that a row changed or removed afterwards breaks the
// chain (CheckAuditChain). On a server the grants let users add rows and
// never change or delete them.

#include "data/dbresult.h"
#include "data/engine.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Connection;
struct sqlite3;

// The kinds of rows, as stored in KIND.
namespace AuditKinds {
inline constexpr const char* Insert = "insert";
inline constexpr const char* Update = "update";
inline constexpr const char* Delete = "delete";
inline constexpr const char* Open = "open";     // a patient's record, visit or medical record shown
inline constexpr const char* Print = "print";   // printed or saved as PDF
inline constexpr const char* Export = "export"; // written to a file
inline constexpr const char* LoginFailed = "login-failed";
} // namespace AuditKinds

// The Thai word for a kind, for screens and printouts ("แก้ไข" for update ...).
QString AuditKindLabel(const QString& kind);

// Who works in this process, written with every row: set by the login (and
// by a headless command's --user), cleared at logout. Empty when nobody
// logged in (a change made then is still recorded, by nobody).
void SetAuditUser(const QString& user);
QString AuditUser();
// This computer's name, as recorded.
QString AuditComputer();

// The tables whose changes are recorded.
QStringList AuditedTables();

// An event that is not a change of a row.
struct AuditEvent {
    QString kind;       // AuditKinds::Open, Print, Export, LoginFailed
    QString table;      // what was looked at: "customer", "service" ...; for a login "market"
    QString key;        // its key: the patient's number, the visit's number, the name typed at a login
    QString customer;   // the patient it concerns, when it concerns one
    QVariantMap detail; // what else tells the event: {"document": "medical-record", "file": "..."}
    QString user = {};  // who: the user logged in when empty
    QString at = {};    // when (yyyy-MM-dd HH:mm:ss): now when empty
};

// Records an event: inside the caller's write transaction when one runs on
// the connection, otherwise in one of its own. A failure is given back;
// callers that show data do not refuse to show it for that, they log it.
DbStatus RecordEvent(const Connection& c, const AuditEvent& event);

// A look at a patient's data in a window (a record or a visit shown, a
// document of theirs previewed for print), with the user and the time of
// the look: noted in memory and written a moment later, with the looks
// noted meanwhile, in one transaction on a connection of its own, so that
// moving from visit to visit costs no write. What is noted is written at
// the latest when the program ends; a batch that cannot be written (the
// file held by another computer) is tried again a little later.
void NoteAccess(AuditEvent event);
// Writes the looks noted and not written yet; they stay noted on failure.
// The moment after the looks, the write takes the lock only when it is free
// at once (another computer's save is not waited for: the window would
// freeze for it); at the end of the program it waits as any save does.
enum class LockWait { Usual, None };
DbStatus WriteNotedAccesses(LockWait wait = LockWait::Usual);
// Notes that a document of a visit (table "service", the visit's number)
// or of a patient (table "customer", their number) was previewed for print.
void NotePrinted(const QString& table, const QString& key, const QString& document);

// The triggers that record the changes, and their names (part of the
// declared schema: the upgrade makes them, the stamp covers them). On the
// embedded file three a table (audit_<table>_ai, _au, _ad), the chain's
// seal (audit_trail_chain) and the trail's guards; on a server one trigger
// a table (audit_<table>_row) calling one function, and the guard.
QString AuditTriggerName(const QString& table, const char* suffix);
QStringList AuditObjectNames(Engine engine);
QStringList CreateAuditSql(Engine engine);

// The functions the embedded file's triggers call (the user, the computer,
// the time, the seal, and whether the connection records at all), made on
// an engine handle; every connection of the program has them, and a tool
// that lacks them cannot write an audited table. `connection` answers
// velinka_auditing() (Connection::auditing()); none: always recorded.
bool RegisterAuditFunctions(sqlite3* db, const Connection* connection);

// What the embedded file's trail shows of rows changed or removed after
// they were recorded (Thai, one finding a line); none on a server, where no
// one can change them. Rows removed from the end are told by the seal of
// the last row (table audit_seal, written with each row; the table's
// counter is no witness: a statement that fails inside a save that commits
// uses up its numbers too).
DbResult<QStringList> CheckAuditChain(const Connection& c);
// Seals the rows of the trail that have no seal yet, in their order (rows
// copied from a server, which keeps none), and the trail's last row.
DbStatus SealAuditTrail(const Connection& c);
