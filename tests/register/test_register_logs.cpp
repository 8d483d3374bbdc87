// SQLite's log found beside the register when nobody uses it: the register's own log, left by a
// crash, is replayed and its saves kept; a log that does not belong (the old register's beside a
// backup copied over it, another database's, one beside a damaged file) is never replayed into
// the register, which is left byte for byte as it was. "Restaurar copia…" puts a backup in place
// with the old log moved away, so nobody copies files by hand.
#include "register_fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QByteArray Read(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

void Write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ::chmod(QFile::encodeName(file).constData(), 0600);
}

// Every file of the folder with its mode and its bytes' SHA-256: what "nothing changed" compares.
QStringList FolderState(const QString& folder)
{
    QStringList state;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        struct stat st {};
        ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
        state << QStringLiteral("%1 %2 %3")
                     .arg(info.fileName())
                     .arg(st.st_mode & 07777, 0, 8)
                     .arg(QString::fromLatin1(
                         QCryptographicHash::hash(Read(info.filePath()), QCryptographicHash::Sha256).toHex()));
    }
    return state;
}

QStringList Names(const QList<TPatient>& patients)
{
    QStringList names;
    for (const TPatient& patient : patients)
        names << patient.Name;
    return names;
}

// The files of a register at the moments the cases are made of.
struct Images {
    QByteArray Backup;      // a backup taken when the register held one patient
    QByteArray Main;        // the register file after 300 more patients, checkpointed
    QByteArray CrashLog;    // its log after two more saves, as a crash leaves it
    QByteArray ForeignLog;  // another program's database's log
};

Images MakeImages(const QString& folder)
{
    Images images;
    const QString file = folder + QStringLiteral("/origen.sqlite");
    {
        const auto reg = TPatientRegister::OpenSqlite(file);
        TPatient first{0, QStringLiteral("Primera Paciente"), true, {}, {}};
        reg->AddPatient(first);
        reg->Backup(folder + QStringLiteral("/copia.sqlite"));
    }
    images.Backup = Read(folder + QStringLiteral("/copia.sqlite"));
    {
        RawSqlite raw(file);
        raw.Exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO patients (name, name_key, female, birth_date, record_number, record_key)"
            " SELECT 'Paciente ' || i || ' ' || printf('%.200c', 'x'), 'paciente ' || i, 1, NULL, '', '' FROM n"));
    }
    images.Main = Read(file);
    {
        const auto reg = TPatientRegister::OpenSqlite(file);
        TPatient late{0, QStringLiteral("Tardía"), true, {}, {}};
        reg->AddPatient(late);
        TPatient last{0, QStringLiteral("Última"), false, {}, {}};
        reg->AddPatient(last);
        images.CrashLog = Read(file + QStringLiteral("-wal"));
    }
    const QString other = folder + QStringLiteral("/otro.sqlite");
    {
        RawSqlite raw(other);
        raw.Exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        raw.Exec(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        raw.Exec(QStringLiteral("CREATE TABLE recetas (id INTEGER PRIMARY KEY, plato TEXT)"));
        raw.Exec(QStringLiteral("INSERT INTO recetas VALUES (1, 'gazpacho')"));
        images.ForeignLog = Read(other + QStringLiteral("-wal"));
    }
    EXPECT_GT(images.CrashLog.size(), 32);
    EXPECT_GT(images.ForeignLog.size(), 32);
    return images;
}

TEST(RegisterLogs, ALogThatDoesNotBelongIsNeverReplayedIntoTheRegister)
{
    SqlitePlace sources;
    const Images images = MakeImages(sources.Folder());
    struct Case {
        const char* Name;
        QByteArray Main;
        QByteArray Log;
        QStringList Listed;   // empty: refused
    };
    const std::vector<Case> cases{
        // A crash's own log: both saves it acknowledged are there.
        {"own log", images.Main, images.CrashLog, {"Primera Paciente", "Tardía", "Última"}},
        // Cut inside the last save's frames, as a crash while writing it leaves it: the saves
        // whose frames are whole are kept, the unfinished one was never acknowledged.
        {"own log truncated", images.Main, images.CrashLog.left(images.CrashLog.size() - 1000),
         {"Primera Paciente", "Tardía"}},
        {"stale log over a restored backup", images.Backup, images.CrashLog, {}},
        {"another database's log", images.Main, images.ForeignLog, {}},
        {"truncated register with its log", images.Main.left(images.Main.size() / 2), images.CrashLog, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SqlitePlace place;
        Write(place.File(), c.Main);
        Write(place.File() + QStringLiteral("-wal"), c.Log);
        const QStringList before = FolderState(place.Folder());
        std::unique_ptr<TPatientRegister> reg;
        const std::string failure = RegisterFailure([&] { reg = place.Open(); });
        if (c.Listed.isEmpty()) {
            EXPECT_TRUE(failure.starts_with("No se pudo abrir el registro: junto a ")) << failure;
            EXPECT_NE(failure.find("registro.sqlite-wal) que no le corresponde"), std::string::npos) << failure;
            EXPECT_NE(failure.find("No se ha abierto ni modificado nada."), std::string::npos) << failure;
            EXPECT_NE(failure.find("muévalo a otra carpeta (con registro.sqlite-shm, si está)"), std::string::npos)
                << failure;
            EXPECT_EQ(reg, nullptr);
            EXPECT_EQ(FolderState(place.Folder()), before);
            continue;
        }
        ASSERT_EQ(failure, "");
        ASSERT_NE(reg, nullptr);
        const QStringList& expected = c.Listed;
        const QStringList found = Names(reg->FindPatients(QStringLiteral("primera"), 10)) +
                                  Names(reg->FindPatients(QStringLiteral("tardia"), 10)) +
                                  Names(reg->FindPatients(QStringLiteral("ultima"), 10));
        EXPECT_EQ(found, expected);
        EXPECT_EQ(reg->FindPatients(QString(), 1000).size(), 300 + expected.size());
        reg.reset();
        EXPECT_EQ(RawSqlite(place.File()).Value(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
    }
}

TEST(RegisterLogs, RestoringABackupMovesTheOldRegisterAndItsLogAsideAndOpensWhole)
{
    SqlitePlace sources;
    const Images images = MakeImages(sources.Folder());
    SqlitePlace place;
    Write(place.File(), images.Main);
    Write(place.File() + QStringLiteral("-wal"), images.CrashLog);
    const QString backup = sources.Folder() + QStringLiteral("/copia.sqlite");

    const QString kept = TPatientRegister::RestoreBackup(backup, place.File());
    ASSERT_TRUE(kept.startsWith(place.File() + QStringLiteral(".antes-de-restaurar-"))) << kept.toStdString();
    EXPECT_EQ(Read(kept), images.Main);
    EXPECT_EQ(Read(kept + QStringLiteral("-wal")), images.CrashLog);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(place.File() + QLatin1String(suffix))) << suffix;
    const auto reg = place.Open();
    EXPECT_EQ(Names(reg->FindPatients(QString())), QStringList{QStringLiteral("Primera Paciente")});
}

TEST(RegisterLogs, RestoringIsRefusedUntouchedWhileTheRegisterIsOpenOrTheBackupDamaged)
{
    SqlitePlace sources;
    const Images images = MakeImages(sources.Folder());
    const QString damaged = sources.Folder() + QStringLiteral("/dañada.sqlite");
    Write(damaged, images.Main.left(images.Main.size() / 2));
    const QString backup = sources.Folder() + QStringLiteral("/copia.sqlite");

    SqlitePlace place;
    Write(place.File(), images.Main);
    {
        const auto open = place.Open();
        const QStringList before = FolderState(place.Folder());
        const std::string failure = RegisterFailure([&] { TPatientRegister::RestoreBackup(backup, place.File()); });
        EXPECT_EQ(failure, "No se pudo restaurar la copia: el registro está abierto en este programa; ciérrelo antes. "
                           "No se ha cambiado nada.");
        EXPECT_EQ(FolderState(place.Folder()), before);
    }
    const QStringList before = FolderState(place.Folder());
    const std::string failure = RegisterFailure([&] { TPatientRegister::RestoreBackup(damaged, place.File()); });
    EXPECT_TRUE(failure.starts_with("No se pudo restaurar la copia: la copia elegida no se puede usar (No se pudo "
                                    "abrir "))
        << failure;
    EXPECT_TRUE(failure.ends_with("dañado o no es un registro de pacientes (detalle de SQLite: database disk image is "
                                  "malformed)). No se ha cambiado nada."))
        << failure;
    EXPECT_EQ(FolderState(place.Folder()), before);
    EXPECT_EQ(RegisterFailure([&] { TPatientRegister::RestoreBackup(place.File(), place.File()); }),
              "No se pudo restaurar la copia: la copia elegida es el propio registro. No se ha cambiado nada.");
}

} // namespace
