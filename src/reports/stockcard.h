#pragma once
// The stock card of one item (StockCardScreen): the quantity brought forward
// from before the start date, then each movement of the period in date
// order (goods received, sold, dispensed at visits) with the quantity on
// hand after it, and the balance at the end date; printed as the goods and
// raw-materials report kept per tax month.
//
// Movements follow the stock rule (data/stock.h): goods-received lines with
// STK_POST 2 add, sales and visit lines with STK_POST 1 take away. The tax
// choice keeps the documents of one tax mode by the 5th character of their
// number: lump-sum received "3" with sold and dispensed "1"; value added
// received "4" with sold and dispensed "2". The item's base quantity
// (product.PRO_TOTAL), which belongs to no document, is stock of the
// lump-sum card, the default one: it counts there as received before the
// first document. So the two cards of an item at the same end date add up
// to its stock on hand in the item registry, counting the documents dated
// up to that day.

#include "data/clinicsettings.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class PeriodPanel;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class RowsModel;

struct StockCardRequest {
    QString itemCode;
    QString fromDate; // dd/mm/yyyy
    QString toDate;
    bool valueAdded = false;
};

struct StockCardLine {
    enum class Kind { Received, Sold, Dispensed };
    Kind kind = Kind::Received;
    QString number, date, dueDate, partyCode, partyName;
    double documentTotal = 0;
    QString itemCode, itemName, unit;
    double quantity = 0;
    double price = 0;
    // Worked out by the card.
    double received = 0, issued = 0, onHand = 0;
};

struct StockCard {
    StockCardRequest request;
    bool valid = false;     // the dates name days and the item is given
    double base = 0;        // PRO_TOTAL on the lump-sum card, else 0
    double broughtReceived = 0; // the base and the receipts before the start date
    double broughtIssued = 0;
    double broughtForward = 0;
    QList<StockCardLine> lines; // the period's movements
    double closing = 0;     // the balance at the end date
    QString itemName, unit; // from the item registry, else from the first line

    bool isEmpty() const { return lines.isEmpty() && broughtForward == 0; }
};

// Reads the card: the item's row, three sums for the balance brought
// forward and one statement for the period's movements. A request whose dates name no
// day, whose from-date lies after its to-date, or without an item, gives an
// empty card (valid false).
DbResult<StockCard> ReadStockCard(const Connection& c, const StockCardRequest& request);

// The business name and tax number of the card's heading. The clinic's
// settings also say whether the card shows the balance
// (ClinicSettings::stockCardShowsBalance, quorvexsys.PACK other than "0"):
// without it the card prints no brought-forward line and no on-hand column.
struct StockCardBusiness {
    QString name, taxId;
};
StockCardBusiness StockCardBusinessOf(const ClinicSettings& settings);

// The item codes of the item list: those of the sales and goods-received
// lines, each once, in code order.
DbResult<QStringList> ReadStockCardCodes(const Connection& c);

// The printed card. currentLine chooses the tax month of the heading (its
// date; the start date when the card has no lines).
PageDocument StockCardDocument(const StockCard& card, const StockCardBusiness& business, bool showBalance,
                               int currentLine = 0);

class StockCardScreen : public QWidget {
    Q_OBJECT
public:
    explicit StockCardScreen(QWidget* parent = nullptr);
    ~StockCardScreen() override;

    // "ประมวลผล": false when the read failed (told to the user).
    bool process();
    // "พิมพ์": the card of the last run (nothing before a run or when it is empty).
    std::optional<PageDocument> printDocument();
    void print();
    const StockCard& card() const { return card_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showCard();

    Connection db_;
    StockCard card_;
    bool processed_ = false;
    bool activated_ = false;
    bool showBalance_ = true;
    StockCardBusiness business_;

    PeriodPanel* period_ = nullptr;
    QRadioButton* lumpSum_ = nullptr;
    QRadioButton* valueAdded_ = nullptr;
    QComboBox* item_ = nullptr;
    QPushButton* process_ = nullptr;
    QPushButton* print_ = nullptr;
    RowsModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* brought_ = nullptr;
    QLabel* balance_ = nullptr;
};
