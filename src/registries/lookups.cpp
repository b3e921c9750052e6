/*
 * Builds the registry configurations of four lookup screens: drug types, usage methods, diseases
 * and suppliers. Drug types and usage methods start from the shared one-text pattern keyed by
 * AUTO. The disease list is built by hand with two fields and a sort choice. The supplier list
 * starts from CodeRegistry and replaces its fields. Each function only fills a RegistryConfig with
 * the table, fields, grid columns, SQL statements with named parameters and Enter chains; the
 * registry screen runs the statements and the setup and onSaved hooks.
 */
#include "registries/lookups.h"

#include "platform/ui/registryscreen.h"
#include "registries/registryparts.h"

#include <QPushButton>
#include <QTableView>

namespace {

// A list of one free text keyed by AUTO; duplicates are allowed.
RegistryConfig oneTextList(const QString& table, const QString& column, const QString& label)
{
    RegistryConfig c;
    c.table = table;
    c.fields = {{.column = column, .label = label}};
    c.columns = {{.column = column, .title = label}};
    // The one column is the only edit field, the only grid column and the required field; callers
    // add the SQL, the title and the object name.
    c.requiredColumn = column;
    return c;
}

} // namespace

RegistryConfig DrugTypesRegistry()
{
    // The label text serves both as the field label and as the grid column title.
    RegistryConfig c = oneTextList(QStringLiteral("type"), QStringLiteral("TYPE"), QStringLiteral("ประเภท"));
    c.objectName = QStringLiteral("TRef_Type_Sql");
    c.title = QStringLiteral(" ประเภท  ");
    c.listLead = QStringLiteral("TYPE");
    // Insert binds :ptype from the TYPE field, while update and delete match the row on auto
    // through :pid, so the text itself may change or repeat without touching another row.
    c.insertSql = QStringLiteral("insert into Type (type) values (:ptype)");
    c.updateSql = QStringLiteral("update type set type=:ptype where auto =:pid");
    c.deleteSql = QStringLiteral("delete from Type where auto =:pid");
    // Enter in the text moves the focus straight to the Save button.
    c.enterChains = {{QStringLiteral("TYPE"), QStringLiteral("btnSave")}};
    return c;
}

RegistryConfig UsageMethodsRegistry()
{
    // Same pattern as the drug types, on table how with the HOW_TO column.
    RegistryConfig c = oneTextList(QStringLiteral("how"), QStringLiteral("HOW_TO"), QStringLiteral("วิธีใช้งาน"));
    c.objectName = QStringLiteral("TRef_How");
    c.title = QStringLiteral(" วิธีใช้งาน");
    c.rowSelection = true;
    c.listLead = QStringLiteral("HOW_TO");
    // Parameters follow the :p prefix plus the lower-case column, and rows are again matched on
    // auto through :pid.
    c.insertSql = QStringLiteral("insert into how (how_to) values (:phow_to)");
    c.updateSql = QStringLiteral("update how set how_to=:phow_to where auto =:pid");
    c.deleteSql = QStringLiteral("delete from how where auto =:pid");
    // Enter in the text does nothing; the saved text of an edit stays shown.
    c.keepFieldsAfterEdit = true;
    // Save is a tool button: it does not take the cursor.
    c.setup = [](RegistryScreen& s) { s.findChild<QPushButton*>(QStringLiteral("btnSave"))->setFocusPolicy(Qt::NoFocus); };
    return c;
}

RegistryConfig DiseasesRegistry()
{
    // Built by hand rather than from oneTextList because the list has two fields.
    RegistryConfig c;
    c.objectName = QStringLiteral("TRef_Sickness");
    c.title = QStringLiteral(" ทะเบียนโรค");
    c.table = QStringLiteral("sickness");
    // Only the group carries keptOnCancel.
    c.fields = {{.column = QStringLiteral("SICKNESS"), .label = QStringLiteral("ชื่อโรค")},
                {.column = QStringLiteral("SICK_GROUP"), .label = QStringLiteral("กลุ่มโรค"), .keptOnCancel = true}};
    c.columns = {{.column = QStringLiteral("SICKNESS"), .title = QStringLiteral("ประเภท"), .fit = ColumnFit::Stretch},
                 {.column = QStringLiteral("SICK_GROUP"), .title = QStringLiteral("กลุ่มโรค"), .alignment = Qt::AlignCenter,
                  .fit = ColumnFit::Flag}};
    c.rowSelection = true;
    c.sortLabel = QStringLiteral("  จัดเรียงโดย  ");
    // Two sort choices, each pairing the shown label with the column to order by: the disease name
    // or the group.
    c.sorts = {{QStringLiteral("ชื่อโรค"), QStringLiteral("SICKNESS")}, {QStringLiteral("กลุ่มโรค"), QStringLiteral("SICK_GROUP")}};
    c.insertSql = QStringLiteral("insert into Sickness (Sickness,Sick_Group) values (:pSickness,:pSick_Group)");
    c.updateSql = QStringLiteral("update Sickness set Sickness=:pSickness, Sick_Group=:pSick_Group where auto =:pid");
    c.deleteSql = QStringLiteral("delete from Sickness where auto =:pid");
    // Only the disease name is named as required.
    c.requiredColumn = QStringLiteral("SICKNESS");
    // Enter goes from the name to the group, then to the Save button.
    c.enterChains = {{QStringLiteral("SICKNESS"), QStringLiteral("SICK_GROUP"), QStringLiteral("btnSave")}};
    // After a save, the focus goes to the grid instead of staying in a field.
    c.onSaved = [](RegistryScreen& s) { s.grid()->setFocus(); };
    return c;
}

RegistryConfig SuppliersRegistry()
{
    // CodeRegistry gives the base from the code and name columns. The field list is then replaced
    // whole, so the fields below are the ones the screen shows.
    RegistryConfig c = CodeRegistry(QStringLiteral("supply"), QStringLiteral("CUST_NO"), QStringLiteral("CUST_NAME"),
                                    QStringLiteral("รหัสผู้ขาย"), QStringLiteral("ชื่อผู้ขาย"));
    c.objectName = QStringLiteral("TRef_Supply_Sql");
    c.title = QStringLiteral(" ทะเบียนผู้ขาย");
    using Kind = RegistryField::Kind;
    c.fields = {
        {.column = QStringLiteral("CUST_NO"), .label = QStringLiteral("รหัสผู้ขาย"), .maxLength = 5,
         .hint = QStringLiteral("( ไม่เกิน 5 หลัก )")},
        {.column = QStringLiteral("CUST_NAME"), .label = QStringLiteral("ชื่อผู้ขาย"), .maxLength = 80},
        {.column = QStringLiteral("CUST_ADD1"), .label = QStringLiteral("ที่อยู่"), .maxLength = 80},
        {.column = QStringLiteral("CUST_ADD2"), .maxLength = 80},
        {.column = QStringLiteral("CUST_ADD4"), .label = QStringLiteral("จังหวัด"), .maxLength = 80},
        {.column = QStringLiteral("CUST_ZIP"), .label = QStringLiteral("รหัสไปรษณีย์"), .maxLength = 5},
        {.column = QStringLiteral("CUST_TEL"), .label = QStringLiteral("โทร."), .maxLength = 25},
        {.column = QStringLiteral("CUST_FAX"), .label = QStringLiteral("FAX"), .maxLength = 25},
        CreditTermField(),
        {.column = QStringLiteral("CUST_DISC"), .label = QStringLiteral("ส่วนลดรวม %"), .kind = Kind::Number,
         .maxLength = 5, .addValue = QStringLiteral("0")},
        {.column = QStringLiteral("CUST_GROUP"), .label = QStringLiteral("เกรด"), .maxLength = 1,
         .hint = QStringLiteral("( 1 หลัก )")},
    };
    c.insertSql = QStringLiteral(
        "insert into supply (cust_no,cust_name,cust_add1,cust_add2,cust_add4,cust_zip,cust_tel,cust_fax,cust_cre,"
        "cust_disc,cust_group) values (:pcust_no,:pcust_name,:pcust_add1,:pcust_add2,:pcust_add4,:pcust_zip,"
        ":pcust_tel,:pcust_fax,:pcust_cre,:pcust_disc,:pcust_group)");
    // The update sets cust_no from :pcust_no but finds the row by the separate :pocust_no
    // parameter, so the code matched and the code written can differ.
    c.updateSql = QStringLiteral(
        "update supply set cust_no=:pcust_no,cust_name=:pcust_name,cust_add1=:pcust_add1,cust_add2=:pcust_add2,"
        "cust_add4=:pcust_add4,cust_zip=:pcust_zip,cust_tel=:pcust_tel,cust_fax=:pcust_fax,cust_cre=:pcust_cre,"
        "cust_disc=:pcust_disc,cust_group=:pcust_group where cust_no =:pocust_no");
    c.deleteSql = QStringLiteral("delete from supply where cust_no =:pcust_no");
    // No check for a code already there: the table's key decides on Save.
    c.afterAdd = RegistryRow::Key;
    // After both add and edit the row is chosen by key (RegistryRow::Key).
    c.afterEdit = RegistryRow::Key;
    c.searchClickCloses = true;
    // Enter in the credit term does nothing; the grade is reached with Tab.
    c.enterChains = {{QStringLiteral("CUST_NO"), QStringLiteral("CUST_NAME"), QStringLiteral("CUST_ADD1"),
                      QStringLiteral("CUST_ADD2"), QStringLiteral("CUST_ADD4"), QStringLiteral("CUST_ZIP"),
                      QStringLiteral("CUST_TEL"), QStringLiteral("CUST_FAX"), QStringLiteral("CUST_CRE")},
                     {QStringLiteral("CUST_GROUP"), QStringLiteral("CUST_DISC"), QStringLiteral("CUST_NO")}};
    // The envelope button is added with the supplier as addressee.
    c.setup = [](RegistryScreen& s) { AddEnvelopeButton(s, Addressee::Supplier); };
    return c;
}
