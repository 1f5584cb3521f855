/*
 * Formats the version for display and derives the per-user settings section from the product
 * number and the padded major version.
 */
#include "Version.h"

namespace plenara {

QString VersionDigits(int major, int minor, int revision)
{
    QString m = QString::number(major);
    if (m.size() < 2)
        m.prepend(QLatin1Char('0'));
    return m + QString::number(minor) + QString::number(revision);
}

QString VersionText()
{
    return QStringLiteral("Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision);
}

QString SettingsSection()
{
    // left(2) takes the padded major: "1710" gives "1003-17".
    return QString::number(ProductNumber) + QLatin1Char('-') + VersionDigits().left(2);
}

} // namespace plenara
