/*
 * Maps each backup group index (0 to 2) to its caption and its database files, takes the key file
 * from the first of those files, and builds the default archive name and the dialogs' filters. It
 * also checks a chosen archive path before anything is written. That check resolves folders
 * through resolvedFolder and compares them with IdentityOf, so a path that reaches the data folder
 * through a link or ".." is still caught.
 */
#include "BackupArchive.h"
#include "core/FileNames.h"
#include "core/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace plenara {

QString BackupGroupCaption(int group)
{
    switch (group) {
    case 0: return QStringLiteral("Program Setup Files");
    case 1: return QStringLiteral("Plenara Table Files");
    case 2: return QStringLiteral("Job Files");
    default: return {};
    }
}

QStringList BackupGroupFiles(int group)
{
    switch (group) {
    case 0: return {QStringLiteral("settings.mdb"), QStringLiteral("names.mdb")};
    case 1: return {QStringLiteral("ductftg.mdb")};
    case 2: return {QStringLiteral("loaddata.mdb")};
    default: return {};
    }
}

QString BackupGroupKeyFile(int group)
{
    const QStringList files = BackupGroupFiles(group);
    // Group 0 gives "settings.mdb". An index outside 0 to 2 has no files and so gets the empty
    // text.
    return files.isEmpty() ? QString() : files.first();
}

QString BackupGroupTip()
{
    return QStringLiteral("Includes the company setup file, settings file, markup/discount codes, and the presentation settings.");
}

QString DefaultBackupName(const QString& company, const QDateTime& when)
{
    QString name = SanitizeFilename(company);
    // Blanks are removed after sanitizing, so "A B" becomes "AB-" followed by the month, day and
    // year digits, a dash and the time digits.
    name.remove(QLatin1Char(' '));
    return name + QLatin1Char('-') + when.toString(QStringLiteral("MMddyyyy")) + QLatin1Char('-')
           + when.toString(QStringLiteral("HHmmss"));
}

QString FolderOfFile(const QString& path)
{
    QString folder = QFileInfo(path).path();
    // A bare file name has "." as its path, so the result is "./". A root path that already ends
    // in a separator gets no second one.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

namespace {

// The folder as it really is: links and ".." resolved, up to the nearest folder
// that exists.
QString resolvedFolder(const QString& folder)
{
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString tail;
    // Climbs while the canonical path is empty, that is, while the folder does not exist, and
    // collects the missing names in tail. With only "/a/link" existing, "/a/link/new/x" resolves
    // the link and then appends "/new/x".
    while (QFileInfo(f).canonicalFilePath().isEmpty()) {
        const QString up = QFileInfo(f).path();
        // At the root, path() returns the same string, so nothing exists to resolve and the
        // uncanonical path is returned as it is.
        if (up == f)
            return f;
        tail = QLatin1Char('/') + QFileInfo(f).fileName() + tail;
        f = up;
    }
    return QDir::cleanPath(QFileInfo(f).canonicalFilePath() + tail);
}

} // namespace

QString RefusedBackupTarget(const QString& path, const QString& dataFolder, const QString& loadProgramFile)
{
    // Nothing can be put in place over a folder: said now, before anything is compacted.
    if (QFileInfo(path).isDir())
        return QStringLiteral("A backup cannot be saved as ") + QDir::toNativeSeparators(path)
               + QStringLiteral(": that is a folder. Please choose a file name.");
    FileIdentity data;
    // The check is skipped when the data folder is unset or its identity cannot be read.
    if (!dataFolder.isEmpty() && IdentityOf(dataFolder, data)) {
        // The chosen file's folder and every folder above it, by device and inode.
        for (QString d = resolvedFolder(QFileInfo(path).absolutePath());; d = QFileInfo(d).path()) {
            FileIdentity id;
            if (IdentityOf(d, id) && id == data)
                return QStringLiteral("A backup cannot be saved in the data folder ") + QDir::toNativeSeparators(dataFolder)
                       + QStringLiteral(" or a folder below it: it holds the databases themselves, and the backup "
                                        "could replace one of them. Please choose another folder.");
            if (QFileInfo(d).path() == d)
                break;
        }
    }
    if (!loadProgramFile.isEmpty()) {
        FileIdentity chosen, load;
        const bool sameFile = IdentityOf(path, chosen, false) && IdentityOf(loadProgramFile, load) && chosen == load;
        // sameFile needs both files to exist. sameName compares the resolved folders plus the file
        // names as text, so it catches the job database's path even when that file is not there.
        const bool sameName = resolvedFolder(QFileInfo(path).absolutePath()) + QLatin1Char('/') + QFileInfo(path).fileName()
                              == resolvedFolder(QFileInfo(loadProgramFile).absolutePath()) + QLatin1Char('/')
                                     + QFileInfo(loadProgramFile).fileName();
        if (sameFile || sameName)
            return QStringLiteral("A backup cannot be saved as ") + QDir::toNativeSeparators(path)
                   + QStringLiteral(": that is the load program's job database. Please choose another file.");
    }
    return {};
}

QString BackupSaveFilter(bool debugMode)
{
    // Debug mode adds the ZIP and all-files choices. Otherwise the save dialog offers only .pbk,
    // while the open dialog always keeps All Files.
    return debugMode ? QStringLiteral("Backup Files (*.pbk);;ZIP Files (*.zip);;All Files (*)")
                     : QStringLiteral("Backup Files (*.pbk)");
}

QString RestoreOpenFilter(bool debugMode)
{
    return debugMode ? QStringLiteral("Backup Files (*.pbk);;ZIP Files (*.zip);;All Files (*)")
                     : QStringLiteral("Backup Files (*.pbk);;All Files (*)");
}

} // namespace plenara
