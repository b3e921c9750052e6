/*
 * Hashes and checks passwords with OpenSSL's PBKDF2-HMAC-SHA256. HashPassword draws 16 random salt
 * bytes and derives 32 bytes at PasswordHashIterations. It joins the scheme, the iterations, the
 * base64 salt and the base64 hash with '$'. PasswordMatches splits a stored hash back into these
 * parts and bounds-checks them. It then derives again with the stored salt, iterations and hash
 * length and compares in constant time.
 */
#include "app/passwords.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QLatin1String Scheme("pbkdf2-sha256");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
// A stored value asking for more is damaged (or planted to stall a login).
constexpr int MostIterations = 10000000;

// The derived key of the password, hashLength bytes; empty on failure.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations, int hashLength)
{
    QByteArray secret = password.toUtf8();
    QByteArray out(hashLength, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), hashLength, reinterpret_cast<unsigned char*>(out.data()));
    // The UTF-8 copy of the password is wiped whether or not derivation succeeded.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    // PKCS5_PBKDF2_HMAC gives 1 on success; anything else yields the empty array callers reject.
    return ok == 1 ? out : QByteArray();
}

QByteArray fromBase64(const QString& text)
{
    const QByteArray::FromBase64Result r =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return r ? r.decoded : QByteArray();
}

bool sameBytes(const void* a, const void* b, qsizetype size)
{
    // CRYPTO_memcmp takes time that depends on size only, not on where the first differing byte
    // lies.
    return CRYPTO_memcmp(a, b, size_t(size)) == 0;
}

} // namespace

QString HashPassword(const QString& password)
{
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1) return QString();
    const QByteArray hash = derive(password, salt, PasswordHashIterations, HashBytes);
    if (hash.isEmpty()) return QString();
    return QStringLiteral("%1$%2$%3$%4")
        .arg(Scheme, QString::number(PasswordHashIterations), QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(hash.toBase64()));
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(Scheme + QLatin1Char('$'));
}

bool PasswordMatches(const QString& stored, const QString& typed)
{
    if (!IsPasswordHash(stored)) {
        // Lengths are compared first because the comparison reads stored.size() code units from
        // both strings.
        if (stored.size() != typed.size()) return false;
        // The byte count is two per UTF-16 code unit; for example, five characters compare 10
        // bytes.
        return sameBytes(stored.utf16(), typed.utf16(), stored.size() * qsizetype(sizeof(char16_t)));
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    // Base64 never contains '$', so anything other than scheme, iterations, salt and hash is
    // rejected.
    if (parts.size() != 4) return false;
    bool numeric = false;
    const int iterations = parts.at(1).toInt(&numeric);
    // Text such as "abc", zero, or anything above MostIterations matches nothing.
    if (!numeric || iterations < 1 || iterations > MostIterations) return false;
    const QByteArray salt = fromBase64(parts.at(2));
    const QByteArray hash = fromBase64(parts.at(3));
    // A stored hash must be 16 to 64 bytes. The new key is derived at that same length, so a
    // 32-byte hash is compared against 32 computed bytes.
    if (salt.isEmpty() || hash.size() < 16 || hash.size() > 64) return false;
    const QByteArray computed = derive(typed, salt, iterations, int(hash.size()));
    // The size test also rejects an empty result from a failed derivation.
    return computed.size() == hash.size() && sameBytes(computed.constData(), hash.constData(), hash.size());
}
