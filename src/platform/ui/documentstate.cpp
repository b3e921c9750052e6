/*
 * Decides which commands of a document screen are enabled and visible from a DocumentSituation:
 * the header state, the line state, whether something holds the entry, and several flags.
 * DocumentController keeps that situation and a list of bound widgets. After every setter, line
 * change or holder change it reapplies the states to all bound widgets and emits changed. Holders
 * are objects that keep the entry from being saved or dropped; one that is destroyed is let go
 * automatically.
 */
#include "platform/ui/documentstate.h"

#include <QWidget>

// Each state as a text word. A value outside the enum gives an empty string.
QString StateWord(HeaderState s)
{
    switch (s) {
    case HeaderState::Browse: return QStringLiteral("normal");
    case HeaderState::Adding: return QStringLiteral("add");
    case HeaderState::Editing: return QStringLiteral("edit");
    case HeaderState::Deleting: return QStringLiteral("Delete");
    }
    return {};
}

QString StateWord(LineState s)
{
    switch (s) {
    case LineState::Browse: return QStringLiteral("normal");
    case LineState::Adding: return QStringLiteral("add");
    case LineState::Changing: return QStringLiteral("edit");
    }
    return {};
}

// Returns {enabled, visible}. For example, header Editing, line Browse and not held enables Save
// and Cancel and disables Navigate, Add, Edit, Delete and the line commands.
CommandState CommandStateOf(DocCommand command, const DocumentSituation& s)
{
    const bool headerBrowse = s.header == HeaderState::Browse;
    const bool headerEditing = s.header == HeaderState::Adding || s.header == HeaderState::Editing;
    const bool lineBrowse = s.line == LineState::Browse;
    // Nothing works on the document: the user may move to another one.
    const bool free = headerBrowse && lineBrowse && !s.held;
    switch (command) {
    case DocCommand::Navigate:
    case DocCommand::Search:
    case DocCommand::Add:
    case DocCommand::Close: return {free, true};
    // Without the right to change, Edit stays visible but disabled unless editHiddenWithoutRight
    // hides it; Delete is always hidden then.
    case DocCommand::Edit: return {free && s.hasDocument && s.mayChange, s.mayChange || !s.editHiddenWithoutRight};
    case DocCommand::Delete: return {free && s.hasDocument && s.mayChange, s.mayChange};
    // A window that works for the entry (a patient being added) holds it:
    // the entry is neither saved nor dropped before it is back.
    case DocCommand::Save:
    case DocCommand::Cancel:
    case DocCommand::HeaderTools: return {headerEditing && lineBrowse && !s.held, true};
    case DocCommand::DocumentTool:
    case DocCommand::LineAdd: return {free && s.hasDocument, true};
    case DocCommand::LineChange: return {free && s.hasDocument && s.lineSelected, true};
    // A line can be saved only while the header is browsing, a line is open and an item has been
    // chosen for it.
    case DocCommand::LineSave: return {headerBrowse && !lineBrowse && s.lineItemChosen, true};
    case DocCommand::LineCancel: return {headerBrowse && !lineBrowse, true};
    // The lines grid can be used even while the entry is held, as long as both header and line are
    // browsing.
    case DocCommand::LinesGrid: return {headerBrowse && lineBrowse && s.hasDocument, true};
    }
    return {};
}

DocumentController::DocumentController(QObject* parent) : QObject(parent) {}

// A widget bound twice is set by each binding in the order bound, so the later binding decides its
// final state.
void DocumentController::bind(DocCommand command, QWidget* w) { bindings_.append({command, w}); }

void DocumentController::bind(DocCommand command, std::initializer_list<QWidget*> widgets)
{
    for (QWidget* w : widgets) bind(command, w);
}

bool DocumentController::isBrowsing() const
{
    // Matches the `free` condition of CommandStateOf; it does not look at hasDocument.
    return s_.header == HeaderState::Browse && s_.line == LineState::Browse && !s_.held;
}

void DocumentController::setHeader(HeaderState h)
{
    s_.header = h;
    apply();
}

void DocumentController::setHasDocument(bool has)
{
    s_.hasDocument = has;
    apply();
}

void DocumentController::setEditHiddenWithoutRight(bool hidden)
{
    s_.editHiddenWithoutRight = hidden;
    apply();
}

void DocumentController::setMayChange(bool may)
{
    s_.mayChange = may;
    apply();
}

void DocumentController::setLineSelected(bool selected)
{
    s_.lineSelected = selected;
    apply();
}

void DocumentController::setLineItemChosen(bool chosen)
{
    s_.lineItemChosen = chosen;
    apply();
}

void DocumentController::beginLine(LineState state, const QString& document, const QVariant& lineKey,
                                   const QVariantMap& original)
{
    // The line's key and its original values are kept in session_ until endLine replaces them with
    // an empty session.
    session_ = {state, document, lineKey, original};
    s_.line = state;
    apply();
}

void DocumentController::endLine()
{
    session_ = LineSession();
    s_.line = LineState::Browse;
    apply();
}

void DocumentController::hold(QObject* holder)
{
    // A null holder, or one already holding, changes nothing, so a holder needs only one release.
    if (!holder || holders_.contains(holder)) return;
    holders_.append(holder);
    // A holder destroyed without release is removed here, so a closed window cannot leave the
    // entry held for good.
    connect(holder, &QObject::destroyed, this, [this, holder] {
        holders_.removeAll(holder);
        holdersChanged();
    });
    holdersChanged();
}

void DocumentController::release(QObject* holder)
{
    // Releasing an object that was not holding still reapplies the states, with no other effect.
    holders_.removeAll(holder);
    holdersChanged();
}

void DocumentController::holdersChanged()
{
    // Null entries are dropped before `held` is worked out, so only live holders count.
    holders_.removeAll(nullptr);
    s_.held = !holders_.isEmpty();
    apply();
}

void DocumentController::apply()
{
    for (const Binding& b : std::as_const(bindings_)) {
        // A binding whose widget is null is skipped; the others are still updated.
        if (!b.widget) continue;
        const CommandState st = CommandStateOf(b.command, s_);
        b.widget->setEnabled(st.enabled);
        b.widget->setVisible(st.visible);
    }
    Q_EMIT changed();
}
