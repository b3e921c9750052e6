// The business details and the document settings, driven through their
// widgets.

#include "app/sharedstate.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "registries/settings.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Finds the line edit the screens name "ed_" plus the column, so edit(w, "PREFIX1") returns the
// child "ed_PREFIX1".
QLineEdit* edit(QWidget* w, const char* column) { return child<QLineEdit>(w, QStringLiteral("ed_") + QLatin1String(column)); }
// Checks the radio button named "rb_<column>_<entry>"; choose(w, "PAPER1", 4) checks
// "rb_PAPER1_4", and the settings test then reads 4 back from PAPER1.
void choose(QWidget* w, const char* column, int entry)
{
    child<QRadioButton>(w, QStringLiteral("rb_%1_%2").arg(QLatin1String(column)).arg(entry))->setChecked(true);
}

// Only the first row of the select is read, and its columns are joined with '|', so three columns
// give "a|b|c". A table with no row, or a select that fails (as on a renamed table), gives an
// empty string, which several tests compare against.
QString row(const Connection& c, const char* table, const char* columns)
{
    QSqlQuery q(c.db());
    q.exec(QStringLiteral("select %1 from %2").arg(QLatin1String(columns), QLatin1String(table)));
    QStringList out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i) out << q.value(i).toString();
    return out.join(QLatin1Char('|'));
}

// The two screens by name, for tables of cases that hold for both.
std::unique_ptr<SingleRecordScreen> openScreen(const QString& name)
{
    // Any name other than "business" opens the document settings, so the data rows' "settings"
    // simply falls to the else branch. The screen is shown before it is returned, because the
    // tests check what it told on opening and drive its buttons.
    std::unique_ptr<SingleRecordScreen> w;
    if (name == QLatin1String("business")) w = std::make_unique<BusinessSettingsScreen>();
    else w = std::make_unique<SystemSettingsScreen>();
    w->show();
    return w;
}

// What a save of each screen changes, and the stored values it is checked against.
struct Change {
    const char* field;
    const char* value;
    const char* table;
    const char* column;
};
Change changeOf(const QString& screen)
{
    if (screen == QLatin1String("business")) return {"OF_TAXID", "0105560123456", "quorvexsys", "OF_TAXID"};
    return {"PREFIX3", "GR09", "quorvexsys", "PREFIX3"};
}

// The business screen has its own failure text, while the document settings use the shared
// SaveFailedText(); tests compare the whole message against this.
QString saveFailedTextOf(const QString& screen)
{
    return screen == QLatin1String("business") ? QStringLiteral("ไม่สามารถบันทึกข้อมูลได้...") : SaveFailedText();
}

} // namespace

// Each test opens a fresh data folder (DataFolderFixture) and a scripted message service that
// records every text a screen tells, so the tests can compare the records against exact lists.
class TestSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settingsSaveWritesBothTables();
    void shortPrefixRefused_data();
    void shortPrefixRefused();
    void marginMustBeMillimetres_data();
    void marginMustBeMillimetres();
    void promptPayIdCheckedAndStored_data();
    void promptPayIdCheckedAndStored();
    void businessEditCancelAndSave();
    void closingTellsAboutTheNextStart();
    void closingDuringAnEditAsks_data();
    void closingDuringAnEditAsks();
    void openedUnderALockWorksOnceItIsGone_data();
    void openedUnderALockWorksOnceItIsGone();
    void failedReadOfTheBusinessRowKeepsTheSalePrefixes();
    void rowDeletedMeanwhileIsTold_data();
    void rowDeletedMeanwhileIsTold();
    void saveUnderALockKeepsTheTyping_data();
    void saveUnderALockKeepsTheTyping();
    void savedSettingsAreHeldByTheProgram_data();
    void savedSettingsAreHeldByTheProgram();
    void storedTextLongerThanTheFieldIsKept_data();
    void storedTextLongerThanTheFieldIsKept();
    void smallWindowScrollsTheFieldsAndKeepsTheCommands_data();
    void smallWindowScrollsTheFieldsAndKeepsTheCommands();
};

void TestSettings::settingsSaveWritesBothTables()
{
    DataFolderFixture f;
    // These columns have no field on the screen, so the later reads show which of them a save
    // keeps and which it clears.
    FIXTURE_SQL(f, "update sevrsys set CATAGORY='3', REMARK2='เก็บไว้', PAPER=2, LINE1='x', LINE3='y', REMARK1='r1', REMARK3='r3'");
    FIXTURE_SQL(f, "update quorvexsys set PREFIX1='SALE', PREFIX2='TAXI'");
    ScriptedMessageService msgs;
    SystemSettingsScreen w;
    w.show();
    // Fields are read-only until Edit, and Close stays disabled while editing.
    QVERIFY(edit(&w, "PREFIX1")->isReadOnly());
    QCOMPARE(edit(&w, "LINE2")->maxLength(), 50);
    click(&w, "btnEdit");
    QVERIFY(!edit(&w, "PREFIX1")->isReadOnly());
    QVERIFY(!child<QPushButton>(&w, QStringLiteral("btnClose"))->isEnabled());
    edit(&w, "PREFIX1")->setText(QStringLiteral("CL01"));
    edit(&w, "PREFIX2")->setText(QStringLiteral("VT01"));
    edit(&w, "PREFIX3")->setText(QStringLiteral("GR01"));
    edit(&w, "PREFIX4")->setText(QStringLiteral("GV01"));
    edit(&w, "PRN_TOP")->setText(QStringLiteral("5"));
    edit(&w, "PRN_LEFT")->setText(QStringLiteral("3.5"));
    edit(&w, "LABEL_TOP")->setText(QStringLiteral("2"));
    edit(&w, "LABEL_LEFT")->setText(QStringLiteral("6"));
    edit(&w, "LINE2")->setText(QStringLiteral("ใบเสร็จรับเงิน / ใบกำกับภาษีอย่างย่อ"));
    child<QComboBox>(&w, QStringLiteral("cb_COM_PORT"))->setCurrentText(QStringLiteral("3"));
    choose(&w, "PAPER1", 4);
    choose(&w, "F_PER1", 1);
    choose(&w, "BLANK", 0);
    choose(&w, "LOGO", 1);
    choose(&w, "CARD_TYPE", 2);
    click(&w, "btnSave");
    // The texts are joined into one string so that any message that appeared is printed whole when
    // the compare fails.
    QCOMPARE(msgs.texts().join(QLatin1Char('/')), QString());
    QVERIFY(!w.isEditing());
    QCOMPARE(row(f.db(), "sevrsys", "PREFIX1, PREFIX2, PREFIX3, PREFIX4, PRN_TOP, PRN_LEFT, LABEL_TOP, LABEL_LEFT, COM_PORT,"
                                    " PAPER1, F_PER1, BLANK, LOGO, CARD_TYPE"),
             QStringLiteral("CL01|VT01|GR01|GV01|5|3.5|2|6|3|4|1|0|1|2"));
    QCOMPARE(row(f.db(), "sevrsys", "LINE2"), QStringLiteral("ใบเสร็จรับเงิน / ใบกำกับภาษีอย่างย่อ"));
    // Kept as read, and the columns the screen clears.
    QCOMPARE(row(f.db(), "sevrsys", "CATAGORY, REMARK2, PAPER, LINE1, LINE3, REMARK1, REMARK3"),
             QStringLiteral("3|เก็บไว้|2||||"));
    // The business row: the stock-in prefixes follow, the sale prefixes stay.
    QCOMPARE(row(f.db(), "quorvexsys", "PREFIX1, PREFIX2, PREFIX3, PREFIX4, LINE1, LINE4, LINE5, COM_PORT"),
             QStringLiteral("SALE|TAXI|GR01|GV01|1|1|2|3"));

    // A second save with BLANK set to 1 turns LINE1 of the business row from 1 to 0, so that
    // column follows BLANK on every save.
    click(&w, "btnEdit");
    choose(&w, "BLANK", 1);
    click(&w, "btnSave");
    QCOMPARE(row(f.db(), "quorvexsys", "LINE1"), QStringLiteral("0"));
}

void TestSettings::shortPrefixRefused_data()
{
    QTest::addColumn<QString>("column");
    // Rows with a stored text write it straight into sevrsys, bypassing the field's typing limit;
    // rows with typed text set it over whatever the window read.
    QTest::addColumn<QString>("stored"); // put into the row before the window opens; empty: as made
    QTest::addColumn<QString>("typed");  // typed over it; empty: the stored text stays
    QTest::addColumn<QString>("message"); // empty: saved, trimmed
    const QString shortPrefix = QStringLiteral("รหัสนำหน้าใบรับ / ใบคืน ไม่ครบ 4 หลัก...");
    const QString vatVisitPrefix = QStringLiteral("รหัสนำหน้าใบตรวจรักษา VAT ต้องมี 4 หลักพอดี ยังไม่ได้บันทึก");
    // The refusals are split by column: PREFIX2 has its own message that asks for exactly four
    // characters, and PREFIX1, PREFIX3 and PREFIX4 share the other message.
    QTest::newRow("visit prefix of two") << "PREFIX1" << "" << "AB" << shortPrefix;
    QTest::newRow("visit prefix of three") << "PREFIX1" << "" << "SV1" << shortPrefix;
    QTest::newRow("VAT visit prefix of three") << "PREFIX2" << "" << "SV2" << vatVisitPrefix;
    QTest::newRow("VAT visit prefix of two") << "PREFIX2" << "" << "AB" << vatVisitPrefix;
    // Four blanks are refused even though they fill four places, so the length is judged after
    // trimming.
    QTest::newRow("VAT visit prefix blank") << "PREFIX2" << "" << "    " << vatVisitPrefix;
    QTest::newRow("stock-in prefix of three") << "PREFIX3" << "" << "ABC" << shortPrefix;
    QTest::newRow("VAT stock-in prefix of three") << "PREFIX4" << "" << "RV1" << shortPrefix;
    QTest::newRow("VAT stock-in prefix blank") << "PREFIX4" << "" << "   " << shortPrefix;
    // Stored by an older program: longer than the field takes in typing.
    QTest::newRow("VAT visit prefix stored longer") << "PREFIX2" << "SV02XY" << "" << vatVisitPrefix;
    QTest::newRow("visit prefix stored longer") << "PREFIX1" << "SV01X" << "" << shortPrefix;
    QTest::newRow("VAT visit prefix stored short") << "PREFIX2" << "V2" << "" << vatVisitPrefix;
    // Saved trimmed.
    QTest::newRow("VAT visit prefix of four") << "PREFIX2" << "" << "VT02" << "";
    // "VT02 " is saved as "VT02", the trimmed text, with no message.
    QTest::newRow("four and a blank stored") << "PREFIX2" << "VT02 " << "" << "";
}

// A prefix that is not four characters: told, nothing written to either
// table, the screen still editing with the typing kept.
void TestSettings::shortPrefixRefused()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    DataFolderFixture f;
    // A bound :v parameter is used so the stored text goes in as given, longer or shorter than the
    // field allows.
    if (!stored.isEmpty()) {
        QString error;
        QVERIFY2(execSql(f.db(), QStringLiteral("update sevrsys set %1 = :v").arg(column), {{"v", stored}}, &error),
                 qPrintable(error));
    }
    // Both rows are taken before the window opens, so a refused save can be checked to have
    // written neither table.
    const QString settingsBefore = row(f.db(), "sevrsys", "PREFIX1, PREFIX2, PREFIX3, PREFIX4, LINE2");
    const QString businessBefore = row(f.db(), "quorvexsys", "PREFIX1, PREFIX2, PREFIX3, PREFIX4");
    ScriptedMessageService msgs;
    SystemSettingsScreen w;
    w.show();
    click(&w, "btnEdit");
    QLineEdit* prefix = edit(&w, column.toLatin1().constData());
    if (!typed.isEmpty()) prefix->setText(typed);
    // The heading is changed too, so a refused save is seen to drop every edit, not just the
    // prefix.
    edit(&w, "LINE2")->setText(QStringLiteral("หัวเรื่องใหม่"));
    // The text is captured as the field shows it after typing, since a stored value longer than
    // the field may still be displayed whole.
    const QString shown = prefix->text();
    click(&w, "btnSave");
    if (message.isEmpty()) {
        QCOMPARE(msgs.texts(), QStringList());
        QVERIFY(!w.isEditing());
        // The stored value equals the trimmed shown text, for example "VT02 " stored and saved as
        // "VT02".
        QCOMPARE(row(f.db(), "sevrsys", column.toLatin1().constData()), shown.trimmed());
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(row(f.db(), "sevrsys", "PREFIX1, PREFIX2, PREFIX3, PREFIX4, LINE2"), settingsBefore);
    QCOMPARE(row(f.db(), "quorvexsys", "PREFIX1, PREFIX2, PREFIX3, PREFIX4"), businessBefore);
    QVERIFY(w.isEditing());
    QCOMPARE(prefix->text(), shown);
    // Focus returns to the refused prefix field, so the user can correct it at once.
    QCOMPARE(w.focusWidget(), prefix);
}

void TestSettings::marginMustBeMillimetres_data()
{
    QTest::addColumn<QString>("value");
    // Each value breaks one rule of the message: not a number, above 20, below 0, or empty.
    QTest::newRow("not a number") << "5 มม.";
    QTest::newRow("past 20") << "25";
    QTest::newRow("negative") << "-1";
    QTest::newRow("empty") << "";
}

void TestSettings::marginMustBeMillimetres()
{
    QFETCH(QString, value);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    SystemSettingsScreen w;
    w.show();
    click(&w, "btnEdit");
    edit(&w, "PRN_LEFT")->setText(value);
    // PREFIX1 is changed to a valid "ZZ01" so that any write would show; SV01 is the fixture's
    // stored PREFIX1.
    edit(&w, "PREFIX1")->setText(QStringLiteral("ZZ01"));
    click(&w, "btnSave");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ระยะขอบและตำแหน่งฉลากยา ต้องเป็นตัวเลข 0 - 20 มม.")});
    QCOMPARE(row(f.db(), "sevrsys", "PREFIX1"), QStringLiteral("SV01"));
}

void TestSettings::promptPayIdCheckedAndStored_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("print");
    // The expected row joins QR_ID and QR_PRINT with '|'. Refused rows expect "|0", the payment_qr
    // row as the fixture holds it.
    QTest::addColumn<QString>("stored");  // QR_ID|QR_PRINT after the save
    QTest::addColumn<QString>("message"); // empty: saved
    const QString notAnId =
        QStringLiteral("รหัสพร้อมเพย์ต้องเป็นเบอร์มือถือ 10 หลัก หรือเลขประจำตัวผู้เสียภาษี / เลขบัตรประชาชน 13 หลัก");
    // Dashes are dropped before storing: "081-234-5678" becomes "0812345678", and
    // "1-1017-00230-70-8" becomes "1101700230708".
    QTest::newRow("mobile with dashes, printed") << "081-234-5678" << true << "0812345678|1" << "";
    QTest::newRow("national ID, not printed") << "1-1017-00230-70-8" << false << "1101700230708|0" << "";
    QTest::newRow("blank, not printed") << "" << false << "|0" << "";
    QTest::newRow("nine digits") << "081234567" << true << "|0" << notAnId;
    // This is the accepted national ID with its last digit changed from 8 to 9, which is refused
    // on the check digit alone.
    QTest::newRow("wrong check digit")
        << "1101700230709" << true << "|0" << "เลขประจำตัว 13 หลักของพร้อมเพย์ไม่ถูกต้อง (เลขตรวจสอบหลักสุดท้ายไม่ตรง)";
    // Printing the QR with no ID is refused on its own, so QR_PRINT can only be stored as 1 with
    // an ID.
    QTest::newRow("printed without an ID") << "" << true << "|0" << "กรุณาใส่รหัสพร้อมเพย์ก่อนเลือกพิมพ์ QR บนใบเสร็จ";
}

// The PromptPay ID is saved with the other settings, as the payload takes
// it; one that is no ID is told, nothing is written and the typing stays.
void TestSettings::promptPayIdCheckedAndStored()
{
    QFETCH(QString, typed);
    QFETCH(bool, print);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    SystemSettingsScreen w;
    w.show();
    // The print box is disabled until Edit, like the fields.
    QVERIFY(!child<QCheckBox>(&w, QStringLiteral("cb_QR_PRINT"))->isEnabled());
    click(&w, "btnEdit");
    edit(&w, "QR_ID")->setText(typed);
    child<QCheckBox>(&w, QStringLiteral("cb_QR_PRINT"))->setChecked(print);
    edit(&w, "PREFIX1")->setText(QStringLiteral("ZZ01"));
    click(&w, "btnSave");
    QCOMPARE(row(f.db(), "payment_qr", "QR_ID, QR_PRINT"), stored);
    if (message.isEmpty()) {
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(row(f.db(), "sevrsys", "PREFIX1"), QStringLiteral("ZZ01"));
        // Shown again as stored.
        QCOMPARE(edit(&w, "QR_ID")->text(), stored.section(QLatin1Char('|'), 0, 0));
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(row(f.db(), "sevrsys", "PREFIX1"), QStringLiteral("SV01"));
    QVERIFY(w.isEditing());
    QCOMPARE(edit(&w, "QR_ID")->text(), typed);
    QCOMPARE(w.focusWidget(), edit(&w, "QR_ID"));
}

void TestSettings::businessEditCancelAndSave()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    BusinessSettingsScreen w;
    w.show();
    const QString stored = row(f.db(), "quorvexsys", "OF_NAME");
    QCOMPARE(edit(&w, "OF_NAME")->text(), stored);
    QCOMPARE(edit(&w, "OF_TAXID")->maxLength(), 13);
    QCOMPARE(edit(&w, "OF_ADD4")->maxLength(), 40);

    click(&w, "btnEdit");
    edit(&w, "OF_NAME")->setText(QStringLiteral("คลินิกใหม่"));
    click(&w, "btnCancel");
    QCOMPARE(row(f.db(), "quorvexsys", "OF_NAME"), stored);
    // After Cancel, nothing is written, yet the field still shows the cancelled typing.
    QCOMPARE(edit(&w, "OF_NAME")->text(), QStringLiteral("คลินิกใหม่"));

    click(&w, "btnEdit");
    // A name of blanks only is refused and the screen stays in editing.
    edit(&w, "OF_NAME")->setText(QStringLiteral("   "));
    click(&w, "btnSave");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่มีข้อมูลรหัส ... ")});
    QVERIFY(w.isEditing());
    QCOMPARE(row(f.db(), "quorvexsys", "OF_NAME"), stored);

    edit(&w, "OF_NAME")->setText(QStringLiteral("  คลินิกหมอใจดี  "));
    edit(&w, "OF_TAXID")->setText(QStringLiteral("0105560123456"));
    edit(&w, "OF_ADD4")->setText(QStringLiteral("เชียงใหม่"));
    click(&w, "btnSave");
    QVERIFY(!w.isEditing());
    // The name is trimmed on save, and OF_NO reads 0, the key of the single business row.
    QCOMPARE(row(f.db(), "quorvexsys", "OF_NO, OF_NAME, OF_TAXID, OF_ADD4"),
             QStringLiteral("0|คลินิกหมอใจดี|0105560123456|เชียงใหม่"));
    QCOMPARE(edit(&w, "OF_NAME")->text(), QStringLiteral("คลินิกหมอใจดี"));

    // A failed update is told and the screen stays in editing.
    click(&w, "btnEdit");
    // Renaming the table makes the screen's update fail without any lock.
    FIXTURE_SQL(f, "alter table quorvexsys rename to quorvexsys_gone");
    click(&w, "btnSave");
    QCOMPARE(msgs.texts().last(), QStringLiteral("ไม่สามารถบันทึกข้อมูลได้..."));
    QVERIFY(w.isEditing());
}

void TestSettings::closingTellsAboutTheNextStart()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // Each screen is opened and closed once without an edit, and each close still tells the same
    // text about the next start, which gives the two entries below.
    for (QWidget* w : std::initializer_list<QWidget*>{new BusinessSettingsScreen, new SystemSettingsScreen}) {
        w->show();
        w->close();
        delete w;
    }
    QCOMPARE(msgs.texts(), QStringList(2, QStringLiteral("ต้องปิดโปรแกรมนี้ก่อน เมื่อเปิดขึ้นมาใหม่ค่าที่แก้ไขจึงจะมีผล...")));
}

void TestSettings::closingDuringAnEditAsks_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("escape");
    QTest::newRow("business details, close box") << "business" << false;
    QTest::newRow("business details, Escape") << "business" << true;
    QTest::newRow("document settings, close box") << "settings" << false;
    QTest::newRow("document settings, Escape") << "settings" << true;
}

void TestSettings::closingDuringAnEditAsks()
{
    QFETCH(QString, screen);
    QFETCH(bool, escape);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    std::unique_ptr<QWidget> w;
    if (screen == QLatin1String("business")) w = std::make_unique<BusinessSettingsScreen>();
    else w = std::make_unique<SystemSettingsScreen>();
    w->show();
    click(w.get(), "btnEdit");
    // The same attempt is made twice, by Escape or by the close box, so both paths are shown to
    // ask the same question.
    auto attempt = [&] {
        if (escape) QTest::keyClick(w.get(), Qt::Key_Escape);
        else w->close();
    };
    // answer(false) scripts the reply to the next question: declining keeps the window open and
    // still editing.
    msgs.answer(false);
    attempt();
    QVERIFY(w->isVisible());
    QCOMPARE(msgs.texts(), QStringList{DiscardEntryQuestion()});
    QVERIFY(child<QPushButton>(w.get(), QStringLiteral("btnSave"))->isEnabled());
    msgs.clear();
    // Accepting closes the window, and the next-start message follows the question.
    msgs.answer(true);
    attempt();
    QVERIFY(!w->isVisible());
    QCOMPARE(msgs.texts(), (QStringList{DiscardEntryQuestion(),
                                        QStringLiteral("ต้องปิดโปรแกรมนี้ก่อน เมื่อเปิดขึ้นมาใหม่ค่าที่แก้ไขจึงจะมีผล...")}));
}

void TestSettings::openedUnderALockWorksOnceItIsGone_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("business details") << "business";
    QTest::newRow("document settings") << "settings";
}

// The window's first read fails: it says so, shows nothing as stored, and
// refuses to edit; the same window reads and saves once the file is free.
void TestSettings::openedUnderALockWorksOnceItIsGone()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    QFETCH(QString, screen);
    DataFolderFixture f;
    ShortBusyWait quick;
    const Change change = changeOf(screen);
    const QString before = row(f.db(), change.table, change.column);
    // PREFIX1 and OF_NAME are joined to check later that neither the opening under the lock nor
    // the later edit wrote anything.
    const QString stored = row(f.db(), "sevrsys", "PREFIX1") + QLatin1Char('|') + row(f.db(), "quorvexsys", "OF_NAME");
    ScriptedMessageService msgs;
    HeldLock lock(f);
    QVERIFY(lock.isHeld());
    auto w = openScreen(screen);
    // texts(Entry::Error) counts only error entries; the opening read tells exactly one.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 1);
    QVERIFY(msgs.texts().first().startsWith(FailureSentence(FailureKind::Busy)));
    QCOMPARE(edit(w.get(), change.field)->text(), QString());

    // Edit under the lock is refused with a second error, and Save stays disabled.
    click(w.get(), "btnEdit");
    QVERIFY(!w->isEditing());
    QVERIFY(!child<QPushButton>(w.get(), QStringLiteral("btnSave"))->isEnabled());
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 2);
    lock.release();
    QCOMPARE(row(f.db(), change.table, change.column), before);

    msgs.clear();
    // Edit reads the rows again and enters editing without any message once the lock is released;
    // the fields then show the stored values.
    click(w.get(), "btnEdit");
    QVERIFY(w->isEditing());
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(row(f.db(), "sevrsys", "PREFIX1") + QLatin1Char('|') + row(f.db(), "quorvexsys", "OF_NAME"), stored);
    if (screen == QLatin1String("business"))
        QCOMPARE(edit(w.get(), "OF_NAME")->text(), row(f.db(), "quorvexsys", "OF_NAME"));
    else
        QCOMPARE(edit(w.get(), "PREFIX1")->text(), row(f.db(), "sevrsys", "PREFIX1"));
    edit(w.get(), change.field)->setText(QString::fromUtf8(change.value));
    click(w.get(), "btnSave");
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!w->isEditing());
    QCOMPARE(row(f.db(), change.table, change.column), QString::fromUtf8(change.value));
    // The other screen's column is untouched: OF_NAME is the same after either screen saves its
    // change.
    QCOMPARE(row(f.db(), "quorvexsys", "OF_NAME"), stored.section(QLatin1Char('|'), 1));
}

// The document settings write back the sale prefixes of the business row as
// read: a screen that could not read that row must not save blanks into it.
void TestSettings::failedReadOfTheBusinessRowKeepsTheSalePrefixes()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "update quorvexsys set PREFIX1='SALE', PREFIX2='TAXI'");
    // With the business row's table renamed, the settings row is still read, but the screen
    // reports one error and cannot edit.
    FIXTURE_SQL(f, "alter table quorvexsys rename to quorvexsys_away");
    ScriptedMessageService msgs;
    SystemSettingsScreen w;
    w.show();
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 1);
    QCOMPARE(edit(&w, "PREFIX1")->text(), QString()); // the settings row was read, and not shown
    click(&w, "btnEdit");
    QVERIFY(!w.isEditing());
    // Once the table has its name back, the next Edit reads both rows.
    FIXTURE_SQL(f, "alter table quorvexsys_away rename to quorvexsys");

    click(&w, "btnEdit");
    QVERIFY(w.isEditing());
    QCOMPARE(edit(&w, "PREFIX1")->text(), QStringLiteral("SV01"));
    edit(&w, "PREFIX3")->setText(QStringLiteral("GR01"));
    click(&w, "btnSave");
    QVERIFY(!w.isEditing());
    // PREFIX1 and PREFIX2 stay SALE and TAXI, because they are written back as read, while PREFIX3
    // follows the typed GR01.
    QCOMPARE(row(f.db(), "quorvexsys", "PREFIX1, PREFIX2, PREFIX3"), QStringLiteral("SALE|TAXI|GR01"));
}

void TestSettings::rowDeletedMeanwhileIsTold_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("deleted");
    QTest::newRow("business row") << "business" << "quorvexsys";
    QTest::newRow("settings row") << "settings" << "sevrsys";
    // The settings screen also fails when only the business row is gone, because its save writes
    // both tables.
    QTest::newRow("business row under the settings") << "settings" << "quorvexsys";
}

// Another computer deletes the row while the screen edits it: the save is
// told as failed, writes nothing (neither table), and keeps the typing.
void TestSettings::rowDeletedMeanwhileIsTold()
{
    QFETCH(QString, screen);
    QFETCH(QString, deleted);
    DataFolderFixture f;
    const Change change = changeOf(screen);
    ScriptedMessageService msgs;
    auto w = openScreen(screen);
    click(w.get(), "btnEdit");
    QVERIFY(w->isEditing());
    const QString settingsBefore = row(f.db(), "sevrsys", "PREFIX1, PREFIX3, LINE2");
    const QString businessBefore = row(f.db(), "quorvexsys", "OF_TAXID, PREFIX3");
    QVERIFY(execSql(f.db(), QStringLiteral("delete from ") + deleted));
    edit(w.get(), change.field)->setText(QString::fromUtf8(change.value));
    // A second field is changed (OF_NAME on the business screen, PREFIX1 on the settings), so a
    // partial write of either table would show.
    edit(w.get(), screen == QLatin1String("business") ? "OF_NAME" : "PREFIX1")->setText(QStringLiteral("ZZ01"));
    click(w.get(), "btnSave");
    QCOMPARE(msgs.texts(), QStringList{saveFailedTextOf(screen)});
    QVERIFY(w->isEditing());
    QCOMPARE(edit(w.get(), change.field)->text(), QString::fromUtf8(change.value));
    // The emptied table is skipped here, since row() gives an empty string for it; its count is
    // checked below.
    if (deleted != QLatin1String("sevrsys")) QCOMPARE(row(f.db(), "sevrsys", "PREFIX1, PREFIX3, LINE2"), settingsBefore);
    if (deleted != QLatin1String("quorvexsys")) QCOMPARE(row(f.db(), "quorvexsys", "OF_TAXID, PREFIX3"), businessBefore);
    // The failed save did not put back the deleted row.
    QCOMPARE(row(f.db(), deleted.toLatin1().constData(), "count(*)"), QStringLiteral("0"));
}

void TestSettings::savedSettingsAreHeldByTheProgram_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("business details") << "business";
    QTest::newRow("document settings") << "settings";
}

// What a screen saved is what the program holds from then on (the letterheads
// of the screens that print from it), without a new login.
void TestSettings::savedSettingsAreHeldByTheProgram()
{
    QFETCH(QString, screen);
    DataFolderFixture f;
    const Change change = changeOf(screen);
    // The held settings are reset to a default, so the checks below pass only if the save replaced
    // them.
    HoldClinicSettings(ClinicSettings());
    ScriptedMessageService msgs;
    auto w = openScreen(screen);
    click(w.get(), "btnEdit");
    edit(w.get(), change.field)->setText(QString::fromUtf8(change.value));
    click(w.get(), "btnSave");
    QVERIFY(!w->isEditing());
    const ClinicSettings& held = shared().Settings;
    QVERIFY(held.stored);
    // The business screen is checked on business.taxId and the settings screen on prefix(3), each
    // against the value just saved.
    QCOMPARE(screen == QLatin1String("business") ? held.business.taxId : held.prefix(3), QString::fromUtf8(change.value));
    QCOMPARE(shared().Business.name, row(f.db(), "quorvexsys", "OF_NAME"));
    QVERIFY(shared().BusinessRead);
}

void TestSettings::saveUnderALockKeepsTheTyping_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("business details") << "business";
    QTest::newRow("document settings") << "settings";
}

// A save while another computer holds the file: the screen's message, the
// typing kept, and the same Save works once the file is free.
void TestSettings::saveUnderALockKeepsTheTyping()
{
    QFETCH(QString, screen);
    DataFolderFixture f;
    ShortBusyWait quick;
    const Change change = changeOf(screen);
    const QString before = row(f.db(), change.table, change.column);
    ScriptedMessageService msgs;
    auto w = openScreen(screen);
    click(w.get(), "btnEdit");
    edit(w.get(), change.field)->setText(QString::fromUtf8(change.value));
    {
        HeldLock lock(f);
        QVERIFY(lock.isHeld());
        click(w.get(), "btnSave");
        QCOMPARE(msgs.texts(), QStringList{saveFailedTextOf(screen)});
        QVERIFY(w->isEditing());
        QCOMPARE(edit(w.get(), change.field)->text(), QString::fromUtf8(change.value));
    }
    QCOMPARE(row(f.db(), change.table, change.column), before);
    click(w.get(), "btnSave");
    QVERIFY(!w->isEditing());
    QCOMPARE(row(f.db(), change.table, change.column), QString::fromUtf8(change.value));
}

void TestSettings::storedTextLongerThanTheFieldIsKept_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    const QString province = QStringLiteral("จังหวัดที่มีชื่อยาวกว่าช่องที่พิมพ์ได้ของหน้าจอนี้ซึ่งมีเพียงสี่สิบตัวอักษร");
    QTest::newRow("province") << "business" << "quorvexsys" << "OF_ADD4" << province;
    // Sixteen digits, beyond the field's limit of 13; the other rows are beyond 40 and 50
    // characters.
    QTest::newRow("tax ID") << "business" << "quorvexsys" << "OF_TAXID" << "0105560123456789";
    QTest::newRow("heading") << "settings" << "sevrsys" << "LINE2"
                             << QStringLiteral("ใบเสร็จรับเงิน / ใบกำกับภาษีอย่างย่อ ของคลินิกที่มีหัวเรื่องยาวเกินห้าสิบตัวอักษร");
}

// Edit + Save writes back whole a stored text longer than its field's
// typing limit.
void TestSettings::storedTextLongerThanTheFieldIsKept()
{
    QFETCH(QString, screen);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, text);
    DataFolderFixture f;
    QString error;
    QVERIFY2(execSql(f.db(), QStringLiteral("update %1 set %2 = :t").arg(table, column), {{"t", text}}, &error), qPrintable(error));
    ScriptedMessageService msgs;
    auto w = openScreen(screen);
    QLineEdit* e = edit(w.get(), column.toLatin1().constData());
    QVERIFY(e->maxLength() >= 1);
    // The text is shown whole both before and after Edit, and Save then writes the full text back,
    // not one cut to the limit.
    QCOMPARE(e->text(), text);
    click(w.get(), "btnEdit");
    QCOMPARE(e->text(), text);
    click(w.get(), "btnSave");
    QCOMPARE(msgs.texts(), QStringList());
    QVERIFY(!w->isEditing());
    QCOMPARE(row(f.db(), table.toLatin1().constData(), column.toLatin1().constData()), text);
}

void TestSettings::smallWindowScrollsTheFieldsAndKeepsTheCommands_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("business details") << "business";
    QTest::newRow("document settings") << "settings";
}

// On a screen smaller than the fields need, the fields scroll: the commands
// stay whole under them, and Enter from field to field scrolls the field
// it moves to into sight.
void TestSettings::smallWindowScrollsTheFieldsAndKeepsTheCommands()
{
    QFETCH(QString, screen);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto w = openScreen(screen);
    // The required minimum size hint must fit inside 520 by 220, so the layout does not hold the
    // window larger than the size under test.
    const QSize small(520, 220);
    QVERIFY(w->minimumSizeHint().width() <= small.width() && w->minimumSizeHint().height() <= small.height());
    w->resize(small);
    w->activateWindow();
    // The window must be active, because the Return presses go to QApplication::focusWidget().
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCoreApplication::processEvents();
    for (const char* name : {"btnEdit", "btnRefresh", "btnCancel", "btnSave", "btnClose"}) {
        QPushButton* b = child<QPushButton>(w.get(), QString::fromLatin1(name));
        // Each command's rectangle, mapped into the window, must lie wholly inside it.
        QVERIFY2(w->rect().contains(QRect(b->mapTo(w.get(), QPoint(0, 0)), b->size())), name);
    }
    click(w.get(), "btnEdit");
    const char* first = screen == QLatin1String("business") ? "OF_NAME" : "PREFIX1";
    edit(w.get(), first)->setFocus();
    auto* scroll = child<QScrollArea>(w.get(), "fieldsScroll");
    // At most eight Returns are pressed. Each must leave the focused field at least partly inside
    // the scroll viewport, until the chain leaves the fields.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QWidget* at = QApplication::focusWidget();
        if (!scroll->widget()->isAncestorOf(at)) break; // the chain ends on Save
        const QRect shown(at->mapTo(scroll->viewport(), QPoint(0, 0)), at->size());
        QVERIFY2(scroll->viewport()->rect().intersects(shown), qPrintable(at->objectName()));
    }
    // The fields scrolled down at least once while the chain moved.
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
