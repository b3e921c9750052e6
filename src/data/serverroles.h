#pragma once
// On a PostgreSQL server every user of the program is a role of the
// server: it logs in with the user's own password, which the server checks
// (it keeps its own SCRAM verifier, made here on the client so that the
// password never crosses the network as text), and it may do what the
// user's level allows and no more: the role is a member of one level role,
// whose grants come from one table (ServerGrants()).
//
// Roles belong to the whole cluster, which may hold the databases of other
// clinics and other programs, so every role of a clinic's database carries
// the prefix "vk" + the first 8 hex digits of the MD5 of the database's
// name + "_" (RolePrefix()):
//   <prefix>user          every user: connects, reads the users' names and
//                         levels and the settings, adds to the audit trail
//   <prefix>level1 .. 5   the grants of one level (each a member of user)
//   <prefix>newpass       users who must set a new password at their next login
//   <prefix>u_<name>      a user: its name in lower case (Unicode), as typed
//   <prefix>x_<md5>       a user whose name in lower case is longer than the
//                         server takes (63 bytes with the prefix): its MD5
// The login looks a name up without regard to letter case, so the role is
// made from the name in lower case: "Somchai" and "somchai" are one user.
//
// The roles are made by the database's owner (migrate, maintenance), who
// must have CREATEROLE; users of level 1 make, change and drop the roles of
// users only through functions the owner made (SECURITY DEFINER), which
// touch no role outside the prefix and the user roles.

#include "data/dbresult.h"

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// What a level may do with a table: "select", "insert", "update", "delete";
// columns empty for the whole table, otherwise only those columns.
struct TableGrant {
    int level = 0; // 1..5; 0: every user (the user role)
    QString table;
    QStringList privileges;
    QStringList columns;
};

// The grants of every level, declared once.
const QList<TableGrant>& ServerGrants();

// The prefix of the roles of a database.
QString RolePrefix(const QString& database);
// The role of a user of the program.
QString UserRoleName(const QString& database, const QString& user);
// The role of a level (1..5), of every user (0).
QString LevelRoleName(const QString& database, int level);
// The role whose members must set a new password at their next login.
QString NewPasswordRoleName(const QString& database);
// Whether a role name is one of a user of that database.
bool IsUserRoleName(const QString& database, const QString& role);

// The statements that make the roles of a database (those not there yet),
// revoke what they had and grant what ServerGrants() says, and make the
// functions by which level 1 manages users. Run by the owner.
QStringList ServerRoleStatements(const QString& database, const QStringList& tables);
// Runs them in one transaction, on the owner's connection.
DbStatus InstallServerRoles(const Connection& owner);
// Whether the database's roles are made: its users log in as themselves.
DbResult<bool> ServerRolesInstalled(const Connection& c);

// The SCRAM-SHA-256 verifier of a password for a role, as the server keeps
// it; empty when the client library cannot make one.
QString ScramVerifier(const Connection& c, const QString& role, const QString& password);

// Makes or changes the role of a user (through the function of level 1):
// renamed from oldUser when the name changed, its password set when one is
// given (otherwise kept), a member of the level's role only (none for a
// level outside 1..5), and, with mustChange, told to set a new password at
// its next login.
DbStatus SaveUserRole(const Connection& c, const QString& oldUser, const QString& user, const QString& password, int level,
                      bool mustChange = false);
// Drops the roles of users that are no longer in the users table. The
// roles dropped are given back.
DbResult<QStringList> DropRolesOfUsersGone(const Connection& c);

// Whether the connected user must set a new password before working.
DbResult<bool> MustSetNewPassword(const Connection& c);
// Sets the connected user's own password, and clears the mark.
DbStatus SetOwnPassword(const Connection& c, const QString& password);

// Whether a failure to open a server connection is the server refusing
// the role or its password (rather than a server that cannot be reached).
bool IsLoginRefused(const DbFailure& f);
