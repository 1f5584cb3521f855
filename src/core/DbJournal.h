#pragma once
// What a writer that stopped short leaves beside a database file (a -journal or a
// -wal), settled while no one else holds the database.
#include <QString>

namespace plenara {

struct JournalCheck {
    bool held = false; // a lock showed another holder of the database
    QString stays;     // the -wal or -journal still beside it ("names.mdb-journal"), or empty
};

// Takes an exclusive lock on the database at once, if it can. Taking it, SQLite
// rolls a hot journal back; a -journal that SQLite does not roll back (empty, or
// the first byte of its header zero, as a writer stopped before its journal was
// synced leaves it) is removed while the lock is held. Closing checkpoints and
// removes the -wal of a writer that stopped; an empty -wal beside a database in
// rollback mode, which SQLite never reads, is left and not told. Nothing is
// removed when the lock cannot be taken. A missing database is left alone.
JournalCheck SettleJournal(const QString& database);

// Removes the -journal, -wal and -shm beside a database file that is missing or
// empty and is about to be made anew: they belong to a file that is gone, and SQLite
// would roll them into the new one. (SQLite itself drops them beside an empty file.)
void DropLeftoversOfGoneDatabase(const QString& database);

} // namespace plenara
