#pragma once
// The file steps that must hold across a crash or a power cut: a rename that
// replaces its target in one step, and a sync of a file or of the folder that
// holds a name. Each leaves errno as the failing call set it.
#include <QString>

namespace plenara {

// Replaces to by from in one step (rename(2) overwrites atomically).
bool RenameOver(const QString& from, const QString& to);

// Writes the file's data, or a folder's names, through to the disk.
bool SyncPath(const QString& path, bool folder);

// Whether the two names are one file (links not followed).
bool SameFile(const QString& a, const QString& b);

} // namespace plenara
