#include "DbCompact.h"
#include "AppState.h"
#include "BusyCursor.h"
#include "Errors.h"
#include "FileOps.h"
#include "OpenDb.h"
#include "RawDb.h"
#include "Trap.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace plenara {

namespace {

void compactFile(const QString& path)
{
    QString target = path;
    target.replace(QRegularExpression(QStringLiteral("\\.mdb$")), QStringLiteral("-compacted.mdb"));
    // A copy left over by an interrupted run is only a copy: clear it out of the way.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw PlenaraError(err::Database, QStringLiteral("Cannot remove the old copy %1").arg(target));
    QString error;
    {
        RawDb src(path, true);
        if (!src.ok() || !src.exec(QStringLiteral("VACUUM INTO ?"), {target}, &error))
            throw PlenaraError(err::Database, QStringLiteral("Cannot compact %1: %2").arg(path, error));
    }
    if (QFileInfo(target).size() <= 0 || !IntegrityOk(target)) {
        QFile::remove(target);
        throw PlenaraError(err::Database, QStringLiteral("The compacted copy of %1 is not sound").arg(path));
    }
    if (!PutInPlace(target, path))
        throw PlenaraError(err::Database, QStringLiteral("Cannot replace %1 by its compacted copy").arg(path));
}

} // namespace

bool DBCompact()
{
    WaitCursor wait;
    AppState& a = app();
    const QString folder = a.DataFolder;
    a.FittingDB.close();
    a.JobDB.close();
    a.NamesDB.close();
    a.SettingsDB.close();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    bool ok = true;
    try {
        for (const char* name : {"ductftg.mdb", "settings.mdb", "names.mdb", "loaddata.mdb"})
            compactFile(folder + QLatin1Char('/') + QLatin1String(name));
    } catch (...) {
        if (a.DebugMode)
            throw;
        LogException(QStringLiteral("modMain"), QStringLiteral("DBCompact()"));
        ok = false;
    }
    // Whatever happened, every database is open again.
    OpenDB(a.FittingDB, folder + QStringLiteral("/ductftg.mdb"), DbAccess::ReadOnly);
    OpenDB(a.SettingsDB, folder + QStringLiteral("/settings.mdb"), DbAccess::ReadWrite);
    OpenDB(a.NamesDB, folder + QStringLiteral("/names.mdb"), DbAccess::ReadWrite);
    OpenDB(a.JobDB, folder + QStringLiteral("/loaddata.mdb"), DbAccess::ReadWrite);
    return ok;
}

} // namespace plenara
