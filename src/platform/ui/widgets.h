#pragma once
// Small pieces every screen uses: named widgets (tests find them by
// objectName), Enter moving to the next field, closing a child window.

#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

class QAbstractItemModel;
class QApplication;
class QFileDialog;
class QLineEdit;
class QTableView;
class QTableWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

QLineEdit* makeLineEdit(QWidget* parent, const char* objectName, int maxLength = 0);
// Makes a field one that shows and is never typed in; returns it.
QLineEdit* readOnly(QLineEdit* field);

// Shows a stored text whole: a field's typing limit (its maxLength, usually
// the column's width) never cuts a value that is already stored, so that
// Edit + Save writes back unchanged what the user did not touch. Typing
// cannot make the text longer than its limit or the stored text's length.
void setTextWhole(QLineEdit* e, const QString& text);

// A text area whose typing stops at limit characters (called again, the
// limit changes); setTextWhole on it
// shows a longer stored text whole, as for a line edit.
void limitTyping(QPlainTextEdit* e, int limit);
void setTextWhole(QPlainTextEdit* e, const QString& text);
QPushButton* makeButton(QWidget* parent, const char* objectName, const QString& caption);

// A read-only list of whole rows over a model.
QTableView* makeListView(QWidget* parent, const char* objectName, QAbstractItemModel* model);
// The read-only grid of a document's lines: whole rows selected one at a
// time, the second column (the item's name) taking the spare width.
QTableWidget* makeLinesGrid(QWidget* parent, const char* objectName, const QStringList& titles);
// The current row of a list, or -1; moving it to a row (ignored when out of range).
int currentRowOf(const QTableView* list);
void goToRow(QTableView* list, int row);

// Shows typed characters as "x".
void setMaskedWithX(QLineEdit* edit);

// Enter in each field moves the focus to the next one, and from the last to
// `last`; fields disabled at that moment are passed over.
void chainEnter(const QList<QWidget*>& fields, QWidget* last);

// Enter or Return in the widget runs the action (instead of its own use of the key).
void onEnter(QWidget* w, std::function<void()> action);

// Enter or Return on the focused push button clicks it, once, in every
// window of the application: where the button takes the key itself (an
// auto-default or default button) it clicks as it always did, and where an
// event filter of its own takes the key that one runs instead. A focused
// button wears a blue frame. Once per application; a second call changes nothing.
void setUpButtonKeys(QApplication* app);
// Whether the application's style frames the focused button.
bool FramesFocusedButtons(const QApplication* app);

// A file dialog of the program's own (not the system's), in Thai: its
// title, its buttons, the file name, file type and folder labels. For
// saving (acceptSave) or for opening an existing file; the caller sets the
// folder, the file and the name filters, then runs it with exec().
QFileDialog* makeFileDialog(QWidget* parent, const QString& title, bool acceptSave);

// Stops the signals of every child of a screen. A screen's destructor
// calls it: while the window goes, a field that loses the focus says it was
// left (editingFinished), and a handler of the half-destroyed screen must
// not run then.
void QuietChildren(QWidget* screen);

// Closes the window a screen widget lives in (its child window inside the
// frame, or the widget itself when it stands alone).
void closeWindow(QWidget* screen);

// Opens a further window beside a screen: as another child window of the
// frame the screen lives in, or on its own. The window frees itself when closed.
void openBeside(QWidget* screen, QWidget* window);

// A scroll area for a page of fields. It asks for the room its page needs
// (a plain scroll area asks for a fixed share of the screen), so that a
// window opens as large as its page where there is room and scrolls where
// there is not; a field that takes the focus is scrolled into sight.
class FittingScrollArea : public QScrollArea {
public:
    explicit FittingScrollArea(QWidget* parent = nullptr);
    ~FittingScrollArea() override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
};
