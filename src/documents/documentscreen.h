#pragma once
// The screen of a document with lines (a visit, a trade document, a product set): a
// toolbar over a stack of pages, the main page with the header and, below
// it, the line area (the grid of lines with their commands, and the line
// panel with its item picker in their place while a line is entered).
//
// The shell is this class's: the states and every command's state (one
// DocumentController), the first showing and the settings read then (again
// by the next command when the file was locked), moving through the
// documents, showing one with its lines, the line commands, refusals, and
// the guard that asks before an entry is left by the close box or Escape.
// A screen configures it: its header fields, the cells of its lines, its
// line panel's fields, and a DocumentStore for what is read and written.

#include "data/connection.h"
#include "documents/documentstore.h"
#include "platform/ui/documentstate.h"
#include "platform/ui/lazypage.h"

#include <QVariantMap>
#include <QHash>
#include <QWidget>

#include <optional>

class DocumentSearchPage;
struct DocumentSearchSetup;
class ItemPicker;
struct ItemPickerConfig;
class LinePanel;
struct LinePanelConfig;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// Where a line of the screen keeps the name and unit it was saved with.
struct LineNaming {
    const char* nameColumn; // the line's column of the item's name
    int nameWidth;          // its width: a new line's name is cut to it
    const char* unitColumn;
};

struct DocumentScreenConfig {
    const char* objectName = "";
    QString cannotAddLine;       // told when no line can be added to the document shown
    const char* lineCodeColumn;  // the item code of a line row
    // The item a line shows when its item was since removed from the
    // registry: each item column and the line column it is read from.
    QList<QPair<const char*, const char*>> itemOfLine;
    bool tracksLineItem = false; // the panel's save waits for an item to be shown
    bool selectsFirstLine = false;
    bool pickerStartsByCode = true;   // the picker of a line opened searches by code
    bool locksChangedLineItem = true; // a changed line keeps its item (the picker locked on it)
    // A line write that failed is told as its failure (else as a lock to wait for and try again).
    bool tellsLineWriteFailure = false;
};

// The toolbar's buttons of a document screen (null: a move or refresh it has not).
struct DocumentTools {
    QPushButton *add, *edit, *remove, *save, *cancel, *close;
    QPushButton *first, *prior, *next, *last, *refresh;
};

class DocumentScreen : public QWidget {
    Q_OBJECT
public:
    ~DocumentScreen() override;

    QString mode() const { return StateWord(doc_.header()); }   // "normal", "add", "edit"
    QString lineMode() const { return StateWord(doc_.line()); } // "normal", "add", "edit"
    const DocumentController& document() const { return doc_; }
    QString currentDocument() const { return current_; }
    const Connection& connection() const { return db_; }
    int page() const;

    // Shows the document of that key (none: empty fields); false (told)
    // when it cannot be read, the screen left as it was.
    bool showDocument(const QString& key);
    // Moving: -2 first, -1 prior, 1 next, 2 last.
    void moveDocument(int step);
    // Reads the lists again and shows the document as stored now, or the
    // last one when it is gone.
    void refreshDocuments();
    void cancelDocument();

    // The line commands; each refuses when the states do not allow it.
    void addLine();
    void editLine();
    bool saveLine();
    void closeLinePanel();
    void deleteLine();

    // The search page: opened by the search command; Enter in its text; back
    // to the main page with the document of its list's current row. A
    // screen without a search page does nothing.
    void openSearchPage();
    void searchEnter();
    void searchBack();

protected:
    DocumentScreen(const DocumentScreenConfig& config, QWidget* parent);

    // --- building (from the configuring screen's constructor) ---
    QPushButton* addTool(const char* name, const QString& caption);
    // The main page ("mainPage"), its column layout without margins set.
    QWidget* newMainPage();
    // The main page first, then the other pages; they scroll under the
    // toolbar on a screen smaller than they need, and the toolbar belongs
    // to the main page.
    void addPage(QWidget* page);
    // A page made the first time it is shown or asked for (LazyPage): the
    // holder takes the page's place in the stack from the start. The
    // builder makes the page and connects it.
    LazyPage* addLazyPage(const char* holderName, LazyPage::Builder build);
    // The button Escape presses while the page is shown (its cancel or
    // close): a page left by Escape, not the window.
    void setEscapeButton(QWidget* page, const char* buttonName);
    // The search page over the screen's documents, a page of the stack.
    void addSearchPage(const DocumentSearchSetup& setup);
    // The line area of the main page: the grid, its command buttons
    // (object name and caption) and the line panel over the picker.
    QStackedWidget* buildLineArea(QWidget* page, const char* gridName, const QStringList& titles,
                                  const QList<QPair<const char*, QString>>& commands, const ItemPickerConfig& pick,
                                  const LinePanelConfig& panel);
    QPushButton* lineCommand(const char* name) const;
    // Binds the toolbar's buttons to their commands' states; cancel, close,
    // the moves and refresh run this class's commands, the screen connects
    // add, edit, delete and save to its own.
    void bindTools(const DocumentTools& tools);
    // Binds the line area's widgets to their commands and connects them.
    void bindLineArea();
    // The line panel's quantity field and the field that shows the stock a
    // line may take.
    void setLineFields(QLineEdit* quantity, QLineEdit* stock);
    // The header's date, terms and due date: while a document is entered the
    // due date follows the other two (recomputeDueDate).
    void setDueDateFields(QLineEdit* date, QComboBox* terms, QLineEdit* due);
    // The grid's columns that hold numbers (right-aligned).
    // The figures of the lines grid: right-aligned and never squeezed.
    void setNumberColumns(const QList<int>& columns);
    // After an item is picked: the list when it was searched by name, else
    // the next field of the panel.
    void focusAfterPick(bool fromSearchText, QWidget* next);
    // The line from the panel's figures (quantity, price, the discount when
    // there is a field for it; nothing when one is refused, told) and the
    // item picked: its code and stock flag; a new line takes the item's name
    // and unit, a changed line keeps those it was saved with.
    std::optional<DocumentLine> lineOfPanel(const LineSession& session, const QVariantMap& item, QLineEdit* price,
                                            QLineEdit* discount, const LineNaming& naming) const;
    // Each pointer set to the line panel's field of that name.
    void takeLineFields(const QList<QPair<QLineEdit**, const char*>>& fields);

    // The store the screen reads and writes through (the screen's own
    // member, set from its constructor).
    void useStore(const DocumentStore& store) { documentStore_ = &store; }
    const DocumentStore& store() const { return *documentStore_; }

    // --- what a screen supplies ---
    // Reads the settings and shows the first document; false (told) when
    // the file could not be read.
    virtual bool prepare() = 0;
    // Empties the header fields and what the screen holds of a document.
    virtual void clearFields() = 0;
    // Shows a header read from the store; any further read first, false
    // (told) when it fails, the screen left as it was.
    virtual bool showHeader(const QVariantMap& header) = 0;
    virtual QStringList lineCells(const QVariantMap& line) const = 0;
    virtual void showTotals() = 0;
    // The panel opened for a new line, or for the line being changed.
    virtual void newLineOpened() {}
    virtual void lineOpened(const QVariantMap& line) = 0;
    // An item picked for a new line (searched by its text, or clicked).
    virtual void showPickedItem(const QVariantMap& item, bool fromSearchText) = 0;
    // The item shown for a line whose item was since removed from the registry.
    virtual QVariantMap itemOfLine(const QVariantMap& line) const;
    // The line to save from the panel; none when a figure is refused (told).
    virtual std::optional<DocumentLine> lineFromPanel(const LineSession& session, const QVariantMap& item) = 0;
    // The lists the header picks from, read again by Refresh.
    virtual void reloadLists() {}
    // A line saved and its panel closed, the document shown again.
    virtual void lineSaved(const LineSession& /*session*/) {}
    // A line, or its document, was deleted on another computer: nothing was
    // written. Told; the screen then shows the document as stored now.
    virtual void lineGone();
    // Shows, once an entry is cancelled, the document shown or edited before.
    virtual void showAfterCancel();

    bool ready();
    bool refuse(DocCommand command, const QString& text = QString());
    // The due date of a document entered, from its date when that is a day,
    // and its terms.
    void recomputeDueDate();
    // An add or an edit begun: the document shown is remembered for a cancel.
    void beginEntry(HeaderState state);
    void backToMain();
    // The end of a header save: a refusal's number slip told in the
    // screen's words, a failure told (the entry stays), else the saved
    // document shown, browsing.
    bool headerSaved(const HeaderSaveResult& r, const QString& failedText);
    virtual void tellNumberSlip(NumberSlip slip) = 0;
    // Deletes the document shown once the screen has asked: lines stored
    // meanwhile keep it (told with hasLinesText), else the last one shown.
    bool deleteShown(const QString& hasLinesText, const QString& failedText);
    void clearDocument();
    // Shows the last document, or none when it cannot be read (told).
    void showLast();
    void showLines();

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // After the first showing has read the settings.
    virtual void firstShown() {}

    Connection db_;
    DocumentController doc_;
    QString current_;    // the document shown
    QString remembered_; // the document being edited, or shown before an add
    QList<QVariantMap> lineRows_;
    std::optional<QVariantMap> lineItem_; // the item of the line on the panel

    QWidget* toolbar_;
    QStackedWidget* pages_;
    QHash<QWidget*, QString> escapeButtons_;
    QStackedWidget* linesArea_ = nullptr;
    QHBoxLayout* linesRow_ = nullptr; // the grid and its commands, side by side
    QTableWidget* linesGrid_ = nullptr;
    QWidget* lineCommands_ = nullptr;
    LinePanel* linePanel_ = nullptr;
    ItemPicker* picker_ = nullptr;

private:
    void tellLineWriteFailure(const DbFailure& f) const;

    const DocumentStore* documentStore_ = nullptr;
    DocumentSearchPage* searchPage() const;
    LazyPage* searchHolder_ = nullptr; // none on a screen without a search
    DocumentScreenConfig config_;
    QHBoxLayout* toolRow_;
    QList<int> numberColumns_;
    QLineEdit* lineQuantity_ = nullptr;
    QLineEdit* lineStock_ = nullptr;
    QLineEdit* dateField_ = nullptr;
    QComboBox* termsField_ = nullptr;
    QLineEdit* dueField_ = nullptr;
    bool searchTyped_ = true; // the picker's search text is typed (a line needs it filled)
    bool activated_ = false;
    bool ready_ = false;
};
