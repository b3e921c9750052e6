/*
 * Builds date fields that hold a dd/mm/yyyy Buddhist-era text in held_. Text is accepted from
 * typing, when editing finishes, or from a popup calendar. Only setDateText changes held_, so
 * every path goes through its checks, while dateChosen is emitted only for the user's own choices.
 * Helpers pair a from-field and a to-field by month end, and build month and year combo boxes.
 */
#include "platform/ui/dateedit.h"

#include "data/thaidate.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// Gregorian to Buddhist-era years. For example, 2024 + 543 = 2567.
constexpr int BuddhistEraOffset = 543;

// The calendar's own year button shows the Gregorian year; it is set to the
// Buddhist-era year each time the month shown changes.
void showBuddhistYear(QCalendarWidget* calendar, int year)
{
    // If the calendar has no child by that name, the year label is left as it is.
    if (auto* button = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
        button->setText(QString::number(year + BuddhistEraOffset));
}

} // namespace

DateTextEdit::DateTextEdit(QWidget* parent, const char* objectName) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    text_ = new QLineEdit(this);
    text_->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Text"));
    // Every position must be a digit; a blank position shows as a space.
    text_->setInputMask(QStringLiteral("99/99/9999; "));
    // Wide enough for the masked text with room to spare, measured in the field's own font.
    text_->setMinimumWidth(text_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    button_ = new QToolButton(this);
    button_->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Calendar"));
    button_->setText(QStringLiteral("▾"));
    // The button takes no focus, so Tab moves between text fields and focus stays in the date
    // text.
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setToolTip(QStringLiteral("ปฏิทิน"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text_);
    layout->addWidget(button_);
    setFocusProxy(text_);

    held_ = TodayText();
    text_->setText(held_);
    connect(text_, &QLineEdit::editingFinished, this, &DateTextEdit::takeTyped);
    connect(button_, &QToolButton::clicked, this, &DateTextEdit::openCalendar);
}

QString DateTextEdit::dateKey() const { return DateKey(held_); }

bool DateTextEdit::setDateText(const QString& text)
{
    const QString t = text.trimmed();
    // A trimmed text must be exactly ten characters and a real day. The blank mask text passes
    // IsEmptyOrRealDate but is refused here, so held_ never becomes empty.
    if (t.size() != 10 || !IsEmptyOrRealDate(t) || t == EmptyDateText().trimmed()) return false;
    held_ = t;
    text_->setText(held_);
    return true;
}

void DateTextEdit::takeTyped()
{
    const QString before = held_;
    // A typed text that is refused is replaced by the day held before.
    if (!setDateText(text_->text())) text_->setText(held_);
    // Retyping the same day, or typing something refused, emits nothing.
    if (held_ != before) Q_EMIT dateChosen();
}

void DateTextEdit::pick(const QString& text)
{
    // Unlike typing, choosing in the calendar emits even when the day is the one already held.
    if (setDateText(text)) Q_EMIT dateChosen();
}

void DateTextEdit::openCalendar()
{
    auto* menu = new QMenu(this);
    // The popup menu and the calendar inside it are deleted when the menu closes, so each opening
    // builds a fresh calendar.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto* calendar = new QCalendarWidget(menu);
    calendar->setObjectName(QStringLiteral("calendar"));
    calendar->setLocale(QLocale(QLocale::Thai, QLocale::Thailand));
    calendar->setGridVisible(true);
    const QDate shown = TextToDate(held_);
    // If held_ does not parse to a date, the calendar opens on its default selection.
    if (shown.isValid()) calendar->setSelectedDate(shown);
    showBuddhistYear(calendar, calendar->yearShown());
    connect(calendar, &QCalendarWidget::currentPageChanged, calendar,
            [calendar](int year, int) { showBuddhistYear(calendar, year); });
    connect(calendar, &QCalendarWidget::clicked, menu, [this, menu](QDate day) {
        menu->close();
        pick(DateToText(day));
        text_->setFocus();
    });
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(calendar);
    menu->addAction(action);
    // The popup opens just below the field's bottom-left corner.
    menu->popup(mapToGlobal(QPoint(0, height())));
    calendar->setFocus();
}

void FollowMonthEnd(DateTextEdit* from, DateTextEdit* to)
{
    // The connection has `to` as its context, so it ends when `to` is destroyed. setDateText emits
    // nothing, so `to` does not pass the change on.
    QObject::connect(from, &DateTextEdit::dateChosen, to, [from, to] {
        const Result<DateParts, DateSlip> p = ReadDateParts(from->dateText());
        // A from-text that ReadDateParts cannot split is reported as an error, and `to` is left
        // unchanged.
        if (!p) return messages().error(DateSlipText(p.slip(), p.detail()));
        to->setDateText(MonthEndText(p->month, p->year));
    });
}

void SetCurrentMonth(DateTextEdit* from, DateTextEdit* to)
{
    // TodayText is read into day, month and year so that both fields get this month's first and
    // last days; neither field emits dateChosen.
    const DateParts today = *ReadDateParts(TodayText());
    from->setDateText(MonthStartText(today.month, today.year));
    to->setDateText(MonthEndText(today.month, today.year));
}

QStringList YearsFrom2539(int currentBeYear)
{
    constexpr int FirstYear = 2539;
    QStringList years;
    // qMax keeps at least "2539" in the list. For example, 2541 gives "2539", "2540", "2541".
    for (int y = FirstYear; y <= qMax(FirstYear, currentBeYear); ++y) years.append(QString::number(y));
    return years;
}

MonthYearChoice MakeMonthYearChoice(QWidget* parent)
{
    const QDate today = QDate::currentDate();
    MonthYearChoice c;
    c.month = new QComboBox(parent);
    c.month->setObjectName(QStringLiteral("cmbMonth"));
    c.month->setEditable(true);
    // Months are zero-padded to two digits, "01" to "12", so index m - 1 holds month m.
    for (int m = 1; m <= 12; ++m) c.month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    c.month->setCurrentIndex(today.month() - 1);
    c.year = new QComboBox(parent);
    c.year->setObjectName(QStringLiteral("cmbYear"));
    c.year->setEditable(true);
    const int beYear = today.year() + BuddhistEraOffset;
    c.year->addItems(YearsFrom2539(beYear));
    c.year->setCurrentText(QString::number(beYear));
    // The line edits exist only because the boxes were made editable. They limit typing to two
    // month digits and four year digits.
    c.month->lineEdit()->setMaxLength(2);
    c.year->lineEdit()->setMaxLength(4);
    return c;
}

std::optional<std::pair<int, int>> MonthYearChoice::value() const
{
    // Reads the current texts, whether chosen from the list or typed, through ReadMonthYear.
    return ReadMonthYear(month->currentText(), year->currentText());
}

void MonthYearChoice::onChosen(QObject* context, const std::function<void()>& action) const
{
    for (QComboBox* box : {month, year}) {
        // activated covers a pick from the list, and editingFinished covers typing followed by
        // leaving the field; context ends both connections.
        QObject::connect(box, &QComboBox::activated, context, [action] { action(); });
        QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, context, [action] { action(); });
    }
}
