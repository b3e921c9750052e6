#pragma once
// The visit screen (window TRecieve_Rent): one visit (a service row) with
// its patient, doctor, disease, symptoms and diagnosis, its treatment and
// dispensing lines with their totals and stock, moved through by number
// within the current number head. It is a document screen over the visits
// of the head (VisitStore); the pages that take the main page's place are
// widgets of their own (visitpages.h).

#include "documents/documentscreen.h"
#include "labels/druglabels.h"
#include "visit/visitrules.h"
#include "visit/visitstore.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class VisitAppointmentPage;
class VisitDiseasePage;
class DrugLabelPanel;
class VisitLabPage;
class QComboBox;
class QLineEdit;
class QLabel;
class OneLineLabel;
class QPlainTextEdit;
class QPushButton;
class VisitTextPage;
class RegistryScreen;
class VisitLinePicker;
class VisitFindPage;
class VisitPatientPage;
struct VisitHeading;

class VisitScreen : public DocumentScreen {
    Q_OBJECT
public:
    explicit VisitScreen(QWidget* parent = nullptr);
    ~VisitScreen() override;

    TaxMode taxMode() const { return taxMode_; }
    QString head() const { return store_.head(); }
    QString currentVisit() const { return current_; }

    // Shows the visit of that number; false (told) when it cannot be read.
    bool showVisit(const QString& number) { return showDocument(number); }

    // Commands. Each refuses with a message when the states do not allow it.
    void addVisit();
    void editVisit();
    bool saveVisit();
    void cancelVisit() { cancelDocument(); }
    void deleteVisit();
    void moveVisit(int step) { moveDocument(step); }
    void refreshVisits() { refreshDocuments(); }
    // The windows that add the lines of a product set or of an earlier visit.
    VisitLinePicker* openLinePicker(bool productSet);

    // The patient page; choosing a customer by number confirms it as "&ตกลง" does.
    void openPatientPage();
    void choosePatient(const QString& customerNo);
    // "เพิ่มผู้ป่วยใหม่" of the patient page: the patient registry opens
    // beside the visit adding a patient; once saved, the visit takes that
    // patient. Closed without saving, the patient page stays.
    RegistryScreen* addPatient();

    enum Page { MainPage, PatientPage, DiseasePage, TextPage, LabPage, AppointmentPage, SearchPage, FindPage };

    // The laboratory page and the appointment page of the visit shown.
    void openLabPage();
    void openAppointmentPage();
    bool saveLab();
    bool saveAppointment();

    // The drug-label panel: a clicked line, ticked positions, the request
    // the label sheet prints from.
    void openLabelPanel();
    void selectLabelLine(int row);
    void tickLabel(int position, bool on);
    const DrugLabelRequest& labelRequest() const;
    // "พิมพ์ " of the panel: the label sheet of the request, in a preview.
    void printLabels();

    // "ใบเสร็จ": opens the cash drawer, then the receipt of the visit shown
    // in the layout of the settings, in a preview (browsing only).
    void printReceipt();
    void printCertificate();

    // The find-by-number page of the head (the search page is the shell's).
    void openFindPage();

protected:
    bool prepare() override;
    void clearFields() override;
    bool showHeader(const QVariantMap& visit) override;
    QStringList lineCells(const QVariantMap& line) const override;
    void showTotals() override;
    void newLineOpened() override;
    void lineOpened(const QVariantMap& line) override;
    void showPickedItem(const QVariantMap& item, bool fromSearchText) override;
    std::optional<DocumentLine> lineFromPanel(const LineSession& session, const QVariantMap& item) override;
    void reloadLists() override { loadDoctors(); }
    void tellNumberSlip(NumberSlip slip) override;
    void firstShown() override;

private:
    struct Toolbar {
        QPushButton *search, *add, *edit, *remove, *lab, *appointment, *certificate, *cancel, *save, *prior, *next,
            *refresh, *receipt, *close;
    };
    struct HeaderFields {
        QLineEdit *number, *date, *due;
        QPushButton* find;
        QComboBox* credit;
    };
    struct PatientFields {
        QLineEdit *number, *card, *name, *birth, *age, *sex, *blood, *weight, *height, *allergy, *address1, *address2,
            *province, *telephone;
        QPushButton* pick;
    };
    struct VisitFields {
        QComboBox* doctor;
        QPushButton* reloadDoctors;
        QLineEdit *complaint, *sickness, *sickGroup;
        QPushButton *disease, *symptomsPage, *diagnosisPage;
        QPlainTextEdit *symptoms, *diagnosis;
        QLabel* picture;
    };
    struct TotalsBar {
        QLabel *big, *sum, *taxCaption, *tax, *total, *discountCaption;
        QLineEdit* discount;
        QPushButton* labels;
    };
    struct LineFields {
        QLineEdit *stock, *qty, *unit, *price, *taxRate, *discount;
        OneLineLabel* allergy;
    };

    QWidget* buildMainPage();
    void buildLineArea(QWidget* page);
    void bindCommands();

    void loadDoctors();
    void showDoctor(const QString& name);
    void applyFieldAccess();
    void fillPatient(const QVariantMap& customer);
    VisitHeading heading() const;
    void showStock(const QString& itemCode, int lineAuto);
    void showAllergyWarning();

    VisitStore store_;
    TaxMode taxMode_ = TaxMode::LumpSum;
    QVariantMap settings_; // the sevrsys row
    QString prefix_;
    QString branch_;
    QVariantMap patient_;           // the picked customer row
    QString lookedAt_;              // the visit whose look was last recorded
    std::optional<Doctor> storedDoctor_; // the doctor the visit shown was saved with
    QStringList doctorNames_;
    QPlainTextEdit* textTarget_ = nullptr;
    QList<QPointer<QWidget>> windows_; // line-adding windows opened from here

    Toolbar tools_;
    HeaderFields header_;
    PatientFields patientFields_;
    VisitFields visitFields_;
    TotalsBar totals_;
    LineFields line_;
    // The pages and the label panel, each made when first opened or asked
    // for (LazyPage); the builders connect them.
    void addPages();
    VisitPatientPage* patientPage() const;
    VisitDiseasePage* diseasePage() const;
    VisitTextPage* textPage() const;
    VisitLabPage* labPage() const;
    VisitAppointmentPage* appointmentPage() const;
    VisitFindPage* findPage() const;
    DrugLabelPanel* labelPanel() const;
    void closeLabelPanel();
    LazyPage *patientHolder_, *diseaseHolder_, *textHolder_, *labHolder_, *appointmentHolder_, *findHolder_;
    LazyPage* labelHolder_;
};
