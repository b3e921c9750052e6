#pragma once
// The product-set editor (window Tfsuit_product): the sets of table suit, each with
// its lines in suit1, and the printed set. A set has a code and a name;
// a line an item of the registry with a quantity and a unit price.
//
// Modes: the set mode ("normal", "add", "edit") and the line mode of the line
// panel ("normal", "add", "edit"). While a set is added or edited only its
// save and cancel work and the lines page gives way to an empty page; while
// the line panel is open only the panel's save and cancel work.
//
// Widgets (tests find them by name): edSuitNo, edSuitName, edLineCode and
// edLineName (the line selected), btnAdd, btnEdit, btnDelete, btnSave,
// btnCancel, btnPrint, btnClose, btnFirst, btnPrior, btnNext, btnLast;
// pages with linesPage (grid lines, btnLineAdd, btnLineEdit, btnLineDelete),
// emptyPage and linePanel (rbByCode, rbByName, edSearch, grid items,
// edItemCode, edItemName, edUnit, edGroup, edTaxRate, edCutStock, edQty,
// edPrice, btnLineSave, btnLineCancel).

#include "data/connection.h"
#include "platform/ui/documentstate.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class ItemPicker;
class LinePanel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

class ProductSetScreen : public QWidget {
    Q_OBJECT
public:
    explicit ProductSetScreen(QWidget* parent = nullptr);

    QString setMode() const { return StateWord(doc_.header()); }
    QString lineMode() const { return StateWord(doc_.line()); }
    const DocumentController& document() const { return doc_; }
    int setCount() const { return int(sets_.size()); }
    int currentSet() const { return current_; } // -1: none
    QString currentSetCode() const;
    int lineCount() const { return int(lines_.size()); }
    int currentLine() const;                    // -1: none
    void setCurrentSet(int index);
    void setCurrentLine(int index);

    // The commands the buttons run.
    void addSet();
    void editSet();
    bool saveSet();
    void cancelSet();
    void deleteSet();
    void printSet();
    void addLine();
    void editLine();
    bool saveLine();
    void cancelLine();
    void deleteLine();
    void pickItem(int row); // a click on the item list

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct SetRow {
        QString code;
        QString name;
    };
    struct Commands {
        QPushButton *add, *edit, *remove, *save, *cancel, *print, *close, *first, *prior, *next, *last;
        QPushButton *lineAdd, *lineEdit, *lineDelete;
    };
    struct PanelFields {
        LinePanel* panel;
        ItemPicker* picker;
        QLineEdit *code, *name, *unit, *group, *taxRate, *cutStock, *qty, *price;
    };

    void buildPanel();
    void bindCommands();
    // The sets read once; when the file was locked at the first showing,
    // read again by the next command.
    bool ready();
    bool readSets();
    bool readLines();
    void showSet();
    void showLineSelection();
    void showPanelItem(const std::optional<QVariantMap>& item);
    void showPanelAmounts();
    void itemPicked(const QVariantMap& item);
    void checkDuplicateCode();
    void setOrLineGone();
    void endLine();

    Connection db_;
    DocumentController doc_;
    bool activated_ = false;
    bool setsRead_ = false;
    QList<SetRow> sets_;
    int current_ = -1;
    int rememberedSet_ = -1;
    QList<QVariantMap> lines_;
    std::optional<QVariantMap> lastItem_;  // the item last read in this window
    std::optional<QVariantMap> shownItem_; // the item the panel shows

    QLineEdit* code_;
    QLineEdit* name_;
    QLineEdit* lineCode_;
    QLineEdit* lineName_;
    Commands commands_;
    QStackedWidget* pages_;
    QWidget* linesPage_;
    QWidget* emptyPage_;
    QTableWidget* linesGrid_;
    PanelFields panel_;
};
