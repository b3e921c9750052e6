/*
 * Declares every table of the database once, as column and index definitions, and turns those
 * definitions into CREATE statements for SQLite or PostgreSQL. declareTables builds the list a
 * single time behind Tables(). FindTable and ColumnWidth read that list, while ColumnSql,
 * CreateTableSql and CreateIndexSql render it through SqlDialect for the chosen engine. Full-text
 * search on customer names is declared apart: on SQLite an FTS5 table kept current by triggers, on
 * PostgreSQL a trigram GIN index whose collation and extension ServerPreludeSql must create first.
 */
#include "data/schema.h"

#include "data/audit.h"
#include "data/stock.h"

namespace {

// Makes a text column of the given width. The width reaches SQL only through SqlDialect::textType
// and is what ColumnWidth reports, so T("SERV_NO", 11) gives 11.
ColumnDef T(const char* name, int width) { return {QString::fromLatin1(name), ColumnType::Text, width}; }
// The other makers pass width 0 because ColumnSql and ColumnWidth read the width only for Text
// columns.
ColumnDef F(const char* name) { return {QString::fromLatin1(name), ColumnType::Float, 0}; }
ColumnDef S(const char* name) { return {QString::fromLatin1(name), ColumnType::SmallInt, 0}; }
ColumnDef I(const char* name) { return {QString::fromLatin1(name), ColumnType::Integer, 0}; }
// An AutoInc column takes its whole SQL type from autoIncrementType. A table keyed by one gets no
// unique key index, and a table that has one gets no added rowid on PostgreSQL.
ColumnDef A(const char* name) { return {QString::fromLatin1(name), ColumnType::AutoInc, 0}; }
// Memo is unbounded text defaulting to '': plain TEXT on SQLite, textType(0) on PostgreSQL.
ColumnDef M(const char* name) { return {QString::fromLatin1(name), ColumnType::Memo, 0}; }
ColumnDef G(const char* name) { return {QString::fromLatin1(name), ColumnType::Graphic, 0}; }

// Makes an ordinary index over the columns in the order given. indexesOf joins them into its name,
// so index({"CUST_CARD", "CUST_NO"}) on customer becomes ix_customer_cust_card_cust_no.
IndexDef index(std::initializer_list<const char*> columns)
{
    IndexDef d;
    for (const char* c : columns) d.columns << QString::fromLatin1(c);
    return d;
}

// Makes an expression index on the sortable date key of one column. Its column list stays empty,
// and indexesOf tests dateKeyColumn first, so the two kinds never mix.
IndexDef dateKeyIndex(const char* column)
{
    IndexDef d;
    d.dateKeyColumn = QString::fromLatin1(column);
    return d;
}

// A billing key: the year's last two digits and the month of a date, a
// kind digit and a party code of up to 10 characters.
constexpr int BillKeyWidth = 15;


// Builds the table list for Tables(). A column added to tradeHeader, tradeLine or visitLine lands
// in every table built from that list.
QList<TableDef> declareTables()
{
    // The four trade document kinds share one header and one line layout.
    const QList<ColumnDef> tradeHeader = {
              T("INV_NO", 11), T("OF_NO", 2), T("RET_NO", 11), T("REF_BILL", 11), T("P_BILL", BillKeyWidth),
              T("INV_TYPE", 1), T("INV_DATE", 10), T("WARN_DATE", 10), T("RET_DATE", 10), T("CUST_NO", 10),
              T("CUST_NAME", 100), T("CUST_CARD", 13), T("CUST_BIRTH", 10), T("SALE_NO", 13), T("SALE_NAME", 50),
              T("REF_ORDER", 20), F("TAX_RATE"), F("TOTAL"), F("DISCOUNT"), F("TAX"), F("SUM_TOTAL"),
              T("DUE_DATE", 10), T("GET_BILL", 10), S("FG_BILL"), T("GET_MONEY", 10), S("FG_MONEY"),
              T("MONEY_OK", 10), S("FG_OK"), T("CUST_CRE", 6), F("CUST_DISC"), F("EARN"), T("ID_CODE1", 20),
              T("ID_CODE2", 20), T("ID_CODE3", 20), T("ID_CODE4", 20), T("FP", 1), T("FG_END", 1),
              T("FG_BYE", 1), T("INV_TIME", 11)
    };

    // Line layout for invoice1, order1, tmpord1 and quotation1. Because these tables are keyed by
    // their AUTO counter, they get no unique key index and no added rowid on PostgreSQL.
    const QList<ColumnDef> tradeLine = {
              A("AUTO"), T("INV_NO", 11), T("PRO_NO", 15), T("PRO_NAME", 50), T("ATTRIB", 40), T("ATTRIB2", 40),
              F("PRO_QTY"), T("PRO_UNIT", 10), F("UNIT_PRICE"), F("EARN"), T("WARN_DATE", 10), F("DISCOUNT"),
              T("V_STATUS", 1), F("PRICE"), F("S_PRICE"), S("FG_BILL"), T("P_BILL", BillKeyWidth), F("TAX_RATE"), F("TAX"),
              F("TOTAL"), T("CUT_STOCK", 1), F("STK_POST")
    };

    // Visit lines; the quotation visits keep the same layout.
    const QList<ColumnDef> visitLine = {
              A("AUTO"), T("SERV_NO", 11), F("QTY"), T("SPR_NO", 15), T("DESCRIP", 45), T("U_NAME", 10),
              T("GROUP", 5), T("WARN_TERM", 10), T("WARN_DATE", 10), F("P_PERU"), F("DISC"), F("SUM"),
              F("TAX_RATE"), F("TAX"), F("TOTAL"), T("CUT_STOCK", 1), F("STK_POST")
    };

    // One table as written below: its name, its key column, whether it lives only as a TEMP table,
    // its columns and its extra indexes.
    struct Decl {
        const char* name;
        // Must name one of the table's columns for a unique key index to be made. indexesOf looks
        // the key up with TableDef::column and makes none when the lookup fails or the column is
        // AutoInc.
        const char* key;
        // True only for stock. Such a table is made with CreateMemoryTableSql and left out of
        // DeclaredObjectNames.
        bool memory;
        QList<ColumnDef> columns;
        QList<IndexDef> indexes;
    };
    // The order here becomes the order of Tables(), and so the order of any loop that creates or
    // lists tables.
    const QList<Decl> decls = {
        {"customer", "CUST_NO", false,
         {
          T("CUST_NO", 10), T("CUST_FLAG", 1), T("CUST_HEAD", 6), T("CUST_NAME", 100), T("CUST_CARD", 13),
          T("CUST_BIRTH", 10), T("CUST_SEX", 10), T("CUST_ATTN", 50), T("CUST_ADD1", 80), T("CUST_ADD2", 80),
          T("CUST_ADD3", 80), T("CUST_ADD4", 80), T("CUST_ADD5", 1), T("CUST_ZIP", 5), T("CUST_TEL", 25),
          T("CUST_FAX", 25), T("CUST_EMAIL", 100), T("CUST_CRE", 6), F("CUST_DISC"), T("CUST_GROUP", 1),
          T("CUST_WGHT", 7), T("CUST_TALL", 7), T("CUST_BLOOD", 15), T("CUST_HPS", 100)
         },
         {index({"CUST_CARD", "CUST_NO"}), index({"CUST_NAME", "CUST_NO"})}},
        {"supply", "CUST_NO", false,
         {
          T("CUST_NO", 10), T("CUST_FLAG", 1), T("CUST_HEAD", 6), T("CUST_NAME", 100), T("CUST_CARD", 13),
          T("CUST_BIRTH", 10), T("CUST_ATTN", 50), T("CUST_ADD1", 80), T("CUST_ADD2", 80),
          T("CUST_ADD3", 80), T("CUST_ADD4", 80), T("CUST_ADD5", 1), T("CUST_ZIP", 5), T("CUST_TEL", 25),
          T("CUST_FAX", 25), T("CUST_CRE", 6), F("CUST_DISC"), T("CUST_GROUP", 1)
         },
         {index({"CUST_NAME"})}},
        {"maker", "MAK_NO", false,
         {
          T("MAK_NO", 10), T("MAK_NAME", 50), T("MAK_ID", 20), F("MAK_COM"), T("MAK_ADD1", 80),
          T("MAK_ADD2", 80), T("MAK_ADD3", 80), T("MAK_ADD4", 80), T("MAK_ZIP", 5), T("MAK_TEL", 25),
          F("SALARY")
         },
         {}},
        {"sale", "SALE_NO", false,
         {
          T("SALE_NO", 10), T("SALE_NAME", 80), F("SALE_COM"), T("SALE_ADD1", 80), T("SALE_ADD2", 80),
          T("SALE_ADD3", 80), T("SALE_ADD4", 80), T("SALE_ZIP", 5), T("SALE_TEL", 25), F("SALARY")
         },
         {}},
        {"market", "USRNAME", false,
         {
          T("USRNAME", 16), T("PASSWD", 128), T("NAME", 40), T("POSITION", 20), S("AC1"), S("AC2"), S("AC3"),
          S("AC4"), S("AC5"), S("AC6"), S("AC7"), S("AC8"), S("AC9"), S("AC10"), S("AC11"), S("AC12"),
          S("AC13"), S("AC14"), S("AC15"), S("AC16"), S("AC17"), S("AC18"), S("AC19"), S("AC20"), S("AC21"),
          S("AC22"), S("AC23"), S("AC24"), S("AC25"), S("AC26"), S("AC27"), S("AC28"), S("AC29"), S("AC30")
         },
         {}},
        {"product", "PRO_NO", false,
         {
          T("PRO_NO", 15), T("PRO_NAME", 50), T("ATTRIB", 20), T("PRO_GROUP", 5), F("PRO_BPRICE"),
          F("PRO_SPRICE"), F("PRO_RPRICE"), F("EARN"), F("FINE"), T("F_VAT", 1), T("WARN_TERM", 10),
          F("PRO_TOTAL"), T("PRO_UNIT", 10), T("PRO_PACK", 15), F("PRO_RORDER"), T("LAST_BUY", 10),
          T("LAST_SALE", 10), T("INVEN_NO", 2), T("INV_NO", 11), T("FP", 1), F("PRO_SP2"), F("PRO_SP3"),
          F("PRO_SP4"), F("PRO_SP5"), T("CUT_STOCK", 1), F("TAX_RATE"), T("HOW_TYPE", 20),
          T("HOW_TO_1", 100), T("HOW_TO_2", 100), T("HOW_TO_3", 100), T("HOW_TO_4", 100), T("REM", 200)
         },
         {index({"PRO_NAME", "PRO_NO"})}},
        {"type", "AUTO", false,
         {
          A("AUTO"), T("TYPE", 100)
         },
         {}},
        {"how", "AUTO", false,
         {
          A("AUTO"), T("HOW_TO", 100)
         },
         {}},
        {"sickness", "AUTO", false,
         {
          A("AUTO"), T("SICK_NO", 10), T("SICKNESS", 100), T("SICK_GROUP", 2)
         },
         {}},
        {"scale", "AUTO", false,
         {
          A("AUTO"), F("SCALE1"), F("SCALE2"), F("SCALE3"), F("SCALE4"), F("SCALE5"), F("SCALE6"),
          F("SCALE7"), F("SCALE8"), T("ATTRIB", 20)
         },
         {}},
        {"suit", "SUIT_NO", false,
         {
          T("SUIT_NO", 15), T("SUIT_NAME", 80)
         },
         {}},
        {"suit1", "AUTO", false,
         {
          A("AUTO"), T("SUIT_NO", 15), F("QTY"), T("SPR_NO", 15), T("DESCRIP", 45), T("U_NAME", 10),
          T("GROUP", 5), T("WARN_TERM", 10), T("WARN_DATE", 10), F("P_PERU"), F("DISC"), F("SUM"),
          F("TAX_RATE"), F("TAX"), F("TOTAL"), T("CUT_STOCK", 1), F("STK_POST")
         },
         {index({"SUIT_NO"})}},
        {"service", "SERV_NO", false,
         {
          T("SERV_NO", 11), T("PBILL", BillKeyWidth), T("OF_NO", 2), T("SERV_DATE", 10), T("CUST_NO", 10),
          T("CUST_NAME", 80), T("CUST_CARD", 13), T("CUST_CRE", 10), F("DISCOUNT"), F("SDISC"), S("TAX"),
          F("STAX"), T("DAMAGE", 100), T("SICKNESS", 100), T("SICK_GROUP", 2), T("RECIEVE_NO", 4),
          T("MAKER_NO", 10), T("MAKER_NAME", 45), F("MAKER_PERC"), F("FOR_MAKER"), T("EVAL_DATE", 10),
          T("FINI_DATE", 10), T("RECV_DATE", 10), T("DUE_DATE", 10), F("SUM"), F("TOTAL"), S("PROCESS"),
          T("REM", 200), T("REM2", 150), F("EARNEST"), F("SERVICE"), F("SPART"), T("FP", 1), T("F_OK", 1),
          T("WARN_TERM", 10), T("WARN_DATE", 10), T("APP_DATE", 10), T("APP_TIME", 5), T("APP_FOR", 100),
          T("SPR_NO", 13), T("TYPE_BUSINESS", 1), S("FG_OK"), T("FG_BILL", 20)
         },
         {index({"CUST_NO"}), index({"PBILL"}), index({"MAKER_NO"}), index({"CUST_CARD", "SERV_NO"}),
          index({"CUST_NAME", "SERV_NO"}), dateKeyIndex("SERV_DATE"), dateKeyIndex("APP_DATE"),
          dateKeyIndex("DUE_DATE")}},
        {"service1", "AUTO", false,
         visitLine,
         {index({"SERV_NO"}), index({"SPR_NO", "STK_POST", "QTY"})}},
        {"lap", "SERV_NO", false,
         {
          T("SERV_NO", 11), T("LAP_NO", 10), T("LAP_DATE", 10), T("LAP_FOR", 100), M("LAP_REM"),
          T("LAP_PER_NAME", 50)
         },
         {}},
        {"quo_serv", "SERV_NO", false,
         {
          T("SERV_NO", 11), T("SERV_DATE", 10), T("CUST_NO", 10), T("CUST_NAME", 80), F("DISCOUNT"),
          F("SDISC"), S("TAX"), F("STAX"), T("DAMAGE", 100), T("RECIEVE_NO", 4), T("MAKER_NO", 10),
          T("MAKER_NAME", 45), F("MAKER_PERC"), F("FOR_MAKER"), T("EVAL_DATE", 10), T("FINI_DATE", 10),
          T("RECV_DATE", 10), F("SUM"), F("TOTAL"), S("PROCESS"), T("REM", 200), F("EARNEST"), F("SERVICE"),
          F("SPART"), T("FP", 1), T("F_OK", 1), T("WARN_TERM", 10), T("WARN_DATE", 10), T("OF_NO", 2)
         },
         {}},
        {"quo_serv1", "AUTO", false,
         visitLine,
         {index({"SERV_NO"})}},
        {"invoice", "INV_NO", false,
         tradeHeader,
         {index({"CUST_NO"}), index({"P_BILL"}), dateKeyIndex("INV_DATE")}},
        {"invoice1", "AUTO", false,
         tradeLine,
         {index({"INV_NO"}), index({"PRO_NO", "STK_POST", "PRO_QTY"})}},
        {"order0", "INV_NO", false,
         tradeHeader,
         {index({"CUST_NO"}), index({"P_BILL"}), dateKeyIndex("INV_DATE")}},
        {"order1", "AUTO", false,
         tradeLine,
         {index({"INV_NO"}), index({"PRO_NO", "STK_POST", "PRO_QTY"})}},
        {"tmpord", "INV_NO", false,
         tradeHeader,
         {index({"CUST_NO"}), index({"P_BILL"}), dateKeyIndex("INV_DATE")}},
        {"tmpord1", "AUTO", false,
         tradeLine,
         {index({"INV_NO"}), index({"PRO_NO", "STK_POST", "PRO_QTY"})}},
        {"quotation", "INV_NO", false,
         tradeHeader,
         {index({"CUST_NO"}), index({"P_BILL"}), dateKeyIndex("INV_DATE")}},
        {"quotation1", "AUTO", false,
         tradeLine,
         {index({"INV_NO"}), index({"PRO_NO", "STK_POST", "PRO_QTY"})}},
        {"que", "QUE_NO", false,
         {
          T("QUE_NO", 11), T("QUE_SRV_N", 11), T("QUE_SRV_V", 11), T("QUE_ORD_N", 11), T("QUE_ORD_V", 11),
          T("QUE_QUO_N", 11), T("QUE_QUO_V", 11), T("QUE_INV_N", 11), T("QUE_INV_V", 11),
          T("QUE_QUO2_N", 11), T("QUE_QUO2_V", 11), T("QUE_REN_N", 11), T("QUE_REN_V", 11),
          T("QUE_RET_N", 11), T("QUE_RET_V", 11), T("RENT_ORD_N", 11), T("RENT_ORD_V", 11),
          T("SERV_ORD_N", 11), T("SERV_ORD_V", 11)
         },
         {}},
        {"quorvexsys", "OF_NO", false,
         {
          T("OF_NO", 2), T("OF_NAME", 80), T("OF_ADD1", 80), T("OF_ADD2", 80), T("OF_ADD3", 80),
          T("OF_ADD4", 80), T("OF_ZIP", 5), T("OF_ADD5", 1), T("OF_TAXID", 13), T("OF_TEL", 25),
          T("OF_FAX", 25), T("OF_EMAIL", 50), G("OF_MENU"), T("OF_PHEAD", 1), T("OF_STATE", 1),
          T("PREFIX1", 4), T("PREFIX2", 4), T("PREFIX3", 4), T("PREFIX4", 4), T("PREFIX5", 4),
          T("PREFIX6", 4), T("PREFIX7", 4), T("PREFIX8", 4), T("PREFIX9", 4), T("LINE1", 1), T("LINE2", 1),
          T("LINE3", 1), T("LINE4", 1), T("LINE5", 1), T("VIEW1", 1), T("VIEW2", 1), T("VIEW3", 1),
          T("VIEW4", 1), T("HEAD1", 80), T("HEAD2", 80), T("HEAD3", 80), T("HEAD4", 80), T("FOOT1", 80),
          T("FOOT2", 80), T("FOOT3", 80), T("FOOT4", 80), G("OF_LOGO"), F("PRN_TOP"), F("PRN_LEFT"),
          T("PRN_PREVIEW", 1), T("PRN_LOGO", 1), T("COM_PORT", 1), T("SKIN_BUSINESS", 1),
          T("SKIN_SERVICE", 1), T("SKIN_RENT", 1), T("TYPE_VAT", 1), T("HAVE_VAT", 1), T("APP_PATH", 100),
          T("HIDE_DATE", 1), T("PACK", 20)
         },
         {}},
        {"sevrsys", "SERV_NO", false,
         {
          T("SERV_NO", 2), T("PREFIX1", 4), T("PREFIX2", 4), T("PREFIX3", 4), T("PREFIX4", 4),
          T("LINE1", 30), T("LINE2", 50), T("LINE3", 30), T("LINE4", 30), S("AFTER_FI"), S("BLANK"),
          T("REMARK1", 100), T("REMARK2", 100), T("REMARK3", 100), T("CATAGORY", 1), T("F_PER1", 1),
          T("F_PER2", 1), T("F_PER3", 1), T("MAKER_NO", 5), T("HEAD1", 80), T("HEAD2", 80), T("HEAD3", 80),
          T("HEAD4", 80), S("PAPER"), S("PAPER1"), S("TYPE1"), S("TYPE2"), S("LOGO"), T("PRN_PREVIEW", 1),
          T("PRN_LOGO", 1), F("PRN_TOP"), F("PRN_LEFT"), T("COM_PORT", 1), T("SKIN_SERVICE", 1),
          F("LABEL_TOP"), F("LABEL_LEFT"), T("CARD_TYPE", 1),
          // A second folder every backup is copied to (another disk, a USB drive).
          T("BACKUP_DIR2", 250)
         },
         {}},
        // How the money of a bill was paid, one row each time its status is
        // recorded: customer bills (service.PBILL) and supplier bills
        // (order0.P_BILL), told apart by the bill's kind digit.
        {"bill_pay", "AUTO", false,
         {
          A("AUTO"), T("P_BILL", BillKeyWidth), T("CUST_NO", 10), T("PAY_DATE", 10), T("PAY_TIME", 8),
          S("FG_OK"), F("CASH"), F("CHEQUE"), T("BANK", 50), T("BRANCH", 50), T("CHEQUE_NO", 20),
          T("CHEQUE_DATE", 10), T("USRNAME", 16)
         },
         {index({"P_BILL", "CUST_NO"})}},
        // The clinic's PromptPay ID and whether receipts print its payment code.
        {"payment_qr", "AUTO", false, {A("AUTO"), T("QR_ID", 13), S("QR_PRINT")}, {}},
        // Failed logins in a row per typed name (lower case), shared by every
        // computer: each try after the fifth waits longer (app/loginthrottle.h).
        {"login_attempt", "USRNAME", false, {T("USRNAME", 40), I("FAILURES"), T("LAST_AT", 23)}, {}},
        // The audit trail (data/audit.h): appended to, never changed.
        {"audit_trail", "ID", false,
         {
          A("ID"), T("AT", 19), T("USRNAME", 16), T("COMPUTER", 64), T("KIND", 16), T("TBL", 20),
          T("ROW_KEY", 40), T("CUSTOMER", 10), M("OLD_VALUES"), M("NEW_VALUES"), T("HASH", 64)
         },
         {index({"CUSTOMER", "ID"}), index({"AT"}), index({"USRNAME", "ID"})}},
        // The embedded file's trail's last row and its seal, written with
        // each row: rows removed from its end are told by it.
        {"audit_seal", "AUTO", false, {A("AUTO"), I("LAST_ID"), T("LAST_HASH", 64)}, {}},
        {"stock", "Auto", true,
         {
          A("Auto"), T("Inv_no", 20), T("Inv_Date", 10), T("Due_Date", 10), T("Cust_no", 10),
          T("Cust_Name", 80), F("Sum_Total"), I("Fg_Ok"), T("Pro_No", 10), T("Pro_Name", 50), F("Pro_Qty"),
          T("Pro_Unit", 10), F("Price")
         },
         {}},
    };

    // Copies each declaration into a TableDef, turning the Latin-1 names into QStrings.
    QList<TableDef> tables;
    for (const Decl& d : decls)
        tables.append({QString::fromLatin1(d.name), QString::fromLatin1(d.key), d.memory, d.columns, d.indexes});
    return tables;
}

// Renders the column list of a CREATE TABLE and notes whether any column is an AutoInc counter.
QString columnListSql(const TableDef& t, Engine engine)
{
    QStringList cols;
    bool counter = false;
    for (const ColumnDef& c : t.columns) {
        // A column counts as the key only when its name equals the declared key exactly, letter
        // case included, as with stock's "Auto".
        cols << ColumnSql(c, c.name == t.key, engine);
        counter = counter || c.type == ColumnType::AutoInc;
    }
    // A PostgreSQL table with no counter gets an identity column named rowid, like the implicit
    // rowid of an ordinary SQLite table. For example, customer gets one and service1 does not.
    if (engine == Engine::PostgreSql && !counter)
        cols << QStringLiteral("\"rowid\" BIGINT GENERATED BY DEFAULT AS IDENTITY");
    // The newline and indent put one column on each line of the statement.
    return cols.join(QStringLiteral(",\n  "));
}

} // namespace

// Maps one column to its SQL definition through the engine's SqlDialect. Text and memo default to
// '', numbers default to 0, and counters and blobs take the dialect's type with no default.
QString ColumnSql(const ColumnDef& c, bool isKey, Engine engine)
{
    const SqlDialect sql{engine};
    const QString name = sql.quote(c.name);
    switch (c.type) {
    case ColumnType::Text:
        // Only a text key is made NOT NULL. For example, customer's key T("CUST_NO", 10) yields
        // textType(10) DEFAULT '' NOT NULL.
        return name + QStringLiteral(" %1 DEFAULT ''").arg(sql.textType(c.width)) + (isKey ? QStringLiteral(" NOT NULL") : QString());
    case ColumnType::Float: return name + QStringLiteral(" %1 DEFAULT 0").arg(sql.floatType());
    case ColumnType::SmallInt: return name + QStringLiteral(" SMALLINT DEFAULT 0");
    case ColumnType::Integer: return name + QStringLiteral(" INTEGER DEFAULT 0");
    case ColumnType::AutoInc: return name + QLatin1Char(' ') + sql.autoIncrementType();
    case ColumnType::Memo:
        return name + QStringLiteral(" %1 DEFAULT ''").arg(engine == Engine::PostgreSql ? sql.textType(0) : QStringLiteral("TEXT"));
    case ColumnType::Graphic: return name + QLatin1Char(' ') + sql.blobType();
    }
    // Reached only for a type value the switch does not list, giving a column with no type.
    return name;
}

// Searches the columns in order, ignoring letter case, and returns the first match or null. The
// pointer points into the table's own list.
const ColumnDef* TableDef::column(const QString& name) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The list is a function-local static, so it is built once on first use and never changes
// afterwards. Pointers handed out by FindTable and TableDef::column therefore stay valid for the
// rest of the program.
const QList<TableDef>& Tables()
{
    static const QList<TableDef> tables = declareTables();
    return tables;
}

// Matches the table name without regard to case and returns null for an unknown table.
const TableDef* FindTable(const QString& name)
{
    for (const TableDef& t : Tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Returns zero for an unknown table or column and for any column that is not text. For example,
// ColumnWidth("service", "SERV_NO") is 11, but ColumnWidth("service", "TOTAL") is 0.
int ColumnWidth(const QString& table, const QString& column)
{
    const TableDef* t = FindTable(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    return c && c->type == ColumnType::Text ? c->width : 0;
}

// Reorders a text date laid out as DD?MM?YYYY into YYYYMMDD, so comparing the texts compares the
// dates; the separators are skipped, not checked. The dx_ indexes are built on this same
// expression, so a query must use this exact text for one of them to serve it.
QString DateKeySql(const QString& column)
{
    return QStringLiteral("(substr(%1,7,4)||substr(%1,4,2)||substr(%1,1,2))").arg(column);
}

// IF NOT EXISTS lets the statement run against a database that already has the table, leaving that
// table's columns as they are.
QString CreateTableSql(const TableDef& t, Engine engine)
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(SqlDialect{engine}.quote(t.name), columnListSql(t, engine));
}

// A TEMP table belongs only to the connection that made it, so memory tables are left out of
// DeclaredObjectNames.
QString CreateMemoryTableSql(const TableDef& t, Engine engine)
{
    return QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(SqlDialect{engine}.quote(t.name), columnListSql(t, engine));
}

// PostgreSQL statements to run before the table, index and search statements. They create the
// case-insensitive ICU collation named nocase that the market key index asks for, since SQLite has
// NOCASE built in. They also create pg_trgm, which provides gin_trgm_ops for the trigram index.
// The IF NOT EXISTS tests make both harmless to repeat.
QStringList ServerPreludeSql()
{
    return {QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'nocase')"
                           " THEN CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2',"
                           " deterministic = false); END IF; END $$"),
            QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm")};
}

namespace {

// The name and the statement of every index of a table.
QList<std::pair<QString, QString>> indexesOf(const TableDef& t, Engine engine)
{
    // Each entry pairs the bare index name, as DeclaredObjectNames lists it, with the statement
    // that makes it. Only the statement quotes names.
    const SqlDialect sql{engine};
    const QString table = sql.quote(t.name);
    QList<std::pair<QString, QString>> out;
    const ColumnDef* key = t.column(t.key);
    // A key that is a counter gets no unique index here, and neither does a key that names no
    // column.
    if (key && key->type != ColumnType::AutoInc) {
        // The login name is matched without regard to letter case.
        const QString collate = t.name == QLatin1String("market") ? QStringLiteral(" COLLATE nocase") : QString();
        // For example, customer's key gives ux_customer_cust_no.
        const QString name = QStringLiteral("ux_%1_%2").arg(t.name, t.key.toLower());
        out.append({name, QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3%4)").arg(sql.quote(name), table, sql.quote(t.key), collate)});
    }
    for (const IndexDef& ix : t.indexes) {
        if (!ix.dateKeyColumn.isEmpty()) {
            // For example, dateKeyIndex("SERV_DATE") on service gives dx_service_serv_date over
            // DateKeySql of that column.
            const QString name = QStringLiteral("dx_%1_%2").arg(t.name, ix.dateKeyColumn.toLower());
            out.append({name, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(sql.quote(name), table, DateKeySql(ix.dateKeyColumn))});
            continue;
        }
        QStringList quoted;
        for (const QString& c : ix.columns) quoted << sql.quote(c);
        const QString name = QStringLiteral("ix_%1_%2").arg(t.name, ix.columns.join(QLatin1Char('_')).toLower());
        // The index is unique only when its IndexDef says so; the index() maker above never sets
        // that.
        out.append({name, QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                              .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), sql.quote(name), table,
                                   quoted.join(QStringLiteral(", ")))});
    }
    return out;
}

} // namespace

// Returns only the statements, in the order indexesOf builds them: the key index first, then the
// declared indexes.
QStringList CreateIndexSql(const TableDef& t, Engine engine)
{
    QStringList out;
    for (const auto& index : indexesOf(t, engine)) out << index.second;
    return out;
}

// Lists the persistent objects of the schema: each non-TEMP table with its index names, then the
// text-search objects for the engine, then the names StockBalanceObjects and AuditObjectNames
// return.
QStringList DeclaredObjectNames(Engine engine)
{
    QStringList names;
    for (const TableDef& t : Tables()) {
        if (t.memory) continue;
        names << t.name;
        for (const auto& index : indexesOf(t, engine)) names << index.first;
    }
    for (const TextSearchDef& search : TextSearches()) names << TextSearchObjects(search, engine);
    names << StockBalanceObjects(engine);
    names << AuditObjectNames(engine);
    return names;
}

// Built once, like Tables(). The single entry puts customer names under full-text search.
const QList<TextSearchDef>& TextSearches()
{
    static const QList<TextSearchDef> searches = {
        {QStringLiteral("customer_name_fts"), QStringLiteral("customer"), QStringLiteral("CUST_NAME")},
    };
    return searches;
}

// Matches both table and column without regard to case, and returns null when the column has no
// search.
const TextSearchDef* FindTextSearch(const QString& table, const QString& column)
{
    for (const TextSearchDef& s : TextSearches())
        if (s.table.compare(table, Qt::CaseInsensitive) == 0 && s.column.compare(column, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Returns the names of the objects CreateTextSearchSql makes, and the two must stay in step. On
// PostgreSQL that is one GIN index; on SQLite it is the FTS5 table and its insert, delete and
// update triggers.
QStringList TextSearchObjects(const TextSearchDef& s, Engine engine)
{
    if (engine == Engine::PostgreSql) return {s.name};
    return {s.name, s.name + QStringLiteral("_ai"), s.name + QStringLiteral("_ad"), s.name + QStringLiteral("_au")};
}

QStringList CreateTextSearchSql(const TextSearchDef& s, Engine engine)
{
    // PostgreSQL needs no triggers here, because the GIN index over the column stays current by
    // itself. Its gin_trgm_ops needs pg_trgm from ServerPreludeSql.
    if (engine == Engine::PostgreSql) {
        const SqlDialect sql{engine};
        return {QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 USING gin (%3 gin_trgm_ops)")
                    .arg(sql.quote(s.name), sql.quote(s.table), sql.quote(s.column))};
    }
    // The FTS column has the name of the table's column: the FTS table reads
    // the text back from the table under that name. The delete command must
    // be given the text that was indexed, hence the old values.
    const QString fts = QLatin1Char('"') + s.name + QLatin1Char('"');
    const QString table = QLatin1Char('"') + s.table + QLatin1Char('"');
    const QString col = QLatin1Char('"') + s.column + QLatin1Char('"');
    // Indexes the new row's text under that row's rowid, so each search hit gives the rowid of the
    // matching row in the content table.
    const QString insertNew = QStringLiteral("INSERT INTO %1 (rowid, %2) VALUES (new.rowid, new.%2);").arg(fts, col);
    const QString deleteOld =
        QStringLiteral("INSERT INTO %1 (%1, rowid, %2) VALUES ('delete', old.rowid, old.%2);").arg(fts, col);
    // With external content, the FTS5 table keeps only its index and reads the text back from the
    // table by rowid. The trigram tokenizer matches any substring of three or more characters. The
    // update trigger fires only when the rowid or the indexed text changed, and it removes the old
    // entry before adding the new one.
    return {
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content=%3, content_rowid='rowid',"
                       " tokenize='trigram')")
            .arg(fts, col, QLatin1Char('\'') + s.table + QLatin1Char('\'')),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_ai\" AFTER INSERT ON %2 BEGIN %3 END")
            .arg(s.name, table, insertNew),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_ad\" AFTER DELETE ON %2 BEGIN %3 END")
            .arg(s.name, table, deleteOld),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1_au\" AFTER UPDATE ON %2"
                       " WHEN old.rowid IS NOT new.rowid OR old.%3 IS NOT new.%3 BEGIN %4 %5 END")
            .arg(s.name, table, col, deleteOld, insertNew),
    };
}

// SQLite only: the FTS5 rebuild command discards the index and builds it again from every row of
// the content table, bringing the index back in line with the table.
QString RebuildTextSearchSql(const TextSearchDef& s)
{
    return QStringLiteral("INSERT INTO \"%1\" (\"%1\") VALUES ('rebuild')").arg(s.name);
}
