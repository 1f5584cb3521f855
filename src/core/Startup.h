#pragma once
// Start-up and shut-down without the windows: the instance lock, the data folder's
// files, opening the five databases, the settings cache and the table check.
#include <QString>
#include <QStringList>
#include <functional>

namespace plenara {

enum class InitResult { Ok, SecondInstance, Failed };

// The message a second instance shows before it ends.
QString SecondInstanceMessage();

// The one-instance lock: a lock on the file "plenara.lock" in the data folder that
// the system drops when its process ends, so a file left behind by a power cut or a
// crash never blocks a start, whatever it holds.
enum class LockState {
    Taken,
    HeldElsewhere,       // another copy holds it
    HeldByOtherUser,     // another copy holds it, and the file belongs to another user
    FolderNotWritable,   // the data folder cannot be made or written
    NotAFile,            // a folder or a special file stands at the lock's path, or a link that cannot be removed
    NotReplaceable,      // a lock file that nothing holds belongs to another user and cannot be removed
    Unreadable,          // a lock file of another user that cannot even be read, so nobody can tell
};
// What was seen of the lock file when it was not taken, for the message.
struct LockRefusal {
    QString owner;  // the lock file's owner, as a sentence names it ("the user alice") (HeldByOtherUser, NotReplaceable, Unreadable)
    QString what;   // what stands at the lock's path instead of a file (NotAFile)
    QString reason; // why the file cannot be removed (NotReplaceable)
};
// Takes the lock (the data folder and the file are made when missing) before any
// database file is touched. Only a plain file of this user with no other name is
// ever written; a lock file that nothing holds and that is not such a file is
// replaced, and the file held is always the one at the lock's path.
LockState TakeInstanceLock(LockRefusal* refusal = nullptr);
// True when the lock was taken.
bool AcquireInstanceLock();
void ReleaseInstanceLock();
// Takes the lock and, when it cannot, tells the user why: SecondInstance when
// another copy holds it, Failed for every other cause. Every start goes through it.
InitResult TakeInstanceLockOrTell();

// The message for a data folder that cannot be made or written.
QString FolderNotWritableMessage(const QString& folder);

// Removes what an interrupted compaction, repair, file copy, restore, import or
// backup to CD left in the data folder: the program's own temporaries, each named
// after a file of the program, never a user's file that only looks like one. Only the holder of the instance lock may
// call it, once SettleInterruptedSet has put back an interrupted set.
void ClearStaleTemporaries();

// The per-user setting NoShowDatabaseDialog (QSettings "murtsek", group "1003-17");
// missing or not "True" reads false.
bool ReadNoShowDatabaseDialog();
void WriteNoShowDatabaseDialog(bool value);

// Copies every reference file missing in the data folder from the installed
// reference data, and creates a missing job, settings or names database with its
// full schema. A file of zero bytes counts as missing; any other existing file is
// never overwritten. A name that is a link gets its file where the link leads,
// and one that leads to no file gets none. What a gone database left beside it is
// moved aside and told (SetAsideLeftoversOfGoneDatabase), also when a later step
// fails.
void InstallMissingDataFiles();

// When the database file at path is a link that leads to no database, tells where
// it leads and what to do, and returns true: the start then goes no further.
bool TellBrokenDatabaseLink(const QString& path);

// Sets DataFolder, takes the instance lock (a second instance shows its message and
// gets SecondInstance, nothing opened), settles an interrupted restore or import
// (Failed when it cannot), removes temporaries, installs missing files, opens the five
// databases in order, makes the CalorinPath row, reads the settings cache, runs the
// table check and the command-line switch. A database that does not open, or one
// that is not ours, is reported and the start-up ends with Failed: it never goes on
// with a closed database and never changes a file that is not ours. relayoutMainBar is called when the
// "/debugno" switch asks the main window to lay its bar out again.
InitResult InitApp(const QStringList& arguments, const std::function<void()>& relayoutMainBar = {});

// Reads the settings cache and CalorinPath from the settings database.
void ReadSettingsCache();

// The CalorinPath a start writes when the row is missing: the data folder with
// "Plenara" replaced by "Calorin", then "/loaddata.mdb".
QString DefaultCalorinPath();

// Clears DebugMode; with "/debugno" on the command line also says so.
void CheckDebugSwitch(const QStringList& arguments, const std::function<void()>& relayoutMainBar = {});

// Closes JobDB, NamesDB, SettingsDB, DuctConvDB and FittingDB, in this order.
void CloseDatabases();

} // namespace plenara
