#pragma once
// The reorder-point report (ReorderScreen): the items whose stock on hand
// (base + received - sold - dispensed, as the item registry shows it,
// data/stock.h) lies below their reorder point. The movement sums are read
// once, by one grouped statement per movement table, when the window opens.

#include "data/stock.h"
#include "platform/print/pagemodel.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QRadioButton;

struct ReorderLine {
    QString code, name;
    double reorderPoint = 0;
    double onHand = 0;
};

// The items below their reorder point, by code or by name.
DbResult<QList<ReorderLine>> ReadReorderLines(const Connection& c, const StockTable& sums, bool byName);
// The sums of the stock on hand (received, sold and dispensed of every item).
DbResult<StockTable> ReadReorderSums(const Connection& c);

PageDocument ReorderDocument(const QList<ReorderLine>& lines);

class ReorderScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReorderScreen(QWidget* parent = nullptr);

    // "&รายงาน": the document (nothing when a read failed, told to the user).
    std::optional<PageDocument> reportDocument();
    void report();

protected:
    void showEvent(QShowEvent* e) override;

private:
    Connection db_;
    StockTable sums_;
    bool sumsRead_ = false;
    bool activated_ = false;
    QRadioButton* byCode_ = nullptr;
    QRadioButton* byName_ = nullptr;
};
