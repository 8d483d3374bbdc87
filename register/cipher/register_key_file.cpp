/*
 * Wraps a register's data key under two secrets, a passphrase and a recovery key, in a small text
 * file of header, derivation line, two slot lines and checksum. Writing goes from a fresh salt and
 * nonce through key derivation and sealing to the assembled text. Reading checks the whole file
 * first, then opens the slot of the secret given, so damage and a wrong secret are reported
 * differently. Wrong tries are counted per file in this process and slow the next try. Changing
 * the passphrase replaces one slot and keeps the data key.
 */
#include "register_key_file.h"

#include "private_files.h"
#include "register_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>

// Gives this object its own buffer, after wiping the one it held. The self check matters: without
// it Wipe would erase the bytes about to be copied.
TSecretBytes& TSecretBytes::operator=(const TSecretBytes& other)
{
    if (this != &other) {
        Wipe();
        FBytes = other.FBytes;
        // QByteArray shares its buffer on assignment. Without this detach two holders would share
        // one, and the first Wipe would merely let go of it.
        FBytes.detach();
    }
    return *this;
}

void TSecretBytes::Wipe()
{
    // data() on a shared array would first make a private copy, and the cleanse below would then
    // clear that copy and leave the real bytes in memory.
    if (!FBytes.isEmpty() && !FBytes.isDetached()) {
        // Shared with another holder, which wipes its own.
        FBytes = QByteArray();
        return;
    }
    // OPENSSL_cleanse is used because a plain memset just before the buffer is released may be
    // optimized away.
    if (!FBytes.isEmpty())
        OPENSSL_cleanse(FBytes.data(), size_t(FBytes.size()));
    FBytes = QByteArray();
}

namespace RegisterKeys {

namespace {

// Both the key file's first line and the start of the data authenticated with each slot, so
// changing it makes existing key files unreadable.
const QByteArray Magic = "orvanta-clave-registro 1";
// Sizes in bytes. OpenSlot refuses a slot whose decoded parts differ from them, so they belong to
// the file format.
constexpr int SaltSize = 16;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Base 32 without the letters easily taken for digits (I, L, O, U).
const char RecoveryAlphabet[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

// Guards both WrongTries and Wait. It is not held during the wait itself, so one delayed try does
// not block callers working on other registers.
std::mutex WaitMutex;
std::map<QString, int> WrongTries;
void Sleep(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }
std::function<void(std::chrono::milliseconds)> Wait = Sleep;

[[noreturn]] void Fail(const QString& message) { throw ERegisterError(message.toStdString()); }

// Throws when the generator fails, so the zero-filled buffer never goes out as a key, salt or
// nonce.
QByteArray RandomBytes(int size)
{
    QByteArray bytes(size, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), size) != 1)
        Fail(QStringLiteral("No se pudo crear la clave del registro: el sistema no dio números aleatorios."));
    return bytes;
}

// The secret as bytes: a passphrase as typed (composed, so the same letters typed on another
// keyboard give the same key), a recovery key reduced to its letters and digits.
TSecretBytes SecretBytes(TSecretKind kind, const QString& secret)
{
    // Composing makes "é" typed as one character and as "e" plus an accent yield the same UTF-8
    // bytes, and so the same derived key.
    if (kind == TSecretKind::Passphrase)
        return TSecretBytes(secret.normalized(QString::NormalizationForm_C).toUtf8());
    // Blanks and hyphens are dropped and letters raised, so "ab12-cd34" and "AB12 CD34" give the
    // same bytes. The hyphens NewRecoveryKey adds are therefore for reading only.
    QByteArray letters;
    for (const QChar c : secret) {
        if (c.isSpace() || c == QLatin1Char('-'))
            continue;
        letters.append(char(c.toUpper().toLatin1()));
    }
    return TSecretBytes(letters);
}

// PBKDF2 with HMAC-SHA512 gives the 32 bytes AES-256 needs. It uses the constant KdfIterations,
// not a number from the file, which is why OpenSlot insists that the two are equal.
TSecretBytes DeriveKey(const TSecretBytes& secret, const QByteArray& salt)
{
    QByteArray key(32, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.Bytes().constData(), int(secret.Bytes().size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), KdfIterations,
                          EVP_sha512(), int(key.size()), reinterpret_cast<unsigned char*>(key.data())) != 1)
        Fail(QStringLiteral("No se pudo derivar la clave del registro."));
    return TSecretBytes(key);
}

// AES-256-GCM of `plain` under `key`; `label` (the slot's name) is authenticated with it, so a
// slot moved to the other's line does not open.
QByteArray Seal(const TSecretBytes& key, const QByteArray& nonce, const QByteArray& label, const QByteArray& plain)
{
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // GCM ciphertext is as long as its input, so the result is the ciphertext followed by the 16
    // bytes of tag; Open splits it the same way.
    QByteArray out(plain.size() + TagSize, '\0');
    int length = 0;
    int total = 0;
    const QByteArray aad = Magic + ' ' + label;
    // The order is fixed: the cipher is chosen first, then the nonce length, and only then key and
    // nonce are given. The update without an output buffer feeds the authenticated label and has
    // to precede the data.
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr,
                                 reinterpret_cast<const unsigned char*>(key.Bytes().constData()),
                                 reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.constData()),
                                int(aad.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                                reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) == 1;
    total = length;
    ok = ok && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + total, &length) == 1;
    total += length;
    ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, out.data() + total) == 1;
    if (!ok)
        Fail(QStringLiteral("No se pudo cifrar la clave del registro."));
    return out;
}

// The data key, or nothing when the tag does not match (a wrong secret).
std::optional<TSecretBytes> Open(const TSecretBytes& key, const QByteArray& nonce, const QByteArray& label,
                                 const QByteArray& sealed)
{
    // The size check comes first because the decryption below reads exactly DataKeySize bytes from
    // `sealed` and writes as many into `plain`.
    if (sealed.size() != DataKeySize + TagSize || nonce.size() != NonceSize)
        return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray plain(DataKeySize, '\0');
    QByteArray tag = sealed.right(TagSize);
    int length = 0;
    const QByteArray aad = Magic + ' ' + label;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    // The expected tag must be set before the final call, which compares it. Until that call
    // succeeds the bytes in `plain` are unverified.
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.Bytes().constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.constData()),
                          int(aad.size())) == 1 &&
        EVP_DecryptUpdate(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(sealed.constData()),
                          DataKeySize) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out + length, &length) == 1;
    // Decryption has already filled `plain` when the tag is compared, so it is cleared before the
    // failure is reported.
    if (!ok) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return TSecretBytes(std::move(plain));
}

// These names start the slot lines, are matched by ReadLines and are authenticated by Seal and
// Open; all of these must agree.
const char* SlotName(TSecretKind kind) { return kind == TSecretKind::Passphrase ? "contrasena" : "recuperacion"; }

// A fresh salt and nonce on each call make two slots for the same secret differ. Base64 contains
// no blanks, so the line splits back into exactly four parts.
QByteArray SlotLine(TSecretKind kind, const TSecretBytes& dataKey, const QString& secret)
{
    const QByteArray salt = RandomBytes(SaltSize);
    const QByteArray nonce = RandomBytes(NonceSize);
    const TSecretBytes key = DeriveKey(SecretBytes(kind, secret), salt);
    const QByteArray sealed = Seal(key, nonce, SlotName(kind), dataKey.Bytes());
    return QByteArray(SlotName(kind)) + ' ' + salt.toBase64() + ' ' + nonce.toBase64() + ' ' + sealed.toBase64();
}

// SHA-256 in hexadecimal. It detects a damaged file before any secret is tried; whether the secret
// is right is decided by the GCM tag.
QByteArray Checksum(const QByteArray& body)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(body.constData(), size_t(body.size()), digest, &size, EVP_sha256(), nullptr);
    return QByteArray(reinterpret_cast<const char*>(digest), int(size)).toHex();
}

// The checksum covers everything before its own line, including the line break that ends the
// recovery slot. ReadLines recomputes it over the same bytes.
QByteArray Assemble(const QByteArray& passphraseLine, const QByteArray& recoveryLine)
{
    const QByteArray body = Magic + "\nkdf pbkdf2-hmac-sha512 " + QByteArray::number(KdfIterations) + '\n' +
                            passphraseLine + '\n' + recoveryLine + '\n';
    return body + "sha256 " + Checksum(body) + '\n';
}

// The slot lines are kept whole and undecoded, so ChangePassphrase can write the recovery one back
// unchanged. An empty one means it was not found.
struct TKeyFileLines {
    int Iterations = 0;
    QByteArray Passphrase;
    QByteArray Recovery;
};

[[noreturn]] void Damaged(const QString& path, const QString& what)
{
    Fail(QStringLiteral("No se pudo abrir el registro: el archivo de clave %1 está dañado (%2). Sin él no se puede "
                        "leer el registro: restaure ese archivo desde la última copia de seguridad (va siempre junto "
                        "a la copia del registro). No se ha modificado nada.")
             .arg(QDir::toNativeSeparators(path), what));
}

// Checks the file from outside in: presence, size, checksum, header, derivation, slots. Each
// failure throws, so a caller gets a result only with both slot lines filled in.
TKeyFileLines ReadLines(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        Fail(QStringLiteral("No se pudo abrir el registro: falta su archivo de clave %1, sin el que el registro "
                            "cifrado no se puede leer. Restáurelo desde la última copia de seguridad (va siempre "
                            "junto a la copia del registro). No se ha modificado nada.")
                 .arg(QDir::toNativeSeparators(path)));
    // Checked before reading, so a large file put there by mistake is not loaded into memory.
    if (QFileInfo(path).size() > 4096)
        Damaged(path, QStringLiteral("es demasiado grande para ser un archivo de clave"));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("No se pudo abrir el registro: no se pudo leer su archivo de clave %1 (%2). No se ha "
                            "modificado nada.")
                 .arg(QDir::toNativeSeparators(path), file.errorString()));
    const QByteArray all = file.readAll();
    // The text from the last "sha256 " to the end must match exactly, so extra bytes after the
    // checksum are refused too. A missing checksum gives -1 and stops at the first test.
    const qsizetype checksumAt = all.lastIndexOf("sha256 ");
    if (checksumAt <= 0 || all.mid(checksumAt) != "sha256 " + Checksum(all.left(checksumAt)) + '\n')
        Damaged(path, QStringLiteral("su suma de comprobación no concuerda"));
    const QList<QByteArray> lines = all.left(checksumAt).split('\n');
    TKeyFileLines result;
    if (lines.size() < 4 || lines.at(0) != Magic)
        Damaged(path, QStringLiteral("no tiene el formato de un archivo de clave de este programa"));
    const QList<QByteArray> kdf = lines.at(1).split(' ');
    bool ok = false;
    if (kdf.size() == 3 && kdf.at(0) == "kdf" && kdf.at(1) == "pbkdf2-hmac-sha512")
        result.Iterations = kdf.at(2).toInt(&ok);
    if (!ok || result.Iterations < KdfIterations)
        Damaged(path, QStringLiteral("su derivación de clave no es la de este programa"));
    // Slots are found by name, in either order. Other lines are skipped, among them the empty
    // piece left after the final line break.
    for (const QByteArray& line : lines.mid(2)) {
        if (line.startsWith("contrasena "))
            result.Passphrase = line;
        else if (line.startsWith("recuperacion "))
            result.Recovery = line;
    }
    if (result.Passphrase.isEmpty() || result.Recovery.isEmpty())
        Damaged(path, QStringLiteral("le falta una de sus claves"));
    return result;
}

// An empty result means the slot did not open with this secret; a malformed slot throws instead,
// so ReadDataKey does not count it as a wrong try.
std::optional<TSecretBytes> OpenSlot(const QString& path, const QByteArray& line, TSecretKind kind,
                                     const QString& secret, int iterations)
{
    const QList<QByteArray> parts = line.split(' ');
    if (parts.size() != 4)
        Damaged(path, QStringLiteral("una de sus claves está incompleta"));
    const QByteArray salt = QByteArray::fromBase64(parts.at(1));
    const QByteArray nonce = QByteArray::fromBase64(parts.at(2));
    const QByteArray sealed = QByteArray::fromBase64(parts.at(3));
    // fromBase64 skips characters it does not know rather than failing, so corrupt text shows up
    // here as a wrong size.
    if (salt.size() != SaltSize || nonce.size() != NonceSize || sealed.size() != DataKeySize + TagSize)
        Damaged(path, QStringLiteral("una de sus claves está incompleta"));
    if (iterations != KdfIterations)
        Damaged(path, QStringLiteral("su derivación de clave no es la de este programa"));
    return Open(DeriveKey(SecretBytes(kind, secret), salt), nonce, SlotName(kind), sealed);
}

void WriteWhole(const QString& path, const QByteArray& contents)
{
    ReplaceFileWith(path, contents, QStringLiteral("guardar el archivo de clave del registro"));
}

} // namespace

QString KeyFileFor(const QString& registerFile) { return registerFile + QStringLiteral(".clave"); }

// The suffix follows the full file name: "registro.sqlite" gives "registro.sqlite.clave-nueva", in
// the same folder and distinct from KeyFileFor's name.
QString PendingKeyFileFor(const QString& registerFile) { return registerFile + QStringLiteral(".clave-nueva"); }

TSecretBytes NewDataKey() { return TSecretBytes(RandomBytes(DataKeySize)); }

// Returns 32 symbols in groups of four, with seven hyphens: 39 characters.
QString NewRecoveryKey()
{
    const QByteArray bytes = RandomBytes(20);
    QString key;
    // 160 bits read 5 at a time: 32 symbols.
    unsigned buffer = 0;
    int bits = 0;
    int symbols = 0;
    for (int i = 0; i < 20; ++i) {
        // Bytes FF 00 show the steps: FF gives 31, "Z", with three bits left; 00 makes eleven
        // bits, giving 28, "W", then 0, "0", with one left. Older bits shifted out of `buffer`
        // were already used.
        buffer = (buffer << 8) | static_cast<unsigned char>(bytes.at(i));
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            if (symbols > 0 && symbols % 4 == 0)
                key += QLatin1Char('-');
            key += QLatin1Char(RecoveryAlphabet[(buffer >> bits) & 31]);
            ++symbols;
        }
    }
    return key;
}

// An empty result means the passphrase is acceptable. Lengths count UTF-16 units as typed, so a
// character outside the basic plane counts as two. The rules apply when a passphrase is set, not
// when one is tried.
QString PassphraseProblem(const QString& passphrase)
{
    if (passphrase.isEmpty())
        return QStringLiteral("La contraseña no puede estar vacía.");
    if (passphrase.contains(QChar(0)))
        return QStringLiteral("La contraseña no puede contener el carácter nulo.");
    if (passphrase.size() < 8)
        return QStringLiteral("La contraseña tiene que tener al menos 8 caracteres.");
    if (passphrase.size() > 1024)
        return QStringLiteral("La contraseña no puede tener más de 1024 caracteres.");
    return {};
}

// Both slots wrap the same data key, so either secret alone recovers it. Passphrase and key size
// are checked before anything is written.
void WriteKeyFile(const QString& path, const TSecretBytes& dataKey, const QString& passphrase,
                  const QString& recoveryKey)
{
    if (const QString problem = PassphraseProblem(passphrase); !problem.isEmpty())
        Fail(problem);
    if (dataKey.Bytes().size() != DataKeySize)
        Fail(QStringLiteral("No se pudo guardar la clave del registro: la clave no tiene el tamaño debido."));
    WriteWhole(path, Assemble(SlotLine(TSecretKind::Passphrase, dataKey, passphrase),
                              SlotLine(TSecretKind::RecoveryKey, dataKey, recoveryKey)));
}

// The file is read first, so a missing or damaged one throws without a wait or a counted try. Both
// kinds of secret share one count per absolute path.
TSecretBytes ReadDataKey(const QString& path, TSecretKind kind, const QString& secret)
{
    const TKeyFileLines lines = ReadLines(path);
    const QString who = QFileInfo(path).absoluteFilePath();
    int wrong = 0;
    {
        const std::lock_guard lock(WaitMutex);
        wrong = WrongTries[who];
    }
    // One second for each earlier wrong try, at most 30: after two failures the third try waits 2
    // s. The function is copied under the lock and called outside it.
    if (wrong > 0) {
        std::function<void(std::chrono::milliseconds)> wait;
        {
            const std::lock_guard lock(WaitMutex);
            wait = Wait;
        }
        wait(std::chrono::seconds(std::min(wrong, 30)));
    }
    std::optional<TSecretBytes> key;
    // An empty secret skips the key derivation and is counted as a wrong try.
    if (!secret.isEmpty())
        key = OpenSlot(path, kind == TSecretKind::Passphrase ? lines.Passphrase : lines.Recovery, kind, secret,
                       lines.Iterations);
    const std::lock_guard lock(WaitMutex);
    if (!key) {
        ++WrongTries[who];
        throw ERegisterWrongSecret(
            (kind == TSecretKind::Passphrase
                 ? QStringLiteral("La contraseña del registro no es correcta. No se ha abierto ni modificado nada.")
                 : QStringLiteral("La clave de recuperación no es correcta. No se ha abierto ni modificado nada."))
                .toStdString());
    }
    // The right secret clears the count, so the next opening starts without a delay.
    WrongTries.erase(who);
    return *key;
}

// Either secret can authorize the change. The new passphrase is checked first, so an unacceptable
// one costs no try, and the recovery line is copied as it stands, so the printed recovery key
// keeps working.
void ChangePassphrase(const QString& path, TSecretKind kind, const QString& secret, const QString& newPassphrase)
{
    if (const QString problem = PassphraseProblem(newPassphrase); !problem.isEmpty())
        Fail(problem);
    const TSecretBytes dataKey = ReadDataKey(path, kind, secret);
    const TKeyFileLines lines = ReadLines(path);
    WriteWhole(path, Assemble(SlotLine(TSecretKind::Passphrase, dataKey, newPassphrase), lines.Recovery));
}

// An empty function puts the real sleep back, so Wait can always be called.
void SetWaitForTesting(std::function<void(std::chrono::milliseconds)> wait)
{
    const std::lock_guard lock(WaitMutex);
    Wait = wait ? std::move(wait) : std::function<void(std::chrono::milliseconds)>(Sleep);
}

} // namespace RegisterKeys
