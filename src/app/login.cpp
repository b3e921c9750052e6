#include "app/login.h"

#include "app/loginthrottle.h"
#include "app/passwords.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/audit.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/serverroles.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Replaces the clear-text password an older program stored for the user of
// that row by its hash, in a write transaction, and only while the row
// still holds that text (another computer may have set a new password
// since it was read). A failure changes nothing: the login stands, and the
// next one tries again.
void storeHashInstead(const Connection& c, const QVariant& rowid, const QString& clearText)
{
    const QString hash = HashPassword(clearText);
    if (hash.isEmpty()) return;
    WriteTransaction tx(c);
    if (!tx.isActive()) return;
    const DbResult<int> changed =
        Execute(c, QStringLiteral("update market set PASSWD = :phash where rowid = :pid and PASSWD = :pold"),
                {{"phash", hash}, {"pid", rowid}, {"pold", clearText}});
    if (!changed) return;
    const DbStatus committed = tx.commitStatus();
    Q_UNUSED(committed); // not committed: still clear text, hashed at a later login
}

// The login of a user, or the failure when the users table cannot be read:
// a read that fails is never a name that is not there. An empty user name
// is no user: it is not looked up (a row stored with an empty name by an
// older program must not let an empty login in). A clear-text password
// that matches is stored hashed at once.
DbResult<LoginResult> LookUpLogin(const Connection& c, const QString& user, const QString& password, int currentLevel)
{
    if (user.trimmed().isEmpty()) {
        LoginResult none;
        none.level = currentLevel;
        return none;
    }
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select rowid as ID, NAME, PASSWD, AC1 from market"
                                   " where usrname = :pusrname collate nocase order by rowid limit 1"),
                 {{"pusrname", user}});
    if (!row) return row.failure();
    LoginResult r;
    r.level = currentLevel;
    if (!*row) {
        // An unknown name is answered after the same work as a known one,
        // so that the time of the answer does not tell which names exist.
        static const QString unknownUsersHash = HashPassword(QStringLiteral("-"));
        (void)PasswordMatches(unknownUsersHash, password);
        return r;
    }
    const QVariantMap& u = **row;
    const QString stored = u.value(QStringLiteral("PASSWD")).toString();
    r.found = true;
    // A user stored without a password (by an older program) never logs
    // in: the administrator gives them one in the user panel.
    r.passwordOk = !stored.isEmpty() && PasswordMatches(stored, password);
    if (r.passwordOk) {
        const int ac1 = u.value(QStringLiteral("AC1")).toInt();
        r.level = ac1 >= 1 && ac1 <= 5 ? ac1 : 0;
        r.name = u.value(QStringLiteral("NAME")).toString();
        if (!IsPasswordHash(stored)) storeHashInstead(c, u.value(QStringLiteral("ID")), stored);
    } else {
        r.level = 0;
    }
    return r;
}

// Chooses no level: a new user's level must be chosen, and a stored level
// outside 1..5 shows none.
void clearLevel(QButtonGroup* group)
{
    QAbstractButton* checked = group->checkedButton();
    if (!checked) return;
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(true);
}

} // namespace

QString UserNameMissingText() { return QStringLiteral("กรุณาใส่ User Name ของผู้ใช้งาน ยังไม่ได้บันทึก"); }
QString PasswordMissingText() { return QStringLiteral("กรุณาใส่ Password ของผู้ใช้งาน ยังไม่ได้บันทึก"); }
QString LevelMissingText() { return QStringLiteral("กรุณาเลือกระดับของผู้ใช้งาน (1 - 5) ยังไม่ได้บันทึก"); }
QString UserNameTakenText() { return QStringLiteral("มีชื่อผู้ใช้นี้อยู่แล้ว กรุณาใช้ชื่ออื่น"); }
QString ServerNeedsUpgradeText()
{
    return QStringLiteral("ฐานข้อมูลบนเซิร์ฟเวอร์ยังไม่ได้ปรับปรุงให้ตรงกับโปรแกรมรุ่นนี้ จึงยังเข้าระบบไม่ได้"
                          " ให้ผู้ดูแลระบบเปิดโปรแกรมรุ่นนี้หนึ่งครั้งบนเครื่องที่มีรหัสผ่านผู้ดูแลฐานข้อมูล (.pgpass)"
                          " เพื่อปรับปรุงฐานข้อมูล แล้วจึงเข้าระบบอีกครั้ง");
}
QString NewPasswordNeededText()
{
    return QStringLiteral("รหัสผ่านนี้ใช้เข้าระบบได้ครั้งแรกเท่านั้น กรุณาตั้งรหัสผ่านใหม่ของท่าน"
                          " พิมพ์ในช่อง \"รหัสผ่านใหม่\" ทั้งสองช่อง แล้วกด Login อีกครั้ง");
}
QString NewPasswordsDifferText() { return QStringLiteral("รหัสผ่านใหม่ทั้งสองช่องไม่ตรงกัน กรุณาพิมพ์ใหม่อีกครั้ง"); }

DbResult<LoginResult> LogIn(const Connection& c, const QString& user, const QString& password, int currentLevel)
{
    // No name is nobody: not looked up, not counted.
    if (user.trimmed().isEmpty()) return LookUpLogin(c, user, password, currentLevel);
    const QDateTime now = LoginNow();
    const DbResult<LoginAttempts> attempts = ReadLoginAttempts(c, user);
    if (!attempts) return attempts.failure();
    if (const int left = LoginSecondsLeft(*attempts, now); left > 0) {
        LoginResult waiting;
        waiting.level = currentLevel;
        waiting.waitSeconds = left;
        return waiting;
    }
    const DbResult<LoginResult> r = LookUpLogin(c, user, password, currentLevel);
    if (!r) return r;
    if (r->found && r->passwordOk) {
        // Not forgotten (the file locked a moment): the next failure waits
        // a little sooner, and the next success forgets it.
        if (attempts->failures > 0)
            if (const DbStatus forgotten = ForgetLoginFailures(c, user); !forgotten) LogFailure(forgotten.failure());
        return r;
    }
    if (const DbResult<int> counted = CountLoginFailure(c, user, now); !counted) return counted.failure();
    return r;
}

// A failed read changes nothing: not found, the level as it was.
LoginResult CheckLogin(const Connection& c, const QString& user, const QString& password, int currentLevel)
{
    const DbResult<LoginResult> r = LogIn(c, user, password, currentLevel);
    if (r && r->waitSeconds == 0) return *r;
    LoginResult unchanged;
    unchanged.level = currentLevel;
    return unchanged;
}

LoginScreen::LoginScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tpasswd"));
    setWindowTitle(QStringLiteral("Login"));

    auto* top = new QVBoxLayout(this);
    auto* loginBox = new QGridLayout;
    user_ = makeLineEdit(this, "edUser", 16);
    password_ = makeLineEdit(this, "edPassword", PasswordTypingLimit);
    setMaskedWithX(password_);
    loginButton_ = makeButton(this, "btnLogin", QStringLiteral("Login"));
    greeting_ = new QLabel(this);
    greeting_->setObjectName(QStringLiteral("lblGreeting"));
    enterButton_ = makeButton(this, "btnEnter", QStringLiteral("เข้าที่ทำงาน"));
    logoutButton_ = makeButton(this, "btnLogout", QStringLiteral("Logout"));
    loginBox->addWidget(new QLabel(QStringLiteral("User Name"), this), 0, 0);
    loginBox->addWidget(user_, 0, 1);
    loginBox->addWidget(new QLabel(QStringLiteral("Password"), this), 1, 0);
    loginBox->addWidget(password_, 1, 1);
    loginBox->addWidget(loginButton_, 0, 2, 2, 1);
    loginBox->addWidget(greeting_, 2, 0, 1, 2);
    loginBox->addWidget(enterButton_, 2, 2);
    loginBox->addWidget(logoutButton_, 3, 2);
    newPasswordBox_ = new QWidget(this);
    newPasswordBox_->setObjectName(QStringLiteral("boxNewPassword"));
    auto* newBox = new QGridLayout(newPasswordBox_);
    newBox->setContentsMargins(0, 0, 0, 0);
    newPass1_ = makeLineEdit(newPasswordBox_, "edNewPass1", PasswordTypingLimit);
    newPass2_ = makeLineEdit(newPasswordBox_, "edNewPass2", PasswordTypingLimit);
    setMaskedWithX(newPass1_);
    setMaskedWithX(newPass2_);
    newBox->addWidget(new QLabel(QStringLiteral("รหัสผ่านใหม่"), newPasswordBox_), 0, 0);
    newBox->addWidget(newPass1_, 0, 1);
    newBox->addWidget(new QLabel(QStringLiteral("รหัสผ่านใหม่ (อีกครั้ง)"), newPasswordBox_), 1, 0);
    newBox->addWidget(newPass2_, 1, 1);
    newPasswordBox_->setVisible(false);
    loginBox->addWidget(newPasswordBox_, 4, 0, 1, 2);
    top->addLayout(loginBox);

    panel_ = new QGroupBox(QStringLiteral(" เพิ่ม - แก้ไข ข้อมูลผู้ใช้งาน "), this);
    panel_->setObjectName(QStringLiteral("grpUsers"));
    auto* grid = new QGridLayout(panel_);
    name_ = makeLineEdit(panel_, "edName", ColumnWidth(QStringLiteral("market"), QStringLiteral("NAME")));
    userName_ = makeLineEdit(panel_, "edUserName", ColumnWidth(QStringLiteral("market"), QStringLiteral("USRNAME")));
    // The column holds a hash; a password is typed as before.
    pass1_ = makeLineEdit(panel_, "edPass1", PasswordTypingLimit);
    pass2_ = makeLineEdit(panel_, "edPass2", PasswordTypingLimit);
    grid->addWidget(new QLabel(QStringLiteral("ชื่อตำแหน่ง"), panel_), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("User Name"), panel_), 1, 0);
    grid->addWidget(userName_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password"), panel_), 2, 0);
    grid->addWidget(pass1_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password (อีกครั้ง)"), panel_), 3, 0);
    grid->addWidget(pass2_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("ระดับ"), panel_), 4, 0);
    auto* levels = new QHBoxLayout;
    level_ = new QButtonGroup(panel_);
    for (int i = 1; i <= 5; ++i) {
        auto* r = new QRadioButton(QString::number(i), panel_);
        r->setObjectName(QStringLiteral("rbLevel%1").arg(i));
        level_->addButton(r, i);
        levels->addWidget(r);
    }
    grid->addLayout(levels, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("1  Admin    2 หัวหน้างาน ..3...4.... 5 พนักงานหน้า Counter "), panel_), 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    add_ = makeButton(panel_, "btnAdd", QStringLiteral("เพิ่ม"));
    edit_ = makeButton(panel_, "btnEdit", QStringLiteral("แก้ไข"));
    saveButton_ = makeButton(panel_, "btnSave", QStringLiteral("บันทึก"));
    cancelButton_ = makeButton(panel_, "btnCancel", QStringLiteral("ยกเลิก"));
    prev_ = makeButton(panel_, "btnPrior", QStringLiteral("<"));
    next_ = makeButton(panel_, "btnNext", QStringLiteral(">"));
    for (QPushButton* b : {add_, edit_, saveButton_, cancelButton_, prev_, next_}) buttons->addWidget(b);
    grid->addLayout(buttons, 6, 0, 1, 2);
    top->addWidget(panel_);

    chainEnter({user_, password_}, loginButton_);
    chainEnter({newPass1_, newPass2_}, loginButton_);
    chainEnter({name_, userName_, pass1_, pass2_}, level_->button(1));

    connect(loginButton_, &QPushButton::clicked, this, &LoginScreen::login);
    connect(enterButton_, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(logoutButton_, &QPushButton::clicked, this, &LoginScreen::logout);
    connect(add_, &QPushButton::clicked, this, &LoginScreen::startAdd);
    connect(edit_, &QPushButton::clicked, this, &LoginScreen::startEdit);
    connect(saveButton_, &QPushButton::clicked, this, &LoginScreen::save);
    connect(cancelButton_, &QPushButton::clicked, this, &LoginScreen::cancel);
    connect(prev_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(next_, &QPushButton::clicked, this, [this] { move(1); });
}

void LoginScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!activated_) {
        activated_ = true;
        firstActivation();
    }
}

void LoginScreen::firstActivation()
{
    loadUsers();
    shared().UserLevel = 0;
    shared().UserName.clear();
    SetAuditUser(QString());
    loginButton_->setEnabled(true);
    panel_->setVisible(false);
    enterButton_->setVisible(false);
    greeting_->clear();
    user_->setFocus();
    setBrowse(true);
}

// A read that fails is told and keeps the list as it was.
void LoginScreen::loadUsers()
{
    const DbResult<QList<QVariantMap>> rows =
        FetchRows(conn(), QStringLiteral("select rowid, NAME, USRNAME, AC1 from market order by rowid"));
    if (!rows) {
        // Before a login on a server that checks the users itself, this
        // computer may not read the users: they are read at the login.
        if (conn().engine() == Engine::PostgreSql && !conn().isOpen() && IsLoginRefused(rows.failure())) return;
        TellFailure(rows.failure());
        return;
    }
    users_ = *rows;
    if (current_ < 0 || current_ >= users_.size()) current_ = users_.isEmpty() ? -1 : 0;
    showUser();
}

void LoginScreen::login()
{
    SharedState& s = shared();
    // On a server whose users are its roles (and on any server this
    // computer cannot reach as database.ini's user), the server checks.
    if (db_.engine() == Engine::PostgreSql) {
        const DbResult<bool> roles = db_.isOpen() ? ServerRolesInstalled(db_) : DbResult<bool>(true);
        if (!roles) return TellFailure(roles.failure());
        serverRoles_ = *roles;
    }
    std::optional<LoginResult> byServer;
    if (serverRoles_ && !(byServer = serverLogin())) return;
    const DbResult<LoginResult> looked = byServer ? DbResult<LoginResult>(*byServer) : LogIn(db_, user_->text(), password_->text(), s.UserLevel);
    if (!looked) {
        // Neither a wrong password nor an unknown name: the level, the menu
        // and the typing stay, and Login can be pressed again.
        TellFailure(looked.failure());
        return;
    }
    if (looked->waitSeconds > 0) {
        // Too soon after failures in a row: refused without a look at the
        // password; the level and the menu stay, the password is typed again.
        messages().information(LoginWaitText(looked->waitSeconds));
        password_->clear();
        password_->setFocus();
        return;
    }
    const LoginResult& r = *looked;
    // Each login reads the clinic's settings again: a start that met another
    // computer's lock could not read them, and another computer may have
    // changed them since.
    if (r.found && r.passwordOk) (void)ReadBusinessDetails(conn());
    s.UserLevel = r.level;
    s.UserName = r.found && r.passwordOk ? user_->text().trimmed() : QString();
    SetAuditUser(s.UserName);
    if (r.found && r.passwordOk) {
        logoutButton_->setEnabled(true);
        enterButton_->setVisible(true);
        greeting_->setText(QStringLiteral("Hello ") + r.name);
        user_->clear();
        password_->clear();
        enterButton_->setFocus();
    } else if (r.found) {
        greeting_->clear();
        user_->setFocus();
    } else if (user_->text().trimmed().isEmpty()) {
        user_->setFocus(); // no user name: nobody to log in
    }
    panel_->setVisible(s.UserLevel == 1);
    // The administrator's own row is in the list: an empty list is one the
    // window could not read when it opened, read now.
    if (s.UserLevel == 1 && users_.isEmpty() && mode_ == QLatin1String("normal")) {
        loadUsers();
        setBrowse(true);
    }
    Q_EMIT loginApplied(s.UserLevel);
}

std::optional<LoginResult> LoginScreen::serverLogin()
{
    LoginResult r;
    r.level = shared().UserLevel;
    const QString typed = user_->text();
    if (typed.trimmed().isEmpty()) return r; // nobody to log in
    // Whoever was logged in here is no longer, whatever comes of this one.
    session_.reset();
    ClearServerLogin();
    DatabaseLocation where = shared().Database;
    where.user = UserRoleName(where.database, typed);
    where.password = password_->text();
    auto session = std::make_unique<Connection>(where);
    if (!session->isOpen()) {
        if (!IsLoginRefused(session->openFailure())) {
            TellFailure(session->openFailure());
            return std::nullopt;
        }
        // The server tells an unknown name as a wrong password: so do we.
        r.found = true;
        r.level = 0;
        return r;
    }
    // Only a database made for this program's version is worked on; its
    // upgrade is the owner's.
    const DbResult<std::optional<QVariant>> stamp = FetchValue(*session, QStringLiteral("select STAMP from schema_stamp"));
    if (!stamp) {
        TellFailure(stamp.failure());
        return std::nullopt;
    }
    if (!*stamp || (*stamp)->toString() != SchemaStamp(Engine::PostgreSql)) {
        messages().error(ServerNeedsUpgradeText());
        r.level = 0;
        return r;
    }
    const DbResult<bool> mustChange = MustSetNewPassword(*session);
    if (!mustChange) {
        TellFailure(mustChange.failure());
        return std::nullopt;
    }
    if (*mustChange) {
        if (!newPasswordBox_->isVisible() || newPass1_->text().isEmpty()) {
            newPasswordBox_->setVisible(true);
            messages().information(NewPasswordNeededText());
            newPass1_->setFocus();
            return std::nullopt;
        }
        if (newPass1_->text() != newPass2_->text()) {
            messages().information(NewPasswordsDifferText());
            newPass1_->setFocus();
            return std::nullopt;
        }
        if (const DbStatus set = SetOwnPassword(*session, newPass1_->text()); !set) {
            TellFailure(set.failure(), SaveFailedText());
            return std::nullopt;
        }
        where.password = newPass1_->text();
    }
    newPass1_->clear();
    newPass2_->clear();
    newPasswordBox_->setVisible(false);
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(*session, QStringLiteral("select NAME, AC1 from market where usrname = :pusrname collate nocase order by rowid limit 1"),
                 {{"pusrname", typed}});
    if (!row) {
        TellFailure(row.failure());
        return std::nullopt;
    }
    r.found = true;
    r.passwordOk = row->has_value();
    r.level = 0;
    if (!r.passwordOk) return r; // a role left of a user gone
    const int ac1 = (*row)->value(QStringLiteral("AC1")).toInt();
    r.level = ac1 >= 1 && ac1 <= 5 ? ac1 : 0;
    r.name = (*row)->value(QStringLiteral("NAME")).toString();
    // Every window opened from now on connects as this user.
    SetServerLogin(where.user, where.password);
    session_ = std::move(session);
    return r;
}

void LoginScreen::logout()
{
    session_.reset();
    ClearServerLogin();
    shared().UserLevel = 0;
    shared().UserName.clear();
    SetAuditUser(QString());
    Q_EMIT loggedOut();
    closeWindow(this);
}

void LoginScreen::setBrowse(bool browse)
{
    add_->setEnabled(browse);
    edit_->setEnabled(browse && current_ >= 0);
    prev_->setEnabled(browse);
    next_->setEnabled(browse);
    saveButton_->setEnabled(!browse);
    cancelButton_->setEnabled(!browse);
    for (QLineEdit* e : {name_, userName_, pass1_, pass2_}) e->setReadOnly(browse);
}

void LoginScreen::showUser()
{
    const QVariantMap u = current_ >= 0 ? users_.at(current_) : QVariantMap();
    // Whole, so that Edit + Save writes back unchanged what was not touched.
    setTextWhole(name_, u.value(QStringLiteral("NAME")).toString());
    setTextWhole(userName_, u.value(QStringLiteral("USRNAME")).toString());
    // The stored password is never shown: both fields are for a new one.
    pass1_->clear();
    pass2_->clear();
    clearLevel(level_);
    if (QAbstractButton* b = level_->button(u.value(QStringLiteral("AC1")).toInt())) b->setChecked(true);
}

void LoginScreen::move(int delta)
{
    if (users_.isEmpty()) return;
    current_ = qBound(0, current_ + delta, int(users_.size()) - 1);
    showUser();
}

void LoginScreen::startAdd()
{
    mode_ = QStringLiteral("add");
    for (QLineEdit* e : {name_, userName_, pass1_, pass2_}) e->clear();
    clearLevel(level_);
    setBrowse(false);
    name_->setFocus();
}

void LoginScreen::startEdit()
{
    if (current_ < 0) return;
    mode_ = QStringLiteral("edit");
    showUser();
    setBrowse(false);
    name_->setFocus();
}

// Whether the user name is free: no other user has it, letter case aside
// (as the login looks names up). A read that fails is told and is no answer.
std::optional<bool> LoginScreen::userNameFree(const QString& user)
{
    const QVariant self = mode_ == QLatin1String("edit") ? users_.at(current_).value(QStringLiteral("ROWID")) : QVariant(-1);
    const DbResult<std::optional<QVariant>> other =
        FetchValue(conn(), QStringLiteral("select rowid from market where usrname = :pusrname collate nocase and rowid <> :pid limit 1"),
                   {{"pusrname", user}, {"pid", self}});
    if (!other) {
        TellFailure(other.failure());
        return std::nullopt;
    }
    return !other->has_value();
}

// A user needs a name, a password and a level, and a name no other user
// has; each refusal is told and stores nothing, the typing stays. A new
// user's password is typed in both fields; an edited user keeps the stored
// password while both fields are left empty. The password is stored as its
// hash.
void LoginScreen::save()
{
    auto refuse = [](QWidget* at, const QString& text) {
        messages().information(text);
        at->setFocus();
    };
    const bool adding = mode_ == QLatin1String("add");
    if (userName_->text().trimmed().isEmpty()) return refuse(userName_, UserNameMissingText());
    const bool keepPassword = !adding && pass1_->text().isEmpty() && pass2_->text().isEmpty();
    if (adding && pass1_->text().isEmpty()) return refuse(pass1_, PasswordMissingText());
    if (pass1_->text() != pass2_->text()) {
        pass1_->setFocus();
        return;
    }
    const int level = level_->checkedId();
    if (level < 1) return refuse(level_->button(1), LevelMissingText());
    const std::optional<bool> free = userNameFree(userName_->text());
    if (!free) return;
    if (!*free) return refuse(userName_, UserNameTakenText());
    const QString hash = keepPassword ? QString() : HashPassword(pass1_->text());
    if (!keepPassword && hash.isEmpty()) {
        messages().error(SaveFailedText());
        return;
    }
    DbStatus saved = Succeeded();
    // On a server whose users are its roles, the user's row and role
    // change together, or neither does.
    std::optional<WriteTransaction> tx;
    if (serverRoles_) {
        tx.emplace(conn());
        if (!tx->isActive()) saved = tx->failure();
    }
    if (!saved) {
        // not begun: nothing written
    } else if (adding) {
        const DbResult<int> added = Execute(
            conn(), QStringLiteral("insert into market (NAME, USRNAME, PASSWD, AC1) values (:pname, :pusrname, :ppasswd, :pac1)"),
            {{"pname", name_->text()}, {"pusrname", userName_->text()}, {"ppasswd", hash}, {"pac1", level}});
        if (!added) saved = added.failure();
    } else if (keepPassword) {
        // The row edited must still be there (not deleted on another computer).
        saved = ExecuteOnRow(
            conn(), QStringLiteral("update market set NAME=:pname, USRNAME=:pusrname, AC1=:pac1 where rowid=:pid"),
            {{"pname", name_->text()}, {"pusrname", userName_->text()}, {"pac1", level},
             {"pid", users_.at(current_).value(QStringLiteral("ROWID"))}});
    } else {
        saved = ExecuteOnRow(
            conn(), QStringLiteral("update market set NAME=:pname, USRNAME=:pusrname, PASSWD=:ppasswd, AC1=:pac1 where rowid=:pid"),
            {{"pname", name_->text()}, {"pusrname", userName_->text()}, {"ppasswd", hash},
             {"pac1", level}, {"pid", users_.at(current_).value(QStringLiteral("ROWID"))}});
    }
    if (saved && serverRoles_) {
        // A user renamed keeps their role (and its password); a role left
        // of a user no longer in the table goes.
        const QString before = adding ? QString() : users_.at(current_).value(QStringLiteral("USRNAME")).toString();
        saved = SaveUserRole(conn(), before, userName_->text(), keepPassword ? QString() : pass1_->text(), level);
        if (saved)
            if (const DbResult<QStringList> dropped = DropRolesOfUsersGone(conn()); !dropped) saved = dropped.failure();
        if (saved) saved = tx->commitStatus();
    }
    if (!saved) {
        // The row gone, or the file locked by another computer: the typing
        // stays. A name another computer took since the check is the name's.
        if (saved.failure().kind == FailureKind::Constraint) return refuse(userName_, UserNameTakenText());
        TellFailure(saved.failure(), SaveFailedText());
        return;
    }
    mode_ = QStringLiteral("normal");
    loadUsers();
    if (adding) current_ = int(users_.size()) - 1;
    showUser();
    setBrowse(true);
}

void LoginScreen::cancel()
{
    mode_ = QStringLiteral("normal");
    showUser();
    setBrowse(true);
}
