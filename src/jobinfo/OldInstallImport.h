#pragma once
// The import of an older installation's job and settings databases at the first
// start of a new major version, before any database of the program is open.
#include <QString>
#include <QStringList>

namespace plenara {

// The data folders of earlier major versions beside the data folder
// ("Plenara-16", "Plenara-15", ...), newest first; only folders that exist.
QStringList OlderDataFolders(const QString& dataFolder);

// True when the folder holds the file (loaddata.mdb or settings.mdb).
bool FolderHasFile(const QString& folder, const QString& fileName);

// True when the data folder can be written, or can be made because it does not
// exist yet: the import needs nothing more.
bool CanWriteDataFolder(const QString& dataFolder);

struct ImportOutcome {
    bool ok = false;
    // A file that is not our job or settings database (its path), else empty.
    QString foreignFile;
    QString reason;
};

// Copies loaddata.mdb and settings.mdb of the folder into the data folder. Each is
// copied through SQLite into a file beside its target and checked to be ours; the
// files it replaces are kept until both copies stand in their places and are put
// back after any failure, so the data folder ends either with both old databases or
// as it was. Writes no setting.
ImportOutcome ImportOldDatabases(const QString& fromFolder, const QString& dataFolder);

} // namespace plenara
