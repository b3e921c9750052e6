#pragma once
// The period of the period screens: a from-date and a to-date, a month and
// a year, or a date range that may be left out ("all" dates: the whole
// history). A PeriodSetup says which, with its labels, object names and the
// dates it opens with; a PeriodPanel builds its widgets into the screen's
// row and reads the chosen Period, which gives the date keys (yyyymmdd) of
// a range filter. The period-report pattern, the stock card, the drug-use
// history, the tax ledgers and the bills screens all take their period
// from here.

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class DateTextEdit;
class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class QWidget;

struct PeriodSetup {
    enum class Kind {
        Dates,         // from-date and to-date
        MonthYear,     // a month and a Buddhist-era year (lists that take typing)
        OptionalDates, // "all" dates, or a from-date and a to-date
    };
    // The dates a range opens with: the current month, the to-date following
    // the month of a from-date chosen (MonthFollowing) or not (Month); or
    // today in both, each date moved on its own.
    enum class Opening { MonthFollowing, Month, Today };

    Kind kind = Kind::Dates;
    // Dates: the labels before the two dates; MonthYear: before the month
    // and before the year.
    QString fromLabel = QStringLiteral("ตั้งแต่วันที่");
    QString toLabel = QStringLiteral("ถึงวันที่");
    const char* fromName = "edFromDate";
    const char* toName = "edToDate";
    Opening opening = Opening::MonthFollowing;
    int spacing = 0; // pixels between the first field and the second label
    // OptionalDates: the frame holding the choice and the dates; "all" is
    // chosen first.
    QString frameTitle;
    QString allCaption;
    QString someCaption;
    const char* frameName = "grpDates";
    const char* allName = "rbAllDates";
    const char* someName = "rbSomeDates";

    static PeriodSetup monthYear(const QString& monthLabel)
    {
        PeriodSetup s;
        s.kind = Kind::MonthYear;
        s.fromLabel = monthLabel;
        s.toLabel = QStringLiteral("พ.ศ.");
        return s;
    }
};

// A period as chosen.
struct Period {
    bool whole = false;        // every date (OptionalDates with "all")
    QString fromDate, toDate;  // dd/mm/yyyy (the date kinds)
    std::optional<std::pair<int, int>> monthYear; // month 1-12, Buddhist-era year (MonthYear); nothing when it does not read
};

// The keys yyyymmdd of a range of two date texts; nothing when either names no day.
std::optional<std::pair<QString, QString>> DateRangeKeys(const QString& fromDate, const QString& toDate);
// The keys of every day text of a month (yyyymm00 to yyyymm99: the day
// characters are not checked); nothing for a month or year out of range.
std::optional<std::pair<QString, QString>> MonthKeys(int month, int beYear);
// The keys of a period: of its dates or its month. Nothing for the whole
// history and for a period that names no days (which lists nothing).
std::optional<std::pair<QString, QString>> PeriodDateKeys(const Period& period);

class PeriodPanel : public QObject {
    Q_OBJECT
public:
    PeriodPanel(PeriodSetup setup, QWidget* parent);

    const PeriodSetup& setup() const { return setup_; }
    // Adds the period's widgets to the row, in the order they show.
    void addTo(QBoxLayout* row) const;
    Period period() const;
    std::optional<std::pair<QString, QString>> keys() const { return PeriodDateKeys(period()); }
    void setEnabled(bool enabled);
    // The fields in their Enter order (the dates' text fields; the month and year).
    QList<QWidget*> fields() const;
    // Runs the action when a month or year is chosen from a list or typed and left.
    void onMonthYearChosen(QObject* context, const std::function<void()>& action) const;

    DateTextEdit* from() const { return from_; }
    DateTextEdit* to() const { return to_; }
    QComboBox* month() const { return month_; }
    QComboBox* year() const { return year_; }
    QRadioButton* allChoice() const { return all_; }
    QRadioButton* someChoice() const { return some_; }

private:
    PeriodSetup setup_;
    QGroupBox* frame_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* some_ = nullptr;
    QLabel* fromLabel_ = nullptr;
    QLabel* toLabel_ = nullptr;
    DateTextEdit* from_ = nullptr;
    DateTextEdit* to_ = nullptr;
    QComboBox* month_ = nullptr;
    QComboBox* year_ = nullptr;
};
