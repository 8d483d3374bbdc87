// A Qt SQL driver over the register's own SQLite (SQLite3 Multiple Ciphers, built into the program
// with hidden symbols), registered as "ORVANTA_SQLITE_MC". Qt's QSQLITE links the system's
// libsqlite3: two SQLite copies in one process do not see each other's POSIX locks, so the
// register's files are opened through this driver only.
//
// Connect options, separated by ';': SQLITE_MC_OPEN_URI (the database name is a file: URI),
// SQLITE_MC_OPEN_READONLY.
#pragma once

#include <QByteArray>
#include <QSqlError>
#include <QSqlDriver>
#include <QString>

#include <set>

struct sqlite3;
class TSqliteMcResult;

class TSqliteMcDriver final : public QSqlDriver {
public:
    static constexpr const char* Name = "ORVANTA_SQLITE_MC";
    // Registers the driver with Qt SQL under Name; harmless to call again.
    static void Register();

    explicit TSqliteMcDriver(QObject* parent = nullptr);
    ~TSqliteMcDriver() override;

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString& db, const QString& user, const QString& password, const QString& host, int port,
              const QString& options) override;
    void close() override;
    QSqlResult* createResult() const override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    bool rollbackTransaction() override;
    QStringList tables(QSql::TableType type) const override;
    QSqlRecord record(const QString& table) const override;
    QString escapeIdentifier(const QString& identifier, IdentifierType type) const override;
    QVariant handle() const override;

    // Gives the open database its 32-byte key (SQLCipher 4's scheme: AES-256, HMAC-SHA512 per
    // page): a new file is written encrypted, an existing one is read with it. The key is only
    // checked when the first page is read. False with lastError() set when the library refuses.
    bool UseKey(const QByteArray& rawKey);

    // The library's version texts ("3.53.4", "SQLite3 Multiple Ciphers 2.4.0").
    static QString SqliteVersion();
    static QString CipherVersion();

    sqlite3* Connection() const { return FDb; }

private:
    friend class TSqliteMcResult;
    bool RunFixed(const char* sql, QSqlError::ErrorType type);

    sqlite3* FDb = nullptr;
    // Results with statements on this connection, finalized when it closes.
    mutable std::set<TSqliteMcResult*> FResults;
};
