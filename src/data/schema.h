#pragma once
// The database schema, declared once as data. The DDL, the field length
// limits of the screens and the tests all read this declaration.

#include "data/engine.h"

#include <QList>
#include <QString>
#include <QStringList>

enum class ColumnType { Text, Float, SmallInt, Integer, AutoInc, Memo, Graphic };

struct ColumnDef {
    QString name;
    ColumnType type;
    int width = 0; // characters, for Text
};

struct IndexDef {
    QStringList columns;     // a plain index over these columns
    QString dateKeyColumn;   // or: an expression index on the date key of this column
    bool unique = false;
};

struct TableDef {
    QString name;
    QString key;        // the column that identifies a row
    bool memory = false; // a working table, created per connection and never in the file
    QList<ColumnDef> columns;
    QList<IndexDef> indexes; // besides the unique index on the key

    const ColumnDef* column(const QString& name) const; // case-insensitive
};

// Every table, in a fixed order.
const QList<TableDef>& Tables();
// A table by name (case-insensitive), or nullptr.
const TableDef* FindTable(const QString& name);
// The declared width of a text column; 0 for other types or unknown columns.
int ColumnWidth(const QString& table, const QString& column);

// The date key (yyyymmdd, Buddhist era) of a dd/mm/yyyy date text column,
// as an SQL expression. Range filters compare it with parameters built by
// DateKey(); the expression index of the column is built from the same text,
// so such a filter is answered from the index.
QString DateKeySql(const QString& column);

// The column clause of a CREATE TABLE or ALTER TABLE ADD COLUMN.
QString ColumnSql(const ColumnDef& column, bool isKey = false, Engine engine = Engine::Embedded);
// On the server a table without a counter column of its own gets one named
// rowid, as every row of the embedded file has one.
QString CreateTableSql(const TableDef& table, Engine engine = Engine::Embedded);
QStringList CreateIndexSql(const TableDef& table, Engine engine = Engine::Embedded);
// The names of every table, index and text search object the declaration
// makes in a database of that engine (SqlDialect::objectCountQuery counts
// those a database holds).
QStringList DeclaredObjectNames(Engine engine = Engine::Embedded);
// A temporary table with the declared columns (the working tables).
QString CreateMemoryTableSql(const TableDef& table, Engine engine = Engine::Embedded);
// What the server needs before the tables: the case-blind collation
// "nocase" of the embedded file and the trigram extension.
QStringList ServerPreludeSql();

// A text column searched by any part of its text ("like '%text%'"): an FTS5
// table with the trigram tokenizer reading the column from its own table by
// rowid (external content), kept in step by insert, update and delete
// triggers on that table. On the server a trigram index (pg_trgm) of the
// column answers the plain LIKE itself. A new searched column is one more
// line in TextSearches().
struct TextSearchDef {
    QString name;   // the FTS5 table; its triggers are <name>_ai, _ad and _au
    QString table;  // the declared table holding the text
    QString column; // the declared text column
};

// Every searched column, in a fixed order.
const QList<TextSearchDef>& TextSearches();
// The search of a column (case-insensitive), or nullptr.
const TextSearchDef* FindTextSearch(const QString& table, const QString& column);
// The names of the FTS table and of its triggers: what a file holds when the
// search is complete.
QStringList TextSearchObjects(const TextSearchDef& search, Engine engine = Engine::Embedded);
// The FTS table and its triggers (the server's index), each only when missing.
QStringList CreateTextSearchSql(const TextSearchDef& search, Engine engine = Engine::Embedded);
// Fills the FTS table anew from the rows of its table.
QString RebuildTextSearchSql(const TextSearchDef& search);
