#pragma once
// What a writer that stopped short leaves beside a database file (a -journal or a
// -wal), settled while no one else holds the database.
#include <QList>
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

// A file that could still undo or finish a change to a database that is gone,
// moved aside so that the database can be made anew.
struct SetAside {
    QString database; // the gone database
    QString name;     // the file's own name ("loaddata.mdb-journal")
    QString keptAs;   // where it stands now
    bool wal = false; // a -wal, else a -journal
};

// Settles the -journal, -wal and -shm beside a database file that is missing or
// empty and is about to be made anew, so that SQLite does not take them into the
// new one. Beside a missing file a -journal that SQLite would roll back, and a -wal
// that holds anything, belong to the file that went: they are moved aside under a
// time-stamped name (a -shm goes with its -wal) and returned. What SQLite itself
// ignores (an empty journal or one whose header is zero, an empty -wal) is removed,
// and so is everything beside an empty file, as SQLite itself drops it there.
QList<SetAside> SetAsideLeftoversOfGoneDatabase(const QString& database);

// What the start tells about files it moved aside: where each went, why, and how
// to use it.
QString SetAsideMessage(const SetAside& kept);

} // namespace plenara
