#include "app/commandline.h"

#include "app/version.h"

#include <QTextStream>

#include <cstdio>

namespace {

const QStringList Commands{QStringLiteral("print"), QStringLiteral("export"), QStringLiteral("maintain"),
                           QStringLiteral("migrate")};

// Qt's window-system options that the window passes on, with whether each
// takes a value (as the next argument). Qt reads them with one dash or two.
struct QtOption {
    const char* name;
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"display", true},    {"geometry", true},           {"qwindowgeometry", true}, {"qwindowicon", true},
    {"qwindowtitle", true}, {"name", true},             {"title", true},          {"session", true},
    {"style", true},      {"stylesheet", true},         {"reverse", false},       {"sync", false},
    {"nograb", false},    {"dograb", false},            {"widgetcount", false},
};

// The option without its one or two dashes, when it is one of Qt's.
const QtOption* qtOption(const QString& argument)
{
    if (!argument.startsWith(u'-')) return nullptr;
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    // Qt also takes the style and the style sheet as -style=NAME.
    if (name.startsWith(QLatin1String("style=")) || name.startsWith(QLatin1String("stylesheet=")))
        name = name.section(u'=', 0, 0);
    for (const QtOption& o : QtOptions)
        if (name == QLatin1String(o.name)) return &o;
    return nullptr;
}

bool isHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

} // namespace

QString CommandUsage(const QString& command)
{
    QString usage;
    const QString start = QStringLiteral("velinka ") + command + u' ';
    for (const QString& line : ProgramUsage().split(u'\n', Qt::SkipEmptyParts)) {
        const QString text = line.mid(line.indexOf(QLatin1String("velinka ")));
        if (text.startsWith(start)) usage += (usage.isEmpty() ? QStringLiteral("usage: ") : QStringLiteral("       ")) + text + u'\n';
    }
    return usage;
}

namespace {

int mistake(const QString& message)
{
    QTextStream err(stderr);
    err << "velinka: " << message << "\n" << ProgramUsage()
        << QStringLiteral("velinka --help อธิบายแต่ละคำสั่ง\n");
    return 2;
}

} // namespace

QString ProgramUsage()
{
    return QStringLiteral("usage: velinka [--help | --version]\n"
                          "       velinka print --list\n"
                          "       velinka print <document> [--key value ...] --pdf FILE --user NAME\n"
                          "       velinka export --list\n"
                          "       velinka export <name> [--key value ...] [--file FILE] --user NAME\n"
                          "       velinka maintain compact|repair|check|check-numbers|backup [--to FOLDER]|restore FILE --user NAME\n"
                          "       velinka maintain create\n"
                          "       velinka migrate --to-server | --to-file --user NAME\n");
}

std::optional<int> AnswerCommandLine(const QStringList& arguments)
{
    if (Commands.contains(arguments.value(0))) {
        // "velinka print --help": the command's usage, without a data folder.
        if (arguments.size() != 2 || !isHelp(arguments.at(1))) return std::nullopt;
        QTextStream(stdout) << CommandUsage(arguments.at(0));
        return 0;
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (isHelp(a)) {
            QTextStream out(stdout);
            out << ProgramUsage() << "\n"
                << QStringLiteral(
                       "ถ้าไม่ระบุคำสั่ง โปรแกรมจะเปิดหน้าต่าง และใช้โฟลเดอร์ข้อมูลที่แฟ้ม app_path.txt\n"
                       "ในโฟลเดอร์ที่เรียกโปรแกรมระบุไว้ (ฐานข้อมูล dat_clinic.abs อยู่ในโฟลเดอร์ข้อมูลนั้น)\n"
                       "คำสั่งต่อไปนี้ทำงานโดยไม่เปิดหน้าต่าง บนโฟลเดอร์ข้อมูลเดียวกัน:\n"
                       "  print     พิมพ์เอกสารหรือรายงานลงแฟ้ม PDF (--list: เอกสารทั้งหมดและตัวเลือกของแต่ละเอกสาร)\n"
                       "  export    เขียนแฟ้มส่งออกของหน้าจอ (--list: แฟ้มทั้งหมดและตัวเลือกของแต่ละแฟ้ม)\n"
                       "  maintain  ตรวจ บีบอัด ซ่อมฐานข้อมูล ปรับปรุงเลขที่เอกสาร สร้างฐานข้อมูลใหม่\n"
                       "            หรือนำแฟ้มสำรองกลับมาใช้\n"
                       "  migrate   ย้ายข้อมูลจากแฟ้มไปยังเซิร์ฟเวอร์ PostgreSQL ที่ database.ini ระบุ หรือกลับมาเป็นแฟ้ม\n"
                       "  --help    ข้อความนี้ (หลังชื่อคำสั่ง เช่น velinka print --help: วิธีใช้คำสั่งนั้น)\n"
                       "  --version รุ่นของโปรแกรม\n"
                       "คำสั่งเหล่านี้ต้องเข้าระบบด้วย --user ชื่อผู้ใช้ (ยกเว้น --list และ maintain create):\n"
                       "รหัสผ่านอ่านจากตัวแปร VELINKA_PASSWORD หรือถามที่จอเมื่อสั่งจาก terminal\n"
                       "(ไม่รับรหัสผ่านในบรรทัดคำสั่ง) ผู้ใช้ต้องมีระดับที่เปิดหน้าจอของงานนั้นได้ในเมนู\n"
                       "งาน maintain และ migrate ต้องเป็นผู้ใช้ระดับ 1\n"
                       "รหัสจบการทำงาน: 0 สำเร็จ, 1 ทำไม่ได้ (เหตุผลอยู่ใน standard error), 2 พิมพ์คำสั่งผิด,\n"
                       "3 ไม่ได้เข้าระบบหรือระดับผู้ใช้ไม่พอ\n"
                       "คู่มือ: man velinka\n");
            return 0;
        }
        if (a == QLatin1String("--version")) {
            QTextStream out(stdout);
            out << "velinka " << VelinkaVersion() << "\n";
            return 0;
        }
        if (const QtOption* o = qtOption(a)) {
            if (o->takesValue && !a.contains(u'=')) {
                if (i + 1 >= arguments.size()) return mistake(QStringLiteral("%1 ต้องตามด้วยค่า").arg(a));
                ++i;
            }
            continue;
        }
        return mistake(a.startsWith(u'-') ? QStringLiteral("ไม่รู้จักตัวเลือก %1").arg(a)
                                          : QStringLiteral("ไม่รู้จักคำสั่ง %1").arg(a));
    }
    return std::nullopt;
}
