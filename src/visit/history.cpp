/*
 * Reads a patient's visits from the service table and presents them in two ways. A medical record
 * screen picks a patient and shows every visit as text, and a treatment history screen lists
 * visits by customer name and prints them. Free functions build the queries, the text lines and
 * the printed pages, and the screens call them with their own connection. Each screen keeps two
 * pages in a stacked widget and switches between them. Each opening of a patient's record or a
 * visit, and each printed visit, is noted in the audit.
 */
#include "visit/history.h"

#include "visit/patientlists.h"

#include "data/audit.h"
#include "data/schema.h"
#include "data/textsearch.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/widgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Looks the column up in upper case, so rows must be keyed in upper case, as maps() keys them. For
// example, text(row, "cust_name") reads CUST_NAME. A missing column gives empty text.
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column).toUpper()).toString(); }

// Turns a read table into one map per row, keyed by upper-cased field names. A row with more
// values than the header has fields drops the extra values; a row with fewer values leaves those
// columns out.
QList<QVariantMap> maps(const ValueTable& t)
{
    QList<QVariantMap> rows;
    rows.reserve(t.rows.size());
    for (const QVariantList& values : t.rows) {
        QVariantMap row;
        for (int i = 0; i < values.size() && i < t.header.count(); ++i) row.insert(t.header.fieldName(i).toUpper(), values.at(i));
        rows << row;
    }
    return rows;
}

// The maps go to the report engine unchanged, so report fields must name the upper-cased columns.
ReportRows reportRows(const QList<QVariantMap>& maps) { return rowsFromMaps(maps); }

// The columns the patient list shows, and the order column of each mode.
const char* const PatientLeads[] = {"", "cust_name", "cust_name", "cust_card"};

} // namespace

// --- Rules and documents ----------------------------------------------------

DbResult<QList<QVariantMap>> ReadPatientVisits(const Connection& c, const QString& customerNo)
{
    // Visits are ordered by the sort key DateKeySql makes of serv_date, then by number, so visits
    // of the same day keep their numbers' order.
    return FetchRows(c,
                     QStringLiteral(" select serv_no, serv_date, cust_no, cust_name, rem, rem2 from service ") +
                         QStringLiteral(" where cust_no =:p_cust_no order by %1, serv_no").arg(DateKeySql(QStringLiteral("serv_date"))),
                     {{"p_cust_no", customerNo}});
}

QStringList MedicalRecordLines(const QList<QVariantMap>& visits)
{
    const QString rule = QStringLiteral("-----------------------");
    QStringList lines;
    // Each visit gives twelve lines: the date, a rule, the diagnosis heading, a rule, REM, a
    // blank, the treatment heading, a rule, REM2 and three blanks.
    for (const QVariantMap& v : visits) {
        lines << QStringLiteral("วันที่  ") + text(v, "serv_date") << rule << QStringLiteral("การวินิจฉัย...") << rule
              << text(v, "rem") << QString() << QStringLiteral("การตรวจ-รักษา...") << rule << text(v, "rem2") << QString()
              << QString() << QString();
    }
    // Four closing lines follow, with the end mark last. Two visits give 2 × 12 + 4 = 28 lines; no
    // visits give only these 4.
    lines << QString() << QString() << QString() << QStringLiteral("---จบ---");
    return lines;
}

PageDocument MedicalRecordDocument(const QList<QVariantMap>& visits)
{
    // value(0) gives an empty map when there are no visits, so the heading then prints with no
    // name and no number.
    const QVariantMap first = visits.value(0);
    ReportDefinition def;
    def.caption = QStringLiteral("เวชระเบียน ") + text(first, "cust_name");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    def.pageHeader.height = 16;
    def.pageHeader.label(0, 0, QStringLiteral("เวชระเบียน  "), 40).bold().size(18);
    def.pageHeader.label(40, 1, text(first, "cust_name"), 100).bold().named(QStringLiteral("name"));
    def.pageHeader.label(100, 8, QStringLiteral("รหัสผู้ป่วย / ลูกค้า  ") + text(first, "cust_no"), 96).right().named(QStringLiteral("number"));
    def.pageHeader.hline(0, 14, 196);
    def.detail.height = 6;
    // Each text line becomes one detail row, so page breaks fall between lines of the record, and
    // the page header repeats the patient on every page.
    def.detail.field(0, 0, 196, QStringLiteral("LINE")).named(QStringLiteral("line"));
    def.pageFooter.height = 8;
    def.pageFooter.label(160.9, 1, QStringLiteral("หน้า"));
    def.pageFooter.special(170, 1, 15, SpecialField::PageNumber);
    ReportRows rows;
    for (const QString& line : MedicalRecordLines(visits)) {
        ReportRow r;
        r.setValue(QStringLiteral("LINE"), line);
        rows << r;
    }
    return layoutReport(def, rows);
}

KeysetQuery VisitsByNameQuery(const QString& searchText, bool exact)
{
    // The partial search wraps the text in % for like, so "som" matches any name containing it;
    // the exact search compares the whole name. The keyset model pages by cust_name and then
    // serv_no, so visits of one name keep a fixed order.
    return {.columns = QStringLiteral("serv_no, serv_date, cust_name, maker_name, rem2, rem"),
            .from = QStringLiteral("service"),
            .where = exact ? QStringLiteral("cust_name = :mcust_name") : QStringLiteral("cust_name like :mcust_name"),
            .bindings = {{QStringLiteral("mcust_name"), exact ? searchText : QLatin1Char('%') + searchText + QLatin1Char('%')}},
            .lead = QStringLiteral("cust_name"),
            .key = QStringLiteral("serv_no")};
}

DbResult<QList<QVariantMap>> ReadVisitsByName(const Connection& c, const QString& searchText, bool exact)
{
    // Reuses the query's condition and bindings, so the printed rows are the same ones the grid
    // pages through, in the order of its lead and key. Unlike the grid, it reads every matching
    // row and every column at once.
    const KeysetQuery q = VisitsByNameQuery(searchText, exact);
    const DbResult<ValueTable> read =
        FetchValueTable(c, QStringLiteral("select * from service where %1 order by cust_name, serv_no").arg(q.where), q.bindings);
    if (!read) return read.failure();
    return maps(*read);
}

PageDocument HistoryReportDocument(const QList<QVariantMap>& visits)
{
    ReportDefinition def;
    def.caption = QStringLiteral("ประวัติการเข้ารับการรักษา");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    ReportBand& h = def.pageHeader;
    h.height = 25.1;
    h.label(8.7, 5.3, QStringLiteral("ประวัติการเข้ารับการรักษา ของ : ")).bold().named(QStringLiteral("title"));
    h.field(65.1, 5.8, 102.7, QStringLiteral("CUST_NAME")).named(QStringLiteral("titleName"));
    h.label(0.8, 19.1, QStringLiteral("เลขที่ใบสำคัญ")).bold().underline();
    h.label(28.3, 19.1, QStringLiteral("วันที่ตรวจ-รักษา")).bold().underline();
    h.label(55.8, 19.1, QStringLiteral("แพทย์")).bold().underline();
    ReportBand& d = def.detail;
    d.height = 20.6;
    d.field(0.5, 1.3, 27.3, QStringLiteral("SERV_NO")).named(QStringLiteral("number"));
    d.field(28.3, 1.3, 24.1, QStringLiteral("SERV_DATE")).centre().named(QStringLiteral("date"));
    d.field(55.8, 1.3, 51.1, QStringLiteral("MAKER_NAME")).named(QStringLiteral("doctor"));
    d.label(3.2, 7.7, QStringLiteral("อาการ"));
    // REM2 prints under the symptoms caption and REM under the diagnosis caption. Each visit takes
    // a 20.6-high detail band.
    d.field(19.3, 7.9, 175.4, QStringLiteral("REM2")).named(QStringLiteral("symptoms"));
    d.label(3.2, 13.5, QStringLiteral("คำวินิจฉัย"));
    d.field(19.3, 13.8, 175.4, QStringLiteral("REM")).named(QStringLiteral("remark"));
    def.pageFooter.height = 5.3;
    def.pageFooter.hline(2.6, 1, 195.0 - 2.6).named(QStringLiteral("footerRule"));
    return layoutReport(def, reportRows(visits));
}

// --- The medical record screen ----------------------------------------------

MedicalRecordScreen::MedicalRecordScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("THistory_Sv"));
    setWindowTitle(QStringLiteral("  เวชระเบียน  "));
    auto* outer = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    // The patient choice, with its toolbar.
    auto* choice = new QWidget(pages_);
    auto* layout = new QVBoxLayout(choice);
    auto* toolbar = new QHBoxLayout;
    process_ = makeButton(choice, "btnProcess", QStringLiteral("ประมวลผล"));
    QPushButton* close = makeButton(choice, "btnClose", QStringLiteral("เลิก"));
    for (QPushButton* b : {process_, close}) {
        b->setAutoDefault(true);
        toolbar->addWidget(b);
    }
    toolbar->addStretch(1);
    layout->addLayout(toolbar);
    auto* modeBox = new QGroupBox(QStringLiteral("  ค้นหาโดย  "), choice);
    auto* modeRow = new QHBoxLayout(modeBox);
    const QStringList captions = {QStringLiteral("รหัส"), QStringLiteral("ชื่อ"), QStringLiteral("ส่วนของชื่อ-สกุล"),
                                  QStringLiteral("เลขประชาชน")};
    // The radio buttons are added in Mode order. mode() turns the checked button's index straight
    // into a Mode, and modeChanged indexes its labels and PatientLeads by that value.
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions.at(i), modeBox);
        r->setObjectName(QStringLiteral("rbBy%1").arg(i));
        modeRow->addWidget(r);
        modes_ << r;
    }
    modes_.at(ByName)->setChecked(true);
    // toggled fires for the button turned off as well as the one turned on, and only the one
    // turned on acts. Before the first show, loaded_ is false, so toggles read nothing.
    for (QRadioButton* r : std::as_const(modes_))
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && loaded_) modeChanged();
        });
    layout->addWidget(modeBox);
    auto* searchRow = new QHBoxLayout;
    searchLabel_ = new QLabel(QStringLiteral("ชื่อ"), choice);
    search_ = makeLineEdit(choice, "edSearch", 100);
    searchRow->addWidget(searchLabel_);
    searchRow->addWidget(search_, 1);
    layout->addLayout(searchRow);
    // One above the other: each list wide enough to read its columns.
    auto* lists = new QVBoxLayout;
    // The full patient list pages through its rows. The part-of-name list below it is filled only
    // by findPart.
    patientRows_ = NewPatientList(db_, this);
    patients_ = makeListView(choice, "gridPatients", patientRows_);
    attachKeysetView(patients_, patientRows_);
    lists->addWidget(patients_, 3);
    partPanel_ = new QWidget(choice);
    partPanel_->setObjectName(QStringLiteral("partPanel"));
    auto* partLayout = new QVBoxLayout(partPanel_);
    partLayout->addWidget(new QLabel(QStringLiteral("ส่วนหนึ่งของชื่อ - สกุล"), partPanel_));
    auto* partRow = new QHBoxLayout;
    part_ = makeLineEdit(partPanel_, "edPart", 100);
    partOk_ = makeButton(partPanel_, "btnPartOk", QStringLiteral("&ตกลง"));
    partOk_->setAutoDefault(true);
    partRow->addWidget(part_, 1);
    partRow->addWidget(partOk_);
    partLayout->addLayout(partRow);
    partRows_ = NewPatientRows(QStringLiteral("ชื่อ - สกุล"), this);
    partGrid_ = makeListView(partPanel_, "gridPart", partRows_);
    for (QTableView* g : {patients_, partGrid_}) SizePatientColumns(g);
    partLayout->addWidget(partGrid_, 1);
    morePatients_ = NewMorePatientsNote(partPanel_);
    partLayout->addWidget(morePatients_);
    lists->addWidget(partPanel_, 2);
    layout->addLayout(lists, 1);
    pages_->addWidget(choice);

    // The record.
    auto* recordPage = new QWidget(pages_);
    auto* recordLayout = new QVBoxLayout(recordPage);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("เวชระเบียน  "), recordPage));
    name_ = new QLabel(recordPage);
    name_->setObjectName(QStringLiteral("lblName"));
    head->addWidget(name_, 1);
    number_ = new QLabel(recordPage);
    number_->setObjectName(QStringLiteral("lblNumber"));
    number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(number_);
    QPushButton* back = makeButton(recordPage, "btnBack", QStringLiteral("กลับ"));
    back->setAutoDefault(true);
    head->addWidget(back);
    recordLayout->addLayout(head);
    record_ = new QPlainTextEdit(recordPage);
    record_->setObjectName(QStringLiteral("edRecord"));
    record_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    recordLayout->addWidget(record_, 1);
    pages_->addWidget(recordPage);

    onEnter(search_, [this] { enterInSearch(); });
    // A click copies the row's value for the current mode into the search box. Enter does the same
    // and then returns focus to the box.
    connect(patients_, &QTableView::clicked, this, [this](const QModelIndex& i) { copyRow(i.row()); });
    onEnter(patients_, [this] {
        copyRow(currentRowOf(patients_));
        search_->setFocus();
    });
    onEnter(part_, [this] { findPart(); });
    connect(partGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { choosePart(i.row()); });
    onEnter(partGrid_, [this] {
        choosePart(currentRowOf(partGrid_));
        partOk_->setFocus();
    });
    // Takes the part text as the search text. Process, however, reads the patient the full list
    // stands on, which choosePart has moved to.
    connect(partOk_, &QPushButton::clicked, this, [this] {
        search_->setText(part_->text());
        process_->setFocus();
    });
    connect(process_, &QPushButton::clicked, this, &MedicalRecordScreen::process);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(back, &QPushButton::clicked, this, [this] {
        pages_->setCurrentIndex(ChoicePage);
        search_->setFocus();
    });
    resize(1000, 640);
}

MedicalRecordScreen::~MedicalRecordScreen() { QuietChildren(this); }

void MedicalRecordScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show fills the list; later shows keep the screen as the user left it.
    if (loaded_) return;
    loaded_ = true;
    modeChanged();
}

MedicalRecordScreen::Mode MedicalRecordScreen::mode() const
{
    for (int i = 0; i < modes_.size(); ++i)
        if (modes_.at(i)->isChecked()) return Mode(i);
    // With no button checked, the name mode is assumed.
    return ByName;
}

void MedicalRecordScreen::setMode(Mode m) { modes_.at(m)->setChecked(true); }

int MedicalRecordScreen::page() const { return pages_->currentIndex(); }

// Returns the patient-list column that holds the mode's value: 0 for number, 2 for card, and 1
// (the name) for the name and part-of-name modes.
int MedicalRecordScreen::valueColumn() const
{
    switch (mode()) {
    case ByNumber: return 0;
    case ByCard: return 2;
    default: return 1;
    }
}

void MedicalRecordScreen::modeChanged()
{
    const Mode m = mode();
    static const QString labels[] = {QStringLiteral("รหัส"), QStringLiteral("ชื่อ"), QStringLiteral("ส่วนหนึ่งชื่อ-สกุล"),
                                     QStringLiteral("เลขบัตรประชาชน")};
    searchLabel_->setText(labels[m]);
    OrderPatientList(patientRows_, QString::fromLatin1(PatientLeads[m]));
    // Rereads the list from its start in the new order. A failed read is told, and the steps below
    // still run on whatever rows the list holds.
    const DbStatus read = patientRows_->toStart();
    if (!read) TellFailure(read.failure());
    goToRow(patients_, 0);
    search_->setText(patientRows_->text(0, 1));
    // The part mode hides the search box behind the part panel, clears the previous part results,
    // and hands focus to the part box.
    const bool part = m == ByPartOfName;
    partPanel_->setVisible(part);
    search_->setEnabled(!part);
    searchLabel_->setEnabled(!part);
    if (part) {
        part_->clear();
        ClearPatientsContaining(partRows_, morePatients_);
        part_->setFocus();
    } else {
        // The first row's value is a proposal: typing replaces it.
        search_->setFocus();
        search_->selectAll();
    }
}

void MedicalRecordScreen::enterInSearch()
{
    // In the part mode the search box is disabled, so Enter there does nothing.
    if (mode() == ByPartOfName) return;
    // When nothing matches, the list stays on the patient it stood on.
    const KeysetModel::Place before = patientRows_->placeOf(currentRowOf(patients_));
    // By name, also a name typed without its title.
    const DbResult<int> row = mode() == ByName ? SeekPatientName(db_, patientRows_, search_->text())
                                               : patientRows_->seekPrefix(search_->text());
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    // A negative row means no match. Seeking may have reread the list, so the previous patient is
    // found again by its place, not by its old row number.
    if (*row < 0) {
        if (before.isValid()) {
            const DbResult<int> back = patientRows_->seekPlace(before);
            if (back) goToRow(patients_, *back);
        }
        return;
    }
    goToRow(patients_, *row);
    // The national-ID mode finds by card and shows the name.
    search_->setText(patientRows_->text(*row, mode() == ByNumber ? 0 : 1));
    // Focus moves to Process, which is an auto-default button, so a second Enter opens the record.
    process_->setFocus();
}

void MedicalRecordScreen::copyRow(int row)
{
    // A negative row (no current row) leaves the search text unchanged.
    if (row < 0) return;
    search_->setText(patientRows_->text(row, valueColumn()));
}

void MedicalRecordScreen::findPart()
{
    const DbResult<int> found = FillPatientsContaining(db_, partRows_, morePatients_, part_->text());
    if (!found) {
        TellFailure(found.failure());
        return;
    }
    goToRow(partGrid_, 0);
    partGrid_->setFocus();
}

// The patient of the row, by number: two patients may share a name.
void MedicalRecordScreen::choosePart(int row)
{
    if (row < 0) return;
    part_->setText(partRows_->text(row, 1));
    // Finds the chosen patient in the full list, which Process reads. A patient not found there
    // leaves the list where it stood.
    const DbResult<int> at = SeekPatientOfRow(patientRows_, partRows_, row);
    if (!at) {
        TellFailure(at.failure());
        return;
    }
    if (*at >= 0) goToRow(patients_, *at);
}

// Returns the number column of the full list's current row. Process uses this, not the search
// text.
QString MedicalRecordScreen::currentPatient() const { return patientRows_->text(currentRowOf(patients_), 0); }

void MedicalRecordScreen::process()
{
    const QString customer = currentPatient();
    // Visits are read before the checks, so a read failure is told before the not-found message.
    // The record page opens only when the patient has at least one visit.
    const DbResult<QList<QVariantMap>> visits = ReadPatientVisits(db_, customer);
    if (!visits) {
        TellFailure(visits.failure());
        return;
    }
    if (customer.isEmpty() || visits->isEmpty()) {
        messages().information(QStringLiteral("ไม่พบรายการ..."));
        return;
    }
    const QVariantMap& first = visits->first();
    name_->setText(text(first, "cust_name"));
    number_->setText(QStringLiteral("รหัสผู้ป่วย / ลูกค้า  ") + text(first, "cust_no"));
    record_->setPlainText(MedicalRecordLines(*visits).join(QLatin1Char('\n')));
    // The audit note names the customer both as the record and as the patient, and it is written
    // only once the record is actually shown.
    NoteAccess({QString::fromLatin1(AuditKinds::Open), QStringLiteral("customer"), customer, customer,
                {{QStringLiteral("document"), QStringLiteral("medical-record")}}});
    pages_->setCurrentIndex(RecordPage);
    record_->setFocus();
}

QString MedicalRecordScreen::recordText() const { return record_->toPlainText(); }

// --- The history by name screen ---------------------------------------------

TreatmentHistoryScreen::TreatmentHistoryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Thistory_na"));
    setWindowTitle(QStringLiteral(" ประวัติการรักษา ( โดยชื่อลูกค้า)"));
    auto* outer = new QVBoxLayout(this);
    pages_ = new QStackedWidget(this);
    outer->addWidget(pages_);

    auto* history = new QWidget(pages_);
    auto* layout = new QVBoxLayout(history);
    auto* toolbar = new QHBoxLayout;
    QPushButton* first = makeButton(history, "btnFirst", QStringLiteral("|<"));
    QPushButton* prior = makeButton(history, "btnPrior", QStringLiteral("<"));
    QPushButton* next = makeButton(history, "btnNext", QStringLiteral(">"));
    QPushButton* last = makeButton(history, "btnLast", QStringLiteral(">|"));
    QPushButton* print = makeButton(history, "btnPrint", QStringLiteral("พิมพ์"));
    QPushButton* close = makeButton(history, "btnClose", QStringLiteral("เลิก"));
    close->setToolTip(QStringLiteral("เลิกการทำงาน"));
    for (QPushButton* b : {first, prior, next, last, print}) toolbar->addWidget(b);
    toolbar->addStretch(1);
    toolbar->addWidget(close);
    layout->addLayout(toolbar);
    layout->addWidget(new QLabel(QStringLiteral("ส่วนหนึ่งของชื่อ แล้วกด Enter"), history));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("ชื่อลูกค้าที่ต้องการค้นหา"), history));
    search_ = makeLineEdit(history, "edSearch", 80);
    QPushButton* find = makeButton(history, "btnFind", QStringLiteral("ค้นหา"));
    QPushButton* process = makeButton(history, "btnProcess", QStringLiteral("ประมวลผล"));
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(find);
    searchRow->addWidget(process);
    layout->addLayout(searchRow);
    for (QPushButton* b : {first, prior, next, last, print, close, find, process}) b->setAutoDefault(true);
    // The grid shows four columns of each visit. The query also reads REM2 and REM for the two
    // read-only boxes below the grid.
    visits_ = new KeysetModel(db_, {QStringLiteral("เลขที่ใบสำคัญ"), QStringLiteral("วันที่ตรวจ-รักษา"), QStringLiteral("ชื่อลูกค้า"),
                                   QStringLiteral("แพทย์")}, this);
    grid_ = makeListView(history, "gridVisits", visits_);
    attachKeysetView(grid_, visits_);
    layout->addWidget(grid_, 1);
    auto* detail = new QFormLayout;
    symptom_ = makeLineEdit(history, "edSymptom");
    symptom_->setReadOnly(true);
    remark_ = new QPlainTextEdit(history);
    remark_->setObjectName(QStringLiteral("edRemark"));
    remark_->setReadOnly(true);
    remark_->setMaximumHeight(80);
    detail->addRow(QStringLiteral("อาการ"), symptom_);
    detail->addRow(QStringLiteral("หมายเหตุ"), remark_);
    layout->addLayout(detail);
    pages_->addWidget(history);

    auto* customerPage = new QWidget(pages_);
    auto* customerLayout = new QVBoxLayout(customerPage);
    auto* byBox = new QGroupBox(QStringLiteral("  โดย  "), customerPage);
    auto* byRow = new QHBoxLayout(byBox);
    byNumber_ = new QRadioButton(QStringLiteral("รหัส"), byBox);
    byNumber_->setObjectName(QStringLiteral("rbByNumber"));
    auto* byName = new QRadioButton(QStringLiteral("ชื่อ"), byBox);
    byName->setObjectName(QStringLiteral("rbByName"));
    byNumber_->setChecked(true);
    byRow->addWidget(byNumber_);
    byRow->addWidget(byName);
    customerLayout->addWidget(byBox);
    customers_ = new RowsModel({QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า")}, this);
    customerGrid_ = makeListView(customerPage, "gridCustomers", customers_);
    customerLayout->addWidget(customerGrid_, 1);
    QPushButton* back = makeButton(customerPage, "btnBack", QStringLiteral("กลับ"));
    back->setAutoDefault(true);
    customerLayout->addWidget(back);
    pages_->addWidget(customerPage);

    // Enter searches by part of the name; Process searches for the exact name.
    onEnter(search_, [this] { search(false); });
    connect(process, &QPushButton::clicked, this, [this] { search(true); });
    connect(find, &QPushButton::clicked, this, &TreatmentHistoryScreen::openCustomers);
    // Whichever of the two radio buttons is chosen, byNumber_ toggles, so each switch rereads the
    // customer list in the new order.
    connect(byNumber_, &QRadioButton::toggled, this, &TreatmentHistoryScreen::openCustomers);
    // Back copies the current customer's name without searching. A double-click copies the name
    // and also searches for it exactly.
    connect(back, &QPushButton::clicked, this, [this] {
        search_->setText(customers_->text(currentRowOf(customerGrid_), 1));
        pages_->setCurrentIndex(HistoryPage);
        search_->setFocus();
    });
    connect(customerGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        search_->setText(customers_->text(i.row(), 1));
        pages_->setCurrentIndex(HistoryPage);
        search(true);
    });
    connect(first, &QPushButton::clicked, this, [this] {
        // Moving to either end rereads the grid's window at that end. A failed read is told, and
        // the move still runs.
        if (const DbStatus s = visits_->toStart(); !s) TellFailure(s.failure());
        goToRow(grid_, 0);
    });
    connect(last, &QPushButton::clicked, this, [this] {
        if (const DbStatus s = visits_->toEnd(); !s) TellFailure(s.failure());
        goToRow(grid_, visits_->rowCount() - 1);
    });
    connect(prior, &QPushButton::clicked, this, [this] {
        // At the top of the loaded rows, earlier rows are fetched first, and the row shifts by
        // their count. For example, 20 fetched rows turn row 0 into row 20, and the move lands on
        // row 19, the visit just before.
        int row = currentRowOf(grid_);
        if (row == 0) {
            const DbResult<int> added = visits_->fetchBefore();
            if (!added) TellFailure(added.failure());
            else row += *added;
        }
        goToRow(grid_, row - 1);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        const int row = currentRowOf(grid_);
        // At the last loaded row, more rows are fetched unless the end was already reached, so the
        // move lands on the next visit.
        if (row + 1 >= visits_->rowCount() && !visits_->atEnd()) {
            if (const DbStatus s = visits_->fetchAfter(); !s) TellFailure(s.failure());
        }
        goToRow(grid_, row + 1);
    });
    connect(print, &QPushButton::clicked, this, [this] {
        // Prints the rows of the last search, read afresh and in full, not only the loaded window.
        // Before any search the list is empty, so an empty report is shown.
        const DbResult<QList<QVariantMap>> rows = listedVisits();
        if (!rows) {
            TellFailure(rows.failure());
            return;
        }
        // Each visit listed is printed: a look at each.
        for (const QVariantMap& visit : *rows)
            NotePrinted(QStringLiteral("service"), visit.value(QStringLiteral("SERV_NO")).toString(), QStringLiteral("history"));
        showPrintPreview(HistoryReportDocument(*rows), this);
        pages_->setCurrentIndex(HistoryPage);
    });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    resize(900, 640);
}

TreatmentHistoryScreen::~TreatmentHistoryScreen() { QuietChildren(this); }

int TreatmentHistoryScreen::page() const { return pages_->currentIndex(); }

void TreatmentHistoryScreen::search(bool exact)
{
    // Opens the grid at the first matching visit. The text and exactness are kept only after a
    // successful read, so printing uses this search even after the box is edited.
    const DbStatus read = visits_->openAtStart(VisitsByNameQuery(search_->text(), exact));
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    searched_ = true;
    exact_ = exact;
    text_ = search_->text();
    // UniqueConnection stops repeated searches from connecting showCurrent again each time. The
    // check skips the connection while the grid has no selection model.
    if (grid_->selectionModel())
        connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TreatmentHistoryScreen::showCurrent,
                Qt::UniqueConnection);
    goToRow(grid_, 0);
    showCurrent();
}

void TreatmentHistoryScreen::showCurrent()
{
    const int row = currentRowOf(grid_);
    // The symptoms and the remark are listed after the four columns shown.
    const QSqlRecord visit = visits_->record(row);
    // With no current row, both detail boxes are cleared.
    symptom_->setText(row < 0 ? QString() : visit.value(QStringLiteral("rem2")).toString());
    remark_->setPlainText(row < 0 ? QString() : visit.value(QStringLiteral("rem")).toString());
    const QString number = row < 0 ? QString() : visit.value(QStringLiteral("serv_no")).toString();
    // A visit is noted as opened only when it differs from the last one noted. Staying on a visit,
    // or reselecting it right away, writes no further note.
    if (!number.isEmpty() && number != lookedAt_) {
        lookedAt_ = number;
        NoteAccess({QString::fromLatin1(AuditKinds::Open), QStringLiteral("service"), number,
                    visit.value(QStringLiteral("cust_no")).toString(), {{QStringLiteral("document"), QStringLiteral("history")}}});
    }
}

DbResult<QList<QVariantMap>> TreatmentHistoryScreen::listedVisits() const
{
    // Before any search there is nothing to read, so no query runs.
    if (!searched_) return QList<QVariantMap>();
    return ReadVisitsByName(db_, text_, exact_);
}

void TreatmentHistoryScreen::openCustomers()
{
    // Each pair of number and name the visits hold, in the chosen order.
    const QString order = byNumber_->isChecked() ? QStringLiteral("cust_no, cust_name") : QStringLiteral("cust_name, cust_no");
    const DbStatus read =
        customers_->load(db_, QStringLiteral(" select distinct cust_no, cust_name from service order by %1").arg(order));
    // A failed read is told, and the screen stays on the history page.
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    pages_->setCurrentIndex(CustomerPage);
    goToRow(customerGrid_, 0);
    customerGrid_->setFocus();
}
