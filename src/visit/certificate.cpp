/*
 * Builds a visit's medical certificate as a laid-out page and shows it from a small three-button
 * window. CertificateDocument reads the service row, the clinic's business details and the
 * doctor's licence number. It places every line of the certificate in the report's title band and
 * the signature in its page footer, so the page needs no data rows. CertificateScreen::print turns
 * a refusal into a message, and it notes the printing in the audit only after a document was
 * built.
 */
#include "visit/certificate.h"

#include "data/audit.h"
#include "data/clinicsettings.h"
#include "data/texts.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Blank or whitespace-only text prints as a single dash, so the certificate never shows an empty
// gap. Other text is kept untrimmed: " flu" stays " flu".
QString orDash(const QString& text) { return text.trimmed().isEmpty() ? QStringLiteral("-") : text; }

} // namespace

Attempt<PageDocument> CertificateDocument(const Connection& c, const QString& visitNumber, int form)
{
    const DbResult<std::optional<QVariantMap>> visitRow =
        FetchRow(c, QStringLiteral(" Select * from service  where serv_no =:mserv_no "), {{"mserv_no", visitNumber}});
    // A failed read refuses with the failure itself, which the screen tells as a failure. The next
    // two refusals carry only words and are shown as information.
    if (!visitRow) return Refused(visitRow.failure());
    if (!*visitRow) return Refused(QStringLiteral("ไม่พบใบตรวจ-รักษาเลขที่ %1").arg(visitNumber));
    if (form != 1 && form != 2) return Refused(QStringLiteral("--form must be 1 or 2"));
    const QVariantMap& visit = **visitRow;
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    if (!settings) return Refused(settings.failure());
    const BusinessDetails& office = settings->business;
    // Reads a column of the visit as text. A column the row lacks gives an empty string.
    auto v = [&visit](const char* col) { return visit.value(QString::fromLatin1(col)).toString(); };
    const QString doctor = v("MAKER_NAME");
    // No doctor of that name prints an empty licence number.
    const DbResult<std::optional<QVariant>> licenceValue =
        FetchValue(c, QStringLiteral("select mak_id from maker where mak_name =:q_t_name order by rowid"),
                   {{"q_t_name", doctor}});
    if (!licenceValue) return Refused(licenceValue.failure());
    // The query orders the doctors of that name by rowid, so when names are shared the earliest
    // stored doctor's licence is used. value_or turns no row into an empty value.
    const QString licence = licenceValue->value_or(QVariant()).toString();
    const QString patient = v("CUST_NAME");
    const QString date = v("SERV_DATE");

    ReportDefinition def;
    def.caption = QStringLiteral(" ใบรับรองแพทย์");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 16};
    // The printable width is the page width less both side margins: 215.9 − 2 × 9.9 = 196.1. Lines
    // are placed and sized against it.
    const double width = 215.9 - 2 * 9.9;

    ReportBand& t = def.title;
    // The whole certificate body sits in the title band, 190 high, because the document is laid
    // out with no detail rows.
    t.height = 190;
    t.label(8.5, 1.1, office.name, 178).centre().bold().size(22).named(QStringLiteral("office"));
    t.label(41.0, 9.0, JoinNonBlank({office.add1, office.add2}), 112).centre();
    t.label(41.0, 15.1, JoinNonBlank({office.province, office.zip, office.tel}), 112).centre();
    // The rule starts 4.8 in and is 9.6 shorter than the width (186.5 long), so it leaves 4.8 at
    // each side.
    t.hline(4.8, 24.6, width - 9.6);
    t.label(0, 34.4, QStringLiteral("ใบรับรองแพทย์"), width).centre().bold().size(20);
    const QString opinion = orDash(v("REM"));
    const double indent = 20;
    // Form 1 states the illness from SICKNESS, with the symptoms from REM2 in a wrapping box. Form
    // 2 certifies fitness with fixed wording and a list of conditions. Both print REM as the
    // opinion.
    if (form == 1) {
        t.label(indent, 50.8, QStringLiteral("ข้าพเจ้า  %1  ใบอนุญาตประกอบวิชาชีพเวชกรรม").arg(doctor), width - indent);
        t.label(indent, 59.8, QStringLiteral("เลขที่  %1  ได้ตรวจร่างกาย  %2").arg(licence, patient), width - indent);
        t.label(indent, 68.8, QStringLiteral("เมื่อวันที่  %1  ปรากฏว่าเป็นโรค  %2").arg(date, v("SICKNESS")), width - indent);
        t.label(40.5, 76.5, orDash(v("REM2")), width - 40.5).height(26).wrap().named(QStringLiteral("symptoms"));
        t.label(indent, 105.0, QStringLiteral("มีความเห็นว่า"));
        t.label(40.5, 105.0, opinion, width - 40.5).height(26).wrap().named(QStringLiteral("opinion"));
        t.label(indent, 139.2, QStringLiteral("ใบรับรองแพทย์ฉบับนี้ ออกให้ ณ วันที่ ") + date, width - indent);
    } else {
        t.label(indent, 52.4, QStringLiteral("ข้าพเจ้า  %1  ใบอนุญาตประกอบวิชาชีพเวชกรรม เลขที่  %2").arg(doctor, licence), width - indent);
        t.label(indent, 60.9, QStringLiteral("ได้ตรวจร่างกาย  %1  เมื่อวันที่  %2").arg(patient, date), width - indent);
        t.label(indent, 69.3, QStringLiteral("ขอรับรองว่า ") + patient + QStringLiteral("ไม่เป็นผู้มีกายทุพพลภาพจนไม่สามารถปฏิบัติหน้าที่ได้"),
                width - indent);
        t.label(indent, 77.8, QStringLiteral("ไม่ปรากฏอาการของโรคจิต หรือจิตฟั่นเฟือน หรือปัญญาอ่อน  ไม่ปรากฏอาการของการติดยาเสพติดให้โทษ และอาการของโรคพิษสุรา"),
                width - indent).size(14);
        t.label(indent, 86.0, QStringLiteral("เรื้อรัง และไม่ปรากฏอาการและอาการแสดงของโรคต่อไปนี้"), width - indent);
        const QStringList diseases = {
            QStringLiteral("(1) โรคเรื้อนในระยะติดต่อหรือในระยะที่ปรากฏอาการเป็นที่รังเกียจแก่สังคม"),
            QStringLiteral("(2) โรควัณโรคในระยะอันตราย"),
            QStringLiteral("(3) โรคเท้าช้างในระยะที่ปรากฏอาการเป็นที่รังเกียจแก่สังคม"),
            QStringLiteral("(4) ............................................................................................................................"),
            QStringLiteral("      ............................................................................................................................")};
        // Five lines, 8 apart, run from 96.3 down to 128.3. They are indented 10 further than the
        // text above them.
        for (int i = 0; i < diseases.size(); ++i) t.label(indent + 10, 96.3 + 8 * i, diseases.at(i), width - indent - 10);
        t.label(indent, 138.1, QStringLiteral("สรุปความเห็นของแพทย์"));
        t.label(indent + 10, 144.7, opinion, width - indent - 10).height(18).wrap().named(QStringLiteral("opinion"));
        t.label(indent, 165.9, QStringLiteral("ใบรับรองแพทย์ฉบับนี้ ออกให้ ณ วันที่ ") + date, width - indent);
    }

    // The footer holds the doctor's name in brackets, the signer's title, a rule 52 down, and the
    // visit date right-aligned in the last 40 of the width.
    ReportBand& f = def.pageFooter;
    f.height = 60;
    f.label(105.8, 5.0, QStringLiteral("ขอรับรองว่าข้อความดังกล่าวเป็นความจริง"));
    f.label(91.0, 28.6, QStringLiteral("( ") + doctor + QStringLiteral(" )"), 90).centre();
    f.label(126.5, 36.8, QStringLiteral("แพทย์ผู้ตรวจ"));
    f.hline(0, 52, width);
    f.label(width - 40, 53, date, 40).right();
    return layoutReport(def);
}

CertificateScreen::CertificateScreen(const QString& visitNumber, QWidget* parent) : QWidget(parent), visit_(visitNumber)
{
    setObjectName(QStringLiteral("TCertificate"));
    setWindowTitle(QStringLiteral(" ใบรับรองแพทย์"));
    auto* layout = new QVBoxLayout(this);
    QPushButton* one = makeButton(this, "btnCertificate1", QStringLiteral("พิมพ์ใบรับรองแพทย์ (1)"));
    QPushButton* two = makeButton(this, "btnCertificate2", QStringLiteral("พิมพ์ใบรับรองแพทย์ ( 2 )"));
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    for (QPushButton* b : {one, two, close}) {
        b->setMinimumSize(260, 44);
        layout->addWidget(b);
    }
    // Each click builds its form anew from the database, so every print shows the visit as it is
    // stored at that moment.
    connect(one, &QPushButton::clicked, this, [this] { print(1); });
    connect(two, &QPushButton::clicked, this, [this] { print(2); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

void CertificateScreen::print(int form)
{
    const Attempt<PageDocument> doc = CertificateDocument(db_, visit_, form);
    // A refusal that carries a failure is a read error and is told as one. A refusal with only
    // text (visit not found, unknown form) is shown as information.
    if (!doc) {
        if (doc.refusal().failure) TellRefusal(doc.refusal());
        else messages().information(doc.refusal().text);
        return;
    }
    // The audit note is written only after the document was built, so a refused print leaves no
    // record of printing.
    NotePrinted(QStringLiteral("service"), visit_, QStringLiteral("certificate"));
    showPrintPreview(*doc, this);
}
