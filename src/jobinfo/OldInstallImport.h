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

// What the data folder's own job and settings databases hold that an import would
// replace. Both are only read.
struct ReplacedContent {
    enum Settings { AsNew, Changed, Unreadable };
    int savedJobs = 0; // -1: the job database cannot be read
    Settings settings = AsNew;
    // Where each database stands that the import would replace and keep beside it
    // under a dated name: the file a link leads to; empty when there is none.
    QString jobFile, settingsFile;
    // Why the import cannot replace them (a link that leads to no database), as the
    // refusal says it; empty when it can.
    QString cannotReplace;
    // "Another program holds <file> open…": a database of the data folder that
    // another program is writing, which nothing replaces.
    QString heldTarget;
    // Anything the user could lose: the import asks first.
    bool worthAsking() const { return savedJobs != 0 || settings != AsNew; }
};
// A missing or empty database holds nothing; a settings database counts as new when
// it holds only what a start writes into a new one (SettingsAsAtFirstStart). A link
// that leads to no database holds what cannot be read.
ReplacedContent WhatImportWouldReplace(const QString& dataFolder);

struct ImportOutcome {
    bool ok = false;
    // The replaced databases, kept under a dated name beside the files they replaced (paths).
    QStringList kept;
    // The old file that cannot be imported (its path) when it is not our job or
    // settings database, when another program holds it, or when it is damaged.
    QString foreignFile;
    QString busyFile;
    QString damagedFile;
    // As ReplacedContent's: a database of the data folder is a link to no database.
    QString cannotReplace;
    // "Another program holds <file> open…": a database of the data folder that
    // another program is writing, which nothing replaces.
    QString heldTarget;
    // The data folder is neither as it was nor imported: nothing may open it, and
    // the next start puts it back.
    bool stuck = false;
    QString reason;
};

// Copies loaddata.mdb and settings.mdb of the folder into the program's data folder
// (app().DataFolder). Each is copied through SQLite into a file
// beside its target and checked to be ours; then both replace their targets as one
// set that a crash cannot leave half replaced (DatabaseSet), with every other
// writer kept out of the targets (WriterLock) from before the copies are made. The data folder ends either with both
// old databases, the replaced ones kept, or as it was. Writes no setting.
ImportOutcome ImportOldDatabases(const QString& fromFolder);

} // namespace plenara
