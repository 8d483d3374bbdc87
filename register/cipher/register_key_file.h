// The key file beside an encrypted register ("registro.sqlite.clave"). The register is encrypted
// with a random 32-byte data key; the file keeps that key wrapped twice (AES-256-GCM), once by a
// key derived from the passphrase and once by one derived from the recovery key shown when the
// register was created, each with PBKDF2-HMAC-SHA512 and a salt of its own. Changing the
// passphrase rewrites this file only, never the register. The file is the owner's alone (0600),
// written whole to a temporary name, synced and renamed, and ends with a checksum so that a
// damaged file is told apart from a wrong passphrase.
#pragma once

#include "register_error.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

// A secret held in memory: wiped when it goes.
class TSecretBytes {
public:
    TSecretBytes() = default;
    explicit TSecretBytes(QByteArray bytes) : FBytes(std::move(bytes)) {}
    TSecretBytes(const TSecretBytes& other) : FBytes(other.FBytes) { FBytes.detach(); }
    TSecretBytes& operator=(const TSecretBytes& other);
    ~TSecretBytes() { Wipe(); }
    const QByteArray& Bytes() const { return FBytes; }
    bool IsEmpty() const { return FBytes.isEmpty(); }
    void Wipe();

private:
    QByteArray FBytes;
};

// A wrong passphrase or recovery key: the window asks again.
class ERegisterWrongSecret : public ERegisterError {
public:
    using ERegisterError::ERegisterError;
};

namespace RegisterKeys {

// PBKDF2-HMAC-SHA512 rounds for a passphrase or a recovery key (SQLCipher 4's own count).
inline constexpr int KdfIterations = 256000;
inline constexpr int DataKeySize = 32;

// The key file's name beside `registerFile`, and the name it has while a conversion is under way
// (put in place only once the encrypted register has taken the plain one's place).
QString KeyFileFor(const QString& registerFile);
QString PendingKeyFileFor(const QString& registerFile);

// 32 random bytes from the system's generator.
TSecretBytes NewDataKey();
// A recovery key to print and keep: 160 random bits as eight groups of four letters and digits,
// e.g. "K7Q2-M9XA-…"; read back with any case, blanks or dashes.
QString NewRecoveryKey();

// A passphrase the register accepts for a new register or a new passphrase; empty when it is
// fine, otherwise the Spanish reason.
QString PassphraseProblem(const QString& passphrase);

// Writes the key file at `path` (replacing one there), holding `dataKey` wrapped by both secrets.
// Throws ERegisterError with a Spanish message.
void WriteKeyFile(const QString& path, const TSecretBytes& dataKey, const QString& passphrase,
                  const QString& recoveryKey);

enum class TSecretKind { Passphrase, RecoveryKey };

// The data key, unwrapped with the passphrase or the recovery key. Throws ERegisterError: a
// missing or damaged file, or a wrong secret ("La contraseña no es correcta…"). Each wrong try in
// a row waits longer before the next one is tried (one second more each time, up to 30).
TSecretBytes ReadDataKey(const QString& path, TSecretKind kind, const QString& secret);

// Wraps the same data key under a new passphrase, keeping the recovery key's wrapping.
void ChangePassphrase(const QString& path, TSecretKind kind, const QString& secret, const QString& newPassphrase);

// Where the waits between wrong tries go; tests record them instead of sleeping. An empty
// function puts the sleep back.
void SetWaitForTesting(std::function<void(std::chrono::milliseconds)> wait);

} // namespace RegisterKeys
