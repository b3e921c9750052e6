// The visit screen's drug-label panel: which line's item goes to which of
// the twelve positions of the label sheet.

#include "visit/visitpages.h"

#include "labels/labelsheet.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

// Builds twelve check boxes, each with a read-only code field; index k of ticks_ and codes_ stands
// for sheet position k+1.
DrugLabelPanel::DrugLabelPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("labelPanel"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("กำหนดดวงที่จะพิมพ์ สติ๊กเกอร์อเนกประสงค์  ขนาด A12"), this);
    outer->addWidget(box);
    auto* layout = new QHBoxLayout(box);
    // As on the sheet: two across, six down, numbered across; beside each
    // box the item code of its position.
    auto* positions = new LabelSheetPanel(2, 6, QStringLiteral("cbLabel"), box, [this](int position, QWidget* parent) {
        // codes_ is filled in the order this factory is called, and tick() and open() index it by
        // position minus one, so the calls must come in position order.
        QLineEdit* code = makeLineEdit(parent, QStringLiteral("edLabel%1").arg(position).toLatin1().constData());
        code->setReadOnly(true);
        codes_ << code;
        return code;
    });
    // Boxes are fetched by position 1 to 12, so ticks_ holds them in position order.
    for (int k = 1; k <= 12; ++k) ticks_ << positions->box(k);
    connect(positions, &LabelSheetPanel::clicked, this, [this](int position, bool on) { tick(position, on); });
    layout->addWidget(positions, 2);
    auto* printer = new QGroupBox(QStringLiteral("  การตั้งค่าเครื่องพิมพ์  "), box);
    auto* form = new QFormLayout(printer);
    top_ = makeLineEdit(printer, "edLabelTop");
    left_ = makeLineEdit(printer, "edLabelLeft");
    // Top and left margins come only from open() and are shown here for information; this panel
    // never edits them.
    top_->setReadOnly(true);
    left_->setReadOnly(true);
    form->addRow(QStringLiteral("ระยะกั้นบน (Top)"), top_);
    form->addRow(QStringLiteral("ระยะกั้นซ้าย (Left)"), left_);
    QPushButton* print = makeButton(printer, "btnLabelPrint", QStringLiteral("พิมพ์ "));
    QPushButton* back = makeButton(printer, "btnLabelBack", QStringLiteral("กลับ"));
    print->setAutoDefault(true);
    back->setAutoDefault(true);
    form->addRow(print);
    form->addRow(back);
    layout->addWidget(printer, 1);
    connect(back, &QPushButton::clicked, this, [this] {
        hide();
        Q_EMIT closed();
    });
    connect(print, &QPushButton::clicked, this, [this] {
        hide();
        // printRequested is emitted before closed, while the request built by the ticks is still
        // unchanged.
        Q_EMIT printRequested();
        Q_EMIT closed();
    });
    // The panel starts hidden and appears only through open().
    hide();
}

void DrugLabelPanel::open(double top, double left)
{
    // A fresh request clears every position's item, quantity and flag, as well as the date and
    // customer taken from an earlier use.
    request_ = DrugLabelRequest();
    request_.top = top;
    request_.left = left;
    top_->setText(QString::number(top));
    left_->setText(QString::number(left));
    for (int k = 0; k < 12; ++k) {
        ticks_.at(k)->setChecked(false);
        codes_.at(k)->clear();
    }
    // The choice is cleared too, so ticking before selectLine is called is refused with a message.
    choice_ = Choice();
    show();
}

// Only later ticks pick up the new line; positions ticked earlier keep the item and quantity they
// copied.
void DrugLabelPanel::selectLine(const Choice& choice) { choice_ = choice; }

void DrugLabelPanel::tick(int position, bool on)
{
    const int k = position - 1;
    // Positions outside 1 to 12 are ignored.
    if (k < 0 || k >= 12) return;
    // Unticking clears only this position; the date and customer fields of the request keep the
    // values set by earlier ticks.
    if (!on) {
        ticks_.at(k)->setChecked(false);
        codes_.at(k)->clear();
        request_.printed[size_t(k)] = false;
        request_.items[size_t(k)].clear();
        request_.quantities[size_t(k)].clear();
        return;
    }
    if (choice_.itemCode.isEmpty()) {
        messages().information(QStringLiteral("ยังไม่ได้เลือกรายการ..."));
        // The box is unchecked again, so a position is never shown ticked without an item.
        ticks_.at(k)->setChecked(false);
        return;
    }
    ticks_.at(k)->setChecked(true);
    codes_.at(k)->setText(choice_.itemCode);
    request_.printed[size_t(k)] = true;
    request_.items[size_t(k)] = choice_.itemCode;
    request_.quantities[size_t(k)] = choice_.quantity;
    // These shared fields are overwritten on every tick, so the request carries the date and
    // customer of the line ticked most recently.
    request_.date = choice_.date;
    request_.customerNo = choice_.customerNo;
    request_.customerName = choice_.customerName;
    request_.age = choice_.age;
}
