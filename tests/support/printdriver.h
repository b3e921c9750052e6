#pragma once
// Reading back what printouts and exports give, for tests: the texts of a
// named element on a laid-out page, the headless print and export
// commands, a PDF's text and a code-page-874 file's text.

#include "platform/print/pagemodel.h"

#include <QString>
#include <QStringList>

// The texts of the elements of that name on a page, in page order.
QStringList namedTexts(const DocumentPage& page, const char* name);

// The one element of that name on a page (the test ends when there is
// none or more than one).
PageItem only(const DocumentPage& page, const char* name);

// What a headless command returned and wrote.
struct CommandRun {
    int code = -1;
    QString out, err;
};
CommandRun runPrint(const QStringList& args);
CommandRun runExport(const QStringList& args);

// The text of a PDF as pdftotext reads it (with -layout when asked); empty
// when pdftotext is missing.
QString pdfText(const QString& file, bool layout = false);

// A file written in code page 874, as text.
QString readCp874(const QString& file);
