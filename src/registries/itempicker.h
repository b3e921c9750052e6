#pragma once
// Picking an item of the registry (table product) for a line: the choice of
// searching by code or by name, the search text and the item list in the
// order of the choice. A pick reads the item's row; a read that fails, and
// a text or row that finds no item, is told and leaves no item picked, so a
// line is never saved with the item picked before. A search text typed over
// after a pick no longer shows the item picked: the save asks the picker
// (confirmShown) and is refused until the text is picked again.

#include "data/connection.h"

#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class KeysetModel;

// The item row of a code (every column of product), or no row.
DbResult<std::optional<QVariantMap>> ReadItem(const Connection& c, const QString& code);

// Told when the search text or a row finds no item (screens may have their own).
QString ItemNotFoundText();
// Told when a line is saved while the search text shows something else than
// the item picked (typed over after the pick, without Enter).
QString ItemNotPickedText();

struct ItemPickerConfig {
    QString optionTitle{};       // the frame of the choice; empty: no frame
    QStringList listTitles;      // code and name columns of the list
    QString searchLabel{};       // beside the search text
    int searchMaxLength = 15;
    // Enter in the search text moves the list to the first item whose code
    // (or name) starts with the text and picks it; without it the search
    // text only shows the item picked.
    bool searchTyping = true;
    // By code, Enter takes only the item of exactly that code (letter case
    // aside), not the first code that starts with the text.
    bool exactCode = false;
    // Told when Enter, or a row of a list read earlier, finds no item; the
    // item picked before is then forgotten.
    QString notFoundText = ItemNotFoundText();
    bool refreshButton = false;  // "Refresh" re-reads the list
    // Object names of the parts (tests drive them).
    const char* byCodeName = "rbItemByCode";
    const char* byNameName = "rbItemByName";
    const char* searchName = "edItemSearch";
    const char* listName = "gridItems";
    const char* refreshName = "btnItemsRefresh";
};

class ItemPicker : public QWidget {
    Q_OBJECT
public:
    ItemPicker(const Connection& db, const ItemPickerConfig& config, QWidget* parent = nullptr);

    // Ready for a new pick: the choice as it is (or by code), the search text
    // empty, the list read in the choice's order, no item picked.
    void start(bool byCode);
    // The item of a line being changed: the search shows its code and the
    // list stands on it; locked, the choice, text and list cannot change it.
    void standOn(const QString& code, bool locked);
    // Re-reads the list; false (told) when it cannot be read.
    bool reload();

    bool byName() const;
    const std::optional<QVariantMap>& item() const { return item_; }
    void forget();

    // Whether the search text still shows the item on the panel: the code or
    // name a pick put there, or the code of the line stood on. A search text
    // the user cannot type in shows whatever was picked.
    bool showsPick() const;
    // Before a line is saved with the item on the panel: true when the search
    // text shows it; otherwise told (ItemNotPickedText), the search text
    // takes the focus, false.
    bool confirmShown() const;

    QLineEdit* searchText() const { return search_; }
    QTableView* list() const { return list_; }
    QRadioButton* byCodeButton() const { return byCode_; }
    QRadioButton* byNameButton() const { return byName_; }

    // Picks the item of a list row (as a click does); false when the row
    // holds no item or its row cannot be read.
    bool pickRow(int row, bool fromSearchText = false);

Q_SIGNALS:
    // An item was picked: its row of product.
    void picked(const QVariantMap& item, bool fromSearchText);
    // The pick was refused (no such item, or the row could not be read).
    void notPicked();
    // The choice changed (the list has been re-read).
    void choiceChanged();

private:
    void enterInSearch();
    void setLocked(bool locked);

    const Connection& db_;
    ItemPickerConfig config_;
    QRadioButton* byCode_;
    QRadioButton* byName_;
    QLineEdit* search_;
    QTableView* list_;
    KeysetModel* items_;
    QPushButton* refresh_ = nullptr;
    std::optional<QVariantMap> item_;
    QStringList shown_; // what the search text shows for the item on the panel
};
