/*
 * Closes and reopens the four databases that backup and restore handle as files, each one reached
 * through app().
 */
#include "BackupDatabases.h"
#include "core/AppState.h"
#include "core/OpenDb.h"

#include <QCoreApplication>

namespace plenara {

void CloseBackupDatabases()
{
    AppState& a = app();
    for (Db* db : {&a.FittingDB, &a.JobDB, &a.SettingsDB, &a.NamesDB})
        db->close();
}

void ReopenBackupDatabases()
{
    AppState& a = app();
    const QString f = a.DataFolder;
    struct Step { Db* db; const char* file; DbAccess access; };
    // FittingDB alone reopens read-only. Each path is the data folder plus the file name.
    const Step steps[] = {{&a.FittingDB, "/ductftg.mdb", DbAccess::ReadOnly},
                          {&a.JobDB, "/loaddata.mdb", DbAccess::ReadWrite},
                          {&a.NamesDB, "/names.mdb", DbAccess::ReadWrite},
                          {&a.SettingsDB, "/settings.mdb", DbAccess::ReadWrite}};
    for (const Step& s : steps) {
        // A database that is already open is skipped, so reopening after any outcome is harmless.
        if (!s.db->isOpen())
            ReopenDB(*s.db, f + QLatin1String(s.file), s.access);
        // Events are pumped between opens only when an application object exists.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
}

} // namespace plenara
