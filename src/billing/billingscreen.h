#pragma once
// The bills screens: bills of a period and kind, the documents of the
// current bill, one money status (and how the money was paid) recorded for
// all of them at once, and the printouts. One screen, configured for the
// customers' bills (DebtorsScreen) and the suppliers' bills (CreditorsScreen).

#include "billing/billingstore.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"
#include "platform/ui/periodpanel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowsModel;
class QTableView;

struct BillingConfig {
    BillSide side = BillSide::Customer;
    const char* objectName = "";
    QString captionBase;     // followed by the kind: "ประเภทใบส่งของ" / "ประเภทใบกำกับภาษี"
    QStringList kindDigits;  // the kind choice's options as bill-key digits
    PeriodSetup period;       // a due-date range (customers) or a month and year (suppliers)
    bool statusFilter = true; // the choice of the status listed (customers)
    QString notFoundText;
    QStringList billTitles;
    QString documentsHeading;
    QStringList documentTitles;
    QString panelHeading;
    QString statusTitle;
    struct Print {
        const char* objectName;
        QString caption;
    };
    QList<Print> prints;
};

class BillingScreen : public QWidget {
    Q_OBJECT
public:
    enum class State { Browse, EditingStatus };
    ~BillingScreen() override;

    const BillingConfig& config() const { return config_; }
    State state() const { return state_; }
    const BillList& bills() const { return bills_; }
    const BillDocuments& documents() const { return documents_; }
    // The current row of the bills list, or -1.
    int currentBill() const;
    QString kindDigit() const;

    // The commands, as their buttons run them.
    void process();
    // The customers' bills of a due-date period, kind digit and status,
    // chosen as the user would and processed (another screen's "show me").
    void showBills(const QString& fromDate, const QString& toDate, const QString& kindDigit, int status);
    void edit();
    void save();
    void cancel();
    // The documents the print buttons preview (index in config().prints).
    std::optional<PageDocument> printout(int index);

protected:
    BillingScreen(BillingConfig config, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildPeriod();
    void loadDocuments();
    void showDocuments();
    void showPayment(const PaymentDetails& p);
    std::optional<PaymentDetails> readPayment();
    void setState(State s);
    void updateCaption(const QString& suffix = QString());
    void chooseKindOrFilter();
    void clearLists();

    BillingConfig config_;
    Connection db_;
    State state_ = State::Browse;
    bool shown_ = false;
    bool processed_ = false;
    BillList bills_;
    BillDocuments documents_;
    // The period of the last process: the documents follow it.
    QString beginKey_;
    QString endKey_;

    PeriodPanel* period_ = nullptr;
    QButtonGroup* kind_ = nullptr;
    QButtonGroup* filter_ = nullptr;
    QPushButton* process_ = nullptr;
    QList<QPushButton*> prints_;
    QPushButton* close_ = nullptr;
    RowsModel* billModel_ = nullptr;
    QTableView* billList_ = nullptr;
    RowsModel* documentModel_ = nullptr;
    QTableView* documentList_ = nullptr;
    QLabel* billTotal_ = nullptr;
    QLabel* grandTotal_ = nullptr;
    QGroupBox* statusBox_ = nullptr;
    QButtonGroup* status_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QLineEdit* cash_ = nullptr;
    QLineEdit* cheque_ = nullptr;
    QLineEdit* bank_ = nullptr;
    QLineEdit* branch_ = nullptr;
    QLineEdit* chequeNo_ = nullptr;
    QLineEdit* chequeDate_ = nullptr;
    QLabel* recorded_ = nullptr;
};

// Debtors: the customers' credit visits by due date.
class DebtorsScreen : public BillingScreen {
    Q_OBJECT
public:
    explicit DebtorsScreen(QWidget* parent = nullptr);
};

// Creditors: the suppliers' goods-received documents by month.
class CreditorsScreen : public BillingScreen {
    Q_OBJECT
public:
    explicit CreditorsScreen(QWidget* parent = nullptr);
};

