#pragma once
// PromptPay: the Thai QR payment payload a patient's banking app scans.
// The payload is the EMVCo merchant-presented QR of the Thai QR payment
// standard: tag, two-digit length, value, ending with a CRC-16/CCITT.

#include <QString>

#include <optional>

// A PromptPay ID as stored: a mobile number of ten digits starting with 0,
// or a 13-digit national or tax ID. Blanks and dashes typed with it are
// dropped; a "+66" or "66" country prefix of a mobile number becomes 0.
// Nothing when the text is neither.
std::optional<QString> NormalizePromptPayId(const QString& text);

// Why an ID typed on the settings screen cannot be stored, in Thai; empty
// when it can. A 13-digit ID must carry its check digit.
QString PromptPayIdProblem(const QString& text);

// The payload for an ID (as NormalizePromptPayId reads it) and an amount in
// baht; without an amount (or with nullopt) a reusable code the payer types
// the amount into. Empty when the ID is not a PromptPay ID.
QString PromptPayPayload(const QString& id, std::optional<double> amount = std::nullopt);

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF) of Latin-1 text.
quint16 Crc16Ccitt(const QByteArray& data);
