/*
 * Finds the data and reference folders; a set environment variable wins over the defaults, and an
 * empty one counts as unset.
 */
#include "DataFolder.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace plenara {

QString DataRoot()
{
    const QByteArray env = qgetenv("PLENARA_DATA_ROOT");
    if (!env.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(env));
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString DataFolderPath()
{
    // With VersionMajor 4 this ends in .../Z_Databases_Kestrum_DoNotDelete/Plenara-4.
    return DataRoot() + QStringLiteral("/Z_Databases_Kestrum_DoNotDelete/Plenara-") + QString::number(VersionMajor);
}

QString ReferenceDataDir()
{
    const QByteArray env = qgetenv("PLENARA_SHARE_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    // Tried in turn: the build tree's share folder, the share folder beside the executable, then
    // the install prefix's share folder, which is returned even when it is absent.
    const QString build = QStringLiteral(PLENARA_BUILD_SHARE_DIR);
    if (QFileInfo(build).isDir())
        return build;
    // An installed program: <prefix>/bin/plenara -> <prefix>/share/plenara.
    const QString relative = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/plenara");
    if (QFileInfo(relative).isDir())
        return QDir::cleanPath(relative);
    return QStringLiteral(PLENARA_INSTALL_SHARE_DIR);
}

} // namespace plenara
