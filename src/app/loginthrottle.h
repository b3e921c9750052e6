#pragma once
// Logins that resist guessing: the failed tries of a typed name are counted
// in the table login_attempt, which every computer shares. The first four
// failures in a row cost nothing; from the fifth on, each further try of
// that name must wait longer (LoginWaitSeconds) and a try made before its
// wait has passed is refused at once, without looking at the password. A
// name that exists and one that does not are counted alike, so the count
// tells nobody which names exist. A successful login forgets the count.
// The fifth failure and every later one is written in the audit trail.

#include "data/connection.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The failures in a row after which each try must wait.
constexpr int LoginFailuresBeforeWait = 5;
// The longest wait, in seconds.
constexpr int LoginLongestWaitSeconds = 60;

// The wait before the next try after that many failures in a row: none up
// to the fourth, 1 s after the fifth, then twice the one before, at most
// LoginLongestWaitSeconds.
int LoginWaitSeconds(int failures);

// The clock the waits are measured by (UTC). Tests set their own; an empty
// one puts the computer's clock back.
using LoginClock = std::function<QDateTime()>;
void SetLoginClock(LoginClock clock);
QDateTime LoginNow();

// The name a typed user name is counted under: without its outer blanks,
// in small letters, cut to the column's width.
QString LoginAttemptKey(const QString& typed);

// The failures in a row of a typed name, and when the last one was.
struct LoginAttempts {
    int failures = 0;
    QDateTime last; // UTC; invalid when there was none
};
DbResult<LoginAttempts> ReadLoginAttempts(const Connection& c, const QString& typed);

// The whole seconds still to wait at `now` (0: the try may be checked). A
// last failure stamped after `now` (another computer's clock ahead) waits
// no longer than the full wait.
int LoginSecondsLeft(const LoginAttempts& attempts, const QDateTime& now);

// Counts one more failure of the name at `now`, in one write transaction
// with its audit row (from the fifth on); gives the failures in a row.
DbResult<int> CountLoginFailure(const Connection& c, const QString& typed, const QDateTime& now);

// Forgets the failures of the name (a successful login).
DbStatus ForgetLoginFailures(const Connection& c, const QString& typed);

// What a try refused for its wait tells.
QString LoginWaitText(int seconds);
