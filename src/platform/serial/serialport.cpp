/*
 * Sends bytes to the serial port that a COM number names. SerialDeviceFor maps the number to a
 * device, trying an environment variable, then a serial_ports.txt map in the current directory,
 * then /dev/ttyS with the number minus one. WriteToSerialPort opens the device, sets 9600 baud, 8
 * data bits, no parity, one stop bit and software flow control, and writes. Failures come back as
 * Refused, with text built from a Thai explanation of the port error and the system's own message.
 */
#include "platform/serial/serialport.h"

#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QTextStream>

// With no variable and no map, COM1 becomes /dev/ttyS0. Map lines look like "COM3 = device", with
// the key matched case-insensitively and the first match winning. Lines without '=' or starting
// with it are skipped.
QString SerialDeviceFor(int comNumber)
{
    const QByteArray env = qgetenv(QStringLiteral("VELINKA_COM%1").arg(comNumber).toLatin1().constData());
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QFile map(QDir::current().filePath(QStringLiteral("serial_ports.txt")));
    if (map.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&map);
        const QString key = QStringLiteral("COM%1").arg(comNumber);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
        }
    }
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
}

namespace {

// What failed, why in Thai, and the system's text under them.
QString serialFailure(const QString& what, const QSerialPort& port)
{
    QString text = what;
    const QString why = SerialErrorExplanation(port.error());
    if (!why.isEmpty()) text += QLatin1Char('\n') + why;
    const QString system = port.errorString().trimmed();
    if (!system.isEmpty()) text += QStringLiteral("\n\nข้อความจากระบบ : ") + system;
    return text;
}

} // namespace

// NoError gives an empty text, so serialFailure adds no line for it. UnknownError, and any value
// outside the enum, get the general message.
QString SerialErrorExplanation(int serialPortError)
{
    switch (QSerialPort::SerialPortError(serialPortError)) {
    case QSerialPort::NoError: return {};
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("ไม่พบพอร์ตนี้ในเครื่อง ตรวจสอบว่าต่อสายอุปกรณ์ไว้ และเลขพอร์ตที่ตั้งไว้ถูกต้อง");
    case QSerialPort::PermissionError:
        return QStringLiteral("พอร์ตนี้ถูกโปรแกรมอื่นใช้อยู่ หรือผู้ใช้เครื่องนี้ไม่มีสิทธิ์ใช้พอร์ตนี้");
    case QSerialPort::OpenError: return QStringLiteral("พอร์ตนี้เปิดใช้งานอยู่แล้ว");
    case QSerialPort::WriteError: return QStringLiteral("เขียนข้อมูลไปที่พอร์ตไม่ได้");
    case QSerialPort::ReadError: return QStringLiteral("อ่านข้อมูลจากพอร์ตไม่ได้");
    case QSerialPort::ResourceError:
        return QStringLiteral("พอร์ตหายไประหว่างใช้งาน ตรวจสอบว่าสายอุปกรณ์ยังต่ออยู่");
    case QSerialPort::UnsupportedOperationError:
        return QStringLiteral("อุปกรณ์นี้ไม่ใช่พอร์ตอนุกรม หรือไม่รองรับการตั้งค่าที่ใช้");
    case QSerialPort::TimeoutError: return QStringLiteral("อุปกรณ์ไม่รับข้อมูลภายในเวลาที่กำหนด");
    case QSerialPort::NotOpenError: return QStringLiteral("พอร์ตยังไม่ได้เปิด");
    case QSerialPort::UnknownError: break;
    }
    return QStringLiteral("เกิดข้อผิดพลาดที่พอร์ตโดยไม่ทราบสาเหตุ");
}

AttemptStatus WriteToSerialPort(int comNumber, const QByteArray& bytes)
{
    const QString device = SerialDeviceFor(comNumber);
    QSerialPort port;
    port.setPortName(device);
    port.setReadBufferSize(4096);
    if (!port.open(QIODevice::ReadWrite))
        return Refused(serialFailure(QStringLiteral("ไม่สามารถเปิดพอร์ต COM%1 (%2) ได้").arg(comNumber).arg(device), port));
    // Settings are applied after open succeeds.
    port.setBaudRate(QSerialPort::Baud9600);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::SoftwareControl);
    // Succeeds only if the whole buffer is accepted and written within 100 ms.
    const bool ok = port.write(bytes) == bytes.size() && port.waitForBytesWritten(100);
    // The failure text is built before close(), so it reads the port's error from the failed
    // write.
    const QString failure =
        ok ? QString() : serialFailure(QStringLiteral("ส่งข้อมูลไปที่พอร์ต COM%1 (%2) ไม่สำเร็จ").arg(comNumber).arg(device), port);
    port.close();
    if (!ok) return Refused(failure);
    return Done{};
}
