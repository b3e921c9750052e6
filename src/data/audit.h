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

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Connection;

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
};

// Records an event: inside the caller's write transaction when one runs on
// the connection, otherwise in one of its own. A failure is given back;
// callers that show data do not refuse to show it for that, they log it.
DbStatus RecordEvent(const Connection& c, const AuditEvent& event);
