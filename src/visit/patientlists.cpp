/*
 * Builds the two patient pickers and links them: a paged list of every patient, ordered by a
 * chosen column, and a small in-memory row model filled by a part-of-name search. The search also
 * shows a note when more patients matched than it lists. SeekPatientName and SeekPatientOfRow move
 * the paged list, either to a name prefix or to the number held in column 0 of a picked row.
 */
#include "visit/patientlists.h"

#include "data/textsearch.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/rowsmodel.h"

#include <QLabel>
#include <QTableView>

KeysetModel* NewPatientList(const Connection& c, QObject* parent)
{
    // A hundred thousand patients: read a page at a time in an indexed order.
    return new KeysetModel(c, PatientListHeaders(), parent);
}

void OrderPatientList(KeysetModel* list, const QString& lead)
{
    // The list is keyed on cust_no, and lead sets the order column; the paging reads from the
    // customer table.
    list->setQuery({.columns = PatientListColumns(), .from = QStringLiteral("customer"), .lead = lead,
                    .key = QStringLiteral("cust_no")});
}

RowsModel* NewPatientRows(const QString& nameTitle, QObject* parent)
{
    QStringList headers = PatientListHeaders();
    // Only the second header, the name column, is replaced, so PatientListHeaders must supply at
    // least two entries.
    headers[1] = nameTitle;
    return new RowsModel(headers, parent);
}

QLabel* NewMorePatientsNote(QWidget* parent)
{
    auto* note = new QLabel(QStringLiteral("พิมพ์เพิ่มเพื่อค้นหาให้แคบลง"), parent);
    note->setObjectName(QStringLiteral("lblMorePatients"));
    note->hide();
    return note;
}

DbResult<int> FillPatientsContaining(const Connection& c, RowsModel* rows, QLabel* more, const QString& text)
{
    // Every cell is turned into text, so the row model holds strings only. The count returned is
    // the rows shown, not how many patients matched.
    const DbResult<PatientsFound> found = PatientsContaining(c, text);
    if (!found) return found.failure();
    QVector<QStringList> shown;
    shown.reserve(found->rows.rows.size());
    for (const QVariantList& r : found->rows.rows) {
        QStringList row;
        for (const QVariant& v : r) row << v.toString();
        shown << row;
    }
    rows->setRows(std::move(shown));
    more->setVisible(found->more);
    return rows->rowCount();
}

void ClearPatientsContaining(RowsModel* rows, QLabel* more)
{
    rows->setRows({});
    more->hide();
}

void SizePatientColumns(QTableView* grid)
{
    FitGridColumns(grid, {ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Content, ColumnFit::Content, ColumnFit::Content});
}

DbResult<int> SeekPatientName(const Connection& c, KeysetModel* list, const QString& text)
{
    const DbResult<int> row = list->seekPrefix(text);
    // A failure or a found row (0 or more) is returned as is. Only a miss (-1) goes on to look for
    // a name with a title.
    if (!row || *row >= 0) return row;
    // The plain prefix is not there: only the names with a title are left.
    const DbResult<QString> name = FirstNameWithTitle(c, QStringLiteral("customer"), QStringLiteral("cust_name"), text);
    if (!name) return name.failure();
    // An empty name means no titled name matches either, so the result is -1 without a second
    // seek.
    if (name->isEmpty()) return -1;
    return list->seekPrefix(*name);
}

DbResult<int> SeekPatientOfRow(KeysetModel* list, const RowsModel* rows, int row)
{
    // A row outside the row model, such as -1 for no selection, counts as a miss and not as a
    // failure.
    if (row < 0 || row >= rows->rowCount()) return -1;
    return list->seekKey(rows->text(row, 0));
}
