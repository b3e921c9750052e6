/*
 * Gathers every stored row of one patient from the database, with the picture files, and writes
 * them out as an indented JSON file and, when asked, as a PDF listing. ReadPatientData runs each
 * query of sources() with the customer number bound to :pno. It stops on the first failed read or
 * a missing customer row, and adds a derived appointments table after the visits. PatientDataJson
 * and PatientDataDocument each turn the same PatientData into their own output. ExportPatientData
 * runs read, folder, PDF and JSON in that order, then records an audit event;
 * RegisterPatientDataExport hooks it into the command-line export.
 */
#include "registries/patientdata.h"

#include "app/sharedstate.h"
#include "data/audit.h"
#include "data/dbresult.h"
#include "data/outputfile.h"
#include "data/textexport.h"
#include "data/thaidate.h"
#include "platform/print/exportcommand.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/print/renderer.h"
#include "platform/ui/failures.h"
#include "registries/columnlabels.h"
#include "registries/customerpictures.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// The patient's visits, by which their lines, results and bills are found.
const QString Visits = QStringLiteral("select SERV_NO from service where CUST_NO = :pno");

// A table name paired with the query that reads the patient's rows from it; the name also becomes
// that table's key in the JSON and its name in the PDF section title.
struct Source {
    const char* table;
    QString sql;
};

// Every table that holds rows of a patient, in the order of the file.
QList<Source> sources()
{
    // For tables that carry CUST_NO directly; e.g. byCustomer("service", "SERV_NO") gives select *
    // from service where CUST_NO = :pno order by SERV_NO.
    auto byCustomer = [](const char* table, const char* order) {
        return Source{table, QStringLiteral("select * from %1 where CUST_NO = :pno order by %2")
                                 .arg(QLatin1String(table), QLatin1String(order))};
    };
    // Line tables reach the patient through their header table by the key both share. E.g.
    // linesOf("invoice1", "invoice", "INV_NO") selects the invoice1 rows whose INV_NO is among the
    // patient's invoices, ordered by INV_NO then AUTO.
    auto linesOf = [](const char* table, const char* header, const char* key) {
        return Source{table, QStringLiteral("select * from %1 where %3 in (select %3 from %2 where CUST_NO = :pno)"
                                            " order by %3, AUTO")
                                 .arg(QLatin1String(table), QLatin1String(header), QLatin1String(key))};
    };
    // Customer is first, so an unknown number is refused before any other table is queried; the
    // rest follow in the order the outputs list them.
    return {
        byCustomer("customer", "CUST_NO"),
        byCustomer("service", "SERV_NO"),
        linesOf("service1", "service", "SERV_NO"),
        {"lap", QStringLiteral("select * from lap where SERV_NO in (%1) order by SERV_NO").arg(Visits)},
        byCustomer("quo_serv", "SERV_NO"),
        linesOf("quo_serv1", "quo_serv", "SERV_NO"),
        byCustomer("invoice", "INV_NO"),
        linesOf("invoice1", "invoice", "INV_NO"),
        byCustomer("quotation", "INV_NO"),
        linesOf("quotation1", "quotation", "INV_NO"),
        byCustomer("tmpord", "INV_NO"),
        linesOf("tmpord1", "tmpord", "INV_NO"),
        // The payments of the patient's visit bills; a supplier's bills share
        // the table and may share the party code.
        {"bill_pay", QStringLiteral("select * from bill_pay where CUST_NO = :pno"
                                    " and P_BILL in (select PBILL from service where CUST_NO = :pno) order by AUTO")},
        {"audit_trail", QStringLiteral("select * from audit_trail where CUSTOMER = :pno order by ID")},
    };
}

QStringList columnsOf(const QSqlRecord& header)
{
    QStringList columns;
    // Names are upper-cased so the lookups by CUST_NAME, APP_DATE and the other appointment
    // columns match whatever case the driver reports.
    for (int i = 0; i < header.count(); ++i) columns << header.fieldName(i).toUpper();
    return columns;
}

// A value of the file: numbers as numbers, texts as texts, null as null.
QJsonValue jsonOf(const QVariant& v)
{
    // Null and invalid both become JSON null. Bytes are written as base64 text because JSON has no
    // byte type; everything else goes through QJsonValue::fromVariant.
    if (v.isNull() || !v.isValid()) return QJsonValue::Null;
    if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray().toBase64());
    return QJsonValue::fromVariant(v);
}

QString shownValue(const QVariant& v)
{
    // Null gives an empty text, which the PDF row then leaves out. Bytes are shown only as a note
    // with their byte count, never as content.
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QByteArray) return S("(ข้อมูลไบนารี %1 ไบต์)").arg(v.toByteArray().size());
    return ExportValueText(v).trimmed();
}

QString fileNamePart(const QString& customerNo)
{
    // Slashes, backslashes, colons and control characters become underscores; e.g. " A/1 " gives
    // A_1, and a blank number gives _.
    QString name = customerNo.trimmed();
    for (QChar& ch : name)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 0x20)
            ch = QLatin1Char('_');
    return name.isEmpty() ? QStringLiteral("_") : name;
}

} // namespace

const PatientTable* PatientData::table(const QString& name) const
{
    // Linear search by name; null when no table of that name was read.
    for (const PatientTable& t : tables)
        if (t.name == name) return &t;
    return nullptr;
}

QString PatientNotFoundText(const QString& customerNo)
{
    return S("ไม่พบรหัสลูกค้า/คนไข้ %1 ในทะเบียน ตรวจดูรหัสแล้วลองอีกครั้ง ไม่ได้สร้างแฟ้มใด").arg(customerNo);
}

Attempt<PatientData> ReadPatientData(const Connection& c, const QString& customerNo, const QString& dataFolder)
{
    PatientData data;
    data.customerNo = customerNo.trimmed();
    const QDateTime now = QDateTime::currentDateTime();
    // Taken once, before any query, so the JSON header and the PDF heading show the same time.
    data.exportedAt = DateToText(now.date()) + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
    // A blank number is refused with the not-found text before any query runs.
    if (data.customerNo.isEmpty()) return Refused(PatientNotFoundText(customerNo));
    // Every query binds this one :pno; the bill_pay query uses it twice under the same name.
    const QVariantMap key{{QStringLiteral("pno"), data.customerNo}};
    for (const Source& s : sources()) {
        const auto read = FetchValueTable(c, s.sql, key);
        // The first failed read ends the whole read; no partial data is returned.
        if (!read) return Refused(read.failure());
        PatientTable t{QString::fromLatin1(s.table), TableLabel(QString::fromLatin1(s.table)), columnsOf(read->header),
                       read->rows};
        if (t.name == QLatin1String("customer")) {
            // No customer row means an unknown number. Because customer is the first source, no
            // other table has been read yet.
            if (t.rows.isEmpty()) return Refused(PatientNotFoundText(data.customerNo));
            // If CUST_NAME is absent, indexOf gives -1 and value(-1) yields an empty variant, so
            // the name is just empty.
            data.customerName = t.rows.first().value(t.columns.indexOf(QStringLiteral("CUST_NAME"))).toString().trimmed();
        }
        data.tables.append(t);
        if (t.name == QLatin1String("service")) {
            // The appointments are kept in the visits; listed again on their own.
            PatientTable a{QStringLiteral("appointments"), S("นัดตรวจ"),
                           {QStringLiteral("SERV_NO"), QStringLiteral("SERV_DATE"), QStringLiteral("APP_DATE"),
                            QStringLiteral("APP_TIME"), QStringLiteral("APP_FOR")},
                           {}};
            // at holds each appointment column's index in the service row; a missing column gives
            // -1, and its values read as empty.
            QList<int> at;
            for (const QString& col : a.columns) at << t.columns.indexOf(col);
            for (const QVariantList& r : t.rows) {
                // at[2] is the APP_DATE index.
                const QString date = r.value(at[2]).toString();
                // A visit counts as an appointment only when its APP_DATE has something besides
                // slashes and spaces; e.g. " / / " is skipped.
                if (QString(date).remove(QLatin1Char('/')).trimmed().isEmpty()) continue;
                QVariantList row;
                for (int i : at) row << r.value(i);
                a.rows.append(row);
            }
            // Appended right after service, so the appointments follow the visits in both the JSON
            // and the PDF.
            data.tables.append(a);
        }
    }
    // Pictures are read only for numbers IsPictureNumber accepts. Each slot from 1 to
    // CustomerPictureCount is tried, and a missing or unreadable file is skipped without failing
    // the read.
    if (IsPictureNumber(data.customerNo)) {
        const QString folder = PictureFolder(dataFolder);
        for (int n = 1; n <= CustomerPictureCount; ++n) {
            QFile f(PicturePath(folder, data.customerNo, n));
            if (!f.exists() || !f.open(QIODevice::ReadOnly)) continue;
            data.pictures.append({n, PictureFileName(data.customerNo, n), f.readAll()});
        }
    }
    return data;
}

QByteArray PatientDataJson(const PatientData& data)
{
    QJsonObject root;
    QJsonArray notes{S("แต่ละตารางเป็นรายการแถว แต่ละแถวเป็นชื่อคอลัมน์ -> ค่า ตามที่เก็บในฐานข้อมูล"),
                     S("appointments: การนัดตรวจ เก็บอยู่ในแถวของ service (APP_DATE, APP_TIME, APP_FOR) แสดงซ้ำแยกไว้"),
                     S("ใบรับรองแพทย์ไม่ได้เก็บข้อมูลแยก พิมพ์จากแถวการตรวจ (service)"),
                     S("pictures: รูปของลูกค้า/คนไข้ เป็นแฟ้ม JPEG เข้ารหัส base64 อยู่ในแฟ้มนี้")};
    root.insert(QStringLiteral("_export"), QJsonObject{{QStringLiteral("customer"), data.customerNo},
                                                      {QStringLiteral("name"), data.customerName},
                                                      {QStringLiteral("exported_at"), data.exportedAt},
                                                      {QStringLiteral("notes"), notes}});
    for (const PatientTable& t : data.tables) {
        QJsonArray rows;
        for (const QVariantList& r : t.rows) {
            QJsonObject o;
            // r.value(i) gives an invalid variant for a row shorter than its columns, which jsonOf
            // writes as null.
            for (int i = 0; i < t.columns.size(); ++i) o.insert(t.columns.at(i), jsonOf(r.value(i)));
            rows.append(o);
        }
        // Each table is one key holding an array of row objects, so appointments sits beside
        // service.
        root.insert(t.name, rows);
    }
    QJsonArray pictures;
    for (const PatientPicture& p : data.pictures)
        pictures.append(QJsonObject{{QStringLiteral("number"), p.number},
                                    {QStringLiteral("file"), p.file},
                                    {QStringLiteral("base64"), QString::fromLatin1(p.bytes.toBase64())}});
    root.insert(QStringLiteral("pictures"), pictures);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

PageDocument PatientDataDocument(const PatientData& data)
{
    ReportDefinition def;
    def.caption = S("ข้อมูลผู้ป่วยทั้งหมด %1").arg(data.customerNo);
    def.paper = ReportPaper::a4();
    def.margins = {12, 10, 12, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    // Printable width: 210 less the two side margins of 12, giving 186.
    const double width = 210 - 24;
    ReportBand& h = def.pageHeader;
    h.height = 16;
    h.label(0, 0, S("ข้อมูลผู้ป่วยทั้งหมด"), width).centre().bold().size(18).named(QStringLiteral("title"));
    h.label(width - 20, 0, S("หน้า")).named(QStringLiteral("pageLabel"));
    h.special(width - 12, 0, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));
    h.label(0, 8, S("รหัส %1  %2   พิมพ์เมื่อ %3").arg(data.customerNo, data.customerName, data.exportedAt), width)
        .centre()
        .named(QStringLiteral("patient"));
    h.hline(0, 15, width);

    // The pictures under the heading of the first page.
    if (!data.pictures.isEmpty()) {
        ReportBand& t = def.title;
        t.height = 48;
        t.label(0, 1, S("รูปของลูกค้า/คนไข้")).bold();
        // Pictures sit side by side, 45 apart and 40 wide; e.g. the third starts at x 90. An image
        // that cannot be decoded still gets its file name label.
        double x = 0;
        for (const PatientPicture& p : data.pictures) {
            QImage image;
            image.loadFromData(p.bytes);
            if (!image.isNull()) t.picture(x, 8, 40, 32, image).named(QStringLiteral("picture%1").arg(p.number));
            t.label(x, 41, p.file, 40).centre().size(11);
            x += 45;
        }
    }

    // One group per table: SECTION takes a new number for each table, which starts a new header
    // showing that table's title.
    ReportGroup& g = def.addGroup(QStringLiteral("SECTION"));
    g.header.height = 10;
    g.header.field(0, 2, width, QStringLiteral("SECTION_TITLE")).bold().size(16).named(QStringLiteral("section"));
    g.header.hline(0, 9, width);
    ReportBand& d = def.detail;
    d.height = 7;
    d.field(0, 0.5, width, QStringLiteral("TEXT")).font(QStringLiteral("CordiaUPC"), 13).stretching()
        .named(QStringLiteral("text"));

    ReportRows rows;
    int section = 0;
    for (const PatientTable& t : data.tables) {
        ++section;
        const QString title = S("%1 (%2): %3 รายการ").arg(t.label, t.name).arg(t.rows.size());
        auto addRow = [&](const QString& text) {
            ReportRow row;
            row.setValue(QStringLiteral("SECTION"), section);
            row.setValue(QStringLiteral("SECTION_TITLE"), title);
            row.setValue(QStringLiteral("TEXT"), text);
            rows.append(row);
        };
        // An empty table still gets one row, so its section header prints with a no-data line.
        if (t.rows.isEmpty()) addRow(S("ไม่มีข้อมูล"));
        int n = 0;
        for (const QVariantList& r : t.rows) {
            QStringList parts;
            // Empty and null values are left out of the line. Each kept value is prefixed with its
            // ColumnLabel, and rows are numbered from 1 within their table.
            for (int i = 0; i < t.columns.size(); ++i) {
                const QString value = shownValue(r.value(i));
                if (value.isEmpty()) continue;
                parts << ColumnLabel(t.name, t.columns.at(i)) + QStringLiteral(": ") + value;
            }
            addRow(QStringLiteral("%1. ").arg(++n) + parts.join(QStringLiteral("   ")));
        }
    }
    return layoutReport(def, rows);
}

AttemptStatus ExportPatientData(const Connection& c, const QString& customerNo, const QString& dataFolder,
                                const QString& jsonFile, const QString& pdfFile, bool makeFolder)
{
    const Attempt<PatientData> data = ReadPatientData(c, customerNo, dataFolder);
    if (!data) return data.refusal();
    // Only the JSON file's folder is made here, and only when makeFolder is set.
    if (makeFolder)
        if (const AttemptStatus made = MakeOutputFolder(QFileInfo(jsonFile).absolutePath()); !made) return made.refusal();
    // The PDF is written before the JSON, so a failing PDF stops the export before this call
    // writes any JSON file.
    if (!pdfFile.isEmpty())
        if (const AttemptStatus written = writePdf(PatientDataDocument(*data), pdfFile); !written) return written.refusal();
    if (const AttemptStatus written = WriteOutputFile(jsonFile, PatientDataJson(*data)); !written) return written.refusal();
    QVariantMap detail{{QStringLiteral("document"), QStringLiteral("patient-data")}, {QStringLiteral("file"), jsonFile}};
    if (!pdfFile.isEmpty()) detail.insert(QStringLiteral("pdf"), pdfFile);
    // The customer number fills both identifying slots of the event. The detail names the JSON
    // file and, when one was made, the PDF.
    const DbStatus recorded =
        RecordEvent(c, {QString::fromLatin1(AuditKinds::Export), QStringLiteral("customer"), data->customerNo, data->customerNo, detail});
    // A failed audit write is only logged; the files are already written, so the export still
    // reports done.
    if (!recorded)
        qCWarning(lcDatabase) << "the export of a patient's data was not recorded in the trail:" << recorded.failure().text;
    return Done{};
}

QString PatientDataFile(const QString& dataFolder, const QString& customerNo, const QString& suffix)
{
    // No separator is added after dataFolder; e.g. "D/" and 12/3 with .json give
    // D/patient_data/12_3.json.
    return dataFolder + QStringLiteral("patient_data/") + fileNamePart(customerNo) + suffix;
}

void RegisterPatientDataExport()
{
    registerExportableFile(
        QStringLiteral("patient"), QStringLiteral("--customer NO [--pdf FILE]"),
        S("ข้อมูลผู้ป่วยทั้งหมดของคนไข้หนึ่งคน: แฟ้ม JSON (--file, default patient_data/NO.json in the data folder)"
          " and, with --pdf, the same as a PDF"),
        [](const PrintOptions& o, const QString& file) -> Attempt<QString> {
            const QString no = o.value(QStringLiteral("customer")).trimmed();
            const QString folder = shared().DataFolder;
            // Without --file the JSON goes to the default path, and since makeFolder is
            // file.isEmpty(), only that default path gets its folder made.
            const QString json = file.isEmpty() ? PatientDataFile(folder, no, QStringLiteral(".json")) : file;
            Connection c;
            if (const AttemptStatus done = ExportPatientData(c, no, folder, json, o.value(QStringLiteral("pdf")), file.isEmpty());
                !done)
                return done.refusal();
            // On success the path actually written is returned, which is the default one when
            // --file was not given.
            return json;
        });
}
