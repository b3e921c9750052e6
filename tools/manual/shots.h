#pragma once
// The screenshots of the manual: the program's own screens opened from its
// menu on demo data, in a frame of 1366 x 768, each written as a PNG that
// carries the build's stamp.

#include <QString>
#include <QStringList>

struct ShotOptions {
    QString imagesFolder; // where the PNGs go
    QString stamp;        // the build's identity, written into every PNG
    QString workFolder;   // an empty folder: the demo data folder and app_path.txt are made in it
    int months = 2;       // of demo visits, ending today
};

// Takes every screenshot; returns the problems (a screen that could not be
// opened, a message the program showed, a picture that came out blank, a
// file that could not be written), empty when all went well. Prints one
// line per picture to standard output.
QStringList TakeScreenshots(const ShotOptions& options);
