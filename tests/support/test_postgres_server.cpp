// The PostgreSQL test server itself: reachable through its socket only, stoppable mid-session,
// and gone without a trace when its program ends, even by a crash.
#include "pdf_tools.h"
#include "postgres_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace {

// An open connection to `database` on the shared server, closed and removed with the object.
class Connection {
public:
    explicit Connection(const QString& database, const QString& user = QString::fromLatin1(TestPostgresServer::User),
                        const QString& password = {})
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
        db.setHostName(TestPostgresServer::Shared().Folder());
        db.setPort(TestPostgresServer::Port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(password);
        db.open();
    }
    ~Connection() { QSqlDatabase::removeDatabase(FName); }
    QSqlDatabase Db() const { return QSqlDatabase::database(FName, false); }
    // The first column of the first row, or the error's text.
    std::string Value(const QString& sql) const
    {
        QSqlQuery query(Db());
        if (!query.exec(sql))
            return "error: " + query.lastError().text().toStdString();
        return query.next() ? query.value(0).toString().toStdString() : "no row";
    }

private:
    const QString FName = QStringLiteral("check");
};

} // namespace

TEST(PostgresServer, ServesFreshDatabasesOnItsSocketOnly)
{
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")));
    TestPostgresServer& server = TestPostgresServer::Shared();
    EXPECT_TRUE(QFileInfo::exists(server.Folder() + QStringLiteral("/.s.PGSQL.5432")));

    const QString first = server.NewDatabase();
    {
        Connection connection(first);
        ASSERT_TRUE(connection.Db().isOpen()) << connection.Db().lastError().text().toStdString();
        EXPECT_EQ(connection.Value(QStringLiteral("SELECT current_setting('listen_addresses')")), "");
        EXPECT_EQ(connection.Value(QStringLiteral("SELECT current_setting('server_version_num')::int / 10000")), "15");
        EXPECT_EQ(connection.Value(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database "
                                                  "WHERE datname = current_database()")),
                  "UTF8");
        EXPECT_TRUE(QSqlQuery(connection.Db()).exec(QStringLiteral("CREATE TABLE t (x int)")));
    }
    Connection second(server.NewDatabase());
    EXPECT_EQ(second.Value(QStringLiteral("SELECT count(*) FROM pg_tables WHERE tablename = 't'")), "0");
}

TEST(PostgresServer, OtherRolesNeedTheirPassword)
{
    TestPostgresServer& server = TestPostgresServer::Shared();
    server.AddPasswordRole(QStringLiteral("desk"), QStringLiteral("s3cret 'quoted'"));
    const QString database = server.NewDatabase("desk");
    EXPECT_FALSE(Connection(database, "desk").Db().isOpen());
    EXPECT_FALSE(Connection(database, QStringLiteral("desk"), QStringLiteral("wrong")).Db().isOpen());
    Connection right(database, QStringLiteral("desk"), QStringLiteral("s3cret 'quoted'"));
    EXPECT_EQ(right.Value(QStringLiteral("SELECT current_user")), "desk");
}

TEST(PostgresServer, StopsUnderItsClientsAndStartsAgain)
{
    TestPostgresServer& server = TestPostgresServer::Shared();
    const QString database = server.NewDatabase();
    {
        Connection connection(database);
        QSqlQuery query(connection.Db());
        ASSERT_TRUE(query.exec(QStringLiteral("CREATE TABLE kept (x int)")));
        ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO kept VALUES (7)")));
        server.Stop();
        EXPECT_TRUE(connection.Value(QStringLiteral("SELECT 1")).starts_with("error: "));
        server.Start();
    }
    EXPECT_EQ(Connection(database).Value(QStringLiteral("SELECT x FROM kept")), "7");
}

// Run only by the next test, as a program of its own that dies with its server running.
TEST(PostgresServer, DISABLED_CrashWithTheServerRunning)
{
    std::printf("server folder: %s\n", qPrintable(TestPostgresServer::Shared().Folder()));
    std::fflush(stdout);
    std::abort();
}

TEST(PostgresServer, NothingIsLeftWhenItsProgramCrashes)
{
    const ToolResult crashed = RunTool("/proc/" + std::to_string(getpid()) +
                                       "/exe --gtest_also_run_disabled_tests "
                                       "--gtest_filter=PostgresServer.DISABLED_CrashWithTheServerRunning");
    EXPECT_NE(crashed.ExitCode, 0);
    std::smatch folder;
    ASSERT_TRUE(std::regex_search(crashed.Output, folder, std::regex("server folder: (\\S+)"))) << crashed.Output;
    const QString path = QString::fromStdString(folder[1]);
    ASSERT_TRUE(path.startsWith(QDir::tempPath()) || path.startsWith(QStringLiteral("/tmp/"))) << folder[1];

    // The guard cleans up as soon as it sees the program gone; give it a generous while.
    QDeadlineTimer deadline(30000);
    while (QFileInfo::exists(path) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(QFileInfo::exists(path));
    // "[-]D" keeps pgrep's own shell, whose command line holds the pattern, out of the match.
    EXPECT_EQ(RunTool("pgrep -f -- '[-]D " + folder[1].str() + "/data'").Output, "");
}
