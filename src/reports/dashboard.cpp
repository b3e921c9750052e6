/*
 * Reads a clinic's figures for one day and turns them into six bar charts: income and visits for
 * the 30 days ending that day, income for the 12 months ending with its month, the top items over
 * those 30 days, bills due in its Monday-to-Sunday week, and stock at its reorder point.
 * DashboardPeriodsFor derives every period from the day. ReadDashboard runs the reads in a fixed
 * order and stops at the first failure. The chart builders feed both the screen and the one-page
 * A4 printout. DashboardScreen keeps the last figures, so a clicked bar opens the report behind
 * it.
 */
#include "reports/dashboard.h"

#include "app/sharedstate.h"
#include "billing/billingscreen.h"
#include "billing/billingstore.h"
#include "data/money.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/thaidate.h"
#include "platform/print/printcommand.h"
#include "platform/print/reportengine.h"
#include "platform/ui/chartview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/failures.h"
#include "platform/ui/screenopener.h"
#include "platform/ui/widgets.h"
#include "reports/movement.h"
#include "reports/visitreports.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Turns the UTF-8 literals (the Thai texts) into QString.
QString S(const char* text) { return QString::fromUtf8(text); }

const QString AmountPattern = QStringLiteral("#,##0");

// A text that reads as no date gives an invalid QDate, which the period lists below test with
// isValid and then return empty.
QDate dateOf(const QString& text) { return ReadDate(text).valueOr(QDate()); }

// The date key of a column between the period's keys.
QString inPeriod(const QString& column) { return DateKeySql(column) + QStringLiteral(" between :mBegin and :mEnd"); }

// Both ends go through DateKey, and inPeriod puts the column through DateKeySql, so "between"
// compares keys rather than "dd/mm/yyyy" texts.
QVariantMap keys(const QString& from, const QString& to)
{
    return {{QStringLiteral("mBegin"), DateKey(from)}, {QStringLiteral("mEnd"), DateKey(to)}};
}

// A SQL sum arrives as a double and is rounded through Money, so every figure carries Money's
// rounding.
double amount(const QVariant& v) { return Money::fromDouble(v.toDouble()).toDouble(); }

// "dd/mm" of a date text.
QString dayMonth(const QString& date) { return date.left(5); }

// ShortMonths is indexed by month - 1; ShortDays starts on Monday, matching weekFrom.
const char* const ShortMonths[] = {"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.", "พ.ค.", "มิ.ย.",
                                   "ก.ค.", "ส.ค.",  "ก.ย.", "ต.ค.",  "พ.ย.", "ธ.ค."};
const char* const ShortDays[] = {"จ.", "อ.", "พ.", "พฤ.", "ศ.", "ส.", "อา."};

QString periodText(const QString& from, const QString& to) { return from + QStringLiteral(" - ") + to; }

} // namespace

// --- Periods ----------------------------------------------------------------

std::optional<DashboardPeriods> DashboardPeriodsFor(const QString& day)
{
    // IsRealDate rejects the text first; the parse of the trimmed text is then checked again for
    // validity.
    if (!IsRealDate(day)) return std::nullopt;
    const QDate d = dateOf(day.trimmed());
    if (!d.isValid()) return std::nullopt;
    DashboardPeriods p;
    p.day = DateToText(d);
    // 29 days back makes 30 days counting the day itself; for example 31/03 gives 02/03.
    p.daysFrom = DateToText(d.addDays(-29));
    // The first of the month, 11 months back; for example 15 March gives 1 April of the year
    // before, so there are 12 whole months, the last of them partial.
    const QDate first = QDate(d.year(), d.month(), 1).addMonths(-11);
    p.monthsFrom = DateToText(first);
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday); a Wednesday steps back 2 days, a Sunday 6, so
    // the week always starts on a Monday.
    const QDate monday = d.addDays(1 - d.dayOfWeek());
    p.weekFrom = DateToText(monday);
    p.weekTo = DateToText(monday.addDays(6));
    return p;
}

QStringList DashboardPeriods::days() const
{
    QStringList out;
    const QDate from = dateOf(daysFrom);
    // Thirty date texts in order, the indexes ReadDayFigures and the charts use; empty when
    // daysFrom does not read.
    for (int i = 0; i < 30 && from.isValid(); ++i) out << DateToText(from.addDays(i));
    return out;
}

QList<std::pair<int, int>> DashboardPeriods::months() const
{
    QList<std::pair<int, int>> out;
    const QDate from = dateOf(monthsFrom);
    for (int i = 0; i < 12 && from.isValid(); ++i) {
        const QDate m = from.addMonths(i);
        // The year is read back from the date text, so it is the text's Buddhist-era year rather
        // than QDate's own year.
        out.append({m.month(), ReadDateParts(DateToText(m))->year});
    }
    return out;
}

QStringList DashboardPeriods::weekDays() const
{
    QStringList out;
    const QDate from = dateOf(weekFrom);
    for (int i = 0; i < 7 && from.isValid(); ++i) out << DateToText(from.addDays(i));
    return out;
}

QString ShortMonthText(int month, int beYear)
{
    if (month < 1 || month > 12) return {};
    // The year as its last two digits, zero-padded; for example month 3 and 2567 give "มี.ค. 67".
    // A month outside 1..12 gives an empty text.
    return S(ShortMonths[month - 1]) + QStringLiteral(" %1").arg(beYear % 100, 2, 10, QLatin1Char('0'));
}

// --- Figures ----------------------------------------------------------------

int DebtorStatusValue(DebtorStatus status) { return status == DebtorStatus::NotProcessed ? 0 : 2; }

// amounts is indexed [kind][status], with kind 0 for SERV_NO digit "1" and kind 1 for "2"; both
// kinds are added through Money.
double DebtorDay::amount(DebtorStatus status) const
{
    const int s = int(status);
    return (Money::fromDouble(amounts[0][s]) + Money::fromDouble(amounts[1][s])).toDouble();
}

// The kind holding the larger amount for the status; a tie gives "1". openBar opens the bills of
// this kind only.
QString DebtorDay::kindDigit(DebtorStatus status) const
{
    const int s = int(status);
    return amounts[1][s] > amounts[0][s] ? QStringLiteral("2") : QStringLiteral("1");
}

// Summed through Money so thirty rounded amounts add without drift.
double DashboardFigures::incomeOfDays() const
{
    Money sum;
    for (const DayFigures& d : days) sum += Money::fromDouble(d.income);
    return sum.toDouble();
}

int DashboardFigures::visitsOfDays() const
{
    int n = 0;
    for (const DayFigures& d : days) n += d.visits;
    return n;
}

DbResult<QList<DayFigures>> ReadDayFigures(const Connection& c, const DashboardPeriods& p)
{
    QVariantMap b = keys(p.daysFrom, p.day);
    // The visits the treatment reports count: states 0, 1 and 2.
    b.insert(QStringLiteral("mProcess1"), 0);
    b.insert(QStringLiteral("mProcess2"), 1);
    b.insert(QStringLiteral("mProcess3"), 2);
    // One row per SERV_DATE: the income sums TOTAL of every visit of the day, while the count
    // takes only PROCESS 0, 1 and 2.
    const auto table = FetchValueTable(
        c,
        QStringLiteral("select SERV_DATE, sum(TOTAL), sum(case when PROCESS in (:mProcess1, :mProcess2, :mProcess3)"
                       " then 1 else 0 end) from service where ") +
            inPeriod(QStringLiteral("SERV_DATE")) + QStringLiteral(" group by SERV_DATE"),
        b);
    if (!table) return table.failure();
    QList<DayFigures> out;
    // Every day starts at zero, so days without visits still show as empty bars.
    for (const QString& day : p.days()) out.append({day, 0, 0});
    for (const QVariantList& r : table->rows) {
        // Rows are matched by text equality with the day list; a SERV_DATE text that matches no
        // listed day is dropped.
        const int i = int(p.days().indexOf(r.value(0).toString()));
        if (i < 0) continue;
        out[i].income = amount(r.value(1));
        out[i].visits = r.value(2).toInt();
    }
    return out;
}

DbResult<QList<MonthFigures>> ReadMonthFigures(const Connection& c, const DashboardPeriods& p)
{
    // substr(SERV_DATE, 4, 7) takes "mm/yyyy" from "dd/mm/yyyy"; for example "15/03/2567" gives
    // "03/2567".
    const auto table = FetchValueTable(c,
                                       QStringLiteral("select substr(SERV_DATE, 4, 7), sum(TOTAL) from service where ") +
                                           inPeriod(QStringLiteral("SERV_DATE")) +
                                           QStringLiteral(" group by substr(SERV_DATE, 4, 7)"),
                                       keys(p.monthsFrom, p.day));
    if (!table) return table.failure();
    QList<MonthFigures> out;
    // All 12 months start at zero so months without visits still show.
    for (const auto& [month, year] : p.months()) out.append({month, year, 0});
    for (const QVariantList& r : table->rows) {
        const QString mmyyyy = r.value(0).toString(); // "mm/yyyy"
        for (MonthFigures& m : out)
            if (mmyyyy == QStringLiteral("%1/%2").arg(m.month, 2, 10, QLatin1Char('0')).arg(m.beYear)) m.income = amount(r.value(1));
    }
    return out;
}

DbResult<QList<ItemFigures>> ReadTopItems(const Connection& c, const DashboardPeriods& p, int count)
{
    QVariantMap b = keys(p.daysFrom, p.day);
    // The two tax modes of the drug-use report: lump sum and value added.
    b.insert(QStringLiteral("plump"), QStringLiteral("1"));
    b.insert(QStringLiteral("pvat"), QStringLiteral("2"));
    // A negative count becomes 0, giving no rows.
    b.insert(QStringLiteral("plimit"), qMax(0, count));
    // The fifth character of SERV_NO holds the tax mode; the fourth column sums only the
    // value-added part so openBar can pick a mode. Ties on amount order by SPR_NO.
    const auto table = FetchValueTable(
        c,
        QStringLiteral("select service1.SPR_NO, max(service1.DESCRIP), sum(service1.TOTAL) as AMOUNT,"
                       " sum(case when substr(service.SERV_NO, 5, 1) = :pvat then service1.TOTAL else 0 end)"
                       " from service join service1 on service1.SERV_NO = service.SERV_NO where ") +
            inPeriod(QStringLiteral("service.SERV_DATE")) +
            QStringLiteral(" and substr(service.SERV_NO, 5, 1) in (:plump, :pvat)"
                           " group by service1.SPR_NO order by AMOUNT desc, service1.SPR_NO limit :plimit"),
        b);
    if (!table) return table.failure();
    QList<ItemFigures> out;
    for (const QVariantList& r : table->rows)
        out.append({r.value(0).toString(), r.value(1).toString(), amount(r.value(2)), amount(r.value(3))});
    return out;
}

DbResult<QList<DebtorDay>> ReadDebtorWeek(const Connection& c, const DashboardPeriods& p)
{
    QVariantMap b = keys(p.weekFrom, p.weekTo);
    b.insert(QStringLiteral("pnote"), QStringLiteral("1"));
    b.insert(QStringLiteral("pinvoice"), QStringLiteral("2"));
    // FG_OK is compared as DebtorStatusValue stores it: 0 for not processed, 2 otherwise; a null
    // FG_OK counts as 0.
    b.insert(QStringLiteral("pnot"), DebtorStatusValue(DebtorStatus::NotProcessed));
    b.insert(QStringLiteral("pawaiting"), DebtorStatusValue(DebtorStatus::AwaitingCollection));
    const auto table = FetchValueTable(
        c,
        QStringLiteral("select DUE_DATE, substr(SERV_NO, 5, 1), coalesce(FG_OK, 0), sum(TOTAL) from service where ") +
            inPeriod(QStringLiteral("DUE_DATE")) +
            QStringLiteral(" and substr(SERV_NO, 5, 1) in (:pnote, :pinvoice) and coalesce(FG_OK, 0) in (:pnot, :pawaiting)"
                           " and ") +
            BillableVisitSql() + QStringLiteral(" group by DUE_DATE, substr(SERV_NO, 5, 1), coalesce(FG_OK, 0)"),
        b);
    if (!table) return table.failure();
    QList<DebtorDay> out;
    // The seven days of the week start empty, so a day with nothing due shows zero bars.
    for (const QString& day : p.weekDays()) out.append({day, {}});
    for (const QVariantList& r : table->rows) {
        const int i = int(p.weekDays().indexOf(r.value(0).toString()));
        if (i < 0) continue;
        // The filter lets only digits "1" and "2" and statuses 0 and 2 through, so each index is 0
        // or 1.
        const int kind = r.value(1).toString() == QLatin1String("2") ? 1 : 0;
        const int status = r.value(2).toInt() == DebtorStatusValue(DebtorStatus::AwaitingCollection) ? 1 : 0;
        out[i].amounts[kind][status] = amount(r.value(3));
    }
    return out;
}

DbResult<DashboardFigures> ReadDashboard(const Connection& c, const DashboardPeriods& p)
{
    // The reads run in order; the first failure is returned and the figures read before it are
    // discarded.
    DashboardFigures f;
    f.periods = p;
    const auto days = ReadDayFigures(c, p);
    if (!days) return days.failure();
    f.days = *days;
    const auto months = ReadMonthFigures(c, p);
    if (!months) return months.failure();
    f.months = *months;
    const auto items = ReadTopItems(c, p);
    if (!items) return items.failure();
    f.topItems = *items;
    const auto week = ReadDebtorWeek(c, p);
    if (!week) return week.failure();
    f.week = *week;
    const auto sums = ReadReorderSums(c);
    if (!sums) return sums.failure();
    const auto reorder = ReadReorderLines(c, *sums, false);
    if (!reorder) return reorder.failure();
    f.reorder = *reorder;
    return f;
}

// --- Charts -----------------------------------------------------------------

namespace {

// One series and one empty value list, so callers append to values[0] alongside each category.
BarChart oneSeries(const QString& title, const QString& series)
{
    BarChart chart;
    chart.title = title;
    chart.series = {{series, ChartColour(0)}};
    chart.values = {{}};
    return chart;
}

} // namespace

BarChart IncomeByDayChart(const DashboardFigures& f)
{
    BarChart chart = oneSeries(S("รายรับรายวัน ") + periodText(f.periods.daysFrom, f.periods.day), S("รายรับ"));
    for (const DayFigures& d : f.days) {
        chart.categories << dayMonth(d.date);
        chart.values[0] << d.income;
    }
    // Labels every fifth of the 30 day categories so they do not crowd.
    chart.labelEvery = 5;
    return chart;
}

BarChart IncomeByMonthChart(const DashboardFigures& f)
{
    BarChart chart = oneSeries(S("รายรับรายเดือน 12 เดือน"), S("รายรับ"));
    for (const MonthFigures& m : f.months) {
        chart.categories << ShortMonthText(m.month, m.beYear);
        chart.values[0] << m.income;
    }
    chart.labelEvery = 2;
    return chart;
}

BarChart VisitsByDayChart(const DashboardFigures& f)
{
    BarChart chart = oneSeries(S("จำนวนการตรวจรายวัน ") + periodText(f.periods.daysFrom, f.periods.day), S("การตรวจ"));
    // A different colour keeps the visit counts apart from the income bars beside them.
    chart.series[0].colour = ChartColour(2);
    for (const DayFigures& d : f.days) {
        chart.categories << dayMonth(d.date);
        chart.values[0] << d.visits;
    }
    chart.labelEvery = 5;
    return chart;
}

BarChart TopItemsChart(const DashboardFigures& f)
{
    BarChart chart = oneSeries(S("ค่าตรวจ - รักษา - ยา - เวชภัณฑ์ ยอดสูงสุด 10 อันดับ (30 วัน)"), S("ยอดเงิน"));
    chart.horizontal = true;
    for (const ItemFigures& i : f.topItems) {
        // A blank name falls back to the item's code so no bar goes unlabelled.
        chart.categories << (i.name.trimmed().isEmpty() ? i.code : i.name.trimmed());
        chart.values[0] << i.amount;
    }
    return chart;
}

BarChart DebtorsChart(const DashboardFigures& f)
{
    BarChart chart;
    chart.title = S("ลูกหนี้ครบชำระสัปดาห์นี้ ") + periodText(f.periods.weekFrom, f.periods.weekTo);
    chart.series = {{S("ยังไม่ดำเนินการ"), ChartColour(0)}, {S("รอเรียกเก็บ"), ChartColour(1)}};
    chart.values = {{}, {}};
    for (int i = 0; i < f.week.size(); ++i) {
        const DebtorDay& d = f.week.at(i);
        // i % 7 names the weekday because week starts on a Monday and holds seven days in order.
        chart.categories << S(ShortDays[i % 7]) + QLatin1Char(' ') + dayMonth(d.date);
        chart.values[0] << d.amount(DebtorStatus::NotProcessed);
        chart.values[1] << d.amount(DebtorStatus::AwaitingCollection);
    }
    return chart;
}

QList<ReorderLine> ReorderChartLines(const DashboardFigures& f)
{
    // A copy is sorted by shortfall, largest first; the stable sort keeps the given order among
    // equal shortfalls. mid keeps at most 10 lines, or all of them when there are fewer.
    QList<ReorderLine> lines = f.reorder;
    // The furthest below their point first; then by code, as the report lists them.
    std::stable_sort(lines.begin(), lines.end(), [](const ReorderLine& a, const ReorderLine& b) {
        return a.reorderPoint - a.onHand > b.reorderPoint - b.onHand;
    });
    return lines.mid(0, 10);
}

BarChart ReorderChart(const DashboardFigures& f)
{
    BarChart chart;
    // The title counts every reorder line, though only up to 10 are drawn.
    chart.title = S("ยา - เวชภัณฑ์ ถึงจุดสั่งซื้อ %1 รายการ").arg(f.reorder.size());
    chart.series = {{S("จำนวนที่มี"), ChartColour(2)}, {S("ขาดจากจุดสั่งซื้อ"), ChartColour(3)}};
    chart.values = {{}, {}};
    chart.horizontal = true;
    for (const ReorderLine& l : ReorderChartLines(f)) {
        chart.categories << (l.name.trimmed().isEmpty() ? l.code : l.name.trimmed());
        // On hand up to the point; a quantity below nothing shows all its shortfall.
        chart.values[0] << std::max(0.0, l.onHand);
        // For example, 20 on hand against a point of 50 gives bars of 20 and 30.
        chart.values[1] << Money::fromDouble(l.reorderPoint - l.onHand).toDouble();
    }
    return chart;
}

// --- The printout -----------------------------------------------------------

PageDocument DashboardDocument(const DashboardFigures& f, const QString& clinicName)
{
    ReportDefinition def;
    def.caption = S("ภาพรวมของคลินิก");
    def.paper = ReportPaper::a4();
    def.orientation = QPageLayout::Portrait;
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    // A4 is 210 mm wide; 10 mm margins leave 190. half is (190 - 6) / 2 = 92, leaving a 6 mm
    // gutter between paired charts.
    const double width = 210 - 20;
    const double half = (width - 6) / 2;

    ReportBand& h = def.pageHeader;
    h.height = 18;
    h.label(0, 0, S("ภาพรวมของคลินิก"), width).centre().bold().size(18).named(QStringLiteral("title"));
    h.label(0, 8, clinicName.trimmed(), width - 50).named(QStringLiteral("clinic"));
    // The day's label takes the last 50 mm, and the clinic's name gets width - 50, so the two
    // never overlap.
    h.label(0, 8, S("ณ วันที่ ") + f.periods.day, 50).rightAt(width).named(QStringLiteral("day"));
    h.hline(0, 15.5, width, 0.3);

    ReportBand& t = def.title;
    // 297 mm less 20 of margins, the 18 mm header and the 6 mm footer leaves 253 mm, so one 250 mm
    // title band holds the whole page.
    t.height = 250;
    Money due;
    // The week's total due adds both statuses and both kinds of every day.
    for (const DebtorDay& d : f.week)
        due += Money::fromDouble(d.amount(DebtorStatus::NotProcessed)) + Money::fromDouble(d.amount(DebtorStatus::AwaitingCollection));
    const QStringList summary = {
        S("รายรับ 30 วัน %1 บาท").arg(FormatNumber(f.incomeOfDays(), QStringLiteral("##,###,##0.00"))),
        S("การตรวจ 30 วัน %1 ครั้ง").arg(f.visitsOfDays()),
        S("ลูกหนี้สัปดาห์นี้ %1 บาท").arg(FormatNumber(due.toDouble(), QStringLiteral("##,###,##0.00"))),
        S("ถึงจุดสั่งซื้อ %1 รายการ").arg(f.reorder.size()),
    };
    // Four summary labels, each a quarter of the width: 47.5 mm wide at x = 0, 47.5, 95 and 142.5.
    for (int i = 0; i < summary.size(); ++i)
        t.label(i * width / 4, 0, summary.at(i), width / 4).font(QStringLiteral("CordiaUPC"), 13).bold().named(QStringLiteral("summary"));
    // Rows at y 9–61, 66–118, 123–185 and 190–248, with 5 mm gaps; the last ends inside the 250 mm
    // band.
    AddBarChart(t, QRectF(0, 9, width, 52), IncomeByDayChart(f), QStringLiteral("incomeDays"));
    AddBarChart(t, QRectF(0, 66, half, 52), IncomeByMonthChart(f), QStringLiteral("incomeMonths"));
    AddBarChart(t, QRectF(half + 6, 66, half, 52), VisitsByDayChart(f), QStringLiteral("visitDays"));
    AddBarChart(t, QRectF(0, 123, width, 62), TopItemsChart(f), QStringLiteral("topItems"));
    AddBarChart(t, QRectF(0, 190, half, 58), DebtorsChart(f), QStringLiteral("debtors"));
    AddBarChart(t, QRectF(half + 6, 190, half, 58), ReorderChart(f), QStringLiteral("reorder"));

    ReportBand& foot = def.pageFooter;
    foot.height = 6;
    foot.hline(0, 0, width);
    foot.label(0, 0.5, S("พิมพ์วันที่")).font(QStringLiteral("CordiaUPC"), 11);
    foot.special(18, 0.5, 24, SpecialField::PrintDate).font(QStringLiteral("CordiaUPC"), 11).named(QStringLiteral("printed"));
    return layoutReport(def);
}

void RegisterDashboardPrintables()
{
    registerPrintableDocument(
        QStringLiteral("dashboard"), QStringLiteral("[--date D]"),
        S("ภาพรวมของคลินิก: 30 วันและ 12 เดือนที่จบที่วันที่ (วันนี้) หน้าเดียว A4"),
        [](const PrintOptions& o) -> Attempt<PageDocument> {
            // --date defaults to today; a text that is no date is refused before any read.
            const auto periods = DashboardPeriodsFor(o.value(QStringLiteral("date"), TodayText()));
            if (!periods) return Refused(QStringLiteral("--date must be a date DD/MM/YYYY of the Buddhist era"));
            // Each run opens its own connection and reads the figures afresh.
            Connection c;
            const DbResult<DashboardFigures> figures = ReadDashboard(c, *periods);
            if (!figures) return Refused(figures.failure());
            return DashboardDocument(*figures, shared().Business.name);
        });
}

// --- The screen -------------------------------------------------------------

DashboardScreen::DashboardScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TDashboard"));
    setWindowTitle(S(" ภาพรวมของคลินิก"));

    date_ = new DateTextEdit(this, "edDay");
    auto* show = makeButton(this, "btnShow", S("แ&สดง"));
    auto* close = makeButton(this, "btnClose", S("เ&ลิก"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    connect(show, &QPushButton::clicked, this, [this] { showDay(date_->dateText()); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    chainEnter({static_cast<QWidget*>(date_->textField())}, show);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("ณ วันที่"), this));
    top->addWidget(date_);
    top->addWidget(show);
    top->addSpacing(16);
    top->addWidget(summary_, 1);
    top->addWidget(close);

    auto* grid = new QGridLayout;
    // The names follow the Figure order, because chartView and showFigures index charts_ by
    // int(Figure) and each click passes Figure(i).
    const char* names[] = {"chtIncomeDays", "chtIncomeMonths", "chtVisitDays", "chtTopItems", "chtDebtors", "chtReorder"};
    for (int i = 0; i < 6; ++i) {
        auto* view = new BarChartView(this);
        view->setObjectName(QString::fromLatin1(names[i]));
        view->setMinimumSize(360, 240);
        connect(view, &BarChartView::barClicked, this,
                [this, i](int category, int series) { openBar(Figure(i), category, series); });
        // Two rows of three: i / 3 picks the row and i % 3 the column.
        grid->addWidget(view, i / 3, i % 3);
        charts_ << view;
    }
    for (int column = 0; column < 3; ++column) grid->setColumnStretch(column, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid, 1);
    resize(sizeHint());
    // The constructor reads the database for today, so the screen opens already filled.
    showDay(TodayText());
}

QSize DashboardScreen::sizeHint() const { return QSize(1330, 640).expandedTo(minimumSizeHint()); }

// value() gives null for a figure outside the list instead of failing.
BarChartView* DashboardScreen::chartView(Figure figure) const { return charts_.value(int(figure)); }

// A day that is no date returns false without a message, and the shown figures stay.
bool DashboardScreen::showDay(const QString& day)
{
    const auto periods = DashboardPeriodsFor(day);
    if (!periods) return false;
    // The field shows the day as DashboardPeriodsFor rewrites it, before the read.
    date_->setDateText(periods->day);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DbResult<DashboardFigures> read = ReadDashboard(db_, *periods);
    // The cursor is restored before any failure message, so the message does not appear under a
    // wait cursor.
    QApplication::restoreOverrideCursor();
    if (!read) {
        TellFailure(read.failure());
        return false;
    }
    // Kept for openBar, which maps a clicked category back to its day, month, item or week day.
    figures_ = *read;
    showFigures();
    return true;
}

void DashboardScreen::showFigures()
{
    const DashboardFigures& f = figures_;
    summary_->setText(S("รายรับ 30 วัน %1 บาท   การตรวจ %2 ครั้ง   ถึงจุดสั่งซื้อ %3 รายการ")
                          .arg(FormatNumber(f.incomeOfDays(), QStringLiteral("##,###,##0.00")))
                          .arg(f.visitsOfDays())
                          .arg(f.reorder.size()));
    charts_.at(int(Figure::IncomeByDay))->setChart(IncomeByDayChart(f));
    charts_.at(int(Figure::IncomeByMonth))->setChart(IncomeByMonthChart(f));
    charts_.at(int(Figure::VisitsByDay))->setChart(VisitsByDayChart(f));
    charts_.at(int(Figure::TopItems))->setChart(TopItemsChart(f));
    charts_.at(int(Figure::Debtors))->setChart(DebtorsChart(f));
    charts_.at(int(Figure::Reorder))->setChart(ReorderChart(f));
}

QWidget* DashboardScreen::openBar(Figure figure, int category, int series)
{
    const DashboardFigures& f = figures_;
    // Opens a menu entry's screen and runs it for the period only when it is a PeriodReportScreen;
    // any other widget is returned as it opened.
    auto runPeriod = [](const char* entry, const PeriodRequest& request) -> QWidget* {
        QWidget* w = OpenScreenOf(QString::fromLatin1(entry));
        if (auto* report = qobject_cast<PeriodReportScreen*>(w)) report->runFor(request);
        return w;
    };
    switch (figure) {
    case Figure::IncomeByDay:
    case Figure::VisitsByDay: {
        // A category outside the figures opens nothing and returns null.
        if (category < 0 || category >= f.days.size()) return nullptr;
        const QString day = f.days.at(category).date;
        // A one-day period on the clicked day.
        return runPeriod(figure == Figure::IncomeByDay ? "actIncome" : "actTreatSummary", {day, day, {}});
    }
    case Figure::IncomeByMonth: {
        if (category < 0 || category >= f.months.size()) return nullptr;
        const MonthFigures& m = f.months.at(category);
        // The whole clicked month, from its first day to its last.
        return runPeriod("actIncome", {MonthStartText(m.month, m.beYear), MonthEndText(m.month, m.beYear), {}});
    }
    case Figure::TopItems: {
        if (category < 0 || category >= f.topItems.size()) return nullptr;
        const ItemFigures& i = f.topItems.at(category);
        // The tax mode in which the item took the more.
        const bool valueAdded = i.valueAdded * 2 > i.amount;
        return runPeriod("actDrugUse", {f.periods.daysFrom, f.periods.day, MovementTaxFilter(valueAdded)});
    }
    case Figure::Debtors: {
        // Series 0 and 1 are the chart's two series and are taken as DebtorStatus values directly.
        if (category < 0 || category >= f.week.size() || series < 0 || series > 1) return nullptr;
        const DebtorDay& d = f.week.at(category);
        const auto status = DebtorStatus(series);
        QWidget* w = OpenScreenOf(QStringLiteral("actDebtors"));
        if (auto* debtors = qobject_cast<BillingScreen*>(w))
            debtors->showBills(d.date, d.date, d.kindDigit(status), DebtorStatusValue(status));
        return w;
    }
    case Figure::Reorder: {
        QWidget* w = OpenScreenOf(QStringLiteral("actReorder"));
        // The category and series are ignored; the whole reorder report opens.
        if (auto* reorder = qobject_cast<ReorderScreen*>(w)) reorder->report();
        return w;
    }
    }
    // Reached only when a Figure matches none of the cases.
    return nullptr;
}
