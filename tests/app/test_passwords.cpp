// The stored form of a password: a salted PBKDF2-HMAC-SHA256 hash, checked
// against published values; older clear-text passwords matched exactly;
// damaged hashes matching nothing.

#include "app/passwords.h"

#include <QStringList>
#include <QtTest>

class TestPasswords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashHasSchemeIterationsSaltAndHash();
    void eachHashHasItsOwnSalt();
    void hashMatchesOnlyTheExactPassword();
    void publishedValuesMatch_data();
    void publishedValuesMatch();
    void clearTextMatchesExactly_data();
    void clearTextMatchesExactly();
    void damagedHashMatchesNothing_data();
    void damagedHashMatchesNothing();
};

void TestPasswords::hashHasSchemeIterationsSaltAndHash()
{
    const QString stored = HashPassword(QStringLiteral("secret"));
    // The stored form is four '$'-separated parts: the scheme name, the iteration count, the
    // base64 salt and the base64 hash.
    const QStringList parts = stored.split(QLatin1Char('$'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(0), QStringLiteral("pbkdf2-sha256"));
    QCOMPARE(parts.at(1).toInt(), PasswordHashIterations);
    QVERIFY(PasswordHashIterations >= 600000);
    // The salt must decode to 16 bytes and the hash to 32, the output length of SHA-256.
    QCOMPARE(QByteArray::fromBase64(parts.at(2).toLatin1()).size(), 16);
    QCOMPARE(QByteArray::fromBase64(parts.at(3).toLatin1()).size(), 32);
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(!stored.contains(QStringLiteral("secret")));
    QVERIFY(stored.size() <= 128); // the width the column declares
}

void TestPasswords::eachHashHasItsOwnSalt()
{
    const QString a = HashPassword(QStringLiteral("same"));
    const QString b = HashPassword(QStringLiteral("same"));
    // Two hashes of the same password must differ in their salt part, yet each must still match
    // that password.
    QVERIFY(a != b);
    QVERIFY(a.section(QLatin1Char('$'), 2, 2) != b.section(QLatin1Char('$'), 2, 2));
    QVERIFY(PasswordMatches(a, QStringLiteral("same")));
    QVERIFY(PasswordMatches(b, QStringLiteral("same")));
}

void TestPasswords::hashMatchesOnlyTheExactPassword()
{
    const QString stored = HashPassword(QStringLiteral("Pass1รหัส"));
    QVERIFY(PasswordMatches(stored, QStringLiteral("Pass1รหัส")));
    // Each wrong candidate differs from the right one by a single change: letter case, a cut, a
    // blank at either end, emptiness, or the stored text itself, which must never work as a
    // password.
    for (const QString& wrong : {QStringLiteral("pass1รหัส"), QStringLiteral("Pass1"), QStringLiteral("Pass1รหัส "),
                                 QStringLiteral(" Pass1รหัส"), QString(), stored})
        QVERIFY2(!PasswordMatches(stored, wrong), qPrintable(wrong));
    // An empty password still gets the full hashed form, so it is told apart from an empty
    // clear-text value and matches only the empty string.
    const QString empty = HashPassword(QString());
    QVERIFY(IsPasswordHash(empty));
    QVERIFY(PasswordMatches(empty, QString()));
    QVERIFY(!PasswordMatches(empty, QStringLiteral(" ")));
}

// Values computed by other PBKDF2-HMAC-SHA256 implementations: the first is
// the published test vector of RFC 7914 (P "passwd", S "salt", c 1, 64 bytes).
void TestPasswords::publishedValuesMatch_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("password");
    // This row stores a 64-byte hash with a count of 1, so a match must use the count and the
    // length carried in the stored text, not those of a new hash.
    QTest::newRow("RFC 7914 vector")
        << "pbkdf2-sha256$1$c2FsdA==$VawEblbjCJ/sFpHCJUS2BflBhSFt3gRl5oudV8INrLxJypzM8Xm2RZkWZLOdd+8xfHG4RbHjC9UJESBB06GXgw=="
        << "passwd";
    // With 1000 iterations, below PasswordHashIterations, this row shows that an older count stays
    // valid; the row's name says the password is hashed as its UTF-8 bytes.
    QTest::newRow("Thai password as UTF-8, 1000 iterations")
        << "pbkdf2-sha256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$uCoXxWH4HSdePlzNgidm9LuOY7HY/aUh0bWZWiIyUl0="
        << "รหัสผ่าน";
}

void TestPasswords::publishedValuesMatch()
{
    QFETCH(QString, stored);
    QFETCH(QString, password);
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(PasswordMatches(stored, password));
    // One character more or one less must fail; for "passwd" the shorter candidate is "passw".
    QVERIFY(!PasswordMatches(stored, password + QLatin1Char('x')));
    QVERIFY(!PasswordMatches(stored, password.left(password.size() - 1)));
}

// A password an older program stored as it was typed.
void TestPasswords::clearTextMatchesExactly_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same") << "Pass1" << "Pass1" << true;
    QTest::newRow("Thai") << "รหัส" << "รหัส" << true;
    QTest::newRow("letter case") << "Pass1" << "pass1" << false;
    QTest::newRow("shorter") << "Pass1" << "Pass" << false;
    QTest::newRow("longer") << "Pass1" << "Pass12" << false;
    QTest::newRow("trailing blank") << "Pass1" << "Pass1 " << false;
    // An empty stored value is clear text and matches only an empty entry.
    QTest::newRow("empty stored, empty typed") << "" << "" << true;
    QTest::newRow("empty stored, something typed") << "" << "x" << false;
    // Dollar signs alone do not make a value a hash, so this one is still compared as plain text.
    QTest::newRow("a dollar in it") << "a$b$c$d" << "a$b$c$d" << true;
}

void TestPasswords::clearTextMatchesExactly()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // Each row must be taken as clear text, so the expected result comes from exact string
    // equality.
    QVERIFY(!IsPasswordHash(stored));
    QCOMPARE(PasswordMatches(stored, typed), matches);
}

// A value that begins with the scheme is a hash: damaged, it matches no
// password and not its own text (which would otherwise be a clear-text
// password anyone reading the file could type).
void TestPasswords::damagedHashMatchesNothing_data()
{
    QTest::addColumn<QString>("stored");
    // The salt and hash are those of the valid Thai row, so each damaged row differs from a
    // working hash only by the fault its name gives.
    const QString salt = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZg==");
    const QString hash = QStringLiteral("uCoXxWH4HSdePlzNgidm9LuOY7HY/aUh0bWZWiIyUl0=");
    QTest::newRow("scheme alone") << "pbkdf2-sha256$";
    QTest::newRow("no hash") << QStringLiteral("pbkdf2-sha256$1000$%1").arg(salt);
    QTest::newRow("a part too many") << QStringLiteral("pbkdf2-sha256$1000$%1$%2$x").arg(salt, hash);
    QTest::newRow("no iterations") << QStringLiteral("pbkdf2-sha256$$%1$%2").arg(salt, hash);
    QTest::newRow("zero iterations") << QStringLiteral("pbkdf2-sha256$0$%1$%2").arg(salt, hash);
    QTest::newRow("negative iterations") << QStringLiteral("pbkdf2-sha256$-5$%1$%2").arg(salt, hash);
    QTest::newRow("absurd iterations") << QStringLiteral("pbkdf2-sha256$2000000000$%1$%2").arg(salt, hash);
    // "1e3" must not be read as 1000: the count has to be plain digits.
    QTest::newRow("iterations not a number") << QStringLiteral("pbkdf2-sha256$1e3$%1$%2").arg(salt, hash);
    QTest::newRow("empty salt") << QStringLiteral("pbkdf2-sha256$1000$$%1").arg(hash);
    QTest::newRow("salt not base64") << QStringLiteral("pbkdf2-sha256$1000$!!!!$%1").arg(hash);
    QTest::newRow("hash not base64") << QStringLiteral("pbkdf2-sha256$1000$%1$****").arg(salt);
    QTest::newRow("hash cut short") << QStringLiteral("pbkdf2-sha256$1000$%1$uCoX").arg(salt);
    // Even a value cut off right after the first digit of the count still counts as a hash.
    QTest::newRow("cut to the old width") << QStringLiteral("pbkdf2-sha256$6");
}

void TestPasswords::damagedHashMatchesNothing()
{
    QFETCH(QString, stored);
    // Each row must still be recognised as a hash, so the check goes through hash verification,
    // where every candidate must fail, including the stored text itself and the empty string.
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(!PasswordMatches(stored, stored));
    QVERIFY(!PasswordMatches(stored, QStringLiteral("รหัสผ่าน")));
    QVERIFY(!PasswordMatches(stored, QString()));
}

// QTEST_MAIN supplies main() and runs every private slot in declaration order.
QTEST_MAIN(TestPasswords)
#include "test_passwords.moc"
