#include "data/runningnumber.h"

#include "data/connection.h"
#include "data/numbers.h"
#include "data/textsearch.h"

namespace {

// A whole number: an optional minus sign and digits, nothing else (no
// blanks, no plus sign, which would otherwise end up inside a stored number).
std::optional<qlonglong> readWholeNumber(const QString& text)
{
    const QString digits = text.startsWith(u'-') ? text.mid(1) : text;
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}

constexpr int kRunningStart = 5; // the running part begins at character 6
constexpr int kRunningWidth = RunningPartWidth;

} // namespace

QString DocumentHead(const QString& prefix, const QString& kindDigit) { return prefix + kindDigit; }

bool IsWholeNumberText(const QString& text) { return readWholeNumber(text).has_value(); }

QString NumberAfter(const QString& head, const QString& lastNumber)
{
    const QString running = lastNumber.mid(kRunningStart, kRunningWidth);
    const std::optional<qlonglong> value = readWholeNumber(running);
    if (!value) return head + running;
    return head + ZeroPad(QString::number(*value + 1), kRunningWidth);
}

NumberSlip CheckDocumentHead(const QString& head)
{
    return head.size() == kRunningStart ? NumberSlip::None : NumberSlip::ShortHead;
}

NumberSlip CheckDocumentNumber(const QString& number)
{
    const QString running = number.mid(kRunningStart);
    const std::optional<qlonglong> value = readWholeNumber(running);
    if (!value) return NumberSlip::NotANumber;
    if (*value > 999999) return NumberSlip::PastLast;
    if (running.size() != kRunningWidth) return NumberSlip::WrongLength;
    // A minus sign is refused even on zeros ("-00000"): it must never be
    // stored inside a document number.
    if (running.startsWith(u'-')) return NumberSlip::Negative;
    return NumberSlip::None;
}

QString NumberSlipText(NumberSlip slip)
{
    switch (slip) {
    case NumberSlip::NotANumber:
        return QStringLiteral(" ยังไม่สามารถกำหนดเลขที่ใบสำคัญตอนนี้ได้ ... รอสักครู่ และดำเนินการใหม่อีกครั้ง");
    case NumberSlip::PastLast:
        return QStringLiteral("เลขที่ใบสำคัญเกิน 999999 แล้ว ไม่สามารถบันทึกได้ กรุณาเปลี่ยนรหัสนำหน้าเลขที่ใบสำคัญ");
    case NumberSlip::Negative:
        return QStringLiteral("เลขที่ใบสำคัญครั้งแรกต้องไม่ติดลบ ยังไม่ได้บันทึก"
                              " กรุณาบันทึกใหม่ แล้วใส่ตัวเลข 6 หลักที่ไม่มีเครื่องหมายลบ เช่น 000001");
    case NumberSlip::ShortHead:   // worded by the caller, who knows where the prefix is set (ShortPrefixText)
    case NumberSlip::WrongLength: // told when the number was asked
    case NumberSlip::None: break;
    }
    return {};
}

QString ShortPrefixText(const QString& prefix, const QString& settingsField)
{
    const QString wrong =
        QStringLiteral("รหัสนำหน้าเลขที่ใบสำคัญ \"%1\" ต้องมี 4 หลักพอดี จึงยังออกเลขที่ใบสำคัญใหม่ไม่ได้").arg(prefix);
    if (settingsField.isEmpty()) return wrong + QStringLiteral(" กรุณาแจ้งผู้ดูแลระบบให้แก้ไขรหัสนำหน้านี้");
    return wrong + QStringLiteral(" กรุณาแก้ไขที่ช่อง \"%1\" ในหน้าจอ ระบบการทำงาน / ตั้งค่าการพิมพ์ (เมนู ข้อมูลอ้างอิง)"
                                  " แล้วเปิดหน้าจอนี้ใหม่")
                       .arg(settingsField);
}

DbResult<QString> LastStoredNumber(const Connection& c, const QString& table, const QString& column, const QString& head)
{
    // Table and column names come from the program, never from the user.
    // The range keeps the search inside the head on the index; the prefix
    // test repeats the head check for heads shorter than five characters.
    QString upper = head;
    if (!upper.isEmpty()) upper[upper.size() - 1] = QChar(upper.back().unicode() + 1);
    const DbResult<std::optional<QVariant>> last =
        FetchValue(c,
                   QStringLiteral("select max(%2) from %1 where %2 >= :head_bill and %2 < :head_next"
                                  " and substr(%2, 1, 5) = :head_bill")
                       .arg(table, column),
                   {{"head_bill", head}, {"head_next", upper}});
    if (!last) return last.failure();
    return last->value_or(QVariant()).toString();
}

namespace {

DbResult<QString> oneNumber(const Connection& c, const QString& sql, Bindings bindings)
{
    const DbResult<std::optional<QVariant>> v = FetchValue(c, sql, bindings);
    if (!v) return v.failure();
    return v->value_or(QVariant()).toString();
}

} // namespace

DbResult<QString> FirstNumberOfHead(const Connection& c, const QString& table, const QString& column, const QString& head)
{
    const TextRange range = PrefixRange(head);
    return oneNumber(c, QStringLiteral("select min(%2) from %1 where %2 >= :h and %2 < :e").arg(table, column),
                     {{"h", range.from}, {"e", range.below}});
}

DbResult<QString> NeighbourNumber(const Connection& c, const QString& table, const QString& column, const QString& head,
                                  const QString& from, int step)
{
    const TextRange range = PrefixRange(head);
    // One bound on each side: the number moved from is the near one (of two
    // lower bounds SQLite would seek by the first), the head's end the far one.
    if (step > 0) {
        const QString after = from < range.from ? range.from : from;
        return oneNumber(c, QStringLiteral("select min(%2) from %1 where %2 > :f and %2 < :e").arg(table, column),
                         {{"f", after}, {"e", range.below}});
    }
    const QString before = from > range.below ? range.below : from;
    return oneNumber(c, QStringLiteral("select max(%2) from %1 where %2 < :f and %2 >= :h").arg(table, column),
                     {{"f", before}, {"h", range.from}});
}

DbResult<QString> NumberStartingWith(const Connection& c, const QString& table, const QString& column,
                                     const QString& head, const QString& text)
{
    if (!text.startsWith(head) && !head.startsWith(text)) return QString();
    const QString from = text.size() > head.size() ? text : head;
    const DbResult<QString> found =
        oneNumber(c, QStringLiteral("select min(%2) from %1 where %2 >= :f and %2 < :e").arg(table, column),
                  {{"f", from}, {"e", PrefixRange(head).below}});
    if (!found) return found;
    return found->startsWith(text) ? *found : QString();
}

DbStatus NoteLastNumber(const Connection& c, const QString& queColumn, const QString& number)
{
    const DbResult<int> n = Execute(c, QStringLiteral("update que set %1 =:pnumber where que_no =:pno").arg(queColumn),
                                    {{"pnumber", number}, {"pno", QStringLiteral("0")}});
    if (!n) return n.failure();
    return Succeeded();
}
