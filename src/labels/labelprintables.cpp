#include "labels/labelprintables.h"

#include "app/maintenance.h"
#include "app/mainwindow.h"
#include "app/numbercheck.h"
#include "data/connection.h"
#include "labels/barcodescreen.h"
#include "labels/customerlabels.h"
#include "platform/ui/failures.h"
#include "visit/history.h"

namespace {

// A flag: on when given, off when absent.
std::optional<bool> yesNo(const PrintOptions& o, const QString& key, QString* error)
{
    const auto flag = FlagOption(o, key);
    if (!flag && error) *error = QStringLiteral("--%1 takes yes or no").arg(key);
    return flag;
}

template <typename T> std::optional<PageDocument> failed(const DbResult<T>& r, QString* error)
{
    if (error) *error = FailureMessage(r.failure());
    return std::nullopt;
}

std::optional<PageDocument> customerDocument(const PrintOptions& o, QString* error, bool list)
{
    const std::optional<CustomerLabelMode> mode = CustomerLabelModeNamed(o.value(QStringLiteral("mode"), QStringLiteral("code")));
    if (!mode) {
        if (error) *error = QStringLiteral("--mode is code, name, province, add5 or grade");
        return std::nullopt;
    }
    Connection c;
    const auto rows = ReadCustomerSelection(c, *mode, o.value(QStringLiteral("from")), o.value(QStringLiteral("to")));
    if (!rows) return failed(rows, error);
    if (rows->isEmpty()) {
        if (error) *error = QStringLiteral("ไม่พบข้อมูล");
        return std::nullopt;
    }
    return list ? CustomerListDocument(*rows) : CustomerLabelDocument(*rows);
}

} // namespace

std::optional<BarcodeLabelJob> ReadBarcodeLabelJob(const PrintOptions& o, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error) *error = text;
        return std::optional<BarcodeLabelJob>();
    };
    BarcodeLabelJob job;
    const QString sheet = o.value(QStringLiteral("sheet")).toUpper();
    if (sheet == QLatin1String("A4")) job.kind = BarcodeSheetKind::A4;
    else if (sheet == QLatin1String("A9")) job.kind = BarcodeSheetKind::A9;
    else if (sheet == QLatin1String("A10")) job.kind = BarcodeSheetKind::A10;
    else return fail(QStringLiteral("--sheet is A4, A9 or A10"));
    const QString symbology = o.value(QStringLiteral("symbology")).toLower();
    if (symbology == QLatin1String("ean13")) job.symbology = Symbology::Ean13;
    else if (symbology == QLatin1String("code128")) job.symbology = Symbology::Code128;
    else return fail(QStringLiteral("--symbology is ean13 or code128"));
    const QString item = o.value(QStringLiteral("item"));
    if (item.isEmpty()) return fail(QStringLiteral("--item CODE is needed"));
    Connection c;
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select pro_no, pro_name from product where pro_no = :ppro_no"), {{"ppro_no", item}});
    if (!row) return fail(FailureMessage(row.failure()));
    if (!*row) return fail(QStringLiteral("ไม่พบรหัสสินค้า %1").arg(item));
    job.request.code = (**row).value(QStringLiteral("PRO_NO")).toString();
    job.request.name = (**row).value(QStringLiteral("PRO_NAME")).toString();
    const QString problem = BarcodeCodeProblem(job.symbology, job.request.code);
    if (!problem.isEmpty()) return fail(problem);
    const int positions = BarcodeSheetPositions(job.kind);
    const QString chosen = o.value(QStringLiteral("positions"));
    for (int k = 0; k < positions; ++k) job.request.printed << chosen.isEmpty();
    if (!chosen.isEmpty()) {
        for (const QString& part : chosen.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int k = part.trimmed().toInt(&ok);
            if (!ok || k < 1 || k > positions) return fail(QStringLiteral("positions are 1 to %1").arg(positions));
            job.request.printed[k - 1] = true;
        }
    }
    QString flagError;
    const auto names = yesNo(o, QStringLiteral("names"), &flagError);
    const auto rules = yesNo(o, QStringLiteral("rules"), &flagError);
    if (!names || !rules) return fail(flagError);
    job.request.names = *names;
    job.request.rules = *rules;
    const QString align = o.value(QStringLiteral("align"), QStringLiteral("centre")).toLower();
    if (align == QLatin1String("left")) job.request.nameAlignment = Qt::AlignLeft;
    else if (align == QLatin1String("right")) job.request.nameAlignment = Qt::AlignRight;
    else if (align == QLatin1String("centre") || align == QLatin1String("center")) job.request.nameAlignment = Qt::AlignHCenter;
    else return fail(QStringLiteral("--align is left, centre or right"));
    for (const char* key : {"top", "left"}) {
        const QString text = o.value(QString::fromLatin1(key));
        if (text.isEmpty()) continue;
        const std::optional<double> mm = ReadOffsetMm(text);
        if (!mm) return fail(QStringLiteral("--%1 is a number of millimetres from 0 to 100").arg(QString::fromLatin1(key)));
        (qstrcmp(key, "top") == 0 ? job.request.top : job.request.left) = *mm;
    }
    return job;
}

void RegisterLabelAndHistoryPrintables()
{
    registerPrintableDocument(
        QStringLiteral("medical-record"), QStringLiteral("--customer CUST_NO"),
        QStringLiteral("the medical record of a patient: every visit with its diagnosis and treatment"),
        [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
            Connection c;
            const auto visits = ReadPatientVisits(c, o.value(QStringLiteral("customer")));
            if (!visits) return failed(visits, error);
            if (visits->isEmpty()) {
                if (error) *error = QStringLiteral("ไม่พบรายการ...");
                return std::nullopt;
            }
            return MedicalRecordDocument(*visits);
        });
    registerPrintableDocument(PrintableDocument{
        QStringLiteral("history"), QStringLiteral("--name TEXT [--exact]"),
        QStringLiteral("the treatment history of the visits whose patient name contains TEXT (or is TEXT with --exact)"),
        [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
            const auto exact = yesNo(o, QStringLiteral("exact"), error);
            if (!exact) return std::nullopt;
            Connection c;
            const auto visits = ReadVisitsByName(c, o.value(QStringLiteral("name")), *exact);
            if (!visits) return failed(visits, error);
            return HistoryReportDocument(*visits);
        },
        {QStringLiteral("exact")}});
    registerPrintableDocument(PrintableDocument{
        QStringLiteral("barcode-labels"),
        QStringLiteral("--item CODE --sheet A4|A9|A10 --symbology ean13|code128 [--positions 1,2,...] [--names] "
                       "[--rules] [--align left|centre|right] [--top MM --left MM]"),
        QStringLiteral("a sheet of barcode stickers of an item (every position unless --positions)"),
        [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
            const auto job = ReadBarcodeLabelJob(o, error);
            if (!job) return std::nullopt;
            return BarcodeLabelDocument(job->request, job->kind, job->symbology);
        },
        {QStringLiteral("names"), QStringLiteral("rules")}});
    const QString selection = QStringLiteral("--mode code|name|province|add5|grade [--from V] --to V");
    registerPrintableDocument(QStringLiteral("address-labels"), selection,
                              QStringLiteral("address labels of the selected customers, two across"),
                              [](const PrintOptions& o, QString* error) { return customerDocument(o, error, false); });
    registerPrintableDocument(QStringLiteral("customer-list"), selection, QStringLiteral("the list of the selected customers"),
                              [](const PrintOptions& o, QString* error) { return customerDocument(o, error, true); });
}

void RegisterLabelAndHistoryScreens(MainWindow& w)
{
    w.registerScreen(QStringLiteral("actMedRecord"), [] { return new THistory_Sv; });
    w.registerScreen(QStringLiteral("actTreatHistory"), [] { return new Thistory_na; }, MainWindow::Placement::Centred);
    w.registerScreen(QStringLiteral("actBarcode"), [] { return new Tprint_barcode_product; });
    w.registerScreen(QStringLiteral("actCustomerLabels"), [] { return new TCustLBL; });
    w.registerScreen(QStringLiteral("actRepair"), [] { return new TMaintenance; }, MainWindow::Placement::Centred);
    w.registerScreen(QStringLiteral("actDocCheck"), [] { return new Tcheck_head; }, MainWindow::Placement::Centred);
    w.registerScreen(QStringLiteral("actSelectDb"), [] { return new TSelectDatabase; }, MainWindow::Placement::Centred);
}
