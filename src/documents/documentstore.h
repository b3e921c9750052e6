#pragma once
// What a document screen reads and writes through. A document is a header
// with its lines, found by its key (a visit number, a trade document
// number, a product set's code). Every answer is one DbResult: the outcome,
// or the failure. The store tells nothing; the screen does.

#include "data/documentrows.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A line as a line panel saves it. Each store takes the fields its lines
// have (a product set's line has no discount, only a trade line a serial
// number, a detail and a warranty).
struct DocumentLine {
    QString itemCode, itemName, unit, group;
    QString cutStock; // the item's CUT_STOCK: "1" when its stock is counted
    QString serial, detail, warrantyDate;
    double quantity = 0, price = 0, discount = 0, taxRate = 0;

    bool stockItem() const { return cutStock == QLatin1String("1"); }
};

class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    // The header row, or none when there is no such document.
    virtual DbResult<std::optional<QVariantMap>> readHeader(const QString& key) const = 0;
    // Its lines in line order.
    virtual DbResult<QList<QVariantMap>> readLines(const QString& key) const = 0;
    // Inserts a line (lineKey null) or rewrites the line of that key, with
    // its checks, in one write transaction. A document or line no longer
    // stored is a Missing failure: nothing is written.
    virtual DbResult<LineWritten> saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const = 0;
    // Deletes a line; a line no longer stored is a Missing failure.
    virtual DbResult<LineWritten> deleteLine(const QString& key, const QVariant& lineKey) const = 0;
    // Deletes the header while it has no lines: the check and the delete in
    // one transaction, so that lines saved meanwhile keep their document.
    virtual DbResult<HeaderDeleteOutcome> deleteHeader(const QString& key) const = 0;

    // Moving through the documents by key; an empty key: there is none.
    virtual DbResult<QString> first() const = 0;
    virtual DbResult<QString> last() const = 0;
    // The document after (step 1) or before (step -1) a key, or empty at the end.
    virtual DbResult<QString> neighbour(const QString& from, int step) const = 0;
    // The first document of this store whose key starts with the text, or
    // empty (a store whose screen has no search page finds none).
    virtual DbResult<QString> startingWith(const QString& /*text*/) const { return QString(); }

    // Whether lines may be added to the document of a key (one of this
    // store's numbering, not a document the screen only shows).
    virtual bool takesLines(const QString& /*key*/) const { return true; }
};
