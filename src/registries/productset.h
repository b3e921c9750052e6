#pragma once
// The product-set editor (window Tfsuit_product): the sets of table suit, each with
// its lines in suit1, and the printed set. A set has a code and a name;
// a line an item of the registry with a quantity and a unit price. It is a
// document screen over the sets (ProductSetStore); the sets are also held
// as a list in code order for the index-based commands.
//
// Modes: the set mode ("normal", "add", "edit") and the line mode of the line
// panel ("normal", "add", "edit"). While a set is added or edited only its
// save and cancel work and the lines page gives way to an empty page; while
// the line panel is open only the panel's save and cancel work.
//
// Widgets (tests find them by name): edSuitNo, edSuitName, edLineCode and
// edLineName (the line selected), btnAdd, btnEdit, btnDelete, btnSave,
// btnCancel, btnPrint, btnClose, btnFirst, btnPrior, btnNext, btnLast;
// the line area linesArea with linesPage (grid lines, btnLineAdd,
// btnLineEdit, btnLineDelete), emptyPage and linePanel (rbByCode, rbByName,
// edSearch, grid items, edItemCode, edItemName, edUnit, edGroup, edTaxRate,
// edCutStock, edQty, edPrice, btnLineSave, btnLineCancel).

#include "documents/documentscreen.h"
#include "registries/productsetstore.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

class ProductSetScreen : public DocumentScreen {
    Q_OBJECT
public:
    explicit ProductSetScreen(QWidget* parent = nullptr);

    QString setMode() const { return mode(); }
    int setCount() const { return int(sets_.size()); }
    int currentSet() const; // -1: none
    QString currentSetCode() const { return current_; }
    int lineCount() const { return int(lineRows_.size()); }
    int currentLine() const; // -1: none
    void setCurrentSet(int index);
    void setCurrentLine(int index);

    // The commands the buttons run (the line commands are the document screen's).
    void addSet();
    void editSet();
    bool saveSet();
    void cancelSet() { cancelDocument(); }
    void deleteSet();
    void printSet();
    void cancelLine() { closeLinePanel(); }
    void pickItem(int row); // a click on the item list

protected:
    // The sets and a set shown.
    bool prepare() override;
    void tellNumberSlip(NumberSlip) override {} // a set's code is typed, never issued
    void clearFields() override;
    bool showHeader(const QVariantMap& header) override;
    QStringList lineCells(const QVariantMap& line) const override;
    void showTotals() override;

    // The line panel.
    void newLineOpened() override;
    void lineOpened(const QVariantMap& line) override;
    void showPickedItem(const QVariantMap& item, bool fromSearchText) override;
    QVariantMap itemOfLine(const QVariantMap& line) const override;
    std::optional<DocumentLine> lineFromPanel(const LineSession& session, const QVariantMap& item) override;
    void lineSaved(const LineSession& session) override;
    void lineGone() override;

    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Commands {
        QPushButton *add, *edit, *remove, *save, *cancel, *print, *close, *first, *prior, *next, *last;
    };
    struct PanelFields {
        QLineEdit *code, *name, *unit, *group, *taxRate, *cutStock, *qty, *price;
    };

    void buildLines();
    void bindCommands();
    bool readSets();
    void showLineSelection();
    void showPanelItem(const std::optional<QVariantMap>& item);
    void showPanelAmounts();
    void checkDuplicateCode();

    ProductSetStore store_;
    QStringList sets_; // the codes of the sets, in code order
    std::optional<QVariantMap> lastItem_; // the item last read in this window

    QLineEdit* code_;
    QLineEdit* name_;
    QLineEdit* lineCode_;
    QLineEdit* lineName_;
    Commands commands_;
    QWidget* emptyPage_;
    PanelFields panel_;
};
