#include "app/application.h"

#include "app/version.h"
#include "platform/print/fonts.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QFont>

#include <exception>

VelinkaApplication::VelinkaApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Velinka ") + VelinkaVersion());
    setOrganizationName(QStringLiteral("Velinka"));
    setUpButtonKeys(this);
}

bool VelinkaApplication::notify(QObject* receiver, QEvent* e)
{
    try {
        return QApplication::notify(receiver, e);
    } catch (const std::exception& ex) {
        messages().error(QString::fromUtf8(ex.what()));
    } catch (...) {
        messages().error(QStringLiteral("เกิดข้อผิดพลาดที่ไม่ทราบสาเหตุ"));
    }
    return false;
}

void SetUpFonts()
{
    // The layouts' Thai faces print with the installed Thai fonts.
    registerFontSubstitutions();
}
