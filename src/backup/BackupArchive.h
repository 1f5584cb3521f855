#pragma once
// The backup archive: which database files each group holds, in the order they are
// added, the default archive name and the folder kept as the last location.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace plenara {

// The three groups of the backup and restore dialogs, in box order.
constexpr int BackupGroupCount = 3;

// The group's caption: "Program Setup Files", "Plenara Table Files", "Job Files".
QString BackupGroupCaption(int group);
// The database files of a group, in the order they are added ("settings.mdb",
// "names.mdb" for group 0).
QStringList BackupGroupFiles(int group);
// The file whose presence in an archive makes the restore offer the group.
QString BackupGroupKeyFile(int group);

// The tool tip of every group box.
QString BackupGroupTip();

// <company without / \ : * ? " < > | and blanks>-MMddyyyy-HHmmss
QString DefaultBackupName(const QString& company, const QDateTime& when);

// The folder of a chosen file, with its closing separator ("/home/x/AB/" for
// "/home/x/AB/AB").
QString FolderOfFile(const QString& path);

// Why a backup may not be written at path, or the empty text: no archive replaces a
// folder, none goes into the data folder or a folder below it (the chosen file's
// folder, resolved through links and "..", compared by device and inode), nor over
// the load program's job database (loadProgramFile), there or not. A link to a file
// as the file itself is harmless: the archive replaces the link, not what it
// points to.
QString RefusedBackupTarget(const QString& path, const QString& dataFolder, const QString& loadProgramFile);

// The archive file's filters of the save and open dialogs.
QString BackupSaveFilter(bool debugMode);
QString RestoreOpenFilter(bool debugMode);

} // namespace plenara
