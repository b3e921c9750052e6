// velinka-demo --folder DIR [--months N | --years N] [--seed N]
//   Makes DIR/dat_clinic.abs with demo data; --years makes the data of a
//   busy clinic (about 200 visits a day) for speed work.

#include "demogen/demodata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QTextStream>

#include <optional>

namespace {

const char* const usage =
    "usage: velinka-demo --folder DIR [--months N | --years N] [--seed N]\n"
    "  --folder DIR  where dat_clinic.abs is made; the file must not exist yet\n"
    "  --months N    a small clinic: N months of about 25 visits a day, ending today (default 4)\n"
    "  --years N     a busy clinic: N years of about 200 visits a day (about 4 lines each),\n"
    "                100,000 patients, 5,000 items, 200 product sets, 5 to 10 sales a day,\n"
    "                a few quotations and quoted treatment plans a week, laboratory results\n"
    "                for one visit in ten, credit visits with their monthly bills\n"
    "  --seed N      the random seed; the same seed and day give the same data (default 2569)\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = app.arguments().mid(1);
    QString folder;
    DemoOptions options;
    std::optional<quint32> seed;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        // The value is the argument after the option, or empty when none follows. Each option
        // skips it with ++i, so a trailing "--months" reads an empty text and toInt gives 0.
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--folder")) folder = value, ++i;
        else if (a == QLatin1String("--months")) options.months = value.toInt(), ++i;
        else if (a == QLatin1String("--years")) options = DemoOptions::busyClinic(value.toInt()), ++i;
        else if (a == QLatin1String("--seed")) seed = value.toUInt(), ++i;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out << usage;
            return 0;
        } else {
            // Any unknown argument prints the usage to stderr and exits with 2, the same code as a
            // missing --folder; a failed generation exits with 1.
            err << usage;
            return 2;
        }
    }
    // The seed holds whichever order the options come in.
    if (seed) options.seed = *seed;
    if (folder.isEmpty()) {
        err << "velinka-demo: --folder is required\n";
        return 2;
    }
    QElapsedTimer t;
    t.start();
    QString error;
    // The progress and row counts go to stdout, and the reason for a failure comes back in error.
    if (!GenerateDemoData(folder, options, &error, &out)) {
        err << "velinka-demo: " << error << "\n";
        return 1;
    }
    // elapsed() counts milliseconds, so 12345 ms prints as 12.345 s.
    out << "done in " << t.elapsed() / 1000.0 << " s\n";
    return 0;
}
