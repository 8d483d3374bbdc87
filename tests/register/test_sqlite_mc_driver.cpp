// The register's own Qt SQL driver over SQLite3 Multiple Ciphers: values in and out, positional
// and named parameters, transactions, errors, and the library kept apart from the system's
// libsqlite3 that QSQLITE brings into the same process.
#include "sqlite_mc_driver.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// Fixture that gives each test a database file in a temporary folder, opened through the
// register's driver. SetUp registers the driver before asking Qt for a connection of that type,
// the tests run SQL through Exec or through their own queries on FDb, and TearDown closes and
// unregisters the connection.
class SqliteMcDriver : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FFolder.isValid());
        TSqliteMcDriver::Register();
        // Counter is static, so it keeps counting across fixture objects: the first test in the
        // process gets driver-test-1, the next driver-test-2. Qt replaces a connection when its
        // name is added again, so the names must not repeat.
        FName = QStringLiteral("driver-test-%1").arg(++Counter);
        FDb = QSqlDatabase::addDatabase(QString::fromLatin1(TSqliteMcDriver::Name), FName);
        FDb.setDatabaseName(FFolder.filePath(QStringLiteral("prueba.sqlite")));
        ASSERT_TRUE(FDb.open()) << FDb.lastError().text().toStdString();
    }
    void TearDown() override
    {
        FDb.close();
        // FDb is a handle to a shared connection. It has to let go before removeDatabase, or Qt
        // warns that the connection is still in use.
        FDb = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }

    void Exec(const QString& sql)
    {
        QSqlQuery query(FDb);
        // A failed ASSERT returns from Exec only: the test is marked as failed, but its next
        // statement still runs.
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }

    static inline int Counter = 0;
    // The folder is deleted with the fixture object, after TearDown has closed the database file
    // in it.
    QTemporaryDir FFolder;
    QString FName;
    QSqlDatabase FDb;
};

TEST_F(SqliteMcDriver, ValuesOfEveryKindComeBackAsStored)
{
    Exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)"));
    QSqlQuery insert(FDb);
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t (i, r, s, b, n) VALUES (?, ?, ?, ?, ?)")));
    insert.addBindValue(qlonglong(9007199254740993LL)); // beyond a double's exact integers
    insert.addBindValue(72.5);
    insert.addBindValue(QStringLiteral("Núñez 'Ñandú' 漢字"));
    // The explicit length keeps the leading zero byte; without it the array would end there and be
    // empty.
    insert.addBindValue(QByteArray("\0\x01\xff", 3));
    insert.addBindValue(QString()); // a null string is SQL NULL, as with Qt's own drivers
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    // The insert leaves id out, so SQLite assigns the key itself, and the first row of an empty
    // table gets 1.
    EXPECT_EQ(insert.lastInsertId().toLongLong(), 1);
    EXPECT_EQ(insert.numRowsAffected(), 1);

    QSqlQuery select(FDb);
    // typeof(n) asks SQLite what it stored. An empty string in place of NULL would come back as
    // "text".
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT i, r, s, b, n, typeof(n) FROM t")));
    ASSERT_TRUE(select.next());
    // A detour through double would give 9007199254740992 here, one less.
    EXPECT_EQ(select.value(0).toLongLong(), 9007199254740993LL);
    EXPECT_EQ(select.value(1).toDouble(), 72.5);
    EXPECT_EQ(select.value(2).toString(), QStringLiteral("Núñez 'Ñandú' 漢字"));
    EXPECT_EQ(select.value(3).toByteArray(), QByteArray("\0\x01\xff", 3));
    EXPECT_TRUE(select.isNull(4));
    EXPECT_EQ(select.value(5).toString(), QStringLiteral("null"));
    EXPECT_EQ(select.record().fieldName(2), QStringLiteral("s"));
    EXPECT_FALSE(select.next());
}

TEST_F(SqliteMcDriver, NamedParametersRepeatedAndOutOfOrderAreBound)
{
    Exec(QStringLiteral("CREATE TABLE t (a TEXT, b TEXT, c TEXT)"));
    QSqlQuery insert(FDb);
    // The first and third columns both use :x, so one bound value has to reach two places.
    ASSERT_TRUE(insert.prepare(QStringLiteral("INSERT INTO t VALUES (:x, :y, :x || ':y')")));
    // Bound in the opposite order to the statement, so filling by order of binding would swap the
    // first two columns.
    insert.bindValue(QStringLiteral(":y"), QStringLiteral("dos"));
    insert.bindValue(QStringLiteral(":x"), QStringLiteral("uno"));
    ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    QSqlQuery select(FDb);
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT a, b, c FROM t")));
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toString(), QStringLiteral("uno"));
    EXPECT_EQ(select.value(1).toString(), QStringLiteral("dos"));
    // The text inside quotes is no parameter.
    EXPECT_EQ(select.value(2).toString(), QStringLiteral("uno:y"));
}

TEST_F(SqliteMcDriver, RolledBackTransactionLeavesNothingAndCommittedOneStays)
{
    Exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    ASSERT_TRUE(FDb.transaction());
    // Exec makes its own query, but on the same connection, so the insert belongs to the open
    // transaction.
    Exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    ASSERT_TRUE(FDb.rollback());
    ASSERT_TRUE(FDb.transaction());
    Exec(QStringLiteral("INSERT INTO t VALUES (2)"));
    ASSERT_TRUE(FDb.commit());
    QSqlQuery select(FDb);
    // One string shows both outcomes: a surviving rollback would add the 1, and a lost commit
    // would leave NULL.
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT group_concat(v) FROM t")));
    ASSERT_TRUE(select.next());
    EXPECT_EQ(select.value(0).toString(), QStringLiteral("2"));
}

TEST_F(SqliteMcDriver, FailuresCarrySqliteExtendedCodes)
{
    Exec(QStringLiteral("CREATE TABLE t (v INTEGER NOT NULL UNIQUE)"));
    Exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    struct Case {
        const char* Sql;
        int Code; // SQLite's extended result codes
    };
    // An extended code keeps the primary code in its low byte: 2067 is 19 + 8 * 256 and 1299 is 19
    // + 5 * 256. A driver reporting only primary codes would give 19 for both constraints.
    const Case cases[] = {
        {"INSERT INTO t VALUES (1)", 2067},     // SQLITE_CONSTRAINT_UNIQUE
        {"INSERT INTO t VALUES (NULL)", 1299},  // SQLITE_CONSTRAINT_NOTNULL
        {"SELECT * FROM missing", 1},           // SQLITE_ERROR
        {"SELECT 1; SELECT 2", 21},             // SQLITE_MISUSE: a second statement would not run
    };
    for (const Case& c : cases) {
        QSqlQuery query(FDb);
        EXPECT_FALSE(query.exec(QString::fromLatin1(c.Sql))) << c.Sql;
        EXPECT_EQ(query.lastError().nativeErrorCode().toInt(), c.Code) << c.Sql;
    }
    QSqlQuery wrongCount(FDb);
    // Preparing succeeds with two placeholders; the single bound value is only found to be too few
    // when the query runs.
    ASSERT_TRUE(wrongCount.prepare(QStringLiteral("SELECT ?, ?")));
    wrongCount.addBindValue(1);
    EXPECT_FALSE(wrongCount.exec());
}

TEST_F(SqliteMcDriver, ClosingWithAQueryStillOpenFinalizesIt)
{
    Exec(QStringLiteral("CREATE TABLE t (v INTEGER)"));
    Exec(QStringLiteral("INSERT INTO t VALUES (1), (2)"));
    QSqlQuery select(FDb);
    ASSERT_TRUE(select.exec(QStringLiteral("SELECT v FROM t")));
    // Stops on the first of two rows, so the statement is still active when the connection closes.
    ASSERT_TRUE(select.next());
    FDb.close();
    // The query object outlives its connection, and asking it for the second row must simply fail.
    EXPECT_FALSE(select.next());
    // Reopens the same file, so the two rows must still be there.
    ASSERT_TRUE(FDb.open());
    QSqlQuery again(FDb);
    ASSERT_TRUE(again.exec(QStringLiteral("SELECT count(*) FROM t")));
    ASSERT_TRUE(again.next());
    EXPECT_EQ(again.value(0).toInt(), 2);
}

// The two SQLite copies in the process answer with their own versions: Debian 12's system library
// is 3.40.1 (what QSQLITE uses), the register's is SQLite3 Multiple Ciphers' 3.53.4.
TEST_F(SqliteMcDriver, TheRegistersSqliteIsNotTheSystemsOne)
{
    QSqlQuery own(FDb);
    ASSERT_TRUE(own.exec(QStringLiteral("SELECT sqlite_version(), sqlite3mc_version()")));
    ASSERT_TRUE(own.next());
    EXPECT_EQ(own.value(0).toString(), QStringLiteral("3.53.4"));
    EXPECT_EQ(own.value(1).toString(), QStringLiteral("SQLite3 Multiple Ciphers 2.4.0"));
    EXPECT_EQ(TSqliteMcDriver::SqliteVersion(), QStringLiteral("3.53.4"));

    // The checks on the register's own library have already run; skipping drops only the
    // comparison with the system's.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        GTEST_SKIP() << "Qt's QSQLITE plugin is not installed";
    {
        QSqlDatabase system = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("system-sqlite"));
        system.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(system.open());
        QSqlQuery query(system);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT sqlite_version()")));
        ASSERT_TRUE(query.next());
        EXPECT_NE(query.value(0).toString(), QStringLiteral("3.53.4"));
        // The system library has no cipher functions: the register's did not leak into it.
        EXPECT_FALSE(query.exec(QStringLiteral("SELECT sqlite3mc_version()")));
        system.close();
    }
    // The handle and the query went out of scope with the block above, so nothing uses the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("system-sqlite"));
}

} // namespace
