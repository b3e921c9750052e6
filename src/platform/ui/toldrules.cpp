/*
 * Wraps data-layer rules so that screens get a plain value back while the outcome reaches the user
 * through messages(). Each function calls its rule, shows an information or error text for a slip
 * or outcome, and returns a fallback: false, the zero date, the empty date, an empty text or
 * nothing. NewDocumentNumber builds on AskFirstDocumentNumber when a head has no stored number.
 */
#include "platform/ui/toldrules.h"

#include "data/bahttext.h"
#include "data/numbers.h"
#include "data/runningnumber.h"
#include "data/spreadsheet.h"
#include "data/terms.h"
#include "data/textexport.h"
#include "data/thaidate.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"

#include <QDir>

namespace {

// A due or end date as the screens show it: a slip told, the empty date for
// a date that is no day, an empty text for a part that is no number (the
// error the platform showed for it).
QString toldDate(const Result<QString, DateSlip>& date)
{
    if (date) return *date;
    if (date.slip() == DateSlip::NotANumber) {
        messages().error(DateSlipText(date.slip(), date.detail()));
        return QString();
    }
    messages().information(DateSlipText(date.slip()));
    return EmptyDateText();
}

} // namespace

bool IsNumberText(const QString& text)
{
    if (ReadNumber(text)) return true;
    messages().information(QStringLiteral("ตัวเลข...ไม่ถูกต้อง "));
    return false;
}

QDate TextToDate(const QString& text)
{
    const Result<QDate, DateSlip> date = ReadDate(text);
    if (date) return *date;
    messages().information(DateSlipText(date.slip()));
    return ZeroDate();
}

QString DueDate(const QString& dateText, const QString& term) { return toldDate(ComputeDueDate(dateText, term)); }

QString WarrantyEndDate(const QString& dateText, const QString& term)
{
    return toldDate(ComputeWarrantyEndDate(dateText, term));
}

QString BahtTextTold(const QString& amountText)
{
    if (const std::optional<QString> words = BahtText(amountText)) return *words;
    messages().error(BahtTextSlip(amountText));
    return QString();
}

bool ExportQueryToFile(const QString& path, QSqlQuery& query)
{
    const ExportOutcome outcome = WriteQueryExport(path, query);
    // The outcome text is shown for every outcome, success included; only Written counts as true.
    messages().information(ExportOutcomeText(outcome, path));
    return outcome == ExportOutcome::Written;
}

bool ExportSpreadsheet(const QString& path, const SheetTable& table)
{
    // Native separators are used only for the texts shown; WriteSpreadsheet gets the path as
    // given.
    const QString shown = QDir::toNativeSeparators(path);
    if (const AttemptStatus written = WriteSpreadsheet(path, table); !written) {
        messages().error(QStringLiteral("สร้างแฟ้ม Excel %1 ไม่ได้ ตรวจดูว่าโฟลเดอร์เขียนได้ และแฟ้มไม่ได้เปิดค้างอยู่ในโปรแกรมอื่น"
                                        " แล้วลองอีกครั้ง")
                             .arg(shown) +
                         QStringLiteral("\n\n") + RefusalMessage(written.refusal()));
        return false;
    }
    messages().information(QStringLiteral("สร้างแฟ้ม Excel ") + shown + QStringLiteral(" เรียบร้อยแล้ว..."));
    return true;
}

QString AskFirstDocumentNumber(const QString& head)
{
    const QString answer = messages().inputBox(QStringLiteral("กำหนดเลขที่ใบสำคัญครั้งแรก"),
                                               QStringLiteral("เลขจำนวน 6 หลัก เช่น 001007 ค่าโดยปริยาย 000001"),
                                               QStringLiteral("000001"));
    // Both checks only tell; neither stops the answer from being returned, so an answer failing
    // both shows two messages.
    if (!IsWholeNumberText(answer))
        messages().information(QStringLiteral("ต้องเป็นตัวเลข จำนวน 6 หลัก ยกเลิกแล้วเริ่มต้นใหม่ นะ."));
    if (answer.size() != RunningPartWidth)
        messages().information(QStringLiteral("ไม่ครบ 6 หลัก ยกเลิกแล้วเริ่มต้นใหม่ นะ."));
    return head + answer;
}

std::optional<QString> NewDocumentNumber(const QString& head, const QString& lastStoredNumber)
{
    // A head that fails its check is refused before any number is asked for or computed.
    if (CheckDocumentHead(head) != NumberSlip::None) {
        messages().information(ShortPrefixText(head.left(head.size() - 1), QString()));
        return std::nullopt;
    }
    const QString number =
        lastStoredNumber.isEmpty() ? AskFirstDocumentNumber(head) : NumberAfter(head, lastStoredNumber);
    // The asked-for number is checked here too, so an answer the checks in AskFirstDocumentNumber
    // only told about can still be refused.
    const NumberSlip slip = CheckDocumentNumber(number);
    if (slip == NumberSlip::None) return number;
    // A slip whose text is empty is refused without a message.
    if (const QString text = NumberSlipText(slip); !text.isEmpty()) messages().information(text);
    return std::nullopt;
}
