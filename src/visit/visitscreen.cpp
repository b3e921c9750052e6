#include "visit/visitscreen.h"

#include "app/cashdrawer.h"
#include "app/sharedstate.h"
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
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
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
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A visit date the screen accepts: a real day of a month (the day 00 that
// the date check lets through would be stored as a date nobody can read).
bool isVisitDate(const QString& text) { return ReadDateQuietly(text).isValid(); }

QString money(double v) { return FormatNumber(v, QStringLiteral("##,###,##0.00")); }

int columnWidth(const char* table, const char* column) { return ColumnWidth(QString::fromLatin1(table), QString::fromLatin1(column)); }

QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

const QString cannotAddLine = QStringLiteral("ไม่สามารถเพิ่มรายการได้...");

// Why no visit number could be issued; a prefix that is not 4 characters
// with the settings field that holds it.
void tellNumberSlip(NumberSlip slip, const QString& prefix, TaxMode mode)
{
    const QString text = slip == NumberSlip::ShortHead
        ? ShortPrefixText(prefix, mode == TaxMode::Vat ? QStringLiteral("ใบตรวจรักษา VAT") : QStringLiteral("ใบตรวจรักษา No VAT"))
        : NumberSlipText(slip);
    if (!text.isEmpty()) messages().information(text);
}

} // namespace

TRecieve_Rent::TRecieve_Rent(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TRecieve_Rent"));
    setWindowTitle(QStringLiteral("  ตรวจ - รักษา"));
    resize(992, 633);
    auto* top = new QVBoxLayout(this);

    tools_.bar = new QWidget(this);
    tools_.bar->setObjectName(QStringLiteral("toolbar"));
    auto* bar = new QHBoxLayout(tools_.bar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto tool = [&](const char* name, const char* caption) {
        QPushButton* b = makeButton(tools_.bar, name, QString::fromUtf8(caption));
        b->setAutoDefault(true);
        bar->addWidget(b);
        return b;
    };
    tools_.search = tool("btnSearch", "ค้นหา");
    tools_.add = tool("btnAdd", "เ&พิ่ม");
    tools_.edit = tool("btnEdit", "แ&ก้ไข");
    tools_.remove = tool("btnDelete", "ล&บ");
    tools_.lab = tool("btnLab", "ผลแลบ");
    tools_.appointment = tool("btnAppointment", "นัดตรวจ");
    tools_.certificate = tool("btnCertificate", "ใบรับรอง");
    tools_.cancel = tool("btnCancel", "&ยกเลิก");
    tools_.save = tool("btnSave", "บัน&ทึก");
    tools_.prior = tool("btnPrior", "<");
    tools_.next = tool("btnNext", ">");
    tools_.refresh = tool("btnRefresh", "Refresh");
    tools_.receipt = tool("btnReceipt", "ใบเสร็จ");
    tools_.close = tool("btnClose", "เ&ลิก");
    top->addWidget(tools_.bar);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    // On a screen smaller than the pages need, they scroll under the toolbar
    // rather than squeeze the patient's fields.
    auto* scroll = new FittingScrollArea(this);
    scroll->setObjectName(QStringLiteral("pagesScroll"));
    scroll->setWidget(pages_);
    top->addWidget(scroll, 1);
    patientPage_ = new VisitPatientPage(db_, this);
    diseasePage_ = new VisitDiseasePage(db_, this);
    textPage_ = new VisitTextPage(this);
    labPage_ = new VisitLabPage(db_, this);
    appointmentPage_ = new VisitAppointmentPage(db_, this);
    searchPage_ = new VisitSearchPage(db_, this);
    findPage_ = new VisitFindPage(db_, this);
    pages_->addWidget(buildMainPage());
    for (QWidget* p : std::initializer_list<QWidget*>{patientPage_, diseasePage_, textPage_, labPage_, appointmentPage_,
                                                       searchPage_, findPage_})
        pages_->addWidget(p);
    // The toolbar belongs to the main page.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int index) { tools_.bar->setVisible(index == MainPage); });

    bindCommands();
    connectPages();
    doc_.setMayChange(shared().UserLevel <= 3);
    connect(&doc_, &DocumentController::changed, this, &TRecieve_Rent::applyFieldAccess);
    doc_.apply();
}

TRecieve_Rent::~TRecieve_Rent()
{
    // Windows that add lines to a visit of this screen go with it; the
    // screen's members are gone by the time a child window is destroyed, so
    // its end no longer reaches them.
    for (const QPointer<QWidget>& w : std::as_const(windows_))
        if (w) {
            disconnect(w, nullptr, this, nullptr);
            closeWindow(w);
        }
}

int TRecieve_Rent::page() const { return pages_->currentIndex(); }

QWidget* TRecieve_Rent::buildMainPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("mainPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto readOnly = [](QLineEdit* e) {
        e->setReadOnly(true);
        return e;
    };

    // Header row.
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(new QLabel(QStringLiteral("เลขที่ใบสำคัญ"), page));
    header_.number = readOnly(makeLineEdit(page, "edNumber", columnWidth("service", "SERV_NO")));
    headerRow->addWidget(header_.number);
    header_.find = makeButton(page, "btnFindNumber", QStringLiteral("..."));
    header_.find->setMaximumWidth(28);
    headerRow->addWidget(header_.find);
    headerRow->addWidget(new QLabel(QStringLiteral("วันที่รักษา"), page));
    header_.date = makeLineEdit(page, "edDate");
    header_.date->setInputMask(QStringLiteral("99/99/9999; "));
    header_.date->setToolTip(QStringLiteral("รูปแบบ พ.ศ. เช่น 31/01/2545"));
    headerRow->addWidget(header_.date);
    headerRow->addWidget(new QLabel(QStringLiteral("เครดิต"), page));
    header_.credit = new QComboBox(page);
    header_.credit->setObjectName(QStringLiteral("cbCredit"));
    header_.credit->setEditable(true);
    header_.credit->addItems(CreditTerms());
    header_.credit->lineEdit()->setMaxLength(columnWidth("service", "CUST_CRE"));
    headerRow->addWidget(header_.credit);
    headerRow->addWidget(new QLabel(QStringLiteral("กำหนดชำระ"), page));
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
    auto patient = [&](const char* name, const char* label) {
        QLineEdit* e = readOnly(makeLineEdit(patientBox, name));
        pf->addRow(QString::fromUtf8(label), e);
        return e;
    };
    PatientFields& p = patientFields_;
    p.number = patient("ed_CUST_NO", "รหัสลูกค้า");
    p.card = patient("ed_CUST_CARD", "เลขประชาชน");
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
    v.picture->setFixedSize(180, 120);
    v.picture->setAlignment(Qt::AlignCenter);
    totals_.big = new QLabel(QStringLiteral("0.00"), page);
    totals_.big->setObjectName(QStringLiteral("lblBigTotal"));
    totals_.big->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totals_.big->setStyleSheet(QStringLiteral("font-size: 26pt; font-weight: bold; color: #003399"));
    side->addWidget(v.picture);
    side->addWidget(totals_.big);
    side->addStretch();
    columns->addLayout(side, 1);

    // Lines and line commands.
    auto* linesRow = new QHBoxLayout;
    QTableWidget* grid = makeLinesGrid(page, "gridLines",
                                       {QStringLiteral("รหัส"), QStringLiteral("ชื่อยา - เวชภัณฑ์"), QStringLiteral("จำนวน"),
                                        QStringLiteral("หน่วยนับ"), QStringLiteral("ราคา/หน่วย"), QStringLiteral("ลด %"),
                                        QStringLiteral("รวม")});
    grid->verticalHeader()->setDefaultSectionSize(22);
    lineCommands_.grid = grid;
    grid->setToolTip(QStringLiteral("คลิก เลือกรหัสยาที่ต้องการ แล้วคลิกที่ตำแหน่งของสติ๊กเกอร์ดวงที่ต้องการพิมพ์"));
    linesRow->addWidget(grid, 1);
    lineCommands_.box = new QWidget(page);
    auto* commands = new QVBoxLayout(lineCommands_.box);
    commands->setContentsMargins(0, 0, 0, 0);
    auto lineButton = [&](const char* name, const char* caption) {
        QPushButton* b = makeButton(lineCommands_.box, name, QString::fromUtf8(caption));
        b->setAutoDefault(true);
        commands->addWidget(b);
        return b;
    };
    lineCommands_.add = lineButton("btnLineAdd", "เพิ่ม");
    lineCommands_.copy = lineButton("btnLineCopy", "เพิ่ม (Copy จากที่เคยได้รับ)");
    lineCommands_.set = lineButton("btnLineSet", "เพิ่ม (สินค้าที่จัดเป็นชุด)");
    lineCommands_.edit = lineButton("btnLineEdit", "แก้ไข");
    lineCommands_.remove = lineButton("btnLineDelete", "ลบ");
    commands->addStretch();
    linesRow->addWidget(lineCommands_.box);
    // The label panel stands beside the lines in place of their commands
    // (locked while it is open), so that a line can be clicked for a label.
    labelPanel_ = new DrugLabelPanel(page);
    linesRow->addWidget(labelPanel_);
    // The line panel takes the place of the lines while a line is entered
    // (the lines and their commands are locked then anyway).
    linesArea_ = new QStackedWidget(page);
    linesArea_->setObjectName(QStringLiteral("linesArea"));
    auto* linesPage = new QWidget(linesArea_);
    linesPage->setLayout(linesRow);
    linesRow->setContentsMargins(0, 0, 0, 0);
    linesArea_->addWidget(linesPage);
    buildLinePanel(linesArea_);
    linesArea_->addWidget(line_.panel);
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
    onEnter(p.number, [this] {
        if (!patientFields_.number->text().isEmpty() || doc_.header() == HeaderState::Browse)
            patientFields_.card->setFocus();
    });
    chainEnter(order, v.symptoms);
    return page;
}

void TRecieve_Rent::buildLinePanel(QWidget* parent)
{
    ItemPickerConfig pick;
    pick.listTitles = {QStringLiteral("รหัสยา"), QStringLiteral("ชื่อยา / เวชภัณฑ์")};
    pick.searchLabel = QStringLiteral("ข้อมูลที่ต้องการค้นหา");
    pick.searchMaxLength = 15;
    pick.refreshButton = true;
    line_.picker = new ItemPicker(db_, pick, parent);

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
    line_.panel = new LinePanel(panel, line_.picker, parent);
    line_.stock = line_.panel->field("edStock");
    line_.qty = line_.panel->field("edQty");
    line_.unit = line_.panel->field("edUnit");
    line_.price = line_.panel->field("edPrice");
    line_.taxRate = line_.panel->field("edTaxRate");
    line_.discount = line_.panel->field("edDisc");
    line_.allergy = new QLabel(line_.panel);
    line_.allergy->setObjectName(QStringLiteral("lblAllergy"));
    line_.allergy->setStyleSheet(QStringLiteral("color: #d00000; font-weight: bold; font-size: 13pt"));
    line_.allergy->setWordWrap(true);
    line_.panel->addBelow(line_.allergy);

    connect(line_.picker, &ItemPicker::picked, this, &TRecieve_Rent::itemPicked);
    connect(line_.picker, &ItemPicker::notPicked, this, [this] { lineItem_.reset(); });
    connect(line_.panel, &LinePanel::saveClicked, this, &TRecieve_Rent::saveLine);
    connect(line_.panel, &LinePanel::cancelClicked, this, &TRecieve_Rent::closeLinePanel);
}

void TRecieve_Rent::bindCommands()
{
    doc_.bind(DocCommand::Navigate, {tools_.prior, tools_.next, tools_.refresh});
    doc_.bind(DocCommand::Search, {tools_.search, header_.find});
    doc_.bind(DocCommand::Add, tools_.add);
    doc_.bind(DocCommand::Edit, tools_.edit);
    doc_.bind(DocCommand::Delete, tools_.remove);
    doc_.bind(DocCommand::Save, tools_.save);
    doc_.bind(DocCommand::Cancel, tools_.cancel);
    doc_.bind(DocCommand::Close, tools_.close);
    doc_.bind(DocCommand::HeaderTools, {patientFields_.pick, visitFields_.reloadDoctors, visitFields_.disease,
                                        visitFields_.doctor, header_.credit});
    doc_.bind(DocCommand::DocumentTool,
              {tools_.lab, tools_.appointment, tools_.certificate, tools_.receipt, totals_.labels});
    doc_.bind(DocCommand::LineAdd, {lineCommands_.add, lineCommands_.copy, lineCommands_.set});
    doc_.bind(DocCommand::LineChange, {lineCommands_.edit, lineCommands_.remove});
    doc_.bind(DocCommand::LineSave, line_.panel->saveButton());
    doc_.bind(DocCommand::LineCancel, line_.panel->cancelButton());
    doc_.bind(DocCommand::LinesGrid, lineCommands_.grid);

    connect(tools_.add, &QPushButton::clicked, this, &TRecieve_Rent::addVisit);
    connect(tools_.edit, &QPushButton::clicked, this, &TRecieve_Rent::editVisit);
    connect(tools_.save, &QPushButton::clicked, this, &TRecieve_Rent::saveVisit);
    connect(tools_.cancel, &QPushButton::clicked, this, &TRecieve_Rent::cancelVisit);
    connect(tools_.remove, &QPushButton::clicked, this, &TRecieve_Rent::deleteVisit);
    connect(tools_.prior, &QPushButton::clicked, this, [this] { moveVisit(-1); });
    connect(tools_.next, &QPushButton::clicked, this, [this] { moveVisit(1); });
    connect(tools_.refresh, &QPushButton::clicked, this, &TRecieve_Rent::refreshVisits);
    connect(tools_.close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(tools_.lab, &QPushButton::clicked, this, &TRecieve_Rent::openLabPage);
    connect(tools_.appointment, &QPushButton::clicked, this, &TRecieve_Rent::openAppointmentPage);
    connect(tools_.certificate, &QPushButton::clicked, this, &TRecieve_Rent::printCertificate);
    connect(tools_.receipt, &QPushButton::clicked, this, &TRecieve_Rent::printReceipt);
    connect(tools_.search, &QPushButton::clicked, this, &TRecieve_Rent::openSearchPage);
    connect(header_.find, &QPushButton::clicked, this, &TRecieve_Rent::openFindPage);
    connect(patientFields_.pick, &QPushButton::clicked, this, &TRecieve_Rent::openPatientPage);
    connect(visitFields_.reloadDoctors, &QPushButton::clicked, this, &TRecieve_Rent::loadDoctors);
    connect(visitFields_.disease, &QPushButton::clicked, this, [this] {
        if (!doc_.allows(DocCommand::HeaderTools)) return;
        pages_->setCurrentIndex(DiseasePage);
        diseasePage_->open();
    });
    connect(visitFields_.symptomsPage, &QPushButton::clicked, this, [this] {
        textTarget_ = visitFields_.symptoms;
        pages_->setCurrentIndex(TextPage);
        textPage_->open(QStringLiteral("อาการ - การรักษา"), patientFields_.name->text(), visitFields_.symptoms->toPlainText(),
                        !visitFields_.symptoms->isReadOnly(), columnWidth("service", "REM2"));
    });
    connect(visitFields_.diagnosisPage, &QPushButton::clicked, this, [this] {
        textTarget_ = visitFields_.diagnosis;
        pages_->setCurrentIndex(TextPage);
        textPage_->open(QStringLiteral("การวินิจฉัยโรค"), patientFields_.name->text(), visitFields_.diagnosis->toPlainText(),
                        !visitFields_.diagnosis->isReadOnly(), columnWidth("service", "REM"));
    });
    connect(lineCommands_.add, &QPushButton::clicked, this, &TRecieve_Rent::addLine);
    connect(lineCommands_.edit, &QPushButton::clicked, this, &TRecieve_Rent::editLine);
    connect(lineCommands_.remove, &QPushButton::clicked, this, &TRecieve_Rent::deleteLine);
    connect(lineCommands_.copy, &QPushButton::clicked, this, [this] { openLinePicker(false); });
    connect(lineCommands_.set, &QPushButton::clicked, this, [this] { openLinePicker(true); });
    connect(totals_.labels, &QPushButton::clicked, this, &TRecieve_Rent::openLabelPanel);
    connect(lineCommands_.grid, &QTableWidget::cellClicked, this, [this](int row) { selectLabelLine(row); });

    // The due date follows the visit date and the credit term.
    connect(header_.date, &QLineEdit::returnPressed, this, [this] {
        recomputeDueDate();
        header_.credit->setFocus();
    });
    connect(header_.credit, &QComboBox::textActivated, this, [this] { recomputeDueDate(); });
    connect(visitFields_.doctor, &QComboBox::activated, this, [this] { visitFields_.complaint->setFocus(); });
}

void TRecieve_Rent::connectPages()
{
    connect(patientPage_, &VisitPatientPage::chosen, this, &TRecieve_Rent::choosePatient);
    connect(patientPage_, &VisitPatientPage::cancelled, this, [this] {
        pages_->setCurrentIndex(MainPage);
        for (QLineEdit* e : {patientFields_.birth, patientFields_.age, patientFields_.sex}) e->clear();
    });
    connect(diseasePage_, &VisitDiseasePage::chosen, this, [this](const QString& sickness, const QString& group) {
        if (doc_.allows(DocCommand::HeaderTools) && !sickness.isEmpty()) {
            setTextWhole(visitFields_.sickness, sickness);
            setTextWhole(visitFields_.sickGroup, group);
        }
        pages_->setCurrentIndex(MainPage);
    });
    connect(textPage_, &VisitTextPage::back, this, [this](const QString& text, bool writable) {
        if (writable && textTarget_ && !textTarget_->isReadOnly()) setTextWhole(textTarget_, text);
        pages_->setCurrentIndex(MainPage);
    });
    connect(labPage_, &VisitLabPage::closed, this, [this] {
        doc_.release(labPage_);
        backToMain();
    });
    connect(appointmentPage_, &VisitAppointmentPage::saved, this, [this] {
        doc_.release(appointmentPage_);
        showVisit(current_);
        backToMain();
    });
    connect(appointmentPage_, &VisitAppointmentPage::closed, this, [this] {
        doc_.release(appointmentPage_);
        backToMain();
    });
    connect(searchPage_, &VisitSearchPage::back, this, [this](const QString& number) {
        // A visit of another head is not in this screen's list: the list stays put.
        if (number.left(5).compare(head_, Qt::CaseInsensitive) == 0) {
            const DbResult<std::optional<QVariantMap>> visit = ReadVisit(db_, number);
            if (!visit) TellFailure(visit.failure());
            else if (visit->has_value()) showVisit(text(**visit, "SERV_NO"));
        }
        backToMain();
    });
    connect(findPage_, &VisitFindPage::found, this, [this](const QString& number) { showVisit(number); });
    connect(findPage_, &VisitFindPage::back, this, &TRecieve_Rent::backToMain);
    connect(labelPanel_, &DrugLabelPanel::closed, this, [this] {
        doc_.release(labelPanel_);
        lineCommands_.box->show();
    });
    connect(labelPanel_, &DrugLabelPanel::printRequested, this, &TRecieve_Rent::printLabels);
}

void TRecieve_Rent::backToMain()
{
    pages_->setCurrentIndex(MainPage);
}

// ---------------------------------------------------------------------------
// Opening and states

void TRecieve_Rent::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!activated_) {
        activated_ = true;
        firstActivation();
    }
}

void TRecieve_Rent::closeEvent(QCloseEvent* e)
{
    if (doc_.isEntering() && !messages().question(DiscardEntryQuestion())) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TRecieve_Rent::keyPressEvent(QKeyEvent* e)
{
    // Escape during an entry offers to close the window, as its close box does.
    if (e->key() == Qt::Key_Escape && doc_.isEntering()) {
        closeWindow(this);
        return;
    }
    QWidget::keyPressEvent(e);
}

void TRecieve_Rent::firstActivation()
{
    // The screen places itself at the top left of the frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(0, 0);
    pages_->setCurrentIndex(MainPage);
    const QPixmap clinic(shared().DataFolder + QStringLiteral("clinic.jpg"));
    if (!clinic.isNull())
        visitFields_.picture->setPixmap(clinic.scaled(visitFields_.picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ready();
    doc_.apply();
}

// The settings, the branch, the doctors and the last visit, read at the
// first activation; when the file was locked then, read again by the next
// command. No command works on a screen that has not read its settings.
bool TRecieve_Rent::ready()
{
    if (ready_) return true;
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
    const QVariantMap s = settings->value_or(QVariantMap());
    const TaxMode mode = TaxModeFromSetting(text(s, "F_PER1"));
    const QString prefix = text(s, mode == TaxMode::LumpSum ? "PREFIX1" : "PREFIX2");
    const QString head = prefix + QString::number(int(mode));
    const DbResult<QString> last = LastVisitOfHead(db_, head);
    if (!last) {
        TellFailure(last.failure());
        return false;
    }
    settings_ = s;
    taxMode_ = mode;
    prefix_ = prefix;
    head_ = head;
    branch_ = branch->value_or(QVariant()).toString();
    ready_ = true;
    const bool vat = taxMode_ == TaxMode::Vat;
    totals_.taxCaption->setVisible(vat);
    totals_.tax->setVisible(vat);
    totals_.discountCaption->setVisible(!vat);
    totals_.discount->setVisible(!vat);
    loadDoctors();
    showVisit(*last);
    return true;
}

bool TRecieve_Rent::refuse(DocCommand command, const QString& text)
{
    if (doc_.allows(command) && ready()) return false;
    if (!text.isEmpty()) messages().information(text);
    return true;
}

void TRecieve_Rent::applyFieldAccess()
{
    const bool editing = doc_.header() == HeaderState::Adding || doc_.header() == HeaderState::Editing;
    for (QLineEdit* e : {header_.date, visitFields_.complaint, totals_.discount}) e->setReadOnly(!editing);
    visitFields_.symptoms->setReadOnly(!editing);
    visitFields_.diagnosis->setReadOnly(!editing);
    visitFields_.doctor->setStyleSheet(editing ? QStringLiteral("QComboBox:focus { background: yellow; }") : QString());
}

void TRecieve_Rent::loadDoctors()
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
    if (storedDoctor_ && doc_.header() != HeaderState::Adding) showDoctor(before);
    else visitFields_.doctor->setCurrentIndex(doctorNames_.indexOf(before) >= 0 ? int(doctorNames_.indexOf(before)) : 0);
}

// Shows a doctor by name; a doctor no longer in the list still shows.
void TRecieve_Rent::showDoctor(const QString& name)
{
    QComboBox* c = visitFields_.doctor;
    while (c->count() > doctorNames_.size()) c->removeItem(c->count() - 1);
    int index = c->findText(name);
    if (index < 0 && !name.isEmpty()) {
        c->addItem(name);
        index = c->count() - 1;
    }
    c->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// Showing a visit

void TRecieve_Rent::clearVisitFields()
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
    header_.credit->setCurrentText(QStringLiteral("สด"));
    patient_.clear();
    storedDoctor_.reset();
    lineRows_.clear();
    lineCommands_.grid->setRowCount(0);
    showTotals({});
}

bool TRecieve_Rent::showVisit(const QString& number)
{
    if (number.isEmpty()) {
        clearVisitFields();
        showDoctor(QString());
        current_.clear();
        doc_.setHasDocument(false);
        return true;
    }
    // Every read first: a read that fails leaves the screen as it was.
    const DbResult<std::optional<QVariantMap>> visit = ReadVisit(db_, number);
    if (!visit) {
        TellFailure(visit.failure());
        return false;
    }
    if (!visit->has_value()) return showVisit(QString());
    const QVariantMap& v = **visit;
    const DbResult<QList<QVariantMap>> lines = ReadVisitLines(db_, number);
    if (!lines) {
        TellFailure(lines.failure());
        return false;
    }
    const DbResult<std::optional<QVariantMap>> customer = ReadCustomer(db_, text(v, "CUST_NO"));
    if (!customer) {
        TellFailure(customer.failure());
        return false;
    }
    clearVisitFields();
    current_ = number;
    setTextWhole(header_.number, number);
    setTextWhole(header_.date, text(v, "SERV_DATE"));
    storedDoctor_ = Doctor{text(v, "MAKER_NO"), text(v, "MAKER_NAME"), v.value(QStringLiteral("MAKER_PERC")).toDouble()};
    showDoctor(storedDoctor_->name);
    if (customer->has_value()) fillPatient(**customer);
    setTextWhole(visitFields_.complaint, text(v, "DAMAGE"));
    setTextWhole(visitFields_.sickness, text(v, "SICKNESS"));
    setTextWhole(visitFields_.sickGroup, text(v, "SICK_GROUP"));
    setTextWhole(visitFields_.diagnosis, text(v, "REM"));
    setTextWhole(visitFields_.symptoms, text(v, "REM2"));
    setTextWhole(totals_.discount, StockText(v.value(QStringLiteral("DISCOUNT")).toDouble()));
    header_.credit->setCurrentText(text(v, "CUST_CRE"));
    setTextWhole(header_.due, text(v, "DUE_DATE"));
    lineRows_ = *lines;
    showLines();
    doc_.setHasDocument(true);
    return true;
}

void TRecieve_Rent::fillPatient(const QVariantMap& customer)
{
    patient_ = customer;
    const std::pair<QLineEdit*, const char*> fields[] = {
        {patientFields_.number, "CUST_NO"},    {patientFields_.card, "CUST_CARD"},  {patientFields_.name, "CUST_NAME"},
        {patientFields_.birth, "CUST_BIRTH"},  {patientFields_.sex, "CUST_SEX"},    {patientFields_.blood, "CUST_BLOOD"},
        {patientFields_.weight, "CUST_WGHT"},  {patientFields_.height, "CUST_TALL"}, {patientFields_.allergy, "CUST_HPS"},
        {patientFields_.address1, "CUST_ADD1"}, {patientFields_.address2, "CUST_ADD2"},
        {patientFields_.province, "CUST_ADD4"}, {patientFields_.telephone, "CUST_TEL"}};
    for (const auto& [edit, column] : fields) setTextWhole(edit, text(customer, column));
    const QDate born = ReadDateQuietly(text(customer, "CUST_BIRTH"));
    patientFields_.age->setText(born.isValid() ? AgeYearsMonths(QDate::currentDate(), born) : QString());
}

void TRecieve_Rent::showLines()
{
    QTableWidget* grid = lineCommands_.grid;
    grid->setRowCount(int(lineRows_.size()));
    const QString pattern = QStringLiteral("###,###,##0.00");
    for (int i = 0; i < lineRows_.size(); ++i) {
        const QVariantMap& l = lineRows_.at(i);
        const QStringList cells = {text(l, "SPR_NO"), text(l, "DESCRIP"),
                                   FormatNumber(l.value(QStringLiteral("QTY")).toDouble(), pattern), text(l, "U_NAME"),
                                   FormatNumber(l.value(QStringLiteral("P_PERU")).toDouble(), pattern),
                                   StockText(l.value(QStringLiteral("DISC")).toDouble()),
                                   FormatNumber(l.value(QStringLiteral("SUM")).toDouble(), pattern)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c >= 2 && c != 3) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(i, c, item);
        }
    }
    const double discount = ReadNumber(totals_.discount->text()).value_or(0);
    showTotals(TotalsFromLines(AsVisitLines(lineRows_), taxMode_, discount));
}

void TRecieve_Rent::showTotals(const VisitTotals& t)
{
    totals_.sum->setText(money(t.sum));
    totals_.tax->setText(money(t.tax));
    totals_.total->setText(money(t.total));
    totals_.big->setText(money(t.total));
}

void TRecieve_Rent::recomputeDueDate()
{
    if (doc_.header() == HeaderState::Browse) return;
    const QString date = header_.date->displayText();
    if (isVisitDate(date)) setTextWhole(header_.due, DueDate(date, header_.credit->currentText()));
}

VisitHeading TRecieve_Rent::heading() const
{
    return {current_, header_.date->displayText(), visitFields_.doctor->currentText(), patientFields_.number->text(),
            patientFields_.card->text(), patientFields_.name->text()};
}

// ---------------------------------------------------------------------------
// The visit record

void TRecieve_Rent::addVisit()
{
    if (refuse(DocCommand::Add)) return;
    // A visit that could never get a number is not begun.
    if (const NumberSlip slip = CheckDocumentHead(head_); slip != NumberSlip::None) {
        tellNumberSlip(slip, prefix_, taxMode_);
        return;
    }
    remembered_ = current_;
    doc_.setHeader(HeaderState::Adding);
    clearVisitFields();
    showDoctor(QString());
    visitFields_.doctor->setCurrentIndex(doctorNames_.isEmpty() ? -1 : 0);
    setTextWhole(header_.number, QStringLiteral("TempX000000"));
    header_.date->setText(TodayText());
    recomputeDueDate();
    openPatientPage();
}

void TRecieve_Rent::editVisit()
{
    if (refuse(DocCommand::Edit)) return;
    remembered_ = current_;
    doc_.setHeader(HeaderState::Editing);
    visitFields_.complaint->setFocus();
}

bool TRecieve_Rent::saveVisit()
{
    if (refuse(DocCommand::Save)) return false;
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
        h.doctorNo = storedDoctor_->number;
        h.doctorName = storedDoctor_->name;
        h.doctorPercent = storedDoctor_->percent;
    } else {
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
    const VisitSaveResult r = adding ? InsertVisit(db_, head_, h) : UpdateVisit(db_, remembered_, h);
    if (r.outcome == SaveOutcome::Refused) {
        tellNumberSlip(r.slip, prefix_, taxMode_);
        return false;
    }
    if (r.outcome == SaveOutcome::Failed) {
        TellFailure(r.failure, saveFailed); // the screen stays in its add or edit state
        return false;
    }
    doc_.setHeader(HeaderState::Browse);
    current_ = r.number;
    showVisit(r.number);
    return true;
}

void TRecieve_Rent::cancelVisit()
{
    if (refuse(DocCommand::Cancel)) return;
    pages_->setCurrentIndex(MainPage);
    doc_.setHeader(HeaderState::Browse);
    const QString back = remembered_.isEmpty() ? current_ : remembered_;
    if (!showVisit(back)) showVisit(QString());
}

void TRecieve_Rent::deleteVisit()
{
    if (refuse(DocCommand::Delete)) return;
    if (!lineRows_.isEmpty()) {
        messages().information(QStringLiteral("มีข้อมูลการใช้อะไหล่อยู่ ต้องลบข้อมูลออกก่อน..."));
        return;
    }
    if (!messages().question(QStringLiteral("ต้องการลบข้อมูลนี้ ?"))) {
        messages().information(QStringLiteral("ไม่ดำเนินการลบข้อมูล ..."));
        return;
    }
    doc_.setHeader(HeaderState::Deleting);
    const VisitDeleteResult r = DeleteVisit(db_, current_);
    doc_.setHeader(HeaderState::Browse);
    switch (r.outcome) {
    case DeleteOutcome::Failed:
        TellFailure(r.failure, QStringLiteral("ไม่สามารถบันทึกข้อมูล ขณะนี้ได้ อาจเกิดจาก User อื่นกำลัง Lock ข้อมูล อยู่ "));
        return;
    case DeleteOutcome::HasLines: // lines saved meanwhile on another computer keep their visit
        showVisit(current_);
        messages().information(QStringLiteral("มีข้อมูลการใช้อะไหล่อยู่ ต้องลบข้อมูลออกก่อน..."));
        return;
    case DeleteOutcome::Deleted: break;
    }
    messages().information(QStringLiteral("ข้อมูลถูกลบแล้ว  ..."));
    const DbResult<QString> last = LastVisitOfHead(db_, head_);
    if (!last) {
        TellFailure(last.failure());
        showVisit(QString());
        return;
    }
    showVisit(*last);
}

void TRecieve_Rent::moveVisit(int step)
{
    if (refuse(DocCommand::Navigate) || current_.isEmpty()) return;
    const DbResult<QString> next = NeighbourVisit(db_, head_, current_, step);
    if (!next) {
        TellFailure(next.failure());
        return;
    }
    if (!next->isEmpty()) showVisit(*next);
}

void TRecieve_Rent::refreshVisits()
{
    if (refuse(DocCommand::Navigate)) return;
    loadDoctors();
    if (!current_.isEmpty()) {
        const DbResult<std::optional<QVariantMap>> visit = ReadVisit(db_, current_);
        if (!visit) {
            TellFailure(visit.failure());
            return;
        }
        if (visit->has_value()) {
            showVisit(current_);
            return;
        }
    }
    const DbResult<QString> last = LastVisitOfHead(db_, head_);
    if (!last) {
        TellFailure(last.failure());
        return;
    }
    showVisit(*last);
}

void TRecieve_Rent::printReceipt()
{
    if (refuse(DocCommand::DocumentTool)) return;
    QString error;
    auto data = ReadReceiptData(db_, current_, &error);
    if (!data) {
        messages().error(error);
        return;
    }
    // The settings as they are now.
    settings_ = data->settings;
    OpenCashDrawerFor(data->settings.value(QStringLiteral("COM_PORT")).toString(), false);
    showPrintPreview(ReceiptDocument(*data, data->settings.value(QStringLiteral("PAPER1")).toInt()), this);
}

void TRecieve_Rent::printCertificate()
{
    if (refuse(DocCommand::DocumentTool)) return;
    openBeside(this, new TCertificate(current_));
}

// ---------------------------------------------------------------------------
// Patient page

void TRecieve_Rent::openPatientPage()
{
    if (refuse(DocCommand::HeaderTools)) return;
    pages_->setCurrentIndex(PatientPage);
    patientPage_->open();
}

void TRecieve_Rent::choosePatient(const QString& number)
{
    if (refuse(DocCommand::HeaderTools)) return;
    if (number.isEmpty()) return;
    const DbResult<std::optional<QVariantMap>> row = ReadCustomer(db_, number);
    if (!row) {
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
    header_.credit->setCurrentText(text(customer, "CUST_CRE"));
    recomputeDueDate();
    visitFields_.doctor->setFocus();
    visitFields_.doctor->setCurrentIndex(visitFields_.doctor->count() > 0 ? 0 : -1);
}

// ---------------------------------------------------------------------------
// Lines

void TRecieve_Rent::showAllergyWarning()
{
    const QString allergy = text(patient_, "CUST_HPS").trimmed();
    line_.allergy->setText(allergy.isEmpty() ? QString() : QStringLiteral("ผู้ป่วยแพ้ยา : ") + allergy);
    line_.allergy->setVisible(!allergy.isEmpty());
}

void TRecieve_Rent::addLine()
{
    if (refuse(DocCommand::LineAdd, cannotAddLine)) return;
    if (!current_.startsWith(prefix_)) {
        messages().information(cannotAddLine);
        return;
    }
    doc_.beginLine(LineState::Adding, current_);
    lineItem_.reset();
    line_.panel->open();
    linesArea_->setCurrentWidget(line_.panel);
    line_.picker->start(true);
    showAllergyWarning();
    line_.picker->searchText()->setFocus();
}

void TRecieve_Rent::showStock(const QString& itemCode, int lineAuto)
{
    const bool stockItem = lineItem_ && text(*lineItem_, "CUT_STOCK") == QLatin1String("1");
    if (!stockItem) {
        setTextWhole(line_.stock, QStringLiteral("0"));
        return;
    }
    const DbResult<double> available = AvailableForLine(db_, itemCode, lineAuto);
    // Shown only; the save checks the stock again under the write lock.
    setTextWhole(line_.stock, available ? StockText(*available) : QString());
    if (!available) TellFailure(available.failure());
}

void TRecieve_Rent::itemPicked(const QVariantMap& item, bool fromSearchText)
{
    if (doc_.line() != LineState::Adding) return;
    lineItem_ = item;
    setTextWhole(line_.discount, QStringLiteral("0"));
    setTextWhole(line_.price, StockText(item.value(QStringLiteral("PRO_SPRICE")).toDouble()));
    setTextWhole(line_.taxRate, taxMode_ == TaxMode::Vat ? StockText(item.value(QStringLiteral("TAX_RATE")).toDouble())
                                                        : QStringLiteral("0"));
    setTextWhole(line_.qty, QStringLiteral("1"));
    setTextWhole(line_.unit, text(item, "PRO_UNIT"));
    showStock(text(item, "PRO_NO"), 0);
    if (fromSearchText && line_.picker->byName()) line_.picker->list()->setFocus();
    else line_.qty->setFocus();
}

void TRecieve_Rent::editLine()
{
    if (refuse(DocCommand::LineChange)) return;
    if (lineRows_.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีรายการให้แก้ไข..."));
        return;
    }
    const int row = lineCommands_.grid->currentRow();
    const QVariantMap line = lineRows_.at(row >= 0 && row < lineRows_.size() ? row : 0);
    const QString code = text(line, "SPR_NO");
    const DbResult<std::optional<QVariantMap>> item = ReadItem(db_, code);
    if (!item) {
        TellFailure(item.failure());
        return;
    }
    doc_.beginLine(LineState::Changing, current_, line.value(QStringLiteral("AUTO")), line);
    // An item since removed from the registry: the line keeps its own texts.
    lineItem_ = item->value_or(QVariantMap{{QStringLiteral("PRO_NO"), code},
                                           {QStringLiteral("PRO_NAME"), line.value(QStringLiteral("DESCRIP"))},
                                           {QStringLiteral("PRO_UNIT"), line.value(QStringLiteral("U_NAME"))},
                                           {QStringLiteral("PRO_GROUP"), line.value(QStringLiteral("GROUP"))},
                                           {QStringLiteral("CUT_STOCK"), line.value(QStringLiteral("CUT_STOCK"))}});
    line_.panel->open();
    linesArea_->setCurrentWidget(line_.panel);
    line_.picker->start(true);
    line_.picker->standOn(code, true);
    showAllergyWarning();
    setTextWhole(line_.qty, StockText(line.value(QStringLiteral("QTY")).toDouble()));
    setTextWhole(line_.price, StockText(line.value(QStringLiteral("P_PERU")).toDouble()));
    setTextWhole(line_.taxRate, StockText(line.value(QStringLiteral("TAX_RATE")).toDouble()));
    setTextWhole(line_.discount, StockText(line.value(QStringLiteral("DISC")).toDouble()));
    setTextWhole(line_.unit, text(line, "U_NAME"));
    showStock(code, line.value(QStringLiteral("AUTO")).toInt());
    line_.qty->setFocus();
}

bool TRecieve_Rent::saveLine()
{
    const LineSession session = doc_.lineSession();
    if (session.state == LineState::Browse || doc_.header() != HeaderState::Browse) return false;
    // The line belongs to the visit it was started on, and only while that
    // visit is the one shown.
    if (session.document != current_ || session.document.isEmpty()) {
        messages().information(cannotAddLine);
        return false;
    }
    if (line_.picker->searchText()->text().isEmpty() || !lineItem_) {
        messages().information(QStringLiteral("ใส่รหัสสินค้าก่อน..."));
        return false;
    }
    // The item saved is the one the search text shows, not one picked before.
    if (!line_.picker->confirmShown()) return false;
    const std::optional<QList<double>> figures = ReadLineFigures(line_.qty, line_.price, line_.discount);
    if (!figures) return false;
    const QList<double>& values = *figures;
    const bool changing = session.state == LineState::Changing;
    const QVariantMap& item = *lineItem_;
    LineInput line;
    line.itemCode = text(item, "PRO_NO");
    // A changed line keeps its own name and unit; only the group follows the item.
    line.itemName = changing ? text(session.original, "DESCRIP") : text(item, "PRO_NAME").left(columnWidth("service1", "DESCRIP"));
    line.unit = changing ? text(session.original, "U_NAME") : text(item, "PRO_UNIT");
    line.group = text(item, "PRO_GROUP");
    line.stockItem = text(item, "CUT_STOCK") == QLatin1String("1");
    line.quantity = values[0];
    line.price = values[1];
    line.discount = values[2];
    line.taxRate = ReadNumber(line_.taxRate->text()).value_or(0);
    const LineSaveResult r = SaveVisitLine(db_, session.document, line, changing ? session.lineKey.toInt() : 0);
    switch (r.outcome) {
    case LineSaveOutcome::NotEnoughStock:
        setTextWhole(line_.stock, StockText(r.available));
        messages().information(QStringLiteral("จำนวนไม่พอ..."));
        line_.qty->setFocus();
        return false;
    case LineSaveOutcome::Failed:
        TellFailure(r.failure, LockedSaveFailedText()); // the panel stays open
        return false;
    case LineSaveOutcome::Saved:
        break;
    }
    closeLinePanel();
    return true;
}

void TRecieve_Rent::closeLinePanel()
{
    if (doc_.line() == LineState::Browse) return;
    doc_.endLine();
    lineItem_.reset();
    linesArea_->setCurrentIndex(0);
    line_.panel->hide();
    pages_->setCurrentIndex(MainPage);
    showVisit(current_);
}

void TRecieve_Rent::deleteLine()
{
    if (refuse(DocCommand::LineChange)) return;
    if (lineRows_.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีรายการให้ลบ..."));
        return;
    }
    const int row = lineCommands_.grid->currentRow();
    const int lineAuto = lineRows_.at(row >= 0 && row < lineRows_.size() ? row : 0).value(QStringLiteral("AUTO")).toInt();
    if (!messages().question(QStringLiteral("ต้องการลบข้อมูลนี้ ?"))) return;
    const DbStatus st = DeleteVisitLine(db_, current_, lineAuto);
    if (!st) {
        TellFailure(st.failure(), LockedSaveFailedText());
        // A line deleted meanwhile elsewhere: show the visit as it is now.
        if (st.failure().kind == FailureKind::Missing) showVisit(current_);
        return;
    }
    showVisit(current_);
}

TVisitLinePicker* TRecieve_Rent::openLinePicker(bool productSet)
{
    if (refuse(DocCommand::LineAdd, cannotAddLine)) return nullptr;
    if (!current_.startsWith(prefix_)) {
        messages().information(cannotAddLine);
        return nullptr;
    }
    const QString visit = current_;
    // The window works on this visit: while it is open the visit stays the
    // one shown, and its lines go to this visit only while that holds.
    QPointer<TRecieve_Rent> self(this);
    auto stillCurrent = [self, visit] {
        return self && self->currentVisit() == visit && self->doc_.lineSession().document == visit;
    };
    auto* picker = new TVisitLinePicker(productSet ? LineSource::ProductSet : LineSource::EarlierVisit, visit,
                                        text(patient_, "CUST_NO"), stillCurrent);
    doc_.beginLine(LineState::Adding, visit);
    doc_.hold(picker);
    windows_.append(picker);
    connect(picker, &TVisitLinePicker::linesAdded, this, [this] { showVisit(current_); });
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

void TRecieve_Rent::openLabPage()
{
    if (refuse(DocCommand::DocumentTool)) return;
    doc_.hold(labPage_);
    pages_->setCurrentIndex(LabPage);
    labPage_->open(heading());
}

bool TRecieve_Rent::saveLab() { return page() == LabPage && labPage_->save(); }

void TRecieve_Rent::openAppointmentPage()
{
    if (refuse(DocCommand::DocumentTool)) return;
    const DbResult<std::optional<QVariantMap>> visit = ReadVisit(db_, current_);
    if (!visit) {
        TellFailure(visit.failure());
        return;
    }
    doc_.hold(appointmentPage_);
    pages_->setCurrentIndex(AppointmentPage);
    appointmentPage_->open(heading(), visit->value_or(QVariantMap()));
}

bool TRecieve_Rent::saveAppointment() { return page() == AppointmentPage && appointmentPage_->save(); }

void TRecieve_Rent::openLabelPanel()
{
    if (refuse(DocCommand::DocumentTool)) return;
    doc_.hold(labelPanel_);
    lineCommands_.box->hide();
    lineCommands_.grid->clearSelection();
    labelPanel_->open(settings_.value(QStringLiteral("LABEL_TOP")).toDouble(), settings_.value(QStringLiteral("LABEL_LEFT")).toDouble());
}

void TRecieve_Rent::selectLabelLine(int row)
{
    if (row < 0 || row >= lineRows_.size()) return;
    // The age in completed years; no age when the birth date is missing,
    // so that the sheet prints no dose for a guessed age group.
    labelPanel_->selectLine(text(lineRows_.at(row), "SPR_NO"), text(patient_, "CUST_NO"), text(patient_, "CUST_NAME"),
                            LabelAgeForBirthDate(text(patient_, "CUST_BIRTH")));
}

void TRecieve_Rent::tickLabel(int position, bool on) { labelPanel_->tick(position, on); }

const DrugLabelRequest& TRecieve_Rent::labelRequest() const { return labelPanel_->request(); }

void TRecieve_Rent::printLabels()
{
    labelPanel_->hide();
    lineCommands_.box->show();
    doc_.release(labelPanel_);
    const DrugLabelRequest& request = labelPanel_->request();
    if (DoseColumnForAge(request.age).isEmpty() &&
        std::any_of(request.printed.begin(), request.printed.end(), [](bool on) { return on; }))
        messages().information(QStringLiteral("ไม่ทราบอายุผู้ป่วย (ไม่มีวันเกิด) ฉลากยาจะไม่พิมพ์ขนาดการใช้ยา..."));
    const DbResult<PageDocument> sheet = ReadVisitDrugLabelDocument(db_, request);
    if (!sheet) {
        TellFailure(sheet.failure());
        return;
    }
    showPrintPreview(*sheet, this);
}

// ---------------------------------------------------------------------------
// Search and find

void TRecieve_Rent::openSearchPage()
{
    if (refuse(DocCommand::Search)) return;
    pages_->setCurrentIndex(SearchPage);
    searchPage_->open();
}

void TRecieve_Rent::searchEnter() { searchPage_->enterInSearch(); }

void TRecieve_Rent::searchBack()
{
    if (page() == SearchPage) searchPage_->goBack();
}

void TRecieve_Rent::openFindPage()
{
    if (refuse(DocCommand::Search)) return;
    pages_->setCurrentIndex(FindPage);
    findPage_->open(head_, current_);
}
