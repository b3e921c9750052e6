#pragma once
// The pages of the visit screen that take the place of its main page: the
// patient page, the disease page, the full-page text editor, the laboratory
// and appointment pages, the search over all visits and the find-by-number
// page; and the drug-label panel. Each page is its own widget with its own
// fields; the visit screen opens it and takes what it gives back.

#include "data/connection.h"
#include "labels/druglabels.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class KeysetModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class RowsModel;

// The visit as the lab and appointment pages show it above their fields.
struct VisitHeading {
    QString number, date, doctor, customerNo, customerCard, customerName;
};

// The patient page: the customers by number, name, part of the name or
// national ID; "&ตกลง" gives the customer of the list.
class VisitPatientPage : public QWidget {
    Q_OBJECT
public:
    VisitPatientPage(const Connection& db, QWidget* parent = nullptr);
    // Opens with the search by name; the list re-read.
    void open();
    QString currentCustomer() const;
    // Moves the list to a patient by number (one just added).
    void showPatient(const QString& customerNo);

Q_SIGNALS:
    void chosen(const QString& customerNo);
    void cancelled();
    // "เพิ่มผู้ป่วยใหม่": a patient not yet in the registry.
    void addRequested();

private:
    int choice() const;
    void choiceChanged();
    void enterInSearch();

    const Connection& db_;
    QList<QRadioButton*> by_;
    QLabel* searchLabel_;
    QLineEdit* search_;
    QPushButton* ok_;
    QPushButton* add_;
    QTableView* grid_;
    KeysetModel* customers_;
    QTableView* nameGrid_;
    RowsModel* names_;
    QLabel* morePatients_;
};

// The disease page: "กลับ" gives the disease and group of the list.
class VisitDiseasePage : public QWidget {
    Q_OBJECT
public:
    VisitDiseasePage(const Connection& db, QWidget* parent = nullptr);
    void open();

Q_SIGNALS:
    void chosen(const QString& sickness, const QString& group);

private:
    void enterInSearch();

    const Connection& db_;
    QLineEdit* search_;
    QPushButton* back_;
    QTableView* grid_;
    RowsModel* diseases_;
};

// The full-page editor of the symptoms or the diagnosis.
class VisitTextPage : public QWidget {
    Q_OBJECT
public:
    explicit VisitTextPage(QWidget* parent = nullptr);
    void open(const QString& caption, const QString& patient, const QString& text, bool writable, int limit);

Q_SIGNALS:
    void back(const QString& text, bool writable);

private:
    QLabel* caption_;
    QLabel* patient_;
    QPlainTextEdit* text_;
    bool writable_ = false;
};

// The laboratory record of the visit shown, with its add, edit, save,
// cancel, print and back.
class VisitLabPage : public QWidget {
    Q_OBJECT
public:
    VisitLabPage(const Connection& db, QWidget* parent = nullptr);
    void open(const VisitHeading& visit);
    bool save();
    QString modeWord() const; // "", "add", "edit"

Q_SIGNALS:
    void closed();

private:
    enum class Mode { Browse, Adding, Editing };
    void showStored();
    void setEditing(bool on);

    const Connection& db_;
    VisitHeading visit_;
    Mode mode_ = Mode::Browse;
    QList<QLineEdit*> heading_;
    QLineEdit* number_;
    QLineEdit* purpose_;
    QPlainTextEdit* result_;
    QLineEdit* examiner_;
    QPushButton* print_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* cancel_;
    QPushButton* save_;
    QPushButton* back_;
};

// The next appointment of the visit shown.
class VisitAppointmentPage : public QWidget {
    Q_OBJECT
public:
    VisitAppointmentPage(const Connection& db, QWidget* parent = nullptr);
    void open(const VisitHeading& visit, const QVariantMap& stored);
    bool save();

Q_SIGNALS:
    void saved();
    void closed();

private:
    void setWritable(bool on);

    const Connection& db_;
    VisitHeading visit_;
    QList<QLineEdit*> heading_;
    QLineEdit* date_;
    QLineEdit* time_;
    QPlainTextEdit* purpose_;
};

// The find-by-number page over the visits of the head.
class VisitFindPage : public QWidget {
    Q_OBJECT
public:
    VisitFindPage(const Connection& db, QWidget* parent = nullptr);
    void open(const QString& head, const QString& current);

Q_SIGNALS:
    void found(const QString& visitNumber); // every change moves the visit screen
    void back();

private:
    void goToNumber(const QString& number);

    const Connection& db_;
    QString head_;
    QLineEdit* number_;
    QTableView* grid_;
    KeysetModel* visits_;
};

// The drug-label panel: which line's item goes to which of the twelve
// positions of the label sheet.
class DrugLabelPanel : public QWidget {
    Q_OBJECT
public:
    explicit DrugLabelPanel(QWidget* parent = nullptr);
    void open(double top, double left);
    // A line clicked: its item and the quantity it hands out, the visit's
    // date, and the patient the labels are for.
    struct Choice {
        QString itemCode, quantity, date, customerNo, customerName, age;
    };
    void selectLine(const Choice& choice);
    void tick(int position, bool on);
    const DrugLabelRequest& request() const { return request_; }

Q_SIGNALS:
    void printRequested();
    void closed();

private:
    DrugLabelRequest request_;
    Choice choice_;
    QList<QCheckBox*> ticks_;
    QList<QLineEdit*> codes_;
    QLineEdit* top_;
    QLineEdit* left_;
};
