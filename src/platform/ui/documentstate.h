#pragma once
// Screens of documents with lines (a visit, a product set, a trade
// document): the header is browsed, added, edited or being deleted; its
// lines are browsed, added or changed one at a time. Every command's
// enabled and visible state follows from these states, the user's rights,
// whether a document is shown and whether a window or page works on the
// current document, in one function. While a line is being added or
// changed, or such a window or page is open, nothing can change which
// document is current or its state.
//
// The words "normal", "add", "edit" and "Delete" name the states in tests
// and logs only.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QWidget;

enum class HeaderState { Browse, Adding, Editing, Deleting };
enum class LineState { Browse, Adding, Changing };

QString StateWord(HeaderState s);
QString StateWord(LineState s);

enum class DocCommand {
    Navigate,    // previous, next, refresh, first, last
    Search,      // the search page and find by number
    Add,         // a new document
    Edit,        // edit the header
    Delete,      // delete the document
    Save,        // save the header
    Cancel,      // cancel the header's add or edit
    HeaderTools, // pickers usable only while the header is added or edited
    Close,
    DocumentTool, // works on the document shown: print, pages, windows
    LineAdd,      // a new line, or lines from another source
    LineChange,   // change or delete the selected line
    LineSave,     // the line panel's save
    LineCancel,   // the line panel's cancel
    LinesGrid,
};

struct DocumentSituation {
    HeaderState header = HeaderState::Browse;
    LineState line = LineState::Browse;
    bool hasDocument = false; // a saved document is shown
    bool held = false;        // a window or page works on the current document
    bool mayChange = true;    // the user's level allows editing and deleting documents
    bool editHiddenWithoutRight = false; // Edit is hidden, not only disabled, without that right
    // Screens whose line commands need a line selected, and whose panel
    // saves only once an item is shown, say so here.
    bool lineSelected = true;
    bool lineItemChosen = true;
};

struct CommandState {
    bool enabled = false;
    bool visible = true;
};

// The one rule for every command.
CommandState CommandStateOf(DocCommand command, const DocumentSituation& s);

// The lines of one document being worked on: which document they were
// started on, the line being changed and its stored values.
struct LineSession {
    LineState state = LineState::Browse;
    QString document;
    QVariant lineKey;     // the AUTO of the changed line
    QVariantMap original; // the changed line as stored
};

// Holds a screen's states and applies the command rule to the widgets
// bound to each command. Windows and pages that work on the current
// document hold it while they are open (released when they are closed or
// destroyed).
class DocumentController : public QObject {
    Q_OBJECT
public:
    explicit DocumentController(QObject* parent = nullptr);

    void bind(DocCommand command, QWidget* w);
    void bind(DocCommand command, std::initializer_list<QWidget*> widgets);

    const DocumentSituation& situation() const { return s_; }
    HeaderState header() const { return s_.header; }
    LineState line() const { return session_.state; }
    bool isBrowsing() const;
    // A header or a line is being entered: leaving the screen discards it.
    bool isEntering() const { return s_.header != HeaderState::Browse || session_.state != LineState::Browse; }
    bool isHeld() const { return s_.held; }
    bool allows(DocCommand command) const { return CommandStateOf(command, s_).enabled; }

    void setHeader(HeaderState h);
    void setHasDocument(bool has);
    void setMayChange(bool may);
    void setEditHiddenWithoutRight(bool hidden);
    void setLineSelected(bool selected);
    void setLineItemChosen(bool chosen);

    // Lines.
    const LineSession& lineSession() const { return session_; }
    void beginLine(LineState state, const QString& document, const QVariant& lineKey = {},
                   const QVariantMap& original = {});
    void endLine();

    // A window or page working on the current document.
    void hold(QObject* holder);
    void release(QObject* holder);

    // Sets every bound widget's enabled and visible state.
    void apply();

Q_SIGNALS:
    void changed();

private:
    struct Binding {
        DocCommand command;
        QPointer<QWidget> widget;
    };
    void holdersChanged();

    DocumentSituation s_;
    LineSession session_;
    QList<Binding> bindings_;
    QList<QPointer<QObject>> holders_;
};
