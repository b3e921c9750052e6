// The cash drawer: one byte "0" on the configured COM port, through a
// pseudo-terminal standing in for the port.

#include "app/cashdrawer.h"
#include "platform/ui/failures.h"
#include "platform/serial/serialport.h"
#include "platform/ui/messageservice.h"
#include "support/fakeport.h"
#include "support/fixture.h"
#include "support/registrydriver.h"

#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryFile>
#include <QtTest>

#include <optional>

class TestCashDrawer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unreadableSettingIsTold_data();
    void unreadableSettingIsTold();
    void deviceMap();
    void noDrawerOnlySaysSo();
    void drawerGetsExactlyOneByte();
    void settingCountsAtTheNextPress();
    void portThatCannotOpenIsTold_data();
    void portThatCannotOpenIsTold();
};

void TestCashDrawer::deviceMap()
{
    QCOMPARE(SerialDeviceFor(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(SerialDeviceFor(8), QStringLiteral("/dev/ttyS7"));
    QTemporaryDir work;
    {
        QFile map(work.filePath(QStringLiteral("serial_ports.txt")));
        QVERIFY(map.open(QIODevice::WriteOnly));
        map.write("COM2 = /dev/ttyUSB0\n");
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path());
    QCOMPARE(SerialDeviceFor(2), QStringLiteral("/dev/ttyUSB0"));
    QCOMPARE(SerialDeviceFor(3), QStringLiteral("/dev/ttyS2"));
    qputenv("VELINKA_COM2", "/dev/ttyACM1");
    QCOMPARE(SerialDeviceFor(2), QStringLiteral("/dev/ttyACM1"));
    qunsetenv("VELINKA_COM2");
    QDir::setCurrent(before);
}

void TestCashDrawer::noDrawerOnlySaysSo()
{
    DataFolderFixture f;
    FakePort port(3);
    ScriptedMessageService msgs;
    CashDrawerScreen w;
    w.findChild<QPushButton*>(QStringLiteral("btnOpenDrawer"))->click();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่ต่อลิ้นชักเก็บเงิน...")});
    QCOMPARE(port.received(100), QByteArray());
    // The receipt's variant says nothing for "0".
    msgs.clear();
    OpenCashDrawerFor(QStringLiteral("0"), false);
    OpenCashDrawerFor(QStringLiteral("9"), true);
    QVERIFY(msgs.entries.isEmpty());
}

void TestCashDrawer::drawerGetsExactlyOneByte()
{
    DataFolderFixture f;
    FakePort port(3);
    QVERIFY(port.ok());
    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '3'");
    ScriptedMessageService msgs;
    CashDrawerScreen w;
    w.findChild<QPushButton*>(QStringLiteral("btnOpenDrawer"))->click();
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(port.received(), QByteArray(1, '\x30'));
}

void TestCashDrawer::settingCountsAtTheNextPress()
{
    DataFolderFixture f;
    FakePort port(3);
    ScriptedMessageService msgs;
    CashDrawerScreen w;
    w.openDrawer();
    QCOMPARE(msgs.texts().size(), 1);
    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '3'");
    w.openDrawer();
    QCOMPARE(port.received(), QByteArray(1, '\x30'));
    QCOMPARE(msgs.texts().size(), 1);
}

// A port that cannot be opened is told in Thai: what failed, why, and the
// system's own text under them. The drawer gets nothing.
void TestCashDrawer::portThatCannotOpenIsTold_data()
{
    QTest::addColumn<QString>("cause");
    QTest::newRow("no such device") << "missing";
    QTest::newRow("in use by another program") << "in use";
    QTest::newRow("not a serial port") << "plain file";
}

void TestCashDrawer::portThatCannotOpenIsTold()
{
    QFETCH(QString, cause);
    DataFolderFixture f;
    FakePort port(5);
    QVERIFY(port.ok());
    QTemporaryFile plain;
    QSerialPort other;
    if (cause == QLatin1String("missing")) {
        qputenv("VELINKA_COM5", "/nonexistent/tty");
    } else if (cause == QLatin1String("plain file")) {
        QVERIFY(plain.open());
        qputenv("VELINKA_COM5", plain.fileName().toLocal8Bit());
    } else {
        other.setPortName(SerialDeviceFor(5));
        QVERIFY(other.open(QIODevice::ReadWrite));
    }
    const QString device = SerialDeviceFor(5);
    // What the system says about that port.
    QSerialPort probe(device);
    QVERIFY(!probe.open(QIODevice::ReadWrite));
    const QString systemText = probe.errorString();
    QVERIFY(!systemText.isEmpty());

    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '5'");
    ScriptedMessageService msgs;
    CashDrawerScreen w;
    w.openDrawer();
    const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
    QCOMPARE(msgs.texts().size(), 1);
    QCOMPARE(errors.size(), 1);
    const QStringList lines = errors.first().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("ไม่สามารถเปิดพอร์ต COM5 (%1) ได้").arg(device));
    // Then why, in Thai, before the system's text.
    QVERIFY2(lines.size() >= 3 && !lines.at(1).isEmpty() && lines.at(1).front().script() == QChar::Script_Thai,
             qPrintable(errors.first()));
    QVERIFY2(!lines.at(1).contains(systemText), qPrintable(errors.first()));
    QVERIFY2(lines.last().endsWith(systemText), qPrintable(errors.first()));
    if (cause == QLatin1String("in use")) QCOMPARE(port.received(100), QByteArray());
}

// The port setting: a read that fails is told and opens nothing; the next
// press reads again.
void TestCashDrawer::unreadableSettingIsTold_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<int>("kind");
    QTest::newRow("settings table gone") << "table" << int(FailureKind::Other);
    QTest::newRow("file held by another computer") << "lock" << int(FailureKind::Busy);
}

void TestCashDrawer::unreadableSettingIsTold()
{
    QFETCH(QString, cause);
    QFETCH(int, kind);
    if (cause == QLatin1String("lock")) SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ShortBusyWait quick;
    FakePort port(3);
    QVERIFY(port.ok());
    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '3'");
    ScriptedMessageService msgs;
    CashDrawerScreen w;
    {
        std::optional<HeldLock> lock;
        if (cause == QLatin1String("lock")) lock.emplace(f);
        else FIXTURE_SQL(f, "alter table sevrsys rename to sevrsys_away");
        w.openDrawer();
        const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
        QCOMPARE(msgs.texts().size(), 1);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith(FailureSentence(FailureKind(kind))), qPrintable(errors.first()));
        QCOMPARE(port.received(100), QByteArray());
    }
    if (cause == QLatin1String("table")) FIXTURE_SQL(f, "alter table sevrsys_away rename to sevrsys");
    w.openDrawer();
    QCOMPARE(port.received(), QByteArray(1, '\x30'));
    QCOMPARE(msgs.texts().size(), 1);
}

QTEST_MAIN(TestCashDrawer)
#include "test_cashdrawer.moc"
