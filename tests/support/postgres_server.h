// A real PostgreSQL server for the tests that need one: a fresh cluster in a temporary folder,
// reachable only through a Unix socket in that folder (no network), with password-less access for
// the superuser TestPostgresServer::User. One server per test program, started at first use.
//
// When the program ends, however it ends (a failed test, an abort, even SIGKILL), a guard process
// that waits on a pipe from it stops the server and removes the folder, so nothing is left behind.
#pragma once

#include <QString>

#include <sys/types.h>

class TestPostgresServer {
public:
    static constexpr const char* User = "orvanta_test";
    static constexpr int Port = 5432;

    // The program's server, started (and waited for) at the first call; throws std::runtime_error
    // with the tools' output when it cannot start.
    static TestPostgresServer& Shared();

    TestPostgresServer(const TestPostgresServer&) = delete;
    TestPostgresServer& operator=(const TestPostgresServer&) = delete;

    // The cluster's folder, which also holds the socket: the host name clients connect to.
    const QString& Folder() const { return FFolder; }
    // A new empty database with a name of its own, so tests never see each other's rows; owned by
    // `owner` when given, by User otherwise.
    QString NewDatabase(const QString& owner = {});
    // Adds a login role with a password, for the tests of password authentication (the socket
    // asks every role but User for a password).
    void AddPasswordRole(const QString& role, const QString& password);

    // Stops the server at once, as a crash or a lost network would look to its clients, and
    // starts it again; the data stays.
    void Stop();
    void Start();

private:
    TestPostgresServer();
    ~TestPostgresServer();

    void RunAsServerUser(const QStringList& arguments) const;
    void Execute(const QString& statement);

    QString FFolder;
    int FGuardPipe = -1;
    pid_t FGuard = -1;
    int FDatabases = 0;
};
