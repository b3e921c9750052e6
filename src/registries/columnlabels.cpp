/*
 * Gives Thai names for tables and columns. TableLabel looks the table up in one fixed map.
 * ColumnLabel first looks in the labels of the registry window for that table, which are built
 * from that registry's own field list, and then in one shared map of document columns. A name
 * found in neither map is returned as given. Each map is a function-local static: it is built on
 * the first call and reused after that, so a registry's field labels are read only once in each
 * run.
 */
#include "registries/columnlabels.h"

#include "registries/customers.h"
#include "registries/items.h"
#include "registries/lookups.h"
#include "registries/staff.h"

#include <QHash>

namespace {

// Reads each literal in the tables below as UTF-8, the encoding the Thai text is written in.
QString S(const char* text) { return QString::fromUtf8(text); }

using Labels = QHash<QString, QString>; // column (upper case) -> label

// A field's label as a name: without the colon and blanks around it.
QString cleaned(QString label)
{
    // Trims first so a trailing colon with blanks after it ("Tel. : ") still ends with the colon
    // that gets chopped.
    label = label.trimmed();
    while (label.endsWith(QLatin1Char(':'))) label.chop(1);
    // Trims again to drop the blank left between name and colon. For example, " Tel. :: " becomes
    // "Tel. ::", then "Tel. " after the colons are chopped, then "Tel.".
    return label.trimmed();
}

// Maps each labelled field of one registry to its cleaned label, keyed by the upper-cased column
// name.
Labels fromRegistry(const RegistryConfig& config)
{
    Labels labels;
    // A field with a blank label (such as CUST_ADD2 in the customer registry) is skipped.
    // ColumnLabel then falls through to the document labels or to the column name. When one column
    // appears twice, insert keeps the later field's label.
    for (const RegistryField& f : config.fields)
        if (!f.label.trimmed().isEmpty()) labels.insert(f.column.toUpper(), cleaned(f.label));
    return labels;
}

// The columns the visit and trade screens name, whichever of their tables
// holds them.
const Labels& documentLabels()
{
    // Several columns share one label, such as PBILL and P_BILL. The keys are upper case because
    // ColumnLabel upper-cases the column before it looks it up.
    static const Labels labels = {
        {"SERV_NO", S("เลขที่")},          {"SERV_DATE", S("วันที่")},         {"CUST_NO", S("รหัสลูกค้า/คนไข้")},
        {"CUST_NAME", S("ชื่อ")},           {"CUST_CARD", S("เลขประจำตัวประชาชน")}, {"CUST_BIRTH", S("ว.ด.ป.เกิด")},
        {"CUST_CRE", S("เครดิต")},          {"PBILL", S("เลขที่วางบิล")},      {"P_BILL", S("เลขที่วางบิล")},
        {"DISCOUNT", S("ส่วนลด")},          {"SDISC", S("ส่วนลด (บาท)")},      {"TAX", S("ภาษี")},
        {"STAX", S("ภาษี (บาท)")},          {"DAMAGE", S("อาการ")},            {"SICKNESS", S("โรค")},
        {"SICK_GROUP", S("กลุ่มโรค")},       {"MAKER_NO", S("รหัสแพทย์")},      {"MAKER_NAME", S("แพทย์")},
        {"DUE_DATE", S("วันครบกำหนด")},     {"SUM", S("รวม")},                 {"TOTAL", S("รวมเงิน")},
        {"SUM_TOTAL", S("รวมทั้งสิ้น")},      {"PROCESS", S("สถานะ")},           {"REM", S("หมายเหตุ")},
        {"REM2", S("การวินิจฉัย")},          {"APP_DATE", S("วันนัด")},          {"APP_TIME", S("เวลานัด")},
        {"APP_FOR", S("นัดเพื่อ")},           {"FG_OK", S("สถานะการรับเงิน")},  {"QTY", S("จำนวน")},
        {"SPR_NO", S("รหัสสินค้า")},         {"DESCRIP", S("รายการ")},          {"U_NAME", S("หน่วย")},
        {"P_PERU", S("ราคา / หน่วย")},      {"DISC", S("ลด %")},               {"LAP_NO", S("เลขที่แลป")},
        {"LAP_DATE", S("วันที่ตรวจแลป")},    {"LAP_FOR", S("ตรวจ")},             {"LAP_REM", S("ผลการตรวจ")},
        {"LAP_PER_NAME", S("ผู้ตรวจ")},      {"INV_NO", S("เลขที่เอกสาร")},       {"INV_DATE", S("วันที่เอกสาร")},
        {"PRO_NO", S("รหัสสินค้า")},         {"PRO_NAME", S("ชื่อสินค้า")},       {"PRO_QTY", S("จำนวน")},
        {"PRO_UNIT", S("หน่วย")},            {"UNIT_PRICE", S("ราคา / หน่วย")},  {"PAY_DATE", S("วันที่รับเงิน")},
        {"PAY_TIME", S("เวลารับเงิน")},       {"CASH", S("เงินสด")},              {"CHEQUE", S("เช็ค")},
        {"BANK", S("ธนาคาร")},             {"BRANCH", S("สาขา")},              {"CHEQUE_NO", S("เลขที่เช็ค")},
        {"CHEQUE_DATE", S("วันที่เช็ค")},     {"USRNAME", S("ผู้ใช้")},            {"NAME", S("ชื่อ")},
        {"PASSWD", S("รหัสผ่าน")},           {"AC1", S("ระดับ")},                {"POSITION", S("ตำแหน่ง")},
        {"ID", S("ลำดับ")},                 {"AT", S("วันเวลา")},               {"COMPUTER", S("เครื่อง")},
        {"KIND", S("การกระทำ")},             {"TBL", S("ตาราง")},               {"ROW_KEY", S("รหัสรายการ")},
        {"CUSTOMER", S("รหัสลูกค้า/คนไข้")}, {"OLD_VALUES", S("ค่าเดิม")},        {"NEW_VALUES", S("ค่าใหม่")},
        {"DOCUMENT", S("เอกสาร")},           {"FILE", S("แฟ้ม")},
    };
    return labels;
}

const QHash<QString, Labels>& registryLabels()
{
    // Keyed by lower-case table name, matching the toLower in ColumnLabel. The first call here
    // builds every listed registry configuration once.
    static const QHash<QString, Labels> labels = {
        {QStringLiteral("customer"), fromRegistry(CustomersRegistry())},
        {QStringLiteral("maker"), fromRegistry(DoctorsRegistry())},
        {QStringLiteral("sale"), fromRegistry(EmployeesRegistry())},
        {QStringLiteral("product"), fromRegistry(ItemRegistryConfig())},
        {QStringLiteral("type"), fromRegistry(DrugTypesRegistry())},
        {QStringLiteral("how"), fromRegistry(UsageMethodsRegistry())},
        {QStringLiteral("sickness"), fromRegistry(DiseasesRegistry())},
        {QStringLiteral("supply"), fromRegistry(SuppliersRegistry())},
    };
    return labels;
}

} // namespace

QString TableLabel(const QString& table)
{
    // Keys are lower case; the lookup below lowers the table first, so "Customer" and "customer"
    // find the same entry.
    static const QHash<QString, QString> labels = {
        {"customer", S("ทะเบียนลูกค้า - คนไข้")},  {"supply", S("ทะเบียนผู้ขาย")},
        {"maker", S("ทะเบียนแพทย์ - พยาบาล")},    {"sale", S("พนักงาน")},
        {"market", S("ผู้ใช้งาน")},                {"product", S("ทะเบียน ยา-เวชภัณฑ์")},
        {"suit", S("สินค้าจัดเป็นชุด")},            {"suit1", S("รายการสินค้าจัดเป็นชุด")},
        {"service", S("การตรวจ - รักษา")},         {"service1", S("รายการตรวจ - รักษา - จ่ายยา")},
        {"lap", S("ผลแลป")},                      {"quo_serv", S("ใบเสนอราคาการตรวจ - รักษา")},
        {"quo_serv1", S("รายการใบเสนอราคาการตรวจ - รักษา")},
        {"invoice", S("จำหน่าย ยา-เวชภัณฑ์")},      {"invoice1", S("รายการจำหน่าย ยา-เวชภัณฑ์")},
        {"order0", S("นำ ยา-เวชภัณฑ์ เข้า Stock")}, {"order1", S("รายการนำเข้า Stock")},
        {"tmpord", S("เอกสารพัก")},                {"tmpord1", S("รายการเอกสารพัก")},
        {"quotation", S("ใบเสนอราคา")},            {"quotation1", S("รายการใบเสนอราคา")},
        {"quorvexsys", S("สถานประกอบการ")},        {"sevrsys", S("ระบบการทำงาน / ตั้งค่าการพิมพ์")},
        {"scale", S("ตารางราคา")},                 {"bill_pay", S("การรับ - จ่ายเงินตามบิล")},
        {"payment_qr", S("พร้อมเพย์")},             {"type", S("ประเภทยา-เวชภัณฑ์")},
        {"how", S("วิธีใช้ยา-เวชภัณฑ์")},            {"sickness", S("ทะเบียนโรค")},
        {"audit_trail", S("ประวัติการใช้งาน")},
    };
    // An unknown table comes back as given, case unchanged. For example, TableLabel("Foo") returns
    // "Foo".
    return labels.value(table.toLower(), table);
}

QString ColumnLabel(const QString& table, const QString& column)
{
    // Upper-casing lets callers pass "cust_name" or "CUST_NAME" alike.
    const QString upper = column.toUpper();
    // A registry table's own field labels win over the shared document labels for the same column.
    const auto registry = registryLabels().constFind(table.toLower());
    if (registry != registryLabels().constEnd()) {
        const auto it = registry->constFind(upper);
        if (it != registry->constEnd()) return *it;
    }
    // A column missing from the registry's map, or any column of a table with no registry, gets
    // the document label. Failing that it gets the column exactly as passed, in its original case.
    return documentLabels().value(upper, column);
}
