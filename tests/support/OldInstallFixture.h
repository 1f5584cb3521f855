#pragma once
// The data folder of an earlier major version beside the current one: a job
// database and a settings database in an older layout (fewer columns, no tempjob),
// holding a saved job, a customer, a settings row and the company.
#include "core/Database.h"

#include <QDir>
#include <QString>

namespace plenara::test {

inline QString OlderDataFolder(const QString& dataFolder, int major)
{
    return QDir(QFileInfo(dataFolder).path()).filePath(QStringLiteral("Plenara-%1").arg(major));
}

// Writes the two databases into folder (made when missing); marker sets the saved
// job's customer name so that folders can be told apart.
inline void WriteOldInstall(const QString& folder, const QString& marker = QStringLiteral("Old Customer"))
{
    QDir().mkpath(folder);
    {
        Db job(QStringLiteral("oldjob"));
        job.open(QDir(folder).filePath(QStringLiteral("loaddata.mdb")), false);
        job.exec("CREATE TABLE nodes (Job TEXT, Node INTEGER, Parent INTEGER, Tag TEXT, Name TEXT, nameprefix TEXT, "
                 "Expanded SMALLINT, CFM TEXT)");
        job.exec("CREATE TABLE custdata (Job TEXT, \"Date\" DATETIME, Name TEXT, Address1 TEXT, City TEXT)");
        job.exec("CREATE TABLE intloads (Job TEXT, node INTEGER)");
        job.exec("CREATE TABLE IVDAreas (job TEXT, node INTEGER)");
        job.exec("CREATE TABLE IVDSettings (job TEXT, node INTEGER)");
        job.exec("INSERT INTO nodes VALUES ('OLD-1', 0, NULL, 'load', '2. Plenara', '', 1, NULL), "
                 "('OLD-1', 1, 0, 'system', 'Basement', '', 1, '1200'), "
                 "('OLD-1', 2, 1, 'trunk', 'Supply Trunk ST- 01', '', 1, '600')");
        job.exec("INSERT INTO custdata VALUES ('OLD-1', '2019-06-01', ?, '4 Old Rd', 'Oldtown')", {marker});
        job.exec("INSERT INTO intloads VALUES ('OLD-1', 2)");
    }
    Db settings(QStringLiteral("oldsettings"));
    settings.open(QDir(folder).filePath(QStringLiteral("settings.mdb")), false);
    settings.exec("CREATE TABLE settings (Form TEXT, \"Option\" TEXT, value1 TEXT, value2 TEXT, value3 TEXT)");
    settings.exec("CREATE TABLE company (Company TEXT, Address TEXT)");
    settings.exec("CREATE TABLE defaults (leftwidth FLOAT)");
    settings.exec("INSERT INTO settings VALUES ('frmSetup', 'MaxSaMainVel', '850', NULL, NULL)");
    settings.exec("INSERT INTO company VALUES ('Old Heating Co', '1 Shop St')");
}

} // namespace plenara::test
