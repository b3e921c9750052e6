// The PromptPay code: its payload against published examples, the setting,
// where each receipt places it, and the printed symbol read back by a
// decoder.

#include "billing/billprints.h"
#include "billing/paymentqr.h"
#include "data/promptpay.h"
#include "platform/print/fonts.h"
#include "platform/print/renderer.h"
#include "support/printdriver.h"
#include "support/sql.h"
#include "support/refusal.h"
#include "trade/tradeprints.h"
#include "visit/receipt.h"

#include "data/database.h"
#include "demogen/demodata.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Registers std::optional<double> with the meta-type system so the amount column of
// payloadOfPublishedExamples_data can hold "no amount" as an empty optional instead of a sentinel
// number.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// The PromptPay ID that initTestCase stores in the database's setting;
// printedCodeReadsBackToThePayload builds its expected payloads from it, so the two must stay the
// same.
const QString Mobile = QStringLiteral("0812345678");

// The bounding box of the items of these names.
QRectF boxOf(const DocumentPage& page, const QStringList& names)
{
    // Starts null so the first matching item's rect is taken as it is; when nothing matches the
    // result stays null, which settingOffPrintsNoCode tests with isNull().
    QRectF box;
    for (const PageItem& i : page.items)
        if (names.contains(i.name)) box = box.isNull() ? i.rect : box.united(i.rect);
    return box;
}

// The items of a page that show something, other than the code and its texts.
QList<PageItem> otherItems(const DocumentPage& page)
{
    QList<PageItem> out;
    for (const PageItem& i : page.items) {
        // The prefix drops the code and both of its texts, "promptpayCaption" and
        // "promptpayAmount", so none of them is checked against itself.
        if (i.name.startsWith(QLatin1String("promptpay"))) continue;
        // Blank text items draw nothing, so they are skipped and an empty spacer box may lie under
        // the code.
        if (i.kind == PageItem::Kind::Text && i.text.trimmed().isEmpty()) continue;
        out << i;
    }
    return out;
}

// The part of a text item's box its text takes (a wide box holding a short
// right-aligned amount does not cover the page left of it).
QRectF inkOf(const PageItem& i)
{
    // A line's box has zero width or height, and QRectF::intersects never reports an empty rect,
    // so the box is padded by 0.1 mm each side; without it a rule crossing the code would pass
    // unnoticed.
    if (i.kind == PageItem::Kind::Line) return QRectF(i.line.p1(), i.line.p2()).normalized().adjusted(-0.1, -0.1, 0.1, 0.1);
    if (i.kind != PageItem::Kind::Text) return i.rect;
    // The measured text size, capped by the box, gives the ink; e.g. a right-aligned amount 20 mm
    // wide in an 80 mm box whose right edge is at 90 gets x = 90 − 20 = 70, leaving the box's left
    // part free.
    const QSizeF size = textSizeMm(i.font, i.text, i.rect.width(), i.wordWrap);
    const double w = std::min(size.width(), i.rect.width());
    const double h = std::min(size.height(), i.rect.height());
    double x = i.rect.x();
    if (i.alignment & Qt::AlignRight) x = i.rect.right() - w;
    else if (i.alignment & Qt::AlignHCenter) x = i.rect.center().x() - w / 2;
    double y = i.rect.y();
    if (i.alignment & Qt::AlignBottom) y = i.rect.bottom() - h;
    else if (i.alignment & Qt::AlignVCenter) y = i.rect.center().y() - h / 2;
    return QRectF(x, y, w, h);
}

// Runs zbarimg on an image; the decoded texts, or nothing when it is missing.
std::optional<QStringList> decodeQr(const QString& png)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    // A missing decoder gives nullopt, which callers can tell apart from a decoder that read
    // nothing and gives an empty list.
    if (tool.isEmpty()) return std::nullopt;
    QProcess p;
    // "-Sdisable" turns every symbology off and "-Sqrcode.enable" turns QR back on, so only QR
    // symbols are read; "--raw" prints the bare data, one symbol per line.
    p.start(tool, {QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                   QStringLiteral("-Sqrcode.enable"), png});
    p.waitForFinished(60000);
    // The wait's result is not checked: a process that fails or runs out of time leaves no output,
    // and the empty list then fails the caller's comparison.
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestPaymentQr : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void payloadOfPublishedExamples_data();
    void payloadOfPublishedExamples();
    void crcOfTheCheckText();
    void idsAsTheSettingTakesThem_data();
    void idsAsTheSettingTakesThem();
    void nothingPrintsWithoutAnAmountOrTheSetting();
    void settingIsStoredAndRead();
    void everyReceiptPlacesTheCodeClear_data();
    void everyReceiptPlacesTheCodeClear();
    void settingOffPrintsNoCode();
    void printedCodeReadsBackToThePayload();

private:
    // Builds the document named by a data row: "receipt N" gives visit receipt layout N, "sale
    // NAME" the sale layout of that name, and any other text the fixed bill receipt.
    PageDocument document(const QString& which);

    // dir_ holds the generated demo folder for the whole run; db_ opens the clinic file in it, and
    // visit_ and sale_ hold the numbers picked in initTestCase.
    QTemporaryDir dir_;
    std::unique_ptr<Connection> db_;
    QString visit_, sale_;
};

void TestPaymentQr::initTestCase()
{
    // A small data set of one month keeps generation short while still giving visits and sales
    // with money on them.
    DemoOptions o;
    o.months = 1;
    o.visitsPerDay = 4;
    o.items = 40;
    o.patients = 30;
    QString error;
    const QString folder = dir_.path() + QStringLiteral("/demo");
    QVERIFY2(GenerateDemoData(folder, o, &error), qPrintable(error));
    db_ = std::make_unique<Connection>(folder + QStringLiteral("/dat_clinic.abs"));
    // A visit and a sale with some money on them.
    visit_ = scalar(*db_, QStringLiteral("select min(s.SERV_NO) from service s where exists"
                                         " (select 1 from service1 l where l.SERV_NO = s.SERV_NO and l.SUM > 0)"))
                 .toString();
    sale_ = scalar(*db_, QStringLiteral("select min(INV_NO) from invoice where SUM_TOTAL > 0"
                                        " and substr(INV_NO, 5, 1) in ('1', '2')"))
                .toString();
    // min() over no rows gives null, which reads as an empty string, so these checks stop the run
    // when the demo data has no paid visit or sale.
    QVERIFY(!visit_.isEmpty());
    QVERIFY(!sale_.isEmpty());
    // The update has no where clause, so every row of payment_qr takes the mobile ID and turns
    // printing on; the later tests switch QR_PRINT the same way.
    QVERIFY2(execSql(*db_, QStringLiteral("update payment_qr set QR_ID = :id, QR_PRINT = 1"), {{"id", Mobile}}, &error),
             qPrintable(error));
}

void TestPaymentQr::payloadOfPublishedExamples_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<std::optional<double>>("amount");
    QTest::addColumn<QString>("payload");
    const std::optional<double> none;
    // Rows without an amount carry "010211" and no tag 54; rows with one carry "010212" and tag
    // 54. The mobile 0801234567 appears as 0066801234567: its leading 0 is replaced by 0066.
    QTest::newRow("mobile") << "0801234567" << none
                            << "00020101021129370016A000000677010111011300668012345675802TH530376463046197";
    // Dashes are dropped before encoding, so this row expects exactly the payload of the plain
    // mobile.
    QTest::newRow("mobile with dashes") << "080-123-4567" << none
                                        << "00020101021129370016A000000677010111011300668012345675802TH530376463046197";
    // "+66" and the dashes are dropped, so 89-123-4567 becomes 0066891234567 and the CRC at the
    // end changes with it.
    QTest::newRow("mobile with +66") << "+66-89-123-4567" << none
                                     << "00020101021129370016A000000677010111011300668912345675802TH5303764630429C1";
    // A 13-digit ID goes into sub-tag 02 as it is, where a mobile goes into sub-tag 01.
    QTest::newRow("national ID") << "1111111111111" << none
                                 << "00020101021129370016A000000677010111021311111111111115802TH530376463047B5A";
    QTest::newRow("tax ID") << "0123456789012" << none
                            << "00020101021129370016A000000677010111021301234567890125802TH530376463040CBD";
    QTest::newRow("amount 4.22") << "000-000-0000" << std::optional<double>(4.22)
                                 << "00020101021229370016A000000677010111011300660000000005802TH530376454044.226304E469";
    // 420 is written with two decimals, "420.00", six characters, hence "5406".
    QTest::newRow("amount 420") << "089-999-9999" << std::optional<double>(420)
                                << "00020101021229370016A000000677010111011300668999999995802TH53037645406420.006304CF9E";
}

void TestPaymentQr::payloadOfPublishedExamples()
{
    QFETCH(QString, id);
    QFETCH(std::optional<double>, amount);
    QFETCH(QString, payload);
    QCOMPARE(PromptPayPayload(id, amount), payload);
}

void TestPaymentQr::crcOfTheCheckText()
{
    // "123456789" is the usual check text for CRC-16 variants; the empty string pins the start
    // value, since with no bytes nothing changes it from 0xFFFF.
    QCOMPARE(Crc16Ccitt("123456789"), quint16(0x29B1));
    QCOMPARE(Crc16Ccitt(""), quint16(0xFFFF));
}

void TestPaymentQr::idsAsTheSettingTakesThem_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused
    QTest::addColumn<bool>("storable");
    QTest::newRow("mobile") << "0812345678" << "0812345678" << true;
    QTest::newRow("mobile with dashes and blanks") << "081-234 5678" << "0812345678" << true;
    // A leading 66 on eleven digits is taken as the country code and replaced by 0.
    QTest::newRow("mobile with 66") << "66812345678" << "0812345678" << true;
    QTest::newRow("valid national ID") << "1-1017-00230-70-8" << "1101700230708" << true;
    // The wrong check digit only makes the ID unstorable; normalization still keeps the 13 digits
    // and a payload is still built from them.
    QTest::newRow("13 digits, wrong check digit") << "1101700230709" << "1101700230709" << false;
    QTest::newRow("nine digits") << "081234567" << "" << false;
    QTest::newRow("ten digits not starting with 0") << "1812345678" << "" << false;
    QTest::newRow("letters") << "08123x5678" << "" << false;
    QTest::newRow("fourteen digits") << "11017002307081" << "" << false;
}

void TestPaymentQr::idsAsTheSettingTakesThem()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(bool, storable);
    // An ID that cannot be normalized gives nullopt, compared here as an empty string.
    QCOMPARE(NormalizePromptPayId(typed).value_or(QString()), stored);
    QCOMPARE(PromptPayIdProblem(typed).isEmpty(), storable);
    // The payload is empty exactly when normalization fails, whatever PromptPayIdProblem says
    // about the check digit.
    QCOMPARE(PromptPayPayload(typed).isEmpty(), stored.isEmpty());
}

void TestPaymentQr::nothingPrintsWithoutAnAmountOrTheSetting()
{
    const PaymentQrSetting on{Mobile, true};
    // 150 with the setting on is the only call here expected to give a payload; every other call
    // breaks one condition: the amount, the setting or the ID.
    QVERIFY(!PaymentQrPayload(on, 150).isEmpty());
    QVERIFY(PaymentQrPayload(on, 0).isEmpty());
    QVERIFY(PaymentQrPayload(on, -20).isEmpty());
    QVERIFY(PaymentQrPayload(on, 0.004).isEmpty()); // rounds to nothing to pay
    QVERIFY(PaymentQrPayload({Mobile, false}, 150).isEmpty());
    QVERIFY(PaymentQrPayload({QStringLiteral("12345"), true}, 150).isEmpty());
    // 99.995 rounds up to 100.00, so the amount field grows to six characters, "5406100.00".
    QVERIFY(PaymentQrPayload(on, 99.995).contains(QStringLiteral("5406100.00")));
    QVERIFY(PaymentQrPayload(on, qQNaN()).isEmpty());
    QVERIFY(PaymentQrPayload(on, 1e10).isEmpty()); // more than the amount field holds
    // "9999999999.99" has 13 characters and is accepted; 1e10 written with two decimals needs 14
    // and is refused above.
    QVERIFY(PaymentQrPayload(on, 9999999999.99).contains(QStringLiteral("54139999999999.99")));
}

void TestPaymentQr::settingIsStoredAndRead()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("one.abs"));
    // An empty refusal text means the file was created.
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(file)), QString());
    const Connection c(file);
    // A new file starts with the code off.
    auto read = ReadPaymentQrSetting(c);
    QVERIFY(read);
    QVERIFY(!read->print);
    QVERIFY(read->id.isEmpty());
    // Saving overwrites the single row instead of adding one, as the count below checks.
    QVERIFY(SavePaymentQrSetting(c, {QStringLiteral("1101700230708"), true}));
    read = ReadPaymentQrSetting(c);
    QVERIFY(read);
    QCOMPARE(read->id, QStringLiteral("1101700230708"));
    QVERIFY(read->print);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from payment_qr")).toInt(), 1);
    // A file whose row went missing gets it back on save.
    QVERIFY(execSql(c, QStringLiteral("delete from payment_qr")));
    QVERIFY(SavePaymentQrSetting(c, {Mobile, false}));
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from payment_qr")).toInt(), 1);
    QCOMPARE(ReadPaymentQrSetting(c)->id, Mobile);
}

PageDocument TestPaymentQr::document(const QString& which)
{
    // The layout number follows the eight characters of "receipt ", so "receipt 4" gives layout 4.
    if (which.startsWith(QLatin1String("receipt "))) {
        const auto data = ReadReceiptData(*db_, visit_);
        // qFatal ends the whole run, since a helper returning a value cannot use QVERIFY;
        // ReadReceiptData's result wraps an optional, and both levels must hold a value.
        if (!data || !data->has_value()) qFatal("no receipt of %s", qPrintable(visit_));
        return ReceiptDocument(**data, which.mid(8).toInt());
    }
    if (which.startsWith(QLatin1String("sale "))) {
        // Printout 2 of the sale; printout 1 is the one settingOffPrintsNoCode expects never to
        // carry the code.
        const auto data = ReadTradePrintData(*db_, sale_, 2);
        if (!data) qFatal("%s", qPrintable(Told(data)));
        const QString layout = which.mid(5);
        // Only these four layouts can be named, the same four the data function lists; any other
        // name ends in qFatal below.
        for (TradeLayout l : {TradeLayout::TPrnDO8, TradeLayout::TPrnDO9, TradeLayout::TPrnDO4s, TradeLayout::TPrnDO9s})
            if (TradeLayoutName(l) == layout) return TradePrintout(*data, l);
        qFatal("no layout %s", qPrintable(layout));
    }
    // The bill's receipt of two credit visits.
    CustomerBillPrint p;
    p.bill.bill = QStringLiteral("2569-12-1");
    p.bill.partyName = QStringLiteral("บริษัท สุขใจ จำกัด");
    // Two documents of 1250.5 and 2501.0 give a total of 3751.5, so the code's amount must be the
    // sum and not one document's amount.
    for (int i = 1; i <= 2; ++i) {
        BillDocument d;
        d.number = QStringLiteral("SV0110000%1").arg(i);
        d.date = QStringLiteral("0%1/12/2569").arg(i);
        d.amount = 1250.5 * i;
        p.lines.documents << d;
        p.lines.total += d.amount;
    }
    // The bill takes the setting as stored in the database, so turning QR_PRINT off turns its code
    // off too; the read's result is dereferenced without a check.
    p.paymentQr = *ReadPaymentQrSetting(*db_);
    return CustomerReceiptDocument(p);
}

void TestPaymentQr::everyReceiptPlacesTheCodeClear_data()
{
    QTest::addColumn<QString>("which");
    // Six receipt layouts, four sale layouts and the bill make eleven rows.
    for (int layout = 0; layout <= 5; ++layout) {
        const QString name = QStringLiteral("receipt %1").arg(layout);
        QTest::newRow(qPrintable(name)) << name;
    }
    for (const char* layout : {"TPrnDO8", "TPrnDO9", "TPrnDO4s", "TPrnDO9s"}) {
        const QString name = QStringLiteral("sale %1").arg(QLatin1String(layout));
        QTest::newRow(qPrintable(name)) << name;
    }
    QTest::newRow("bill receipt") << "bill";
}

// The code, its caption and its amount sit on the paper, clear of every
// other item of the page; the amount is the total the page prints.
void TestPaymentQr::everyReceiptPlacesTheCodeClear()
{
    QFETCH(QString, which);
    const PageDocument doc = document(which);
    // Only the last page is checked, the one expected to carry the code.
    const DocumentPage& page = doc.pages.last();
    const QRectF code = boxOf(page, {QStringLiteral("promptpay")});
    QVERIFY2(!code.isEmpty(), "no code printed");
    // Square to within 0.01 mm.
    QVERIFY2(qAbs(code.width() - code.height()) < 0.01, "the code is not square");
    QVERIFY(code.width() >= 12); // modules of a third of a millimetre and more
    // paperSizeMm gives millimetres, the unit of the item rects, so containment is checked
    // directly.
    const QRectF paper(QPointF(0, 0), doc.paperSizeMm());
    const QRectF texts = boxOf(page, {QStringLiteral("promptpayCaption"), QStringLiteral("promptpayAmount")});
    QVERIFY(paper.contains(code));
    QVERIFY(paper.contains(texts));
    QVERIFY2(!code.intersects(texts), "the caption overlaps the code");
    for (const PageItem& i : otherItems(page)) {
        const QRectF ink = inkOf(i);
        const QString what = QStringLiteral("%1 '%2' at %3,%4 %5x%6")
                                 .arg(i.name, i.text)
                                 .arg(ink.x())
                                 .arg(ink.y())
                                 .arg(ink.width())
                                 .arg(ink.height());
        QVERIFY2(!code.intersects(ink), qPrintable(QStringLiteral("the code overlaps ") + what));
        QVERIFY2(!texts.intersects(ink), qPrintable(QStringLiteral("the caption overlaps ") + what));
    }
    QCOMPARE(namedTexts(page, "promptpayCaption"), QStringList{PaymentQrCaption()});
    const QStringList amount = namedTexts(page, "promptpayAmount");
    QCOMPARE(amount.size(), 1);
    const QString printedTotal = amount.first().chopped(4); // without " บาท"
    bool found = false;
    // The printed amount must equal, text for text, some other text item of the page, so a total
    // the page formats differently from the code's amount fails here.
    for (const PageItem& i : page.items)
        if (i.kind == PageItem::Kind::Text && !i.name.startsWith(QLatin1String("promptpay")) && i.text == printedTotal)
            found = true;
    QVERIFY2(found, qPrintable(QStringLiteral("the amount %1 is no total of the page").arg(printedTotal)));
}

void TestPaymentQr::settingOffPrintsNoCode()
{
    QString error;
    // The setting lives in the database, so this one update turns the code off for every document
    // built below.
    QVERIFY(execSql(*db_, QStringLiteral("update payment_qr set QR_PRINT = 0"), {}, &error));
    for (const QString& which : {QStringLiteral("receipt 1"), QStringLiteral("receipt 4"), QStringLiteral("sale TPrnDO8"),
                                QStringLiteral("bill")}) {
        const PageDocument doc = document(which);
        // Every page is checked, not only the last; a null box means neither the code nor its
        // caption is placed anywhere.
        for (const DocumentPage& page : doc.pages)
            QVERIFY2(boxOf(page, {QStringLiteral("promptpay"), QStringLiteral("promptpayCaption")}).isNull(),
                     qPrintable(which));
    }
    // The sale's first printout (no receipt) never carries it.
    QVERIFY(execSql(*db_, QStringLiteral("update payment_qr set QR_PRINT = 1"), {}, &error));
    // Printing is on again, so an empty result here comes from this being the first printout and
    // not from the setting; it also leaves the setting on for the test after.
    const auto data = ReadTradePrintData(*db_, sale_, 1);
    QVERIFY(data);
    QVERIFY(TradePrintout(*data, TradeLayout::TPrnDO8).pages.last().named(QStringLiteral("promptpay")).isEmpty());
}

// A receipt written as a PDF and scanned back at printer resolution gives
// the payload of its total.
void TestPaymentQr::printedCodeReadsBackToThePayload()
{
    // A missing tool skips the test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) QSKIP("zbarimg (zbar-tools) is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
    QString error;
    // Set again so this test does not hang on the order or outcome of settingOffPrintsNoCode.
    QVERIFY(execSql(*db_, QStringLiteral("update payment_qr set QR_PRINT = 1"), {}, &error));
    QTemporaryDir dir;
    for (const QString& which : {QStringLiteral("receipt 2"), QStringLiteral("receipt 4"), QStringLiteral("bill")}) {
        const PageDocument doc = document(which);
        const QStringList amount = namedTexts(doc.pages.last(), "promptpayAmount");
        QCOMPARE(amount.size(), 1);
        // The printed amount without " บาท" and its thousands separators, e.g. "3,751.50" gives
        // 3751.5; the expected payload comes from what the page shows, so page and symbol must
        // agree.
        const double total = amount.first().chopped(4).remove(QLatin1Char(',')).toDouble();
        const QString expected = PromptPayPayload(Mobile, total);
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        const AttemptStatus written = writePdf(doc, pdf);
        QVERIFY2(written, qPrintable(Told(written)));
        const QString pngBase = dir.filePath(QStringLiteral("page"));
        QProcess ppm;
        // 300 dpi greyscale of the last page only: "-f" with "-singlefile" renders that one page
        // into pngBase plus ".png", with no page number added.
        ppm.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                  {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                   QStringLiteral("-f"), QString::number(doc.pageCount()), QStringLiteral("-singlefile"), pdf, pngBase});
        QVERIFY(ppm.waitForFinished(60000));
        QCOMPARE(ppm.exitCode(), 0);
        const auto decoded = decodeQr(pngBase + QStringLiteral(".png"));
        // decodeQr gives nullopt only when zbarimg is missing, which the skip above already rules
        // out.
        QVERIFY(decoded);
        // Exactly one symbol must be read, and it must equal the payload.
        QCOMPARE(*decoded, QStringList{expected});
    }
}

QTEST_MAIN(TestPaymentQr)
#include "test_paymentqr.moc"
