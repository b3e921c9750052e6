// Saving trade documents and their lines: numbering under the write lock,
// the header columns a save writes and those it keeps, line amounts and
// header totals, the stock check of every kind, rows deleted on another
// computer, saves that fail part-way or under a lock, and two computers
// saving at once.

#include "data/stock.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "trade/tradestore.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// Title the first-number question must carry; the numbering test compares the first message
// entry's title with it.
const QString kTitle = QStringLiteral("กำหนดเลขที่ใบสำคัญครั้งแรก");

// Builds a context whose kind and head both come from "TRAD<digit>", so numbers are the head plus
// six digits: digit 3 gives head "TRAD3" and, for the answer 001007, the number "TRAD3001007". In
// the rows below, digits 1 and 2 are sales, 3 and 4 goods received, and 7 and 8 quotations; the
// even digit is the one with VAT.
TradeContext context(int digit, bool pricesIncludeVat = false)
{
    TradeContext t;
    t.kind = TradeKindOfNumber(QStringLiteral("TRAD%1").arg(digit));
    t.pricesIncludeVat = pricesIncludeVat;
    t.head = QStringLiteral("TRAD%1").arg(digit);
    return t;
}

// Defaults to credit terms and no discount. The due date's month and the party code show up again
// in P_BILL: with due date 30/04/2550, digit 1 and party P000000001, the expected P_BILL is
// 50041P000000001.
TradeHeader header(const QString& terms = QStringLiteral("30 ว."), double discount = 0)
{
    TradeHeader h;
    h.date = QStringLiteral("31/03/2550");
    h.partyCode = QStringLiteral("P000000001");
    h.partyName = QStringLiteral("บริษัท ทดสอบ จำกัด");
    h.partyCard = QStringLiteral("0105550000001");
    h.partyBirth = QStringLiteral("  /  /    ");
    h.salespersonNo = QStringLiteral("E01");
    h.salespersonName = QStringLiteral("สมศรี ขยัน");
    h.reference = QStringLiteral("PO-77");
    h.dueDate = QStringLiteral("30/04/2550");
    h.terms = terms;
    h.discount = discount;
    return h;
}

// Price 100, discount 0, rate 7 and a tracked item by default. Serial, detail and warranty date
// come back as ATTRIB, ATTRIB2 and WARN_DATE on the stored line.
TradeLineInput item(const QString& code, double quantity, double price = 100, double discount = 0, double rate = 7,
                    bool tracked = true)
{
    TradeLineInput l;
    l.itemCode = code;
    l.itemName = QStringLiteral("ยา ") + code;
    l.unit = QStringLiteral("กล่อง");
    l.serial = QStringLiteral("SN-1");
    l.detail = QStringLiteral("ล็อต 7");
    l.warrantyDate = QStringLiteral("30/03/2551");
    l.trackedItem = tracked;
    l.quantity = quantity;
    l.unitPrice = price;
    l.discount = discount;
    l.taxRate = rate;
    return l;
}

// Returns false on failure after logging the statement and the database error, so a failing
// QVERIFY has its cause in the log.
bool run(const DataFolderFixture& f, const QString& sql, Bindings bindings = {})
{
    QString error;
    if (execSql(f.db(), sql, bindings, &error)) return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(error));
    return false;
}

// A document stored as another screen or computer left it.
bool storeDocument(const DataFolderFixture& f, const TradeContext& t, const QString& number, double discount = 0)
{
    // Writes only the number and the discount, the same :d going into both DISCOUNT and CUST_DISC;
    // every other column keeps the table's default.
    return run(f, QStringLiteral("insert into %1 (INV_NO, DISCOUNT, CUST_DISC) values (:n, :d, :d)").arg(t.kind.headerTable()),
               {{"n", number}, {"d", discount}});
}

// First column of the first row, as text; the helpers below use it for counts and concatenated
// checks.
QString one(const DataFolderFixture& f, const QString& sql, Bindings bindings = {})
{
    return scalar(f.db(), sql, bindings).toString();
}

int count(const DataFolderFixture& f, const QString& table)
{
    return scalar(f.db(), QStringLiteral("select count(*) from %1").arg(table)).toInt();
}

// Twelve significant digits in 'g' form, so 270.0 prints as "270" and 252.3364 prints without
// floating-point noise; the expected strings depend on this format.
QString number(double v) { return QString::number(v, 'g', 12); }

QVariantMap headerRow(const DataFolderFixture& f, const TradeContext& t, const QString& no)
{
    // An empty map when no header has that number, so a missing row fails on the values compared
    // rather than here.
    return ReadTradeHeader(f.db(), t, no)->value_or(QVariantMap());
}

// TOTAL TAX SUM_TOTAL of a stored header.
QString totals(const DataFolderFixture& f, const TradeContext& t, const QString& no)
{
    const QVariantMap h = headerRow(f, t, no);
    return number(h.value(QStringLiteral("TOTAL")).toDouble()) + u' ' + number(h.value(QStringLiteral("TAX")).toDouble()) +
           u' ' + number(h.value(QStringLiteral("SUM_TOTAL")).toDouble());
}

// The lines of a document as "PRO_QTY/STK_POST", in line order.
QString quantities(const DataFolderFixture& f, const TradeContext& t, const QString& no)
{
    // Empty text when the document has no lines, which is what the delete cases expect.
    QStringList out;
    const DbResult<QList<QVariantMap>> lines = ReadTradeLines(f.db(), t, no);
    for (const QVariantMap& l : lines.value())
        out << number(l.value(QStringLiteral("PRO_QTY")).toDouble()) + u'/' +
                   number(l.value(QStringLiteral("STK_POST")).toDouble());
    return out.join(u' ');
}

// The highest AUTO in the kind's line table, i.e. the line saved last; callers take it right after
// a single save and use it as the line id for later saves and deletes.
int lastLine(const DataFolderFixture& f, const TradeContext& t)
{
    return scalar(f.db(), QStringLiteral("select max(auto) from %1").arg(t.kind.lineTable())).toInt();
}

} // namespace

// Each slot builds its own DataFolderFixture, so no data carries over between slots or data rows;
// message questions are answered through a ScriptedMessageService created in the slot.
class TestTradeStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsAndContext();
    void numbering_data();
    void numbering();
    void aNumberRefusedSaysWhy_data();
    void aNumberRefusedSaysWhy();
    void browsingByNumber();
    void partiesAndSalespeople();
    void newDocumentHeader_data();
    void newDocumentHeader();
    void updateKeepsWhatTheScreenDoesNotSet_data();
    void updateKeepsWhatTheScreenDoesNotSet();
    void deletingADocument();
    void lineAmountsAndHeaderTotals_data();
    void lineAmountsAndHeaderTotals();
    void changedLineKeepsWhatTheScreenDoesNotSet();
    void stockCheck_data();
    void stockCheck();
    void rowsGoneOrOfAnotherDocument();
    void aFailurePartWayWritesNothing();
    void savesUnderAHeldLockWriteNothing();
    void twoComputersSavingAtOnce();
};

void TestTradeStore::settingsAndContext()
{
    DataFolderFixture f;
    // F_PER1 '1' reads back as VAT registered and TYPE_VAT '1' as prices including VAT; LINE5
    // becomes the sales form.
    QVERIFY(run(f, "update sevrsys set F_PER1 = '1'"));
    QVERIFY(run(f, "update quorvexsys set PREFIX1 = 'IV01', PREFIX2 = 'IV02', PREFIX3 = 'RC01', PREFIX4 = 'RC02',"
                   " PREFIX7 = 'QT01', PREFIX8 = 'QT02', LINE5 = '3', TYPE_VAT = '1'"));
    const DbResult<TradeSettings> s = ReadTradeSettings(f.db());
    QVERIFY(s);
    QVERIFY(s->vatRegistered);
    QVERIFY(s->pricesIncludeVat);
    QCOMPARE(s->salesForm, QStringLiteral("3"));
    // Prefixes are indexed by kind digit, so prefixes[4] is PREFIX4.
    QCOMPARE(s->prefixes[4], QStringLiteral("RC02"));
    // A registered firm's sale maps to kind 2: the head is PREFIX2 plus that digit, "IV02" + "2" =
    // "IV022"; quotation 7 likewise becomes "QT02" + "8".
    const TradeContext sale = TradeContextFor(TradeKindFor(1, s->vatRegistered), *s);
    QCOMPARE(sale.head, QStringLiteral("IV022"));
    QVERIFY(sale.pricesIncludeVat);
    QCOMPARE(TradeContextFor(TradeKindFor(7, s->vatRegistered), *s).head, QStringLiteral("QT028"));

    QVERIFY(run(f, "update sevrsys set F_PER1 = '0'"));
    QVERIFY(run(f, "update quorvexsys set TYPE_VAT = '0'"));
    const DbResult<TradeSettings> flat = ReadTradeSettings(f.db());
    QVERIFY(!flat->vatRegistered);
    QVERIFY(!flat->pricesIncludeVat);
    // Unregistered, kind 3 stays 3 and takes PREFIX3: "RC01" + "3".
    QCOMPARE(TradeContextFor(TradeKindFor(3, flat->vatRegistered), *flat).head, QStringLiteral("RC013"));
}

// The first number of a head is asked; the next one follows the highest
// stored number; goods received note theirs in que, sales and quotations
// leave que alone.
void TestTradeStore::numbering_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("answer");  // to the first-number question
    QTest::addColumn<QString>("first");   // empty: refused
    QTest::addColumn<QString>("noted");   // the que column that notes it, or empty
    QTest::newRow("goods received") << 3 << "001007" << "TRAD3001007" << "QUE_ORD_N";
    QTest::newRow("goods received with VAT") << 4 << "001007" << "TRAD4001007" << "QUE_ORD_V";
    QTest::newRow("sale") << 1 << "001007" << "TRAD1001007" << "";
    QTest::newRow("tax invoice") << 2 << "000001" << "TRAD2000001" << "";
    QTest::newRow("quotation") << 7 << "001007" << "TRAD7001007" << "";
    QTest::newRow("quotation with VAT") << 8 << "001007" << "TRAD8001007" << "";
    // Both bad answers must be refused, leaving no header of the head and both que columns empty.
    QTest::newRow("answer too short") << 3 << "17" << "" << "";
    QTest::newRow("answer not a number") << 4 << "00100x" << "" << "";
}

void TestTradeStore::numbering()
{
    QFETCH(int, digit);
    QFETCH(QString, answer);
    QFETCH(QString, first);
    QFETCH(QString, noted);
    DataFolderFixture f;
    const TradeContext t = context(digit);
    // Numbers of other heads, and of the same head in another kind's table, do not count.
    QVERIFY(storeDocument(f, context(digit == 3 ? 4 : 3), QStringLiteral("TRAD%1000500").arg(digit == 3 ? 4 : 3)));
    // A number of the same head in tmpord is ignored as well: the next number follows 001007, not
    // 000900.
    QVERIFY(run(f, QStringLiteral("insert into tmpord (INV_NO) values ('TRAD%1000900')").arg(digit)));
    ScriptedMessageService msgs;
    // Queues the answer for the first-number question, which is asked because the head has no
    // document yet.
    msgs.input(answer);

    const HeaderSaveResult r = InsertTradeDocument(f.db(), t, header());
    // The question is asked even when the answer is then refused.
    QVERIFY(!msgs.entries.isEmpty());
    QCOMPARE(msgs.entries.first().kind, ScriptedMessageService::Entry::Input);
    QCOMPARE(msgs.entries.first().title, kTitle);
    QCOMPARE(r.number, first);
    QCOMPARE(r.outcome, first.isEmpty() ? SaveOutcome::Refused : SaveOutcome::Saved);
    if (first.isEmpty()) {
        QCOMPARE(one(f, QStringLiteral("select count(*) from %1 where inv_no like 'TRAD%2%'").arg(t.kind.headerTable()).arg(digit)),
                 QStringLiteral("0"));
        // Both columns empty concatenate to "|": nothing was noted.
        QCOMPARE(one(f, "select QUE_ORD_N || '|' || QUE_ORD_V from que"), QStringLiteral("|"));
        return;
    }
    // The stored INV_TYPE is the kind's stored type, which for digit 8 is 7 (see the header rows
    // below).
    QCOMPARE(headerRow(f, t, first).value(QStringLiteral("INV_TYPE")).toString(), t.kind.storedType());

    msgs.clear();
    const HeaderSaveResult next = InsertTradeDocument(f.db(), t, header());
    // With a stored number of the head, no question is asked.
    QCOMPARE(msgs.entries.size(), 0);
    QCOMPARE(next.outcome, SaveOutcome::Saved);
    // Highest stored number plus one, padded to six digits: "TRAD3001007" gives "TRAD3" and 001007
    // + 1 = 1008, so "TRAD3001008".
    QCOMPARE(next.number, first.left(5) + QString::number(first.mid(5).toInt() + 1).rightJustified(6, u'0'));

    const QVariantMap que = FetchRow(f.db(), QStringLiteral("select * from que"))->value_or(QVariantMap());
    // Only the noted column holds the new number and all others stay empty; for sales and
    // quotations noted is empty, so all six are compared with empty text.
    for (const char* column : {"QUE_ORD_N", "QUE_ORD_V", "QUE_INV_N", "QUE_INV_V", "QUE_QUO_N", "QUE_QUO_V"}) {
        const QString c = QString::fromLatin1(column);
        QCOMPARE(que.value(c).toString(), c == noted ? next.number : QString(""));
    }
}

// Lets NumberSlip serve as a QTest data column.
Q_DECLARE_METATYPE(NumberSlip)

void TestTradeStore::aNumberRefusedSaysWhy_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("answer"); // to the first-number question; empty: none may be asked
    QTest::addColumn<NumberSlip>("slip");
    // The head is the prefix plus the kind digit; both short heads are refused without any
    // question (answer left empty).
    QTest::newRow("a prefix of two characters") << "RV4" << "" << NumberSlip::ShortHead;
    QTest::newRow("no prefix") << "4" << "" << NumberSlip::ShortHead;
    // The answer is refused even though the head is long enough, and the reason comes back as the
    // slip.
    QTest::newRow("a negative first number") << "TRAD4" << "-00001" << NumberSlip::Negative;
    QTest::newRow("a first number that is no number") << "TRAD4" << "00100x" << NumberSlip::NotANumber;
    QTest::newRow("a first number too short") << "TRAD4" << "17" << NumberSlip::WrongLength;
}

// A refused number comes back with its reason for the screen to tell; a
// head that cannot number asks nothing.
void TestTradeStore::aNumberRefusedSaysWhy()
{
    QFETCH(QString, head);
    QFETCH(QString, answer);
    QFETCH(NumberSlip, slip);
    DataFolderFixture f;
    TradeContext t = context(4);
    // Only the head changes, so the kind and its tables stay those of digit 4.
    t.head = head;
    ScriptedMessageService msgs;
    if (!answer.isEmpty()) msgs.input(answer);
    const HeaderSaveResult r = InsertTradeDocument(f.db(), t, header());
    QCOMPARE(r.outcome, SaveOutcome::Refused);
    QCOMPARE(r.slip, slip);
    // A short head is refused before any question is asked.
    if (answer.isEmpty()) QCOMPARE(msgs.entries.size(), 0);
    QCOMPARE(one(f, "select count(*) from order0"), QStringLiteral("0"));
    QCOMPARE(one(f, "select QUE_ORD_N || '|' || QUE_ORD_V from que"), QStringLiteral("|"));
}

void TestTradeStore::browsingByNumber()
{
    DataFolderFixture f;
    const TradeContext t = context(3);
    // Among neighbouring numbers, "TRAD2999999", "TRAD4000001" and "TRAE3000000" are not of head
    // "TRAD3" and must never be returned. Numbers order as text, so 000002 comes before 000010.
    for (const char* no : {"TRAD3000002", "TRAD3000010", "TRAD3000001", "TRAD2999999", "TRAD4000001", "TRAE3000000"})
        QVERIFY(storeDocument(f, t, QString::fromLatin1(no)));
    QCOMPARE(*FirstTradeDocument(f.db(), t), QStringLiteral("TRAD3000001"));
    QCOMPARE(*LastTradeDocument(f.db(), t), QStringLiteral("TRAD3000010"));
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000001"), 1), QStringLiteral("TRAD3000002"));
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000002"), 1), QStringLiteral("TRAD3000010"));
    // Past the last number the answer is empty text, not a failure.
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000010"), 1), QString());
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000010"), -1), QStringLiteral("TRAD3000002"));
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000001"), -1), QString());
    // A number deleted meanwhile still has neighbours.
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000005"), 1), QStringLiteral("TRAD3000010"));
    QCOMPARE(*NeighbourTradeDocument(f.db(), t, QStringLiteral("TRAD3000005"), -1), QStringLiteral("TRAD3000002"));
    QCOMPARE(*TradeDocumentStartingWith(f.db(), t, QStringLiteral("TRAD30000")), QStringLiteral("TRAD3000001"));
    // The typed beginning picks the smallest number of the head that starts with it: "TRAD300001"
    // matches only TRAD3000010.
    QCOMPARE(*TradeDocumentStartingWith(f.db(), t, QStringLiteral("TRAD300001")), QStringLiteral("TRAD3000010"));
    QCOMPARE(*TradeDocumentStartingWith(f.db(), t, QStringLiteral("TRAD300002")), QString());
    // "TRAD4000001" is stored, but it lies outside the context's head, so nothing is found.
    QCOMPARE(*TradeDocumentStartingWith(f.db(), t, QStringLiteral("TRAD4")), QString());
    // A beginning shorter than the head still finds the head's first document.
    QCOMPARE(*TradeDocumentStartingWith(f.db(), t, QStringLiteral("TRA")), QStringLiteral("TRAD3000001"));

    // Another kind's head in its own table; an empty head has no documents.
    QVERIFY(storeDocument(f, context(8), QStringLiteral("TRAD8000004")));
    QCOMPARE(*LastTradeDocument(f.db(), context(8)), QStringLiteral("TRAD8000004"));
    // Head TRAD7 has no document, so both ends are empty.
    QCOMPARE(*FirstTradeDocument(f.db(), context(7)), QString());
    QCOMPARE(*LastTradeDocument(f.db(), context(7)), QString());
}

void TestTradeStore::partiesAndSalespeople()
{
    DataFolderFixture f;
    QVERIFY(run(f, "insert into customer (CUST_NO, CUST_NAME) values ('C01', 'ลูกค้า หนึ่ง')"));
    QVERIFY(run(f, "insert into supply (CUST_NO, CUST_NAME) values ('C01', 'ผู้ขาย หนึ่ง')"));
    // E02 is inserted first and then comes back first, so the list is not sorted by number.
    QVERIFY(run(f, "insert into sale (SALE_NO, SALE_NAME) values ('E02', 'สมศรี'), ('E01', 'สมชาย')"));
    auto nameOf = [&](const DbResult<std::optional<QVariantMap>>& row) {
        return row->value_or(QVariantMap()).value(QStringLiteral("CUST_NAME")).toString();
    };
    // Sale and quotation kinds read the customer table and goods received read the supply table;
    // the same code C01 in both tables tells them apart.
    QCOMPARE(nameOf(ReadTradeParty(f.db(), context(1), QStringLiteral("C01"))), QStringLiteral("ลูกค้า หนึ่ง"));
    QCOMPARE(nameOf(ReadTradeParty(f.db(), context(8), QStringLiteral("C01"))), QStringLiteral("ลูกค้า หนึ่ง"));
    QCOMPARE(nameOf(ReadTradeParty(f.db(), context(4), QStringLiteral("C01"))), QStringLiteral("ผู้ขาย หนึ่ง"));
    QVERIFY(!ReadTradeParty(f.db(), context(3), QStringLiteral("C02"))->has_value());
    QCOMPARE(ReadTradePartyByName(f.db(), context(3), QStringLiteral("ผู้ขาย หนึ่ง"))->value().value(QStringLiteral("CUST_NO")).toString(),
             QStringLiteral("C01"));
    // Finding a party by name needs the whole name: a leading part finds nothing.
    QVERIFY(!ReadTradePartyByName(f.db(), context(3), QStringLiteral("ผู้ขาย"))->has_value());
    const DbResult<QList<Salesperson>> people = ReadSalespeople(f.db());
    QCOMPARE(people->size(), 2);
    QCOMPARE(people->at(0).number, QStringLiteral("E02"));
    QCOMPARE(people->at(1).name, QStringLiteral("สมชาย"));
}

void TestTradeStore::newDocumentHeader_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("terms");
    // TAX_RATE is 7 only for the VAT kinds 2, 4 and 8, and FG_OK is 1 only for the cash terms.
    // Totals stay 0 because there are no lines yet, and quotation with VAT stores INV_TYPE 7.
    QTest::addColumn<QString>("expected"); // INV_TYPE TAX_RATE TOTAL TAX SUM_TOTAL FG_OK P_BILL
    QTest::newRow("sale, discount off the total") << 1 << "สด" << "1 0 0 0 0 1 50041P000000001";
    QTest::newRow("tax invoice") << 2 << "30 ว." << "2 7 0 0 0 0 50042P000000001";
    QTest::newRow("goods received, credit") << 3 << "1 ด." << "3 0 0 0 0 0 50043P000000001";
    QTest::newRow("goods received with VAT, cash") << 4 << "สด" << "4 7 0 0 0 1 50044P000000001";
    QTest::newRow("quotation") << 7 << "0 ด." << "7 0 0 0 0 0 50047P000000001";
    QTest::newRow("quotation with VAT") << 8 << "สด" << "7 7 0 0 0 1 50048P000000001";
}

void TestTradeStore::newDocumentHeader()
{
    QFETCH(int, digit);
    QFETCH(QString, terms);
    QFETCH(QString, expected);
    DataFolderFixture f;
    const TradeContext t = context(digit);
    ScriptedMessageService msgs;
    // The head has no document, so the first number is asked; 000001 makes it valid.
    msgs.input(QStringLiteral("000001"));
    // The discount of 50 lands in both CUST_DISC and DISCOUNT.
    const HeaderSaveResult r = InsertTradeDocument(f.db(), t, header(terms, 50));
    QCOMPARE(r.outcome, SaveOutcome::Saved);
    const QVariantMap h = headerRow(f, t, r.number);
    auto text = [&](const char* c) { return h.value(QString::fromLatin1(c)).toString(); };
    auto num = [&](const char* c) { return number(h.value(QString::fromLatin1(c)).toDouble()); };
    QCOMPARE((QStringList{text("INV_TYPE"), num("TAX_RATE"), num("TOTAL"), num("TAX"), num("SUM_TOTAL"), num("FG_OK"),
                          text("P_BILL")})
                 .join(u' '),
             expected);
    // What the screen typed or chose.
    QCOMPARE(text("INV_DATE"), QStringLiteral("31/03/2550"));
    QCOMPARE(text("CUST_NAME"), QStringLiteral("บริษัท ทดสอบ จำกัด"));
    QCOMPARE(text("CUST_CARD"), QStringLiteral("0105550000001"));
    QCOMPARE(text("SALE_NAME"), QStringLiteral("สมศรี ขยัน"));
    QCOMPARE(text("REF_ORDER"), QStringLiteral("PO-77"));
    QCOMPARE(text("CUST_CRE"), terms);
    QCOMPARE(num("CUST_DISC"), QStringLiteral("50"));
    QCOMPARE(num("DISCOUNT"), QStringLiteral("50"));
    // The rest: empty text or 0, never missing.
    for (const char* c : {"OF_NO", "RET_NO", "REF_BILL", "WARN_DATE", "RET_DATE", "GET_BILL", "GET_MONEY", "MONEY_OK",
                          "ID_CODE1", "ID_CODE2", "ID_CODE3", "ID_CODE4", "FP", "FG_END", "FG_BYE", "INV_TIME"}) {
        QVERIFY2(!h.value(QString::fromLatin1(c)).isNull(), c);
        QVERIFY2(text(c).isEmpty(), c);
    }
    for (const char* c : {"FG_BILL", "FG_MONEY", "EARN"}) {
        QVERIFY2(!h.value(QString::fromLatin1(c)).isNull(), c);
        QCOMPARE(num(c), QStringLiteral("0"));
    }
}

// The billing screens' money status and bill flag, and the columns this
// screen never sets, survive a header update; the money status is set again
// only when the terms change.
void TestTradeStore::updateKeepsWhatTheScreenDoesNotSet_data()
{
    QTest::addColumn<QString>("terms");
    QTest::addColumn<int>("fgOk");
    // FG_OK was set to 2 by the billing screens. Unchanged terms keep the 2, cash sets 1 and other
    // credit sets 0.
    QTest::newRow("same terms keep the status") << "30 ว." << 2;
    QTest::newRow("cash now") << "สด" << 1;
    QTest::newRow("other credit") << "60 ว." << 0;
}

void TestTradeStore::updateKeepsWhatTheScreenDoesNotSet()
{
    QFETCH(QString, terms);
    QFETCH(int, fgOk);
    DataFolderFixture f;
    const TradeContext t = context(3);
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    const QString no = InsertTradeDocument(f.db(), t, header(QStringLiteral("30 ว."), 50)).number;
    // One line of 2 at 100, so the stored line PRICE is 200 and the header totals have something
    // to recompute from.
    QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, no, item(QStringLiteral("P1"), 2))), Written::Saved);
    // Columns that only other screens write; all of them must survive the update below.
    QVERIFY(run(f, "update order0 set FG_OK = 2, FG_BILL = 1, OF_NO = '01', GET_BILL = '05/04/2550', ID_CODE3 = 'X3',"
                   " INV_TIME = '09:30', EARN = 15, FG_MONEY = 1, MONEY_OK = '10/04/2550'"));

    TradeHeader h = header(terms, 20);
    h.partyName = QStringLiteral("บริษัท ใหม่ จำกัด");
    h.dueDate = QStringLiteral("31/05/2550");
    const HeaderSaveResult r = UpdateTradeDocument(f.db(), t, no, h);
    QCOMPARE(r.outcome, SaveOutcome::Saved);
    QCOMPARE(r.number, no);
    // An update rewrites the existing header in place; it never adds a row.
    QCOMPARE(count(f, QStringLiteral("order0")), 1);
    const QVariantMap row = headerRow(f, t, no);
    QCOMPARE(row.value(QStringLiteral("FG_OK")).toInt(), fgOk);
    QCOMPARE(row.value(QStringLiteral("CUST_CRE")).toString(), terms);
    QCOMPARE(row.value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("บริษัท ใหม่ จำกัด"));
    // P_BILL follows the new due date 31/05/2550: month 05 and kind 3 give 50053P000000001.
    QCOMPARE(row.value(QStringLiteral("P_BILL")).toString(), QStringLiteral("50053P000000001"));
    QCOMPARE(row.value(QStringLiteral("DISCOUNT")).toDouble(), 20.0);
    QCOMPARE(row.value(QStringLiteral("CUST_DISC")).toDouble(), 20.0);
    // Totals from the stored line with the new discount.
    QCOMPARE(totals(f, t, no), QStringLiteral("200 0 180"));
    QCOMPARE(f.rowsText(QStringLiteral("select FG_BILL, OF_NO, GET_BILL, ID_CODE3, INV_TIME, EARN, FG_MONEY, MONEY_OK from order0")),
             QStringLiteral("1 01 05/04/2550 X3 09:30 15 1 10/04/2550"));
}

void TestTradeStore::deletingADocument()
{
    DataFolderFixture f;
    const TradeContext t = context(7);
    QVERIFY(storeDocument(f, t, QStringLiteral("TRAD7000001")));
    QVERIFY(storeDocument(f, t, QStringLiteral("TRAD7000002")));
    QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, QStringLiteral("TRAD7000001"), item(QStringLiteral("P1"), 1))),
             Written::Saved);
    // Taken before the foreign line is inserted, so it is P1's line of TRAD7000001.
    const int line = lastLine(f, t);
    // A line of another document with the number's beginning does not count.
    QVERIFY(run(f, "insert into quotation1 (INV_NO, PRO_NO) values ('TRAD70000021', 'P1')"));

    auto r = DeleteTradeDocument(f.db(), t, QStringLiteral("TRAD7000001"));
    // A document with lines is refused and both headers stay.
    QCOMPARE(writtenOf(r), Written::HasLines);
    QCOMPARE(count(f, QStringLiteral("quotation")), 2);

    QCOMPARE(writtenOf(DeleteTradeLine(f.db(), t, QStringLiteral("TRAD7000001"), line)), Written::Saved);
    // Once its only line is gone the document deletes; the later TRAD7000002 delete succeeds
    // despite the line of TRAD70000021.
    QCOMPARE(writtenOf(DeleteTradeDocument(f.db(), t, QStringLiteral("TRAD7000001"))), Written::Deleted);
    QCOMPARE(writtenOf(DeleteTradeDocument(f.db(), t, QStringLiteral("TRAD7000002"))), Written::Deleted);
    QCOMPARE(count(f, QStringLiteral("quotation")), 0);

    // Deleted meanwhile on another computer.
    r = DeleteTradeDocument(f.db(), t, QStringLiteral("TRAD7000002"));
    QCOMPARE(writtenOf(r), Written::Failed);
    QCOMPARE(r.failure().kind, FailureKind::Missing);
}

// A line saved, then the only line deleted: the amounts stored on the line
// and the header totals each time.
void TestTradeStore::lineAmountsAndHeaderTotals_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<bool>("pricesIncludeVat");
    QTest::addColumn<QString>("lineRow");    // PRICE TAX TOTAL TAX_RATE EARN
    QTest::addColumn<QString>("withLine");   // header TOTAL TAX SUM_TOTAL
    QTest::addColumn<QString>("withoutLine");
    QTest::newRow("delivery note") << 1 << false << "270 0 270 7 1" << "270 0 220" << "0 0 0";
    QTest::newRow("tax invoice") << 2 << false << "270 18.9 288.9 7 1" << "270 18.9 288.9" << "0 0 0";
    QTest::newRow("tax invoice, prices with VAT")
        << 2 << true << "252.3364 17.6636 270 7 1" << "252.3364 17.6636 270" << "0 0 0";
    // Kind 3 has no VAT, so prices including VAT change nothing there: the line keeps 270 and 0
    // tax.
    QTest::newRow("goods received") << 3 << true << "270 0 270 7 1" << "270 0 220" << "0 0 0";
    QTest::newRow("goods received with VAT, prices with VAT")
        << 4 << true << "270 18.9 288.9 7 1" << "270 18.9 288.9" << "0 0 0";
    QTest::newRow("quotation") << 7 << false << "270 0 270 7 1" << "270 0 220" << "0 0 0";
    QTest::newRow("quotation with VAT, prices with VAT")
        << 8 << true << "252.3364 17.6636 270 7 1" << "252.3364 17.6636 270" << "0 0 0";
}

void TestTradeStore::lineAmountsAndHeaderTotals()
{
    QFETCH(int, digit);
    QFETCH(bool, pricesIncludeVat);
    QFETCH(QString, lineRow);
    QFETCH(QString, withLine);
    QFETCH(QString, withoutLine);
    DataFolderFixture f;
    // A tracked product with 10 on hand, so the line of 3 passes the stock check for every kind.
    QVERIFY(run(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', 10, '1')"));
    const TradeContext t = context(digit, pricesIncludeVat);
    const QString no = QStringLiteral("TRAD%1000001").arg(digit);
    // The header carries a discount of 50, so SUM_TOTAL shows whether it was subtracted.
    QVERIFY(storeDocument(f, t, no, 50));

    const auto r = SaveTradeLine(f.db(), t, no, item(QStringLiteral("P1"), 3, 100, 10, 7));
    QCOMPARE(writtenOf(r), Written::Saved);
    // Unchecked access: the line just saved is the document's only one.
    const QVariantMap l = ReadTradeLines(f.db(), t, no)->value(0);
    QStringList stored;
    for (const char* c : {"PRICE", "TAX", "TOTAL", "TAX_RATE", "EARN"})
        stored << number(l.value(QString::fromLatin1(c)).toDouble());
    QCOMPARE(stored.join(u' '), lineRow);
    QCOMPARE(l.value(QStringLiteral("WARN_DATE")).toString(), QStringLiteral("30/03/2551"));
    QCOMPARE(l.value(QStringLiteral("ATTRIB")).toString() + u'|' + l.value(QStringLiteral("ATTRIB2")).toString(),
             QStringLiteral("SN-1|ล็อต 7"));
    // The tracked item's line is stored with CUT_STOCK "1".
    QCOMPARE(l.value(QStringLiteral("CUT_STOCK")).toString(), QStringLiteral("1"));
    QCOMPARE(totals(f, t, no), withLine);

    QCOMPARE(writtenOf(DeleteTradeLine(f.db(), t, no, l.value(QStringLiteral("AUTO")).toInt())), Written::Saved);
    QCOMPARE(quantities(f, t, no), QString());
    // With no lines all three totals are 0; the discount of 50 does not push SUM_TOTAL below zero.
    QCOMPARE(totals(f, t, no), withoutLine);
}

void TestTradeStore::changedLineKeepsWhatTheScreenDoesNotSet()
{
    DataFolderFixture f;
    const TradeContext t = context(4);
    QVERIFY(storeDocument(f, t, QStringLiteral("TRAD4000001")));
    QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, QStringLiteral("TRAD4000001"), item(QStringLiteral("P1"), 2))),
             Written::Saved);
    const int line = lastLine(f, t);
    // Columns written elsewhere; the line save below must keep them.
    QVERIFY(run(f, "update order1 set EARN = 5, V_STATUS = 'V', S_PRICE = 90, FG_BILL = 1, P_BILL = '50044S1'"));

    TradeLineInput changed = item(QStringLiteral("P1"), 3, 110, 5, 7);
    changed.warrantyDate = QStringLiteral("15/06/2551");
    changed.serial = QStringLiteral("SN-2");
    // Passing the line id changes that line instead of adding one, so order1 keeps one row.
    QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, QStringLiteral("TRAD4000001"), changed, line)), Written::Saved);
    QCOMPARE(count(f, QStringLiteral("order1")), 1);
    // 3 × 110 less 5% is 330 × 0.95 = 313.5, and the new warranty date and serial are stored.
    QCOMPARE(f.rowsText(QStringLiteral("select PRO_QTY, UNIT_PRICE, DISCOUNT, PRICE, WARN_DATE, ATTRIB from order1")),
             QStringLiteral("3 110 5 313.5 15/06/2551 SN-2"));
    QCOMPARE(f.rowsText(QStringLiteral("select EARN, V_STATUS, S_PRICE, FG_BILL, P_BILL from order1")),
             QStringLiteral("5 V 90 1 50044S1"));
    // Kind 4 adds 7% of 313.5 = 21.945, so SUM_TOTAL is 335.445.
    QCOMPARE(totals(f, t, QStringLiteral("TRAD4000001")), QStringLiteral("313.5 21.945 335.445"));
}

// Stock on hand of P1 = base − sold elsewhere (+ the document's stored
// line of goods received, − its stored sale line); then the line is saved
// with a new quantity, or deleted.
void TestTradeStore::stockCheck_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<double>("base");          // PRO_TOTAL
    QTest::addColumn<double>("storedLine");    // quantity of the document's tracked line; 0: none
    QTest::addColumn<double>("soldElsewhere"); // on another document
    QTest::addColumn<bool>("tracked");         // the item as the line is saved
    QTest::addColumn<double>("next");          // the line's new quantity; -1: the line is deleted
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("shown");         // available for the line before the save
    QTest::addColumn<double>("after");         // stock on hand after
    QTest::addColumn<QString>("lines");        // the document's lines after: PRO_QTY/STK_POST

    // STK_POST in the lines column is 1 for sale lines, 2 for goods received and 0 for untracked
    // items. A refused save leaves stock and lines as they were.
    QTest::newRow("selling 5 with 4 on hand") << 1 << 4.0 << 0.0 << 0.0 << true << 5.0 << false << 4.0 << 4.0 << "";
    QTest::newRow("selling the 4 on hand") << 2 << 4.0 << 0.0 << 0.0 << true << 4.0 << true << 4.0 << 0.0 << "4/1";
    // Quotations never move stock, so a quantity above what is on hand is accepted and stock stays
    // 4.
    QTest::newRow("quoting 5 with 4 on hand") << 7 << 4.0 << 0.0 << 0.0 << true << 5.0 << true << 4.0 << 4.0 << "5/1";
    QTest::newRow("quoting 5 with VAT") << 8 << 4.0 << 0.0 << 0.0 << true << 5.0 << true << 4.0 << 4.0 << "5/1";
    // The line's own stored 4 counts as available: on hand 1 plus 4 gives 5, so 5 fits and 6 does
    // not.
    QTest::newRow("a sale line from 4 to 5, 1 on hand") << 1 << 5.0 << 4.0 << 0.0 << true << 5.0 << true << 5.0 << 0.0 << "5/1";
    QTest::newRow("a sale line from 4 to 6, 1 on hand") << 2 << 5.0 << 4.0 << 0.0 << true << 6.0 << false << 5.0 << 1.0 << "4/1";
    // On hand is 5 − 4 − 3 = −2 and shown is −2 + 4 = 2, yet lowering the line to 3 is accepted;
    // stock ends at 5 − 3 − 3 = −1.
    QTest::newRow("a sale line lowered while short") << 1 << 5.0 << 4.0 << 3.0 << true << 3.0 << true << 2.0 << -1.0 << "3/1";
    QTest::newRow("a sale line deleted") << 2 << 5.0 << 4.0 << 0.0 << true << -1.0 << true << 5.0 << 5.0 << "";
    QTest::newRow("goods received raise stock") << 3 << 0.0 << 0.0 << 0.0 << true << 10.0 << true << 0.0 << 10.0 << "10/2";
    QTest::newRow("goods received into a shortage") << 4 << -5.0 << 0.0 << 0.0 << true << 3.0 << true << -5.0 << -2.0 << "3/2";
    // For goods received, shown is what is on hand with the received 10 included: 0 + 10 − 8 = 2.
    // Raising to 12 gives 4, lowering to 8 leaves 0, and 7 would need 3 when 2 are left, so it is
    // refused.
    QTest::newRow("goods received raised") << 3 << 0.0 << 10.0 << 8.0 << true << 12.0 << true << 2.0 << 4.0 << "12/2";
    QTest::newRow("goods received lowered to what is left") << 3 << 0.0 << 10.0 << 8.0 << true << 8.0 << true << 2.0 << 0.0 << "8/2";
    QTest::newRow("goods received lowered below what is left")
        << 4 << 0.0 << 10.0 << 8.0 << true << 7.0 << false << 2.0 << 2.0 << "10/2";
    QTest::newRow("goods received deleted, units all there") << 3 << 0.0 << 10.0 << 0.0 << true << -1.0 << true << 10.0 << 0.0 << "";
    // Deleting the received 10 when 8 are sold would leave −8, so it is refused.
    QTest::newRow("goods received deleted, units sold") << 4 << 0.0 << 10.0 << 8.0 << true << -1.0 << false << 2.0 << 2.0 << "10/2";
    QTest::newRow("goods received of an item no longer tracked")
        << 3 << 0.0 << 10.0 << 8.0 << false << 10.0 << false << 2.0 << 2.0 << "10/2";
    QTest::newRow("an untracked item sells any quantity") << 1 << 0.0 << 0.0 << 0.0 << false << 1000.0 << true << 0.0 << 0.0 << "1000/0";
    QTest::newRow("an untracked item received moves no stock") << 4 << 0.0 << 0.0 << 0.0 << false << 10.0 << true << 0.0 << 0.0 << "10/0";
    QTest::newRow("an untracked item quoted") << 8 << 0.0 << 0.0 << 0.0 << false << 10.0 << true << 0.0 << 0.0 << "10/0";
}

void TestTradeStore::stockCheck()
{
    QFETCH(int, digit);
    QFETCH(double, base);
    QFETCH(double, storedLine);
    QFETCH(double, soldElsewhere);
    QFETCH(bool, tracked);
    QFETCH(double, next);
    QFETCH(bool, accepted);
    QFETCH(double, shown);
    QFETCH(double, after);
    QFETCH(QString, lines);
    DataFolderFixture f;
    const TradeContext t = context(digit);
    const QString no = QStringLiteral("TRAD%1000001").arg(digit);
    const QString p1 = QStringLiteral("P1");
    QVERIFY(run(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', :b, '1')", {{"b", base}}));
    QVERIFY(storeDocument(f, t, no));
    int line = 0;
    if (storedLine > 0) {
        QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, no, item(p1, storedLine))), Written::Saved);
        line = lastLine(f, t);
    }
    if (soldElsewhere > 0)
        QVERIFY(run(f, "insert into invoice1 (INV_NO, PRO_NO, PRO_QTY, STK_POST) values ('ELSEWHERE', 'P1', :q, 1)",
                    {{"q", soldElsewhere}}));
    // Line id 0 means no stored line, as in the rows without one.
    QCOMPARE(*AvailableForTradeLine(f.db(), t, p1, line), shown);

    // The rows with next −1 all have a stored line, so there is a real line id to delete.
    const auto r = next < 0 ? DeleteTradeLine(f.db(), t, no, line)
                                       : SaveTradeLine(f.db(), t, no, item(p1, next, 100, 0, 7, tracked), line);
    QCOMPARE(writtenOf(r), accepted ? Written::Saved : Written::NotEnoughStock);
    // A refused save reports the same available figure the screen was shown.
    if (!accepted) QCOMPARE(r->available, shown);
    QCOMPARE(*StockOnHand(f.db(), p1), after);
    QCOMPARE(quantities(f, t, no), lines);
    // The header totals follow the lines that are stored.
    double sum = 0;
    const DbResult<QList<QVariantMap>> stored = ReadTradeLines(f.db(), t, no);
    for (const QVariantMap& l : stored.value()) sum += l.value(QStringLiteral("PRICE")).toDouble();
    QCOMPARE(headerRow(f, t, no).value(QStringLiteral("TOTAL")).toDouble(), sum);
}

// Another computer deleted the document or the line meanwhile, or the line
// belongs to another document: nothing is written.
void TestTradeStore::rowsGoneOrOfAnotherDocument()
{
    DataFolderFixture f;
    const TradeContext t = context(1);
    QVERIFY(run(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', 100, '1')"));
    QVERIFY(storeDocument(f, t, QStringLiteral("TRAD1000001")));
    QVERIFY(storeDocument(f, t, QStringLiteral("TRAD1000002")));
    QCOMPARE(writtenOf(SaveTradeLine(f.db(), t, QStringLiteral("TRAD1000002"), item(QStringLiteral("P1"), 2))),
             Written::Saved);
    const int otherLine = lastLine(f, t);

    auto missing = [](const DbFailure& failure) { return failure.kind == FailureKind::Missing; };
    const QString gone = QStringLiteral("TRAD1000009");
    const HeaderSaveResult update = UpdateTradeDocument(f.db(), t, gone, header());
    QCOMPARE(update.outcome, SaveOutcome::Failed);
    QVERIFY(missing(update.failure));
    auto r = SaveTradeLine(f.db(), t, gone, item(QStringLiteral("P1"), 1));
    QCOMPARE(writtenOf(r), Written::Failed);
    QVERIFY(missing(r.failure()));
    // Rewriting totals of a missing document fails the same way, as Missing.
    QVERIFY(missing(RewriteTradeTotals(f.db(), t, gone).failure()));

    // The line of document 2 through document 1.
    r = SaveTradeLine(f.db(), t, QStringLiteral("TRAD1000001"), item(QStringLiteral("P1"), 7), otherLine);
    QCOMPARE(writtenOf(r), Written::Failed);
    QVERIFY(missing(r.failure()));
    r = DeleteTradeLine(f.db(), t, QStringLiteral("TRAD1000001"), otherLine);
    QCOMPARE(writtenOf(r), Written::Failed);
    QVERIFY(missing(r.failure()));
    // A line deleted meanwhile.
    r = SaveTradeLine(f.db(), t, QStringLiteral("TRAD1000002"), item(QStringLiteral("P1"), 7), otherLine + 1);
    QVERIFY(missing(r.failure()));

    // Document 2's line is untouched, document 1 got none, and both headers remain.
    QCOMPARE(quantities(f, t, QStringLiteral("TRAD1000002")), QStringLiteral("2/1"));
    QCOMPARE(quantities(f, t, QStringLiteral("TRAD1000001")), QString());
    QCOMPARE(count(f, QStringLiteral("invoice")), 2);
}

void TestTradeStore::aFailurePartWayWritesNothing()
{
    DataFolderFixture f;
    const TradeContext t = context(3);
    ScriptedMessageService msgs;
    // The head already has a number, so no question is asked in this slot.
    QVERIFY(storeDocument(f, t, QStringLiteral("TRAD3000001")));

    // The header cannot be written: the number is not noted either.
    f.refuseWrites(QStringLiteral("order0"), QStringLiteral("insert"));
    HeaderSaveResult saved = InsertTradeDocument(f.db(), t, header());
    QCOMPARE(saved.outcome, SaveOutcome::Failed);
    QCOMPARE(one(f, "select QUE_ORD_N from que"), QString(""));
    QCOMPARE(count(f, QStringLiteral("order0")), 1);

    // The totals cannot be rewritten: the line is not stored either.
    f.refuseWrites(QStringLiteral("order0"), QStringLiteral("update"));
    const auto line = SaveTradeLine(f.db(), t, QStringLiteral("TRAD3000001"), item(QStringLiteral("P1"), 5));
    QCOMPARE(writtenOf(line), Written::Failed);
    QCOMPARE(count(f, QStringLiteral("order1")), 0);
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("P1")), 0.0);
    // Failures come back only through results; the user was asked nothing.
    QCOMPARE(msgs.entries.size(), 0);
}

void TestTradeStore::savesUnderAHeldLockWriteNothing()
{
    DataFolderFixture f;
    const TradeContext t = context(4);
    QVERIFY(run(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('P1', 0, '1')"));
    QVERIFY(storeDocument(f, context(3), QStringLiteral("TRAD3000001")));
    QCOMPARE(writtenOf(SaveTradeLine(f.db(), context(3), QStringLiteral("TRAD3000001"), item(QStringLiteral("P1"), 4))),
             Written::Saved);
    const int line = lastLine(f, context(3));
    // Snapshot of headers and lines, compared once the lock is released.
    const QString before = f.rowsText(QStringLiteral("select INV_NO, TOTAL, SUM_TOTAL, CUST_NAME from order0 order by INV_NO")) +
                           f.rowsText(QStringLiteral("select PRO_QTY from order1 order by AUTO"));

    ShortBusyWait quick;
    // A second connection to the same data folder, separate from the fixture's, so the fixture can
    // hold the lock while this one saves.
    Connection c(f.location());
    QVERIFY(c.isOpen());
    ScriptedMessageService msgs;
    HeldLock lock(f);
    QVERIFY(lock.isHeld());
    auto busy = [](const DbFailure& failure) { return failure.kind == FailureKind::Busy; };

    // No document of the head yet: the question is not asked when the last
    // number cannot be read (a server reads it: the lock holds up the save).
    const HeaderSaveResult inserted = InsertTradeDocument(c, t, header());
    QCOMPARE(inserted.outcome, SaveOutcome::Failed);
    QVERIFY(busy(inserted.failure));
    // A server asks the question before the lock stops the save; otherwise it is not asked at all.
    QCOMPARE(msgs.entries.size(), OnTestServer() ? 1 : 0);
    const HeaderSaveResult updated = UpdateTradeDocument(c, context(3), QStringLiteral("TRAD3000001"), header());
    QCOMPARE(updated.outcome, SaveOutcome::Failed);
    QVERIFY(busy(updated.failure));
    auto r = SaveTradeLine(c, context(3), QStringLiteral("TRAD3000001"), item(QStringLiteral("P1"), 1));
    QCOMPARE(writtenOf(r), Written::Failed);
    QVERIFY(busy(r.failure()));
    r = DeleteTradeLine(c, context(3), QStringLiteral("TRAD3000001"), line);
    QCOMPARE(writtenOf(r), Written::Failed);
    QVERIFY(busy(r.failure()));
    const auto deleted = DeleteTradeDocument(c, context(3), QStringLiteral("TRAD3000001"));
    QCOMPARE(writtenOf(deleted), Written::Failed);
    QVERIFY(busy(deleted.failure()));
    if (!OnTestServer()) QVERIFY(!AvailableForTradeLine(c, t, QStringLiteral("P1"), 0)); // a server's readers never wait

    lock.release();
    // None of the blocked saves left a header, total or line behind.
    QCOMPARE(f.rowsText(QStringLiteral("select INV_NO, TOTAL, SUM_TOTAL, CUST_NAME from order0 order by INV_NO")) +
                 f.rowsText(QStringLiteral("select PRO_QTY from order1 order by AUTO")),
             before);
    // The blocked insert noted no number.
    QCOMPARE(one(f, "select QUE_ORD_V from que"), QString(""));
    // Once the lock is gone the same connection saves.
    msgs.input(QStringLiteral("000001"));
    // The head still has no number, so the first number is asked again and the answer 000001 gives
    // TRAD4000001.
    QCOMPARE(InsertTradeDocument(c, t, header()).number, QStringLiteral("TRAD4000001"));
}

// Two computers receive goods and sell the last units at once: no number is
// issued twice, no line is lost, and the last units are sold only once.
void TestTradeStore::twoComputersSavingAtOnce()
{
    DataFolderFixture f;
    const TradeContext received = context(3);
    const TradeContext sold = context(1);
    // Seeding number 000000 for both heads means neither computer is ever asked for a first
    // number.
    QVERIFY(storeDocument(f, received, QStringLiteral("TRAD3000000")));
    QVERIFY(storeDocument(f, sold, QStringLiteral("TRAD1000000")));
    // IN starts at 0 and only receives; OUT starts with 30, the units the two computers compete to
    // sell.
    QVERIFY(run(f, "insert into product (PRO_NO, PRO_TOTAL, CUT_STOCK) values ('IN', 0, '1'), ('OUT', 30, '1')"));
    const DatabaseLocation file = f.location();
    // 25 rounds on each of two threads: 50 receipts, 50 sale documents and 50 attempted sales of
    // 1.
    constexpr int rounds = 25;
    std::atomic<int> failed{0}, sales{0}, short_{0};
    auto computer = [&] {
        // Each thread opens its own connection, like a separate computer.
        Connection c(file);
        for (int i = 0; i < rounds; ++i) {
            const HeaderSaveResult in = InsertTradeDocument(c, received, header());
            if (in.outcome != SaveOutcome::Saved ||
                writtenOf(SaveTradeLine(c, received, in.number, item(QStringLiteral("IN"), 1))) != Written::Saved) {
                ++failed;
                continue;
            }
            const HeaderSaveResult out = InsertTradeDocument(c, sold, header());
            if (out.outcome != SaveOutcome::Saved) {
                ++failed;
                continue;
            }
            const auto l = SaveTradeLine(c, sold, out.number, item(QStringLiteral("OUT"), 1));
            if (writtenOf(l) == Written::Saved) ++sales;
            else if (writtenOf(l) == Written::NotEnoughStock) ++short_;
            else ++failed;
        }
    };
    std::thread a(computer), b(computer);
    a.join();
    b.join();
    QCOMPARE(failed.load(), 0);
    // 51 distinct numbers including the seed, ending at 000050: none repeated and none skipped.
    QCOMPARE(one(f, "select count(distinct inv_no) || ' ' || max(inv_no) from order0"), QStringLiteral("51 TRAD3000050"));
    // Sale headers are counted even when their line was refused, so they also reach 51.
    QCOMPARE(one(f, "select count(distinct inv_no) || ' ' || max(inv_no) from invoice"), QStringLiteral("51 TRAD1000050"));
    QCOMPARE(one(f, "select QUE_ORD_N from que"), QStringLiteral("TRAD3000050"));
    // Every received line is there, each under its own document with its totals.
    QCOMPARE(one(f, "select count(distinct inv_no) from order1"), QStringLiteral("50"));
    // Each receipt holds one unit at 100, so a total of 100 shows its totals were rewritten after
    // its line.
    QCOMPARE(one(f, "select count(*) from order0 where total = 100"), QStringLiteral("50"));
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("IN")), 50.0);
    // Exactly the 30 units on hand are sold and the other 20 attempts are refused for stock, so
    // OUT ends at 0 and never below it.
    QCOMPARE(sales.load(), 30);
    QCOMPARE(short_.load(), 20);
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("OUT")), 0.0);
}

QTEST_GUILESS_MAIN(TestTradeStore)
#include "test_tradestore.moc"
