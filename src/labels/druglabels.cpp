/*
 * Builds drug label sheets on a 160 × 220 custom page, two columns by six rows. Each label has
 * five boxes: the business name, the customer name, the product name, the dose text chosen by age,
 * and HOW_TO_4. A sixth line holds the dispensing date and quantity. DrugLabelRequestForVisit
 * gathers a request from a visit: the offsets from sevrsys, the item for each position, the
 * quantities summed over the visit's lines, and the patient's name and age. ReadDrugLabelDocument
 * reads each ticked item's product row and lays out the sheet. Positions run from 1 to 12 and map
 * to array index position − 1.
 */
#include "labels/druglabels.h"

#include "data/stock.h"
#include "data/thaidate.h"
#include "labels/labelsheet.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "visit/visitrules.h"

#include <QHash>

#include <cmath>

namespace {

// The tops of the five boxes of each row, mm below the top margin, for the
// left and the right column (the sheet's own small differences kept).
constexpr double LeftTops[6][5] = {{2.1, 8.7, 14.0, 19.3, 24.6},      {38.6, 45.2, 50.5, 56.1, 61.4},
                                   {76.7, 83.3, 88.9, 94.2, 99.5},    {113.2, 119.9, 125.1, 130.4, 135.7},
                                   {150.5, 156.9, 162.2, 167.7, 173.3}, {186.5, 192.9, 198.2, 202.9, 208.2}};
// place.row, 0 to 5, picks the row of the table; LeftX and RightX are where each column's boxes
// start.
constexpr double RightTops[6][5] = {{2.1, 8.7, 14.0, 19.3, 24.6},      {38.6, 45.2, 50.5, 56.1, 61.4},
                                    {76.7, 83.3, 88.6, 93.9, 99.2},    {113.5, 119.9, 125.1, 130.4, 135.7},
                                    {150.5, 156.9, 162.2, 167.5, 173.0}, {186.3, 192.9, 197.9, 203.2, 208.5}};
constexpr double BoxWidth = 60.9;
constexpr double LeftX = 4.0;
constexpr double RightX = 86.0;
// The dispensing date and quantity print on a sixth line, in the label's
// free space 0.1 mm under the time of use: one line of the labels' font
// tall, so that the bottom row's stays inside the sheet's margin.
constexpr double DispensedGap = 0.1;
// For example, the bottom-left label's last box starts at 208.2 and is 5.3 tall, so this line runs
// from 213.6 to 218.5.
constexpr double DispensedHeight = 4.9;

} // namespace

QString LabelAgeForBirthDate(const QString& birthDate)
{
    // A birth date that does not read as a valid date gives an empty age, and DoseColumnForAge
    // then picks no dose column.
    const QDate born = ReadDateQuietly(birthDate);
    return born.isValid() ? AgeYears(QDate::currentDate(), born) : QString();
}

QString DoseColumnForAge(const QString& ageText)
{
    bool ok = false;
    // Whole years decide: "6.9" gives HOW_TO_1, "7" and "12.5" give HOW_TO_2, "13" gives HOW_TO_3.
    // Text that is not a number, or a negative one, gives an empty column.
    const double age = ageText.trimmed().toDouble(&ok);
    if (!ok || age < 0) return QString();
    const int years = int(std::floor(age));
    if (years < 7) return QStringLiteral("HOW_TO_1");
    if (years <= 12) return QStringLiteral("HOW_TO_2");
    return QStringLiteral("HOW_TO_3");
}

QString DispensedQuantityText(double quantity, const QString& unit)
{
    // The outer trim drops the joining space when the unit is blank, leaving just the number.
    return (StockText(quantity) + QLatin1Char(' ') + unit.trimmed()).trimmed();
}

QString DispensedLineText(const QString& date, const QString& quantity)
{
    QStringList parts;
    // A date made only of slashes and blanks, such as "  /  /    ", counts as no date. The two
    // parts are joined by two spaces, and with neither part the line is empty.
    if (!QString(date).remove(QLatin1Char('/')).trimmed().isEmpty()) parts << QStringLiteral("วันที่จ่าย ") + date.trimmed();
    if (!quantity.trimmed().isEmpty()) parts << QStringLiteral("จำนวน ") + quantity.trimmed();
    return parts.join(QStringLiteral("  "));
}

LabelSheet DrugLabelSheet()
{
    LabelSheet sheet;
    sheet.paper = ReportPaper::custom(160, 220);
    sheet.margins = {0, 0, 1, 1};
    sheet.offsetsAreMargins = true;
    sheet.columns = 2;
    sheet.rows = 6;
    sheet.font = {QStringLiteral("EucrosiaUPC"), 12};
    return sheet;
}

DbResult<PageDocument> ReadDrugLabelDocument(const Connection& c, const DrugLabelRequest& request,
                                             const QString& businessName)
{
    LabelSheet sheet = DrugLabelSheet();
    sheet.caption = QStringLiteral("ฉลากยา ") + request.customerName;

    // The payload of each ticked position: its item's texts, read first so
    // that a read that fails stops the sheet before anything is laid out.
    const QString doseColumn = DoseColumnForAge(request.age);
    const QString sql = QStringLiteral(" select pro_no, pro_name , how_to_1 , ") + QStringLiteral(" how_to_2 , how_to_3 ,how_to_4 , rem from product ") +
                        QStringLiteral(" where pro_no =:ppro_no ");
    LabelRequest<QVariantMap> labels;
    labels.top = request.top;
    labels.left = request.left;
    // All twelve positions are added, unticked ones with an empty map, so payload k always belongs
    // to position k + 1.
    for (int k = 0; k < 12; ++k) {
        labels.printed << request.printed[size_t(k)];
        QVariantMap item;
        if (request.printed[size_t(k)]) {
            // A code with no product row gives an empty map: its label prints with blank product
            // texts, while a failed read stops everything.
            const DbResult<std::optional<QVariantMap>> read = FetchRow(c, sql, {{"ppro_no", request.items[size_t(k)]}});
            if (!read) return read.failure();
            item = read->value_or(QVariantMap());
        }
        labels.payloads << item;
    }
    return LayOutLabels<QVariantMap>(sheet, labels, [&](ReportBand& band, const LabelPlace& place, const QVariantMap& item) {
        const bool right = place.column == 1;
        const double x = right ? RightX : LeftX;
        const double* tops = right ? RightTops[place.row] : LeftTops[place.row];
        const QString texts[5] = {businessName, request.customerName, item.value(QStringLiteral("PRO_NAME")).toString(),
                                  doseColumn.isEmpty() ? QString() : item.value(doseColumn).toString(),
                                  item.value(QStringLiteral("HOW_TO_4")).toString()};
        for (int box = 0; box < 5; ++box) {
            // Box 0 is 5.6 tall, bold and centred; the others are 5.3. All wrap within BoxWidth.
            ReportElement& e = band.label(x, tops[box], texts[box], BoxWidth).height(box == 0 ? 5.6 : 5.3).wrap();
            // For example, position 7 names its boxes "label7.1" to "label7.5", and its sixth line
            // is "label7.6".
            e.named(QStringLiteral("label%1.%2").arg(place.position).arg(box + 1));
            if (box == 0) e.bold().centre();
        }
        // place.position counts from 1, while quantities is indexed from 0.
        const int k = place.position - 1;
        // The last box's top, plus its 5.3 height, plus the gap.
        band.label(x, tops[4] + 5.3 + DispensedGap, DispensedLineText(request.date, request.quantities[size_t(k)]), BoxWidth)
            .height(DispensedHeight)
            .named(QStringLiteral("label%1.6").arg(place.position));
    });
}

PageDocument DrugLabelDocument(const Connection& c, const DrugLabelRequest& request, const QString& businessName)
{
    DbResult<PageDocument> doc = ReadDrugLabelDocument(c, request, businessName);
    if (doc) return std::move(*doc);
    // Never a sheet with blanks for items that could not be read.
    PageDocument none;
    // Only the title and the page size of a real sheet are kept. The read failure itself is
    // dropped here; ReadDrugLabelDocument returns it.
    none.title = QStringLiteral("ฉลากยา ") + request.customerName;
    none.pageSize = ReportPaper::custom(160, 220).size;
    return none;
}

Attempt<DrugLabelRequest> DrugLabelRequestForVisit(const Connection& c, const QString& visitNumber,
                                                   const QList<int>& positions, const QStringList& items)
{
    const DbResult<std::optional<QVariantMap>> visitRow =
        FetchRow(c, QStringLiteral("select cust_no, cust_name, serv_date from service where serv_no =:pserv_no"),
                 {{"pserv_no", visitNumber}});
    if (!visitRow) return Refused(visitRow.failure());
    // A read failure is refused with the failure itself; a visit that does not exist is refused
    // with its number.
    if (!*visitRow) return Refused(QStringLiteral("ไม่พบใบตรวจ-รักษาเลขที่ %1").arg(visitNumber));
    const QVariantMap& visit = **visitRow;
    // For example, positions {1, 5} with items {A} print A at both. Items {A, B} put A at 1 and B
    // at 5, and items {A, B, C} are refused. This check comes after the visit is read, so a
    // missing visit is reported first.
    if (items.isEmpty() || (items.size() != 1 && items.size() != positions.size()))
        return Refused(QStringLiteral("--items needs one code, or one code for each position"));
    DrugLabelRequest r;
    const DbResult<std::optional<QVariantMap>> settingsRow =
        FetchRow(c, QStringLiteral("select label_top, label_left from sevrsys"));
    if (!settingsRow) return Refused(settingsRow.failure());
    // With no sevrsys row both offsets are 0.
    const QVariantMap settings = settingsRow->value_or(QVariantMap());
    r.top = settings.value(QStringLiteral("LABEL_TOP")).toDouble();
    r.left = settings.value(QStringLiteral("LABEL_LEFT")).toDouble();
    // What the visit's lines hand out of each item: their quantities
    // added, in the unit of the first.
    const DbResult<QList<QVariantMap>> lines =
        FetchRows(c, QStringLiteral("select spr_no, qty, u_name from service1 where serv_no =:pserv_no order by auto"),
                  {{"pserv_no", visitNumber}});
    if (!lines) return Refused(lines.failure());
    // Keyed by item code and summed as the values stand. For example, lines (X, 2, tab) and (X, 3,
    // box) give X: 5 tab.
    QHash<QString, std::pair<double, QString>> dispensed;
    for (const QVariantMap& line : *lines) {
        const QString item = line.value(QStringLiteral("SPR_NO")).toString();
        auto it = dispensed.find(item);
        if (it == dispensed.end()) it = dispensed.insert(item, {0.0, line.value(QStringLiteral("U_NAME")).toString()});
        it->first += line.value(QStringLiteral("QTY")).toDouble();
    }
    r.date = visit.value(QStringLiteral("SERV_DATE")).toString().trimmed();
    for (int i = 0; i < positions.size(); ++i) {
        const int k = positions.at(i) - 1;
        // A position outside 1 to 12 refuses the whole request, even if earlier positions were
        // filled. A repeated position takes the later item.
        if (k < 0 || k >= 12) return Refused(QStringLiteral("positions are 1 to 12"));
        r.printed[size_t(k)] = true;
        r.items[size_t(k)] = items.size() == 1 ? items.first() : items.at(i);
        // An item the visit did not hand out gets no quantity, so its sixth line shows only the
        // date.
        if (const auto it = dispensed.constFind(r.items[size_t(k)]); it != dispensed.constEnd())
            r.quantities[size_t(k)] = DispensedQuantityText(it->first, it->second);
    }
    r.customerNo = visit.value(QStringLiteral("CUST_NO")).toString();
    // A patient no longer registered prints the name the visit holds.
    const DbResult<std::optional<QVariantMap>> patientRow =
        FetchRow(c, QStringLiteral("select cust_name, cust_birth from customer where cust_no =:p"), {{"p", r.customerNo}});
    if (!patientRow) return Refused(patientRow.failure());
    const QVariantMap patient = patientRow->value_or(QVariantMap());
    r.customerName = patient.value(QStringLiteral("CUST_NAME")).toString();
    // A customer row that is missing, or whose name is empty, falls back to the name stored on the
    // visit.
    if (r.customerName.isEmpty()) r.customerName = visit.value(QStringLiteral("CUST_NAME")).toString();
    // A patient who is not found has no birth date, so the age is empty and no dose box prints.
    r.age = LabelAgeForBirthDate(patient.value(QStringLiteral("CUST_BIRTH")).toString());
    return r;
}
