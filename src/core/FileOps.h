#pragma once
// The file steps that must hold across a crash or a power cut: a rename that
// replaces its target in one step, a sync of a file or of the folder that holds a
// name, a file put or copied in place, a second name for a file, and whether two
// names are one file. Each leaves errno as the failing call set it.
#include <QString>
#include <functional>

namespace plenara {

// Replaces to by from in one step (rename(2) overwrites atomically).
bool RenameOver(const QString& from, const QString& to);

// Writes the file's data, or a folder's names, through to the disk.
bool SyncPath(const QString& path, bool folder);
// The same for a file that is open on handle.
bool SyncHandle(int handle);

// The file on the disk before it takes the target's name: after a power cut the
// target is then the old file or the whole new one, never an empty file. Its steps
// for the fault hook, in order: "put in place <target's name>", "sync <temp's
// name>", "rename over <target's name>", "sync the folder of <target's name>" (a
// failure there skips the sync only: the file is in place).
bool PutInPlace(const QString& temp, const QString& target);

// Copies a file so that a half-written copy never stands under the real name.
bool CopyInPlace(const QString& from, const QString& to);

// Copies a file's bytes into a new file (none may stand under to), with the
// source's permissions and the owner's read and write.
bool CopyFile(const QString& from, const QString& to);

// Up to bytes bytes from the start of a file; false when it cannot be read.
bool ReadFileStart(const QString& path, qint64 bytes, QByteArray& start);

// A database file kept open on one descriptor while the program holds a lock on
// it, until after the lock is let go. SQLite's locks are fcntl locks, which the
// close of any descriptor of the file drops: while one is kept, CopyFile,
// CopyInPlace, KeepUnderSecondName and ReadFileStart read that file through it and
// open none of their own. Kept twice, the file stays open until both go.
class KeptOpen {
public:
    explicit KeptOpen(const QString& path);
    ~KeptOpen();
    KeptOpen(const KeptOpen&) = delete;
    KeptOpen& operator=(const KeptOpen&) = delete;

private:
    quint64 m_device = 0;
    quint64 m_inode = 0;
    bool m_kept = false;
};

// The time in the name of a file kept aside ("20261213-101010").
QString FileStamp();

// Whether anything stands under the name (links not followed).
bool PathExists(const QString& path);

// Removes the name; true also when nothing stood there.
bool RemoveFile(const QString& path);

// The file under a second name without leaving its own: a hard link, or a synced
// copy where the file system makes none (a FAT disk, some network shares).
// Whatever stood under the second name goes.
bool KeepUnderSecondName(const QString& file, const QString& second);

// A file's identity: the device and the inode it stands on.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};
// False when the name cannot be looked at; followLink false takes a link itself.
bool IdentityOf(const QString& path, FileIdentity& identity, bool followLink = true);

// Whether the two names are one file (links not followed).
bool SameFile(const QString& a, const QString& b);

// Fault injection for tests of the steps that replace database files. A hook set
// in-process may make a named step fail before it is done: FaultInjected is then
// true with errno EIO. With PLENARA_FAULT_AT=<n> in the environment the process
// ends with _exit(86) at the n-th fault point passed since the last restart of the
// count (naming it on stderr), as a kill would stop it there.
constexpr int FaultExitCode = 86;
void SetFaultHook(std::function<bool(const QString& step)> failsBefore);
bool FaultInjected(const QString& step);
void PassFaultPoint(const QString& step);
void RestartFaultPoints();
// For tests: every hard link is refused as a file system without them refuses it.
void SetHardLinksRefused(bool refused);

} // namespace plenara
