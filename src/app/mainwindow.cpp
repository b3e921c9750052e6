/*
 * The main frame of the clinic program: a menu bar whose actions are known by their object names,
 * an MDI area where screens open as child windows, and a status bar with the clinic, the user and
 * where the data lies. Every menu action calls choose() with its name. choose() handles login,
 * logout, exit and the manual itself and passes the rest to openScreen(), which sets the trade or
 * report mode in the shared state and then runs the factory registered under screenOf(entry).
 * applyMenuState() enables entries by MenuRuleFor and records what each was given, so openEntry(),
 * reached by other screens through the installed opener, can refuse entries the user's level
 * closes. Closing asks first, closes the children and offers today's backup.
 */
#include "app/mainwindow.h"

#include <algorithm>

#include "app/login.h"
#include "app/maintenance.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "app/version.h"
#include "data/audit.h"
#include "data/clinicsettings.h"
#include "platform/ui/childwindow.h"
#include "platform/ui/commandkeys.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/screenopener.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QUrl>

// Asked by closeEvent before any child window is closed.
QString ExitQuestionText() { return QStringLiteral("ต้องการเลิกการทำงาน ?"); }

// Each file is shown with native separators, and the files are joined by " และ ". On Windows, the
// two files "C:/d/backup/x" and "E:/b/x" appear as "C:\d\backup\x และ E:\b\x".
QString BackupQuestionText(const QStringList& files)
{
    QStringList shown;
    for (const QString& f : files) shown << QDir::toNativeSeparators(f);
    return QStringLiteral("ต้องการสำรองข้อมูลนี้ตอนนี้ หรือไม่ ? ข้อมูลจะเก็บอยู่ที่ %1\n"
                          "(ตัวเลขท้ายชื่อแฟ้มคือวันที่ของเดือน แฟ้มของวันเดียวกันในเดือนก่อนจะถูกแทนที่"
                          " เวลานำกลับมาใช้ ให้ใช้ \"ตรวจซ่อมฐานข้อมูล\" กด Restore)")
        .arg(shown.join(QStringLiteral(" และ ")));
}

namespace {

// The screen an entry opens: the hidden trade and report entries open the
// screen of another entry in their own mode.
QString screenOf(const QString& entry)
{
    // The three trade entries share the stock-in screen. openScreen sets TradeMode before the
    // factory runs, so the one screen opens in the entry's own mode.
    if (entry == QLatin1String("actTradeStockIn") || entry == QLatin1String("actTradeSale") ||
        entry == QLatin1String("actTradeQuotation"))
        return QStringLiteral("actStockIn");
    // Both report entries share the buy report screen and are told apart by BuySaleReportKind,
    // which openScreen sets beforehand.
    if (entry == QLatin1String("actBuyReport2") || entry == QLatin1String("actSaleReport")) return QStringLiteral("actBuyReport");
    return entry;
}

// The frame whose opener is installed (the last one made).
MainWindow*& openerInstalled()
{
    // Holds the last frame that installed the opener, so the destructor of an older frame leaves a
    // newer frame's opener in place.
    static MainWindow* w = nullptr;
    return w;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral(" Quorvex Velinka %1  < โปรแกรมบริหารคลินิกและสถานเสริมความงาม >").arg(VelinkaVersion()));
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("mdiArea"));
    area_->setBackground(QColor(0xC0, 0xC0, 0xC0));
    setCentralWidget(area_);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("statusBar"));
    bar->setSizeGripEnabled(false);
    // Permanent labels sit at the right of the bar. The clinic and user labels take only their own
    // width, and the data label (stretch 1) takes the rest.
    auto statusLabel = [bar](const char* name, int stretch) {
        auto* l = new QLabel(bar);
        l->setObjectName(QString::fromLatin1(name));
        l->setContentsMargins(6, 0, 6, 0);
        l->setFrameShape(QFrame::StyledPanel);
        bar->addPermanentWidget(l, stretch);
        return l;
    };
    status_.clinic = statusLabel("lblStatusClinic", 0);
    status_.user = statusLabel("lblStatusUser", 0);
    status_.data = statusLabel("lblStatusData", 1);
    // Selectable so the user can copy a long path or server name from the bar.
    status_.data->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setStatusBar(bar);
    // The clinic's name may have been changed in a window just used.
    connect(area_, &QMdiArea::subWindowActivated, this, &MainWindow::showWhereYouAre);
    // The menu must exist before applyMenuState, which works only on the actions already built.
    buildMenu();
    applyMenuState(MenuState::StartedUp);
    // A screen that opens another (a dashboard's bar) goes through the menu's door.
    SetScreenOpener([this](const QString& entry) { return openEntry(entry); });
    // Recorded so that only this frame, on destruction, removes the opener it set.
    openerInstalled() = this;
}

MainWindow::~MainWindow()
{
    // A frame that is no longer the installed one leaves SetScreenOpener alone.
    if (openerInstalled() == this) {
        SetScreenOpener({});
        openerInstalled() = nullptr;
    }
}

void MainWindow::showWhereYouAre()
{
    const SharedState& s = shared();
    // A blank or whitespace-only business name shows a placeholder rather than an empty label.
    status_.clinic->setText(s.Business.name.trimmed().isEmpty() ? QStringLiteral("(ยังไม่ได้ตั้งชื่อสถานประกอบการ)")
                                                                : s.Business.name.trimmed());
    // The user is shown only when both a level above zero and a name are set. Otherwise the label
    // reads as not logged in.
    status_.user->setText(s.UserLevel > 0 && !s.UserName.isEmpty()
                              ? QStringLiteral("ผู้ใช้ : %1  ระดับ %2").arg(s.UserName).arg(s.UserLevel)
                              : QStringLiteral("ยังไม่ได้เข้าสู่ระบบ"));
    // A server location shows its own display text, and a file shows its native path. When neither
    // is set, the label is cleared and no prefix is shown.
    const QString where = s.Database.isServer() ? s.Database.display() : QDir::toNativeSeparators(s.DatabaseFile);
    status_.data->setText(where.isEmpty() ? QString() : QStringLiteral("ข้อมูล : ") + where);
    status_.data->setToolTip(where);
}

QAction* MainWindow::add(QMenu* m, const char* name, const QString& caption)
{
    QAction* a = m->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // The name is captured by value, so choose() receives the same name that entry() and
    // MenuRuleFor use to find this action.
    connect(a, &QAction::triggered, this, [this, n = a->objectName()] { choose(n); });
    return a;
}

void MainWindow::buildMenu()
{
    QMenuBar* bar = menuBar();
    auto topMenu = [bar](const char* name, const QString& caption) {
        QMenu* m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
        // The menu's own action carries the menu's name, so applyMenuState and openEntry treat a
        // whole menu like any entry.
        m->menuAction()->setObjectName(QString::fromLatin1(name));
        return m;
    };
    // A hidden entry still exists and is still governed by the menu rules, so openEntry can reach
    // it from another screen.
    auto hidden = [](QAction* a) { a->setVisible(false); };

    QMenu* start = topMenu("menuStart", QStringLiteral("เริ่ม / เลิก"));
    add(start, "actLogin", QStringLiteral("Login"));
    start->addSeparator();
    add(start, "actLogout", QStringLiteral("Logout"));
    start->addSeparator();
    add(start, "actRepair", QStringLiteral("ตรวจซ่อมฐานข้อมูล"));
    add(start, "actDocCheck", QStringLiteral("ตรวรสอบรหัสเลขใบสำคัญ"));
    add(start, "actAuditTrail", QStringLiteral("ประวัติการใช้งาน (ผู้ดูแลระบบ)"));
    hidden(add(start, "actSelectDb", QStringLiteral("เลือกฐานข้อมูล")));
    start->addSeparator();
    add(start, "actExit", QStringLiteral("เ&ลิก  (Exit)"));

    QMenu* list = topMenu("menuList", QStringLiteral("รายการ"));
    add(list, "actCustomer", QStringLiteral("ทะเบียนลูกค้า - คนไข้"));
    list->addSeparator();
    add(list, "actVisit", QStringLiteral("ตรวจ - รักษา - แลป - ใบรับรอง - จ่ายยา - นัดตรวจ "));
    list->addSeparator();
    add(list, "actStockIn", QStringLiteral("นำ ยา-เวชภัณฑ์ เข้า Stock "));
    // The submenu's action is made invisible, but its entries stay children of the frame and can
    // still be opened by name.
    QMenu* trade = list->addMenu(QStringLiteral("***รายการซื้อ-ขาย"));
    trade->setObjectName(QStringLiteral("menuTradeHidden"));
    trade->menuAction()->setVisible(false);
    add(trade, "actTradeStockIn", QStringLiteral("นำ ยา-เวชภัณฑ์ เข้า Stock "));
    add(trade, "actTradeSale", QStringLiteral("จำหน่าย ยา-เวชภัณฑ์ "));
    add(trade, "actTradeQuotation", QStringLiteral("ใบเสนอราคา"));
    list->addSeparator();
    add(list, "actDebtors", QStringLiteral("ลูกหนี้ (วางบิล)"));
    add(list, "actCreditors", QStringLiteral("เจ้าหนี้ (รับวางบิล)"));
    list->addSeparator();
    add(list, "actCashDrawer", QStringLiteral("เปิดลิ้นชักเก็บเงิน"));

    QMenu* ref = topMenu("menuRef", QStringLiteral("ข้อมูลอ้างอิง"));
    add(ref, "actItems", QStringLiteral("ทะเบียน ยา-เวชภัณฑ์"));
    add(ref, "actDrugTypes", QStringLiteral("ประเภทยา-เวชภัณฑ์"));
    add(ref, "actUsage", QStringLiteral("วิธีใช้ยา-เวชภัณฑ์"));
    ref->addSeparator();
    add(ref, "actSets", QStringLiteral("สินค้าจัดเป็นชุด"));
    ref->addSeparator();
    add(ref, "actDiseases", QStringLiteral("ทะเบียนโรค"));
    ref->addSeparator();
    add(ref, "actDoctors", QStringLiteral("ทะเบียนแพทย์ - พยาบาล"));
    ref->addSeparator();
    add(ref, "actEmployees", QStringLiteral("พนักงาน"));
    ref->addSeparator();
    add(ref, "actSuppliers", QStringLiteral("ทะเบียนผู้ขาย"));
    ref->addSeparator();
    add(ref, "actBusiness", QStringLiteral("สถานประกอบการ"));
    add(ref, "actSettings", QStringLiteral("ระบบการทำงาน / ตั้งค่าการพิมพ์"));

    QMenu* search = topMenu("menuSearch", QStringLiteral("ค้นหา"));
    add(search, "actDrugHistory", QStringLiteral("ประวัติการใช้ ยา-เวชภัณฑ์"));
    add(search, "actTreatHistory", QStringLiteral("ประวัติการตรวจ - รักษา (ชื่อคนไข้)"));
    hidden(add(search, "actTreatHistorySn", QStringLiteral("***ประวัติการรักษา ( หมายเลข / SN:)")));

    QMenu* rep = topMenu("menuReports", QStringLiteral("รายงาน"));
    add(rep, "actMedRecord", QStringLiteral("เวชระเบียน"));
    rep->addSeparator();
    add(rep, "actTreatSummary", QStringLiteral("การตรวจ - รักษา ( สรุป )"));
    add(rep, "actTreatDetail", QStringLiteral("การตรวจ - รักษา ( รายละเอียด )"));
    add(rep, "actByDisease", QStringLiteral("การตรวจ - รักษาแยกตามชื่อโรค"));
    add(rep, "actByDiseaseGroup", QStringLiteral("การตรวจ - รักษาแยกตามกลุ่มโรค"));
    rep->addSeparator();
    add(rep, "actFeesByGroup", QStringLiteral("ค่าตรวจ - รักษา - ยา เวชภัณฑ์ แยกตามกลุ่ม "));
    hidden(add(rep, "actFeesByItem",
               QStringLiteral("ค่าตรวจ-รักษา แยกตาม ค่าตรวจ - รักษา - เวชภัณฑ์ ( รหัสนำหน้า 0 )")));
    rep->addSeparator();
    add(rep, "actDoctorWork", QStringLiteral("ผลงานแพทย์"));
    add(rep, "actAppointments", QStringLiteral("ตารางนัด"));
    rep->addSeparator();
    add(rep, "actCustomerLabels", QStringLiteral("ทะเบียนลูกค้า"));
    rep->addSeparator();
    add(rep, "actItemList", QStringLiteral("ทะเบียน ยา - เวชภัณฑ์"));
    add(rep, "actBuyReport", QStringLiteral("นำเข้ายา - เวชภัณฑ์"));
    add(rep, "actDrugUse", QStringLiteral("การใช้ยา -  เวชภัณฑ์"));
    add(rep, "actReorder", QStringLiteral("ยา - เวชภัณฑ์ ถึงจุดสั่งซื้อ"));
    hidden(add(rep, "actStockCard", QStringLiteral("สินค้าและวัตถุดิบ")));
    QMenu* buySale = rep->addMenu(QStringLiteral("***รายงานซื้อ-ขาย"));
    buySale->setObjectName(QStringLiteral("menuBuySaleHidden"));
    buySale->menuAction()->setVisible(false);
    add(buySale, "actBuyReport2", QStringLiteral("รายงานซื้อ"));
    add(buySale, "actPurchaseTax", QStringLiteral("ภาษีซื้อ"));
    add(buySale, "actSaleReport", QStringLiteral("รายงานขาย"));
    add(buySale, "actSalesTax", QStringLiteral("ภาษีขาย"));
    rep->addSeparator();
    add(rep, "actBarcode", QStringLiteral("พิมพ์บาร์โค๊ด"));
    rep->addSeparator();
    add(rep, "actIncome", QStringLiteral("สรุปรายรับ"));
    rep->addSeparator();
    add(rep, "actDashboard", QStringLiteral("ภาพรวมของคลินิก (Dashboard)"));

    QMenu* help = topMenu("menuHelp", QStringLiteral("HELP"));
    add(help, "actManual", QStringLiteral("คู่มือการใช้งาน"));
}

QAction* MainWindow::entry(const QString& objectName) const
{
    // For a top menu, this finds its menuAction, because the QMenu itself is not a QAction.
    for (QAction* a : findChildren<QAction*>(objectName))
        if (a->objectName() == objectName) return a;
    return nullptr;
}

QMenu* MainWindow::menu(const QString& objectName) const { return findChild<QMenu*>(objectName); }

void MainWindow::applyMenuState(MenuState state, int level)
{
    for (QAction* a : findChildren<QAction*>()) {
        // Unnamed actions, such as separators, are skipped. A Keep rule leaves an entry exactly as
        // the previous state left it.
        if (a->objectName().isEmpty()) continue;
        const MenuRule rule = MenuRuleFor(state, level, a->objectName());
        if (rule == MenuRule::Keep) continue;
        a->setEnabled(rule == MenuRule::Enable);
        // A hidden entry reports itself disabled; keep what it was given.
        a->setProperty("entryEnabled", rule == MenuRule::Enable);
    }
    // The status bar is refreshed because a login or logout changes the user it shows.
    showWhereYouAre();
}

bool MainWindow::isEntryEnabled(const QString& objectName) const
{
    QAction* a = entry(objectName);
    // An entry that does not exist counts as disabled. One never given a rule falls back to its
    // own enabled flag.
    if (!a) return false;
    const QVariant given = a->property("entryEnabled");
    return given.isValid() ? given.toBool() : a->isEnabled();
}

void MainWindow::registerScreen(const QString& entry, ScreenFactory factory, Placement placement)
{
    // Registering the same entry again replaces the earlier factory and placement.
    screens_.insert(entry, {std::move(factory), placement});
}

void MainWindow::registerScreens(const QList<ScreenEntry>& entries)
{
    for (const ScreenEntry& e : entries) registerScreen(e.action, e.factory, e.placement);
}

QRect MainWindow::workArea() const { return area_->viewport()->rect(); }

bool MainWindow::opensWindow(const QString& entry) const
{
    // Login opens without a registered factory. Any other entry counts when the screen it maps to
    // is registered, so actTradeSale counts once actStockIn is.
    return entry == QLatin1String("actLogin") || screens_.contains(screenOf(entry));
}

QWidget* MainWindow::openChild(QWidget* w, const QPoint* topLeft)
{
    // Both the screen and its frame delete themselves when closed, so the frame owns neither after
    // this.
    w->setAttribute(Qt::WA_DeleteOnClose);
    GiveCommandKeys(w);
    QMdiSubWindow* sub = area_->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    if (topLeft) sub->move(*topLeft);
    // The window is shown before it is sized, so a screen that places itself on first show is then
    // resized, moved to its remembered place and kept inside the area.
    sub->show(); // a screen may place itself as it first shows
    // As large as its screen wants within the area, or where the user left
    // the last window of the screen; kept when it closes.
    SizeChildWindow(sub, workArea());
    RestoreChildWindowPlace(sub);
    // Fitting follows the restore because a remembered place may come from a larger frame or
    // screen.
    fitIntoWorkArea(sub);
    RememberChildWindowPlace(sub);
    return w;
}

// Smaller than the work area (as far as the window's own minimum lets it)
// and wholly inside it, the top left corner first.
void MainWindow::fitIntoWorkArea(QMdiSubWindow* sub) const
{
    const QRect area = workArea();
    // Before the frame is laid out, the window is left where and as large as it is.
    if (area.isEmpty()) return; // the frame has no size yet
    // The size is capped by the area but never below the window's minimum, so it may still be
    // larger than the area.
    const QSize fitted = sub->size().boundedTo(area.size()).expandedTo(sub->minimumSize());
    if (fitted != sub->size()) sub->resize(fitted);
    QPoint at = sub->pos();
    // Take an area 800 wide from x 0 and a window 300 wide at x 600: min(600, 500) gives 500. For
    // a window 900 wide, min gives -100 and max gives 0, so the left edge stays visible.
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - sub->width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - sub->height())));
    if (at != sub->pos()) sub->move(at);
}

void MainWindow::choose(const QString& entry)
{
    // Exit goes through close(), so closeEvent asks and offers the backup.
    if (entry == QLatin1String("actLogin")) return openLogin();
    if (entry == QLatin1String("actLogout")) return logoutFromMenu();
    if (entry == QLatin1String("actExit")) {
        close();
        return;
    }
    if (entry == QLatin1String("actManual")) return openManual();
    // This entry is hidden and deliberately opens nothing.
    if (entry == QLatin1String("actTreatHistorySn")) return;
    openScreen(entry);
}

QWidget* MainWindow::openEntry(const QString& entry)
{
    // The entry and every menu it lies in, as the user would find them.
    for (QString e = entry; !e.isEmpty(); e = MenuOf(e)) {
        if (!isEntryEnabled(e)) {
            messages().information(QStringLiteral("ผู้ใช้ระดับนี้เปิดหน้าจอนี้ไม่ได้"));
            return nullptr;
        }
    }
    return openScreen(entry);
}

QWidget* MainWindow::openScreen(const QString& entry)
{
    SharedState& s = shared();
    // The two multi-purpose screens read their mode while they open.
    if (entry == QLatin1String("actStockIn") || entry == QLatin1String("actTradeStockIn")) s.TradeMode = 3;
    if (entry == QLatin1String("actTradeSale")) s.TradeMode = 1;
    if (entry == QLatin1String("actTradeQuotation")) s.TradeMode = 7;
    if (entry == QLatin1String("actBuyReport") || entry == QLatin1String("actBuyReport2")) s.BuySaleReportKind = QStringLiteral("0");
    if (entry == QLatin1String("actSaleReport")) s.BuySaleReportKind = QStringLiteral("1");

    const auto it = screens_.constFind(screenOf(entry));
    if (it == screens_.constEnd()) {
        messages().information(QStringLiteral("หน้าจอนี้ยังไม่พร้อมใช้งาน"));
        return nullptr;
    }
    QWidget* w = it->factory();
    if (!w) return nullptr;
    if (it->placement == Placement::Centred) {
        w->adjustSize();
        // Take an area of 800×600 and a size hint of 400×300: outer is 416×340 and the window goes
        // to (192, 130). openChild may still move it to a remembered place.
        const QSize outer = w->sizeHint() + QSize(16, 40); // the child window's frame and caption
        const QPoint at((area_->width() - outer.width()) / 2, (area_->height() - outer.height()) / 2);
        return openChild(w, &at);
    }
    return openChild(w);
}

void MainWindow::openLogin()
{
    // Login is built here rather than through the registry, so it can tell the frame the level
    // that was granted.
    auto* login = new LoginScreen;
    // The new level sets which entries are enabled. Logging out in the window and logging out from
    // the menu use different states.
    connect(login, &LoginScreen::loginApplied, this, [this](int level) { applyMenuState(MenuState::LoggedIn, level); });
    connect(login, &LoginScreen::loggedOut, this, [this] { applyMenuState(MenuState::LoggedOutInWindow); });
    const QPoint at(150, 100);
    openChild(login, &at);
}

void MainWindow::logoutFromMenu()
{
    // Clears the user in the shared state, the audit trail and the server login before the menus
    // are closed to match.
    shared().UserLevel = 0;
    shared().UserName.clear();
    SetAuditUser(QString());
    ClearServerLogin();
    applyMenuState(MenuState::LoggedOutInMenu);
}

QString ManualIndexFile(const QString& workingFolder, const QString& programFolder)
{
    const QString index = QStringLiteral("clinic_book/index.html");
    // Looked for in the working folder, then beside the program, then in ../share/velinka relative
    // to the program.
    const QStringList places = {QDir(workingFolder).absoluteFilePath(index), QDir(programFolder).absoluteFilePath(index),
                                QDir(programFolder).absoluteFilePath(QStringLiteral("../share/velinka/") + index)};
    for (const QString& p : places)
        if (QFileInfo(p).isFile()) return QDir::cleanPath(p);
    // When none exists, the working-folder path is returned, so the error message names where the
    // manual was expected.
    return places.first();
}

void MainWindow::openManual()
{
    // The current directory serves as the working folder.
    const QString path = ManualIndexFile(QDir::currentPath(), QCoreApplication::applicationDirPath());
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messages().error(QStringLiteral("ไม่สามารถเปิดคู่มือการใช้งาน %1").arg(path));
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Without the question, every child is closed and the frame closes, with no backup offered.
    if (!askOnClose_) {
        area_->closeAllSubWindows();
        e->accept();
        return;
    }
    if (!messages().question(ExitQuestionText())) {
        e->ignore();
        return;
    }
    // A window in the middle of an entry asks first; one kept open keeps
    // the program open, with no backup taken.
    area_->closeAllSubWindows();
    // A child that refused to close, for example while an entry is unsaved, stays visible and
    // stops the exit.
    const QList<QMdiSubWindow*> left = area_->subWindowList();
    if (std::any_of(left.cbegin(), left.cend(), [](QMdiSubWindow* sub) { return sub->isVisible(); })) {
        e->ignore();
        return;
    }
    // Today's files: the data folder's backup/, and the second backup
    // folder as the settings name it now (another computer may have set it).
    const SharedState& s = shared();
    QString secondFolder = s.Settings.secondBackupFolder;
    {
        // The connection lives only for this read and is gone before the backup runs. If the read
        // fails, the setting already held in the shared state is used.
        const Connection c;
        if (const DbResult<ClinicSettings> now = ReadClinicSettings(c); now) secondFolder = now->secondBackupFolder;
    }
    const QStringList files = TodaysBackupFiles(s.DataFolder, s.Database, secondFolder, QDate::currentDate());
    // The question defaults to yes. If the user declines, the frame still closes, without a
    // backup.
    if (messages().questionDefaultYes(BackupQuestionText(files)))
        BackUpAndTell(this, QStringLiteral("สำรองข้อมูล"), s.Database, s.DatabaseFile, files);
    area_->closeAllSubWindows();
    e->accept();
}
