#pragma once
// Searching a text column by any part of its text, answered from the
// column's trigram index (TextSearches() in data/schema.h) instead of a scan
// of the whole table.
//
// The rows are exactly those of
//     select <columns> from <table> where <column> like '%' || text || '%'
//     order by <column>
// including the way LIKE reads the text: letters compared without regard to
// case for A-Z only, and a % or _ typed in the text standing for any run of
// characters or any one character, as in the plain statement. The index
// only narrows the candidates; each is checked with that same LIKE against
// the table's own row.

#include "data/connection.h"
#include "data/dbresult.h"
#include "data/schema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The LIKE pattern of the plain statement: the text between two %.
QString ContainsPattern(const QString& text);

// The pattern given to the trigram index for a text: the runs of three or
// more characters between the wildcards of ContainsPattern(text), each
// between %; empty when there is no such run (one or two characters), and
// then the index cannot narrow the rows and the table is read in full.
// Every row that the plain pattern matches also matches this one.
QString IndexedContainsPattern(const QString& text);

// The statement run for a text; :ppattern is bound to ContainsPattern(text)
// and, when the index is used, :pindexed to IndexedContainsPattern(text).
QString ContainingSql(const TextSearchDef& search, const QString& columns, const QString& text,
                      Engine engine = Engine::Embedded);

// The given columns (an SQL column list) of the rows whose searched column
// contains the text, ordered by that column.
DbResult<QList<QVariantMap>> RowsContaining(const Connection& c, const TextSearchDef& search, const QString& columns,
                                            const QString& text);

// The patient names (customer.CUST_NAME) that contain the text, in name order.
DbResult<QStringList> NamesContaining(const Connection& c, const QString& text);

// What a list of patients shows of each, so that two patients of one name
// can be told apart: number, name, national ID, birth date, telephone.
QString PatientListColumns();
QStringList PatientListHeaders();

// How many patients a search by part of the name shows: the first in name
// order. A short or common part matches thousands; typing more narrows them.
constexpr int PatientPageRows = 200;

// The first patients of a search by part of the name, and whether more
// patients match than these.
struct PatientsFound {
    ValueTable rows;
    bool more = false;
};

// The first `limit` patients (PatientListColumns()) whose name contains the
// text, in name order and then by number: the first rows of the plain
// statement ContainingSql() makes (text of any length, letter case and
// wildcards as there). Read by walking the name index in name order until
// the page is full, so a common part costs no more than a rare one: the
// walk stops at the page, and a part that matches nothing reads the index
// only, never the table.
DbResult<PatientsFound> PatientsContaining(const Connection& c, const QString& text, int limit = PatientPageRows);

// The titles a patient's name may begin with, written in one field with
// the name ("นายธนากร ทองคำ"): the longer of two that start alike first.
const QStringList& NameTitles();

// The first patient name, in name order, that starts with the text; when
// none does, the first that starts with a title and then the text (with or
// without a space between), so that "ธนากร" finds "นายธนากร ทองคำ". Empty
// when there is none. Each try is one range of the name index.
DbResult<QString> FirstNameStartingWith(const Connection& c, const QString& text);
// The first name of a table's name column, in name order, that starts with
// a title and then the text; empty when there is none.
DbResult<QString> FirstNameWithTitle(const Connection& c, const QString& table, const QString& column, const QString& text);

// Whether the trigram index can take Thai texts apart. The server's reads
// letters by the character type (LC_CTYPE) its database was made with; under
// "C" it finds no letters in Thai, and a search by part of a Thai name then
// reads every row: the database wants a UTF-8 locale (C.UTF-8, th_TH.UTF-8).
// The file's index always can.
DbResult<bool> TrigramsSeeThai(const Connection& c);

// The texts that start with a prefix, as one range of an index in the
// database's binary text order: from <= text < below.
struct TextRange {
    QString from;
    QString below;
};
TextRange PrefixRange(const QString& prefix);
