#pragma once
// Seeds a data folder with a demo clinic: business details, an
// administrator, doctors, employees, patients, items, product sets,
// suppliers and months of trade: goods received, visits with their
// laboratory results and appointments, credit visits and their billing,
// sales, quotations and quoted treatment plans. The same generator, with
// larger numbers, makes the years of a busy clinic that the speed work
// measures against.

#include <QDate>
#include <QString>

class QTextStream;

struct DemoOptions {
    int months = 4;            // of visits, ending today
    int visitsPerDay = 25;     // on average over every day of the week; Sundays are quiet
    int linesPerVisit = 4;     // on average
    int items = 120;
    int patients = 600;
    int doctors = 4;
    int suppliers = 8;
    int salesPerDay = 2;       // sales documents, on average
    int quotationsPerWeek = 2; // quotations, and as many quoted treatment plans
    int visitsPerLabResult = 10; // one visit in this many has a laboratory result
    int productSets = 20;
    quint32 seed = 2569;
    QDate today = QDate::currentDate();

    // About 200 visits a day, 5,000 items, 100,000 patients, 200 product
    // sets, 5 to 10 sales a day, a few quotations a week.
    static DemoOptions busyClinic(int years);
};

// The administrator of the demo data; the users "head" (level 2) and
// "counter" (level 5) log in with the same password.
inline constexpr const char* DemoAdminUser = "admin";
inline constexpr const char* DemoAdminPassword = "1234";

// Creates folder/dat_clinic.abs (the folder is made when missing) and fills
// it. A database already there is refused, so real data is never mixed with
// demo rows. The log, when given, gets the progress and the row counts.
bool GenerateDemoData(const QString& folder, const DemoOptions& options, QString* error, QTextStream* log = nullptr);
