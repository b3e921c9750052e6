/*
 * Holds shared pieces for registry screens: the message texts, a code-and-name registry
 * configuration, a credit-term combo field and an envelope button. CodeRegistry sets up one-row
 * editing with the key column required and the last row shown after a cancel or delete. Its two
 * searches match the code whole, ignoring case, and the name by prefix.
 */
#include "registries/registryparts.h"

#include "data/terms.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/registryscreen.h"

#include <QPushButton>

QString NoCodeText() { return QStringLiteral("ไม่มีข้อมูลรหัสลูกค้า ... "); }
QString CancelledText() { return QStringLiteral("ข้อมูล ถูกยกเลิก... "); }
QString CreditWrongText() { return QStringLiteral("ข้อมูลเครดิตไม่ถูกต้อง"); }

RegistryConfig CodeRegistry(const QString& table, const QString& key, const QString& nameColumn,
                            const QString& codeTitle, const QString& nameTitle)
{
    RegistryConfig c;
    c.table = table;
    c.key = key;
    c.listGrid = false;
    c.showRow = true;
    c.requiredColumn = key;
    c.requiredText = NoCodeText();
    c.cancelText = CancelledText();
    c.afterCancel = RegistryRow::Last;
    c.afterDelete = RegistryRow::Last;
    c.search = {{QStringLiteral("รหัส"), QStringLiteral("รหัสที่ต้องการค้นหา"), key,
                 RegistrySearch::Match::WholeIgnoringCase},
                {QStringLiteral("ชื่อ"), QStringLiteral("ชื่อที่ต้องการค้นหา"), nameColumn, RegistrySearch::Match::Prefix}};
    // Index 1 preselects the second search, the name search.
    c.searchPreset = 1;
    c.searchColumns = {{.column = key, .title = codeTitle}, {.column = nameColumn, .title = nameTitle, .fit = ColumnFit::Stretch}};
    c.searchBeside = nameColumn;
    return c;
}

RegistryField CreditTermField(const QString& column)
{
    return {.column = column, .label = QStringLiteral("เครดิต"), .kind = RegistryField::Kind::Combo,
            .items = CreditTerms(), .editable = true, .notListedText = CreditWrongText(),
            .addValue = QStringLiteral("สด")};
}

void AddEnvelopeButton(RegistryScreen& s, Addressee who, const QString& toolTip)
{
    // The button is added to the screen with the object name btnEnvelope.
    QPushButton* b = s.addButton("btnEnvelope", QStringLiteral("ซอง จม."));
    if (!toolTip.isEmpty()) b->setToolTip(toolTip);
    // The key is read from the row selected at the time of the click, and with no row selected the
    // click does nothing.
    QObject::connect(b, &QPushButton::clicked, &s, [&s, who] {
        if (s.currentRow() < 0) return;
        const Attempt<PageDocument> doc = EnvelopeDocument(s.connection(), who, s.rowValue(s.config().key).toString());
        // On a refusal the reason is shown and no preview opens.
        if (!doc) {
            TellRefusal(doc.refusal());
            return;
        }
        showPrintPreview(*doc, &s);
    });
}
