// The list read page by page by key: walked forward from the start, backward
// from the end, or both ways from a text, a prefix or a key, it gives
// exactly the rows of the plain statement in the same order, with NULL and
// empty leading values, repeated leading values and a filter; rows changed
// by another computer between pages; a page that cannot be read; and the
// list view growing at its top and jumping to the ends.

#include "data/connection.h"
#include "platform/ui/keysetmodel.h"
#include "support/fixture.h"
#include "support/registrydriver.h"

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSqlError>
#include <QTableView>
#include <QtTest>

namespace {

const char* const names[] = {"สมชาย ใจดี", "สมหญิง ใจดี", "สม", "ส", "วิไล แสงทอง", "Anna", "anna", "Ann", "Zed", "ก",
                             "กข", "ใจ", "ประเสริฐ บุญมา", "ณัฐพล มีสุข"};

// Sixty visits: names drawn from the list, some NULL, some empty; cards
// likewise; numbers in two heads.
void addVisits(const DataFolderFixture& f)
{
    QRandomGenerator r(77);
    WriteTransaction tx(f.db());
    QVERIFY(tx.isActive());
    QSqlQuery q = f.db().query(
        QStringLiteral("insert into service (SERV_NO, CUST_NAME, CUST_CARD) values (:pno, :pname, :pcard)"));
    for (int i = 0; i < 60; ++i) {
        const int n = r.bounded(int(std::size(names)) + 2);
        const QVariant name = n == 0 ? QVariant() : n == 1 ? QVariant(QStringLiteral("")) : QVariant(QString::fromUtf8(names[n - 2]));
        const int card = r.bounded(8);
        const QVariant cardValue = card == 0 ? QVariant() : QVariant(QStringLiteral("31%1").arg(card));
        const QString no = QStringLiteral("%1%2").arg(i % 4 == 0 ? QStringLiteral("QT0") : QStringLiteral("SV0"))
                               .arg(1000 + r.bounded(9000) * 10 + i % 10);
        QVERIFY2(ExecutePrepared(q, {{"pno", no}, {"pname", name}, {"pcard", cardValue}}).ok(), qPrintable(q.lastError().text()));
    }
    QVERIFY(tx.commit());
}

struct ListCase {
    QString lead;
    QString where;
    QVariantMap bindings;
};

KeysetQuery queryOf(const ListCase& c)
{
    return {.columns = QStringLiteral("serv_no, cust_name, cust_card"), .from = QStringLiteral("service"), .where = c.where,
            .bindings = c.bindings, .lead = c.lead, .key = QStringLiteral("serv_no")};
}

// The keys of the plain statement, in its order (NULL first).
QStringList plainKeys(const Connection& db, const ListCase& c, const QString& extra = {}, const QVariantMap& more = {})
{
    QStringList where;
    if (!c.where.isEmpty()) where << QLatin1Char('(') + c.where + QLatin1Char(')');
    if (!extra.isEmpty()) where << extra;
    // The list puts the rows without a lead first, on either engine.
    const QString order = c.lead.isEmpty() ? QStringLiteral("serv_no") : c.lead + QStringLiteral(" nulls first, serv_no");
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("select serv_no from service %1 order by %2")
                  .arg(where.isEmpty() ? QString() : QStringLiteral("where ") + where.join(QStringLiteral(" and ")), order));
    QVariantMap all = c.bindings;
    all.insert(more);
    for (auto it = all.cbegin(); it != all.cend(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) qFatal("plain list failed: %s", qPrintable(q.lastError().text()));
    QStringList keys;
    while (q.next()) keys << q.value(0).toString();
    return keys;
}

QStringList modelKeys(const KeysetModel& m)
{
    QStringList keys;
    for (int i = 0; i < m.rowCount(); ++i) keys << m.keyOf(i).toString();
    return keys;
}

// Grows the stretch both ways to the ends of the list.
bool growToEnds(KeysetModel& m)
{
    while (!m.atStart())
        if (!m.fetchBefore()) return false;
    while (!m.atEnd())
        if (!m.fetchAfter()) return false;
    return true;
}

} // namespace

class TestKeysetModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void walksGiveThePlainRows_data();
    void walksGiveThePlainRows();
    void seekStandsOnThePlainRow_data();
    void seekStandsOnThePlainRow();
    void seekKeyFindsEveryRow();
    void rowsChangedBetweenPages();
    void pageThatCannotBeReadChangesNothing();
    void viewGrowsAtTopAndJumpsToEnds();

private:
    DataFolderFixture* f_ = nullptr;
};

void TestKeysetModel::initTestCase()
{
    f_ = new DataFolderFixture;
    addVisits(*f_);
}

void TestKeysetModel::cleanupTestCase() { delete f_; }

namespace {
void addListRows()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("page");
    const int pages[] = {2, 3, 7, 200};
    for (int page : pages) {
        QTest::addRow("by number, page %d", page) << QString() << QString() << page;
        QTest::addRow("by name, page %d", page) << QStringLiteral("cust_name") << QString() << page;
        QTest::addRow("by card, page %d", page) << QStringLiteral("cust_card") << QString() << page;
        QTest::addRow("one head by number, page %d", page)
            << QString() << QStringLiteral("serv_no >= :h and serv_no < :e") << page;
        QTest::addRow("one head by name, page %d", page)
            << QStringLiteral("cust_name") << QStringLiteral("serv_no >= :h and serv_no < :e") << page;
    }
}

ListCase listCase(const QString& lead, const QString& where)
{
    ListCase c{lead, where, {}};
    if (!where.isEmpty()) c.bindings = {{QStringLiteral("h"), QStringLiteral("SV0")}, {QStringLiteral("e"), QStringLiteral("SV1")}};
    return c;
}
} // namespace

void TestKeysetModel::walksGiveThePlainRows_data() { addListRows(); }

void TestKeysetModel::walksGiveThePlainRows()
{
    QFETCH(QString, lead);
    QFETCH(QString, where);
    QFETCH(int, page);
    const ListCase c = listCase(lead, where);
    const QStringList plain = plainKeys(f_->db(), c);
    QVERIFY(plain.size() > 10);

    KeysetModel m(f_->db());
    m.setPageRows(page);
    m.setQuery(queryOf(c));
    QVERIFY(m.toStart().ok());
    QCOMPARE(m.rowCount(), qMin(page, int(plain.size())));
    QVERIFY(m.atStart());
    while (!m.atEnd()) QVERIFY(m.fetchAfter().ok());
    QCOMPARE(modelKeys(m), plain);
    QCOMPARE(m.record().count(), 3); // the order columns read for the pages are not listed
    QCOMPARE(m.columnCount(), 3);

    QVERIFY(m.toEnd().ok());
    QVERIFY(m.atEnd());
    QCOMPARE(m.keyOf(m.rowCount() - 1).toString(), plain.last());
    while (!m.atStart()) QVERIFY(m.fetchBefore().ok());
    QCOMPARE(modelKeys(m), plain);
}

void TestKeysetModel::seekStandsOnThePlainRow_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("text");
    // Texts at the start, the middle and the end of the list, beyond it,
    // between rows, and of one and two characters.
    const char* const texts[] = {"", "A", "Ann", "B", "a", "ก", "กข", "กค", "ส", "สม", "สมห", "ใจ", "ๆ", "\xef\xbf\xbf",
                                 "31", "314", "319", "SV0", "SV05", "QT", "ZZ"};
    for (int page : {3, 50}) {
        for (const char* t : texts) {
            QTest::addRow("by name, page %d, '%s'", page, t) << QStringLiteral("cust_name") << QString() << page << QString::fromUtf8(t);
            QTest::addRow("by card, page %d, '%s'", page, t) << QStringLiteral("cust_card") << QString() << page << QString::fromUtf8(t);
            QTest::addRow("by number, page %d, '%s'", page, t) << QString() << QString() << page << QString::fromUtf8(t);
            QTest::addRow("one head, page %d, '%s'", page, t)
                << QString() << QStringLiteral("serv_no >= :h and serv_no < :e") << page << QString::fromUtf8(t);
        }
    }
}

void TestKeysetModel::seekStandsOnThePlainRow()
{
    QFETCH(QString, lead);
    QFETCH(QString, where);
    QFETCH(int, page);
    QFETCH(QString, text);
    const ListCase c = listCase(lead, where);
    const QString column = lead.isEmpty() ? QStringLiteral("serv_no") : lead;
    const QStringList plain = plainKeys(f_->db(), c);
    const QStringList fromText = text.isEmpty() ? plain
                                                : plainKeys(f_->db(), c, column + QStringLiteral(" >= :t"), {{QStringLiteral("t"), text}});
    const QStringList prefixed = plainKeys(f_->db(), c, QStringLiteral("substr(%1, 1, length(:t)) = :t").arg(column),
                                           {{QStringLiteral("t"), text}});

    KeysetModel m(f_->db());
    m.setPageRows(page);
    m.setQuery(queryOf(c));
    const DbResult<int> row = m.seek(text);
    QVERIFY(row.ok());
    if (fromText.isEmpty()) {
        QCOMPARE(*row, -1);
        QVERIFY(m.atEnd());
    } else {
        QVERIFY(*row >= 0);
        QCOMPARE(m.keyOf(*row).toString(), fromText.first());
    }
    QVERIFY(growToEnds(m));
    QCOMPARE(modelKeys(m), plain);

    const DbResult<int> found = m.seekPrefix(text);
    QVERIFY(found.ok());
    if (text.isEmpty()) {
        QCOMPARE(*found, plain.isEmpty() ? -1 : 0);
    } else if (prefixed.isEmpty()) {
        QCOMPARE(*found, -1);
    } else {
        QVERIFY(*found >= 0);
        QCOMPARE(m.keyOf(*found).toString(), prefixed.first());
    }
}

void TestKeysetModel::seekKeyFindsEveryRow()
{
    for (const QString& lead : {QString(), QStringLiteral("cust_name"), QStringLiteral("cust_card")}) {
        const ListCase c = listCase(lead, {});
        const QStringList plain = plainKeys(f_->db(), c);
        KeysetModel m(f_->db());
        m.setPageRows(4);
        m.setQuery(queryOf(c));
        for (const QString& key : plain) {
            const DbResult<int> row = m.seekKey(key);
            QVERIFY(row.ok());
            QVERIFY2(*row >= 0, qPrintable(key));
            QCOMPARE(m.keyOf(*row).toString(), key);
            QCOMPARE(m.rowOfKey(key), *row);
        }
        const DbResult<int> none = m.seekKey(QStringLiteral("NO-SUCH"));
        QVERIFY(none.ok());
        QCOMPARE(*none, -1);
        // Reading again around a row keeps it where the list stands.
        QVERIFY(m.seekKey(plain.at(plain.size() / 2)).ok());
        const int at = m.rowOfKey(plain.at(plain.size() / 2));
        const DbResult<int> again = m.reread(at);
        QVERIFY(again.ok());
        QCOMPARE(m.keyOf(*again).toString(), plain.at(plain.size() / 2));
    }
}

void TestKeysetModel::rowsChangedBetweenPages()
{
    DataFolderFixture f;
    addVisits(f);
    const ListCase c = listCase(QStringLiteral("cust_name"), {});
    KeysetModel m(f.db());
    m.setPageRows(5);
    m.setQuery(queryOf(c));
    QVERIFY(m.toStart().ok());
    const QString lastShown = m.keyOf(m.rowCount() - 1).toString();
    // Another computer deletes the last row shown and adds rows before and after it.
    Connection other(f.location());
    QVERIFY(Execute(other, QStringLiteral("delete from service where serv_no = :p"), {{"p", lastShown}}).ok());
    QVERIFY(Execute(other, QStringLiteral("insert into service (SERV_NO, CUST_NAME) values ('SV00001', 'ฮ'), ('SV00002', NULL)")).ok());
    while (!m.atEnd()) QVERIFY(m.fetchAfter().ok());
    QStringList expected = plainKeys(f.db(), c);
    // The row added among those already shown is not there; the deleted one stays as it was read.
    QStringList shown = modelKeys(m);
    QVERIFY(!shown.contains(QStringLiteral("SV00002")));
    QVERIFY(shown.contains(QStringLiteral("SV00001")));
    shown.removeOne(lastShown);
    expected.removeOne(QStringLiteral("SV00002"));
    QCOMPARE(shown, expected);
}

void TestKeysetModel::pageThatCannotBeReadChangesNothing()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    ShortBusyWait wait; // for connections opened from here on
    DataFolderFixture f;
    addVisits(f);
    const ListCase c = listCase(QStringLiteral("cust_name"), {});
    KeysetModel m(f.db());
    m.setPageRows(4);
    m.setQuery(queryOf(c));
    QVERIFY(m.seek(QStringLiteral("ส")).ok());
    const QStringList before = modelKeys(m);
    std::optional<DbFailure> told;
    int tellings = 0;
    m.setOnFailure([&](const DbFailure& failure) {
        told = failure;
        ++tellings;
    });
    {
        HeldLock lock(f);
        QVERIFY(lock.isHeld());
        const DbStatus after = m.fetchAfter();
        QVERIFY(!after.ok());
        QCOMPARE(after.failure().kind, FailureKind::Busy);
        const DbResult<int> earlier = m.fetchBefore();
        QVERIFY(!earlier.ok());
        QVERIFY(!m.seek(QStringLiteral("ก")).ok());
        QCOMPARE(modelKeys(m), before);
        // The view's reads tell the first failure only.
        m.fetchMore({});
        m.fetchMore({});
        QCOMPARE(tellings, 1);
        QVERIFY(told.has_value());
        QCOMPARE(told->kind, FailureKind::Busy);
    }
    m.fetchMore({});
    QVERIFY(!m.lastFailure().has_value());
    QVERIFY(growToEnds(m));
    QCOMPARE(modelKeys(m), plainKeys(f.db(), c));
}

void TestKeysetModel::viewGrowsAtTopAndJumpsToEnds()
{
    const ListCase c = listCase(QString(), {});
    const QStringList plain = plainKeys(f_->db(), c);
    KeysetModel m(f_->db());
    m.setPageRows(20);
    m.setQuery(queryOf(c));
    QTableView view;
    view.setModel(&m);
    attachKeysetView(&view, &m);
    view.resize(400, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const DbResult<int> row = m.seek(plain.at(40));
    QVERIFY(row.ok());
    view.setCurrentIndex(m.index(*row, 0));
    view.scrollTo(view.currentIndex(), QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    // Scrolling to the top reads the page before and keeps the first row
    // of the stretch at the top of the view.
    while (!m.atStart()) {
        const int rowsBefore = m.rowCount();
        const QString top = m.keyOf(0).toString();
        view.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        if (m.rowCount() == rowsBefore) break;
        QCOMPARE(m.keyOf(view.indexAt(QPoint(1, 1)).row()).toString(), top);
    }
    QVERIFY(m.atStart());
    QCOMPARE(modelKeys(m).mid(0, 41), plain.mid(0, 41));
    QCOMPARE(m.keyOf(view.currentIndex().row()).toString(), plain.at(40));

    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(m.keyOf(view.currentIndex().row()).toString(), plain.last());
    QVERIFY(m.atEnd());
    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(m.keyOf(0).toString(), plain.first());
    // Up on the first row of a stretch that does not start the list reads the rows before it.
    QVERIFY(m.seek(plain.at(30)).ok());
    const int at = m.rowOfKey(plain.at(30));
    QCOMPARE(at, 20); // one page before
    view.setCurrentIndex(m.index(0, 0));
    QTest::keyClick(&view, Qt::Key_Up);
    QCOMPARE(m.keyOf(view.currentIndex().row()).toString(), plain.at(9));
}

QTEST_MAIN(TestKeysetModel)
#include "test_keysetmodel.moc"
