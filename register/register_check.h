// SQLite's quick check of the usual register, run on a connection of its own in a thread of its
// own while the register opens, so lists and searches need not wait the second or two it takes on
// a large register; whatever would write waits for its verdict instead. And what is known of the
// register's last backup, for the message that refuses a damaged one.
#pragma once

#include "register_key_file.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Runs `PRAGMA quick_check` on the SQLite database named `database` (a file or a URI, opened with
// Qt's `options`, an encrypted one with its data key) and gives what it found: empty when whole,
// otherwise SQLite's own words.
QString QuickCheckDetail(const QString& database, const QString& options, const TSecretBytes& dataKey = {});

class TBackgroundCheck {
public:
    // Starts the check at once.
    TBackgroundCheck(const QString& database, const QString& options, const TSecretBytes& dataKey = {});
    // Waits for the check's end: a connection cannot be left running on a thread that ends.
    ~TBackgroundCheck();
    TBackgroundCheck(const TBackgroundCheck&) = delete;
    TBackgroundCheck& operator=(const TBackgroundCheck&) = delete;

    // What the check found (empty when whole); none while it runs.
    std::optional<QString> Result() const;
    // Waits for the check's end and gives what it found.
    QString Wait() const;
    // Calls `done` with what the check found in `context`'s thread, through its event loop, once
    // the check has ended (soon after this call when it already has). `context` must outlive this.
    void WhenFinished(QObject* context, std::function<void(const QString& detail)> done);

private:
    mutable std::mutex FMutex;
    mutable std::condition_variable FEnded;
    std::optional<QString> FResult;
    QObject* FContext = nullptr;
    std::function<void(const QString&)> FDone;
    std::thread FThread;
};

// Notes `backup` as the last backup made of the register `file` (beside it, the owner's only), so
// a damaged register can name it. A note that cannot be written is only a note: no error.
void NoteLastBackup(const QString& file, const QString& backup);
// The last backup noted for `file` while it still exists as a file; empty otherwise.
QString LastBackup(const QString& file);
// How the damage showed: the check found it, or SQLite could not read the file as a database.
enum class TDamageSeen { ByCheck, ByReading };
// "No se pudo <action>: el registro … está dañado …", naming the last backup and ending with
// SQLite's own detail.
QString DamagedMessage(const QString& action, const QString& file, const QString& detail,
                       TDamageSeen seen = TDamageSeen::ByCheck);
