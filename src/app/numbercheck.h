#pragma once
// The number record que: for the visit and goods-received heads of the
// settings, the highest number actually stored under each head, written
// into que; and the small window that shows and refreshes it.

#include "data/connection.h"
#include "data/dbresult.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;

// The four heads of the settings (sevrsys): PREFIX1 + "1", PREFIX2 + "2",
// PREFIX3 + "3", PREFIX4 + "4".
DbResult<QStringList> ReadNumberHeads(const Connection& c);
// The highest stored number under each head (visits for the first two,
// goods received for the last two; empty when none), written into
// QUE_SRV_N, QUE_SRV_V, QUE_ORD_N and QUE_ORD_V of the que row "0" in one
// transaction. Only those four columns are written: a number another
// computer noted in the other columns meanwhile stays. Gives the four values.
DbResult<QStringList> RecomputeDocumentNumbers(const Connection& c);

class NumberCheckScreen : public QWidget {
    Q_OBJECT
public:
    explicit NumberCheckScreen(QWidget* parent = nullptr);

    // "ปรับปัจจุบัน".
    void bringUpToDate();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void readQue();

    Connection db_;
    bool loaded_ = false;
    QList<QLineEdit*> fields_; // QUE_SRV_N, QUE_SRV_V, QUE_ORD_N, QUE_ORD_V
};
