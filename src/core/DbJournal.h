#pragma once
// What a writer that stopped short leaves beside a database file (a -journal or a
// -wal), settled while no one else holds the database.
#include <QList>
#include <QSqlError>
#include <QString>
#include <memory>

namespace plenara {

class KeptOpen;
class RawDb;

// Where SQLite keeps the database named by path: a name that is a symbolic link is
// followed as SQLite follows it (link by link, a relative one from the folder it
// stands in, a part that does not exist taken as it stands), and its -journal and
// -wal stand beside that file, under that file's name. Any other name is its own
// place, and so is a link that cannot be followed.
QString DatabasePlace(const QString& path);

// A database name that is a link leading to no database: SQLite would make a new,
// empty one where it leads, or cannot open it at all.
struct BrokenLink {
    enum Kind {
        None,          // no link, or it leads to a file
        NoFile,        // nothing where it leads
        NoFolder,      // the folder where it leads is missing (a drive not connected)
        NotFollowable, // its links go round in a circle, or one cannot be read
    };
    Kind kind = None;
    QString target; // where it leads (NoFile, NoFolder)
    QString why;    // why it cannot be followed (NotFollowable)
};
BrokenLink BrokenDatabaseLink(const QString& path);
// "The database <path> is a link to <target>, but there is no database there",
// without a full stop.
QString BrokenLinkSentence(const QString& path, const BrokenLink& link);
// What the user does about it: reconnect the drive or put the database back (or
// make the link lead to it), then retry ("start the program again"); or remove
// the link, to go on without it (instead: "to start with a new database").
QString BrokenLinkRemedy(const QString& path, const BrokenLink& link, const QString& retry, const QString& instead);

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

// "another program holds <place> open", with "(<stays> stands beside it)" when stays
// names a file: the words of a database that another program is writing.
QString HeldDatabaseClause(const QString& place, const QString& stays);

// Keeps every other writer out of a database while its file is copied and the
// copy put in its place, so that no other program commits into a file that is
// then replaced. Settles what a crash left beside it (SettleJournal), then takes
// SQLite's write lock, waiting for a writer to finish as long as the program's
// own statements wait, and holds it until it goes; until then the file stays
// open on one descriptor (KeptOpen) for the file steps that copy or read it.
// Another program's write lock, or what it keeps beside the file (its -journal or
// -wal), refuses it: held. A missing file is left missing, and no lock is taken
// on it.
class WriterLock {
public:
    explicit WriterLock(const QString& database);
    ~WriterLock();
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;
    bool taken() const { return m_taken; }
    bool held() const { return m_held; }
    // Where SQLite keeps the database, and what stands beside it while held.
    QString place() const { return m_place; }
    QString stays() const { return m_stays; }
    // Why it was not taken, when not held.
    QSqlError error() const { return m_error; }

private:
    QString m_place;
    // Closed after the connection, once no lock of the program is on the file.
    std::unique_ptr<KeptOpen> m_kept;
    std::unique_ptr<RawDb> m_db;
    bool m_taken = false;
    bool m_held = false;
    QString m_stays;
    QSqlError m_error;
};

// A file that could still undo or finish a change to a database that is gone,
// moved aside so that the database can be made anew.
struct SetAside {
    QString database; // the gone database
    QString name;     // the file's own name ("loaddata.mdb-journal")
    QString keptAs;   // where it stands now
    bool wal = false; // a -wal, else a -journal
    QString note;     // the note that it is not told yet
};

// Settles the -journal, -wal and -shm beside a database file that is missing or
// empty and is about to be made anew, so that SQLite does not take them into the
// new one; beside the file a link leads to when the name is a link. Beside a
// missing file a -journal that SQLite would roll back, and a -wal that holds
// anything, belong to the file that went: they are moved aside under a
// time-stamped name (a -shm goes with its -wal) and returned. What SQLite itself
// ignores (an empty journal or one whose header is zero, an empty -wal) is removed,
// and so is everything beside an empty file, as SQLite itself drops it there.
// Before each file moves, a note of it is put on the disk beside the database's
// name, so that a start that ends before telling it still has it told
// (TellUntoldSetAsides); TellSetAside tells it and removes the note.
QList<SetAside> SetAsideLeftoversOfGoneDatabase(const QString& database);

// What the start tells about files it moved aside: where each went, why, and how
// to use it.
QString SetAsideMessage(const SetAside& kept);
void TellSetAside(const SetAside& kept);

// Tells, once, each file of folder's databases that a start moved aside and did
// not tell before it ended, as long as the file still stands where it went; every
// note then goes.
void TellUntoldSetAsides(const QString& folder);

} // namespace plenara
