#pragma once
// The dashboard: the clinic at a glance on one day D. Income by day over
// the 30 days ending on D and by month over the 12 months ending with D's
// month, visits per day over the 30 days, the ten items and treatments of
// the largest amounts over the 30 days, the debtors due in D's week
// (Monday to Sunday) and the items below their reorder point.
//
// Each figure is a plain function over a Connection: one grouped statement
// over the date keys of its period (DateKeySql, so that the date indexes
// answer it), giving plain values. They count what the period reports count
// for the same period: a day's income is the income summary's total of that
// day, its visits the treatments summary's rows, an item's amount the sum
// of its lines in the drug-use report (both tax modes), a day's debtors the
// debtors screen's grand total of that day, kind and status, the reorder
// items those of the reorder-point report.
//
// The screen shows each figure as a chart (Qt Charts); a click on a bar
// opens the report it summarises with that bar's period set and run. The
// printout puts every chart on one A4 page ("velinka print dashboard").

#include "data/connection.h"
#include "platform/print/barchart.h"
#include "platform/print/pagemodel.h"
#include "reports/reorder.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>

class BarChartView;
class DateTextEdit;
class QLabel;

// The periods of a day D.
struct DashboardPeriods {
    QString day;        // D
    QString daysFrom;   // D less 29 days: the 30 days end on D
    QString monthsFrom; // the first day of the month eleven months before D's
    QString weekFrom;   // the Monday of D's week
    QString weekTo;     // its Sunday
    // The 30 days, the first first.
    QStringList days() const;
    // The 12 months as (month, Buddhist-era year), the first first.
    QList<std::pair<int, int>> months() const;
    // The 7 days of the week.
    QStringList weekDays() const;
};
// Nothing for a text that names no day.
std::optional<DashboardPeriods> DashboardPeriodsFor(const QString& day);

struct DayFigures {
    QString date;
    double income = 0; // the sum of the visits' TOTAL, to four decimals
    int visits = 0;    // the visits of state 0, 1 or 2
};

struct MonthFigures {
    int month = 0;
    int beYear = 0;
    double income = 0;
};

struct ItemFigures {
    QString code; // service1.SPR_NO
    QString name; // its DESCRIP
    double amount = 0;      // the sum of its lines' TOTAL
    double valueAdded = 0;  // of that, the lines of tax-invoice visits (kind "2")
};

// The bills' money statuses the dashboard follows: not received yet.
enum class DebtorStatus { NotProcessed = 0, AwaitingCollection = 1 };
int DebtorStatusValue(DebtorStatus status); // FG_OK: 0 and 2

struct DebtorDay {
    QString date;
    // [kind: delivery note "1", tax invoice "2"][DebtorStatus], each the
    // sum of the visits' TOTAL to four decimals.
    std::array<std::array<double, 2>, 2> amounts{};
    double amount(DebtorStatus status) const;
    // The kind digit holding the more of a status ("1" when even).
    QString kindDigit(DebtorStatus status) const;
};

struct DashboardFigures {
    DashboardPeriods periods;
    QList<DayFigures> days;      // the 30 days, each present
    QList<MonthFigures> months;  // the 12 months, each present
    QList<ItemFigures> topItems; // at most 10, the largest amount first
    QList<DebtorDay> week;       // the 7 days, each present
    QList<ReorderLine> reorder;  // every item below its reorder point, as the report lists them
    // Lots expiring soon come here once stock is kept in lots: there are no
    // lots yet, so there is no figure and no chart for them.

    double incomeOfDays() const;
    int visitsOfDays() const;
};

// The figures, one statement each.
DbResult<QList<DayFigures>> ReadDayFigures(const Connection& c, const DashboardPeriods& p);
DbResult<QList<MonthFigures>> ReadMonthFigures(const Connection& c, const DashboardPeriods& p);
DbResult<QList<ItemFigures>> ReadTopItems(const Connection& c, const DashboardPeriods& p, int count = 10);
DbResult<QList<DebtorDay>> ReadDebtorWeek(const Connection& c, const DashboardPeriods& p);
// All of them; the reorder items through the reorder-point report's own reads.
DbResult<DashboardFigures> ReadDashboard(const Connection& c, const DashboardPeriods& p);

// The charts of the figures, as the screen and the printout show them.
BarChart IncomeByDayChart(const DashboardFigures& f);
BarChart IncomeByMonthChart(const DashboardFigures& f);
BarChart VisitsByDayChart(const DashboardFigures& f);
BarChart TopItemsChart(const DashboardFigures& f);
BarChart DebtorsChart(const DashboardFigures& f);
// The ten items furthest below their reorder point: on hand and the shortfall.
BarChart ReorderChart(const DashboardFigures& f);
// The reorder items the chart shows, in its order.
QList<ReorderLine> ReorderChartLines(const DashboardFigures& f);

// "ม.ค. 67": a month's short name and the year's last two digits.
QString ShortMonthText(int month, int beYear);

// The printout: one A4 page, portrait.
PageDocument DashboardDocument(const DashboardFigures& f, const QString& clinicName);

// "velinka print dashboard [--date D]".
void RegisterDashboardPrintables();

class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    // The figures the screen opens on: those of today.
    explicit DashboardScreen(QWidget* parent = nullptr);

    // Reads and shows the figures of a day; false when the read failed
    // (told to the user) or the text names no day.
    bool showDay(const QString& day);
    const DashboardFigures& figures() const { return figures_; }

    // The charts, as the screen shows them.
    enum class Figure { IncomeByDay, IncomeByMonth, VisitsByDay, TopItems, Debtors, Reorder };
    BarChartView* chartView(Figure figure) const;
    // What a click on a bar does: opens the report the bar summarises,
    // with the bar's period set and run; the window opened, or nullptr.
    QWidget* openBar(Figure figure, int category, int series = 0);

    // As wide and tall as a 1366 x 768 frame gives a child window.
    QSize sizeHint() const override;

private:
    void showFigures();

    Connection db_;
    DashboardFigures figures_;
    DateTextEdit* date_ = nullptr;
    QLabel* summary_ = nullptr;
    QList<BarChartView*> charts_;
};
