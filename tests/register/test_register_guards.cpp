// What keeps an SQLite register and the files around it safe: only empty databases or registers
// are opened, each refusal leaving the file's bytes as they were; a backup never replaces a
// database some program is using; copies are read without a byte changing; the register's files
// are the owner's only and never reached through a link; its connection syncs every commit; and a
// migration that fails half-way leaves the old register whole.
#include "register_fixture.h"

#include "pdf_tools.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Tests build their files in a SqlitePlace, act on them through TPatientRegister and then judge
// the result from outside: by hash, inode, mode bits, files left beside the database, or a
// RawSqlite connection. MakeRegister supplies a closed register to start from, and RegisterFailure
// turns a refusal into text that can be compared, with an empty string for success. Where a
// database must really be in use by someone else, a second process holds it: SavingProgram for a
// register being written, a Python reader for a plain lock. The order of closing, hashing and
// reopening matters throughout, since an open connection may still change the file or keep
// companion files beside it.
extern char** environ;

namespace {

const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 26, 53, 589));

// Compares bytes, so case counts; that is why the refusal test accepts both "no se ha modificado"
// and "No se ha modificado".
bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// The file's SHA-256, or "missing".
QByteArray Hash(const QString& file)
{
    QFile f(file);
    // The word can never equal a 64-digit hex digest, so a file that vanishes between two hashes
    // shows up as a difference.
    if (!f.open(QIODevice::ReadOnly))
        return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

int Mode(const QString& path)
{
    // lstat describes a link itself, not its target. The mask drops the file type and keeps the
    // permission, setuid, setgid and sticky bits: 0100600 becomes 0600.
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return int(info.st_mode & 07777);
}

QStringList Beside(const QString& file)
{
    // The suffix goes after the whole name, as SQLite does it: registro.sqlite-wal. An empty list
    // means that none of the three exists.
    QStringList found;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (QFileInfo::exists(file + QLatin1String(suffix)))
            found << QLatin1String(suffix);
    return found;
}

// A register with one patient and one visit, closed.
TVisit MakeRegister(const QString& file, TPatient& patient)
{
    // The register is local, so it is released on return and callers start from a closed one. The
    // visit is made for patient 0 because the patient is not stored yet; callers use patient.Id
    // afterwards, hence the reference.
    const auto reg = TPatientRegister::OpenSqlite(file);
    TVisit visit = SampleVisit(0, Morning, 61.5, QStringLiteral("primera"));
    reg->AddPatientWithVisit(patient, visit);
    return visit;
}

TEST(RegisterGuards, OnlyAnEmptyDatabaseOrARegisterIsOpenedAndEveryRefusalLeavesTheFileAsItWas)
{
    struct Case {
        const char* Name;
        QStringList Statements;   // run on a new file by the test's own connection
        const char* Refusal;      // nullptr: adopted as a new register
    };
    // The refused cases differ in what gives them away. Tables with user_version left at 0 belong
    // to someone else even if one is called patients; 99 is above the latest format; versions 1
    // and 2 claim a register's layout that the tables do not bear out. In the second adopted case
    // VACUUM makes SQLite write a real database file that has no tables, unlike the zero-byte file
    // of the first.
    const std::vector<Case> cases{
        {"empty file", {}, nullptr},
        {"empty database", {QStringLiteral("PRAGMA page_size = 8192"), QStringLiteral("VACUUM")}, nullptr},
        {"other program's tables",
         {QStringLiteral("CREATE TABLE recetas (id INTEGER PRIMARY KEY, plato TEXT)"),
          QStringLiteral("INSERT INTO recetas VALUES (1, 'gazpacho')")},
         "la base de datos tiene datos de otro programa"},
        {"same table name, other program",
         {QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY, nombre TEXT)"),
          QStringLiteral("INSERT INTO patients VALUES (1, 'Ana')")},
         "la base de datos tiene datos de otro programa"},
        {"same table name in write-ahead-log mode",
         {QStringLiteral("PRAGMA journal_mode = WAL"), QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY)")},
         "la base de datos tiene datos de otro programa"},
        {"newer version",
         {QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY)"), QStringLiteral("PRAGMA user_version = 99")},
         "lo guardó una versión más reciente del programa (formato 99)"},
        {"version 2 without tables", {QStringLiteral("PRAGMA user_version = 2")}, "le falta su tabla «patients»"},
        {"version 1 with other tables of the same names",
         {QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY, nombre TEXT)"),
          QStringLiteral("CREATE TABLE visits (id INTEGER PRIMARY KEY, fecha TEXT)"), QStringLiteral("PRAGMA user_version = 1")},
         "le falta su tabla «patients»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SqlitePlace place;
        // Opening for writing is enough to create a file of zero bytes, with no SQLite connection
        // involved.
        if (c.Statements.isEmpty()) {
            QFile empty(place.File());
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        } else {
            // The connection lives only in this block, so its own writes come before the hash that
            // the refusal is measured against.
            RawSqlite raw(place.File());
            for (const QString& statement : c.Statements)
                raw.Exec(statement);
        }
        ::chmod(QFile::encodeName(place.File()).constData(), 0600);
        const QByteArray before = Hash(place.File());
        const std::string failure = RegisterFailure([&] { place.Open(); });
        if (!c.Refusal) {
            EXPECT_EQ(failure, "");
            // Adoption does write to the file: the version must now be the latest one. The checks
            // for unchanged bytes below therefore do not apply, and the loop moves on.
            EXPECT_EQ(RawSqlite(place.File()).Value(QStringLiteral("PRAGMA user_version")).toInt(),
                      TPatientRegister::LatestSchemaVersion());
            continue;
        }
        EXPECT_TRUE(failure.starts_with("No se pudo abrir el registro: ")) << failure;
        EXPECT_TRUE(Contains(failure, c.Refusal)) << failure;
        EXPECT_TRUE(Contains(failure, "no se ha modificado") || Contains(failure, "No se ha modificado")) << failure;
        EXPECT_EQ(Hash(place.File()), before);
        // Matters most for the write-ahead-log case, where merely reading the database can make
        // SQLite create -wal and -shm files.
        EXPECT_EQ(Beside(place.File()), QStringList());
    }
}

// The crash test's child saving visits into `file` without end, acknowledging each on its output.
class SavingProgram {
public:
    explicit SavingProgram(const QString& file)
    {
        // The child writes its acknowledgements to out[1] as standard output and the test reads
        // them from out[0]. The test must close its own copy of out[1] after the spawn: while any
        // write end stays open, the reading loop in Stop would never meet the end of the output.
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const QByteArray path = QFile::encodeName(file);
        char* argv[] = {const_cast<char*>(REGISTER_CRASH_CHILD), const_cast<char*>(path.constData()), nullptr};
        // posix_spawn returns its error number instead of setting errno, so 0 is the success to
        // expect. The child inherits the test's environment.
        EXPECT_EQ(posix_spawn(&FChild, REGISTER_CRASH_CHILD, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The stream takes over the descriptor, so the fclose in Stop closes both.
        FAcks = ::fdopen(out[0], "r");
    }
    // Ends the child even if an exception leaves the test early; otherwise it would go on saving
    // without end. After an explicit Stop this does nothing.
    ~SavingProgram() { Stop(); }

    // Waits until `count` more visits are acknowledged.
    void WaitFor(int count)
    {
        long long id = 0;
        // Blocks until a number arrives. It also returns early, with fewer than `count`, if the
        // child's output ends.
        for (int i = 0; i < count && std::fscanf(FAcks, "%lld", &id) == 1; ++i)
            FAcknowledged.insert(id);
    }
    // Kills it and reads what it acknowledged before dying.
    const std::set<qint64>& Stop()
    {
        // Makes a second call harmless, and keeps kill from being called with 0, which would
        // signal the test's whole process group.
        if (FChild > 0) {
            ::kill(FChild, SIGKILL);
            long long id = 0;
            // What the child wrote before dying stays in the pipe, so it is read after the kill,
            // up to end of file. Those visits were acknowledged too and must be found in the
            // register.
            while (std::fscanf(FAcks, "%lld", &id) == 1)
                FAcknowledged.insert(id);
            std::fclose(FAcks);
            ::waitpid(FChild, nullptr, 0);
            // Once waitpid has reaped the child, its number may be given to another process and
            // must not be signalled again.
            FChild = 0;
        }
        return FAcknowledged;
    }

private:
    pid_t FChild = 0;
    FILE* FAcks = nullptr;
    // Visit ids read so far, by WaitFor and by the final reading in Stop.
    std::set<qint64> FAcknowledged;
};

// A file replaced by renaming another over it keeps its name but gets a different inode, which is
// what the backup test looks for.
ino_t Inode(const QString& file)
{
    struct stat info {};
    ::stat(QFile::encodeName(file).constData(), &info);
    return info.st_ino;
}

// Goes through three signs of use, one at a time: a live writer, a reader's lock, and a log left
// behind. Each has to be gone before the next is tried, or a refusal could come from the wrong
// one. Last, with no sign left, the same file must be replaced.
TEST(RegisterGuards, ABackupNeverReplacesADatabaseInUse)
{
    SqlitePlace place;
    TPatient patient{0, QStringLiteral("Núria"), true, {}, {}};
    MakeRegister(place.File(), patient);
    const auto reg = place.Open();
    const QString inUse = QStringLiteral("es un registro en uso");

    // Another copy of the program saving into its register all along.
    SqlitePlace other;
    SavingProgram saving(other.File());
    // Twenty acknowledged visits prove that the other register exists and is being written to
    // before the backup is aimed at it.
    saving.WaitFor(20);
    const ino_t inode = Inode(other.File());
    std::string failure = RegisterFailure([&] { reg->Backup(other.File()); });
    EXPECT_TRUE(Contains(failure, "No se pudo hacer la copia de seguridad: ")) << failure;
    EXPECT_TRUE(Contains(failure, inUse.toStdString().c_str())) << failure;
    // Twenty more after the refusal show that the other program could carry on saving.
    saving.WaitFor(20);
    const std::set<qint64> acknowledged = saving.Stop();
    EXPECT_EQ(Inode(other.File()), inode);
    {
        RawSqlite raw(other.File());
        EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    std::set<qint64> stored;
    const auto theirs = other.Open();
    for (const TPatient& p : theirs->FindPatients(QString()))
        for (const TVisitSummary& visit : theirs->Visits(p.Id))
            stored.insert(visit.Id);
    // Checked in one direction only: the kill may fall between a commit and its acknowledgement,
    // so the register may hold a visit that was never acknowledged, but not the reverse.
    for (const qint64 id : acknowledged)
        EXPECT_TRUE(stored.count(id)) << "acknowledged visit " << id << " is missing";

    // A program of another kind reading a database in rollback mode: only its lock shows it.
    const QString locked = place.Folder() + QStringLiteral("/leida.sqlite");
    // The temporary connection ends with this statement, so only the reader started next has the
    // file open.
    RawSqlite(locked).Exec(QStringLiteral("CREATE TABLE t (x)"));
    QProcess reader;
    // With isolation_level=None the module starts no transactions of its own. BEGIN alone takes no
    // lock; the SELECT takes a shared one, which the open transaction keeps. The script then waits
    // on its input, holding the lock until the test closes that channel.
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3,sys; c=sqlite3.connect(sys.argv[1], isolation_level=None);"
                                 " c.execute('BEGIN'); c.execute('SELECT * FROM t').fetchall();"
                                 " print('reading', flush=True); sys.stdin.read()"),
                  locked});
    // The word is printed after the SELECT, so once it arrives the lock is held.
    ASSERT_TRUE(reader.waitForReadyRead(30000));
    EXPECT_EQ(Beside(locked), QStringList());
    const QByteArray before = Hash(locked);
    failure = RegisterFailure([&] { reg->Backup(locked); });
    EXPECT_TRUE(Contains(failure, inUse.toStdString().c_str())) << failure;
    EXPECT_EQ(Hash(locked), before);
    reader.closeWriteChannel();
    // The reader must be gone before the next step, so that the refusal there can only come from
    // the log file.
    ASSERT_TRUE(reader.waitForFinished(30000));

    // A log left beside it by a program that did not close it: the log belongs to that file.
    QFile(locked + QStringLiteral("-wal")).open(QIODevice::WriteOnly);
    failure = RegisterFailure([&] { reg->Backup(locked); });
    EXPECT_TRUE(Contains(failure, inUse.toStdString().c_str())) << failure;
    EXPECT_EQ(Hash(locked), before);
    QFile::remove(locked + QStringLiteral("-wal"));

    // The register itself, and a file nobody uses, which is replaced.
    EXPECT_TRUE(Contains(RegisterFailure([&] { reg->Backup(place.File()); }), "es el propio registro"));
    EXPECT_EQ(RegisterFailure([&] { reg->Backup(locked); }), "");
    // The file held only table t before, so finding one patient in it proves that the backup took
    // its place.
    EXPECT_EQ(TPatientRegister::OpenSqliteCopy(locked)->FindPatients(QString()).size(), 1);
}

TEST(RegisterGuards, ACopyIsReadSearchedAndExportedWithoutAByteChanging)
{
    SqlitePlace place;
    TPatient patient{0, QStringLiteral("Núria Ñandú"), true, QDate(1975, 6, 1), QStringLiteral("N-1")};
    const TVisit saved = MakeRegister(place.File(), patient);
    const QString copy = place.Folder() + QStringLiteral("/copia.sqlite");
    const QString older = place.Folder() + QStringLiteral("/anterior.sqlite");
    place.Open()->Backup(copy);
    place.Open()->Backup(older);
    {
        // As the first version left it: no search keys.
        RawSqlite raw(older);
        // Undoes the later layout by hand. The index goes before the columns because SQLite
        // refuses to drop a column that an index uses, and the version number is set back to
        // match.
        raw.Exec(QStringLiteral("DROP TABLE search_terms"));
        raw.Exec(QStringLiteral("DROP INDEX patients_in_order"));
        raw.Exec(QStringLiteral("ALTER TABLE patients DROP COLUMN name_key"));
        raw.Exec(QStringLiteral("ALTER TABLE patients DROP COLUMN record_key"));
        for (const QString& statement : DropMethodColumns())
            raw.Exec(statement);
        raw.Exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    for (const QString& file : {copy, older}) {
        SCOPED_TRACE(file.toStdString());
        ::chmod(QFile::encodeName(file).constData(), 0644);
        // Hash and mode are both recorded against 0644: unlike the register itself, which is
        // tightened to 0600 on opening, a copy must keep the permissions it had.
        const QByteArray before = Hash(file);
        {
            const auto reg = TPatientRegister::OpenSqliteCopy(file);
            EXPECT_NE(reg->ReadOnlyReason(), QString());
            // Finds "Núria Ñandú" without accent or capital, also in the older file, whose own
            // tables no longer have any search keys.
            const QList<TPatient> found = reg->FindPatients(QStringLiteral("nuria"));
            ASSERT_EQ(found.size(), 1);
            ExpectSamePatient(found[0], patient);
            ExpectSameVisit(reg->PatientVisits(patient.Id).at(0), saved);
            const QString csv = place.Folder() + QStringLiteral("/copia.csv");
            reg->ExportCsv(csv, QLocale::c());
            EXPECT_NE(ReadBytes(csv.toStdString()).find("Núria Ñandú"), std::string::npos);
            TVisit next = SampleVisit(patient.Id, Morning.addDays(1), 60, QString());
            EXPECT_EQ(RegisterFailure([&] { reg->AddVisit(next); }),
                      "No se pudo guardar la visita: es una copia abierta solo para leer; vuelva al registro "
                      "habitual para guardar.");
            EXPECT_TRUE(Contains(RegisterFailure([&] { reg->DeletePatient(patient.Id); }), "solo para leer"));
            // Checked while the copy is still open; the same check after the block covers what
            // closing might leave.
            EXPECT_EQ(Beside(file), QStringList());
        }
        EXPECT_EQ(Hash(file), before);
        EXPECT_EQ(Mode(file), 0644);
        EXPECT_EQ(Beside(file), QStringList());
    }

    // A damaged copy is refused at once, and left as it is.
    const QString damaged = place.Folder() + QStringLiteral("/dañada.sqlite");
    QFile::copy(copy, damaged);
    {
        QFile f(damaged);
        // ReadWrite keeps the contents, whereas WriteOnly alone would empty the file.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        ASSERT_GE(f.size(), 4 * pageSize);
        // Overwrites bytes 4096 to 4159, the start of the second page. The first page, with
        // SQLite's file header, stays intact, so the file still looks like a database and the
        // damage lies further in.
        f.seek(pageSize);
        f.write(QByteArray(64, '\xA5'));
    }
    const QByteArray before = Hash(damaged);
    const std::string failure = RegisterFailure([&] { TPatientRegister::OpenSqliteCopy(damaged); });
    EXPECT_TRUE(failure.starts_with("No se pudo abrir ")) << failure;
    EXPECT_TRUE(Contains(failure, "dañad")) << failure;
    EXPECT_EQ(Hash(damaged), before);
}

TEST(RegisterGuards, TheRegistersFilesAreTheOwnersOnlyAfterEveryOpeningAndNeverALink)
{
    SqlitePlace place;
    TPatient patient{0, QStringLiteral("Ana"), true, {}, {}};
    MakeRegister(place.File(), patient);
    ::chmod(QFile::encodeName(place.Folder()).constData(), 0755);
    ::chmod(QFile::encodeName(place.File()).constData(), 0644);
    {
        const auto reg = place.Open();
        EXPECT_EQ(Mode(place.Folder()), 0700);
        // The empty suffix is the register itself. The other two exist only while it is open, so
        // they have to be looked at inside this block.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(Mode(place.File() + QLatin1String(suffix)), 0600) << suffix;
        EXPECT_EQ(reg->ReadOnlyReason(), QString());
    }

    // A link at the register's place, to a register or to nothing: refused, nothing followed.
    SqlitePlace linked;
    const QString elsewhere = place.File();
    const QByteArray before = Hash(elsewhere);
    // The second target does not exist. Opening through such a link could create it, which the
    // last check of this test rules out.
    for (const QString& target : {elsewhere, linked.Folder() + QStringLiteral("/nada.sqlite")}) {
        SCOPED_TRACE(target.toStdString());
        // Removes the link made in the previous round, not the file it points to.
        QFile::remove(linked.File());
        ASSERT_TRUE(QFile::link(target, linked.File()));
        const std::string failure = RegisterFailure([&] { linked.Open(); });
        EXPECT_TRUE(failure.starts_with("No se pudo abrir el registro: ")) << failure;
        EXPECT_TRUE(Contains(failure, "es un enlace simbólico")) << failure;
    }
    EXPECT_EQ(Hash(elsewhere), before);
    EXPECT_EQ(Mode(elsewhere), 0600);
    EXPECT_FALSE(QFileInfo::exists(linked.Folder() + QStringLiteral("/nada.sqlite")));
}

// The settings a kill cannot show, read on the register's own connection; temporary data stays in
// memory rather than in files under /var/tmp.
TEST(RegisterGuards, EveryCommitIsSyncedThroughTheWriteAheadLog)
{
    SqlitePlace place;
    const auto reg = place.Open();
    QSqlDatabase own;
    // These settings belong largely to a connection, so a second one opened by the test would
    // report its own values. The register's is found by its name prefix and file; `false` keeps
    // the lookup from opening a connection.
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name.startsWith(QLatin1String("patient-register-")) &&
            QSqlDatabase::database(name, false).databaseName() == place.File())
            own = QSqlDatabase::database(name, false);
    // If no name matched, `own` is still a default object, which is not open, so this also catches
    // a failed search.
    ASSERT_TRUE(own.isOpen());
    // SQLite answers with numbers for three of these: synchronous 2 is FULL, which syncs the log
    // at each commit, foreign_keys 1 is on, and temp_store 2 is MEMORY.
    for (const auto& [pragma, expected] : {std::pair{"journal_mode", "wal"}, std::pair{"synchronous", "2"},
                                           std::pair{"foreign_keys", "1"}, std::pair{"temp_store", "2"}}) {
        SCOPED_TRACE(pragma);
        QSqlQuery query(own);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA ") + QLatin1String(pragma)) && query.next());
        EXPECT_EQ(query.value(0).toString(), QLatin1String(expected));
    }
}

TEST(RegisterGuards, AMigrationFailingHalfWayLeavesTheOlderRegisterWhole)
{
    SqlitePlace place;
    TPatient patient{0, QStringLiteral("José Núñez"), false, QDate(1960, 1, 31), QStringLiteral("HC-77")};
    const TVisit saved = MakeRegister(place.File(), patient);
    {
        // Version 1 plus a column the second step also adds: its first statement succeeds, its
        // second fails.
        RawSqlite raw(place.File());
        // Only name_key is dropped and record_key stays, so a migration from version 1 can add the
        // first and then collides with the second.
        raw.Exec(QStringLiteral("DROP TABLE search_terms"));
        raw.Exec(QStringLiteral("DROP INDEX patients_in_order"));
        raw.Exec(QStringLiteral("ALTER TABLE patients DROP COLUMN name_key"));
        raw.Exec(QStringLiteral("PRAGMA user_version = 1"));
    }
    const std::string failure = RegisterFailure([&] { place.Open(); });
    EXPECT_TRUE(failure.starts_with("No se pudo preparar el registro: ")) << failure;
    RawSqlite raw(place.File());
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    // Zero shows that the column added before the failure was rolled back too; SQLite undoes
    // schema changes along with the rest of a transaction.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM pragma_table_info('patients') WHERE name = 'name_key'")).toInt(), 0);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT name || '|' || record_number FROM patients")).toString(),
              QStringLiteral("José Núñez|HC-77"));
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT weight FROM visits")).toDouble(), saved.Weight);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

} // namespace
