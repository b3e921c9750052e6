// The trade document screen driven through its widgets: the kinds from the
// menu's mode and the VAT setting, numbering, the party, the header checks
// and totals, lines with their amounts and stock, rights by level, and the
// states across commands (a panel open while the user navigates, a save
// refused under another computer's lock).

#include "app/sharedstate.h"
#include "data/numbers.h"
#include "data/stock.h"
#include "platform/ui/lazypage.h"
#include "platform/ui/messageservice.h"
#include "registries/itempicker.h"
#include "support/documentdriver.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"
#include "trade/tradescreen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

namespace {

QLineEdit* edit(QWidget* w, const char* name) { return lineEdit(w, name); }
QPushButton* button(QWidget* w, const char* name) { return pushButton(w, name); }
QString label(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }

QString one(const DataFolderFixture& f, const QString& sql) { return scalar(f.db(), sql).toString(); }

// A business with or without VAT, a salesperson, two customers and a
// supplier, a drug with stock tracked and a service without.
void seed(DataFolderFixture& f, bool vat, const char* pricesIncludeVat = "0")
{
    // The VAT flag is stored as the text "1" or "0", never as a boolean, and the kind a screen
    // opens as depends on it.
    FIXTURE_SQL(f, "update sevrsys set F_PER1 = :v", {"v", vat ? QStringLiteral("1") : QStringLiteral("0")});
    // Each kind's head is its prefix followed by the kind digit, so DN01 gives DN011 for kind 1,
    // IV01 gives IV012, RC01 gives RC013, RV01 gives RV014, QT01 gives QT017 and QV01 gives QV018,
    // as kindsOfTheMenu_data expects.
    FIXTURE_SQL(f, "update quorvexsys set PREFIX1 = 'DN01', PREFIX2 = 'IV01', PREFIX3 = 'RC01', PREFIX4 = 'RV01',"
                   " PREFIX7 = 'QT01', PREFIX8 = 'QV01', TYPE_VAT = :t",
                {"t", QString::fromLatin1(pricesIncludeVat)});
    // The one salesperson is the entry that newDocument selects with index 0 of cbSalesperson.
    FIXTURE_SQL(f, "insert into sale (SALE_NO, SALE_NAME) values ('E01', 'สมศรี ขายดี')");
    // C01 brings a discount of 50, the terms "สด" and an address, while C02 brings no discount,
    // the terms "30 ว." and an empty address; the tests below tell the two apart by these values.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CRE, CUST_DISC, CUST_ADD1) values"
                   " ('C01', 'ร้านยาใจดี', 'สด', 50, '1 ถนนสุขุมวิท'), ('C02', 'คลินิกรักษา', '30 ว.', 0, '')");
    // S01 is the only supplier, and it is the party of every goods-received document in these
    // tests.
    FIXTURE_SQL(f, "insert into supply (CUST_NO, CUST_NAME, CUST_CRE, CUST_DISC) values ('S01', 'บริษัทยาไทย', '30 ว.', 0)");
    // P1 has 4 on hand with stock tracked (CUT_STOCK '1'), selling at 100 and buying at 60; SV has
    // none on hand and is not tracked, so it can be sold in any quantity.
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_SPRICE, PRO_BPRICE, PRO_TOTAL, CUT_STOCK,"
                   " TAX_RATE, WARN_TERM) values"
                   " ('P1', 'พาราเซตามอล', 'กล่อง', 100, 60, 4, '1', 7, ''),"
                   " ('SV', 'ค่าบริการจัดส่ง', 'ครั้ง', 50, 0, 0, '0', 7, '')");
}

// Opens the screen of a mode (1 sale, 3 goods received, 7 quotation).
std::unique_ptr<TradeScreen> openScreen(int mode)
{
    // The mode must be set before the screen is constructed. The screen uses whatever folder and
    // message service the caller already has alive, as stockOfSalesAndQuotations shows.
    shared().TradeMode = mode;
    auto w = std::make_unique<TradeScreen>();
    w->show();
    return w;
}

// A trade screen over a folder seed() filled: what the test adds to the
// folder or scripts comes before open(mode), which names the parts:
// auto& [f, msgs, w] = opening.open(mode);
struct SeededTradeScreen : OpenDocumentScreen<TradeScreen> {
    // Seeding happens in the constructor, so a test can change the folder or script answers
    // through folder and messages before calling open.
    explicit SeededTradeScreen(bool vat) { seed(folder, vat); }

    OpenDocumentScreen& open(int mode)
    {
        // The mode is written to shared state before the base open builds the screen.
        shared().TradeMode = mode;
        return OpenDocumentScreen::open();
    }
};

// A new document for a party, saved; the first number of a head answered.
bool newDocument(TradeScreen& w, const QString& partyCode, const QString& terms = QString())
{
    // The first number of a head is taken from the scripted message service, so the caller must
    // queue that answer before the save that needs it.
    w.addDocument();
    QLineEdit* code = edit(&w, "edPartyCode");
    code->setText(partyCode);
    // Entering the code fills the party's terms, discount and address; partyDiscountAndTerms
    // checks these against the seed.
    w.enterPartyCode();
    // A salesperson is chosen every time, so a refusal here comes from the party, the terms or the
    // number, not from a missing salesperson.
    child<QComboBox>(&w, "cbSalesperson")->setCurrentIndex(0);
    // With no terms given, the document keeps the terms the party brought with it.
    if (!terms.isEmpty()) child<QComboBox>(&w, "cbTerms")->setCurrentText(terms);
    // The result is whatever saveDocument reports, so a refusal shows up as false here instead of
    // failing inside the helper.
    return w.saveDocument();
}

// Opens a new line, fills the item code, quantity, price and discount through the panel, and
// returns whether saveLine accepted it. A refused line leaves the panel open in add mode.
bool typeLine(TradeScreen& w, const QString& code, const QString& qty, const QString& price = QString(),
              const QString& discount = QStringLiteral("0"))
{
    w.addLine();
    FillLinePanel(&w, code, qty, price, discount);
    return w.saveLine();
}

// The three labels are joined by single spaces, in the same order as the "shown" columns: before
// tax, tax, then grand total.
QString totals(TradeScreen& w)
{
    return label(&w, "lblBeforeTax") + QLatin1Char(' ') + label(&w, "lblTax") + QLatin1Char(' ') + label(&w, "lblTotal");
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without the suffix,
// and QtTest runs that slot once per row.
class TestTradeScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsOfTheMenu_data();
    void kindsOfTheMenu();
    void firstNumberThenTheNext();
    void headerChecks_data();
    void headerChecks();
    void partyDiscountAndTerms();
    void lineAmountsAndTotals_data();
    void lineAmountsAndTotals();
    void stockOfSalesAndQuotations();
    void goodsReceivedRaiseStockAtOnce();
    void saveWithoutAnItemIsRefused();
    void theLineTakesTheItemTheSearchShows_data();
    void theLineTakesTheItemTheSearchShows();
    void panelOpenLocksTheDocument();
    void refusedSaveKeepsTheEntry();
    void levelsAboveThreeCannotEditOrDelete_data();
    void levelsAboveThreeCannotEditOrDelete();
    void deleteNeedsNoLines();
    void searchPages();
    void goodsReceivedLineSlipsAreRefused_data();
    void goodsReceivedLineSlipsAreRefused();
    void headerDiscountSlipsAreRefused_data();
    void headerDiscountSlipsAreRefused();
    void aDueDateMustBeARealDay_data();
    void aDueDateMustBeARealDay();
    void aFirstNumberThatCannotBeIssuedIsTold();
    void aShortPrefixIsToldWhereToMendIt();
    void thePartyAndSearchPagesAreMadeWhenFirstUsed();
};

void TestTradeScreen::kindsOfTheMenu_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("partyLabel");
    QTest::addColumn<QString>("print1");
    QTest::addColumn<QString>("head");
    // Row tags are the kind digits: a mode opens as one of two kinds, chosen by the VAT flag.
    QTest::newRow("1") << 1 << false << "ขายสินค้าโดย ใบส่งของ ชั่วคราว  DELIVERY  ORDER" << "รหัสลูกค้า" << "ใบส่งของ" << "DN011";
    QTest::newRow("2") << 1 << true << "ขายสินค้าโดย ใบกำกับภาษี  TAX INVOICE " << "รหัสลูกค้า" << "ใบส่งสินค้า/กำกับ" << "IV012";
    QTest::newRow("3") << 3 << false << "ซื้อสินค้า/วัตถุดิบ โดยภาษีเหมาจ่าย  " << "รหัสผู้ขาย" << "ใบนำเข้า" << "RC013";
    QTest::newRow("4") << 3 << true << "ซื้อสินค้า/วัตถุดิบ โดยภาษีมูลค่าเพิ่ม" << "รหัสผู้ขาย" << "ใบนำเข้า" << "RV014";
    QTest::newRow("7") << 7 << false << "ใบเสนอราคา" << "รหัสผู้ซื้อ" << "ใบเสนอราคา" << "QT017";
    QTest::newRow("8") << 7 << true << "ใบเสนอราคา" << "รหัสผู้ซื้อ" << "ใบเสนอราคา" << "QV018";
}

void TestTradeScreen::kindsOfTheMenu()
{
    QFETCH(int, mode);
    QFETCH(bool, vat);
    QFETCH(QString, title);
    QFETCH(QString, partyLabel);
    QFETCH(QString, print1);
    QFETCH(QString, head);
    SeededTradeScreen opening(vat);
    auto& [f, msgs, w] = opening.open(mode);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(label(w.get(), "lblPartyCode"), partyLabel);
    QCOMPARE(button(w.get(), "btnPrint1")->text(), print1);
    // The head is the seeded prefix plus the kind digit, for example QV01 with 8 gives QV018.
    QCOMPARE(w->context().head, head);
    // The header discount is hidden for the VAT sale and goods received.
    QCOMPARE(edit(w.get(), "edDiscount")->isVisibleTo(w.get()), w->context().kind.digit != 2 && w->context().kind.digit != 4);
    // This answers the first-number prompt, so the document number becomes the head followed by
    // 000001.
    msgs.input(QStringLiteral("000001"));
    QVERIFY(newDocument(*w, mode == 3 ? QStringLiteral("S01") : QStringLiteral("C01")));
    QCOMPARE(w->currentDocument(), head + QStringLiteral("000001"));
    // The kind's print commands work on a document shown; "------" stays disabled.
    for (const char* name : {"btnPrint1", "btnPrint2", "btnDocumentSet"}) {
        QPushButton* b = button(w.get(), name);
        // A button counts as enabled only when its text names a print the kind has; an empty text
        // or "------" must stay disabled.
        QCOMPARE(b->isEnabled(), !b->text().isEmpty() && b->text() != QLatin1String("------"));
    }
    // The header table depends on the kind, so its name is asked of the context instead of being
    // written here.
    const QString type = one(f, QStringLiteral("select inv_type from %1").arg(w->context().kind.headerTable()));
    // Every digit is stored as itself except 8, which is stored as 7; for example a VAT quotation
    // has inv_type "7", while a VAT goods received keeps "4".
    QCOMPARE(type, w->context().kind.digit == 8 ? QStringLiteral("7") : QString::number(w->context().kind.digit));
}

void TestTradeScreen::firstNumberThenTheNext()
{
    SeededTradeScreen opening(false);
    // The answer is queued before the screen opens; only the first document of the head uses it.
    opening.messages.input(QStringLiteral("001007"));
    auto& [f, msgs, w] = opening.open(3);
    QVERIFY(newDocument(*w, QStringLiteral("S01")));
    QCOMPARE(w->currentDocument(), QStringLiteral("RC013001007"));
    QVERIFY(newDocument(*w, QStringLiteral("S01")));
    // The second document takes the next number, 001007 plus one giving 001008, without asking
    // again.
    QCOMPARE(w->currentDocument(), QStringLiteral("RC013001008"));
    // The que table holds the last number issued, full head included.
    QCOMPARE(one(f, QStringLiteral("select que_ord_n from que")), QStringLiteral("RC013001008"));
    w->moveDocument(-1);
    QCOMPARE(w->currentDocument(), QStringLiteral("RC013001007"));
    // From the first of two documents, a step of 2 lands on the last one rather than beyond it.
    w->moveDocument(2);
    QCOMPARE(w->currentDocument(), QStringLiteral("RC013001008"));
}

void TestTradeScreen::headerChecks_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("terms");
    QTest::addColumn<bool>("party");
    QTest::addColumn<QStringList>("messages");
    // 31/02 is not a real day, so only the date check fails.
    QTest::newRow("no such day") << "31/02/2569" << "สด" << true << QStringList{"ข้อมูล วันที่ ไม่ถูกต้อง ..."};
    QTest::newRow("no terms") << "01/02/2569" << "" << true << QStringList{"ข้อมูล กำหนดชำระเงิน ไม่ถูกต้อง ..."};
    // "8 ว." is not one of the offered terms, and that yields a message different from empty
    // terms.
    QTest::newRow("terms typed outside the list") << "01/02/2569" << "8 ว." << true
                                                  << QStringList{"กำหนดชำระ ไม่ถูกต้อง ไม่สามารถบันทึกได้"};
    QTest::newRow("no party") << "01/02/2569" << "สด" << false << QStringList{"ขาดรายละเอียดลูกค้า ไม่สามรถบันทึกได้ "};
    // The only difference in this row is the discount typed at the check below; the other fields
    // are valid.
    QTest::newRow("discount that is no number") << "01/02/2569" << "สด" << true
                                                << QStringList{"กำลัง Initial ระบบ สำหรับข้อมูลเริ่มต้นเท่านั้น ..."};
    // Both faults are told in one save, terms first and party second, so the checks do not stop at
    // the first failure.
    QTest::newRow("both") << "01/02/2569" << "8 ว." << false
                          << QStringList{"กำหนดชำระ ไม่ถูกต้อง ไม่สามารถบันทึกได้", "ขาดรายละเอียดลูกค้า ไม่สามรถบันทึกได้ "};
}

void TestTradeScreen::headerChecks()
{
    QFETCH(QString, date);
    QFETCH(QString, terms);
    QFETCH(bool, party);
    QFETCH(QStringList, messages);
    SeededTradeScreen opening(false);
    auto& [f, msgs, w] = opening.open(1);
    w->addDocument();
    if (party) {
        edit(w.get(), "edPartyCode")->setText(QStringLiteral("C01"));
        w->enterPartyCode();
    }
    edit(w.get(), "edDate")->setText(date);
    child<QComboBox>(w.get(), "cbTerms")->setCurrentText(terms);
    child<QComboBox>(w.get(), "cbSalesperson")->setCurrentIndex(0);
    // Only the rows whose tag starts with "discount" type "5O", whose last character is a letter,
    // so the text is not a number.
    if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("discount")))
        edit(w.get(), "edDiscount")->setText(QStringLiteral("5O"));
    QVERIFY(!w->saveDocument());
    QCOMPARE(msgs.texts(), messages);
    // A refused save keeps the screen in add mode, and no invoice row is written.
    QCOMPARE(w->mode(), QStringLiteral("add"));
    QCOMPARE(one(f, QStringLiteral("select count(*) from invoice")), QStringLiteral("0"));
}

// The party's terms and discount come with it; "สด" is paid at once.
void TestTradeScreen::partyDiscountAndTerms()
{
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C01")));
    // For C01: terms "สด", fg_ok 1, the party discount of 50, and totals of 0 because there are no
    // lines yet.
    QCOMPARE(f.rowsText(QStringLiteral("select cust_cre, fg_ok, discount, total, sum_total from invoice"), QStringLiteral("|")),
             QStringLiteral("สด|1|50|0|0"));
    // Nothing is taken off a total of zero, so the discount of 50 does not drive it below 0.00.
    QCOMPARE(label(w.get(), "lblTotal"), QStringLiteral("0.00"));
    QCOMPARE(edit(w.get(), "edAddress1")->text(), QStringLiteral("1 ถนนสุขุมวิท"));
    QVERIFY(newDocument(*w, QStringLiteral("C02")));
    // C02's terms "30 ว." are not paid at once, so fg_ok is 0.
    QCOMPARE(one(f, QStringLiteral("select fg_ok from invoice where cust_no = 'C02'")), QStringLiteral("0"));
    // An edit that keeps the terms keeps the money status the billing screens set.
    FIXTURE_SQL(f, "update invoice set fg_ok = 2, fg_bill = 1 where cust_no = 'C02'");
    // The document is shown again so the screen reads the flags just written to the folder before
    // the edit begins.
    w->showDocument(w->currentDocument());
    w->editDocument();
    edit(w.get(), "edReference")->setText(QStringLiteral("PO-77"));
    QVERIFY(w->saveDocument());
    QCOMPARE(one(f, QStringLiteral("select fg_ok || '|' || fg_bill || '|' || ref_order from invoice where cust_no = 'C02'")),
             QStringLiteral("2|1|PO-77"));
    // Changing the terms to "สด" sets fg_ok back to 1, overriding the value of 2 set above.
    w->editDocument();
    child<QComboBox>(w.get(), "cbTerms")->setCurrentText(QStringLiteral("สด"));
    QVERIFY(w->saveDocument());
    QCOMPARE(one(f, QStringLiteral("select fg_ok from invoice where cust_no = 'C02'")), QStringLiteral("1"));
}

void TestTradeScreen::lineAmountsAndTotals_data()
{
    QTest::addColumn<bool>("vat");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("stored"); // price|tax|total of the line
    QTest::addColumn<QString>("shown");  // before tax, tax, grand total
    // 3 × 100 = 300, less 10% gives 270. With C01's header discount of 50 the grand total is 270 −
    // 50 = 220, while tax stays 0 without VAT.
    QTest::newRow("kind 1, party discount 50") << false << "C01" << "270|0|270" << "270.00 0.00 220.00";
    // With VAT, 7% of 270 is 18.9, so the line total is 288.9.
    QTest::newRow("kind 2") << true << "C01" << "270|18.9|288.9" << "270.00 18.90 288.90";
    QTest::newRow("kind 1, no discount") << false << "C02" << "270|0|270" << "270.00 0.00 270.00";
}

// 3 × 100.00 less 10% of an item at 7%.
void TestTradeScreen::lineAmountsAndTotals()
{
    QFETCH(bool, vat);
    QFETCH(QString, party);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    SeededTradeScreen opening(vat);
    // Stock is raised to 100 so that a quantity of 3 is never short.
    FIXTURE_SQL(opening.folder, "update product set pro_total = 100 where pro_no = 'P1'");
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, party));
    QVERIFY(typeLine(*w, QStringLiteral("P1"), QStringLiteral("3"), QStringLiteral("100"), QStringLiteral("10")));
    // Rounding to four places lets the stored doubles be compared as text, for example 18.9
    // instead of a long binary fraction.
    QCOMPARE(f.rowsText(QStringLiteral("select round(price * 10000) / 10000, round(tax * 10000) / 10000,"
                                       " round(total * 10000) / 10000 from invoice1"),
                        QStringLiteral("|")),
             stored);
    QCOMPARE(totals(*w), shown);
    const QString header = one(f, QStringLiteral("select sum_total from invoice"));
    // The header's sum_total, formatted like the labels, must equal the grand total, which is the
    // third field of shown.
    QCOMPARE(FormatNumber(header.toDouble(), QStringLiteral("##,###,##0.00")), shown.section(QLatin1Char(' '), 2));
    // No information message appears on the way, so the line is not reported short or invalid.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), QStringList());
}

void TestTradeScreen::stockOfSalesAndQuotations()
{
    // The fixture and message service are created here and outlive both screens, so the sale and
    // the quotation work on one folder.
    DataFolderFixture f;
    seed(f, false); // 4 on hand of P1
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    auto sale = openScreen(1);
    QVERIFY(newDocument(*sale, QStringLiteral("C02")));
    // 5 is more than the 4 on hand, so the line is refused.
    QVERIFY(!typeLine(*sale, QStringLiteral("P1"), QStringLiteral("5")));
    QCOMPARE(msgs.texts().last(), QStringLiteral("จำนวนไม่พอ..."));
    QCOMPARE(sale->lineMode(), QStringLiteral("add")); // the panel stays open
    // The panel is closed before typeLine opens a new line.
    sale->closeLinePanel();
    QVERIFY(typeLine(*sale, QStringLiteral("P1"), QStringLiteral("3")));
    // 1 on hand, the line holds 3: 4 is accepted, 5 is not.
    for (const auto& [qty, accepted] : {std::pair{"4", true}, std::pair{"5", false}}) {
        sale->editLine();
        // Available shows 4: the 1 left on hand plus the 3 this line already holds.
        QCOMPARE(edit(sale.get(), "edAvailable")->text(), QStringLiteral("4"));
        edit(sale.get(), "edQty")->setText(QString::fromLatin1(qty));
        QCOMPARE(sale->saveLine(), accepted);
        if (!accepted) sale->closeLinePanel();
    }
    // After the line is raised to 4, nothing is left on hand.
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 0.0);
    // An item whose stock is not tracked moves none and is never short.
    QVERIFY(typeLine(*sale, QStringLiteral("SV"), QStringLiteral("9")));
    QCOMPARE(one(f, QStringLiteral("select stk_post from invoice1 where pro_no = 'SV'")).toDouble(), 0.0);
    // The sale screen is destroyed before the quotation screen opens on the same folder.
    sale.reset();

    msgs.input(QStringLiteral("000001"));
    auto quotation = openScreen(7);
    QVERIFY(newDocument(*quotation, QStringLiteral("C02")));
    // A quotation of 5 with 0 on hand is accepted and takes no stock, which stays at 0.
    QVERIFY(typeLine(*quotation, QStringLiteral("P1"), QStringLiteral("5")));
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 0.0);
}

void TestTradeScreen::goodsReceivedRaiseStockAtOnce()
{
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    QVERIFY(newDocument(*w, QStringLiteral("S01")));
    w->addLine();
    QLineEdit* search = edit(w.get(), "edItemSearch");
    search->setText(QStringLiteral("P1"));
    // Enter in the search field picks the item, and only then does the panel fill its price.
    QTest::keyClick(search, Qt::Key_Return);
    // Goods received take the buying price of 60, not the selling price of 100.
    QCOMPARE(edit(w.get(), "edPrice")->text(), QStringLiteral("60")); // the buying price
    edit(w.get(), "edQty")->setText(QStringLiteral("10"));
    QVERIFY(w->saveLine());
    // 4 on hand plus 10 received gives 14.
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 14.0);
    QCOMPARE(one(f, QStringLiteral("select stk_post from order1")).toDouble(), 2.0);
    // Sold meanwhile: the received units cannot be taken back below zero.
    FIXTURE_SQL(f, "insert into invoice1 (inv_no, pro_no, pro_qty, stk_post) values ('X', 'P1', 12, 1)");
    w->editLine();
    edit(w.get(), "edQty")->setText(QStringLiteral("7"));
    QVERIFY(!w->saveLine());
    QCOMPARE(msgs.texts().last(), QStringLiteral("จำนวนไม่พอ..."));
    w->closeLinePanel();
    // This answers the delete confirmation; removing all 10 received units would leave 2 − 10 =
    // −8, so the delete is refused and the line remains.
    msgs.answer(true);
    w->deleteLine();
    QCOMPARE(msgs.texts().last(), QStringLiteral("จำนวนไม่พอ..."));
    QCOMPARE(one(f, QStringLiteral("select count(*) from order1")), QStringLiteral("1"));
}

void TestTradeScreen::saveWithoutAnItemIsRefused()
{
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C02")));
    QVERIFY(typeLine(*w, QStringLiteral("P1"), QStringLiteral("1")));
    // A new line: the item of the last search is not offered again.
    w->addLine();
    edit(w.get(), "edQty")->setText(QStringLiteral("1"));
    QVERIFY(!w->saveLine());
    QCOMPARE(msgs.texts().last(), QStringLiteral("ใส่รหัสสินค้าก่อน..."));
    // An item that is not found (by code only the exact code) leaves none chosen.
    QLineEdit* search = edit(w.get(), "edItemSearch");
    // "NOPE" matches nothing, and "P" is only the start of P1; lookup by code needs the whole
    // code.
    for (const char* text : {"NOPE", "P"}) {
        search->setText(QString::fromLatin1(text));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(msgs.texts().last(), QStringLiteral("ไม่พบข้อมูลนี้..."));
        QVERIFY(!w->saveLine());
        QCOMPARE(msgs.texts().last(), QStringLiteral("ใส่รหัสสินค้าก่อน..."));
    }
    // The lowercase "p1" still finds P1, and the quantity typed earlier is kept.
    search->setText(QStringLiteral("p1"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(edit(w.get(), "edQty")->text(), QStringLiteral("1"));
    // Picking the item does not save the line, so only the first line is stored.
    QCOMPARE(one(f, QStringLiteral("select count(*) from invoice1")), QStringLiteral("1"));
}

void TestTradeScreen::theLineTakesTheItemTheSearchShows_data()
{
    QTest::addColumn<QStringList>("steps"); // RunItemSearchSteps
    QTest::addColumn<QString>("stored");    // the item of the line saved, none when empty
    QTest::addColumn<QStringList>("told");
    // The not-picked message comes from the registry helper, so this test does not hold its text.
    const QString notPicked = ItemNotPickedText();
    const QString noCode = QStringLiteral("ใส่รหัสสินค้าก่อน...");
    QTest::newRow("picked with Enter") << QStringList{"pick P1", "save"} << "P1" << QStringList();
    // The text is changed after the pick without pressing Enter, so the text no longer shows the
    // picked item and the save is refused.
    QTest::newRow("another code typed without Enter") << QStringList{"pick P1", "type SV", "save"} << ""
                                                      << QStringList{notPicked};
    // An unknown code with Enter clears the earlier pick, so the save that follows is told there
    // is no code.
    QTest::newRow("an unknown code and Enter") << QStringList{"pick P1", "pick ZZZ999", "save"} << ""
                                               << QStringList{QStringLiteral("ไม่พบข้อมูลนี้..."), noCode};
    // After one refusal, picking SV with Enter makes the next save store SV.
    QTest::newRow("picked again after the refusal")
        << QStringList{"pick P1", "type SV", "save", "pick SV", "save"} << "SV" << QStringList{notPicked};
    QTest::newRow("by name, another name typed") << QStringList{"name", "pick พารา", "type ค่า", "save"} << ""
                                                 << QStringList{notPicked};
    // Changing the search choice after a pick drops the pick, and the save is refused for having
    // no code.
    QTest::newRow("the choice changed after the pick") << QStringList{"pick P1", "name", "save"} << ""
                                                       << QStringList{noCode};
}

// Goods received: whatever keys led there, the line saved is of the item
// the search text shows, or none is saved and the user is told why.
void TestTradeScreen::theLineTakesTheItemTheSearchShows()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, stored);
    QFETCH(QStringList, told);
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    QVERIFY(newDocument(*w, QStringLiteral("S01")));
    w->addLine();
    msgs.clear();
    // The screen's save: the button is disabled while no item is picked.
    RunItemSearchSteps(w.get(), steps, [&w] { w->saveLine(); });
    QCOMPARE(msgs.texts(), told);
    QCOMPARE(f.rowsText(QStringLiteral("select pro_no from order1")), stored);
    // A refused save leaves the panel in add mode, and a stored line returns it to normal.
    QCOMPARE(w->lineMode(), stored.isEmpty() ? QStringLiteral("add") : QStringLiteral("normal"));
}

// While a line is entered nothing changes which document is current.
void TestTradeScreen::panelOpenLocksTheDocument()
{
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C01")));
    QVERIFY(newDocument(*w, QStringLiteral("C02")));
    const QString shown = w->currentDocument();
    w->addLine();
    // Every navigation and document command is disabled while the line panel is open.
    for (const char* name : {"btnPrior", "btnFirst", "btnAdd", "btnEdit", "btnDelete", "btnSearch", "btnClose"})
        QVERIFY2(!button(w.get(), name)->isEnabled(), name);
    // Calling the commands directly is ignored as well: the same document stays shown and the mode
    // stays normal.
    w->moveDocument(-1);
    w->addDocument();
    QCOMPARE(w->currentDocument(), shown);
    QCOMPARE(w->mode(), QStringLiteral("normal"));
    QLineEdit* search = edit(w.get(), "edItemSearch");
    search->setText(QStringLiteral("P1"));
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(w->saveLine());
    // The line is stored under the document that was shown when the panel opened.
    QCOMPARE(one(f, QStringLiteral("select inv_no from invoice1")), shown);
    // Another computer deletes the document: the line is not saved elsewhere.
    w->addLine();
    search->setText(QStringLiteral("P1"));
    QTest::keyClick(search, Qt::Key_Return);
    // The lines are removed before the header, as another computer would remove them, while the
    // panel here is still open.
    FIXTURE_SQL(f, "delete from invoice1");
    FIXTURE_SQL(f, "delete from invoice where inv_no = :n", {"n", shown});
    // The document no longer exists, so the line is refused and is not stored under any other
    // number.
    QVERIFY(!w->saveLine());
    QCOMPARE(one(f, QStringLiteral("select count(*) from invoice1")), QStringLiteral("0"));
}

void TestTradeScreen::refusedSaveKeepsTheEntry()
{
    ShortBusyWait wait;
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    w->addDocument();
    edit(w.get(), "edPartyCode")->setText(QStringLiteral("S01"));
    w->enterPartyCode();
    child<QComboBox>(w.get(), "cbSalesperson")->setCurrentIndex(0);
    edit(w.get(), "edReference")->setText(QStringLiteral("INV-9"));
    {
        // The lock lasts only for this block, so the save inside it is refused and the save after
        // it can succeed.
        HeldLock lock(f);
        QVERIFY(!w->saveDocument());
    }
    QCOMPARE(w->mode(), QStringLiteral("add"));
    // After the refusal, Save and Cancel stay enabled, so the user can retry.
    QVERIFY(button(w.get(), "btnSave")->isEnabled());
    QVERIFY(button(w.get(), "btnCancel")->isEnabled());
    QCOMPARE(edit(w.get(), "edReference")->text(), QStringLiteral("INV-9"));
    // No new number is asked for: the number answered before the refusal is used on the retry.
    QVERIFY(w->saveDocument());
    QCOMPARE(one(f, QStringLiteral("select ref_order from order0")), QStringLiteral("INV-9"));
}

void TestTradeScreen::levelsAboveThreeCannotEditOrDelete_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("shown");
    QTest::newRow("3") << 3 << true;
    QTest::newRow("4") << 4 << false;
    QTest::newRow("5") << 5 << false;
}

void TestTradeScreen::levelsAboveThreeCannotEditOrDelete()
{
    QFETCH(int, level);
    QFETCH(bool, shown);
    SeededTradeScreen opening(false);
    // The level must be set before the screen opens for the Edit and Delete buttons to follow it.
    shared().UserLevel = level;
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C01")));
    QCOMPARE(button(w.get(), "btnEdit")->isVisibleTo(w.get()), shown);
    QCOMPARE(button(w.get(), "btnDelete")->isVisibleTo(w.get()), shown);
    // The shared level is put back to 1, so the tests that follow run at level 1.
    shared().UserLevel = 1;
}

void TestTradeScreen::deleteNeedsNoLines()
{
    SeededTradeScreen opening(false);
    // Stock is raised so that 2 units of P1 can be sold.
    FIXTURE_SQL(opening.folder, "update product set pro_total = 100 where pro_no = 'P1'");
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C01")));
    QVERIFY(typeLine(*w, QStringLiteral("P1"), QStringLiteral("2")));
    msgs.clear();
    msgs.answer(true);
    // With one line present, the delete is refused and the user is told to remove the lines first.
    w->deleteDocument();
    QCOMPARE(msgs.texts().last(), QStringLiteral("มีข้อมูลรายละเอียดอยู่ ต้องลบข้อมูลออกก่อน..."));
    msgs.answer(true);
    w->deleteLine();
    // The only line gone: totals 0; the discount, kept, takes off nothing.
    QCOMPARE(f.rowsText(QStringLiteral("select total, sum_total, discount from invoice"), QStringLiteral("|")),
             QStringLiteral("0|0|50"));
    // Two yes answers are queued for the confirmations the header delete may ask for.
    msgs.answer(true);
    msgs.answer(true);
    w->deleteDocument();
    QCOMPARE(one(f, QStringLiteral("select count(*) from invoice")), QStringLiteral("0"));
    // The only document is gone, so none is current.
    QVERIFY(w->currentDocument().isEmpty());
}

void TestTradeScreen::searchPages()
{
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C01")));
    QVERIFY(newDocument(*w, QStringLiteral("C02")));
    w->openSearchPage();
    QCOMPARE(w->page(), int(TradeScreen::SearchPage));
    // The second search field is chosen, and C01's name is found by part of it.
    child<QRadioButton>(w.get(), "rbSearchBy2")->setChecked(true);
    QLineEdit* text = edit(w.get(), "edDocSearch");
    text->setText(QStringLiteral("ร้านยา"));
    QTest::keyClick(text, Qt::Key_Return);
    // Enter fills the search text with the full name found, ร้านยาใจดี.
    QCOMPARE(text->text(), QStringLiteral("ร้านยาใจดี"));
    w->searchBack();
    QCOMPARE(w->page(), int(TradeScreen::MainPage));
    // Going back shows the document found, which is C01's first document and not the C02 document
    // shown before the search.
    QCOMPARE(w->currentDocument(), QStringLiteral("DN011000001"));
    // The party page of an add: by name, the grid, "ใช้ข้อมูลนี้".
    w->addDocument();
    QCOMPARE(w->page(), int(TradeScreen::PartyPage));
    QLineEdit* party = edit(w.get(), "edPartySearch");
    party->setText(QStringLiteral("คลินิก"));
    QTest::keyClick(party, Qt::Key_Return);
    // The grid row found by part of the name gives C02's code and returns to the main page.
    QVERIFY(w->usePartyRow());
    QCOMPARE(edit(w.get(), "edPartyCode")->text(), QStringLiteral("C02"));
    QCOMPARE(w->page(), int(TradeScreen::MainPage));
}

void TestTradeScreen::goodsReceivedLineSlipsAreRefused_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message");
    const QString discount = QStringLiteral("ส่วนลดต้องอยู่ระหว่าง 0 ถึง 100 % กรุณาใส่ส่วนลดใหม่...");
    const QString tooLarge = QStringLiteral("จำนวนหรือราคามากเกินไป จำนวนเงินของรายการนี้เกินกว่าที่บันทึกได้ กรุณาตรวจสอบใหม่...");
    QTest::newRow("a negative price") << "10" << "-2" << "0" << "ราคาต่อหน่วยต้องไม่ติดลบ กรุณาใส่ราคาใหม่...";
    QTest::newRow("150 % off") << "10" << "60" << "150" << discount;
    QTest::newRow("-10 % off") << "10" << "60" << "-10" << discount;
    // 1e12 units at 60 give an amount too large to store.
    QTest::newRow("a huge quantity") << "1e12" << "60" << "0" << tooLarge;
    // 10 units at 1e308 overflow the amount.
    QTest::newRow("a price of 1e308") << "10" << "1e308" << "0" << tooLarge;
    // "nan" is refused with the general message for a number that is not valid.
    QTest::newRow("a quantity that is NaN") << "nan" << "60" << "0" << "ตัวเลข...ไม่ถูกต้อง ";
}

// A goods-received line that would be stored and counted in stock.
void TestTradeScreen::goodsReceivedLineSlipsAreRefused()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, discount);
    QFETCH(QString, message);
    SeededTradeScreen opening(false); // 4 on hand of P1
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    QVERIFY(newDocument(*w, QStringLiteral("S01")));
    msgs.clear();
    // Each slip is refused before anything is written: no line, stock still 4, and a header sum of
    // 0.
    QVERIFY(!typeLine(*w, QStringLiteral("P1"), qty, price, discount));
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(w->lineMode(), QStringLiteral("add")); // the panel stays open
    QCOMPARE(one(f, QStringLiteral("select count(*) from order1")), QStringLiteral("0"));
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 4.0);
    QCOMPARE(one(f, QStringLiteral("select sum_total from order0")).toDouble(), 0.0);
}

void TestTradeScreen::headerDiscountSlipsAreRefused_data()
{
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");  // DISCOUNT|TOTAL|SUM_TOTAL
    // 600 comes from 12 lines of SV at 50. Every refused row keeps the header at 0|600|600.
    QTest::newRow("1e308") << "1e308" << "ส่วนลดรวมมากเกินไป เกินกว่าที่บันทึกได้ กรุณาตรวจสอบใหม่..." << "0|600|600";
    QTest::newRow("negative") << "-50" << "ส่วนลดรวมต้องไม่ติดลบ กรุณาใส่ส่วนลดรวมใหม่..." << "0|600|600";
    // 650 is above the 600.00 of the lines, and the message gives that value formatted with two
    // decimals.
    QTest::newRow("above the value") << "650"
                                     << "ส่วนลดรวมต้องไม่เกินยอดรวมของรายการ (600.00 บาท) กรุณาใส่ส่วนลดรวมใหม่..."
                                     << "0|600|600";
    QTest::newRow("NaN") << "nan" << "กำลัง Initial ระบบ สำหรับข้อมูลเริ่มต้นเท่านั้น ..." << "0|600|600";
    // A discount equal to the whole value is allowed and leaves a sum of 0; the row below shows
    // 600 − 50 = 550.
    QTest::newRow("the whole value") << "600" << "" << "600|600|0";
    QTest::newRow("part of it") << "50" << "" << "50|600|550";
}

// The header discount of a delivery note with 600.00 of lines, typed when
// the document is edited.
void TestTradeScreen::headerDiscountSlipsAreRefused()
{
    QFETCH(QString, discount);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(1);
    QVERIFY(newDocument(*w, QStringLiteral("C02")));
    // SV is used because its stock is not tracked, so 12 is never short.
    QVERIFY(typeLine(*w, QStringLiteral("SV"), QStringLiteral("12"))); // 12 × 50.00
    msgs.clear();
    w->editDocument();
    edit(w.get(), "edDiscount")->setText(discount);
    const QString header = QStringLiteral("select discount, total, sum_total from invoice");
    QCOMPARE(w->saveDocument(), message.isEmpty());
    QCOMPARE(msgs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(f.rowsText(header, QStringLiteral("|")), stored);
    if (message.isEmpty()) {
        // On success the total label shows sum_total formatted the way the screen formats it.
        QCOMPARE(label(w.get(), "lblTotal"), FormatNumber(stored.section(u'|', 2).toDouble(), QStringLiteral("##,###,##0.00")));
        return;
    }
    // A refused save keeps the screen in edit mode.
    QCOMPARE(w->mode(), QStringLiteral("edit"));
    // The totals bar keeps a sane width whatever was typed.
    QVERIFY(label(w.get(), "lblTotal").size() < 20);
}

void TestTradeScreen::aDueDateMustBeARealDay_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("bill"); // P_BILL; empty: refused
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("month 13") << "15/13/2570" << "";
    QTest::newRow("no such day") << "31/02/2570" << "";
    QTest::newRow("day 00") << "00/02/2570" << "";
    // Only a real day is saved, with the P_BILL value shown in this row.
    QTest::newRow("a real day") << "28/02/2570" << "70023S01";
}

// The due date names the bill group by which the creditors' screen finds
// the payable: a goods-received document is saved only with a real day.
void TestTradeScreen::aDueDateMustBeARealDay()
{
    QFETCH(QString, due);
    QFETCH(QString, bill);
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    w->addDocument();
    edit(w.get(), "edPartyCode")->setText(QStringLiteral("S01"));
    w->enterPartyCode();
    child<QComboBox>(w.get(), "cbSalesperson")->setCurrentIndex(0);
    // The due date is typed last, so the party's entry is already in place.
    edit(w.get(), "edDue")->setText(due);
    if (bill.isEmpty()) {
        QVERIFY(!w->saveDocument());
        // Letters, an empty text, month 13, 31/02 and day 00 all get this one message.
        QCOMPARE(msgs.texts(), QStringList{"ข้อมูล วันครบชำระ ไม่ถูกต้อง ต้องเป็นวันที่ที่มีจริง รูปแบบ พ.ศ. เช่น 31/01/2545 ..."});
        QCOMPARE(w->mode(), QStringLiteral("add"));
        QCOMPARE(one(f, QStringLiteral("select count(*) from order0")), QStringLiteral("0"));
        return;
    }
    QVERIFY(w->saveDocument());
    QCOMPARE(f.rowsText(QStringLiteral("select due_date, p_bill from order0"), QStringLiteral("|")), due + u'|' + bill);
}

// The first number of a head typed with a minus sign: told, nothing saved,
// the entry stays for a second try.
void TestTradeScreen::aFirstNumberThatCannotBeIssuedIsTold()
{
    SeededTradeScreen opening(true);
    // The minus sign in the scripted answer is what makes the number impossible to issue.
    opening.messages.input(QStringLiteral("-00001"));
    auto& [f, msgs, w] = opening.open(3);
    QCOMPARE(w->context().head, QStringLiteral("RV014"));
    QVERIFY(!newDocument(*w, QStringLiteral("S01")));
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information),
             QStringList{"เลขที่ใบสำคัญครั้งแรกต้องไม่ติดลบ ยังไม่ได้บันทึก กรุณาบันทึกใหม่ แล้วใส่ตัวเลข 6 หลักที่ไม่มีเครื่องหมายลบ เช่น 000001"});
    QCOMPARE(w->mode(), QStringLiteral("add"));
    QCOMPARE(one(f, QStringLiteral("select count(*) from order0")), QStringLiteral("0"));
    // No number is recorded in que, so the next try can still issue the first one.
    QCOMPARE(one(f, QStringLiteral("select coalesce(que_ord_v, '') from que")), QString());
    // The screen is still in add mode, so a second answer and a plain save are enough, without
    // adding again.
    msgs.input(QStringLiteral("000001"));
    QVERIFY(w->saveDocument());
    QCOMPARE(w->currentDocument(), QStringLiteral("RV014000001"));
}

// A goods-received prefix of two characters: no document is begun and no
// first number asked; the user learns where to set the prefix right.
void TestTradeScreen::aShortPrefixIsToldWhereToMendIt()
{
    SeededTradeScreen opening(true);
    // The two-character prefix replaces RV01 only for this test.
    FIXTURE_SQL(opening.folder, "update quorvexsys set PREFIX4 = 'RV'");
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    w->addDocument();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral(
                               "รหัสนำหน้าเลขที่ใบสำคัญ \"RV\" ต้องมี 4 หลักพอดี จึงยังออกเลขที่ใบสำคัญใหม่ไม่ได้"
                               " กรุณาแก้ไขที่ช่อง \"ใบนำเข้าสต๊อค  VAT\" ในหน้าจอ ระบบการทำงาน / ตั้งค่าการพิมพ์"
                               " (เมนู ข้อมูลอ้างอิง) แล้วเปิดหน้าจอนี้ใหม่")});
    // No add is begun: the mode stays normal and no order0 row exists.
    QCOMPARE(w->mode(), QStringLiteral("normal"));
    QCOMPARE(one(f, QStringLiteral("select count(*) from order0")), QStringLiteral("0"));
}

// The party and search pages are made the first time they are used: a
// document of a window that never opened them is moved to, edited and
// saved as before; the party page, opened later, gives the party.
void TestTradeScreen::thePartyAndSearchPagesAreMadeWhenFirstUsed()
{
    SeededTradeScreen opening(false);
    opening.messages.input(QStringLiteral("000001"));
    auto& [f, msgs, w] = opening.open(3);
    // The first document is given the terms "30 ว.", and the second takes S01's own terms, also
    // "30 ว.".
    QVERIFY(newDocument(*w, QStringLiteral("S01"), QStringLiteral("30 ว.")));
    QVERIFY(newDocument(*w, QStringLiteral("S01")));
    // A second window on the same folder opens with the last document shown and neither page
    // built.
    const std::unique_ptr<TradeScreen> other = openScreen(3);
    // A page counts as made when its LazyPage holder reports itself built.
    const auto made = [&other](const char* holder) {
        return other->findChild<LazyPage*>(QString::fromLatin1(holder))->isBuilt();
    };
    QCOMPARE(other->currentDocument(), QStringLiteral("RC013000002"));
    QVERIFY(!made("partyHolder"));
    QVERIFY(!made("searchHolder"));

    // The first document, edited and saved with its party as stored.
    other->moveDocument(-1);
    QCOMPARE(other->currentDocument(), QStringLiteral("RC013000001"));
    other->editDocument();
    edit(other.get(), "edReference")->setText(QStringLiteral("INV-77"));
    QVERIFY(other->saveDocument());
    // Editing and saving without opening the party page does not build it, and the stored party
    // and terms are kept.
    QVERIFY(!made("partyHolder"));
    QCOMPARE(f.rowsText(QStringLiteral("select INV_NO, CUST_NO, CUST_CRE, REF_ORDER from order0 order by INV_NO"),
                        QStringLiteral("|"), QStringLiteral(";")),
             QStringLiteral("RC013000001|S01|30 ว.|INV-77;RC013000002|S01|30 ว.|"));

    // Edited again, the party picked on its page, made now.
    other->editDocument();
    // Opening the party page during the edit builds it.
    other->openPartyPage();
    QVERIFY(made("partyHolder"));
    QCOMPARE(other->page(), int(TradeScreen::PartyPage));
    QVERIFY(other->usePartyRow());
    QCOMPARE(other->page(), int(TradeScreen::MainPage));
    // Using the row fills the party's name from the supplier record.
    QCOMPARE(edit(other.get(), "edPartyName")->text(), QStringLiteral("บริษัทยาไทย"));
    QVERIFY(other->saveDocument());

    // The next document with the page made and hidden; the search page
    // made when it opens, and back to the document found.
    other->moveDocument(1);
    QCOMPARE(other->currentDocument(), QStringLiteral("RC013000002"));
    // The search page is built when it first opens, and going back returns to the main page.
    other->openSearchPage();
    QVERIFY(made("searchHolder"));
    QCOMPARE(other->page(), int(TradeScreen::SearchPage));
    other->searchBack();
    QCOMPARE(other->page(), int(TradeScreen::MainPage));
    // No information message is shown anywhere in this sequence.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), QStringList());
}

// QTEST_MAIN creates the application and runs every slot. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestTradeScreen)
#include "test_tradescreen.moc"
