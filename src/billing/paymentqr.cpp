/*
 * Keeps the PromptPay setting in payment_qr and draws a PromptPay code of an amount, with a
 * caption and the amount in words of money, onto a report band. ReadPaymentQrSetting and
 * SavePaymentQrSetting read and write that setting; PaymentQrPayload decides from it and the
 * amount whether any code is drawn, and AddPaymentQr draws the code and shrinks the text to fit
 * its box.
 */
#include "billing/paymentqr.h"

#include "data/money.h"
#include "data/promptpay.h"
#include "platform/print/fonts.h"
#include "platform/print/reportdefinition.h"

#include <algorithm>

DbResult<PaymentQrSetting> ReadPaymentQrSetting(const Connection& c)
{
    // With no row the default setting is returned, not an error; print is true only when QR_PRINT
    // is exactly 1.
    const auto row = FetchRow(c, QStringLiteral("select QR_ID, QR_PRINT from payment_qr"));
    if (!row) return row.failure();
    PaymentQrSetting s;
    if (row->has_value()) {
        s.id = (*row)->value(QStringLiteral("QR_ID")).toString().trimmed();
        s.print = (*row)->value(QStringLiteral("QR_PRINT")).toInt() == 1;
    }
    return s;
}

DbStatus SavePaymentQrSetting(const Connection& c, const PaymentQrSetting& setting)
{
    const auto updated = Execute(c, QStringLiteral("update payment_qr set QR_ID = :id, QR_PRINT = :print"),
                                 {{"id", setting.id}, {"print", setting.print ? 1 : 0}});
    if (!updated) return updated.failure();
    // Updates whatever rows exist and inserts only when none was updated, so an empty table gets
    // its first row.
    if (*updated > 0) return Succeeded();
    const auto added = Execute(c, QStringLiteral("insert into payment_qr (QR_ID, QR_PRINT) values (:id, :print)"),
                               {{"id", setting.id}, {"print", setting.print ? 1 : 0}});
    if (!added) return added.failure();
    return Succeeded();
}

QString PaymentQrPayload(const PaymentQrSetting& setting, double amount)
{
    // The amount field holds at most 13 characters: up to 9,999,999,999.99.
    const double rounded = Money::fromDoubleToSatang(amount).toDouble();
    // No payload when printing is off, when the amount rounds to zero or less (0.004 becomes
    // 0.00), when it is not a number (the negated test catches NaN), or from 1e10 up.
    if (!setting.print || !(rounded > 0) || rounded >= 1e10) return {};
    return PromptPayPayload(setting.id, rounded);
}

QString PaymentQrCaption() { return QStringLiteral("สแกนเพื่อชำระเงินด้วยพร้อมเพย์"); }

QString PaymentQrAmountText(double amount)
{
    return Money::fromDoubleToSatang(amount).text(QStringLiteral("##,###,##0.00")) + QStringLiteral(" บาท");
}

bool AddPaymentQr(ReportBand& band, const PaymentQrSetting& setting, double amount, double x, double y, double side,
                  const QRectF& text, Qt::Alignment textAlignment)
{
    const QString payload = PaymentQrPayload(setting, amount);
    if (payload.isEmpty()) return false;
    band.barcode(x, y, side, side, Symbology::QrCode, payload).named(QStringLiteral("promptpay"));
    // The receipts' Thai face, whatever the printout's own default, as large
    // as the box lets the wrapped caption and the amount under it be.
    FontSpec font{QStringLiteral("EucrosiaUPC"), 14};
    FontSpec bold = font;
    bold.bold = true;
    double captionHeight = 0, amountHeight = 0;
    // Tries 14 pt down to 10 pt until the caption wrapped at the box width plus one bold line fit
    // its height; if none fits, the loop leaves 9, which the next line raises back to 10.
    for (; font.pointSize >= 10; --font.pointSize) {
        bold.pointSize = font.pointSize;
        captionHeight = textSizeMm(font, PaymentQrCaption(), text.width(), true).height();
        amountHeight = lineHeightMm(bold);
        if (captionHeight + amountHeight <= text.height()) break;
    }
    font.pointSize = std::max(font.pointSize, 10.0);
    band.label(text.x(), text.y(), PaymentQrCaption(), text.width())
        .font(font.family, font.pointSize)
        .height(captionHeight)
        .wrap()
        .align(textAlignment | Qt::AlignTop)
        .named(QStringLiteral("promptpayCaption"));
    // Placed directly under the measured caption height, so both lines stay together at the top of
    // the box.
    band.label(text.x(), text.y() + captionHeight, PaymentQrAmountText(amount), text.width())
        .font(font.family, font.pointSize)
        .height(amountHeight)
        .bold()
        .align(textAlignment | Qt::AlignTop)
        .named(QStringLiteral("promptpayAmount"));
    // True tells the caller a code was drawn, so it can make the band taller.
    return true;
}
