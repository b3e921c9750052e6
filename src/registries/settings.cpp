/*
 * Two settings windows, each editing one stored row. SingleRecordScreen provides the browse and
 * edit cycle, the scrolling page and the command buttons; subclasses build their fields on
 * fieldsPage(), register them with addEditable, call addCommands() last, and supply load() and
 * store(). The row is read on the first show, and again by Edit when no read has succeeded yet.
 * Save calls store(), which writes inside one transaction, then refreshes the settings the program
 * holds and reads the row again for display. BusinessSettingsScreen edits the quorvexsys row;
 * SystemSettingsScreen edits sevrsys together with part of quorvexsys and the PromptPay setting.
 */
#include "registries/settings.h"

#include "app/sharedstate.h"
#include "billing/paymentqr.h"
#include "data/promptpay.h"
#include "data/numbers.h"
#include "data/outputfile.h"
#include "data/schema.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The settings just saved become those the program holds. The save stands
// whatever this read gives: a failure is only logged, and the next login
// reads them again.
void holdSavedSettings(const Connection& c)
{
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    if (settings)
        HoldClinicSettings(*settings);
    else
        LogFailure(settings.failure());
}

// The notice shown each time a settings window closes, whether or not anything was saved.
QString closingText() { return QStringLiteral("ต้องปิดโปรแกรมนี้ก่อน เมื่อเปิดขึ้นมาใหม่ค่าที่แก้ไขจึงจะมีผล..."); }

// The edit is named ed_ followed by the column. Its length limit is limit, or, when limit is 0,
// the width ColumnWidth gives for that column of table.
QLineEdit* columnEdit(QWidget* parent, const QString& table, const char* column, int limit = 0)
{
    const QString name = QStringLiteral("ed_") + QString::fromLatin1(column);
    QLineEdit* e = makeLineEdit(parent, name.toLatin1().constData(),
                                limit ? limit : ColumnWidth(table, QString::fromLatin1(column)));
    return e;
}

// Formats a millimetre value with up to six significant digits: 12.5 shows as 12.5, 5.0 as 5, and
// 1.23456789 as 1.23457.
QString mm(const QVariant& v) { return QString::number(v.toDouble(), 'g', 6); }

} // namespace

// Only the five command buttons are created and wired here. Layout and mode are left to
// addCommands(), which the subclass calls after it has built its fields.
SingleRecordScreen::SingleRecordScreen(const char* objectName, const QString& title, const QString& saveCaption,
                                       const QString& closeCaption, QWidget* parent)
    : QWidget(parent), page_(new QWidget(this))
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(title);
    page_->setObjectName(QStringLiteral("fieldsPage"));
    edit_ = makeButton(this, "btnEdit", QStringLiteral("แ&ก้ไข"));
    refresh_ = makeButton(this, "btnRefresh", QStringLiteral("Refresh"));
    cancel_ = makeButton(this, "btnCancel", QStringLiteral("&ยกเลิก"));
    save_ = makeButton(this, "btnSave", saveCaption);
    close_ = makeButton(this, "btnClose", closeCaption);
    connect(edit_, &QPushButton::clicked, this, [this] { beginEdit(); });
    connect(refresh_, &QPushButton::clicked, this, [this] { reload(); });
    // Cancel only leaves edit mode. It does not read again, so the fields keep what was typed
    // until the next load.
    connect(cancel_, &QPushButton::clicked, this, [this] { setEditing(false); });
    connect(save_, &QPushButton::clicked, this, [this] {
        // Editing starts only after a read; a save without one would write
        // back values that were never read.
        if (read_ && store()) setEditing(false);
    });
    connect(close_, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

// The page has its layout now: a page laid out after it went into its
// scroll area would not be shown.
void SingleRecordScreen::addCommands()
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new FittingScrollArea(this);
    scroll->setObjectName(QStringLiteral("fieldsScroll"));
    scroll->setWidget(page_);
    top->addWidget(scroll, 1);
    auto* row = new QHBoxLayout;
    // The top layout has no margins, so the button row takes the style's margin on its left, right
    // and bottom edges.
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    row->setContentsMargins(margin, 0, margin, margin);
    for (QPushButton* b : {edit_, refresh_, cancel_, save_, close_}) row->addWidget(b);
    top->addLayout(row);
    // Starts in browse mode, which makes every widget registered so far read-only or disabled.
    setEditing(false);
}

// Browse and edit exclude each other: Edit, Refresh and Close work only in browse, and Cancel and
// Save work only in edit. Line edits become read-only rather than disabled, so their text can
// still be selected. Other widgets, such as the choice boxes and check boxes, are disabled.
void SingleRecordScreen::setEditing(bool editing)
{
    editing_ = editing;
    edit_->setEnabled(!editing);
    refresh_->setEnabled(!editing);
    close_->setEnabled(!editing);
    cancel_->setEnabled(editing);
    save_->setEnabled(editing);
    for (QWidget* w : editable_) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(!editing);
        else w->setEnabled(editing);
    }
}

// Reads through load(). On failure the user is told, and read_ keeps its value, so an earlier
// successful read still allows Save.
bool SingleRecordScreen::reload()
{
    const DbStatus read = load();
    if (!read) {
        TellFailure(read.failure());
        return false;
    }
    read_ = true;
    return true;
}

// Reads first only when no read has succeeded yet. A failed read keeps the screen in browse.
void SingleRecordScreen::beginEdit()
{
    if (!read_ && !reload()) return;
    setEditing(true);
}

// Reads again after a save so the screen shows what was written. Unlike reload(), it leaves read_
// alone; read_ is already true, because Save calls store() only after a read.
void SingleRecordScreen::showSaved()
{
    if (const DbStatus read = load(); !read) TellFailure(read.failure());
}

// The row is read on the first show only. Later shows keep what is on screen, and Refresh reads
// again.
void SingleRecordScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!shown_) {
        shown_ = true;
        reload();
    }
}

void SingleRecordScreen::closeEvent(QCloseEvent* e)
{
    // An entry being edited is not dropped unasked.
    if (editing_ && !messages().question(DiscardEntryQuestion())) {
        e->ignore();
        return;
    }
    // Reached on every close that goes ahead, saved or not.
    messages().information(closingText());
    QWidget::closeEvent(e);
}

void SingleRecordScreen::keyPressEvent(QKeyEvent* e)
{
    // Escape during an entry offers to close the window, as its close box does.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && editing_) {
        closeWindow(this);
        return;
    }
    // Every other key, and Escape in browse mode, is handled the default way.
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------------------

BusinessSettingsScreen::BusinessSettingsScreen(QWidget* parent)
    : SingleRecordScreen("TRef_Business", QStringLiteral(" สถานประกอบการ"), QStringLiteral("&บันทึก"),
                         QStringLiteral("เลิก"), parent)
{
    const QString t = QStringLiteral("quorvexsys");
    auto* top = new QVBoxLayout(fieldsPage());
    auto* form = new QFormLayout;
    struct F { const char* column; const char* label; int limit; };
    // Each field edits the column of the same name. A limit of 0 takes the column width from
    // quorvexsys, so OF_NAME, OF_TEL, OF_FAX and OF_EMAIL follow the table.
    const F layout[] = {{"OF_NAME", "ชื่อสถานประกอบการ", 0}, {"OF_TAXID", "เลขประจำตัวผู้เสียภาษี", 13},
                        {"OF_ADD1", "ที่อยู่", 80},          {"OF_ADD2", "", 80},
                        {"OF_ADD4", "จังหวัด", 40},           {"OF_ZIP", "รหัสไปรษณีย์", 5},
                        {"OF_TEL", "โทร.", 0},               {"OF_FAX", "แฟกซ์", 0},
                        {"OF_EMAIL", "E-Mail", 0}};
    QList<QWidget*> order;
    for (const F& f : layout) {
        QLineEdit* e = columnEdit(this, t, f.column, f.limit);
        fields_.insert(QString::fromLatin1(f.column), e);
        form->addRow(QString::fromUtf8(f.label), e);
        addEditable(e);
        order << e;
    }
    chainEnter(order, save_);
    logo_ = new QLabel(this);
    logo_->setObjectName(QStringLiteral("imgLogo"));
    // load() scales the logo to fit this 240 by 120 box and keeps its proportions; with scaled
    // contents off, the label does not stretch it.
    logo_->setMaximumSize(240, 120);
    logo_->setScaledContents(false);
    auto* row = new QHBoxLayout;
    row->addLayout(form, 1);
    row->addWidget(logo_);
    top->addLayout(row);
    addCommands();
}

DbStatus BusinessSettingsScreen::load()
{
    // The logo is read from logo.bmp in the data folder on every load. A file that is missing or
    // cannot be read clears the picture without failing the load.
    const QPixmap logo(shared().DataFolder + QStringLiteral("logo.bmp"));
    logo_->setPixmap(logo.isNull() ? QPixmap() : logo.scaled(logo_->maximumSize(), Qt::KeepAspectRatio));
    const DbResult<std::optional<QVariantMap>> row = FetchRow(db_, QStringLiteral("select * from quorvexsys"));
    if (!row) return row.failure();
    // No row shows empty fields; a save then finds no row to update and says so.
    const QVariantMap r = row->value_or(QVariantMap());
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) setTextWhole(it.value(), r.value(it.key()).toString());
    // OF_NO is kept to find the row on save, and it is written back unchanged, so the row keeps
    // its number.
    oldOfNo_ = r.value(QStringLiteral("OF_NO")).toString();
    return Succeeded();
}

bool BusinessSettingsScreen::store()
{
    // An empty or blank name refuses the save before any transaction starts.
    const QString name = fields_.value(QStringLiteral("OF_NAME"))->text().trimmed();
    if (name.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีข้อมูลรหัส ... "));
        fields_.value(QStringLiteral("OF_TAXID"))->setFocus();
        return false;
    }
    // Apart from the name, the fields are written exactly as typed, without trimming.
    auto text = [this](const char* c) { return fields_.value(QString::fromLatin1(c))->text(); };
    // The row read must still be there: an update that finds none (the row
    // deleted or its number changed on another computer) fails like any other.
    WriteTransaction tx(db_);
    // A transaction that could not start counts as the failure of the save, so the steps below are
    // skipped.
    DbStatus saved = tx.isActive() ? Succeeded() : DbStatus(tx.failure());
    if (saved)
        saved = ExecuteOnRow(
            db_,
            QStringLiteral("update quorvexsys set of_name=:pof_name, of_no=:pof_no, of_taxid=:pof_taxid, of_add1=:pof_add1,"
                           " of_add2=:pof_add2, of_add4=:pof_add4, of_zip=:pof_zip, of_tel=:pof_tel, of_fax=:pof_fax,"
                           " of_email=:pof_email where of_no =:pmOld_Of_No"),
            {{"pof_name", name}, {"pof_no", oldOfNo_}, {"pof_taxid", text("OF_TAXID")}, {"pof_add1", text("OF_ADD1")},
             {"pof_add2", text("OF_ADD2")}, {"pof_add4", text("OF_ADD4")}, {"pof_zip", text("OF_ZIP")},
             {"pof_tel", text("OF_TEL")}, {"pof_fax", text("OF_FAX")}, {"pof_email", text("OF_EMAIL")},
             {"pmOld_Of_No", oldOfNo_}});
    // Commits only when the update succeeded. Each step runs only while saved still holds.
    if (saved) saved = tx.commitStatus();
    if (!saved) {
        // Rolled back when tx goes; the typing stays in the fields.
        TellFailure(saved.failure(), QStringLiteral("ไม่สามารถบันทึกข้อมูลได้..."));
        return false;
    }
    // The held settings are refreshed and the row shown again only after the commit.
    holdSavedSettings(db_);
    showSaved();
    return true;
}

// ---------------------------------------------------------------------------

SystemSettingsScreen::SystemSettingsScreen(QWidget* parent)
    : SingleRecordScreen("TRef_Sys_Sql", QStringLiteral(" ระบบการทำงาน / ตั้งค่าการพิมพ์"), QStringLiteral("บัน&ทึก"),
                         QStringLiteral("เ&ลิก"), parent)
{
    // Field widths come from the columns of sevrsys, unless a limit is given.
    const QString t = QStringLiteral("sevrsys");
    auto* top = new QVBoxLayout(fieldsPage());
    auto* columns = new QHBoxLayout;
    top->addLayout(columns);

    auto* left = new QVBoxLayout;
    columns->addLayout(left);
    auto* prefixBox = new QGroupBox(QStringLiteral("รหัสนำหน้า ( จำนวน 4 หลัก )"), this);
    auto* prefixes = new QGridLayout(prefixBox);
    struct P { const char* column; const char* label; };
    const P prefixFields[] = {{"PREFIX1", "ใบตรวจรักษา No VAT "}, {"PREFIX2", "ใบตรวจรักษา VAT "},
                              {"PREFIX3", "ใบนำเข้าสต๊อค No VAT "}, {"PREFIX4", "ใบนำเข้าสต๊อค  VAT"}};
    int r = 0;
    for (const P& p : prefixFields) {
        QLineEdit* e = columnEdit(prefixBox, t, p.column);
        fields_.insert(QString::fromLatin1(p.column), e);
        addEditable(e);
        prefixes->addWidget(new QLabel(QString::fromUtf8(p.label), prefixBox), r, 0);
        prefixes->addWidget(e, r, 1);
        // Shows the part of a document number that follows the prefix.
        prefixes->addWidget(new QLabel(QStringLiteral("x000001"), prefixBox), r, 2);
        ++r;
    }
    left->addWidget(prefixBox);

    auto* numbersBox = new QGroupBox(this);
    auto* numbers = new QFormLayout(numbersBox);
    const P numberFields[] = {{"PRN_TOP", "ใบสำคัญ ด้านบน ( 0 - 20 )"}, {"PRN_LEFT", "ใบสำคัญ ด้านซ้าย ( 0 - 20)"},
                              {"LABEL_TOP", "ฉลากยา ด้านบน ( 0 - 20 )"}, {"LABEL_LEFT", "ฉลากยา ด้านซ้าย ( 0 - 20)"}};
    for (const P& p : numberFields) {
        // The margins and offsets are limited to 8 characters. store() checks their value.
        QLineEdit* e = columnEdit(numbersBox, t, p.column, 8);
        fields_.insert(QString::fromLatin1(p.column), e);
        addEditable(e);
        numbers->addRow(QString::fromUtf8(p.label), e);
    }
    comPort_ = new QComboBox(numbersBox);
    comPort_->setObjectName(QStringLiteral("cb_COM_PORT"));
    // Items 0 to 8. load() selects the stored COM_PORT text; a stored text matching none of these
    // leaves the current selection as it was.
    for (int i = 0; i <= 8; ++i) comPort_->addItem(QString::number(i));
    addEditable(comPort_);
    numbers->addRow(QStringLiteral("ลิ้นชักเก็บเงิน Com Port 0 - 1 - 8"), comPort_);
    numbers->addRow(QString(), new QLabel(QStringLiteral("0 ไม่ต่อลิ้นชักเก็บเงิน"), numbersBox));
    left->addWidget(numbersBox);

    auto* headingBox = new QGroupBox(QStringLiteral("   คำที่ใช้ในการพิมพ์หัวเรื่องใบสำคัญตรวจ-รักษา    "), this);
    auto* heading = new QFormLayout(headingBox);
    QLineEdit* line2 = columnEdit(headingBox, t, "LINE2", 50);
    fields_.insert(QStringLiteral("LINE2"), line2);
    addEditable(line2);
    heading->addRow(QStringLiteral("ใบเสร็จ/ใบกำกับภาษี"), line2);
    left->addWidget(headingBox);

    // The PromptPay code printed with the amount to pay on receipts and bills.
    auto* qrBox = new QGroupBox(QStringLiteral("QR พร้อมเพย์บนใบเสร็จ"), this);
    auto* qr = new QFormLayout(qrBox);
    qrId_ = makeLineEdit(qrBox, "ed_QR_ID", 20); // dashes may be typed; 13 characters are stored
    addEditable(qrId_);
    qr->addRow(QStringLiteral("รหัสพร้อมเพย์ (เบอร์มือถือ / เลข 13 หลัก)"), qrId_);
    qrPrint_ = new QCheckBox(QStringLiteral("พิมพ์ QR พร้อมเพย์พร้อมยอดเงินบนใบเสร็จ"), qrBox);
    qrPrint_->setObjectName(QStringLiteral("cb_QR_PRINT"));
    addEditable(qrPrint_);
    qr->addRow(QString(), qrPrint_);
    left->addWidget(qrBox);

    // Every backup (at exit, on the maintenance window, the scheduled one)
    // is copied into this folder too: another disk or a USB drive.
    auto* backupBox = new QGroupBox(QStringLiteral("ข้อมูลสำรอง"), this);
    auto* backup = new QFormLayout(backupBox);
    QLineEdit* backupDir2 = columnEdit(backupBox, t, "BACKUP_DIR2");
    fields_.insert(QStringLiteral("BACKUP_DIR2"), backupDir2);
    addEditable(backupDir2);
    backup->addRow(QStringLiteral("โฟลเดอร์สำรองข้อมูลที่ 2"), backupDir2);
    backup->addRow(QString(), new QLabel(QStringLiteral("อีกดิสก์หรือแฟลชไดรฟ์ เช่น /media/usb/velinka (ว่าง = ไม่สำเนา)"), backupBox));
    left->addWidget(backupBox);

    auto* right = new QGridLayout;
    columns->addLayout(right);
    // Each group stores the index of its checked button: PAPER1 from 0 to 5, F_PER1 0 or 1, and
    // BLANK, LOGO 0 or 1; CARD_TYPE takes 0 to 3.
    addChoice(right, 0, QStringLiteral("  รูปแบบใบ ตรวจ-รักษา   "), "PAPER1",
              {QStringLiteral("แบบที่ 1 (มีฟอร์มจำหน่าย)"), QStringLiteral("แบบที่ 2 8.5*11"), QStringLiteral("แบบที่ 3 8.8*5.5"),
               QStringLiteral("แบบที่ 4 8.8*5.5"), QStringLiteral("แบบที่ 5 กระดาษสลิป 3 นิ้ว ( เฉพาะเหมาจ่ายเท่าานั้น )"),
               QStringLiteral("ลูกค้าสั่งทำ")});
    addChoice(right, 1, QStringLiteral("  ระบบภาษี  "), "F_PER1", {QStringLiteral("เหมาจ่าย"), QStringLiteral("มูลค่าเพิ่ม")});
    addChoice(right, 2, QStringLiteral("การพิมพ์ใบสำคัญ"), "BLANK", {QStringLiteral("บนกระดาษเปล่า"), QStringLiteral("บนแบบฟอร์ม")});
    addChoice(right, 3, QStringLiteral("การพิมพ์โลโก้"), "LOGO", {QStringLiteral("ไม่พิมพ์"), QStringLiteral("พิมพ์")});
    addChoice(right, 4, QStringLiteral("  รูปแบบบัตร  "), "CARD_TYPE",
              {QStringLiteral("แบบที่ 1"), QStringLiteral("แบบที่ 2"), QStringLiteral("แบบที่ 3"), QStringLiteral("แบบที่ 4")});

    chainEnter({fields_.value(QStringLiteral("PREFIX1")), fields_.value(QStringLiteral("PREFIX2")),
                fields_.value(QStringLiteral("PREFIX3")), fields_.value(QStringLiteral("PREFIX4")),
                fields_.value(QStringLiteral("PRN_TOP")), fields_.value(QStringLiteral("PRN_LEFT")), comPort_,
                fields_.value(QStringLiteral("LABEL_TOP")), fields_.value(QStringLiteral("LABEL_LEFT")), line2, qrId_,
                qrPrint_, backupDir2},
               save_);
    addCommands();
}

// Button ids run from 0 in the order of entries, so the checked id is the value of the column; for
// example, the third CARD_TYPE button is rb_CARD_TYPE_2 and saves 2. The whole box is registered
// as editable, so it is disabled in browse.
QButtonGroup* SystemSettingsScreen::addChoice(QGridLayout* grid, int row, const QString& title, const char* column,
                                      const QStringList& entries)
{
    auto* box = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < entries.size(); ++i) {
        auto* b = new QRadioButton(entries.at(i), box);
        b->setObjectName(QStringLiteral("rb_%1_%2").arg(QString::fromLatin1(column)).arg(i));
        group->addButton(b, i);
        layout->addWidget(b);
    }
    addEditable(box);
    grid->addWidget(box, row, 0);
    choices_.insert(QString::fromLatin1(column), group);
    return group;
}

// Both rows are read before anything is shown: the values written back
// unchanged (the sale-document layout, the sale prefixes of the business
// row) must never be taken from a read that failed.
DbStatus SystemSettingsScreen::load()
{
    const DbResult<std::optional<QVariantMap>> settings = FetchRow(db_, QStringLiteral("select * from sevrsys"));
    if (!settings) return settings.failure();
    const DbResult<std::optional<QVariantMap>> business =
        FetchRow(db_, QStringLiteral("select PREFIX1, PREFIX2 from quorvexsys where OF_NO = '0'"));
    if (!business) return business.failure();
    // The PromptPay setting is read with the two rows. A failure here also leaves the screen as it
    // was.
    const DbResult<PaymentQrSetting> qr = ReadPaymentQrSetting(db_);
    if (!qr) return qr.failure();
    setTextWhole(qrId_, qr->id);
    qrPrint_->setChecked(qr->print);

    // A row that is not there shows empty; a save then finds no row and says so.
    const QVariantMap s = settings->value_or(QVariantMap());
    for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) {
        const QVariant v = s.value(it.key());
        // Columns starting with PRN_ or LABEL_ go through mm(). A column absent from the row shows
        // empty.
        const bool millimetres = it.key().startsWith(QLatin1String("PRN_")) || it.key().startsWith(QLatin1String("LABEL_"));
        setTextWhole(it.value(), millimetres && v.isValid() ? mm(v) : v.toString());
    }
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it)
        if (QAbstractButton* b = it.value()->button(s.value(it.key()).toInt())) b->setChecked(true);
    comPort_->setCurrentText(s.value(QStringLiteral("COM_PORT")).toString());
    // Values the screen does not show but the update writes back. They are cleared on each load,
    // so a save uses only the last read.
    kept_.clear();
    for (const char* c : {"SERV_NO", "PAPER", "CATAGORY", "REMARK2"})
        kept_.insert(QString::fromLatin1(c), s.value(QString::fromLatin1(c)));
    const QVariantMap b = business->value_or(QVariantMap());
    // The first two prefixes of business row 0 are written back as read. When that row is absent,
    // they are invalid and save as empty text.
    kept_.insert(QStringLiteral("Q_PREFIX1"), b.value(QStringLiteral("PREFIX1")));
    kept_.insert(QStringLiteral("Q_PREFIX2"), b.value(QStringLiteral("PREFIX2")));
    return Succeeded();
}

// Edit reads both rows again first; a read that fails leaves the screen in browse.
void SystemSettingsScreen::beginEdit()
{
    if (!reload()) return;
    setEditing(true);
}

bool SystemSettingsScreen::store()
{
    auto text = [this](const char* c) { return fields_.value(QString::fromLatin1(c))->text().trimmed(); };
    // A document number is its prefix, the kind digit and six digits: a
    // prefix of any other length than four makes numbers that cannot be
    // counted on (a short VAT visit prefix let no VAT visit be saved).
    for (const char* c : {"PREFIX1", "PREFIX2", "PREFIX3", "PREFIX4"}) {
        // Exactly four characters after trimming; for example, AB1 or ABCDE is refused. The first
        // prefix that fails gets the focus, and PREFIX2 has its own message.
        if (text(c).size() == 4) continue;
        messages().information(qstrcmp(c, "PREFIX2") == 0
                                   ? QStringLiteral("รหัสนำหน้าใบตรวจรักษา VAT ต้องมี 4 หลักพอดี ยังไม่ได้บันทึก")
                                   : QStringLiteral("รหัสนำหน้าใบรับ / ใบคืน ไม่ครบ 4 หลัก..."));
        fields_.value(QString::fromLatin1(c))->setFocus();
        return false;
    }
    // Margins and offsets: numbers of millimetres from 0 to 20, checked
    // before anything is written.
    QHash<QString, double> mmValues;
    for (const char* c : {"PRN_TOP", "PRN_LEFT", "LABEL_TOP", "LABEL_LEFT"}) {
        QLineEdit* e = fields_.value(QString::fromLatin1(c));
        // A value passes only if ReadNumber reads it and it lies from 0 to 20; for example, 12.5
        // passes, while 21, -1 or letters are refused.
        const std::optional<double> v = ReadNumber(e->text());
        if (!v || *v < 0 || *v > 20) {
            messages().information(QStringLiteral("ระยะขอบและตำแหน่งฉลากยา ต้องเป็นตัวเลข 0 - 20 มม."));
            e->setFocus();
            return false;
        }
        mmValues.insert(QString::fromLatin1(c), *v);
    }
    // The PromptPay ID: blank, or a mobile number or 13-digit ID as such;
    // the code prints only with an ID.
    PaymentQrSetting qr;
    qr.print = qrPrint_->isChecked();
    // A non-blank ID is stored in the form NormalizePromptPayId returns, once PromptPayIdProblem
    // finds nothing wrong with it.
    if (!qrId_->text().trimmed().isEmpty()) {
        const QString problem = PromptPayIdProblem(qrId_->text());
        if (!problem.isEmpty()) {
            messages().information(problem);
            qrId_->setFocus();
            return false;
        }
        qr.id = *NormalizePromptPayId(qrId_->text());
    } else if (qr.print) {
        messages().information(QStringLiteral("กรุณาใส่รหัสพร้อมเพย์ก่อนเลือกพิมพ์ QR บนใบเสร็จ"));
        qrId_->setFocus();
        return false;
    }
    // The second backup folder: one that is there now, not the data's own.
    const QString backupDir2 = text("BACKUP_DIR2");
    // A blank folder means backups are not copied anywhere else and is not checked. Otherwise
    // BackupFolderRefusal decides, given the current database file.
    if (!backupDir2.isEmpty()) {
        if (const QString refusal = BackupFolderRefusal(backupDir2, CurrentDatabaseFile()); !refusal.isEmpty()) {
            messages().information(refusal);
            fields_.value(QStringLiteral("BACKUP_DIR2"))->setFocus();
            return false;
        }
    }
    // checkedId() is -1 for a group with nothing checked, and that is written as 0.
    auto choice = [this](const char* c) { return qMax(0, choices_.value(QString::fromLatin1(c))->checkedId()); };
    // REMARK1, REMARK3, LINE1 and LINE3 of sevrsys are written empty on every save.
    const QString blank = QStringLiteral("");
    // The same port text goes into both tables.
    const QString comPort = comPort_->currentText();

    // Both rows or neither: the stock-in prefixes must agree in the two tables.
    // Each update must find its row; one deleted meanwhile rolls back both.
    WriteTransaction tx(db_);
    DbStatus saved = tx.isActive() ? Succeeded() : DbStatus(tx.failure());
    // PAPER, CATAGORY, REMARK2 and the key SERV_NO come back from kept_ as last read. F_PER1 and
    // CARD_TYPE are written as digit text, and the millimetre values as the numbers checked above.
    if (saved) saved = ExecuteOnRow(db_,
        QStringLiteral("update sevrsys set paper=:ppaper, paper1=:ppaper1, catagory=:pcatagory, f_per1=:pf_per1,"
                       " remark1=:premark1, remark2=:premark2, remark3=:premark3, prefix1=:pprefix1, prefix2=:pprefix2,"
                       " prefix3=:pprefix3, prefix4=:pprefix4, blank=:pblank, logo=:plogo, line1=:pline1, line2=:pline2,"
                       " line3=:pline3, prn_top=:pprn_top, prn_left=:pprn_left, com_port=:pcom_port,"
                       " label_top=:plabel_top, label_left=:plabel_left, card_type=:pcard_type, backup_dir2=:pbackup_dir2"
                       " where serv_no =:pserv_no"),
        {{"ppaper", kept_.value(QStringLiteral("PAPER")).toInt()}, {"ppaper1", choice("PAPER1")},
         {"pcatagory", kept_.value(QStringLiteral("CATAGORY")).toString()}, {"pf_per1", QString::number(choice("F_PER1"))},
         {"premark1", blank}, {"premark2", kept_.value(QStringLiteral("REMARK2")).toString()}, {"premark3", blank},
         {"pprefix1", text("PREFIX1")}, {"pprefix2", text("PREFIX2")}, {"pprefix3", text("PREFIX3")},
         {"pprefix4", text("PREFIX4")}, {"pblank", choice("BLANK")}, {"plogo", choice("LOGO")}, {"pline1", blank},
         {"pline2", fields_.value(QStringLiteral("LINE2"))->text()}, {"pline3", blank},
         {"pprn_top", mmValues.value(QStringLiteral("PRN_TOP"))}, {"pprn_left", mmValues.value(QStringLiteral("PRN_LEFT"))},
         {"pcom_port", comPort}, {"plabel_top", mmValues.value(QStringLiteral("LABEL_TOP"))},
         {"plabel_left", mmValues.value(QStringLiteral("LABEL_LEFT"))}, {"pcard_type", QString::number(choice("CARD_TYPE"))},
         {"pbackup_dir2", backupDir2},
         {"pserv_no", kept_.value(QStringLiteral("SERV_NO")).toString()}});
    // Row 0 of quorvexsys, the one load() reads. LINE1 is 1 when the first BLANK button (index 0)
    // is chosen and 0 otherwise; LINE5 copies PAPER, and LINE4 the LOGO index. PREFIX1 and PREFIX2
    // go back as read, and PREFIX3 and PREFIX4 take the stock-in prefixes just checked.
    if (saved) saved = ExecuteOnRow(db_,
        QStringLiteral("update quorvexsys set prefix1=:pprefix1, prefix2=:pprefix2, prefix3=:pprefix3, prefix4=:pprefix4,"
                       " line1=:pline1, line5=:pline5, line4=:pLine4, com_port=:pcom_port where of_no =:pof_no"),
        {{"pprefix1", kept_.value(QStringLiteral("Q_PREFIX1")).toString()},
         {"pprefix2", kept_.value(QStringLiteral("Q_PREFIX2")).toString()}, {"pprefix3", text("PREFIX3")},
         {"pprefix4", text("PREFIX4")}, {"pline1", choice("BLANK") == 0 ? QStringLiteral("1") : QStringLiteral("0")},
         {"pline5", QString::number(kept_.value(QStringLiteral("PAPER")).toInt())},
         {"pLine4", QString::number(choice("LOGO"))}, {"pcom_port", comPort}, {"pof_no", QStringLiteral("0")}});
    // The PromptPay setting is saved inside the same transaction, so a failure here also undoes
    // both row updates.
    if (saved) saved = SavePaymentQrSetting(db_, qr);
    if (saved) saved = tx.commitStatus();
    if (!saved) {
        // The transaction is rolled back when tx goes out of scope, and the edit mode and typed
        // values remain for another try.
        TellFailure(saved.failure(), SaveFailedText()); // the typing stays
        return false;
    }
    // Runs only after a successful commit of all three writes.
    holdSavedSettings(db_);
    showSaved();
    return true;
}
