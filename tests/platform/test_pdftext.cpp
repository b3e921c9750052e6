// Every printout, printed headless to PDF over a demo clinic, reads back
// with its Thai texts exactly as printed: no tone mark, vowel or sara am
// turned into a private-use glyph code or lost.

#include "app/printables.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/connection.h"
#include "demogen/demodata.h"
#include "platform/print/printcommand.h"
#include "support/printdriver.h"
#include "support/refusal.h"
#include "support/sql.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The patient whose visit prints the receipts, certificates and labels.
const QString ToneMarkName = QStringLiteral("นางน้ำผึ้ง ศรีสุข");
// The purpose of that visit's next appointment.
const QString AppointmentPurpose = QStringLiteral("ตรวจซ้ำ");

// Removes every whitespace character, newlines included, so a text compares equal however
// pdftotext or a word wrap split it into lines and blanks.
QString withoutBlanks(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (!c.isSpace()) out += c;
    return out;
}

// True when any character lies in U+0E01..U+0E5B, the Thai block; only such text items are held to
// reading back, the rest are just collected for the musts.
bool hasThai(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0E01 && c.unicode() <= 0x0E5B; });
}

// The private-use characters of a text, as "U+F70B" words.
QStringList privateUse(const QString& text)
{
    // U+E000..U+F8FF is the Basic Multilingual Plane's private use area; arg pads the code to four
    // hex digits and toUpper turns "U+f70b" into "U+F70B".
    QStringList found;
    for (const QChar c : text)
        if (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) found << QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    // A code drawn many times is reported once, keeping the failure message short.
    found.removeDuplicates();
    return found;
}

// The text of a PDF in the order it was drawn (pdftotext -raw): the lines
// of one text item follow each other.
QString drawnText(const QString& file)
{
    QProcess p;
    // The "-" output argument sends the text to standard output, which is read back below; the PDF
    // file is the second argument.
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), {QStringLiteral("-raw"), file, QStringLiteral("-")});
    // On a timeout, or when the process never started, the text is empty, which the caller fails
    // as "pdftotext reads nothing".
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The printouts: a row for each registered document (several for the
// layouts of one), its options ("{visit}" and the like name the keys the
// test finds in the data), and texts that must print and read back.
struct PrintRow {
    // The row's name in the test output; each tag must be unique for QTest::newRow.
    const char* tag;
    // The first word is the registered document's name, matched against PrintableDocument::name;
    // the rest are its options, placeholders still in braces until keyed() replaces them.
    QStringList args;
    // Texts that must be in both the page model and the PDF's text; an empty list checks only the
    // Thai items.
    QStringList musts;
};

QList<PrintRow> printRows()
{
    // Buddhist-era dates, as the data is generated: 2569 is the year of the demo's today, 2026.
    const QStringList week = {"--from", "01/03/2569", "--to", "10/03/2569"};
    // A wider range than a week, February to April, shared by the three bill printouts.
    const QStringList bills = {"--from", "01/02/2569", "--to", "30/04/2569", "--type", "1", "--status", "0"};
    const QString name = ToneMarkName;
    // Row order only sets the order of the data rows; everyDocumentHasARow needs one row whose
    // first argument names each registered document.
    return {
        {"audit-trail", {"audit-trail", "--from", "01/03/2569", "--to", "31/03/2569", "--customer", "{customer}"},
         {name, "แก้ไข", "ทะเบียนลูกค้า - คนไข้"}},
        {"address-labels", {"address-labels", "--mode", "code", "--from", "{customer}", "--to", "{customer}"}, {name}},
        {"appointments", QStringList{"appointments"} + week, {name, AppointmentPurpose}},
        {"barcode-labels", {"barcode-labels", "--item", "{item}", "--sheet", "A9", "--symbology", "code128", "--names"}, {}},
        {"bill", QStringList{"bill"} + bills, {}},
        {"bill-receipt", QStringList{"bill-receipt"} + bills, {}},
        {"bill-report", QStringList{"bill-report"} + bills, {}},
        {"by-disease", QStringList{"by-disease"} + week, {}},
        {"by-disease-group", QStringList{"by-disease-group"} + week, {}},
        {"certificate 1", {"certificate", "--visit", "{visit}", "--form", "1"}, {name}},
        {"certificate 2", {"certificate", "--visit", "{visit}", "--form", "2"}, {name}},
        {"dashboard", {"dashboard", "--date", "10/03/2569"}, {"ภาพรวมของคลินิก", "ณ วันที่ 10/03/2569"}},
        {"customer-list", {"customer-list", "--mode", "code", "--from", "{customer}", "--to", "{customer}"}, {name}},
        {"doctors-work", QStringList{"doctors-work"} + week, {}},
        {"drug-labels", {"drug-labels", "--visit", "{visit}", "--positions", "1,12", "--items", "{items}"}, {name}},
        {"drug-use", QStringList{"drug-use"} + week, {}},
        {"drug-use summary", QStringList{"drug-use", "--layout", "summary2"} + week, {}},
        {"drug-use-history", {"drug-use-history", "--item", "{item}", "--from", "01/03/2569", "--to", "10/03/2569"}, {}},
        {"envelope customer", {"envelope", "--customer", "{customer}"}, {name}},
        {"envelope supplier", {"envelope", "--supplier", "{supplier}"}, {}},
        {"envelope doctor", {"envelope", "--doctor", "{doctor}"}, {}},
        {"fees-by-code", QStringList{"fees-by-code"} + week, {}},
        {"fees-by-group", QStringList{"fees-by-group", "--group", "{group}"} + week, {}},
        {"history", {"history", "--name", "น้ำผึ้ง"}, {name}},
        {"income", QStringList{"income"} + week, {}},
        {"item-list", {"item-list", "--option", "6"}, {}},
        {"lab", {"lab", "--visit", "{visit}"}, {name, "ควรตรวจซ้ำ"}},
        {"medical-record", {"medical-record", "--customer", "{customer}"}, {name}},
        {"member-card 0", {"member-card", "--customer", "{customer}", "--type", "0"}, {name}},
        {"member-card 1", {"member-card", "--customer", "{customer}", "--type", "1"}, {name}},
        {"member-card 2", {"member-card", "--customer", "{customer}", "--type", "2"}, {name}},
        {"member-card 3", {"member-card", "--customer", "{customer}", "--type", "3"}, {name}},
        {"product-set", {"product-set", "--set", "{set}"}, {}},
        {"purchase-tax", {"purchase-tax", "--month", "03", "--year", "2569"}, {}},
        {"purchases", QStringList{"purchases"} + week, {}},
        {"receipt 0", {"receipt", "--visit", "{visit}", "--layout", "0"}, {name, AppointmentPurpose}},
        {"receipt 1", {"receipt", "--visit", "{visit}", "--layout", "1"}, {name}},
        {"receipt 2", {"receipt", "--visit", "{visit}", "--layout", "2"}, {name}},
        {"receipt 3", {"receipt", "--visit", "{visit}", "--layout", "3"}, {name}},
        {"receipt 4", {"receipt", "--visit", "{visit}", "--layout", "4"}, {name}},
        {"receipt 5", {"receipt", "--visit", "{visit}", "--layout", "5"}, {name}},
        {"receipt of 900 baht", {"receipt", "--visit", "{nine-hundred}", "--layout", "0"}, {"<เก้าร้อยบาทถ้วน>"}},
        {"reorder", {"reorder"}, {}},
        {"sales", QStringList{"sales"} + week, {}},
        {"sales-tax", {"sales-tax", "--month", "03", "--year", "2569"}, {}},
        {"stock-card", {"stock-card", "--item", "{item}", "--from", "01/03/2569", "--to", "10/03/2569"}, {}},
        {"supplier-bill-report 3", {"supplier-bill-report", "--month", "03", "--year", "2569", "--type", "3"}, {}},
        {"supplier-bill-report 4", {"supplier-bill-report", "--month", "03", "--year", "2569", "--type", "4"}, {}},
        {"trade sale", {"trade", "--document", "{sale}", "--command", "1"}, {}},
        {"trade sale receipt", {"trade", "--document", "{sale}", "--command", "2"}, {}},
        {"trade received", {"trade", "--document", "{received}", "--command", "1"}, {}},
        {"trade quotation", {"trade", "--document", "{quotation}", "--command", "1"}, {}},
        {"treatments", QStringList{"treatments"} + week, {}},
        {"treatments 2", QStringList{"treatments", "--report", "2"} + week, {}},
        {"treatments-detail", QStringList{"treatments-detail"} + week, {}},
    };
}

} // namespace

// Builds one demo clinic in a temporary folder, plants the Thai texts that the rows expect, then
// for each row prints the document to PDF and compares pdftotext's reading with the texts of the
// in-process page model.
class TestPdfText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyDocumentHasARow();
    void thaiReadsBackExactly_data();
    void thaiReadsBackExactly();

private:
    // Takes the argument by value and returns it with every placeholder of keys_ replaced.
    QString keyed(QString arg) const;
    // Opens its own connection on each call, so it sees the updates made in initTestCase; an empty
    // result is later treated as a missing key.
    QString sql(const QString& statement) const;

    // Holds the data folder, app_path.txt and printout.pdf; everything goes when the test object
    // is destroyed.
    QTemporaryDir dir_;
    // Filled once by initTestCase; every value must be non-empty or the setup fails.
    QMap<QString, QString> keys_; // "{visit}" -> a visit number, ...
};

QString TestPdfText::sql(const QString& statement) const
{
    const Connection c(shared().DatabaseFile);
    return scalar(c, statement).toString();
}

QString TestPdfText::keyed(QString arg) const
{
    // "{item}" does not match inside "{items}", as its closing brace must follow the "m", so the
    // two keys never clash whatever the order of replacement.
    for (auto k = keys_.cbegin(); k != keys_.cend(); ++k) arg.replace(k.key(), k.value());
    return arg;
}

void TestPdfText::initTestCase()
{
    // Skips the whole test case, not one row, since no row can be read back without the tool.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // A small clinic of February and March 2569, the same every run.
    DemoOptions o;
    // Fixed options give the same clinic every run; 31/03/2026 is 31/03/2569, so the months
    // generated are February and March 2569, the ones the row dates ask for.
    o.today = QDate(2026, 3, 31);
    o.months = 2;
    o.visitsPerDay = 6;
    o.patients = 60;
    o.items = 40;
    o.productSets = 3;
    // The trailing slash is written as is into app_path.txt.
    const QString folder = dir_.filePath(QStringLiteral("data")) + QLatin1Char('/');
    QString error;
    QVERIFY2(GenerateDemoData(folder, o, &error), qPrintable(error));
    // LoadStartup reads app_path.txt from the temporary folder to find the data folder.
    QFile appPath(dir_.filePath(QStringLiteral("app_path.txt")));
    QVERIFY(appPath.open(QIODevice::WriteOnly));
    appPath.write(folder.toUtf8());
    appPath.close();
    // An empty refusal means the startup accepted the data; anything else is shown as the failure.
    QCOMPARE(WhyRefused(LoadStartup(dir_.path())), QString());
    // Must come before any printableDocuments() call, both here and in everyDocumentHasARow.
    RegisterPrintableDocuments();

    // A visit of March with two stock items dispensed is the patient with
    // the tone marks, and books the appointment.
    const QString visit = sql(QStringLiteral("select s.SERV_NO from service s where s.SERV_DATE like '%/03/2569' and"
                                             " (select count(*) from service1 l join product p on p.PRO_NO = l.SPR_NO"
                                             "  where l.SERV_NO = s.SERV_NO and p.CUT_STOCK = 1) >= 2"
                                             " order by s.SERV_NO limit 1"));
    // The query already required at least two stock items, which {items} and the drug-labels row
    // rely on.
    QVERIFY2(!visit.isEmpty(), "no visit of March with two items");
    const QString customer = sql(QStringLiteral("select CUST_NO from service where SERV_NO = '%1'").arg(visit));
    const Connection c(shared().DatabaseFile);
    // The name is copied into each table that holds a CUST_NAME of its own, so receipts, sales,
    // orders and quotations print the tone-mark name too.
    for (const char* table : {"customer", "service", "invoice", "order0", "quotation"})
        QVERIFY2(execSql(c, QStringLiteral("update %1 set CUST_NAME = :n where CUST_NO = :c").arg(QLatin1String(table)),
                         {{"n", ToneMarkName}, {"c", customer}}, &error),
                 qPrintable(error));
    // 10/03/2569 falls inside the week of the rows, so the appointments row lists this booking and
    // its purpose.
    QVERIFY2(execSql(c, QStringLiteral("update service set APP_DATE = '10/03/2569', APP_TIME = '10:30', APP_FOR = :f"
                                       " where SERV_NO = :v"),
                     {{"f", AppointmentPurpose}, {"v", visit}}, &error),
             qPrintable(error));
    // The trail holds the change of the patient's name.
    QVERIFY2(execSql(c, QStringLiteral("insert into audit_trail (AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER,"
                                       " OLD_VALUES, NEW_VALUES) values ('2026-03-05 09:00:00', 'admin', 'desk', 'update',"
                                       " 'customer', :c, :c, '{\"CUST_TEL\":\"081\"}', :n)"),
                     {{"c", customer}, {"n", QStringLiteral("{\"CUST_TEL\":\"%1\"}").arg(ToneMarkName)}}, &error),
             qPrintable(error));
    // Its laboratory result asks for another test.
    QVERIFY2(execSql(c, QStringLiteral("delete from lap where SERV_NO = :v"), {{"v", visit}}, &error), qPrintable(error));
    // The earlier delete leaves this as the visit's only result; the newline in LAP_REM makes a
    // multi-line text item, checked with its blanks removed, and it holds the lab row's must
    // "ควรตรวจซ้ำ".
    QVERIFY2(execSql(c, QStringLiteral("insert into lap (SERV_NO, LAP_NO, LAP_DATE, LAP_FOR, LAP_REM) values (:v,"
                                       " '69-009999', '05/03/2569', 'ตรวจระดับน้ำตาลในเลือด (FBS)', :r)"),
                     {{"v", visit}, {"r", QStringLiteral("FBS 142 mg/dL\nสูงกว่าเกณฑ์ ควรตรวจซ้ำและควบคุมอาหาร")}}, &error),
             qPrintable(error));
    // Another visit of one line of 900 baht prints "<เก้าร้อยบาทถ้วน>".
    const QString nineHundred =
        sql(QStringLiteral("select SERV_NO from service where SERV_DATE like '%/03/2569' order by SERV_NO desc limit 1"));
    // Keeps only the line with the smallest AUTO, so the visit has one line.
    QVERIFY2(execSql(c, QStringLiteral("delete from service1 where SERV_NO = :v and AUTO <> (select min(AUTO) from"
                                       " service1 where SERV_NO = :v)"),
                     {{"v", nineHundred}}, &error),
             qPrintable(error));
    // That line becomes exactly 900 with no discount or tax.
    QVERIFY2(execSql(c, QStringLiteral("update service1 set QTY = 1, P_PERU = 900, DISC = 0, SUM = 900, TAX = 0,"
                                       " TOTAL = 900 where SERV_NO = :v"),
                     {{"v", nineHundred}}, &error),
             qPrintable(error));
    // The visit's totals match the single line, so the receipt's total in words is for 900 baht.
    QVERIFY2(execSql(c, QStringLiteral("update service set DISCOUNT = 0, SDISC = 0, TAX = 0, STAX = 0, SUM = 900,"
                                       " TOTAL = 900 where SERV_NO = :v"),
                     {{"v", nineHundred}}, &error),
             qPrintable(error));

    // A tax-invoice sale and goods received with a tax invoice in March, the
    // latter on a supplier's bill of March: the tax ledgers and the
    // suppliers' tax-invoice bills have a line to print.
    const QString supplier = sql(QStringLiteral("select min(CUST_NO) from supply"));
    // The sale sits on 15/03/2569, inside March, for the sales-tax ledger and for the trade-sale
    // rows through {sale} when it has the lowest number.
    QVERIFY2(execSql(c, QStringLiteral("insert into invoice (INV_NO, INV_DATE, CUST_NO, CUST_NAME, TOTAL, TAX) values"
                                       " ('DN012000901', '15/03/2569', :c, :n, 1000, 70)"),
                     {{"c", customer}, {"n", ToneMarkName}}, &error),
             qPrintable(error));
    // The received goods total 2000 plus 140 of tax, 2140 in all; the supplier's bill number is
    // "69034" followed by the supplier's code.
    QVERIFY2(execSql(c, QStringLiteral("insert into order0 (INV_NO, INV_DATE, P_BILL, CUST_NO, CUST_NAME, TOTAL, TAX, SUM_TOTAL)"
                                       " values ('RC014000901', '15/03/2569', :b, :s, (select CUST_NAME from supply"
                                       " where CUST_NO = :s), 2000, 140, 2140)"),
                     {{"b", QStringLiteral("69034") + supplier}, {"s", supplier}}, &error),
             qPrintable(error));

    // Placeholders used by printRows; "0_/03/2569" matches only the days 01 to 09 of March, inside
    // the week of the rows.
    keys_ = {
        {"{visit}", visit},
        {"{group}", sql(QStringLiteral("select min(l.\"group\") from service1 l join service s on s.SERV_NO = l.SERV_NO"
                                       " where s.SERV_DATE like '0_/03/2569'"))},
        {"{customer}", customer},
        {"{items}", sql(QStringLiteral("select group_concat(SPR_NO) from (select l.SPR_NO from service1 l join product p"
                                       " on p.PRO_NO = l.SPR_NO where l.SERV_NO = '%1' and p.CUT_STOCK = 1"
                                       " order by l.AUTO limit 2)")
                            .arg(visit))},
        {"{nine-hundred}", nineHundred},
        // The stock item dispensed most.
        {"{item}", sql(QStringLiteral("select SPR_NO from service1 l join product p on p.PRO_NO = l.SPR_NO"
                                      " where p.CUT_STOCK = 1 group by SPR_NO order by count(*) desc limit 1"))},
        {"{set}", sql(QStringLiteral("select min(SUIT_NO) from suit"))},
        {"{supplier}", sql(QStringLiteral("select min(CUST_NO) from supply"))},
        {"{doctor}", sql(QStringLiteral("select min(MAK_NO) from maker"))},
        {"{sale}", sql(QStringLiteral("select min(INV_NO) from invoice"))},
        {"{received}", sql(QStringLiteral("select min(INV_NO) from order0"))},
        {"{quotation}", sql(QStringLiteral("select min(INV_NO) from quotation"))},
    };
    // Fails on the first empty value, naming its placeholder.
    for (auto k = keys_.cbegin(); k != keys_.cend(); ++k) QVERIFY2(!k.value().isEmpty(), qPrintable(k.key()));
}

void TestPdfText::thaiReadsBackExactly_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("musts"); // texts the page model and the PDF both hold
    // One data row per PrintRow, the tag naming it in the output.
    for (const PrintRow& r : printRows()) QTest::newRow(r.tag) << r.args << r.musts;
}

// A printout added to the program needs its row above.
void TestPdfText::everyDocumentHasARow()
{
    // Collects the first argument of each row, the document it prints.
    QStringList printed;
    for (const PrintRow& r : printRows()) printed << r.args.first();
    // Fails on the first registered document that no row prints.
    for (const PrintableDocument& d : printableDocuments())
        QVERIFY2(printed.contains(d.name), qPrintable(QStringLiteral("no row prints \"%1\"").arg(d.name)));
}

void TestPdfText::thaiReadsBackExactly()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, musts);
    // Replaces the placeholders before both the in-process build and the printing command get the
    // arguments.
    for (QString& a : args) a = keyed(a);

    PrintableDocument printable;
    // The last document of that name wins; with none found the default one has no build and the
    // check below fails with the name.
    for (const PrintableDocument& d : printableDocuments())
        if (d.name == args.first()) printable = d;
    QVERIFY2(printable.build, qPrintable(args.first()));
    PrintOptions options;
    QString message;
    QTextStream err(&message);
    // Reads the options as the command line would, with the document's own flags; a refusal is
    // written into message.
    QVERIFY2(ReadCommandOptions(args.mid(1), &options, err, printable.flags), qPrintable(message));
    // The page model built here gives the texts that were drawn, to be looked for in the PDF.
    const Attempt<PageDocument> document = printable.build(options);
    QVERIFY2(document, qPrintable(Told(document)));

    const QString file = dir_.filePath(QStringLiteral("printout.pdf"));
    // Prints through the command path into the same file each row, overwriting the last one.
    const CommandRun run = runPrint(args + QStringList{QStringLiteral("--pdf"), file});
    QVERIFY2(run.code == 0, qPrintable(run.err));
    const QString text = drawnText(file);
    QVERIFY2(!text.trimmed().isEmpty(), "pdftotext reads nothing");
    // A private-use code means a glyph was drawn with no Unicode mapping, so pdftotext could not
    // recover the character.
    QVERIFY2(privateUse(text).isEmpty(), qPrintable(privateUse(text).join(QLatin1Char(' ')) + QStringLiteral(" in ") + text));

    // A text drawn on one line reads back as it is, blanks aside (pdftotext
    // gives one for a run of them); a wrapped one without the blanks, as a
    // Thai line breaks between words without one.
    const QString lines = text.simplified();
    const QString read = withoutBlanks(text);
    int thai = 0;
    QStringList printed;
    for (const DocumentPage& page : document->pages) {
        for (const PageItem& item : page.items) {
            if (item.kind != PageItem::Kind::Text) continue;
            // Every text item, Thai or not, is collected here for the musts below.
            printed << withoutBlanks(item.text);
            if (!hasThai(item.text)) continue;
            ++thai;
            // A text that may wrap or holds a newline is compared without blanks, since pdftotext
            // breaks it into lines where it wrapped.
            const bool oneLine = !item.wordWrap && !item.text.contains(QLatin1Char('\n'));
            QVERIFY2(oneLine ? lines.contains(item.text.simplified()) : read.contains(withoutBlanks(item.text)),
                     qPrintable(QStringLiteral("page %1: \"%2\" is not in:\n%3").arg(page.number).arg(item.text, text)));
        }
    }
    // A printout with no Thai item would check nothing here, so it fails.
    QVERIFY2(thai > 0, "the printout has no Thai text");
    // Each must is compared without blanks on both sides, so "ณ วันที่ 10/03/2569" is looked for
    // as "ณวันที่10/03/2569", first in the page model, then in the PDF's text.
    for (const QString& must : std::as_const(musts)) {
        const QString m = withoutBlanks(must);
        QVERIFY2(std::any_of(printed.cbegin(), printed.cend(), [&](const QString& t) { return t.contains(m); }),
                 qPrintable(must + QStringLiteral(" is not printed")));
        QVERIFY2(read.contains(m), qPrintable(must + QStringLiteral(" does not read back")));
    }
}

QTEST_MAIN(TestPdfText)
#include "test_pdftext.moc"
