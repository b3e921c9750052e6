#pragma once
// The PromptPay code printed on receipts and bills: the clinic's setting
// (the one row of payment_qr) and the code with its caption and amount
// placed on a printout.

#include "data/connection.h"
#include "data/dbresult.h"

#include <QRectF>
#include <QString>

struct ReportBand;

struct PaymentQrSetting {
    QString id;         // QR_ID: a mobile number or a 13-digit national or tax ID
    bool print = false; // QR_PRINT 1
};

// The stored setting; no row reads as off.
DbResult<PaymentQrSetting> ReadPaymentQrSetting(const Connection& c);
// Writes the one row (inside the caller's transaction); a missing row is
// added.
DbStatus SavePaymentQrSetting(const Connection& c, const PaymentQrSetting& setting);

// The payload a printout carries for an amount: empty when nothing prints
// (the setting off, an ID that is no PromptPay ID, an amount of zero or less
// once rounded to the satang, or beyond what the code's amount field holds).
QString PaymentQrPayload(const PaymentQrSetting& setting, double amount);

// The caption printed with the code.
QString PaymentQrCaption();
// "1,234.50 บาท"
QString PaymentQrAmountText(double amount);

// Places the code as a square of side mm at (x, y) in band, and the caption
// (wrapped) with the amount under it into text, a box of the band, in the
// largest size from 14 down to 10 pt with which both fit. Items are
// named "promptpay", "promptpayCaption" and "promptpayAmount". Places
// nothing and returns false when nothing prints.
bool AddPaymentQr(ReportBand& band, const PaymentQrSetting& setting, double amount, double x, double y, double side,
                  const QRectF& text, Qt::Alignment textAlignment = Qt::AlignLeft);
