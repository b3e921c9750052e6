/*
 * Builds a document screen's line panel and two helpers it uses. The panel is a group box with a
 * vertical top layout. Its main row holds the optional item picker (stretch 3) and, at stretch 2,
 * a grid of label, edit and note triples followed by the save and cancel buttons. Each edit is
 * kept by its object name for field() to return, and the buttons re-emit their clicks as the
 * panel's own signals. OneLineLabel elides its whole text to its current width on every resize.
 * ReadLineFigures checks typed line figures and moves the focus to the first field at fault.
 */
#include "platform/ui/linepanel.h"

#include "data/numbers.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Selects a proposed value when the focus arrives, so typing replaces it.
class SelectOnFocus : public QObject {
public:
    // Parented to the edit, so the filter is deleted along with it.
    explicit SelectOnFocus(QLineEdit* e) : QObject(e) { e->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Returning false below lets the edit still get its own focus-in event. The selection is
        // deferred to the event loop, so it runs after the edit has handled that event and cannot
        // be replaced by it.
        if (e->type() == QEvent::FocusIn) {
            auto* edit = static_cast<QLineEdit*>(watched);
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        }
        return false;
    }
};

} // namespace

LinePanel::LinePanel(const LinePanelConfig& config, QWidget* picker, QWidget* parent) : QGroupBox(config.title, parent)
{
    setObjectName(QString::fromLatin1(config.objectName));
    top_ = new QVBoxLayout(this);
    auto* layout = new QHBoxLayout;
    top_->addLayout(layout, 1);
    if (picker) layout->addWidget(picker, 3);
    auto* right = new QVBoxLayout;
    form_ = new QGridLayout;
    right->addLayout(form_);
    layout->addLayout(right, 2);

    QList<QWidget*> inputs;
    // Kept at least 1 so the row and column arithmetic below never divides by zero.
    const int columns = qMax(1, config.columns);
    for (int i = 0; i < config.fields.size(); ++i) {
        const LinePanelField& f = config.fields.at(i);
        QLineEdit* e = makeLineEdit(this, f.objectName, f.maxLength);
        // Display fields take focus only by click, so Tab skips them. They are also left out of
        // the Enter chain.
        if (!f.input) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::ClickFocus);
        } else {
            inputs << e;
        }
        if (f.proposed) new SelectOnFocus(e);
        fields_.insert(QString::fromLatin1(f.objectName), e);
        // Each field takes three grid columns: label, edit, note. With columns = 2, field i = 3
        // lands on row 1, with its label in grid column 3, its edit in 4 and its note in 5.
        const int row = i / columns;
        const int col = (i % columns) * 3;
        form_->addWidget(new QLabel(f.label, this), row, col);
        form_->addWidget(e, row, col + 1);
        if (!f.note.isEmpty()) form_->addWidget(new QLabel(f.note, this), row, col + 2);
    }
    auto* buttons = new QHBoxLayout;
    save_ = makeButton(this, config.saveName, config.saveCaption);
    cancel_ = makeButton(this, config.cancelName, config.cancelCaption);
    save_->setAutoDefault(true); // Enter on the focused button saves
    cancel_->setAutoDefault(true);
    buttons->addWidget(save_);
    buttons->addWidget(cancel_);
    right->addLayout(buttons);
    right->addStretch();
    // Only input fields are chained, in config order, with save after the last of them.
    chainEnter(inputs, save_);
    connect(save_, &QPushButton::clicked, this, &LinePanel::saveClicked);
    connect(cancel_, &QPushButton::clicked, this, &LinePanel::cancelClicked);
    // The panel starts hidden; open() shows it.
    hide();
}

// A name not among the fields gives nullptr.
QLineEdit* LinePanel::field(const char* objectName) const { return fields_.value(QString::fromLatin1(objectName)); }

void LinePanel::addBelow(QWidget* w)
{
    w->setParent(this);
    // Goes in the next free grid row and spans every grid column the fields use.
    form_->addWidget(w, form_->rowCount(), 0, 1, form_->columnCount());
}

void LinePanel::addAbove(QWidget* w)
{
    w->setParent(this);
    // Index 0 puts it before the picker and fields row in the top layout.
    top_->insertWidget(0, w);
}

OneLineLabel::OneLineLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(false);
    // Ignored width keeps a long text from widening the window, and fixed height keeps it to one
    // line.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void OneLineLabel::setWholeText(const QString& text)
{
    whole_ = text;
    setToolTip(text);
    elide();
}

QSize OneLineLabel::minimumSizeHint() const { return {0, fontMetrics().height() + 2 * margin() + 2}; }

QSize OneLineLabel::sizeHint() const { return {fontMetrics().horizontalAdvance(whole_), minimumSizeHint().height()}; }

void OneLineLabel::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    elide();
}

void OneLineLabel::elide()
{
    // Width is clamped to 0 because contentsRect can be negative before the first layout.
    const QString shown = fontMetrics().elidedText(whole_, Qt::ElideRight, qMax(0, contentsRect().width()));
    // setText is skipped when the elided text has not changed, so a resize of the same fit causes
    // no update.
    if (shown != text()) setText(shown);
}

void LinePanel::clearFields()
{
    for (QLineEdit* e : std::as_const(fields_)) setTextWhole(e, QString());
}

void LinePanel::open()
{
    clearFields();
    show();
}

std::optional<QList<double>> ReadLineFigures(QLineEdit* quantity, QLineEdit* price, QLineEdit* discountPercent,
                                             std::initializer_list<QLineEdit*> others)
{
    // The order here fixes the indices in values. values[2] is the discount only when
    // discountPercent is given; otherwise it is the first of the others, and 0.0 is passed as the
    // discount instead.
    QList<QLineEdit*> fields{quantity, price};
    if (discountPercent) fields << discountPercent;
    fields += QList<QLineEdit*>(others);
    QList<double> values;
    for (QLineEdit* e : std::as_const(fields)) {
        if (!IsNumberText(e->text())) { // tells "ตัวเลข...ไม่ถูกต้อง "
            // A read-only field is not given the focus, since the user cannot correct it.
            if (!e->isReadOnly()) e->setFocus(Qt::OtherFocusReason);
            return std::nullopt;
        }
        values << *ReadNumber(e->text());
    }
    const LineSlip slip = CheckLineNumbers(values.at(0), values.at(1), discountPercent ? values.at(2) : 0.0);
    if (slip != LineSlip::None) {
        messages().information(LineSlipText(slip));
        // NoQuantity points at quantity and DiscountOutOfRange at the discount; every other slip
        // points at price.
        QLineEdit* at = slip == LineSlip::NoQuantity ? quantity : slip == LineSlip::DiscountOutOfRange ? discountPercent : price;
        at->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return values;
}
