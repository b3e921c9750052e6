// velinka-bench [--data DIR] [--years N] [--runs N] [--demo PROGRAM] [--only TEXT] [--server INFO]
//   Makes DIR/data with the demo generator once (kept afterwards), runs the
//   program's own screens and stores on a copy of it, and prints the median
//   and p90 (and p99, in the last column) of every step beside the same
//   statements run through the bare SQLite C API; the table is also written
//   to DIR/results.txt. --only runs the steps whose name holds the text (and
//   those they stand on: a step runs in the state the steps before it left).
//   --server INFO runs the same on a PostgreSQL server (INFO as written by
//   tests/support/pgserver.sh: port=...; the server logs in jsonlog): the data
//   is migrated into a new database velinka_bench there, the bare side is
//   libpq, and the table goes to DIR/results-server.txt.

#include "bare.h"

#include "demogen/childrun.h"
#include "demogen/demodata.h"

#include "app/application.h"
#include "app/mainwindow.h"
#include "app/migrate.h"
#include "app/screens.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "billing/billingscreen.h"
#include "data/onlinebackup.h"
#include "data/textsearch.h"
#include "data/thaidate.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/widgets.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "registries/customers.h"
#include "registries/items.h"
#include "registries/productset.h"
#include "reports/dashboard.h"
#include "reports/itemsearch.h"
#include "reports/movement.h"
#include "reports/stockcard.h"
#include "reports/visitreports.h"
#include "trade/tradeprints.h"
#include "trade/tradescreen.h"
#include "visit/visitscreen.h"
#include "platform/ui/failures.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A Startup step is judged against a fixed 300 ms median, and an Interactive step against its own
// goalMs.
enum class Kind { Startup, Interactive };

// One measured step. A database step compares with the bare API: its
// statements are those the step ran once, recorded.
// The ratio is a goal only for a step whose work is the database's (a
// search, a save); a step that builds or fills widgets shows it for
// information. Every step proves it did its action: check() after the
// first, untimed run gives what went wrong, or nothing.
struct Step {
    QString name;
    // The timed action. It also runs once untimed, with recording on, before the timed runs.
    std::function<void()> run;
    // When this is false, no bare comparison is made for the step, even if statements were
    // recorded.
    bool database = true;
    Kind kind = Kind::Interactive;
    std::function<void()> before = {};  // once, untimed
    std::function<void()> setup = {};   // before each run, untimed
    std::function<void()> after = {};   // once, after the bare runs
    // Called only once, after the recorded run. An empty string means the action was done, and any
    // other text is printed and marks the row NOT DONE.
    std::function<QString()> check = {};
    // Adds the condition that the median be at most 1.5 times the bare median.
    bool ratioGoal = false;
    double goalMs = 16;  // an interactive step's median; reports over a long period take longer
    bool goalAtP99 = false; // the goal holds for the 99th percentile instead of the median
    int runs = 0;        // 0: the bench's runs a step
};

struct Timing {
    double median = 0, p90 = 0, p99 = 0;
};

// A percentile is the sorted value at index round(q·(n−1)), capped at n−1. With 20 runs, p90 is at
// index 17 (from 17.6) and p99 is the largest value (from 19.31); the median of an even count is
// the mean of the two middle values, ms[9] and ms[10] for 20 runs.
Timing summarize(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    // With no times, all three figures are zero.
    if (ms.empty()) return {};
    const auto at = [&](double q) { return ms.at(std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))); };
    const size_t n = ms.size();
    const double median = n % 2 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    return {median, at(0.9), at(0.99)};
}

// A single pass of the event loop, so the events that showing a window or clicking has queued are
// handled inside the timed run.
void settle() { QCoreApplication::processEvents(); }

// Notes whether a window was painted.
class PaintWatch : public QObject {
public:
    // The filter is installed on the window when the watch is made, and it goes away with the
    // watch because QObject's destructor removes it.
    explicit PaintWatch(QWidget* w) { w->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted = true;
        // Returning false lets every event, the paint included, through to the window.
        return false;
    }
};

// A window shown as the user sees it: the events of its showing handled
// (the first document read, the layout, and the paint the platform asks
// for); painted here only where the platform did not ask for it yet.
void showAndPaint(QWidget* w)
{
    // The watch lives only for this call, so it sees just the events of this showing.
    PaintWatch watch(w);
    w->show();
    settle();
    // repaint() paints at once, so the paint stays inside the timed run even when the platform did
    // not ask for one.
    if (!watch.painted) w->repaint();
}

// Reads VmRSS, in kB, from the Linux process status file and turns it into MB, so "VmRSS: 153600
// kB" gives 150.0; when the file or the line is absent, the result is -1.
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
    // qFatal ends the bench, so a renamed widget stops the run instead of a step timing no work.
    if (!c) qFatal("velinka-bench: no widget %s", name);
    return c;
}

// Fills the text box and presses Return, as a user typing and entering would.
void enter(QLineEdit* e, const QString& text)
{
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

// Each cell already holds text as formatted for the table; met decides whether the MISS mark is
// printed.
struct Row {
    QString name, app, appP90, bare, bareP90, ratio, goal;
    bool met = true;
    QString notDone{}; // the step did not do its action
    // appP99 comes last so that the step rows can fill it by aggregate order, while the memory
    // rows leave it empty.
    QString appP99{};
};

// The text of the current row of a list view, in a column.
QString currentText(QWidget* w, const char* view, int column)
{
    auto* v = child<QTableView>(w, view);
    const QModelIndex i = v->currentIndex();
    return i.isValid() ? v->model()->index(i.row(), column).data().toString() : QString();
}

// Empty means done: a check hands its message back only when its condition fails.
QString expect(bool done, const QString& what) { return done ? QString() : what; }

struct ServerRun {
    DatabaseLocation location;
    QString logFile; // the server's jsonlog
};

// On failure, *error gets the driver's message followed by the SQL.
bool onServer(const Connection& c, const QString& sql, QString* error)
{
    QSqlQuery q(c.db());
    if (q.exec(sql)) return true;
    *error = q.lastError().text() + QStringLiteral(": ") + sql;
    return false;
}

// A new database velinka_bench on the server INFO names, holding the data
// file migrated as `velinka migrate --to-server` does, every statement of
// its connections logged; the run folder's database.ini names it.
std::optional<ServerRun> PrepareServer(const QString& info, const QString& source, const QString& runFolder,
                                       QTextStream& out, QString* error)
{
    // Only the "port=" line of INFO is used. The host, user and admin database are fixed, and the
    // port stays the default of DatabaseLocation when no such line is there.
    QFile f(info);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + info;
        return std::nullopt;
    }
    DatabaseLocation admin;
    admin.engine = Engine::PostgreSql;
    admin.host = QStringLiteral("127.0.0.1");
    admin.user = QStringLiteral("postgres");
    admin.database = QStringLiteral("postgres");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("port=")) admin.port = line.mid(5).trimmed().toInt();
    ServerRun run;
    run.location = admin;
    run.location.database = QStringLiteral("velinka_bench");
    {
        // This connection goes to the admin database, because the bench database cannot be dropped
        // while connected to it; the connection closes at the end of the block, before the copy
        // starts.
        const Connection c(admin);
        if (!c.isOpen()) {
            *error = c.lastError();
            return std::nullopt;
        }
        // WITH (FORCE) ends any sessions still connected to a bench database left from an earlier
        // run, so the drop does not fail.
        if (!onServer(c, QStringLiteral("DROP DATABASE IF EXISTS velinka_bench WITH (FORCE)"), error) ||
            !onServer(c, QStringLiteral("CREATE DATABASE velinka_bench"), error))
            return std::nullopt;
        QSqlQuery q(c.db());
        // pg_current_logfile('jsonlog') is NULL when jsonlog is not one of the log destinations,
        // and that is taken as the signal to refuse.
        if (!q.exec(QStringLiteral("select current_setting('data_directory') || '/' || pg_current_logfile('jsonlog')")) ||
            !q.next() || q.value(0).isNull()) {
            *error = QStringLiteral("the server does not log in jsonlog: start it with -c logging_collector=on "
                                    "-c log_destination=jsonlog (make bench-server does)");
            return std::nullopt;
        }
        run.logFile = q.value(0).toString();
    }
    out << "migrating the data file into " << run.location.display() << " ...\n";
    out.flush();
    QElapsedTimer t;
    t.start();
    QList<TableCopy> copies;
    {
        const Connection from(DatabaseLocation::embedded(source));
        const Connection to(run.location);
        // Both connections close at the end of the block, before each table's check result is
        // read.
        if (const AttemptStatus copied = CopyDatabase(from, to, &copies); !copied) {
            *error = RefusalMessage(copied.refusal());
            return std::nullopt;
        }
    }
    qint64 rows = 0;
    // Any table whose copy was not confirmed ends the preparation, and its difference is reported.
    for (const TableCopy& c : copies) {
        rows += c.rows;
        if (!c.checked) {
            *error = QStringLiteral("the migrated table %1 differs: %2").arg(c.table, c.difference);
            return std::nullopt;
        }
    }
    // The elapsed time is held at no less than 1 ms, so a copy that took no time does not divide
    // by zero.
    out << "migrated " << copies.size() << " tables, " << rows << " rows in " << QString::number(double(t.elapsed()) / 1000, 'f', 1)
        << " s (" << qRound64(double(rows) * 1000 / std::max<qint64>(1, t.elapsed())) << " rows/s)\n";
    {
        // Settled as a clinic's server would be, before anything is timed:
        // a table just copied is vacuumed by the server in the background
        // and its first reads write its rows' visibility marks.
        out << "vacuuming ...\n";
        out.flush();
        const Connection c(run.location);
        if (!onServer(c, QStringLiteral("VACUUM (ANALYZE)"), error) || !onServer(c, QStringLiteral("CHECKPOINT"), error))
            return std::nullopt;
    }
    {
        const Connection c(admin);
        // Logging every statement is turned on only now, after the migration and the vacuum, so
        // their statements are not in the log. An ALTER DATABASE setting applies to sessions
        // opened after it, which includes the program's own.
        if (!onServer(c, QStringLiteral("ALTER DATABASE velinka_bench SET log_statement = 'all'"), error)) return std::nullopt;
    }
    // The run folder's database.ini gets this location, and main() removes that file again before
    // each embedded run.
    QFile ini(runFolder + QLatin1Char('/') + QLatin1String(DatabaseIniName));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(DatabaseIniText(run.location).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + ini.fileName();
        return std::nullopt;
    }
    return run;
}

} // namespace

// The offscreen platform's note on size hints says nothing about speed.
static QtMessageHandler standardHandler = nullptr;
// Drops the size-hint messages and passes every other message to the handler that was installed
// before, which main() stores.
static void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("propagateSizeHints"))) return;
    if (standardHandler) standardHandler(type, context, text);
}

int main(int argc, char** argv)
{
    standardHandler = qInstallMessageHandler(quietHandler);
    // When QT_QPA_PLATFORM is not set, the bench uses the offscreen platform, so it needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    VelinkaApplication app(argc, argv);
    SetUpFonts();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString dir = QStringLiteral("bench-data");
    QString demo = QCoreApplication::applicationDirPath() + QStringLiteral("/velinka-demo");
    int years = 10;
    int runs = 20;
    QString only;
    QString serverInfo;
    const QStringList args = app.arguments().mid(1);
    // Every option takes the next argument as its value, which is empty if the option comes last.
    // --runs is held to at least 1, and any unknown argument prints the usage and exits with 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--data")) dir = value, ++i;
        else if (a == QLatin1String("--years")) years = value.toInt(), ++i;
        else if (a == QLatin1String("--runs")) runs = std::max(1, value.toInt()), ++i;
        else if (a == QLatin1String("--demo")) demo = value, ++i;
        else if (a == QLatin1String("--only")) only = value, ++i;
        else if (a == QLatin1String("--server")) serverInfo = value, ++i;
        else {
            err << "usage: velinka-bench [--data DIR] [--years N] [--runs N] [--demo PROGRAM] [--only TEXT] [--server INFO]\n";
            return 2;
        }
    }
    // Made absolute because the path is passed to the generator, written into the path file and
    // used by RunChild.
    dir = QDir(dir).absolutePath();
    const QString source = dir + QStringLiteral("/data/") + QLatin1String(DatabaseFileName);
    // The generator runs only when the data file is missing. Its output is forwarded, and a
    // failure to start, or a non-zero exit, ends the bench.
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
    // The previous run's copy and database.ini are removed on every run. On the server no file
    // copy is made, and PrepareServer writes a new database.ini.
    QFile::remove(file);
    QFile::remove(runFolder + QLatin1Char('/') + QLatin1String(DatabaseIniName));
    if (serverInfo.isEmpty() && !QFile::copy(source, file)) {
        err << "velinka-bench: cannot copy " << source << "\n";
        return 1;
    }
    {
        // Writes the run folder's path, with a trailing slash, into dir before LoadStartup(dir) is
        // called.
        QFile path(dir + QLatin1Char('/') + QLatin1String(AppPathFileName));
        if (!path.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
        path.write((runFolder + QLatin1Char('/')).toUtf8());
    }
    QString error;
    std::unique_ptr<BareDatabase> bareDatabase;
    if (serverInfo.isEmpty()) {
        // The bare side works on the same copy that the program opens.
        bareDatabase = OpenBareFile(file);
    } else {
        const std::optional<ServerRun> server = PrepareServer(serverInfo, source, runFolder, out, &error);
        if (!server) {
            err << "velinka-bench: " << error << "\n";
            return 1;
        }
        bareDatabase = OpenBareServer(server->location, server->logFile);
    }
    BareDatabase& bare = *bareDatabase;
    if (!bare.isOpen()) {
        err << "velinka-bench: " << bare.lastError() << "\n";
        return 1;
    }
    // Startup is loaded after the bare side is open, and loaded again on every run of the start-up
    // step.
    if (const AttemptStatus started = LoadStartup(dir); !started) {
        err << "velinka-bench: " << RefusalMessage(started.refusal()) << "\n";
        return 1;
    }
    // Answers the program's questions from what each step sets up in advance, such as a yes before
    // a delete or an input before a new visit, and keeps the texts it was shown.
    ScriptedMessageService msgs;

    // Values the steps search for, taken from the data: a patient early and
    // one late in name order, a card, an item by code and by name.
    const QString customerName = bare.value(QStringLiteral(
        "select cust_name from customer where length(cust_name) > 4 order by cust_no limit 1 offset 100"));
    // A part of the family name, as a receptionist types it (a part of a
    // title such as "างส" matches a third of the patients).
    const QString namePart = customerName.section(QLatin1Char(' '), 1).mid(1, 4);
    // namePrefix is the first four characters of the whole name, while namePart skips the first
    // word and the first character of what follows it. For "ABCD EFGHIJ" they are "ABCD" and
    // "FGHI".
    const QString namePrefix = customerName.left(4);
    const QString lateName = bare.value(QStringLiteral(
        "select cust_name from customer where length(cust_name) > 4 order by cust_name desc limit 1 offset 100"));
    // Six characters, so the prefix is narrower than namePrefix.
    const QString latePrefix = lateName.left(6);
    // The first seven characters of a 13-character card number taken from the 5001st visit.
    const QString cardPrefix = bare.value(QStringLiteral(
        "select cust_card from service where length(cust_card) = 13 order by serv_no limit 1 offset 5000")).left(7);
    // Items with cut_stock other than '1' sort first, since the false comparison orders before the
    // true one, and the lowest pro_no among them is taken.
    const QString itemCode = bare.value(QStringLiteral(
        "select pro_no from product order by cut_stock = '1', pro_no limit 1"));
    const QString itemName = bare.value(QStringLiteral(
        "select pro_name from product where length(pro_name) > 4 order by pro_no desc limit 1 offset 10"));
    const QString itemPrefix = itemName.left(4);
    // The first five characters of a supplier name taken from a recent goods document.
    const QString supplierName = bare.value(QStringLiteral(
        "select cust_name from order0 where length(cust_name) > 4 order by inv_no desc limit 1 offset 20")).left(5);
    // Each count comes from the bare side, as text.
    out << "data: " << (serverInfo.isEmpty() ? file : CurrentDatabase().display()) << " ("
        << QFileInfo(source).size() / (1024 * 1024) << " MB file), "
        << bare.value(QStringLiteral("select count(*) from service")) << " visits, "
        << bare.value(QStringLiteral("select count(*) from service1")) << " visit lines\n";
    out.flush();

    // The screens outlive single steps, and later steps work on the screen an earlier step made,
    // so the steps' order matters.
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<VisitScreen> visit;
    std::unique_ptr<RegistryScreen> registry;
    std::unique_ptr<ProductSetScreen> sets;
    std::unique_ptr<TradeScreen> trade;
    QString middleVisit;
    // Set in a step's setup before each run, so that check() can compare against it.
    QString shownBefore; // what a step starts from, for its check
    // Stays at -1 if the search step's after never ran, and the memory row then counts as a miss.
    double memoryMb = -1;

    std::vector<Step> steps;
    // Makes an interactive database step with default goals. The caller sets the other fields.
    const auto step = [](const QString& name, std::function<void()> run) {
        Step s;
        s.name = name;
        s.run = std::move(run);
        return s;
    };
    // A visit-screen search: the text typed, Enter, the row found.
    const auto visitSearch = [&](const QString& name, int by, const QString& text, int column) {
        Step s = step(name, [&] { visit->searchEnter(); });
        s.ratioGoal = true;
        s.before = [&, by] {
            if (visit->page() != VisitScreen::SearchPage) visit->openSearchPage();
            // Chooses the search kind through the radio button whose name ends in by.
            child<QRadioButton>(visit.get(), QStringLiteral("rbSearchBy%1").arg(by).toLatin1().constData())->setChecked(true);
        };
        s.setup = [&, text] { child<QLineEdit>(visit.get(), "edVisitSearch")->setText(text); };
        s.check = [&, text, column] {
            // The step is done when the found row's text in the given column starts with what was
            // typed.
            return expect(currentText(visit.get(), "gridVisitsFound", column).startsWith(text),
                          QStringLiteral("no visit of '%1' found").arg(text));
        };
        return s;
    };
    // Each setup builds a new RegistryScreen, so every timed run measures the first showing, and
    // its first read, of a new screen.
    const auto openRegistry = [&](const QString& name, std::function<RegistryConfig()> config) {
        Step s = step(name, [&] {
            registry->show();
            settle();
        });
        // config is copied into the setup, because this helper's parameter is gone once it
        // returns.
        s.setup = [&registry, config] { registry = std::make_unique<RegistryScreen>(config()); };
        s.check = [&] { return expect(registry->rowCount() > 0 && registry->currentRow() >= 0, QStringLiteral("no row shown")); };
        return s;
    };
    // Each setup returns to row 0, opens the search page if it is closed, clicks every search
    // choice whose caption holds the given text and puts the search text in the box; only the
    // Return press is timed.
    const auto searchRegistry = [&](const QString& name, const QString& column, const QString& text) {
        Step s = step(name, [&] { QTest::keyClick(child<QLineEdit>(registry.get(), "edSearch"), Qt::Key_Return); });
        s.ratioGoal = true;
        s.setup = [&, text] {
            registry->setCurrentRow(0);
            if (!registry->openedPage()) registry->openSearch(); // with its preset choice
            for (QRadioButton* b : registry->findChildren<QRadioButton*>())
                if (b->objectName().startsWith(QLatin1String("rbSearch_")) && b->text().contains(QStringLiteral("ชื่อ")))
                    b->click();
            child<QLineEdit>(registry.get(), "edSearch")->setText(text);
        };
        s.check = [&, column, text] {
            // The step is done when the row the search lands on holds a value, in the named
            // column, that starts with the text.
            const QString found = registry->rowValue(column).toString();
            return expect(found.startsWith(text), QStringLiteral("'%1' not found (at '%2')").arg(text, found));
        };
        return s;
    };

    {
        // Each run loads startup again and builds, registers and shows a new main window, and
        // setup first destroys the one from the previous run.
        Step s = step(QStringLiteral("start-up to main window"), [&] {
            (void)LoadStartup(dir);
            mainWindow = std::make_unique<MainWindow>();
            RegisterScreens(*mainWindow);
            mainWindow->showMaximized();
            settle();
        });
        // A start-up step has no bare comparison and is judged against the fixed start-up goal.
        s.database = false;
        s.kind = Kind::Startup;
        s.setup = [&] { mainWindow.reset(); };
        s.check = [&] { return expect(mainWindow && mainWindow->isVisible(), QStringLiteral("no main window")); };
        // The main window is freed, so later steps run without it.
        s.after = [&] { mainWindow.reset(); };
        steps.push_back(s);
    }
    {
        // What the user waits for: the window made, its first document
        // read, shown, laid out and painted.
        Step s = step(QStringLiteral("visit: open screen"), [&] {
            // The screen is destroyed by setup before each run, so each run builds it from
            // nothing.
            visit = std::make_unique<VisitScreen>();
            showAndPaint(visit.get());
        });
        s.goalMs = 8;
        s.setup = [&] { visit.reset(); };
        s.check = [&] { return expect(!visit->currentVisit().isEmpty(), QStringLiteral("no visit shown")); };
        // Steps back up to 100 visits from the one first shown, so that the later previous and
        // next steps have visits on both sides.
        s.after = [&] {
            for (int i = 0; i < 100; ++i) visit->moveVisit(-1);
            middleVisit = visit->currentVisit();
            visit->showVisit(middleVisit);
        };
        steps.push_back(s);
    }
    {
        // Visit numbers are compared as text, which is the order the check relies on.
        Step s = step(QStringLiteral("visit: previous visit"), [&] { visit->moveVisit(-1); });
        s.setup = [&] { shownBefore = visit->currentVisit(); };
        s.check = [&] { return expect(visit->currentVisit() < shownBefore, QStringLiteral("no earlier visit shown")); };
        steps.push_back(s);
    }
    {
        Step s = step(QStringLiteral("visit: next visit"), [&] { visit->moveVisit(1); });
        s.setup = [&] { shownBefore = visit->currentVisit(); };
        s.check = [&] { return expect(visit->currentVisit() > shownBefore, QStringLiteral("no later visit shown")); };
        steps.push_back(s);
    }
    {
        // Setup steps back one visit, so each timed run really changes the visit shown.
        Step s = step(QStringLiteral("visit: show a visit"), [&] { visit->showVisit(middleVisit); });
        s.setup = [&] { visit->moveVisit(-1); };
        s.check = [&] { return expect(visit->currentVisit() == middleVisit, QStringLiteral("the visit is not shown")); };
        steps.push_back(s);
    }
    {
        // Setup closes the panel, so each run opens it in add mode.
        Step s = step(QStringLiteral("visit: open the line panel"), [&] { visit->addLine(); });
        s.setup = [&] { visit->closeLinePanel(); };
        s.check = [&] { return expect(visit->lineMode() == QLatin1String("add"), QStringLiteral("the line panel is not open")); };
        s.after = [&] { visit->closeLinePanel(); };
        steps.push_back(s);
    }
    {
        // Picking the item by its code fills the quantity box, which setup clears first; the check
        // relies on this.
        Step s = step(QStringLiteral("visit: line panel item pick"),
                      [&] { enter(child<QLineEdit>(visit.get(), "edItemSearch"), itemCode); });
        s.setup = [&] {
            if (visit->lineMode() != QLatin1String("add")) visit->addLine();
            child<QLineEdit>(visit.get(), "edQty")->clear();
        };
        s.check = [&] {
            return expect(!child<QLineEdit>(visit.get(), "edQty")->text().isEmpty(), QStringLiteral("no item picked"));
        };
        s.after = [&] { visit->closeLinePanel(); };
        steps.push_back(s);
    }
    // Written in each save step's before and read in its check and after.
    QString maxAuto;
    // Saving a line with the audit trail recording it, as the program does;
    // and the same with the trail off, which tells the trail's cost.
    const auto saveLineStep = [&](const QString& name, bool recorded) {
        Step s = step(name, [&] {
            visit->addLine();
            enter(child<QLineEdit>(visit.get(), "edItemSearch"), itemCode);
            child<QLineEdit>(visit.get(), "edQty")->setText(QStringLiteral("1"));
            visit->saveLine();
            auto* grid = child<QTableWidget>(visit.get(), "gridLines");
            grid->setCurrentCell(grid->rowCount() - 1, 0);
            msgs.answer(true);
            visit->deleteLine();
        });
        // The time with the trail off is shown for information only; only the recorded step
        // carries the ratio goal.
        s.ratioGoal = recorded;
        s.before = [&, recorded] {
            // The counter is read once, before the recorded run: after any save it can only be
            // higher.
            maxAuto = bare.lastCounter(QStringLiteral("service1"), QStringLiteral("auto"));
            visit->connection().setAuditing(recorded);
        };
        // The count before each run, which the check compares with the count after it.
        s.setup = [&] { shownBefore = bare.value(QStringLiteral("select count(*) from service1 where serv_no = '%1'").arg(middleVisit)); };
        s.check = [&] {
            const bool saved = bare.lastCounter(QStringLiteral("service1"), QStringLiteral("auto")).toLongLong() > maxAuto.toLongLong();
            const bool deleted = bare.value(QStringLiteral("select count(*) from service1 where serv_no = '%1'").arg(middleVisit)) == shownBefore;
            return expect(saved && deleted, QStringLiteral("the line was not saved and deleted"));
        };
        // Auditing is turned back on for the steps that follow, whether or not this step turned it
        // off.
        s.after = [&] {
            visit->connection().setAuditing(true);
            // The bare runs insert lines that their recorded deletes miss.
            bare.run(QStringLiteral("delete from service1 where auto > ") + maxAuto);
            (void)RewriteVisitTotals(visit->connection(), middleVisit);
            visit->showVisit(middleVisit);
        };
        return s;
    };
    // The trail-off step comes right after, and its before reads maxAuto again and turns the trail
    // off.
    steps.push_back(saveLineStep(QStringLiteral("visit: save a line and delete it"), true));
    steps.push_back(saveLineStep(QStringLiteral("visit: save a line and delete it, trail off"), false));
    {
        Step s = visitSearch(QStringLiteral("visit: search by name"), 2, namePrefix, 3);
        // Memory is measured while the search's results are still on the screen, before going
        // back.
        s.after = [&] {
            memoryMb = residentMb();
            visit->searchBack();
        };
        steps.push_back(s);
    }
    {
        Step s = visitSearch(QStringLiteral("visit: search by a name late in order"), 2, latePrefix, 3);
        s.after = [&] { visit->searchBack(); };
        steps.push_back(s);
    }
    {
        // Search kind 0 with the card prefix, checked against column 0 of the found visits.
        Step s = visitSearch(QStringLiteral("visit: search by national ID"), 0, cardPrefix, 0);
        s.after = [&] { visit->searchBack(); };
        steps.push_back(s);
    }
    // Return in the number box is what leaves the find page here, and nothing is done when the
    // page is not open.
    const auto closeFindPage = [&] {
        if (visit->page() == VisitScreen::FindPage)
            QTest::keyClick(child<QLineEdit>(visit.get(), "edFindNumber"), Qt::Key_Return);
    };
    {
        Step s = step(QStringLiteral("visit: open the find page"), [&] { visit->openFindPage(); });
        s.setup = closeFindPage;
        s.check = [&] { return expect(visit->page() == VisitScreen::FindPage, QStringLiteral("the page is not open")); };
        s.after = closeFindPage;
        steps.push_back(s);
    }
    {
        // Setup closes and reopens the page before each run, and only the key press is timed.
        Step s = step(QStringLiteral("visit: find page, type a digit"),
                      [&] { QTest::keyClick(child<QLineEdit>(visit.get(), "edFindNumber"), Qt::Key_0); });
        s.setup = [&] {
            closeFindPage();
            visit->openFindPage();
        };
        s.check = [&] {
            const QString typed = child<QLineEdit>(visit.get(), "edFindNumber")->text();
            return expect(typed.endsWith(QLatin1Char('0')) && visit->currentVisit().startsWith(typed),
                          QStringLiteral("no visit starting with the digits shown"));
        };
        s.after = closeFindPage;
        steps.push_back(s);
    }
    // A search by part of the name: the page shows patients holding the part
    // (the name is the list's second column), and the note says when more
    // match than the page holds.
    const auto partFound = [&](const QString& part) {
        const QString name = currentText(visit.get(), "gridNames", 1);
        const int shown = child<QTableView>(visit.get(), "gridNames")->model()->rowCount();
        const bool noted = !child<QLabel>(visit.get(), "lblMorePatients")->isHidden();
        if (!name.contains(part)) return QStringLiteral("no name found");
        return expect(shown < PatientPageRows || noted, QStringLiteral("a full page without the note"));
    };
    {
        Step s = step(QStringLiteral("visit: patient part-of-name search"),
                      [&] { enter(child<QLineEdit>(visit.get(), "edPatientSearch"), namePart); });
        s.ratioGoal = true;
        // A long-tailed search is judged at its 99th percentile, which with 20 runs is the slowest
        // run.
        s.goalAtP99 = true;
        // addVisit asks for an input, and the scripted "000001" answers it; the part-of-name
        // search kind is then chosen.
        s.before = [&] {
            msgs.input(QStringLiteral("000001"));
            visit->addVisit();
            child<QRadioButton>(visit.get(), "rbPatientBy2")->setChecked(true);
        };
        s.check = [&] { return partFound(namePart); };
        steps.push_back(s);
    }
    {
        // A whole name late in name order: fewer patients hold it than a
        // page, so the whole name index is read.
        Step s = step(QStringLiteral("visit: patient part-of-name search, a late name"),
                      [&] { enter(child<QLineEdit>(visit.get(), "edPatientSearch"), lateName); });
        s.ratioGoal = true;
        s.goalAtP99 = true;
        s.check = [&] { return partFound(lateName); };
        steps.push_back(s);
    }
    {
        // A prefix search by name, for which the search kind is switched once in before.
        Step s = step(QStringLiteral("visit: patient search by name"),
                      [&] { enter(child<QLineEdit>(visit.get(), "edPatientSearch"), latePrefix); });
        s.ratioGoal = true;
        s.before = [&] { child<QRadioButton>(visit.get(), "rbPatientBy1")->setChecked(true); };
        s.check = [&] {
            return expect(currentText(visit.get(), "gridPatients", 1).startsWith(latePrefix), QStringLiteral("no patient found"));
        };
        // Cancels the visit that the part-of-name step opened, answering yes to the confirmation.
        s.after = [&] {
            msgs.answer(true);
            visit->cancelVisit();
        };
        steps.push_back(s);
    }
    // Each registry's search step works on the screen that the open step before it left in
    // registry.
    steps.push_back(openRegistry(QStringLiteral("customers: open"), CustomersRegistry));
    steps.push_back(searchRegistry(QStringLiteral("customers: search by name"), QStringLiteral("CUST_NAME"), latePrefix));
    {
        // Customer numbers are compared as text.
        Step s = step(QStringLiteral("customers: next row"), [&] { child<QPushButton>(registry.get(), "btnNext")->click(); });
        s.setup = [&] { shownBefore = registry->rowValue(QStringLiteral("CUST_NO")).toString(); };
        s.check = [&] {
            return expect(registry->rowValue(QStringLiteral("CUST_NO")).toString() > shownBefore, QStringLiteral("no next row"));
        };
        steps.push_back(s);
    }
    steps.push_back(openRegistry(QStringLiteral("items: open"), ItemRegistryConfig));
    steps.push_back(searchRegistry(QStringLiteral("items: search by name"), QStringLiteral("PRO_NAME"), itemPrefix));
    {
        Step s = step(QStringLiteral("sets: open"), [&] {
            sets->show();
            settle();
        });
        s.setup = [&] { sets = std::make_unique<ProductSetScreen>(); };
        s.check = [&] { return expect(sets->setCount() > 0 && sets->currentSet() >= 0, QStringLiteral("no set shown")); };
        steps.push_back(s);
    }
    {
        Step s = step(QStringLiteral("sets: next set"), [&] { child<QPushButton>(sets.get(), "btnNext")->click(); });
        // When the last set is current, setup goes back to set 0, so a next set always exists.
        s.setup = [&] {
            if (sets->currentSet() >= sets->setCount() - 1) sets->setCurrentSet(0);
            shownBefore = QString::number(sets->currentSet());
        };
        s.check = [&] { return expect(sets->currentSet() == shownBefore.toInt() + 1, QStringLiteral("no next set")); };
        steps.push_back(s);
    }

    // Goods received: the trade screen in its mode 3.
    {
        Step s = step(QStringLiteral("goods received: open screen"), [&] {
            trade = std::make_unique<TradeScreen>();
            showAndPaint(trade.get());
        });
        s.goalMs = 8;
        // The trade mode is set in the shared state before each new screen is made.
        s.setup = [&] {
            shared().TradeMode = 3;
            trade.reset();
        };
        s.check = [&] { return expect(!trade->currentDocument().isEmpty(), QStringLiteral("no document shown")); };
        steps.push_back(s);
    }
    {
        Step s = step(QStringLiteral("goods received: previous document"), [&] { trade->moveDocument(-1); });
        s.setup = [&] {
            // Each run moves two documents on untimed and one back timed. The check compares with
            // the document shown after setup.
            trade->moveDocument(2);
            shownBefore = trade->currentDocument();
        };
        s.check = [&] { return expect(trade->currentDocument() < shownBefore, QStringLiteral("no earlier document shown")); };
        steps.push_back(s);
    }
    {
        Step s = step(QStringLiteral("goods received: line panel item pick"),
                      [&] { enter(child<QLineEdit>(trade.get(), "edItemSearch"), itemCode); });
        s.setup = [&] {
            if (trade->lineMode() != QLatin1String("add")) trade->addLine();
            child<QLineEdit>(trade.get(), "edQty")->clear();
        };
        s.check = [&] {
            // Picking the item here must put exactly 1 in the quantity box.
            return expect(child<QLineEdit>(trade.get(), "edQty")->text() == QLatin1String("1"), QStringLiteral("no item picked"));
        };
        s.after = [&] { trade->closeLinePanel(); };
        steps.push_back(s);
    }
    QString tradeLines;
    // As the visit's line: with the trail, and with it off for its cost.
    const auto goodsLineStep = [&](const QString& name, bool recorded) {
        Step s = step(name, [&] {
            trade->addLine();
            enter(child<QLineEdit>(trade.get(), "edItemSearch"), itemCode);
            child<QLineEdit>(trade.get(), "edQty")->setText(QStringLiteral("1"));
            trade->saveLine();
            auto* grid = child<QTableWidget>(trade.get(), "gridLines");
            grid->setCurrentCell(grid->rowCount() - 1, 0);
            msgs.answer(true);
            trade->deleteLine();
        });
        s.ratioGoal = recorded;
        // Moves two documents on, reads the counter of order1 and sets auditing on the trade
        // connection, once before the recorded run.
        s.before = [&, recorded] {
            trade->moveDocument(2);
            maxAuto = bare.lastCounter(QStringLiteral("order1"), QStringLiteral("auto"));
            trade->connection().setAuditing(recorded);
        };
        s.setup = [&] { tradeLines = bare.value(QStringLiteral("select count(*) from order1 where inv_no = '%1'").arg(trade->currentDocument())); };
        s.check = [&] {
            const bool saved = bare.lastCounter(QStringLiteral("order1"), QStringLiteral("auto")).toLongLong() > maxAuto.toLongLong();
            const bool deleted = bare.value(QStringLiteral("select count(*) from order1 where inv_no = '%1'").arg(trade->currentDocument())) == tradeLines;
            return expect(saved && deleted, QStringLiteral("the line was not saved and deleted"));
        };
        s.after = [&] {
            trade->connection().setAuditing(true);
            // The lines the bare replays added are removed, and then the document's totals are
            // rewritten.
            bare.run(QStringLiteral("delete from order1 where auto > ") + maxAuto);
            (void)RewriteTradeTotals(trade->connection(), trade->context(), trade->currentDocument());
        };
        return s;
    };
    steps.push_back(goodsLineStep(QStringLiteral("goods received: save a line and delete it"), true));
    steps.push_back(goodsLineStep(QStringLiteral("goods received: save a line and delete it, trail off"), false));
    {
        // Only the Return press is timed; the search page and its kind are set once in before, and
        // the box is filled in setup.
        Step s = step(QStringLiteral("goods received: search by supplier name"), [&] {
            QTest::keyClick(child<QLineEdit>(trade.get(), "edDocSearch"), Qt::Key_Return);
        });
        s.ratioGoal = true;
        s.before = [&] {
            trade->openSearchPage();
            child<QRadioButton>(trade.get(), "rbSearchBy2")->setChecked(true);
        };
        s.setup = [&] { child<QLineEdit>(trade.get(), "edDocSearch")->setText(supplierName); };
        s.check = [&] {
            return expect(currentText(trade.get(), "gridDocuments", 2).startsWith(supplierName),
                          QStringLiteral("no document of '%1' found").arg(supplierName));
        };
        s.after = [&] { trade->searchBack(); };
        steps.push_back(s);
    }

    {
        // The page model of the goods received shown, as the preview and the PDF take it.
        int pages = 0;
        // Only the page layout is timed, with no window; when the attempt fails, the count is 0
        // and the check reports NOT DONE.
        Step s = step(QStringLiteral("goods received: lay out the printout"), [&] {
            const Attempt<PageDocument> doc = TradeDocumentPrintout(trade->connection(), trade->currentDocument(), 1);
            pages = doc ? int(doc->pages.size()) : 0;
        });
        s.check = [&] { return expect(pages > 0, QStringLiteral("no page laid out")); };
        steps.push_back(s);
    }

    // Bills: the debtors' and creditors' process of a busy month.
    std::unique_ptr<DebtorsScreen> debtors;
    std::unique_ptr<CreditorsScreen> creditors;
    {
        // Its time beside the bare statements is the bills list's: a busy
        // month lists some four hundred visits.
        Step s = step(QStringLiteral("debtors: process a month"), [&] { child<QPushButton>(debtors.get(), "btnProcess")->click(); });
        // DUE_DATE is read as dd/mm/yyyy, so substr from position 4, seven characters long, is
        // "mm/yyyy", and the picked start date is the first of that month.
        s.before = [&] {
            // The month in which most delivery-note visits not yet processed fall due.
            const QString month = bare.value(QStringLiteral(
                "select substr(DUE_DATE, 4, 7) as m from service where substr(SERV_NO, 5, 1) = '1' and FG_OK = 0"
                " and trim(DUE_DATE) <> '/  /' group by m order by count(*) desc limit 1"));
            debtors = std::make_unique<DebtorsScreen>();
            debtors->show();
            settle();
            child<DateTextEdit>(debtors.get(), "dtpFrom")->pick(QStringLiteral("01/") + month);
        };
        s.check = [&] { return expect(!debtors->bills().rows.isEmpty(), QStringLiteral("no bills listed")); };
        steps.push_back(s);
    }
    {
        // Setup goes back to the first bill, so each timed run moves to the second.
        Step s = step(QStringLiteral("debtors: show the next bill"), [&] {
            goToRow(child<QTableView>(debtors.get(), "grdBills"), debtors->currentBill() + 1);
        });
        s.setup = [&] { goToRow(child<QTableView>(debtors.get(), "grdBills"), 0); };
        s.check = [&] { return expect(!debtors->documents().documents.isEmpty(), QStringLiteral("no lines shown")); };
        steps.push_back(s);
    }
    {
        Step s = step(QStringLiteral("creditors: process a month"), [&] { child<QPushButton>(creditors.get(), "btnProcess")->click(); });
        // The month combo gets characters 3 and 4 of the newest matching bill number, and the year
        // combo gets "25" followed by its first two characters. For example, "6703..." gives "03"
        // and "2567".
        s.before = [&] {
            const QString bill = bare.value(QStringLiteral(
                "select P_BILL from order0 where substr(P_BILL, 5, 1) = '3' order by P_BILL desc limit 1"));
            creditors = std::make_unique<CreditorsScreen>();
            creditors->show();
            settle();
            child<QComboBox>(creditors.get(), "cmbMonth")->setCurrentText(bill.mid(2, 2));
            child<QComboBox>(creditors.get(), "cmbYear")->setCurrentText(QStringLiteral("25") + bill.left(2));
        };
        s.check = [&] { return expect(!creditors->bills().rows.isEmpty(), QStringLiteral("no bills listed")); };
        steps.push_back(s);
    }

    // Period reports over the visits: the last month of the data and the
    // year before it, process and grid filled.
    const QString lastVisitDate = bare.value(QStringLiteral("select SERV_DATE from service order by SERV_NO desc limit 1"));
    // For a last visit in month M of year Y, the month range runs from the first to the last day
    // of M in Y, and the year range from 1 January to 31 December of Y−1.
    const DateParts last = *ReadDateParts(lastVisitDate);
    const QString monthFrom = MonthStartText(last.month, last.year);
    const QString monthTo = MonthEndText(last.month, last.year);
    const QString yearFrom = DateText(1, 1, last.year - 1);
    const QString yearTo = DateText(31, 12, last.year - 1);
    std::unique_ptr<PeriodReportScreen> report;
    // The report screen is made, shown and given its dates once in before. Each timed run only
    // clicks process, and after frees the screen.
    const auto periodStep = [&](const QString& name, std::function<PeriodReportScreen*()> make, const QString& from,
                                const QString& to, double goal, int stepRuns) {
        Step s = step(name, [&] { child<QPushButton>(report.get(), "btnProcess")->click(); });
        s.goalMs = goal;
        s.runs = stepRuns;
        s.before = [&, make, from, to] {
            // reset takes ownership of the screen that make() allocated.
            report.reset(make());
            report->show();
            settle();
            child<DateTextEdit>(report.get(), "edFromDate")->setDateText(from);
            child<DateTextEdit>(report.get(), "edToDate")->setDateText(to);
        };
        s.check = [&] { return expect(report->lastRunFoundRows(), QStringLiteral("no rows listed")); };
        s.after = [&] { report.reset(); };
        return s;
    };
    // Each report gives two steps, a month and a year.
    const std::vector<std::pair<QString, std::function<PeriodReportScreen*()>>> periodReports = {
        {QStringLiteral("income"), [] { return new IncomeReportScreen; }},
        {QStringLiteral("treatments"), [] { return new TreatmentSummaryScreen; }},
        {QStringLiteral("treatments detail"), [] { return new TreatmentDetailScreen; }},
        {QStringLiteral("by disease"), [] { return new DiseaseReportScreen; }},
        {QStringLiteral("by disease group"), [] { return new DiseaseGroupReportScreen; }},
        {QStringLiteral("doctors' work"), [] { return new DoctorWorkScreen; }},
        {QStringLiteral("appointments"), [] { return new AppointmentReportScreen; }},
        {QStringLiteral("drug use"), [] { return new DrugUseReportScreen; }},
    };
    for (const auto& [name, make] : periodReports) {
        // A month has a 200 ms goal over 10 runs, and a year a 2000 ms goal over 3 runs.
        steps.push_back(periodStep(QStringLiteral("report: %1, a month").arg(name), make, monthFrom, monthTo, 200, 10));
        steps.push_back(periodStep(QStringLiteral("report: %1, a year").arg(name), make, yearFrom, yearTo, 2000, 3));
    }

    // The dashboard as it opens, on today (the data ends today): every
    // figure read and every chart drawn.
    std::unique_ptr<DashboardScreen> dashboard;
    {
        // Setup frees the previous dashboard, so each run builds a new one and reads every figure
        // again.
        Step s = step(QStringLiteral("dashboard: open"), [&] {
            dashboard = std::make_unique<DashboardScreen>();
            dashboard->show();
            settle();
        });
        s.goalMs = 200;
        s.runs = 10;
        s.setup = [&] { dashboard.reset(); };
        s.check = [&] {
            return expect(dashboard && dashboard->figures().visitsOfDays() > 0 && !dashboard->figures().topItems.isEmpty(),
                          QStringLiteral("no figures shown"));
        };
        s.after = [&] { dashboard.reset(); };
        steps.push_back(s);
    }

    // A year's treatment detail as PDF, as `velinka print` writes it: the
    // program itself, its time and the peak of its resident memory. The
    // year is the twelve months up to the last visit (the busiest).
    double detailPdfMb = -1;
    // For a last visit on 15/03/Y, the range runs from 01/03/Y−1 to that visit's date.
    const QString twelveMonthsFrom = DateText(1, last.month, last.year - 1);
    {
        const QString pdf = dir + QStringLiteral("/detail-year.pdf");
        // The program runs as a child process with the demo administrator, and the password is
        // handed to RunChild apart from the arguments.
        Step s = step(QStringLiteral("report: treatments detail, a year as PDF"), [&, pdf] {
            const ChildRun r = RunChild(dir, QCoreApplication::applicationDirPath() + QStringLiteral("/velinka"),
                                        {QStringLiteral("print"), QStringLiteral("treatments-detail"), QStringLiteral("--from"),
                                         twelveMonthsFrom, QStringLiteral("--to"), lastVisitDate, QStringLiteral("--pdf"), pdf,
                                         QStringLiteral("--user"), QString::fromLatin1(DemoAdminUser)},
                                        DemoAdminPassword);
            // Keeps the highest peak over the runs. A failed run sets -1, which makes both the
            // memory row and the check fail.
            detailPdfMb = r.code == 0 ? std::max(detailPdfMb, double(r.peakKb) / 1024.0) : -1;
            if (r.code != 0) err << "    velinka print: " << r.output << "\n";
        });
        s.database = false;
        s.goalMs = 60000;
        s.runs = 1;
        // Setup removes the file, so the check sees a PDF written by this run.
        s.setup = [pdf] { QFile::remove(pdf); };
        s.check = [pdf, &detailPdfMb] {
            return expect(detailPdfMb > 0 && QFileInfo(pdf).size() > 0, QStringLiteral("no PDF written"));
        };
        steps.push_back(s);
    }

    // Stock: the item search's three sums over every line, the stock card of
    // the busiest item over ten years.
    std::unique_ptr<ItemSearchScreen> itemSearch;
    std::unique_ptr<StockCardScreen> stockCard;
    // The item posted to stock in the most visit lines.
    const QString busyItem = bare.value(QStringLiteral(
        "select SPR_NO from service1 where STK_POST = 1 group by SPR_NO order by count(*) desc limit 1"));
    {
        Step s = step(QStringLiteral("stock: open the item search"), [&] {
            itemSearch = std::make_unique<ItemSearchScreen>();
            itemSearch->show();
            settle();
        });
        s.goalMs = 500;
        s.runs = 5;
        s.setup = [&] { itemSearch.reset(); };
        // The check runs the screen's search itself and needs it to succeed with at least one row.
        s.check = [&] { return expect(itemSearch->search() && itemSearch->rowCount() > 0, QStringLiteral("no item listed")); };
        s.after = [&] { itemSearch.reset(); };
        steps.push_back(s);
    }
    {
        // Covers ten calendar years back from the last visit's year, up to the last visit's date,
        // for the busiest item.
        Step s = step(QStringLiteral("stock: stock card of one item, ten years"), [&] { stockCard->process(); });
        s.goalMs = 200;
        s.before = [&] {
            stockCard = std::make_unique<StockCardScreen>();
            stockCard->show();
            settle();
            child<DateTextEdit>(stockCard.get(), "edFromDate")->setDateText(DateText(1, 1, last.year - 10));
            child<DateTextEdit>(stockCard.get(), "edToDate")->setDateText(lastVisitDate);
            child<QComboBox>(stockCard.get(), "cmbItem")->setEditText(busyItem);
        };
        s.check = [&] { return expect(!stockCard->card().lines.isEmpty(), QStringLiteral("no movement listed")); };
        s.after = [&] { stockCard.reset(); };
        steps.push_back(s);
    }

    // Today's backup of the open file, as `velinka maintain backup --to`
    // makes it: the online copy, then the engine's check of the copy (on
    // ten years, the check is most of the time); and the online copy alone.
    bool backedUp = false;
    std::unique_ptr<Connection> backupSource;
    // These steps exist only for the embedded file; a server run has no backup steps.
    if (serverInfo.isEmpty()) {
        const QString backupFolder = dir + QStringLiteral("/backup");
        const QString backupFile = BackupFileIn(backupFolder, QDate::currentDate(), DatabaseLocation::embedded(file));
        const QString copyFile = backupFolder + QStringLiteral("/online-copy.abs");
        Step s = step(QStringLiteral("maintain: backup, ten years"), [&, backupFile] {
            const AttemptStatus made = BackupDatabase(file, backupFile);
            backedUp = made.ok();
            if (!made) err << "    backup: " << RefusalMessage(made.refusal()) << "\n";
        });
        s.database = false;
        s.goalMs = 60000;
        s.runs = 3;
        s.before = [backupFolder] { QDir().mkpath(backupFolder); };
        // Setup removes the day's backup file, so every run writes it from the start and the check
        // sees this run's file.
        s.setup = [backupFile] { QFile::remove(backupFile); };
        s.check = [&, backupFile] { return expect(backedUp && QFileInfo(backupFile).size() > 0, QStringLiteral("no backup made")); };
        s.after = [backupFile] { QFile::remove(backupFile); };
        steps.push_back(s);

        // Copies from a connection opened once in before and kept across runs, so only the online
        // copy is timed.
        Step c = step(QStringLiteral("maintain: backup's online copy, ten years"), [&, copyFile] {
            const AttemptStatus made = CopyDatabaseOnline(*backupSource, copyFile);
            backedUp = made.ok();
            if (!made) err << "    online copy: " << RefusalMessage(made.refusal()) << "\n";
        });
        c.database = false;
        c.goalMs = 2500;
        c.runs = 3;
        c.before = [&] { backupSource = std::make_unique<Connection>(file); };
        c.setup = [copyFile] { QFile::remove(copyFile); };
        c.check = [&, copyFile] { return expect(backedUp && QFileInfo(copyFile).size() > 0, QStringLiteral("no copy made")); };
        // The connection is closed and the whole backup folder, both steps' files included, is
        // removed.
        c.after = [&, backupFolder] {
            backupSource.reset();
            QDir(backupFolder).removeRecursively();
        };
        steps.push_back(c);
    }

    std::vector<Row> rows;
    // Milliseconds with two decimals.
    const auto ms = [](double v) { return QString::number(v, 'f', 2); };
    // Runs before once and then the untimed, recorded run. A step left out by --only still runs
    // its before, setup, run, check and after, so a later chosen step finds the screens and data
    // it depends on.
    for (Step& step : steps) {
        out << "  " << step.name << " ...\n";
        out.flush();
        if (step.before) step.before();
        // Cleared, so the texts read after the recorded run are only this step's.
        msgs.clear();
        // One untimed run that also records the program's statements.
        if (step.setup) step.setup();
        QList<BareStatement> recorded;
        {
            // The recorder is destroyed at the end of this block, which for the file detaches the
            // traces, so the timed runs below are not traced.
            const std::unique_ptr<StatementRecorder> recorder = bare.record();
            step.run();
            recorded = recorder->stop();
        }
        const QStringList told = msgs.texts(ScriptedMessageService::Entry::Information)
            + msgs.texts(ScriptedMessageService::Entry::Error);
        if (!told.isEmpty()) err << "    " << step.name << " told: " << told.join(QStringLiteral(" | ")) << "\n";
        // The check runs only after the recorded run; the timed runs are not checked.
        const QString notDone = step.check ? step.check() : QString();
        if (!notDone.isEmpty()) err << "    " << step.name << ": NOT DONE: " << notDone << "\n";
        if (!only.isEmpty() && !step.name.contains(only)) {
            if (step.after) step.after();
            continue;
        }
        std::vector<double> times;
        // A step's own run count wins over the bench's, so a year's report runs 3 times whatever
        // --runs says.
        const int stepRuns = step.runs > 0 ? step.runs : runs;
        for (int i = 0; i < stepRuns; ++i) {
            // Setup runs before each timed run, outside the timer.
            if (step.setup) step.setup();
            QElapsedTimer t;
            t.start();
            step.run();
            // nsecsElapsed divided by 1e6 gives milliseconds, with fractions.
            times.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        const Timing a = summarize(times);
        // Aggregate order: name, median, p90, empty bare cells, empty ratio and goal, met,
        // notDone, p99.
        Row r{step.name, ms(a.median), ms(a.p90), {}, {}, {}, {}, true, notDone, ms(a.p99)};
        // Exactly one goal applies to each step: start-up, the 99th percentile, or the median.
        if (step.kind == Kind::Startup) {
            r.goal = QStringLiteral("<= 300 ms");
            r.met = a.median <= 300;
        } else if (step.goalAtP99) {
            r.goal = QStringLiteral("<= %1 ms p99").arg(step.goalMs);
            r.met = a.p99 <= step.goalMs;
        } else {
            r.goal = QStringLiteral("<= %1 ms").arg(step.goalMs);
            r.met = a.median <= step.goalMs;
        }
        const QList<BareStatement>& sql = recorded;
        // The bare side replays the recorded list as many times as the program ran the step. The
        // first pass's error is printed, and later passes' errors are not.
        if (step.database && !sql.isEmpty()) {
            std::vector<double> bareTimes;
            for (int i = 0; i < stepRuns; ++i) {
                QElapsedTimer t;
                t.start();
                if (!bare.runAll(sql) && i == 0) err << "    bare: " << bare.lastError() << "\n";
                bareTimes.push_back(double(t.nsecsElapsed()) / 1e6);
            }
            const Timing b = summarize(bareTimes);
            r.bare = ms(b.median);
            r.bareP90 = ms(b.p90);
            // For example, an application median of 3.0 and a bare median of 2.0 give 1.5, which
            // meets the goal, printed as "1.5 (n st)".
            const double ratio = b.median > 0 ? a.median / b.median : 0;
            r.ratio = QString::number(ratio, 'f', 1) + QStringLiteral(" (") + QString::number(sql.size())
                + QStringLiteral(" st)");
            if (step.ratioGoal) {
                r.goal += QStringLiteral(", <= 1.5 x bare");
                r.met = r.met && ratio <= 1.5;
            }
        }
        if (step.after) step.after();
        // A step that did not do its action is a miss, whatever its times were.
        r.met = r.met && notDone.isEmpty();
        rows.push_back(r);
    }
    // A memory figure of -1, meaning never measured, fails its row.
    rows.push_back({QStringLiteral("memory, visit screen after a search (MB)"), QString::number(memoryMb, 'f', 1), {},
                    {}, {}, {}, QStringLiteral("<= 150 MB"), memoryMb >= 0 && memoryMb <= 150});
    rows.push_back({QStringLiteral("memory, a year's treatment detail as PDF (MB)"), QString::number(detailPdfMb, 'f', 1), {},
                    {}, {}, {}, QStringLiteral("<= 150 MB"), detailPdfMb >= 0 && detailPdfMb <= 150});

    QString table;
    QTextStream t(&table);
    const auto line = [&](const QStringList& cells) {
        // The first column is left-justified and the rest right-justified. A longer cell is not
        // cut, so it pushes the columns after it along.
        const int widths[] = {42, 10, 10, 10, 10, 14, 28, 6, 10};
        for (int i = 0; i < cells.size(); ++i)
            t << (i == 0 ? cells.at(i).leftJustified(widths[i]) : cells.at(i).rightJustified(widths[i])) << ' ';
        t << '\n';
    };
    t << "velinka-bench: " << runs << " runs a step, times in ms, "
      << (serverInfo.isEmpty() ? QStringLiteral("embedded file (bare: SQLite C API)")
                               : QStringLiteral("PostgreSQL server %1 (bare: libpq)").arg(CurrentDatabase().display()))
      << "\n";
    line({QStringLiteral("step"), QStringLiteral("median"), QStringLiteral("p90"), QStringLiteral("bare med"),
          QStringLiteral("bare p90"), QStringLiteral("ratio"), QStringLiteral("goal"), QStringLiteral(""), QStringLiteral("p99")});
    int misses = 0;
    for (const Row& r : rows) {
        // NOT DONE is shown in place of MISS, and both count as misses.
        line({r.name, r.app, r.appP90, r.bare, r.bareP90, r.ratio, r.goal,
              !r.notDone.isEmpty() ? QStringLiteral("NOT DONE") : r.met ? QString() : QStringLiteral("MISS"), r.appP99});
        misses += r.met ? 0 : 1;
    }
    t << "goals: interactive steps <= 16 ms median (a report as its goal column says, p99: at the 99th percentile); searches and saves <= 1.5 x bare; start-up <= 300 ms;"
         " memory <= 150 MB. Misses: "
      << misses << "\n";
    t.flush();
    out << table;
    QFile results(dir + (serverInfo.isEmpty() ? QStringLiteral("/results.txt") : QStringLiteral("/results-server.txt")));
    // The table is written only if the file opens; otherwise it is only printed.
    if (results.open(QIODevice::WriteOnly | QIODevice::Truncate)) results.write(table.toUtf8());
    // These screens are destroyed in this order, and the main window last, before main returns.
    trade.reset();
    sets.reset();
    registry.reset();
    visit.reset();
    mainWindow.reset();
    return 0;
}
