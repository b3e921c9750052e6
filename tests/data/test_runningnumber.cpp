/*
 * Checks how NewDocumentNumber issues the next document number under a head. With nothing stored,
 * it asks for a six-digit first number through a ScriptedMessageService input box. Otherwise it
 * adds one to the six-digit running part of the last stored number. Each newNumber row gives the
 * last stored number, the scripted answer, the number expected (empty when refused) and the
 * information texts expected in order. Other tests read the last number under a head from a
 * fixture database with LastStoredNumber and note a new one with NoteLastNumber. The last test
 * checks that a head whose prefix is not four characters is refused without asking.
 */
#include "data/runningnumber.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "support/fixture.h"

#include <QtTest>

namespace {
// These texts are compared exactly with what the message service records, so any change in wording
// here or in the numbering code fails the rows that name them.
const QString kNotNumber = QStringLiteral("ต้องเป็นตัวเลข จำนวน 6 หลัก ยกเลิกแล้วเริ่มต้นใหม่ นะ.");
const QString kNotSix = QStringLiteral("ไม่ครบ 6 หลัก ยกเลิกแล้วเริ่มต้นใหม่ นะ.");
const QString kCannotNumber =
    QStringLiteral(" ยังไม่สามารถกำหนดเลขที่ใบสำคัญตอนนี้ได้ ... รอสักครู่ และดำเนินการใหม่อีกครั้ง");
const QString kPassed999999 =
    QStringLiteral("เลขที่ใบสำคัญเกิน 999999 แล้ว ไม่สามารถบันทึกได้ กรุณาเปลี่ยนรหัสนำหน้าเลขที่ใบสำคัญ");
const QString kNegative = QStringLiteral("เลขที่ใบสำคัญครั้งแรกต้องไม่ติดลบ ยังไม่ได้บันทึก"
                                         " กรุณาบันทึกใหม่ แล้วใส่ตัวเลข 6 หลักที่ไม่มีเครื่องหมายลบ เช่น 000001");
// kCancel is only a marker that newNumber turns into a cancelled input box; it is never typed as
// an answer.
const QString kCancel = QStringLiteral("<cancel>");
} // namespace

class TestRunningNumber : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newNumber_data();
    void newNumber();
    void lastStoredNumberStaysInsideItsHead();
    void aPrefixNotOfFourCharactersAsksNothing_data();
    void aPrefixNotOfFourCharactersAsksNothing();
};

void TestRunningNumber::newNumber_data()
{
    QTest::addColumn<QString>("lastStored"); // empty: the head has no number yet
    QTest::addColumn<QString>("answer");     // typed into the first-number box, or kCancel
    QTest::addColumn<QString>("expected");   // empty: refused, the document is not saved
    QTest::addColumn<QStringList>("shown");

    // newNumber builds the same head, so every stored and expected number in these rows is this
    // head followed by six characters.
    const QString head = DocumentHead(QStringLiteral("V001"), QStringLiteral("1"));

    QTest::newRow("first number typed") << "" << "000050" << head + "000050" << QStringList();
    // Cancelling the first-number box is not a refusal: the number expected is the head with
    // 000001.
    QTest::newRow("first number cancelled") << "" << kCancel << head + "000001" << QStringList();
    QTest::newRow("one digit") << "" << "1" << "" << QStringList{kNotSix};
    QTest::newRow("two digits") << "" << "12" << "" << QStringList{kNotSix};
    // Six characters, one of them a letter: the length check passes, so only the not-a-number and
    // cannot-number texts appear, in that order.
    QTest::newRow("six characters, not a number") << "" << "12345a" << "" << QStringList{kNotNumber, kCannotNumber};
    // Three letters fail both checks, and the texts come in the order not-a-number, not-six,
    // cannot-number.
    QTest::newRow("short, not a number") << "" << "abc" << "" << QStringList{kNotNumber, kNotSix, kCannotNumber};
    // A leading minus on six characters is reported only as negative, and minus zero counts too,
    // so the sign decides and not the value.
    QTest::newRow("negative") << "" << "-00001" << "" << QStringList{kNegative};
    QTest::newRow("minus zero") << "" << "-00000" << "" << QStringList{kNegative};
    // Five characters with a minus show only the length text; the negative text is not reached.
    QTest::newRow("negative and short") << "" << "-0001" << "" << QStringList{kNotSix};
    // A plus sign is not read as a sign: the answer counts as not a number.
    QTest::newRow("plus sign") << "" << "+00001" << "" << QStringList{kNotNumber, kCannotNumber};
    // Blanks are not trimmed: " 0001 " has six characters, so the length passes and the blanks
    // make it not a number.
    QTest::newRow("blanks around") << "" << " 0001 " << "" << QStringList{kNotNumber, kCannotNumber};
    // Seven digits give the length text and then the over-999999 text.
    QTest::newRow("seven digits") << "" << "1234567" << "" << QStringList{kNotSix, kPassed999999};

    // With a stored number nothing is asked, and the running part goes up by one while keeping six
    // digits with leading zeros.
    QTest::newRow("next after 000050") << head + "000050" << "" << head + "000051" << QStringList();
    QTest::newRow("next carries a digit") << head + "000099" << "" << head + "000100" << QStringList();
    QTest::newRow("next after 999998") << head + "999998" << "" << head + "999999" << QStringList();
    // 999999 has no six-digit successor, so no number is given and the over-999999 text is shown.
    QTest::newRow("next after 999999") << head + "999999" << "" << "" << QStringList{kPassed999999};
    // A stored running part that is not digits gives only the cannot-number text.
    QTest::newRow("stored running part not a number") << head + "ABCDEF" << "" << "" << QStringList{kCannotNumber};
}

void TestRunningNumber::newNumber()
{
    QFETCH(QString, lastStored);
    QFETCH(QString, answer);
    QFETCH(QString, expected);
    QFETCH(QStringList, shown);

    const QString head = DocumentHead(QStringLiteral("V001"), QStringLiteral("1"));
    ScriptedMessageService messages;
    // An empty answer scripts nothing; rows with a stored number rely on this, since any input box
    // they raised would fail the information-only check below.
    if (answer == kCancel)
        messages.cancelInput();
    else if (!answer.isEmpty())
        messages.input(answer);

    const std::optional<QString> number = NewDocumentNumber(head, lastStored);
    // A refused number (nullopt) compares as an empty string, matching the empty expected column.
    QCOMPARE(number.value_or(QString()), expected);

    QList<ScriptedMessageService::Entry> entries = messages.entries;
    // Only with nothing stored must the first entry be the first-number input box with its fixed
    // title and text. It is taken off so that only information boxes remain.
    if (lastStored.isEmpty()) {
        QVERIFY(!entries.isEmpty());
        const ScriptedMessageService::Entry box = entries.takeFirst();
        QCOMPARE(box.kind, ScriptedMessageService::Entry::Input);
        QCOMPARE(box.title, QStringLiteral("กำหนดเลขที่ใบสำคัญครั้งแรก"));
        QCOMPARE(box.text, QStringLiteral("เลขจำนวน 6 หลัก เช่น 001007 ค่าโดยปริยาย 000001"));
    }
    QStringList texts;
    // Every remaining entry must be an information box, and their texts, in order, must equal the
    // expected list.
    for (const ScriptedMessageService::Entry& e : entries) {
        QCOMPARE(e.kind, ScriptedMessageService::Entry::Information);
        texts << e.text;
    }
    QCOMPARE(texts, shown);
}

void TestRunningNumber::lastStoredNumberStaysInsideItsHead()
{
    DataFolderFixture f;
    // With no rows yet the result still holds a value, an empty string, since it is dereferenced
    // here.
    QCOMPARE(*LastStoredNumber(f.db(), QStringLiteral("service"), QStringLiteral("serv_no"), QStringLiteral("SV011")), QString());
    // Rows under SV012, a higher running part under SV010 and the short SV0110 are all present so
    // the read for SV011 can be seen to ignore them.
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV011000004'), ('SV011000005'), ('SV012000009'),"
                   " ('SV010999999'), ('SV0110')");
    // SV011000005 is the larger of the two full numbers under SV011; SV0110 also starts with SV011
    // but is not returned.
    QCOMPARE(*LastStoredNumber(f.db(), QStringLiteral("service"), QStringLiteral("serv_no"), QStringLiteral("SV011")),
             QStringLiteral("SV011000005"));
    QCOMPARE(*LastStoredNumber(f.db(), QStringLiteral("service"), QStringLiteral("serv_no"), QStringLiteral("SV012")),
             QStringLiteral("SV012000009"));
    // The next visit after the last one, noted in the number record.
    const std::optional<QString> next = NewDocumentNumber(
        QStringLiteral("SV011"), *LastStoredNumber(f.db(), QStringLiteral("service"), QStringLiteral("serv_no"), QStringLiteral("SV011")));
    // 000005 plus one gives SV011000006.
    QCOMPARE(next.value_or(QString()), QStringLiteral("SV011000006"));
    // The number is noted in the que_srv_n column of the que row whose QUE_NO is '0', as the next
    // line reads back.
    QVERIFY(NoteLastNumber(f.db(), QStringLiteral("que_srv_n"), *next));
    QCOMPARE(scalar(f.db(), QStringLiteral("select QUE_SRV_N from que where QUE_NO = '0'")).toString(), *next);
}

void TestRunningNumber::aPrefixNotOfFourCharactersAsksNothing_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("stored"); // a number stored under the head, or empty
    QTest::newRow("two characters") << "AB" << "";
    QTest::newRow("two characters, a number stored") << "AB" << "AB2000007";
    QTest::newRow("none") << "" << "";
    QTest::newRow("five characters") << "ABCDE" << "";
}

// Such a head makes numbers of another length than 11: none is asked for,
// and the user is told what is wrong.
void TestRunningNumber::aPrefixNotOfFourCharactersAsksNothing()
{
    QFETCH(QString, prefix);
    QFETCH(QString, stored);
    const QString head = DocumentHead(prefix, QStringLiteral("2"));
    // CheckDocumentHead reports ShortHead for prefixes of two, zero and five characters alike, and
    // None for the four-character SV02 checked at the end.
    QCOMPARE(CheckDocumentHead(head), NumberSlip::ShortHead);
    ScriptedMessageService messages;
    // An answer is scripted even though none should be asked for. The expected texts below hold
    // only the prefix message, filled with the prefix, even when a number is already stored under
    // the head.
    messages.input(QStringLiteral("000001"));
    QCOMPARE(NewDocumentNumber(head, stored), std::optional<QString>());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("รหัสนำหน้าเลขที่ใบสำคัญ \"%1\" ต้องมี 4 หลักพอดี"
                                                          " จึงยังออกเลขที่ใบสำคัญใหม่ไม่ได้ กรุณาแจ้งผู้ดูแลระบบให้แก้ไขรหัสนำหน้านี้")
                                               .arg(prefix)});
    QCOMPARE(CheckDocumentHead(DocumentHead(QStringLiteral("SV02"), QStringLiteral("2"))), NumberSlip::None);
}

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestRunningNumber)
#include "test_runningnumber.moc"
