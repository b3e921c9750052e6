#pragma once
// The clinic's settings: the single row of quorvexsys (the business, its
// document prefixes, its printing and its tax modes) and whether the clinic
// is registered for VAT (sevrsys.F_PER1), as one typed value.
// ReadClinicSettings reads it; the shared state holds the copy read at the
// start, at each login and after the settings screens save, and printouts
// that must see a change made on another computer read it again at print
// time through the same reader.

#include "data/connection.h"

#include <QString>
#include <QVariantMap>

#include <array>

// The business as letterheads, envelopes and member cards print it.
struct BusinessDetails {
    QString name;     // OF_NAME
    QString add1;     // OF_ADD1
    QString add2;     // OF_ADD2
    QString province; // OF_ADD4
    QString zip;      // OF_ZIP
    QString tel;      // OF_TEL
    QString fax;      // OF_FAX
    QString email;    // OF_EMAIL
    QString taxId;    // OF_TAXID
};

struct ClinicSettings {
    bool stored = false; // the row exists
    QString officeNo;    // OF_NO
    BusinessDetails business;
    // The document prefixes PREFIX1..PREFIX9 (index 1 to 9; 0 unused).
    std::array<QString, 10> prefixes;
    QString salesForm;        // LINE5: the printed form of the sales documents
    bool pricesIncludeVat = false; // TYPE_VAT "1": printed prices include VAT
    bool vatRegistered = false;    // sevrsys.F_PER1 "1": the clinic is registered for VAT
    bool stockCardShowsBalance = true; // PACK other than "0"
    double printTop = 0;  // PRN_TOP, mm
    double printLeft = 0; // PRN_LEFT, mm
    // sevrsys.BACKUP_DIR2: a second folder that every backup is copied to
    // as well (another disk, a USB drive); empty for none.
    QString secondBackupFolder;

    QString prefix(int digit) const { return digit >= 1 && digit <= 9 ? prefixes.at(digit) : QString(); }
};

// The settings of a row as "select *" gives it (column names upper or lower
// case); an empty map gives the defaults with stored false.
ClinicSettings ClinicSettingsFromRow(const QVariantMap& row);

// Reads the row and sevrsys (F_PER1, BACKUP_DIR2); without a quorvexsys row, the defaults
// (stored false).
DbResult<ClinicSettings> ReadClinicSettings(const Connection& c);
