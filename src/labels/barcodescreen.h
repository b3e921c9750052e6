#pragma once
// The barcode screen: choose an item, tick the positions of a sheet and
// print its barcode stickers (labels/barcodelabels.h).

#include "data/connection.h"
#include "labels/barcodelabels.h"

#include <QWidget>

class BarcodeWidget;
class KeysetModel;
class LabelSheetPanel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QTableView;

class BarcodeLabelsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeLabelsScreen(QWidget* parent = nullptr);
    ~BarcodeLabelsScreen() override;

    // The print command of a layout: checks the code and the offsets, then
    // previews the sheet with the positions of its own page. False when
    // refused (the reason told).
    bool print(BarcodeSheetKind kind, Symbology symbology);
    // The request a print command of that sheet would give now.
    BarcodeLabelRequest request(BarcodeSheetKind kind) const;
    LabelSheetPanel* positions(BarcodeSheetKind kind) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void loadItems();
    void searchItems();
    void chooseRow(int row);
    bool byCode() const;

    Connection db_;
    bool loaded_ = false;
    QLineEdit* code_;
    QLineEdit* name_;
    BarcodeWidget* ean_;
    BarcodeWidget* code128_;
    QRadioButton* autoDigit_;
    QRadioButton* rules_;
    QRadioButton* names_;
    QRadioButton* alignLeft_;
    QRadioButton* alignRight_;
    QLineEdit* top_;
    QLineEdit* left_;
    QTabWidget* pages_;
    QRadioButton* searchByCode_;
    QLineEdit* search_;
    QTableView* grid_;
    KeysetModel* items_;
    LabelSheetPanel* sheets_[3];
    QString itemCode_; // the code of the item chosen, as stored
};
