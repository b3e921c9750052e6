#pragma once
// The process-wide record of start-up values, the user's level and the
// modes the main menu sets just before it opens a multi-purpose screen.

#include "data/clinicsettings.h"
#include "data/engine.h"

#include <QString>

struct SharedState {
    QString DataFolder;     // the content of app_path.txt, ending with a separator
    QString DatabaseFile;   // DataFolder + "dat_clinic.abs"
    DatabaseLocation Database; // a server named by database.ini; the embedded file otherwise
    int DbMaxConnections = 5;
    bool DbMultiUser = true;
    // The settings row as last read: at the start, at each login and after
    // the settings screens save (HoldClinicSettings).
    ClinicSettings Settings;
    BusinessDetails Business;  // Settings.business
    bool BusinessRead = false; // Settings holds the stored row (a start under another's lock may not have read it)
    int UserLevel = 0;      // 0 nobody logged in, 1..5 the user's level
    QString UserName;       // the USRNAME of the user logged in, as typed; empty when nobody
    int TradeMode = 3;      // 3 goods received, 1 sale, 7 quotation
    QString BuySaleReportKind = QStringLiteral("0"); // "0" purchases, "1" sales
};

SharedState& shared();

// Holds settings just read: Settings, Business, BusinessRead.
void HoldClinicSettings(const ClinicSettings& settings);
