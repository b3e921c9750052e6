// velinka-bench [--data DIR] [--years N] [--runs N] [--demo PROGRAM]
//   Makes DIR/data with the demo generator once (kept afterwards), runs the
//   program's own screens and stores on a copy of it, and prints the median
//   and p90 of every step beside the same statements run through the bare
//   SQLite C API; the table is also written to DIR/results.txt.

#include "bare.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/startup.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "registries/customers.h"
#include "registries/items.h"
#include "registries/productset.h"
#include "visit/visitscreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

enum class Kind { Startup, Interactive };

// One measured step. A database step compares with the bare API: its
// statements are bareSql when given, else those the step ran once, recorded.
struct Step {
    QString name;
    std::function<void()> run;
    bool database = true;
    QStringList bareSql;
    Kind kind = Kind::Interactive;
    std::function<void()> before = {};  // once, untimed
    std::function<void()> setup = {};   // before each run, untimed
    std::function<void()> after = {};   // once, after the bare runs
};

struct Timing {
    double median = 0, p90 = 0;
};

Timing summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return {};
    const auto at = [&](double q) { return ms.at(std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))); };
    const size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, at(0.9)};
}

void settle() { QCoreApplication::processEvents(); }

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

template <class T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("velinka-bench: no widget %s", name);
    return c;
}

void enter(QLineEdit* e, const QString& text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

struct Row {
    QString name, app, appP90, bare, bareP90, ratio, goal;
    bool met = true;
};

} // namespace

// The offscreen platform's note on size hints says nothing about speed.
static QtMessageHandler standardHandler = nullptr;
static void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    if (standardHandler) standardHandler(type, context, text);
}

int main(int argc, char** argv)
{
    standardHandler = qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    VelinkaApplication app(argc, argv);
    SetUpFonts();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString dir = QStringLiteral("bench-data");
    QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/velinka-demo");
    int years = 10;
    int runs = 20;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--data")) dir = value, ++i;
        else if (a == QLatin1String("--years")) years = value.toInt(), ++i;
        else if (a == QLatin1String("--runs")) runs = std::max(1, value.toInt()), ++i;
        else if (a == QLatin1String("--demo")) demo = value, ++i;
        else {
            err << "usage: velinka-bench [--data DIR] [--years N] [--runs N] [--demo PROGRAM]\n";
            return 2;
        }
    }
    dir = QDir(dir).absolutePath();
    const QString source = dir + QStringLiteral("/data/") + QLatin1String(DatabaseFileName);
    if (!QFile::exists(source)) {
        out << "making " << years << " years of data in " << dir << "/data ...\n";
        out.flush();
        QProcess gen;
        gen.setProcessChannelMode(QProcess::ForwardedChannels);
        gen.start(demo, {QStringLiteral("--folder"), dir + QStringLiteral("/data"), QStringLiteral("--years"),
                         QString::number(years)});
        if (!gen.waitForFinished(-1) || gen.exitCode() != 0) {
            err << "velinka-bench: the data generator failed\n";
            return 1;
        }
    }
    // Every run measures a fresh copy, so writes never pile up in the data.
    const QString runFolder = dir + QStringLiteral("/run");
    QDir().mkpath(runFolder);
    const QString file = runFolder + QLatin1Char('/') + QLatin1String(DatabaseFileName);
    QFile::remove(file);
    if (!QFile::copy(source, file)) {
        err << "velinka-bench: cannot copy " << source << "\n";
        return 1;
    }
    {
        QFile path(dir + QLatin1Char('/') + QLatin1String(AppPathFileName));
        if (!path.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
        path.write((runFolder + QLatin1Char('/')).toUtf8());
    }
    QString error;
    if (!LoadStartup(dir, &error)) {
        err << "velinka-bench: " << error << "\n";
        return 1;
    }
    ScriptedMessageService msgs;
    BareDatabase bare(file);
    if (!bare.isOpen()) {
        err << "velinka-bench: " << bare.lastError() << "\n";
        return 1;
    }

    // Values the steps search for, taken from the data.
    const QString customerName = bare.value(QStringLiteral(
        "select cust_name from customer where length(cust_name) > 4 order by cust_no limit 1 offset 100"));
    const QString namePart = customerName.mid(1, 3);
    const QString namePrefix = customerName.left(4);
    const QString itemCode = bare.value(QStringLiteral(
        "select pro_no from product order by cut_stock = '1', pro_no limit 1"));
    out << "data: " << file << " (" << QFileInfo(file).size() / (1024 * 1024) << " MB), "
        << bare.value(QStringLiteral("select count(*) from service")) << " visits\n";
    out.flush();

    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<TRecieve_Rent> visit;
    std::unique_ptr<RegistryScreen> registry;
    std::unique_ptr<Tfsuit_product> sets;
    QString middleVisit;
    double memoryMb = -1;

    const auto openRegistry = [&](auto config) {
        return Step{QString(), [&] { registry->show(); settle(); }, true, {}, Kind::Interactive, {},
                    [&registry, config] { registry = std::make_unique<RegistryScreen>(config()); }};
    };
    const auto searchRegistry = [&] {
        return Step{QString(), [&] { QTest::keyClick(child<QLineEdit>(registry.get(), "edSearch"), Qt::Key_Return); },
                    true, {}, Kind::Interactive,
                    [&] {
                        for (QRadioButton* b : registry->findChildren<QRadioButton*>())
                            if (b->objectName().startsWith(QLatin1String("rbSearch_"))
                                && b->text().contains(QStringLiteral("ชื่อ")))
                                b->click();
                    },
                    [&] {
                        if (!registry->openedPage()) registry->openSearch();
                        child<QLineEdit>(registry.get(), "edSearch")->setText(namePrefix);
                    }};
    };
    const auto named = [](Step s, const QString& name) {
        s.name = name;
        return s;
    };

    std::vector<Step> steps;
    steps.push_back({QStringLiteral("start-up to main window"),
                     [&] {
                         QString e;
                         LoadStartup(dir, &e);
                         mainWindow = std::make_unique<MainWindow>();
                         RegisterScreens(*mainWindow);
                         mainWindow->showMaximized();
                         settle();
                     },
                     false, {}, Kind::Startup, {}, [&] { mainWindow.reset(); }, [&] { mainWindow.reset(); }});
    steps.push_back({QStringLiteral("visit: open screen"), [&] { visit->show(); settle(); }, true, {},
                     Kind::Interactive, {}, [&] { visit = std::make_unique<TRecieve_Rent>(); },
                     [&] {
                         visit->moveVisit(-100);
                         middleVisit = visit->currentVisit();
                         for (int i = 0; i < 100; ++i) visit->moveVisit(-1);
                         middleVisit = visit->currentVisit();
                         visit->showVisit(middleVisit);
                     }});
    steps.push_back({QStringLiteral("visit: previous visit"), [&] { visit->moveVisit(-1); }, true, {}});
    steps.push_back({QStringLiteral("visit: next visit"), [&] { visit->moveVisit(1); }, true, {}});
    steps.push_back({QStringLiteral("visit: show a visit"), [&] { visit->showVisit(middleVisit); }, true, {}});
    steps.push_back({QStringLiteral("visit: line panel item pick"),
                     [&] { enter(child<QLineEdit>(visit.get(), "edItemSearch"), itemCode); }, true, {},
                     Kind::Interactive, {},
                     [&] {
                         if (visit->lineMode() != QLatin1String("add")) visit->addLine();
                     },
                     [&] { visit->closeLinePanel(); }});
    QString maxAuto;
    steps.push_back({QStringLiteral("visit: save a line and delete it"),
                     [&] {
                         visit->addLine();
                         enter(child<QLineEdit>(visit.get(), "edItemSearch"), itemCode);
                         child<QLineEdit>(visit.get(), "edQty")->setText(QStringLiteral("1"));
                         visit->saveLine();
                         auto* grid = child<QTableWidget>(visit.get(), "gridLines");
                         grid->setCurrentCell(grid->rowCount() - 1, 0);
                         msgs.answer(true);
                         visit->deleteLine();
                     },
                     true, {}, Kind::Interactive,
                     [&] { maxAuto = bare.value(QStringLiteral("select coalesce(max(auto), 0) from service1")); },
                     {},
                     [&] {
                         // The bare runs insert lines that their recorded deletes miss.
                         bare.run(QStringLiteral("delete from service1 where auto > ") + maxAuto);
                         (void)RewriteVisitTotals(visit->connection(), middleVisit);
                         visit->showVisit(middleVisit);
                     }});
    steps.push_back({QStringLiteral("visit: search by name"), [&] { visit->searchEnter(); }, true, {},
                     Kind::Interactive, {},
                     [&] {
                         if (visit->page() != TRecieve_Rent::SearchPage) visit->openSearchPage();
                         child<QLineEdit>(visit.get(), "edVisitSearch")->setText(namePrefix);
                     },
                     [&] {
                         memoryMb = residentMb();
                         visit->searchBack();
                     }});
    steps.push_back({QStringLiteral("visit: find page, type a digit"),
                     [&] {
                         visit->openFindPage();
                         QTest::keyClick(child<QLineEdit>(visit.get(), "edFindNumber"), Qt::Key_1);
                     },
                     true, {}, Kind::Interactive, {},
                     [&] {
                         if (visit->page() == TRecieve_Rent::FindPage)
                             QTest::keyClick(child<QLineEdit>(visit.get(), "edFindNumber"), Qt::Key_Return);
                     },
                     [&] {
                         if (visit->page() == TRecieve_Rent::FindPage)
                             QTest::keyClick(child<QLineEdit>(visit.get(), "edFindNumber"), Qt::Key_Return);
                     }});
    steps.push_back({QStringLiteral("visit: patient part-of-name search"),
                     [&] { enter(child<QLineEdit>(visit.get(), "edPatientSearch"), namePart); }, true, {},
                     Kind::Interactive,
                     [&] {
                         msgs.input(QStringLiteral("000001"));
                         visit->addVisit();
                         child<QRadioButton>(visit.get(), "rbPatientBy2")->setChecked(true);
                     },
                     {},
                     [&] {
                         msgs.answer(true);
                         visit->cancelVisit();
                     }});
    steps.push_back(named(openRegistry(CustomersRegistry), QStringLiteral("customers: open")));
    steps.push_back(named(searchRegistry(), QStringLiteral("customers: search by name")));
    steps.push_back(named(openRegistry(ItemRegistryConfig), QStringLiteral("items: open")));
    steps.push_back(named(searchRegistry(), QStringLiteral("items: search by name")));
    steps.push_back({QStringLiteral("sets: open"), [&] { sets->show(); settle(); }, true, {}, Kind::Interactive, {},
                     [&] { sets = std::make_unique<Tfsuit_product>(); }});
    steps.push_back({QStringLiteral("sets: next set"), [&] { child<QPushButton>(sets.get(), "btnNext")->click(); },
                     true, {}, Kind::Interactive, {},
                     [&] {
                         if (sets->currentSet() >= sets->setCount() - 1) sets->setCurrentSet(0);
                     }});

    std::vector<Row> rows;
    const auto ms = [](double v) { return QString::number(v, 'f', 2); };
    for (Step& step : steps) {
        out << "  " << step.name << " ...\n";
        out.flush();
        if (step.before) step.before();
        msgs.clear();
        // One untimed run that also records the program's statements.
        if (step.setup) step.setup();
        QStringList recorded;
        {
            StatementRecorder recorder;
            step.run();
            recorded = recorder.stop();
        }
        const QStringList told = msgs.texts(ScriptedMessageService::Entry::Information)
            + msgs.texts(ScriptedMessageService::Entry::Error);
        if (!told.isEmpty()) err << "    " << step.name << " told: " << told.join(QStringLiteral(" | ")) << "\n";
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            if (step.setup) step.setup();
            QElapsedTimer t;
            t.start();
            step.run();
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Timing a = summarize(times);
        Row r{step.name, ms(a.median), ms(a.p90), {}, {}, {}, {}};
        if (step.kind == Kind::Startup) {
            r.goal = QStringLiteral("<= 300 ms");
            r.met = a.median <= 300;
        } else {
            r.goal = QStringLiteral("<= 16 ms");
            r.met = a.median <= 16;
        }
        const QStringList sql = step.bareSql.isEmpty() ? recorded : step.bareSql;
        if (step.database && !sql.isEmpty()) {
            std::vector<double> bareTimes;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                if (!bare.runAll(sql) && i == 0) err << "    bare: " << bare.lastError() << "\n";
                bareTimes.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            const Timing b = summarize(bareTimes);
            r.bare = ms(b.median);
            r.bareP90 = ms(b.p90);
            const double ratio = b.median > 0 ? a.median / b.median : 0;
            r.ratio = QString::number(ratio, 'f', 1) + QStringLiteral(" (") + QString::number(sql.size())
                + QStringLiteral(" st)");
            r.goal += QStringLiteral(", <= 1.5 x bare");
            r.met = r.met && ratio <= 1.5;
        }
        if (step.after) step.after();
        rows.push_back(r);
    }
    rows.push_back({QStringLiteral("memory, visit screen after a search (MB)"), QString::number(memoryMb, 'f', 1), {},
                    {}, {}, {}, QStringLiteral("<= 150 MB"), memoryMb >= 0 && memoryMb <= 150});

    QString table;
    QTextStream t(&table);
    const auto line = [&](const QStringList& cells) {
        const int widths[] = {42, 10, 10, 10, 10, 14, 28, 6};
        for (int i = 0; i < cells.size(); ++i)
            t << (i == 0 ? cells.at(i).leftJustified(widths[i]) : cells.at(i).rightJustified(widths[i])) << ' ';
        t << '\n';
    };
    t << "velinka-bench: " << runs << " runs a step, times in ms\n";
    line({QStringLiteral("step"), QStringLiteral("median"), QStringLiteral("p90"), QStringLiteral("bare med"),
          QStringLiteral("bare p90"), QStringLiteral("ratio"), QStringLiteral("goal"), QStringLiteral("")});
    int misses = 0;
    for (const Row& r : rows) {
        line({r.name, r.app, r.appP90, r.bare, r.bareP90, r.ratio, r.goal, r.met ? QString() : QStringLiteral("MISS")});
        misses += r.met ? 0 : 1;
    }
    t << "goals: interactive steps <= 16 ms median; database steps <= 1.5 x bare; start-up <= 300 ms;"
         " memory <= 150 MB. Misses: "
      << misses << "\n";
    t.flush();
    out << table;
    QFile results(dir + QStringLiteral("/results.txt"));
    if (results.open(QIODevice::WriteOnly | QIODevice::Truncate)) results.write(table.toUtf8());
    sets.reset();
    registry.reset();
    visit.reset();
    mainWindow.reset();
    return 0;
}
