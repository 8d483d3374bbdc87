// The register encrypted at rest: outside readers (the sqlite3 tool, a search for a patient's name
// in the bytes) get nothing from the register, its log, its backup or the temporary folder; the
// passphrase and the recovery key read everything back; wrong or odd secrets change nothing; a
// damaged page or key file is told as such; a plain register is converted only once its copy
// checks out.
#include "register_fixture.h"
#include "register_key_file.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sys/stat.h>

using ::testing::HasSubstr;

namespace {

// Creates, opens, converts and deliberately alters register files, then judges them from outside
// by their bytes, modes and what the sqlite3 tool says. An encrypted register goes with a key file
// beside it, named with the suffix .clave, which the passphrase or the recovery key opens to reach
// the key of the data. The tests that damage or mismatch files close the register first, so that
// its bytes are settled, and change them afterwards. Several refusals are checked by comparing a
// Snapshot taken before the attempt with one taken after. The waits imposed after wrong secrets
// are collected in the fixture.
const QString Passphrase = QStringLiteral("caballo correcto batería grapa");
const QString PatientName = QStringLiteral("Zoraida Quintanilla Bermúdez");

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file of `folder` (recursively) with its bytes and mode.
std::map<QString, std::pair<QByteArray, unsigned>> Snapshot(const QString& folder)
{
    // Kept sorted by path, so two snapshots compare equal whatever order the folder is listed in.
    std::map<QString, std::pair<QByteArray, unsigned>> files;
    // Hidden and system files are included, so a temporary file left under a dotted name shows up
    // as a difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Zeroed first, so a file that stat cannot reach counts as mode 0 and not as whatever was
        // in memory.
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        // The mask drops the file type and keeps the permission bits: a regular file's 0100600
        // becomes 0600.
        files[path] = {Bytes(path), unsigned(info.st_mode & 07777)};
    }
    return files;
}

// Puts `bytes` at `path` as another program would, the mode kept.
void ReplaceFileWithForTest(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // An ASSERT here leaves this helper alone, which is why it returns void; the calling test
    // records the failure and goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Permission bits as in Snapshot, for one path; 0 when the file is not there.
unsigned Mode(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return unsigned(info.st_mode & 07777);
}

// What the sqlite3 command-line tool says reading `file`: its exit status and its error text.
std::pair<int, QString> Sqlite3Tool(const QString& file)
{
    QProcess tool;
    // The arguments go as a list with no shell between, so a path needs no quoting. The query
    // matters: SQLite opens a file lazily and looks at its content only when something is read.
    tool.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM sqlite_master;")});
    // A tool that is not installed or hangs for 30 seconds gives -1, which alone would pass for a
    // refusal; callers therefore check the error text too.
    if (!tool.waitForFinished(30000))
        return {-1, QStringLiteral("sqlite3 did not finish")};
    // Just the error stream is returned; the count printed on success goes to the other one.
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

// Looks for the name in both encodings a database might store text in. The middle word is 11
// letters, hence 22 bytes in UTF-16; being plain ASCII, it also turns up where the accented
// surname is cut or encoded differently.
bool HoldsName(const QByteArray& bytes)
{
    return bytes.contains(PatientName.toUtf8()) || bytes.contains("Quintanilla") ||
           bytes.contains(QByteArray(reinterpret_cast<const char*>(QStringLiteral("Quintanilla").utf16()), 22));
}

// Adds one patient with one visit. The weight of 72.5 is the value later tests expect back, so
// changing it here means changing them.
qint64 AddSample(TPatientRegister& reg, const QString& name, const QString& record)
{
    TPatient patient;
    patient.Name = name;
    patient.RecordNumber = record;
    patient.BirthDate = QDate(1970, 5, 4);
    TVisit visit = SampleVisit(0, QDateTime(QDate(2026, 3, 2), QTime(10, 30)), 72.5, QStringLiteral("Nota clínica"));
    return reg.AddPatientWithVisit(patient, visit);
}

// Fixture with a folder of its own and a record of the waits the key code asks for.
class EncryptedRegister : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this fixture, so TearDown has to take it out before the object is
        // destroyed; otherwise a later wait would call into freed memory.
        RegisterKeys::SetWaitForTesting([this](std::chrono::milliseconds wait) { FWaits.push_back(wait.count()); });
    }
    void TearDown() override { RegisterKeys::SetWaitForTesting({}); }

    SqlitePlace FPlace;
    // Milliseconds, in the order the waits were asked for.
    std::vector<long long> FWaits;
};

TEST_F(EncryptedRegister, OutsideReadersGetNothingFromTheRegisterItsLogItsBackupOrTheTemporaryFolder)
{
    // A temporary folder of the test's own, so that what lands in it can be searched without
    // meeting other programs' files.
    QTemporaryDir temporary(QStringLiteral(ORVANTA_TEST_TMP) + QStringLiteral("/tmpdir-XXXXXX"));
    ASSERT_TRUE(temporary.isValid());
    const QByteArray oldTmp = qgetenv("TMPDIR");
    // Set before the register is created, so that temporary files made from the first write on go
    // to the watched folder.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));

    const QString file = FPlace.File();
    const QString backup = FPlace.Folder() + QStringLiteral("/copia.sqlite");
    QString recovery;
    {
        auto reg = TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery);
        for (int i = 0; i < 40; ++i)
            AddSample(*reg, PatientName + QStringLiteral(" %1").arg(i), QStringLiteral("HC-%1").arg(i));
        // The counterpart of the searches below: the names are in the register and can be found
        // through it, so their absence from the bytes cannot come from missing data.
        EXPECT_EQ(reg->FindPatients(QStringLiteral("quintanilla")).size(), 40);
        reg->Backup(backup);
        // While open, the saves sit in the log.
        ASSERT_GT(QFileInfo(file + QStringLiteral("-wal")).size(), 0);
        // The log is also tried as a database by itself, under a name that does not tie it to the
        // register.
        const QString walAlone = FPlace.Folder() + QStringLiteral("/log-alone.sqlite");
        ASSERT_TRUE(QFile::copy(file + QStringLiteral("-wal"), walAlone));
        for (const QString& path : {file, file + QStringLiteral("-wal"), backup, walAlone}) {
            SCOPED_TRACE(path.toStdString());
            EXPECT_FALSE(HoldsName(Bytes(path)));
            const auto [status, error] = Sqlite3Tool(path);
            // The status and the text are checked together, because Sqlite3Tool also gives a
            // nonzero status when the tool did not run.
            EXPECT_NE(status, 0);
            EXPECT_THAT(error.toStdString(), HasSubstr("file is not a database"));
        }
        QFile::remove(walAlone);
    }
    // Searched after the register is closed, so it covers whatever was left behind in the folder.
    for (const auto& [path, contents] : Snapshot(temporary.path()))
        EXPECT_FALSE(HoldsName(contents.first)) << path.toStdString();
    // qgetenv gives an empty array both for an unset variable and for an empty one, so an empty
    // old value ends as unset.
    qputenv("TMPDIR", oldTmp);
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");

    // The key files: the owner's only, beside the register and beside its backup, SQLCipher 4's
    // derivation named in them.
    for (const QString& keyFile : {file + QStringLiteral(".clave"), backup + QStringLiteral(".clave")}) {
        ASSERT_TRUE(QFileInfo::exists(keyFile)) << keyFile.toStdString();
        EXPECT_EQ(Mode(keyFile), 0600u);
        EXPECT_THAT(Bytes(keyFile).toStdString(), HasSubstr("\nkdf pbkdf2-hmac-sha512 256000\n"));
        EXPECT_FALSE(Bytes(keyFile).contains(Passphrase.toUtf8()));
    }
    // The register's own first bytes are its random salt, not SQLite's header.
    EXPECT_FALSE(Bytes(file).startsWith("SQLite format 3"));
    // Asked without a secret: telling an encrypted register from a plain one takes no key.
    EXPECT_TRUE(TPatientRegister::SqliteIsEncrypted(file));
}

// The scheme itself, which no outside reader can tell: SQLCipher 4's (AES-256 with HMAC-SHA512 on
// every page, PBKDF2-HMAC-SHA512 at 256,000 rounds for a passphrase), read back from the library.
TEST_F(EncryptedRegister, RegisterIsWrittenInSqlCipher4sScheme)
{
    const QString file = FPlace.File();
    QString recovery;
    // Closed at once, so the separate connection below finds a finished file that nobody else
    // holds.
    TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery).reset();
    // The passphrase does not encrypt the pages itself: it opens the key file, which yields the
    // data key. Its 32 bytes are the 256 bits AES-256 takes.
    const TSecretBytes key = RegisterKeys::ReadDataKey(file + QStringLiteral(".clave"),
                                                       RegisterKeys::TSecretKind::Passphrase, Passphrase);
    ASSERT_EQ(key.Bytes().size(), 32);
    // Qt has to know the driver's name before addDatabase can create a connection with it.
    TSqliteMcDriver::Register();
    {
        // Lives in an inner block so that the connection and its queries are gone before
        // removeDatabase, which Qt requires to release a connection cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(TSqliteMcDriver::Name), QStringLiteral("scheme"));
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        // The key is given after opening and before the first query, since reading any page
        // already needs it.
        ASSERT_TRUE(static_cast<TSqliteMcDriver*>(db.driver())->UseKey(key.Bytes()));
        const std::pair<const char*, const char*> settings[] = {
            {"PRAGMA cipher", "sqlcipher"},  {"PRAGMA legacy", "4"},         {"PRAGMA kdf_iter", "256000"},
            {"PRAGMA hmac_use", "1"},        {"PRAGMA hmac_algorithm", "2"}, {"PRAGMA kdf_algorithm", "2"},
            {"PRAGMA legacy_page_size", "4096"},
        };
        for (const auto& [pragma, expected] : settings) {
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(QString::fromLatin1(pragma)) && query.next())
                << pragma << ": " << query.lastError().text().toStdString();
            EXPECT_EQ(query.value(0).toString(), QString::fromLatin1(expected)) << pragma;
        }
        QSqlQuery count(db);
        ASSERT_TRUE(count.exec(QStringLiteral("SELECT count(*) FROM patients")) && count.next())
            << count.lastError().text().toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("scheme"));
}

TEST_F(EncryptedRegister, PassphraseAndRecoveryKeyReadEverythingBack)
{
    const QString file = FPlace.File();
    const QString backup = FPlace.Folder() + QStringLiteral("/copia.sqlite");
    QString recovery;
    {
        auto reg = TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery);
        AddSample(*reg, PatientName, QStringLiteral("HC-1"));
        reg->Backup(backup);
    }
    // Eight groups of four letters and digits from a 32-symbol alphabet.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}$"))
                    .match(recovery)
                    .hasMatch())
        << recovery.toStdString();

    // The recovery key as a person might copy it from paper: lower case, with spaces for the
    // dashes. It must open the register like the original spelling.
    const QString typedRecovery = recovery.toLower().replace(QLatin1Char('-'), QLatin1Char(' '));
    // Copy selects OpenSqliteCopy, the way a backup is opened, in place of OpenSqlite.
    struct Case {
        const char* Name;
        QString File;
        TRegisterSecret Secret;
        bool Copy;
    };
    const Case cases[] = {
        {"passphrase", file, TRegisterSecret::Passphrase(Passphrase), false},
        {"recovery key as typed", file, TRegisterSecret::RecoveryKey(typedRecovery), false},
        {"backup, passphrase", backup, TRegisterSecret::Passphrase(Passphrase), true},
        {"backup, recovery key", backup, TRegisterSecret::RecoveryKey(recovery), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto reg = c.Copy ? TPatientRegister::OpenSqliteCopy(c.File, c.Secret)
                          : TPatientRegister::OpenSqlite(c.File, c.Secret);
        const QList<TPatient> found = reg->FindPatients(QStringLiteral("zoraida"));
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.at(0).Name, PatientName);
        EXPECT_EQ(found.at(0).RecordNumber, QStringLiteral("HC-1"));
        // The visit is read as well as the patient, so data from more than one table is seen to
        // come back.
        const QList<TVisit> visits = reg->PatientVisits(found.at(0).Id);
        ASSERT_EQ(visits.size(), 1);
        EXPECT_EQ(visits.at(0).Weight, 72.5);
    }
    // Four right secrets in a row, and no wait was asked for: waiting follows from failures, not
    // from opening often.
    EXPECT_TRUE(FWaits.empty());
}

TEST_F(EncryptedRegister, WrongOrOddSecretsAreRefusedInSpanishAndChangeNoByte)
{
    const QString file = FPlace.File();
    QString recovery;
    {
        auto reg = TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery);
        AddSample(*reg, PatientName, QStringLiteral("HC-1"));
    }
    // Taken once the register is closed. It covers the key file too, so a refused try may not note
    // anything there either.
    const auto before = Snapshot(FPlace.Folder());
    // One message for a wrong, empty, overlong or NUL-bearing passphrase, so the refusal does not
    // tell which of these it was.
    const QString wrongPassphrase = QStringLiteral("La contraseña del registro no es correcta. No se ha abierto ni "
                                                   "modificado nada.");
    struct Case {
        const char* Name;
        TRegisterSecret Secret;
        QString Message;
    };
    // The first passphrase differs from the right one by a single accent. The one with NUL is the
    // right one followed by NUL and x, which would pass if the text were cut at the NUL. The order
    // of the rows matters, as the waits checked afterwards add up across them.
    const Case cases[] = {
        {"wrong", TRegisterSecret::Passphrase(QStringLiteral("caballo correcto bateria grapa")), wrongPassphrase},
        {"empty", TRegisterSecret::Passphrase(QString()), wrongPassphrase},
        {"10,000 characters", TRegisterSecret::Passphrase(QString(10000, QLatin1Char('a'))), wrongPassphrase},
        {"with NUL", TRegisterSecret::Passphrase(Passphrase + QChar(0) + QStringLiteral("x")), wrongPassphrase},
        {"wrong recovery key", TRegisterSecret::RecoveryKey(QStringLiteral("0000-0000-0000-0000-0000-0000-0000-0000")),
         QStringLiteral("La clave de recuperación no es correcta. No se ha abierto ni modificado nada.")},
        {"none", TRegisterSecret(), QStringLiteral("El registro %1 está cifrado: escriba su contraseña.")
                                        .arg(QDir::toNativeSeparators(file))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            TPatientRegister::OpenSqlite(file, c.Secret);
            ADD_FAILURE() << "opened";
        } catch (const ERegisterError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.Message);
        }
        EXPECT_EQ(Snapshot(FPlace.Folder()), before);
    }
    // Each wrong try in a row (passphrase or recovery key, one count for the key file) makes the
    // next try wait a second longer; asking for no secret tries nothing.
    const std::vector<long long> expected{1000, 2000, 3000, 4000};
    // Five wrong tries were made. The first waits for nothing and the next four wait 1, 2, 3 and 4
    // seconds; the last row gives no secret and adds no wait.
    EXPECT_EQ(FWaits, expected);
    // The right passphrase still opens it, after its own wait, and the count starts again.
    TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(Passphrase)).reset();
    // The fifth entry is the wait of the right passphrase itself, which comes after five failures.
    EXPECT_EQ(FWaits.size(), 5u);
    TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(Passphrase)).reset();
    // Still five: the success before it cleared the count, so this opening waits for nothing.
    EXPECT_EQ(FWaits.size(), 5u);
}

TEST_F(EncryptedRegister, NewPassphrasesThatCannotBeUsedAreRefused)
{
    // Unlike opening, choosing a passphrase gets a message that names the exact reason.
    struct Case {
        const char* Name;
        QString Passphrase;
        QString Message;
    };
    // The short one has 7 characters, one below the minimum of 8; the long one is far over the
    // limit of 1024.
    const Case cases[] = {
        {"empty", QString(), QStringLiteral("La contraseña no puede estar vacía.")},
        {"with NUL", QStringLiteral("caballo") + QChar(0) + QStringLiteral("correcto"),
         QStringLiteral("La contraseña no puede contener el carácter nulo.")},
        {"short", QStringLiteral("1234567"), QStringLiteral("La contraseña tiene que tener al menos 8 caracteres.")},
        {"10,000 characters", QString(10000, QLatin1Char('a')),
         QStringLiteral("La contraseña no puede tener más de 1024 caracteres.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QString recovery;
        try {
            TPatientRegister::CreateEncryptedSqlite(FPlace.File(), c.Passphrase, recovery);
            ADD_FAILURE() << "created";
        } catch (const ERegisterError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.Message);
        }
        // The refusal comes before anything is made: no recovery key is handed out, and neither a
        // register nor a key file appears.
        EXPECT_TRUE(recovery.isEmpty());
        EXPECT_TRUE(QDir(FPlace.Folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

TEST_F(EncryptedRegister, ChangingThePassphraseRewrapsTheKeyAndLeavesTheRegisterAsItWas)
{
    const QString file = FPlace.File();
    QString recovery;
    {
        auto reg = TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery);
        AddSample(*reg, PatientName, QStringLiteral("HC-1"));
    }
    // Read after the register is closed, when the saves are in the main file and no longer in the
    // log.
    const QByteArray registerBefore = Bytes(file);
    const QByteArray keyBefore = Bytes(file + QStringLiteral(".clave"));
    const QString newPassphrase = QStringLiteral("otra frase bastante larga");
    TPatientRegister::ChangeSqlitePassphrase(file, TRegisterSecret::Passphrase(Passphrase), newPassphrase);
    // The pages are encrypted with the data key, which stays the same; only its wrapping in the
    // key file depends on the passphrase. A change therefore need not rewrite the register,
    // however large it is.
    EXPECT_EQ(Bytes(file), registerBefore);
    EXPECT_NE(Bytes(file + QStringLiteral(".clave")), keyBefore);
    EXPECT_EQ(Mode(file + QStringLiteral(".clave")), 0600u);

    // The old passphrase must stop working, not merely be joined by the new one.
    EXPECT_THROW(TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(Passphrase)), ERegisterError);
    EXPECT_EQ(TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(newPassphrase))
                  ->FindPatients(QStringLiteral("zoraida"))
                  .size(),
              1);
    // The recovery key still opens it, and sets a passphrase of its own when the old is lost.
    TPatientRegister::ChangeSqlitePassphrase(file, TRegisterSecret::RecoveryKey(recovery), Passphrase);
    EXPECT_EQ(TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(Passphrase))
                  ->FindPatients(QStringLiteral("zoraida"))
                  .size(),
              1);
    // Compared again at the end, after two changes of passphrase and the openings in between.
    EXPECT_EQ(Bytes(file), registerBefore);
}

TEST_F(EncryptedRegister, MismatchedFilesAndKeysAreToldApartAndChangeNothing)
{
    const QString file = FPlace.File();
    const QString keyFile = file + QStringLiteral(".clave");
    const QString shownFile = QDir::toNativeSeparators(file);
    const QString shownKey = QDir::toNativeSeparators(keyFile);
    QString recovery;
    { TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery)->FindPatients(QStringLiteral("x")); }
    // Made with the same passphrase on purpose: its key file opens without complaint but yields
    // another data key, so the mismatch shows up only on reading the register.
    SqlitePlace other;
    { TPatientRegister::CreateEncryptedSqlite(other.File(), Passphrase, recovery).reset(); }
    // A plain register with no key file, used both as a file to open and as bytes to put in the
    // encrypted one's place.
    SqlitePlace plain;
    {
        auto reg = TPatientRegister::OpenSqlite(plain.File());
        AddSample(*reg, PatientName, QStringLiteral("HC-1"));
    }
    const QByteArray key = Bytes(keyFile);
    QByteArray flipped = key;
    // One bit is changed, leaving the length as it was, so it is the checksum that has to notice.
    flipped[40] = char(flipped[40] ^ 0x01);

    // Arrange brings about the mismatch, then File is opened with Secret. Message is the beginning
    // of the expected text, not the whole, because the name of the last backup may follow.
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        QString File;
        TRegisterSecret Secret;
        QString Message;
        QString OrMessage = {};  // the other of two messages that may tell first
    };
    const auto write = [](const QString& path, const QByteArray& bytes) {
        ReplaceFileWithForTest(path, bytes);
    };
    const Case cases[] = {
        {"plain register opened as encrypted", [] {}, plain.File(), TRegisterSecret::Passphrase(Passphrase),
         QStringLiteral("No se pudo abrir el registro: %1 no está cifrado (no tiene archivo de clave); se abre sin "
                        "contraseña. Para cifrarlo, use «Cifrar registro…».")
             .arg(QDir::toNativeSeparators(plain.File()))},
        {"key file missing", [&] { QFile::remove(keyFile); }, file, TRegisterSecret::Passphrase(Passphrase),
         QStringLiteral("No se pudo abrir el registro: falta su archivo de clave %1, sin el que el registro cifrado no "
                        "se puede leer. Restáurelo desde la última copia de seguridad (va siempre junto a la copia "
                        "del registro). No se ha modificado nada.")
             .arg(shownKey)},
        {"key file missing, opened as plain", [&] { QFile::remove(keyFile); }, file, TRegisterSecret(),
         QStringLiteral("No se pudo abrir el registro: el archivo %1 está dañado o no es un registro de pacientes; no "
                        "se ha modificado")
             .arg(shownFile),
         // The background check may tell first.
         QStringLiteral("No se pudo abrir el registro: el registro %1 está dañado; no se ha modificado").arg(shownFile)},
        {"key file with a bit flipped", [&] { write(keyFile, flipped); }, file,
         TRegisterSecret::Passphrase(Passphrase),
         QStringLiteral("No se pudo abrir el registro: el archivo de clave %1 está dañado (su suma de comprobación no "
                        "concuerda). Sin él no se puede leer el registro: restaure ese archivo desde la última copia "
                        "de seguridad (va siempre junto a la copia del registro). No se ha modificado nada.")
             .arg(shownKey)},
        {"key file of another register", [&] { write(keyFile, Bytes(other.File() + QStringLiteral(".clave"))); },
         file, TRegisterSecret::Passphrase(Passphrase),
         // Told by the background check or by the first read, whichever comes first: damaged either way.
         QStringLiteral("No se pudo abrir el registro: el ")},
        {"a plain register put beside the key file",
         [&] { write(file, Bytes(plain.File())); }, file, TRegisterSecret::Passphrase(Passphrase),
         QStringLiteral("No se pudo abrir el registro: %1 no está cifrado, aunque tiene al lado el archivo de clave %2; "
                        "puede que alguien lo haya sustituido por una copia sin cifrar. No se ha abierto ni "
                        "modificado nada.")
             .arg(shownFile, shownKey)},
    };
    // The whole register's bytes, kept so that each case can start from a sound pair of files.
    const QByteArray registerBytes = Bytes(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Register and key are both put back first, because the previous case may have removed or
        // overwritten either of them.
        write(file, registerBytes);
        write(keyFile, key);
        c.Arrange();
        // Taken after Arrange, so the comparison at the end shows what the attempt to open changed
        // and not what the test did.
        const auto before = Snapshot(QFileInfo(c.File).path());
        try {
            TPatientRegister::OpenSqlite(c.File, c.Secret);
            ADD_FAILURE() << "opened";
        } catch (const ERegisterError& error) {
            // A file SQLite cannot read is refused as damaged, with the last backup named after it.
            const QString said = QString::fromUtf8(error.what());
            EXPECT_TRUE(said.startsWith(c.Message) || (!c.OrMessage.isEmpty() && said.startsWith(c.OrMessage)))
                << error.what() << "\n" << c.Message.toStdString();
        }
        EXPECT_EQ(Snapshot(QFileInfo(c.File).path()), before);
    }
}

TEST_F(EncryptedRegister, BitFlippedPageIsToldDamagedAndNeverReadAsData)
{
    const QString file = FPlace.File();
    QString recovery;
    {
        auto reg = TPatientRegister::CreateEncryptedSqlite(file, Passphrase, recovery);
        // Enough patients to fill the ten pages asked for below, so that the three damaged pages
        // lie apart.
        for (int i = 0; i < 300; ++i)
            AddSample(*reg, PatientName + QStringLiteral(" %1").arg(i), QStringLiteral("HC-%1").arg(i));
    }
    // With a log still there, SQLite could take a page from it instead of the damaged one in the
    // file, and the damage would not be met.
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    QByteArray bytes = Bytes(file);
    const qsizetype pages = bytes.size() / 4096;
    ASSERT_GE(pages, 10);
    // Pages are counted from 0 here, so these are the second, the middle and the last: with 40
    // pages, 1, 20 and 39.
    for (qsizetype page : {qsizetype(1), pages / 2, pages - 1}) {
        SCOPED_TRACE(page);
        // Starts from the whole bytes each time, so a single page is damaged at once.
        QByteArray damaged = bytes;
        // Flips one bit well inside the page: for page 1 that is byte 4096 + 1000 = 5096 of the
        // file.
        damaged[page * 4096 + 1000] = char(damaged[page * 4096 + 1000] ^ 0x04);
        ReplaceFileWithForTest(file, damaged);
        bool refused = false;
        try {
            auto reg = TPatientRegister::OpenSqliteCopy(file, TRegisterSecret::Passphrase(Passphrase));
            // Opened: then every read of the damaged page must fail, never give other rows.
            const QList<TPatient> found = reg->FindPatients(QStringLiteral("zoraida"));
            // Damage may lie in a page that opening and searching do not touch, so the visits of
            // every patient found are read too.
            for (const TPatient& patient : found)
                for (const TVisit& visit : reg->PatientVisits(patient.Id))
                    EXPECT_EQ(visit.Weight, 72.5);
            EXPECT_EQ(found.size(), 300);
        } catch (const ERegisterError& error) {
            // Reaching this is required: rows that all look right are not enough, as the loop
            // fails unless some step refused.
            refused = true;
            EXPECT_THAT(std::string(error.what()), HasSubstr("dañado"));
        }
        EXPECT_TRUE(refused) << "a damaged page went unnoticed";
    }
}

TEST_F(EncryptedRegister, PlainRegisterIsConvertedOnlyOnceItsEncryptedCopyChecksOut)
{
    const QString file = FPlace.File();
    {
        // Opened with no secret, which makes a plain register; it is closed again before the
        // conversion.
        auto reg = TPatientRegister::OpenSqlite(file);
        for (int i = 0; i < 25; ++i)
            AddSample(*reg, PatientName + QStringLiteral(" %1").arg(i), QStringLiteral("HC-%1").arg(i));
    }
    // Establishes that the register starts out plain, so that the checks after the conversion show
    // a change.
    ASSERT_TRUE(Bytes(file).startsWith("SQLite format 3"));
    ASSERT_FALSE(TPatientRegister::SqliteIsEncrypted(file));

    // Here the recovery key is the return value, whereas CreateEncryptedSqlite hands it back
    // through an argument.
    const QString recovery = TPatientRegister::EncryptSqlite(file, Passphrase);
    // Eight groups of four characters and seven dashes: 32 + 7 = 39.
    EXPECT_EQ(recovery.size(), 39);
    EXPECT_TRUE(TPatientRegister::SqliteIsEncrypted(file));
    EXPECT_FALSE(HoldsName(Bytes(file)));
    EXPECT_THAT(Sqlite3Tool(file).second.toStdString(), HasSubstr("file is not a database"));
    // Nothing of the plain register or of the conversion is left beside it.
    EXPECT_EQ(QDir(FPlace.Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("registro.sqlite"), QStringLiteral("registro.sqlite.clave")}));
    {
        auto reg = TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(Passphrase));
        // The 25 patients are counted through the encrypted register, so the conversion carried
        // the rows over.
        EXPECT_EQ(reg->FindPatients(QStringLiteral("quintanilla")).size(), 25);
    }
    // Once encrypted, it is not converted again.
    try {
        // A second conversion must be refused even with the right passphrase.
        TPatientRegister::EncryptSqlite(file, Passphrase);
        ADD_FAILURE() << "converted twice";
    } catch (const ERegisterError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
                  QStringLiteral("No se pudo cifrar el registro %1: ya está cifrado. No se ha cambiado nada.")
                      .arg(QDir::toNativeSeparators(file)));
    }
}

// A conversion killed between its steps: before the encrypted register took the plain one's place
// (a pending key beside the plain register) or after it, before the key took its own name.
TEST_F(EncryptedRegister, ConversionCutShortLeavesOneWholeRegister)
{
    const QString file = FPlace.File();
    const QString keyFile = file + QStringLiteral(".clave");
    // The name under which the key waits until the encrypted register has taken the plain one's
    // place.
    const QString pending = file + QStringLiteral(".clave-nueva");
    {
        auto reg = TPatientRegister::OpenSqlite(file);
        AddSample(*reg, PatientName, QStringLiteral("HC-1"));
    }
    // The interrupted states are put together from a finished conversion: the plain bytes from
    // before it, the encrypted bytes and the key from after it.
    const QByteArray plainBytes = Bytes(file);
    TPatientRegister::EncryptSqlite(file, Passphrase);
    const QByteArray encryptedBytes = Bytes(file);
    const QByteArray key = Bytes(keyFile);

    // Killed before the rename: the plain register opens as it was, the pending key is dropped.
    ReplaceFileWithForTest(file, plainBytes);
    // Now the plain register lies beside a key that has only its pending name, as if the
    // conversion had stopped there.
    ASSERT_TRUE(QFile::rename(keyFile, pending));
    // Opened without a secret: a pending key must not make the plain register count as encrypted.
    EXPECT_EQ(TPatientRegister::OpenSqlite(file)->FindPatients(QStringLiteral("zoraida")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(pending));
    EXPECT_FALSE(QFileInfo::exists(keyFile));

    // Killed after it: the encrypted register opens, its key put in place.
    ReplaceFileWithForTest(file, encryptedBytes);
    // The pending file was dropped by the opening above, so this creates it anew; no key file of
    // the final name exists at this point.
    ReplaceFileWithForTest(pending, key);
    // Asked before opening, while the key still has its pending name: the register must be
    // recognised as encrypted already.
    EXPECT_TRUE(TPatientRegister::SqliteIsEncrypted(file));
    EXPECT_EQ(TPatientRegister::OpenSqlite(file, TRegisterSecret::Passphrase(Passphrase))
                  ->FindPatients(QStringLiteral("zoraida"))
                  .size(),
              1);
    // The same bytes as after the conversion, so the key was put in place as it stood and not
    // wrapped again.
    EXPECT_EQ(Bytes(keyFile), key);
    EXPECT_FALSE(QFileInfo::exists(pending));
}

} // namespace
