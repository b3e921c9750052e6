/*
 * Reads and writes the customer and supplier bills for the billing screens. sourceOf describes
 * where each side's bills live: the table, the key columns and the condition that leaves out
 * marked documents. The read functions run their queries and turn the rows into lists through
 * billsOf and documentsOf. SaveBillStatus records one status for every document of a bill, plus a
 * payment history row, in a single transaction. ReadPaymentDetails reads the latest payment row
 * back. The text helpers split a bill key into its year, month, kind and number for headings and
 * printouts.
 */
#include "billing/billingstore.h"

#include "data/money.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/textsearch.h"
#include "data/thaidate.h"

#include <QTime>

namespace {

// Column and condition names for one side. They are spliced into SQL text, so they come only from
// the two fixed values in sourceOf.
struct BillSource {
    QString table;
    QString bill;     // the bill key column
    QString number;   // the document number column
    QString date;
    QString amount;
    QString notMarked; // the condition that leaves out documents marked FG_BILL 1
};

// Any side other than Customer gets the supplier source.
const BillSource& sourceOf(BillSide side)
{
    // service.FG_BILL is a text column, order0.FG_BILL a number; NULL or
    // empty is no mark.
    static const BillSource customer{QStringLiteral("service"), QStringLiteral("PBILL"), QStringLiteral("SERV_NO"),
                                     QStringLiteral("SERV_DATE"), QStringLiteral("TOTAL"),
                                     QStringLiteral("coalesce(trim(FG_BILL), '') <> '1'")};
    static const BillSource supplier{QStringLiteral("order0"), QStringLiteral("P_BILL"), QStringLiteral("INV_NO"),
                                     QStringLiteral("INV_DATE"), QStringLiteral("SUM_TOTAL"),
                                     QStringLiteral("coalesce(FG_BILL, 0) <> 1")};
    return side == BillSide::Customer ? customer : supplier;
}

// Columns must arrive in the order document number, date, due date, party number, amount, status,
// as both document queries select them. Each stored amount keeps its full value, but the total
// adds the two-decimal BillAmount values in Money, so it equals the sum of the amounts as shown.
BillDocuments documentsOf(const QList<QVariantList>& rows)
{
    BillDocuments d;
    Money total;
    d.documents.reserve(rows.size());
    for (const QVariantList& r : rows) {
        BillDocument doc{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                         r.value(3).toString(), r.value(4).toDouble(), r.value(5).toInt()};
        total += Money::fromDouble(BillAmount(doc.amount));
        d.documents.append(doc);
    }
    d.total = total.toDouble();
    return d;
}

// Columns are bill key, party number, party name, amount. The grand total is summed the same way
// as in documentsOf.
BillList billsOf(const QList<QVariantList>& rows)
{
    BillList list;
    Money grandTotal;
    list.rows.reserve(rows.size());
    for (const QVariantList& r : rows) {
        BillRow row{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toDouble()};
        grandTotal += Money::fromDouble(BillAmount(row.amount));
        list.rows.append(row);
    }
    list.grandTotal = grandTotal.toDouble();
    return list;
}

} // namespace

bool PaymentDetails::isEmpty() const
{
    // A cheque date that holds only slashes and spaces counts as blank, as does a date with
    // nothing in it.
    return cash == 0 && cheque == 0 && bank.trimmed().isEmpty() && branch.trimmed().isEmpty() &&
           chequeNo.trimmed().isEmpty() && chequeDate.trimmed().remove(QLatin1Char('/')).trimmed().isEmpty();
}

// The amount printed with two decimals by the pattern, then read back as a number, so totals add
// the shown figures.
double BillAmount(double amount) { return FormatNumber(amount, QStringLiteral("########0.00")).toDouble(); }

// Lets other queries apply the customer side's "not marked" condition.
QString BillableVisitSql() { return sourceOf(BillSide::Customer).notMarked; }

DbResult<BillList> ReadCustomerBills(const Connection& c, const QString& beginKey, const QString& endKey,
                                     const QString& kind, int status)
{
    // One row per visit, with no grouping: a bill with three visits for one customer lists three
    // rows. The kind is the fifth character of SERV_NO. A NULL FG_OK matches status 0. Both
    // due-date keys are inclusive.
    const auto rows = FetchValueRows(
        c,
        QStringLiteral("select PBILL, CUST_NO, CUST_NAME, TOTAL from service"
                       " where %1 between :pbegin and :pend and substr(SERV_NO, 5, 1) = :pkind"
                       " and coalesce(FG_OK, 0) = :pstatus and %2"
                       " order by PBILL, CUST_NO, SERV_NO")
            .arg(DateKeySql(QStringLiteral("DUE_DATE")), sourceOf(BillSide::Customer).notMarked),
        {{"pbegin", beginKey}, {"pend", endKey}, {"pkind", kind}, {"pstatus", status}});
    if (!rows) return rows.failure();
    return billsOf(*rows);
}

DbResult<BillDocuments> ReadCustomerBillLines(const Connection& c, const QString& bill, const QString& customerNo,
                                              const QString& beginKey, const QString& endKey)
{
    const auto rows = FetchValueRows(
        c,
        QStringLiteral("select SERV_NO, SERV_DATE, DUE_DATE, CUST_NO, TOTAL, FG_OK from service"
                       " where PBILL = :pbill and CUST_NO = :pcust and %1 between :pbegin and :pend and %2"
                       " order by SERV_NO")
            .arg(DateKeySql(QStringLiteral("DUE_DATE")), sourceOf(BillSide::Customer).notMarked),
        {{"pbill", bill}, {"pcust", customerNo}, {"pbegin", beginKey}, {"pend", endKey}});
    if (!rows) return rows.failure();
    return documentsOf(*rows);
}

DbResult<BillList> ReadSupplierBills(const Connection& c, int month, int beYear, const QString& kind)
{
    // A month or year out of range gives an empty list rather than a failure.
    if (month < 1 || month > 12 || beYear < 1000 || beYear > 9999) return BillList();
    // The key's first four characters are the year's last two digits and
    // the month, the fifth the kind: one range of the bill-key index.
    const QString prefix = QStringLiteral("%1%2").arg(beYear % 100, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')) + kind;
    const TextRange range = PrefixRange(prefix);
    // Unlike the customer query, this one groups by bill and supplier and sums the amounts. The
    // left join keeps documents whose supplier has no supply row, with an empty name.
    const auto rows = FetchValueRows(
        c,
        QStringLiteral("select o.P_BILL, o.CUST_NO, max(s.CUST_NAME), sum(o.SUM_TOTAL) from order0 o"
                       " left join supply s on s.CUST_NO = o.CUST_NO"
                       " where o.P_BILL >= :pfrom and o.P_BILL < :pbelow and coalesce(o.FG_BILL, 0) <> 1"
                       " group by o.P_BILL, o.CUST_NO order by o.P_BILL, o.CUST_NO"),
        {{"pfrom", range.from}, {"pbelow", range.below}});
    if (!rows) return rows.failure();
    return billsOf(*rows);
}

DbResult<BillDocuments> ReadSupplierBillDocuments(const Connection& c, const QString& bill, const QString& supplierNo)
{
    // There is no period filter here: every unmarked document of the bill and supplier is listed.
    const auto rows = FetchValueRows(
        c,
        QStringLiteral("select INV_NO, INV_DATE, DUE_DATE, CUST_NO, SUM_TOTAL, FG_OK from order0"
                       " where P_BILL = :pbill and CUST_NO = :pcust and %1 order by INV_NO")
            .arg(sourceOf(BillSide::Supplier).notMarked),
        {{"pbill", bill}, {"pcust", supplierNo}});
    if (!rows) return rows.failure();
    return documentsOf(*rows);
}

DbStatus SaveBillStatus(const Connection& c, BillSide side, const QString& bill, const QString& partyNo,
                        const QStringList& documentNumbers, int status, const PaymentDetails& payment,
                        const QString& user)
{
    const BillSource& s = sourceOf(side);
    // The status updates and the payment row commit together. Any error returns before
    // commitStatus is reached.
    WriteTransaction t(c);
    if (!t.isActive()) return t.failure();
    const QString update = QStringLiteral("update %1 set FG_OK = :pfg_ok where %2 = :pinv_no and %3 = :pbill"
                                          " and CUST_NO = :pcust")
                               .arg(s.table, s.number, s.bill);
    // Each listed document is updated by its number, bill and party. The first failing update
    // stops the loop and its status is returned.
    for (const QString& number : documentNumbers) {
        const DbStatus done =
            ExecuteOnRow(c, update, {{"pfg_ok", status}, {"pinv_no", number}, {"pbill", bill}, {"pcust", partyNo}});
        if (!done) return done;
    }
    // Each save adds a new bill_pay row. Earlier rows stay, and ReadPaymentDetails reads only the
    // newest. Bank, branch and cheque number are trimmed, while the cheque date is stored as
    // given.
    const auto recorded = Execute(
        c,
        QStringLiteral("insert into bill_pay (P_BILL, CUST_NO, PAY_DATE, PAY_TIME, FG_OK, CASH, CHEQUE, BANK, BRANCH,"
                       " CHEQUE_NO, CHEQUE_DATE, USRNAME) values (:pbill, :pcust, :pdate, :ptime, :pfg_ok, :pcash,"
                       " :pcheque, :pbank, :pbranch, :pchequeno, :pchequedate, :puser)"),
        {{"pbill", bill}, {"pcust", partyNo}, {"pdate", TodayText()},
         {"ptime", QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))}, {"pfg_ok", status},
         {"pcash", payment.cash}, {"pcheque", payment.cheque}, {"pbank", payment.bank.trimmed()},
         {"pbranch", payment.branch.trimmed()}, {"pchequeno", payment.chequeNo.trimmed()},
         {"pchequedate", payment.chequeDate}, {"puser", user}});
    if (!recorded) return recorded.failure();
    return t.commitStatus();
}

DbResult<std::optional<PaymentDetails>> ReadPaymentDetails(const Connection& c, const QString& bill,
                                                           const QString& partyNo)
{
    // The newest row by AUTO wins.
    const auto row = FetchRow(c,
                              QStringLiteral("select * from bill_pay where P_BILL = :pbill and CUST_NO = :pcust"
                                             " order by AUTO desc limit 1"),
                              {{"pbill", bill}, {"pcust", partyNo}});
    if (!row) return row.failure();
    // No payment row yet is a success holding an empty optional, not a failure.
    if (!row->has_value()) return std::optional<PaymentDetails>();
    const QVariantMap& r = **row;
    PaymentDetails p;
    p.cash = r.value(QStringLiteral("CASH")).toDouble();
    p.cheque = r.value(QStringLiteral("CHEQUE")).toDouble();
    p.bank = r.value(QStringLiteral("BANK")).toString();
    p.branch = r.value(QStringLiteral("BRANCH")).toString();
    p.chequeNo = r.value(QStringLiteral("CHEQUE_NO")).toString();
    p.chequeDate = r.value(QStringLiteral("CHEQUE_DATE")).toString();
    p.status = r.value(QStringLiteral("FG_OK")).toInt();
    p.recordedOn = r.value(QStringLiteral("PAY_DATE")).toString();
    p.recordedAt = r.value(QStringLiteral("PAY_TIME")).toString();
    p.user = r.value(QStringLiteral("USRNAME")).toString();
    return std::optional<PaymentDetails>(p);
}

QString BillMonthName(const QString& bill)
{
    static const QStringList names = {
        QStringLiteral("มกราคม"), QStringLiteral("กุมภาพันธ์"), QStringLiteral("มีนาคม"), QStringLiteral("เมษายน"),
        QStringLiteral("พฤษภาคม"), QStringLiteral("มิถุนายน"), QStringLiteral("กรกฎาคม"), QStringLiteral("สิงหาคม"),
        QStringLiteral("กันยายน"), QStringLiteral("ตุลาคม"), QStringLiteral("พฤศจิกายน")};
    // The third and fourth characters of the key are the month. "01" to "11" pick the matching
    // name, and any other text, including "12" or a short key, gets the final name.
    const QString mm = bill.mid(2, 2);
    for (int m = 1; m <= 11; ++m)
        if (mm == QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))) return names.at(m - 1);
    return QStringLiteral("ธันวาคม");
}

QString BillMonthHeading(const QString& bill)
{
    // Prefixes the digits 25 to the key's two year digits, so a key starting "6703" gives the year
    // 2567.
    return QStringLiteral("เดือน ") + BillMonthName(bill) + QStringLiteral(" พ.ศ. 25") + bill.left(2);
}

QString PrintedBillNumber(const QString& bill)
{
    // Keys of five characters or fewer are returned as they are. A longer key such as "67031001"
    // prints as "67-03-1-001".
    if (bill.size() <= 5) return bill;
    return bill.left(2) + QLatin1Char('-') + bill.mid(2, 2) + QLatin1Char('-') + bill.mid(4, 1) + QLatin1Char('-') +
           bill.mid(5);
}
