#pragma once
// The visit screen: one visit (a service row) with its patient, doctor,
// disease, symptoms and diagnosis, its treatment and dispensing lines with
// their totals and stock, moved through by number within the current number
// head. It is a document with lines: its header and line states and every
// command's state come from one DocumentController; the pages that take the
// main page's place are widgets of their own (visitpages.h).

#include "data/connection.h"
#include "labels/druglabels.h"
#include "platform/ui/documentstate.h"
#include "visit/visitrules.h"
#include "visit/visitstore.h"

#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <optional>

class VisitAppointmentPage;
class VisitDiseasePage;
class DrugLabelPanel;
class ItemPicker;
class VisitLabPage;
class LinePanel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class VisitTextPage;
class TVisitLinePicker;
class VisitFindPage;
class VisitPatientPage;
class VisitSearchPage;
struct VisitHeading;

class TRecieve_Rent : public QWidget {
    Q_OBJECT
public:
    explicit TRecieve_Rent(QWidget* parent = nullptr);
    ~TRecieve_Rent() override;

    QString mode() const { return StateWord(doc_.header()); }   // "normal", "add", "edit"
    QString lineMode() const { return StateWord(doc_.line()); } // "normal", "add", "edit"
    const DocumentController& document() const { return doc_; }
    TaxMode taxMode() const { return taxMode_; }
    QString head() const { return head_; }
    QString currentVisit() const { return current_; }
    const Connection& connection() const { return db_; }

    // Shows the visit of that number; false (told) when it cannot be read.
    bool showVisit(const QString& number);

    // Commands. Each refuses with a message when the states do not allow it.
    void addVisit();
    void editVisit();
    bool saveVisit();
    void cancelVisit();
    void deleteVisit();
    void moveVisit(int step);
    void refreshVisits();
    void addLine();
    void editLine();
    bool saveLine();
    void closeLinePanel();
    void deleteLine();
    // The windows that add the lines of a product set or of an earlier visit.
    TVisitLinePicker* openLinePicker(bool productSet);

    // The patient page; choosing a customer by number confirms it as "&ตกลง" does.
    void openPatientPage();
    void choosePatient(const QString& customerNo);

    enum Page { MainPage, PatientPage, DiseasePage, TextPage, LabPage, AppointmentPage, SearchPage, FindPage };
    int page() const;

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

    // The search over all visits, and the find-by-number page of the head.
    void openSearchPage();
    void searchEnter();
    void searchBack();
    void openFindPage();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Toolbar {
        QWidget* bar = nullptr;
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
    struct LineCommands {
        QTableWidget* grid;
        QWidget* box; // the commands beside the grid
        QPushButton *add, *copy, *set, *edit, *remove;
    };
    struct LineFields {
        LinePanel* panel;
        ItemPicker* picker;
        QLineEdit *stock, *qty, *unit, *price, *taxRate, *discount;
        QLabel* allergy;
    };

    QWidget* buildMainPage();
    void buildLinePanel(QWidget* parent);
    void bindCommands();
    void connectPages();

    void firstActivation();
    bool ready();
    void loadDoctors();
    void showDoctor(const QString& name);
    void applyFieldAccess();
    void clearVisitFields();
    void fillPatient(const QVariantMap& customer);
    void showLines();
    void showTotals(const VisitTotals& t);
    void recomputeDueDate();
    void backToMain();
    VisitHeading heading() const;
    bool refuse(DocCommand command, const QString& text = QString());
    // line panel
    void itemPicked(const QVariantMap& item, bool fromSearchText);
    void showStock(const QString& itemCode, int lineAuto);
    void showAllergyWarning();

    Connection db_;
    DocumentController doc_;
    bool activated_ = false;
    bool ready_ = false;
    TaxMode taxMode_ = TaxMode::LumpSum;
    QVariantMap settings_; // the sevrsys row
    QString head_;
    QString prefix_;
    QString branch_;
    QString current_;               // the visit shown
    QString remembered_;            // the visit being edited
    QVariantMap patient_;           // the picked customer row
    std::optional<Doctor> storedDoctor_; // the doctor the visit shown was saved with
    QStringList doctorNames_;
    QList<QVariantMap> lineRows_;
    std::optional<QVariantMap> lineItem_; // the item of the line on the panel
    QPlainTextEdit* textTarget_ = nullptr;
    QList<QPointer<QWidget>> windows_; // line-adding windows opened from here

    QStackedWidget* pages_;
    QStackedWidget* linesArea_;
    Toolbar tools_;
    HeaderFields header_;
    PatientFields patientFields_;
    VisitFields visitFields_;
    TotalsBar totals_;
    LineCommands lineCommands_;
    LineFields line_;
    VisitPatientPage* patientPage_;
    VisitDiseasePage* diseasePage_;
    VisitTextPage* textPage_;
    VisitLabPage* labPage_;
    VisitAppointmentPage* appointmentPage_;
    VisitSearchPage* searchPage_;
    VisitFindPage* findPage_;
    DrugLabelPanel* labelPanel_;
};
