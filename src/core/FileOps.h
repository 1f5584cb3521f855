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

// The time in the name of a file kept aside ("20261213-101010").
QString FileStamp();

// Whether anything stands under the name (links not followed).
bool PathExists(const QString& path);

// Removes the name; true also when nothing stood there.
bool RemoveFile(const QString& path);

// The file under a second name without leaving its own: a hard link, or a synced
// copy where the file system makes none. Whatever stood under the second name goes.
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

} // namespace plenara
