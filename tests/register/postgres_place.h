// The register's tests on PostgreSQL: each test's register is a fresh database of the test
// program's own server.
#pragma once

#include "postgres_server.h"
#include "register_fixture.h"

// How the register reaches `database` on the test server, as the settings dialog would set it.
inline TPostgresSettings TestServerSettings(const QString& database)
{
    TPostgresSettings settings;
    settings.Host = TestPostgresServer::Shared().Folder();
    settings.Port = TestPostgresServer::Port;
    settings.Database = database;
    settings.User = QString::fromLatin1(TestPostgresServer::User);
    return settings;
}

class PostgresPlace : public RegisterPlace {
public:
    const QString& Database() const { return FDatabase; }
    std::unique_ptr<TPatientRegister> Open() const override
    {
        return TPatientRegister::OpenPostgres(TestServerSettings(FDatabase), QString());
    }

private:
    QString FDatabase = TestPostgresServer::Shared().NewDatabase();
};

// The test's own connection to a database of the test server, beside the register's.
class RawPostgres {
public:
    explicit RawPostgres(const QString& database)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FName);
        db.setHostName(TestPostgresServer::Shared().Folder());
        db.setPort(TestPostgresServer::Port);
        db.setUserName(QString::fromLatin1(TestPostgresServer::User));
        db.setDatabaseName(database);
        EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    ~RawPostgres() { QSqlDatabase::removeDatabase(FName); }
    RawPostgres(const RawPostgres&) = delete;
    RawPostgres& operator=(const RawPostgres&) = delete;

    void Exec(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
    QVariant Value(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(FName, false));
        const bool ok = query.exec(sql) && query.next();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return ok ? query.value(0) : QVariant();
    }

private:
    const QString FName = QStringLiteral("raw-postgres");
};

inline RegisterEngineCase PostgresEngineCase()
{
    return {"Postgres", [] { return std::make_unique<PostgresPlace>(); }};
}
