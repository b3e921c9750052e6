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

PeriodReport IncomeReport();            // TfMaster2
PeriodReport TreatmentSummaryReport();  // TfMaster3
PeriodReport TreatmentDetailReport();   // TfMaster7
PeriodReport DiseaseReport();           // TCheck_By_Sickness
PeriodReport DiseaseGroupReport();      // TCheck_By_Group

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

class TfMaster2 : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TfMaster2(QWidget* parent = nullptr);
};

class TfMaster3 : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TfMaster3(QWidget* parent = nullptr);
};

class TfMaster7 : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TfMaster7(QWidget* parent = nullptr);
    // "Export CSV": true when the file was written.
    bool exportCsv();

protected:
    void rowsChanged() override;

private:
    QPushButton* export_ = nullptr;
};

class TCheck_By_Sickness : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TCheck_By_Sickness(QWidget* parent = nullptr);
};

class TCheck_By_Group : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TCheck_By_Group(QWidget* parent = nullptr);
};

// --- Doctors' work and the appointment table --------------------------------

PeriodReport DoctorWorkReport();   // TfMaster6
PeriodReport AppointmentReport();  // Trep_appointment

// The lines of "Appointment.txt"; the contact is the last line.
QStringList AppointmentExportLines(const PeriodRows& rows, const QString& contact);
// The contact line of the export: the business name and telephone number.
DbResult<QString> ReadAppointmentContact(const Connection& c);
QString AppointmentExportFile();

class TfMaster6 : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit TfMaster6(QWidget* parent = nullptr);
};

class Trep_appointment : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit Trep_appointment(QWidget* parent = nullptr);
    // "E&xport": true when the file was written.
    bool exportAppointments();

private:
    QWidget* exportPanel_ = nullptr;
    QLabel* exportPath_ = nullptr;
    QPlainTextEdit* exportText_ = nullptr;
};

// --- Fees by item code and by group -----------------------------------------

PeriodReport FeesByItemReport();   // Trep_service
PeriodReport FeesByGroupReport();  // Trep_group

class Trep_service : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit Trep_service(QWidget* parent = nullptr);
};

class Trep_group : public PeriodReportScreen {
    Q_OBJECT
public:
    explicit Trep_group(QWidget* parent = nullptr);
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
