#pragma once
// Running document numbers (visits, trade documents): 11 characters, the
// head (a 4-character prefix and a kind digit) and a 6-digit running part
// with leading zeros. Every head has its own sequence; the first number of a
// head is asked once, every later one is the highest stored number plus one.

#include "data/dbresult.h"

#include <QString>

#include <optional>

// The first five characters of the numbers of a prefix and kind digit.
QString DocumentHead(const QString& prefix, const QString& kindDigit);

// The width of the running part.
inline constexpr int RunningPartWidth = 6;

// A whole number as a running part is typed: an optional minus sign and
// digits, nothing else (no blanks, no plus sign).
bool IsWholeNumberText(const QString& text);

// The first number of a head is asked by AskFirstDocumentNumber, and a new
// document's number given by NewDocumentNumber, of platform/ui/toldrules.h:
// they ask and tell through the message service, with the rules below.

// The number after the last stored number of the head: its running part
// (characters 6 to 11) plus one, zero-filled to 6 digits. A running part
// that is no number is kept unchanged, for CheckDocumentNumber to refuse.
QString NumberAfter(const QString& head, const QString& lastNumber);

// Why no number can be issued.
enum class NumberSlip {
    None,
    ShortHead,   // the prefix is not 4 characters: no number of the head can be counted on
    NotANumber,  // the running part is no whole number
    PastLast,    // the running part has passed 999999
    WrongLength, // the running part is not 6 characters (the answer was told so when asked)
    Negative,    // the running part has a minus sign ("-00001", even "-00000")
};

// A head numbers documents only when it is 5 characters: a 4-character
// prefix and the kind digit. Checked before the first number is asked.
NumberSlip CheckDocumentHead(const QString& head);

// A number is issued only when its running part (characters 6 on) is
// exactly 6 characters, a whole number, not negative and not past 999999.
NumberSlip CheckDocumentNumber(const QString& number);

// What the user is told of a slip: empty for None, for WrongLength (told
// when the number was asked) and for ShortHead, which the screen words with
// ShortPrefixText because it knows where its prefix is set.
QString NumberSlipText(NumberSlip slip);

// What is wrong with a prefix that is not 4 characters and where to set it
// right: the field of the document-settings screen that holds it, or, for
// a prefix that no screen sets (an empty field name), the administrator.
QString ShortPrefixText(const QString& prefix, const QString& settingsField);

class Connection;

// The highest stored number under a head in a document table's number
// column (e.g. service.SERV_NO), or empty when the head has none. Numbers
// under one head all have a 6-digit running part, so the highest text is
// the highest number; the lookup reads the column's unique index. A read
// that fails is a failure, never "no number yet" (which would ask the first
// number again).
DbResult<QString> LastStoredNumber(const Connection& c, const QString& table, const QString& column, const QString& head);

// Moving through the numbers of a head in a document table's number column
// (service.SERV_NO, invoice.INV_NO, ...) without holding a list open: each
// move is one range of the column's unique index. An empty number: there is
// none. A read that fails is a failure.
DbResult<QString> FirstNumberOfHead(const Connection& c, const QString& table, const QString& column, const QString& head);
// The number after (step 1) or before (step -1) a number inside the head, or
// empty at the end.
DbResult<QString> NeighbourNumber(const Connection& c, const QString& table, const QString& column, const QString& head,
                                  const QString& from, int step);
// The first number of the head that starts with the text, or empty (also
// for a text that leads outside the head).
DbResult<QString> NumberStartingWith(const Connection& c, const QString& table, const QString& column,
                                     const QString& head, const QString& text);

// Notes a new number in its column of the number record (que).
DbStatus NoteLastNumber(const Connection& c, const QString& queColumn, const QString& number);
