#pragma once
// The line panel of a document screen: the item pick on the left, the
// line's fields on the right (display fields and input fields in the order
// Enter moves through them), and the panel's save and cancel buttons, the
// last field's Enter moving to save. The screen opens it for a line state
// and fills and reads its fields; the panel itself keeps no document.

#include <QGroupBox>
#include <QLabel>
#include <QHash>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;

struct LinePanelField {
    const char* objectName = "";
    QString label;
    bool input = false;      // typed by the user; otherwise display only
    int maxLength = 0;
    QString note{};          // beside the field
    bool proposed = false;   // filled for the user: its text is selected when the focus arrives
};

struct LinePanelConfig {
    const char* objectName = "linePanel";
    QString title{};
    QList<LinePanelField> fields;
    const char* saveName = "btnLineSave";
    QString saveCaption;
    const char* cancelName = "btnLineCancel";
    QString cancelCaption;
    int columns = 1; // fields side by side
};

// The figures of a line as typed: every field must read as a number (the
// check tells the user otherwise, and a field the user types in takes the
// focus), and quantity, price and discount percent must pass the line rule
// of CheckLineNumbers (its slip told, and the field at fault takes the
// focus). The discount field is null for a line without one. The values in
// the order of the fields (quantity, price, the discount when there is one,
// then the others); nothing when one fails.
std::optional<QList<double>> ReadLineFigures(QLineEdit* quantity, QLineEdit* price, QLineEdit* discountPercent,
                                             std::initializer_list<QLineEdit*> others = {});

// A label of one line whatever its text: what does not fit its width ends in
// "…", and the whole text is its tooltip. It never makes its window taller.
class OneLineLabel : public QLabel {
public:
    explicit OneLineLabel(QWidget* parent = nullptr);
    void setWholeText(const QString& text);
    QString wholeText() const { return whole_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elide();
    QString whole_;
};

class LinePanel : public QGroupBox {
    Q_OBJECT
public:
    LinePanel(const LinePanelConfig& config, QWidget* picker, QWidget* parent = nullptr);

    QLineEdit* field(const char* objectName) const;
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    // A widget of the screen's own under the fields (a note).
    void addBelow(QWidget* w);
    // A widget of the screen's own across the top of the panel, over the
    // item pick and the fields (a warning that must be seen).
    void addAbove(QWidget* w);

    // Shows the panel with its fields emptied.
    void open();
    // Empties the fields.
    void clearFields();

Q_SIGNALS:
    void saveClicked();
    void cancelClicked();

private:
    class QVBoxLayout* top_;
    QHash<QString, QLineEdit*> fields_;
    QGridLayout* form_;
    QPushButton* save_;
    QPushButton* cancel_;
};
