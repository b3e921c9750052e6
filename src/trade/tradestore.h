#pragma once
// Reading and writing trade documents and their lines. Every save that
// writes more than one row runs in one write transaction that takes the
// file's write lock at its start: the number is taken in the transaction
// that inserts the header and notes it in que (two computers never number
// two documents alike), a line write, its stock check and the header totals
// go together, and so do a delete and its checks.

#include "data/clinicsettings.h"
#include "data/connection.h"
#include "data/documentrows.h"
#include "documents/documentstore.h"
#include "data/runningnumber.h"
#include "trade/traderules.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// What a trade window reads once when it opens: a view of the clinic's
// settings (ReadClinicSettings).
struct TradeSettings {
    bool vatRegistered = false;    // sevrsys.F_PER1 "1"
    bool pricesIncludeVat = false; // quorvexsys.TYPE_VAT "1"
    QString prefixes[9];           // quorvexsys.PREFIX1 .. PREFIX8 (index = kind digit)
    QString salesForm;             // quorvexsys.LINE5
};
// The trade part of the clinic's settings.
TradeSettings TradeSettingsOf(const ClinicSettings& clinic);
DbResult<TradeSettings> ReadTradeSettings(const Connection& c);

// A window's kind and the rules it saves by.
struct TradeContext {
    TradeKind kind;
    bool pricesIncludeVat = false;
    QString head; // the prefix of the kind and its digit: the first five characters of its numbers
};
TradeContext TradeContextFor(const TradeKind& kind, const TradeSettings& settings);

// Moving through the documents of the head by their numbers (no list held
// open). An empty number: there is none.
DbResult<QString> FirstTradeDocument(const Connection& c, const TradeContext& t);
DbResult<QString> LastTradeDocument(const Connection& c, const TradeContext& t);
// The document after (step 1) or before (step -1) a number, or empty at the end.
DbResult<QString> NeighbourTradeDocument(const Connection& c, const TradeContext& t, const QString& from, int step);
// The first document of the head whose number starts with the text, or empty.
DbResult<QString> TradeDocumentStartingWith(const Connection& c, const TradeContext& t, const QString& text);

// The header row (every column), or no row.
DbResult<std::optional<QVariantMap>> ReadTradeHeader(const Connection& c, const TradeContext& t, const QString& number);
// The lines of a document in AUTO order, every column.
DbResult<QList<QVariantMap>> ReadTradeLines(const Connection& c, const TradeContext& t, const QString& number);
QList<TradeLineValues> AsTradeLineValues(const QList<QVariantMap>& lines);

// The party row (customer or supply by the kind) of a code, or of a name
// exactly; no row when there is none.
DbResult<std::optional<QVariantMap>> ReadTradeParty(const Connection& c, const TradeContext& t, const QString& code);
DbResult<std::optional<QVariantMap>> ReadTradePartyByName(const Connection& c, const TradeContext& t, const QString& name);

struct Salesperson {
    QString number, name; // SALE_NO, SALE_NAME
};
// The salespeople (table sale) in the table's order.
DbResult<QList<Salesperson>> ReadSalespeople(const Connection& c);

// The header columns a save writes.
struct TradeHeader {
    QString date;                                        // INV_DATE
    QString partyCode, partyName, partyCard, partyBirth; // CUST_NO, CUST_NAME, CUST_CARD, CUST_BIRTH
    QString salespersonNo, salespersonName;              // SALE_NO, SALE_NAME
    QString reference;                                   // REF_ORDER
    QString dueDate;                                     // DUE_DATE
    QString terms;                                       // CUST_CRE
    double discount = 0;                                 // CUST_DISC and DISCOUNT
};


// Saves a new document of the context's head. The first number of a head
// is asked (before the write lock is taken); the number itself is the
// highest stored one plus one, taken inside the transaction that inserts
// the header (totals from no lines: all 0, the discount kept for the lines
// to come) and notes the number in que (goods received: QUE_ORD_N,
// QUE_ORD_V). Refused, with the slip for the screen to tell, when no number
// can be issued: a head of a prefix that is not 4 characters (nothing is
// asked then) or a number that CheckDocumentNumber refuses.
HeaderSaveResult InsertTradeDocument(const Connection& c, const TradeContext& t, const TradeHeader& h);
// Rewrites a stored document's header; its number never changes, its
// totals are recomputed from its stored lines with the new discount. FG_OK
// keeps its stored value unless the terms change (then 1 for "สด", else 0);
// FG_BILL and every column the screen does not set keep their values. A
// document deleted meanwhile is a Missing failure.
HeaderSaveResult UpdateTradeDocument(const Connection& c, const TradeContext& t, const QString& number,
                                    const TradeHeader& h);

// Deletes a document that has no lines: the check and the delete in one transaction.
DbResult<HeaderDeleteOutcome> DeleteTradeDocument(const Connection& c, const TradeContext& t, const QString& number);

// A line as the line panel saves it.
struct TradeLineInput {
    QString itemCode, itemName, unit; // PRO_NO, PRO_NAME, PRO_UNIT from the item
    QString serial, detail;           // ATTRIB, ATTRIB2
    QString warrantyDate;             // WARN_DATE
    bool trackedItem = false;         // the item's CUT_STOCK is "1"
    double quantity = 0, unitPrice = 0, discount = 0, taxRate = 0;
};


// Inserts a line (editAuto 0) or rewrites line editAuto of the document,
// with its stock check and the header totals, in one write transaction.
// Stock check of a tracked item (quotations have none): a sale may take
// what is on hand plus what the line being changed holds; a goods-received
// line may not leave the item's stock on hand below zero (on hand − the
// line's current quantity + the new one). A change that does not lower the
// item's stock (a smaller sale, more goods received) is never refused, even
// where the stock is already below zero; a changed line of an item no longer
// tracked gives back what its stored line moved and is checked for that.
// CUT_STOCK, STK_POST (by the kind, 0 for an untracked item), EARN 1 for a
// new line; a changed line keeps EARN, V_STATUS, S_PRICE, FG_BILL and
// P_BILL. A document or line that is no longer stored, or a line of another
// document, is a Missing failure.
DbResult<LineWritten> SaveTradeLine(const Connection& c, const TradeContext& t, const QString& number,
                              const TradeLineInput& line, int editAuto = 0);
// Deletes a line and rewrites the header totals, in one transaction. A
// goods-received line whose units were dispensed or sold meanwhile (the
// stock on hand would fall below zero without it) is refused: NotEnoughStock.
DbResult<LineWritten> DeleteTradeLine(const Connection& c, const TradeContext& t, const QString& number, int lineAuto);
// Recomputes a stored document's totals from its lines and its stored
// discount and writes them into its header (inside the caller's
// transaction when there is one).
DbStatus RewriteTradeTotals(const Connection& c, const TradeContext& t, const QString& number);

// The stock the line panel shows: the item's stock on hand, plus, for a
// changed sale line of the same item, what the line holds.
DbResult<double> AvailableForTradeLine(const Connection& c, const TradeContext& t, const QString& itemCode, int editAuto);

// The documents of one trade window's kind and head as its screen reads
// and writes them.
class TradeStore : public DocumentStore {
public:
    explicit TradeStore(const Connection& c) : c_(c) {}
    void setContext(const TradeContext& t) { t_ = t; }

    DbResult<std::optional<QVariantMap>> readHeader(const QString& key) const override { return ReadTradeHeader(c_, t_, key); }
    DbResult<QList<QVariantMap>> readLines(const QString& key) const override { return ReadTradeLines(c_, t_, key); }
    DbResult<LineWritten> saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const override;
    DbResult<LineWritten> deleteLine(const QString& key, const QVariant& lineKey) const override
    {
        return DeleteTradeLine(c_, t_, key, lineKey.toInt());
    }
    DbResult<HeaderDeleteOutcome> deleteHeader(const QString& key) const override { return DeleteTradeDocument(c_, t_, key); }
    DbResult<QString> first() const override { return FirstTradeDocument(c_, t_); }
    DbResult<QString> last() const override { return LastTradeDocument(c_, t_); }
    DbResult<QString> neighbour(const QString& from, int step) const override
    {
        return NeighbourTradeDocument(c_, t_, from, step);
    }
    DbResult<QString> startingWith(const QString& text) const override { return TradeDocumentStartingWith(c_, t_, text); }
    // A document of the kind's prefix (the head without its digit).
    bool takesLines(const QString& key) const override { return key.startsWith(t_.head.left(4)); }

private:
    const Connection& c_;
    TradeContext t_;
};
