#pragma once
// The trade document screen: goods received into stock, sales and
// quotations (tradekind.h), one kind per window. It is a document with
// lines, the third screen of that shape after the visit and the product
// set: its header and line states and every command's state come from one
// DocumentController, its line panel is the LinePanel with the shared
// ItemPicker, and its lists are read by key.

#include "data/connection.h"
#include "platform/ui/documentstate.h"
#include "trade/tradestore.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class ItemPicker;
class KeysetModel;
class LinePanel;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QTableWidget;

class Tmobile_service : public QWidget {
    Q_OBJECT
public:
    // The kind follows the shared TradeMode and the business's VAT setting,
    // read when the window first shows.
    explicit Tmobile_service(QWidget* parent = nullptr);
    ~Tmobile_service() override;

    QString mode() const { return StateWord(doc_.header()); }
    QString lineMode() const { return StateWord(doc_.line()); }
    const DocumentController& document() const { return doc_; }
    const TradeContext& context() const { return trade_; }
    QString currentDocument() const { return current_; }
    const Connection& connection() const { return db_; }

    // Shows the document of that number; false (told) when it cannot be read.
    bool showDocument(const QString& number);

    // Commands; each refuses when the states do not allow it.
    void addDocument();
    void editDocument();
    bool saveDocument();
    void cancelDocument();
    void deleteDocument();
    void moveDocument(int step); // -2 first, -1 prior, 1 next, 2 last
    void refreshDocuments();
    void addLine();
    void editLine();
    bool saveLine();
    void closeLinePanel();
    void deleteLine();

    enum Page { MainPage, PartyPage, SearchPage };
    int page() const;
    // The party search page; "ใช้ข้อมูลนี้" with the list's current row.
    void openPartyPage();
    bool usePartyRow();
    // The party code typed in its field and Enter.
    void enterPartyCode();
    // The document search page and "กลับรายการหลัก".
    void openSearchPage();
    void searchBack();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Toolbar {
        QWidget* bar = nullptr;
        QPushButton *search, *add, *edit, *remove, *first, *prior, *next, *last, *refresh, *cancel, *save, *print1,
            *print2, *documentSet, *close;
    };
    struct HeaderFields {
        QLabel *partyCodeLabel, *partyNameLabel, *salespersonLabel, *referenceLabel, *stateMarker;
        QLineEdit *partyCode, *partyName, *address1, *address2, *province, *zip, *telephone, *fax;
        QPushButton* partySearch;
        QLineEdit *number, *date, *due, *reference;
        QComboBox *terms, *salesperson;
    };
    struct TotalsBar {
        QLabel *discountCaption, *beforeTaxCaption, *beforeTax, *taxCaption, *tax, *total;
        QLineEdit* discount;
    };
    struct LineCommands {
        QTableWidget* grid;
        QWidget* box;
        QPushButton *add, *edit, *remove;
    };
    struct LineFields {
        LinePanel* panel;
        ItemPicker* picker;
        QLabel *itemName, *stockMarker, *vatMarker;
        QLineEdit *serial, *detail, *available, *warranty, *qty, *unit, *price, *discount;
    };
    struct PartyPageWidgets {
        QWidget* page;
        QRadioButton *byCode, *byName;
        QLineEdit* text;
        QTableView* grid;
        KeysetModel* list;
        QPushButton *use, *cancel;
    };
    struct SearchPageWidgets {
        QWidget* page;
        QList<QRadioButton*> by;
        QLineEdit* text;
        QTableView* grid;
        KeysetModel* list;
        QPushButton* back;
    };

    QWidget* buildMainPage();
    QWidget* buildPartyPage();
    QWidget* buildSearchPage();
    void buildLinePanel(QWidget* parent);
    void bindCommands();

    bool ready();
    void applyKind();
    void applyFieldAccess();
    void loadSalespeople();
    void clearHeaderFields();
    void fillParty(const QVariantMap& party, bool takeTerms);
    void showLines();
    void showTotals();
    void recomputeDueDate();
    void backToMain();
    bool refuse(DocCommand command, const QString& text = QString());
    void partyChoiceChanged();
    void partyEnter();
    void searchChoiceChanged();
    void searchEnter();
    void itemPicked(const QVariantMap& item, bool fromSearchText);
    void showItemTerms(const QVariantMap& item);
    void showAvailable(const QString& itemCode, int lineAuto);
    double headerDiscount() const;

    Connection db_;
    DocumentController doc_;
    bool activated_ = false;
    bool ready_ = false;
    TradeSettings settings_;
    TradeContext trade_;
    QString current_;           // the document shown
    QString remembered_;        // the document being edited, or shown before an add
    QVariantMap party_;         // the party of the header being entered
    QVariantMap header_;        // the header row shown
    QList<Salesperson> salespeople_;
    QList<QVariantMap> lineRows_;
    std::optional<QVariantMap> lineItem_;

    QStackedWidget* pages_;
    QStackedWidget* linesArea_;
    Toolbar tools_;
    HeaderFields fields_;
    TotalsBar totals_;
    LineCommands lineCommands_;
    LineFields line_;
    PartyPageWidgets partyPage_;
    SearchPageWidgets searchPage_;
};
