// The patient register: patients and their dated visits, kept in an SQLite file by default or on
// a clinic's PostgreSQL server. Qt Core and Qt SQL only, no widgets; the windows never write SQL.
// Every engine difference lives behind TRegisterEngine (register_engine.h).
#pragma once

#include "register_error.h"
#include "register_records.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct TPostgresSettings {
    QString Host;           // a host name, or a folder holding the server's Unix socket
    int Port = 5432;
    QString Database;
    QString User;
    QString SslMode;        // libpq's sslmode; empty for DefaultSslMode(Host)
};

// The TLS mode a server gets unless the user chooses another: "require" for a server reached
// through a network, "prefer" for a Unix socket or the loopback, where nothing can listen.
QString DefaultSslMode(const QString& host);
// The mode lets the connection go without encryption when the server offers none.
bool SslModeAllowsPlainText(const QString& mode);

class TRegisterEngine;
class TSecretBytes;

// What opens an encrypted register: its passphrase, or the recovery key shown when it was made.
// None opens a register that is not encrypted.
struct TRegisterSecret {
    enum class TKind { None, Passphrase, RecoveryKey };
    TKind Kind = TKind::None;
    QString Text;

    static TRegisterSecret Passphrase(const QString& text) { return {TKind::Passphrase, text}; }
    static TRegisterSecret RecoveryKey(const QString& text) { return {TKind::RecoveryKey, text}; }
};

class TPatientRegister {
public:
    // A register over an engine whose connection is open; brings its schema up to date (creating
    // it in an empty database) and refuses a schema newer than this program's.
    explicit TPatientRegister(std::unique_ptr<TRegisterEngine> engine);
    TPatientRegister(const TPatientRegister&) = delete;
    TPatientRegister& operator=(const TPatientRegister&) = delete;

    // The schema version this program writes.
    static int LatestSchemaVersion();

    // <QStandardPaths::AppDataLocation>/registro.sqlite
    static QString DefaultFile();
    // Opens the file, creating folder and file when missing, makes them the owner's only (0700,
    // 0600) whatever they were, creates the schema in an empty file and migrates an older one.
    // Refused (ERegisterError, the file unchanged): a symbolic link, another program's database, a
    // register written by a newer version. One the user cannot write is opened for reading only.
    static std::unique_ptr<TPatientRegister> OpenSqlite(const QString& file);
    // Opens a copy (a backup) for reading only: nothing in the file changes, not even its mode; a
    // damaged one is refused; an older one is read through a private up-to-date temporary copy.
    static std::unique_ptr<TPatientRegister> OpenSqliteCopy(const QString& file);

    // Encrypted registers (SQLCipher 4's scheme: AES-256, HMAC-SHA512 on every page), their log
    // and their backups. A random data key encrypts the register; the key file beside it
    // ("<file>.clave", 0600, copied with every backup) keeps that key wrapped by the passphrase
    // and by the recovery key. Opening one without its secret throws ERegisterPassphraseNeeded; a
    // wrong secret throws ERegisterError and changes nothing.
    static std::unique_ptr<TPatientRegister> OpenSqlite(const QString& file, const TRegisterSecret& secret);
    static std::unique_ptr<TPatientRegister> OpenSqliteCopy(const QString& file, const TRegisterSecret& secret);
    // A new encrypted register at `file` (which must not hold one yet); `recoveryKey` receives the
    // recovery key, to be shown once for the user to print and keep.
    static std::unique_ptr<TPatientRegister> CreateEncryptedSqlite(const QString& file, const QString& passphrase,
                                                                   QString& recoveryKey);
    // "Cifrar registro…": the plain register `file`, closed, is copied into an encrypted one, which
    // is checked (integrity, every table's row count) before it takes the plain one's place; the
    // plain file and its log are gone afterwards. Gives the recovery key. A kill at any point
    // leaves the plain register whole or the encrypted one whole.
    static QString EncryptSqlite(const QString& file, const QString& passphrase);
    // "Cambiar contraseña…": the data key wrapped anew; the register itself is not rewritten.
    static void ChangeSqlitePassphrase(const QString& file, const TRegisterSecret& current,
                                       const QString& newPassphrase);
    // The register at `file` is encrypted (it has a key file, or its first page is no SQLite one).
    static bool SqliteIsEncrypted(const QString& file);
    // A copy opened with the data key itself, for the register's own private copies (a log
    // checked before it is used): the user's secret is asked once, not again.
    static std::unique_ptr<TPatientRegister> OpenSqliteCopyWithKey(const QString& file, const TSecretBytes& dataKey);
    // Puts the backup `backup` in place of the register `file` ("Restaurar copia…"), the safe way:
    // the backup is checked whole first; the register must be closed (by this program and every
    // other); its old file and logs are kept beside it as "<file>.antes-de-restaurar-<fecha>"
    // (so the log of the old file can never be replayed into the backup, and nothing is lost);
    // the backup is written whole and synced before it takes the register's name. Gives the name
    // the old register was kept under (empty when there was none).
    static QString RestoreBackup(const QString& backup, const QString& file);
    // Removes the private copies (an older backup brought up to date, a register replayed with its
    // log) that a run of the program which no longer runs left in its private folder; for start-up.
    static void RemoveLeftoverPrivateCopies();
    // A clinic's register on a PostgreSQL server; an empty password leaves it to libpq (its
    // password file). Same schema and migrations.
    static std::unique_ptr<TPatientRegister> OpenPostgres(const TPostgresSettings& settings,
                                                          const QString& password);
    ~TPatientRegister();

    // The usual SQLite register is checked (SQLite's quick check) in the background as it opens:
    // lists and searches run meanwhile, a save waits for the check's end, and once the check has
    // found the register damaged everything is refused with ERegisterDamaged and nothing written.
    // WaitForCheck waits for the check and gives that refusal's message, empty when the register is
    // whole or was not checked so (a copy is checked whole before it opens; a server checks itself).
    QString WaitForCheck() const;
    // Calls `done` with WaitForCheck's message and the last backup made of the register (empty when
    // none is known) in `context`'s thread, through its event loop, once the check has ended.
    // `context` must outlive the register.
    void WhenChecked(QObject* context, std::function<void(const QString& failure, const QString& backup)> done);

    // "registro.sqlite en /home/…" or "servidor host:puerto/base", for window titles and messages.
    QString Description() const;
    // Why saving is refused (a copy opened for reading, a register the user cannot write), as a
    // Spanish phrase; empty when the register takes saves.
    QString ReadOnlyReason() const;
    // Whether the connection to the server is encrypted; none for a local file.
    std::optional<bool> Encrypted() const;

    // Patients of whom every word typed in `text` begins a word of the name or of the record
    // number, accents, case and letters such as "ł" or "ß" folded ("jose gar" and "gar jose"
    // find "José García", "hc-12" finds "HC-123", "ma" finds "Ana María" and "Martín"); a word
    // with punctuation is also found by its parts and without it ("perez" and "garciaperez" find
    // "García-Pérez"). In list order (folded name, then the order they were added); an empty text
    // gives every patient; at most `limit`. Through an index: the time grows with the patients
    // returned, not with the register.
    QList<TPatient> FindPatients(const QString& text, int limit = 500) const;
    // Patients with this name, accents, case and surrounding blanks ignored.
    QList<TPatient> PatientsNamed(const QString& name) const;
    std::optional<TPatient> Patient(qint64 id) const;
    // Names and record numbers are stored trimmed, their blanks collapsed, composed (NFC); the
    // patient given is set to the stored form and its id.
    //
    // A new patient whose record number, or whose name (case and blanks aside, accents counting)
    // and birth date when both have one, are those of a patient another desk saved in the last
    // few minutes is refused with EPatientExists, checked inside the saving transaction, so two
    // desks typing the same new patient make one; `sameAsJustCreated` Create makes it anyway, once
    // the user has said it is another person. Older look-alikes are the window's to ask about.
    enum class TJustCreated { Refuse, Create };
    qint64 AddPatient(TPatient& patient, TJustCreated sameAsJustCreated = TJustCreated::Refuse);
    // Written only over the version read (patient.Saved); a patient another desk saved since is
    // refused with EPatientChanged carrying it as it now is. Sets patient.Saved to the new version.
    void UpdatePatient(TPatient& patient);

    // Each save is one durable transaction; it sets visit.Id and visit.Saved (and patient.Id,
    // stored form and Saved).
    qint64 AddVisit(TVisit& visit);
    qint64 AddPatientWithVisit(TPatient& patient, TVisit& visit,
                               TJustCreated sameAsJustCreated = TJustCreated::Refuse);
    // Writes every field of a stored visit (found by its Id and PatientId), its moment included,
    // in one durable transaction, only over the version read (visit.Saved): a visit another desk
    // saved since is refused with EVisitChanged carrying it as it now is, and one no longer in the
    // register is refused. Sets visit.Saved to the new version.
    void UpdateVisit(TVisit& visit);
    QList<TVisitSummary> Visits(qint64 patientId) const;       // oldest first
    QList<TVisit> PatientVisits(qint64 patientId) const;       // whole visits, oldest first
    std::optional<TVisit> Visit(qint64 id) const;
    void DeleteVisit(qint64 id);
    void DeletePatient(qint64 id);                             // with its visits

    // RFC 4180 CSV in UTF-8 (with a byte-order mark) of one patient's visits or of the whole
    // register: numbers with `locale`'s decimal separator, fields separated by ';' when that is
    // ',' and by ',' otherwise.
    void ExportCsv(const QString& file, const QLocale& locale,
                   std::optional<qint64> patientId = std::nullopt) const;
    // A consistent copy of the whole register into `file`, taken while the register is in use.
    // A target that is a database in use (by this or another program) is refused untouched; the
    // copy replaces the target only once it is whole and synced.
    void Backup(const QString& file) const;

    // How long a save waits for another program or desk that holds the register before giving
    // up with a message (5 s unless set).
    void SetBusyTimeout(std::chrono::milliseconds wait);

    // Runs after each save's commit succeeded and before the save returns: where a test puts the
    // loss of the server's acknowledgement (an exception thrown there reaches the caller as if the
    // answer never came). None unless set.
    void SetAfterCommit(std::function<void()> hook);

    // The name each save records as the desk that made it ("<user>@<host>" unless set).
    void SetDeskName(const QString& desk);
    QString DeskName() const;

private:
    std::unique_ptr<TRegisterEngine> FEngine;
    QString FDesk;
};
