/*
 * Builds the widgets a PeriodSetup describes and turns what the user chose into a pair of yyyymmdd
 * text keys for a range filter. The constructor makes one of three widget sets: two date edits; a
 * month list and a year list; or a framed "all"/"some" choice holding the two date edits. addTo
 * puts them into a row and period() reads them back into a Period. PeriodDateKeys then picks
 * between the whole history, the keys of a month (MonthKeys) and the keys of a date range
 * (DateRangeKeys), and gives nothing when no bounds apply.
 */
#include "platform/ui/periodpanel.h"

#include "data/thaidate.h"
#include "platform/ui/dateedit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

bool isRealDay(const QString& text)
{
    // Trimming first means a date with stray spaces still counts, and the trimmed text is what
    // DateKey receives below.
    const QString t = text.trimmed();
    // A day needs all three tests: exactly ten characters (dd/mm/yyyy), not the text an empty date
    // edit shows, and acceptance by IsEmptyOrRealDate.
    return t.size() == 10 && t != EmptyDateText().trimmed() && IsEmptyOrRealDate(t);
}

} // namespace

std::optional<std::pair<QString, QString>> DateRangeKeys(const QString& fromDate, const QString& toDate)
{
    if (!isRealDay(fromDate) || !isRealDay(toDate)) return std::nullopt;
    return std::make_pair(DateKey(fromDate.trimmed()), DateKey(toDate.trimmed()));
}

std::optional<std::pair<QString, QString>> MonthKeys(int month, int beYear)
{
    // The year is held to four digits so every key stays eight characters long and compares
    // correctly as text. For example, month 3 and year 1234 give "123403", so the range runs from
    // "12340300" to "12340399" and covers every day text of that month.
    if (month < 1 || month > 12 || beYear < 1000 || beYear > 9999) return std::nullopt;
    const QString monthKey = QStringLiteral("%1%2").arg(beYear).arg(month, 2, 10, QLatin1Char('0'));
    return std::make_pair(monthKey + QStringLiteral("00"), monthKey + QStringLiteral("99"));
}

std::optional<std::pair<QString, QString>> PeriodDateKeys(const Period& period)
{
    // The whole history comes first, so a period with whole set gives nothing even when it also
    // carries dates; a caller tells this apart from an unreadable period only through
    // period.whole.
    if (period.whole) return std::nullopt;
    if (period.monthYear) return MonthKeys(period.monthYear->first, period.monthYear->second);
    return DateRangeKeys(period.fromDate, period.toDate);
}

// Which pointers are set depends on the kind. MonthYear sets month_ and year_. Dates sets from_
// and to_. OptionalDates also sets frame_, all_ and some_. Every other member method tests these
// pointers to find the kind.
PeriodPanel::PeriodPanel(PeriodSetup setup, QWidget* parent) : QObject(parent), setup_(std::move(setup))
{
    using Kind = PeriodSetup::Kind;
    // The labels and fields are made under owner, which is the frame for OptionalDates and the
    // parent otherwise.
    QWidget* owner = parent;
    if (setup_.kind == Kind::OptionalDates) {
        frame_ = new QGroupBox(setup_.frameTitle, parent);
        frame_->setObjectName(QString::fromLatin1(setup_.frameName));
        all_ = new QRadioButton(setup_.allCaption, frame_);
        all_->setObjectName(QString::fromLatin1(setup_.allName));
        some_ = new QRadioButton(setup_.someCaption, frame_);
        some_->setObjectName(QString::fromLatin1(setup_.someName));
        // "all" starts checked, so a new OptionalDates panel reads as the whole history until the
        // user picks "some".
        all_->setChecked(true);
        owner = frame_;
    }
    fromLabel_ = new QLabel(setup_.fromLabel, owner);
    fromLabel_->setObjectName(QStringLiteral("lblFromDate"));
    toLabel_ = new QLabel(setup_.toLabel, owner);
    toLabel_->setObjectName(QStringLiteral("lblToDate"));
    if (setup_.kind == Kind::MonthYear) {
        // The month and year lists come from MakeMonthYearChoice, built under the same owner as
        // the labels.
        const MonthYearChoice choice = MakeMonthYearChoice(owner);
        month_ = choice.month;
        year_ = choice.year;
    } else {
        from_ = new DateTextEdit(owner, setup_.fromName);
        to_ = new DateTextEdit(owner, setup_.toName);
        // With Today, both dates open on today's text and neither is linked to the other.
        if (setup_.opening == PeriodSetup::Opening::Today) {
            from_->setDateText(TodayText());
            to_->setDateText(TodayText());
        } else {
            // Both Month and MonthFollowing open on the current month; only MonthFollowing also
            // links the to-date to the from-date through FollowMonthEnd.
            SetCurrentMonth(from_, to_);
            if (setup_.opening == PeriodSetup::Opening::MonthFollowing) FollowMonthEnd(from_, to_);
        }
    }
    // Only OptionalDates has a frame. Its own layout takes the choice, the labels and the dates,
    // so addTo adds just the frame.
    if (frame_) {
        auto* row = new QHBoxLayout(frame_);
        row->addWidget(all_);
        row->addWidget(some_);
        row->addWidget(fromLabel_);
        row->addWidget(from_);
        row->addWidget(toLabel_);
        row->addWidget(to_);
    }
}

void PeriodPanel::addTo(QBoxLayout* row) const
{
    if (frame_) {
        row->addWidget(frame_);
        return;
    }
    // Without a frame the row gets: label, first field, optional spacing, label, second field. The
    // fields are the date edits or the month and year lists.
    const bool dates = from_ != nullptr;
    row->addWidget(fromLabel_);
    row->addWidget(dates ? static_cast<QWidget*>(from_) : month_);
    if (setup_.spacing > 0) row->addSpacing(setup_.spacing);
    row->addWidget(toLabel_);
    row->addWidget(dates ? static_cast<QWidget*>(to_) : year_);
}

Period PeriodPanel::period() const
{
    Period p;
    // The month kind fills only monthYear; whole stays false and both date texts stay empty.
    if (month_) {
        p.monthYear = MonthYearChoice{month_, year_}.value();
        return p;
    }
    // all_ is null except for OptionalDates, so whole is false there. The date texts are read even
    // when "all" is checked.
    p.whole = all_ && all_->isChecked();
    p.fromDate = from_->dateText();
    p.toDate = to_->dateText();
    return p;
}

void PeriodPanel::setEnabled(bool enabled)
{
    // The frame stays as it is: only what it holds is locked.
    const QList<QWidget*> widgets{from_, to_, month_, year_, all_, some_};
    // The pointers of the widgets this kind did not build are null and are skipped.
    for (QWidget* w : widgets)
        if (w) w->setEnabled(enabled);
}

QList<QWidget*> PeriodPanel::fields() const
{
    // For the date kinds, the inner text fields of the date edits are given, not the edits
    // themselves.
    if (month_) return {month_, year_};
    return {from_->textField(), to_->textField()};
}

void PeriodPanel::onMonthYearChosen(QObject* context, const std::function<void()>& action) const
{
    // For the date kinds this does nothing, and the action is never connected.
    if (month_) MonthYearChoice{month_, year_}.onChosen(context, action);
}
