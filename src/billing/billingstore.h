#pragma once
// Bills followed up for their money: a customer's credit visits of a month
// (service.PBILL, the debtors) and a supplier's goods-received documents
// (order0.P_BILL, the creditors). A bill key holds the year's last two
// digits, the month, the kind digit and the party code; the lines of a bill
// are read, and its status recorded, by the bill key and the party code
// together, so that a key cut to its column's width never joins two parties.

#include "data/connection.h"

#include <QList>
#include <QString>

#include <optional>

enum class BillSide {
    Customer, // service: visits sold on credit
    Supplier, // order0: goods received on credit
};

// One row of the bills list.
struct BillRow {
    QString bill;      // PBILL / P_BILL
    QString partyNo;   // CUST_NO
    QString partyName; // the visit's CUST_NAME / the supplier's name
    double amount = 0; // the visit's TOTAL / the bill's summed SUM_TOTAL
};

struct BillList {
    QList<BillRow> rows;
    double grandTotal = 0; // each amount rounded to two decimals, then added
};

// One document of a bill: a visit or a goods-received document.
struct BillDocument {
    QString number;  // SERV_NO / INV_NO
    QString date;    // SERV_DATE / INV_DATE
    QString dueDate; // DUE_DATE
    QString partyNo; // CUST_NO
    double amount = 0; // TOTAL / SUM_TOTAL
    int status = 0;    // FG_OK
};

struct BillDocuments {
    QList<BillDocument> documents;
    double total = 0; // each amount rounded to two decimals, then added
};

// The money statuses (FG_OK).
enum BillStatus { NotProcessed = 0, Received = 1, AwaitingCollection = 2 };

// How a bill's money was paid, recorded with its status.
struct PaymentDetails {
    double cash = 0;
    double cheque = 0;
    QString bank;
    QString branch;
    QString chequeNo;
    QString chequeDate; // date text, or empty
    // Filled when read back.
    int status = 0;
    QString recordedOn; // PAY_DATE
    QString recordedAt; // PAY_TIME
    QString user;       // USRNAME
    bool isEmpty() const;
};

// The amount as a bill adds it: rounded to two decimals ("########0.00" read back).
double BillAmount(double amount);

// The condition on service's columns that leaves out the visits marked
// FG_BILL 1, which are no part of a bill.
QString BillableVisitSql();

// The customer bills of a due-date period (keys yyyymmdd), of a kind digit
// ("1" delivery note, "2" tax invoice) and a status: one row per visit, in
// bill-key order (the visits of one bill on consecutive rows). A visit
// marked FG_BILL 1 is no part of a bill and is not listed.
DbResult<BillList> ReadCustomerBills(const Connection& c, const QString& beginKey, const QString& endKey,
                                     const QString& kind, int status);
// The visits of a customer bill whose due date lies in the period, whatever
// their status; a visit marked FG_BILL 1 is never one of them (an empty
// FG_BILL is not a mark).
DbResult<BillDocuments> ReadCustomerBillLines(const Connection& c, const QString& bill, const QString& customerNo,
                                              const QString& beginKey, const QString& endKey);

// The supplier bills of a month (1 to 12) of a Buddhist-era year and a kind
// digit ("3" delivery note, "4" tax invoice): one row per bill key and
// supplier with the sum of its documents (those marked FG_BILL 1 left
// out) and the supplier's name, in bill-key order.
DbResult<BillList> ReadSupplierBills(const Connection& c, int month, int beYear, const QString& kind);
// The documents of a supplier bill (those marked FG_BILL 1 left out).
DbResult<BillDocuments> ReadSupplierBillDocuments(const Connection& c, const QString& bill, const QString& supplierNo);

// Records a status for the listed documents of one bill and party, and the
// payment details, in one write transaction. A document that is no longer
// of that bill and party (changed or deleted by another computer) fails
// the whole save, which then writes nothing.
DbStatus SaveBillStatus(const Connection& c, BillSide side, const QString& bill, const QString& partyNo,
                        const QStringList& documentNumbers, int status, const PaymentDetails& payment,
                        const QString& user);

// The payment details recorded last for a bill and party; empty when none.
DbResult<std::optional<PaymentDetails>> ReadPaymentDetails(const Connection& c, const QString& bill,
                                                           const QString& partyNo);

// The month heading of a bill key: characters 3-4 as the month's Thai name
// ("01" มกราคม ... "11" พฤศจิกายน; anything else ธันวาคม).
QString BillMonthName(const QString& bill);
// "เดือน <month> พ.ศ. 25<yy>" of a bill key.
QString BillMonthHeading(const QString& bill);
// The printed bill key: year-month-kind-party ("69-07-1-000123").
QString PrintedBillNumber(const QString& bill);
