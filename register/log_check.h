// A register found with SQLite's log or journal beside it while no program uses it: the log is
// replayed into a private copy first and the copy checked, so that a log left by another database,
// or by the register as it was before a backup was copied over it, is never replayed into the
// register itself. The register's own log, left by a crash, replays cleanly and is then used.
#pragma once

#include <QString>

class TSecretBytes;

// Throws ERegisterError, having changed nothing beside `file`, when replaying its log would leave
// a damaged database or one that is no register of this program. Nothing to do without a log.
// `dataKey` is an encrypted register's key (null for a plain one): the copy is read with it.
void CheckLogBeside(const QString& file, const TSecretBytes* dataKey = nullptr);
