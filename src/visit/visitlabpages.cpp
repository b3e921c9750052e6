// The laboratory page and the appointment page of the visit screen.

#include "visit/visitpages.h"

#include "data/audit.h"
#include "data/schema.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "visit/visitprints.h"
#include "visit/visitrules.h"
#include "visit/visitstore.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The read-only copy of the visit's date, doctor and patient on a page.
QFormLayout* heading(QWidget* page, const char* prefix, QList<QLineEdit*>* fields)
{
    // The order of these five fields must match the texts in showHeading, which fills them by
    // index.
    const char* const labels[][2] = {{"SERV_DATE", "วันที่รักษา"}, {"DOCTOR", "แพทย์"}, {"CUST_NO", "รหัสลูกค้า"},
                                     {"CUST_CARD", "เลขประชาชน"}, {"CUST_NAME", "ชื่อลูกค้า"}};
    auto* form = new QFormLayout;
    for (const auto& f : labels) {
        // Object names join the prefix and column, e.g. prefix "lab" and SERV_DATE give
        // "lab_SERV_DATE".
        QLineEdit* e = makeLineEdit(page, QStringLiteral("%1_%2").arg(QLatin1String(prefix), QLatin1String(f[0])).toLatin1().constData());
        e->setReadOnly(true);
        // Click focus only keeps these read-only fields out of keyboard focus moves between the
        // editable fields.
        e->setFocusPolicy(Qt::ClickFocus);
        form->addRow(QString::fromUtf8(f[1]), e);
        *fields << e;
    }
    return form;
}

void showHeading(const QList<QLineEdit*>& fields, const VisitHeading& v)
{
    const QStringList texts = {v.date, v.doctor, v.customerNo, v.customerCard, v.customerName};
    // The loop stops at the shorter of the two lists, so a mismatch leaves fields unfilled rather
    // than reading past the end.
    for (int i = 0; i < fields.size() && i < texts.size(); ++i) fields.at(i)->setText(texts.at(i));
}

QPlainTextEdit* textArea(QWidget* page, const char* name, int limit)
{
    auto* t = new QPlainTextEdit(page);
    t->setObjectName(QString::fromLatin1(name));
    limitTyping(t, limit);
    return t;
}

} // namespace

// ---------------------------------------------------------------------------
// Laboratory

VisitLabPage::VisitLabPage(const Connection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    // Shows the lab record of one visit, which can be browsed, added when none is stored, or
    // edited when one is.
    setObjectName(QStringLiteral("labPage"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading(this, "lab", &heading_));
    auto* form = new QFormLayout;
    // Field widths come from the lap table's column widths.
    number_ = makeLineEdit(this, "ed_LAP_NO", ColumnWidth(QStringLiteral("lap"), QStringLiteral("LAP_NO")));
    purpose_ = makeLineEdit(this, "ed_LAP_FOR", ColumnWidth(QStringLiteral("lap"), QStringLiteral("LAP_FOR")));
    // The result is passed a limit of 0, unlike the other fields, which use column widths.
    result_ = textArea(this, "te_LAP_REM", 0); // memo
    examiner_ = makeLineEdit(this, "ed_LAP_PER_NAME", ColumnWidth(QStringLiteral("lap"), QStringLiteral("LAP_PER_NAME")));
    form->addRow(QStringLiteral("เลขที่แลบ"), number_);
    form->addRow(QStringLiteral("วัตถุประสงค์"), purpose_);
    form->addRow(QStringLiteral("ผลการตรวจ"), result_);
    form->addRow(QStringLiteral("ผู้ตรวจ"), examiner_);
    layout->addLayout(form, 1);
    auto* row = new QHBoxLayout;
    auto button = [&](const char* name, const char* caption) {
        QPushButton* b = makeButton(this, name, QString::fromUtf8(caption));
        b->setAutoDefault(true);
        row->addWidget(b);
        return b;
    };
    print_ = button("btnLabPrint", "พิมพ์ผลแลบ");
    add_ = button("btnLabAdd", "เพิ่ม");
    edit_ = button("btnLabEdit", "แก้ไข");
    cancel_ = button("btnLabCancel", "ยกเลิก");
    save_ = button("btnLabSave", "บันทึก");
    back_ = button("btnLabBack", "กลับ");
    layout->addLayout(row);
    chainEnter({number_, purpose_}, result_);
    chainEnter({examiner_}, number_);

    // Adding clears every field, and the Adding mode makes save() create a new record rather than
    // change the stored one.
    connect(add_, &QPushButton::clicked, this, [this] {
        mode_ = Mode::Adding;
        setEditing(true);
        for (QLineEdit* e : {number_, purpose_, examiner_}) setTextWhole(e, QString());
        setTextWhole(result_, QString());
        number_->setFocus();
    });
    connect(edit_, &QPushButton::clicked, this, [this] {
        // Editing keeps the stored values on screen as the starting point.
        mode_ = Mode::Editing;
        setEditing(true);
        number_->setFocus();
    });
    connect(save_, &QPushButton::clicked, this, &VisitLabPage::save);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Cancel discards the typing by rereading the stored record, which also returns to browse
        // mode.
        showStored();
        Q_EMIT closed();
    });
    connect(back_, &QPushButton::clicked, this, [this] {
        // Back only resets the mode; any unsaved typing stays on screen until the next open() or
        // showStored().
        mode_ = Mode::Browse;
        Q_EMIT closed();
    });
    // The stored record prints, never typing that was not saved.
    connect(print_, &QPushButton::clicked, this, [this] {
        // The document is built from the stored record by visit number; a refusal is reported and
        // nothing is noted or shown.
        const Attempt<PageDocument> doc = LabResultDocument(db_, visit_.number);
        if (!doc) {
            TellRefusal(doc.refusal());
            return;
        }
        // The print is noted only once a document exists, before the preview is shown.
        NotePrinted(QStringLiteral("service"), visit_.number, QStringLiteral("lab-result"));
        showPrintPreview(*doc, this);
    });
}

QString VisitLabPage::modeWord() const
{
    // Browse has no word, so callers get an empty string outside adding and editing.
    switch (mode_) {
    case Mode::Adding: return QStringLiteral("add");
    case Mode::Editing: return QStringLiteral("edit");
    case Mode::Browse: break;
    }
    return {};
}

void VisitLabPage::setEditing(bool on)
{
    // Switching editing off leaves add and edit as they are; showStored() decides which of them is
    // enabled.
    if (on) {
        add_->setEnabled(false);
        edit_->setEnabled(false);
    }
    cancel_->setEnabled(on);
    save_->setEnabled(on);
    for (QLineEdit* e : {number_, purpose_, examiner_}) e->setReadOnly(!on);
    result_->setReadOnly(!on);
}

void VisitLabPage::open(const VisitHeading& visit)
{
    visit_ = visit;
    showHeading(heading_, visit);
    showStored();
    number_->setFocus();
}

void VisitLabPage::showStored()
{
    mode_ = Mode::Browse;
    const DbResult<std::optional<QVariantMap>> lab = ReadLab(db_, visit_.number);
    if (!lab) TellFailure(lab.failure());
    // A failed read shows empty fields, just as a visit with no record does.
    const QVariantMap row = lab ? lab->value_or(QVariantMap()) : QVariantMap();
    setTextWhole(number_, row.value(QStringLiteral("LAP_NO")).toString());
    setTextWhole(purpose_, row.value(QStringLiteral("LAP_FOR")).toString());
    setTextWhole(result_, row.value(QStringLiteral("LAP_REM")).toString());
    setTextWhole(examiner_, row.value(QStringLiteral("LAP_PER_NAME")).toString());
    // A record that could not be read can be neither added nor edited.
    const bool stored = lab && lab->has_value();
    setEditing(false);
    // Add is offered only when the read succeeded and found no record; edit only when a record
    // exists.
    add_->setEnabled(lab && !stored);
    edit_->setEnabled(stored);
}

bool VisitLabPage::save()
{
    // In browse mode nothing is saved and false is returned.
    if (mode_ == Mode::Browse) return false;
    const LabRecord lab{number_->text(), purpose_->text(), result_->toPlainText(), examiner_->text()};
    // The visit date is stored along with the record, and the Adding mode tells SaveLab whether
    // the record is new.
    const DbStatus st = SaveLab(db_, visit_.number, visit_.date, lab, mode_ == Mode::Adding);
    if (!st) {
        TellFailure(st.failure()); // the page stays in its add or edit state
        return false;
    }
    // Only a successful save rereads the record and returns the page to browse mode.
    showStored();
    return true;
}

// ---------------------------------------------------------------------------
// Next appointment

VisitAppointmentPage::VisitAppointmentPage(const Connection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("appointmentPage"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading(this, "app", &heading_));
    auto* form = new QFormLayout;
    date_ = makeLineEdit(this, "ed_APP_DATE", ColumnWidth(QStringLiteral("service"), QStringLiteral("APP_DATE")));
    // Dates are typed in the Buddhist-era form, as the tooltip shows.
    date_->setToolTip(QStringLiteral("รูปแบบ พ.ศ. เช่น 31/01/2545"));
    time_ = makeLineEdit(this, "ed_APP_TIME", ColumnWidth(QStringLiteral("service"), QStringLiteral("APP_TIME")));
    purpose_ = textArea(this, "te_APP_FOR", ColumnWidth(QStringLiteral("service"), QStringLiteral("APP_FOR")));
    form->addRow(QStringLiteral("วันที่นัดครั้งต่อไป"), date_);
    form->addRow(QStringLiteral("เวลานัด"), time_);
    form->addRow(QStringLiteral("วัตถุประสงค์"), purpose_);
    layout->addLayout(form, 1);
    auto* row = new QHBoxLayout;
    QPushButton* edit = makeButton(this, "btnAppEdit", QStringLiteral("เพิ่ม / แก้ไข"));
    QPushButton* save = makeButton(this, "btnAppSave", QStringLiteral("บันทึก"));
    QPushButton* back = makeButton(this, "btnAppBack", QStringLiteral("กลับ / ยกเลิก"));
    for (QPushButton* b : {edit, save, back}) {
        b->setAutoDefault(true);
        row->addWidget(b);
    }
    layout->addLayout(row);
    chainEnter({date_, time_}, purpose_);
    // Enter in the purpose starts a new line and goes back to the date.
    onEnter(purpose_, [this] {
        // A line break is inserted by hand because Enter here is taken over to move focus back to
        // the date.
        purpose_->insertPlainText(QStringLiteral("\n"));
        date_->setFocus();
    });
    connect(edit, &QPushButton::clicked, this, [this] {
        setWritable(true);
        date_->setFocus();
    });
    connect(save, &QPushButton::clicked, this, &VisitAppointmentPage::save);
    connect(back, &QPushButton::clicked, this, [this] {
        // Back makes the fields read-only but keeps whatever was typed; open() is what restores
        // the stored values.
        setWritable(false);
        Q_EMIT closed();
    });
}

void VisitAppointmentPage::setWritable(bool on)
{
    date_->setReadOnly(!on);
    time_->setReadOnly(!on);
    purpose_->setReadOnly(!on);
}

// Missing keys in the stored map show as empty fields; the page always opens read-only.
void VisitAppointmentPage::open(const VisitHeading& visit, const QVariantMap& stored)
{
    visit_ = visit;
    showHeading(heading_, visit);
    setWritable(false);
    setTextWhole(date_, stored.value(QStringLiteral("APP_DATE")).toString());
    setTextWhole(time_, stored.value(QStringLiteral("APP_TIME")).toString());
    setTextWhole(purpose_, stored.value(QStringLiteral("APP_FOR")).toString());
}

bool VisitAppointmentPage::save()
{
    // A date that is no real day is never stored (an empty date clears the appointment).
    const QString date = date_->text().trimmed();
    // The check uses the trimmed text, while the field text as typed is what is passed to
    // SaveAppointment.
    if (!date.isEmpty() && !ReadDateQuietly(date).isValid()) {
        messages().information(QStringLiteral("วันที่นัดไม่ถูกต้อง กรุณาใส่วันที่ตามรูปแบบ พ.ศ. เช่น 31/01/2545..."));
        date_->setFocus();
        return false;
    }
    const DbStatus st = SaveAppointment(db_, visit_.number, date_->text(), time_->text(), purpose_->toPlainText());
    if (!st) {
        // On failure the fields stay writable and saved() is not emitted.
        TellFailure(st.failure()); // the typing stays on the page
        return false;
    }
    setWritable(false);
    // saved() is emitted only after the appointment is stored and the fields are read-only again.
    Q_EMIT saved();
    return true;
}
