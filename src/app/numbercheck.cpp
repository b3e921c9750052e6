/*
 * Builds the four document-number heads from the settings row of sevrsys, finds the last number
 * stored under each, and writes the four into the que row "0" inside one write transaction. The
 * first two heads are looked up in service.serv_no and the last two in order0.inv_no, in the same
 * order as QueColumns and the screen's fields. NumberCheckScreen shows those que columns read-only
 * through its connection db_. It reads them once on first show, and its update button recomputes
 * them and then reads them again.
 */
#include "app/numbercheck.h"

#include "data/runningnumber.h"
#include "platform/ui/failures.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Index i here, fields_ index i and the list from RecomputeDocumentNumbers index i all mean the
// same value.
const char* const QueColumns[] = {"QUE_SRV_N", "QUE_SRV_V", "QUE_ORD_N", "QUE_ORD_V"};

} // namespace

DbResult<QStringList> ReadNumberHeads(const Connection& c)
{
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select prefix1, prefix2, prefix3, prefix4 from sevrsys"));
    if (!row) return row.failure();
    // When sevrsys has no row the map is empty, so each prefix is empty text and a head is built
    // from its digit alone.
    const QVariantMap r = row->value_or(QVariantMap());
    QStringList heads;
    // For i = 3 this reads PREFIX3 and passes "3", so heads index 2 belongs to the third prefix.
    for (int i = 1; i <= 4; ++i)
        heads << DocumentHead(r.value(QStringLiteral("PREFIX%1").arg(i)).toString(), QString::number(i));
    return heads;
}

DbResult<QStringList> RecomputeDocumentNumbers(const Connection& c)
{
    // The heads, the lookups and the update all run on this transaction. Any early return below
    // skips the commit.
    WriteTransaction t(c);
    if (!t.isActive()) return t.failure();
    const DbResult<QStringList> heads = ReadNumberHeads(c);
    if (!heads) return heads.failure();
    QStringList numbers;
    for (int i = 0; i < 4; ++i) {
        // For i = 0 and 1 the search is in service.serv_no. For i = 2 and 3 it is in
        // order0.inv_no, each under heads index i.
        const bool visits = i < 2;
        const DbResult<QString> last = LastStoredNumber(c, visits ? QStringLiteral("service") : QStringLiteral("order0"),
                                                        visits ? QStringLiteral("serv_no") : QStringLiteral("inv_no"), heads->at(i));
        if (!last) return last.failure();
        numbers << *last;
    }
    // Only the four number columns of row que_no "0" are set, bound by name from numbers 0 to 3.
    const DbStatus written = ExecuteOnRow(
        c,
        QStringLiteral("update que set que_srv_n=:pque_srv_n,que_srv_v=:pque_srv_v, "
                       "que_ord_n=:pque_ord_n,que_ord_v=:pque_ord_v where que_no =:pque_no"),
        {{"pque_srv_n", numbers.at(0)}, {"pque_srv_v", numbers.at(1)}, {"pque_ord_n", numbers.at(2)},
         {"pque_ord_v", numbers.at(3)}, {"pque_no", QStringLiteral("0")}});
    if (!written) return written.failure();
    // The numbers are given back only after the commit succeeds.
    if (const DbStatus done = t.commitStatus(); !done) return done.failure();
    return numbers;
}

NumberCheckScreen::NumberCheckScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tcheck_head"));
    setWindowTitle(QStringLiteral(" ตรวจสอบรหัสเลขใบสำคัญ"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("ตรวจสอบเลขใบสำคัญ"), this);
    auto* grid = new QGridLayout(box);
    const QString labels[] = {QStringLiteral("ใบตรวจ-รักษา"), QStringLiteral("ใบตรวจ-รักษา"), QStringLiteral("ใบนำเข้า เหมาจ่าย"),
                              QStringLiteral("ใบนำเข้า มูลค่าเพิ่ม")};
    const char* const names[] = {"edQueSrvN", "edQueSrvV", "edQueOrdN", "edQueOrdV"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = makeLineEdit(box, names[i]);
        e->setReadOnly(true);
        fields_ << e;
        // Visits on the left, goods received on the right.
        const int column = (i / 2) * 2;
        grid->addWidget(new QLabel(labels[i], box), i % 2, column);
        grid->addWidget(e, i % 2, column + 1);
    }
    layout->addWidget(box);
    auto* buttons = new QHBoxLayout;
    QPushButton* update = makeButton(this, "btnUpdate", QStringLiteral("ปรับปัจจุบัน"));
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    for (QPushButton* b : {update, close}) {
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(update, &QPushButton::clicked, this, &NumberCheckScreen::bringUpToDate);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

void NumberCheckScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show reads que; later shows keep what the fields hold.
    if (loaded_) return;
    loaded_ = true;
    readQue();
}

void NumberCheckScreen::readQue()
{
    const DbResult<std::optional<QVariantMap>> row = FetchRow(db_, QStringLiteral("Select *  from  que"));
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    const QVariantMap r = row->value_or(QVariantMap());
    // A missing que row gives an empty map, so all four fields are cleared.
    for (int i = 0; i < 4; ++i) fields_.at(i)->setText(r.value(QString::fromLatin1(QueColumns[i])).toString());
}

void NumberCheckScreen::bringUpToDate()
{
    const DbResult<QStringList> numbers = RecomputeDocumentNumbers(db_);
    // que is reread even after a failure, so the fields show what is stored, not what was
    // attempted.
    if (!numbers) TellFailure(numbers.failure());
    readQue();
}
