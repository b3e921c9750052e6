// Every window the menu opens fits the frame of a 1366 x 768 screen: the
// child window lies wholly inside the work area and each of its commands
// can be seen and clicked without moving the window; on a clinic's data,
// every amount of every grid is seen whole without scrolling across and no
// caption is cut. A window the user moved or sized opens there again.

#include "app/login.h"
#include "app/mainwindow.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/database.h"
#include "demogen/demodata.h"
#include "platform/ui/childwindow.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"
#include "support/framedriver.h"
#include "support/widgetdriver.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QSize screenSize(ScreenWidth, ScreenHeight);

// The rectangle of a widget in the viewport's coordinates.
QRect inViewport(const QWidget* w, const QWidget* viewport)
{
    return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size());
}

// Whether the whole widget can be seen in the viewport: not cut off by the
// viewport nor by any widget it lies in. A widget inside a scrolled area is
// reached by scrolling; the scrolled area itself must be wholly seen.
bool whollySeen(const QWidget* w, const QWidget* viewport)
{
    QRect r = inViewport(w, viewport);
    QRect seen = viewport->rect();
    for (const QWidget* p = w->parentWidget(); p && p != viewport; p = p->parentWidget()) {
        const auto* scrolled = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (scrolled && scrolled->viewport() == p) {
            r = inViewport(scrolled, viewport);
            seen = viewport->rect();
            p = scrolled;
        }
        seen &= inViewport(p, viewport);
    }
    return (r & seen) == r;
}

// What does not fit of one child window; empty when it all fits.
QStringList misfits(const QString& entry, QMdiSubWindow* sub, const QWidget* viewport)
{
    QStringList out;
    const QRect area = viewport->rect();
    if (!area.contains(sub->geometry()))
        out << QStringLiteral("%1: window %2,%3 %4x%5 is not inside the work area %6x%7")
                   .arg(entry)
                   .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                   .arg(area.width()).arg(area.height());
    // A window smaller than its screen's layout needs shows its fields on top of each other.
    const QWidget* screen = sub->widget();
    const QSize needed = screen->minimumSizeHint();
    if (screen->width() < needed.width() || screen->height() < needed.height())
        out << QStringLiteral("%1: screen squeezed to %2x%3, its layout needs %4x%5")
                   .arg(entry)
                   .arg(screen->width()).arg(screen->height()).arg(needed.width()).arg(needed.height());
    for (const QPushButton* b : sub->findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (whollySeen(b, viewport)) continue;
        const QRect r = inViewport(b, viewport);
        out << QStringLiteral("%1: button %2 \"%3\" at %4,%5 %6x%7 cannot be seen whole")
                   .arg(entry, b->objectName(), b->text())
                   .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

// Lets windows lay themselves out again (a window sizes itself after a run).
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QString withoutMnemonic(QString text)
{
    static const QRegularExpression mnemonic(QStringLiteral("&(?!&)"));
    return text.remove(mnemonic).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

int widestLine(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// The texts of a grid column in the rows at hand.
QStringList columnTexts(const QTableView* grid, int column)
{
    QStringList out;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < qMin(m->rowCount(), 200); ++r) out << m->index(r, column).data(Qt::DisplayRole).toString();
    return out;
}

// A column of amounts: marked so by the grid's set-up, or holding numbers
// with two decimals ("1,234.50") in every row that shows something.
bool isAmountColumn(const QTableView* grid, int column)
{
    if (ColumnFitOf(grid, column) == ColumnFit::Money) return true;
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,3}(,[0-9]{3})*\\.[0-9]{2}$"));
    bool any = false;
    for (const QString& t : columnTexts(grid, column)) {
        if (t.trimmed().isEmpty()) continue;
        if (!amount.match(t.trimmed()).hasMatch()) return false;
        any = true;
    }
    return any;
}

// The amounts of a window's grids that cannot be read whole where the grid
// stands: a column off the grid's visible width (to be scrolled to), or
// narrower than its widest amount.
QStringList hiddenAmounts(const QString& entry, QMdiSubWindow* sub)
{
    QStringList out;
    for (QTableView* grid : sub->findChildren<QTableView*>()) {
        if (!grid->isVisible() || !grid->model()) continue;
        const QHeaderView* h = grid->horizontalHeader();
        const int scrolled = grid->horizontalScrollBar()->value();
        const QFontMetrics fm = grid->fontMetrics();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (h->isSectionHidden(c) || !isAmountColumn(grid, c)) continue;
            const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
            const int left = h->sectionPosition(c);
            const int right = left + h->sectionSize(c);
            if (scrolled != 0 || right > grid->viewport()->width())
                out << QStringLiteral("%1: %2 column \"%3\" at %4-%5 lies past the grid's visible width %6")
                           .arg(entry, grid->objectName(), heading)
                           .arg(left).arg(right).arg(grid->viewport()->width());
            int widest = 0;
            for (const QString& t : columnTexts(grid, c)) widest = qMax(widest, fm.horizontalAdvance(t));
            if (widest + 4 > h->sectionSize(c))
                out << QStringLiteral("%1: %2 column \"%3\" is %4 px, its amounts need %5")
                           .arg(entry, grid->objectName(), heading)
                           .arg(h->sectionSize(c)).arg(widest + 4);
        }
    }
    return out;
}

// The captions of buttons, choices and labels that are cut: wider, in the
// widget's own font, than the widget.
QStringList cutCaptions(const QString& entry, QMdiSubWindow* sub)
{
    QStringList out;
    auto cut = [&](const QWidget* w, const QString& text, int needed) {
        if (needed > w->width())
            out << QStringLiteral("%1: %2 \"%3\" is %4 px wide, its caption needs %5")
                       .arg(entry, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(),
                            text)
                       .arg(w->width()).arg(needed);
    };
    for (const QPushButton* b : sub->findChildren<QPushButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        const QString text = withoutMnemonic(b->text());
        // The caption is drawn inside the button's bevel (and its default frame).
        int bevel = b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        if (b->autoDefault() || b->isDefault()) bevel += b->style()->pixelMetric(QStyle::PM_ButtonDefaultIndicator, nullptr, b);
        cut(b, text, widestLine(b->fontMetrics(), text) + 2 * bevel);
    }
    for (const QAbstractButton* b : sub->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        if (!qobject_cast<const QRadioButton*>(b) && !qobject_cast<const QCheckBox*>(b)) continue;
        cut(b, withoutMnemonic(b->text()), b->sizeHint().width());
    }
    for (const QLabel* l : sub->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()))
            continue;
        if (l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height())
                out << QStringLiteral("%1: %2 \"%3\" wraps to more lines than its height shows")
                           .arg(entry, l->objectName(), l->text());
            continue;
        }
        const int frame = 2 * (l->frameWidth() + l->margin()) + (l->indent() > 0 ? l->indent() : 0);
        cut(l, l->text(), widestLine(l->fontMetrics(), withoutMnemonic(l->text())) + frame);
    }
    return out;
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowFitsTheWorkArea();
    void childWindowIsMovedAndShrunkIntoTheWorkArea_data();
    void childWindowIsMovedAndShrunkIntoTheWorkArea();
    void everyAmountAndCaptionIsSeenWholeOnAClinicsData();
    void windowOpensWhereTheUserLeftIt_data();
    void windowOpensWhereTheUserLeftIt();
};

void TestWindows::everyWindowFitsTheWorkArea()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("admin"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    ScriptedMessageService msgs;
    MainWindow w;
    QVERIFY(ShowFrame(w));
    LogInToFrame(w);
    QCOMPARE(shared().UserLevel, 1);
    QVERIFY(w.area()->subWindowList().isEmpty());

    QStringList opened;
    QStringList problems;
    for (QAction* a : MenuEntries(w)) {
        const QString entry = a->objectName();
        if (!w.opensWindow(entry) || !a->isEnabled()) continue;
        a->trigger();
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow*> subs = w.area()->subWindowList();
        if (subs.size() != 1) {
            problems << QStringLiteral("%1: %2 windows open").arg(entry).arg(subs.size());
            for (QMdiSubWindow* sub : subs) sub->close();
            WindowsClosed();
            continue;
        }
        opened << entry;
        problems << misfits(entry, subs.first(), w.area()->viewport());
        subs.first()->close();
        WindowsClosed();
        // The login window of the round opened as level 0; the next entries want the administrator.
        if (entry == QLatin1String("actLogin")) LogInToFrame(w);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The login, the registries, the visit and both settings screens at least.
    for (const char* entry : {"actLogin", "actCustomer", "actVisit", "actItems", "actSets", "actDoctors",
                              "actEmployees", "actBusiness", "actSettings", "actCashDrawer"})
        QVERIFY2(opened.contains(QString::fromLatin1(entry)), entry);
}

void TestWindows::childWindowIsMovedAndShrunkIntoTheWorkArea_data()
{
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("past the bottom right") << QPoint(1200, 650) << QSize(400, 300);
    QTest::newRow("above and left of the area") << QPoint(-80, -40) << QSize(400, 300);
    QTest::newRow("taller than the area") << QPoint(100, 100) << QSize(400, 1200);
    QTest::newRow("larger than the area") << QPoint(0, 0) << QSize(2000, 1500);
}

// A window whose screen asks for more room than there is: inside the area,
// its command at the bottom still seen.
void TestWindows::childWindowIsMovedAndShrunkIntoTheWorkArea()
{
    QFETCH(QPoint, placed);
    QFETCH(QSize, size);
    DataFolderFixture f;
    MainWindow w;
    w.setAskOnClose(false);
    w.resize(screenSize);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Fields that would like the size given and can do with less, the command under them.
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    layout->addSpacerItem(new QSpacerItem(size.width(), size.height(), QSizePolicy::Preferred, QSizePolicy::Preferred));
    auto* command = new QPushButton(QStringLiteral("บันทึก"), screen);
    command->setObjectName(QStringLiteral("btnSave"));
    layout->addWidget(command);
    w.openChild(screen, &placed);
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    QVERIFY(sub);
    const QStringList problems = misfits(QStringLiteral("window"), sub, w.area()->viewport());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    const QRect area = w.workArea();
    QVERIFY(area.contains(sub->geometry()));
    // It moves only as far as it must.
    QCOMPARE(sub->x(), qBound(0, placed.x(), area.width() - sub->width()));
    QCOMPARE(sub->y(), qBound(0, placed.y(), area.height() - sub->height()));
}

// A demo clinic's months of visits, bills and goods received: every
// report finds rows in its opening period.
void TestWindows::everyAmountAndCaptionIsSeenWholeOnAClinicsData()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString data = work.filePath(QStringLiteral("data")) + QLatin1Char('/');
    DemoOptions demo;
    demo.months = 2;
    QString error;
    QVERIFY2(GenerateDemoData(data, demo, &error), qPrintable(error));
    QFile appPath(work.filePath(QString::fromLatin1(AppPathFileName)));
    QVERIFY(appPath.open(QIODevice::WriteOnly));
    appPath.write(data.toUtf8());
    appPath.close();
    const AttemptStatus started = LoadStartup(work.path());
    QVERIFY2(started, started ? "" : qPrintable(started.refusal().text));

    ScriptedMessageService msgs;
    MainWindow w;
    QVERIFY(ShowFrame(w));
    LogInToFrame(w, QString::fromLatin1(DemoAdminPassword));
    QCOMPARE(shared().UserLevel, 1);

    QStringList problems;
    QStringList amountsSeen;
    for (QAction* a : MenuEntries(w)) {
        const QString entry = a->objectName();
        if (!w.opensWindow(entry) || !a->isEnabled() || entry == QLatin1String("actLogin")) continue;
        a->trigger();
        settle();
        const QList<QMdiSubWindow*> subs = w.area()->subWindowList();
        if (subs.size() != 1) {
            problems << QStringLiteral("%1: %2 windows open").arg(entry).arg(subs.size());
            for (QMdiSubWindow* sub : subs) sub->close();
            WindowsClosed();
            continue;
        }
        QMdiSubWindow* sub = subs.first();
        // A report lists its rows (and shows its print commands) after a run.
        if (auto* run = sub->findChild<QPushButton*>(QStringLiteral("btnProcess")); run && run->isVisible() && run->isEnabled()) {
            for (int i = 0; i < 4; ++i) msgs.answer(false);
            run->click();
            settle();
        }
        problems << misfits(entry, sub, w.area()->viewport());
        problems << hiddenAmounts(entry, sub);
        problems << cutCaptions(entry, sub);
        for (const QTableView* grid : sub->findChildren<QTableView*>())
            for (int c = 0; grid->isVisible() && c < grid->model()->columnCount(); ++c)
                if (!grid->horizontalHeader()->isSectionHidden(c) && grid->model()->rowCount() > 0 && isAmountColumn(grid, c))
                    amountsSeen << entry;
        msgs.answers.clear();
        msgs.clear();
        for (int i = 0; i < 4; ++i) msgs.answer(true);
        sub->close();
        WindowsClosed();
        msgs.answers.clear();
    }
    for (const QString& p : std::as_const(problems)) qWarning("%s", qPrintable(p)); // each whole, however many
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The windows the clinic's staff found their figures cut in had amounts to show.
    for (const char* entry : {"actDebtors", "actCreditors", "actDrugUse", "actItems", "actTreatSummary", "actIncome"})
        QVERIFY2(amountsSeen.contains(QString::fromLatin1(entry)), entry);
}

void TestWindows::windowOpensWhereTheUserLeftIt_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QRect>("left");
    // A window that places itself at the top left, and one that grows to its grids.
    QTest::newRow("customers") << QStringLiteral("actCustomer") << QRect(100, 60, 1240, 560);
    QTest::newRow("debtors") << QStringLiteral("actDebtors") << QRect(200, 40, 1000, 600);
    QTest::newRow("drug types") << QStringLiteral("actDrugTypes") << QRect(30, 90, 1000, 400);
}

void TestWindows::windowOpensWhereTheUserLeftIt()
{
    QFETCH(QString, entry);
    QFETCH(QRect, left);
    QTemporaryDir settings;
    QVERIFY(settings.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("Velinka"));
    QCoreApplication::setApplicationName(QStringLiteral("Velinka test"));
    const auto restore = qScopeGuard([&] {
        QCoreApplication::setOrganizationName(organisation);
        QCoreApplication::setApplicationName(application);
    });

    DataFolderFixture f;
    f.addUser(QStringLiteral("admin"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    ScriptedMessageService msgs;
    MainWindow w;
    QVERIFY(ShowFrame(w));
    LogInToFrame(w);

    auto open = [&]() -> QMdiSubWindow* {
        w.entry(entry)->trigger();
        settle();
        const QList<QMdiSubWindow*> subs = w.area()->subWindowList();
        return subs.size() == 1 ? subs.first() : nullptr;
    };
    // A window closed as it opened keeps nothing: it opens as the program opens it.
    QMdiSubWindow* sub = open();
    QVERIFY(sub);
    const QRect opened = sub->geometry();
    QVERIFY2(opened != left, "the window opened where the user is to leave it");
    const QString key = ChildWindowPlaceKey(sub->widget()->objectName());
    sub->close();
    WindowsClosed();
    QVERIFY(!QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName())
                 .contains(key));
    sub = open();
    QVERIFY(sub);
    QCOMPARE(sub->geometry(), opened);
    sub->setGeometry(left);
    settle();
    QCOMPARE(sub->geometry(), left);
    sub->close();
    WindowsClosed();

    sub = open();
    QVERIFY(sub);
    QCOMPARE(sub->geometry(), left);
    // Left again elsewhere, and it follows; a window of another screen does not.
    const QRect again = left.translated(-10, 15);
    sub->setGeometry(again);
    sub->close();
    WindowsClosed();
    sub = open();
    QVERIFY(sub);
    QCOMPARE(sub->geometry(), again);
    sub->close();
    WindowsClosed();
    w.entry(QStringLiteral("actUsage"))->trigger();
    settle();
    QCOMPARE(w.area()->subWindowList().size(), 1);
    QVERIFY(w.area()->subWindowList().first()->geometry() != again);
}

QTEST_MAIN(TestWindows)
#include "test_windows.moc"
