// The menu entries of the registries open their windows: which window,
// where it opens, and a new window each time. Every registry's
// configuration agrees with its fields, its table and its list, and every
// registry window opened while another workstation holds the file works
// once the file is free.

#include "app/mainwindow.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "registries/customers.h"
#include "registries/items.h"
#include "registries/lookups.h"
#include "registries/registryscreens.h"
#include "registries/staff.h"
#include "support/fixture.h"
#include "support/registrydriver.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

namespace {

// Every registry, with one stored row and what a new row needs typed.
struct Registry {
    const char* name;
    RegistryConfig (*config)();
    const char* seed;
    QStringList typed; // "COLUMN=text"
    const char* rows;  // the key or text of every row, in the order stored
    QStringList expected; // the stored row, then the new one
};

const QList<Registry>& registries()
{
    static const QList<Registry> all = {
        {"drug types", DrugTypesRegistry, "insert into type (type) values ('ยาน้ำ')", {"TYPE=ยาเม็ด"},
         "select type from type order by rowid", {"ยาน้ำ", "ยาเม็ด"}},
        {"usage methods", UsageMethodsRegistry, "insert into how (how_to) values ('1 ช้อนชา')", {"HOW_TO=2 ช้อนชา"},
         "select how_to from how order by rowid", {"1 ช้อนชา", "2 ช้อนชา"}},
        {"diseases", DiseasesRegistry, "insert into sickness (sickness, sick_group) values ('ไข้หวัด', 'A1')",
         {"SICKNESS=หอบหืด"}, "select sickness from sickness order by rowid", {"ไข้หวัด", "หอบหืด"}},
        {"suppliers", SuppliersRegistry,
         "insert into supply (cust_no, cust_name, cust_cre, cust_disc) values ('S01', 'หนึ่ง', 'สด', 0)",
         {"CUST_NO=S02", "CUST_NAME=สอง"}, "select cust_no from supply order by rowid", {"S01", "S02"}},
        {"customers", CustomersRegistry,
         "insert into customer (cust_no, cust_name, cust_cre, cust_disc) values ('000001', 'นายหนึ่ง', 'สด', 0)",
         {"CUST_NO=000002", "CUST_NAME=นายสอง"}, "select cust_no from customer order by rowid", {"000001", "000002"}},
        {"doctors", DoctorsRegistry, "insert into maker (mak_no, mak_name, salary, mak_com) values ('D01', 'หมอหนึ่ง', 0, 0)",
         {"MAK_NO=D02", "MAK_NAME=หมอสอง"}, "select mak_no from maker order by rowid", {"D01", "D02"}},
        {"employees", EmployeesRegistry,
         "insert into sale (sale_no, sale_name, salary, sale_com) values ('E01', 'พนักงานหนึ่ง', 0, 0)",
         {"SALE_NO=E02", "SALE_NAME=พนักงานสอง"}, "select sale_no from sale order by rowid", {"E01", "E02"}},
        {"items", ItemRegistryConfig,
         "insert into product (pro_no, pro_name, cut_stock, tax_rate, pro_bprice, pro_sprice, pro_sp2, pro_sp3,"
         " pro_sp4, pro_sp5, pro_rorder) values ('A1', 'ยาหนึ่ง', '1', 7, 0, 0, 0, 0, 0, 0, 1)",
         {"PRO_NO=A2", "PRO_NAME=ยาสอง"}, "select pro_no from product order by rowid", {"A1", "A2"}},
    };
    return all;
}

void everyRegistry()
{
    QTest::addColumn<int>("which");
    for (int i = 0; i < registries().size(); ++i) QTest::newRow(registries().at(i).name) << i;
}

void typeNewRow(RegistryScreen& s, const Registry& r)
{
    for (const QString& pair : r.typed) {
        const qsizetype at = pair.indexOf(QLatin1Char('='));
        typeInto(s, pair.left(at), pair.mid(at + 1));
    }
}

} // namespace

class TestRegistryScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void entriesOpenTheirWindows_data();
    void entriesOpenTheirWindows();
    void configurationsAgree_data() { everyRegistry(); }
    void configurationsAgree();
    void windowOpenedWhileTheFileIsHeldWorksOnceItIsFree_data() { everyRegistry(); }
    void windowOpenedWhileTheFileIsHeldWorksOnceItIsFree();
};

void TestRegistryScreens::entriesOpenTheirWindows_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("placement");
    QTest::newRow("drug types") << "actDrugTypes" << "TRef_Type_Sql" << "cascade";
    QTest::newRow("usage methods") << "actUsage" << "TRef_How" << "cascade";
    QTest::newRow("diseases") << "actDiseases" << "TRef_Sickness" << "cascade";
    QTest::newRow("suppliers") << "actSuppliers" << "TRef_Supply_Sql" << "cascade";
    QTest::newRow("customers") << "actCustomer" << "TRef_Cust_Sql" << "top left";
    QTest::newRow("doctors") << "actDoctors" << "TRef_Maker_Sql" << "centred";
    QTest::newRow("employees") << "actEmployees" << "TRef_Sale_Sql" << "centred";
}

void TestRegistryScreens::entriesOpenTheirWindows()
{
    QFETCH(QString, entry);
    QFETCH(QString, window);
    QFETCH(QString, placement);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    MainWindow w;
    w.setAskOnClose(false);
    w.resize(1400, 1000);
    w.registerScreens(RegistryScreens());
    w.show();
    w.applyMenuState(MenuState::LoggedIn, 1);
    QVERIFY(w.isEntryEnabled(entry));
    w.entry(entry)->trigger();
    w.entry(entry)->trigger();
    const QList<QMdiSubWindow*> subs = w.area()->subWindowList();
    QCOMPARE(subs.size(), 2);
    for (QMdiSubWindow* sub : subs) {
        QCOMPARE(sub->widget()->objectName(), window);
        QVERIFY(qobject_cast<RegistryScreen*>(sub->widget()));
    }
    QMdiSubWindow* sub = subs.first();
    if (placement == QLatin1String("top left")) QCOMPARE(sub->pos(), QPoint(0, 0));
    if (placement == QLatin1String("centred")) {
        const QPoint centre = sub->geometry().center();
        const QPoint middle = w.area()->rect().center();
        QVERIFY2(qAbs(centre.x() - middle.x()) < 40 && qAbs(centre.y() - middle.y()) < 40,
                 qPrintable(QStringLiteral("%1,%2 vs %3,%4").arg(centre.x()).arg(centre.y()).arg(middle.x()).arg(middle.y())));
    }
    QVERIFY(msgs.texts().isEmpty());
}

// Every statement parameter has a value (the edited key, a field, a column
// of the list's row), every field is a column of its table and of the
// list, the key is a field or AUTO, the Enter chains name fields or
// widgets of the window.
void TestRegistryScreens::configurationsAgree()
{
    QFETCH(int, which);
    const Registry& r = registries().at(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    QVERIFY(execSql(f.db(), QString::fromUtf8(r.seed)));
    auto s = openRegistry(r.config());
    QVERIFY(s->listRead());
    QCOMPARE(s->configurationFaults(), QStringList());
}

// Opened while another workstation holds the file: the window tells it
// once and shows an empty list; its commands tell it and change nothing.
// Once the file is free, Refresh reads the list and the same window saves.
void TestRegistryScreens::windowOpenedWhileTheFileIsHeldWorksOnceItIsFree()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    QFETCH(int, which);
    const Registry& r = registries().at(which);
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    QVERIFY(execSql(f.db(), QString::fromUtf8(r.seed)));
    const RegistryConfig config = r.config();
    auto lock = std::make_unique<HeldLock>(f);
    QVERIFY(lock->isHeld());
    auto s = openRegistry(config);
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY(msgs.texts().first().startsWith(FailureSentence(FailureKind::Busy)));
    QCOMPARE(s->rowCount(), 0);

    s->refresh();
    QCOMPARE(msgs.texts().size(), 2);
    QCOMPARE(s->rowCount(), 0);

    s->add();
    typeNewRow(*s, r);
    msgs.clear();
    QVERIFY(!s->save());
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QVERIFY(!msgs.texts().isEmpty());
    if (config.saveFailedText.isEmpty())
        QVERIFY(msgs.texts().last().startsWith(FailureSentence(FailureKind::Busy)));
    else
        QCOMPARE(msgs.texts().last(), config.saveFailedText);
    s->cancel();
    lock.reset();
    QCOMPARE(stored(f, QString::fromUtf8(r.rows)), r.expected.mid(0, 1));

    msgs.clear();
    s->refresh();
    QVERIFY(s->listRead());
    QCOMPARE(s->rowCount(), 1);
    s->add();
    typeNewRow(*s, r);
    QVERIFY(s->save());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    QCOMPARE(stored(f, QString::fromUtf8(r.rows)), r.expected);
    QCOMPARE(msgs.texts(), QStringList());
}

QTEST_MAIN(TestRegistryScreens)
#include "test_registryscreens.moc"
