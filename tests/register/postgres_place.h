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

inline RegisterEngineCase PostgresEngineCase()
{
    return {"Postgres", [] { return std::make_unique<PostgresPlace>(); }};
}
