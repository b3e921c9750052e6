#pragma once
// The login window: checks a user against the users table, sets the user's
// level, and lets the administrator keep the list of users.

#include "data/connection.h"

#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <memory>
#include <optional>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct LoginResult {
    bool found = false;      // a user of that name exists
    bool passwordOk = false; // and the password matched exactly
    int level = 0;           // the resulting user level
    QString name;            // the user's NAME
    int waitSeconds = 0;     // refused before the password was looked at: the name must wait this long
};

// The login of the login window and of every headless command. While the
// typed name must still wait after failures in a row (loginthrottle.h), the
// try is refused at once: waitSeconds tells how long, the level stays as it
// was, the password is not looked at. Otherwise the user is looked up as
// CheckLogin tells; a failure (a wrong password, a name not there) is
// counted under the typed name, a success forgets the count. A read or
// write that fails is the failure, never a wrong password.
DbResult<LoginResult> LogIn(const Connection& c, const QString& user, const QString& password, int currentLevel);

// Looks the user up without regard to letter case and compares the password
// exactly (against its stored hash; a clear-text password stored by an older
// program matches its text and is stored hashed at that successful login).
// A level outside 1..5 logs in as 0; a name that is not found
// leaves the level as it was (currentLevel).
// An empty user name (blanks only included) is never found. Goes through
// LogIn: a try refused for its wait is no login.
LoginResult CheckLogin(const Connection& c, const QString& user, const QString& password, int currentLevel);

// What the user panel's Save tells when it refuses a user.
QString UserNameMissingText();
QString PasswordMissingText();
QString LevelMissingText();
QString UserNameTakenText();
// What the login tells on a server: the database needs an upgrade that only
// an administrator's connection makes; the user must set a new password
// (first login on the server); the two new passwords differ.
QString ServerNeedsUpgradeText();
QString NewPasswordNeededText();
QString NewPasswordsDifferText();

class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(QWidget* parent = nullptr);

Q_SIGNALS:
    // After each login attempt: the menu of this level applies.
    void loginApplied(int level);
    void loggedOut();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void firstActivation();
    void login();
    // The login on a server whose users are its roles: the server checks
    // the password. Nothing when the login stops with a message.
    std::optional<LoginResult> serverLogin();
    // The connection of the panel: the one of the user logged in here as a
    // server role, otherwise the window's own.
    const Connection& conn() const { return session_ ? *session_ : db_; }
    void logout();
    void startAdd();
    void startEdit();
    void save();
    std::optional<bool> userNameFree(const QString& user);
    void cancel();
    void move(int delta);
    void loadUsers();
    void showUser();
    void setBrowse(bool browse);

    Connection db_;
    std::unique_ptr<Connection> session_; // as the server role of the user logged in here
    bool serverRoles_ = false;            // the users of this database are server roles
    bool activated_ = false;
    QString mode_ = QStringLiteral("normal");
    QList<QVariantMap> users_; // in the table's stored order, with its rowid
    int current_ = -1;

    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* loginButton_;
    QLabel* greeting_;
    QPushButton* enterButton_;
    QPushButton* logoutButton_;
    QWidget* newPasswordBox_; // shown when the server asks for a new password
    QLineEdit* newPass1_;
    QLineEdit* newPass2_;
    QGroupBox* panel_;
    QLineEdit* name_;
    QLineEdit* userName_;
    QLineEdit* pass1_;
    QLineEdit* pass2_;
    QButtonGroup* level_;
    QPushButton* add_;
    QPushButton* edit_;
    QPushButton* saveButton_;
    QPushButton* cancelButton_;
    QPushButton* prev_;
    QPushButton* next_;
};
