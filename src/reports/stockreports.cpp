#include "reports/stockreports.h"

#include "data/thaidate.h"
#include "data/textexport.h"
#include "platform/print/exportcommand.h"
#include "platform/ui/failures.h"
#include "reports/drughistory.h"
#include "reports/itemsearch.h"
#include "reports/movement.h"
#include "reports/periodreport.h"
#include "reports/reorder.h"
#include "reports/stockcard.h"

#include <tuple>

namespace {

// --from and --to (default: this month), checked by the command.
void readPeriod(const PrintOptions& o, QString* from, QString* to) { std::tie(*from, *to) = OptionPeriod(o); }

bool readFlag(const PrintOptions& o, const QString& name, bool* value, QString* error)
{
    const auto flag = FlagOption(o, name);
    if (!flag) {
        *error = QStringLiteral("--%1 must be 1 or 0 (yes or no)").arg(name);
        return false;
    }
    *value = *flag;
    return true;
}

// --- The item search ---

std::optional<ItemSearch> readItemSearch(const PrintOptions& o, QString* error)
{
    ItemSearch s;
    bool ok = false;
    s.option = o.value(QStringLiteral("option"), QStringLiteral("6")).toInt(&ok);
    if (!ok || s.option < 1 || s.option > 6) {
        *error = QStringLiteral("--option must be 1 to 6");
        return std::nullopt;
    }
    s.text = o.value(QStringLiteral("text"));
    const QString order = o.value(QStringLiteral("order"), QStringLiteral("name"));
    if (order != QLatin1String("name") && order != QLatin1String("code")) {
        *error = QStringLiteral("--order must be name or code");
        return std::nullopt;
    }
    s.byCode = order == QLatin1String("code");
    return s;
}

std::optional<QList<ItemListRow>> readItemList(const PrintOptions& o, QString* error)
{
    const auto search = readItemSearch(o, error);
    if (!search) return std::nullopt;
    Connection c;
    const auto sums = ReadItemSearchSums(c);
    if (!sums) {
        *error = FailureMessage(sums.failure());
        return std::nullopt;
    }
    const auto rows = ReadItemList(c, *search, *sums);
    if (!rows) {
        *error = FailureMessage(rows.failure());
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        *error = NoDataText();
        return std::nullopt;
    }
    return *rows;
}

// --- The movement reports ---

const QStringList Layouts{QStringLiteral("1"), QStringLiteral("summary1"), QStringLiteral("2"), QStringLiteral("summary2")};

QString movementName(MovementKind k)
{
    switch (k) {
    case MovementKind::DrugUse:
        return QStringLiteral("drug-use");
    case MovementKind::Purchases:
        return QStringLiteral("purchases");
    case MovementKind::Sales:
        break;
    }
    return QStringLiteral("sales");
}

std::optional<PeriodRows> runMovement(MovementKind kind, const PrintOptions& o, QString* error)
{
    PeriodRequest request;
    bool vat = false;
    readPeriod(o, &request.fromDate, &request.toDate);
    if (!readFlag(o, QStringLiteral("vat"), &vat, error)) return std::nullopt;
    request.filter = MovementTaxFilter(vat);
    Connection c;
    const auto rows = RunPeriodReport(c, MovementReport(kind), request);
    if (!rows) {
        *error = FailureMessage(rows.failure());
        return std::nullopt;
    }
    if (rows->isEmpty()) {
        *error = NoDataText();
        return std::nullopt;
    }
    return *rows;
}

bool writeLines(const QString& file, const QStringList& lines, QString* error)
{
    QString why;
    if (WriteCp874Lines(file, lines, &why)) return true;
    *error = QStringLiteral("cannot write %1: %2").arg(file, why);
    return false;
}

void registerMovement(MovementKind kind)
{
    const QString name = movementName(kind);
    registerPrintableDocument(
        name, QStringLiteral("[--from DD/MM/YYYY] [--to DD/MM/YYYY] [--vat] [--layout 1|2|summary1|summary2] [--export FILE]"),
        MovementCaption(kind) + QStringLiteral(": รายงาน 1, 2 หรือรายงานสรุป 1, 2 ของภาษีเหมาจ่าย หรือภาษีมูลค่าเพิ่ม (--vat)"),
        [kind](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
            const QString layout = o.value(QStringLiteral("layout"), QStringLiteral("1"));
            if (!Layouts.contains(layout)) {
                *error = QStringLiteral("--layout must be 1, 2, summary1 or summary2");
                return std::nullopt;
            }
            bool vat = false;
            if (!readFlag(o, QStringLiteral("vat"), &vat, error)) return std::nullopt;
            // The period-report pattern's own command, with the layout as its
            // report number and the tax mode as its filter.
            PrintOptions options = o;
            options.remove(QStringLiteral("layout"));
            options.remove(QStringLiteral("vat"));
            options.insert(QStringLiteral("report"), QString::number(Layouts.indexOf(layout) + 1));
            options.insert(QStringLiteral("tax"), MovementTaxFilter(vat).text);
            return BuildPeriodDocument(
                MovementReport(kind), options, QStringLiteral("tax"),
                [kind](const Connection&, const PeriodRows& rows, const PeriodPrintContext&, const QString& file, QString* e) {
                    return writeLines(file, MovementExportLines(kind, rows), e);
                },
                {}, error);
        },
        {QStringLiteral("vat")}, OptionPeriodProblem);
    registerExportableFile(name, QStringLiteral("[--from DD/MM/YYYY] [--to DD/MM/YYYY] [--vat]"),
                           QStringLiteral("%1 (%2 in the data folder)").arg(MovementCaption(kind), MovementExportName(kind)),
                           [kind](const PrintOptions& o, const QString& file, QString* error) -> QString {
                               const auto rows = runMovement(kind, o, error);
                               if (!rows) return {};
                               const QString path = file.isEmpty() ? MovementExportFile(kind) : file;
                               return writeLines(path, MovementExportLines(kind, *rows), error) ? path : QString();
                           },
                           {QStringLiteral("vat")}, OptionPeriodProblem);
}

} // namespace

QList<ScreenEntry> StockScreens()
{
    return {{QStringLiteral("actItemList"), [] { return new ItemSearchScreen; }},
            {QStringLiteral("actDrugHistory"), [] { return new DrugUseHistoryScreen; }},
            {QStringLiteral("actStockCard"), [] { return new StockCardScreen; }},
            {QStringLiteral("actDrugUse"), [] { return new DrugUseReportScreen; }},
            // "นำเข้ายา - เวชภัณฑ์", "รายงานซื้อ" and "รายงานขาย": the menu sets the mode first.
            {QStringLiteral("actBuyReport"), [] { return new PurchasesOrSalesScreen; }},
            {QStringLiteral("actReorder"), [] { return new ReorderScreen; }}};
}

void RegisterStockPrintables()
{
    registerPrintableDocument(
        QStringLiteral("stock-card"), QStringLiteral("--item CODE [--from DD/MM/YYYY] [--to DD/MM/YYYY] [--vat]"),
        QStringLiteral("รายงานสินค้าและวัตถุดิบ (stock card) ของสินค้าหนึ่งรายการ"),
        [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
            StockCardRequest r;
            r.itemCode = o.value(QStringLiteral("item")).trimmed();
            readPeriod(o, &r.fromDate, &r.toDate);
            if (!readFlag(o, QStringLiteral("vat"), &r.valueAdded, error)) return std::nullopt;
            Connection c;
            const auto card = ReadStockCard(c, r);
            const auto settings = ReadClinicSettings(c);
            for (const DbFailure* f : {card ? nullptr : &card.failure(), settings ? nullptr : &settings.failure()})
                if (f) {
                    *error = FailureMessage(*f);
                    return std::nullopt;
                }
            if (!card->valid || card->isEmpty()) {
                // The screen prints no empty card; an item no list has is not found.
                const auto item = FetchValue(c, QStringLiteral("select pro_no from product where pro_no = :ppro_no"),
                                             {{"ppro_no", r.itemCode}});
                if (!item) {
                    *error = FailureMessage(item.failure());
                    return std::nullopt;
                }
                *error = item->has_value() ? NoDataText() : QStringLiteral("ไม่พบรหัสสินค้า %1").arg(r.itemCode);
                return std::nullopt;
            }
            return StockCardDocument(*card, StockCardBusinessOf(*settings), settings->stockCardShowsBalance);
        },
        {QStringLiteral("vat")}, OptionPeriodProblem);

    registerPrintableDocument(QStringLiteral("reorder"), QStringLiteral("[--by-name]"),
                              QStringLiteral("รายงานสินค้าถึงจุดสั่งซื้อ"),
                              [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
                                  bool byName = false;
                                  if (!readFlag(o, QStringLiteral("by-name"), &byName, error)) return std::nullopt;
                                  Connection c;
                                  const auto sums = ReadReorderSums(c);
                                  if (!sums) {
                                      *error = FailureMessage(sums.failure());
                                      return std::nullopt;
                                  }
                                  const auto lines = ReadReorderLines(c, *sums, byName);
                                  if (!lines) {
                                      *error = FailureMessage(lines.failure());
                                      return std::nullopt;
                                  }
                                  if (lines->isEmpty()) {
                                      *error = NoDataText();
                                      return std::nullopt;
                                  }
                                  return ReorderDocument(*lines);
                              },
                              {QStringLiteral("by-name")});

    const QString searchArguments = QStringLiteral("[--option 1-6] [--text TEXT] [--order name|code]");
    registerPrintableDocument(QStringLiteral("item-list"), searchArguments,
                              QStringLiteral("ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์ (the item search's list; option 6: every item)"),
                              [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
                                  const auto rows = readItemList(o, error);
                                  if (!rows) return std::nullopt;
                                  return ItemListDocument(*rows);
                              });
    registerExportableFile(QStringLiteral("product-list"), searchArguments,
                           QStringLiteral("the item search's list (Report_Product.csv in the data folder)"),
                           [](const PrintOptions& o, const QString& file, QString* error) -> QString {
                               const auto rows = readItemList(o, error);
                               if (!rows) return {};
                               const QString path = file.isEmpty() ? ItemListExportFile() : file;
                               return writeLines(path, ItemListExportLines(*rows), error) ? path : QString();
                           });

    registerPrintableDocument(
        QStringLiteral("drug-use-history"), QStringLiteral("[--item CODE] [--from DD/MM/YYYY --to DD/MM/YYYY]"),
        QStringLiteral("ประวัติการใช้ยา-เวชภัณฑ์ (every date unless --from and --to are given)"),
        [](const PrintOptions& o, QString* error) -> std::optional<PageDocument> {
            DrugHistoryRequest r;
            r.oneItem = o.contains(QStringLiteral("item"));
            r.itemCode = o.value(QStringLiteral("item")).trimmed();
            r.datesGiven = o.contains(QStringLiteral("from"));
            if (r.datesGiven) readPeriod(o, &r.fromDate, &r.toDate);
            Connection c;
            const auto rows = ReadDrugHistory(c, r);
            if (!rows) {
                *error = FailureMessage(rows.failure());
                return std::nullopt;
            }
            if (rows->isEmpty()) {
                *error = NoDataText();
                return std::nullopt;
            }
            return DrugHistoryDocument(*rows);
        },
        {}, [](const PrintOptions& o) {
            // The dates go together, as the screen's "ระบุวันที่" gives both.
            if (o.contains(QStringLiteral("from")) == o.contains(QStringLiteral("to"))) return QString();
            return QStringLiteral("ใส่ --from และ --to คู่กัน หรือไม่ใส่ทั้งสองเพื่อดูทุกวันที่");
        });

    for (MovementKind k : {MovementKind::DrugUse, MovementKind::Purchases, MovementKind::Sales}) registerMovement(k);
}
