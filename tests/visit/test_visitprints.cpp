// The printed documents of a visit: the receipt in its five layouts, the
// drug-label sheet, and their PDFs (with the certificates') read back.

#include "labels/druglabels.h"
#include "platform/print/fonts.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "support/fakeport.h"
#include "support/fixture.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"
#include "visit/certificate.h"
#include "visit/receipt.h"
#include "visit/visitscreen.h"

#include <QCheckBox>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds receipts, drug-label sheets and certificates from a freshly seeded data folder, then
// checks the resulting PageDocument by element text, element name and rectangle. Each test makes
// its own DataFolderFixture and calls seed() on it, so data changed with FIXTURE_SQL or table
// renames stays in that test. A few tests drive VisitScreen or CertificateScreen instead, and
// collect output through PrintPreviewCapture, ScriptedMessageService and a FakePort. The small
// helpers below read only the first page of a document. named() and rectOf() report a missing
// element as "(none)" or as a null rectangle, so tests can check that something is absent as well
// as what it holds.
const QString Mode1Visit = QStringLiteral("SV011000001");
// Mode 2 visit. seed() gives its one line a 7 % rate, so 200.00 + 14.00 tax = 214.00.
const QString Mode2Visit = QStringLiteral("SV022000001");

// A clinic with a tax ID, a mode-1 visit of 1,000.00 with 100.00 off and an
// appointment, a mode-2 visit with a 7 % item.
void seed(DataFolderFixture& f)
{
    // Fixture settings the receipts read. The office name keeps its outer spaces, which the header
    // test checks do not print. OF_ADD2 and OF_FAX are empty, so the address and contact lines
    // show how empty fields are joined.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = ' คลินิกสุขภาพดี ', OF_ADD1 = '12 ถนนสุขุมวิท', OF_ADD2 = '',"
                   " OF_ADD4 = 'กรุงเทพฯ', OF_ZIP = '10110', OF_TEL = '02-123-4567', OF_FAX = '', OF_EMAIL = 'a@b.th',"
                   " OF_TAXID = '0105551234567'");
    // Baseline print settings: blank paper (BLANK 0), no logo, zero offsets and paper layout 1.
    // Several tests change one of these before building a document.
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01', PREFIX2 = 'SV02', LINE2 = 'ใบเสร็จรับเงิน', BLANK = 0,"
                   " LOGO = 0, PRN_TOP = 0, PRN_LEFT = 0, PAPER1 = 1, COM_PORT = '0'");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ZIP, CUST_TEL, CUST_BIRTH)"
                   " values ('000001', 'สมชาย ใจดี', '5 หมู่ 2 ', '', 'นนทบุรี', '11000', '081-111-2222', '01/01/2530')");
    // Mode 1: its two lines add to SUM 1000. DISCOUNT 100 leaves TOTAL 900, and it has an
    // appointment. Mode 2: SUM 200 plus TAX 7 % gives 214, with empty appointment fields.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, CUST_CRE, DUE_DATE, MAKER_NO, MAKER_NAME,"
                   " DISCOUNT, SDISC, TAX, SUM, TOTAL, REM2, APP_DATE, APP_TIME, APP_FOR) values"
                   " ('SV011000001', '01/03/2549', '000001', 'สมชาย ใจดี', 'สด', '01/03/2549', 'D01', 'นพ. ใจดี',"
                   "  100, 100, 0, 1000, 900, 'ไข้ ไอ', '15/03/2549', '10.30', 'ตรวจสุขภาพ'),"
                   " ('SV022000001', '02/03/2549', '000001', 'สมชาย ใจดี', 'สด', '02/03/2549', 'D01', 'นพ. ใจดี',"
                   "  0, 0, 7, 200, 214, '', '', '', '')");
    // Item codes FEE and P1 are reused. Label tests add a product P1, and the half-letter layout 3
    // prints the codes as its first column.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL) values"
                   " ('SV011000001', 'FEE', 'ค่าตรวจ', 1, 'ครั้ง', 400, 0, 400, 0, 0, 400),"
                   " ('SV011000001', 'P1', 'พาราเซตามอล', 4, 'แผง', 150, 0, 600, 0, 0, 600),"
                   " ('SV022000001', 'P1', 'พาราเซตามอล', 2, 'แผง', 100, 0, 200, 7, 14, 214)");
}

// Reads one visit into a ReceiptData, or stops the whole test run with qFatal. The result is
// unwrapped twice: once for a read failure and once for a missing visit, and both count as fatal.
ReceiptData receiptData(DataFolderFixture& f, const QString& visit)
{
    const auto d = ReadReceiptData(f.db(), visit);
    if (!d || !d->has_value()) qFatal("no receipt of %s", qPrintable(visit));
    return **d;
}

// Every text on the first page only. Multi-page output is not checked through this helper.
QStringList texts(const PageDocument& doc) { return doc.pages.first().texts(); }

// The text of the element of that name on the first page, or "(none)".
QString named(const PageDocument& doc, const char* name)
{
    const QList<PageItem> items = doc.pages.first().named(QString::fromLatin1(name));
    return items.isEmpty() ? QStringLiteral("(none)") : items.first().text;
}

// A missing element gives a null QRectF. offsetsMoveEveryLayout relies on this to fail when a name
// is not printed at all.
QRectF rectOf(const PageDocument& doc, const char* name)
{
    const QList<PageItem> items = doc.pages.first().named(QString::fromLatin1(name));
    return items.isEmpty() ? QRectF() : items.first().rect;
}

// Adds each comparison result (0 or 1) to the count, over the first page's items only.
int countOf(const PageDocument& doc, PageItem::Kind kind)
{
    int n = 0;
    for (const PageItem& i : doc.pages.first().items) n += i.kind == kind;
    return n;
}

// Positions are compared within 0.05 of a unit, the same units the label tests compare with the
// paper size in millimetres.
bool near(double a, double b) { return qAbs(a - b) < 0.05; }

} // namespace

// Each slot is one Qt Test case. Slots ending in _data supply rows for the slot of the same name,
// which fetches them with QFETCH.
class TestVisitPrints : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullLetterHeader();
    void fullLetterFooters_data();
    void fullLetterFooters();
    void preprintedFormPrintsValuesOnly();
    void halfLetterFooterRules();
    void appointmentRemarkAndTaxIdLine();
    void offsetsMoveEveryLayout_data();
    void offsetsMoveEveryLayout();
    void logoRule();
    void visitWithoutLines();
    void receiptButtonOpensDrawerThenPreview();
    void labelPanelPrintsTheTickedPositions();
    void labelPositionsAndOffsets();
    void labelDispensedLineKeepsClear();
    void labelDoseByAge_data();
    void labelDoseByAge();
    void labelRequestOfAVisit();
    void pdfsReadBack();
    void certificateReadsThatFail_data();
    void certificateReadsThatFail();
    void labelReadsThatFail_data();
    void labelReadsThatFail();
};

// Layout 1 is the full-letter receipt. Its header band is checked by exact position, so any change
// to the layout's geometry shows up here.
void TestVisitPrints::fullLetterHeader()
{
    DataFolderFixture f;
    seed(f);
    // The second argument picks the layout. Layouts 0 to 5 are tested in this file, and 1 is the
    // default in seed().
    const PageDocument doc = ReceiptDocument(receiptData(f, Mode1Visit), 1);
    QCOMPARE(doc.pageSize.id(), QPageSize::Letter);
    const DocumentPage& p = doc.pages.first();
    struct Expected {
        const char* text;
        double x, y;
    };
    // Without offsets the band sits at the paper's corner.
    const Expected expected[] = {{"เลขที่", 114.3, 11.9}, {"SV011000001", 162.7, 11.9}, {"วันที่", 114.3, 18.5},
                                 {"01/03/2549", 162.7, 18.5}, {"เครดิต", 150.5, 25.1}, {"กำหนดชำระ", 142.9, 31.8},
                                 {"คลินิกสุขภาพดี", 15.1, 39.4}, {"รหัสแพทย์", 139.4, 62.2}, {"D01", 161.1, 62.2},
                                 {"ได้รับเงินจาก", 15.1, 74.1}, {"สมชาย ใจดี", 37.6, 74.1}, {"ที่อยู่", 15.3, 80.7},
                                 {"เพื่อชำระค่ารักษาอาการ", 15.3, 91.0}, {"ไข้ ไอ", 53.7, 91.3}};
    for (const Expected& e : expected) {
        const PageItem* item = p.findText(QString::fromUtf8(e.text));
        // The item is checked before it is dereferenced. QVERIFY2 returns from the test on
        // failure, so the next line never sees a null pointer.
        QVERIFY2(item, e.text);
        QVERIFY2(near(item->rect.left(), e.x) && near(item->rect.top(), e.y),
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(QString::fromUtf8(e.text)).arg(item->rect.left()).arg(item->rect.top())));
    }
    QCOMPARE(named(doc, "title"), QStringLiteral("ใบเสร็จรับเงิน"));
    QVERIFY(near(rectOf(doc, "title").left(), 8.7) && near(rectOf(doc, "title").top(), 1.6));
    // The address is built from OF_ADD1, the empty OF_ADD2 dropped, OF_ADD4 and OF_ZIP, each after
    // one space, which explains the leading space.
    QCOMPARE(named(doc, "address"), QStringLiteral(" 12 ถนนสุขุมวิท กรุงเทพฯ 10110"));
    // The empty fax is left out and the e-mail follows the phone number.
    QCOMPARE(named(doc, "contact"), QStringLiteral(" Tel. 02-123-4567 Email : a@b.th"));
    // Customer fields keep their own trailing spaces ("5 หมู่ 2 ") and are joined with spaces, so
    // double spaces stay in the expected text.
    QCOMPARE(named(doc, "patientAddress"), QStringLiteral("5 หมู่ 2  นนทบุรี  11000"));
    // The line table under its headings, numbered.
    for (const char* heading : {"ที่", "รายการ", "จำนวน", "หน่วย", "ราคา/หน่วย", "ลด %", "รวม"})
        QVERIFY2(p.findText(QString::fromUtf8(heading)), heading);
    const QStringList all = p.texts();
    QVERIFY(all.contains(QStringLiteral("ค่าตรวจ")) && all.contains(QStringLiteral("พาราเซตามอล")));
    // "2" is the running number of the second line and 600.00 is its amount (4 × 150). Both must
    // appear somewhere on the page.
    QVERIFY(all.contains(QStringLiteral("2")) && all.contains(QStringLiteral("600.00")) && all.contains(QStringLiteral("แผง")));
}

void TestVisitPrints::fullLetterFooters_data()
{
    QTest::addColumn<QString>("visit");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("words");
    // Mode 1 has a discount and no tax, so its footer shows the discount caption and no tax or
    // percent captions.
    QTest::newRow("mode 1: discount, no tax")
        << Mode1Visit << QStringList{QStringLiteral("ส่วนลด"), QStringLiteral("ยอดรวม")}
        << QStringList{QStringLiteral("ภาษี"), QStringLiteral("%")} << QStringLiteral("900.00")
        << QStringLiteral("< เก้าร้อยบาทถ้วน>");
    // Mode 2 has tax and no discount, so its footer is the other way round.
    QTest::newRow("mode 2: tax, no discount")
        << Mode2Visit << QStringList{QStringLiteral("ภาษี"), QStringLiteral("%"), QStringLiteral("ยอดรวม")}
        << QStringList{QStringLiteral("ส่วนลด")} << QStringLiteral("214.00") << QStringLiteral("< สองร้อยสิบสี่บาทถ้วน>");
}

void TestVisitPrints::fullLetterFooters()
{
    QFETCH(QString, visit);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    QFETCH(QString, total);
    QFETCH(QString, words);
    DataFolderFixture f;
    seed(f);
    // The same footer rules are checked on layout 1 only. The half-letter layouts have their own
    // test.
    const PageDocument doc = ReceiptDocument(receiptData(f, visit), 1);
    const QStringList all = texts(doc);
    for (const QString& s : shown) QVERIFY2(all.contains(s), qPrintable(s));
    for (const QString& s : absent) QVERIFY2(!all.contains(s), qPrintable(s));
    QCOMPARE(named(doc, "total"), total);
    QCOMPARE(named(doc, "words"), words);
    // Footer fields are printed only when they apply. A missing field reads as "(none)" instead of
    // a zero.
    if (visit == Mode1Visit) {
        QCOMPARE(named(doc, "sum"), QStringLiteral("1,000.00"));
        QCOMPARE(named(doc, "discount"), QStringLiteral("100.00"));
        QCOMPARE(named(doc, "tax"), QStringLiteral("(none)"));
    } else {
        // "rate" is the tax rate with no decimals, taken from the 7 % item.
        QCOMPARE(named(doc, "rate"), QStringLiteral("7"));
        QCOMPARE(named(doc, "tax"), QStringLiteral("14.00"));
        QCOMPARE(named(doc, "discount"), QStringLiteral("(none)"));
    }
    // Blank paper: the signature captions, the remark caption and the frames print.
    for (const char* s : {"แพทย์", "ผู้รับเงิน", "ลูกค้า", "หมายเหตุ"}) QVERIFY2(all.contains(QString::fromUtf8(s)), s);
    // At least two frames print on blank paper. The exact number is not fixed.
    QVERIFY(countOf(doc, PageItem::Kind::Frame) >= 2);
}

// BLANK 1 means paper with the form already printed, so captions, frames and rules are left off
// while values still print.
void TestVisitPrints::preprintedFormPrintsValuesOnly()
{
    DataFolderFixture f;
    seed(f);
    FIXTURE_SQL(f, "update sevrsys set BLANK = 1");
    for (const QString& visit : {Mode1Visit, Mode2Visit}) {
        const PageDocument doc = ReceiptDocument(receiptData(f, visit), 1);
        const QStringList all = texts(doc);
        for (const char* caption : {"เลขที่", "วันที่", "ได้รับเงินจาก", "ที่อยู่", "รายการ", "รวม", "ส่วนลด", "ภาษี", "%",
                                    "ยอดรวม", "แพทย์", "ผู้รับเงิน", "หมายเหตุ"})
            QVERIFY2(!all.contains(QString::fromUtf8(caption)), caption);
        QCOMPARE(countOf(doc, PageItem::Kind::Frame), 0);
        QCOMPARE(countOf(doc, PageItem::Kind::Line), 0);
        // The values still print: title, business, patient, lines, totals, words.
        for (const QString& value : {QStringLiteral("ใบเสร็จรับเงิน"), QStringLiteral("คลินิกสุขภาพดี"), visit,
                                     QStringLiteral("สมชาย ใจดี"), QStringLiteral("พาราเซตามอล")})
            QVERIFY2(all.contains(value), qPrintable(value));
        // On preprinted paper the discount field always prints, as 0.00 for mode 2. On blank paper
        // mode 2 has no discount element at all.
        QCOMPARE(named(doc, "discount"), visit == Mode1Visit ? QStringLiteral("100.00") : QStringLiteral("0.00"));
        QCOMPARE(named(doc, "tax"), visit == Mode1Visit ? QStringLiteral("(none)") : QStringLiteral("14.00"));
        // Only the bracket is checked, so this does not depend on how each amount is spelled out
        // in words.
        QVERIFY(named(doc, "words").startsWith(QLatin1Char('<')));
    }
    // The invoice style hides its captions, payment box and signatures on BLANK 1 too.
    const PageDocument invoice = ReceiptDocument(receiptData(f, Mode1Visit), 0);
    for (const char* caption : {"รหัสลูกค้า", "ชำระเงินโดย", "(  ) เงินสด", "ผู้มีอำนาจ", "รวมเงินทั้งสิ้น"})
        QVERIFY2(!texts(invoice).contains(QString::fromUtf8(caption)), caption);
    // The invoice style splits the visit number: "SV011000001" prints as prefix "SV01", the digit
    // "1" and the serial "000001", joined with hyphens.
    QCOMPARE(named(invoice, "SERV_NO"), QStringLiteral("SV01-1-000001"));
}

void TestVisitPrints::halfLetterFooterRules()
{
    DataFolderFixture f;
    seed(f);
    // Layouts 2 and 3 are half letter: 215.9 × 139.7, which is letter paper with its height
    // halved.
    for (int layout : {2, 3}) {
        const PageDocument doc = ReceiptDocument(receiptData(f, Mode1Visit), layout);
        QVERIFY(near(doc.paperSizeMm().width(), 215.9) && near(doc.paperSizeMm().height(), 139.7));
        QCOMPARE(named(doc, "sum"), QStringLiteral("1,000.00"));
        QCOMPARE(named(doc, "discount"), QStringLiteral("100.00"));
        // Mode 1 on a half sheet: sum 1,000.00, minus discount 100.00, gives net 900.00, which is
        // also the total because there is no tax.
        QCOMPARE(named(doc, "net"), QStringLiteral("900.00"));
        QCOMPARE(named(doc, "total"), QStringLiteral("900.00"));
        QCOMPARE(named(doc, "tax"), QStringLiteral("(none)"));
        const QStringList all = texts(doc);
        for (const char* s : {"ราคาสุทธิ", "รวมทั้งสิ้น", "วันครบชำระ", "ส่วนลด%", "ผู้รับเงิน", "ลูกค้า", "หมายเหตุ"})
            QVERIFY2(all.contains(QString::fromUtf8(s)), s);
        // Half sheets have no doctor signature and no amount in words.
        QVERIFY(!all.contains(QStringLiteral("แพทย์")));
        QCOMPARE(named(doc, "words"), QStringLiteral("(none)"));
        // The first column: the running number, or the item number.
        QCOMPARE(all.contains(QStringLiteral("รหัส")), layout == 3);
        QCOMPARE(all.contains(QStringLiteral("FEE")), layout == 3);
    }
    // Mode 2 without discount: no sum or net, the tax and the total.
    const PageDocument vat = ReceiptDocument(receiptData(f, Mode2Visit), 2);
    // With TAX above 0, the sum prints even without a discount, but net does not.
    QCOMPARE(named(vat, "sum"), QStringLiteral("200.00")); // TAX above 0
    QCOMPARE(named(vat, "net"), QStringLiteral("(none)"));
    QCOMPARE(named(vat, "tax"), QStringLiteral("14.00"));
    QCOMPARE(named(vat, "total"), QStringLiteral("214.00"));
    // Neither tax nor discount: the total alone.
    FIXTURE_SQL(f, "update service set DISCOUNT = 0 where serv_no = 'SV011000001'");
    const PageDocument plain = ReceiptDocument(receiptData(f, Mode1Visit), 2);
    QCOMPARE(named(plain, "sum"), QStringLiteral("(none)"));
    QCOMPARE(named(plain, "total"), QStringLiteral("1,000.00"));
}

void TestVisitPrints::appointmentRemarkAndTaxIdLine()
{
    DataFolderFixture f;
    seed(f);
    // The remark is built from APP_DATE, APP_TIME and APP_FOR with fixed Thai wording, and the
    // date and time are separated by two spaces.
    const QString remark = QStringLiteral(" นัดตรวจครั้งต่อไปวันที่ 15/03/2549  เวลา 10.30 เพื่อตรวจสุขภาพ");
    for (int layout : {1, 2, 3})
        QCOMPARE(named(ReceiptDocument(receiptData(f, Mode1Visit), layout), "remark"), remark);
    // The invoice style puts "***" in front of the same remark.
    QCOMPARE(named(ReceiptDocument(receiptData(f, Mode1Visit), 0), "remark"), QStringLiteral("***") + remark);
    // With no appointment the remark field prints a single ".", in both layout 1 and layout 0.
    QCOMPARE(named(ReceiptDocument(receiptData(f, Mode2Visit), 1), "remark"), QStringLiteral("."));
    QCOMPARE(named(ReceiptDocument(receiptData(f, Mode2Visit), 0), "remark"), QStringLiteral("."));
    // An empty date mask counts as no appointment, and the remark stays ".".
    FIXTURE_SQL(f, "update service set APP_DATE = '  /  /    ' where serv_no = 'SV022000001'");
    QCOMPARE(named(ReceiptDocument(receiptData(f, Mode2Visit), 1), "remark"), QStringLiteral("."));

    // The tax ID line prints on every layout, 0 to 5, with two spaces before the number.
    for (int layout = 0; layout <= 5; ++layout)
        QCOMPARE(named(ReceiptDocument(receiptData(f, Mode1Visit), layout), "taxid"),
                 QStringLiteral("เลขประจำตัวผู้เสียภาษี  0105551234567"));
    // A tax ID of spaces only leaves the line empty or not printed at all.
    FIXTURE_SQL(f, "update quorvexsys set OF_TAXID = '  '");
    for (int layout = 0; layout <= 5; ++layout) {
        const QString line = named(ReceiptDocument(receiptData(f, Mode1Visit), layout), "taxid");
        QVERIFY2(line.isEmpty() || line == QStringLiteral("(none)"), qPrintable(line));
    }
}

void TestVisitPrints::offsetsMoveEveryLayout_data()
{
    QTest::addColumn<int>("layout");
    // One data row per layout 0 to 5, so a failure names the layout.
    for (int layout = 0; layout <= 5; ++layout) QTest::addRow("layout %d", layout) << layout;
}

void TestVisitPrints::offsetsMoveEveryLayout()
{
    QFETCH(int, layout);
    DataFolderFixture f;
    seed(f);
    const PageDocument before = ReceiptDocument(receiptData(f, Mode1Visit), layout);
    // Offsets of 3 across and 5 down must move each checked element by exactly (3, 5) in every
    // layout.
    FIXTURE_SQL(f, "update sevrsys set PRN_TOP = 5, PRN_LEFT = 3");
    const PageDocument after = ReceiptDocument(receiptData(f, Mode1Visit), layout);
    for (const char* name : {"title", "OF_NAME", "SERV_NO", "total"}) {
        const QPointF moved = rectOf(after, name).topLeft() - rectOf(before, name).topLeft();
        // A name missing from the first document would give a null rectangle and a meaningless
        // difference, so it fails here.
        QVERIFY2(!rectOf(before, name).isNull(), name);
        QVERIFY2(near(moved.x(), 3) && near(moved.y(), 5),
                 qPrintable(QStringLiteral("%1 moved %2,%3").arg(QString::fromLatin1(name)).arg(moved.x()).arg(moved.y())));
    }
}

void TestVisitPrints::logoRule()
{
    DataFolderFixture f;
    seed(f);
    QTemporaryDir working;
    ReceiptData d = receiptData(f, Mode1Visit);
    // Layouts 1 and 2 look for logo.bmp in workingFolder. A temporary folder keeps the file out of
    // the fixture.
    d.workingFolder = working.path();
    FIXTURE_SQL(f, "update sevrsys set LOGO = 1");
    // d was read before the SQL update, and ReceiptDocument only sees d, so the setting is also
    // placed in d's own settings map.
    d.settings.insert(QStringLiteral("LOGO"), 1);
    // Asked for, but no logo.bmp: printed without it, the name where it goes without a logo.
    PageDocument doc = ReceiptDocument(d, 1);
    QCOMPARE(countOf(doc, PageItem::Kind::Picture), 0);
    // Without a picture the office name stays at its usual left edge, 15.1.
    QVERIFY(near(rectOf(doc, "OF_NAME").left(), 15.1));

    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The image content does not matter. The test only needs logo.bmp to exist and load.
    QVERIFY(logo.save(QDir(working.path()).filePath(QStringLiteral("logo.bmp")), "BMP"));
    doc = ReceiptDocument(d, 1);
    QCOMPARE(countOf(doc, PageItem::Kind::Picture), 1);
    QVERIFY(near(rectOf(doc, "logo").left(), 15.3) && near(rectOf(doc, "logo").top(), 31.2));
    // With the logo the name moves right, from 15.1 to 35.5 on layout 1, and to 32.5 on layout 2.
    QVERIFY(near(rectOf(doc, "OF_NAME").left(), 35.5));
    QVERIFY(near(rectOf(ReceiptDocument(d, 2), "OF_NAME").left(), 32.5));
    // The invoice style reads the logo from the data folder, which has none.
    d.dataFolder = f.folder();
    QCOMPARE(countOf(ReceiptDocument(d, 0), PageItem::Kind::Picture), 0);
    QVERIFY(near(rectOf(ReceiptDocument(d, 0), "OF_NAME").left(), 2.4));
    // LOGO 0: no logo although the file is there.
    d.settings.insert(QStringLiteral("LOGO"), 0);
    // The setting decides, not the file: with LOGO 0 nothing is drawn even though logo.bmp is
    // still there.
    QCOMPARE(countOf(ReceiptDocument(d, 1), PageItem::Kind::Picture), 0);
}

void TestVisitPrints::visitWithoutLines()
{
    DataFolderFixture f;
    seed(f);
    // Removes every line of the mode 2 visit. Each layout must still produce a single page, a 0.00
    // total and the patient's name.
    FIXTURE_SQL(f, "delete from service1 where serv_no = 'SV022000001'");
    for (int layout = 0; layout <= 5; ++layout) {
        const PageDocument doc = ReceiptDocument(receiptData(f, Mode2Visit), layout);
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(named(doc, "total"), QStringLiteral("0.00"));
        QVERIFY(texts(doc).contains(QStringLiteral("สมชาย ใจดี")));
    }
}

void TestVisitPrints::receiptButtonOpensDrawerThenPreview()
{
    DataFolderFixture f;
    seed(f);
    // The fake port is number 3, matching COM_PORT '3' below, so the drawer-open byte can be read
    // back.
    FakePort drawer(3);
    QVERIFY(drawer.ok());
    // PAPER1 2 selects the half-letter layout for the button. The previewed height of 139.7
    // confirms which layout was used.
    FIXTURE_SQL(f, "update sevrsys set PAPER1 = 2, COM_PORT = '3'");
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    VisitScreen w;
    w.show();
    w.showVisit(Mode1Visit);
    QCOMPARE(w.currentVisit(), Mode1Visit);
    // One click sends "0" to the drawer port and opens one preview, with no message shown.
    pushButton(&w, "btnReceipt")->click();
    QCOMPARE(drawer.received(), QByteArray("0"));
    QCOMPARE(capture.documents().size(), 1);
    const PageDocument& doc = capture.documents().first();
    QVERIFY(near(doc.paperSizeMm().height(), 139.7)); // the layout of the settings
    QCOMPARE(named(doc, "total"), QStringLiteral("900.00"));
    QVERIFY2(msgs.texts().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    // Not while a visit is being edited.
    w.editVisit();
    pushButton(&w, "btnReceipt")->click();
    QCOMPARE(capture.documents().size(), 1);
    QVERIFY(drawer.received(100).isEmpty());
}

void TestVisitPrints::labelPanelPrintsTheTickedPositions()
{
    DataFolderFixture f;
    seed(f);
    // Label offsets come from sevrsys. With TOP 2 and LEFT 6, the first box of position 1 lands at
    // (10.0, 4.1).
    FIXTURE_SQL(f, "update sevrsys set LABEL_TOP = 2, LABEL_LEFT = 6");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, HOW_TO_1, HOW_TO_2, HOW_TO_3, HOW_TO_4) values"
                   " ('P1', 'พาราเซตามอล 500', 'ครึ่งเม็ด', '1 เม็ด', '2 เม็ด', 'ทุก 6 ชั่วโมง')");
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    VisitScreen w;
    w.show();
    w.showVisit(Mode1Visit);
    w.openLabelPanel();
    // Line index 1 is the second service1 line of the visit, P1 with quantity 4 แผง.
    w.selectLabelLine(1); // พาราเซตามอล
    // Ticking cbLabel1 and cbLabel12 prints positions 1 and 12 only, so position 2 has no
    // elements.
    child<QCheckBox>(&w, "cbLabel1")->click();
    child<QCheckBox>(&w, "cbLabel12")->click();
    pushButton(&w, "btnLabelPrint")->click();
    QCOMPARE(capture.documents().size(), 1);
    const PageDocument& doc = capture.documents().first();
    QVERIFY(near(rectOf(doc, "label1.1").left(), 10.0) && near(rectOf(doc, "label1.1").top(), 4.1));
    QCOMPARE(named(doc, "label12.3"), QStringLiteral("พาราเซตามอล 500"));
    // Box 4 holds the dose. A birth year of 2530 gives an adult age, which picks HOW_TO_3 ("2
    // เม็ด").
    QCOMPARE(named(doc, "label12.4"), QStringLiteral("2 เม็ด")); // born 2530: an adult
    // The visit's date and the selected line's quantity in its unit.
    QCOMPARE(named(doc, "label1.6"), QStringLiteral("วันที่จ่าย 01/03/2549  จำนวน 4 แผง"));
    QCOMPARE(named(doc, "label2.1"), QStringLiteral("(none)"));
    QVERIFY(msgs.texts().isEmpty());

    // Without a birth date the sheet prints no dose, and says so first.
    FIXTURE_SQL(f, "update customer set CUST_BIRTH = ''");
    VisitScreen again;
    again.show();
    again.showVisit(Mode1Visit);
    again.openLabelPanel();
    again.selectLabelLine(1);
    child<QCheckBox>(&again, "cbLabel3")->click();
    pushButton(&again, "btnLabelPrint")->click();
    QCOMPARE(capture.documents().size(), 2);
    QCOMPARE(named(capture.documents().last(), "label3.3"), QStringLiteral("พาราเซตามอล 500"));
    const QString dose = named(capture.documents().last(), "label3.4");
    QVERIFY2(dose.isEmpty() || dose == QStringLiteral("(none)"), qPrintable(dose));
    QCOMPARE(msgs.texts().size(), 1);
}

void TestVisitPrints::labelPositionsAndOffsets()
{
    DataFolderFixture f;
    seed(f);
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, HOW_TO_1, HOW_TO_2, HOW_TO_3, HOW_TO_4) values"
                   " ('P1', 'พาราเซตามอล 500', 'ครั้งละครึ่งเม็ด', 'ครั้งละ 1 เม็ด', 'ครั้งละ 2 เม็ด', 'ทุก 6 ชั่วโมง')");
    DrugLabelRequest r;
    r.top = 2;
    r.left = 6;
    // The arrays are zero-based: index 0 is position 1 and index 11 is position 12.
    r.printed[0] = r.printed[11] = true;
    r.items[0] = r.items[11] = QStringLiteral("P1");
    r.customerName = QStringLiteral("สมชาย ใจดี");
    r.age = QStringLiteral("30");
    const PageDocument doc = DrugLabelDocument(f.db(), r, QStringLiteral("คลินิกสุขภาพดี"));
    // The label sheet is 160 × 220, whatever the receipt settings are.
    QVERIFY(near(doc.paperSizeMm().width(), 160) && near(doc.paperSizeMm().height(), 220));
    const QRectF first = rectOf(doc, "label1.1");
    QVERIFY2(near(first.left(), 10.0) && near(first.top(), 4.1), qPrintable(QStringLiteral("%1,%2").arg(first.left()).arg(first.top())));
    QVERIFY(near(first.width(), 60.9));
    const QRectF last = rectOf(doc, "label12.1");
    // Position 12, the bottom of the right column, sits at 86.0 across and 186.3 down before
    // offsets. Box 5 is at 208.5.
    QVERIFY(near(last.left(), 6 + 86.0) && near(last.top(), 2 + 186.3));
    QVERIFY(near(rectOf(doc, "label12.5").top(), 2 + 208.5));
    for (int k : {1, 12}) {
        const auto text = [&](int box) { return named(doc, qPrintable(QStringLiteral("label%1.%2").arg(k).arg(box))); };
        QCOMPARE(text(1), QStringLiteral("คลินิกสุขภาพดี"));
        QCOMPARE(text(2), QStringLiteral("สมชาย ใจดี"));
        QCOMPARE(text(3), QStringLiteral("พาราเซตามอล 500"));
        // Age 30 picks HOW_TO_3. labelDoseByAge covers the age bands.
        QCOMPARE(text(4), QStringLiteral("ครั้งละ 2 เม็ด"));
        QCOMPARE(text(5), QStringLiteral("ทุก 6 ชั่วโมง"));
    }
    for (int k = 2; k <= 11; ++k)
        QVERIFY(doc.pages.first().named(QStringLiteral("label%1.1").arg(k)).isEmpty());
    // An item the registry does not have: only the two names.
    r.items[11] = QStringLiteral("GONE");
    const PageDocument unknown = DrugLabelDocument(f.db(), r, QStringLiteral("คลินิกสุขภาพดี"));
    QCOMPARE(named(unknown, "label12.2"), QStringLiteral("สมชาย ใจดี"));
    for (const char* box : {"label12.3", "label12.4", "label12.5"}) {
        const QString t = named(unknown, box);
        QVERIFY2(t.isEmpty() || t == QStringLiteral("(none)"), box);
    }
    // Nothing ticked: a blank sheet.
    const PageDocument blank = DrugLabelDocument(f.db(), DrugLabelRequest(), QStringLiteral("คลินิกสุขภาพดี"));
    QCOMPARE(blank.pageCount(), 1);
    QCOMPARE(countOf(blank, PageItem::Kind::Text), 0);
}

// The dispensing date and quantity print on every position inside its
// label: under the five boxes, clear of them and of the next row, on the
// sheet at the default offsets.
void TestVisitPrints::labelDispensedLineKeepsClear()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, HOW_TO_3, HOW_TO_4) values ('P1', 'ยาแก้ไอน้ำดำ', 'ครั้งละ 1 ช้อนชา', 'หลังอาหาร')");
    DrugLabelRequest r;
    r.date = QStringLiteral("31/12/2568");
    for (int k = 0; k < 12; ++k) {
        r.printed[size_t(k)] = true;
        r.items[size_t(k)] = QStringLiteral("P1");
        // Position k+1 gets quantity k + 0.5, so position 1 shows 0.5 and position 12 shows 11.5.
        // The unit's surrounding spaces do not reach the printed text.
        r.quantities[size_t(k)] = DispensedQuantityText(k + 0.5, QStringLiteral(" ขวด "));
    }
    r.customerName = QStringLiteral("สมหญิง รักษาดี");
    r.age = QStringLiteral("40");
    const PageDocument doc = DrugLabelDocument(f.db(), r, QStringLiteral("คลินิกสุขภาพดี"));
    // The area allowed for printing: the 160 × 220 sheet less one unit at the right and bottom,
    // with offsets at 0.
    const QRectF band(0, 0, 160 - 1, 220 - 1); // the margins at offsets 0
    const auto boxOf = [&](int position, int box) { return rectOf(doc, qPrintable(QStringLiteral("label%1.%2").arg(position).arg(box))); };
    for (int k = 1; k <= 12; ++k) {
        const QString where = QStringLiteral("position %1").arg(k);
        QCOMPARE(named(doc, qPrintable(QStringLiteral("label%1.6").arg(k))),
                 QStringLiteral("วันที่จ่าย 31/12/2568  จำนวน %1.5 ขวด").arg(k - 1));
        const QRectF line = boxOf(k, 6);
        // The label's area: its column of boxes, from its first box down to
        // the next row's first box (the sheet's bottom margin for the last row).
        const QRectF first = boxOf(k, 1);
        // Positions come in pairs per row, so position k+2 is the same column one row down. Rows
        // 11 and 12 use the sheet's bottom edge instead.
        const double bottom = k <= 10 ? boxOf(k + 2, 1).top() : band.bottom();
        const QRectF area(first.left(), first.top(), first.width(), bottom - first.top());
        QVERIFY2(area.contains(line), qPrintable(where));
        QVERIFY2(band.contains(line), qPrintable(where));
        // Readable: one full line of its font.
        QVERIFY2(line.height() >= lineHeightMm(doc.pages.first().named(QStringLiteral("label%1.6").arg(k)).first().font) - 0.01,
                 qPrintable(where));
        // The line may not overlap any of the five boxes of any position, its own included.
        for (int other = 1; other <= 12; ++other)
            for (int box = 1; box <= 5; ++box)
                QVERIFY2(!line.intersects(boxOf(other, box)), qPrintable(where + QStringLiteral(" box %1.%2").arg(other).arg(box)));
    }
    // Without a date or quantity the line says what is known.
    QCOMPARE(DispensedLineText(QStringLiteral("  /  /    "), QStringLiteral("2 ขวด")), QStringLiteral("จำนวน 2 ขวด"));
    QCOMPARE(DispensedLineText(QStringLiteral("01/01/2569"), QString()), QStringLiteral("วันที่จ่าย 01/01/2569"));
    // Zero with no unit still prints "0", with no trailing space.
    QCOMPARE(DispensedQuantityText(0, QString()), QStringLiteral("0"));
}

void TestVisitPrints::labelDoseByAge_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("dose");
    // Age bands: 0 to 6 takes HOW_TO_1, 7 to 12 takes HOW_TO_2, and 13 and up take HOW_TO_3. The
    // rows sit on each edge.
    QTest::newRow("6") << QStringLiteral("6") << QStringLiteral("เด็กเล็ก");
    QTest::newRow("7") << QStringLiteral("7") << QStringLiteral("เด็กโต");
    QTest::newRow("12") << QStringLiteral("12") << QStringLiteral("เด็กโต");
    QTest::newRow("13") << QStringLiteral("13") << QStringLiteral("ผู้ใหญ่");
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("เด็กเล็ก");
    // An empty, non-numeric or negative age prints no dose at all.
    QTest::newRow("no birth date") << QString() << QString();
    QTest::newRow("unreadable") << QStringLiteral("ไม่ทราบ") << QString();
    QTest::newRow("negative") << QStringLiteral("-1") << QString();
}

void TestVisitPrints::labelDoseByAge()
{
    QFETCH(QString, age);
    QFETCH(QString, dose);
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, HOW_TO_1, HOW_TO_2, HOW_TO_3, HOW_TO_4) values"
                   " ('S1', 'ยาน้ำ', 'เด็กเล็ก', 'เด็กโต', 'ผู้ใหญ่', 'หลังอาหาร')");
    DrugLabelRequest r;
    // Position 5 is used so the check does not depend on the first position.
    r.printed[4] = true;
    r.items[4] = QStringLiteral("S1");
    r.age = age;
    const PageDocument doc = DrugLabelDocument(f.db(), r, QStringLiteral("คลินิก"));
    const QString printed = named(doc, "label5.4");
    QCOMPARE(printed == QStringLiteral("(none)") ? QString() : printed, dose);
    // Box 5 is HOW_TO_4 and prints whatever the age.
    QCOMPARE(named(doc, "label5.5"), QStringLiteral("หลังอาหาร"));
}

void TestVisitPrints::labelRequestOfAVisit()
{
    DataFolderFixture f;
    seed(f);
    FIXTURE_SQL(f, "update sevrsys set LABEL_TOP = 2, LABEL_LEFT = 6");
    // Positions and item codes are paired in order: position 1 gets P1 and position 12 gets FEE.
    // Quantities come from the visit's lines of each code.
    const auto r = DrugLabelRequestForVisit(f.db(), Mode1Visit, {1, 12}, {QStringLiteral("P1"), QStringLiteral("FEE")});
    QVERIFY2(r, qPrintable(Told(r)));
    QCOMPARE(r->top, 2.0);
    QCOMPARE(r->left, 6.0);
    QVERIFY(r->printed[0] && r->printed[11] && !r->printed[1]);
    QCOMPARE(r->items[0], QStringLiteral("P1"));
    QCOMPARE(r->items[11], QStringLiteral("FEE"));
    QCOMPARE(r->date, QStringLiteral("01/03/2549"));
    QCOMPARE(r->quantities[0], QStringLiteral("4 แผง"));
    QCOMPARE(r->quantities[11], QStringLiteral("1 ครั้ง"));
    QCOMPARE(r->customerName, QStringLiteral("สมชาย ใจดี"));
    // The age is worked out from the birth date and the current date, so only a lower bound is
    // fixed.
    QVERIFY(r->age.toInt() >= 39); // born 01/01/2530
    // Two lines of one item hand out their quantities added; an item the
    // visit did not dispense has no quantity.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME) values ('SV011000001', 'P1', 'พาราเซตามอล', 0.5, 'แผง')");
    const auto twice = DrugLabelRequestForVisit(f.db(), Mode1Visit, {2, 3}, {QStringLiteral("P1"), QStringLiteral("P9")});
    QVERIFY2(twice, qPrintable(Told(twice)));
    QCOMPARE(twice->quantities[1], QStringLiteral("4.5 แผง"));
    QCOMPARE(twice->quantities[2], QString());
    // Refused cases: position 13 is beyond the twelve on the sheet, three positions with two items
    // do not match, and an unknown visit number.
    QVERIFY(!DrugLabelRequestForVisit(f.db(), Mode1Visit, {13}, {QStringLiteral("P1")}));
    QVERIFY(!DrugLabelRequestForVisit(f.db(), Mode1Visit, {1, 2, 3}, {QStringLiteral("P1"), QStringLiteral("P2")}));
    QVERIFY(!DrugLabelRequestForVisit(f.db(), QStringLiteral("SV019999999"), {1}, {QStringLiteral("P1")}));
}

void TestVisitPrints::pdfsReadBack()
{
    // pdftotext comes from the system path, and the test is skipped when it is missing instead of
    // failing.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) QSKIP("pdftotext (poppler-utils) is not installed");
    DataFolderFixture f;
    seed(f);
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, HOW_TO_3, HOW_TO_4) values ('P1', 'ยาแก้ไข', 'ครั้งละ 2 เม็ด', 'หลังอาหาร')");
    DrugLabelRequest r;
    r.printed[0] = true;
    r.items[0] = QStringLiteral("P1");
    r.customerName = QStringLiteral("สมชาย ใจดี");
    r.age = QStringLiteral("30");
    // Each document with texts that read back exactly as printed, tone
    // marks, vowels above and below and sara am included.
    QList<std::pair<PageDocument, QStringList>> docs;
    // Six receipts, one label sheet and two certificate forms: nine PDFs in all.
    for (int layout = 0; layout <= 5; ++layout) {
        const PageDocument receipt = ReceiptDocument(receiptData(f, Mode1Visit), layout);
        QStringList expected = {QStringLiteral("สมชาย ใจดี"), QStringLiteral("พาราเซตามอล"), QStringLiteral("SV01")};
        // Only layouts that print the amount in words add it to the expected text.
        if (named(receipt, "words") != QLatin1String("(none)")) expected << named(receipt, "words");
        docs.append({receipt, expected});
    }
    docs.append({DrugLabelDocument(f.db(), r, QStringLiteral("คลินิกสุขภาพดี")),
                 {QStringLiteral("คลินิกสุขภาพดี"), QStringLiteral("ยาแก้ไข"), QStringLiteral("ครั้งละ 2 เม็ด"),
                  QStringLiteral("หลังอาหาร")}});
    for (int form : {1, 2}) {
        // CertificateDocument returns a result that can be refused. Told() turns the refusal into
        // text for the failure message.
        const auto certificate = CertificateDocument(f.db(), Mode1Visit, form);
        QVERIFY2(certificate, qPrintable(Told(certificate)));
        docs.append({*certificate, {QStringLiteral("สมชาย ใจดี"), QStringLiteral("ใบรับรองแพทย์")}});
    }
    QTemporaryDir dir;
    for (int i = 0; i < docs.size(); ++i) {
        const QString file = dir.filePath(QStringLiteral("doc%1.pdf").arg(i));
        const AttemptStatus written = writePdf(docs.at(i).first, file);
        QVERIFY2(written, qPrintable(Told(written)));
        QProcess p;
        // The "-" argument makes pdftotext write to standard output, which is read after the
        // process ends, with a 30 s limit.
        p.start(pdftotext, {file, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& t : docs.at(i).second)
            QVERIFY2(text.contains(t), qPrintable(QStringLiteral("document %1: %2 in %3").arg(i).arg(t, text)));
    }
}

void TestVisitPrints::certificateReadsThatFail_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("visit");
    QTest::addColumn<QString>("told");
    // Each row renames one table so that a read fails. The empty table name leaves the data intact
    // and asks for a visit that does not exist.
    QTest::newRow("visit") << "service" << Mode1Visit << "failure";
    QTest::newRow("business details") << "quorvexsys" << Mode1Visit << "failure";
    QTest::newRow("doctor's licence") << "maker" << Mode1Visit << "failure";
    QTest::newRow("visit not there") << "" << "SV019999999" << "ไม่พบใบตรวจ-รักษาเลขที่ SV019999999";
}

// A read that fails gives its failure, never a certificate with blanks nor
// "no such visit"; the window tells it as the platform's error.
void TestVisitPrints::certificateReadsThatFail()
{
    QFETCH(QString, table);
    QFETCH(QString, visit);
    QFETCH(QString, told);
    DataFolderFixture f;
    seed(f);
    if (!table.isEmpty())
        QVERIFY(execSql(f.db(), QStringLiteral("alter table %1 rename to %1_away").arg(table)));
    const bool failure = told == QLatin1String("failure");
    for (int form : {1, 2}) {
        const auto certificate = CertificateDocument(f.db(), visit, form);
        // Both certificate forms must be refused for every row.
        QVERIFY(!certificate);
        // The failure comes with its kind, not as text alone.
        QCOMPARE(certificate.refusal().failure.has_value(), failure);
        if (failure) {
            QCOMPARE(certificate.refusal().failure->kind, FailureKind::Other);
            QVERIFY2(Told(certificate).startsWith(FailureSentence(FailureKind::Other)), qPrintable(Told(certificate)));
        } else {
            QCOMPARE(Told(certificate), told);
        }
    }
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    // The screen goes through the same reads. Clicking shows exactly one message and opens no
    // preview.
    CertificateScreen w(visit);
    click(&w, "btnCertificate1");
    QVERIFY(capture.documents().isEmpty());
    QCOMPARE(msgs.texts().size(), 1);
    if (failure) {
        // A failure is shown as an error whose text starts with the platform's sentence for
        // FailureKind::Other.
        const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(FailureSentence(FailureKind::Other)), qPrintable(errors.first()));
    } else {
        // A missing visit is shown only as an information message with the plain sentence.
        QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), QStringList{told});
    }
}

void TestVisitPrints::labelReadsThatFail_data()
{
    QTest::addColumn<QString>("table");
    // Every table the request or the sheet reads. The row name says what that table holds.
    QTest::newRow("visit") << "service";
    QTest::newRow("label offsets") << "sevrsys";
    QTest::newRow("quantities") << "service1";
    QTest::newRow("patient") << "customer";
    QTest::newRow("item") << "product";
}

// A request or a sheet whose reads fail gives the failure's message: no
// request with default offsets or the visit's name, no sheet with blanks.
void TestVisitPrints::labelReadsThatFail()
{
    QFETCH(QString, table);
    DataFolderFixture f;
    seed(f);
    FIXTURE_SQL(f, "update sevrsys set LABEL_TOP = 2, LABEL_LEFT = 6");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, HOW_TO_3, HOW_TO_4) values ('P1', 'ยาแก้ไข', 'ครั้งละ 2 เม็ด', 'หลังอาหาร')");
    // The rename happens after the seed and the product insert, so only the read of that one table
    // fails.
    QVERIFY(execSql(f.db(), QStringLiteral("alter table %1 rename to %1_away").arg(table)));
    const auto request = DrugLabelRequestForVisit(f.db(), Mode1Visit, {1, 2}, {QStringLiteral("P1")});
    // Every table except product is read while the request is built, so the request itself fails
    // with the failure's kind and sentence.
    if (table != QLatin1String("product")) {
        QVERIFY(!request);
        QVERIFY(request.refusal().failure);
        QCOMPARE(request.refusal().failure->kind, FailureKind::Other);
        QVERIFY2(Told(request).startsWith(FailureSentence(FailureKind::Other)), qPrintable(Told(request)));
        return;
    }
    // The request does not read product, so it is built, and the failure only appears when the
    // sheet is read.
    QVERIFY2(request, qPrintable(Told(request)));
    const DbResult<PageDocument> read = ReadDrugLabelDocument(f.db(), *request, QStringLiteral("คลินิก"));
    QVERIFY(!read);
    QCOMPARE(read.failure().kind, FailureKind::Other);
    QVERIFY2(FailureMessage(read.failure()).startsWith(FailureSentence(FailureKind::Other)),
             qPrintable(FailureMessage(read.failure())));
    // DrugLabelDocument gives a document with no pages when the read fails, instead of a sheet
    // with empty boxes.
    QCOMPARE(DrugLabelDocument(f.db(), *request, QStringLiteral("คลินิก")).pageCount(), 0);
    // Once the item can be read, the same request prints.
    QVERIFY(execSql(f.db(), QStringLiteral("alter table product_away rename to product")));
    const DbResult<PageDocument> doc = ReadDrugLabelDocument(f.db(), *request, QStringLiteral("คลินิก"));
    QVERIFY2(doc, qPrintable(doc ? QString() : doc.failure().text));
    QCOMPARE(named(*doc, "label2.3"), QStringLiteral("ยาแก้ไข"));
}

// QTEST_MAIN supplies main() and creates the application object the widget tests need. The moc
// include supplies the Q_OBJECT code of this class.
QTEST_MAIN(TestVisitPrints)
#include "test_visitprints.moc"
