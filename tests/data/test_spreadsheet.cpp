/*
 * Tests the writing of report tables to xlsx workbooks: WriteSpreadsheet turns a SheetTable into a
 * file at a path, and most tests read it back with ReadXlsx to check cell types, values, number
 * formats, the bold frozen header, column widths and the sheet name. SheetCellOf is tested on its
 * own for how each column kind turns one value into a number, a text or no cell. Other tests check
 * that an earlier file is replaced whole with no temporary file left, and that a refused write
 * leaves the folder and any earlier file as they were. The last test checks how SpreadsheetPathFor
 * and IsSpreadsheetPath map report paths to the xlsx suffix.
 */
#include "data/spreadsheet.h"
#include "support/refusal.h"
#include "support/xlsxreader.h"

#include <QtTest>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

// QtTest runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name without it is run once for, each value read with QFETCH.
class TestSpreadsheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writtenAndReadBack();
    void cells_data();
    void cells();
    void widthsFollowTheContents();
    void sheetNames_data();
    void sheetNames();
    void replacesWholeAndLeavesNoTemporaryFile();
    void refusedWritesNothing_data();
    void refusedWritesNothing();
    void paths_data();
    void paths();
};

namespace {

// A table as the report screens give one: Thai captions, a code, a text
// with a comma and quotes, a date, a quantity, an amount, a count.
SheetTable sampleTable()
{
    // The name is read back as the sheet name.
    SheetTable t;
    t.name = QStringLiteral("รายงานการใช้ยา");
    t.addColumn(QStringLiteral("รหัสยา"));
    t.addColumn(QStringLiteral("ชื่อยา - เวชภัณฑ์"));
    t.addColumn(QStringLiteral("วันที่"), CellKind::Date);
    // Two decimals here give column D its read-back format #,##0.00.
    t.addColumn(QStringLiteral("จำนวน"), CellKind::Number, 2);
    t.addColumn(QStringLiteral("รวมสุทธิ"), CellKind::Money);
    // An Integer column reads back with the format 0.
    t.addColumn(QStringLiteral("ครั้ง"), CellKind::Integer);
    // First row: a code with leading zeros, a date already as Buddhist-era text, and plain
    // doubles; it lands in row 2, below the header.
    t.rows << QVariantList{QStringLiteral("00123"), QStringLiteral("ยาแก้ปวด, \"พาราเซตามอล\" 500 มก. O'Brien"),
                           QStringLiteral("31/01/2545"), 2.5, 1234567.5, 3};
    // Second row gives the date as a QDate, the quantity as the text "10", a null amount and a
    // 64-bit zero, and each still reads back as a number or as no cell.
    t.rows << QVariantList{QStringLiteral("A02"), QStringLiteral("น้ำเกลือ <ล้างแผล> & ผ้าก๊อซ"), QDate(2002, 1, 31),
                           QStringLiteral("10"), QVariant(), qlonglong(0)};
    // Third row: an empty text, the blank date mask, 0.1 + 0.2 in both numeric columns, and only
    // five values, so column F of row 4 gets nothing.
    t.rows << QVariantList{QStringLiteral("A03"), QString(), QStringLiteral("  /  /    "), 0.1 + 0.2, 0.1 + 0.2};
    return t;
}

// Lists every file in the folder, hidden ones included, so that a temporary file left behind by a
// write would show up.
QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

void TestSpreadsheet::writtenAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Report_Use.xlsx"));
    // An empty reason means the write was accepted.
    QCOMPARE(WhyRefused(WriteSpreadsheet(path, sampleTable())), QString());

    const XlsxSheet sheet = ReadXlsx(path);
    // The reader's own error is shown when the file cannot be parsed.
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.name, QStringLiteral("รายงานการใช้ยา"));

    // One header row, bold, frozen at the top; its captions as given.
    const QStringList captions{"รหัสยา", "ชื่อยา - เวชภัณฑ์", "วันที่", "จำนวน", "รวมสุทธิ", "ครั้ง"};
    for (int c = 0; c < captions.size(); ++c) {
        // Builds the addresses A1 to F1 by adding the column number to 'A'; this only holds up to
        // column Z.
        const XlsxCell h = sheet.cell(QString(QChar(u'A' + c)) + u'1');
        QCOMPARE(h.type, XlsxCell::Type::Text);
        QCOMPARE(h.value, captions.at(c));
        QVERIFY(h.bold);
    }
    QCOMPARE(sheet.frozenRows, 1);
    // The bold style belongs to the header alone, not to data rows.
    QVERIFY(!sheet.cell(QStringLiteral("A2")).bold);

    // A code stays text; Thai, commas, quotes and markup stay in one cell.
    QCOMPARE(sheet.cell("A2").type, XlsxCell::Type::Text);
    QCOMPARE(sheet.cell("A2").value, QStringLiteral("00123"));
    QCOMPARE(sheet.cell("B2").value, QStringLiteral("ยาแก้ปวด, \"พาราเซตามอล\" 500 มก. O'Brien"));
    QCOMPARE(sheet.cell("C2").value, QStringLiteral("31/01/2545"));
    QCOMPARE(sheet.cell("B3").value, QStringLiteral("น้ำเกลือ <ล้างแผล> & ผ้าก๊อซ"));
    // Either form is accepted, because double quotes may be escaped as &quot; or left as they are,
    // and both read as the same text.
    QVERIFY(sheet.sharedStringsXml.contains("ยาแก้ปวด, &quot;พาราเซตามอล&quot;") ||
            sheet.sharedStringsXml.contains("ยาแก้ปวด, \"พาราเซตามอล\""));

    // Dates: text in the Buddhist era, from a text or a date; the empty date no cell.
    QCOMPARE(sheet.cell("C2").type, XlsxCell::Type::Text);
    QCOMPARE(sheet.cell("C3").type, XlsxCell::Type::Text);
    QCOMPARE(sheet.cell("C3").value, QStringLiteral("31/01/2545"));
    // C4 holds the mask "  /  /    ", which counts as the empty date.
    QVERIFY(!sheet.has("C4"));

    // Numbers are numbers with their formats; a number given as text too.
    QCOMPARE(sheet.cell("D2").type, XlsxCell::Type::Number);
    QCOMPARE(sheet.cell("D2").value.toDouble(), 2.5);
    QCOMPARE(sheet.cell("D2").format, QStringLiteral("#,##0.00"));
    QCOMPARE(sheet.cell("D3").type, XlsxCell::Type::Number);
    // The text "10" in a Number column comes back as a number cell whose raw value is "10".
    QCOMPARE(sheet.cell("D3").value, QStringLiteral("10"));
    QCOMPARE(sheet.cell("E2").type, XlsxCell::Type::Number);
    QCOMPARE(sheet.cell("E2").value.toDouble(), 1234567.5);
    QCOMPARE(sheet.cell("E2").format, QStringLiteral("#,##0.00"));
    QCOMPARE(sheet.cell("F2").value, QStringLiteral("3"));
    QCOMPARE(sheet.cell("F2").format, QStringLiteral("0"));
    // A qlonglong zero gives a real 0 cell, not an empty one.
    QCOMPARE(sheet.cell("F3").value, QStringLiteral("0"));
    // An amount carries no binary noise under the satang.
    QCOMPARE(sheet.cell("E4").value, QStringLiteral("0.3"));
    // Nothing given, nothing written: no empty text cells.
    QVERIFY(!sheet.has("E3"));
    // B4 is an empty QString, and an empty text makes no cell.
    QVERIFY(!sheet.has("B4"));
    // Row 3 gives only five values, so column F has nothing to write.
    QVERIFY(!sheet.has("F4"));
    // The three data rows fill rows 2 to 4, so row 5 stays empty.
    QVERIFY(!sheet.has("A5"));
}

void TestSpreadsheet::cells_data()
{
    // Kinds and types are passed as ints and cast back to their enums in cells().
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");

    // The three results that SheetCellOf can give.
    const int text = int(SheetCell::Type::Text), number = int(SheetCell::Type::Number), empty = int(SheetCell::Type::Empty);
    // Text with spaces round it in a Money column is still read as the number 12.5.
    QTest::newRow("money as stored text") << int(CellKind::Money) << QVariant(QStringLiteral(" 12.5 ")) << number << QVariant(12.5);
    // Money is rounded to four decimals, not to the column's two: 2.675000000001 becomes 2.675.
    QTest::newRow("money to four decimals") << int(CellKind::Money) << QVariant(2.675000000001) << number << QVariant(2.675);
    QTest::newRow("a number that is no number") << int(CellKind::Number) << QVariant(QStringLiteral("n/a")) << text
                                                << QVariant(QStringLiteral("n/a"));
    // Blank text in a Number column is no value at all, not a text cell.
    QTest::newRow("an empty number") << int(CellKind::Number) << QVariant(QStringLiteral("  ")) << empty << QVariant();
    QTest::newRow("null") << int(CellKind::Integer) << QVariant() << empty << QVariant();
    // 4000000000 is past the 32-bit range and must reach the cell whole, as a double.
    QTest::newRow("integer from 64 bits") << int(CellKind::Integer) << QVariant(qlonglong(4000000000)) << number
                                          << QVariant(4000000000.0);
    QTest::newRow("a code of digits stays text") << int(CellKind::Text) << QVariant(QStringLiteral("0012")) << text
                                                 << QVariant(QStringLiteral("0012"));
    // A double in a Text column becomes the text "5.5".
    QTest::newRow("a number in a text column") << int(CellKind::Text) << QVariant(5.5) << text << QVariant(QStringLiteral("5.5"));
    // The Buddhist-era year is the Gregorian year plus 543: 2024 gives 2567, and the leap day
    // stays 29/02.
    QTest::newRow("date from a date, Buddhist era") << int(CellKind::Date) << QVariant(QDate(2024, 2, 29)) << text
                                                    << QVariant(QStringLiteral("29/02/2567"));
    QTest::newRow("date text kept") << int(CellKind::Date) << QVariant(QStringLiteral("05/12/2545")) << text
                                    << QVariant(QStringLiteral("05/12/2545"));
    QTest::newRow("the empty date") << int(CellKind::Date) << QVariant(QStringLiteral("  /  /    ")) << empty << QVariant();
    // 30 December 1899 is the zero day of spreadsheet serial dates and is treated like no date.
    QTest::newRow("the zero date") << int(CellKind::Date) << QVariant(QDate(1899, 12, 30)) << empty << QVariant();
}

void TestSpreadsheet::cells()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    // Each row's kind builds a two-decimal column, through which the one value is turned into a
    // cell.
    const SheetCell cell = SheetCellOf(SheetColumn{QStringLiteral("c"), CellKind(kind), 2}, value);
    QCOMPARE(int(cell.type), type);
    // Only the field matching the type is compared; an Empty cell is checked by its type alone.
    if (cell.type == SheetCell::Type::Number) QCOMPARE(cell.number, expected.toDouble());
    if (cell.type == SheetCell::Type::Text) QCOMPARE(cell.text, expected.toString());
}

void TestSpreadsheet::widthsFollowTheContents()
{
    SheetTable t;
    // Short captions, so that the widths are driven by the row contents.
    t.addColumn(QStringLiteral("ก"));
    t.addColumn(QStringLiteral("ชื่อ"));
    t.addColumn(QStringLiteral("บันทึก"));
    t.addColumn(QStringLiteral("เงิน"), CellKind::Money);
    // Marks above and below take no width: ที่นี่ is four letters wide.
    t.rows << QVariantList{QStringLiteral("ที่นี่"), QStringLiteral("ทดสอบชื่อที่ยาวกว่าหัวคอลัมน์มาก"),
                           QString(QStringLiteral("ยาว")).repeated(200), 123456789.25};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("w.xlsx"));
    QCOMPARE(WhyRefused(WriteSpreadsheet(path, t)), QString());
    const XlsxSheet sheet = ReadXlsx(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    // One width for each of the four columns.
    QCOMPARE(sheet.widths.size(), 4);
    QVERIFY2(sheet.widths.value(1) < sheet.widths.value(2), "a short column is narrower than a long one");
    // The long name is far wider than its caption and must get at least 25.
    QVERIFY2(sheet.widths.value(2) >= 25, "a long name is not cut short");
    // The 600-letter text is capped at 61.
    QVERIFY2(sheet.widths.value(3) <= 61, "a very long text does not make a column wider than a screen");
    // "123,456,789.25" is 14 characters.
    QVERIFY2(sheet.widths.value(4) >= 14, "an amount is as wide as it is shown");
}

void TestSpreadsheet::sheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A leading space is trimmed.
    QTest::newRow("thai") << QStringLiteral(" รายการนัด") << QStringLiteral("รายการนัด");
    QTest::newRow("characters a sheet name cannot hold")
        << QStringLiteral("ยา/เวชภัณฑ์ [ใช้]: *?") << QStringLiteral("ยา เวชภัณฑ์ ใช้");
    QTest::newRow("cut to 31 characters") << QStringLiteral("การตรวจ - รักษา แยกตามกลุ่มโรค ทั้งหมด")
                                          << QStringLiteral("การตรวจ - รักษา แยกตามกลุ่มโรค ท").left(31).trimmed();
    QTest::newRow("none") << QString() << QStringLiteral("Sheet1");
    // Apostrophes alone give no usable name, so the default is used, as for none.
    QTest::newRow("only apostrophes") << QStringLiteral("''") << QStringLiteral("Sheet1");
}

void TestSpreadsheet::sheetNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    SheetTable t;
    t.name = name;
    // One column, the least a table needs; a table without columns is refused.
    t.addColumn(QStringLiteral("a"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("n.xlsx"));
    QCOMPARE(WhyRefused(WriteSpreadsheet(path, t)), QString());
    const XlsxSheet sheet = ReadXlsx(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.name, expected);
}

void TestSpreadsheet::replacesWholeAndLeavesNoTemporaryFile()
{
    QTemporaryDir dir;
    // The target sits in a subfolder and has a Thai file name.
    const QString path = dir.filePath(QStringLiteral("CSV/รายงานการตรวจรักษา.xlsx"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("CSV"))));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A much larger earlier file, so that a write that only overwrote its start would leave
        // old bytes behind and fail to read back.
        old.write(QByteArray(300000, 'x'));
    }
    QCOMPARE(WhyRefused(WriteSpreadsheet(path, sampleTable())), QString());
    const XlsxSheet sheet = ReadXlsx(path);
    QVERIFY2(sheet.ok(), qPrintable(sheet.error));
    QCOMPARE(sheet.cell("A2").value, QStringLiteral("00123"));
    // The folder must hold only the target: no temporary or backup file stays.
    QCOMPARE(leftovers(dir.filePath(QStringLiteral("CSV"))), QStringList{QStringLiteral("รายงานการตรวจรักษา.xlsx")});

    // A folder that is not there is made.
    const QString fresh = dir.filePath(QStringLiteral("new/folder/a.xlsx"));
    QCOMPARE(WhyRefused(WriteSpreadsheet(fresh, sampleTable())), QString());
    QVERIFY(ReadXlsx(fresh).ok());
}

void TestSpreadsheet::refusedWritesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("earlier"); // the file that stands there first; empty: none
    QTest::addColumn<bool>("noColumns");
    // The earlier file begins with the SQLite header; its explicit length keeps the bytes after
    // the embedded NUL.
    QTest::newRow("over a database file") << QStringLiteral("clinic.xlsx") << QByteArray("SQLite format 3\0 and more", 26) << false;
    // blocker is a plain file made by the test, so the folder the target needs cannot be made.
    QTest::newRow("a folder taken by a file") << QStringLiteral("blocker/a.xlsx") << QByteArray() << false;
    // An empty SheetTable is refused, even where a file already stands.
    QTest::newRow("a table without columns") << QStringLiteral("empty.xlsx") << QByteArray("earlier") << true;
}

void TestSpreadsheet::refusedWritesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, earlier);
    QFETCH(bool, noColumns);
    QTemporaryDir dir;
    // Made for every row; only the folder case writes beneath it.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = dir.filePath(name);
    if (!earlier.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(earlier);
    }
    // The listing before the write, blocker and any earlier file included; nothing may be added or
    // removed.
    const QStringList before = leftovers(dir.path());

    // AttemptStatus tests false for a refused write.
    const AttemptStatus written = WriteSpreadsheet(path, noColumns ? SheetTable{} : sampleTable());
    QVERIFY(!written);
    // The message must name the target file or, for the blocked folder, the file in the way.
    QVERIFY2(Told(written).contains(QFileInfo(path).fileName()) || Told(written).contains(QStringLiteral("blocker")),
             qPrintable(Told(written)));

    QCOMPARE(leftovers(dir.path()), before);
    if (!earlier.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier file's bytes must be unchanged.
        QCOMPARE(f.readAll(), earlier);
    }
}

void TestSpreadsheet::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("isSheet");
    // Any other suffix is replaced by .xlsx.
    QTest::newRow("csv") << QStringLiteral("/data/Report_Use.csv") << QStringLiteral("/data/Report_Use.xlsx") << false;
    QTest::newRow("txt") << QStringLiteral("/data/Appointment.txt") << QStringLiteral("/data/Appointment.xlsx") << false;
    QTest::newRow("thai name in a folder") << QStringLiteral("/d/CSV/รายงานการตรวจรักษา.csv")
                                           << QStringLiteral("/d/CSV/รายงานการตรวจรักษา.xlsx") << false;
    // A path with no suffix gets .xlsx appended.
    QTest::newRow("no suffix") << QStringLiteral("/data/list") << QStringLiteral("/data/list.xlsx") << false;
    // The suffix is recognised whatever its case and written back in lower case.
    QTest::newRow("already a sheet, any case") << QStringLiteral("/data/a.XLSX") << QStringLiteral("/data/a.xlsx") << true;
}

void TestSpreadsheet::paths()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(bool, isSheet);
    QCOMPARE(SpreadsheetPathFor(path), expected);
    QCOMPARE(IsSpreadsheetPath(path), isSheet);
    // Whatever path goes in, the path made from it is recognised as a spreadsheet.
    QVERIFY(IsSpreadsheetPath(SpreadsheetPathFor(path)));
}

QTEST_MAIN(TestSpreadsheet)
#include "test_spreadsheet.moc"
