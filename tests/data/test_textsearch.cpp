// Searching patient names by any part of the name: the rows and their order
// are those of the plain LIKE statement over the whole table, whatever the
// length of the text, its letter case and its wildcards, after every kind of
// write to the table, and on a file made before the index existed. On a
// server the search is read through its trigram index and the plain
// statement from the whole table. The page of patients a list shows is the
// start of those rows, and tells whether more follow.

#include "data/connection.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/textsearch.h"
#include "support/fixture.h"
#include "support/refusal.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Name pools for generated patients; ใจดี is both a first and a last name, so a text can match on
// either side of the space.
const char* const thaiFirst[] = {"สมชาย", "สมหญิง", "ประเสริฐ", "วิไล", "อนุชา", "กาญจนา", "ณัฐพล", "ศิริพร",
                                 "ธนากร", "พิมพ์ใจ", "เกศินี", "ชัยวัฒน์", "อรุณี", "สุดใจ", "ปิยะ", "ใจดี"};
const char* const thaiLast[] = {"ใจดี", "รักษา", "แสงทอง", "ศรีสุข", "บุญมา", "วงศ์ใหญ่", "ทองดี", "มีสุข",
                                "สายชล", "พรหมมา", "ชาญชัย", "นาคสวัสดิ์"};
const char* const thaiTitle[] = {"", "นาย ", "นาง ", "น.ส. ", "ด.ช. "};
// Latin names repeat in different letter cases and include two-letter names, a hyphen and an
// apostrophe, to exercise case folding and quoting.
const char* const latinFirst[] = {"John", "JOHN", "john", "Mary", "Anna", "Peter", "Jo", "Somchai", "Ann-Marie",
                                  "Steve", "Oh"};
const char* const latinLast[] = {"Smith", "SMITH", "Johnson", "Jackson", "Brown", "O'Neil", "Nguyen", "Miller",
                                 "smithson"};
// Names that a generated list would not hold: wildcards, letters outside
// A-Z with a case, an empty name.
const char* const oddNames[] = {"ลด 50% ทุกครั้ง", "a_b test", "ab test", "Étienne Dupont", "ÉTIENNE", "étienne",
                                "", "ใจ", "ส", "\"quoted\" name", "ประเสริฐ_ใจดี"};

// Picks one entry uniformly; N comes from the array type, so a pool can grow with no count to
// update.
template <size_t N> QString pick(QRandomGenerator& r, const char* const (&list)[N])
{
    return QString::fromUtf8(list[r.bounded(int(N))]);
}

// A few thousand patients, the same on every run, with one name left NULL.
void addPatients(const DataFolderFixture& f, int count)
{
    // Fixed seed: each run builds the same names, so a failing row can be reproduced.
    QRandomGenerator r(20240601);
    // One transaction for all inserts. QVERIFY here returns only from this helper, and the calling
    // test goes on with its failure already recorded.
    WriteTransaction tx(f.db());
    QVERIFY(tx.isActive());
    QSqlQuery q = f.db().query(QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values (:pno, :pname)"));
    for (int i = 0; i < count; ++i) {
        QString name;
        // Every third patient (i = 2, 5, 8, ...) gets a Latin name; the rest get a Thai name, some
        // with a title in front.
        if (i % 3 == 2)
            name = pick(r, latinFirst) + QLatin1Char(' ') + pick(r, latinLast);
        else
            name = pick(r, thaiTitle) + pick(r, thaiFirst) + QLatin1Char(' ') + pick(r, thaiLast);
        // Numbers are zero-padded to six digits, so 42 becomes 000042: text order then follows
        // number order, and later patterns such as '0001%' select patients 100 to 199.
        QVERIFY2(ExecutePrepared(q, {{"pno", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))}, {"pname", name}}).ok(),
                 qPrintable(q.lastError().text()));
    }
    int n = 0;
    // Odd names get numbers X0, X1 and so on, kept apart from the generated numbers.
    for (const char* odd : oddNames)
        QVERIFY(ExecutePrepared(q, {{"pno", QStringLiteral("X%1").arg(n++)}, {"pname", QString::fromUtf8(odd)}}).ok());
    // The number is the text NULL and the name a real NULL: LIKE never matches it, and a later
    // write gives it a name through this number.
    QVERIFY(ExecutePrepared(q, {{"pno", QStringLiteral("NULL")}, {"pname", QVariant()}}).ok());
    QVERIFY(tx.commit());
}

// On a server, while it lives, the customers are read one way only: through
// the trigram index, or the whole table. Each other way is turned off (the
// planner takes one only when nothing else can answer).
class ServerReads {
public:
    enum Way { ThroughIndex, WholeTable };
    // Only a PostgreSQL connection is changed; on the file settings_ stays empty and the
    // destructor resets nothing. ThroughIndex leaves only bitmap scans, which read the trigram
    // index, and WholeTable leaves only the sequential scan.
    ServerReads(const Connection& c, Way way) : c_(c)
    {
        if (c.engine() != Engine::PostgreSql) return;
        settings_ = way == ThroughIndex
                        ? QStringList{QStringLiteral("enable_seqscan"), QStringLiteral("enable_indexscan"),
                                      QStringLiteral("enable_indexonlyscan")}
                        : QStringList{QStringLiteral("enable_bitmapscan"), QStringLiteral("enable_indexscan"),
                                      QStringLiteral("enable_indexonlyscan")};
        // SET lasts for the session of this connection. If a setting cannot be turned off the
        // comparison would prove nothing, so the whole run stops.
        for (const QString& s : settings_)
            if (!QSqlQuery(c.db()).exec(QStringLiteral("SET %1 = off").arg(s))) qFatal("cannot turn off %s", qPrintable(s));
    }
    // Resets each setting it turned off, so later statements on the connection plan freely again.
    ~ServerReads()
    {
        for (const QString& s : settings_) QSqlQuery(c_.db()).exec(QStringLiteral("RESET %1").arg(s));
    }
    // A copy would reset the settings a second time, and too early.
    ServerReads(const ServerReads&) = delete;
    ServerReads& operator=(const ServerReads&) = delete;

private:
    // Held by reference: the connection must outlive this object.
    const Connection& c_;
    QStringList settings_;
};

// The names of the plain statement over the whole table.
QStringList plainNames(const Connection& c, const QString& text)
{
    // The reference result: the table read in full, with rows in cust_name order.
    const ServerReads wholeTable(c, ServerReads::WholeTable);
    QSqlQuery q = c.query(QStringLiteral("select cust_name from customer where cust_name like :p order by cust_name"));
    // The text goes in unescaped between percent signs, so its own % and _ act as wildcards, and
    // an empty text gives %%, which matches every non-NULL name.
    q.bindValue(QStringLiteral(":p"), QStringLiteral("%") + text + QStringLiteral("%"));
    if (!q.exec()) qFatal("plain search failed: %s", qPrintable(q.lastError().text()));
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Fails the test when the search gives other rows than the plain statement.
void compareWithPlain(const Connection& c, const QString& text)
{
    // The lambda ends the index-only settings before plainNames turns off the other scans, so the
    // two reads never run under both sets of settings at once.
    const DbResult<QStringList> found = [&] {
        const ServerReads throughIndex(c, ServerReads::ThroughIndex);
        return NamesContaining(c, text);
    }();
    QVERIFY2(found.ok(), qPrintable(found.ok() ? QString() : found.failure().text));
    // Order counts too: the search must return the names sorted as the plain statement sorts them.
    QCOMPARE(*found, plainNames(c, text));
}

// Every patient whose name contains the text, as the list shows them
// (PatientListColumns(), name then number), read through the trigram index.
QList<QVariantList> everyPatientContaining(const Connection& c, const QString& text)
{
    const ServerReads throughIndex(c, ServerReads::ThroughIndex);
    // Precondition: a search definition exists for customer.cust_name, because it is dereferenced
    // on the next line.
    const TextSearchDef* s = FindTextSearch(QStringLiteral("customer"), QStringLiteral("cust_name"));
    // The appended cust_no extends the statement's ordering, so namesakes come in number order, as
    // the list shows them.
    const QString sql = ContainingSql(*s, PatientListColumns(), text, c.engine()) + QStringLiteral(", cust_no");
    QVariantMap bindings{{QStringLiteral("ppattern"), ContainsPattern(text)}};
    // The indexed pattern is bound only when the statement names :pindexed.
    if (sql.contains(QLatin1String(":pindexed"))) bindings.insert(QStringLiteral("pindexed"), IndexedContainsPattern(text));
    const DbResult<ValueTable> rows = FetchValueTable(c, sql, bindings);
    if (!rows) qFatal("search through the index failed: %s", qPrintable(rows.failure().text));
    return rows->rows;
}

// Fails the test when the page is not the start of every match, or tells
// more (or no more) wrongly.
void compareFirstPage(const Connection& c, const QString& text, int limit)
{
    // Every match read through the index is the reference, and the page must be its first limit
    // rows.
    const QList<QVariantList> every = everyPatientContaining(c, text);
    const DbResult<PatientsFound> page = PatientsContaining(c, text, limit);
    QVERIFY2(page.ok(), qPrintable(page.ok() ? QString() : page.failure().text));
    // mid(0, limit) returns all the rows when there are fewer than limit, so a short result must
    // come back whole.
    QCOMPARE(page->rows.rows, every.mid(0, limit));
    // more must be true exactly when the matches exceed the page: with limit 7, eight matches give
    // true and seven give false.
    QCOMPARE(page->more, every.size() > limit);
}

// The FTS table holds what its table holds. (The server keeps its own index
// in step; compareWithPlain reads through it.)
void verifyIndexInStep(const Connection& c)
{
    // Skipped on a server, which keeps its trigram index in step on its own.
    if (c.engine() == Engine::PostgreSql) return;
    QString error;
    // FTS5 command: inserting 'integrity-check' into the column named after the table checks the
    // index, and rank 1 also checks it against the customer rows it was built from; any difference
    // makes the insert fail.
    QVERIFY2(execSql(c, QStringLiteral("insert into customer_name_fts (customer_name_fts, rank) values ('integrity-check', 1)"),
                     {}, &error),
             qPrintable(error));
}

// Texts of every length, at the start, the middle and the end of names.
const QStringList someTexts = {
    QStringLiteral("ส"),      QStringLiteral("ใจ"),     QStringLiteral("สมช"),   QStringLiteral("ชาย ใจ"),
    QStringLiteral("รักษา"),   QStringLiteral("ดี"),     QStringLiteral("j"),     QStringLiteral("Jo"),
    QStringLiteral("smith"),  QStringLiteral("OHN"),    QStringLiteral("เปลี่ยน"), QStringLiteral("ใหม่"),
    QStringLiteral("Johnny"), QStringLiteral("ไม่มีใคร"),
};

// 3000 generated patients, plus the odd names and the NULL row that addPatients adds.
constexpr int patientCount = 3000;

} // namespace

class TestTextSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void indexedPattern_data();
    void indexedPattern();
    void sameRowsAsPlainLike_data();
    void sameRowsAsPlainLike();
    void textsOfThreeCharactersUseTheIndex_data();
    void textsOfThreeCharactersUseTheIndex();
    void keptInStepWithWrites();
    void olderFileIsFilled_data();
    void olderFileIsFilled();
    void rowsKeepTheirPlaceWhenTheFileIsCompacted();
    void failedReadIsAFailure_data();
    void failedReadIsAFailure();
    void aNameIsFoundWithOrWithoutItsTitle_data();
    void aNameIsFoundWithOrWithoutItsTitle();
    void firstPageOfPatientsIsTheStartOfEveryMatch_data();
    void firstPageOfPatientsIsTheStartOfEveryMatch();
    void firstPageFollowsWrites();
};

void TestTextSearch::indexedPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("indexed");
    // An empty result means the text has no run of characters long enough for the index.
    QTest::newRow("empty") << "" << "";
    QTest::newRow("one character") << "a" << "";
    QTest::newRow("two Latin characters") << "ab" << "";
    QTest::newRow("two Thai characters") << "ใจ" << "";
    QTest::newRow("three characters") << "abc" << "%abc%";
    QTest::newRow("Thai name") << "สมชาย" << "%สมชาย%";
    // Thai vowel and tone marks count as characters, so พิมพ์ has five and qualifies.
    QTest::newRow("vowel and tone marks count as characters") << "พิมพ์" << "%พิมพ์%";
    QTest::newRow("only a wildcard") << "%" << "";
    QTest::newRow("short runs between wildcards") << "ab%cd_ef" << "";
    // Runs are split at % and _ and only those of three or more characters are kept, each wrapped
    // in %: ab%cdef_gh has the runs ab, cdef and gh, so only %cdef% remains.
    QTest::newRow("long and short runs") << "ab%cdef_gh" << "%cdef%";
    QTest::newRow("two long runs") << "สมช_ย%ใจดี" << "%สมช%ใจดี%";
    QTest::newRow("leading and trailing wildcards") << "%abc%" << "%abc%";
}

void TestTextSearch::indexedPattern()
{
    QFETCH(QString, text);
    QFETCH(QString, indexed);
    QCOMPARE(IndexedContainsPattern(text), indexed);
}

void TestTextSearch::sameRowsAsPlainLike_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matches"); // whether the plain statement finds any row
    QTest::newRow("one Thai character") << "ส" << true;
    QTest::newRow("one Latin character") << "a" << true;
    QTest::newRow("two Thai characters") << "ใจ" << true;
    QTest::newRow("two Thai characters at the start") << "สม" << true;
    QTest::newRow("two Latin characters") << "Jo" << true;
    QTest::newRow("three characters at the start") << "สมช" << true;
    QTest::newRow("middle across the space") << "ชาย ใจ" << true;
    QTest::newRow("end of the name") << "รักษา" << true;
    QTest::newRow("two characters at the end") << "ดี" << true;
    QTest::newRow("title") << "นาง " << true;
    QTest::newRow("whole name") << "นาย ประเสริฐ แสงทอง" << true;
    QTest::newRow("Latin lower case") << "smith" << true;
    QTest::newRow("Latin mixed case") << "jOhNsOn" << true;
    QTest::newRow("Latin middle") << "ohn" << true;
    QTest::newRow("Latin end") << "son" << true;
    QTest::newRow("apostrophe") << "O'Ne" << true;
    QTest::newRow("double quote") << "\"quo" << true;
    QTest::newRow("letter case outside A-Z is kept") << "étienne" << true;
    QTest::newRow("capital outside A-Z") << "ÉTIENNE" << true;
    QTest::newRow("after the capital") << "tienne" << true;
    QTest::newRow("no match, Thai") << "ฮฮฮฮ" << false;
    QTest::newRow("no match, Latin") << "xyzq" << false;
    QTest::newRow("no match, two characters") << "qz" << false;
    QTest::newRow("longer than any name") << "สมชาย ใจดี สมชาย ใจดี" << false;
    // An empty text and a lone % or _ must match what the plain statement matches, not return
    // nothing.
    QTest::newRow("empty: every named row") << "" << true;
    QTest::newRow("percent alone") << "%" << true;
    QTest::newRow("underscore alone") << "_" << true;
    QTest::newRow("percent after digits") << "50%" << true;
    QTest::newRow("underscore is any character") << "a_b" << true;
    QTest::newRow("percent between long runs") << "สมช%ใจดี" << true;
    QTest::newRow("underscore inside a run") << "สมช_ย" << true;
    QTest::newRow("short runs only") << "ส%ดี" << true;
    QTest::newRow("long and short runs") << "Jo%son" << true;
    QTest::newRow("underscore in a name") << "ประเสริฐ_ใจ" << true;
}

void TestTextSearch::sameRowsAsPlainLike()
{
    QFETCH(QString, text);
    QFETCH(bool, matches);
    DataFolderFixture f;
    addPatients(f, patientCount);
    // Guards against a vacuous pass: two empty lists compare equal, so each row states whether the
    // plain statement finds anything.
    QCOMPARE(!plainNames(f.db(), text).isEmpty(), matches);
    compareWithPlain(f.db(), text);
}

void TestTextSearch::textsOfThreeCharactersUseTheIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("indexed");
    QTest::newRow("Thai name") << "สมชาย" << true;
    QTest::newRow("Latin") << "smi" << true;
    QTest::newRow("with a wildcard") << "สมช_ย" << true;
    // Two characters give no indexed pattern, so on the file the plan must read the whole table.
    QTest::newRow("two characters") << "ใจ" << false;
}

void TestTextSearch::textsOfThreeCharactersUseTheIndex()
{
    QFETCH(QString, text);
    QFETCH(bool, indexed);
    DataFolderFixture f;
    const TextSearchDef* s = FindTextSearch(QStringLiteral("customer"), QStringLiteral("cust_name"));
    QVERIFY(s);
    if (OnTestServer()) {
        // The server's trigram index answers the plain LIKE itself: the plan
        // reads it, and the table only for the rows it gives.
        if (!indexed) QSKIP("the server's trigram index takes a text of any length; under three characters it narrows nothing");
        // The server prepares no EXPLAIN: the pattern goes in as a text.
        QString sql = ContainingSql(*s, QStringLiteral("cust_name"), text, Engine::PostgreSql);
        // Single quotes are doubled so that a text like O'Ne stays one literal.
        const QString pattern = ContainsPattern(text).replace(QLatin1Char('\''), QStringLiteral("''"));
        sql.replace(QStringLiteral(":ppattern"), QLatin1Char('\'') + pattern + QLatin1Char('\''));
        const ServerReads throughIndex(f.db(), ServerReads::ThroughIndex);
        QSqlQuery q(f.db().db());
        QVERIFY2(q.exec(QStringLiteral("EXPLAIN ") + f.db().dialect().statement(sql)), qPrintable(q.lastError().text()));
        QStringList steps;
        while (q.next()) steps << q.value(0).toString();
        const QString plan = steps.join(QStringLiteral(" | "));
        // Sequential scans are off, but the planner still takes one when nothing else can answer.
        // Finding no Seq Scan therefore shows that the trigram index answers the LIKE.
        QVERIFY2(plan.contains(QStringLiteral("Bitmap Index Scan on customer_name_fts")), qPrintable(plan));
        QVERIFY2(!plan.contains(QStringLiteral("Seq Scan")), qPrintable(plan));
        return;
    }
    QSqlQuery q = f.db().query(QStringLiteral("explain query plan ") + ContainingSql(*s, QStringLiteral("cust_name"), text));
    q.bindValue(QStringLiteral(":ppattern"), ContainsPattern(text));
    // The short text's statement has no :pindexed to bind.
    if (indexed) q.bindValue(QStringLiteral(":pindexed"), IndexedContainsPattern(text));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    // Column 3 of each SQLite query plan row is the step's text, such as SCAN or SEARCH followed
    // by a table name.
    QStringList steps;
    while (q.next()) steps << q.value(3).toString();
    const QString plan = steps.join(QStringLiteral(" | "));
    // The full-read check that follows needs a space or the end after customer, so a step on
    // customer_name_fts does not count as reading the table in full.
    QCOMPARE(plan.contains(QStringLiteral("customer_name_fts")), indexed);
    // The index narrows the rows: the table is then read by rowid, not in full.
    QCOMPARE(plan.contains(QRegularExpression(QStringLiteral("SCAN customer( |$)"))), !indexed);
}

void TestTextSearch::keptInStepWithWrites()
{
    DataFolderFixture f;
    addPatients(f, patientCount);
    // Each kind of write the index must follow: multi-row inserts, name changes, changes to other
    // columns, a no-op name update, names set to and from NULL, a new number with a new name,
    // moved rowids, and deletes by range and by name.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('N1', 'สมชาย ใหม่'), ('N2', 'Johnny New')");
    FIXTURE_SQL(f, "update customer set CUST_NAME = 'เปลี่ยนชื่อ Johnson' where CUST_NO = '000010'");
    FIXTURE_SQL(f, "update customer set CUST_NAME = 'นาง สมหญิง ใหม่' where CUST_NO in ('000011', '000012')");
    FIXTURE_SQL(f, "update customer set CUST_TEL = '0812345678' where CUST_NO like '0001%'"); // names unchanged
    FIXTURE_SQL(f, "update customer set CUST_NAME = CUST_NAME where CUST_NO like '0002%'");  // the same names
    FIXTURE_SQL(f, "update customer set CUST_NAME = NULL where CUST_NO = '000013'");
    FIXTURE_SQL(f, "update customer set CUST_NAME = 'เคยไม่มีชื่อ ใจดี' where CUST_NO = 'NULL'");
    FIXTURE_SQL(f, "update customer set CUST_NO = 'R' || CUST_NO, CUST_NAME = CUST_NAME || ' ใหม่' where CUST_NO like '0003%'");
    // Moves rows to new rowids, which the FTS index uses to find them.
    FIXTURE_SQL(f, "update customer set rowid = rowid + 100000 where CUST_NO like '0004%'");
    FIXTURE_SQL(f, "delete from customer where CUST_NO between '000500' and '000999'");
    FIXTURE_SQL(f, "delete from customer where CUST_NAME like '%Johnson%' and CUST_NO <> '000010'");
    // A deleted rowid used again by a new row.
    FIXTURE_SQL(f, "delete from customer where rowid = (select max(rowid) from customer)");
    // After the move the 0004 rows hold the largest rowids, so the delete above took one of them;
    // this row then gets the largest remaining rowid plus one, which is the rowid just freed.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('N3', 'Johnny ใหม่ล่าสุด')");
    verifyIndexInStep(f.db());
    for (const QString& text : someTexts) compareWithPlain(f.db(), text);
    for (const char* odd : oddNames) compareWithPlain(f.db(), QString::fromUtf8(odd));
    // Only 000010 carries this name: it was renamed, and the Johnson delete spared it.
    QCOMPARE(NamesContaining(f.db(), QStringLiteral("เปลี่ยนชื่อ"))->size(), 1);
    // N2 and N3: the max-rowid delete took a 0004 row, not N2.
    QCOMPARE(NamesContaining(f.db(), QStringLiteral("Johnny"))->size(), 2);
}

void TestTextSearch::olderFileIsFilled_data()
{
    // What the file lacks, and the writes it took meanwhile.
    QTest::addColumn<QStringList>("dropped");
    QTest::addColumn<QStringList>("writes");
    const QString insert = QStringLiteral("insert into customer (CUST_NO, CUST_NAME) select 'M' || CUST_NO, CUST_NAME || ' เพิ่ม'"
                                          " from customer where CUST_NO like '0002%'");
    const QString update = QStringLiteral("update customer set CUST_NAME = 'เปลี่ยนชื่อ Johnson' where CUST_NO like '0000%'");
    const QString remove = QStringLiteral("delete from customer where CUST_NO like '0001%'");
    // Dropping the FTS table and its three triggers leaves the file as it was before the search
    // existed.
    QTest::newRow("made before the index") << QStringList{QStringLiteral("customer_name_fts"), QStringLiteral("customer_name_fts_ai"),
                                                          QStringLiteral("customer_name_fts_ad"), QStringLiteral("customer_name_fts_au")}
                                           << QStringList{insert, update, remove};
    QTest::newRow("insert trigger missing") << QStringList{QStringLiteral("customer_name_fts_ai")} << QStringList{insert};
    QTest::newRow("update trigger missing") << QStringList{QStringLiteral("customer_name_fts_au")} << QStringList{update};
    QTest::newRow("delete trigger missing") << QStringList{QStringLiteral("customer_name_fts_ad")} << QStringList{remove};
}

void TestTextSearch::olderFileIsFilled()
{
    QFETCH(QStringList, dropped);
    QFETCH(QStringList, writes);
    const TextSearchDef* s = FindTextSearch(QStringLiteral("customer"), QStringLiteral("CUST_NAME"));
    QVERIFY(s);
    // The server's search is its trigram index alone, kept in step by the
    // server without triggers.
    const Engine engine = OnTestServer() ? Engine::PostgreSql : Engine::Embedded;
    const QStringList objects = TextSearchObjects(*s, engine);
    // Keeps only objects this engine has. The server's list holds no triggers, so its trigger rows
    // end up empty and are skipped.
    dropped.removeIf([&](const QString& name) { return !objects.contains(name); });
    if (dropped.isEmpty()) QSKIP("the server's trigram index has no triggers to go missing");
    DataFolderFixture f;
    addPatients(f, patientCount);
    for (const QString& name : dropped) {
        // The suffixes _ai, _ad and _au mark the insert, delete and update triggers, as the data
        // rows pair them with writes.
        const bool trigger = name.endsWith(QLatin1String("_ai")) || name.endsWith(QLatin1String("_ad"))
                             || name.endsWith(QLatin1String("_au"));
        const QString kind = engine == Engine::PostgreSql ? QStringLiteral("index")
                             : trigger                   ? QStringLiteral("trigger")
                                                         : QStringLiteral("table");
        QVERIFY(execSql(f.db(), QStringLiteral("drop %1 \"%2\"").arg(kind, name)));
    }
    // Confirms each drop took effect before the writes.
    QCOMPARE(scalar(f.db(), f.db().dialect().objectCountQuery(objects)).toInt(), objects.size() - dropped.size());
    QString error;
    // Writes while objects are missing, so the index no longer matches the table.
    for (const QString& sql : writes) QVERIFY2(execSql(f.db(), sql, {}, &error), qPrintable(error));
    // The upgrade must succeed with no refusal and rebuild what is missing, filling the index from
    // the current rows.
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(f.db())), QString());
    // Every object is back.
    QCOMPARE(scalar(f.db(), f.db().dialect().objectCountQuery(objects)).toInt(), objects.size());
    verifyIndexInStep(f.db());
    for (const QString& text : someTexts) compareWithPlain(f.db(), text);
    // Kept in step from then on.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('N1', 'สมชาย ใหม่')");
    FIXTURE_SQL(f, "update customer set CUST_NAME = 'Johnny New' where CUST_NO = '000020'");
    FIXTURE_SQL(f, "delete from customer where CUST_NO like '0003%'");
    verifyIndexInStep(f.db());
    for (const QString& text : someTexts) compareWithPlain(f.db(), text);
}

void TestTextSearch::rowsKeepTheirPlaceWhenTheFileIsCompacted()
{
    // Compacting may number the rows of a table anew; the index finds rows
    // by their number.
    if (OnTestServer()) QSKIP("compacting the file (VACUUM, VACUUM INTO) and its FTS table are the file's own");
    DataFolderFixture f;
    addPatients(f, patientCount);
    // Deletes every patient whose number ends in 3 and the first hundred, leaving gaps in the row
    // numbers that VACUUM may close.
    FIXTURE_SQL(f, "delete from customer where CUST_NO like '%3' or CUST_NO < '000100'");
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.abs"));
    QString error;
    // VACUUM INTO writes a compacted copy, and then the file itself is compacted; both must still
    // agree with their tables.
    QVERIFY2(execSql(f.db(), QStringLiteral("vacuum into :file"), {{"file", copy}}, &error), qPrintable(error));
    QVERIFY2(execSql(f.db(), QStringLiteral("vacuum"), {}, &error), qPrintable(error));
    // A row written after compacting must be indexed too.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('N1', 'สมชาย หลังบีบอัด')");
    verifyIndexInStep(f.db());
    for (const QString& text : someTexts) compareWithPlain(f.db(), text);
    // Opened on the copy file, which must carry a working index of its own.
    const Connection backup(copy);
    verifyIndexInStep(backup);
    for (const QString& text : someTexts) compareWithPlain(backup, text);
}

void TestTextSearch::failedReadIsAFailure_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<QString>("text");
    QTest::newRow("no table, short text") << "customer" << "ใจ";
    QTest::newRow("no table, long text") << "customer" << "สมชาย";
    QTest::newRow("no index, long text") << "customer_name_fts" << "สมชาย";
}

void TestTextSearch::failedReadIsAFailure()
{
    QFETCH(QString, dropped);
    QFETCH(QString, text);
    // On a server only dropping the table can make the read fail.
    if (OnTestServer() && dropped != QLatin1String("customer"))
        QSKIP("the server's search reads the table itself: without its index it is slower, not broken");
    DataFolderFixture f;
    // Ten patients are enough, because only the failure is checked.
    addPatients(f, 10);
    QVERIFY(execSql(f.db(), QStringLiteral("drop table \"%1\"").arg(dropped)));
    const DbResult<QStringList> found = NamesContaining(f.db(), text);
    // A missing table or FTS table must come back as a failure, not as an empty list.
    QVERIFY(!found.ok());
}

void TestTextSearch::aNameIsFoundWithOrWithoutItsTitle_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    // The typed text is found at the start of a name, or after a leading title with or without a
    // blank, as in ด.ญ.มะลิ.
    QTest::newRow("the name as stored") << "นายธนากร" << "นายธนากร ทองคำ";
    QTest::newRow("without นาย") << "ธนากร" << "นายธนากร ทองคำ";
    QTest::newRow("without นางสาว, a blank after it") << "วิภา" << "นางสาว วิภา ใจดี";
    QTest::newRow("without ด.ญ.") << "มะลิ" << "ด.ญ.มะลิ หอม";
    QTest::newRow("a name with no title") << "สมชาย" << "สมชาย ใจดี";
    // สม starts both สมชาย ใจดี and, after its title, นางสมศรี ใจดี; the name that starts with the
    // text wins.
    QTest::newRow("a name stored as typed comes first") << "สม" << "สมชาย ใจดี";
    QTest::newRow("nobody") << "ไม่มีใคร" << "";
    QTest::newRow("a title alone") << "นาย" << "นายธนากร ทองคำ";
    // An empty text finds no name, not the first one.
    QTest::newRow("empty") << "" << "";
}

void TestTextSearch::aNameIsFoundWithOrWithoutItsTitle()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('1', 'นายธนากร ทองคำ'), ('2', 'นางสาว วิภา ใจดี'),"
                   " ('3', 'ด.ญ.มะลิ หอม'), ('4', 'สมชาย ใจดี'), ('5', 'นางสมศรี ใจดี')");
    const DbResult<QString> name = FirstNameStartingWith(f.db(), typed);
    QVERIFY(name);
    QCOMPARE(*name, found);
    // The list of a search by part of the name tells the rows apart by number.
    const DbResult<PatientsFound> rows = PatientsContaining(f.db(), QStringLiteral("ใจดี"));
    QVERIFY(rows);
    // Rows 2, 4 and 5 contain ใจดี; each row holds the list's five columns.
    QCOMPARE(rows->rows.rows.size(), 3);
    QCOMPARE(rows->rows.rows.first().size(), 5);
}


void TestTextSearch::firstPageOfPatientsIsTheStartOfEveryMatch_data()
{
    // A limit of 0 or less stands for the number of matches plus it: the
    // page that ends on the last match, or one short of it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    // PatientPageRows is the page size the patient list uses.
    QTest::newRow("common part, the list's page") << "สมช" << int(PatientPageRows);
    QTest::newRow("common part, one row") << "ใจดี" << 1;
    QTest::newRow("namesakes split by the page") << "สมหญิง ใจดี" << 7;
    QTest::newRow("one Thai character") << "ส" << int(PatientPageRows);
    QTest::newRow("two Thai characters") << "ใจ" << 50;
    QTest::newRow("two Latin characters, any case") << "jo" << 50;
    QTest::newRow("Latin middle, any case") << "OHN" << int(PatientPageRows);
    QTest::newRow("capital outside A-Z is kept") << "ÉTIENNE" << int(PatientPageRows);
    QTest::newRow("empty: every named row") << "" << int(PatientPageRows);
    QTest::newRow("percent is any run") << "สมช%ใจดี" << 20;
    QTest::newRow("underscore is any character") << "a_b" << int(PatientPageRows);
    QTest::newRow("percent typed after digits") << "50%" << int(PatientPageRows);
    QTest::newRow("apostrophe") << "O'Ne" << int(PatientPageRows);
    QTest::newRow("rare: fewer than a page") << "เปลี่ยน" << int(PatientPageRows);
    QTest::newRow("nobody") << "ฮฮฮฮ" << int(PatientPageRows);
    QTest::newRow("page ends on the last match") << "รักษา" << 0;
    QTest::newRow("page one short of the last match") << "รักษา" << -1;
}

void TestTextSearch::firstPageOfPatientsIsTheStartOfEveryMatch()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    DataFolderFixture f;
    addPatients(f, patientCount);
    // With n matches for รักษา, 0 becomes n, so the page holds every match and more is false; -1
    // becomes n - 1, so more is true.
    if (limit <= 0) limit += int(everyPatientContaining(f.db(), text).size());
    // A text with fewer than two matches would give no positive limit for the -1 row.
    QVERIFY(limit > 0);
    compareFirstPage(f.db(), text, limit);
}

void TestTextSearch::firstPageFollowsWrites()
{
    // Written names are found at once, in their place; deleted ones are gone.
    DataFolderFixture f;
    addPatients(f, patientCount);
    // N1 and N0 share a name; N0 must come first because rows of one name are ordered by number.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('N1', 'สมชาย ใหม่'), ('N0', 'สมชาย ใหม่')");
    FIXTURE_SQL(f, "update customer set CUST_NAME = 'Johnny New' where CUST_NO = '000020'");
    FIXTURE_SQL(f, "delete from customer where CUST_NO like '0003%'");
    // A page of 10 for each text checks order and the more flag after an insert, an update and a
    // delete.
    for (const QString& text : someTexts) compareFirstPage(f.db(), text, 10);
    const DbResult<PatientsFound> added = PatientsContaining(f.db(), QStringLiteral("ใหม่"));
    QVERIFY(added.ok());
    QCOMPARE(added->rows.rows.size(), 2);
    // Column 0 of a list row is the patient number.
    QCOMPARE(added->rows.rows.at(0).at(0).toString(), QStringLiteral("N0"));
    // Only the two rows inserted above contain ใหม่, so the page must report that no more follow.
    QVERIFY(!added->more);
}

QTEST_GUILESS_MAIN(TestTextSearch)
#include "test_textsearch.moc"
