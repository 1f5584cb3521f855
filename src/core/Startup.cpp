#include "Startup.h"
#include "AppState.h"
#include "CheckTables.h"
#include "DataFolder.h"
#include "Database.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "Numbers.h"
#include "OpenDb.h"
#include "Prompter.h"
#include "Schema.h"
#include "SettingValues.h"
#include "Trap.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <memory>

namespace plenara {

namespace {

std::unique_ptr<QLockFile>& lock()
{
    static std::unique_ptr<QLockFile> l;
    return l;
}

void pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Copies a file so that a half-written copy never stands under the real name.
bool copyInPlace(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    QFile::setPermissions(part, QFile::permissions(part) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::rename(part, to)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

void createDatabase(const QString& path, DbFile file)
{
    Db db(QStringLiteral("create"));
    if (db.open(path, false) != 0)
        throw PlenaraError(err::Database, QStringLiteral("Cannot create %1").arg(path));
    CreateSchema(db, file);
}

void ensureCalorinPathRow()
{
    Db& s = app().SettingsDB;
    const Row r = s.first(QStringLiteral("SELECT value1 FROM settings WHERE Form='frmSetup' AND \"Option\"='CalorinPath' LIMIT 1"));
    if (r.isEmpty()) {
        QString path = app().DataFolder;
        path.replace(QStringLiteral("Plenara"), QStringLiteral("Calorin"));
        path += QStringLiteral("/loaddata.mdb");
        s.exec(QStringLiteral("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'CalorinPath', ?)"),
               {path});
        app().CalorinPath = path;
    } else {
        app().CalorinPath = r.value(0).toString();
    }
}

} // namespace

QString SecondInstanceMessage()
{
    return QStringLiteral("You cannot run more than one instance of the ") + ProgramTitle()
           + QStringLiteral(" program at once.");
}

bool AcquireInstanceLock()
{
    if (lock())
        return true;
    QDir().mkpath(app().DataFolder);
    auto l = std::make_unique<QLockFile>(app().DataFolder + QStringLiteral("/plenara.lock"));
    l->setStaleLockTime(0); // a lock left by a crashed run is stale once its process is gone
    if (!l->tryLock(0))
        return false;
    lock() = std::move(l);
    return true;
}

void ReleaseInstanceLock()
{
    lock().reset();
}

bool ReadNoShowDatabaseDialog()
{
    QSettings s(QStringLiteral("murtsek"));
    s.beginGroup(SettingsSection());
    return s.value(QStringLiteral("NoShowDatabaseDialog")).toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

void WriteNoShowDatabaseDialog(bool value)
{
    QSettings s(QStringLiteral("murtsek"));
    s.beginGroup(SettingsSection());
    s.setValue(QStringLiteral("NoShowDatabaseDialog"), value ? QStringLiteral("True") : QStringLiteral("False"));
}

void InstallMissingDataFiles()
{
    const QString folder = app().DataFolder;
    QDir().mkpath(folder);
    const QString share = ReferenceDataDir();

    // Everything the reference data holds (databases, pictures), file by file.
    if (QFileInfo(share).isDir()) {
        QDirIterator it(share, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString rel = QDir(share).relativeFilePath(from);
            const QString to = folder + QLatin1Char('/') + rel;
            if (QFileInfo::exists(to))
                continue;
            QDir().mkpath(QFileInfo(to).absolutePath());
            copyInPlace(from, to);
        }
    }
    // What the reference data did not provide is made here with its schema.
    for (DbFile f : {DbFile::Job, DbFile::Settings, DbFile::Names, DbFile::Fitting, DbFile::Conv}) {
        const QString path = folder + QLatin1Char('/') + DbFileName(f);
        if (!QFileInfo::exists(path))
            createDatabase(path, f);
    }
}

void ReadSettingsCache()
{
    ensureCalorinPathRow();
    AppState& a = app();
    const auto rows = a.SettingsDB.rows(QStringLiteral("SELECT \"Option\", value1 FROM settings WHERE Form='frmSetup'"));
    for (const CacheOption& e : CacheOptions()) {
        int value = e.fallback;
        for (const Row& r : rows) {
            if (r.value(0).toString().compare(QLatin1String(e.option), Qt::CaseInsensitive) != 0)
                continue;
            // A value that the settings rule refuses keeps the fallback.
            value = SettingsCacheValue(r.value(1)).value_or(e.fallback);
            break;
        }
        a.cache.*(e.field) = value;
    }
}

void CheckDebugSwitch(const QStringList& arguments, const std::function<void()>& relayoutMainBar)
{
    try {
        app().DebugMode = false;
        if (arguments.join(QLatin1Char(' ')).contains(QLatin1String("/debugno"))) {
            if (relayoutMainBar)
                relayoutMainBar();
            Message(QStringLiteral("Debugging mode disabled by command line argument."), Icon::None);
        }
    } catch (...) {
        app().DebugMode = false;
    }
}

void CloseDatabases()
{
    AppState& a = app();
    for (Db* db : {&a.JobDB, &a.NamesDB, &a.SettingsDB, &a.DuctConvDB, &a.FittingDB})
        db->close();
}

InitResult InitApp(const QStringList& arguments, const std::function<void()>& relayoutMainBar)
{
    AppState& a = app();
    a.DataFolder = DataFolderPath();
    if (!AcquireInstanceLock()) {
        Message(SecondInstanceMessage(), Icon::None);
        return InitResult::SecondInstance;
    }
    try {
        InstallMissingDataFiles();
        const QString f = a.DataFolder;
        OpenDB(a.DuctConvDB, f + QStringLiteral("/ductconv.mdb"), DbAccess::ReadOnly);
        pump();
        OpenDB(a.JobDB, f + QStringLiteral("/loaddata.mdb"), DbAccess::ReadWrite);
        pump();
        OpenDB(a.NamesDB, f + QStringLiteral("/names.mdb"), DbAccess::ReadWrite);
        pump();
        OpenDB(a.SettingsDB, f + QStringLiteral("/settings.mdb"), DbAccess::ReadWrite);
        pump();
        OpenDB(a.FittingDB, f + QStringLiteral("/ductftg.mdb"), DbAccess::ReadOnly);
        pump();
        if (a.exitRequested)
            return InitResult::Failed;
        ReadSettingsCache();
        CheckTables();
        CheckDebugSwitch(arguments, relayoutMainBar);
    } catch (const PlenaraError& e) {
        LogError(QString::number(e.number()), e.description(), e.source(), QStringLiteral("modMain"),
                 QStringLiteral("InitApp()"));
        Message(ProgramTitle() + QStringLiteral(" could not start: ") + e.description(), Icon::Critical);
        return InitResult::Failed;
    }
    return a.exitRequested ? InitResult::Failed : InitResult::Ok;
}

} // namespace plenara
