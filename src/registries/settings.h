#pragma once
// The two one-row settings screens: the business details (quorvexsys) and
// the document and print settings (sevrsys, part of it copied into
// quorvexsys, and the PromptPay code of payment_qr). Neither adds nor
// deletes a row.

#include "data/connection.h"

#include <QHash>
#include <QWidget>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

// Edit / Refresh / Cancel / Save / Close over one stored row: in browse edit,
// refresh and close are enabled and the fields read-only; while editing each
// of these is reversed. Closing tells that the values count from the next
// start of the program.
//
// The stored values are read when the window is first shown, by Refresh and
// (on the document settings) by Edit. A read that fails is told and changes
// nothing on the screen. Editing starts only once the stored values have
// been read: until then Edit reads them again first, so a window opened
// while another computer held the file works once the file is free, and a
// save never writes back values it did not read.
class SingleRecordScreen : public QWidget {
    Q_OBJECT
public:
    bool isEditing() const { return editing_; }

protected:
    SingleRecordScreen(const char* objectName, const QString& title, const QString& saveCaption,
                       const QString& closeCaption, QWidget* parent);
    // The page the screen lays its own fields on. It scrolls when the window
    // is smaller than the fields (a small screen): the commands under it stay
    // in sight.
    QWidget* fieldsPage() const { return page_; }
    // Adds the command row under the fields page.
    void addCommands();
    // Widgets that are writable only while editing.
    void addEditable(QWidget* w) { editable_ << w; }
    void setEditing(bool editing);

    // Reads the stored rows and fills the fields; a failed read fills nothing.
    virtual DbStatus load() = 0;
    // load(), telling a failure; true when the stored values are shown.
    bool reload();
    bool hasRead() const { return read_; }
    // Edit: reads the stored values first when they have not been read yet.
    virtual void beginEdit();
    virtual bool store() = 0;        // checks and writes; false keeps editing
    // After a save: the stored row read again (a failed read is told; the
    // fields keep what was saved).
    void showSaved();
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

    Connection db_;
    QPushButton* edit_;
    QPushButton* refresh_;
    QPushButton* cancel_;
    QPushButton* save_;
    QPushButton* close_;

private:
    QWidget* page_;
    QList<QWidget*> editable_;
    bool editing_ = false;
    bool shown_ = false;
    bool read_ = false; // the stored values have been read at least once
};

class BusinessSettingsScreen : public SingleRecordScreen {
    Q_OBJECT
public:
    explicit BusinessSettingsScreen(QWidget* parent = nullptr);

protected:
    DbStatus load() override;
    bool store() override;

private:
    QHash<QString, QLineEdit*> fields_; // by column
    QString oldOfNo_;
    class QLabel* logo_;
};

class SystemSettingsScreen : public SingleRecordScreen {
    Q_OBJECT
public:
    explicit SystemSettingsScreen(QWidget* parent = nullptr);

protected:
    DbStatus load() override;
    void beginEdit() override;
    bool store() override;

private:
    QButtonGroup* addChoice(class QGridLayout* grid, int row, const QString& title, const char* column,
                            const QStringList& entries);

    QHash<QString, QLineEdit*> fields_;     // by column
    QHash<QString, QButtonGroup*> choices_; // by column
    QComboBox* comPort_;
    QLineEdit* qrId_;      // payment_qr.QR_ID
    class QCheckBox* qrPrint_; // payment_qr.QR_PRINT
    QVariantMap kept_; // read and written back unchanged
};
