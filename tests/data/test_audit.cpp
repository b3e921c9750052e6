// The audit trail: each change of an audited table leaves one row in the
// same transaction, with the user, the table and key, the patient, and the
// old and new values of the columns that changed; a save that rolls back
// leaves none; a copy of a database records nothing; a recorded row is
// never changed, and on the embedded file one changed or removed by a tool
// outside the program breaks the chain that the check reads. The same on
// a server, where the server itself refuses to change a recorded row.

#include "data/audit.h"
#include "data/connection.h"
#include "data/database.h"
#include "support/fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QtTest>

namespace {

// One audit_trail row as read back; the JSON columns are parsed into objects so tests can look up
// single columns.
struct TrailRow {
    QString user, kind, table, key, customer;
    QJsonObject oldValues, newValues;
};

// Text that is not a JSON object, null included, parses to an empty object, which is how "no
// values" is checked.
QJsonObject objectOf(const QVariant& v) { return QJsonDocument::fromJson(v.toString().toUtf8()).object(); }

// The trail's rows after the given ID, oldest first.
QList<TrailRow> trailAfter(const Connection& c, qint64 id)
{
    QList<TrailRow> rows;
    QSqlQuery q(c.db());
    // Reading after an ID taken before the statements keeps out the rows the fixture made;
    // ordering by ID gives the order of the changes.
    q.prepare(QStringLiteral("select USRNAME, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES from audit_trail"
                             " where ID > :pid order by ID"));
    q.bindValue(QStringLiteral(":pid"), id);
    // qFatal, since a helper returning a list cannot use QVERIFY.
    if (!q.exec()) qFatal("trail: %s", qPrintable(q.lastError().text()));
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), objectOf(q.value(5)), objectOf(q.value(6))});
    return rows;
}

// coalesce gives 0 on an empty trail, so trailAfter(c, 0) then reads every row.
qint64 lastTrailId(const Connection& c) { return scalar(c, QStringLiteral("select coalesce(max(ID), 0) from audit_trail")).toLongLong(); }

QStringList keysOf(const QJsonObject& o)
{
    // Sorted so the comparison with a QStringList does not hang on key order.
    QStringList k = o.keys();
    k.sort();
    return k;
}

} // namespace

class TestAudit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every test records as "nurse1"; cleanup clears the user so it does not carry over.
    void init() { SetAuditUser(QStringLiteral("nurse1")); }
    void cleanup() { SetAuditUser(QString()); }

    void patientChangesAreRecordedWithTheirValues();
    void visitLinesNameTheirPatient();
    void pricesAndUsersKeepSecretsOut();
    void aSaveRolledBackLeavesNoRow();
    void aCopyOfTheDatabaseRecordsNothing();
    void eventsAreRecorded();
    void recordedRowsAreNeverChanged();
    void theCheckFindsRowsChangedOrRemoved();
};

void TestAudit::patientChangesAreRecordedWithTheirValues()
{
    DataFolderFixture f;
    const qint64 start = lastTrailId(f.db());
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_TEL) values ('000147', 'นายธนากร ทองคำ', '0812345678')");
    // CUST_NAME set to itself is no change, so only CUST_TEL appears in the update's values.
    FIXTURE_SQL(f, "update customer set CUST_TEL = '0899999999', CUST_NAME = CUST_NAME where CUST_NO = '000147'");
    FIXTURE_SQL(f, "update customer set CUST_TEL = CUST_TEL where CUST_NO = '000147'"); // nothing changed: no row
    FIXTURE_SQL(f, "delete from customer where CUST_NO = '000147'");
    const QList<TrailRow> rows = trailAfter(f.db(), start);
    // Four statements, three rows: the update that changed nothing leaves none.
    QCOMPARE(rows.size(), 3);

    QCOMPARE(rows[0].kind, QStringLiteral("insert"));
    QCOMPARE(rows[0].table, QStringLiteral("customer"));
    QCOMPARE(rows[0].key, QStringLiteral("000147"));
    // In the customer table the row's key is also its patient.
    QCOMPARE(rows[0].customer, QStringLiteral("000147"));
    QCOMPARE(rows[0].user, QStringLiteral("nurse1"));
    QCOMPARE(rows[0].newValues.value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("นายธนากร ทองคำ"));
    // An insert has no old values, and a delete below no new ones.
    QVERIFY(rows[0].oldValues.isEmpty());
    QVERIFY(!rows[0].newValues.contains(QStringLiteral("CUST_EMAIL"))); // empty columns are left out

    QCOMPARE(rows[1].kind, QStringLiteral("update"));
    QCOMPARE(keysOf(rows[1].oldValues), QStringList{QStringLiteral("CUST_TEL")});
    QCOMPARE(rows[1].oldValues.value(QStringLiteral("CUST_TEL")).toString(), QStringLiteral("0812345678"));
    QCOMPARE(rows[1].newValues.value(QStringLiteral("CUST_TEL")).toString(), QStringLiteral("0899999999"));

    QCOMPARE(rows[2].kind, QStringLiteral("delete"));
    QCOMPARE(rows[2].oldValues.value(QStringLiteral("CUST_TEL")).toString(), QStringLiteral("0899999999"));
    QVERIFY(rows[2].newValues.isEmpty());
}

void TestAudit::visitLinesNameTheirPatient()
{
    DataFolderFixture f;
    // The visit is inserted before start, so its own row is outside the read; the service1 rows
    // take their patient 000200 from it through SERV_NO.
    FIXTURE_SQL(f, "insert into service (SERV_NO, CUST_NO, SERV_DATE) values ('C6912-0001', '000200', '01/12/2569')");
    const qint64 start = lastTrailId(f.db());
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, QTY, P_PERU) values ('C6912-0001', 'AMOX500', 10, 2.5)");
    FIXTURE_SQL(f, "update service1 set QTY = 20 where SERV_NO = 'C6912-0001'");
    FIXTURE_SQL(f, "delete from service1 where SERV_NO = 'C6912-0001'");
    const QList<TrailRow> rows = trailAfter(f.db(), start);
    QCOMPARE(rows.size(), 3);
    for (const TrailRow& r : rows) {
        QCOMPARE(r.table, QStringLiteral("service1"));
        QCOMPARE(r.customer, QStringLiteral("000200"));
    }
    QCOMPARE(rows[1].oldValues.value(QStringLiteral("QTY")).toDouble(), 10.0);
    QCOMPARE(rows[1].newValues.value(QStringLiteral("QTY")).toDouble(), 20.0);
    // Only QTY changed, so only QTY appears although the whole row is stored.
    QCOMPARE(keysOf(rows[1].newValues), QStringList{QStringLiteral("QTY")});
    QCOMPARE(rows[2].oldValues.value(QStringLiteral("SPR_NO")).toString(), QStringLiteral("AMOX500"));
}

void TestAudit::pricesAndUsersKeepSecretsOut()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_SPRICE) values ('AMOX500', 'Amoxicillin 500', 35)");
    // The user is added before start, so its own rows are not counted.
    f.addUser(QStringLiteral("somchai"), QStringLiteral("secret-1"), 5);
    const qint64 start = lastTrailId(f.db());
    FIXTURE_SQL(f, "update product set PRO_SPRICE = 40 where PRO_NO = 'AMOX500'");
    // The change of PASSWD appears as a key among the new values, while its text must never
    // appear, as the checks below show.
    FIXTURE_SQL(f, "update market set PASSWD = 'changed-hash', AC1 = 2 where USRNAME = 'somchai'");
    const QList<TrailRow> rows = trailAfter(f.db(), start);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].table, QStringLiteral("product"));
    QCOMPARE(rows[0].key, QStringLiteral("AMOX500"));
    // A product row names no patient.
    QVERIFY(rows[0].customer.isEmpty());
    QCOMPARE(rows[0].oldValues.value(QStringLiteral("PRO_SPRICE")).toDouble(), 35.0);
    QCOMPARE(rows[0].newValues.value(QStringLiteral("PRO_SPRICE")).toDouble(), 40.0);

    QCOMPARE(rows[1].table, QStringLiteral("market"));
    QCOMPARE(rows[1].key, QStringLiteral("somchai"));
    QCOMPARE(keysOf(rows[1].newValues), (QStringList{QStringLiteral("AC1"), QStringLiteral("PASSWD")}));
    QCOMPARE(rows[1].newValues.value(QStringLiteral("AC1")).toInt(), 2);
    // The password's change is told, never its value.
    QString all;
    // Every row of the trail is read, not only those after start, so no old or new values anywhere
    // may hold the hash.
    QSqlQuery q(f.db().db());
    QVERIFY(q.exec(QStringLiteral("select OLD_VALUES, NEW_VALUES from audit_trail")));
    while (q.next()) all += q.value(0).toString() + q.value(1).toString();
    QVERIFY(!all.contains(QLatin1String("changed-hash")));
    QVERIFY(!all.contains(QLatin1String("pbkdf2")));
}

void TestAudit::aSaveRolledBackLeavesNoRow()
{
    DataFolderFixture f;
    const qint64 start = lastTrailId(f.db());
    {
        // The trail row is written inside the same transaction, so it is seen before the rollback
        // and gone after it.
        WriteTransaction tx(f.db());
        QVERIFY(tx.isActive());
        QVERIFY(Execute(f.db(), QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values ('000300', 'x')")).ok());
        QCOMPARE(trailAfter(f.db(), start).size(), 1); // in the same transaction
    } // rolled back
    QCOMPARE(trailAfter(f.db(), start).size(), 0);
}

void TestAudit::aCopyOfTheDatabaseRecordsNothing()
{
    // A server's triggers are turned off by the tables' owner alone, for a
    // migration (test_migrate); no connection of a user can stop them.
    if (OnTestServer()) QSKIP("a server's connections always record");
    DataFolderFixture f;
    const qint64 start = lastTrailId(f.db());
    // A second connection to the same location; turning auditing off affects only this one.
    Connection copy(f.location());
    copy.setAuditing(false);
    QVERIFY(Execute(copy, QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values ('000400', 'y')")).ok());
    QCOMPARE(trailAfter(f.db(), start).size(), 0);
    copy.setAuditing(true);
    QVERIFY(Execute(copy, QStringLiteral("update customer set CUST_NAME = 'z' where CUST_NO = '000400'")).ok());
    // With auditing back on the count rises from 0 to 1.
    QCOMPARE(trailAfter(f.db(), start).size(), 1);
}

void TestAudit::eventsAreRecorded()
{
    DataFolderFixture f;
    const qint64 start = lastTrailId(f.db());
    // An event has no old values; its details go into the new values, here the document printed.
    QVERIFY(RecordEvent(f.db(), {QString::fromLatin1(AuditKinds::Print), QStringLiteral("customer"), QStringLiteral("000147"),
                                 QStringLiteral("000147"), {{QStringLiteral("document"), QStringLiteral("medical-record")}}})
                .ok());
    const QList<TrailRow> rows = trailAfter(f.db(), start);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].kind, QStringLiteral("print"));
    QCOMPARE(rows[0].customer, QStringLiteral("000147"));
    QCOMPARE(rows[0].user, QStringLiteral("nurse1"));
    QCOMPARE(rows[0].newValues.value(QStringLiteral("document")).toString(), QStringLiteral("medical-record"));
    // HASH is checked only on the embedded file, the one the chain check reads.
    if (!OnTestServer()) QVERIFY(!scalar(f.db(), QStringLiteral("select HASH from audit_trail where ID = (select max(ID) from audit_trail)")).toString().isEmpty());
}

void TestAudit::recordedRowsAreNeverChanged()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000500', 'x')");
    QString error;
    // The refusal is checked by its text: "never changed" for an update, "never" for a delete.
    QVERIFY(!execSql(f.db(), QStringLiteral("update audit_trail set USRNAME = 'someone' where TBL = 'customer'"), {}, &error));
    QVERIFY2(error.contains(QLatin1String("never changed")), qPrintable(error));
    QVERIFY(!execSql(f.db(), QStringLiteral("delete from audit_trail"), {}, &error));
    QVERIFY2(error.contains(QLatin1String("never")), qPrintable(error));
    // The refused statements leave the recorded rows in place.
    QVERIFY(trailAfter(f.db(), 0).size() >= 1);
}

void TestAudit::theCheckFindsRowsChangedOrRemoved()
{
    if (OnTestServer()) QSKIP("a server refuses any change of the trail (recordedRowsAreNeverChanged)");
    DataFolderFixture f;
    for (int i = 0; i < 5; ++i)
        QVERIFY(Execute(f.db(), QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values (:pno, 'x')"),
                        {{"pno", QStringLiteral("0006%1").arg(i)}})
                    .ok());
    DbResult<QStringList> findings = CheckAuditChain(f.db());
    QVERIFY(findings.ok());
    // On an untouched trail the check reports nothing; on failure the findings are printed.
    QVERIFY2(findings->isEmpty(), qPrintable(findings->join(QLatin1Char('\n'))));

    // A tool outside the program drops the guards and edits the rows.
    const QList<qint64> ids = [&] {
        QList<qint64> l;
        QSqlQuery q(f.db().db());
        q.exec(QStringLiteral("select ID from audit_trail order by ID"));
        while (q.next()) l << q.value(0).toLongLong();
        return l;
    }();
    // At least eight rows keep ids[1], ids[3], ids[4] and the last two distinct.
    QVERIFY(ids.size() >= 8);
    // Both guard triggers go first; with them in place the edits below are refused, as
    // recordedRowsAreNeverChanged shows.
    FIXTURE_SQL(f, "drop trigger audit_trail_frozen");
    FIXTURE_SQL(f, "drop trigger audit_trail_kept");
    QVERIFY(Execute(f.db(), QStringLiteral("update audit_trail set USRNAME = 'someone' where ID = :pid"), {{"pid", ids[1]}}).ok());
    QVERIFY(Execute(f.db(), QStringLiteral("delete from audit_trail where ID = :pid"), {{"pid", ids[3]}}).ok());
    // Removes the last two rows; with eight IDs these are ids[6] and ids[7].
    QVERIFY(Execute(f.db(), QStringLiteral("delete from audit_trail where ID >= :pid"), {{"pid", ids[ids.size() - 2]}}).ok());
    findings = CheckAuditChain(f.db());
    QVERIFY(findings.ok());
    const QString text = findings->join(QLatin1Char('\n'));
    // The row changed, the row after the one removed, and the last two removed.
    QCOMPARE(findings->size(), 3);
    QVERIFY2(text.contains(QStringLiteral("แถวที่ %1 ถูกแก้ไข").arg(ids[1])), qPrintable(text));
    // The removed ids[3] is reported through the row after it, ids[4], where the check finds the
    // break.
    QVERIFY2(text.contains(QStringLiteral("แถวที่ %1 ถูกแก้ไข หรือแถวก่อนหน้าถูกลบ").arg(ids[4])), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("แถวที่ %1 ถึง %2 ถูกลบ").arg(ids[ids.size() - 2]).arg(ids.last())), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestAudit)
#include "test_audit.moc"
