#pragma once
// The two twin windows that add lines to the visit shown: the lines of a
// product set (Tfsuit) or of one of the patient's earlier visits
// (Tfold_drug). A window works on the visit of its opening: it copies its
// lines there only while that visit is still the one its screen shows, and
// only the lines it shows: lists it could not read when it opened (the file
// was locked) are read and shown at the first press, and go in at the next.

#include "data/connection.h"
#include "visit/visitstore.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QTableWidget;

class VisitLinePicker : public QWidget {
    Q_OBJECT
public:
    // stillCurrent tells whether the visit is still the one the screen shows.
    VisitLinePicker(LineSource source, const QString& visitNumber, const QString& customerNo,
                     std::function<bool()> stillCurrent = {}, QWidget* parent = nullptr);

    LineSource source() const { return source_; }
    QString visitNumber() const { return visitNumber_; }
    // "กลับ -ใช้รายการยานี้": copies the lines shown into the visit.
    bool useLines();
    // Told when the press read the lines now and showed them instead.
    static QString LinesNowShownText();

Q_SIGNALS:
    void linesAdded(); // the visit's lines and totals changed

private:
    bool readChoices();
    bool loadLines();

    Connection db_;
    LineSource source_;
    QString visitNumber_;
    QString customerNo_;
    std::function<bool()> stillCurrent_;
    bool choicesRead_ = false;
    QComboBox* choice_;
    QTableWidget* grid_;
    QList<QVariantMap> lines_;
    bool linesRead_ = false;
};
