/*
 * Turns a typed PromptPay ID into its stored form, gives in Thai the reason an ID cannot be
 * stored, and builds the scannable payload from an ID. NormalizePromptPayId is the one gate:
 * PromptPayIdProblem and PromptPayPayload both call it first, so any ID the settings screen
 * accepts can be encoded. The payload is a chain of fields, and the checksum is computed last over
 * all the text before it.
 */
#include "data/promptpay.h"

#include "data/thaiid.h"

#include <QByteArray>

#include <cmath>

namespace {

// One field: two-digit tag, two-digit length, value.
QString field(const char* tag, const QString& value)
{
    // The length is the value's character count, zero-padded to two digits. For example,
    // field("58", "TH") gives "5802TH".
    return QString::fromLatin1(tag) + QStringLiteral("%1").arg(value.size(), 2, 10, QLatin1Char('0')) + value;
}

bool digitsOnly(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // An empty text is refused, so a normalised ID is never empty.
    return !text.isEmpty();
}

} // namespace

std::optional<QString> NormalizePromptPayId(const QString& text)
{
    QString id;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('-')) id += c;
    if (id.startsWith(QLatin1Char('+'))) id.remove(0, 1);
    if (!digitsOnly(id)) return std::nullopt;
    // For example, "+66 123-456-789" loses its blanks, dash and plus to become "66123456789" (11
    // digits), and then "0123456789".
    if (id.size() == 11 && id.startsWith(QLatin1String("66"))) id = QLatin1Char('0') + id.mid(2);
    if (id.size() == 10 && id.startsWith(QLatin1Char('0'))) return id;
    if (id.size() == 13) return id;
    return std::nullopt;
}

QString PromptPayIdProblem(const QString& text)
{
    const std::optional<QString> id = NormalizePromptPayId(text);
    if (!id) return QStringLiteral("รหัสพร้อมเพย์ต้องเป็นเบอร์มือถือ 10 หลัก หรือเลขประจำตัวผู้เสียภาษี / เลขบัตรประชาชน 13 หลัก");
    // A 10-digit mobile number has no check digit, so only 13-digit IDs go through IsValidThaiId.
    if (id->size() == 13 && !IsValidThaiId(*id))
        return QStringLiteral("เลขประจำตัว 13 หลักของพร้อมเพย์ไม่ถูกต้อง (เลขตรวจสอบหลักสุดท้ายไม่ตรง)");
    return {};
}

quint16 Crc16Ccitt(const QByteArray& data)
{
    quint16 crc = 0xFFFF;
    for (const char ch : data) {
        crc ^= quint16(quint8(ch)) << 8;
        // Each byte is fed in most significant bit first, and no final XOR is applied.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString PromptPayPayload(const QString& id, std::optional<double> amount)
{
    const std::optional<QString> target = NormalizePromptPayId(id);
    if (!target) return {};
    // A mobile number goes in international form without the plus, padded
    // to 13 digits; a national or tax ID as it is.
    const bool mobile = target->size() == 10;
    // For example, "0123456789" becomes "0066" plus "123456789", which is the 13 characters
    // "0066123456789".
    const QString account = mobile ? QStringLiteral("0066") + target->mid(1) : *target;
    const QString merchant = field("00", QStringLiteral("A000000677010111")) + field(mobile ? "01" : "02", account);
    QString payload = field("00", QStringLiteral("01"));
    payload += field("01", amount ? QStringLiteral("12") : QStringLiteral("11")); // one payment or reusable
    payload += field("29", merchant);
    payload += field("58", QStringLiteral("TH"));
    payload += field("53", QStringLiteral("764"));
    // The amount is rounded to two decimals and always printed with both, so 99.5 becomes "99.50".
    if (amount) payload += field("54", QString::number(std::round(*amount * 100) / 100, 'f', 2));
    // The checksum tag and its length go in before the checksum is taken, because the CRC covers
    // them too. The result is then appended as four uppercase hex digits.
    payload += QStringLiteral("6304");
    return payload + QStringLiteral("%1").arg(Crc16Ccitt(payload.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}
