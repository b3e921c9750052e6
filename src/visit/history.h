#pragma once
// Looking back over the visits: a patient's medical record (every visit
// written out as one running text) and the visits by patient name with
// their report. Nothing here writes to the database.

#include "data/connection.h"
#include "data/dbresult.h"
#include "platform/print/pagemodel.h"
#include "platform/ui/keysetmodel.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class RowsModel;

// The visits of a patient in date order (by the date key, then the number).
DbResult<QList<QVariantMap>> ReadPatientVisits(const Connection& c, const QString& customerNo);
// The record text of those visits, visit after visit, ending with "---จบ---".
QStringList MedicalRecordLines(const QList<QVariantMap>& visits);
// The record as a printed document (its name and number from the first visit).
PageDocument MedicalRecordDocument(const QList<QVariantMap>& visits);

// The visits whose stored patient name contains the text (exact: equals it),
// as a list read a page at a time in name and number order.
KeysetQuery VisitsByNameQuery(const QString& text, bool exact);
DbResult<QList<QVariantMap>> ReadVisitsByName(const Connection& c, const QString& text, bool exact);
// The history report over visits.
PageDocument HistoryReportDocument(const QList<QVariantMap>& visits);

// The medical record screen.
class MedicalRecordScreen : public QWidget {
    Q_OBJECT
public:
    enum Mode { ByNumber, ByName, ByPartOfName, ByCard };
    enum Page { ChoicePage, RecordPage };

    explicit MedicalRecordScreen(QWidget* parent = nullptr);
    ~MedicalRecordScreen() override;

    Mode mode() const;
    void setMode(Mode m);
    int page() const;
    // "ประมวลผล": the record of the patient the list stands on.
    void process();
    QString recordText() const;
    // The customer number of the patient the list stands on.
    QString currentPatient() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void modeChanged();
    void enterInSearch();
    void copyRow(int row);
    void findPart();
    void choosePart(int row);
    int valueColumn() const;

    Connection db_;
    bool loaded_ = false;
    QStackedWidget* pages_;
    QList<QRadioButton*> modes_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QPushButton* process_;
    QTableView* patients_;
    KeysetModel* patientRows_;
    QWidget* partPanel_;
    QLineEdit* part_;
    QPushButton* partOk_;
    QTableView* partGrid_;
    RowsModel* partRows_;
    QLabel* morePatients_;
    QLabel* name_;
    QLabel* number_;
    QPlainTextEdit* record_;
};

// The treatment history by patient name.
class TreatmentHistoryScreen : public QWidget {
    Q_OBJECT
public:
    enum Page { HistoryPage, CustomerPage };

    explicit TreatmentHistoryScreen(QWidget* parent = nullptr);
    ~TreatmentHistoryScreen() override;

    int page() const;
    // Enter in the search field (contains) and "ประมวลผล" (exact name).
    void search(bool exact);
    // The visits of the last search, all read, for the report.
    DbResult<QList<QVariantMap>> listedVisits() const;
    KeysetModel* visits() const { return visits_; }

private:
    void showCurrent();
    void openCustomers();

    Connection db_;
    QString lookedAt_; // the visit whose look was last recorded
    QStackedWidget* pages_;
    QLineEdit* search_;
    QTableView* grid_;
    KeysetModel* visits_;
    QLineEdit* symptom_;
    QPlainTextEdit* remark_;
    QRadioButton* byNumber_;
    QTableView* customerGrid_;
    RowsModel* customers_;
    bool searched_ = false;
    bool exact_ = false;
    QString text_;
};
