// The clinic's settings as one typed value: what each stored text means
// (the tax mode of printed prices, whether the stock card shows the
// balance, the prefixes by kind digit), and the read of the row with the
// clinic's VAT registration.

#include "data/clinicsettings.h"
#include "support/fixture.h"

#include <QtTest>

// Each row of storedTextsMean_data builds a settings row as a map of columns and states what
// ClinicSettingsFromRow must make of it. readsTheRowAndDefaultsWithoutOne goes through a fixture
// database instead.
class TestClinicSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storedTextsMean_data();
    void storedTextsMean();
    void readsTheRowAndDefaultsWithoutOne();
};

void TestClinicSettings::storedTextsMean_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<bool>("pricesIncludeVat");
    QTest::addColumn<bool>("showsBalance");
    QTest::addColumn<QString>("prefix3");
    // A default QVariant holds no value, so it stands for a column that is null in the table.
    const QVariant null;
    // Only TYPE_VAT and PACK vary between rows; OF_NO and PREFIX3 stay fixed, so prefix(3) reads
    // GR01 in every row built here.
    auto row = [](QVariant typeVat, QVariant pack) {
        return QVariantMap{{QStringLiteral("OF_NO"), QStringLiteral("0")}, {QStringLiteral("TYPE_VAT"), typeVat},
                           {QStringLiteral("PACK"), pack}, {QStringLiteral("PREFIX3"), QStringLiteral("GR01")}};
    };
    QTest::newRow("vat 1, pack 0") << row(QStringLiteral("1"), QStringLiteral("0")) << true << false << "GR01";
    // PACK is compared as trimmed text. " 0  " hides the balance, while "00" further down shows
    // it, so the value is not read as a number.
    QTest::newRow("pack 0 with blanks") << row(QStringLiteral("0"), QStringLiteral(" 0  ")) << false << false << "GR01";
    QTest::newRow("pack 1") << row(QStringLiteral("0"), QStringLiteral("1")) << false << true << "GR01";
    QTest::newRow("pack empty") << row(QStringLiteral(""), QStringLiteral("")) << false << true << "GR01";
    QTest::newRow("nulls") << row(null, null) << false << true << "GR01";
    // Only the text 1 turns on prices with VAT; 2, empty and null all leave it off.
    QTest::newRow("vat other than 1") << row(QStringLiteral("2"), QStringLiteral("00")) << false << true << "GR01";
    // A row whose columns come in lower case (a server's driver) reads the same.
    QTest::newRow("lower-case columns") << QVariantMap{{QStringLiteral("type_vat"), QStringLiteral("1")},
                                                       {QStringLiteral("pack"), QStringLiteral("0")},
                                                       {QStringLiteral("prefix3"), QStringLiteral("GV09")}}
                                        << true << false << "GV09";
    // An empty map stands for a clinic with no settings row. Every value is its default: the
    // balance is shown and there is no prefix.
    QTest::newRow("no row") << QVariantMap() << false << true << "";
}

void TestClinicSettings::storedTextsMean()
{
    QFETCH(QVariantMap, row);
    QFETCH(bool, pricesIncludeVat);
    QFETCH(bool, showsBalance);
    QFETCH(QString, prefix3);
    const ClinicSettings s = ClinicSettingsFromRow(row);
    // stored tells a read row apart from defaults, so it is true exactly when the map had columns.
    QCOMPARE(s.stored, !row.isEmpty());
    QCOMPARE(s.pricesIncludeVat, pricesIncludeVat);
    QCOMPARE(s.stockCardShowsBalance, showsBalance);
    QCOMPARE(s.prefix(3), prefix3);
    // Digits outside 1 to 9 name no prefix.
    QCOMPARE(s.prefix(0), QString());
    QCOMPARE(s.prefix(10), QString());
}

void TestClinicSettings::readsTheRowAndDefaultsWithoutOne()
{
    DataFolderFixture f;
    // PRN_LEFT is null in the table and reads back as 0.0 below, while PRN_TOP keeps its 5.5.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME='คลินิกทดสอบ', OF_ADD4='เชียงใหม่', OF_TAXID='0105560123456',"
                   " PREFIX1='CL01', PREFIX9='ZZ09', LINE5='2', TYPE_VAT='1', PACK='0', PRN_TOP=5.5, PRN_LEFT=NULL");
    // vatRegistered comes from sevrsys, a table apart from the settings row, and F_PER1 = '1'
    // turns it on.
    FIXTURE_SQL(f, "update sevrsys set F_PER1='1'");
    auto read = ReadClinicSettings(f.db());
    QVERIFY(read);
    QVERIFY(read->stored);
    QCOMPARE(read->business.name, QStringLiteral("คลินิกทดสอบ"));
    QCOMPARE(read->business.province, QStringLiteral("เชียงใหม่"));
    QCOMPARE(read->business.taxId, QStringLiteral("0105560123456"));
    QCOMPARE(read->prefix(1), QStringLiteral("CL01"));
    QCOMPARE(read->prefix(9), QStringLiteral("ZZ09"));
    QCOMPARE(read->salesForm, QStringLiteral("2"));
    QVERIFY(read->pricesIncludeVat);
    QVERIFY(!read->stockCardShowsBalance);
    QCOMPARE(read->printTop, 5.5);
    QCOMPARE(read->printLeft, 0.0);
    QVERIFY(read->vatRegistered);

    FIXTURE_SQL(f, "update sevrsys set F_PER1='0'");
    // With the settings row deleted the read still succeeds. It gives defaults with stored false
    // rather than a failure.
    FIXTURE_SQL(f, "delete from quorvexsys");
    read = ReadClinicSettings(f.db());
    QVERIFY(read);
    QVERIFY(!read->stored);
    QCOMPARE(read->business.name, QString());
    QVERIFY(read->stockCardShowsBalance);
    QVERIFY(!read->vatRegistered);
}

QTEST_MAIN(TestClinicSettings)
#include "test_clinicsettings.moc"
