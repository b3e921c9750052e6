/*
 * Runs the clinic visit screen: a DocumentScreen for one service header with its drug and supply
 * lines, built from one main page plus side pages that are created when first needed. The
 * DocumentController doc_ decides which commands each header or line state allows. Windows and
 * pages that work on the shown visit are held in doc_ and released when they end. prepare() must
 * run first: it reads the settings, picks the tax mode and number head, loads the doctors and
 * shows the last visit. Adding goes through the patient page, then saveVisit checks doctor, date,
 * discount and patient before inserting or updating. Child windows are tracked in windows_ so the
 * destructor can close them.
 */
#include "visit/visitscreen.h"

#include "documents/documentsearchpage.h"

#include "app/cashdrawer.h"
#include "app/sharedstate.h"
#include "data/audit.h"
#include "data/numbers.h"
#include "data/runningnumber.h"
#include "data/schema.h"
#include "data/stock.h"
#include "data/terms.h"
#include "data/thaidate.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/linepanel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "registries/customers.h"
#include "registries/itempicker.h"
#include "visit/certificate.h"
#include "visit/receipt.h"
#include "visit/visitlinepicker.h"
#include "visit/visitpages.h"
#include "visit/visitprints.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A visit date the screen accepts: a real day of a month (the day 00 that
// the date check lets through would be stored as a date nobody can read).
bool isVisitDate(const QString& text) { return ReadDateQuietly(text).isValid(); }

// The grouped two-decimal pattern used by every totals label.
QString money(double v) { return FormatNumber(v, QStringLiteral("##,###,##0.00")); }

// Column widths cap what the edits accept, so a typed value fits its database column.
int columnWidth(const char* table, const char* column) { return ColumnWidth(QString::fromLatin1(table), QString::fromLatin1(column)); }

// A missing column reads as an empty string, because an empty QVariant converts to an empty
// QString.
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

// Shared by the screen config and the line-picker refusal, so both give the same message.
const QString cannotAddLine = QStringLiteral("ไม่สามารถเพิ่มรายการได้...");

DocumentScreenConfig visitConfig()
{
    DocumentScreenConfig c;
    c.objectName = "TRecieve_Rent";
    c.cannotAddLine = cannotAddLine;
    // Maps item registry columns to line columns: the item's PRO_NO becomes the line's SPR_NO,
    // PRO_NAME becomes DESCRIP, and so on.
    c.itemOfLine = {{"PRO_NO", "SPR_NO"}, {"PRO_NAME", "DESCRIP"}, {"PRO_UNIT", "U_NAME"}, {"PRO_GROUP", "GROUP"},
                    {"CUT_STOCK", "CUT_STOCK"}};
    c.lineCodeColumn = "SPR_NO";
    return c;
}

} // namespace

// Why no visit number could be issued; a prefix that is not 4 characters
// with the settings field that holds it.
void VisitScreen::tellNumberSlip(NumberSlip slip)
{
    // A short head gets a message naming the settings field that holds the prefix, chosen by tax
    // mode. An empty text from NumberSlipText shows nothing.
    const QString text = slip == NumberSlip::ShortHead
        ? ShortPrefixText(prefix_, taxMode_ == TaxMode::Vat ? QStringLiteral("ใบตรวจรักษา VAT") : QStringLiteral("ใบตรวจรักษา No VAT"))
        : NumberSlipText(slip);
    if (!text.isEmpty()) messages().information(text);
}

// db_ belongs to the base class, which is built first, so store_ can take it here.
VisitScreen::VisitScreen(QWidget* parent) : DocumentScreen(visitConfig(), parent), store_(db_)
{
    useStore(store_);
    setWindowTitle(QStringLiteral("  ตรวจ - รักษา"));
    resize(992, 633);
    tools_.search = addTool("btnSearch", QStringLiteral("ค้นหา"));
    tools_.add = addTool("btnAdd", QStringLiteral("เ&พิ่ม"));
    tools_.edit = addTool("btnEdit", QStringLiteral("แ&ก้ไข"));
    tools_.remove = addTool("btnDelete", QStringLiteral("ล&บ"));
    tools_.lab = addTool("btnLab", QStringLiteral("ผลแลบ"));
    tools_.appointment = addTool("btnAppointment", QStringLiteral("นัดตรวจ"));
    tools_.certificate = addTool("btnCertificate", QStringLiteral("ใบรับรอง"));
    tools_.cancel = addTool("btnCancel", QStringLiteral("&ยกเลิก"));
    tools_.save = addTool("btnSave", QStringLiteral("บัน&ทึก"));
    tools_.prior = addTool("btnPrior", QStringLiteral("<"));
    tools_.next = addTool("btnNext", QStringLiteral(">"));
    tools_.refresh = addTool("btnRefresh", QStringLiteral("Refresh"));
    tools_.receipt = addTool("btnReceipt", QStringLiteral("ใบเสร็จ"));
    tools_.close = addTool("btnClose", QStringLiteral("เ&ลิก"));

    addPage(buildMainPage());
    addPages();

    bindCommands();
    // Only user levels up to 3 may change documents; others can only browse.
    doc_.setMayChange(shared().UserLevel <= 3);
    // Field access is recomputed on every state change. apply() pushes the starting state so the
    // fields start out read-only.
    connect(&doc_, &DocumentController::changed, this, &VisitScreen::applyFieldAccess);
    doc_.apply();
}

VisitScreen::~VisitScreen()
{
    // Windows that add lines to a visit of this screen go with it; the
    // screen's members are gone by the time a child window is destroyed, so
    // its end no longer reaches them.
    for (const QPointer<QWidget>& w : std::as_const(windows_))
        if (w) {
            // The destroyed handlers of these windows capture this screen. Disconnecting before
            // closing keeps them from running on a screen that is being torn down.
            disconnect(w, nullptr, this, nullptr);
            closeWindow(w);
        }
}

QWidget* VisitScreen::buildMainPage()
{
    QWidget* page = newMainPage();
    // Relies on newMainPage giving the page a QVBoxLayout; the static_cast does not check it.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());

    // Header row.
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(new QLabel(QStringLiteral("เลขที่ใบสำคัญ"), page));
    // The number is read-only: it is only filled from a stored visit or by addVisit.
    header_.number = readOnly(makeLineEdit(page, "edNumber", columnWidth("service", "SERV_NO")));
    headerRow->addWidget(header_.number);
    header_.find = makeButton(page, "btnFindNumber", QStringLiteral("..."));
    header_.find->setMaximumWidth(28);
    headerRow->addWidget(header_.find);
    headerRow->addWidget(new QLabel(QStringLiteral("วันที่รักษา"), page));
    header_.date = makeLineEdit(page, "edDate");
    // Every position must be a digit, and unfilled positions show as blanks. saveVisit checks
    // displayText, so a partly typed date is refused.
    header_.date->setInputMask(QStringLiteral("99/99/9999; "));
    header_.date->setToolTip(QStringLiteral("รูปแบบ พ.ศ. เช่น 31/01/2545"));
    headerRow->addWidget(header_.date);
    headerRow->addWidget(new QLabel(QStringLiteral("เครดิต"), page));
    header_.credit = new QComboBox(page);
    header_.credit->setObjectName(QStringLiteral("cbCredit"));
    // The credit term may be typed freely or picked from the terms list, and is capped at the
    // CUST_CRE width.
    header_.credit->setEditable(true);
    header_.credit->addItems(CreditTerms());
    header_.credit->lineEdit()->setMaxLength(columnWidth("service", "CUST_CRE"));
    headerRow->addWidget(header_.credit);
    headerRow->addWidget(new QLabel(QStringLiteral("กำหนดชำระ"), page));
    // Read-only because the due date is always worked out from the visit date and the credit term.
    header_.due = readOnly(makeLineEdit(page, "edDue", columnWidth("service", "DUE_DATE")));
    headerRow->addWidget(header_.due);
    headerRow->addStretch();
    layout->addLayout(headerRow);

    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);

    // Patient, read-only, filled from the registry.
    auto* patientBox = new QGroupBox(page);
    auto* pf = new QFormLayout(patientBox);
    pf->setVerticalSpacing(2);
    // Each patient row is a read-only edit with a UTF-8 label, filled only by fillPatient.
    auto patient = [&](const char* name, const char* label) {
        QLineEdit* e = readOnly(makeLineEdit(patientBox, name));
        pf->addRow(QString::fromUtf8(label), e);
        return e;
    };
    PatientFields& p = patientFields_;
    p.number = patient("ed_CUST_NO", "รหัสลูกค้า");
    p.card = patient("ed_CUST_CARD", "เลขประชาชน");
    // Built outside the helper so it can share a row with the pick button.
    p.name = readOnly(makeLineEdit(patientBox, "ed_CUST_NAME"));
    p.pick = makeButton(patientBox, "btnPatient", QStringLiteral("..."));
    p.pick->setMaximumWidth(28);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(p.name);
    nameRow->addWidget(p.pick);
    pf->addRow(QStringLiteral("ชื่อลูกค้า"), nameRow);
    p.birth = patient("ed_CUST_BIRTH", "วดป.เกิด");
    p.age = patient("edAge", "อายุ");
    p.sex = patient("ed_CUST_SEX", "เพศ");
    p.blood = patient("ed_CUST_BLOOD", "หมู่โลหิต");
    p.weight = patient("ed_CUST_WGHT", "น้ำหนัก");
    p.height = patient("ed_CUST_TALL", "ส่วนสูง");
    p.allergy = patient("ed_CUST_HPS", "แพ้ยา");
    p.allergy->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    p.address1 = patient("ed_CUST_ADD1", "ที่อยู่");
    p.address2 = patient("ed_CUST_ADD2", "");
    p.province = patient("ed_CUST_ADD4", "จังหวัด");
    p.telephone = patient("ed_CUST_TEL", "โทร");
    // The stretch factors 2, 3 and 1 share the width between patient, visit and side columns.
    columns->addWidget(patientBox, 2);

    // Doctor, complaint, disease, symptoms and diagnosis.
    VisitFields& v = visitFields_;
    auto* visitBox = new QGroupBox(page);
    auto* vf = new QGridLayout(visitBox);
    v.doctor = new QComboBox(visitBox);
    v.doctor->setObjectName(QStringLiteral("cbDoctor"));
    v.reloadDoctors = makeButton(visitBox, "btnReloadDoctors", QStringLiteral("R"));
    v.reloadDoctors->setMaximumWidth(28);
    vf->addWidget(new QLabel(QStringLiteral("แพทย์"), visitBox), 0, 0);
    vf->addWidget(v.doctor, 0, 1);
    vf->addWidget(v.reloadDoctors, 0, 2);
    vf->addWidget(new QLabel(QStringLiteral("อาการที่รับแจ้ง"), visitBox), 1, 0);
    v.complaint = makeLineEdit(visitBox, "ed_DAMAGE", columnWidth("service", "DAMAGE"));
    vf->addWidget(v.complaint, 1, 1, 1, 2);
    vf->addWidget(new QLabel(QStringLiteral("ป่วยเป็นโรค"), visitBox), 2, 0);
    // Read-only: sickness and its group are only set from the disease page's choice.
    v.sickness = readOnly(makeLineEdit(visitBox, "ed_SICKNESS", columnWidth("service", "SICKNESS")));
    vf->addWidget(v.sickness, 2, 1);
    v.disease = makeButton(visitBox, "btnDisease", QStringLiteral("?"));
    v.disease->setMaximumWidth(28);
    vf->addWidget(v.disease, 2, 2);
    vf->addWidget(new QLabel(QStringLiteral("กลุ่มโรค"), visitBox), 3, 0);
    v.sickGroup = readOnly(makeLineEdit(visitBox, "ed_SICK_GROUP", columnWidth("service", "SICK_GROUP")));
    vf->addWidget(v.sickGroup, 3, 1);
    v.symptoms = new QPlainTextEdit(visitBox);
    v.symptoms->setObjectName(QStringLiteral("te_REM2"));
    // The plain-text edits are capped at their column widths, just as the line edits are.
    limitTyping(v.symptoms, columnWidth("service", "REM2"));
    v.diagnosis = new QPlainTextEdit(visitBox);
    v.diagnosis->setObjectName(QStringLiteral("te_REM"));
    limitTyping(v.diagnosis, columnWidth("service", "REM"));
    v.symptomsPage = makeButton(visitBox, "btnSymptomsPage", QStringLiteral(">>"));
    v.diagnosisPage = makeButton(visitBox, "btnDiagnosisPage", QStringLiteral(">>"));
    for (QPushButton* b : {v.symptomsPage, v.diagnosisPage}) b->setMaximumWidth(28);
    vf->addWidget(new QLabel(QStringLiteral("อาการ - การรักษา"), visitBox), 4, 0);
    vf->addWidget(v.symptoms, 4, 1);
    vf->addWidget(v.symptomsPage, 4, 2);
    vf->addWidget(new QLabel(QStringLiteral("คำวินิจฉัยแพทย์"), visitBox), 5, 0);
    vf->addWidget(v.diagnosis, 5, 1);
    vf->addWidget(v.diagnosisPage, 5, 2);
    columns->addWidget(visitBox, 3);

    auto* side = new QVBoxLayout;
    v.picture = new QLabel(page);
    v.picture->setObjectName(QStringLiteral("imgClinic"));
    // firstShown scales the clinic picture to this fixed size, keeping its aspect ratio.
    v.picture->setFixedSize(180, 120);
    v.picture->setAlignment(Qt::AlignCenter);
    // Repeats the visit total in large type; showTotals sets both labels.
    totals_.big = new QLabel(QStringLiteral("0.00"), page);
    totals_.big->setObjectName(QStringLiteral("lblBigTotal"));
    totals_.big->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals_.big->setStyleSheet(QStringLiteral("font-size: 26pt; font-weight: bold; color: #003399"));
    side->addWidget(v.picture);
    side->addWidget(totals_.big);
    side->addStretch();
    columns->addLayout(side, 1);

    // Lines and line commands; the label panel stands beside the lines in
    // place of their commands (locked while it is open), so that a line can
    // be clicked for a label.
    buildLineArea(page);
    linesGrid_->setToolTip(QStringLiteral("คลิก เลือกรหัสยาที่ต้องการ แล้วคลิกที่ตำแหน่งของสติ๊กเกอร์ดวงที่ต้องการพิมพ์"));
    // The panel is built on first open. Its close and print signals are wired once, when it is
    // built.
    labelHolder_ = new LazyPage("labelHolder", [this](QWidget* holder) {
        auto* panel = new DrugLabelPanel(holder);
        connect(panel, &DrugLabelPanel::closed, this, &VisitScreen::closeLabelPanel);
        connect(panel, &DrugLabelPanel::printRequested, this, &VisitScreen::printLabels);
        return panel;
    }, page);
    // Stays hidden until openLabelPanel swaps it in for the line commands.
    labelHolder_->hide();
    linesRow_->addWidget(labelHolder_);
    layout->addWidget(linesArea_, 1);

    // Totals.
    auto* totals = new QHBoxLayout;
    auto label = [page](const char* name, const QString& text) {
        auto* l = new QLabel(text, page);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    totals_.sum = label("lblSum", QStringLiteral("0.00"));
    totals_.discountCaption = label("lblDiscountCaption", QStringLiteral("ส่วนลดรวม/บาท"));
    // Shown only for lump-sum visits; prepare hides it in VAT mode.
    totals_.discount = makeLineEdit(page, "edDiscount", 14);
    totals_.discount->setMaximumWidth(110);
    totals_.taxCaption = label("lblTaxCaption", QStringLiteral("ภาษี"));
    totals_.tax = label("lblTax", QStringLiteral("0.00"));
    totals_.total = label("lblTotal", QStringLiteral("0.00"));
    totals->addWidget(label("lblSumCaption", QStringLiteral("รวม")));
    totals->addWidget(totals_.sum);
    totals->addWidget(totals_.discountCaption);
    totals->addWidget(totals_.discount);
    totals->addWidget(totals_.taxCaption);
    totals->addWidget(totals_.tax);
    totals->addWidget(label("lblTotalCaption", QStringLiteral("รวมเงิน")));
    totals->addWidget(totals_.total);
    totals->addStretch();
    totals_.labels = makeButton(page, "btnLabels", QStringLiteral("พิมพ์ฉลากยา"));
    totals_.labels->setAutoDefault(true);
    totals->addWidget(totals_.labels);
    layout->addLayout(totals);

    // Enter order of the main page. The patient number moves on only when
    // it holds a number, or while browsing.
    QList<QWidget*> order = {p.card, p.name, p.birth, p.age, p.sex, p.blood, p.weight, p.height, p.allergy,
                             p.address1, p.address2, p.province, p.telephone, v.doctor, v.complaint, v.sickness,
                             v.sickGroup};
    // An empty patient number keeps focus while adding, so the chain cannot run past an unpicked
    // patient.
    onEnter(p.number, [this] {
        if (!patientFields_.number->text().isEmpty() || doc_.header() == HeaderState::Browse)
            patientFields_.card->setFocus();
    });
    // Enter moves through the fields in list order and ends in the symptoms edit.
    chainEnter(order, v.symptoms);
    return page;
}

void VisitScreen::buildLineArea(QWidget* page)
{
    ItemPickerConfig pick;
    pick.listTitles = {QStringLiteral("รหัสยา"), QStringLiteral("ชื่อยา / เวชภัณฑ์")};
    pick.searchLabel = QStringLiteral("ข้อมูลที่ต้องการค้นหา");
    pick.searchMaxLength = 15;
    pick.refreshButton = true;

    LinePanelConfig panel;
    panel.fields = {{"edStock", QStringLiteral("จำนวนคงเหลือ")},
                    {"edQty", QStringLiteral("จำนวนที่ใช้"), true, 12, {}, true},
                    {"edUnit", QStringLiteral("หน่วยเรียก")},
                    {"edPrice", QStringLiteral("ราคา/หน่วย"), true, 14, {}, true},
                    {"edTaxRate", QStringLiteral("ภาษี %"), false, 6},
                    {"edDisc", QStringLiteral("ลด %"), true, 6, {}, true}};
    panel.saveCaption = QStringLiteral("บัน&ทึก");
    panel.cancelName = "btnLineDone";
    panel.cancelCaption = QStringLiteral("จบ&ยกเลิก");
    panel.columns = 2;
    DocumentScreen::buildLineArea(page, "gridLines",
                                  {QStringLiteral("รหัส"), QStringLiteral("ชื่อยา - เวชภัณฑ์"), QStringLiteral("จำนวน"),
                                   QStringLiteral("หน่วยนับ"), QStringLiteral("ราคา/หน่วย"), QStringLiteral("ลด %"),
                                   QStringLiteral("รวม")},
                                  {{"btnLineAdd", QStringLiteral("เพิ่ม")},
                                   {"btnLineCopy", QStringLiteral("เพิ่ม (Copy จากที่เคยได้รับ)")},
                                   {"btnLineSet", QStringLiteral("เพิ่ม (สินค้าที่จัดเป็นชุด)")},
                                   {"btnLineEdit", QStringLiteral("แก้ไข")},
                                   {"btnLineDelete", QStringLiteral("ลบ")}},
                                  pick, panel);
    // These are the quantity, price, discount and sum columns, counted from 0 in the header list.
    setNumberColumns({2, 4, 5, 6});
    // Member edits are found by object name, so these names must match the panel fields above.
    takeLineFields({{&line_.stock, "edStock"}, {&line_.qty, "edQty"}, {&line_.unit, "edUnit"},
                    {&line_.price, "edPrice"}, {&line_.taxRate, "edTaxRate"}, {&line_.discount, "edDisc"}});
    setLineFields(line_.qty, line_.stock);
    // Across the top of the panel, one line: the panel never grows past
    // the screen for a long allergy (the whole of it in the tooltip and in
    // the patient's field).
    line_.allergy = new OneLineLabel(linePanel_);
    line_.allergy->setObjectName(QStringLiteral("lblAllergy"));
    line_.allergy->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold; font-size: 13pt"));
    linePanel_->addAbove(line_.allergy);
}

void VisitScreen::bindCommands()
{
    bindTools({tools_.add, tools_.edit, tools_.remove, tools_.save, tools_.cancel, tools_.close, nullptr, tools_.prior,
               tools_.next, nullptr, tools_.refresh});
    // Each bind ties widgets to a command, so doc_ enables them only while that command is
    // allowed.
    doc_.bind(DocCommand::Search, {tools_.search, header_.find});
    setDueDateFields(header_.date, header_.credit, header_.due);
    // The doctor combo and the credit term count as header tools, so they follow the same state as
    // the pick buttons.
    doc_.bind(DocCommand::HeaderTools, {patientFields_.pick, visitFields_.reloadDoctors, visitFields_.disease,
                                        visitFields_.doctor, header_.credit});
    doc_.bind(DocCommand::DocumentTool,
              {tools_.lab, tools_.appointment, tools_.certificate, tools_.receipt, totals_.labels});
    doc_.bind(DocCommand::LineAdd, {lineCommand("btnLineAdd"), lineCommand("btnLineCopy"), lineCommand("btnLineSet")});
    bindLineArea();

    connect(tools_.add, &QPushButton::clicked, this, &VisitScreen::addVisit);
    connect(tools_.edit, &QPushButton::clicked, this, &VisitScreen::editVisit);
    connect(tools_.save, &QPushButton::clicked, this, &VisitScreen::saveVisit);
    connect(tools_.remove, &QPushButton::clicked, this, &VisitScreen::deleteVisit);
    connect(tools_.lab, &QPushButton::clicked, this, &VisitScreen::openLabPage);
    connect(tools_.appointment, &QPushButton::clicked, this, &VisitScreen::openAppointmentPage);
    connect(tools_.certificate, &QPushButton::clicked, this, &VisitScreen::printCertificate);
    connect(tools_.receipt, &QPushButton::clicked, this, &VisitScreen::printReceipt);
    connect(tools_.search, &QPushButton::clicked, this, &VisitScreen::openSearchPage);
    connect(header_.find, &QPushButton::clicked, this, &VisitScreen::openFindPage);
    connect(patientFields_.pick, &QPushButton::clicked, this, &VisitScreen::openPatientPage);
    connect(visitFields_.reloadDoctors, &QPushButton::clicked, this, &VisitScreen::loadDoctors);
    connect(visitFields_.disease, &QPushButton::clicked, this, [this] {
        // The check is repeated here because this lambda does not go through refuse().
        if (!doc_.allows(DocCommand::HeaderTools)) return;
        pages_->setCurrentIndex(DiseasePage);
        diseasePage()->open();
    });
    connect(visitFields_.symptomsPage, &QPushButton::clicked, this, [this] {
        // textTarget_ records which edit the text page writes back to when it closes.
        textTarget_ = visitFields_.symptoms;
        pages_->setCurrentIndex(TextPage);
        // The page opens writable only when the field is, and is limited to the field's column
        // width.
        textPage()->open(QStringLiteral("อาการ - การรักษา"), patientFields_.name->text(), visitFields_.symptoms->toPlainText(),
                        !visitFields_.symptoms->isReadOnly(), columnWidth("service", "REM2"));
    });
    connect(visitFields_.diagnosisPage, &QPushButton::clicked, this, [this] {
        textTarget_ = visitFields_.diagnosis;
        pages_->setCurrentIndex(TextPage);
        textPage()->open(QStringLiteral("การวินิจฉัยโรค"), patientFields_.name->text(), visitFields_.diagnosis->toPlainText(),
                        !visitFields_.diagnosis->isReadOnly(), columnWidth("service", "REM"));
    });
    connect(lineCommand("btnLineCopy"), &QPushButton::clicked, this, [this] { openLinePicker(false); });
    connect(lineCommand("btnLineSet"), &QPushButton::clicked, this, [this] { openLinePicker(true); });
    connect(totals_.labels, &QPushButton::clicked, this, &VisitScreen::openLabelPanel);
    // Every click reaches selectLabelLine, which ignores it until the label panel exists.
    connect(linesGrid_, &QTableWidget::cellClicked, this, [this](int row) { selectLabelLine(row); });

    // The due date follows the visit date and the credit term.
    connect(header_.date, &QLineEdit::returnPressed, this, [this] {
        // The visit date was just confirmed, so the due date follows it before focus moves to the
        // credit term.
        recomputeDueDate();
        header_.credit->setFocus();
    });
    connect(header_.credit, &QComboBox::textActivated, this, [this] { recomputeDueDate(); });
    connect(visitFields_.doctor, &QComboBox::activated, this, [this] { visitFields_.complaint->setFocus(); });
}

// The pages in the order of Page; each made when first opened.
void VisitScreen::addPages()
{
    patientHolder_ = addLazyPage("patientHolder", [this](QWidget* holder) {
        auto* page = new VisitPatientPage(db_, holder);
        connect(page, &VisitPatientPage::chosen, this, &VisitScreen::choosePatient);
        connect(page, &VisitPatientPage::addRequested, this, &VisitScreen::addPatient);
        connect(page, &VisitPatientPage::cancelled, this, [this] {
            pages_->setCurrentIndex(MainPage);
            // Leaving the patient page without a pick clears birth date, age and sex.
            for (QLineEdit* e : {patientFields_.birth, patientFields_.age, patientFields_.sex}) e->clear();
        });
        return page;
    });
    diseaseHolder_ = addLazyPage("diseaseHolder", [this](QWidget* holder) {
        auto* page = new VisitDiseasePage(db_, holder);
        connect(page, &VisitDiseasePage::chosen, this, [this](const QString& sickness, const QString& group) {
            // A choice made while header tools are not allowed, or an empty one, changes nothing
            // but still returns to the main page.
            if (doc_.allows(DocCommand::HeaderTools) && !sickness.isEmpty()) {
                setTextWhole(visitFields_.sickness, sickness);
                setTextWhole(visitFields_.sickGroup, group);
            }
            pages_->setCurrentIndex(MainPage);
        });
        return page;
    });
    textHolder_ = addLazyPage("textHolder", [this](QWidget* holder) {
        auto* page = new VisitTextPage(holder);
        connect(page, &VisitTextPage::back, this, [this](const QString& text, bool writable) {
            // The target is checked again, so a field that became read-only while the page was
            // open is left unchanged.
            if (writable && textTarget_ && !textTarget_->isReadOnly()) setTextWhole(textTarget_, text);
            pages_->setCurrentIndex(MainPage);
        });
        return page;
    });
    labHolder_ = addLazyPage("labHolder", [this](QWidget* holder) {
        auto* page = new VisitLabPage(db_, holder);
        connect(page, &VisitLabPage::closed, this, [this, page] {
            // Releases the hold that openLabPage took on this page.
            doc_.release(page);
            backToMain();
        });
        return page;
    });
    appointmentHolder_ = addLazyPage("appointmentHolder", [this](QWidget* holder) {
        auto* page = new VisitAppointmentPage(db_, holder);
        connect(page, &VisitAppointmentPage::saved, this, [this, page] {
            doc_.release(page);
            // Shows the visit again so the main page reflects what the appointment saved.
            showDocument(current_);
            backToMain();
        });
        connect(page, &VisitAppointmentPage::closed, this, [this, page] {
            doc_.release(page);
            backToMain();
        });
        return page;
    });
    // Every visit of the file, by national ID, number or patient name (each
    // an indexed order: the leading column, then the number).
    addSearchPage({.byTitle = QStringLiteral(" ค้นหาโดย "),
                   .choices = {QStringLiteral("เลขบัตร"), QStringLiteral("ใบสำคัญ"), QStringLiteral("ชื่อลูกค้า")},
                   .textName = "edVisitSearch",
                   .backCaption = QStringLiteral("กลับ"),
                   .headers = {QStringLiteral("เลขประชาชน"), QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"),
                               QStringLiteral("ชื่อลูกค้า")},
                   .gridName = "gridVisitsFound",
                   .choiceColumns = {0, 1, 3},
                   .numberColumn = 1,
                   .query =
                       [](int choice) {
                           // Indexed by choice: national ID, number and name. The number search
                           // has no lead column and orders by serv_no alone.
                           const QString leads[] = {QStringLiteral("cust_card"), QString(), QStringLiteral("cust_name")};
                           return KeysetQuery{.columns = QStringLiteral("cust_card, serv_no, serv_date, cust_name"),
                                              .from = QStringLiteral("service"),
                                              .lead = leads[choice],
                                              .key = QStringLiteral("serv_no")};
                       },
                   .openingChoice = 2,
                   .foundFocusesList = true});
    // A number found here is shown through showDocument, like any other visit.
    findHolder_ = addLazyPage("findHolder", [this](QWidget* holder) {
        auto* page = new VisitFindPage(db_, holder);
        connect(page, &VisitFindPage::found, this, [this](const QString& number) { showDocument(number); });
        connect(page, &VisitFindPage::back, this, &VisitScreen::backToMain);
        return page;
    });
    // Escape on these pages presses the named button, so leaving a page always goes through its
    // own handler.
    setEscapeButton(patientHolder_, "btnPatientCancel");
    setEscapeButton(textHolder_, "btnTextBack");
    setEscapeButton(findHolder_, "btnFindClose");
}

VisitPatientPage* VisitScreen::patientPage() const { return patientHolder_->contentAs<VisitPatientPage>(); }
VisitDiseasePage* VisitScreen::diseasePage() const { return diseaseHolder_->contentAs<VisitDiseasePage>(); }
VisitTextPage* VisitScreen::textPage() const { return textHolder_->contentAs<VisitTextPage>(); }
VisitLabPage* VisitScreen::labPage() const { return labHolder_->contentAs<VisitLabPage>(); }
VisitAppointmentPage* VisitScreen::appointmentPage() const { return appointmentHolder_->contentAs<VisitAppointmentPage>(); }
VisitFindPage* VisitScreen::findPage() const { return findHolder_->contentAs<VisitFindPage>(); }
DrugLabelPanel* VisitScreen::labelPanel() const { return labelHolder_->contentAs<DrugLabelPanel>(); }

// ---------------------------------------------------------------------------
// Opening and states

void VisitScreen::firstShown()
{
    // A missing or unreadable clinic.jpg leaves the picture empty.
    const QPixmap clinic(shared().DataFolder + QStringLiteral("clinic.jpg"));
    if (!clinic.isNull())
        visitFields_.picture->setPixmap(clinic.scaled(visitFields_.picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The settings, the branch, the doctors and the last visit.
bool VisitScreen::prepare()
{
    // Screen state is assigned only after all three reads succeed. A failed prepare therefore
    // leaves the previous settings and head as they were.
    const DbResult<std::optional<QVariantMap>> settings = FetchRow(db_, QStringLiteral("select * from sevrsys"));
    if (!settings) {
        TellFailure(settings.failure());
        return false;
    }
    const DbResult<std::optional<QVariant>> branch =
        FetchValue(db_, QStringLiteral("Select of_no , of_name, of_add1, of_add2 from quorvexsys"));
    if (!branch) {
        TellFailure(branch.failure());
        return false;
    }
    // With no settings row the map is empty, F_PER1 reads as empty, and the screen works in VAT
    // mode with PREFIX2.
    const QVariantMap s = settings->value_or(QVariantMap());
    const TaxMode mode = TaxModeFromSetting(text(s, "F_PER1"));
    const QString prefix = text(s, mode == TaxMode::LumpSum ? "PREFIX1" : "PREFIX2");
    // The number head is the prefix followed by the mode digit, for example "ABCD" in VAT mode
    // gives "ABCD2".
    const QString head = prefix + QString::number(int(mode));
    const DbResult<QString> last = LastVisitOfHead(db_, head);
    if (!last) {
        TellFailure(last.failure());
        return false;
    }
    settings_ = s;
    taxMode_ = mode;
    prefix_ = prefix;
    store_.setHead(head);
    branch_ = branch->value_or(QVariant()).toString();
    const bool vat = taxMode_ == TaxMode::Vat;
    // VAT visits show the tax and hide the overall discount; lump-sum visits do the reverse.
    totals_.taxCaption->setVisible(vat);
    totals_.tax->setVisible(vat);
    totals_.discountCaption->setVisible(!vat);
    totals_.discount->setVisible(!vat);
    loadDoctors();
    showDocument(*last);
    return true;
}

void VisitScreen::applyFieldAccess()
{
    // Only adding and editing make the header fields writable; every other state leaves them
    // read-only.
    const bool editing = doc_.header() == HeaderState::Adding || doc_.header() == HeaderState::Editing;
    for (QLineEdit* e : {header_.date, visitFields_.complaint, totals_.discount}) e->setReadOnly(!editing);
    visitFields_.symptoms->setReadOnly(!editing);
    visitFields_.diagnosis->setReadOnly(!editing);
    visitFields_.doctor->setStyleSheet(editing ? QStringLiteral("QComboBox:focus { background: yellow; }") : QString());
}

void VisitScreen::loadDoctors()
{
    const DbResult<QStringList> names = ReadDoctorNames(db_);
    if (!names) {
        TellFailure(names.failure());
        return;
    }
    doctorNames_ = *names;
    const QString before = visitFields_.doctor->currentText();
    visitFields_.doctor->clear();
    visitFields_.doctor->addItems(doctorNames_);
    // A stored visit keeps its stored doctor even when that doctor has left the list. Otherwise
    // the previous pick is kept if it is still listed, or else the first doctor is picked.
    if (storedDoctor_ && doc_.header() != HeaderState::Adding) showDoctor(before);
    else visitFields_.doctor->setCurrentIndex(doctorNames_.indexOf(before) >= 0 ? int(doctorNames_.indexOf(before)) : 0);
}

// Shows a doctor by name; a doctor no longer in the list still shows.
void VisitScreen::showDoctor(const QString& name)
{
    QComboBox* c = visitFields_.doctor;
    while (c->count() > doctorNames_.size()) c->removeItem(c->count() - 1);
    int index = c->findText(name);
    // An empty name that is not found leaves index −1, so no doctor is shown.
    if (index < 0 && !name.isEmpty()) {
        c->addItem(name);
        index = c->count() - 1;
    }
    c->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// Showing a visit

void VisitScreen::clearFields()
{
    for (QLineEdit* e : {header_.number, header_.date, header_.due, patientFields_.number, patientFields_.card,
                         patientFields_.name, patientFields_.birth, patientFields_.age, patientFields_.sex,
                         patientFields_.blood, patientFields_.weight, patientFields_.height, patientFields_.allergy,
                         patientFields_.address1, patientFields_.address2, patientFields_.province,
                         patientFields_.telephone, visitFields_.complaint, visitFields_.sickness, visitFields_.sickGroup,
                         totals_.discount})
        setTextWhole(e, QString());
    setTextWhole(visitFields_.symptoms, QString());
    setTextWhole(visitFields_.diagnosis, QString());
    // Sets the default credit term text that a new or cleared visit starts with.
    header_.credit->setCurrentText(QStringLiteral("สด"));
    patient_.clear();
    // Once reset, loadDoctors and saveVisit no longer treat the combo's name as the stored doctor.
    storedDoctor_.reset();
    showDoctor(QString());
}

bool VisitScreen::showHeader(const QVariantMap& v)
{
    // The customer is read before anything is cleared, so a failed read leaves the visit on screen
    // unchanged.
    const DbResult<std::optional<QVariantMap>> customer = ReadCustomer(db_, text(v, "CUST_NO"));
    if (!customer) {
        TellFailure(customer.failure());
        return false;
    }
    clearDocument();
    const QString number = text(v, "SERV_NO");
    setTextWhole(header_.number, number);
    setTextWhole(header_.date, text(v, "SERV_DATE"));
    // Keeps the stored doctor's number and percent for saveVisit, which reuses them when the name
    // is unchanged.
    storedDoctor_ = Doctor{text(v, "MAKER_NO"), text(v, "MAKER_NAME"), v.value(QStringLiteral("MAKER_PERC")).toDouble()};
    showDoctor(storedDoctor_->name);
    // A visit whose customer no longer exists shows with empty patient fields and an empty
    // patient_.
    if (customer->has_value()) fillPatient(**customer);
    setTextWhole(visitFields_.complaint, text(v, "DAMAGE"));
    setTextWhole(visitFields_.sickness, text(v, "SICKNESS"));
    setTextWhole(visitFields_.sickGroup, text(v, "SICK_GROUP"));
    setTextWhole(visitFields_.diagnosis, text(v, "REM"));
    setTextWhole(visitFields_.symptoms, text(v, "REM2"));
    setTextWhole(totals_.discount, StockText(v.value(QStringLiteral("DISCOUNT")).toDouble()));
    header_.credit->setCurrentText(text(v, "CUST_CRE"));
    setTextWhole(header_.due, text(v, "DUE_DATE"));
    // Who looked at whose visit: once for each visit shown in turn.
    if (number != lookedAt_) {
        lookedAt_ = number;
        NoteAccess({QString::fromLatin1(AuditKinds::Open), QStringLiteral("service"), number, text(v, "CUST_NO"), {}});
    }
    return true;
}

void VisitScreen::fillPatient(const QVariantMap& customer)
{
    // The whole customer row is kept, because saving, the allergy warning and the labels read
    // columns that no field shows.
    patient_ = customer;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {patientFields_.number, "CUST_NO"},    {patientFields_.card, "CUST_CARD"},  {patientFields_.name, "CUST_NAME"},
        {patientFields_.birth, "CUST_BIRTH"},  {patientFields_.sex, "CUST_SEX"},    {patientFields_.blood, "CUST_BLOOD"},
        {patientFields_.weight, "CUST_WGHT"},  {patientFields_.height, "CUST_TALL"}, {patientFields_.allergy, "CUST_HPS"},
        {patientFields_.address1, "CUST_ADD1"}, {patientFields_.address2, "CUST_ADD2"},
        {patientFields_.province, "CUST_ADD4"}, {patientFields_.telephone, "CUST_TEL"}};
    for (const auto& [edit, column] : fields) setTextWhole(edit, text(customer, column));
    const QDate born = ReadDateQuietly(text(customer, "CUST_BIRTH"));
    // Age is measured against today, and a birth date that does not read leaves the age blank.
    patientFields_.age->setText(born.isValid() ? AgeYearsMonths(QDate::currentDate(), born) : QString());
}

QStringList VisitScreen::lineCells(const QVariantMap& l) const
{
    const QString pattern = QStringLiteral("###,###,##0.00");
    // Seven cells, in the order of the grid headers built in buildLineArea.
    return {text(l, "SPR_NO"), text(l, "DESCRIP"), FormatNumber(l.value(QStringLiteral("QTY")).toDouble(), pattern),
            text(l, "U_NAME"), FormatNumber(l.value(QStringLiteral("P_PERU")).toDouble(), pattern),
            StockText(l.value(QStringLiteral("DISC")).toDouble()), FormatNumber(l.value(QStringLiteral("SUM")).toDouble(), pattern)};
}

void VisitScreen::showTotals()
{
    // A discount that does not read counts as 0. In VAT mode TotalsFromLines ignores it anyway.
    const double discount = ReadNumber(totals_.discount->text()).value_or(0);
    const VisitTotals t = TotalsFromLines(AsVisitLines(lineRows_), taxMode_, discount);
    totals_.sum->setText(money(t.sum));
    totals_.tax->setText(money(t.tax));
    totals_.total->setText(money(t.total));
    totals_.big->setText(money(t.total));
}

VisitHeading VisitScreen::heading() const
{
    // The date's displayText is used, so unfilled mask positions come through as blanks.
    return {current_, header_.date->displayText(), visitFields_.doctor->currentText(), patientFields_.number->text(),
            patientFields_.card->text(), patientFields_.name->text()};
}

// ---------------------------------------------------------------------------
// The visit record

void VisitScreen::addVisit()
{
    // refuse() gives the message and returns true when the current state does not allow adding.
    if (refuse(DocCommand::Add)) return;
    // A visit that could never get a number is not begun.
    if (const NumberSlip slip = CheckDocumentHead(store_.head()); slip != NumberSlip::None) {
        tellNumberSlip(slip);
        return;
    }
    beginEntry(HeaderState::Adding);
    // Entry begins before the fields are cleared, so applyFieldAccess has already made them
    // writable.
    clearDocument();
    // Picks the first doctor, or none when the list is empty.
    visitFields_.doctor->setCurrentIndex(doctorNames_.isEmpty() ? -1 : 0);
    setTextWhole(header_.number, QStringLiteral("TempX000000"));
    header_.date->setText(TodayText());
    // The due date starts from today and the current credit term, and is worked out again once a
    // patient is picked.
    recomputeDueDate();
    // Picking the patient opens straight away, because saving needs one.
    openPatientPage();
}

void VisitScreen::editVisit()
{
    if (refuse(DocCommand::Edit)) return;
    beginEntry(HeaderState::Editing);
    visitFields_.complaint->setFocus();
}

bool VisitScreen::saveVisit()
{
    if (refuse(DocCommand::Save)) return false;
    // The checks run in order: doctor, date, discount, patient, then the doctor lookup. Each
    // failure returns false, and the screen stays in its entry state.
    const QString doctorName = visitFields_.doctor->currentText();
    if (doctorName.isEmpty()) {
        messages().information(QStringLiteral(" ขาดข้อมูลแพทย์..."));
        return false;
    }
    const QString date = header_.date->displayText();
    if (!isVisitDate(date)) {
        messages().information(QStringLiteral("ข้อมูลวันที่ผิด..."));
        return false;
    }
    double discount = 0;
    if (taxMode_ == TaxMode::LumpSum) {
        const QString typed = totals_.discount->text().trimmed();
        if (!typed.isEmpty() && !IsNumberText(typed)) { // tells "ตัวเลข...ไม่ถูกต้อง "
            totals_.discount->setFocus();
            return false;
        }
        discount = ReadNumber(typed).value_or(0);
        // Not below 0, and not above the sum of the lines once there are lines.
        const double sum = TotalsFromLines(AsVisitLines(lineRows_), taxMode_, 0).sum;
        if (const DiscountSlip slip = CheckOverallDiscount(discount, sum, !lineRows_.isEmpty()); slip != DiscountSlip::None) {
            messages().information(DiscountSlipText(slip, sum));
            totals_.discount->setFocus();
            return false;
        }
    }
    if (text(patient_, "CUST_NO").isEmpty()) {
        messages().information(QStringLiteral("ยังไม่ได้เลือกลูกค้า / ผู้ป่วย กรุณาเลือกก่อนบันทึก..."));
        return false;
    }
    const QString saveFailed = QStringLiteral("ไม่สามารถ บันทึกได้ตอนนี้...");
    VisitHeader h;
    // The doctor the visit was saved with stays unless another one is picked.
    if (doc_.header() == HeaderState::Editing && storedDoctor_ && storedDoctor_->name == doctorName) {
        // The stored percent is reused, so a later change to this doctor in the registry does not
        // change an edited visit's share.
        h.doctorNo = storedDoctor_->number;
        h.doctorName = storedDoctor_->name;
        h.doctorPercent = storedDoctor_->percent;
    } else {
        // Otherwise the doctor is read by name, so the number and percent saved are the current
        // ones.
        const DbResult<std::optional<Doctor>> doctor = ReadDoctorByName(db_, doctorName);
        if (!doctor) {
            TellFailure(doctor.failure(), saveFailed);
            return false;
        }
        if (!doctor->has_value()) { // deleted from the doctors meanwhile
            messages().information(QStringLiteral(" ขาดข้อมูลแพทย์..."));
            return false;
        }
        h.doctorNo = (*doctor)->number;
        h.doctorName = (*doctor)->name;
        h.doctorPercent = (*doctor)->percent;
    }
    h.date = date;
    h.customerNo = text(patient_, "CUST_NO");
    h.customerName = text(patient_, "CUST_NAME");
    h.customerCard = text(patient_, "CUST_CARD");
    h.credit = header_.credit->currentText();
    h.discount = discount;
    h.complaint = visitFields_.complaint->text();
    h.sickness = visitFields_.sickness->text();
    h.sickGroup = visitFields_.sickGroup->text();
    h.diagnosis = visitFields_.diagnosis->toPlainText();
    h.symptoms = visitFields_.symptoms->toPlainText();
    h.branch = branch_;

    const bool adding = doc_.header() == HeaderState::Adding;
    // headerSaved reports a failed write with saveFailed and returns whether the write succeeded.
    return headerSaved(adding ? InsertVisit(db_, store_.head(), h) : UpdateVisit(db_, remembered_, h), saveFailed);
}

void VisitScreen::deleteVisit()
{
    if (refuse(DocCommand::Delete)) return;
    // Checked again inside deleteShown with the same message, because lines may be added between
    // this check and the delete.
    if (!lineRows_.isEmpty()) {
        messages().information(QStringLiteral("มีข้อมูลการใช้อะไหล่อยู่ ต้องลบข้อมูลออกก่อน..."));
        return;
    }
    if (!messages().question(QStringLiteral("ต้องการลบข้อมูลนี้ ?"))) {
        messages().information(QStringLiteral("ไม่ดำเนินการลบข้อมูล ..."));
        return;
    }
    const QString hasLines = QStringLiteral("มีข้อมูลการใช้อะไหล่อยู่ ต้องลบข้อมูลออกก่อน...");
    if (!deleteShown(hasLines, QStringLiteral("ไม่สามารถบันทึกข้อมูล ขณะนี้ได้ อาจเกิดจาก User อื่นกำลัง Lock ข้อมูล อยู่ "))) return;
    messages().information(QStringLiteral("ข้อมูลถูกลบแล้ว  ..."));
    // Once the visit is gone, the screen moves to the last visit of the head.
    showLast();
}

void VisitScreen::printReceipt()
{
    if (refuse(DocCommand::DocumentTool)) return;
    // Read fresh from the database, so the receipt shows what is stored, not what is typed.
    const DbResult<std::optional<ReceiptData>> read = ReadReceiptData(db_, current_);
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    if (!read->has_value()) {
        messages().error(NoReceiptVisitText(current_));
        return;
    }
    const ReceiptData& data = **read;
    // The settings as they are now.
    settings_ = data.settings;
    // The cash drawer on the configured port opens before the preview appears.
    OpenCashDrawerFor(data.settings.value(QStringLiteral("COM_PORT")).toString(), false);
    // The print is recorded before the preview appears, even if the preview is then closed without
    // printing.
    NotePrinted(QStringLiteral("service"), current_, QStringLiteral("receipt"));
    // PAPER1 from the freshly read settings picks the receipt's paper layout.
    showPrintPreview(ReceiptDocument(data, data.settings.value(QStringLiteral("PAPER1")).toInt()), this);
}

void VisitScreen::printCertificate()
{
    if (refuse(DocCommand::DocumentTool)) return;
    // The certificate opens in its own window beside this one, for the visit number shown.
    openBeside(this, new CertificateScreen(current_));
}

// ---------------------------------------------------------------------------
// Patient page

void VisitScreen::openPatientPage()
{
    if (refuse(DocCommand::HeaderTools)) return;
    // The page opens with open(), each time it is shown.
    pages_->setCurrentIndex(PatientPage);
    patientPage()->open();
}

RegistryScreen* VisitScreen::addPatient()
{
    if (refuse(DocCommand::HeaderTools)) return nullptr;
    RegistryConfig config = CustomersRegistry();
    // The shared string outlives this call: the onSaved hook writes it and the destroyed handler
    // reads it.
    auto added = std::make_shared<QString>();
    const auto saved = config.onSaved;
    config.onSaved = [saved, added](RegistryScreen& s) {
        // The registry's own save hook runs first, then this one.
        if (saved) saved(s);
        // Only the first save made in normal mode counts, so a later save in the same window
        // neither overwrites the number nor closes it twice.
        if (s.mode() == QLatin1String("normal") && added->isEmpty()) {
            *added = s.rowValue(QStringLiteral("CUST_NO")).toString();
            // Closed once the save has returned to the window.
            QTimer::singleShot(0, &s, [&s] { closeWindow(&s); });
        }
    };
    auto* registry = new RegistryScreen(config);
    // The visit waits for its patient: nothing else changes it meanwhile.
    doc_.hold(registry);
    windows_.append(registry);
    // Clears dead entries and this window, then releases the hold. Only a saved patient is then
    // shown on the patient page and chosen.
    connect(registry, &QObject::destroyed, this, [this, registry, added] {
        windows_.removeAll(nullptr);
        windows_.removeAll(registry);
        doc_.release(registry);
        if (added->isEmpty()) return;
        patientPage()->showPatient(*added);
        choosePatient(*added);
    });
    openBeside(this, registry);
    // The registry opens already adding a new customer.
    registry->add();
    return registry;
}

void VisitScreen::choosePatient(const QString& number)
{
    if (refuse(DocCommand::HeaderTools)) return;
    if (number.isEmpty()) return;
    const DbResult<std::optional<QVariantMap>> row = ReadCustomer(db_, number);
    if (!row) {
        // A number not found keeps the page open too, with a message.
        TellFailure(row.failure()); // the page stays: the pick can be repeated
        return;
    }
    if (!row->has_value()) {
        messages().information(QStringLiteral("ไม่พบข้อมูล"));
        return;
    }
    pages_->setCurrentIndex(MainPage);
    const QVariantMap& customer = **row;
    fillPatient(customer);
    // The customer's own credit term replaces the current one, and the due date follows it.
    header_.credit->setCurrentText(text(customer, "CUST_CRE"));
    recomputeDueDate();
    visitFields_.doctor->setFocus();
    // Each patient pick resets the doctor to the first in the list.
    visitFields_.doctor->setCurrentIndex(visitFields_.doctor->count() > 0 ? 0 : -1);
}

// ---------------------------------------------------------------------------
// Lines

void VisitScreen::showAllergyWarning()
{
    // A blank or whitespace-only allergy hides the warning instead of showing an empty label.
    const QString allergy = text(patient_, "CUST_HPS").trimmed();
    line_.allergy->setWholeText(allergy.isEmpty() ? QString() : QStringLiteral("ผู้ป่วยแพ้ยา : ") + allergy);
    line_.allergy->setVisible(!allergy.isEmpty());
}

void VisitScreen::newLineOpened() { showAllergyWarning(); }

void VisitScreen::showStock(const QString& itemCode, int lineAuto)
{
    // Only items whose CUT_STOCK is "1" have stock read. Other items, and no picked item at all,
    // show "0".
    const bool stockItem = lineItem_ && text(*lineItem_, "CUT_STOCK") == QLatin1String("1");
    if (!stockItem) {
        setTextWhole(line_.stock, QStringLiteral("0"));
        return;
    }
    // Passes 0 for a newly picked item and the line's AUTO for an opened line.
    const DbResult<double> available = AvailableForLine(db_, itemCode, lineAuto);
    // Shown only; the save checks the stock again under the write lock.
    setTextWhole(line_.stock, available ? StockText(*available) : QString());
    if (!available) TellFailure(available.failure());
}

void VisitScreen::showPickedItem(const QVariantMap& item, bool fromSearchText)
{
    // A picked item starts with quantity 1, no discount and its selling price. In lump-sum mode
    // its tax rate shows as 0.
    setTextWhole(line_.discount, QStringLiteral("0"));
    setTextWhole(line_.price, StockText(item.value(QStringLiteral("PRO_SPRICE")).toDouble()));
    setTextWhole(line_.taxRate, taxMode_ == TaxMode::Vat ? StockText(item.value(QStringLiteral("TAX_RATE")).toDouble())
                                                        : QStringLiteral("0"));
    setTextWhole(line_.qty, QStringLiteral("1"));
    setTextWhole(line_.unit, text(item, "PRO_UNIT"));
    showStock(text(item, "PRO_NO"), 0);
    focusAfterPick(fromSearchText, line_.qty);
}

void VisitScreen::lineOpened(const QVariantMap& line)
{
    showAllergyWarning();
    // An opened line shows its stored values, including its own tax rate whatever the mode.
    setTextWhole(line_.qty, StockText(line.value(QStringLiteral("QTY")).toDouble()));
    setTextWhole(line_.price, StockText(line.value(QStringLiteral("P_PERU")).toDouble()));
    setTextWhole(line_.taxRate, StockText(line.value(QStringLiteral("TAX_RATE")).toDouble()));
    setTextWhole(line_.discount, StockText(line.value(QStringLiteral("DISC")).toDouble()));
    setTextWhole(line_.unit, text(line, "U_NAME"));
    showStock(text(line, "SPR_NO"), line.value(QStringLiteral("AUTO")).toInt());
}

std::optional<DocumentLine> VisitScreen::lineFromPanel(const LineSession& session, const QVariantMap& item)
{
    std::optional<DocumentLine> line =
        lineOfPanel(session, item, line_.price, line_.discount, {"DESCRIP", columnWidth("service1", "DESCRIP"), "U_NAME"});
    // No line from the panel means the entry was refused, and that is passed on unchanged.
    if (!line) return line;
    // A changed line keeps its own name and unit; the group follows the item.
    line->group = text(item, "PRO_GROUP");
    // A tax rate that does not read is saved as 0.
    line->taxRate = ReadNumber(line_.taxRate->text()).value_or(0);
    return line;
}

VisitLinePicker* VisitScreen::openLinePicker(bool productSet)
{
    if (refuse(DocCommand::LineAdd, cannotAddLine)) return nullptr;
    // A visit that does not take lines is refused with the same message as the state check.
    if (!store().takesLines(current_)) {
        messages().information(cannotAddLine);
        return nullptr;
    }
    const QString visit = current_;
    // The window works on this visit: while it is open the visit stays the
    // one shown, and its lines go to this visit only while that holds.
    QPointer<VisitScreen> self(this);
    // The QPointer makes the check false once the screen is gone, so the picker never writes
    // through a dead screen.
    auto stillCurrent = [self, visit] {
        return self && self->currentVisit() == visit && self->doc_.lineSession().document == visit;
    };
    auto* picker = new VisitLinePicker(productSet ? LineSource::ProductSet : LineSource::EarlierVisit, visit,
                                        text(patient_, "CUST_NO"), stillCurrent);
    // Opening the line session for this visit is what makes stillCurrent's lineSession check hold.
    doc_.beginLine(LineState::Adding, visit);
    doc_.hold(picker);
    windows_.append(picker);
    // After lines are added the visit is shown again, which reloads its lines and totals.
    connect(picker, &VisitLinePicker::linesAdded, this, [this] { showDocument(current_); });
    // Closing the picker ends the line session and releases the hold, whether or not lines were
    // added.
    connect(picker, &QObject::destroyed, this, [this, picker] {
        windows_.removeAll(nullptr);
        windows_.removeAll(picker);
        doc_.endLine();
        doc_.release(picker);
    });
    openBeside(this, picker);
    return picker;
}

// ---------------------------------------------------------------------------
// Pages of the visit shown

void VisitScreen::openLabPage()
{
    if (refuse(DocCommand::DocumentTool)) return;
    // Held before the page shows; the page's closed handler releases it.
    doc_.hold(labPage());
    pages_->setCurrentIndex(LabPage);
    labPage()->open(heading());
}

// False unless the lab page is showing, so a save elsewhere never reaches it.
bool VisitScreen::saveLab() { return page() == LabPage && labPage()->save(); }

void VisitScreen::openAppointmentPage()
{
    if (refuse(DocCommand::DocumentTool)) return;
    // A failed read opens no page and takes no hold. A missing visit opens the page with an empty
    // row.
    const DbResult<std::optional<QVariantMap>> visit = ReadVisit(db_, current_);
    if (!visit) {
        TellFailure(visit.failure());
        return;
    }
    doc_.hold(appointmentPage());
    pages_->setCurrentIndex(AppointmentPage);
    appointmentPage()->open(heading(), visit->value_or(QVariantMap()));
}

bool VisitScreen::saveAppointment() { return page() == AppointmentPage && appointmentPage()->save(); }

void VisitScreen::openLabelPanel()
{
    if (refuse(DocCommand::DocumentTool)) return;
    // Held while the panel is open, so the visit cannot change under a label being set up.
    doc_.hold(labelPanel());
    lineCommands_->hide();
    // Clearing the selection means the first click after opening picks a line.
    linesGrid_->clearSelection();
    labelHolder_->show();
    // The label offsets come from settings_, which printReceipt refreshes from the database.
    labelPanel()->open(settings_.value(QStringLiteral("LABEL_TOP")).toDouble(), settings_.value(QStringLiteral("LABEL_LEFT")).toDouble());
}

void VisitScreen::selectLabelLine(int row)
{
    // A line clicked while no panel was ever opened is for no label.
    if (row < 0 || row >= lineRows_.size() || !labelHolder_->isBuilt()) return;
    // The age in completed years; no age when the birth date is missing,
    // so that the sheet prints no dose for a guessed age group.
    const QVariantMap& line = lineRows_.at(row);
    // Only quantity, unit, date and patient are passed; the panel keeps them as its request.
    labelPanel()->selectLine({text(line, "SPR_NO"),
                             DispensedQuantityText(line.value(QStringLiteral("QTY")).toDouble(), text(line, "U_NAME")),
                             header_.date->displayText().trimmed(), text(patient_, "CUST_NO"), text(patient_, "CUST_NAME"),
                             LabelAgeForBirthDate(text(patient_, "CUST_BIRTH"))});
}

// Passes the tick through to the panel for that label position.
void VisitScreen::tickLabel(int position, bool on) { labelPanel()->tick(position, on); }

const DrugLabelRequest& VisitScreen::labelRequest() const { return labelPanel()->request(); }

// The panel gives the line commands their place back.
void VisitScreen::closeLabelPanel()
{
    labelHolder_->hide();
    lineCommands_->show();
    doc_.release(labelPanel());
}

void VisitScreen::printLabels()
{
    // The panel closes first, so the line commands come back even when reading the labels fails.
    closeLabelPanel();
    const DrugLabelRequest& request = labelPanel()->request();
    // The warning shows only when some position is ticked and the age gives no dose column.
    // Printing goes on without the dose.
    if (DoseColumnForAge(request.age).isEmpty() &&
        std::any_of(request.printed.begin(), request.printed.end(), [](bool on) { return on; }))
        messages().information(QStringLiteral("ไม่ทราบอายุผู้ป่วย (ไม่มีวันเกิด) ฉลากยาจะไม่พิมพ์ขนาดการใช้ยา..."));
    // A failed read records no print and shows no preview.
    const DbResult<PageDocument> sheet = ReadVisitDrugLabelDocument(db_, request);
    if (!sheet) {
        TellFailure(sheet.failure());
        return;
    }
    // Recorded before the preview, as for the receipt.
    NotePrinted(QStringLiteral("service"), current_, QStringLiteral("drug-labels"));
    showPrintPreview(*sheet, this);
}

// ---------------------------------------------------------------------------
// Find by number

void VisitScreen::openFindPage()
{
    if (refuse(DocCommand::Search)) return;
    pages_->setCurrentIndex(FindPage);
    // The find page gets the current head and visit number to search from.
    findPage()->open(store_.head(), current_);
}
