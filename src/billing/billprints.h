#pragma once
// The printed documents of the bills: the customer's bill ("ใบวางบิล") and
// receipt ("ใบเสร็จรับเงิน") of the current bill, the report of customer bills
// and the report of supplier bills received.

#include "billing/billingstore.h"
#include "billing/paymentqr.h"
#include "data/clinicsettings.h"
#include "platform/print/pagemodel.h"

#include <QString>
#include <QVariantMap>

// The three letterhead lines of the bill and the receipt, from the
// business details (quorvexsys): the name followed by one blank; the first
// address part with each further non-empty part after one blank; " Tel. ",
// " Fax. ", " Email : " each with its value, when the value is not empty.
struct Letterhead {
    QString name;
    QString address;
    QString contact;
};
Letterhead BusinessLetterhead(const BusinessDetails& business);
// The same from a quorvexsys row as "select *" gives it.
Letterhead BillLetterhead(const QVariantMap& business);

// What the bill and the receipt print: the current row of the bills list,
// the lines of its bill, the customer's address, the payment recorded last.
struct CustomerBillPrint {
    BillRow bill;
    BillDocuments lines;
    Letterhead letterhead;
    QString customerAddress; // CUST_ADD1, then CUST_ADD2, CUST_ADD4, CUST_ZIP when not empty
    PaymentDetails payment;
    double top = 0;  // PRN_TOP: the receipt's top margin, mm
    double left = 0; // PRN_LEFT: its left margin
    PaymentQrSetting paymentQr; // the receipt's PromptPay code of the bill total
};
// Reads the business details, the customer (of the first line), the payment
// and the PromptPay setting.
DbResult<CustomerBillPrint> ReadCustomerBillPrint(const Connection& c, const BillRow& bill, const BillDocuments& lines);

PageDocument CustomerBillDocument(const CustomerBillPrint& p);
PageDocument CustomerReceiptDocument(const CustomerBillPrint& p);
// The report of the bills list; its month heading from headingBill (the
// current row's bill key).
PageDocument CustomerBillsReport(const BillList& bills, const QString& headingBill);
PageDocument SupplierBillsReport(const BillList& bills, const QString& headingBill);

// "bill", "bill-receipt", "bill-report" and "supplier-bill-report" for the
// headless print command.
void RegisterBillingPrintables();
