// velinka-stress --folder DIR [--workers N] [--saves N] [--kills N] [--rounds N] [--seed N]
//                [--no-maintenance] [--plant FAULT]
//   (a database.ini in DIR sends the round to that server's empty database)
//   Makes DIR/dat_clinic.abs (DIR must hold none yet) and runs rounds of
//   worker processes that save visits, visit lines, goods-received documents
//   and their lines through the program's own stores, and take backups, all
//   on that one file, in sessions with a short pause between them (the
//   connection closed); beside them a maintenance actor that backs the file
//   up, repairs, compacts, restores its own earlier backup and checks it, at
//   random, whether the file is free or not. This driver kills workers and
//   the actor (SIGKILL) at random moments and starts them again. After every
//   round the invariants are checked on the file, on every backup and on
//   every copy maintenance kept; the figures are printed at the end. Exit
//   status 0: no violation; 1: violations; 2: the run could not be made.
// velinka-stress --check FILE
//   Checks the invariants of a database file and prints the violations.
// velinka-stress --worker FILE ... and --actor FILE ... are the processes
//   the driver starts.

#include "stress/invariants.h"

#include "app/maintenance.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/database.h"
#include "data/fileusers.h"
#include "data/thaidate.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "trade/tradekind.h"
#include "trade/tradestore.h"
#include "visit/visitrules.h"
#include "visit/visitstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace {

const char* const usage =
    "usage: velinka-stress --folder DIR [--workers N] [--saves N] [--kills N] [--rounds N] [--seed N]\n"
    "                      [--no-maintenance] [--plant FAULT]\n"
    "       velinka-stress --check FILE\n"
    "  --folder DIR  where the database is made; it must not hold one yet\n"
    "  --workers N   worker processes on the file at once (default 3)\n"
    "  --saves N     saves each worker makes in a round (default 40)\n"
    "  --kills N     workers (or the actor) killed at random moments in a round (default 3)\n"
    "  --rounds N    rounds, each followed by the check (default 1)\n"
    "  --seed N      the random seed of the workers, the actor and the kills (default 2569)\n"
    "  --no-maintenance  no maintenance actor beside the workers\n"
    "  --plant FAULT a fault planted on purpose, which the round must find:\n"
    "                skip-header-rewrite (workers), repair-with-byte-copy (the actor)\n";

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

// A window of the clinic: it saves in sessions of a few saves, and between
// them closes its connection for a moment (the screen closed, the computer
// idle), so that there are moments when no one uses the file and the
// maintenance that needs the file to itself can run.
class Worker {
public:
    Worker(const DatabaseLocation& where, const QString& file, int slot, quint32 seed, bool plant)
        : where_(where), c_(std::in_place, where), file_(file), slot_(slot), rng_(seed), plant_(plant)
    {
    }

    // Makes the saves; 0 when they were all made.
    int run(int saves)
    {
        // The settings may be out of reach for a moment: maintenance has the file.
        bool ok = false;
        for (int tries = 0; !ok && tries < 20; ++tries) {
            receipts_ = receiptContext(*c_, &ok);
            if (!ok) say("failed the trade settings could not be read");
        }
        if (!ok) return 3;
        int made = 0;
        int session = between(1, 6);
        QElapsedTimer sessionClock;
        sessionClock.start();
        // A worker that could save nothing at all gives up rather than spin.
        for (int attempts = 0; made < saves && attempts < saves * 50; ++attempts) {
            if (session-- == 0) {
                // The pause grows with the time the session took, so that the
                // file is as often free on a slow disk as on a fast one; now
                // and then the window stays closed a while longer.
                const qint64 took = sessionClock.elapsed();
                c_.reset();
                QThread::msleep(unsigned(chance(12) ? between(60, 200) : between(5, 20) + took * between(30, 80) / 100));
                c_.emplace(where_);
                session = between(1, 6);
                sessionClock.start();
            }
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
            *c_,
            QStringLiteral("select %1 from %2 where cust_no = :party order by %1 desc limit 1 offset :skip")
                .arg(table == QLatin1String("service") ? QStringLiteral("serv_no") : QStringLiteral("inv_no"), table),
            {{"party", party}, {"skip", between(0, 12)}});
        return v && v->has_value() ? (*v)->toString() : QString();
    }

    int pickLine(const QString& table, const QString& column, const QString& number)
    {
        const DbResult<std::optional<QVariant>> v =
            FetchValue(*c_, QStringLiteral("select auto from %1 where %2 = :n order by random() limit 1").arg(table, column),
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
        const HeaderSaveResult r = InsertVisit(*c_, head, visitHeader(head, kCustomer));
        if (r.outcome == SaveOutcome::Refused) return refused("visit");
        return told(r.outcome == SaveOutcome::Saved, "visit", r.failure);
    }

    Outcome lineOutcome(const DbResult<LineWritten>& r, const char* what)
    {
        if (r && r->outcome == LineOutcome::NotEnoughStock) return refused(what);
        return told(r.ok(), what, r ? DbFailure{} : r.failure());
    }

    Outcome addVisitLine()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        if (n.isEmpty()) return newVisit();
        return lineOutcome(SaveVisitLine(*c_, n, visitLine()), "visit-line");
    }

    Outcome changeVisitLine()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("service1"), QStringLiteral("serv_no"), n);
        if (!line) return addVisitLine();
        return lineOutcome(SaveVisitLine(*c_, n, visitLine(), line), "visit-line-change");
    }

    Outcome deleteVisitLine()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("service1"), QStringLiteral("serv_no"), n);
        if (!line) return addVisitLine();
        const DbStatus st = DeleteVisitLine(*c_, n, line);
        return told(bool(st), "visit-line-delete", st ? DbFailure() : st.failure());
    }

    Outcome rewriteVisit()
    {
        const QString n = pick(QStringLiteral("service"), kCustomer);
        if (n.isEmpty()) return newVisit();
        WriteTransaction tx(*c_);
        DbStatus st = tx.isActive() ? RewriteVisitTotals(*c_, n) : DbStatus(tx.failure());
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
        const HeaderSaveResult r = InsertTradeDocument(*c_, receipts_, h);
        if (r.outcome == SaveOutcome::Refused) return refused("receipt");
        return told(r.outcome == SaveOutcome::Saved, "receipt", r.failure);
    }

    Outcome tradeOutcome(const DbResult<LineWritten>& r, const char* what)
    {
        if (r && r->outcome == LineOutcome::NotEnoughStock) return refused(what);
        return told(r.ok(), what, r ? DbFailure{} : r.failure());
    }

    Outcome addReceiptLine()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        if (n.isEmpty()) return newReceipt();
        return tradeOutcome(SaveTradeLine(*c_, receipts_, n, receiptLine()), "receipt-line");
    }

    Outcome changeReceiptLine()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("order1"), QStringLiteral("inv_no"), n);
        if (!line) return addReceiptLine();
        return tradeOutcome(SaveTradeLine(*c_, receipts_, n, receiptLine(), line), "receipt-line-change");
    }

    Outcome deleteReceiptLine()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        const int line = n.isEmpty() ? 0 : pickLine(QStringLiteral("order1"), QStringLiteral("inv_no"), n);
        if (!line) return addReceiptLine();
        return tradeOutcome(DeleteTradeLine(*c_, receipts_, n, line), "receipt-line-delete");
    }

    Outcome rewriteReceipt()
    {
        const QString n = pick(QStringLiteral("order0"), kSupplier);
        if (n.isEmpty()) return newReceipt();
        WriteTransaction tx(*c_);
        DbStatus st = tx.isActive() ? RewriteTradeTotals(*c_, receipts_, n) : DbStatus(tx.failure());
        if (st) st = tx.commitStatus();
        return told(bool(st), "receipt-totals", st ? DbFailure() : st.failure());
    }

    Outcome backup()
    {
        // A server's backup is pg_dump's, not a copy the rules can be checked on.
        if (shared().Database.isServer()) return addVisitLine();
        const QString target = QFileInfo(file_).absolutePath() + QStringLiteral("/backup/stress-%1.abs").arg(slot_);
        const AttemptStatus made = BackupDatabase(file_, target);
        if (made) {
            say("backup");
            return Outcome::Nothing;
        }
        say("failed backup " + made.refusal().text.simplified().toUtf8());
        return Outcome::Failed;
    }

    // The fault the suite must find: a line written on a path of its own
    // that leaves the visit's header totals as they were.
    Outcome plantedLine()
    {
        const HeaderSaveResult v = InsertVisit(*c_, kVisitHeads[0], visitHeader(kVisitHeads[0], kPlantedCustomer));
        if (v.outcome != SaveOutcome::Saved) return told(false, "planted-visit", v.failure);
        const Item& item = kItems[3]; // an item whose stock is not tracked
        const double quantity = between(1, 3), price = between(10, 500);
        const LineAmount a = LineAmountFor(quantity, price, 0, 0, TaxMode::LumpSum);
        WriteTransaction tx(*c_);
        DbStatus st = tx.isActive() ? DbStatus(Succeeded()) : DbStatus(tx.failure());
        if (st) {
            const DbResult<int> n = Execute(
                *c_,
                QStringLiteral("insert into service1 (serv_no, qty, spr_no, descrip, p_peru, disc, sum, tax_rate, tax,"
                               " total, cut_stock, stk_post) values (:n, :q, :code, :name, :p, 0, :s, 0, 0, :t, '0', 0)"),
                {{"n", v.number}, {"q", quantity}, {"code", QString::fromLatin1(item.code)},
                 {"name", QString::fromUtf8(item.name)}, {"p", price}, {"s", a.sum}, {"t", a.total}});
            if (!n) st = n.failure();
        }
        if (st) st = tx.commitStatus();
        return told(bool(st), "planted-line", st ? DbFailure() : st.failure());
    }

    DatabaseLocation where_;
    std::optional<Connection> c_;
    QString file_;
    int slot_;
    QRandomGenerator rng_;
    bool plant_;
    TradeContext receipts_;
};

// ---------------------------------------------------------------- actor

volatile std::sig_atomic_t stopAsked = 0;
extern "C" void askStop(int) { stopAsked = 1; }

// The maintenance operations, in the order the figures name them.
enum class Operation { Backup, Repair, Compact, Restore, Check };
const char* const kOperations[] = {"backup", "repair", "compact", "restore", "check"};
constexpr int kOperationCount = int(std::size(kOperations));

// The clinic's administrator: until the driver asks it to stop, it backs the
// file up, repairs, compacts, restores its own earlier backup and checks the
// file, at random moments, while the windows save. Prints "begin OP" before
// each operation and one line after it, with the time it took: "done OP Nms",
// "inuse OP Nms" (refused: the file is in use), "failed OP Nms reason" or
// "damaged OP Nms findings".
class Actor {
public:
    Actor(const DatabaseLocation& where, const QString& file, quint32 seed, bool plant)
        : where_(where), file_(file), rng_(seed), plant_(plant)
    {
    }

    int run()
    {
        bool again = false;
        Operation op = Operation::Backup;
        while (!stopAsked) {
            rest(between(5, 30));
            if (stopAsked) break;
            // Told that the file is in use, the administrator often tries again.
            if (!again) op = pick();
            again = operate(op) && chance(60);
        }
        return 0;
    }

private:
    bool chance(int percent) { return int(rng_.bounded(100)) < percent; }
    int between(int low, int high) { return low + int(rng_.bounded(high - low + 1)); }

    // A pause that ends early when the driver asks the actor to stop.
    void rest(int ms)
    {
        for (int slept = 0; slept < ms && !stopAsked; slept += 5) QThread::msleep(5);
    }

    // As an administrator who asks the others to close the program first:
    // waits (a second at the most) for a moment when no window uses the
    // file. The operation then still has to find it free itself.
    void awaitFreeFile()
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1000 && !stopAsked) {
            if (FileAlone(file_).isAlone()) return;
            QThread::msleep(2);
        }
    }

    QString ownBackup() const { return QFileInfo(file_).absolutePath() + QStringLiteral("/backup/actor.abs"); }

    Operation pick()
    {
        // A server's own maintenance; its backup and restore are pg_dump's
        // and pg_restore's, its check its own.
        if (where_.isServer()) return chance(50) ? Operation::Repair : Operation::Compact;
        // The old repair has to meet the windows' saves: it runs often; and
        // no restore puts the damage it did out of sight before the check.
        if (plant_) return chance(60) ? Operation::Repair : chance(50) ? Operation::Check : Operation::Backup;
        // Restores only a backup it took itself earlier in the run (the
        // first thing it does is a backup).
        if (!QFileInfo::exists(ownBackup())) return Operation::Backup;
        // Every kind in turn, in a random order: restore twice, as it finds
        // the file free the least often (it reads the backup whole first).
        if (deck_.empty()) {
            deck_ = {Operation::Backup, Operation::Repair, Operation::Compact, Operation::Restore, Operation::Restore, Operation::Check};
            for (size_t i = deck_.size() - 1; i > 0; --i) std::swap(deck_[i], deck_[rng_.bounded(quint32(i + 1))]);
        }
        const Operation op = deck_.back();
        deck_.pop_back();
        return op;
    }

    // True when the operation was refused because the file was in use.
    bool operate(Operation op)
    {
        const QByteArray name(kOperations[int(op)]);
        if (!where_.isServer() && !plant_ && op != Operation::Check && op != Operation::Backup && chance(75)) awaitFreeFile();
        // From here on the program's own operation runs.
        say("begin " + name);
        QElapsedTimer clock;
        clock.start();
        if (op == Operation::Backup) {
            const AttemptStatus made = BackupDatabase(file_, ownBackup());
            tell(made ? "done" : "failed", name, clock, made ? QString() : made.refusal().text);
            return false;
        }
        if (op == Operation::Repair && plant_) return tell(name, repairWithByteCopy(), clock);
        MaintenanceOutcome o;
        if (where_.isServer()) o = MaintainServerDatabase(where_, op == Operation::Repair);
        else if (op == Operation::Repair) o = RepairDatabase(file_);
        else if (op == Operation::Compact) o = CompactDatabase(file_);
        else if (op == Operation::Restore) o = RestoreDatabase(file_, ownBackup());
        else o = CheckDatabase(file_);
        return tell(name, o, clock);
    }

    // "WORD OP Nms [text]"
    static void tell(const char* word, const QByteArray& name, const QElapsedTimer& clock, const QString& text = {})
    {
        QByteArray line = word + (' ' + name) + ' ' + QByteArray::number(clock.elapsed()) + "ms";
        if (!text.isEmpty()) line += ' ' + text.simplified().toUtf8();
        say(line);
    }

    // Tells the outcome; true when it was refused because the file was in use.
    static bool tell(const QByteArray& name, const MaintenanceOutcome& o, const QElapsedTimer& clock)
    {
        switch (o.result) {
        case MaintenanceOutcome::Done:
            // A repair that found something to mend found damage, mended or not.
            if (o.damaged || !o.log.isEmpty()) tell("damaged", name, clock, o.log);
            else tell("done", name, clock);
            return false;
        case MaintenanceOutcome::InUse:
            tell("inuse", name, clock);
            return true;
        case MaintenanceOutcome::Stopped: // never asked to stop here
        case MaintenanceOutcome::NoCopy:
        case MaintenanceOutcome::Failed:
            // A server's maintenance is refused as a save is when the
            // server gives up a lock (a deadlock with a save broken): busy.
            if (!o.damaged && o.message.startsWith(FailureSentence(FailureKind::Busy))) {
                tell("inuse", name, clock, o.message);
                return true;
            }
            tell(o.damaged ? "damaged" : "failed", name, clock, o.message);
            return false;
        }
        return false;
    }

    // The fault the suite must find: the repair of old, which held the
    // write lock while it copied the file byte by byte through a second
    // handle. Closing that handle drops the process's locks on the file, so
    // the windows write during the REINDEX and its commit.
    MaintenanceOutcome repairWithByteCopy()
    {
        MaintenanceOutcome o;
        const Connection c(file_, IfMissing::Fail);
        QSqlQuery q(c.db());
        if (!c.isOpen() || !q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            o.result = MaintenanceOutcome::InUse;
            return o;
        }
        const QString copy = QFileInfo(file_).absolutePath() + QStringLiteral("/backup/planted-repair-copy.abs");
        QFile::remove(copy);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!QFile::copy(file_, copy)) {
            q.exec(QStringLiteral("ROLLBACK"));
            o.message = QStringLiteral("the byte copy failed");
            return o;
        }
        // The rebuild of a clinic's full file takes seconds, this small one's
        // a moment: the pause gives the windows the time they would have.
        const bool rebuilt = q.exec(QStringLiteral("REINDEX"));
        if (rebuilt) QThread::msleep(unsigned(between(10, 60)));
        if (!rebuilt || !q.exec(QStringLiteral("COMMIT"))) {
            o.message = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            return o;
        }
        o.result = MaintenanceOutcome::Done;
        return o;
    }

    DatabaseLocation where_;
    QString file_;
    QRandomGenerator rng_;
    bool plant_;
    std::vector<Operation> deck_;
};

// ---------------------------------------------------------------- driver

// The faults planted on purpose, for the suite's own test: one the workers
// carry, one the maintenance actor.
const QString kWorkerPlant = QStringLiteral("skip-header-rewrite");
const QString kActorPlant = QStringLiteral("repair-with-byte-copy");

struct Options {
    QString folder;
    int workers = 3, saves = 40, kills = 3, rounds = 1;
    quint32 seed = 2569;
    QString plant;
    bool maintenance = true;
};

struct OperationFigures {
    int done = 0, inUse = 0, failed = 0, killed = 0;
};

struct Figures {
    int started = 0, saves = 0, refused = 0, failed = 0, kills = 0, backups = 0;
    int actorsStarted = 0, actorKills = 0, actorKillsBetween = 0;
    OperationFigures operations[kOperationCount];
    QStringList leftovers;
    int filesChecked = 0, filesUnchanged = 0;
    qint64 checked = 0;
    int violations = 0;
    QMap<QString, int> violationKinds;
};

// A new database with the items, the goods-received prefix and the first
// document of every head the workers use (the first number of a head is
// asked: the scripted answer is the preset, 000001).
bool makeDatabase(const DatabaseLocation& where, QString* error)
{
    Connection c(where, IfMissing::Create);
    if (const AttemptStatus made = CreateOrUpgradeDatabase(c); !made) {
        if (error) *error = made.refusal().text;
        return false;
    }
    const auto failed = [error](const DbResult<int>& r) {
        if (!r && error) *error = r.failure().text;
        return !r;
    };
    if (failed(Execute(c, QStringLiteral("update quorvexsys set prefix3 = :p"), {{"p", kReceiptPrefix}}))) return false;
    for (const Item& item : kItems)
        if (failed(Execute(c,
                           QStringLiteral("insert into product (pro_no, pro_name, pro_unit, pro_total, cut_stock, tax_rate)"
                                          " values (:code, :name, 'ชิ้น', :base, :cut, 7)"),
                           {{"code", QString::fromLatin1(item.code)}, {"name", QString::fromUtf8(item.name)},
                            {"base", item.base}, {"cut", item.tracked ? QStringLiteral("1") : QStringLiteral("0")}})))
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
    if (!ok || InsertTradeDocument(c, receipts, h).outcome != SaveOutcome::Saved) {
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
        // A database.ini in the folder names a server database (an empty one) instead of the file.
        const Attempt<DatabaseLocation> ini = ReadDatabaseIni(o_.folder, file_);
        if (!ini) {
            out_ << "velinka-stress: " << ini.refusal().text << "\n";
            return 2;
        }
        where_ = *ini;
        if (!where_.isServer() && QFileInfo::exists(file_)) {
            out_ << "velinka-stress: " << file_ << " exists; give a folder without a database\n";
            return 2;
        }
        QDir().mkpath(o_.folder);
        QString error;
        if (!makeDatabase(where_, &error)) {
            out_ << "velinka-stress: " << error << "\n";
            return 2;
        }
        // The actor's lines, for the story of a violation, and why the
        // saves that failed failed.
        if (o_.maintenance) {
            actorLog_.setFileName(QDir(o_.folder).filePath(QStringLiteral("actor.log")));
            actorLog_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
        failedLog_.setFileName(QDir(o_.folder).filePath(QStringLiteral("failed.log")));
        failedLog_.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int round = 1; round <= o_.rounds; ++round) runRound(round);
        out_ << "processes " << o_.workers << " at once, " << figures.started << " started\n";
        if (o_.maintenance) out_ << "actor 1 beside them, " << figures.actorsStarted << " started\n";
        else out_ << "actor off\n";
        out_ << "rounds " << o_.rounds << "\n"
             << "saves " << figures.saves << " (refused for stock " << figures.refused << ", failed " << figures.failed << ")\n"
             << "kills " << figures.kills << " (of the actor " << figures.actorKills << ")\n"
             << "backups " << figures.backups << "\n";
        if (o_.maintenance) {
            for (int i = 0; i < kOperationCount; ++i) {
                const OperationFigures& f = figures.operations[i];
                out_ << "maintenance " << kOperations[i] << ": done " << f.done << ", in use " << f.inUse << ", failed "
                     << f.failed << ", killed during " << f.killed << "\n";
            }
            out_ << "actor kills " << figures.actorKills << " (" << figures.actorKillsBetween << " between operations)\n";
        }
        out_ << "leftovers " << figures.leftovers.size();
        if (!figures.leftovers.isEmpty()) out_ << " (" << figures.leftovers.mid(0, 5).join(QStringLiteral(", ")) << ")";
        out_ << "\n"
             << "files checked " << figures.filesChecked << " (unchanged since their check, not read again " << figures.filesUnchanged
             << ")\n"
             << "invariants checked " << figures.checked << "\n"
             << "violations " << figures.violations;
        QStringList kinds;
        for (auto it = figures.violationKinds.cbegin(); it != figures.violationKinds.cend(); ++it)
            kinds << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        if (!kinds.isEmpty()) out_ << " (" << kinds.join(QStringLiteral(", ")) << ")";
        out_ << "\n";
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
        // The actor: the operation it began and has not ended, and when.
        QByteArray current;
        qint64 began = 0;
    };

    void launch(Slot& s, const QStringList& args)
    {
        s.process = std::make_unique<QProcess>();
        s.process->setProcessChannelMode(QProcess::SeparateChannels);
        s.process->start(QCoreApplication::applicationFilePath(), args);
        s.killed = false;
        s.pending.clear();
        s.current.clear();
        ++s.generation;
    }

    quint32 seedOf(int round, int index, int generation) const
    {
        return o_.seed + quint32(round) * 10007u + quint32(index) * 101u + quint32(generation);
    }

    void start(Slot& s, int index, int round)
    {
        QStringList args{QStringLiteral("--worker"), file_, QStringLiteral("--slot"), QString::number(index),
                         QStringLiteral("--saves"), QString::number(s.remaining), QStringLiteral("--seed"),
                         QString::number(seedOf(round, index, s.generation))};
        if (o_.plant == kWorkerPlant) args << QStringLiteral("--plant") << o_.plant;
        launch(s, args);
        ++figures.started;
    }

    void startActor(int round)
    {
        QStringList args{QStringLiteral("--actor"), file_, QStringLiteral("--seed"),
                         QString::number(seedOf(round, 97, actor_.generation))};
        if (o_.plant == kActorPlant) args << QStringLiteral("--plant") << o_.plant;
        launch(actor_, args);
        ++figures.actorsStarted;
    }

    static QList<QByteArray> lines(Slot& s)
    {
        s.pending += s.process->readAllStandardOutput();
        QList<QByteArray> found;
        qsizetype end;
        while ((end = s.pending.indexOf('\n')) >= 0) {
            found << s.pending.left(end);
            s.pending.remove(0, end + 1);
        }
        return found;
    }

    void readLines(Slot& s)
    {
        for (const QByteArray& line : lines(s)) {
            if (line.startsWith("save ")) ++figures.saves, --s.remaining;
            else if (line.startsWith("refused ")) ++figures.refused;
            else if (line.startsWith("backup")) ++figures.backups;
            else if (line.startsWith("failed ")) ++figures.failed, failedLog_.write(round_ + line + '\n');
        }
    }

    static int operationIndex(const QByteArray& name)
    {
        for (int i = 0; i < kOperationCount; ++i)
            if (name == kOperations[i]) return i;
        return -1;
    }

    void readActorLines(qint64 now)
    {
        for (const QByteArray& line : lines(actor_)) {
            if (actorLog_.isOpen()) actorLog_.write(QByteArray::number(now) + "ms " + line + '\n');
            const qsizetype space = line.indexOf(' ');
            const QByteArray word = line.left(space);
            const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
            if (word == "begin") {
                actor_.current = rest;
                actor_.began = now;
                continue;
            }
            const qsizetype nameEnd = rest.indexOf(' ');
            const int op = operationIndex(nameEnd < 0 ? rest : rest.left(nameEnd));
            if (op < 0) {
                violation(QStringLiteral("the actor said: ") + QString::fromUtf8(line).left(300));
                continue;
            }
            actor_.current.clear();
            OperationFigures& f = figures.operations[op];
            if (word == "done") {
                ++f.done;
                lastTook_[op] = rest.mid(nameEnd + 1, rest.indexOf("ms") - nameEnd - 1).toInt();
            } else if (word == "inuse") {
                ++f.inUse;
            } else {
                ++f.failed;
                violation(QStringLiteral("maintenance ") + QString::fromUtf8(line).left(400));
            }
        }
    }

    // After the actor was killed and its last lines read: the operation it
    // was in, if any.
    void countActorKill()
    {
        const int op = operationIndex(actor_.current);
        if (op >= 0) ++figures.operations[op].killed;
        else ++figures.actorKillsBetween;
        actor_.current.clear();
    }

    // The rule a violation broke, for the summary.
    static QString kindOf(const QString& text)
    {
        const struct {
            const char* found;
            const char* kind;
        } kinds[] = {{"maintenance ", "maintenance failed"},
                     {"integrity check", "integrity check"},
                     {" times", "number stored twice"},
                     {"without its document", "line without its document"},
                     {"lines give", "header totals"},
                     {"que.", "number record"},
                     {"stock on hand", "stock below zero"},
                     {"ended by itself", "process ended by itself"},
                     {"cannot ", "unreadable"}};
        for (const auto& k : kinds)
            if (text.contains(QLatin1String(k.found))) return QString::fromLatin1(k.kind);
        return QStringLiteral("other");
    }

    void violation(const QString& text)
    {
        ++figures.violationKinds[kindOf(text)];
        ++figures.violations;
        if (figures.violations <= 20) out_ << "  violation: " << text << "\n";
    }

    // The actor's process ended: a killed one is counted and started again
    // (unless the round is over); one that ended unasked is a violation.
    void actorEnded(bool stopping, int round, qint64 now)
    {
        // An operation that never ends is a fault too (and must not hang the run).
        if (actor_.process->state() != QProcess::NotRunning && !actor_.process->waitForFinished(120000)) {
            violation(QStringLiteral("the actor did not stop in two minutes (in %1)").arg(QString::fromUtf8(actor_.current)));
            actor_.process->kill();
            actor_.process->waitForFinished(-1);
            actor_.done = true;
            return;
        }
        readActorLines(now);
        if (actor_.killed) {
            countActorKill();
            if (!stopping) startActor(round);
            else actor_.done = true;
            return;
        }
        actor_.done = true;
        const bool exited = actor_.process->exitStatus() == QProcess::NormalExit && actor_.process->exitCode() == 0;
        // Told to stop before it could take the request: the request ended it.
        const bool stoppedEarly = stopping && actor_.process->exitStatus() == QProcess::CrashExit &&
                                  actor_.process->exitCode() == SIGTERM;
        if (!exited && !stoppedEarly)
            violation(QStringLiteral("the actor ended by itself (status %1, code %2, in %3): %4")
                          .arg(int(actor_.process->exitStatus()))
                          .arg(actor_.process->exitCode())
                          .arg(QString::fromUtf8(actor_.current))
                          .arg(QString::fromUtf8(actor_.process->readAllStandardError()).simplified().left(300)));
    }

    void killActor(qint64 now)
    {
        readActorLines(now);
        if (actorLog_.isOpen()) actorLog_.write(QByteArray::number(now) + "ms killed\n");
        actor_.process->kill(); // SIGKILL, whatever the actor is doing
        actor_.killed = true;
        ++figures.kills;
        ++figures.actorKills;
    }

    // The hidden temporaries of killed processes (outputs written beside
    // their target, a restore's file made beside the database): never a
    // backup, never checked; listed once each.
    void noteLeftovers()
    {
        const QString base = QFileInfo(file_).absolutePath();
        for (const QString& folder : {base, base + QStringLiteral("/backup")}) {
            const QDir dir(folder);
            for (const QString& name : dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden, QDir::Name)) {
                const QString path = dir.filePath(name);
                if (!leftoversSeen_.contains(path)) {
                    leftoversSeen_.insert(path);
                    figures.leftovers << QDir(base).relativeFilePath(path);
                }
            }
        }
    }

    // Size, time and inode: a file unchanged since it passed its check.
    static QString signatureOf(const QString& file)
    {
        struct stat st {};
        if (::stat(QFile::encodeName(file).constData(), &st) != 0) return QString();
        return QStringLiteral("%1:%2:%3.%4").arg(st.st_ino).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    }

    void runRound(int round)
    {
        const Figures before = figures;
        std::vector<Slot> slots(size_t(o_.workers));
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i].remaining = o_.saves;
            start(slots[i], int(i), round);
        }
        round_ = "round " + QByteArray::number(round) + ": ";
        actor_ = Slot();
        if (actorLog_.isOpen()) actorLog_.write("round " + QByteArray::number(round) + '\n');
        if (o_.maintenance) startActor(round);
        else actor_.done = true;
        QElapsedTimer clock;
        clock.start();
        int killsLeft = o_.kills;
        // The first kill comes early, so that even a quick round has one.
        qint64 nextKill = between(10, 60);
        // A kill meant for the actor waits for it to be inside an operation
        // (some way into it), or for the deadline.
        bool actorKillArmed = false;
        qint64 armedDelay = 0, armedDeadline = 0;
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
            if (!actor_.done) {
                actor_.process->waitForReadyRead(1);
                readActorLines(clock.elapsed());
                if (actor_.process->state() == QProcess::NotRunning) actorEnded(false, round, clock.elapsed());
            }
            if (!running) break;
            if (actorKillArmed) {
                const qint64 now = clock.elapsed();
                if (actor_.done) {
                    actorKillArmed = false; // the actor ended unasked: a violation already
                } else if (actor_.killed || actor_.process->state() != QProcess::Running) {
                    // ended or started again: the kill waits for it
                } else if (!actor_.current.isEmpty() && armedDelay < 0) {
                    // Anywhere in the operation: as far into it as the last one of its kind took.
                    const int op = operationIndex(actor_.current);
                    armedDelay = between(0, op < 0 ? 40 : qMax(5, lastTook_[op]));
                } else if ((!actor_.current.isEmpty() && now - actor_.began >= armedDelay) || now >= armedDeadline) {
                    killActor(now);
                    actorKillArmed = false;
                }
            }
            if (killsLeft > 0 && clock.elapsed() >= nextKill) {
                std::vector<size_t> alive;
                for (size_t i = 0; i < slots.size(); ++i)
                    if (!slots[i].done && slots[i].process->state() == QProcess::Running) alive.push_back(i);
                const bool actorAlive = !actor_.done && !actor_.killed && actor_.process->state() == QProcess::Running;
                if (actorAlive && !actorKillArmed && rng_.bounded(100) < 30) {
                    actorKillArmed = true;
                    armedDelay = -1; // chosen when an operation is under way
                    armedDeadline = clock.elapsed() + 1500;
                    --killsLeft;
                    nextKill = clock.elapsed() + between(40, 400);
                } else if (!alive.empty()) {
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
        // The workers are done: the actor ends its operation and stops.
        if (!actor_.done) {
            if (actor_.process->state() != QProcess::NotRunning && !actor_.killed) actor_.process->terminate();
            actorEnded(true, round, clock.elapsed());
        }
        noteLeftovers();
        // The file, and every backup and kept copy the round left, must keep
        // every rule (one unchanged since its check is not read again).
        QStringList files{file_};
        const QDir backups(QFileInfo(file_).absolutePath() + QStringLiteral("/backup"));
        for (const QString& name : backups.entryList({QStringLiteral("*.abs")}, QDir::Files, QDir::Name))
            files << backups.filePath(name);
        int checkedFiles = 0;
        for (const QString& f : files) {
            // The database itself is the server's when database.ini names one.
            const bool server = f == file_ && where_.isServer();
            const QString signature = f == file_ ? QString() : signatureOf(f);
            if (!signature.isEmpty() && checked_.value(f) == signature) {
                ++figures.filesUnchanged;
                continue;
            }
            const InvariantReport r = server ? CheckInvariants(where_) : CheckInvariants(f);
            ++checkedFiles;
            figures.checked += r.checked;
            for (const QString& v : r.violations)
                violation((server ? where_.display() : QFileInfo(f).fileName()) + QStringLiteral(": ") + v);
            if (!signature.isEmpty()) checked_.insert(f, signature);
        }
        figures.filesChecked += checkedFiles;
        int done = 0, inUse = 0, failed = 0;
        for (int i = 0; i < kOperationCount; ++i) {
            done += figures.operations[i].done - before.operations[i].done;
            inUse += figures.operations[i].inUse - before.operations[i].inUse;
            failed += figures.operations[i].failed - before.operations[i].failed;
        }
        out_ << "round " << round << ": saves " << figures.saves - before.saves << ", kills " << figures.kills - before.kills
             << " (actor " << figures.actorKills - before.actorKills << "), backups " << figures.backups - before.backups;
        if (o_.maintenance) out_ << ", maintenance done " << done << " in use " << inUse << " failed " << failed;
        out_ << ", files checked " << checkedFiles << ", invariants checked " << figures.checked - before.checked
             << ", leftovers " << figures.leftovers.size() - before.leftovers.size() << ", violations "
             << figures.violations - before.violations << ", " << clock.elapsed() / 1000.0 << " s\n";
        out_.flush();
    }

    int between(int low, int high) { return low + int(rng_.bounded(high - low + 1)); }

    Options o_;
    QTextStream& out_;
    QRandomGenerator rng_;
    QString file_;
    DatabaseLocation where_;
    Slot actor_;
    int lastTook_[kOperationCount] = {40, 40, 40, 40, 40}; // ms, of the last operation of each kind done
    QFile actorLog_;
    QFile failedLog_;
    QByteArray round_;
    QHash<QString, QString> checked_; // a checked file -> its signature then (its violations told once)
    QSet<QString> leftoversSeen_;
};

// The file's data folder as the program's own (a database.ini beside the
// file sends it to that server); false when it cannot be read.
bool useFolderOf(const QString& file)
{
    shared().DataFolder = QFileInfo(file).absolutePath() + QLatin1Char('/');
    shared().DatabaseFile = file;
    const Attempt<DatabaseLocation> ini = ReadDatabaseIni(shared().DataFolder, file);
    shared().Database = ini ? *ini : DatabaseLocation::embedded(file);
    SetCurrentDatabase(file, shared().Database);
    return ini.ok();
}

// The options of a worker or the actor ("--worker FILE" or "--actor FILE"
// first); false on an option it does not take.
struct ProcessOptions {
    QString file, plant;
    int slot = 0, saves = 0;
    quint32 seed = 1;
};

bool readProcessOptions(const QStringList& args, ProcessOptions* o)
{
    if (args.size() % 2) return false;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& a = args.at(i);
        const QString& v = args.at(i + 1);
        if (i == 0) o->file = v;
        else if (a == QLatin1String("--slot")) o->slot = v.toInt();
        else if (a == QLatin1String("--saves")) o->saves = v.toInt();
        else if (a == QLatin1String("--seed")) o->seed = v.toUInt();
        else if (a == QLatin1String("--plant")) o->plant = v;
        else return false;
    }
    return !o->file.isEmpty();
}

int runWorker(const QStringList& args)
{
    ProcessOptions o;
    if (!readProcessOptions(args, &o) || (!o.plant.isEmpty() && o.plant != kWorkerPlant)) return 2;
    if (!useFolderOf(o.file)) return 2;
    ScriptedMessageService messages; // no question may wait for an answer
    Worker w(CurrentDatabase(), o.file, o.slot, o.seed, !o.plant.isEmpty());
    return w.run(o.saves);
}

int runActor(const QStringList& args)
{
    ProcessOptions o;
    if (!readProcessOptions(args, &o) || (!o.plant.isEmpty() && o.plant != kActorPlant)) return 2;
    if (!useFolderOf(o.file)) return 2;
    ScriptedMessageService messages;
    Actor a(CurrentDatabase(), o.file, o.seed, !o.plant.isEmpty());
    return a.run();
}

} // namespace

int main(int argc, char** argv)
{
    // The actor ends its operation before it stops: SIGTERM only asks.
    if (argc > 1 && std::strcmp(argv[1], "--actor") == 0) {
        struct sigaction stop {};
        stop.sa_handler = askStop;
        stop.sa_flags = SA_RESTART;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTERM, &stop, nullptr);
    }
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--worker")) return runWorker(args);
    if (args.value(0) == QLatin1String("--actor")) return runActor(args);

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
        else if (a == QLatin1String("--no-maintenance")) o.maintenance = false;
        else ok = false;
        if (!ok) {
            out << usage;
            return 2;
        }
    }
    const bool plantKnown = o.plant.isEmpty() || o.plant == kWorkerPlant || (o.plant == kActorPlant && o.maintenance);
    if (o.folder.isEmpty() || o.workers < 1 || o.saves < 1 || o.kills < 0 || o.rounds < 1 || !plantKnown) {
        out << usage;
        return 2;
    }
    Driver d(o, out);
    return d.run();
}
