#include "platform/ui/failures.h"

#include "platform/ui/messageservice.h"

QString FailureSentence(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Busy:
        return QStringLiteral("ขณะนี้เครื่องอื่นกำลังใช้ข้อมูลอยู่ (ข้อมูลถูก LOCK) ยังไม่ได้บันทึกหรืออ่านข้อมูล"
                              " รอสักครู่ แล้วทำรายการเดิมอีกครั้ง");
    case FailureKind::Constraint:
        return QStringLiteral("ฐานข้อมูลไม่รับข้อมูลนี้ (อาจซ้ำกับข้อมูลที่มีอยู่แล้ว) ยังไม่ได้บันทึก"
                              " ตรวจสอบข้อมูลแล้วบันทึกอีกครั้ง");
    case FailureKind::Missing:
        return QStringLiteral("ข้อมูลนี้ถูกลบหรือเปลี่ยนจากเครื่องอื่นไปแล้ว ยังไม่ได้บันทึก"
                              " กด Refresh เพื่ออ่านข้อมูลล่าสุด แล้วทำรายการอีกครั้ง");
    case FailureKind::Damaged:
        return DamagedFileSentence();
    case FailureKind::Unconfirmed:
        return QStringLiteral("การเชื่อมต่อกับเซิร์ฟเวอร์ขาดระหว่างบันทึก จึงไม่ทราบว่ารายการนี้บันทึกแล้วหรือยัง"
                              " อย่าเพิ่งทำรายการซ้ำ: เมื่อเชื่อมต่อเซิร์ฟเวอร์ได้แล้ว กด Refresh หรือเปิดรายการนี้ดูก่อน"
                              " ถ้ายังไม่มีข้อมูลที่บันทึก จึงทำรายการใหม่");
    case FailureKind::Other:
        break;
    }
    return QStringLiteral("ไม่สามารถอ่านหรือบันทึกข้อมูลได้ ยังไม่ได้บันทึก"
                          " ตรวจสอบการเชื่อมต่อกับแฟ้มข้อมูล แล้วทำรายการอีกครั้ง");
}

QString DamagedFileSentence()
{
    return QStringLiteral("แฟ้มข้อมูลเสียหาย ยังไม่ได้บันทึกหรืออ่านข้อมูล ทำรายการซ้ำก็ไม่สำเร็จ"
                          " ให้ผู้ดูแลระบบเปิด \"ตรวจซ่อมฐานข้อมูล\" กด Repair"
                          " หากยังไม่หาย ให้นำข้อมูลสำรองกลับมา (Restore)");
}

QString FailureMessage(const DbFailure& f)
{
    // A lock held elsewhere needs no engine's words ("database is locked"):
    // they are in the log with the rest.
    if (f.kind == FailureKind::Busy) return FailureSentence(f.kind);
    return FailureSentence(f.kind) + QStringLiteral("\n\n") + f.text;
}

void TellFailure(const DbFailure& f) { messages().error(FailureMessage(f)); }

void TellFailure(const DbFailure& f, const QString& screenText)
{
    // A damaged file is never a moment's lock, and a save that may have been
    // stored must be looked for first: a screen's "try again" would have the
    // user repeat what cannot work, or store it twice.
    if (f.kind == FailureKind::Damaged || f.kind == FailureKind::Unconfirmed) return TellFailure(f);
    messages().information(screenText);
}

QString RefusalMessage(const Refusal& r)
{
    if (r.failure && (r.text.isEmpty() || r.failure->kind == FailureKind::Damaged ||
                      r.failure->kind == FailureKind::Unconfirmed))
        return FailureMessage(*r.failure);
    return r.text;
}

void TellRefusal(const Refusal& r) { messages().error(RefusalMessage(r)); }
