#pragma once
// The printed trade documents: six banded layouts, chosen by the kind of
// the document, the print command and the sales form setting (LINE5).
//
//   layout      paper         serves
//   TPrnDO8     Letter        sales (kinds 1, 2): item code first
//   TPrnDO9     Letter        sales: running line number first
//   TPrnDO4s    half Letter   sales, compact: running line number first
//   TPrnDO9s    half Letter   sales, compact: item code first
//   TPrnQUO3    Letter        quotations (kinds 7, 8), first print button
//   TPrnSV_IN8  Letter        goods received (kinds 3, 4), both print buttons
//
// Commands: 1 the first print button, 2 the second (the receipt), 0 the
// document set (data only, for the pre-printed set of forms). Each printout
// reads the document again; its value, tax and grand total follow the one
// rule of traderules.h, so they equal the header the screen stored.
// Nothing is written to the database.

#include "billing/paymentqr.h"
#include "data/attempt.h"
#include "data/connection.h"
#include "platform/print/pagemodel.h"
#include "trade/tradekind.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class QWidget;

enum class TradeLayout { TPrnDO8, TPrnDO9, TPrnDO4s, TPrnDO9s, TPrnQUO3, TPrnSV_IN8 };

// The layout of a kind digit and command; LINE5 chooses among the sales
// layouts ("0" TPrnDO9s, "1" TPrnDO8, "2" TPrnDO4s, "3" TPrnDO9, "4" and any
// other value TPrnDO8). Nothing when the kind has no printout for the command.
std::optional<TradeLayout> TradeLayoutFor(int kindDigit, int command, const QString& salesForm);
QString TradeLayoutName(TradeLayout layout);

// What a printout draws from.
struct TradePrintData {
    TradeKind kind;
    int command = 1;
    bool pricesIncludeVat = false; // quorvexsys.TYPE_VAT "1"
    QVariantMap header;            // the document's header row
    QList<QVariantMap> lines;      // its lines in AUTO order
    QVariantMap party;             // the customer (supply for goods received); empty when unknown
    QVariantMap office;            // the quorvexsys row
    QString dataFolder;            // logo.bmp is read from here; a missing logo prints without it
    PaymentQrSetting paymentQr;    // the sales receipt's PromptPay code of the grand total
};

// The document of a number, with its settings; refused when it is unknown,
// and with the failure when a read fails.
Attempt<TradePrintData> ReadTradePrintData(const Connection& c, const QString& number, int command);

// The document laid out in layout.
PageDocument TradePrintout(const TradePrintData& data, TradeLayout layout);

// The printout the screen and "velinka print trade" show: the document read
// again and laid out as its kind, the command and LINE5 choose. Refused when
// the document is unknown or has no printout for the command, and with the
// failure when a read fails.
Attempt<PageDocument> TradeDocumentPrintout(const Connection& c, const QString& number, int command);

// The trade screen's print commands: the preview of the printout, or the
// reason there is none in a message.
void ShowTradePrintout(const Connection& c, const QString& number, int command, QWidget* parent);

// Texts the layouts print.
// The number with hyphens after the prefix and after the kind digit: "P-1-000123".
QString TradePrintedNumber(const QString& number);
QString TradeHeadingAddress(const QVariantMap& office);   // OF_ADD1 OF_ADD2 OF_ADD4 OF_ZIP
QString TradeHeadingContact(const QVariantMap& office);   // " Tel. ..." " Fax. ..." " Email : ..."
QString TradePartyAddress1(const QVariantMap& party);
QString TradePartyAddress2(const QVariantMap& party);
QString TradeAmountInWords(double grandTotal);            // "<...>"

// Registers "trade" with the headless print command.
void RegisterTradePrintables();
