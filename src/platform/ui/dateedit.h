#pragma once
// A date field of the screens: the date text dd/mm/yyyy of the Buddhist era,
// typed over a mask or picked from a calendar, always holding a real day
// (a typed text that names no day is put back to the day held before).
// Period screens pair two of them: the to-date follows the from-date's
// month when the from-date is picked or changed.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QCalendarWidget;
class QComboBox;
class QLineEdit;
class QToolButton;

class DateTextEdit : public QWidget {
    Q_OBJECT
public:
    // objectName names the widget; its text field is objectName + "Text",
    // its calendar button objectName + "Calendar".
    DateTextEdit(QWidget* parent, const char* objectName);

    // Always a real day, "dd/mm/yyyy".
    QString dateText() const { return held_; }
    // The sort key yyyymmdd of the day held.
    QString dateKey() const;
    // A text that names no day changes nothing and gives false.
    bool setDateText(const QString& text);

    QLineEdit* textField() const { return text_; }
    QToolButton* calendarButton() const { return button_; }

    // Opens the calendar on the day held (tests pick through pick()).
    void openCalendar();
    // As choosing a day in the calendar: holds it and says dateChosen.
    void pick(const QString& text);

Q_SIGNALS:
    // The user changed the day: typed a new real day and left the field,
    // or chose one in the calendar.
    void dateChosen();

private:
    void takeTyped();

    QLineEdit* text_ = nullptr;
    QToolButton* button_ = nullptr;
    QString held_;
};

// From now on, each day the user chooses in `from` sets `to` to the last
// day of that day's month.
void FollowMonthEnd(DateTextEdit* from, DateTextEdit* to);

// Sets the two fields to the first and last day of the current month.
void SetCurrentMonth(DateTextEdit* from, DateTextEdit* to);

// A month and a year chosen from lists that also take typing: "01" to "12"
// and "2539" to the current Buddhist-era year, set on the current month.
struct MonthYearChoice {
    QComboBox* month = nullptr;
    QComboBox* year = nullptr;
    // The month (1 to 12) and the four-digit year typed or chosen, or nothing.
    std::optional<std::pair<int, int>> value() const;
    // Runs the action when a month or year is chosen from a list or typed and left.
    void onChosen(QObject* context, const std::function<void()>& action) const;
};
MonthYearChoice MakeMonthYearChoice(QWidget* parent);

// The years of the year lists: "2539" up to the given Buddhist-era year.
QStringList YearsFrom2539(int currentBeYear);
