#include "BackupArchive.h"
#include "core/Helpers.h"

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
    return files.isEmpty() ? QString() : files.first();
}

QString BackupGroupTip()
{
    return QStringLiteral("Includes the company setup file, settings file, markup/discount codes, and the presentation settings.");
}

QString DefaultBackupName(const QString& company, const QDateTime& when)
{
    QString name = SanitizeFilename(company);
    name.remove(QLatin1Char(' '));
    return name + QLatin1Char('-') + when.toString(QStringLiteral("MMddyyyy")) + QLatin1Char('-')
           + when.toString(QStringLiteral("HHmmss"));
}

QString FolderOfFile(const QString& path)
{
    QString folder = QFileInfo(path).path();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString BackupSaveFilter(bool debugMode)
{
    return debugMode ? QStringLiteral("Backup Files (*.pbk);;ZIP Files (*.zip);;All Files (*)")
                     : QStringLiteral("Backup Files (*.pbk)");
}

QString RestoreOpenFilter(bool debugMode)
{
    return debugMode ? QStringLiteral("Backup Files (*.pbk);;ZIP Files (*.zip);;All Files (*)")
                     : QStringLiteral("Backup Files (*.pbk);;All Files (*)");
}

} // namespace plenara
