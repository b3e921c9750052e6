// velinka-stress --folder DIR [--workers N] [--saves N] [--kills N] [--rounds N] [--seed N]
//   (a database.ini in DIR sends the round to that server's empty database)
//   Makes DIR/dat_clinic.abs (DIR must hold none yet) and runs rounds of
//   worker processes that save visits, visit lines, goods-received documents
//   and their lines through the program's own stores, and take backups, all
//   on that one file, while this driver kills workers (SIGKILL) at random
//   moments and starts them again. After every round the invariants are
//   checked on the file and on every backup; the figures are printed at the
//   end. Exit status 0: no violation; 1: violations; 2: the run could not be made.
// velinka-stress --check FILE
//   Checks the invariants of a database file and prints the violations.

#include "stress/invariants.h"

#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/database.h"
#include "data/thaidate.h"
#include "platform/ui/messageservice.h"
#include "trade/tradekind.h"
#include "trade/tradestore.h"
#include "visit/visitrules.h"
#include "visit/visitstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

const char* const usage =
    "usage: velinka-stress --folder DIR [--workers N] [--saves N] [--kills N] [--rounds N] [--seed N]\n"
    "       velinka-stress --check FILE\n"
    "  --folder DIR  where the database is made; it must not hold one yet\n"
    "  --workers N   worker processes on the file at once (default 3)\n"
    "  --saves N     saves each worker makes in a round (default 40)\n"
    "  --kills N     workers killed at random moments in a round (default 3)\n"
    "  --rounds N    rounds, each followed by the check (default 1)\n"
    "  --seed N      the random seed of the workers and the kills (default 2569)\n";

const QString kVisitHeads[] = {QStringLiteral("STRS1"), QStringLiteral("STRS2")}; // lump-sum and VAT visits
const QString kReceiptPrefix = QStringLiteral("STRG");
const QString kCustomer = QStringLiteral("STRESS");
const QString kSupplier = QStringLiteral("STRESS");
// A visit the deliberately wrong path wrote to; no worker picks it again.
const QString kPlantedCustomer = QStringLiteral("PLANTED");

struct Item {
    const char* code;
    const char* name;
    bool tracked;
    double base; // PRO_TOTAL
};
const Item kItems[] = {{"STK-A", "ยาเม็ด ก", true, 12}, {"STK-B", "ยาน้ำ ข", true, 6},  {"STK-C", "ผ้าก๊อซ", true, 3},
                       {"SRV-D", "ค่าตรวจ", false, 0},   {"SRV-E", "ค่าทำแผล", false, 0}, {"SRV-F", "ค่าฉีดยา", false, 0}};

void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString databaseFileIn(const QString& folder) { return QDir(folder).filePath(QLatin1String(DatabaseFileName)); }

TradeContext receiptContext(const Connection& c, bool* ok)
{
    const DbResult<TradeSettings> settings = ReadTradeSettings(c);
    *ok = bool(settings);
    return TradeContextFor(TradeKindFor(3, false), settings ? *settings : TradeSettings());
}

// ---------------------------------------------------------------- worker

enum class Outcome { Saved, Refused, Failed, Nothing };

class Worker {
public:
    Worker(const Connection& c, const QString& file, int slot, quint32 seed, bool plant)
        : c_(c), file_(file), slot_(slot), rng_(seed), plant_(plant)
    {
    }

    // Makes the saves; 0 when they were all made.
    int run(int saves)
    {
        bool ok = false;
        receipts_ = receiptContext(c_, &ok);
        if (!ok) {
            say("failed the trade settings could not be read");
            return 3;
        }
        int made = 0;
        // A worker that could save nothing at all gives up rather than spin.
        for (int attempts = 0; made < saves && attempts < saves * 50; ++attempts) {
            const Outcome o = plant_ && (attempts == 0 || chance(20)) ? plantedLine() : step();
            if (o == Outcome::Saved) ++made;
        }
        return made < saves ? 3 : 0;
    }

private:
    bool chance(int percent) { return int(rng_.bounded(100)) < percent; }
    int between(int low, int high) { return low + int(rng_.bounded(high - low + 1)); }
    const Item& anyItem() { return kItems[rng_.bounded(int(std::size(kItems)))]; }

    Outcome step()
    {
        const int r = int(rng_.bounded(100));
        if (r < 3) return backup();
        if (r < 13) return newVisit();
        if (r < 40) return addVisitLine();
        if (r < 50) return changeVisitLine();
        if (r < 58) return deleteVisitLine();
        if (r < 62) return rewriteVisit();
        if (r < 68) return newReceipt();
        if (r < 84) return addReceiptLine();
        if (r < 90) return changeReceiptLine();
        if (r < 96) return deleteReceiptLine();
        return rewriteReceipt();
    }

    Outcome told(bool saved, const char* what, const DbFailure& failure)
    {
        if (saved) {
            say(QByteArray("save ") + what);
            return Outcome::Saved;
        }
        say(QByteArray("failed ") + what + ' ' + failure.text.simplified().toUtf8());
        return Outcome::Failed;
    }

    Outcome refused(const char* what)
    {
        say(QByteArray("refused ") + what);
        return Outcome::Refused;
    }

    // A recent document of a head column picked at random, or empty.
    QString pick(const QString& table, const QString& party)
    {
        const DbResult<std::optional<QVariant>> v = FetchValue(
            c_,
            QStringLiteral("select %1 from %2 where cust_no = :party order by %1 desc limit 1 offset :skip")
                .arg(table == QLatin1String("service") ? QStringLiteral("serv_no") : QStringLiteral("inv_no"), table),
            {{"party", party}, {"skip", between(0, 12)}});
        return v && v->has_value() ? (*v)->toString() : QString();
    }

    int pickLine(const QString& table, const QString& column, const QString& number)
    {
        const DbResult<std::optional<QVariant>> v =
            FetchValue(c_, QStringLiteral("select auto from %1 where %2 = :n order by random() limit 1").arg(table, column),
                       {{"n", number}});
        return v && v->has_value() ? (*v)->toInt() : 0;
    }

    VisitHeader visitHeader(const QString& head, const QString& customer)
    {
        VisitHeader h;
        h.date = TodayText();
        h.customerNo = customer;
        h.customerName = QStringLiteral("ผู้ป่วยทดสอบ");
        h.credit = QStringLiteral("สด");
        h.discount = TaxModeOfVisit(head) == TaxMode::LumpSum && chance(30) ? 20 : 0;
        h.doctorNo = QStringLiteral("D1");
        h.doctorName = QStringLiteral("หมอทดสอบ");
        h.doctorPercent = 10;
        return h;
    }

    LineInput visitLine()
    {
        const Item& item = anyItem();
        LineInput l;
        l.itemCode = QString::fromLatin1(item.code);
        l.itemName = QString::fromUtf8(item.name);
        l.unit = QStringLiteral("ชิ้น");
        l.stockItem = item.tracked;
        l.quantity = between(1, 3);
        l.price = between(10, 500) + (chance(50) ? 0.5 : 0);
        l.discount = chance(25) ? 10 : 0;
        l.taxRate = 7;
        return l;
    }

    Outcome newVisit()
    {
        const QString& head = kVisitHeads[rng_.bounded(2)];
        const VisitSaveResult r = InsertVisit(c_, head, visitHeader(head, kCustomer));
        if (r.outcome == SaveOutcome::Refused) return refused("visit");
        return told(r.outcome == SaveOutcome::Saved, "visit", r.failure);
    }

    Outcome lineOutcome(const LineSaveResult& r, const char* what)
    {
        if (r.outcome == LineSaveOutcome::NotEnoughStock) return refused(what);
        return told(r.outcome == LineSaveOutcome::Saved, what, r.failure);
    }

    Outcome addVisitLine()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        if (n.isEmpty()) return newVisit();
        return lineOutcome(SaveVisitLine(c_, n, visitLine()), "visit-line");
    }

    Outcome changeVisitLine()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("service1"), QStringLiteral("serv_no"), n);
        if (!line) return addVisitLine();
        return lineOutcome(SaveVisitLine(c_, n, visitLine(), line), "visit-line-change");
    }

    Outcome deleteVisitLine()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("service1"), QStringLiteral("serv_no"), n);
        if (!line) return addVisitLine();
        const DbStatus st = DeleteVisitLine(c_, n, line);
        return told(bool(st), "visit-line-delete", st ? DbFailure() : st.failure());
    }

    Outcome rewriteVisit()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        if (n.isEmpty()) return newVisit();
        WriteTransaction tx(c_);
        DbStatus st = tx.isActive() ? RewriteVisitTotals(c_, n) : DbStatus(tx.failure());
        if (st) st = tx.commitStatus();
        return told(bool(st), "visit-totals", st ? DbFailure() : st.failure());
    }

    TradeLineInput receiptLine()
    {
        const Item& item = anyItem();
        TradeLineInput l;
        l.itemCode = QString::fromLatin1(item.code);
        l.itemName = QString::fromUtf8(item.name);
        l.unit = QStringLiteral("ชิ้น");
        l.trackedItem = item.tracked;
        l.quantity = between(1, 5);
        l.unitPrice = between(5, 300) + (chance(50) ? 0.25 : 0);
        l.discount = chance(25) ? 5 : 0;
        return l;
    }

    Outcome newReceipt()
    {
        TradeHeader h;
        h.date = TodayText();
        h.dueDate = h.date;
        h.partyCode = kSupplier;
        h.partyName = QStringLiteral("ผู้ขายทดสอบ");
        h.terms = QStringLiteral("สด");
        h.discount = chance(30) ? 15 : 0;
        const TradeSaveResult r = InsertTradeDocument(c_, receipts_, h);
        if (r.outcome == TradeSaveOutcome::Refused) return refused("receipt");
        return told(r.outcome == TradeSaveOutcome::Saved, "receipt", r.failure);
    }

    Outcome tradeOutcome(const TradeLineResult& r, const char* what)
    {
        if (r.outcome == TradeLineOutcome::NotEnoughStock) return refused(what);
        return told(r.outcome == TradeLineOutcome::Saved, what, r.failure);
    }

    Outcome addReceiptLine()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        if (n.isEmpty()) return newReceipt();
        return tradeOutcome(SaveTradeLine(c_, receipts_, n, receiptLine()), "receipt-line");
    }

    Outcome changeReceiptLine()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("order1"), QStringLiteral("inv_no"), n);
        if (!line) return addReceiptLine();
        return tradeOutcome(SaveTradeLine(c_, receipts_, n, receiptLine(), line), "receipt-line-change");
    }

    Outcome deleteReceiptLine()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("order1"), QStringLiteral("inv_no"), n);
        if (!line) return addReceiptLine();
        return tradeOutcome(DeleteTradeLine(c_, receipts_, n, line), "receipt-line-delete");
    }

    Outcome rewriteReceipt()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        if (n.isEmpty()) return newReceipt();
        WriteTransaction tx(c_);
        DbStatus st = tx.isActive() ? RewriteTradeTotals(c_, receipts_, n) : DbStatus(tx.failure());
        if (st) st = tx.commitStatus();
        return told(bool(st), "receipt-totals", st ? DbFailure() : st.failure());
    }

    Outcome backup()
    {
        // A server's backup is pg_dump's, not a copy the rules can be checked on.
        if (shared().Database.isServer()) return addVisitLine();
        const QString target = QFileInfo(file_).absolutePath() + QStringLiteral("/backup/stress-%1.abs").arg(slot_);
        QString error;
        if (BackupDatabase(file_, target, &error)) {
            say("backup");
            return Outcome::Nothing;
        }
        say("failed backup " + error.simplified().toUtf8());
        return Outcome::Failed;
    }

    // The fault the suite must find: a line written on a path of its own
    // that leaves the visit's header totals as they were.
    Outcome plantedLine()
    {
        const VisitSaveResult v = InsertVisit(c_, kVisitHeads[0], visitHeader(kVisitHeads[0], kPlantedCustomer));
        if (v.outcome != SaveOutcome::Saved) return told(false, "planted-visit", v.failure);
        const Item& item = kItems[3]; // an item whose stock is not tracked
        const double quantity = between(1, 3), price = between(10, 500);
        const LineAmount a = LineAmountFor(quantity, price, 0, 0, TaxMode::LumpSum);
        WriteTransaction tx(c_);
        DbStatus st = tx.isActive() ? DbStatus(Succeeded()) : DbStatus(tx.failure());
        if (st) {
            const DbResult<int> n = Execute(
                c_,
                QStringLiteral("insert into service1 (serv_no, qty, spr_no, descrip, p_peru, disc, sum, tax_rate, tax,"
                               " total, cut_stock, stk_post) values (:n, :q, :code, :name, :p, 0, :s, 0, 0, :t, '0', 0)"),
                {{"n", v.number}, {"q", quantity}, {"code", QString::fromLatin1(item.code)},
                 {"name", QString::fromUtf8(item.name)}, {"p", price}, {"s", a.sum}, {"t", a.total}});
            if (!n) st = n.failure();
        }
        if (st) st = tx.commitStatus();
        return told(bool(st), "planted-line", st ? DbFailure() : st.failure());
    }

    const Connection& c_;
    QString file_;
    int slot_;
    QRandomGenerator rng_;
    bool plant_;
    TradeContext receipts_;
};

// ---------------------------------------------------------------- driver

struct Options {
    QString folder;
    int workers = 3, saves = 40, kills = 3, rounds = 1;
    quint32 seed = 2569;
    QString plant;
};

struct Figures {
    int started = 0, saves = 0, refused = 0, failed = 0, kills = 0, backups = 0;
    qint64 checked = 0;
    int violations = 0;
};

// A new database with the items, the goods-received prefix and the first
// document of every head the workers use (the first number of a head is
// asked: the scripted answer is the preset, 000001).
bool makeDatabase(const DatabaseLocation& where, QString* error)
{
    Connection c(where, IfMissing::Create);
    if (!CreateOrUpgradeDatabase(c, error)) return false;
    if (!execSql(c, QStringLiteral("update quorvexsys set prefix3 = :p"), {{"p", kReceiptPrefix}}, error)) return false;
    for (const Item& item : kItems)
        if (!execSql(c,
                     QStringLiteral("insert into product (pro_no, pro_name, pro_unit, pro_total, cut_stock, tax_rate)"
                                    " values (:code, :name, 'ชิ้น', :base, :cut, 7)"),
                     {{"code", QString::fromLatin1(item.code)}, {"name", QString::fromUtf8(item.name)},
                      {"base", item.base}, {"cut", item.tracked ? QStringLiteral("1") : QStringLiteral("0")}},
                     error))
            return false;
    ScriptedMessageService messages;
    for (const QString& head : kVisitHeads) {
        VisitHeader h;
        h.date = TodayText();
        h.customerNo = kCustomer;
        h.credit = QStringLiteral("สด");
        if (InsertVisit(c, head, h).outcome != SaveOutcome::Saved) {
            *error = QStringLiteral("the first visit of %1 was not saved").arg(head);
            return false;
        }
    }
    bool ok = false;
    const TradeContext receipts = receiptContext(c, &ok);
    TradeHeader h;
    h.date = h.dueDate = TodayText();
    h.partyCode = kSupplier;
    h.terms = QStringLiteral("สด");
    if (!ok || InsertTradeDocument(c, receipts, h).outcome != TradeSaveOutcome::Saved) {
        *error = QStringLiteral("the first goods-received document was not saved");
        return false;
    }
    return true;
}

class Driver {
public:
    Driver(const Options& o, QTextStream& out) : o_(o), out_(out), rng_(o.seed) {}

    Figures figures;

    int run()
    {
        file_ = databaseFileIn(o_.folder);
        QString error;
        // A database.ini in the folder names a server database (an empty one) instead of the file.
        if (!ReadDatabaseIni(o_.folder, file_, &where_, &error)) {
            out_ << "velinka-stress: " << error << "\n";
            return 2;
        }
        if (!where_.isServer() && QFileInfo::exists(file_)) {
            out_ << "velinka-stress: " << file_ << " exists; give a folder without a database\n";
            return 2;
        }
        QDir().mkpath(o_.folder);
        if (!makeDatabase(where_, &error)) {
            out_ << "velinka-stress: " << error << "\n";
            return 2;
        }
        for (int round = 1; round <= o_.rounds; ++round) runRound(round);
        out_ << "processes " << o_.workers << " at once, " << figures.started << " started\n"
             << "rounds " << o_.rounds << "\n"
             << "saves " << figures.saves << " (refused for stock " << figures.refused << ", failed " << figures.failed << ")\n"
             << "kills " << figures.kills << "\n"
             << "backups " << figures.backups << "\n"
             << "invariants checked " << figures.checked << "\n"
             << "violations " << figures.violations << "\n";
        out_.flush();
        return figures.violations ? 1 : 0;
    }

private:
    struct Slot {
        std::unique_ptr<QProcess> process;
        int remaining = 0;
        int generation = 0;
        bool killed = false;
        bool done = false;
        QByteArray pending;
    };

    void start(Slot& s, int index, int round)
    {
        s.process = std::make_unique<QProcess>();
        s.process->setProcessChannelMode(QProcess::SeparateChannels);
        QStringList args{QStringLiteral("--worker"), file_, QStringLiteral("--slot"), QString::number(index),
                         QStringLiteral("--saves"), QString::number(s.remaining), QStringLiteral("--seed"),
                         QString::number(o_.seed + quint32(round) * 10007u + quint32(index) * 101u + quint32(s.generation))};
        if (!o_.plant.isEmpty()) args << QStringLiteral("--plant") << o_.plant;
        s.process->start(QCoreApplication::applicationFilePath(), args);
        s.killed = false;
        ++s.generation;
        ++figures.started;
    }

    void readLines(Slot& s)
    {
        s.pending += s.process->readAllStandardOutput();
        qsizetype end;
        while ((end = s.pending.indexOf('\n')) >= 0) {
            const QByteArray line = s.pending.left(end);
            s.pending.remove(0, end + 1);
            if (line.startsWith("save ")) ++figures.saves, --s.remaining;
            else if (line.startsWith("refused ")) ++figures.refused;
            else if (line.startsWith("backup")) ++figures.backups;
            else if (line.startsWith("failed ")) ++figures.failed;
        }
    }

    void violation(const QString& text)
    {
        ++figures.violations;
        if (figures.violations <= 20) out_ << "  violation: " << text << "\n";
    }

    void runRound(int round)
    {
        const Figures before = figures;
        std::vector<Slot> slots(size_t(o_.workers));
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i].remaining = o_.saves;
            start(slots[i], int(i), round);
        }
        QElapsedTimer clock;
        clock.start();
        int killsLeft = o_.kills;
        // The first kill comes early, so that even a quick round has one.
        qint64 nextKill = between(10, 60);
        for (;;) {
            bool running = false;
            for (size_t i = 0; i < slots.size(); ++i) {
                Slot& s = slots[i];
                if (s.done) continue;
                s.process->waitForReadyRead(1);
                readLines(s);
                if (s.process->state() != QProcess::NotRunning) {
                    running = true;
                    continue;
                }
                s.process->waitForFinished(-1);
                readLines(s);
                if (s.killed) {
                    start(s, int(i), round);
                    running = true;
                } else if (s.process->exitStatus() == QProcess::NormalExit && s.process->exitCode() == 0) {
                    s.done = true;
                } else {
                    violation(QStringLiteral("worker %1 ended by itself (status %2, code %3): %4")
                                  .arg(i)
                                  .arg(int(s.process->exitStatus()))
                                  .arg(s.process->exitCode())
                                  .arg(QString::fromUtf8(s.process->readAllStandardError()).simplified().left(300)));
                    s.done = true;
                }
            }
            if (!running) break;
            if (killsLeft > 0 && clock.elapsed() >= nextKill) {
                std::vector<size_t> alive;
                for (size_t i = 0; i < slots.size(); ++i)
                    if (!slots[i].done && slots[i].process->state() == QProcess::Running) alive.push_back(i);
                if (!alive.empty()) {
                    Slot& s = slots[alive[rng_.bounded(int(alive.size()))]];
                    s.process->kill(); // SIGKILL, whatever the worker is doing
                    s.killed = true;
                    ++figures.kills;
                    --killsLeft;
                    nextKill = clock.elapsed() + between(40, 400);
                } else {
                    nextKill = clock.elapsed() + 5; // no worker running yet: soon again
                }
            }
        }
        // The file, and every backup the round left, must keep every rule.
        QStringList files{file_};
        const QDir backups(QFileInfo(file_).absolutePath() + QStringLiteral("/backup"));
        for (const QString& name : backups.entryList({QStringLiteral("*.abs")}, QDir::Files, QDir::Name))
            files << backups.filePath(name);
        for (const QString& f : files) {
            // The database itself is the server's when database.ini names one.
            const bool server = f == file_ && where_.isServer();
            const InvariantReport r = server ? CheckInvariants(where_) : CheckInvariants(f);
            figures.checked += r.checked;
            for (const QString& v : r.violations)
                violation((server ? where_.display() : QFileInfo(f).fileName()) + QStringLiteral(": ") + v);
        }
        out_ << "round " << round << ": saves " << figures.saves - before.saves << ", kills " << figures.kills - before.kills
             << ", backups " << figures.backups - before.backups << ", files checked " << files.size()
             << ", invariants checked " << figures.checked - before.checked << ", violations "
             << figures.violations - before.violations << ", " << clock.elapsed() / 1000.0 << " s\n";
        out_.flush();
    }

    int between(int low, int high) { return low + int(rng_.bounded(high - low + 1)); }

    Options o_;
    QTextStream& out_;
    QRandomGenerator rng_;
    QString file_;
    DatabaseLocation where_;
};

int runWorker(const QStringList& args)
{
    QString file, plant;
    int slot = 0, saves = 0;
    quint32 seed = 1;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& a = args.at(i);
        const QString& v = args.at(i + 1);
        if (a == QLatin1String("--worker")) file = v;
        else if (a == QLatin1String("--slot")) slot = v.toInt();
        else if (a == QLatin1String("--saves")) saves = v.toInt();
        else if (a == QLatin1String("--seed")) seed = v.toUInt();
        else if (a == QLatin1String("--plant")) plant = v;
        else return 2;
    }
    if (!plant.isEmpty() && plant != QLatin1String("skip-header-rewrite")) return 2;
    shared().DataFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    shared().DatabaseFile = file;
    // A database.ini beside the file sends the worker to that server.
    QString error;
    if (!ReadDatabaseIni(shared().DataFolder, file, &shared().Database, &error)) return 2;
    ScriptedMessageService messages; // no question may wait for an answer
    Connection c(CurrentDatabase());
    Worker w(c, file, slot, seed, !plant.isEmpty());
    return w.run(saves);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--worker")) return runWorker(args);

    QTextStream out(stdout);
    if (args.value(0) == QLatin1String("--check") && args.size() == 2) {
        const InvariantReport r = CheckInvariants(args.at(1));
        for (const QString& v : r.violations) out << "violation: " << v << "\n";
        out << "invariants checked " << r.checked << "\nviolations " << r.violations.size() << "\n";
        return r.ok() ? 0 : 1;
    }
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const QString value = args.value(i + 1);
        bool ok = true;
        if (a == QLatin1String("--folder")) o.folder = value, ++i;
        else if (a == QLatin1String("--workers")) o.workers = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--saves")) o.saves = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--kills")) o.kills = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--rounds")) o.rounds = value.toInt(&ok), ++i;
        else if (a == QLatin1String("--seed")) o.seed = value.toUInt(&ok), ++i;
        else if (a == QLatin1String("--plant")) o.plant = value, ++i; // a fault planted on purpose, for the suite's own test
        else ok = false;
        if (!ok) {
            out << usage;
            return 2;
        }
    }
    if (o.folder.isEmpty() || o.workers < 1 || o.saves < 1 || o.kills < 0 || o.rounds < 1) {
        out << usage;
        return 2;
    }
    Driver d(o, out);
    return d.run();
}
