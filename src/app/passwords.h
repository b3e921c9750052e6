#pragma once
// The users' passwords are stored as salted, slow hashes (PBKDF2-HMAC-SHA256
// of OpenSSL), never as the text typed. A stored value is one text:
//   pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// A stored value that does not begin with the scheme is a clear-text
// password written by an older program: it still matches its own text
// exactly, until it is replaced by a hash.

#include <QString>

// The most characters a password field takes when typed.
constexpr int PasswordTypingLimit = 16;

// The iterations of a new hash.
constexpr int PasswordHashIterations = 600000;

// A new hash of the password with a fresh random salt; empty when the
// library cannot make one (no random bytes): nothing is to be stored then.
QString HashPassword(const QString& password);

// Whether a stored value is a hash (begins with the scheme) rather than an
// older clear-text password. A damaged hash is still a hash: it matches no
// password, not even its own text.
bool IsPasswordHash(const QString& stored);

// Whether the typed password matches the stored value: a hash by computing
// it again with its salt and iterations, a clear-text password by its exact
// text; both compared in constant time.
bool PasswordMatches(const QString& stored, const QString& typed);
