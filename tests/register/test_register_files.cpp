// What is at the register's place and around it: a file too short to be a database, or something
// that is no regular file, is refused and left as it was; a register its owner made read-only
// (0400) is opened for reading only and stays so; the private copies the register works on are
// kept in a 0700 folder of the program's own, and those a dead process left are removed.
#include "register_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 30));

// A regular file's bytes; opening a pipe to read it would wait for a writer.
QByteArray Read(const QString& file)
{
    if (!QFileInfo(file).isFile())
        return "no regular file";
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

int Mode(const QString& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return int(info.st_mode & 07777);
}

QStringList FolderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

TEST(RegisterFiles, AShortFileOrOneThatIsNoRegularFileIsRefusedUnchanged)
{
    struct Case {
        const char* Name;
        std::function<void(const QString&)> Make;
        const char* Reason;
    };
    const auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
    };
    const std::vector<Case> cases{
        {"one byte", write("x"), "tiene 1 bytes y no es un registro de pacientes ni un archivo vacío"},
        {"a hundred bytes", write(QByteArray(100, 'a')), "tiene 100 bytes y no es un registro"},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); }, "no es un archivo normal"},
        {"a named pipe", [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
         "no es un archivo normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SqlitePlace place;
        c.Make(place.File());
        const QByteArray before = Read(place.File());
        const QStringList around = FolderFiles(place.Folder());
        const std::string failure = RegisterFailure([&] { place.Open(); });
        EXPECT_TRUE(failure.starts_with("No se pudo abrir el registro: " + place.File().toStdString())) << failure;
        EXPECT_NE(failure.find(c.Reason), std::string::npos) << failure;
        EXPECT_NE(failure.find("no se ha modificado"), std::string::npos) << failure;
        EXPECT_EQ(Read(place.File()), before);
        EXPECT_EQ(FolderFiles(place.Folder()), around);
    }
}

// Root may write any file, so the owner's write bit is what says the register is read-only.
TEST(RegisterFiles, ARegisterItsOwnerMadeReadOnlyIsOpenedForReadingAndStaysSo)
{
    SqlitePlace place;
    TPatient patient{0, QStringLiteral("Nuria Gil"), true, {}, {}};
    {
        const auto reg = place.Open();
        TVisit first = SampleVisit(0, Morning, 60, QString());
        reg->AddPatientWithVisit(patient, first);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(place.File()).constData(), 0400), 0);
    const QByteArray before = Read(place.File());
    {
        const auto reg = place.Open();
        EXPECT_EQ(reg->ReadOnlyReason(), QStringLiteral("el archivo del registro es de solo lectura (su dueño le quitó "
                                                        "el permiso de escritura) y se abrió solo para leer"));
        EXPECT_EQ(reg->FindPatients(QStringLiteral("nuria")).size(), 1);
        EXPECT_EQ(reg->Visits(patient.Id).size(), 1);
        TVisit next = SampleVisit(patient.Id, Morning.addDays(7), 59, QString());
        EXPECT_EQ(RegisterFailure([&] { reg->AddVisit(next); }),
                  "No se pudo guardar la visita: el archivo del registro es de solo lectura (su dueño le quitó el "
                  "permiso de escritura) y se abrió solo para leer.");
    }
    EXPECT_EQ(Mode(place.File()), 0400);
    EXPECT_EQ(Read(place.File()), before);
    EXPECT_EQ(FolderFiles(place.Folder()), QStringList{QStringLiteral("registro.sqlite")});
}

TEST(RegisterFiles, PrivateCopiesAreKeptInAFolderOfTheProgramsOwnAndLeftoversRemoved)
{
    const QTemporaryDir cache(QStringLiteral(ORVANTA_TEST_TMP "/cache-XXXXXX"));
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    const QString root = cache.path() + QStringLiteral("/Orvanta/copias-privadas");

    // What a process killed while it read an older copy left behind.
    const pid_t gone = ::fork();
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const QString leftover = root + QStringLiteral("/%1-abcdef").arg(gone);
    ASSERT_TRUE(QDir().mkpath(leftover));
    {
        QFile f(leftover + QStringLiteral("/registro.sqlite"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("datos de un paciente");
    }
    TPatientRegister::RemoveLeftoverPrivateCopies();
    EXPECT_FALSE(QFileInfo::exists(leftover));

    // An older backup is read through a private copy brought up to date there.
    SqlitePlace place;
    const QString older = place.Folder() + QStringLiteral("/anterior.sqlite");
    {
        const auto reg = place.Open();
        TPatient patient{0, QStringLiteral("Ana"), true, {}, {}};
        reg->AddPatient(patient);
        reg->Backup(older);
    }
    {
        RawSqlite raw(older);
        for (const QString& statement : DropMethodColumns())
            raw.Exec(statement);
        raw.Exec(QStringLiteral("PRAGMA user_version = 4"));
    }
    {
        const auto copy = TPatientRegister::OpenSqliteCopy(older);
        EXPECT_EQ(copy->FindPatients(QStringLiteral("ana")).size(), 1);
        EXPECT_EQ(Mode(root), 0700);
        const QStringList working = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(working.size(), 1);
        EXPECT_TRUE(working[0].startsWith(QStringLiteral("%1-").arg(::getpid()))) << working[0].toStdString();
        EXPECT_EQ(Mode(root + u'/' + working[0]), 0700);
        EXPECT_TRUE(QFileInfo::exists(root + u'/' + working[0] + QStringLiteral("/registro.sqlite")));
    }
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
}
