/*
 * Tests the CSV export of a query. ExportQueryToFile writes a header row of column names, then
 * each row in query order, with every field in single quotes and joined by commas, in code page
 * 874 with CRLF line ends, and reports the outcome through the message service. WriteCp874Lines
 * writes given lines and creates missing folders, and ExportValueText gives the text of a single
 * value. All queries run on one in-memory SQLite connection named "export", which is filled before
 * the tests and removed after them.
 */
#include "data/textexport.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"

#include <QtTest>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

class TestExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void rows_data();
    void rows();
    void noRows();
    void cannotWrite();
    void missingFolderIsMade();
    void valueTexts_data();
    void valueTexts();

private:
    QSqlQuery run(const QString& sql);
    // Holds every output file. Each run of rows() writes to the same path inside it.
    QTemporaryDir dir;
};

void TestExport::initTestCase()
{
    QVERIFY(dir.isValid());
    // A named connection leaves the default connection alone. cleanupTestCase must close and
    // remove it under the same name.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("export"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    QSqlQuery q(db);
    // The three rows cover Thai text, a null, quotes with a comma, a character with no code page
    // 874 byte, and an empty string.
    QVERIFY(q.exec("create table product (pro_no text, pro_name text, pro_sprice float, rem text)"));
    QVERIFY(q.exec("insert into product values ('A01', 'ยาแก้ปวด', 12.5, null)"));
    QVERIFY(q.exec("insert into product values ('A02', 'O''Brien \"x\"', 3, 'a,b')"));
    QVERIFY(q.exec("insert into product values ('A03', 'a中b', 0.25, '')"));
}

void TestExport::cleanupTestCase()
{
    QSqlDatabase::database(QStringLiteral("export")).close();
    QSqlDatabase::removeDatabase(QStringLiteral("export"));
}

QSqlQuery TestExport::run(const QString& sql)
{
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("export")));
    // run only warns when SQL fails. A bad statement then shows up as a failed export or compare,
    // not as a stopped test.
    q.setForwardOnly(true);
    if (!q.exec(sql)) qWarning() << q.lastError().text();
    return q;
}

void TestExport::rows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QByteArray>("expected");

    // Thai in code page 874: ย C2, า D2, แ E1, ก A1, ้ E9, ป BB, ว C7, ด B4.
    QTest::newRow("thai text, float and null")
        << "select pro_no, pro_name, pro_sprice, rem from product where pro_no = 'A01'"
        << QByteArray("'pro_no','pro_name','pro_sprice','rem'\r\n"
                      "'A01','\xC2\xD2\xE1\xA1\xE9\xBB\xC7\xB4','12.5',''\r\n");
    QTest::newRow("quotes and commas written as they are")
        << "select pro_name, rem from product where pro_no = 'A02'"
        << QByteArray("'pro_name','rem'\r\n'O'Brien \"x\"','a,b'\r\n");
    QTest::newRow("a character without a byte is '?'")
        << "select pro_name as name from product where pro_no = 'A03'"
        << QByteArray("'name'\r\n'a?b'\r\n");
    QTest::newRow("rows in query order")
        << "select pro_no from product order by pro_no desc"
        << QByteArray("'pro_no'\r\n'A03'\r\n'A02'\r\n'A01'\r\n");
}

void TestExport::rows()
{
    QFETCH(QString, sql);
    QFETCH(QByteArray, expected);
    // The 1000 bytes of 'x' are longer than any expected output, so leftover bytes would show up
    // in the compare.
    const QString path = dir.filePath(QStringLiteral("Report_Product.csv"));
    {
        // A longer earlier file is replaced, not overwritten in part.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
    }
    // Collects the texts the export shows, for the compare at the end.
    ScriptedMessageService messages;
    QSqlQuery query = run(sql);

    QVERIFY(ExportQueryToFile(path, query));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), expected);
    // The success message carries the full path of the written file.
    QCOMPARE(messages.texts(), QStringList{"บันทึกลงแฟ้ม  " + path + " สำเร็จ..."});
}

void TestExport::noRows()
{
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    ScriptedMessageService messages;
    QSqlQuery query = run("select pro_no from product where pro_no = 'none'");

    // An empty result is a failure, and no file is created for it.
    QVERIFY(!ExportQueryToFile(path, query));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(messages.texts(), QStringList{"ไม่มีรายการ..."});
}

void TestExport::cannotWrite()
{
    // A folder that cannot be made: its name is taken by a file.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path runs through a plain file named "blocker", so the folder it needs cannot be made.
    const QString path = dir.filePath(QStringLiteral("blocker/out.csv"));
    ScriptedMessageService messages;
    QSqlQuery query = run("select pro_no from product");

    QVERIFY(!ExportQueryToFile(path, query));
    QCOMPARE(messages.texts(), QStringList{"ไม่สามารถดำเนิการได้..."});
}

void TestExport::missingFolderIsMade()
{
    const QString path = dir.filePath(QStringLiteral("CSV/sub/out.csv"));
    QVERIFY(WriteCp874Lines(path, {QStringLiteral("'a'")}));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("'a'\r\n"));
}

void TestExport::valueTexts_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // As a double this sum is 0.30000000000000004, yet the text must read "0.3".
    QTest::newRow("a sum that missed 0.3") << QVariant(0.1 + 0.2) << "0.3";
    QTest::newRow("whole") << QVariant(5.0) << "5";
    QTest::newRow("money") << QVariant(1234.5) << "1234.5";
    QTest::newRow("four decimals") << QVariant(0.0125) << "0.0125";
    QTest::newRow("negative") << QVariant(-7.25) << "-7.25";
    // Negative zero must not be written as "-0".
    QTest::newRow("negative zero") << QVariant(-0.0) << "0";
    QTest::newRow("large") << QVariant(99999999999.99) << "99999999999.99";
    QTest::newRow("integer") << QVariant(qlonglong(42)) << "42";
    // Text values pass through unchanged, so the trailing zero stays.
    QTest::newRow("text") << QVariant(QStringLiteral("0.10")) << "0.10";
    // A null gives an empty text, which matches the empty field written for the null rem in the
    // first row.
    QTest::newRow("null") << QVariant() << "";
}

void TestExport::valueTexts()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(ExportValueText(value), text);
}

// No GUI is needed, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestExport)
#include "test_export.moc"
