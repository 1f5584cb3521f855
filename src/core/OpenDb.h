#pragma once
// Opening a database file: a missing file is reported, a damaged one repaired on
// the spot.
#include "Errors.h"

#include <QString>

namespace plenara {

class Db;

enum class DbAccess {
    ReadWrite, // the job, settings and names databases
    ReadOnly,  // the reference databases of the data folder
    External,  // the load program's database: read-only, never repaired
};

// True only when the database opened at the first attempt. False when the file is
// missing (message unless LoadingNode), after a repair (the repaired database is
// then open in db), and after any failure (logged). A file that SQLite refused
// leaves its result code in *refused, so the caller can say why.
bool OpenDB(Db& db, const QString& path, DbAccess access, int* refused = nullptr);

// Opens again a database that the program closed for its own work on the file (a
// compaction, a backup, a restore): as OpenDB, except that a file that another
// program keeps from being read now is opened all the same, unread, so that the
// program goes on once the other program lets go.
bool ReopenDB(Db& db, const QString& path, DbAccess access);

// Why the database at path does not open, in words for the user ("it is a folder,
// not a database file", "the database is busy: another program is using it").
QString OpenFailureReason(const QString& path);

// Opens the load program's database at CalorinPath again, read only, never
// repaired. False when it is missing or does not open; either is told.
bool OpenLoadProgramDb();

// The message of a load-program database that could not be read, for a reason in
// plain words: names the file and says what to do, for a failure that passes (the
// file held by another program) how to try again, else where its path is set.
QString LoadProgramFailureText(const QString& reason, DbFailure kind = DbFailure::None);
// The same for the failure being handled; call it inside a catch.
QString LoadProgramFailureText();

} // namespace plenara
