// velinka-manual: builds the user manual of a build and checks it.
//
//   velinka-manual --source DIR --out DIR --program FILE [--months N]
//       copies the pages of DIR (clinic_book/ of the sources) into the
//       output folder, takes the screenshots of the program's screens on
//       demo data into its images/ folder, each stamped with the identity
//       of the program FILE (the velinka executable of the same build),
//       then checks the result as --check does.
//   velinka-manual --check DIR --program FILE
//       checks a built manual: every link and picture of every page is
//       there, every page is reached from index.html, and every picture
//       carries the stamp of FILE as it is now.
//
// Exit 0 when all is well, 1 with one line per problem, 2 on a usage error.

#include "book.h"
#include "shots.h"

#include "app/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

const char* const usage =
    "usage: velinka-manual --source DIR --out DIR --program FILE [--months N]\n"
    "       velinka-manual --check DIR --program FILE\n";

int report(const QStringList& problems, const QString& folder, QTextStream& out, QTextStream& err)
{
    for (const QString& p : problems) err << "velinka-manual: " << folder << "/" << p << "\n";
    if (!problems.isEmpty()) {
        err << "velinka-manual: " << problems.size() << " problem(s) in " << folder << "\n";
        return 1;
    }
    out << "velinka-manual: " << folder << ": links, pictures and build stamps are in order\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The screens are drawn without a display, whatever the session has.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    VelinkaApplication app(argc, argv);
    SetUpFonts();
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString source, output, check, program;
    int months = 2;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (i + 1 >= args.size()) {
            err << usage;
            return 2;
        }
        const QString value = args.at(++i);
        if (a == QLatin1String("--source")) source = value;
        else if (a == QLatin1String("--out")) output = value;
        else if (a == QLatin1String("--check")) check = value;
        else if (a == QLatin1String("--program")) program = value;
        else if (a == QLatin1String("--months")) months = value.toInt();
        else {
            err << usage;
            return 2;
        }
    }
    const bool building = !source.isEmpty() && !output.isEmpty() && check.isEmpty();
    if (program.isEmpty() || (!building && (check.isEmpty() || !source.isEmpty() || !output.isEmpty())) || months < 1) {
        err << usage;
        return 2;
    }

    QString error;
    const QString stamp = BuildStamp(program, &error);
    if (stamp.isEmpty()) {
        err << "velinka-manual: " << error << "\n";
        return 1;
    }
    if (!building) return report(CheckBook(check, stamp), QDir::cleanPath(check), out, err);

    output = QDir(output).absolutePath();
    QElapsedTimer timer;
    timer.start();
    if (!CopyBook(QDir(source).absolutePath(), output, &error)) {
        err << "velinka-manual: " << error << "\n";
        return 1;
    }
    QTemporaryDir work;
    if (!work.isValid()) {
        err << "velinka-manual: cannot make a temporary folder\n";
        return 1;
    }
    out << "velinka-manual: screenshots of build " << stamp.left(16) << " into " << output << "/images" << Qt::endl;
    ShotOptions options;
    options.imagesFolder = QDir(output).filePath(QStringLiteral("images"));
    options.stamp = stamp;
    options.workFolder = work.path();
    options.months = months;
    const QStringList shotProblems = TakeScreenshots(options);
    if (!shotProblems.isEmpty()) return report(shotProblems, QStringLiteral("screenshots"), out, err);
    if (!MarkBook(output, stamp, &error)) {
        err << "velinka-manual: " << error << "\n";
        return 1;
    }
    out << "velinka-manual: built in " << timer.elapsed() / 1000.0 << " s\n";
    return report(CheckBook(output, stamp), output, out, err);
}
