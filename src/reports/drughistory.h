#pragma once
// The drug-use history (DrugUseHistoryScreen): the lines of the visits, each with
// the date of its visit, for one item or all, over all dates or a date
// range; every line counts, fees and non-stock items included. A page of
// the items used lets the user pick the code. Read only.

#include "data/connection.h"
#include "platform/print/pagemodel.h"
#include "platform/print/reportdefinition.h"
#include "platform/ui/keysetmodel.h"

#include <QString>
#include <QWidget>

#include <optional>

class PeriodPanel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class RowsModel;

struct DrugHistoryRequest {
    bool datesGiven = false; // "ระบุวันที่"
    QString fromDate, toDate;
    bool oneItem = false; // "ระบุยา"
    QString itemCode;
};

// The history's statement: SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, SERV_NO,
// SERV_DATE of each line, in the order the lines were saved. A date range
// whose dates name no day lists nothing.
KeysetQuery DrugHistoryQuery(const DrugHistoryRequest& request);
// Every row of it (the printout).
DbResult<ReportRows> ReadDrugHistory(const Connection& c, const DrugHistoryRequest& request);

// The items the visits used: each pair of code and description once, by
// code or by description.
DbResult<QVector<QStringList>> ReadDrugHistoryItems(const Connection& c, bool byName);

PageDocument DrugHistoryDocument(const ReportRows& rows);

class DrugUseHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit DrugUseHistoryScreen(QWidget* parent = nullptr);
    ~DrugUseHistoryScreen() override;

    DrugHistoryRequest currentRequest() const;
    // "ประมวลผล": the options as they stand.
    bool process();
    // Enter in the item code: the one item over all dates.
    bool searchItem(const QString& code);
    // "ค้นหา" (the item list page), "กลับ" (back with the code picked).
    void showItems();
    void backFromItems();
    std::optional<PageDocument> printDocument();
    void print();
    int rowCount() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool run(const DrugHistoryRequest& request);
    void applyChoices();
    bool readItems();
    QString pickedCode() const;

    Connection db_;
    bool activated_ = false;
    DrugHistoryRequest shown_;
    bool processed_ = false;

    QStackedWidget* pages_ = nullptr;
    PeriodPanel* period_ = nullptr;
    QRadioButton* allItems_ = nullptr;
    QRadioButton* oneItem_ = nullptr;
    QLineEdit* code_ = nullptr;
    QPushButton* find_ = nullptr;
    QPushButton* process_ = nullptr;
    QPushButton* print_ = nullptr;
    KeysetModel* lines_ = nullptr;
    QTableView* grid_ = nullptr;
    QRadioButton* itemsByCode_ = nullptr;
    QRadioButton* itemsByName_ = nullptr;
    RowsModel* items_ = nullptr;
    QTableView* itemGrid_ = nullptr;
};
