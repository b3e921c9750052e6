/*
 * Prints the registries' envelope and member card and registers both as print commands. An
 * Addressee selects a row of query, column prefix, option and noun, which the envelope uses to
 * read its row and name the addressee columns. A member card is one detail band of fixed
 * millimetre geometry. cardLayout picks by type which lines go on the front and back, whether a
 * photo is placed, how many appointment lines are drawn and whether signatures follow. cardRow
 * fills the columns those lines name from the business details and the customer record. The
 * command-line paths check their options, open a connection and call the same builders the screens
 * use.
 */
#include "registries/registryprints.h"

#include "data/texts.h"
#include "platform/print/printcommand.h"
#include "platform/print/reportengine.h"
#include "registries/customerpictures.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// --- the envelope ---------------------------------------------------------

struct AddresseeTable {
    const char* sql;    // the row of the key :mCust_No
    const char* prefix; // of the name and address columns
    const char* option; // of the print command
    const char* what;
};

const AddresseeTable& tableOf(Addressee who)
{
    static const AddresseeTable tables[] = {
        {"Select * from Customer where Cust_No =:mCust_No", "CUST_", "customer", "customer"},
        {"Select * from supply where Cust_No =:mCust_No", "CUST_", "supplier", "supplier"},
        {"Select * from maker where mak_no =:mCust_No", "MAK_", "doctor", "doctor"},
        {"Select * from sale where sale_no =:mCust_No", "SALE_", "employee", "employee"},
    };
    // The enum's integer value is the index, so these rows must stay in the order of Addressee's
    // values.
    return tables[int(who)];
}

// A column the record lacks gives an invalid value and so an empty text.
QString text(const QSqlRecord& r, const QString& column) { return r.value(column).toString(); }

// --- the member card ------------------------------------------------------

enum class CardLine { BusinessName, Address, Place, Phone, Mail, Rule, Number, IdCard, Name };

struct CardLayout {
    QList<CardLine> front;    // top to bottom; the birth and blood boxes follow at the foot
    bool photo;               // picture 1 at the right of the front
    QList<CardLine> backHead; // above the appointment table
    // The number of rows under the table's heading.
    int appointmentLines;
    // Whether the approver and card-holder lines are placed under the table.
    bool signatures;
    // Put before the business e-mail on the mail line.
    const char* mailPrefix;
};

const CardLayout& cardLayout(int type)
{
    using L = CardLine;
    // Types 0 and 1 have no photo and an empty back head, so their appointment table starts at the
    // top of the back. Types 2 and 3 repeat the business name, phone and mail on the back. Only
    // type 2 has no signatures and starts its mail prefix with two spaces.
    static const CardLayout layouts[] = {
        {{L::BusinessName, L::Address, L::Place, L::Rule, L::Number, L::Name}, false, {}, 4, true, "อีเมล์. "},
        {{L::BusinessName, L::Phone, L::Mail, L::Rule, L::Number, L::IdCard, L::Name}, false, {}, 4, true,
         "อีเมล์. "},
        {{L::BusinessName, L::Number, L::IdCard, L::Name}, true, {L::BusinessName, L::Phone, L::Mail}, 3, false,
         "  อีเมล์. "},
        {{L::BusinessName, L::Number, L::IdCard, L::Name}, true, {L::BusinessName, L::Phone, L::Mail}, 2, true,
         "อีเมล์. "},
    };
    // Every caller here passes a type already checked by IsCardType, 0 to 3, which indexes the
    // four layouts in order.
    return layouts[type];
}

// Card geometry, mm from the band's top-left corner.
constexpr double FrontX = 10.1;
// The front runs from 10.1 to 90.1 mm and the back from 90 to 170 mm, so both sides print next to
// each other in one band.
constexpr double BackX = 90.0;
constexpr double CardY = 10.3;
constexpr double CardW = 80.0;
constexpr double CardH = 50.0;
constexpr double PhotoX = 63.0;
constexpr double PhotoY = 19.6;
constexpr double PhotoW = 19.8;
constexpr double PhotoH = 21.4;
constexpr double Inset = 3.0;     // of texts from the card's edge
constexpr double NameStep = 6.4;  // the business name line, 16 pt
constexpr double LineStep = 4.8;  // a 13 pt line
constexpr double RuleStep = 1.6;
constexpr double ValueX = 11.5;   // of the values after "เลขที่", "ID ", "ชื่อ"
constexpr double BoxesTop = 37.5; // of the birth and blood boxes, from the card's top
constexpr double BoxH = 10.5;
// The footer sits at 10.3 + 44.2 = 54.5 mm, inside the card, whose bottom is at 60.3 mm.
constexpr double FooterTop = 44.2;
constexpr double TableHead = 5.0;
constexpr double TableStep = 4.6;
constexpr double TableDivider = 45.0;

constexpr double DetailPt = 13;
constexpr double BusinessPt = 16;

QString cardColumn(CardLine line)
{
    switch (line) {
    case CardLine::BusinessName: return QStringLiteral("BUSINESS");
    case CardLine::Address: return QStringLiteral("ADDRESS_LINE");
    case CardLine::Place: return QStringLiteral("PLACE_LINE");
    case CardLine::Phone: return QStringLiteral("PHONE_LINE");
    case CardLine::Mail: return QStringLiteral("MAIL_LINE");
    case CardLine::Number: return QStringLiteral("CUST_NO");
    case CardLine::IdCard: return QStringLiteral("CUST_CARD");
    case CardLine::Name: return QStringLiteral("CUST_NAME");
    // A rule has no column and gets an empty name; cardLines draws it as a line and reads no
    // column.
    case CardLine::Rule: break;
    }
    return {};
}

// Lays the lines out from the top of a card; returns the height they take.
double cardLines(ReportBand& band, double x, double top, const QList<CardLine>& lines, double valueWidth)
{
    // Each line moves y down by its step: 6.4 mm for the business name, 4.8 for a text line and
    // 1.6 for a rule. The back head of types 2 and 3 is 6.4 + 4.8 + 4.8 = 16.0 mm.
    double y = top;
    for (const CardLine line : lines) {
        switch (line) {
        case CardLine::BusinessName:
            band.field(x + 1, y, CardW - 2, cardColumn(line)).named(QStringLiteral("businessName")).centre().bold().size(BusinessPt);
            y += NameStep;
            break;
        case CardLine::Address:
        case CardLine::Place:
        case CardLine::Phone:
        case CardLine::Mail:
            band.field(x + 1, y, CardW - 2, cardColumn(line)).named(cardColumn(line).toLower()).centre().size(DetailPt);
            y += LineStep;
            break;
        case CardLine::Rule:
            // The rule is centred in its 1.6 mm step and inset 3 mm at each side, so it is 74 mm
            // long.
            band.hline(x + Inset, y + RuleStep / 2, CardW - 2 * Inset, 0.3).named(QStringLiteral("rule"));
            y += RuleStep;
            break;
        case CardLine::Number:
        case CardLine::IdCard:
        case CardLine::Name: {
            const QString label = line == CardLine::Number ? QStringLiteral("เลขที่")
                                  : line == CardLine::IdCard ? QStringLiteral("ID ")
                                                             : QStringLiteral("ชื่อ");
            band.label(x + Inset, y, label).size(DetailPt);
            // The value starts 11.5 mm in, after its label, and gets the caller's width, which
            // keeps it clear of the photo when there is one.
            band.field(x + ValueX, y, valueWidth, cardColumn(line)).named(cardColumn(line)).size(DetailPt);
            y += LineStep;
            break;
        }
        }
    }
    // Each caller receives the height the lines take; cardDefinition uses the back head's height
    // to place the appointment table.
    return y - top;
}

void birthAndBloodBoxes(ReportBand& band)
{
    // The boxes start at 10.3 + 37.5 = 47.8 mm. Each is (80 − 6 − 2) / 2 = 36 mm wide, with a 2 mm
    // gap between them.
    const double y = CardY + BoxesTop;
    const double w = (CardW - 2 * Inset - 2) / 2;
    struct Box { const char* name; const char* label; const char* column; double x; };
    for (const Box& b : {Box{"birthBox", "ว.ด.ป.เกิด", "CUST_BIRTH", FrontX + Inset},
                         Box{"bloodBox", "หมู่โลหิต", "CUST_BLOOD", FrontX + Inset + w + 2}}) {
        band.frame(b.x, y, w, BoxH, 0.25).named(QString::fromLatin1(b.name));
        band.label(b.x, y + 0.2, QString::fromUtf8(b.label), w).centre().size(DetailPt);
        // The value is placed one 4.8 mm line below the box's label.
        band.field(b.x, y + LineStep + 0.2, w, QString::fromLatin1(b.column)).centre().size(DetailPt);
    }
}

void appointmentTable(ReportBand& band, double top, int lines)
{
    const double x = BackX + Inset;
    const double w = CardW - 2 * Inset;
    // The height is the 5 mm heading plus 4.6 mm per row, so 4 rows give 5 + 18.4 = 23.4 mm.
    const double h = TableHead + lines * TableStep;
    band.frame(x, top, w, h, 0.25).named(QStringLiteral("appointmentTable"));
    band.label(x, top + 0.1, QStringLiteral("วันที่ /  เวลานัด"), TableDivider).centre().size(DetailPt);
    band.label(x + TableDivider, top + 0.1, QStringLiteral("แพทย์"), w - TableDivider).centre().size(DetailPt);
    // The divider at 45 mm separates the date-and-time column from the doctor column, matching the
    // two headings.
    band.vline(x + TableDivider, top, h, 0.25);
    band.hline(x, top + TableHead, w, 0.25).named(QStringLiteral("appointmentHead"));
    // Each rule closes one row, so the last one falls on the frame's bottom edge.
    for (int i = 1; i <= lines; ++i)
        band.hline(x, top + TableHead + i * TableStep, w, 0.15).named(QStringLiteral("appointmentLine"));
}

void signatures(ReportBand& band, double y)
{
    // Each signature gets half of the 74 mm inner width, 37 mm.
    const double half = (CardW - 2 * Inset) / 2;
    band.label(BackX + Inset, y, QStringLiteral("ผู้อนุมัติ ..................."), half).named(QStringLiteral("signature")).size(DetailPt);
    band.label(BackX + Inset + half, y, QStringLiteral("เจ้าของบัตร ..................."), half).named(QStringLiteral("signature")).size(DetailPt);
}

ReportDefinition cardDefinition(int type, const QImage& photo)
{
    const CardLayout& l = cardLayout(type);
    ReportDefinition def;
    def.caption = QStringLiteral("บัตรสมาชิก");
    def.paper = ReportPaper::a4();
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), DetailPt};
    ReportBand& band = def.detail;
    // The band is the card's top offset and height plus 2 mm: 10.3 + 50 + 2 = 62.3 mm.
    band.height = CardY + CardH + 2;

    // The front.
    band.frame(FrontX, CardY, CardW, CardH, 0.3).rounded(3).named(QStringLiteral("frontCard"));
    // With a photo the value width is 63 − 10.1 − 1 − 11.5 = 40.4 mm, ending at 62.0 mm, just left
    // of the photo at 63 mm. Without one it is 80 − 3 − 11.5 = 65.5 mm, ending 3 mm inside the
    // card's right edge.
    const double valueWidth = (l.photo ? PhotoX - FrontX - 1 : CardW - Inset) - ValueX;
    cardLines(band, FrontX, CardY + 1, l.front, valueWidth);
    if (l.photo) band.picture(PhotoX, PhotoY, PhotoW, PhotoH, photo).named(QStringLiteral("photo"));
    birthAndBloodBoxes(band);

    // The back.
    band.frame(BackX, CardY, CardW, CardH, 0.3).rounded(3).named(QStringLiteral("backCard"));
    // The back head holds only centred lines, which take their width from CardW, so the value
    // width passed here is not used.
    const double head = cardLines(band, BackX, CardY + 1, l.backHead, CardW);
    // The table begins 1 mm below the head: 10.3 + 1 + 16 + 1 = 28.3 mm for types 2 and 3, and
    // 12.3 mm for types 0 and 1, whose head is empty.
    const double tableTop = CardY + 1 + head + 1;
    appointmentTable(band, tableTop, l.appointmentLines);
    // The signatures follow 2.5 mm below the table; for type 0 that is 12.3 + 5 + 4 × 4.6 + 2.5 =
    // 38.2 mm.
    if (l.signatures) signatures(band, tableTop + TableHead + l.appointmentLines * TableStep + 2.5);
    band.label(BackX, CardY + FooterTop, QStringLiteral("โปรดนำบัตรนี้มาแสดงทุกครั้งที่ใช้บริการ"), CardW)
        .named(QStringLiteral("footer")).centre().size(DetailPt);
    return def;
}

ReportRow cardRow(int type, const QSqlRecord& customer, const BusinessDetails& b)
{
    auto t = [](const QString& s) { return s.trimmed(); };
    QString phone;
    // The fax part is appended only when a fax is given; with only a fax, the line starts with its
    // separator spaces.
    if (!t(b.tel).isEmpty()) phone = QStringLiteral("โทร. ") + t(b.tel);
    if (!t(b.fax).isEmpty()) phone += QStringLiteral("  แฟกซ์. ") + t(b.fax);
    // An empty e-mail leaves the whole mail line empty, with no prefix.
    const QString mail = t(b.email).isEmpty() ? QString() : QString::fromUtf8(cardLayout(type).mailPrefix) + t(b.email);
    QVariantMap m{
        {QStringLiteral("BUSINESS"), t(b.name)},
        {QStringLiteral("ADDRESS_LINE"), JoinNonBlank({t(b.add1), t(b.add2)})},
        {QStringLiteral("PLACE_LINE"), JoinNonBlank({t(b.province), t(b.zip), t(b.tel)})},
        {QStringLiteral("PHONE_LINE"), phone},
        {QStringLiteral("MAIL_LINE"), mail},
    };
    // The customer's own columns are trimmed too; any the record lacks become empty.
    for (const char* c : {"CUST_NO", "CUST_CARD", "CUST_NAME", "CUST_BIRTH", "CUST_BLOOD"})
        m.insert(QString::fromLatin1(c), t(text(customer, QString::fromLatin1(c))));
    return ReportRow(m);
}

// --- the print command ----------------------------------------------------

// One addressee option of the four.
QString envelopeOptionsProblem(const PrintOptions& options)
{
    // Returns an empty text when exactly one of the four options is given, and a message when none
    // or several are.
    int given = 0;
    for (Addressee a : {Addressee::Customer, Addressee::Supplier, Addressee::Doctor, Addressee::Employee})
        if (options.contains(QString::fromLatin1(tableOf(a).option))) ++given;
    if (given == 1) return {};
    return QStringLiteral("ใส่ตัวเลือกเดียวในสี่ตัว --customer, --supplier, --doctor หรือ --employee");
}

Attempt<PageDocument> envelopeFromOptions(const PrintOptions& options)
{
    std::optional<Addressee> who;
    QString key;
    for (Addressee a : {Addressee::Customer, Addressee::Supplier, Addressee::Doctor, Addressee::Employee}) {
        const QString option = QString::fromLatin1(tableOf(a).option);
        if (!options.contains(option)) continue;
        // A second addressee option refuses with the same message as when none is given.
        if (who) return Refused(envelopeOptionsProblem(options));
        who = a;
        key = options.value(option);
    }
    if (!who) return Refused(envelopeOptionsProblem(options));
    Connection db;
    return EnvelopeDocument(db, *who, key);
}

Attempt<PageDocument> cardFromOptions(const PrintOptions& options)
{
    if (!options.contains(QStringLiteral("customer"))) return Refused(QStringLiteral("missing --customer NO"));
    Connection db;
    QString type = options.value(QStringLiteral("type"));
    // A --type option overrides the card type stored in sevrsys; a failed read of the stored type
    // is refused with its failure text.
    if (!options.contains(QStringLiteral("type"))) {
        const DbResult<QString> stored = StoredCardType(db);
        if (!stored) return Refused(stored.failure(), stored.failure().text);
        type = *stored;
    }
    // The type is checked before the customer is read, so a bad type never queries the database.
    if (!IsCardType(type)) return Refused(QStringLiteral("card type \"%1\" prints no card (0 to 3 do)").arg(type));
    QSqlQuery q = db.query(QString::fromLatin1(tableOf(Addressee::Customer).sql));
    if (!exec(q, {{"mCust_No", options.value(QStringLiteral("customer"))}}))
        return Refused(FailureOf(q.lastError(), QStringLiteral("member card")), q.lastError().text().trimmed());
    // A query that returns no row means no customer with that number.
    if (!q.next()) return Refused(QStringLiteral("no customer %1").arg(options.value(QStringLiteral("customer"))));
    const QSqlRecord customer = q.record();
    // The record is copied before the query is finished.
    q.finish();
    const SharedState& s = shared();
    std::optional<MemberCard> card = MemberCardDocument(type, customer, s.Business, PictureFolder(s.DataFolder));
    if (!card) return Refused(QString());
    return card->document;
}

} // namespace

ReportDefinition EnvelopeDefinition()
{
    ReportDefinition def;
    def.caption = QStringLiteral("ซอง จม.");
    def.paper = ReportPaper::a4();
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 12};
    ReportBand& band = def.detail;
    band.height = 75;
    // The sender's two lines take their text's width and do not wrap.
    band.field(6.9, 4.2, 0, QStringLiteral("SENDER_NAME")).named(QStringLiteral("senderName")).size(10).noClip();
    band.field(6.9, 9.5, 0, QStringLiteral("SENDER_ADDRESS")).named(QStringLiteral("senderAddress")).size(8).noClip();
    band.label(33.9, 18.8, QStringLiteral("กรุณาส่ง")).named(QStringLiteral("deliverTo")).size(14).bold().italic();
    // The addressee's lines are 142 mm wide and wrap within their line space.
    struct Line { const char* column; double x; double y; };
    // The four addressee lines are about 10 mm apart, each 9.8 mm high, so a wrapped line stays
    // inside its own space.
    for (const Line& l : {Line{"NAME", 48.7, 32.3}, Line{"ADD1", 48.7, 42.1}, Line{"ADD2", 48.7, 52.1},
                          Line{"PLACE", 48.4, 62.2}})
        band.field(l.x, l.y, 142, QString::fromLatin1(l.column)).named(QString::fromLatin1(l.column).toLower()).size(12).wrap().height(9.8);
    return def;
}

ReportRow EnvelopeRow(Addressee who, const QSqlRecord& addressee, const BusinessDetails& sender)
{
    // The prefix names the columns: for a doctor the name is MAK_NAME and the place MAK_ADD4 and
    // MAK_ZIP.
    const QString p = QString::fromLatin1(tableOf(who).prefix);
    auto a = [&](const char* column) { return text(addressee, p + QString::fromLatin1(column)); };
    return ReportRow(QVariantMap{
        {QStringLiteral("SENDER_NAME"), sender.name.trimmed()},
        {QStringLiteral("SENDER_ADDRESS"), JoinNonBlank({sender.add1, sender.add2, sender.province, sender.zip})},
        {QStringLiteral("NAME"), a("NAME")},
        {QStringLiteral("ADD1"), a("ADD1")},
        {QStringLiteral("ADD2"), a("ADD2")},
        {QStringLiteral("PLACE"), a("ADD4") + QLatin1Char(' ') + a("ZIP")},
    });
}

Attempt<PageDocument> EnvelopeDocument(const Connection& db, Addressee who, const QString& key)
{
    // The sender as it stands at print time.
    const DbResult<ClinicSettings> settings = ReadClinicSettings(db);
    if (!settings) return Refused(settings.failure(), settings.failure().text);
    const BusinessDetails& sender = settings->business;

    QSqlQuery q = db.query(QString::fromLatin1(tableOf(who).sql));
    if (!exec(q, {{"mCust_No", key}})) {
        return Refused(FailureOf(q.lastError(), QStringLiteral("envelope")), q.lastError().text().trimmed());
    }
    ReportRows rows;
    while (q.next()) rows << EnvelopeRow(who, q.record(), sender);
    q.finish();
    // No rows gives a refusal naming the noun and the key, such as "no doctor D01".
    if (rows.isEmpty()) return Refused(QStringLiteral("no %1 %2").arg(QString::fromLatin1(tableOf(who).what), key));
    return layoutReport(EnvelopeDefinition(), rows);
}

bool IsCardType(const QString& cardType)
{
    // Exactly one character from 0 to 3 is accepted: "2" passes, while "02", "4" and an empty text
    // fail.
    return cardType.size() == 1 && cardType.at(0) >= QLatin1Char('0') && cardType.at(0) <= QLatin1Char('3');
}

std::optional<MemberCard> MemberCardDocument(const QString& cardType, const QSqlRecord& customer,
                                             const BusinessDetails& business, const QString& pictureFolder)
{
    if (!IsCardType(cardType)) return std::nullopt;
    const int type = cardType.toInt();
    MemberCard card;
    card.photoUsed = cardLayout(type).photo;
    QImage photo;
    // Only layouts with a photo load picture 1 of the trimmed customer number; otherwise photo
    // stays an empty QImage, which cardDefinition never places.
    if (card.photoUsed) {
        const LoadedPicture p = LoadCustomerPicture(pictureFolder, text(customer, QStringLiteral("CUST_NO")).trimmed(), 1);
        photo = p.image;
        card.photoFound = p.found;
    }
    // The card is laid out from one row, so it is one band.
    card.document = layoutReport(cardDefinition(type, photo), {cardRow(type, customer, business)});
    return card;
}

DbResult<QString> StoredCardType(const Connection& db)
{
    const DbResult<std::optional<QVariant>> type = FetchValue(db, QStringLiteral(" select card_type from sevrsys "));
    if (!type) return type.failure();
    // No sevrsys row and a null card_type both give an empty text, which IsCardType rejects.
    return type->value_or(QVariant()).toString();
}

void RegisterRegistryPrintables()
{
    // envelopeOptionsProblem is also given to the registration, besides being the refusal text in
    // envelopeFromOptions.
    registerPrintableDocument(QStringLiteral("envelope"),
                              QStringLiteral("--customer NO | --supplier NO | --doctor NO | --employee NO"),
                              QStringLiteral("the envelope (ซอง จม.) addressed to a customer, supplier, doctor or employee"),
                              envelopeFromOptions, {}, envelopeOptionsProblem);
    registerPrintableDocument(QStringLiteral("member-card"), QStringLiteral("--customer NO [--type 0..3]"),
                              QStringLiteral("the member card of a customer, in the layout of sevrsys.CARD_TYPE or --type"),
                              cardFromOptions);
}
