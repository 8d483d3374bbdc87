// What only the SQLite file has: modes of the files, the first schema migrated, files refused
// untouched, saves that fail on a locked, full or read-only register, and the backup copy.
#include "register_fixture.h"

#include "pdf_tools.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A fixed moment with milliseconds, so nothing depends on the clock. Further visits in this file
// are placed one day later with addDays(1).
const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 26, 53, 589));

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Follows symbolic links, as stat does, and masks the file type away: a regular file's 0100600
// comes back as 0600. If stat fails, the check is recorded and the zeroed struct gives 0, so the
// caller's comparison fails as well.
int Mode(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return int(info.st_mode & 07777);
}

std::string Bytes(const QString& file)
{
    return ReadBytes(file.toStdString());
}

// A register with one patient and one visit, closed and opened again by each test as it needs.
class RegisterSqlite : public testing::Test {
protected:
    // The parent folder can be chosen so that a derived fixture may put the register where another
    // user can reach it.
    explicit RegisterSqlite(const QString& parent = QStringLiteral(ORVANTA_TEST_TMP)) : Place(parent) {}

    void SetUp() override
    {
        Register = Place.Open();
        TVisit visit = SampleVisit(0, Morning, 61.5, QStringLiteral("primera"));
        Register->AddPatientWithVisit(Patient, visit);
        // Copied after the save, because AddPatientWithVisit fills in the ids. Copied earlier,
        // Saved would still have id 0 and could not be matched with what is read back.
        Saved = visit;
    }

    // The register holds exactly the visit of SetUp, is intact, and takes a new visit.
    void ExpectAsBeforeAndUsable()
    {
        // The register is closed first, so the integrity check looks at the file through a
        // connection of its own. The inner block closes that one in turn before the register is
        // opened again.
        Register.reset();
        {
            RawSqlite raw(Place.File());
            EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        }
        Register = Place.Open();
        const QList<TVisit> visits = Register->PatientVisits(Patient.Id);
        // In a helper an ASSERT leaves the helper, not the test, but that is enough to keep
        // front() from being called on an empty list.
        ASSERT_EQ(visits.size(), 1);
        ExpectSameVisit(visits.front(), Saved);
        EXPECT_EQ(Register->FindPatients(QString()).size(), 1);
        // The new visit shows that no lock or half-finished transaction was left behind: 1 visit
        // from SetUp plus this one gives 2. A test that calls this helper therefore ends with a
        // changed register.
        TVisit next = SampleVisit(Patient.Id, Morning.addDays(1), 61, QString());
        Register->AddVisit(next);
        EXPECT_EQ(Register->Visits(Patient.Id).size(), 2);
    }

    // Declared before Register on purpose: members are destroyed in reverse order, so the register
    // is closed before its place goes.
    SqlitePlace Place;
    std::unique_ptr<TPatientRegister> Register;
    // Id 0 stands for not yet stored; SetUp's save replaces it. The accents matter too, since a
    // later test looks this patient up as "nuria".
    TPatient Patient{0, QStringLiteral("Núria Ñandú"), true, QDate(1975, 6, 1), QStringLiteral("N-1")};
    TVisit Saved;
};

TEST_F(RegisterSqlite, NewFilesAndFoldersAreTheOwnersOnlyWhateverTheUmask)
{
    // With a umask of 0 the system takes no permission bits away, so a file asked for with 0666
    // would really be 0666. The 0600 and 0700 found below must then come from the program. The
    // umask belongs to the whole process and is put back after the block; the checks inside are
    // EXPECTs, which do not leave the test early.
    const mode_t previous = ::umask(0);
    // Neither level exists yet, so opening has to create both, and the mode of both is checked.
    const QString folder = Place.Folder() + QStringLiteral("/nueva/sub");
    const QString file = folder + QStringLiteral("/registro.sqlite");
    {
        const auto reg = TPatientRegister::OpenSqlite(file);
        TPatient patient{0, QStringLiteral("Ana"), true, {}, {}};
        TVisit visit = SampleVisit(0, Morning, 60, QString());
        reg->AddPatientWithVisit(patient, visit);
        EXPECT_EQ(Mode(Place.Folder() + QStringLiteral("/nueva")), 0700);
        EXPECT_EQ(Mode(folder), 0700);
        // Checked while the register is open, because SQLite normally removes the log and its
        // shared-memory file when the last connection closes.
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(Mode(file + QLatin1String(suffix)), 0600) << suffix;
        reg->Backup(folder + QStringLiteral("/copia.sqlite"));
        EXPECT_EQ(Mode(folder + QStringLiteral("/copia.sqlite")), 0600);
        reg->ExportCsv(folder + QStringLiteral("/visitas.csv"), QLocale::c());
        EXPECT_EQ(Mode(folder + QStringLiteral("/visitas.csv")), 0600);
        EXPECT_EQ(reg->Description(), QStringLiteral("registro.sqlite en ") + folder);
    }
    ::umask(previous);
    // WAL mode is stored in the database file itself, so a fresh connection reports it after the
    // register has been closed.
    RawSqlite raw(file);
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), TPatientRegister::LatestSchemaVersion());
}

// The register as the first version of the program left it.
TEST(RegisterSqliteMigration, AFirstVersionRegisterIsMigratedWithItsData)
{
    SqlitePlace place;
    {
        RawSqlite raw(place.File());
        // Written through a raw connection before the program has opened the file. These tables
        // lack the name_key and record_key columns, so the searches below work only if opening
        // adds and fills them.
        raw.Exec(QStringLiteral(
            "CREATE TABLE patients (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, female BOOLEAN NOT NULL,"
            " birth_date TEXT, record_number TEXT NOT NULL)"));
        raw.Exec(QStringLiteral(
            "CREATE TABLE visits (id INTEGER PRIMARY KEY AUTOINCREMENT, patient_id BIGINT NOT NULL REFERENCES"
            " patients (id) ON DELETE CASCADE, moment TEXT NOT NULL, height INTEGER NOT NULL, age INTEGER NOT NULL,"
            " sleep_hours INTEGER NOT NULL, weight DOUBLE PRECISION NOT NULL, female BOOLEAN NOT NULL, build INTEGER"
            " NOT NULL, activity INTEGER NOT NULL, carb_percent INTEGER NOT NULL, protein_percent INTEGER NOT NULL,"
            " fat_percent INTEGER NOT NULL, notes TEXT NOT NULL, ideal_weight DOUBLE PRECISION NOT NULL,"
            " caloric_requirement DOUBLE PRECISION NOT NULL, basal_value DOUBLE PRECISION NOT NULL, activity_value"
            " DOUBLE PRECISION NOT NULL, thermogenesis DOUBLE PRECISION NOT NULL, carb_grams DOUBLE PRECISION NOT"
            " NULL, protein_grams DOUBLE PRECISION NOT NULL, fat_grams DOUBLE PRECISION NOT NULL, bmi DOUBLE"
            " PRECISION NOT NULL, ideal_weight_text TEXT NOT NULL, caloric_requirement_text TEXT NOT NULL,"
            " basal_value_text TEXT NOT NULL, activity_value_text TEXT NOT NULL, thermogenesis_text TEXT NOT NULL,"
            " carb_grams_text TEXT NOT NULL, protein_grams_text TEXT NOT NULL, fat_grams_text TEXT NOT NULL,"
            " bmi_text TEXT NOT NULL, bmi_class_text TEXT NOT NULL)"));
        raw.Exec(QStringLiteral("CREATE INDEX visits_by_patient ON visits (patient_id, moment)"));
        // The ids are given by hand. AUTOINCREMENT remembers the highest one, 8, and the migration
        // must keep that memory: the patient added at the end has to get an id above 8.
        raw.Exec(QStringLiteral("INSERT INTO patients VALUES (7, 'José Núñez', 0, '1960-01-31', 'HC-77'),"
                                " (8, 'Eva', 1, NULL, '')"));
        // No column list, so the values follow the order of CREATE TABLE: visit 3 of patient 7,
        // height 172, age 65, and so on. The number checked later as Thermogenesis is 2145.33,
        // with '2145,33' as its stored text.
        raw.Exec(QStringLiteral(
            "INSERT INTO visits VALUES (3, 7, '2025-11-02T10:15:00.000', 172, 65, 6, 80.5, 0, 1, 2, 50, 20, 30,"
            " 'nota', 64.8, 1620.5, 1500.25, 1950.3, 2145.33, 268.16, 107.27, 71.51, 27.21, '64,8', '1620,5',"
            " '1500,25', '1950,3', '2145,33', '268,16', '107,27', '71,51', '27,21', 'Sobrepeso')"));
        raw.Exec(QStringLiteral("PRAGMA user_version = 1"));
    }

    const auto reg = place.Open();
    // Other case and no accents: this finds "José Núñez" only through a folded key, which the old
    // row did not have.
    const QList<TPatient> found = reg->FindPatients(QStringLiteral("JOSE nunez"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.front().Id, 7);
    EXPECT_EQ(found.front().BirthDate, QDate(1960, 1, 31));
    // Part of a record number is enough, in either case: "hc-7" finds "HC-77".
    EXPECT_EQ(reg->FindPatients(QStringLiteral("hc-7")).size(), 1);
    EXPECT_EQ(reg->PatientsNamed(QStringLiteral("eva")).size(), 1);
    const std::optional<TVisit> visit = reg->Visit(3);
    ASSERT_TRUE(visit);
    EXPECT_EQ(visit->Moment, QDateTime(QDate(2025, 11, 2), QTime(10, 15)));
    EXPECT_EQ(visit->Weight, 80.5);
    EXPECT_EQ(visit->Thermogenesis, 2145.33);
    EXPECT_EQ(visit->BmiClassText, QStringLiteral("Sobrepeso"));
    // Saved before there was a choice of method: the program's own, keeping the weight, no measures.
    EXPECT_EQ(visit->Method, QStringLiteral("programa"));
    EXPECT_EQ(visit->Goal, 0);
    EXPECT_FALSE(visit->Pal || visit->Adjustment || visit->Waist || visit->Hip || visit->BodyFat);
    // The old table has no column for this value; a migrated visit gets its thermogenesis,
    // 2145.33.
    EXPECT_EQ(visit->DailyEnergy, 2145.33);
    const QList<TVisitSummary> summaries = reg->Visits(7);
    ASSERT_EQ(summaries.size(), 1);
    EXPECT_EQ(summaries.front().Thermogenesis, 2145.33);
    EXPECT_FALSE(summaries.front().Waist);
    TPatient added{0, QStringLiteral("Íñigo"), false, {}, {}};
    reg->AddPatient(added);
    EXPECT_GT(added.Id, 8);
    EXPECT_EQ(RawSqlite(place.File()).Value(QStringLiteral("PRAGMA user_version")).toInt(),
              TPatientRegister::LatestSchemaVersion());
}

// A register of the second version: names kept as typed, keys folded without compatibility forms,
// full case folding or letters such as "ł"; opening stores the names trimmed and composed and
// folds every key again.
TEST(RegisterSqliteMigration, ASecondVersionRegisterGetsItsNamesTrimmedAndItsKeysFoldedAgain)
{
    SqlitePlace place;
    TPatient lucja{0, QStringLiteral("Łucja"), true, {}, QStringLiteral("R-1")};
    // The temporary register is closed at the end of this statement, before the raw connection
    // below rewrites its row. AddPatient also leaves the new id in lucja, which the last query
    // needs.
    place.Open()->AddPatient(lucja);
    {
        RawSqlite raw(place.File());
        // Outer blanks, a run of three inside and a no-break space at the end, beside a key that
        // still has "ł" and "ß". Opening must turn the name into "Łucja Straße" and the key into
        // "lucja strasse".
        raw.Exec(QString::fromUtf8("UPDATE patients SET name = '  Łucja   Straße\u00a0', name_key = 'łucja straße',"
                                   " record_number = ' R-1 ', record_key = 'r-1'"));
        // The "ñ" is typed as n plus a combining tilde (U+0303), and "ﬁ" is a single ligature
        // character. The stored name must come out with the composed U+00F1.
        raw.Exec(QString::fromUtf8("INSERT INTO patients (name, name_key, female, birth_date, record_number, record_key)"
                                   " VALUES ('Pen\u0303a ﬁona', 'pena ﬁona', 0, NULL, '', '')"));
        // From here the schema is taken back to match the version number set at the end. Table,
        // indexes, columns and number have to agree, since the migration steps start from that
        // number.
        raw.Exec(QStringLiteral("DROP TABLE search_terms"));
        raw.Exec(QStringLiteral("DROP INDEX patients_in_order"));
        raw.Exec(QStringLiteral("CREATE INDEX patients_by_name_key ON patients (name_key, record_key)"));
        for (const QString& statement : DropMethodColumns())
            raw.Exec(statement);
        raw.Exec(QStringLiteral("PRAGMA user_version = 2"));
    }

    const auto reg = place.Open();
    const QList<TPatient> found = reg->FindPatients(QStringLiteral("lucja strasse"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Name, QString::fromUtf8("Łucja Straße"));
    EXPECT_EQ(found[0].RecordNumber, QStringLiteral("R-1"));
    const QList<TPatient> pena = reg->FindPatients(QStringLiteral("pena fiona"));
    ASSERT_EQ(pena.size(), 1);
    // The ligature stays in the name as typed; it is only the key that is folded to "fi", which is
    // why "pena fiona" finds it.
    EXPECT_EQ(pena[0].Name, QString::fromUtf8("Pe\u00f1a ﬁona"));
    RawSqlite raw(place.File());
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT name_key FROM patients WHERE id = %1").arg(lucja.Id)).toString(),
              QStringLiteral("lucja strasse"));
    EXPECT_GE(raw.Value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
}

TEST_F(RegisterSqlite, ANewerRegisterOrAFileThatIsNoRegisterIsRefusedUntouched)
{
    // Closed so that the cases change the file while the fixture has no connection to it.
    Register.reset();
    struct Case {
        const char* Name;
        std::function<void()> Prepare;
        const char* Reason;
    };
    // The cases run in this order on the same file. The second truncates it, so the version 99 set
    // by the first need not be undone.
    const std::vector<Case> cases{
        {"newer schema",
         [&] { RawSqlite(Place.File()).Exec(QStringLiteral("PRAGMA user_version = 99")); },
         "lo guardó una versión más reciente del programa"},
        {"not a database",
         [&] {
             QFile file(Place.File());
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // 8192 bytes is long enough for a database header, so the refusal has to come from
             // the content and not from the length.
             file.write(QByteArray(8192, 'x'));
         },
         "está dañado o no es un registro de pacientes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Prepare();
        // Taken after Prepare, so the comparison covers just what the attempt to open did.
        const std::string before = Bytes(Place.File());
        const std::string failure = RegisterFailure([&] { Place.Open(); });
        EXPECT_TRUE(Contains(failure, "No se pudo abrir el registro: ")) << failure;
        EXPECT_TRUE(Contains(failure, c.Reason)) << failure;
        EXPECT_EQ(Bytes(Place.File()), before);
    }
}

TEST_F(RegisterSqlite, ASaveMeetingALockedRegisterWaitsThenFailsAndChangesNothing)
{
    {
        RawSqlite other(Place.File());
        // BEGIN IMMEDIATE takes the write lock at once without writing anything, so the register's
        // save finds the database locked.
        other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Keeps the wait short; the save gives up once 100 ms have passed without the lock.
        Register->SetBusyTimeout(std::chrono::milliseconds(100));
        TVisit visit = SampleVisit(Patient.Id, Morning.addDays(1), 60, QString());
        const std::string failure = RegisterFailure([&] { Register->AddVisit(visit); });
        // A Spanish summary, then SQLite's own words.
        EXPECT_EQ(failure, "No se pudo guardar la visita: otro programa está usando el registro; inténtelo de "
                           "nuevo en unos momentos (detalle de SQLite: database is locked).");
        // A failed save must not leave an id in the caller's visit, or it would look stored.
        EXPECT_EQ(visit.Id, 0);
        other.Exec(QStringLiteral("ROLLBACK"));
    }
    ExpectAsBeforeAndUsable();
}

// The file-size limit makes the operating system refuse to grow the files as a full disk does.
TEST_F(RegisterSqlite, ASaveThatCannotGrowTheFileFailsAndChangesNothing)
{
    // The limit set below applies to each file by itself, not to their sum, so it is measured from
    // the largest of the three.
    qint64 largest = 0;
    for (const char* suffix : {"", "-wal", "-shm"})
        largest = std::max(largest, QFileInfo(Place.File() + QLatin1String(suffix)).size());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write that passes the limit
    // fails with an error instead, which SQLite can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. Raising it again up to the untouched hard limit needs no
    // privilege, so the test can always undo it.
    limited.rlim_cur = rlim_t(largest + 8192);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);

    // The notes hold 1 << 20 = 1,048,576 characters, far more than the 8192 bytes of room left, so
    // the save cannot fit.
    TVisit visit = SampleVisit(Patient.Id, Morning.addDays(1), 60, QString(1 << 20, u'n'));
    const std::string failure = RegisterFailure([&] { Register->AddVisit(visit); });

    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler hold for the whole process, so both are put back before the checks;
    // ExpectAsBeforeAndUsable saves again and needs files that can grow.
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(Contains(failure, "No se pudo guardar la visita: ")) << failure;
    EXPECT_TRUE(Contains(failure, "lleno")) << failure;
    EXPECT_EQ(visit.Id, 0);
    ExpectAsBeforeAndUsable();
}

// What the register threw in a child process that runs as an ordinary user, for whom file modes
// hold (they do not hold for root, who runs the tests in CI).
std::string FailureAsOrdinaryUser(const std::function<void()>& attempt)
{
    // The child works on a copy of the memory, so its text can reach the parent only through this
    // pipe.
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The group is changed first: once the user is no longer root, setgid would be refused. A
        // process that is not root goes on as it is. Exit code 3 makes the parent's status check
        // fail, so an attempt never runs as root unnoticed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        std::string failure;
        try {
            failure = RegisterFailure(attempt);
        } catch (const std::exception& error) {
            // Any other exception is turned into text here; it must not travel up into the child's
            // copy of the test runner.
            failure = std::string("unexpected: ") + error.what();
        }
        [[maybe_unused]] const ssize_t written = ::write(out[1], failure.data(), failure.size());
        ::_exit(0);
    }
    ::close(out[1]);
    std::string failure;
    char buffer[512];
    // Reads until the writing end is closed on both sides, which is why the parent closed its own
    // copy above. Reading comes before waitpid because a child with more text than the pipe holds
    // would block in write while the parent waited for it.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
        failure.append(buffer, std::size_t(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Catches a child killed by a signal as well as one that could not change its user.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return failure;
}

// The register is in the system's temporary folder, which every user can reach, so the ordinary
// user of the child process meets only the modes set here. Its first case shows that: the same
// user saves into the writable register.
class RegisterSqliteReadOnly : public RegisterSqlite {
protected:
    RegisterSqliteReadOnly() : RegisterSqlite(QDir::tempPath()) {}
};

// The user's own register is made writable by the user whatever its folder's modes were, but not
// a file its owner made read-only; one of another user is opened for reading only: searching
// works, saving says why it cannot, nothing changes.
TEST_F(RegisterSqliteReadOnly, AnotherUsersRegisterIsReadOnlyAndTheUsersOwnIsMadeWritable)
{
    // Closed before the forks below, because an SQLite connection must not be carried into a child
    // process. The child opens its own.
    Register.reset();
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    const QByteArray folder = QFile::encodeName(Place.Folder());
    const QByteArray file = QFile::encodeName(Place.File());
    struct Case {
        const char* Name;
        uid_t Owner;
        mode_t FolderMode;
        mode_t FileMode;
        const char* Failure;  // of the save; empty when it is saved
    };
    for (const Case& c : {Case{"the user's own, its folder read-only", 65534, 0500, 0600, ""},
                          Case{"the user's own, the file made read-only by its owner", 65534, 0700, 0400,
                               "No se pudo guardar la visita: el archivo del registro es de solo lectura (su dueño"},
                          Case{"another user's, readable", 0, 0755, 0644,
                               "No se pudo guardar la visita: el registro es de solo lectura"}}) {
        SCOPED_TRACE(c.Name);
        // Owner and modes are set anew in each round, so a case does not depend on what the one
        // before left.
        ASSERT_EQ(::chown(folder.constData(), c.Owner, c.Owner), 0);
        ASSERT_EQ(::chown(file.constData(), c.Owner, c.Owner), 0);
        ::chmod(folder.constData(), c.FolderMode);
        ::chmod(file.constData(), c.FileMode);
        const std::string before = Bytes(Place.File());
        const std::string failure = FailureAsOrdinaryUser([&] {
            const auto reg = Place.Open();
            // Searching has to work on a read-only register too. In the two cases that expect a
            // refusal, "not found" would not match the expected beginning.
            if (reg->FindPatients(QStringLiteral("nuria")).size() != 1)
                throw ERegisterError("not found");
            TVisit visit = SampleVisit(Patient.Id, Morning.addDays(1), 60, QString());
            reg->AddVisit(visit);
            // Reached only when the save went through. It takes the visit out again, so the
            // register is back to the single visit that the final check expects.
            reg->DeleteVisit(visit.Id);
        });
        EXPECT_TRUE(failure.starts_with(c.Failure)) << failure;
        if (*c.Failure) {
            EXPECT_EQ(Bytes(Place.File()), before);
            EXPECT_EQ(Mode(Place.File()), int(c.FileMode));
        } else {
            // The folder went in as 0500, so 0700 here means that opening gave its owner the write
            // permission back.
            EXPECT_EQ(Mode(Place.Folder()), 0700);
            EXPECT_EQ(Mode(Place.File()), 0600);
        }
    }
    ::chown(folder.constData(), 0, 0);
    ::chown(file.constData(), 0, 0);
    ::chmod(folder.constData(), 0700);
    ::chmod(file.constData(), 0600);
    ExpectAsBeforeAndUsable();
}

TEST_F(RegisterSqlite, BackupIsAConsistentCopyTakenWhileTheRegisterIsInUse)
{
    const QString copy = Place.Folder() + QStringLiteral("/copia.sqlite");
    {
        // A file already stands at the target, so the backup has to replace it rather than refuse
        // or add to it.
        QFile old(copy);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("una copia anterior");
    }
    {
        RawSqlite other(Place.File());
        other.Exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Deleted but not committed. The backup must show the last committed state, in which the
        // visit still exists, and must not wait for this writer to finish.
        other.Exec(QStringLiteral("DELETE FROM visits"));
        Register->Backup(copy);
        other.Exec(QStringLiteral("ROLLBACK"));
    }
    // Hidden files are listed too, so a temporary file or a log left beside the copy under a name
    // containing "copia" would show up here.
    EXPECT_EQ(QDir(Place.Folder()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral("copia")),
              QStringList{QStringLiteral("copia.sqlite")});
    {
        const auto restored = TPatientRegister::OpenSqlite(copy);
        const QList<TVisit> visits = restored->PatientVisits(Patient.Id);
        ASSERT_EQ(visits.size(), 1);
        ExpectSameVisit(visits.front(), Saved);
        // Deleting in the copy and then finding the visit still in the register shows that the two
        // are separate files.
        restored->DeletePatient(Patient.Id);
    }
    EXPECT_EQ(Register->Visits(Patient.Id).size(), 1);

    // The folder "no" does not exist. Unlike OpenSqlite, which creates the folders it needs,
    // Backup reports this as a failure.
    const std::string failure = RegisterFailure([&] { Register->Backup(Place.Folder() + QStringLiteral("/no/copia")); });
    EXPECT_TRUE(Contains(failure, "No se pudo hacer la copia de seguridad: ")) << failure;
}

} // namespace
