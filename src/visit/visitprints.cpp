/*
 * Builds printable pages for one visit and registers four command-line printables. The four are
 * receipt, drug-labels, lab and certificate. The lab result page is laid out from a
 * ReportDefinition, filled with one row that merges the lab record with the patient, visit and
 * doctor. Drug-label sheets take the business name from shared settings, or read it from the
 * database when none is kept. Each registered builder opens its own Connection and returns a
 * refusal with a message when data is missing. drug-labels also has an option checker that rejects
 * bad positions and item counts.
 */
#include "visit/visitprints.h"

#include "app/sharedstate.h"
#include "labels/druglabels.h"
#include "platform/print/printcommand.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "visit/certificate.h"
#include "visit/receipt.h"

// This overload lays out a lab row that has already been read. Positions and widths are in
// millimetres on letter paper, 215.9 mm wide.
PageDocument LabResultDocument(const QVariantMap& lab, const QString& patientName, const QString& visitNumber,
                               const QString& doctorName)
{
    ReportDefinition def;
    def.caption = QStringLiteral("ผลตรวจแลบ");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    // With 9.9 mm margins on each side, the printable width is 215.9 − 19.8 = 196.1 mm.
    const double width = 215.9 - 2 * 9.9;

    ReportBand& d = def.detail;
    d.height = 230;
    d.label(0, 0, QStringLiteral("ผลตรวจแลบ"), width).centre().bold().size(18).named(QStringLiteral("title"));
    d.label(107.9, 14.6, QStringLiteral("เลขที่แลบ"));
    d.field(126.2, 14.8, 60, QStringLiteral("LAP_NO"));
    d.label(22.2, 27.3, QStringLiteral("ลูกค้า"));
    d.field(35.5, 27.8, 75, QStringLiteral("PATIENT"));
    d.label(21.4, 37.0, QStringLiteral("อ้างถึง"));
    d.field(35.5, 37.3, 60, QStringLiteral("SERV_NO"));
    d.label(113.8, 37.6, QStringLiteral("แพทย์"));
    d.field(126.2, 37.8, 70, QStringLiteral("MAKER_NAME"));
    d.hline(1.1, 48.4, width - 1.1);
    d.label(11.6, 58.5, QStringLiteral("วัตถุประสงค์"));
    d.field(35.2, 58.7, 157.7, QStringLiteral("LAP_FOR"));
    d.label(11.4, 66.1, QStringLiteral("ผลตรวจแลบ"));
    // The result field runs from 66.7 to 66.7 + 131.2 = 197.9 mm and wraps. That keeps it above
    // the examiner line at 200.4.
    d.field(35.2, 66.7, 157.7, QStringLiteral("LAP_REM")).height(131.2).wrap();
    d.label(11.4, 200.4, QStringLiteral("ผู้ตรวจ"));
    d.field(35.2, 200.7, 100, QStringLiteral("LAP_PER_NAME"));

    ReportBand& foot = def.pageFooter;
    foot.height = 8;
    foot.hline(0, 0, width);
    foot.special(0, 1.5, 30, SpecialField::PageNumber);
    // Starting 40 short of the width, the 40-wide date box ends at the right margin, near 196.1,
    // and its text is right-aligned.
    foot.special(width - 40, 1.5, 40, SpecialField::PrintDate).right();

    // The form's PATIENT, SERV_NO and MAKER_NAME fields come from these inserted keys. insert
    // overwrites any SERV_NO the lab row already had.
    QVariantMap row = lab;
    row.insert(QStringLiteral("PATIENT"), patientName);
    row.insert(QStringLiteral("SERV_NO"), visitNumber);
    row.insert(QStringLiteral("MAKER_NAME"), doctorName);
    return layoutReport(def, rowsFromMaps({row}));
}

Attempt<PageDocument> LabResultDocument(const Connection& c, const QString& visitNumber)
{
    const auto visit = FetchRow(c, QStringLiteral("select * from service where serv_no =:pserv_no"), {{"pserv_no", visitNumber}});
    if (!visit) return Refused(visit.failure());
    // A missing visit is refused, but a missing lab row is not. That row becomes an empty map, and
    // the form prints its fields blank.
    if (!visit->has_value()) return Refused(QStringLiteral("ไม่พบใบตรวจ-รักษาเลขที่ %1").arg(visitNumber));
    const QVariantMap& v = **visit;
    const auto lab = FetchRow(c, QStringLiteral(" select * from lap  where serv_no =:p_serv_no "), {{"p_serv_no", visitNumber}});
    if (!lab) return Refused(lab.failure());
    // The patient's name as the registry has it, or as the visit kept it.
    const auto name = FetchValue(c, QStringLiteral("select cust_name from customer where cust_no =:p_cust_no"),
                                 {{"p_cust_no", v.value(QStringLiteral("CUST_NO"))}});
    if (!name) return Refused(name.failure());
    // A customer not in the registry gives an empty name. The name kept on the visit row is used
    // instead.
    QString patient = name->value_or(QVariant()).toString();
    if (patient.isEmpty()) patient = v.value(QStringLiteral("CUST_NAME")).toString();
    return LabResultDocument(lab->value_or(QVariantMap()), patient, visitNumber, v.value(QStringLiteral("MAKER_NAME")).toString());
}

DbResult<QString> LabelBusinessName(const Connection& c)
{
    // The name kept in shared settings is used first, and the database is read only when that name
    // is empty.
    const QString kept = shared().Settings.business.name;
    if (!kept.isEmpty()) return kept;
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    if (!settings) return settings.failure();
    return settings->business.name;
}

DbResult<PageDocument> ReadVisitDrugLabelDocument(const Connection& c, const DrugLabelRequest& request)
{
    const DbResult<QString> name = LabelBusinessName(c);
    if (!name) return name.failure();
    return ReadDrugLabelDocument(c, request, *name);
}

namespace {

// An explicit --layout wins. Otherwise the PAPER1 setting read with the receipt data picks the
// layout.
Attempt<PageDocument> receiptFor(const PrintOptions& o)
{
    Connection c;
    const QString visit = o.value(QStringLiteral("visit"));
    const auto data = ReadReceiptData(c, visit);
    if (!data) return Refused(data.failure());
    if (!data->has_value()) return Refused(NoReceiptVisitText(visit));
    const int layout = o.contains(QStringLiteral("layout")) ? o.value(QStringLiteral("layout")).toInt()
                                                            : (*data)->settings.value(QStringLiteral("PAPER1")).toInt();
    return ReceiptDocument(**data, layout);
}

// The sheet's positions, 1 to 12, each once; one item for them all or one
// for each.
QString drugLabelOptionsProblem(const PrintOptions& o)
{
    // Each position must be 1 to 12 and appear only once. For example, "3,3" is rejected at its
    // second entry, and "0" or a non-number, which toInt turns into 0, is out of range. An empty
    // return means the options are accepted.
    const QStringList positions = CommaList(o.value(QStringLiteral("positions")));
    const QStringList items = CommaList(o.value(QStringLiteral("items")));
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const int k = positions.at(i).toInt();
        if (k < 1 || k > 12) return QStringLiteral("--positions เป็นตำแหน่ง 1 ถึง 12 ของแผ่น ไม่ใช่ %1").arg(positions.at(i));
        // A later entry whose first occurrence comes earlier is a repeat.
        if (positions.indexOf(positions.at(i)) != i)
            return QStringLiteral("--positions มีตำแหน่ง %1 ซ้ำ: แต่ละตำแหน่งพิมพ์ได้ครั้งเดียว").arg(positions.at(i));
    }
    // The items must be one code or exactly one per position. With positions "1,12", items "A" and
    // "A,B" pass, but "A,B,C" is refused.
    if (items.size() != 1 && items.size() != positions.size())
        return QStringLiteral("--items มี %1 รหัส แต่ --positions มี %2 ตำแหน่ง: ใส่รหัสเดียวสำหรับทุกตำแหน่ง "
                              "หรือหนึ่งรหัสต่อหนึ่งตำแหน่งตามลำดับ")
            .arg(items.size())
            .arg(positions.size());
    return {};
}

Attempt<PageDocument> drugLabelsFor(const PrintOptions& o)
{
    QList<int> positions;
    for (const QString& p : CommaList(o.value(QStringLiteral("positions")))) positions.append(p.toInt());
    const QStringList items = CommaList(o.value(QStringLiteral("items")));
    Connection c;
    // Refusals from building the request, for example for the visit, are passed through unchanged.
    const Attempt<DrugLabelRequest> request = DrugLabelRequestForVisit(c, o.value(QStringLiteral("visit")), positions, items);
    if (!request) return request.refusal();
    // A label of an item the registry does not have would print blank.
    for (const QString& item : items) {
        const auto found = FetchValue(c, QStringLiteral("select pro_no from product where pro_no = :ppro_no"), {{"ppro_no", item}});
        if (!found) return Refused(found.failure());
        if (!found->has_value()) return Refused(QStringLiteral("ไม่พบรหัสสินค้า %1").arg(item));
    }
    const DbResult<QString> name = LabelBusinessName(c);
    if (!name) return Refused(name.failure());
    DbResult<PageDocument> sheet = ReadDrugLabelDocument(c, *request, *name);
    if (!sheet) return Refused(sheet.failure());
    return std::move(*sheet);
}

Attempt<PageDocument> labFor(const PrintOptions& o)
{
    const QString visit = o.value(QStringLiteral("visit"));
    Connection c;
    Attempt<PageDocument> document = LabResultDocument(c, visit);
    // LabResultDocument succeeds even without a lab row, so the lab table is checked separately
    // here.
    if (!document) return document;
    // The screen's form prints blank without a result; the command has nothing to print.
    const auto lab = FetchValue(c, QStringLiteral(" select serv_no from lap where serv_no =:p_serv_no "), {{"p_serv_no", visit}});
    if (!lab) return Refused(lab.failure());
    if (!lab->has_value())
        return Refused(QStringLiteral("ใบตรวจ-รักษาเลขที่ %1 ยังไม่มีผลตรวจแลบ: บันทึกผลตรวจแลบก่อนพิมพ์").arg(visit));
    return document;
}

} // namespace

// Each entry registers a command name, its usage line, a description and a builder. drug-labels
// also passes drugLabelOptionsProblem to check its options.
void RegisterVisitPrintables()
{
    registerPrintableDocument(QStringLiteral("receipt"), QStringLiteral("--visit SERV_NO [--layout 0-5]"),
                              QStringLiteral("ใบเสร็จของใบตรวจ-รักษา (แบบตามการตั้งค่า PAPER1 หรือ --layout)"), receiptFor);
    registerPrintableDocument(QStringLiteral("drug-labels"), QStringLiteral("--visit SERV_NO --positions 1,12 --items CODE,CODE"),
                              QStringLiteral("ฉลากยา สติ๊กเกอร์ A12 ของผู้ป่วยในใบตรวจ-รักษา: วันที่จ่ายคือวันที่ของใบตรวจ "
                                             "จำนวนคือจำนวนในรายการของใบตรวจ"), drugLabelsFor, {},
                              drugLabelOptionsProblem);
    registerPrintableDocument(QStringLiteral("lab"), QStringLiteral("--visit SERV_NO"),
                              QStringLiteral("ผลตรวจแลบของใบตรวจ-รักษา"), labFor);
    // The form number comes from toInt on --form.
    registerPrintableDocument(QStringLiteral("certificate"), QStringLiteral("--visit SERV_NO --form 1|2"),
                              QStringLiteral("ใบรับรองแพทย์ (1) ใบรับรองการเจ็บป่วย, (2) ใบรับรองสุขภาพ"),
                              [](const PrintOptions& o) {
                                  Connection c;
                                  return CertificateDocument(c, o.value(QStringLiteral("visit")),
                                                             o.value(QStringLiteral("form")).toInt());
                              });
}
