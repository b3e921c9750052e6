#include "app/cashdrawer.h"

#include "platform/serial/serialport.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QPushButton>
#include <QVBoxLayout>

bool OpenCashDrawer(int port)
{
    const AttemptStatus written = WriteToSerialPort(port, QByteArray(1, '\x30'));
    if (written) return true;
    TellRefusal(written.refusal());
    return false;
}

void OpenCashDrawerFor(const QString& comPort, bool tellWhenNone)
{
    if (comPort == QLatin1String("0")) {
        if (tellWhenNone) messages().information(QStringLiteral("ไม่ต่อลิ้นชักเก็บเงิน..."));
        return;
    }
    if (comPort.size() == 1 && comPort.at(0) >= QLatin1Char('1') && comPort.at(0) <= QLatin1Char('8'))
        OpenCashDrawer(comPort.toInt());
}

CashDrawerScreen::CashDrawerScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TCashDrawer"));
    setWindowTitle(QStringLiteral("เปิดลิ้นชักเก็บเงิน"));
    auto* layout = new QVBoxLayout(this);
    QPushButton* open = makeButton(this, "btnOpenDrawer", QStringLiteral("เปิดลิ้นชัก"));
    open->setMinimumSize(180, 48);
    layout->addWidget(open);
    connect(open, &QPushButton::clicked, this, &CashDrawerScreen::openDrawer);
}

void CashDrawerScreen::openDrawer()
{
    // Read at every press: a changed setting counts without reopening. A
    // read that fails is told; the drawer stays shut.
    const DbResult<std::optional<QVariant>> port = FetchValue(db_, QStringLiteral("select COM_PORT from sevrsys"));
    if (!port) {
        TellFailure(port.failure());
        return;
    }
    OpenCashDrawerFor(port->value_or(QVariant()).toString(), true);
}
