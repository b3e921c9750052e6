/*
 * Builds a small window that copies a list of lines into one visit. The lines come either from a
 * product set or from one of the customer's earlier visits, depending on the source. The
 * constructor builds the combo box and grid, then runs readChoices to fill the combo and loadLines
 * to fill the grid. Editing the combo's text reloads the grid. The choicesRead_ and linesRead_
 * flags record whether each read succeeded. useLines checks both flags, so lines only go in after
 * they have been read and shown. A successful copy emits linesAdded and closes the window.
 */
#include "visit/visitlinepicker.h"

#include "data/numbers.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

VisitLinePicker::VisitLinePicker(LineSource source, const QString& visitNumber, const QString& customerNo,
                                   std::function<bool()> stillCurrent, QWidget* parent)
    : QWidget(parent), source_(source), visitNumber_(visitNumber), customerNo_(customerNo),
      stillCurrent_(std::move(stillCurrent))
{
    // The one source flag picks every variant below: captions, column headers, the query and the
    // cells. The product-set layout has five columns and the earlier-visit layout has four.
    const bool set = source == LineSource::ProductSet;
    setObjectName(set ? QStringLiteral("Tfsuit") : QStringLiteral("Tfold_drug"));
    setWindowTitle(set ? QStringLiteral("รายการสินค้าที่จัดเป็นชุด") : QStringLiteral("รายการจ่ายยา  "));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(set ? QStringLiteral("รหัสสินค้าที่จัดเป็นชุด") : QStringLiteral("เลขที่บิลจ่ายยา (เดิม)"), this));
    choice_ = new QComboBox(this);
    choice_->setObjectName(QStringLiteral("cbSource"));
    choice_->setEditable(true);
    row->addWidget(choice_, 1);
    layout->addLayout(row);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("gridSourceLines"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    const QStringList headers = set ? QStringList{QStringLiteral("รหัสสินค้า"), QStringLiteral("ชื่อสินค้า"),
                                                  QStringLiteral("ราคาต่อหน่วย"), QStringLiteral("จำนวน"), QStringLiteral("หน่วยนับ")}
                                    : QStringList{QStringLiteral("รหัสยา"), QStringLiteral("ชื่อยา - เวชภัณฑ์"),
                                                  QStringLiteral("จำนวน"), QStringLiteral("หน่วยนับ")};
    grid_->setColumnCount(int(headers.size()));
    grid_->setHorizontalHeaderLabels(headers);
    // Column 1 is the name column in both layouts, so it takes the spare width.
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* use = makeButton(this, "btnUseLines", QStringLiteral("กลับ -ใช้รายการยานี้"));
    QPushButton* back = makeButton(this, "btnBack", QStringLiteral("กลับ / ยกเลิก"));
    use->setAutoDefault(true);
    back->setAutoDefault(true);
    buttons->addStretch();
    buttons->addWidget(use);
    buttons->addWidget(back);
    layout->addLayout(buttons);
    resize(620, 420);

    // The combo is filled before currentTextChanged is connected, so loadLines is then called once
    // by hand. If either read fails, its flag stays false and the first press of the use button
    // reads again.
    readChoices();
    connect(choice_, &QComboBox::currentTextChanged, this, &VisitLinePicker::loadLines);
    connect(use, &QPushButton::clicked, this, &VisitLinePicker::useLines);
    // Back closes the window without emitting linesAdded, so the visit is left untouched.
    connect(back, &QPushButton::clicked, this, [this] { closeWindow(this); });
    loadLines();
}

bool VisitLinePicker::readChoices()
{
    const bool set = source_ == LineSource::ProductSet;
    // For a product set, the choices are every set number. For a visit, they are the distinct
    // visit numbers of this customer only, in descending number order.
    const DbResult<QList<QVariantMap>> rows =
        set ? FetchRows(db_, QStringLiteral(" Select suit_no from suit  order by suit_no "))
            : FetchRows(db_, QStringLiteral(" Select distinct(serv_no) from service  where cust_no =:pcust_no order by serv_no DESC "),
                        {{"pcust_no", customerNo_}});
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    // A code typed while the list could not be read stays the choice.
    const QString typed = choice_->currentText();
    // The blocker stops clear() and addItem() from firing currentTextChanged, which would run
    // loadLines once per item while the list is half built.
    const QSignalBlocker quiet(choice_);
    choice_->clear();
    for (const QVariantMap& r : *rows) choice_->addItem(r.first().toString());
    // Because signals are still blocked here, restoring the text does not reload the lines. The
    // caller runs loadLines itself afterwards.
    if (!typed.isEmpty()) choice_->setCurrentText(typed);
    choicesRead_ = true;
    return true;
}

bool VisitLinePicker::loadLines()
{
    // Clearing before the query means a failed read leaves an empty grid and linesRead_ false.
    // useLines then never copies lines left over from an earlier choice.
    lines_.clear();
    linesRead_ = false;
    grid_->setRowCount(0);
    const bool set = source_ == LineSource::ProductSet;
    const DbResult<QList<QVariantMap>> rows =
        set ? FetchRows(db_, QStringLiteral(" Select * from suit1  where suit_no =:psuit_no order by auto"),
                        {{"psuit_no", choice_->currentText()}})
            : FetchRows(db_, QStringLiteral(" Select * from service1  where serv_no =:pserv_no order by auto"),
                        {{"pserv_no", choice_->currentText()}});
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    lines_ = *rows;
    linesRead_ = true;
    grid_->setRowCount(int(lines_.size()));
    const QString pattern = QStringLiteral("###,###,##0.00");
    for (int i = 0; i < lines_.size(); ++i) {
        const QVariantMap& l = lines_.at(i);
        // Missing columns come back from QVariantMap::value as an invalid QVariant, which shows as
        // an empty string or 0.
        auto v = [&l](const char* c) { return l.value(QString::fromLatin1(c)); };
        // The cell list must match the header count: five cells with unit price for a product set,
        // four without it for a visit.
        const QStringList cells = set ? QStringList{v("SPR_NO").toString(), v("DESCRIP").toString(),
                                                    FormatNumber(v("P_PERU").toDouble(), pattern),
                                                    FormatNumber(v("QTY").toDouble(), pattern), v("U_NAME").toString()}
                                      : QStringList{v("SPR_NO").toString(), v("DESCRIP").toString(),
                                                    FormatNumber(v("QTY").toDouble(), pattern), v("U_NAME").toString()};
        // The table takes ownership of each item it is given.
        for (int c = 0; c < cells.size(); ++c) grid_->setItem(i, c, new QTableWidgetItem(cells.at(c)));
    }
    return true;
}

QString VisitLinePicker::LinesNowShownText()
{
    return QStringLiteral("เพิ่งอ่านรายการได้ ยังไม่ได้เพิ่มรายการใด ๆ ตรวจดูรายการที่แสดง"
                          " แล้วกด \"กลับ -ใช้รายการยานี้\" อีกครั้ง...");
}

bool VisitLinePicker::useLines()
{
    // An empty stillCurrent_ skips this check, so a window opened without one always treats its
    // visit as current.
    if (stillCurrent_ && !stillCurrent_()) {
        messages().information(QStringLiteral("ไม่สามารถเพิ่มรายการได้..."));
        return false;
    }
    // Lists that could not be read when the window opened (the file was
    // locked) are read and shown now; lines never go in unseen: they go in
    // at the next press, once the user has seen them.
    if (!choicesRead_ || !linesRead_) {
        // Choices are re-read only if their earlier read failed. The lines are always re-read,
        // because they depend on the choice text.
        if (!choicesRead_ && !readChoices()) return false;
        if (!loadLines()) return false;
        messages().information(LinesNowShownText());
        // This returns false even when both reads succeed, so nothing is copied on this press. The
        // user sees the lines first and presses again.
        return false;
    }
    // This copies lines_, the rows last loaded into the grid. Any change to the combo text reloads
    // them, so what is copied is exactly what is shown.
    const DbResult<LinesCopied> r = CopyLinesIntoVisit(db_, visitNumber_, lines_, source_);
    if (!r) {
        // A visit deleted on another computer is told as such, not as a lock.
        if (r.failure().kind == FailureKind::Missing) TellFailure(r.failure());
        else TellFailure(r.failure(), LockedSaveFailedText());
        return false;
    }
    // In this case the window stays open and linesAdded is not emitted. shortItem names the item
    // that ran short.
    if (r->outcome == LineOutcome::NotEnoughStock) {
        messages().information(QStringLiteral("สินค้ารหัส  ") + r->shortItem + QStringLiteral("  มีจำนวนไม่พอ ..."));
        return false;
    }
    // The signal is emitted before the window closes, so the listener reacts while the window
    // still exists.
    Q_EMIT linesAdded();
    closeWindow(this);
    return true;
}
