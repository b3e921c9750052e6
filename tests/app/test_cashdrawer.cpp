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
    TCashDrawer w;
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
    TCashDrawer w;
    w.findChild<QPushButton*>(QStringLiteral("btnOpenDrawer"))->click();
    QCOMPARE(msgs.texts(), QStringList());
    QCOMPARE(port.received(), QByteArray(1, '\x30'));
}

void TestCashDrawer::settingCountsAtTheNextPress()
{
    DataFolderFixture f;
    FakePort port(3);
    ScriptedMessageService msgs;
    TCashDrawer w;
    w.openDrawer();
    QCOMPARE(msgs.texts().size(), 1);
    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '3'");
    w.openDrawer();
    QCOMPARE(port.received(), QByteArray(1, '\x30'));
    QCOMPARE(msgs.texts().size(), 1);
}

void TestCashDrawer::portThatCannotOpenIsTold()
{
    DataFolderFixture f;
    qputenv("VELINKA_COM5", "/nonexistent/tty");
    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '5'");
    ScriptedMessageService msgs;
    TCashDrawer w;
    w.openDrawer();
    qunsetenv("VELINKA_COM5");
    const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith(QStringLiteral("ไม่สามารถเปิดพอร์ต COM5")), qPrintable(errors.first()));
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
    DataFolderFixture f;
    ShortBusyWait quick;
    FakePort port(3);
    QVERIFY(port.ok());
    FIXTURE_SQL(f, "update sevrsys set COM_PORT = '3'");
    ScriptedMessageService msgs;
    TCashDrawer w;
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
