#pragma once
// Putting database files back from a backup archive, all or nothing: every chosen
// entry is extracted to a temporary file in the data folder and checked (its head
// before anything is written, then read whole with its CRC, opened,
// integrity-checked, its key tables present); only when all passed do they replace
// the live files, as one set that a crash cannot leave half replaced (DatabaseSet).
// Then the program's state is reloaded.
#include <QString>
#include <QStringList>

namespace plenara {

class ZipComponent;

namespace restorecode {
constexpr int LeftoverJournal = 560; // another program is writing a live database, or its -wal or -journal stays
constexpr int NotOurs = 561;         // an extracted file is not one of our databases
constexpr int NotExtracted = 562;    // an entry was skipped
constexpr int ReplaceFailed = 563;   // the files could not be put in place
constexpr int DatabasesOpen = 564;   // a database to replace is still open
constexpr int NoSpace = 565;         // the chosen files do not fit on the data folder's disk
constexpr int PutBackFailed = 566;   // the old files could not be put back: the next start does it
}

struct RestoreResult {
    int code = 0;        // 0: restored; the component's code or one of restorecode
    QString description; // for a failure: what failed, and that nothing was restored
};

// The database files restored for the ticked groups (in box order 0, 1, 2).
QStringList RestoreFiles(const QList<bool>& ticked);

// Restores the files (plain names such as "settings.mdb") from zip's archive into
// the data folder. zip carries the archive path, the password and the events. The
// databases must be closed. What a crash left beside each live file is settled
// first (SettleJournal); a -wal or -journal that stays while a lock shows another
// program holding the file is that program's, and nothing is restored; so too
// when another program holds a live file's write lock. No other program begins
// to write a live file until the set is in place (WriterLock).
// With PutBackFailed the databases must not be opened again: the program ends and
// its next start puts the old files back. Never throws.
RestoreResult RestoreDatabaseFiles(ZipComponent& zip, const QStringList& files);

// After a restore of files (plain names such as "settings.mdb"): brings the
// restored databases up to the current layout (table check, CalorinPath row,
// settings cache, company name and drag mode) and reloads what shows what was
// replaced. A restored job database replaces the open job: the editors are loaded
// afresh (nothing on screen saved) and the tree comes through the resume path (or
// a new job when there are no working rows), with an empty Job# when the job has no
// customer row. Otherwise the open job, its tree and the customer page stay as they
// are; the node page on screen loads its node again, under the restored velocity
// limits, name lists or fitting catalogue (the page is not saved first: the caller
// wrote it before the restore), and the settings screen takes restored settings or
// name lists.
void ReloadAfterRestore(const QStringList& files);

} // namespace plenara
