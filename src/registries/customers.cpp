/*
 * Defines the customer registry for the generic RegistryScreen: its fields, its SQL, the Enter
 * order, the save check, and hooks for setup, first show, row shown, add and key change. The setup
 * hook creates a CustomerExtras as a child of the screen. It adds a panel of four picture boxes, a
 * file-picker page, a zoom page, and the envelope, card and patient-data commands. Later hooks
 * find it again through its object name. Pictures are files named after the typed customer number
 * and are stored at once, so the picture buttons stay off unless that number belongs to no other
 * customer. A saved change of number renames the pictures to match. PicturePicker pairs a folder
 * tree and a *.jpg list with a preview, and reports Cancel or Use through its signals.
 */
#include "registries/customers.h"

#include "app/sharedstate.h"
#include "data/thaidate.h"
#include "data/thaiid.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "registries/customerpictures.h"
#include "registries/patientdata.h"
#include "registries/registryparts.h"
#include "registries/registryprints.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSqlRecord>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The key column, used as the field name, the picture file prefix and the SQL key.
const QString No = QStringLiteral("CUST_NO");

QPixmap fitted(const QImage& image, const QSize& box)
{
    // A null image gives a null pixmap, which clears the label instead of leaving the previous
    // customer's picture.
    if (image.isNull()) return {};
    // Keeps the aspect ratio. For example, a 400x200 image in a 110x120 box becomes 110x55.
    return QPixmap::fromImage(image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The picture boxes beside the record, the picture page, the zoom page and
// the card command of one customer window.
class CustomerExtras : public QObject {
public:
    // Parented to the screen so it is destroyed with it. The object name is how extras() finds it
    // from the registry hooks.
    explicit CustomerExtras(RegistryScreen& s) : QObject(&s), s_(s)
    {
        setObjectName(QStringLiteral("customerExtras"));
        build();
    }

    // The picture buttons work while adding or editing, and only while the
    // number typed is no other customer's: a picture is stored under the
    // number at once, and would replace that customer's picture. A number
    // that cannot be checked (the read fails) keeps them off too; the next
    // change of the number checks again.
    void checkNumber()
    {
        QString why;
        // The gate is enabled only in add or edit mode with no page open; only then is the
        // database asked.
        if (gate_->isEnabled()) {
            const DbResult<bool> free = numberIsFree();
            if (!free)
                why = QStringLiteral("ตรวจสอบรหัสลูกค้าไม่ได้ (อ่านทะเบียนลูกค้าไม่ได้) ลองพิมพ์รหัสอีกครั้ง");
            else if (!*free)
                why = NumberOfAnotherCustomerText();
        }
        // Outside add and edit, why stays empty, so the buttons go off with no tooltip.
        const bool on = gate_->isEnabled() && why.isEmpty();
        for (QPushButton* b : picks_) {
            b->setEnabled(on);
            b->setToolTip(why);
        }
    }

    void showRow()
    {
        // Shown for each row and on Add, so the age note and all four boxes follow the record.
        updateAge();
        showPictures(s_.value(No).toString());
    }

    // From the field itself: it also runs when the birth date loses the
    // focus as the window goes, when the screen's own parts are gone.
    void updateAge()
    {
        // Both pointers are QPointer and checked, because the fields may already be gone when the
        // last editingFinished arrives.
        if (ageNote_ && birth_) ageNote_->setText(CustomerAgeText(birth_->text(), QDate::currentDate()));
    }

    // The card layout. A read that fails is told; the card reads it again.
    bool readCardType()
    {
        // cardTypeRead_ is set only on success, so a failed read is tried again at the next card
        // print.
        const DbResult<QString> type = StoredCardType(s_.connection());
        if (!type) {
            TellFailure(type.failure());
            return false;
        }
        cardType_ = *type;
        cardTypeRead_ = true;
        return true;
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Entering or leaving add or edit mode toggles the gate, and that re-runs the number
        // check.
        if (watched == gate_ && e->type() == QEvent::EnabledChange) checkNumber();
        if (e->type() == QEvent::MouseButtonRelease)
            for (int n = 0; n < CustomerPictureCount; ++n)
                if (watched == boxes_[n] && !s_.openedPage()) {
                    openZoom(n + 1);
                    return true;
                }
        return QObject::eventFilter(watched, e);
    }

private:
    QString folder() const { return PictureFolder(shared().DataFolder); }

    // Whether the number typed belongs to no other customer: it is the
    // number of the customer being edited, or no other customer is stored
    // under it, letter case aside (the pictures of A001 and a001 are the
    // same files in a folder of Windows).
    DbResult<bool> numberIsFree() const
    {
        // The values are compared case-sensitively, but the query compares case-insensitively.
        // Example: while editing A001, typing a001 misses the shortcut below. The query then
        // excludes A001 itself through <> (default collation), finds no other row, and the number
        // counts as free. While adding, a001 matches a stored A001 and is taken.
        const QString typed = s_.value(No).toString();
        const bool editing = s_.mode() == QLatin1String("edit");
        const QString own = editing ? s_.rowValue(No).toString() : QString();
        // Keeping the customer's own number is always free, with no query.
        if (editing && typed == own) return true;
        const QString sql = QStringLiteral("select cust_no from customer where cust_no = :pcust_no collate nocase");
        const DbResult<std::optional<QVariant>> stored =
            editing ? FetchValue(s_.connection(), sql + QStringLiteral(" and cust_no <> :pown limit 1"),
                                 {{"pcust_no", typed}, {"pown", own}})
                    : FetchValue(s_.connection(), sql + QStringLiteral(" limit 1"), {{"pcust_no", typed}});
        // A failed read is passed up; checkNumber and usePicture each handle it.
        if (!stored) return stored.failure();
        // Free exactly when no other row came back.
        return !stored->has_value();
    }

    void build()
    {
        auto* panel = new QWidget;
        panel->setObjectName(QStringLiteral("picturePanel"));
        auto* grid = new QGridLayout(panel);
        // The boxes form a 2x2 grid of row n / 2 and column n % 2. For example, picture 3 (n = 2)
        // sits at row 1, column 0. The object names run 1 to 4.
        for (int n = 0; n < CustomerPictureCount; ++n) {
            auto* box = new QLabel(panel);
            box->setObjectName(QStringLiteral("imgPicture%1").arg(n + 1));
            box->setFixedSize(110, 120);
            box->setFrameShape(QFrame::Box);
            box->setAlignment(Qt::AlignCenter);
            box->setCursor(Qt::PointingHandCursor);
            box->installEventFilter(this);
            auto* name = new QLabel(panel);
            name->setObjectName(QStringLiteral("lblPicture%1").arg(n + 1));
            QPushButton* pick = makeButton(panel, QStringLiteral("btnPicture%1").arg(n + 1).toLatin1().constData(),
                                           QStringLiteral("เพิ่ม / แก้ไขรูป"));
            // n is captured by value, so each button opens the picker for its own slot.
            connect(pick, &QPushButton::clicked, this, [this, n] { openPicker(n + 1); });
            picks_[n] = pick;
            auto* cell = new QVBoxLayout;
            cell->addWidget(box);
            cell->addWidget(name);
            cell->addWidget(pick);
            grid->addLayout(cell, n / 2, n % 2);
            boxes_[n] = box;
            names_[n] = name;
        }
        auto* zoom = new QToolButton(panel);
        zoom->setObjectName(QStringLiteral("btnZoom"));
        zoom->setText(QStringLiteral("ขยาย"));
        zoom->setCursor(Qt::PointingHandCursor);
        // The zoom button always starts at picture 1, and is ignored while a page is open.
        connect(zoom, &QToolButton::clicked, this, [this] { if (!s_.openedPage()) openZoom(1); });
        grid->addWidget(zoom, 2, 0, Qt::AlignLeft);
        s_.addBesideFields(panel);

        // Looked up by name after the fields exist. Either may be missing, which updateAge allows
        // for.
        ageNote_ = s_.findChild<QLabel*>(QStringLiteral("note_CUST_BIRTH"));
        birth_ = qobject_cast<QLineEdit*>(s_.field(QStringLiteral("CUST_BIRTH")));

        // Never seen: enabled as the commands of adding and editing are
        // (not while browsing nor while a page is open); the picture buttons
        // follow it and the number typed.
        gate_ = new QWidget(panel);
        gate_->setObjectName(QStringLiteral("pictureGate"));
        gate_->hide();
        // The filter catches EnabledChange on the hidden gate; see eventFilter.
        gate_->installEventFilter(this);
        s_.enableWith(gate_, true);
        auto* number = qobject_cast<QLineEdit*>(s_.field(No));
        // Rows shown while browsing also change the number field. The gate check keeps those
        // changes from querying the database.
        connect(number, &QLineEdit::textChanged, this, [this] { if (gate_->isEnabled()) checkNumber(); });

        picker_ = new PicturePicker;
        picker_->setObjectName(QStringLiteral("picturePage"));
        s_.addPage(picker_);
        connect(picker_, &PicturePicker::cancelled, this, [this] { s_.closePage(); });
        connect(picker_, &PicturePicker::used, this, [this] { usePicture(); });

        buildZoomPage();

        AddEnvelopeButton(s_, Addressee::Customer);
        QPushButton* card = s_.addButton("btnCard", QStringLiteral("บัตร"));
        connect(card, &QPushButton::clicked, this, [this] { printCard(); });
        QPushButton* all = s_.addButton("btnPatientData", QStringLiteral("ข้อมูลทั้งหมด"));
        all->setToolTip(QStringLiteral("บันทึกทุกอย่างที่เก็บไว้ของคนไข้รายนี้เป็นแฟ้ม JSON และ PDF"));
        connect(all, &QPushButton::clicked, this, [this] { exportPatientData(); });
    }

    // Everything stored about the current patient, as JSON and PDF in the
    // data folder's patient_data folder.
    void exportPatientData()
    {
        // With no current row the command does nothing.
        if (s_.currentRow() < 0) return;
        // The trimmed number is used both for the file names and for the export.
        const QString no = s_.rowValue(No).toString().trimmed();
        const QString folder = shared().DataFolder;
        const QString json = PatientDataFile(folder, no, QStringLiteral(".json"));
        const QString pdf = PatientDataFile(folder, no, QStringLiteral(".pdf"));
        if (const AttemptStatus done = ExportPatientData(s_.connection(), no, folder, json, pdf, true); !done) {
            TellRefusal(done.refusal());
            return;
        }
        // Only reached when the export succeeded; a refusal was already told and returned.
        messages().information(QStringLiteral("บันทึกข้อมูลผู้ป่วยทั้งหมดของ %1 ลงแฟ้ม\n%2\n%3\nเรียบร้อยแล้ว...")
                                   .arg(no, QDir::toNativeSeparators(json), QDir::toNativeSeparators(pdf)));
    }

    void buildZoomPage()
    {
        zoomPage_ = new QWidget;
        zoomPage_->setObjectName(QStringLiteral("zoomPage"));
        auto* layout = new QVBoxLayout(zoomPage_);
        zoomBox_ = new QLabel(zoomPage_);
        zoomBox_->setObjectName(QStringLiteral("imgZoom"));
        // Gives fitted a usable box even before the page has been laid out; see expandedTo in
        // showZoom.
        zoomBox_->setMinimumSize(400, 440);
        zoomBox_->setAlignment(Qt::AlignCenter);
        layout->addWidget(zoomBox_, 1);
        auto* row = new QHBoxLayout;
        for (int n = 1; n <= CustomerPictureCount; ++n) {
            QPushButton* b = makeButton(zoomPage_, QStringLiteral("btnZoom%1").arg(n).toLatin1().constData(),
                                        QString::number(n));
            b->setMaximumWidth(40);
            // Each number button switches the zoom page to its picture without leaving the page.
            connect(b, &QPushButton::clicked, this, [this, n] { showZoom(n); });
            row->addWidget(b);
        }
        row->addStretch();
        QPushButton* back = makeButton(zoomPage_, "btnZoomBack", QStringLiteral("กลับ"));
        // Back closes the page and returns to the record.
        connect(back, &QPushButton::clicked, this, [this] { s_.closePage(); });
        row->addWidget(back);
        layout->addLayout(row);
        s_.addPage(zoomPage_);
    }

    void showPictures(const QString& customerNo)
    {
        for (int n = 1; n <= CustomerPictureCount; ++n) {
            // Each box shows the customer's picture, or temp.jpg, or nothing.
            const LoadedPicture p = LoadCustomerPicture(folder(), customerNo, n);
            boxes_[n - 1]->setPixmap(fitted(p.image, boxes_[n - 1]->size()));
            // With no number, the file-name labels go blank.
            names_[n - 1]->setText(customerNo.isEmpty() ? QString() : PictureFileName(customerNo, n));
        }
    }

    void openPicker(int n)
    {
        // Refused while browsing or while another page is open, even when called other than from
        // the disabled buttons.
        if (s_.mode() == QLatin1String("normal") || s_.openedPage()) return;
        // slot_ carries the picture number through to usePicture after the page closes.
        slot_ = n;
        // The first open starts in the data folder; after that, the folder of the last picture
        // used.
        if (lastFolder_.isEmpty()) lastFolder_ = shared().DataFolder;
        picker_->setFolder(lastFolder_);
        s_.openPage(picker_);
    }

    // Copies the chosen file over the slot's picture at once, under the
    // number typed now; Cancel of the record does not undo it.
    void usePicture()
    {
        const QString file = picker_->chosenFile();
        // The page closes before any message, so messages appear over the record and focus can go
        // back to its fields.
        s_.closePage();
        // An empty name means Use was pressed with no existing file chosen.
        if (file.isEmpty()) return;
        lastFolder_ = QFileInfo(file).absolutePath();
        // Read from the field, not the stored row, so a new or changed number gets the picture.
        const QString customerNo = s_.value(No).toString();
        if (customerNo.isEmpty()) {
            messages().information(NoCodeText());
            s_.field(No)->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (!IsPictureNumber(customerNo)) {
            messages().information(QStringLiteral("รหัสลูกค้านี้ใช้ตั้งชื่อแฟ้มรูปไม่ได้ (มีเครื่องหมาย / \\ หรือ :)"));
            return;
        }
        // Another workstation may have saved a customer under the number
        // since the picture page opened.
        const DbResult<bool> free = numberIsFree();
        if (!free) {
            TellFailure(free.failure());
            return;
        }
        if (!*free) {
            messages().information(NumberOfAnotherCustomerText());
            // Re-running the check turns the buttons off with the reason as tooltip.
            checkNumber();
            return;
        }
        if (const AttemptStatus stored = StoreCustomerPicture(folder(), customerNo, slot_, file); !stored) {
            messages().error(QStringLiteral("ไม่สามารถบันทึกรูปได้ ") + RefusalMessage(stored.refusal()));
            return;
        }
        // Reloaded from the stored file, so the box shows what is now on disk.
        QImage image(PicturePath(folder(), customerNo, slot_));
        boxes_[slot_ - 1]->setPixmap(fitted(image, boxes_[slot_ - 1]->size()));
        names_[slot_ - 1]->setText(PictureFileName(customerNo, slot_));
    }

    void openZoom(int n)
    {
        // Opens the page first, then fills it.
        s_.openPage(zoomPage_);
        showZoom(n);
    }

    void showZoom(int n)
    {
        zoomed_ = n;
        const LoadedPicture p = LoadCustomerPicture(folder(), s_.value(No).toString(), n);
        // expandedTo keeps the box at least 400x440 while the label is still smaller before
        // layout.
        zoomBox_->setPixmap(fitted(p.image, zoomBox_->size().expandedTo(zoomBox_->minimumSize())));
        // Records the shown picture number on the label as a dynamic property.
        zoomBox_->setProperty("picture", n);
    }

    void printCard()
    {
        // With no current row there is no record to print.
        if (s_.currentRow() < 0) return;
        // Reads the card layout only if it was never read successfully; a failed read stops the
        // print.
        if (!cardTypeRead_ && !readCardType()) return;
        const SharedState& st = shared();
        const std::optional<MemberCard> card = MemberCardDocument(cardType_, s_.currentRecord(), st.Business, folder());
        if (!card) return; // a card type other than "0" to "3" prints nothing
        // When the card needs the photo and it was not found, the first picture's name label shows
        // the not-found text.
        if (card->photoUsed && !card->photoFound) names_[0]->setText(PhotoNotFoundText());
        // The preview is parented to the screen.
        showPrintPreview(card->document, &s_);
    }

    // The screen that owns this object, held by reference for its whole life.
    RegistryScreen& s_;
    QPointer<QLabel> ageNote_;
    QPointer<QLineEdit> birth_;
    QWidget* gate_ = nullptr;
    // The arrays are indexed 0 to 3 for pictures 1 to 4.
    QPushButton* picks_[CustomerPictureCount] = {};
    QLabel* boxes_[CustomerPictureCount] = {};
    QLabel* names_[CustomerPictureCount] = {};
    PicturePicker* picker_ = nullptr;
    QWidget* zoomPage_ = nullptr;
    QLabel* zoomBox_ = nullptr;
    // 1-based slot the picker stores into.
    int slot_ = 1;
    int zoomed_ = 1;
    QString lastFolder_;
    QString cardType_;
    // Guards cardType_; false until a read succeeds.
    bool cardTypeRead_ = false;
};

CustomerExtras* extras(RegistryScreen& s)
{
    // Searches direct children only. The cast is right only while nothing else among the screen's
    // direct children uses this name.
    return static_cast<CustomerExtras*>(s.findChild<QObject*>(QStringLiteral("customerExtras"), Qt::FindDirectChildrenOnly));
}

// The overall discount: hidden, saved as it was read (0 for a new customer,
// nothing stays nothing).
RegistryField hiddenDiscount()
{
    // The hidden field takes "0" on Add. Read and written back as a number, an unparseable or
    // empty text gives a null value, so a null stays null.
    return {.column = QStringLiteral("CUST_DISC"), .label = QStringLiteral("ส่วนลดรวม %"),
            .kind = RegistryField::Kind::Custom, .hidden = true, .addValue = QStringLiteral("0"),
            .create = [](QWidget* parent) -> QWidget* { return new QLineEdit(parent); },
            .get = [](QWidget* w) -> QVariant {
                const QString t = static_cast<QLineEdit*>(w)->text();
                bool ok = false;
                const double d = t.toDouble(&ok);
                return ok ? QVariant(d) : QVariant();
            },
            .set = [](QWidget* w, const QVariant& v) {
                // Uses up to 15 significant digits, so 12.5 shows as "12.5" and 0.1 as "0.1", not
                // as a long binary expansion.
                static_cast<QLineEdit*>(w)->setText(v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15));
            }};
}

} // namespace

QString CustomerAgeText(const QString& birthText, const QDate& today)
{
    QString digits = birthText;
    // Spaces and slashes are removed so a blank date such as "  /  /    " counts as empty.
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    // An empty date gives no age text at all.
    if (digits.isEmpty()) return {};
    return QStringLiteral("อายุ ") + AgeYearsMonths(today, TextToDate(birthText));
}

QString ThaiIdWarningText()
{
    return QStringLiteral("เลขบัตรประชาชน 13 หลัก ไม่ตรงกับเลขตรวจสอบหลักสุดท้าย โปรดตรวจสอบอีกครั้ง");
}

QString PhotoNotFoundText() { return QStringLiteral("ไม่พบรูป ..."); }

QString NumberOfAnotherCustomerText()
{
    return QStringLiteral("รหัสลูกค้านี้เป็นของลูกค้าคนอื่นแล้ว เปลี่ยนรหัสก่อน จึงเพิ่ม / แก้ไขรูปได้");
}

QString BirthDateWrongText()
{
    return QStringLiteral("วันเกิดไม่ถูกต้อง ไม่มีวันที่นี้ (รูปแบบ พ.ศ. เช่น 31/01/2545) ยังไม่ได้บันทึก");
}

RegistryConfig CustomersRegistry()
{
    // The key is CUST_NO and the name column is CUST_NAME; the later settings override the
    // defaults it gives.
    RegistryConfig c = CodeRegistry(QStringLiteral("customer"), No, QStringLiteral("CUST_NAME"),
                                    QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า"));
    c.objectName = QStringLiteral("TRef_Cust_Sql");
    // Two patients of one name are told apart in the search list; a name
    // is found typed without its title.
    c.search[1].match = RegistrySearch::Match::NamePrefix;
    c.searchColumns << RegistryColumn{.column = QStringLiteral("CUST_CARD"), .title = QStringLiteral("เลขประจำตัวประชาชน")}
                    << RegistryColumn{.column = QStringLiteral("CUST_BIRTH"), .title = QStringLiteral("วดป.เกิด")}
                    << RegistryColumn{.column = QStringLiteral("CUST_TEL"), .title = QStringLiteral("โทร")};
    c.title = QStringLiteral(" ทะเบียนผู้ป่วย / ลูกค้า");
    c.placeTopLeft = true;
    c.recordsLooks = true;
    // Builds a plain line field; the label is UTF-8 Thai.
    auto line = [](const char* column, const char* label, int limit) {
        return RegistryField{.column = QString::fromLatin1(column), .label = QString::fromUtf8(label), .maxLength = limit};
    };
    c.fields = {
        RegistryField{.column = No, .label = QStringLiteral("รหัสลูกค้า/คนไข้"), .maxLength = 10,
                      .hint = QStringLiteral("( ไม่เกิน 10 หลัก )")},
        line("CUST_NAME", "ชื่อลูกค้า/คนไข้", 80),
        line("CUST_CARD", "เลขบัตรประชาชน", 13),
        line("CUST_SEX", "เพศ", 10),
        RegistryField{.column = QStringLiteral("CUST_BIRTH"), .label = QStringLiteral("ว.ด.ป.เกิด"), .maxLength = 10,
                      .toolTip = QStringLiteral("รูปแบบ พ.ศ. เช่น 31/01/2545"), .noteBelow = true},
        line("CUST_ADD1", "ที่อยู่", 80),
        line("CUST_ADD2", "", 80),
        line("CUST_ADD4", "จังหวัด", 80),
        line("CUST_ZIP", "รหัสไปรษณีย์", 5),
        line("CUST_TEL", "โทร.", 25),
        line("CUST_FAX", "FAX", 25),
        line("CUST_BLOOD", "หมู่โลหิต", 15),
        RegistryField{.column = QStringLiteral("CUST_WGHT"), .label = QStringLiteral("น้ำหนัก"), .maxLength = 7,
                      .addValue = QStringLiteral("0")},
        RegistryField{.column = QStringLiteral("CUST_TALL"), .label = QStringLiteral("ส่วนสูง"), .maxLength = 7,
                      .addValue = QStringLiteral("0")},
        line("CUST_HPS", "การแพ้ยา", 100),
        CreditTermField(),
        hiddenDiscount(),
        RegistryField{.column = QStringLiteral("CUST_GROUP"), .label = QStringLiteral("เกรด"), .maxLength = 1,
                      .hint = QStringLiteral("( 1 หลัก )")},
    };
    // Checks whether a number is already stored before a record is saved.
    c.duplicateSql = QStringLiteral(" Select cust_no from customer  where cust_no =:m_cust_no ");
    c.duplicateText = QStringLiteral("ข้อมูลซ้ำ...");
    c.insertSql = QStringLiteral(
        " insert into customer (cust_no, cust_name, cust_birth, cust_card, cust_sex, cust_blood, cust_wght, cust_tall,"
        " cust_hps, cust_add1, cust_add2, cust_add4, cust_zip, cust_tel, cust_fax, cust_cre, cust_disc, cust_group)"
        " values (:pcust_no, :pcust_name, :pcust_birth, :pcust_card, :pcust_sex, :pcust_blood, :pcust_wght,"
        " :pcust_tall, :pcust_hps, :pcust_add1, :pcust_add2, :pcust_add4, :pcust_zip, :pcust_tel, :pcust_fax,"
        " :pcust_cre, :pcust_disc, :pcust_group)");
    // The WHERE uses the former number (pocust_no), so an edit can change the key itself;
    // onKeyChanged then moves the pictures.
    c.updateSql = QStringLiteral(
        " update customer  set  cust_no=:pcust_no, cust_name=:pcust_name, cust_birth=:pcust_birth,"
        " cust_card=:pcust_card, cust_sex=:pcust_sex, cust_blood=:pcust_blood, cust_wght=:pcust_wght,"
        " cust_tall=:pcust_tall, cust_hps=:pcust_hps, cust_add1=:pcust_add1, cust_add2=:pcust_add2,"
        " cust_add4=:pcust_add4, cust_zip=:pcust_zip, cust_tel=:pcust_tel, cust_fax=:pcust_fax,"
        " cust_cre=:pcust_cre, cust_disc=:pcust_disc, cust_group=:pcust_group  where cust_no =:pocust_no ");
    c.deleteSql = QStringLiteral(" delete from Customer  where cust_no =:pcust_no ");
    c.atOpen = RegistryRow::Last;
    c.afterAdd = RegistryRow::Key;
    c.afterEdit = RegistryRow::Remembered;
    // The chain ends where it begins, at the number field.
    c.enterChains = {{No, QStringLiteral("CUST_NAME"), QStringLiteral("CUST_CARD"), QStringLiteral("CUST_SEX"),
                      QStringLiteral("CUST_BIRTH"), QStringLiteral("CUST_ADD1"), QStringLiteral("CUST_ADD2"),
                      QStringLiteral("CUST_ADD4"), QStringLiteral("CUST_ZIP"), QStringLiteral("CUST_TEL"),
                      QStringLiteral("CUST_FAX"), QStringLiteral("CUST_BLOOD"), QStringLiteral("CUST_WGHT"),
                      QStringLiteral("CUST_TALL"), QStringLiteral("CUST_HPS"), QStringLiteral("CUST_CRE"),
                      QStringLiteral("CUST_GROUP"), No}};

    c.setup = [](RegistryScreen& s) {
        // Created first, so the connection below can target it. It lives as a child of the screen.
        auto* x = new CustomerExtras(s);
        // Choosing a credit term with the mouse moves on to the grade.
        auto* credit = qobject_cast<QComboBox*>(s.field(QStringLiteral("CUST_CRE")));
        // activated fires only on a user choice, so setting the value from code does not move the
        // focus.
        QObject::connect(credit, &QComboBox::activated, &s,
                         [&s] { s.field(QStringLiteral("CUST_GROUP"))->setFocus(Qt::OtherFocusReason); });
        auto* birth = qobject_cast<QLineEdit*>(s.field(QStringLiteral("CUST_BIRTH")));
        // Updates the age whenever the birth date is left, which also happens while typing a new
        // record.
        QObject::connect(birth, &QLineEdit::editingFinished, x, [x] { x->updateAge(); });
    };
    // The card layout is read once, when the window first shows (with the
    // list; a window whose list could not be read reads it for the card).
    c.onFirstShow = [](RegistryScreen& s) {
        // When the list read failed, the card type stays unread, and printCard reads it on first
        // use.
        if (s.listRead()) extras(s)->readCardType();
    };
    c.onRowShown = [](RegistryScreen& s) { extras(s)->showRow(); };
    c.onAdd = [](RegistryScreen& s) {
        // A new customer starts with today's date as birth date, and showRow refreshes the age and
        // the pictures for the blank record.
        s.setValue(QStringLiteral("CUST_BIRTH"), TodayText());
        extras(s)->showRow();
    };
    c.onKeyChanged = [](RegistryScreen&, const QVariant& former, const QVariant& now) {
        // Runs after a saved change of number; pictures already under the new number are kept.
        MoveCustomerPictures(PictureFolder(shared().DataFolder), former.toString(), now.toString());
    };
    // A birth date that is no day (31/02) is refused; an empty one is allowed.
    // A national ID number of 13 digits whose check digit is wrong is told; it is saved all the same.
    c.check = [](RegistryScreen& s) {
        // Focus goes back to the date so it can be corrected before saving again.
        if (!IsEmptyOrRealDate(s.value(QStringLiteral("CUST_BIRTH")).toString())) {
            messages().information(BirthDateWrongText());
            s.field(QStringLiteral("CUST_BIRTH"))->setFocus(Qt::OtherFocusReason);
            return false;
        }
        const QString id = s.value(QStringLiteral("CUST_CARD")).toString();
        // Only a 13-digit value is checked; other lengths are saved without comment.
        if (IsThirteenDigits(id) && !IsValidThaiId(id)) messages().information(ThaiIdWarningText());
        return true;
    };
    return c;
}

// --- the picture page -----------------------------------------------------

PicturePicker::PicturePicker(QWidget* parent) : QWidget(parent)
{
    folders_ = new QFileSystemModel(this);
    // The tree lists folders and drives only; the empty root path makes the whole file system
    // browsable.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders_->setRootPath(QString());
    files_ = new QFileSystemModel(this);
    files_->setFilter(QDir::Files);
    files_->setNameFilters({QStringLiteral("*.jpg")});
    // Files that do not match *.jpg are hidden rather than shown greyed.
    files_->setNameFilterDisables(false);

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("pictureFolders"));
    tree_->setModel(folders_);
    // Only the name column stays visible; size, type and date columns are hidden.
    for (int c = 1; c < folders_->columnCount(); ++c) tree_->hideColumn(c);
    tree_->setHeaderHidden(true);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("pictureFiles"));
    list_->setModel(files_);
    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("imgPreview"));
    preview_->setMinimumSize(260, 280);
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setFrameShape(QFrame::Box);

    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(list_);
    split->addWidget(preview_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    QPushButton* cancel = makeButton(this, "btnPictureCancel", QStringLiteral("กลับ/ยกเลิก"));
    QPushButton* use = makeButton(this, "btnPictureUse", QStringLiteral("กลับ/ใช้รูปนี้"));
    row->addWidget(cancel);
    row->addWidget(use);
    layout->addLayout(row);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { setFolder(folders_->filePath(i)); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& i) { choose(files_->filePath(i)); });
    connect(cancel, &QPushButton::clicked, this, &PicturePicker::cancelled);
    connect(use, &QPushButton::clicked, this, &PicturePicker::used);
}

void PicturePicker::setFolder(const QString& folder)
{
    // setRootPath returns the folder's index, which becomes the root of the list.
    list_->setRootIndex(files_->setRootPath(folder));
    const QModelIndex dir = folders_->index(folder);
    // Sets the tree only when it differs, so setting it here does not call back into setFolder
    // again through currentChanged.
    if (dir.isValid() && tree_->currentIndex() != dir) {
        tree_->setCurrentIndex(dir);
        tree_->scrollTo(dir);
    }
    // A new folder drops any earlier choice and clears the preview.
    choose(QString());
}

void PicturePicker::selectFile(const QString& file)
{
    const QFileInfo info(file);
    // Switches folders only when the file is elsewhere, since that clears the choice.
    if (files_->rootPath() != info.absolutePath()) setFolder(info.absolutePath());
    const QModelIndex i = files_->index(info.absoluteFilePath());
    if (i.isValid()) list_->setCurrentIndex(i);
    // Chosen even when the list has not loaded the file yet; choose checks that it exists.
    choose(info.absoluteFilePath());
}

void PicturePicker::choose(const QString& file)
{
    // Only an existing regular file counts as chosen; otherwise chosen_ is empty and the image
    // below is null.
    chosen_ = QFileInfo(file).isFile() ? file : QString();
    const QImage image(chosen_);
    // A null image clears the preview, so a folder or a missing file shows nothing.
    preview_->setPixmap(image.isNull() ? QPixmap() : fitted(image, preview_->size()));
}
