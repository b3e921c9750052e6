#pragma once
// The lists a patient is picked from (the visit's patient page, the medical
// record): each row shows enough to tell two patients of one name apart
// (number, name, national ID, birth date, telephone), a pick is by number,
// and a name is found typed with or without its title.

#include "data/connection.h"
#include "data/dbresult.h"

#include <QString>

class KeysetModel;
class QLabel;
class QObject;
class QTableView;
class RowsModel;
class QWidget;

// The list of every patient, by the order column given (empty: number).
KeysetModel* NewPatientList(const Connection& c, QObject* parent);
void OrderPatientList(KeysetModel* list, const QString& lead);
// The rows of a search by part of the name; the name column headed nameTitle.
RowsModel* NewPatientRows(const QString& nameTitle, QObject* parent);
// The note under those rows when more patients match than they show.
QLabel* NewMorePatientsNote(QWidget* parent);
// Fills them with the first patients whose name contains the text (a page),
// and shows the note when more match; their number.
DbResult<int> FillPatientsContaining(const Connection& c, RowsModel* rows, QLabel* more, const QString& text);
// Empties them and hides the note.
void ClearPatientsContaining(RowsModel* rows, QLabel* more);
// The name takes the width the other columns leave.
void SizePatientColumns(QTableView* grid);

// Moves the list (ordered by name) to the first name that starts with the
// text, or with a title and then the text; the row, -1 when none.
DbResult<int> SeekPatientName(const Connection& c, KeysetModel* list, const QString& text);
// Moves the list to the patient of a row of the part-of-name rows.
DbResult<int> SeekPatientOfRow(KeysetModel* list, const RowsModel* rows, int row);
