#pragma once
// Replacing a set of database files of the data folder all or nothing, also across
// a crash or a power cut: the restore of a backup and the import of an older
// installation both go through it.
//
// The new files stand complete and checked beside their targets. Each live file is
// kept under a second name (a hard link, so its own name is never missing), then a
// record of the set is put in place, then the new files are renamed in, and the
// record's removal marks the set done. A start that finds a record puts every kept
// original back: the folder then holds the whole old set or the whole new one.
//
// An import keeps what it replaced under a dated name ("loaddata.mdb.replaced-by-
// import-20261213-101010", its journal beside it under the same name), and its
// record, renamed, marks it done until the start-up has noted the import as done.
//
// A database file that is a link stays a link: its file is replaced where the
// link leads, with its new file, kept original and journal beside it there
// (DatabasePlace). A link that leads to no database is refused.
#include "FileOps.h"

#include <QList>
#include <QString>

namespace plenara {

enum class SetOperation { Restore, Import };

struct SetFile {
    QString name;    // a database of the data folder: "loaddata.mdb"
    QString newFile; // its replacement beside it: "loaddata.mdb.restoring" or "loaddata.mdb.import",
                     // made at DatabasePlace of the database with that ending
};

struct SetOutcome {
    enum State {
        Done,      // the new set stands
        Unchanged, // failed before any live file changed
        PutBack,   // failed, and every original is back
        Stuck,     // failed, and the originals could not be put back: the record stays
    };
    State state = Unchanged;
    QString reason;   // what failed, for every state but Done
    QStringList kept; // Done import: the replaced databases, where they are kept (paths)
};

// Replaces the files (of app().DataFolder) by their new files. source is the
// archive or the folder the new files came from; the record keeps it for the
// message of an interrupted set. A leftover -journal, -wal or -shm of a live file
// is moved aside with it, so that none ever stands beside a new file. The new
// files are gone afterwards, in every state. Needs the instance lock. Each step
// passes a fault point with its name once done, and the fault hook (FileOps.h) may
// make it fail before.
SetOutcome ReplaceDatabaseSet(SetOperation operation, const QString& source, const QList<SetFile>& files);

// The name of the record in the data folder.
QString SetRecordName();

// At start-up, right after the instance lock is taken: a record means a set was
// never done. Every kept original is put back, the new files of files that were
// not there before are removed, the record goes, and the user is told which
// operation was undone. False when the record cannot be read or a file cannot be
// put back: the user was told which and why, and nothing may be opened.
bool SettleInterruptedSet();

// The name of a done import's record in the data folder.
QString FinishedImportRecordName();

// "The databases that the import replaced were kept as <path> and <path>."
QString ReplacedFilesKeptText(const QStringList& kept);

// At start-up, after SettleInterruptedSet: an import that went in before the
// program could note it done (a kill before the per-user setting was written) is
// told, with where the files it replaced are kept. True when there was one.
bool TellFinishedImport();

// Drops a done import's record, once the per-user setting notes the import done.
void ForgetFinishedImport();

} // namespace plenara
