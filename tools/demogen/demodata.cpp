/*
 * Fills a brand-new clinic database with made-up years of business: settings, users, doctors,
 * clerks, suppliers, patients, items, product sets, then day by day goods received, visits with
 * lab results, sales, quotations and quoted treatment plans. GenerateDemoData creates the file and
 * hands it to a Generator, whose run method does every step inside one write transaction, in an
 * order where later steps read what earlier ones kept in memory. The items' in-memory stock
 * counters are shared by restock, visit and sale, so nothing is dispensed or sold beyond what is
 * on hand. Running numbers per document kind and cached bill statuses are shared as well. All
 * randomness comes from one generator seeded from the options, so equal options give equal data.
 */
#include "demogen/demodata.h"
#include "app/passwords.h"

#include "data/connection.h"
#include "data/database.h"
#include "data/money.h"
#include "data/terms.h"
#include "data/thaidate.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTextStream>
#include <QVector>

#include <algorithm>
#include <cmath>

// A preset for a large clinic covering the given number of years, for example 2 years gives months
// 24; fields not set here keep the DemoOptions defaults, such as seed and today.
DemoOptions DemoOptions::busyClinic(int years)
{
    DemoOptions o;
    o.months = years * 12;
    o.visitsPerDay = 200;
    o.linesPerVisit = 4;
    o.items = 5000;
    o.patients = 100000;
    o.doctors = 12;
    o.suppliers = 40;
    o.salesPerDay = 7;
    o.quotationsPerWeek = 4;
    o.visitsPerLabResult = 10;
    o.productSets = 200;
    return o;
}

namespace {

// Texts are stored as empty strings, not nulls, so that joined texts in
// reports never vanish.
const QString blank = QStringLiteral("");
// The credit term that marks a cash customer; visits and trade documents compare the term with it
// to give money status 1 and to leave cash visits out of credit bills.
const QString cash = QStringLiteral("สด");

// Six-digit patient numbers keep the billing group (year, month, kind digit
// and patient number) within its eleven characters.
QString customerNo(int i) { return QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')); }

// A document number: the head (prefix and kind digit) and six digits.
QString documentNo(const QString& head, int n) { return head + QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')); }
// The largest number six digits can hold; once a document kind reaches it, that kind stops being
// generated and the run goes on.
constexpr int lastRunningNumber = 999999;

// The billing group of a document: year and month of a date text, the kind
// digit and the party.
QString billGroup(const QString& dateText, const QString& kind, const QString& party)
{
    // Offsets read the dd/mm/yyyy shape of a date text: offset 8 holds the year's last two digits
    // and offset 3 the month. For example, year digits yy, month mm, kind "1" and party "000042"
    // give yymm1000042, eleven characters.
    return dateText.mid(8, 2) + dateText.mid(3, 2) + kind + party;
}

// Months since year 0 of a date text, to tell how long ago a bill fell due.
int monthNumber(const QString& dateText) { return dateText.mid(6, 4).toInt() * 12 + dateText.mid(3, 2).toInt(); }

// Men's and women's first names in turn.
const QStringList firstNames = {
    QStringLiteral("สมชาย"), QStringLiteral("สมหญิง"), QStringLiteral("วิชัย"), QStringLiteral("ศิริพร"),
    QStringLiteral("ประเสริฐ"), QStringLiteral("กาญจนา"), QStringLiteral("สุรชัย"), QStringLiteral("พิมพ์ใจ"),
    QStringLiteral("อนันต์"), QStringLiteral("วรรณา"), QStringLiteral("ธนากร"), QStringLiteral("นภัสสร"),
    QStringLiteral("ชัยวัฒน์"), QStringLiteral("รัตนา"), QStringLiteral("เกียรติศักดิ์"), QStringLiteral("สุดารัตน์"),
    QStringLiteral("ปิยะ"), QStringLiteral("อรุณี"), QStringLiteral("ณัฐพล"), QStringLiteral("จันทร์เพ็ญ"),
};
// Surnames are drawn independently of first names, so any first name can go with any surname.
const QStringList lastNames = {
    QStringLiteral("ใจดี"), QStringLiteral("รักษาสุข"), QStringLiteral("ศรีสวัสดิ์"), QStringLiteral("บุญมา"),
    QStringLiteral("แก้วประเสริฐ"), QStringLiteral("ทองคำ"), QStringLiteral("วงศ์สวัสดิ์"), QStringLiteral("สุขเจริญ"),
    QStringLiteral("พงษ์พันธ์"), QStringLiteral("มีสุข"), QStringLiteral("จันทร์หอม"), QStringLiteral("เพชรรัตน์"),
    QStringLiteral("ศรีทอง"), QStringLiteral("นาคสวัสดิ์"), QStringLiteral("อินทร์แก้ว"), QStringLiteral("ชัยมงคล"),
};
// Districts, provinces and zip codes are each drawn on their own, so the parts of a generated
// address need not belong together.
const QStringList districts = {
    QStringLiteral("แขวงคลองตัน เขตคลองเตย"), QStringLiteral("แขวงลาดยาว เขตจตุจักร"),
    QStringLiteral("แขวงบางนา เขตบางนา"), QStringLiteral("ตำบลบางพูด อำเภอปากเกร็ด"),
    QStringLiteral("ตำบลบางกระสอ อำเภอเมือง"), QStringLiteral("แขวงสามเสนใน เขตพญาไท"),
};
const QStringList provinces = {QStringLiteral("กรุงเทพมหานคร"), QStringLiteral("นนทบุรี"), QStringLiteral("ปทุมธานี"),
                               QStringLiteral("สมุทรปราการ")};
const QStringList zips = {QStringLiteral("10110"), QStringLiteral("10900"), QStringLiteral("10260"),
                          QStringLiteral("11120"), QStringLiteral("11000"), QStringLiteral("10400")};
// Credit terms of the patients who pay later (companies, regular patients).
const QStringList creditTerms = {QStringLiteral("30 ว."), QStringLiteral("30 ว."), QStringLiteral("15 ว."),
                                 QStringLiteral("1 ด.")};

// group is the two-digit code written as SICK_GROUP; complaint and care go into the visit header's
// texts.
struct Disease { const char* name; const char* group; const char* complaint; const char* care; };
// items() numbers these S01 to S12 in this order, and visit picks one uniformly for each visit.
const Disease diseases[] = {
    {"ไข้หวัด", "01", "มีไข้ น้ำมูกไหล ไอเล็กน้อย", "ให้ยาลดไข้และยาแก้แพ้ พักผ่อนให้เพียงพอ ดื่มน้ำมาก ๆ"},
    {"ไข้หวัดใหญ่", "01", "ไข้สูง ปวดเมื่อยตามตัว", "ให้ยาลดไข้ เช็ดตัวลดไข้ หยุดงาน 2 วัน"},
    {"คออักเสบ", "01", "เจ็บคอ กลืนลำบาก", "ให้ยาปฏิชีวนะครบ 7 วัน กลั้วคอด้วยน้ำเกลือ"},
    {"หลอดลมอักเสบ", "01", "ไอมีเสมหะ เหนื่อยง่าย", "ให้ยาละลายเสมหะ งดน้ำเย็น"},
    {"กระเพาะอาหารอักเสบ", "02", "ปวดท้องใต้ลิ้นปี่ จุกเสียด", "ให้ยาลดกรด รับประทานอาหารตรงเวลา งดอาหารรสจัด"},
    {"ท้องเสีย", "02", "ถ่ายเหลว ปวดท้อง", "ให้ผงเกลือแร่ ดื่มทีละน้อยบ่อย ๆ"},
    {"ความดันโลหิตสูง", "03", "ปวดศีรษะ มึนงง มาตรวจติดตามความดัน", "ให้ยาต่อเนื่อง ลดอาหารเค็ม ออกกำลังกายสม่ำเสมอ"},
    {"เบาหวาน", "03", "มาตรวจติดตามระดับน้ำตาล", "ให้ยาต่อเนื่อง ควบคุมอาหาร ตรวจน้ำตาลซ้ำ"},
    {"ผื่นแพ้ผิวหนัง", "04", "ผื่นคันที่แขนและลำตัว", "ให้ยาแก้แพ้และยาทา หลีกเลี่ยงสิ่งที่แพ้"},
    {"สิวอักเสบ", "04", "สิวอักเสบที่ใบหน้า ปรึกษาเรื่องผิวหน้า", "ให้ยาทาแต้มสิว ล้างหน้าวันละ 2 ครั้ง"},
    {"ปวดกล้ามเนื้อ", "05", "ปวดหลังและไหล่", "ให้ยาแก้ปวด ประคบอุ่น ยืดกล้ามเนื้อ"},
    {"ปวดศีรษะไมเกรน", "05", "ปวดศีรษะข้างเดียว คลื่นไส้", "ให้ยาแก้ปวด พักในที่มืดและเงียบ"},
};

// price is the base selling price of the first variant; type is written as the item's HOW_TYPE and
// is empty for treatments.
struct ItemSeed { const char* name; const char* unit; double price; const char* type; };
// The order matters: setThemes and quotedPlan refer to these entries by index, so reordering or
// inserting here changes what those sets and plans contain.
const ItemSeed drugs[] = {
    {"พาราเซตามอล 500 มก.", "เม็ด", 2, "ยาเม็ด"},       {"อะม็อกซีซิลลิน 500 มก.", "แคปซูล", 5, "ยาเม็ด"},
    {"ไอบูโพรเฟน 400 มก.", "เม็ด", 3, "ยาเม็ด"},         {"คลอเฟนิรามีน 4 มก.", "เม็ด", 1, "ยาเม็ด"},
    {"โอเมพราโซล 20 มก.", "แคปซูล", 6, "ยาเม็ด"},        {"ยาแก้ไอน้ำดำ 60 มล.", "ขวด", 45, "ยาน้ำ"},
    {"ผงเกลือแร่ ORS", "ซอง", 8, "ยาผง"},                {"เซทิริซีน 10 มก.", "เม็ด", 3, "ยาเม็ด"},
    {"ครีมสเตียรอยด์ 5 ก.", "หลอด", 60, "ยาทา"},         {"เจลแต้มสิว 10 ก.", "หลอด", 120, "ยาทา"},
    {"วิตามินซี 500 มก.", "เม็ด", 2, "ยาเม็ด"},           {"ยาฉีดลดปวด", "เข็ม", 80, "ยาฉีด"},
    {"ผ้าก๊อซ 3x3 นิ้ว", "ชิ้น", 5, "เวชภัณฑ์"},          {"พลาสเตอร์ปิดแผล", "ชิ้น", 2, "เวชภัณฑ์"},
};
// The order must match the TreatmentSeed values below, which index both this array and
// treatmentsBySeed_.
const ItemSeed treatments[] = {
    {"ค่าตรวจรักษาทั่วไป", "ครั้ง", 200, ""}, {"ค่าทำแผล", "ครั้ง", 150, ""},
    {"ค่าฉีดยา", "ครั้ง", 100, ""},           {"ทรีตเมนต์หน้าใส", "ครั้ง", 1500, ""},
    {"เลเซอร์กำจัดขน", "ครั้ง", 2500, ""},    {"ค่าตรวจเลือด", "ครั้ง", 350, ""},
};
// Values are positions in treatments; visit uses BloodTest for lab visits and quotedPlan uses
// FacialTreatment and Laser.
enum TreatmentSeed { Examination = 0, Wound = 1, Injection = 2, FacialTreatment = 3, Laser = 4, BloodTest = 5 };
// Written to the how table, and each drug item takes one of these by its index modulo six.
const char* const howTos[] = {
    "ครั้งละ 1 เม็ด วันละ 3 ครั้ง หลังอาหาร", "ครั้งละ 2 เม็ด ทุก 4-6 ชั่วโมง เวลาปวดหรือมีไข้",
    "ครั้งละ 1/2 เม็ด วันละ 3 ครั้ง หลังอาหาร", "ครั้งละ 1 ช้อนชา วันละ 3 ครั้ง หลังอาหาร",
    "ทาบาง ๆ บริเวณที่เป็น วันละ 2 ครั้ง", "ครั้งละ 1 เม็ด ก่อนนอน",
};

// Product sets: a fee or treatment and the drugs that usually go with it
// (indexes into treatments and drugs above).
struct SetTheme { const char* name; int treatment; std::initializer_list<int> drugs; };
// Sets cycle through these eight themes by set number; every drug index here must stay below the
// fourteen entries of drugs, and every treatment must be a TreatmentSeed value.
const SetTheme setThemes[] = {
    {"ชุดยาไข้หวัด", Examination, {0, 3, 5, 10, 1}},
    {"ชุดยาแก้ปวด", Examination, {0, 2, 11, 4}},
    {"ชุดทำแผล", Wound, {12, 13, 8, 1, 0}},
    {"ชุดรักษาสิว", FacialTreatment, {9, 8, 10, 7}},
    {"ชุดท้องเสีย", Examination, {6, 4, 0}},
    {"ชุดผื่นแพ้", Examination, {7, 3, 8}},
    {"ชุดตรวจสุขภาพ", BloodTest, {10}},
    {"ชุดฉีดยาลดปวด", Injection, {11, 2, 4}},
};

// Laboratory tests: the purpose and a result with plausible values.
enum LabTest { Cbc, Sugar, Lipids, Urine, Liver, LabTestCount };

// Lab visits with an appointment always take the entry at index 1, so that entry must keep its
// place.
const QStringList appointmentPurposes = {QStringLiteral("ติดตามอาการ"), QStringLiteral("ฟังผลตรวจเลือด"),
                                         QStringLiteral("ทำทรีตเมนต์ครั้งถัดไป"), QStringLiteral("ฉีดยาตามนัด"),
                                         QStringLiteral("ตรวจความดันโลหิตซ้ำ")};
// One of these becomes the complaint of a facial-treatment plan; laser plans use a fixed text
// instead.
const QStringList facialComplaints = {QStringLiteral("ปรึกษาเรื่องผิวหน้า ฝ้า กระ"),
                                      QStringLiteral("สิวอักเสบเรื้อรัง ต้องการรักษาต่อเนื่อง"),
                                      QStringLiteral("ปรึกษาเรื่องรอยแผลเป็นจากสิว")};

// Keeps everything of one generation run: references to the connection and the options, which must
// outlive it, the prepared statements, and in-memory copies of the items, patients and people that
// later steps pick from.
class Generator {
public:
    // The random generator is seeded from the options, so the same seed and options reproduce the
    // same data.
    Generator(const Connection& c, const DemoOptions& o, QTextStream* log)
        : c_(c), o_(o), log_(log), rng_(o.seed) {}

    // Returns false with the first failure's message in *error; nothing is committed unless every
    // step succeeds.
    bool run(QString* error);

private:
    // An item as written to the product table, plus running counters that restock, visit and sale
    // update so stock never goes below zero.
    struct Item {
        QString code, name, unit, group, cutStock, warnTerm;
        double price = 0; // PRO_SPRICE
        double cost = 0;  // PRO_BPRICE
        // Stored on every item and line, but the documents written here carry no tax amount.
        double taxRate = 7;
        // True for drugs and supplies, false for treatments, whose quantities are never counted
        // against stock.
        bool stock = false;
        // base is the opening stock; received, sold and dispensed grow as goods received, sales
        // and visits are generated.
        double base = 0, received = 0, sold = 0, dispensed = 0;
        // The restock threshold: 100 for stocked items, 0 for treatments so they are never
        // ordered.
        double reorder = 0;
        // Stock on hand, as the item registry and the trade screen count it.
        double onHand() const { return base + received - sold - dispensed; }
        // Received less dispensed, as the product-set window counts it.
        double available() const { return received - dispensed; }
    };
    // term holds either the cash text or one of the credit terms; no is the six-digit customer
    // number.
    struct Patient { QString no, name, card, birth, term; };
    // rate is a doctor's percentage share of a visit; it stays zero for clerks and examiners.
    struct Person { QString code, name; double rate = 0; };
    // The customer fields of a trade document; suppliers have an empty card and birth date.
    struct Party { QString no, name, card, birth; };
    // item is an index into items_; qty is the usual quantity chosen when the set was written.
    struct SetLine { int item; double qty; };
    // A line of a visit or of a quoted plan before it is written.
    struct VisitLine {
        // Points into items_, so items_ must not grow once items() has finished, or these pointers
        // could dangle.
        const Item* item;
        // discount is a percent; sum is the line amount after discount, rounded through Money;
        // post is the STK_POST value, 0 for fee lines and 1 for stocked or set lines.
        double qty, price, discount, taxRate, sum, post;
        QString cutStock;
    };
    // discount is a percent of the line's gross; attrib and attrib2 carry lot and expiry on goods
    // received and are empty elsewhere.
    struct TradeLine {
        const Item* item;
        double qty, price, discount;
        QString attrib, attrib2;
    };
    // One kind of trade document: its tables, number head and statements.
    struct TradeKind {
        // kind is the kind digit, and head is the four-character prefix followed by that digit.
        QString kind, head;
        QSqlQuery header, lines;
        // The last running number issued for this kind; tradeDocument increments it and
        // numberRecord writes it back.
        int last = 0;
    };

    // On failure, error_ holds the driver's message followed by the statement text.
    bool prepare(QSqlQuery& q, const QString& sql);
    // Binds values by position, so their order must match the statement's placeholders exactly.
    bool execRow(QSqlQuery& q, const QVariantList& values);
    // Returns a uniform value in 0..n-1, for example 0 to 4 for pick(5), and 0 for n of zero or
    // less instead of asking the generator for an empty range.
    int pick(int n) { return n > 0 ? int(rng_.bounded(quint32(n))) : 0; }
    // True about once in oneIn calls; chance(4) is true roughly a quarter of the time.
    bool chance(int oneIn) { return pick(oneIn) == 0; }
    // A uniformly chosen element; the list must not be empty.
    template <typename T> const T& any(const QList<T>& l) { return l.at(pick(int(l.size()))); }
    QString personName(bool female)
    {
        // Even indexes of firstNames are men's names and odd ones women's, so 2*pick(10) picks a
        // man and adding one gives the woman next to him; for example, a draw of 3 gives index 6
        // or 7.
        return firstNames.at(2 * pick(int(firstNames.size()) / 2) + (female ? 1 : 0)) + QLatin1Char(' ') + any(lastNames);
    }
    // Picks either sex with even odds.
    QString personName() { return personName(chance(2)); }
    // Reads one column from the first row of a settings table; a failed query or a null value
    // gives an empty string.
    QString setting(const char* table, const char* column);
    // A random variant (one of the rounds made in items()) of the given treatment or drug seed.
    Item& itemOfSeed(const QList<QList<int>>& bySeed, int seed) { return items_[any(bySeed.at(seed))]; }
    Item& anyDrug() { return items_[any(drugIdx_)]; }
    // Chosen by unit, so it depends on the unit texts of the seeds.
    double usualQuantity(const Item& it);
    // Leans toward the regular credit patients so their monthly bills hold several visits.
    const Patient& patientForVisit();
    Party partyOf(const Patient& p) const { return {p.no, p.name, p.card, p.birth}; }
    // Caches the status per bill key, so each document of one bill gets the same status.
    int billStatus(QHash<QString, int>& bills, const QString& key, const QString& due, bool supplier);

    bool business();
    bool people();
    bool items();
    bool productSets();
    bool prepareDocuments();
    bool days();
    bool restock(const QString& date);
    bool visit(const QDate& day, const QString& date);
    bool labResult(const QString& visitNo, const QString& date);
    bool sale(const QString& date);
    bool quotation(const QString& date);
    bool quotedPlan(const QString& date);
    bool tradeDocument(TradeKind& t, const QString& date, const Party& party, const QString& term,
                       const QString& refOrder, const QList<TradeLine>& lines, double headerDiscount);
    bool writeVisitLines(QSqlQuery& q, const QString& no, const QList<VisitLine>& lines);
    bool numberRecord();

    // Held by reference; the caller's Connection and DemoOptions must live as long as the
    // Generator.
    const Connection& c_;
    const DemoOptions& o_;
    QTextStream* log_;
    QRandomGenerator rng_;
    // The first failure's message, passed to run's caller in preference to the transaction's own
    // error.
    QString error_;
    // Today's date as text, the point from which billStatus measures how old a bill is.
    QString today_;

    QList<Item> items_;
    // Indexes into items_ split by kind: treatments first, then drugs and supplies.
    QList<int> treatmentIdx_, drugIdx_;
    // Outer index is the seed number in treatments or drugs; inner lists hold that seed's variants
    // as items_ indexes.
    QList<QList<int>> treatmentsBySeed_, drugsBySeed_;
    // In the same order as the suit rows written by productSets.
    QList<QList<SetLine>> sets_;
    QVector<Patient> patients_;
    QList<int> regulars_; // credit patients who come often, several visits to a monthly bill
    // Doctors and clerks get codes and table rows; examiners have names only and sign lab results.
    QList<Person> doctors_, clerks_, examiners_;
    // Supplier names in the order of their codes S0001 onward; restock rebuilds a code from the
    // list index.
    QStringList suppliers_;

    // Prepared once in prepareDocuments and reused for every row; each execRow rebinds all
    // placeholders.
    QSqlQuery visitHead_, visitLine_, lab_, planHead_, planLine_;
    TradeKind received_, sales_, quotes_;
    QString visitNoHead_, planNoHead_;
    // visits_ and plans_ are the last numbers issued; labs_ counts lab results within labYear_ and
    // restarts when the year changes.
    int visits_ = 0, plans_ = 0, labs_ = 0, labYear_ = -1;
    // Keeps the used-up message from being logged more than once.
    bool visitsFull_ = false;
    // Bill key to cached money status, kept apart for visits and for goods received from
    // suppliers.
    QHash<QString, int> visitBills_, supplierBills_;
};

bool Generator::prepare(QSqlQuery& q, const QString& sql)
{
    // A fresh query on the connection replaces whatever statement q held before, so one QSqlQuery
    // can be reused for table after table.
    q = QSqlQuery(c_.db());
    if (q.prepare(sql)) return true;
    error_ = q.lastError().text() + QLatin1Char('\n') + sql;
    return false;
}

bool Generator::execRow(QSqlQuery& q, const QVariantList& values)
{
    // QVariant values bind by position 0, 1 and so on, matching the order of the question marks.
    for (int i = 0; i < values.size(); ++i) q.bindValue(i, values.at(i));
    if (q.exec()) return true;
    error_ = q.lastError().text();
    return false;
}

QString Generator::setting(const char* table, const char* column)
{
    // The column and table names are pasted into the text, so they must be plain identifiers.
    const DbResult<std::optional<QVariant>> value =
        FetchValue(c_, QStringLiteral("select %1 from %2").arg(QLatin1String(column), QLatin1String(table)));
    return value ? value->value_or(QVariant()).toString() : QString();
}

// What a prescription or a purchase usually holds of an item: tablets for a
// few days, one bottle or tube, a few sachets or pieces.
double Generator::usualQuantity(const Item& it)
{
    // Fees and treatments are always one unit.
    if (!it.stock) return 1;
    if (it.unit == QStringLiteral("เม็ด") || it.unit == QStringLiteral("แคปซูล")) {
        // Tablets and capsules come as one of these counts, each equally likely.
        static const int tablets[] = {6, 10, 12, 15, 20, 30};
        return tablets[pick(int(std::size(tablets)))];
    }
    // Sachets 3 to 7, pieces 2 to 10, injections 1; bottles, tubes and other units usually 1, and
    // 2 about one time in four.
    if (it.unit == QStringLiteral("ซอง")) return 3 + pick(5);
    if (it.unit == QStringLiteral("ชิ้น")) return 2 + pick(9);
    if (it.unit == QStringLiteral("เข็ม")) return 1;
    return chance(4) ? 2 : 1;
}

const Generator::Patient& Generator::patientForVisit()
{
    // About one visit in 25 goes to a regular; the uniform draw below can also land on a regular.
    if (!regulars_.isEmpty() && chance(25)) return patients_.at(regulars_.at(pick(int(regulars_.size()))));
    return patients_.at(pick(int(patients_.size())));
}

// The money status of a bill, the same for all its documents (the billing
// screens set it for a whole bill at once). Bills fall due at the end of a
// term; those of earlier months are mostly settled, last month's partly,
// this month's partly sent out and awaiting payment, later ones untouched.
int Generator::billStatus(QHash<QString, int>& bills, const QString& key, const QString& due, bool supplier)
{
    const auto found = bills.constFind(key);
    // A bill already seen keeps the status drawn for it the first time.
    if (found != bills.constEnd()) return *found;
    // These values are stored as FG_OK on visit and trade headers.
    enum { Open = 0, Received = 1, Awaiting = 2 };
    // Whole months from the due month to today's month; for example, due in month 4 and today in
    // month 6 of the same year gives 2. A due date in a later month gives a negative age and stays
    // Open.
    const int age = monthNumber(today_) - monthNumber(due);
    const int roll = pick(100);
    int status = Open;
    // This month: half awaiting, half open. Last month: suppliers 90% received, otherwise
    // awaiting; customers 60% received, 35% awaiting, 5% open. Older: 94% received, 5% awaiting,
    // 1% open.
    if (age == 0) status = roll < 50 ? Awaiting : Open;
    else if (age == 1) status = supplier ? (roll < 90 ? Received : Awaiting)
                                         : (roll < 60 ? Received : roll < 95 ? Awaiting : Open);
    else if (age > 1) status = roll < 94 ? Received : roll < 99 ? Awaiting : Open;
    // Cached before returning, so the next document of this bill reuses the status rather than
    // drawing again.
    bills.insert(key, status);
    return status;
}

bool Generator::business()
{
    // Updates the one settings row whose OF_NO is '0' with a made-up business name, address and
    // contacts.
    const DbResult<int> done = Execute(c_,
        QStringLiteral("update quorvexsys set OF_NAME=:n, OF_ADD1=:a1, OF_ADD2=:a2, OF_ADD4=:a4, OF_ZIP=:z,"
                       " OF_TAXID=:t, OF_TEL=:tel, OF_FAX=:fax, OF_EMAIL=:m where OF_NO='0'"),
        {{"n", QStringLiteral("เวลินก้า คลินิกเวชกรรมและความงาม")},
         {"a1", QStringLiteral("123/45 ถนนสุขุมวิท")},
         {"a2", QStringLiteral("แขวงคลองตัน เขตคลองเตย")},
         {"a4", QStringLiteral("กรุงเทพมหานคร")},
         {"z", QStringLiteral("10110")},
         {"t", QStringLiteral("0105560123456")},
         {"tel", QStringLiteral("02-123-4567")},
         {"fax", QStringLiteral("02-123-4568")},
         {"m", QStringLiteral("info@velinka-clinic.example")}});
    // Only a failed statement sets error_; the row count is not checked.
    if (!done) error_ = done.failure().text;
    return done.ok();
}

bool Generator::people()
{
    // The users' passwords (all the administrator's) are stored as the
    // program stores them: each its own salted hash, never the text.
    const struct {
        QString user, name, position;
        int level;
    } users[] = {{QString::fromLatin1(DemoAdminUser), QStringLiteral("ผู้ดูแลระบบ"), QStringLiteral("Admin"), 1},
                 {QStringLiteral("head"), QStringLiteral("หัวหน้าพยาบาล"), QStringLiteral("หัวหน้างาน"), 2},
                 {QStringLiteral("counter"), QStringLiteral("พนักงานหน้าร้าน"), QStringLiteral("Counter"), 5}};
    QSqlQuery q;
    // Positional values follow the column order USRNAME, PASSWD, NAME, POSITION, AC1.
    if (!prepare(q, QStringLiteral("insert into market (USRNAME, PASSWD, NAME, POSITION, AC1) values (?,?,?,?,?)")))
        return false;
    for (const auto& u : users) {
        // Hashed inside the loop, so each user gets a separately salted hash of the same password.
        const QString hash = HashPassword(QString::fromLatin1(DemoAdminPassword));
        if (hash.isEmpty()) {
            error_ = QStringLiteral("cannot hash the demo users' passwords (no random bytes)");
            return false;
        }
        if (!execRow(q, {u.user, hash, u.name, u.position, u.level})) return false;
    }

    if (!prepare(q, QStringLiteral("insert into maker (MAK_NO, MAK_NAME, MAK_ID, MAK_COM, MAK_ADD1, MAK_ADD4, MAK_ZIP,"
                                   " MAK_TEL, SALARY) values (?,?,?,?,?,?,?,?,?)")))
        return false;
    // Codes run D001 upward; every third doctor is a woman with a woman's title.
    for (int i = 1; i <= o_.doctors; ++i) {
        Person d;
        d.code = QStringLiteral("D%1").arg(i, 3, 10, QLatin1Char('0'));
        d.name = i % 3 == 0 ? QStringLiteral("พญ. ") + personName(true) : QStringLiteral("นพ. ") + personName(false);
        // pick(5) gives 0 to 4, so the share is 10, 15, 20, 25 or 30 percent; it becomes MAK_COM
        // and later each visit's MAKER_PERC.
        d.rate = 10 + 5 * pick(5);
        doctors_ << d;
        // Values follow the column order: code, name, licence number 10000 to 49999, share,
        // address, province, zip, phone, then salary 30000 to 69000 in steps of 1000.
        if (!execRow(q, {d.code, d.name, QStringLiteral("ว.%1").arg(10000 + pick(40000)), d.rate,
                         QStringLiteral("%1 ถนนพหลโยธิน").arg(10 + pick(900)), any(provinces), any(zips),
                         QStringLiteral("08%1").arg(10000000 + pick(89999999)), 30000 + 1000 * pick(40)}))
            return false;
    }

    if (!prepare(q, QStringLiteral("insert into sale (SALE_NO, SALE_NAME, SALE_COM, SALE_ADD1, SALE_ADD4, SALE_ZIP,"
                                   " SALE_TEL, SALARY) values (?,?,?,?,?,?,?,?)")))
        return false;
    // Always four clerks, E001 to E004, who sign trade documents; their share is 0 and their
    // salary 15000.
    for (int i = 1; i <= 4; ++i) {
        const Person e{QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0')), personName(), 0};
        clerks_ << e;
        if (!execRow(q, {e.code, e.name, 0.0, QStringLiteral("%1 ซอยลาดพร้าว").arg(pick(200)), any(provinces),
                         any(zips), QStringLiteral("09%1").arg(10000000 + pick(89999999)), 15000}))
            return false;
    }
    // The medical technologists who sign the laboratory results.
    for (int i = 0; i < 3; ++i)
        examiners_ << Person{blank, i % 2 ? QStringLiteral("ทนพญ. ") + personName(true)
                                          : QStringLiteral("ทนพ. ") + personName(false), 0};

    if (!prepare(q, QStringLiteral("insert into supply (CUST_NO, CUST_NAME, CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ZIP,"
                                   " CUST_TEL, CUST_FAX, CUST_CRE, CUST_DISC, CUST_GROUP) values (?,?,?,?,?,?,?,?,?,?,?)")))
        return false;
    // Codes are S followed by four digits; restock rebuilds the same format from the index, so the
    // two must change together.
    for (int i = 1; i <= o_.suppliers; ++i) {
        suppliers_ << QStringLiteral("บริษัท %1 ฟาร์มาซูติคอล จำกัด").arg(any(lastNames));
        if (!execRow(q, {QStringLiteral("S%1").arg(i, 4, 10, QLatin1Char('0')), suppliers_.last(),
                         QStringLiteral("%1 ถนนรามอินทรา").arg(pick(999)), any(districts), any(provinces), any(zips),
                         QStringLiteral("02-%1").arg(1000000 + pick(8999999)), blank, QStringLiteral("30 ว."), 0.0,
                         QStringLiteral("A")}))
            return false;
    }

    if (!prepare(q, QStringLiteral("insert into customer (CUST_NO, CUST_NAME, CUST_CARD, CUST_BIRTH, CUST_SEX,"
                                   " CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ZIP, CUST_TEL, CUST_CRE, CUST_DISC,"
                                   " CUST_GROUP, CUST_WGHT, CUST_TALL, CUST_BLOOD, CUST_HPS)"
                                   " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        return false;
    const QStringList bloods = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("O"), QStringLiteral("AB")};
    // One regular per thousand patients, at least three; 100000 patients give 100 regulars.
    const int regulars = std::max(3, o_.patients / 1000);
    // Reserving up front avoids repeated growth while a hundred thousand rows are added.
    patients_.reserve(o_.patients);
    for (int i = 1; i <= o_.patients; ++i) {
        // Born between 2 and about 77 years before today: 730 days plus up to 27374 more.
        const QDate birth = o_.today.addDays(-(365 * 2 + pick(365 * 75)));
        const bool female = pick(2) == 0;
        // One patient in twelve has the first allergy; of the rest, one in twenty has the second;
        // all others get an empty text.
        const QString allergy = pick(12) == 0 ? QStringLiteral("แพ้ยาเพนิซิลลิน")
                                : pick(20) == 0 ? QStringLiteral("แพ้ยาซัลฟา") : blank;
        // One patient in ten pays on credit; the first of them come often.
        const bool credit = i % 10 == 1;
        // Stores the 0-based position the patient is about to take; with 100 regulars these are
        // patients 1, 11, 21 up to 991.
        if (credit && regulars_.size() < regulars) regulars_ << int(patients_.size());
        Patient p;
        p.no = customerNo(i);
        // Under 15 gets a child's title; adults get a man's title, or for women one of two titles
        // at even odds.
        const bool child = birth.addYears(15) > o_.today;
        p.name = (child ? (female ? QStringLiteral("ด.ญ.") : QStringLiteral("ด.ช."))
                  : female ? (chance(2) ? QStringLiteral("นาง") : QStringLiteral("นางสาว"))
                           : QStringLiteral("นาย")) +
                 personName(female);
        // A leading 1 plus twelve digits from 100000000000 to 999999999998, so a 13-character card
        // number.
        p.card = QStringLiteral("1%1").arg(qulonglong(100000000000ULL + rng_.bounded(quint64(899999999999ULL))));
        p.birth = DateToText(birth);
        p.term = credit ? any(creditTerms) : cash;
        // Values follow the columns: group letter A to C, weight 40 to 89, height 145 to 189, a
        // blood group and the allergy text as CUST_HPS.
        if (!execRow(q, {p.no, p.name, p.card, p.birth, female ? QStringLiteral("หญิง") : QStringLiteral("ชาย"),
                         QStringLiteral("%1/%2 หมู่ %3").arg(1 + pick(300)).arg(1 + pick(50)).arg(1 + pick(12)),
                         any(districts), any(provinces), any(zips),
                         QStringLiteral("08%1").arg(10000000 + pick(89999999)), p.term, 0.0,
                         QString(QLatin1Char(char('A' + pick(3)))), QString::number(40 + pick(50)),
                         QString::number(145 + pick(45)), any(bloods), allergy}))
            return false;
        patients_.append(p);
    }
    return true;
}

bool Generator::items()
{
    QSqlQuery q;
    if (!prepare(q, QStringLiteral("insert into type (TYPE) values (?)"))) return false;
    // Product types; the drug seeds' type texts are among these six.
    for (const char* t : {"ยาเม็ด", "ยาน้ำ", "ยาผง", "ยาทา", "ยาฉีด", "เวชภัณฑ์"})
        if (!execRow(q, {QString::fromUtf8(t)})) return false;
    if (!prepare(q, QStringLiteral("insert into how (HOW_TO) values (?)"))) return false;
    for (const char* h : howTos)
        if (!execRow(q, {QString::fromUtf8(h)})) return false;
    if (!prepare(q, QStringLiteral("insert into sickness (SICK_NO, SICKNESS, SICK_GROUP) values (?,?,?)"))) return false;
    // Numbers the diseases S01 to S12 in the order of the diseases array.
    int n = 0;
    for (const Disease& d : diseases)
        if (!execRow(q, {QStringLiteral("S%1").arg(++n, 2, 10, QLatin1Char('0')), QString::fromUtf8(d.name),
                         QString::fromLatin1(d.group)}))
            return false;

    if (!prepare(q, QStringLiteral("insert into product (PRO_NO, PRO_NAME, PRO_GROUP, PRO_BPRICE, PRO_SPRICE, WARN_TERM,"
                                   " PRO_TOTAL, PRO_UNIT, PRO_RORDER, PRO_SP2, PRO_SP3, PRO_SP4, PRO_SP5, CUT_STOCK,"
                                   " TAX_RATE, HOW_TYPE, HOW_TO_1, HOW_TO_2, HOW_TO_3, HOW_TO_4, REM)"
                                   " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        return false;
    // The first max(6, items/20) items are treatments and the rest drugs and supplies; 5000 items
    // give 250 treatments and 4750 drugs.
    const int treatmentCount = std::max(6, o_.items / 20);
    // One empty list per seed, filled below, so every seed index is valid even before items exist.
    for (int i = 0; i < int(std::size(treatments)); ++i) treatmentsBySeed_.append(QList<int>());
    for (int i = 0; i < int(std::size(drugs)); ++i) drugsBySeed_.append(QList<int>());
    for (int i = 0; i < o_.items; ++i) {
        Item it;
        const bool treatment = i < treatmentCount;
        // Treatments cycle through the six seeds by i and drugs through the fourteen by i, so all
        // seeds recur evenly.
        const int seedNo = int(treatment ? i % std::size(treatments) : i % std::size(drugs));
        const ItemSeed& seed = treatment ? treatments[seedNo] : drugs[seedNo];
        // How many times the seed has come round; from the second round on, names get " (2)", "
        // (3)" and so on, so names stay distinct.
        const int round = treatment ? i / int(std::size(treatments)) : (i - treatmentCount) / int(std::size(drugs));
        // Treatments get 0 plus four digits and drugs 1 plus five digits, both from i+1; i=0 gives
        // 00001 and i=250 gives 100251.
        it.code = treatment ? QStringLiteral("0%1").arg(i + 1, 4, 10, QLatin1Char('0'))
                            : QStringLiteral("1%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        it.name = QString::fromUtf8(seed.name) + (round ? QStringLiteral(" (%1)").arg(round + 1) : blank);
        it.unit = QString::fromUtf8(seed.unit);
        it.group = treatment ? QStringLiteral("T") : QStringLiteral("D");
        // Variants step the price by 5% a round, repeating every seven rounds; round 3 of a 2.00
        // seed costs 2.30.
        it.price = seed.price * (1 + 0.05 * (round % 7));
        // Cost is 60% of price rounded to two decimals: 2.30 gives 1.38.
        it.cost = std::round(it.price * 60) / 100;
        it.stock = !treatment;
        it.cutStock = it.stock ? QStringLiteral("1") : QStringLiteral("0");
        it.warnTerm = blank;
        // What was left on the shelf when the clinic started counting; the
        // first goods received bring every drug up to a working stock.
        it.base = it.stock ? pick(100) : 0;
        // With base at most 99 and reorder 100, every drug is below its reorder point on the first
        // day, so the first restock orders all of them.
        it.reorder = it.stock ? 100 : 0;
        // Drugs take one of the six instructions by i modulo six; treatments get none.
        const QString how = it.stock ? QString::fromUtf8(howTos[i % std::size(howTos)]) : blank;
        // PRO_SP2 to PRO_SP5 are price levels at 95, 90, 85 and 80 percent of the selling price.
        if (!execRow(q, {it.code, it.name, it.group, it.cost, it.price, it.warnTerm, it.base, it.unit, it.reorder,
                         it.price * 0.95, it.price * 0.9, it.price * 0.85, it.price * 0.8, it.cutStock, it.taxRate,
                         QString::fromUtf8(seed.type), how, how, how,
                         it.stock ? QStringLiteral("หลังอาหาร เช้า กลางวัน เย็น") : blank,
                         it.stock ? QStringLiteral("บรรเทาอาการ") : blank}))
            return false;
        (treatment ? treatmentIdx_ : drugIdx_).append(int(items_.size()));
        (treatment ? treatmentsBySeed_ : drugsBySeed_)[seedNo].append(int(items_.size()));
        // The indexes recorded just above equal this item's position, because they were taken
        // before the append.
        items_.append(it);
    }
    return true;
}

// Product sets of 3 to 10 lines: the treatment and drugs of a theme, then
// other drugs. Lines are stored as the set editor writes them: the item's
// price, no amounts, stock posting 1 on every line.
bool Generator::productSets()
{
    QSqlQuery head, line;
    if (!prepare(head, QStringLiteral("insert into suit (SUIT_NO, SUIT_NAME) values (?,?)")) ||
        !prepare(line, QStringLiteral("insert into suit1 (SUIT_NO, QTY, SPR_NO, DESCRIP, U_NAME, \"GROUP\", WARN_TERM,"
                                      " WARN_DATE, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL, CUT_STOCK, STK_POST)"
                                      " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        return false;
    // Counts sets per theme, so names are numbered 1, 2 and so on within each theme; sets 1 and 9
    // are versions 1 and 2 of the first theme.
    QList<int> versions(int(std::size(setThemes)), 0);
    for (int s = 0; s < o_.productSets; ++s) {
        const int t = s % int(std::size(setThemes));
        const SetTheme& theme = setThemes[t];
        const QString code = QStringLiteral("SET%1").arg(s + 1, 4, 10, QLatin1Char('0'));
        const QString name = QString::fromUtf8(theme.name) + QStringLiteral(" สูตร %1").arg(++versions[t]);
        if (!execRow(head, {code, name})) return false;
        // pick(8) gives 0 to 7, so sets have 3 to 10 lines.
        const int size = 3 + pick(8);
        // The theme's treatment comes first, as a random variant of its seed.
        QList<int> chosen = {any(treatmentsBySeed_.at(theme.treatment))};
        // Theme drugs are added in order until the size is reached; each comes from a different
        // seed, so none repeats.
        for (int d : theme.drugs)
            if (int(chosen.size()) < size) chosen << any(drugsBySeed_.at(d));
        // Random drugs fill the rest; contains keeps the lines distinct, and the loop always ends
        // because there are far more drugs than ten.
        while (int(chosen.size()) < size) {
            const int d = any(drugIdx_);
            if (!chosen.contains(d)) chosen << d;
        }
        QList<SetLine> lines;
        for (int i : chosen) {
            const Item& it = items_.at(i);
            const double qty = usualQuantity(it);
            lines << SetLine{i, qty};
            // Values follow the suit1 columns: item price as P_PERU, with discount, sum, tax and
            // total all zero and STK_POST 1.
            if (!execRow(line, {code, qty, it.code, it.name, it.unit, it.group, blank, blank, it.price, 0.0, 0.0,
                                it.taxRate, 0.0, 0.0, it.cutStock, 1.0}))
                return false;
        }
        // Kept so visits can take a whole set's lines without reading the tables back.
        sets_ << lines;
    }
    return true;
}

bool Generator::prepareDocuments()
{
    // Flat-rate tax throughout (the settings' tax system "0"): visits of
    // kind 1, goods received of kind 3, sales of kind 1, quotations of kind 7.
    visitNoHead_ = setting("sevrsys", "PREFIX1") + QStringLiteral("1");
    planNoHead_ = setting("sevrsys", "PREFIX1") + QStringLiteral("7");
    received_.kind = QStringLiteral("3");
    received_.head = setting("sevrsys", "PREFIX3") + received_.kind;
    sales_.kind = QStringLiteral("1");
    sales_.head = setting("quorvexsys", "PREFIX1") + sales_.kind;
    quotes_.kind = QStringLiteral("7");
    quotes_.head = setting("quorvexsys", "PREFIX7") + quotes_.kind;
    // A head must be exactly five characters, so documentNo yields eleven-character numbers; any
    // other prefix length stops the run before anything is numbered.
    for (const QString& head : {visitNoHead_, planNoHead_, received_.head, sales_.head, quotes_.head})
        if (head.size() != 5) {
            error_ = QStringLiteral("number head %1 is not a 4-character prefix and a kind digit").arg(head);
            return false;
        }

    // 43 columns; the value list in visit() must keep this exact order.
    if (!prepare(visitHead_, QStringLiteral(
            "insert into service (SERV_NO, PBILL, OF_NO, SERV_DATE, CUST_NO, CUST_NAME, CUST_CARD, CUST_CRE, DISCOUNT,"
            " SDISC, TAX, STAX, DAMAGE, SICKNESS, SICK_GROUP, RECIEVE_NO, MAKER_NO, MAKER_NAME, MAKER_PERC, FOR_MAKER,"
            " EVAL_DATE, FINI_DATE, RECV_DATE, DUE_DATE, SUM, TOTAL, PROCESS, REM, REM2, EARNEST, SERVICE, SPART, FP,"
            " F_OK, WARN_TERM, WARN_DATE, APP_DATE, APP_TIME, APP_FOR, SPR_NO, TYPE_BUSINESS, FG_OK, FG_BILL)"
            " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        return false;
    // One statement text serves both visit lines and plan lines, with only the table name changed.
    const QString visitLineSql = QStringLiteral(
        "insert into %1 (SERV_NO, QTY, SPR_NO, DESCRIP, U_NAME, \"GROUP\", WARN_TERM, WARN_DATE, P_PERU, DISC, SUM,"
        " TAX_RATE, TAX, TOTAL, CUT_STOCK, STK_POST) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // All statements are prepared before days() runs, so a schema mismatch fails early with the
    // statement text in error_.
    if (!prepare(visitLine_, visitLineSql.arg(QStringLiteral("service1"))) ||
        !prepare(planLine_, visitLineSql.arg(QStringLiteral("quo_serv1"))) ||
        !prepare(lab_, QStringLiteral("insert into lap (SERV_NO, LAP_NO, LAP_DATE, LAP_FOR, LAP_REM, LAP_PER_NAME)"
                                      " values (?,?,?,?,?,?)")) ||
        !prepare(planHead_, QStringLiteral(
            "insert into quo_serv (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, DISCOUNT, SDISC, TAX, STAX, DAMAGE,"
            " RECIEVE_NO, MAKER_NO, MAKER_NAME, MAKER_PERC, FOR_MAKER, EVAL_DATE, FINI_DATE, RECV_DATE, SUM, TOTAL,"
            " PROCESS, REM, EARNEST, SERVICE, SPART, FP, F_OK, WARN_TERM, WARN_DATE, OF_NO)"
            " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        return false;

    // Shared by goods received, sales and quotations; tradeDocument's 39 values follow this column
    // order.
    const QString headerSql = QStringLiteral(
        "insert into %1 (INV_NO, OF_NO, RET_NO, REF_BILL, P_BILL, INV_TYPE, INV_DATE, WARN_DATE, RET_DATE, CUST_NO,"
        " CUST_NAME, CUST_CARD, CUST_BIRTH, SALE_NO, SALE_NAME, REF_ORDER, TAX_RATE, TOTAL, DISCOUNT, TAX, SUM_TOTAL,"
        " DUE_DATE, GET_BILL, FG_BILL, GET_MONEY, FG_MONEY, MONEY_OK, FG_OK, CUST_CRE, CUST_DISC, EARN, ID_CODE1,"
        " ID_CODE2, ID_CODE3, ID_CODE4, FP, FG_END, FG_BYE, INV_TIME)"
        " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // Line columns shared by the three line tables; tradeDocument's 21 line values follow this
    // order.
    const QString lineSql = QStringLiteral(
        "insert into %1 (INV_NO, PRO_NO, PRO_NAME, ATTRIB, ATTRIB2, PRO_QTY, PRO_UNIT, UNIT_PRICE, EARN, WARN_DATE,"
        " DISCOUNT, V_STATUS, PRICE, S_PRICE, FG_BILL, P_BILL, TAX_RATE, TAX, TOTAL, CUT_STOCK, STK_POST)"
        " values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    return prepare(received_.header, headerSql.arg(QStringLiteral("order0"))) &&
           prepare(received_.lines, lineSql.arg(QStringLiteral("order1"))) &&
           prepare(sales_.header, headerSql.arg(QStringLiteral("invoice"))) &&
           prepare(sales_.lines, lineSql.arg(QStringLiteral("invoice1"))) &&
           prepare(quotes_.header, headerSql.arg(QStringLiteral("quotation"))) &&
           prepare(quotes_.lines, lineSql.arg(QStringLiteral("quotation1")));
}

// A trade document of a non-VAT kind (1 sale, 3 goods received, 7
// quotation) as the trade screen stores it: line amounts after the percent
// discount, no tax, the header discount taken off the grand total, the bill
// group from the due date, money status 1 for cash.
bool Generator::tradeDocument(TradeKind& t, const QString& date, const Party& party, const QString& term,
                              const QString& refOrder, const QList<TradeLine>& lines, double headerDiscount)
{
    // An empty document is skipped without taking a number, and once numbers run out documents are
    // skipped; both return true so the run continues.
    if (lines.isEmpty() || t.last >= lastRunningNumber) return true;
    const QString no = documentNo(t.head, ++t.last);
    const bool goodsReceived = t.kind == QLatin1String("3");
    // STK_POST is 2 on goods-received lines and 1 on sales and quotation lines.
    const double post = goodsReceived ? 2 : 1;
    double net = 0;
    for (const TradeLine& l : lines) {
        const double gross = l.qty * l.price;
        // The percent discount comes off each line: 10 units at 2.30 with 5% gives 23.00 less
        // 1.15, or 21.85.
        const double price = gross - l.discount / 100 * gross;
        net += price;
        // Line values: EARN 1, a warranty end date from the item's term (the empty date text if
        // none can be computed), V_STATUS empty, S_PRICE 0, FG_BILL 0, tax 0, and TOTAL equal to
        // the discounted price.
        if (!execRow(t.lines, {no, l.item->code, l.item->name, l.attrib, l.attrib2, l.qty, l.item->unit, l.price, 1.0,
                               ComputeWarrantyEndDate(date, l.item->warnTerm).valueOr(EmptyDateText()), l.discount, blank, price, 0.0, 0, blank,
                               l.item->taxRate, 0.0, price, l.item->cutStock, post}))
            return false;
    }
    // A header discount that would make the total zero or negative is dropped: net 40 with
    // discount 50 keeps 40.
    if (headerDiscount >= net) headerDiscount = 0;
    const QString due = ComputeDueDate(date, term).valueOr(EmptyDateText());
    // The bill group is taken from the due date, so documents due in the same month share a bill.
    const QString bill = billGroup(due, t.kind, party.no);
    // Cash gives 1; credit goods received take the supplier bill's shared status; credit sales and
    // quotations stay 0.
    const int status = term == cash ? 1 : goodsReceived ? billStatus(supplierBills_, bill, due, true) : 0;
    const Person& clerk = any(clerks_);
    // The header discount is written both as DISCOUNT and as CUST_DISC, and SUM_TOTAL is net less
    // that discount.
    return execRow(t.header, {no, blank, blank, blank, bill, t.kind, date, blank, blank, party.no, party.name, party.card,
                              party.birth, clerk.code, clerk.name, refOrder, 0.0, net,
                              headerDiscount, 0.0, net - headerDiscount, due, blank, 0, blank, 0, blank, status, term,
                              headerDiscount, 0.0, blank, blank, blank, blank, blank, blank, blank, blank});
}

// Goods received: what ran below its reorder point is brought back up,
// twenty lines to a document, each document from one supplier.
bool Generator::restock(const QString& date)
{
    QList<Item*> toOrder;
    // Only drugs and supplies; treatments have reorder 0 and never qualify.
    for (int i : drugIdx_)
        if (items_[i].onHand() < items_[i].reorder) toOrder.append(&items_[i]);
    // Expiry is the same month two years after the delivery date's year, read from the date text's
    // offsets.
    const QString expiry = QStringLiteral("EXP %1/%2").arg(date.mid(3, 2)).arg(date.mid(6, 4).toInt() + 2);
    // Twenty lines per document: 45 items to order give documents of 20, 20 and 5 lines.
    for (int start = 0; start < toOrder.size(); start += 20) {
        QList<TradeLine> lines;
        for (int i = start; i < std::min<int>(start + 20, int(toOrder.size())); ++i) {
            Item* it = toOrder.at(i);
            const double qty = 500;
            // Received before the document is written, so the same day's visits and sales already
            // see the new stock.
            it->received += qty;
            // The lot text is LOT, the date's two year digits and five random digits.
            lines << TradeLine{it, qty, it->cost, 0.0,
                               QStringLiteral("LOT %1%2").arg(date.mid(8, 2)).arg(pick(100000), 5, 10, QLatin1Char('0')),
                               expiry};
        }
        // Each document goes to a random supplier; its code is rebuilt as in people() from the
        // index.
        const int s = pick(o_.suppliers);
        const Party supplier{QStringLiteral("S%1").arg(s + 1, 4, 10, QLatin1Char('0')), suppliers_.at(s), blank, blank};
        if (!tradeDocument(received_, date, supplier, QStringLiteral("30 ว."),
                           QStringLiteral("DO%1").arg(1000000 + pick(9000000)), lines, 0))
            return false;
    }
    return true;
}

bool Generator::writeVisitLines(QSqlQuery& q, const QString& no, const QList<VisitLine>& lines)
{
    for (const VisitLine& l : lines)
        if (!execRow(q, {no, l.qty, l.item->code, l.item->name, l.item->unit, l.item->group, blank, blank, l.price,
                         l.discount, l.sum, l.taxRate, 0.0, l.sum, l.cutStock, l.post}))
            return false;
    return true;
}

// One visit: a fee or treatment and the drugs dispensed (or the lines of a
// product set), what the visit screen stores, a laboratory result for some
// and a next appointment for others. Credit visits carry the money status
// of their monthly bill.
bool Generator::visit(const QDate& day, const QString& date)
{
    // After the last visit number, every later call returns at once with success, so the other
    // documents of the remaining days are still made.
    if (visits_ >= lastRunningNumber) {
        if (!visitsFull_ && log_) *log_ << "  visit numbers used up on " << date << "; no more visits\n" << Qt::flush;
        visitsFull_ = true;
        return true;
    }
    const QString no = documentNo(visitNoHead_, ++visits_);
    const Patient& p = patientForVisit();
    const Person& doctor = any(doctors_);
    const Disease& sick = diseases[pick(int(std::size(diseases)))];
    // About one visit in visitsPerLabResult gets a lab result; a value of 0 or less turns them
    // off.
    const bool lab = o_.visitsPerLabResult > 0 && chance(o_.visitsPerLabResult);

    QList<VisitLine> lines;
    // Some visits take a whole product set, when the set window's stock
    // rule (received less dispensed) lets every stock line through.
    if (!lab && !sets_.isEmpty() && chance(20)) {
        const QList<SetLine>& set = any(sets_);
        bool enough = true;
        for (const SetLine& l : set)
            if (items_.at(l.item).stock && items_.at(l.item).available() - l.qty < 0) enough = false;
        if (enough)
            for (const SetLine& l : set) {
                Item& it = items_[l.item];
                if (it.stock) it.dispensed += l.qty;
                // Set lines are charged at the item price with no discount and the item's tax
                // rate.
                lines << VisitLine{&it, l.qty, it.price, 0, it.taxRate, Money::fromDouble(l.qty * it.price).toDouble(), 1, it.cutStock};
            }
    }
    if (lines.isEmpty()) {
        // Lab visits are charged a blood-test variant; others get any treatment. The fee line has
        // tax rate 0 and STK_POST 0.
        const Item& fee = items_.at(lab ? any(treatmentsBySeed_.at(BloodTest)) : any(treatmentIdx_));
        lines << VisitLine{&fee, 1, fee.price, 0, 0, fee.price, 0, fee.cutStock};
        // pick(5) adds 0 to 4, so drug lines average linesPerVisit less one and, with the fee, a
        // visit averages linesPerVisit lines; 4 gives 1 to 5 drug lines.
        const int drugLines = std::max(0, o_.linesPerVisit - 3 + pick(5));
        for (int l = 0; l < drugLines; ++l) {
            // The screen refuses more than is on hand: another drug is tried.
            for (int attempt = 0; attempt < 3; ++attempt) {
                Item& it = anyDrug();
                // Whole units on hand cap the quantity; a drug with less than one unit is passed
                // over, and after three such tries the line is left out.
                const double qty = std::min(usualQuantity(it), std::floor(it.onHand()));
                if (qty < 1) continue;
                it.dispensed += qty;
                // About one drug line in 25 has a 10% discount.
                const double discount = chance(25) ? 10 : 0;
                const double gross = qty * it.price;
                lines << VisitLine{&it, qty, it.price, discount, 0,
                                   Money::fromDouble(discount > 0 ? gross - discount * gross / 100 : gross).toDouble(), 1,
                                   it.cutStock};
                break;
            }
        }
    }
    if (!writeVisitLines(visitLine_, no, lines)) return false;

    Money sumOfLines;
    // Summing through Money adds the rounded line amounts exactly, without floating-point drift.
    for (const VisitLine& l : lines) sumOfLines += Money::fromDouble(l.sum);
    const double sum = sumOfLines.toDouble();
    // About one visit in 15 over 400 gets a header discount of 10 to 100 in steps of 10.
    const double discount = chance(15) && sum > 400 ? 10.0 * (1 + pick(10)) : 0.0;
    const double total = Money::fromDouble(sum - discount).toDouble();
    // The doctor's share of the total after discount: 1000 at 15% gives 150, as Money rounds it.
    const double forMaker = doctor.rate > 0 ? Money::percentOf(sum - discount, doctor.rate).toDouble() : 0;
    // Visit bills group by the visit date's month, with the visit kind digit and patient number.
    const QString pbill = billGroup(date, visitNoHead_.right(1), p.no);
    const QString due = ComputeDueDate(date, p.term).valueOr(EmptyDateText());
    // The status key adds the due date's month and year (offsets 3 to 9), so each patient has one
    // shared status per bill and due month.
    const int status = p.term == cash ? 1 : billStatus(visitBills_, pbill + due.mid(3, 7), due, false);
    // Now and then a settled credit visit was paid at the counter and is
    // kept out of the monthly statement.
    const QString fgBill = p.term != cash && status == 1 && chance(40) ? QStringLiteral("1") : blank;
    // About one visit in six books a return 7 to 27 days later, at a half hour from 09:00 to
    // 17:30.
    const bool appointment = chance(6);
    const QString complaint = QString::fromUtf8(sick.complaint);
    // The value list follows the 43 header columns; PROCESS is 2, discount fills both DISCOUNT and
    // SDISC, and the complaint fills both DAMAGE and REM2.
    if (!execRow(visitHead_, {no, pbill, QStringLiteral("0"), date, p.no, p.name, p.card, p.term, discount, discount, 0,
                              0.0, complaint, QString::fromUtf8(sick.name), QString::fromLatin1(sick.group), blank,
                              doctor.code, doctor.name, doctor.rate, forMaker, blank, blank, blank, due, sum, total, 2,
                              QStringLiteral("วินิจฉัย %1 %2").arg(QString::fromUtf8(sick.name), QString::fromUtf8(sick.care)),
                              complaint, 0.0, 0.0, 0.0, blank, blank, blank, blank,
                              appointment ? DateToText(day.addDays(7 + pick(21))) : blank,
                              appointment ? QStringLiteral("%1:%2").arg(9 + pick(9), 2, 10, QLatin1Char('0'))
                                                .arg(pick(2) * 30, 2, 10, QLatin1Char('0'))
                                          : blank,
                              appointment ? (lab ? appointmentPurposes.at(1) : any(appointmentPurposes)) : blank,
                              QStringLiteral("0"), QStringLiteral("0"), status, fgBill}))
        return false;
    // The lab row is written only after its visit header succeeds, and it refers to the visit
    // number.
    return !lab || labResult(no, date);
}

// A laboratory result, numbered by year: "67-000123".
bool Generator::labResult(const QString& visitNo, const QString& date)
{
    const int year = date.mid(6, 4).toInt();
    // Days run in order, so the counter restarts at the first lab result of each new year.
    if (year != labYear_) labYear_ = year, labs_ = 0;
    // The number is the year's last two digits, a dash and six digits of the year's count.
    const QString labNo = QStringLiteral("%1-%2").arg(date.mid(8, 2)).arg(++labs_, 6, 10, QLatin1Char('0'));
    QString purpose, result;
    // One of the five tests, each equally likely; the default branch is the liver test.
    switch (pick(LabTestCount)) {
    case Cbc:
        purpose = QStringLiteral("ตรวจความสมบูรณ์ของเม็ดเลือด (CBC)");
        // Hb 11.0 to 16.9, Hct 33 to 49, WBC 4000 to 11900 and platelets 150000 to 449000.
        result = QStringLiteral("Hb %1 g/dL\nHct %2 %\nWBC %3 cells/mm3\nPlatelet %4 cells/mm3")
                     .arg(11 + pick(60) / 10.0, 0, 'f', 1).arg(33 + pick(17))
                     .arg(4000 + 100 * pick(80)).arg(150000 + 1000 * pick(300));
        break;
    case Sugar: {
        // Values from 75 to 194; above 125 the result adds a follow-up note instead of a
        // normal-range note.
        const int fbs = 75 + pick(120);
        purpose = QStringLiteral("ตรวจระดับน้ำตาลในเลือด (FBS)");
        result = QStringLiteral("FBS %1 mg/dL\n%2").arg(fbs).arg(
            fbs > 125 ? QStringLiteral("สูงกว่าเกณฑ์ ควรตรวจซ้ำและควบคุมอาหาร") : QStringLiteral("อยู่ในเกณฑ์ปกติ"));
        break;
    }
    case Lipids:
        purpose = QStringLiteral("ตรวจไขมันในเลือด");
        result = QStringLiteral("Cholesterol %1 mg/dL\nTriglyceride %2 mg/dL\nHDL %3 mg/dL\nLDL %4 mg/dL")
                     .arg(150 + pick(120)).arg(70 + pick(200)).arg(35 + pick(40)).arg(80 + pick(110));
        break;
    case Urine:
        purpose = QStringLiteral("ตรวจปัสสาวะ (UA)");
        // Specific gravity is 1.0 followed by two digits 05 to 29, so 1.005 to 1.029.
        result = QStringLiteral("Color Yellow\nSp.gr 1.0%1\nProtein %2\nSugar Negative\nWBC %3 /HPF")
                     .arg(5 + pick(25), 2, 10, QLatin1Char('0'))
                     .arg(chance(8) ? QStringLiteral("Trace") : QStringLiteral("Negative"))
                     .arg(chance(6) ? QStringLiteral("5-10") : QStringLiteral("0-1"));
        break;
    default:
        purpose = QStringLiteral("ตรวจการทำงานของตับ");
        result = QStringLiteral("SGOT %1 U/L\nSGPT %2 U/L\nAlkaline phosphatase %3 U/L")
                     .arg(12 + pick(40)).arg(8 + pick(50)).arg(40 + pick(90));
        break;
    }
    // A random examiner's name signs the result.
    return execRow(lab_, {visitNo, labNo, date, purpose, result, any(examiners_).name});
}

// A sale of drugs and supplies over the counter, on the customer's terms.
bool Generator::sale(const QString& date)
{
    // Any patient, cash or credit; the document follows their terms.
    const Patient& p = patients_.at(pick(int(patients_.size())));
    QList<TradeLine> lines;
    // One to six lines, though lines for drugs with nothing on hand are dropped; if all are
    // dropped, tradeDocument writes nothing.
    const int count = 1 + pick(6);
    for (int i = 0; i < count; ++i) {
        Item& it = anyDrug();
        // The trade screen refuses a sale beyond the stock on hand.
        const double qty = std::min(usualQuantity(it) * (1 + pick(3)), std::floor(it.onHand()));
        if (qty < 1) continue;
        it.sold += qty;
        // About one line in eight has a 5% discount.
        lines << TradeLine{&it, qty, it.price, chance(8) ? 5.0 : 0.0, blank, blank};
    }
    // About one sale in ten gets a header discount of 10 to 50.
    return tradeDocument(sales_, date, partyOf(p), p.term, blank, lines, chance(10) ? 10.0 * (1 + pick(5)) : 0.0);
}

// A quotation for treatments and larger quantities of drugs.
bool Generator::quotation(const QString& date)
{
    // Quotations move no stock, so no counters change and quantities are not capped.
    const Patient& p = patients_.at(pick(int(patients_.size())));
    QList<TradeLine> lines;
    // Two to eight lines, about a third of them treatments.
    const int count = 2 + pick(7);
    for (int i = 0; i < count; ++i) {
        const Item& it = items_.at(chance(3) ? any(treatmentIdx_) : any(drugIdx_));
        // Drugs are quoted at two to five times the usual quantity; treatments at 1 to 10
        // sessions.
        const double qty = it.stock ? usualQuantity(it) * (2 + pick(4)) : 1 + pick(10);
        lines << TradeLine{&it, qty, it.price, chance(4) ? 10.0 : 0.0, blank, blank};
    }
    return tradeDocument(quotes_, date, partyOf(p), p.term, blank, lines, 0);
}

// A treatment plan quoted at the visit screen: a course of sessions and
// the products that go with it.
bool Generator::quotedPlan(const QString& date)
{
    // After the last plan number, plans stop silently.
    if (plans_ >= lastRunningNumber) return true;
    const QString no = documentNo(planNoHead_, ++plans_);
    const Patient& p = patients_.at(pick(int(patients_.size())));
    const Person& doctor = any(doctors_);
    QList<VisitLine> lines;
    // 3 to 10 sessions, and either facial treatment or laser at even odds.
    const int sessions = 3 + pick(8);
    const bool facial = chance(2);
    const Item& course = itemOfSeed(treatmentsBySeed_, facial ? FacialTreatment : Laser);
    // Six or more sessions earn 10% off: 6 sessions at 1500 give 9000 less 900, or 8100.
    const double courseDiscount = sessions >= 6 ? 10 : 0;
    const double gross = sessions * course.price;
    lines << VisitLine{&course, double(sessions), course.price, courseDiscount, 0,
                       Money::fromDouble(gross - courseDiscount * gross / 100).toDouble(), 0, course.cutStock};
    // Zero to two product lines, each from drug seed 8 or 9, quantity 1 to 3, with no stock
    // counters changed.
    for (int i = pick(3); i > 0; --i) {
        const Item& it = itemOfSeed(drugsBySeed_, chance(2) ? 8 : 9);
        const double qty = 1 + pick(3);
        lines << VisitLine{&it, qty, it.price, 0, 0, Money::fromDouble(qty * it.price).toDouble(), 1, it.cutStock};
    }
    if (!writeVisitLines(planLine_, no, lines)) return false;
    Money sumOfLines;
    for (const VisitLine& l : lines) sumOfLines += Money::fromDouble(l.sum);
    const double sum = sumOfLines.toDouble();
    const double forMaker = doctor.rate > 0 ? Money::percentOf(sum, doctor.rate).toDouble() : 0;
    // Plan headers carry no discount, so SUM and TOTAL are the same; the complaint text goes into
    // DAMAGE and the course summary into REM.
    return execRow(planHead_, {no, date, p.no, p.name, 0.0, 0.0, 0, 0.0, facial ? any(facialComplaints) : QStringLiteral("ต้องการกำจัดขนถาวร"), blank, doctor.code,
                               doctor.name, doctor.rate, forMaker, blank, blank, blank, sum, sum, 2,
                               QStringLiteral("คอร์ส%1 %2 ครั้ง ห่างกันครั้งละ 2-4 สัปดาห์").arg(course.name).arg(sessions),
                               0.0, 0.0, 0.0, blank, blank, blank, blank, QStringLiteral("0")});
}

bool Generator::days()
{
    // Starts the day after the same date the given number of months back, so the range ends on
    // today and spans exactly those months.
    const QDate first = o_.today.addMonths(-o_.months).addDays(1);
    // Sundays have a quarter of a weekday's visits and sales; the average
    // over the week is the visits a day asked for.
    const int weekday = o_.visitsPerDay * 28 / 25;
    // A spread of a fifth: 224 gives 44, so weekday visits range from 180 to 268 around the mean.
    const int spread = weekday / 5;
    // With 7 sales a day the spread is 2, so 5 to 9 sales, and a quarter of that on Sundays.
    const int salesSpread = o_.salesPerDay / 3;
    for (QDate day = first; day <= o_.today; day = day.addDays(1)) {
        const QString date = DateToText(day);
        const bool sunday = day.dayOfWeek() == Qt::Sunday;
        // Stock is brought up at the start of every week.
        if ((day == first || day.dayOfWeek() == Qt::Monday) && !restock(date)) return false;
        const int visits = sunday ? weekday / 4 : weekday - spread + pick(2 * spread + 1);
        for (int v = 0; v < visits; ++v)
            if (!visit(day, date)) return false;
        const int sales = o_.salesPerDay - salesSpread + pick(2 * salesSpread + 1);
        for (int s = 0; s < (sunday ? sales / 4 : sales); ++s)
            if (!sale(date)) return false;
        if (!sunday) {
            // Spreads a weekly count over six days: perWeek/6 each day, plus one with chance
            // (perWeek % 6)/6. For 4 that is 0 plus a 4-in-6 chance, or 4 a week on average.
            const auto weekly = [&](int perWeek) { return perWeek / 6 + (pick(6) < perWeek % 6 ? 1 : 0); };
            // Quotations and quoted plans are drawn separately, so each averages
            // quotationsPerWeek.
            for (int q = weekly(o_.quotationsPerWeek); q > 0; --q)
                if (!quotation(date)) return false;
            for (int q = weekly(o_.quotationsPerWeek); q > 0; --q)
                if (!quotedPlan(date)) return false;
        }
        // Logs progress once a year, on the first of January.
        if (log_ && day.day() == 1 && day.month() == 1)
            *log_ << "  " << date << ": " << visits_ << " visits\n" << Qt::flush;
    }
    return true;
}

// The number record is left at the last number of each kind, as the
// screens leave it.
bool Generator::numberRecord()
{
    // A kind with no documents leaves its field empty instead of a number ending in zeros.
    const auto last = [](const QString& head, int n) { return n ? documentNo(head, n) : blank; };
    // Updates the number-record row whose QUE_NO is '0' with the last visit, goods-received, sale
    // and quotation numbers.
    const DbResult<int> done = Execute(
        c_,
        QStringLiteral("update que set QUE_SRV_N = :srv, QUE_ORD_N = :ord, QUE_INV_N = :inv, QUE_QUO_N = :quo"
                       " where QUE_NO = '0'"),
        {{"srv", last(visitNoHead_, visits_)},
         {"ord", last(received_.head, received_.last)},
         {"inv", last(sales_.head, sales_.last)},
         {"quo", last(quotes_.head, quotes_.last)}});
    if (!done) error_ = done.failure().text;
    return done.ok();
}

bool Generator::run(QString* error)
{
    // Every kind of item (six treatments, fourteen drugs and supplies), a
    // doctor and a patient are needed for the visits.
    if (o_.items < 20 || o_.patients < 1 || o_.doctors < 1 || o_.suppliers < 1 || o_.months < 0) {
        if (error) *error = QStringLiteral("at least 20 items, one patient, one doctor and one supplier are needed");
        return false;
    }
    today_ = DateToText(o_.today);
    // One transaction holds the whole run; nothing is committed unless every step succeeds.
    WriteTransaction tx(c_);
    // The order is required: items come before productSets, which read item indexes; people and
    // prepareDocuments come before days, which uses patients, doctors and statements; numberRecord
    // comes last, with the final counters.
    bool ok = tx.isActive() && business() && people() && items() && productSets() && prepareDocuments() && days() &&
              numberRecord();
    if (ok) ok = tx.commit();
    // error_ names the failing step; if it is empty, the failure was in the transaction itself,
    // such as the commit.
    if (!ok && error) *error = error_.isEmpty() ? tx.lastError() : error_;
    return ok;
}

} // namespace

bool GenerateDemoData(const QString& folder, const DemoOptions& options, QString* error, QTextStream* log)
{
    // Makes the folder and any missing parents; an existing folder is fine.
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const QString file = QDir(folder).filePath(QStringLiteral("dat_clinic.abs"));
    // Demo data never goes into an existing database file.
    if (QFileInfo::exists(file)) {
        *error = QStringLiteral("%1 exists already; demo data goes only into a new folder").arg(file);
        return false;
    }
    Connection c(file);
    // Creates the schema and settings rows that the generator's updates and inserts expect.
    if (const AttemptStatus made = CreateOrUpgradeDatabase(c); !made) {
        if (error) *error = made.refusal().text;
        return false;
    }
    // A new file that nobody else opens yet: no need to sync every page, and
    // a large page cache keeps the indexes of millions of lines in memory.
    (void)Execute(c, QStringLiteral("PRAGMA synchronous=OFF"));
    (void)Execute(c, QStringLiteral("PRAGMA cache_size=-262144"));
    // Made-up years of a clinic are no one's changes: the trail starts empty.
    c.setAuditing(false);
    // The generator writes through c, so c must stay open until run returns.
    Generator g(c, options, log);
    if (!g.run(error)) return false;
    (void)Execute(c, QStringLiteral("ANALYZE"));
    if (log) {
        // Row counts of each generated table go to the log; a failed count shows as 0.
        for (const char* table : {"customer", "product", "suit", "suit1", "service", "service1", "lap", "quo_serv",
                                  "quo_serv1", "order0", "order1", "invoice", "invoice1", "quotation", "quotation1"}) {
            const DbResult<std::optional<QVariant>> n =
                FetchValue(c, QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
            *log << "  " << table << ": " << (n ? n->value_or(QVariant()).toLongLong() : 0) << "\n";
        }
        log->flush();
    }
    return true;
}
