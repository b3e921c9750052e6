#pragma once
// The trade document screen (window Tmobile_service): goods received into
// stock, sales and quotations (tradekind.h), one kind per window. It is a
// document screen over the documents of its kind and head (TradeStore);
// its lists are read by key.

#include "documents/documentscreen.h"
#include "trade/tradestore.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class KeysetModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

class TradeScreen : public DocumentScreen {
    Q_OBJECT
public:
    // The kind follows the shared TradeMode and the business's VAT setting,
    // read when the window first shows.
    explicit TradeScreen(QWidget* parent = nullptr);

    const TradeContext& context() const { return trade_; }

    // Commands; each refuses when the states do not allow it.
    void addDocument();
    void editDocument();
    bool saveDocument();
    void deleteDocument();

    enum Page { MainPage, PartyPage, SearchPage };
    // The party search page; "ใช้ข้อมูลนี้" with the list's current row.
    void openPartyPage();
    bool usePartyRow();
    // The party code typed in its field and Enter.
    void enterPartyCode();

protected:
    bool prepare() override;
    void clearFields() override;
    bool showHeader(const QVariantMap& header) override;
    QStringList lineCells(const QVariantMap& line) const override;
    void showTotals() override;
    void newLineOpened() override;
    void lineOpened(const QVariantMap& line) override;
    void showPickedItem(const QVariantMap& item, bool fromSearchText) override;
    std::optional<DocumentLine> lineFromPanel(const LineSession& session, const QVariantMap& item) override;
    void reloadLists() override { loadSalespeople(); }
    void showAfterCancel() override;
    void tellNumberSlip(NumberSlip slip) override;

private:
    struct Toolbar {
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
    struct LineFields {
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

    QWidget* buildMainPage();
    // The party page, made when first opened or asked for.
    QWidget* buildPartyPage(QWidget* holder);
    PartyPageWidgets& partyPage();
    void buildLineArea(QWidget* page);
    void bindCommands();

    void applyKind();
    void applyFieldAccess();
    void loadSalespeople();
    void fillParty(const QVariantMap& party, bool takeTerms);
    void partyChoiceChanged();
    void partyEnter();
    void showItemTerms(const QVariantMap& item);
    void showAvailable(const QString& itemCode, int lineAuto);
    double headerDiscount() const;

    TradeStore store_;
    TradeSettings settings_;
    TradeContext trade_;
    QVariantMap party_;         // the party of the header being entered
    QVariantMap header_;        // the header row shown
    QList<Salesperson> salespeople_;

    Toolbar tools_;
    HeaderFields fields_;
    TotalsBar totals_;
    LineFields line_;
    PartyPageWidgets partyPage_; // set once the page is made
    LazyPage* partyHolder_;
};
