#include "platform/ui/widgets.h"

#include "platform/ui/commandkeys.h"
#include "platform/ui/messageservice.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QPointer>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionButton>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>

#include <memory>

namespace {

class XPasswordStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter) return 'x';
        if (hint == SH_LineEdit_PasswordMaskDelay) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// The application's style with the focused push button framed in blue on a
// light blue face, so that the button Enter presses is plain to see. A
// style, not a style sheet: an application-wide sheet makes every widget
// of every window slower to show.
class FocusedButtonStyle : public QProxyStyle {
public:
    explicit FocusedButtonStyle(const QString& key) : QProxyStyle(key) { setObjectName(QStringLiteral("focusedButtonStyle")); }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || !button || !(option->state & State_HasFocus)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton face(*button);
        face.palette.setColor(QPalette::Button, QColor(0xe3, 0xee, 0xfc));
        face.palette.setColor(QPalette::ButtonText, Qt::black);
        QProxyStyle::drawControl(element, &face, painter, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(QColor(0x15, 0x65, 0xc0), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(1, 1, -1, -1), 3, 3);
        painter->restore();
    }

    // A field the user cannot type in has the window's grey face, not the
    // white of a field that takes typing.
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        const auto* field = qobject_cast<const QLineEdit*>(widget);
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        if (element != PE_PanelLineEdit || !frame || !field || !field->isReadOnly()) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        QStyleOptionFrame grey(*frame);
        grey.palette.setBrush(QPalette::Base, frame->palette.brush(QPalette::Window));
        QProxyStyle::drawPrimitive(element, &grey, painter, widget);
    }
};

// Moves the focus on Enter / Return from any field kind to the next field
// of a chain that can take it: a disabled field (a choice locked while
// browsing) is passed over.
class EnterMovesFocus : public QObject {
public:
    EnterMovesFocus(QObject* parent, QList<QPointer<QWidget>> following)
        : QObject(parent), following_(std::move(following)) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
                if (auto* combo = qobject_cast<QComboBox*>(watched); combo && combo->view()->isVisible()) return false;
                for (QWidget* next : following_) {
                    if (next && next->isEnabled()) {
                        next->setFocus(Qt::TabFocusReason);
                        break;
                    }
                }
                return true;
            }
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> following_;
};

class EnterRuns : public QObject {
public:
    EnterRuns(QWidget* w, std::function<void()> action) : QObject(w), action_(std::move(action)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        action_();
        return true;
    }

private:
    std::function<void()> action_;
};

bool isEnterKey(const QKeyEvent* k)
{
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

// Enter or Return on the focused push button. The key goes to the button
// as it always did (its own event filters first, then the button, which
// clicks when it is auto-default or the default); only when nobody there
// took it, and it would go on to the windows around the button (where a
// dialog would press its default button instead), the button is clicked
// here and the key stops.
class EnterClicksButton : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (!isEnterKey(k)) return false;

        if (e == sent_) {
            if (watched == button_) return false; // the button and its own filters first
            // Nobody there took it: it is on its way to the windows around the button.
            QPointer<QPushButton> b = button_;
            sent_ = nullptr;
            button_ = nullptr;
            k->accept();
            if (b && b->isEnabled() && !k->isAutoRepeat()) b->click();
            return true;
        }

        auto* b = qobject_cast<QPushButton*>(watched);
        if (!b || !b->isEnabled() || b->window()->focusWidget() != b) return false;
        // The key once more to the button, followed on its way up; the
        // first delivery stops here. A click that opens a window of its own
        // may see further keys meanwhile: they are followed the same way.
        const std::unique_ptr<QEvent> again(e->clone());
        QEvent* const outerSent = sent_;
        const QPointer<QPushButton> outerButton = button_;
        sent_ = again.get();
        button_ = b;
        QCoreApplication::sendEvent(b, again.get());
        sent_ = outerSent;
        button_ = outerButton;
        k->accept();
        return true;
    }

private:
    QEvent* sent_ = nullptr;
    QPointer<QPushButton> button_;
};

const char* const buttonKeysName = "velinkaButtonKeys";

// The file list in Thai: its column titles, the kind of each entry and the
// date it was changed, in the Buddhist era (dd/mm/yyyy hh:mm).
class ThaiFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            switch (section) {
            case 0: return QStringLiteral("ชื่อ");
            case 1: return QStringLiteral("ขนาด");
            case 2: return QStringLiteral("ชนิด");
            case 3: return QStringLiteral("วันที่แก้ไข");
            default: break;
            }
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole && (index.column() == 2 || index.column() == 3)) {
            const QModelIndex source = mapToSource(index);
            if (index.column() == 2) {
                if (files->isDir(source)) return QStringLiteral("โฟลเดอร์");
                const QString suffix = files->fileInfo(source).suffix();
                return suffix.isEmpty() ? QStringLiteral("แฟ้ม") : QStringLiteral("แฟ้ม ") + suffix.toUpper();
            }
            const QDateTime changed = files->lastModified(source);
            if (!changed.isValid()) return QString();
            const QDate d = changed.date();
            return QStringLiteral("%1/%2/%3 %4")
                .arg(d.day(), 2, 10, QLatin1Char('0'))
                .arg(d.month(), 2, 10, QLatin1Char('0'))
                .arg(d.year() + 543)
                .arg(changed.time().toString(QStringLiteral("HH:mm")));
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

bool FramesFocusedButtons(const QApplication* app)
{
    return app->style() && app->style()->objectName() == QLatin1String("focusedButtonStyle");
}

void setUpButtonKeys(QApplication* app)
{
    if (app->findChild<QObject*>(QLatin1String(buttonKeysName), Qt::FindDirectChildrenOnly)) return;
    auto* filter = new EnterClicksButton(app);
    filter->setObjectName(QLatin1String(buttonKeysName));
    app->installEventFilter(filter);
    if (!FramesFocusedButtons(app)) app->setStyle(new FocusedButtonStyle(app->style()->name()));
}

QFileDialog* makeFileDialog(QWidget* parent, const QString& title, bool acceptSave)
{
    auto* d = new QFileDialog(parent, title);
    d->setOption(QFileDialog::DontUseNativeDialog);
    d->setAcceptMode(acceptSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(acceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    d->setLabelText(QFileDialog::LookIn, QStringLiteral("ที่โฟลเดอร์"));
    d->setLabelText(QFileDialog::FileName, QStringLiteral("ชื่อแฟ้ม"));
    d->setLabelText(QFileDialog::FileType, QStringLiteral("ชนิดแฟ้ม"));
    d->setLabelText(QFileDialog::Accept, acceptSave ? QStringLiteral("บันทึก") : QStringLiteral("เปิด"));
    d->setLabelText(QFileDialog::Reject, QStringLiteral("ยกเลิก"));
    d->setProxyModel(new ThaiFileColumns(d));
    if (auto* details = d->findChild<QTreeView*>(QStringLiteral("treeView")))
        details->setColumnWidth(3, details->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 24);
    const std::pair<const char*, const char*> tips[] = {
        {"backButton", "ย้อนกลับ"},        {"forwardButton", "ไปข้างหน้า"},
        {"toParentButton", "โฟลเดอร์ที่อยู่ถัดขึ้นไป"}, {"newFolderButton", "สร้างโฟลเดอร์ใหม่"},
        {"listModeButton", "แสดงเป็นรายชื่อ"},  {"detailModeButton", "แสดงรายละเอียด"}};
    for (const auto& [name, tip] : tips)
        if (auto* b = d->findChild<QToolButton*>(QLatin1String(name))) {
            b->setToolTip(QString::fromUtf8(tip));
            b->setAccessibleName(QString::fromUtf8(tip));
        }
    return d;
}

void onEnter(QWidget* w, std::function<void()> action) { new EnterRuns(w, std::move(action)); }

QLineEdit* makeLineEdit(QWidget* parent, const char* objectName, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(objectName));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

namespace {
const char* const typingLimit = "velinkaTypingLimit";
const char* const wholeLength = "velinkaWholeLength";
} // namespace

void setTextWhole(QLineEdit* e, const QString& text)
{
    if (!e->property(typingLimit).isValid()) e->setProperty(typingLimit, e->maxLength());
    const int limit = e->property(typingLimit).toInt();
    e->setMaxLength(qMax(limit, int(text.size())));
    e->setText(text);
    // A field only shown is read from its start.
    if (e->isReadOnly()) e->setCursorPosition(0);
}

void limitTyping(QPlainTextEdit* e, int limit)
{
    if (limit <= 0) return;
    const bool connected = e->property(typingLimit).isValid();
    e->setProperty(typingLimit, limit);
    if (connected) return; // a new limit for a text area limited before
    // Where the last change put its characters, so that what does not fit
    // is taken from what was just put in, not from the end of the text.
    auto last = std::make_shared<std::pair<int, int>>(0, 0); // position, characters added
    QObject::connect(e->document(), &QTextDocument::contentsChange, e,
                     [last](int position, int, int added) { *last = {position, added}; });
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, last] {
        const int allowed = qMax(e->property(typingLimit).toInt(), e->property(wholeLength).toInt());
        const int over = int(e->toPlainText().size()) - allowed;
        if (over <= 0) return;
        const auto [position, added] = *last;
        {
            const QSignalBlocker quiet(e);
            QTextCursor cut(e->document());
            if (added >= over) {
                cut.setPosition(position + added - over);
                cut.setPosition(position + added, QTextCursor::KeepAnchor);
            } else {
                cut.setPosition(allowed);
                cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            }
            cut.removeSelectedText();
        }
        // A paste or a drop that does not fit is told; a key pressed past
        // the limit only does nothing, as in a field.
        if (added > 1)
            messages().information(QStringLiteral("ข้อความยาวเกิน %1 ตัวอักษร ส่วนที่เกินไม่ได้เก็บไว้ กรุณาตรวจสอบข้อความ...")
                                       .arg(allowed));
    });
}

void setTextWhole(QPlainTextEdit* e, const QString& text)
{
    e->setProperty(wholeLength, int(text.size()));
    e->setPlainText(text);
}

QPushButton* makeButton(QWidget* parent, const char* objectName, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    return b;
}

void setMaskedWithX(QLineEdit* edit)
{
    auto* style = new XPasswordStyle;
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

void chainEnter(const QList<QWidget*>& fields, QWidget* last)
{
    for (int i = 0; i < fields.size(); ++i) {
        QList<QPointer<QWidget>> following;
        for (int j = i + 1; j < fields.size(); ++j) following << fields.at(j);
        if (last) following << last;
        fields.at(i)->installEventFilter(new EnterMovesFocus(fields.at(i), following));
    }
}

void closeWindow(QWidget* screen)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget())) {
        sub->close();
        return;
    }
    screen->close();
}

void openBeside(QWidget* screen, QWidget* window)
{
    window->setAttribute(Qt::WA_DeleteOnClose);
    GiveCommandKeys(window);
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    if (sub && sub->mdiArea()) {
        QMdiSubWindow* child = sub->mdiArea()->addSubWindow(window);
        child->setAttribute(Qt::WA_DeleteOnClose);
        child->show();
        return;
    }
    window->setParent(screen->window(), Qt::Window);
    window->show();
}

QTableView* makeListView(QWidget* parent, const char* objectName, QAbstractItemModel* model)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QString::fromLatin1(objectName));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

QTableWidget* makeLinesGrid(QWidget* parent, const char* objectName, const QStringList& titles)
{
    auto* t = new QTableWidget(0, int(titles.size()), parent);
    t->setObjectName(QString::fromLatin1(objectName));
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    return t;
}

int currentRowOf(const QTableView* list) { return list->currentIndex().isValid() ? list->currentIndex().row() : -1; }

void QuietChildren(QWidget* screen)
{
    for (QObject* child : screen->findChildren<QObject*>()) child->blockSignals(true);
}

void goToRow(QTableView* list, int row)
{
    if (row < 0 || row >= list->model()->rowCount()) return;
    list->setCurrentIndex(list->model()->index(row, 0));
    list->scrollTo(list->currentIndex());
}

FittingScrollArea::FittingScrollArea(QWidget* parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && widget() && widget()->isAncestorOf(now)) ensureWidgetVisible(now);
    });
}

// The page asks for more room (a note under a field got its text): so does the area.
bool FittingScrollArea::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, e);
}

// The focus moves while the page goes: no scrolling then.
FittingScrollArea::~FittingScrollArea() { disconnect(qApp, nullptr, this, nullptr); }

QSize FittingScrollArea::sizeHint() const
{
    if (!widget()) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
}

QLineEdit* readOnly(QLineEdit* field)
{
    field->setReadOnly(true);
    return field;
}
