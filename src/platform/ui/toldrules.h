#pragma once
// The rules of the data layer as the screens use them: each one asks or
// tells through the message service (messageservice.h) what its rule
// gives as a value or a slip, with the words the screens have always used.

#include <QDate>
#include <QString>

#include <optional>

class QSqlQuery;
struct SheetTable;

// Yes when the text reads as a number (ReadNumber); otherwise tells the
// user so ("ตัวเลข...ไม่ถูกต้อง ").
bool IsNumberText(const QString& text);

// The date of a date text (ReadDate). A text not 10 characters long
// (trimmed) tells the user the date is incomplete, a text that is no date
// that it is wrong; both give the zero date.
QDate TextToDate(const QString& text);

// The due date of a date text under a credit term, and the last day of a
// warranty (ComputeDueDate, ComputeWarrantyEndDate). A date text that reads
// but is no date is told as TextToDate tells it and gives the empty date; a
// part that is no number is told as an error and gives an empty text.
QString DueDate(const QString& dateText, const QString& term);
QString WarrantyEndDate(const QString& dateText, const QString& term);

// The amount in words (BahtText); an amount that is not a number is told as
// an error and gives an empty text.
QString BahtTextTold(const QString& amountText);

// Writes the rows of an executed query to the file (WriteQueryExport) and
// tells the user when there are no rows (nothing written), when the file
// was saved and when it could not be. True when the file was written.
bool ExportQueryToFile(const QString& path, QSqlQuery& query);

// Writes the table as a spreadsheet (WriteSpreadsheet of data/spreadsheet.h)
// and tells the user where it was saved, or that it could not be with the
// reason under it (the earlier file then stays as it was). True when written.
bool ExportSpreadsheet(const QString& path, const SheetTable& table);

// Asks the user for the first running part of a head (cancelling gives
// "000001") and tells at once when the answer is not a whole number or not
// 6 characters long; gives the head and the answer as typed.
QString AskFirstDocumentNumber(const QString& head);

// The number for a new document of the head: asked when the head has no
// stored number yet, else the number after the last one; nothing when it
// is refused (the document is then not saved), with the slip told.
std::optional<QString> NewDocumentNumber(const QString& head, const QString& lastStoredNumber);
