#pragma once
// The search page of a document screen: "search by" choices over a list of
// the documents in the order of the choice, a text that moves the list to
// the first row it begins, and the button that goes back to the main page
// with the document of the list's current row.

#include "platform/ui/keysetmodel.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class Connection;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

struct DocumentSearchSetup {
    QString byTitle;            // the caption of the choices' box
    QStringList choices;        // the "search by" choices; a radio button "rbSearchBy<i>" each
    QString textLabel{};        // the caption before the search text; none when empty
    const char* textName = "";  // the search text's object name
    QString backCaption;        // the caption of "btnSearchBack"
    QStringList headers;        // the list's column titles
    const char* gridName = "";
    QList<int> choiceColumns;   // the list's column each choice is searched in
    int numberColumn = 0;       // the list's column of the document's number
    // The list in the order of a choice.
    std::function<KeysetQuery(int choice)> query;
    // The choice the page opens with, kept from one opening to the next;
    // -1: each opening starts with none and an empty list, until one is made.
    int openingChoice = -1;
    // A text found moves the focus to the list (to go on from there); else
    // straight to the back button.
    bool foundFocusesList = false;
};

class DocumentSearchPage : public QWidget {
    Q_OBJECT
public:
    DocumentSearchPage(const Connection& db, DocumentSearchSetup setup, QWidget* parent = nullptr);

    void open();
    // Enter in the search text: the list moves to the first row the text
    // begins, and the text becomes that row's.
    void enterInSearch();
    // The document number of the list's current row (empty: none).
    QString currentNumber() const;
    void goBack();

Q_SIGNALS:
    void back(const QString& number);

private:
    int choice() const;
    void choiceMade();
    void copyCurrentRow();

    DocumentSearchSetup setup_;
    QList<QRadioButton*> by_;
    QLineEdit* text_;
    QPushButton* back_;
    QTableView* grid_;
    KeysetModel* list_;
};
