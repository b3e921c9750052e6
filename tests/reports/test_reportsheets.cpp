// The spreadsheet (.xlsx) exports of the report screens and of "velinka
// export": the rows the grid and the text export show, under one header
// row, numbers as numbers, dates as Buddhist-era text, Thai and a text
// with commas and quotes in one cell; the text exports stay as they were.

#include "platform/print/exportcommand.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "reports/itemsearch.h"
#include "reports/movement.h"
#include "reports/stockreports.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"
#include "support/xlsxreader.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString March1 = QStringLiteral("01/03/2549");
const QString March31 = QStringLiteral("31/03/2549");
const QString Company = QStringLiteral("สมชาย \"ใจดี\", จำกัด");
const QString Syrup = QStringLiteral("ยาแก้ไอ \"สูตร 2\", ขวดใหญ่");

// March 2549: a visit of a customer whose name holds quotes and a comma,
// with an appointment whose purpose holds a comma and two lines, one of
// them a syrup named with quotes and a comma; a second visit with one
// line; a visit in April. An item whose code is digits with a leading zero.
void seed(DataFolderFixture& f)
{
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NO, MAKER_NAME, TOTAL, PROCESS,"
                   " SICKNESS, APP_DATE, APP_TIME, APP_FOR, DISCOUNT) values"
                   " ('SV011000001', '05/03/2549', 'C001', 'สมชาย \"ใจดี\", จำกัด', 'D01', 'นพ.ก้อง', 2450.9, 1, 'ไข้หวัด',"
                   "  '20/03/2549', '14:00', 'ล้างแผล, ตัดไหม', 0),"
                   " ('SV011000002', '06/03/2549', 'C002', 'สมหญิง ใจงาม', 'D02', 'พญ.แก้ว', 15, 0, 'ปวดหัว',"
                   "  '  /  /    ', '', '', 0),"
                   " ('SV011000003', '01/04/2549', 'C002', 'สมหญิง ใจงาม', 'D02', 'พญ.แก้ว', 77, 1, 'ปวดหัว',"
                   "  '', '', '', 0)");
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL) values"
                   " ('SV011000001', '0203', 'ยาแก้ไอ \"สูตร 2\", ขวดใหญ่', 2, 'ขวด', 1250.5, 10, 2501, 0, 0, 2250.9),"
                   " ('SV011000001', '0101', 'ค่าตรวจ', 1, 'ครั้ง', 200, 0, 200, 0, 0, 200),"
                   " ('SV011000002', '00201', 'พาราเซตามอล', 10, 'เม็ด', 1.5, 0, 15, 0, 0, 15),"
                   " ('SV011000003', '0101', 'ค่าตรวจ', 1, 'ครั้ง', 77, 0, 77, 0, 0, 77)");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_TOTAL, PRO_UNIT, PRO_GROUP, PRO_BPRICE, PRO_SPRICE) values"
                   " ('00123', 'ยาแก้ไอ \"สูตร 2\", ขวดใหญ่', 7, 'ขวด', 'DR', 1234.5, 2000),"
                   " ('A1', 'พาราเซตามอล', 10, 'เม็ด', 'DR', null, 2)");
}

void setPeriod(const QWidget& screen, const QString& from, const QString& to)
{
    child<DateTextEdit>(screen, "edFromDate")->setDateText(from);
    child<DateTextEdit>(screen, "edToDate")->setDateText(to);
}

QString ref(int column, int row) { return QString(QChar(u'A' + column)) + QString::number(row); }

XlsxSheet readSheet(const QString& path)
{
    XlsxSheet sheet = ReadXlsx(path);
    if (!sheet.ok()) qWarning("%s: %s", qPrintable(path), qPrintable(sheet.error));
    return sheet;
}

// The values of a line of a text export whose values are each in double
// quotes with a double quote inside doubled.
QStringList quotedValues(const QString& line)
{
    QStringList values;
    QString value;
    bool inside = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inside && c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
            value += u'"';
            ++i;
        } else if (c == u'"') {
            inside = !inside;
        } else if (c == u',' && !inside) {
            values << value;
            value.clear();
        } else if (inside) {
            value += c;
        }
    }
    values << value;
    return values;
}

// A cell and a value shown elsewhere (the grid, the text export) agree: the
// same text, or the same number however the other shows it ("1,250.50").
bool agree(const XlsxCell& cell, const QString& shown)
{
    if (cell.type == XlsxCell::Type::Number) {
        QString plain = shown;
        plain.remove(u',');
        bool ok = false;
        const double value = plain.toDouble(&ok);
        return ok && qAbs(value - cell.value.toDouble()) < 0.005;
    }
    return cell.value == shown.trimmed();
}

} // namespace

class TestReportSheets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void treatmentDetailShowsTheGrid();
    void movementAgreesWithItsTextExport();
    void itemListKeepsCodesAndTypesPrices();
    void appointmentsWantARun();
    void headless_data();
    void headless();
    void headlessRefusals();
};

void TestReportSheets::treatmentDetailShowsTheGrid()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    TreatmentDetailScreen screen;
    screen.show();
    QCOMPARE(pushButton(screen, "btnExportXlsx")->text(), QStringLiteral("Excel (.xlsx)"));
    QVERIFY(!pushButton(screen, "btnExportXlsx")->isEnabled());
    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    QVERIFY(pushButton(screen, "btnExportXlsx")->isEnabled());

    click(screen, "btnExportXlsx");
    const QString file = TreatmentSheetFile();
    QCOMPARE(file, f.folder() + QStringLiteral("CSV/รายงานการตรวจรักษา.xlsx"));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("สร้างแฟ้ม Excel ") + file + QStringLiteral(" เรียบร้อยแล้ว...")});
    const XlsxSheet sheet = readSheet(file);
    QVERIFY(sheet.ok());

    // The grid, cell for cell: its headings in the header row, its rows under it.
    const QAbstractItemModel* grid = child<QTableView>(screen, "grdReport")->model();
    QCOMPARE(grid->rowCount(), 3);
    for (int c = 0; c < grid->columnCount(); ++c) {
        QCOMPARE(sheet.cell(ref(c, 1)).value, grid->headerData(c, Qt::Horizontal).toString().trimmed());
        QVERIFY(sheet.cell(ref(c, 1)).bold);
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QString shown = grid->index(r, c).data().toString();
            if (shown.trimmed().isEmpty()) {
                QVERIFY2(!sheet.has(ref(c, r + 2)), qPrintable(ref(c, r + 2)));
                continue;
            }
            QVERIFY2(agree(sheet.cell(ref(c, r + 2)), shown), qPrintable(ref(c, r + 2) + u' ' + shown));
        }
    }
    QVERIFY(!sheet.has(ref(0, 5)));
    QCOMPARE(sheet.frozenRows, 1);

    // The name with quotes and a comma is one cell; the date is Buddhist-era
    // text; amounts are numbers with two decimals and separators.
    QCOMPARE(sheet.cell("D2").value, Company);
    QCOMPARE(sheet.cell("G2").value, Syrup);
    QCOMPARE(sheet.cell("B2").type, XlsxCell::Type::Text);
    QCOMPARE(sheet.cell("B2").value, QStringLiteral("05/03/2549"));
    QCOMPARE(sheet.cell("J2").type, XlsxCell::Type::Number);
    QCOMPARE(sheet.cell("J2").value.toDouble(), 1250.5);
    QCOMPARE(sheet.cell("J2").format, QStringLiteral("#,##0.00"));
    // A code of digits stays text, its leading zero with it.
    QCOMPARE(sheet.cell("F4").type, XlsxCell::Type::Text);
    QCOMPARE(sheet.cell("F4").value, QStringLiteral("00201"));

    // The text export is still there, and as it was.
    messages.clear();
    click(screen, "btnExport");
    QVERIFY(readCp874(TreatmentExportFile()).startsWith(QStringLiteral("'SERV_NO','SERV_DATE',")));
}

void TestReportSheets::movementAgreesWithItsTextExport()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    DrugUseReportScreen screen;
    screen.show();
    QVERIFY(!pushButton(screen, "btnExportXlsx")->isEnabled());
    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    click(screen, "btnExport");
    click(screen, "btnExportXlsx");
    QCOMPARE(messages.texts().last(),
             QStringLiteral("สร้างแฟ้ม Excel ") + f.folder() + QStringLiteral("Report_Use.xlsx เรียบร้อยแล้ว..."));

    const XlsxSheet sheet = readSheet(MovementSheetFile(MovementKind::DrugUse));
    QVERIFY(sheet.ok());
    // The text export: banner, title, an empty line, its heading, then the rows.
    const QStringList lines = readCp874(MovementExportFile(MovementKind::DrugUse)).split(QStringLiteral("\r\n"));
    const QStringList headings = lines.at(3).split(u',');
    QCOMPARE(headings.size(), 12);
    for (int c = 0; c < 12; ++c) QCOMPARE(sheet.cell(ref(c, 1)).value, headings.at(c).trimmed());
    const QStringList rows = lines.mid(4, 3);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList values = quotedValues(rows.at(r));
        QCOMPARE(values.size(), 12);
        for (int c = 0; c < 12; ++c) {
            if (values.at(c).isEmpty()) {
                QVERIFY(!sheet.has(ref(c, r + 2)));
                continue;
            }
            QVERIFY2(agree(sheet.cell(ref(c, r + 2)), values.at(c)), qPrintable(ref(c, r + 2) + u' ' + values.at(c)));
        }
    }
    QVERIFY(!sheet.has("A5"));
    // Typed: the date text, the quantity a number, the amounts money.
    QCOMPARE(sheet.cell("B2").value, QStringLiteral("05/03/2549"));
    QCOMPARE(sheet.cell("B2").type, XlsxCell::Type::Text);
    for (const char* number : {"F2", "H2", "J2", "L2"}) QCOMPARE(sheet.cell(number).type, XlsxCell::Type::Number);
    QCOMPARE(sheet.cell("L2").format, QStringLiteral("#,##0.00"));
    QCOMPARE(sheet.cell("E2").value, Syrup);
}

void TestReportSheets::itemListKeepsCodesAndTypesPrices()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    ItemSearchScreen screen;
    screen.show();
    QVERIFY(!pushButton(screen, "btnExportXlsx")->isEnabled());
    lineEdit(&screen, "edSearch")->setText(QString());
    child<QRadioButton>(&screen, "rbOption6")->click();
    QCOMPARE(screen.rowCount(), 2);
    QVERIFY(pushButton(screen, "btnExportXlsx")->isEnabled());
    QVERIFY(screen.exportSheet());
    QCOMPARE(messages.texts().last(),
             QStringLiteral("สร้างแฟ้ม Excel ") + f.folder() + QStringLiteral("Report_Product.xlsx เรียบร้อยแล้ว..."));

    const XlsxSheet sheet = readSheet(ItemListSheetFile());
    QVERIFY(sheet.ok());
    QCOMPARE(sheet.cell("A1").value, QStringLiteral("รหัส"));
    // In name order: พาราเซตามอล, then the syrup.
    QCOMPARE(sheet.cell("A2").value, QStringLiteral("A1"));
    QCOMPARE(sheet.cell("A3").type, XlsxCell::Type::Text);
    QCOMPARE(sheet.cell("A3").value, QStringLiteral("00123"));
    QCOMPARE(sheet.cell("B3").value, Syrup);
    QCOMPARE(sheet.cell("D3").type, XlsxCell::Type::Number);
    QCOMPARE(sheet.cell("D3").value.toDouble(), 1234.5);
    QCOMPARE(sheet.cell("D3").format, QStringLiteral("#,##0.00"));
    QCOMPARE(sheet.cell("F3").type, XlsxCell::Type::Number);
    QCOMPARE(sheet.cell("F3").value.toDouble(), 7.0);
    // A price not given is an empty cell, not 0.
    QVERIFY(!sheet.has("D2"));
    QCOMPARE(sheet.cell("E2").value.toDouble(), 2.0);
    QVERIFY(!sheet.has("A4"));
}

void TestReportSheets::appointmentsWantARun()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    AppointmentReportScreen screen;
    screen.show();
    click(screen, "btnExportXlsx");
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("ไม่มีข้อมูล...")});
    QVERIFY(!QFile::exists(AppointmentSheetFile()));

    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    click(screen, "btnExportXlsx");
    QCOMPARE(AppointmentSheetFile(), f.folder() + QStringLiteral("Appointment.xlsx"));
    const XlsxSheet sheet = readSheet(AppointmentSheetFile());
    QVERIFY(sheet.ok());
    QCOMPARE(sheet.cell("C1").value, QStringLiteral("วันที่นัด"));
    QCOMPARE(sheet.cell("B2").value, Company);
    QCOMPARE(sheet.cell("C2").value, QStringLiteral("20/03/2549"));
    QCOMPARE(sheet.cell("E2").value, QStringLiteral("ล้างแผล, ตัดไหม"));
    QVERIFY(!sheet.has("A3"));
    // The text file for the telephone is not written by it.
    QVERIFY(!QFile::exists(AppointmentExportFile()));
}

void TestReportSheets::headless_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("value");
    const QStringList period{QStringLiteral("--from"), March1, QStringLiteral("--to"), March31};
    QTest::newRow("treatment detail") << QStringList{"treatments-detail"} + period << "D2" << Company;
    QTest::newRow("appointments") << QStringList{"appointments"} + period << "E2" << "ล้างแผล, ตัดไหม";
    QTest::newRow("drug use") << QStringList{"drug-use"} + period << "E2" << Syrup;
    QTest::newRow("product list") << QStringList{"product-list", "--option", "6"} << "A3" << "00123";
}

void TestReportSheets::headless()
{
    QFETCH(QStringList, args);
    QFETCH(QString, cell);
    QFETCH(QString, value);
    DataFolderFixture f;
    seed(f);
    RegisterVisitReportPrintables();
    RegisterStockPrintables();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.XLSX"));
    const CommandRun r = runExport(args + QStringList{"--file", file});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains(file));
    const XlsxSheet sheet = readSheet(file);
    QVERIFY(sheet.ok());
    QCOMPARE(sheet.cell(cell).value, value);
    QCOMPARE(sheet.frozenRows, 1);
    // Only the spreadsheet: no text file where the screen writes one.
    QCOMPARE(QDir(f.folder()).entryList({"*.csv", "*.txt", "CSV"}), QStringList{});
}

void TestReportSheets::headlessRefusals()
{
    DataFolderFixture f;
    seed(f);
    RegisterVisitReportPrintables();
    RegisterStockPrintables();
    QTemporaryDir dir;

    // A period without rows writes nothing.
    const QString empty = dir.filePath(QStringLiteral("empty.xlsx"));
    CommandRun r = runExport({"drug-use", "--from", "01/01/2549", "--to", "31/01/2549", "--file", empty});
    QCOMPARE(r.code, 1);
    QVERIFY(!QFile::exists(empty));

    // The list tells the spreadsheet form.
    r = runExport({"--list"});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains(QStringLiteral("FILE.xlsx")));

    // The print command's --export takes a spreadsheet too.
    const QString sheetFile = dir.filePath(QStringLiteral("p.xlsx"));
    r = runPrint({"treatments-detail", "--from", March1, "--to", March31, "--export", sheetFile, "--pdf",
                  dir.filePath(QStringLiteral("p.pdf"))});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const XlsxSheet sheet = readSheet(sheetFile);
    QVERIFY(sheet.ok());
    QCOMPARE(sheet.cell("A1").value, QStringLiteral("เลขที่"));
    QCOMPARE(sheet.cell("G2").value, Syrup);
}

QTEST_MAIN(TestReportSheets)
#include "test_reportsheets.moc"
