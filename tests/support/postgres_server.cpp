/*
 * Runs a private PostgreSQL server for the tests, reached through a Unix socket in its own
 * temporary folder. The constructor makes the folder, forks a guard process that will clean up,
 * and only then creates the cluster, writes its settings and starts it. The guard waits on a pipe
 * held by this process, so cleanup follows both the destructor and a sudden death. Command-line
 * tools run through RunAsServerUser and SQL through Execute; both throw std::runtime_error on
 * failure.
 */
#include "postgres_server.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const QString binaries = QStringLiteral("/usr/lib/postgresql/15/bin/");

// initdb and postgres refuse to run as root: then they run as the system user that Debian's
// postgresql package creates, and the folder belongs to it.
QStringList ServerUserPrefix()
{
    if (geteuid() != 0)
        return {};
    return {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")};
}

std::vector<std::string> Bytes(const QStringList& arguments)
{
    std::vector<std::string> bytes;
    for (const QString& argument : arguments)
        bytes.push_back(argument.toStdString());
    return bytes;
}

// The pointers lead into the strings of bytes, so that vector must outlive the call that uses them
// and stay unchanged. The closing null marks the end of the list for execv and posix_spawnp.
std::vector<char*> Argv(std::vector<std::string>& bytes)
{
    std::vector<char*> argv;
    for (std::string& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    return argv;
}

// Doubled quotes keep the text one literal, in SQL and in postgresql.conf alike: o'neil becomes
// 'o''neil'.
QString SqlLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void Append(const QString& file, const QByteArray& text)
{
    QFile f(file);
    if (!f.open(QIODevice::Append) || f.write(text) != text.size())
        throw std::runtime_error("cannot write " + file.toStdString());
}

} // namespace

TestPostgresServer& TestPostgresServer::Shared()
{
    static TestPostgresServer server;
    return server;
}

TestPostgresServer::TestPostgresServer()
{
    // Short and fixed in length: a socket path has to fit in about a hundred bytes.
    QByteArray folder = QFile::encodeName(QDir::tempPath() + QStringLiteral("/orvanta-pg-XXXXXX"));
    // The part after the temporary path takes 18 bytes, so a path over 42 bytes falls back to
    // /tmp.
    if (folder.size() > 60)
        folder = "/tmp/orvanta-pg-XXXXXX";
    // mkdtemp replaces the six X in place, so the buffer then holds the real name. The folder is
    // open to its owner alone, hence the chown below when root.
    if (mkdtemp(folder.data()) == nullptr)
        throw std::runtime_error("cannot make a folder for the PostgreSQL server");
    FFolder = QFile::decodeName(folder);
    if (geteuid() == 0) {
        const passwd* account = getpwnam("postgres");
        if (account == nullptr || chown(folder.constData(), account->pw_uid, account->pw_gid) != 0)
            throw std::runtime_error("the tests run as root and need the postgres system user");
    }

    // The guard: it reads its end of the pipe until the program's end closes the other one, then
    // stops the server and removes the folder. It has a session of its own, so a signal to the
    // test's process group does not take it along before it has cleaned up.
    int pipeEnds[2];
    // Close-on-exec keeps the write end out of the tools and the server started later: a server
    // holding a copy would stop cat from seeing the end of the pipe.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the guard's pipe");
    // In the shell, sh becomes $0 and the folder $1; after the shift, "$@" is the optional runuser
    // prefix and pg_ctl. Semicolons join the commands, so the folder is removed even when the
    // server is not running and pg_ctl fails.
    QStringList guard = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("cat >/dev/null; d=$1; shift; \"$@\" -D \"$d/data\" -m immediate -w -s stop"
                                        " >/dev/null 2>&1; rm -rf \"$d\""),
                         QStringLiteral("sh"), FFolder};
    guard << ServerUserPrefix() << binaries + QStringLiteral("pg_ctl");
    // Built before the fork, so the child has only system calls to make before execv.
    std::vector<std::string> guardBytes = Bytes(guard);
    std::vector<char*> guardArgv = Argv(guardBytes);
    FGuard = fork();
    if (FGuard == 0) {
        setsid();
        dup2(pipeEnds[0], STDIN_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close_range(3, ~0U, 0);
        execv(guardArgv[0], guardArgv.data());
        _exit(127);
    }
    close(pipeEnds[0]);
    FGuardPipe = pipeEnds[1];
    if (FGuard < 0)
        throw std::runtime_error("cannot start the guard of the PostgreSQL server");

    RunAsServerUser({binaries + QStringLiteral("initdb"), QStringLiteral("-D"), FFolder + QStringLiteral("/data"),
                     QStringLiteral("-U"), QString::fromLatin1(User), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--locale=C"), QStringLiteral("-N")});
    // Only the socket, and only in our folder; no durability needed for data that dies with the
    // test. The superuser comes in without a password; every other role gives one.
    Append(FFolder + QStringLiteral("/data/postgresql.conf"),
           "\nlisten_addresses = ''\nunix_socket_directories = " + SqlLiteral(FFolder).toUtf8() +
               "\nfsync = off\nfull_page_writes = off\nmax_connections = 40\nshared_buffers = 16MB\n");
    // initdb leaves its own rules here and the first matching line decides, so the file is
    // replaced, with the superuser's line ahead of the one for all.
    QFile::remove(FFolder + QStringLiteral("/data/pg_hba.conf"));
    Append(FFolder + QStringLiteral("/data/pg_hba.conf"),
           "local all " + QByteArray(User) + " trust\nlocal all all scram-sha-256\n");
    Start();
}

TestPostgresServer::~TestPostgresServer()
{
    // Closing the pipe is the guard's signal; waiting for it leaves nothing running or on disk.
    close(FGuardPipe);
    int status = 0;
    while (waitpid(FGuard, &status, 0) < 0 && errno == EINTR) {
    }
}

// Waits for the tool and throws unless it exits with 0. Output is appended to tools.log, so the
// exception's text also holds what earlier tools printed.
void TestPostgresServer::RunAsServerUser(const QStringList& arguments) const
{
    const QString log = FFolder + QStringLiteral("/tools.log");
    std::vector<std::string> bytes = Bytes(ServerUserPrefix() + arguments);
    std::vector<char*> argv = Argv(bytes);
    const QByteArray logName = QFile::encodeName(log);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logName.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned == 0)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        QFile output(log);
        output.open(QIODevice::ReadOnly);
        throw std::runtime_error(arguments.join(QLatin1Char(' ')).toStdString() + " failed:\n" +
                                 output.readAll().toStdString());
    }
}

void TestPostgresServer::Start()
{
    RunAsServerUser({binaries + QStringLiteral("pg_ctl"), QStringLiteral("-D"), FFolder + QStringLiteral("/data"),
                     QStringLiteral("-l"), FFolder + QStringLiteral("/server.log"), QStringLiteral("-w"),
                     QStringLiteral("-s"), QStringLiteral("start")});
}

// Immediate mode ends the server without a shutdown checkpoint. The data folder stays, and a later
// Start goes through crash recovery.
void TestPostgresServer::Stop()
{
    RunAsServerUser({binaries + QStringLiteral("pg_ctl"), QStringLiteral("-D"), FFolder + QStringLiteral("/data"),
                     QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("-s"),
                     QStringLiteral("stop")});
}

void TestPostgresServer::Execute(const QString& statement)
{
    const QString name = QUuid::createUuid().toString();
    // removeDatabase needs the connection object and query gone, so both end with the block below;
    // the error text outlives them and is thrown after the removal.
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // libpq takes a host name beginning with a slash as the socket's folder; the port then
        // only picks the socket's file name.
        db.setHostName(FFolder);
        db.setPort(Port);
        db.setUserName(QString::fromLatin1(User));
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            error = db.lastError().text();
        else if (QSqlQuery query(db); !query.exec(statement))
            error = query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw std::runtime_error(statement.toStdString() + ": " + error.toStdString());
}

QString TestPostgresServer::NewDatabase(const QString& owner)
{
    const QString name = QStringLiteral("test_%1").arg(++FDatabases);
    Execute(QStringLiteral("CREATE DATABASE ") + name +
            (owner.isEmpty() ? QString() : QStringLiteral(" OWNER \"%1\"").arg(owner)));
    return name;
}

void TestPostgresServer::AddPasswordRole(const QString& role, const QString& password)
{
    // Both arguments go in at one pass, so a %1 inside the password stays as given.
    Execute(QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD %2").arg(role, SqlLiteral(password)));
}
