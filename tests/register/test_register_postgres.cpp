// What only a register on a PostgreSQL server does: several desks on one register at once, the
// server going away under them, the ways in (password, password file, refusals) and the schema
// version kept in a table.
#include "postgres_place.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdlib>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A fixed moment, so that visits placed at offsets from it (seconds in the desks, days elsewhere)
// have known, distinct times whatever day the tests run.
const QDateTime Noon(QDate(2026, 5, 4), QTime(12, 0));

// A desk saving `visits` visits for one patient as fast as it can, in a process of its own: the
// test program run again with only DISABLED_Desk selected, told where through the environment.
QProcess* StartDesk(const QString& database, qint64 patientId, int visits, QObject* owner)
{
    // The caller's QObject owns the process. If the test ends early, destroying the owner destroys
    // the QProcess too, which kills a desk still running.
    auto* desk = new QProcess(owner);
    // setProcessEnvironment replaces the whole environment, so the desk's variables are added to a
    // copy of this process's own; otherwise the child would lose everything it inherits.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child is another process and has no share in this one's Shared() object, so it must be
    // told where the running server is. DISABLED_Desk uses this folder as the host.
    environment.insert(QStringLiteral("ORVANTA_DESK_HOST"), TestPostgresServer::Shared().Folder());
    environment.insert(QStringLiteral("ORVANTA_DESK_DATABASE"), database);
    environment.insert(QStringLiteral("ORVANTA_DESK_PATIENT"), QString::number(patientId));
    environment.insert(QStringLiteral("ORVANTA_DESK_VISITS"), QString::number(visits));
    desk->setProcessEnvironment(environment);
    // start returns without waiting for the child, so two calls in a row give two desks that run
    // at the same time. The filter alone would not be enough: GoogleTest skips names with the
    // DISABLED_ prefix unless the other flag is given too.
    desk->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=*DISABLED_Desk")});
    return desk;
}

// The ids a finished desk acknowledged ("saved <id>" lines); the test fails unless it ended well.
QList<qint64> AcknowledgedIds(QProcess* desk)
{
    // Two minutes at most for a desk to end. The checks here are EXPECT and not ASSERT because
    // ASSERT returns from the function without a value, which does not compile where a list must
    // be returned.
    EXPECT_TRUE(desk->waitForFinished(120000));
    const QString output = QString::fromUtf8(desk->readAllStandardOutput());
    EXPECT_EQ(desk->exitStatus(), QProcess::NormalExit);
    // The exit code means something only after a normal exit, hence the check before it. A save
    // that throws in the desk makes its test fail, GoogleTest then exits with a nonzero code, and
    // the desk's output is shown here.
    EXPECT_EQ(desk->exitCode(), 0) << output.toStdString() << desk->readAllStandardError().toStdString();
    QList<qint64> ids;
    // GoogleTest's own progress lines are mixed into the same output, so only those with the
    // prefix count: "saved 17" loses its first 6 characters and gives 17.
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("saved ")))
            ids << line.mid(6).toLongLong();
    return ids;
}

// The body of the desk process, not a test in its own right: it needs the four variables StartDesk
// sets, and the DISABLED_ prefix keeps it out of ordinary runs.
TEST(RegisterPostgres, DISABLED_Desk)
{
    TPostgresSettings settings;
    settings.Host = qEnvironmentVariable("ORVANTA_DESK_HOST");
    settings.Database = qEnvironmentVariable("ORVANTA_DESK_DATABASE");
    settings.User = QString::fromLatin1(TestPostgresServer::User);
    const auto desk = TPatientRegister::OpenPostgres(settings, QString());
    const qint64 patient = qEnvironmentVariableIntValue("ORVANTA_DESK_PATIENT");
    // With 0 visits the loop never runs and the desk does nothing but open the register, which is
    // all the test of the empty database needs.
    const int visits = qEnvironmentVariableIntValue("ORVANTA_DESK_VISITS");
    for (int i = 0; i < visits; ++i) {
        // Both desks use the same moments and weights (visit 0 at noon with 50, visit 31 at 31
        // seconds past with 51), so their visits coincide on purpose; the process id in the note
        // tells them apart.
        TVisit visit = SampleVisit(patient, Noon.addSecs(i), 50 + i % 30, QStringLiteral("desk %1").arg(getpid()));
        desk->AddVisit(visit);
        // Printed only after AddVisit has returned and filled in the id, so each line stands for a
        // save the register has acknowledged.
        std::printf("saved %lld\n", static_cast<long long>(visit.Id));
    }
}

TEST(RegisterPostgres, TwoDesksOpeningAnEmptyDatabaseAtOnceBothGetTheSchema)
{
    const QString database = TestPostgresServer::Shared().NewDatabase();
    QObject owner;
    // Patient 0 is never used, as no visits are asked for. Both desks are started before either is
    // waited for, so that their openings can overlap.
    QProcess* first = StartDesk(database, 0, 0, &owner);
    QProcess* second = StartDesk(database, 0, 0, &owner);
    // The returned ids are of no interest here; the call waits for the desk and fails the test if
    // its opening failed.
    AcknowledgedIds(first);
    AcknowledgedIds(second);
    RawPostgres raw(database);
    // Exactly one row: a second desk that also wrote its version would leave 2, even if both had
    // exited well.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM schema_version")).toInt(), 1);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(),
              TPatientRegister::LatestSchemaVersion());
}

TEST(RegisterPostgres, TwoDesksSavingVisitsForOnePatientAtOnceLoseNone)
{
    PostgresPlace place;
    const auto reg = place.Open();
    TPatient patient{0, QStringLiteral("Compartida"), true, {}, QStringLiteral("H-1")};
    reg->AddPatient(patient);

    constexpr int perDesk = 200;
    QObject owner;
    QProcess* first = StartDesk(place.Database(), patient.Id, perDesk, &owner);
    QProcess* second = StartDesk(place.Database(), patient.Id, perDesk, &owner);
    // Both desks are already running when the first wait begins, so waiting for one after the
    // other does not put their saves in sequence.
    const QList<qint64> acknowledged = AcknowledgedIds(first) + AcknowledgedIds(second);
    ASSERT_EQ(acknowledged.size(), 2 * perDesk);

    // A set drops repeated ids. Its size of 400 therefore shows that no id was given twice, and
    // its equality with the acknowledged ids shows that what was stored is what the desks were
    // told, not merely the same number of visits.
    QSet<qint64> stored;
    for (const TVisitSummary& visit : reg->Visits(patient.Id))
        stored.insert(visit.Id);
    EXPECT_EQ(stored.size(), 2 * perDesk);
    EXPECT_EQ(stored, QSet<qint64>(acknowledged.begin(), acknowledged.end()));
}

TEST(RegisterPostgres, EachDeskSeesTheOthersNewVisitsOnItsNextRead)
{
    PostgresPlace place;
    // Two registers open on one database in the same process stand for two desks; neither is
    // reopened below, so what one reads of the other's work must come from the server.
    const auto front = place.Open();
    const auto back = place.Open();
    // Accents in the name and a leap day as birth date, so the comparison after reading back also
    // covers text encoding and dates.
    TPatient patient{0, QStringLiteral("José Núñez"), false, QDate(1980, 2, 29), QStringLiteral("N-7")};
    TVisit first = SampleVisit(0, Noon, 81.5, QStringLiteral("primera"));
    front->AddPatientWithVisit(patient, first);

    const QList<TPatient> found = back->FindPatients(QStringLiteral("jose"));
    ASSERT_EQ(found.size(), 1);
    ExpectSamePatient(found[0], patient);
    // AddPatientWithVisit has put the new id into patient, so the other desk can attach its visit
    // to it. The first visit was made with patient 0 because the id did not exist yet.
    TVisit second = SampleVisit(patient.Id, Noon.addDays(7), 80.25, QStringLiteral("segunda"));
    back->AddVisit(second);
    EXPECT_NE(second.Id, first.Id);

    // The front desk reads again through the connection it already had. The visits are expected
    // with the earlier one first.
    const QList<TVisit> seen = front->PatientVisits(patient.Id);
    ASSERT_EQ(seen.size(), 2);
    ExpectSameVisit(seen[0], first);
    ExpectSameVisit(seen[1], second);
}

TEST(RegisterPostgres, LosingTheServerMidSessionIsReportedAndRetryingReconnects)
{
    PostgresPlace place;
    const auto reg = place.Open();
    TPatient patient{0, QStringLiteral("Paciente"), true, {}, {}};
    reg->AddPatient(patient);

    TestPostgresServer& server = TestPostgresServer::Shared();
    // This is the server shared with the other tests, so the Start below is needed by them as well
    // as by the reconnection checked here.
    server.Stop();
    TVisit visit = SampleVisit(patient.Id, Noon, 70, QString());
    // The save is tried twice because the second attempt starts from a connection already known to
    // be broken and must report the same kind of error; the third attempt does the same for a
    // read.
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { reg->AddVisit(visit); }, [&] { reg->AddVisit(visit); }, [&] { reg->Visits(patient.Id); }}) {
        // Only ERegisterConnectionLost is caught. Any other exception leaves the loop and fails
        // the test, so the error's type is checked as well as its text.
        try {
            attempt();
            ADD_FAILURE() << "no error without a server";
        } catch (const ERegisterConnectionLost& lost) {
            EXPECT_TRUE(std::string(lost.what()).starts_with("No se pudo ")) << lost.what();
            EXPECT_NE(std::string(lost.what()).find("conexión con el servidor " + server.Folder().toStdString()),
                      std::string::npos)
                << lost.what();
        }
    }
    // A failed save must leave the id at 0, so that the same visit can be saved again as a new
    // one.
    EXPECT_EQ(visit.Id, 0);

    server.Start();
    // The same register object is used, without reopening it: reconnecting is its own task, done
    // when it is next asked for something.
    reg->AddVisit(visit);
    EXPECT_NE(visit.Id, 0);
    // One visit and not three: the two attempts made without a server left nothing that appears
    // later.
    ASSERT_EQ(reg->Visits(patient.Id).size(), 1);
    EXPECT_EQ(reg->Visits(patient.Id)[0].Id, visit.Id);
}

TEST(RegisterPostgres, AskedPasswordOrPasswordFileOpensAndEveryRefusalIsExplainedInSpanish)
{
    TestPostgresServer& server = TestPostgresServer::Shared();
    // Blanks, single quotes and a backslash are the characters that need quoting or escaping in a
    // libpq connection string, so a password put there unescaped would fail to open.
    const QString password = QStringLiteral("con 'comillas' y \\ barra");
    server.AddPasswordRole(QStringLiteral("recepcion"), password);
    TPostgresSettings desk = TestServerSettings(server.NewDatabase(QStringLiteral("recepcion")));
    desk.User = QStringLiteral("recepcion");

    EXPECT_NE(TPatientRegister::OpenPostgres(desk, password)->Description(), QString());

    QTemporaryDir folder(QStringLiteral(ORVANTA_TEST_TMP "/pgpass-XXXXXX"));
    QFile passwordFile(folder.filePath(QStringLiteral("pgpass")));
    ASSERT_TRUE(passwordFile.open(QIODevice::WriteOnly));
    // The fields are host, port, database, user and password, with * matching any value. A
    // backslash must be doubled in this file, and doubled again in the C++ literal: four here, two
    // in the file, one in the password.
    passwordFile.write("*:*:" + desk.Database.toUtf8() + ":recepcion:con 'comillas' y \\\\ barra\n");
    passwordFile.close();
    // On Unix libpq ignores a password file that the group or others can read, so the permissions
    // must be narrowed before the opening below.
    passwordFile.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    qputenv("PGPASSFILE", QFile::encodeName(passwordFile.fileName()));
    EXPECT_EQ(RegisterFailure([&] { TPatientRegister::OpenPostgres(desk, QString()); }), "");
    // Removed before the refusals: with the file still in force, the "no password" case would find
    // the password and open.
    qunsetenv("PGPASSFILE");

    struct Case {
        const char* Name;
        std::function<void(TPostgresSettings&, QString&)> Change;
        const char* Expected;
    };
    // The first four share the wording about having no connection. A port above 65535 and an
    // unknown mode are reported by their value instead, so the user sees which setting to correct.
    const Case cases[] = {
        {"no password", [](TPostgresSettings&, QString& p) { p.clear(); }, "no hay conexión con el servidor"},
        {"wrong password", [](TPostgresSettings&, QString& p) { p = QStringLiteral("otra"); }, "no hay conexión"},
        {"unknown database", [](TPostgresSettings& s, QString&) { s.Database = QStringLiteral("nada"); }, "no hay conexión"},
        {"nobody listening", [](TPostgresSettings& s, QString&) { s.Port = 5433; }, "no hay conexión"},
        {"port out of range", [](TPostgresSettings& s, QString&) { s.Port = 70000; }, "el puerto 70000 no es válido"},
        // The TLS mode goes into libpq's connection string as written: nothing else may ride on it.
        {"unknown TLS mode", [](TPostgresSettings& s, QString&) { s.SslMode = QStringLiteral("disable user=orvanta_test"); },
         "el modo de cifrado «disable user=orvanta_test» no existe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from settings and a password that have just opened the register and
        // changes one thing, so the refusal can only come from that change.
        TPostgresSettings settings = desk;
        QString given = password;
        c.Change(settings, given);
        const std::string failure = RegisterFailure([&] { TPatientRegister::OpenPostgres(settings, given); });
        EXPECT_TRUE(failure.starts_with("No se pudo abrir el registro: ")) << failure;
        EXPECT_NE(failure.find(c.Expected), std::string::npos) << failure;
    }
}

TEST(RegisterPostgres, TheSchemaVersionIsInATableAndANewerOneIsRefusedUntouched)
{
    PostgresPlace place;
    {
        const auto reg = place.Open();
        TPatient patient{0, QStringLiteral("Antes"), true, {}, {}};
        reg->AddPatient(patient);
    }
    RawPostgres raw(place.Database());
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(),
              TPatientRegister::LatestSchemaVersion());
    // One above the latest is the smallest version this program does not know, and it stays right
    // when the schema gains versions.
    const int newer = TPatientRegister::LatestSchemaVersion() + 1;
    raw.Exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(newer));

    const std::string failure = RegisterFailure([&] { place.Open(); });
    EXPECT_NE(failure.find("versión más reciente"), std::string::npos) << failure;
    // The refusal must not write its own version over the newer one, nor touch the patients.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(), newer);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT name FROM patients")).toString(), QStringLiteral("Antes"));
}

// A register the first version left on the server: the version-1 tables, without the search keys
// that version 2 added; they are computed for the patients already there.
TEST(RegisterPostgres, AFirstVersionRegisterIsMigratedWithItsData)
{
    PostgresPlace place;
    TPatient jose{0, QStringLiteral("José Núñez"), false, QDate(1960, 1, 31), QStringLiteral("HC-77")};
    TVisit visit = SampleVisit(0, Noon, 80.5, QStringLiteral("nota"));
    // The register is a temporary and is destroyed at the end of this statement, before the tables
    // are altered underneath it.
    place.Open()->AddPatientWithVisit(jose, visit);
    {
        RawPostgres raw(place.Database());
        raw.Exec(QStringLiteral("DROP TABLE search_terms"));
        raw.Exec(QStringLiteral("ALTER TABLE patients DROP COLUMN name_key, DROP COLUMN record_key"));
        // As the first version stored what was typed: blanks around and between the words.
        raw.Exec(QString::fromUtf8("UPDATE patients SET name = '  José   Núñez ', record_number = 'HC-77 '"));
        // Columns that came after the first version have to go too, or the migration would meet
        // columns it is about to add.
        for (const QString& statement : DropMethodColumns())
            raw.Exec(statement);
        raw.Exec(QStringLiteral("UPDATE schema_version SET version = 1"));
        // Checks the setup itself: if a key column were still there, the searches below could
        // succeed without the migration having computed anything. In LIKE the underscore stands
        // for any single character, so this covers every column name that ends in "key" after at
        // least one character.
        ASSERT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM information_schema.columns"
                                           " WHERE table_name = 'patients' AND column_name LIKE '%_key'")).toInt(), 0);
    }

    const auto reg = place.Open();
    // Other case and no accents: the row is found only if the migration computed the search key
    // for a patient stored before keys existed.
    const QList<TPatient> found = reg->FindPatients(QStringLiteral("JOSE nunez"));
    ASSERT_EQ(found.size(), 1);
    // Compared with the patient as first created, not with the row as altered, so "  José   Núñez
    // " must have become "José Núñez" and "HC-77 " must have become "HC-77".
    ExpectSamePatient(found[0], jose);
    EXPECT_EQ(reg->FindPatients(QStringLiteral("hc-7")).size(), 1);
    ExpectSameVisit(reg->PatientVisits(jose.Id).at(0), visit);
    EXPECT_EQ(RawPostgres(place.Database()).Value(QStringLiteral("SELECT version FROM schema_version")).toInt(),
              TPatientRegister::LatestSchemaVersion());
}

} // namespace

namespace {

// What a database holds, in one line: every relation of its schema with its kind, and the
// version table's and patients' rows when they are there.
QString Contents(RawPostgres& raw)
{
    // string_agg gives NULL over no rows, hence the coalesce to an empty text for an empty
    // database. Indexes and sequences are listed too, so the recipes case gives
    // "recetas:r,recetas_pkey:i".
    QString contents = raw.Value(QStringLiteral("SELECT coalesce(string_agg(relname || ':' || relkind::text, ',' ORDER BY relname), '')"
                                                " FROM pg_class WHERE relnamespace = 'public'::regnamespace"))
                           .toString();
    // The kind r is an ordinary table; a foreign table shows as f and is not queried. A lone
    // version table holding 2 gives "schema_version:r|2".
    if (contents.contains(QLatin1String("schema_version:r")))
        contents += QLatin1Char('|') + raw.Value(QStringLiteral("SELECT string_agg(version::text, ',') FROM schema_version")).toString();
    if (contents.contains(QLatin1String("patients:r")))
        contents += QLatin1Char('|') + raw.Value(QStringLiteral("SELECT count(*) FROM patients")).toString();
    return contents;
}

TEST(RegisterPostgres, OnlyAnEmptyDatabaseOrARegisterIsOpenedAndEveryRefusalLeavesItAsItWas)
{
    // The register's own tables, made by a first program, then changed into each case.
    const QString serverOption = QStringLiteral(" SERVER ficheros OPTIONS (filename '/dev/null')");
    struct Case {
        const char* Name;
        QStringList Statements;
        const char* Refusal;
    };
    // The refusal depends on the version table. Without an ordinary schema_version the database
    // counts as another program's, even when foreign tables carry the register's names and
    // columns. With one holding version 2 it counts as a register, and the complaint is then that
    // "patients" is not there, also when a foreign table has that name.
    const std::vector<Case> cases{
        {"other program's tables",
         {QStringLiteral("CREATE TABLE recetas (id INTEGER PRIMARY KEY, plato TEXT)"),
          QStringLiteral("INSERT INTO recetas VALUES (1, 'gazpacho')")},
         "la base de datos tiene datos de otro programa"},
        {"same table name, other program",
         {QStringLiteral("CREATE TABLE patients (id INTEGER PRIMARY KEY, nombre TEXT)"),
          QStringLiteral("INSERT INTO patients VALUES (1, 'Ana')")},
         "la base de datos tiene datos de otro programa"},
        {"version 2 without tables",
         {QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO schema_version VALUES (2)")},
         "le falta su tabla «patients»"},
        {"foreign tables of the same names",
         {QStringLiteral("CREATE EXTENSION IF NOT EXISTS file_fdw"),
          QStringLiteral("CREATE SERVER ficheros FOREIGN DATA WRAPPER file_fdw"),
          QStringLiteral("CREATE FOREIGN TABLE schema_version (version INTEGER)") + serverOption,
          QStringLiteral("CREATE FOREIGN TABLE patients (id BIGINT, name TEXT, female BOOLEAN, birth_date TEXT,"
                         " record_number TEXT, name_key TEXT, record_key TEXT)") + serverOption,
          QStringLiteral("CREATE FOREIGN TABLE visits (id BIGINT, patient_id BIGINT, moment TEXT, weight FLOAT,"
                         " notes TEXT, bmi FLOAT)") + serverOption},
         "la base de datos tiene datos de otro programa"},
        {"foreign register tables beside a real version table",
         {QStringLiteral("CREATE EXTENSION IF NOT EXISTS file_fdw"),
          QStringLiteral("CREATE SERVER ficheros FOREIGN DATA WRAPPER file_fdw"),
          QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
          QStringLiteral("INSERT INTO schema_version VALUES (2)"),
          QStringLiteral("CREATE FOREIGN TABLE patients (id BIGINT, name TEXT, female BOOLEAN, birth_date TEXT,"
                         " record_number TEXT, name_key TEXT, record_key TEXT)") + serverOption,
          QStringLiteral("CREATE FOREIGN TABLE visits (id BIGINT, patient_id BIGINT, moment TEXT, weight FLOAT,"
                         " notes TEXT, bmi FLOAT)") + serverOption},
         "le falta su tabla «patients»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a place of its own, since several of them create relations with the same
        // names.
        PostgresPlace place;
        RawPostgres raw(place.Database());
        for (const QString& statement : c.Statements)
            raw.Exec(statement);
        // Taken after the case's statements and before the opening, so the comparison at the end
        // shows only what the refused opening did: a table created, a version rewritten or a
        // patient added.
        const QString before = Contents(raw);
        const std::string failure = RegisterFailure([&] { place.Open(); });
        EXPECT_TRUE(failure.starts_with("No se pudo abrir el registro: ")) << failure;
        EXPECT_NE(failure.find(c.Refusal), std::string::npos) << failure;
        EXPECT_EQ(Contents(raw), before);
    }
}

TEST(RegisterPostgres, ADeskSavingAVisitForAPatientAnotherDeskDeletedIsToldAndStoresNothing)
{
    PostgresPlace place;
    const auto front = place.Open();
    const auto back = place.Open();
    TPatient patient{0, QStringLiteral("Borrada"), true, {}, QStringLiteral("B-1")};
    TVisit first = SampleVisit(0, Noon, 70, QString());
    front->AddPatientWithVisit(patient, first);

    front->DeletePatient(patient.Id);
    // Carries the id of a patient that no longer exists, as a desk would that still has the
    // patient on screen.
    TVisit late = SampleVisit(patient.Id, Noon.addDays(1), 69, QStringLiteral("tarde"));
    // A Spanish summary, then the server's own words.
    const std::string failure = RegisterFailure([&] { back->AddVisit(late); });
    EXPECT_TRUE(failure.starts_with("No se pudo guardar la visita: los datos no concuerdan con el registro (puede que "
                                    "otro puesto haya borrado el paciente) (detalle del servidor: "))
        << failure;
    EXPECT_NE(failure.find("foreign key"), std::string::npos) << failure;
    // The id stays at 0, and the empty visits table below shows that the deletion also took the
    // patient's first visit with it.
    EXPECT_EQ(late.Id, 0);
    RawPostgres raw(place.Database());
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM visits")).toInt(), 0);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM patients")).toInt(), 0);
    // The desk goes on working.
    TPatient next{0, QStringLiteral("Siguiente"), true, {}, {}};
    // PostgreSQL rejects every statement in a transaction that has failed until it is rolled back,
    // so this save on the same connection also shows that the failed one left no transaction open.
    TVisit visit = SampleVisit(0, Noon.addDays(2), 68, QString());
    back->AddPatientWithVisit(next, visit);
    EXPECT_EQ(front->Visits(next.Id).size(), 1);
}

TEST(RegisterPostgres, AMigrationFailingHalfWayLeavesTheOlderRegisterWhole)
{
    PostgresPlace place;
    TPatient jose{0, QStringLiteral("José Núñez"), false, QDate(1960, 1, 31), QStringLiteral("HC-77")};
    TVisit visit = SampleVisit(0, Noon, 80.5, QStringLiteral("nota"));
    place.Open()->AddPatientWithVisit(jose, visit);
    RawPostgres raw(place.Database());
    // Version 1 plus a column the second step also adds: its first statement succeeds, its
    // second fails.
    raw.Exec(QStringLiteral("ALTER TABLE patients DROP COLUMN name_key"));
    // The version decides which steps run, so lowering it makes the next opening repeat the second
    // step on tables where record_key already exists.
    raw.Exec(QStringLiteral("UPDATE schema_version SET version = 1"));

    const std::string failure = RegisterFailure([&] { place.Open(); });
    EXPECT_TRUE(failure.starts_with("No se pudo preparar el registro: ")) << failure;
    // PostgreSQL can roll back changes to tables, so the name_key column added by the step's first
    // statement must be gone again, and the version must still be 1.
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT version FROM schema_version")).toInt(), 1);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM information_schema.columns"
                                       " WHERE table_name = 'patients' AND column_name = 'name_key'")).toInt(), 0);
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT name || '|' || record_number FROM patients")).toString(),
              QStringLiteral("José Núñez|HC-77"));
    EXPECT_EQ(raw.Value(QStringLiteral("SELECT weight FROM visits")).toDouble(), 80.5);
}

} // namespace

// A server that offers no TLS, as libpq meets it when the mode requires TLS: a listener on the
// loopback answering every request for encryption with "N".
TEST(RegisterPostgres, AServerOfferingNoTlsIsRefusedInSpanishWithLibpqsOwnWordsAfter)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and bind lets the system choose a free one; getsockname then writes
    // the chosen port into the same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the thread does, so a client that connects before accept is reached
    // waits in the queue and is not refused.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);
    // Serves a single connection. A request for encryption is 8 bytes long, and MSG_WAITALL waits
    // for all of them. The loop allows for more than one request on the connection and ends when
    // the client closes it. MSG_NOSIGNAL keeps a send to a closed connection from ending the test
    // program with SIGPIPE.
    std::thread server([listener] {
        const int client = ::accept(listener, nullptr, nullptr);
        char request[8];
        while (client >= 0 && ::recv(client, request, sizeof request, MSG_WAITALL) == sizeof request)
            if (::send(client, "N", 1, MSG_NOSIGNAL) != 1)
                break;
        ::close(client);
    });
    // With "require" libpq must give up on the answer "N"; a mode that only prefers encryption
    // would go on without it.
    TPostgresSettings settings{QStringLiteral("127.0.0.1"), port, QStringLiteral("registro"),
                               QStringLiteral("consulta"), QStringLiteral("require")};
    const std::string failure = RegisterFailure([&] { TPatientRegister::OpenPostgres(settings, QStringLiteral("x")); });
    // The thread ends once the client has closed its connection, and it uses the listener until
    // then, so the join comes before the listener is closed.
    server.join();
    ::close(listener);
    // libpq's words follow as it words them; newer versions put where it connected first.
    const std::string summary = QStringLiteral("No se pudo abrir el registro: el servidor 127.0.0.1:%1/registro no "
                                               "admite conexiones cifradas (TLS), que el modo «require» exige; pida "
                                               "a quien lo administra que active TLS en el servidor (detalle: ")
                                    .arg(port)
                                    .toStdString();
    EXPECT_EQ(failure.substr(0, summary.size()), summary) << failure;
    // The summary opens a bracket with "(detalle: " and this ending closes it, so libpq's own
    // words must stand inside the sentence, whatever comes between the two.
    EXPECT_TRUE(failure.ends_with("server does not support SSL, but SSL was required).")) << failure;
}
