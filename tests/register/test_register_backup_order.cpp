// The order of a backup's system calls, as this test program records them by standing in for the
// C library's fsync and rename: the copy is synced before it is renamed over the target, the
// folder after; and a target that some program begins to use while the copy is written is still
// refused just before the rename, the target left as it was.
#include "register_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Calls;
std::function<void()> OnFirstFileSync;

std::string PathOf(int fd)
{
    char buffer[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string("?");
}

std::string Name(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

} // namespace

// Every fsync and rename of the program comes here first: recorded by name, then done.
extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    const std::string path = PathOf(fd);
    Calls.push_back("fsync " + Name(path));
    if (OnFirstFileSync && Name(path).starts_with(".copia.sqlite.")) {
        auto hook = std::move(OnFirstFileSync);
        OnFirstFileSync = nullptr;
        hook();
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    Calls.push_back("rename " + Name(from) + " " + Name(to));
    return real(from, to);
}

namespace {

TEST(RegisterBackupOrder, TheCopyIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    SqlitePlace place;
    const auto reg = place.Open();
    TPatient patient{0, QStringLiteral("Núria"), true, {}, {}};
    reg->AddPatient(patient);
    const QString target = place.Folder() + QStringLiteral("/copia.sqlite");
    Calls.clear();
    reg->Backup(target);

    std::vector<std::string> relevant;
    std::string temporary;
    for (const std::string& call : Calls) {
        if (call.starts_with("rename .copia.sqlite.")) {
            temporary = call.substr(7, call.find(' ', 7) - 7);
            relevant.push_back(call);
        }
    }
    ASSERT_EQ(relevant.size(), 1u) << testing::PrintToString(Calls);
    // The copy may be synced more than once while SQLite writes it, and the folder while its
    // journal comes and goes: what counts is a sync of the copy before its rename and one of the
    // folder after it.
    const std::string rename = "rename " + temporary + " copia.sqlite";
    const std::string folder = "fsync " + QFileInfo(place.Folder()).fileName().toStdString();
    const auto renamed = std::find(Calls.begin(), Calls.end(), rename);
    ASSERT_NE(renamed, Calls.end());
    EXPECT_NE(std::find(Calls.begin(), renamed, "fsync " + temporary), renamed)
        << "the copy synced before its rename: " << testing::PrintToString(Calls);
    EXPECT_NE(std::find(renamed, Calls.end(), folder), Calls.end())
        << "the folder synced after the rename: " << testing::PrintToString(Calls);
    EXPECT_EQ(RawSqlite(target).Value(QStringLiteral("SELECT name FROM patients")).toString(), QStringLiteral("Núria"));
}

TEST(RegisterBackupOrder, ATargetThatComesIntoUseWhileTheCopyIsWrittenIsNotReplaced)
{
    SqlitePlace place;
    const auto reg = place.Open();
    TPatient patient{0, QStringLiteral("Núria"), true, {}, {}};
    reg->AddPatient(patient);
    const QString target = place.Folder() + QStringLiteral("/copia.sqlite");
    {
        RawSqlite other(target);
        other.Exec(QStringLiteral("CREATE TABLE recetas (plato TEXT)"));
    }
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Another program starts on the target while the copy is being synced: its journal appears.
    OnFirstFileSync = [&] {
        QFile journal(target + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    };
    const std::string failure = RegisterFailure([&] { reg->Backup(target); });
    EXPECT_TRUE(failure.starts_with("No se pudo hacer la copia de seguridad: ")) << failure;
    EXPECT_NE(failure.find("es un registro en uso"), std::string::npos) << failure;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_FALSE(OnFirstFileSync);
    // Nothing of the copy is left behind.
    QStringList left = QDir(place.Folder()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("copia.sqlite"), QStringLiteral("copia.sqlite-journal"),
                                 QStringLiteral("registro.sqlite"), QStringLiteral("registro.sqlite-shm"),
                                 QStringLiteral("registro.sqlite-wal")}));
}

} // namespace
