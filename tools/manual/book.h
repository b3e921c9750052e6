#pragma once
// The user manual as built: the pages copied from the source folder, the
// screenshots in images/, each carrying the identity of the build that
// drew it, and the check that every link and picture of every page is
// there and every picture is of this build.

#include <QString>
#include <QStringList>

class QImage;

// The PNG text key that holds the build's identity in every screenshot.
inline constexpr const char* BuildStampKey = "velinka-build";
// The PNG text key that names the screen shown.
inline constexpr const char* ScreenKey = "velinka-screen";
// The file in the built manual that says a folder is one this tool made
// (it may be emptied and made again); it holds the stamp.
inline constexpr const char* MarkerFileName = ".velinka-manual";

// The identity of a build: the SHA-256 of the program file, in hex; empty
// with *error when the file cannot be read. A program built from other
// sources (or with other options) is another file and so another stamp.
QString BuildStamp(const QString& programFile, QString* error);

// Empties (or makes) the output folder and copies the pages and style
// sheets of the source folder into it; false with *error when the output
// folder is a folder this tool did not make, or a copy fails.
bool CopyBook(const QString& sourceFolder, const QString& outputFolder, QString* error);

// Writes the marker file with the stamp once the book is complete.
bool MarkBook(const QString& outputFolder, const QString& stamp, QString* error);

// The links (href) and pictures (src) of a page, as written.
QStringList PageLinks(const QString& html);

// Every problem of a built manual, one line each naming the page and the
// link or picture: a link to a page, picture or anchor that is not there,
// a page that no page links to, a picture no page shows, a picture without
// the stamp or with another build's stamp. Links to other sites (a scheme
// such as https: or mailto:) are not followed.
QStringList CheckBook(const QString& folder, const QString& stamp);

// Whether a picture is more than one flat colour (a window drawn before
// its widgets were, or a grab of nothing, is one colour).
bool LooksDrawn(const QImage& image);
