#pragma once
// The report screens over the visits of a period: the income summary, the
// treatments (summary and detail), the treatments by disease and by disease
// group, the doctors' work, the appointment table and the fee reports by
// item code and by group. Each is a PeriodReport (periodreport.h) and a
// window class of its own name.

#include "platform/ui/screenentry.h"
#include "reports/periodreport.h"

class QLabel;
class QPlainTextEdit;

// --- The visits of a period -------------------------------------------------

PeriodReport IncomeReport();            // IncomeReportScreen, window "TfMaster2"
PeriodReport TreatmentSummaryReport();  // TreatmentSummaryScreen, window "TfMaster3"
PeriodReport TreatmentDetailReport();   // TreatmentDetailScreen, window "TfMaster7"
PeriodReport DiseaseReport();           // DiseaseReportScreen, window "TCheck_By_Sickness"
PeriodReport DiseaseGroupReport();      // DiseaseGroupReportScreen, window "TCheck_By_Group"

// The captions that sevrsys.CATAGORY chooses for the income summary's
// report: its title and its date heading.
struct IncomeCaptions {
    QString title;
    QString dateHeading;
};
IncomeCaptions IncomeReportCaptions(const QString& category);

// The disease groups the group report offers: those the visits carry, each once.
DbResult<QStringList> ReadDiseaseGroups(const Connection& c);

// The treatment detail's export: a line of the column names, then a line
// per row, every value in single quotes, commas between.
QStringList TreatmentExportLines(const PeriodRows& rows);
// Its file: "รายงานการตรวจรักษา.csv" in the folder "CSV" of the data folder.
QString TreatmentExportFolder();
QString TreatmentExportFile();
// The spreadsheet of the same rows (the grid's columns, PeriodSheet) goes
// beside it: "รายงานการตรวจรักษา.xlsx".
QString TreatmentSheetFile();

class IncomeReportScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit IncomeReportScreen(QWidget* parent = nullptr);
};

class TreatmentSummaryScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TreatmentSummaryScreen(QWidget* parent = nullptr);
};

class TreatmentDetailScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TreatmentDetailScreen(QWidget* parent = nullptr);
    // "Export CSV": true when the file was written.
    bool exportCsv();
    // "Excel (.xlsx)": true when the spreadsheet was written.
    bool exportSheet();

protected:
    void rowsChanged() override;

private:
    QPushButton* export_ = nullptr;
    QPushButton* exportSheet_ = nullptr;
};

class DiseaseReportScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit DiseaseReportScreen(QWidget* parent = nullptr);
};

class DiseaseGroupReportScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit DiseaseGroupReportScreen(QWidget* parent = nullptr);
};

// --- Doctors' work and the appointment table --------------------------------

PeriodReport DoctorWorkReport();   // DoctorWorkScreen, window "TfMaster6"
PeriodReport AppointmentReport();  // AppointmentReportScreen, window "Trep_appointment"

// The lines of "Appointment.txt"; the contact is the last line.
QStringList AppointmentExportLines(const PeriodRows& rows, const QString& contact);
// The contact line of the export: the business name and telephone number.
DbResult<QString> ReadAppointmentContact(const Connection& c);
QString AppointmentExportFile();
// The spreadsheet of the same rows (the grid's columns): "Appointment.xlsx"
// in the data folder.
QString AppointmentSheetFile();

class DoctorWorkScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit DoctorWorkScreen(QWidget* parent = nullptr);
};

class AppointmentReportScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit AppointmentReportScreen(QWidget* parent = nullptr);
    // "E&xport": true when the file was written.
    bool exportAppointments();
    // "Excel (.xlsx)": true when the spreadsheet was written; refused
    // before a run that found appointments.
    bool exportSheet();

private:
    QWidget* exportPanel_ = nullptr;
    QLabel* exportPath_ = nullptr;
    QPlainTextEdit* exportText_ = nullptr;
};

// --- Fees by item code and by group -----------------------------------------

PeriodReport FeesByItemReport();   // FeesByItemScreen, window "Trep_service"
PeriodReport FeesByGroupReport();  // FeesByGroupScreen, window "Trep_group"

class FeesByItemScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit FeesByItemScreen(QWidget* parent = nullptr);
};

class FeesByGroupScreen : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit FeesByGroupScreen(QWidget* parent = nullptr);
};

// The headless documents of the doctors' and the fee reports (part of
// RegisterVisitReportPrintables).
void RegisterDoctorReportPrintables();
void RegisterFeeReportPrintables();

// The main-menu entries of these screens.
QList<ScreenEntry> VisitReportScreens();
// "velinka print" documents: income, treatments, treatments-detail,
// by-disease, by-disease-group, doctors-work, appointments, fees-by-code,
// fees-by-group.
void RegisterVisitReportPrintables();
