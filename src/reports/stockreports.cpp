/*
 * Registers the stock screens for the menu and the stock reports as command-line printable
 * documents and exportable files. Each registered lambda reads its options and refuses bad ones
 * with a message. It then opens a Connection and runs the report's read, refusing on a database
 * failure or on no rows, and finally builds the page document or the export lines. The drug-use,
 * purchases and sales reports are registered in a loop, each as a printable that goes through the
 * period-report command and as an export. The item list's printout, file and sheet share
 * readItemList, and the stock card repeats the screen's rule of printing no empty card.
 */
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

// FlagOption gives an empty optional when the value cannot be read as a flag, which is refused
// here with the option's name.
Attempt<bool> readFlag(const PrintOptions& o, const QString& name)
{
    const auto flag = FlagOption(o, name);
    if (!flag) return Refused(QStringLiteral("--%1 must be 1 or 0 (yes or no)").arg(name));
    return *flag;
}

// --- The item search ---

Attempt<ItemSearch> readItemSearch(const PrintOptions& o)
{
    ItemSearch s;
    bool ok = false;
    // Without --option the search uses 6. Anything that is not a number from 1 to 6 is refused
    // before a connection is opened.
    s.option = o.value(QStringLiteral("option"), QStringLiteral("6")).toInt(&ok);
    if (!ok || s.option < 1 || s.option > 6) return Refused(QStringLiteral("--option must be 1 to 6"));
    s.text = o.value(QStringLiteral("text"));
    // Only "name" and "code" are accepted; byCode is true only for "code".
    const QString order = o.value(QStringLiteral("order"), QStringLiteral("name"));
    if (order != QLatin1String("name") && order != QLatin1String("code"))
        return Refused(QStringLiteral("--order must be name or code"));
    s.byCode = order == QLatin1String("code");
    return s;
}

// The list needs the search sums first, so both reads share one connection. An empty list is
// refused with NoDataText, so no blank page or file is produced.
Attempt<QList<ItemListRow>> readItemList(const PrintOptions& o)
{
    const Attempt<ItemSearch> search = readItemSearch(o);
    if (!search) return search.refusal();
    Connection c;
    const auto sums = ReadItemSearchSums(c);
    if (!sums) return Refused(sums.failure());
    const auto rows = ReadItemList(c, *search, *sums);
    if (!rows) return Refused(rows.failure());
    if (rows->isEmpty()) return Refused(NoDataText());
    return *rows;
}

// --- The movement reports ---

const QStringList Layouts{QStringLiteral("1"), QStringLiteral("summary1"), QStringLiteral("2"), QStringLiteral("summary2")};

// Sales breaks out to the return after the switch, so every path returns a name.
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

// Used only by the export paths; the printable path goes through BuildPeriodDocument instead.
Attempt<PeriodRows> runMovement(MovementKind kind, const PrintOptions& o)
{
    PeriodRequest request;
    readPeriod(o, &request.fromDate, &request.toDate);
    const Attempt<bool> vat = readFlag(o, QStringLiteral("vat"));
    if (!vat) return vat.refusal();
    request.filter = MovementTaxFilter(*vat);
    Connection c;
    const auto rows = RunPeriodReport(c, MovementReport(kind), request);
    if (!rows) return Refused(rows.failure());
    if (rows->isEmpty()) return Refused(NoDataText());
    return *rows;
}

// Wraps a write failure so the message names the file that could not be written.
AttemptStatus writeLines(const QString& file, const QStringList& lines)
{
    const AttemptStatus written = WriteCp874Lines(file, lines);
    if (!written) return Refused(QStringLiteral("cannot write %1: %2").arg(file, RefusalMessage(written.refusal())));
    return written;
}

void registerMovement(MovementKind kind)
{
    const QString name = movementName(kind);
    registerPrintableDocument(
        name, QStringLiteral("[--from DD/MM/YYYY] [--to DD/MM/YYYY] [--vat] [--layout 1|2|summary1|summary2] [--export FILE]"),
        MovementCaption(kind) + QStringLiteral(": รายงาน 1, 2 หรือรายงานสรุป 1, 2 ของภาษีเหมาจ่าย หรือภาษีมูลค่าเพิ่ม (--vat); --export เขียนแฟ้ม CSV (หรือ .xlsx)"),
        [kind](const PrintOptions& o) -> Attempt<PageDocument> {
            // Without --layout the first report is used. An unknown layout is refused before the
            // vat flag is read.
            const QString layout = o.value(QStringLiteral("layout"), QStringLiteral("1"));
            if (!Layouts.contains(layout)) return Refused(QStringLiteral("--layout must be 1, 2, summary1 or summary2"));
            const Attempt<bool> vat = readFlag(o, QStringLiteral("vat"));
            if (!vat) return vat.refusal();
            // The period-report pattern's own command, with the layout as its
            // report number and the tax mode as its filter.
            PrintOptions options = o;
            options.remove(QStringLiteral("layout"));
            options.remove(QStringLiteral("vat"));
            // The layout's position gives the report number: "1" is 1, "summary1" is 2, "2" is 3,
            // "summary2" is 4.
            options.insert(QStringLiteral("report"), QString::number(Layouts.indexOf(layout) + 1));
            // The vat flag becomes the "tax" option's text, which BuildPeriodDocument is told to
            // read as the filter.
            options.insert(QStringLiteral("tax"), MovementTaxFilter(*vat).text);
            return BuildPeriodDocument(
                MovementReport(kind), options, QStringLiteral("tax"),
                [kind](const Connection&, const PeriodRows& rows, const PeriodPrintContext&, const QString& file) {
                    return writeLines(file, MovementExportLines(kind, rows));
                },
                {});
        },
        {QStringLiteral("vat")}, OptionPeriodProblem);
    registerExportableFile(name, QStringLiteral("[--from DD/MM/YYYY] [--to DD/MM/YYYY] [--vat]"),
                           QStringLiteral("%1 (%2 in the data folder)").arg(MovementCaption(kind), MovementExportName(kind)),
                           [kind](const PrintOptions& o, const QString& file) -> Attempt<QString> {
                               const Attempt<PeriodRows> rows = runMovement(kind, o);
                               if (!rows) return rows.refusal();
                               // Without a file name the export goes to the report's default file.
                               const QString path = file.isEmpty() ? MovementExportFile(kind) : file;
                               if (const AttemptStatus written = writeLines(path, MovementExportLines(kind, *rows)); !written)
                                   return written.refusal();
                               return path;
                           },
                           {QStringLiteral("vat")}, OptionPeriodProblem,
                           [kind](const PrintOptions& o) -> Attempt<SheetTable> {
                               const Attempt<PeriodRows> rows = runMovement(kind, o);
                               if (!rows) return rows.refusal();
                               return MovementSheet(kind, *rows);
                           });
}

} // namespace

// Each entry pairs an action name with a factory that creates a new screen on every call.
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
        [](const PrintOptions& o) -> Attempt<PageDocument> {
            StockCardRequest r;
            // A missing --item leaves an empty code, which ReadStockCard answers with an invalid
            // card.
            r.itemCode = o.value(QStringLiteral("item")).trimmed();
            readPeriod(o, &r.fromDate, &r.toDate);
            const Attempt<bool> vat = readFlag(o, QStringLiteral("vat"));
            if (!vat) return vat.refusal();
            r.valueAdded = *vat;
            Connection c;
            const auto card = ReadStockCard(c, r);
            const auto settings = ReadClinicSettings(c);
            // Both reads run before either result is checked; the card's failure is reported ahead
            // of the settings'.
            for (const DbFailure* f : {card ? nullptr : &card.failure(), settings ? nullptr : &settings.failure()})
                if (f) return Refused(*f);
            // An invalid or empty card is not printed. The product lookup then separates a known
            // item with no movements (NoDataText) from a code the registry does not have.
            if (!card->valid || card->isEmpty()) {
                // The screen prints no empty card; an item no list has is not found.
                const auto item = FetchValue(c, QStringLiteral("select pro_no from product where pro_no = :ppro_no"),
                                             {{"ppro_no", r.itemCode}});
                if (!item) return Refused(item.failure());
                return Refused(item->has_value() ? NoDataText() : QStringLiteral("ไม่พบรหัสสินค้า %1").arg(r.itemCode));
            }
            // currentLine is left at its default of 0, so the heading's tax month comes from the
            // first line, or from the start date when there are none.
            return StockCardDocument(*card, StockCardBusinessOf(*settings), settings->stockCardShowsBalance);
        },
        {QStringLiteral("vat")}, OptionPeriodProblem);

    registerPrintableDocument(QStringLiteral("reorder"), QStringLiteral("[--by-name]"),
                              QStringLiteral("รายงานสินค้าถึงจุดสั่งซื้อ"),
                              [](const PrintOptions& o) -> Attempt<PageDocument> {
                                  const Attempt<bool> byName = readFlag(o, QStringLiteral("by-name"));
                                  if (!byName) return byName.refusal();
                                  Connection c;
                                  const auto sums = ReadReorderSums(c);
                                  if (!sums) return Refused(sums.failure());
                                  const auto lines = ReadReorderLines(c, *sums, *byName);
                                  if (!lines) return Refused(lines.failure());
                                  if (lines->isEmpty()) return Refused(NoDataText());
                                  return ReorderDocument(*lines);
                              },
                              {QStringLiteral("by-name")});

    // The printout and the file of the item list share the same arguments, read by readItemSearch.
    const QString searchArguments = QStringLiteral("[--option 1-6] [--text TEXT] [--order name|code]");
    registerPrintableDocument(QStringLiteral("item-list"), searchArguments,
                              QStringLiteral("ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์ (the item search's list; option 6: every item)"),
                              [](const PrintOptions& o) -> Attempt<PageDocument> {
                                  const Attempt<QList<ItemListRow>> rows = readItemList(o);
                                  if (!rows) return rows.refusal();
                                  return ItemListDocument(*rows);
                              });
    registerExportableFile(QStringLiteral("product-list"), searchArguments,
                           QStringLiteral("the item search's list (Report_Product.csv in the data folder)"),
                           [](const PrintOptions& o, const QString& file) -> Attempt<QString> {
                               const Attempt<QList<ItemListRow>> rows = readItemList(o);
                               if (!rows) return rows.refusal();
                               const QString path = file.isEmpty() ? ItemListExportFile() : file;
                               if (const AttemptStatus written = writeLines(path, ItemListExportLines(*rows)); !written)
                                   return written.refusal();
                               return path;
                           },
                           {}, {}, [](const PrintOptions& o) -> Attempt<SheetTable> {
                               const Attempt<QList<ItemListRow>> rows = readItemList(o);
                               if (!rows) return rows.refusal();
                               return ItemListSheet(*rows);
                           });

    registerPrintableDocument(
        QStringLiteral("drug-use-history"), QStringLiteral("[--item CODE] [--from DD/MM/YYYY --to DD/MM/YYYY]"),
        QStringLiteral("ประวัติการใช้ยา-เวชภัณฑ์ (every date unless --from and --to are given)"),
        [](const PrintOptions& o) -> Attempt<PageDocument> {
            DrugHistoryRequest r;
            // oneItem follows whether --item is present at all, even when its value is empty.
            r.oneItem = o.contains(QStringLiteral("item"));
            r.itemCode = o.value(QStringLiteral("item")).trimmed();
            // Only --from is checked here; the check below refuses a --from without a --to, and
            // the reverse.
            r.datesGiven = o.contains(QStringLiteral("from"));
            if (r.datesGiven) readPeriod(o, &r.fromDate, &r.toDate);
            Connection c;
            const auto rows = ReadDrugHistory(c, r);
            if (!rows) return Refused(rows.failure());
            if (rows->isEmpty()) return Refused(NoDataText());
            return DrugHistoryDocument(*rows);
        },
        {}, [](const PrintOptions& o) {
            // The dates go together, as the screen's "ระบุวันที่" gives both.
            if (o.contains(QStringLiteral("from")) == o.contains(QStringLiteral("to"))) return QString();
            // Reached when exactly one of --from and --to is given.
            return QStringLiteral("ใส่ --from และ --to คู่กัน หรือไม่ใส่ทั้งสองเพื่อดูทุกวันที่");
        });

    // Each of the three movement kinds gets both its printable and its export.
    for (MovementKind k : {MovementKind::DrugUse, MovementKind::Purchases, MovementKind::Sales}) registerMovement(k);
}
