#pragma once
// Customer address labels (two across a Letter page) and the customer
// list, over the customers selected by code range, name, province, the
// one-character code CUST_ADD5 or grade; and the window that selects them.

#include "data/connection.h"
#include "data/dbresult.h"
#include "labels/labelsheet.h"
#include "platform/print/pagemodel.h"
#include "platform/ui/keysetmodel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class RowsModel;

enum class CustomerLabelMode { Code, Name, Province, Add5, Grade };

// "code", "name", "province", "add5", "grade".
std::optional<CustomerLabelMode> CustomerLabelModeNamed(const QString& name);
// The two range modes compare from and to; the others take to as a prefix.
bool IsRangeMode(CustomerLabelMode mode);

// The selected customers of a mode and its two values, as a list that is
// read a page at a time (every column of customer, ordered by the mode's
// column, then the code). In the range modes the two values are put in order.
KeysetQuery CustomerSelectionQuery(CustomerLabelMode mode, const QString& from, const QString& to);
// The same customers, all read (for printing).
DbResult<QList<QVariantMap>> ReadCustomerSelection(const Connection& c, CustomerLabelMode mode, const QString& from,
                                                   const QString& to);

// The four lines a label and the list print for a customer: the name, the
// first address line, the second without surrounding blanks, the province
// and the postcode (each without surrounding blanks) joined by two spaces.
QStringList CustomerAddressLines(const QVariantMap& customer);

// The address label sheet: Letter, two across, filled down the first
// column and then the second. Items "label<i>.<line>" (i the customer's
// place in the selection from 1; line 0 is "กรุณาส่ง", 1 to 4 the lines).
LabelSheet CustomerLabelSheet();
PageDocument CustomerLabelDocument(const QList<QVariantMap>& customers);
// The customer list; printTime invalid = now.
PageDocument CustomerListDocument(const QList<QVariantMap>& customers, const QDateTime& printTime = {});

class CustomerLabelsScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomerLabelsScreen(QWidget* parent = nullptr);
    ~CustomerLabelsScreen() override;

    CustomerLabelMode mode() const;
    void setMode(CustomerLabelMode mode);
    // Whether the list shown is the selection (else the pick list).
    bool showsSelection() const { return showsSelection_; }
    // The customers of the last selection made, all read.
    DbResult<QList<QVariantMap>> selectedCustomers() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void modeChanged();
    void loadPickList();
    void showPickList();
    void makeSelection();
    QString pickValue() const;
    void printLabels(bool list);

    Connection db_;
    bool loaded_ = false;
    bool showsSelection_ = false;
    bool selectionMade_ = false;
    CustomerLabelMode selMode_ = CustomerLabelMode::Code;
    QString selFrom_, selTo_;
    QList<QRadioButton*> modes_;
    QPushButton* fromButton_;
    QPushButton* toButton_;
    QLineEdit* from_;
    QLineEdit* to_;
    QStackedWidget* grids_;
    QTableView* pickGrid_;
    QTableView* valuesGrid_;
    QTableView* selectionGrid_;
    KeysetModel* pickCustomers_;
    RowsModel* pickValues_;
    KeysetModel* selection_;
};
