#pragma once
// The purchase-tax and sales-tax ledgers: the value-added-tax documents of
// one month (goods received with a tax invoice, type "4"; tax-invoice
// sales, type "2"), their screens PurchaseTaxLedgerScreen and SalesTaxLedgerScreen, and the printed
// reference copy of the ledger.

#include "data/attempt.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class PeriodPanel;
class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

enum class TaxLedgerKind {
    Purchase, // order0, type "4"
    Sales,    // invoice, type "2"
};

struct TaxLedgerLine {
    QString date;   // INV_DATE
    QString number; // INV_NO
    QString name;   // CUST_NAME
    double value = 0; // TOTAL, before tax
    double tax = 0;   // TAX
};

struct TaxLedger {
    TaxLedgerKind kind = TaxLedgerKind::Purchase;
    int month = 0;  // the month read (1 to 12) and its Buddhist-era year; 0 when none
    int beYear = 0;
    QList<TaxLedgerLine> lines; // in document-number order
    double valueTotal = 0;      // fixed point, four decimals
    double taxTotal = 0;
    double grandTotal() const;
};

// The documents of the month (1 to 12) of a Buddhist-era year. A month or
// year out of range gives an empty ledger.
DbResult<TaxLedger> ReadTaxLedger(const Connection& c, TaxLedgerKind kind, int month, int beYear);

// A total as the screen and the ledger's footer show it: at least two
// digits before the decimal point (7.5 shows as 07.50).
QString TaxTotalText(double amount);

// The printed ledger; the business name and tax number head every page.
PageDocument TaxLedgerDocument(const TaxLedger& ledger, const QString& businessName, const QString& taxId);
// The same, read from the database (the business details from quorvexsys);
// refused with the failure when a read fails.
Attempt<PageDocument> TaxLedgerDocument(const Connection& c, TaxLedgerKind kind, int month, int beYear);

// Registers "purchase-tax" and "sales-tax" with the headless print command.
void RegisterTaxLedgerPrintables();

// The screen of one ledger: month and year, "ประมวลผล", "รายงาน", "เลิก",
// the list and its totals.
class TaxLedgerScreen : public QWidget {
    Q_OBJECT
public:
    ~TaxLedgerScreen() override;
    TaxLedgerKind kind() const { return kind_; }
    const TaxLedger& ledger() const { return ledger_; }
    bool processed() const { return processed_; }

    void process();
    // The ledger of the month shown, as "รายงาน" previews it.
    PageDocument ledgerDocument() const;
    void report();

protected:
    explicit TaxLedgerScreen(TaxLedgerKind kind, QWidget* parent = nullptr);

private:
    void showTotals();

    TaxLedgerKind kind_;
    Connection db_;
    TaxLedger ledger_;
    bool processed_ = false;
    PeriodPanel* period_ = nullptr;
    QPushButton* process_ = nullptr;
    QPushButton* report_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QLabel* grand_ = nullptr;
    QLabel* valueTotal_ = nullptr;
    QLabel* taxTotal_ = nullptr;
};

// Purchase tax.
class PurchaseTaxLedgerScreen : public TaxLedgerScreen {
    Q_OBJECT
public:
    explicit PurchaseTaxLedgerScreen(QWidget* parent = nullptr);
};

// Sales tax.
class SalesTaxLedgerScreen : public TaxLedgerScreen {
    Q_OBJECT
public:
    explicit SalesTaxLedgerScreen(QWidget* parent = nullptr);
};

