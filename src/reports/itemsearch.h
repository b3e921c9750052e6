#pragma once
// The item search (ItemSearchScreen): finds items of the registry by
// name, code or group, lists each with its balance (the stock on hand of
// the item registry: base + received - sold - dispensed, data/stock.h),
// prints the list and exports it to "Report_Product.csv". The balances are
// those of the moment the window was opened: the movement sums are read
// once, by one grouped statement per movement table, when it is created.

#include "data/spreadsheet.h"
#include "data/stock.h"
#include "platform/print/pagemodel.h"
#include "platform/ui/keysetmodel.h"

#include <QIdentityProxyModel>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

// A search: the option 1 to 6 ("1. ชื่อ" ... "6. ทั้งหมด"), the text as
// typed, the order (by name, or by code).
struct ItemSearch {
    int option = 1;
    QString text;
    bool byCode = false;
};

QStringList ItemSearchOptions();           // "1. ชื่อ" ... "6. ทั้งหมด"
QString ItemSearchLabel(int option);       // the label over the search text
// The list's statement: the listed columns PRO_NO, PRO_NAME, PRO_TOTAL,
// PRO_UNIT, PRO_GROUP, PRO_BPRICE, PRO_SPRICE of the items the search finds,
// in its order.
KeysetQuery ItemSearchQuery(const ItemSearch& search);

struct ItemListRow {
    QString code, name, unit, group;
    QVariant buyPrice, salePrice; // as stored (empty stays empty)
    double balance = 0;
};
// Every item the search finds, with its balance from the sums.
DbResult<QList<ItemListRow>> ReadItemList(const Connection& c, const ItemSearch& search, const StockTable& sums);
// The sums of the balance: received, sold and dispensed of every item. A
// failed read is a failure, never balances without movements.
DbResult<StockTable> ReadItemSearchSums(const Connection& c);

// The printed list.
PageDocument ItemListDocument(const QList<ItemListRow>& rows);
// The export's lines, and its file in the data folder.
QStringList ItemListExportLines(const QList<ItemListRow>& rows);
QString ItemListExportName(); // "Report_Product.csv"
QString ItemListExportFile();
// The spreadsheet of the same rows: the export's columns under their
// headings, prices as amounts and the balance as a number, and its file
// beside the text export ("Report_Product.xlsx").
SheetTable ItemListSheet(const QList<ItemListRow>& rows);
QString ItemListSheetFile();

// The list's model: the rows of a KeysetModel with the balance worked out
// from the sums in the third column.
class ItemBalanceModel : public QIdentityProxyModel {
public:
    ItemBalanceModel(KeysetModel* source, QObject* parent);
    void setSums(StockTable sums) { sums_ = std::move(sums); }
    const StockTable& sums() const { return sums_; }
    double balance(int row) const;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    KeysetModel* source_;
    StockTable sums_;
};

class ItemSearchScreen : public QWidget {
    Q_OBJECT
public:
    explicit ItemSearchScreen(QWidget* parent = nullptr);
    ~ItemSearchScreen() override;

    ItemSearch currentSearch() const;
    // Runs the search of the options and text as they stand: false when
    // the read failed (told to the user).
    bool search();
    // "พิมพ์" and "Export ข้อมูล" (true when the file was written).
    std::optional<PageDocument> printDocument();
    void print();
    bool exportList();
    // "Excel (.xlsx)": true when the spreadsheet was written.
    bool exportSheet();
    int rowCount() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void optionClicked(int option);
    void cellClicked(const QModelIndex& index);
    void rowDoubleClicked(const QModelIndex& index);
    void listChanged();
    bool ensureSums();

    Connection db_;
    bool sumsRead_ = false;
    ItemSearch shown_; // the search the list shows
    bool activated_ = false;
    QButtonGroup* options_ = nullptr;
    QRadioButton* byName_ = nullptr;
    QRadioButton* byCode_ = nullptr;
    QLabel* label_ = nullptr;
    QLineEdit* text_ = nullptr;
    KeysetModel* list_ = nullptr;
    ItemBalanceModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* export_ = nullptr;
    QPushButton* exportSheet_ = nullptr;
};
