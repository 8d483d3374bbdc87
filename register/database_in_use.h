// Whether an SQLite database file is in use by some program, as SQLite itself tells it: files of
// its own beside the database (a write-ahead log, its shared memory, a rollback journal) or a lock
// held on the database's lock bytes. A file in use must never be replaced: the program using it
// would go on writing to the old file, or replay its log onto the new one.
#pragma once

#include <QString>

class TDatabaseClaim {
public:
    // Looks at `file` and, when it exists and nobody holds a lock on it, takes SQLite's pending
    // and shared lock bytes for writing, so no SQLite program can begin to read or write it while
    // this claim lives. A missing file is not in use.
    explicit TDatabaseClaim(const QString& file);
    ~TDatabaseClaim();
    TDatabaseClaim(const TDatabaseClaim&) = delete;
    TDatabaseClaim& operator=(const TDatabaseClaim&) = delete;

    // Another program holds the file, or SQLite's files beside it say it is (or was) in use.
    bool InUse() const { return FInUse; }

private:
    int FDescriptor = -1;
    bool FInUse = false;
};

// SQLite keeps its log or journal beside `file` ("-wal", "-shm", "-journal").
bool HasDatabaseLog(const QString& file);
// Another process holds one of SQLite's locks on `file` (asked without taking any). Only for a
// file this process has not open: closing the descriptor asked through would drop its own locks.
bool LockedByAnotherProgram(const QString& file);

// Marks `file` as open as a register by this process for the note's life. SQLite's log beside a
// file this process uses is its own, live one, and asking about the file's locks through another
// descriptor would drop the locks this process holds on it.
class TOpenHere {
public:
    explicit TOpenHere(const QString& file);
    ~TOpenHere();
    TOpenHere(const TOpenHere&) = delete;
    TOpenHere& operator=(const TOpenHere&) = delete;

    static bool Contains(const QString& file);

private:
    QString FKey;
};
