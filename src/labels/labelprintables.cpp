/*
 * Registers the headless print documents for the medical record, the treatment history, barcode
 * stickers, address labels and the customer list, and lists the menu screens of the same area.
 * Each registered document is a lambda that reads its options, opens a Connection, reads rows and
 * returns either a PageDocument or a refusal. A read failure and an empty result both become
 * refusals, not blank documents. Barcode options go through BarcodeLabelOptionsProblem, which
 * needs no database and is also handed to the barcode-labels registration. ReadBarcodeLabelJob
 * calls that check first, so its later unchecked conversions only meet values the check has
 * accepted.
 */
#include "labels/labelprintables.h"

#include "data/connection.h"
#include "labels/barcodescreen.h"
#include "labels/customerlabels.h"
#include "visit/history.h"

namespace {

// A flag: on when given, off when absent.
Attempt<bool> yesNo(const PrintOptions& o, const QString& key)
{
    // An empty result from FlagOption becomes a refusal that names the option; otherwise its value
    // is the flag.
    const auto flag = FlagOption(o, key);
    if (!flag) return Refused(QStringLiteral("--%1 takes yes or no").arg(key));
    return *flag;
}

Attempt<PageDocument> customerDocument(const PrintOptions& o, bool list)
{
    // The mode defaults to "code" when --mode is absent. A name CustomerLabelModeNamed does not
    // know gives no mode and is refused.
    const std::optional<CustomerLabelMode> mode = CustomerLabelModeNamed(o.value(QStringLiteral("mode"), QStringLiteral("code")));
    if (!mode) return Refused(QStringLiteral("--mode is code, name, province, add5 or grade"));
    Connection c;
    const auto rows = ReadCustomerSelection(c, *mode, o.value(QStringLiteral("from")), o.value(QStringLiteral("to")));
    if (!rows) return Refused(rows.failure());
    // An empty selection is refused with a not-found message rather than printed as an empty
    // sheet.
    if (rows->isEmpty()) return Refused(QStringLiteral("ไม่พบข้อมูล"));
    // The same selection feeds both documents; list picks the customer list over the address
    // labels.
    return list ? CustomerListDocument(*rows) : CustomerLabelDocument(*rows);
}

} // namespace

QString BarcodeLabelOptionsProblem(const PrintOptions& o)
{
    // The sheet name is compared in upper case, so "a9" is accepted. A9 shares the A4 position
    // count here; only ReadBarcodeLabelJob tells the two apart. Any other name gives 0 positions,
    // which is what the refusal tests.
    const QString sheet = o.value(QStringLiteral("sheet")).toUpper();
    const int positions = sheet == QLatin1String("A10") ? BarcodeSheetPositions(BarcodeSheetKind::A10)
                          : sheet == QLatin1String("A4") || sheet == QLatin1String("A9")
                              ? BarcodeSheetPositions(BarcodeSheetKind::A4)
                              : 0;
    if (positions == 0) return QStringLiteral("--sheet is A4, A9 or A10");
    const QString symbology = o.value(QStringLiteral("symbology")).toLower();
    if (symbology != QLatin1String("ean13") && symbology != QLatin1String("code128"))
        return QStringLiteral("--symbology is ean13 or code128");
    // Positions are checked only when the option is given. Each entry must be a whole number from
    // 1 to the sheet's count. With "2,5,2", entries 2 and 5 pass; at i = 2, indexOf finds "2"
    // first at 0, so it is refused as repeated.
    if (o.contains(QStringLiteral("positions"))) {
        const QStringList chosen = CommaList(o.value(QStringLiteral("positions")));
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            bool ok = false;
            const int k = chosen.at(i).toInt(&ok);
            if (!ok || k < 1 || k > positions)
                return QStringLiteral("--positions เป็นตำแหน่ง 1 ถึง %1 ของแผ่น %2 ไม่ใช่ %3").arg(positions).arg(sheet, chosen.at(i));
            if (chosen.indexOf(chosen.at(i)) != i)
                return QStringLiteral("--positions มีตำแหน่ง %1 ซ้ำ: แต่ละตำแหน่งพิมพ์ได้ครั้งเดียว").arg(chosen.at(i));
        }
    }
    // The alignment defaults to centre, and both spellings "centre" and "center" are accepted.
    const QString align = o.value(QStringLiteral("align"), QStringLiteral("centre")).toLower();
    if (align != QLatin1String("left") && align != QLatin1String("right") && align != QLatin1String("centre") &&
        align != QLatin1String("center"))
        return QStringLiteral("--align is left, centre or right");
    // Both offsets are optional, but a given one must be accepted by ReadOffsetMm.
    for (const char* key : {"top", "left"}) {
        const QString option = QString::fromLatin1(key);
        if (o.contains(option) && !ReadOffsetMm(o.value(option)))
            return QStringLiteral("--%1 ต้องเป็นจำนวนมิลลิเมตร 0 ถึง 100 ไม่ใช่ %2").arg(option, o.value(option));
    }
    return {};
}

Attempt<BarcodeLabelJob> ReadBarcodeLabelJob(const PrintOptions& o)
{
    // Validation runs first because the positions loop below calls toInt unchecked and the offsets
    // dereference ReadOffsetMm directly.
    if (const QString problem = BarcodeLabelOptionsProblem(o); !problem.isEmpty()) return Refused(problem);
    BarcodeLabelJob job;
    const QString sheet = o.value(QStringLiteral("sheet")).toUpper();
    // Unlike in the check, A9 keeps its own kind here. The comparison is case-insensitive as
    // before.
    job.kind = sheet == QLatin1String("A10") ? BarcodeSheetKind::A10
               : sheet == QLatin1String("A9") ? BarcodeSheetKind::A9
                                               : BarcodeSheetKind::A4;
    job.symbology = o.value(QStringLiteral("symbology")).toLower() == QLatin1String("code128") ? Symbology::Code128
                                                                                                : Symbology::Ean13;
    const QString item = o.value(QStringLiteral("item"));
    // The check above does not test --item, so a missing item is refused here, before any
    // connection is opened.
    if (item.isEmpty()) return Refused(QStringLiteral("--item CODE is needed"));
    Connection c;
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select pro_no, pro_name from product where pro_no = :ppro_no"), {{"ppro_no", item}});
    if (!row) return Refused(row.failure());
    // A failed read and a missing product give different refusals: the read failure, or a
    // not-found message with the code.
    if (!*row) return Refused(QStringLiteral("ไม่พบรหัสสินค้า %1").arg(item));
    // The code and name come from the product row, not from the option. The code is then checked
    // against the chosen symbology before anything is laid out.
    job.request.code = (**row).value(QStringLiteral("PRO_NO")).toString();
    job.request.name = (**row).value(QStringLiteral("PRO_NAME")).toString();
    const QString problem = BarcodeCodeProblem(job.symbology, job.request.code);
    if (!problem.isEmpty()) return Refused(problem);
    const int positions = BarcodeSheetPositions(job.kind);
    const bool chosen = o.contains(QStringLiteral("positions"));
    // printed gets one entry per sheet position: all true without --positions, all false with it.
    // Each listed k then sets entry k−1. For example, "--positions 1,3" gives true, false, true,
    // false, and so on.
    for (int k = 0; k < positions; ++k) job.request.printed << !chosen;
    if (chosen)
        for (const QString& part : CommaList(o.value(QStringLiteral("positions")))) job.request.printed[part.toInt() - 1] = true;
    // Both flags are read before either is checked, so a bad --rules is reported ahead of a bad
    // --names.
    const Attempt<bool> names = yesNo(o, QStringLiteral("names"));
    const Attempt<bool> rules = yesNo(o, QStringLiteral("rules"));
    if (!rules) return rules.refusal();
    if (!names) return names.refusal();
    job.request.names = *names;
    job.request.rules = *rules;
    const QString align = o.value(QStringLiteral("align"), QStringLiteral("centre")).toLower();
    job.request.nameAlignment = align == QLatin1String("left")    ? Qt::AlignLeft
                                : align == QLatin1String("right") ? Qt::AlignRight
                                                                  : Qt::AlignHCenter;
    // The offsets keep the request's defaults unless they are given.
    if (o.contains(QStringLiteral("top"))) job.request.top = *ReadOffsetMm(o.value(QStringLiteral("top")));
    if (o.contains(QStringLiteral("left"))) job.request.left = *ReadOffsetMm(o.value(QStringLiteral("left")));
    return job;
}

void RegisterLabelAndHistoryPrintables()
{
    registerPrintableDocument(
        QStringLiteral("medical-record"), QStringLiteral("--customer CUST_NO"),
        QStringLiteral("the medical record of a patient: every visit with its diagnosis and treatment"),
        [](const PrintOptions& o) -> Attempt<PageDocument> {
            Connection c;
            // An unknown customer gives no visits, which is refused below with a not-found
            // message.
            const auto visits = ReadPatientVisits(c, o.value(QStringLiteral("customer")));
            if (!visits) return Refused(visits.failure());
            if (visits->isEmpty()) return Refused(QStringLiteral("ไม่พบรายการ..."));
            return MedicalRecordDocument(*visits);
        });
    registerPrintableDocument(PrintableDocument{
        QStringLiteral("history"), QStringLiteral("--name TEXT [--exact]"),
        QStringLiteral("the treatment history of the visits whose patient name contains TEXT (or is TEXT with --exact)"),
        [](const PrintOptions& o) -> Attempt<PageDocument> {
            // The --exact flag must read as a flag before any connection is opened.
            const Attempt<bool> exact = yesNo(o, QStringLiteral("exact"));
            if (!exact) return exact.refusal();
            Connection c;
            const auto visits = ReadVisitsByName(c, o.value(QStringLiteral("name")), *exact);
            if (!visits) return Refused(visits.failure());
            if (visits->isEmpty()) return Refused(QStringLiteral("ไม่พบรายการ..."));
            return HistoryReportDocument(*visits);
        },
        {QStringLiteral("exact")}});
    registerPrintableDocument(PrintableDocument{
        QStringLiteral("barcode-labels"),
        QStringLiteral("--item CODE --sheet A4|A9|A10 --symbology ean13|code128 [--positions 1,2,...] [--names] "
                       "[--rules] [--align left|centre|right] [--top MM --left MM]"),
        QStringLiteral("a sheet of barcode stickers of an item (every position unless --positions)"),
        [](const PrintOptions& o) -> Attempt<PageDocument> {
            const Attempt<BarcodeLabelJob> job = ReadBarcodeLabelJob(o);
            if (!job) return job.refusal();
            // The job carries the request, sheet kind and symbology into BarcodeLabelDocument.
            return BarcodeLabelDocument(job->request, job->kind, job->symbology);
        },
        {QStringLiteral("names"), QStringLiteral("rules")}, BarcodeLabelOptionsProblem});
    // The screen's selection starts on the code range.
    const QString selection = QStringLiteral("[--mode code|name|province|add5|grade] [--from V] --to V");
    // Both customer documents share the usage text and customerDocument; they differ only in the
    // list flag.
    registerPrintableDocument(QStringLiteral("address-labels"), selection,
                              QStringLiteral("address labels of the selected customers, two across"),
                              [](const PrintOptions& o) { return customerDocument(o, false); });
    registerPrintableDocument(QStringLiteral("customer-list"), selection, QStringLiteral("the list of the selected customers"),
                              [](const PrintOptions& o) { return customerDocument(o, true); });
}

QList<ScreenEntry> LabelAndHistoryScreens()
{
    // Each entry pairs a menu action name with a factory that builds a new screen on every call.
    // Only the treatment history asks for centred placement.
    return {{QStringLiteral("actMedRecord"), [] { return new MedicalRecordScreen; }},
            {QStringLiteral("actTreatHistory"), [] { return new TreatmentHistoryScreen; }, ScreenPlacement::Centred},
            {QStringLiteral("actBarcode"), [] { return new BarcodeLabelsScreen; }},
            {QStringLiteral("actCustomerLabels"), [] { return new CustomerLabelsScreen; }}};
}
