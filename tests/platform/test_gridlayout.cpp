// The columns of a grid by the one rule every grid follows: texts and
// amounts whole where the grid has the room, the name taking what is left,
// the name giving way first where it has not, amounts never cut, and the
// grid scrolling across only when even the least widths do not fit.

#include "platform/ui/gridlayout.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

enum Column { Code, Name, Flag, Amount };

QStandardItemModel* makeRows(QObject* parent)
{
    auto* m = new QStandardItemModel(0, 4, parent);
    m->setHorizontalHeaderLabels({QStringLiteral("เลขใบสำคัญ"), QStringLiteral("ชื่อลูกค้า"), QStringLiteral("ตัด"),
                                  QStringLiteral("รวมสุทธิ")});
    const QList<QStringList> rows = {
        {QStringLiteral("SV011001474"), QStringLiteral("นายธนากร อินทร์แก้ว ชัยมงคลศรีสวัสดิ์"), QStringLiteral("1"),
         QStringLiteral("12,345.67")},
        {QStringLiteral("SV011001475"), QStringLiteral("ด.ญ.สุดารัตน์ จันทร์หอม"), QStringLiteral("0"), QStringLiteral("350.00")},
    };
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& t : r) items << new QStandardItem(t);
        m->appendRow(items);
    }
    return m;
}

// The widest text of a column, heading aside.
int widestText(const QTableView& v, int column)
{
    int w = 0;
    for (int r = 0; r < v.model()->rowCount(); ++r)
        w = qMax(w, v.fontMetrics().horizontalAdvance(v.model()->index(r, column).data().toString()));
    return w;
}

int widthsAddedUp(const QTableView& v)
{
    int sum = 0;
    for (int c = 0; c < v.model()->columnCount(); ++c) sum += v.columnWidth(c);
    return sum;
}

} // namespace

// How much room the grid has against what its columns want.
enum class Room { ToSpare, BetweenLeastAndNatural, BelowLeast };
Q_DECLARE_METATYPE(Room)

class TestGridLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columnsShareTheGridsWidth_data();
    void columnsShareTheGridsWidth();
    void amountsStayWholeAsRowsComeAndTheGridNarrows();
};

void TestGridLayout::columnsShareTheGridsWidth_data()
{
    QTest::addColumn<Room>("room");
    QTest::addColumn<bool>("nameWhole");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("room to spare") << Room::ToSpare << true << false;
    QTest::newRow("the name gives way") << Room::BetweenLeastAndNatural << false << false;
    QTest::newRow("not even the least fits") << Room::BelowLeast << false << true;
}

void TestGridLayout::columnsShareTheGridsWidth()
{
    QFETCH(Room, room);
    QFETCH(bool, nameWhole);
    QFETCH(bool, scrolls);
    QTableView v;
    v.setModel(makeRows(&v));
    v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FitGridColumns(&v, {ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Flag, ColumnFit::Money});
    v.resize(800, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    const GridWidths wants = GridWidthsOf(&v);
    QVERIFY(wants.least < wants.natural);
    const int target = room == Room::ToSpare                  ? wants.natural + 200
                       : room == Room::BetweenLeastAndNatural ? (wants.least + wants.natural) / 2
                                                              : wants.least - 60;
    v.resize(target + v.width() - v.viewport()->width(), 300);
    QCoreApplication::processEvents();
    QCOMPARE(v.viewport()->width(), target);

    // Amounts, codes and flags are whole whatever the width.
    for (int c : {Code, Flag, Amount}) QVERIFY2(v.columnWidth(c) > widestText(v, c), qPrintable(QString::number(c)));
    QCOMPARE(ColumnFitOf(&v, Amount), ColumnFit::Money);
    QCOMPARE(v.columnWidth(Name) > widestText(v, Name), nameWhole);
    // A flag stays narrow: the width of its heading, not a share of the spare.
    QVERIFY(v.columnWidth(Flag) < v.columnWidth(Code));
    QCOMPARE(v.horizontalScrollBar()->maximum() > 0, scrolls);
    // Where they fit, the columns fill the grid exactly, the name taking what is left.
    if (!scrolls) QCOMPARE(widthsAddedUp(v), target);
}

void TestGridLayout::amountsStayWholeAsRowsComeAndTheGridNarrows()
{
    QTableView v;
    auto* rows = makeRows(&v);
    v.setModel(rows);
    FitGridColumns(&v, {ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Flag, ColumnFit::Money});
    v.resize(900, 300);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    rows->appendRow({new QStandardItem(QStringLiteral("SV011001476")), new QStandardItem(QStringLiteral("นางรัตนา")),
                     new QStandardItem(QStringLiteral("0")), new QStandardItem(QStringLiteral("1,234,567,890.12"))});
    QVERIFY(v.columnWidth(Amount) > widestText(v, Amount));
    const int widened = v.columnWidth(Amount);
    v.resize(380, 300);
    QCoreApplication::processEvents();
    QCOMPARE(v.columnWidth(Amount), widened);
    QVERIFY(v.columnWidth(Amount) > widestText(v, Amount));
}

QTEST_MAIN(TestGridLayout)
#include "test_gridlayout.moc"
