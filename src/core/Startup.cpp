#include "Startup.h"
#include "AppState.h"
#include "CheckTables.h"
#include "DataFolder.h"
#include "DbIdentity.h"
#include "Database.h"
#include "DatabaseSet.h"
#include "DbJournal.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "FileOps.h"
#include "Numbers.h"
#include "OpenDb.h"
#include "Prompter.h"
#include "Schema.h"
#include "SettingValues.h"
#include "SettingsRows.h"
#include "Trap.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenara {

namespace {

struct InstanceLock {
    int fd = -1;
    ~InstanceLock()
    {
        if (fd >= 0)
            ::close(fd); // drops the lock
    }
};

std::unique_ptr<InstanceLock>& lock()
{
    static std::unique_ptr<InstanceLock> l;
    return l;
}

bool folderWritable(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.plenara-write-XXXXXX"));
    return probe.open();
}

void pump()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// A file of zero bytes holds nothing: what a full disk or an interrupted copy leaves.
bool isEmptyFile(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() == 0;
}

bool hasNoTables(Db& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table'")).toInt() == 0;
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
    const std::optional<QVariant> stored = ReadSettingsRow(s, QStringLiteral("frmSetup"), QStringLiteral("CalorinPath"));
    if (!stored) {
        QString path = app().DataFolder;
        path.replace(QStringLiteral("Plenara"), QStringLiteral("Calorin"));
        path += QStringLiteral("/loaddata.mdb");
        s.exec(QStringLiteral("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'CalorinPath', ?)"),
               {path});
        app().CalorinPath = path;
    } else {
        app().CalorinPath = stored->toString();
    }
}

} // namespace

QString SecondInstanceMessage()
{
    return QStringLiteral("You cannot run more than one instance of the ") + ProgramTitle()
           + QStringLiteral(" program at once.");
}

LockState TakeInstanceLock()
{
    if (lock())
        return LockState::Taken;
    const QString folder = app().DataFolder;
    if (!QDir().mkpath(folder))
        return LockState::FolderNotWritable;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/plenara.lock"));
    bool writable = true;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A lock file in a folder that cannot be written can still tell a live owner.
        writable = false;
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return LockState::FolderNotWritable;
    }
    auto l = std::make_unique<InstanceLock>();
    l->fd = fd;
    // A lock file of another user is that user's copy's: held, or kept from us,
    // it is not a folder we cannot write. A stale one we can take stays ours to take.
    struct stat st {};
    const bool otherUser = ::fstat(fd, &st) == 0 && st.st_uid != ::geteuid();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK)
            return LockState::FolderNotWritable;
        return otherUser ? LockState::OtherUser : LockState::HeldElsewhere;
    }
    if (!writable && otherUser)
        return LockState::OtherUser;
    if (!writable || !folderWritable(folder))
        return LockState::FolderNotWritable;
    // For a person who looks: which process holds it. Nothing reads it back.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n' + QByteArray(host) + '\n';
    if (::ftruncate(fd, 0) == 0)
        [[maybe_unused]] const auto written = ::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
    lock() = std::move(l);
    return LockState::Taken;
}

bool AcquireInstanceLock()
{
    return TakeInstanceLock() == LockState::Taken;
}

void ReleaseInstanceLock()
{
    lock().reset();
}

QString FolderNotWritableMessage(const QString& folder)
{
    return QStringLiteral("The data folder ") + folder + QStringLiteral(" cannot be written. ") + ProgramTitle()
           + QStringLiteral(" keeps its databases and error log there and cannot start without writing to it.");
}

QString OtherUserLockMessage(const QString& folder, const QString& lockFile)
{
    return QStringLiteral("Another user's copy of ") + ProgramTitle() + QStringLiteral(" holds the data folder ") + folder
           + QStringLiteral(": its lock file ") + lockFile + QStringLiteral(" belongs to another user. ") + ProgramTitle()
           + QStringLiteral(" cannot start until that copy is closed.");
}

void ClearStaleTemporaries()
{
    if (!lock())
        return;
    const QDir dir(app().DataFolder);
    // What a restore, an import or a backup to CD left behind; the kept originals
    // only once an interrupted set was settled (the caller settles it first).
    const QStringList patterns = {QStringLiteral("*-compacted.mdb"),     QStringLiteral("*-compacted.mdb-journal"),
                                  QStringLiteral("*-newcompacteddb*"),   QStringLiteral("*.part"),
                                  QStringLiteral("*.restoring"),         QStringLiteral("*.import"),
                                  QStringLiteral("*.import-journal"),    QStringLiteral("*.before-restore-*"),
                                  QStringLiteral("*.before-import"),     QStringLiteral("*.before-import-*"),
                                  SetRecordName() + QStringLiteral(".new")};
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    QDir(dir.filePath(QStringLiteral("cdstaging"))).removeRecursively();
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
            if (QFileInfo::exists(to) && !isEmptyFile(to))
                continue;
            QDir().mkpath(QFileInfo(to).absolutePath());
            CopyInPlace(from, to);
        }
    }
    // What the reference data did not provide is made here with its schema.
    for (DbFile f : {DbFile::Job, DbFile::Settings, DbFile::Names, DbFile::Fitting, DbFile::Conv}) {
        const QString path = folder + QLatin1Char('/') + DbFileName(f);
        if (!QFileInfo::exists(path) || isEmptyFile(path))
            createDatabase(path, f);
    }
}

void ReadSettingsCache()
{
    ensureCalorinPathRow();
    AppState& a = app();
    const auto rows = SettingsRowsOf(a.SettingsDB, QStringLiteral("frmSetup"));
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
    switch (TakeInstanceLock()) {
    case LockState::Taken:
        break;
    case LockState::HeldElsewhere:
        Message(SecondInstanceMessage(), Icon::None);
        return InitResult::SecondInstance;
    case LockState::FolderNotWritable:
        Message(FolderNotWritableMessage(QDir::toNativeSeparators(a.DataFolder)), Icon::Critical);
        return InitResult::Failed;
    case LockState::OtherUser:
        Message(OtherUserLockMessage(QDir::toNativeSeparators(a.DataFolder),
                                     QDir::toNativeSeparators(a.DataFolder + QStringLiteral("/plenara.lock"))),
                Icon::Critical);
        return InitResult::Failed;
    }
    try {
        if (!SettleInterruptedSet())
            return InitResult::Failed;
        ClearStaleTemporaries();
        InstallMissingDataFiles();
        const QString f = a.DataFolder;
        struct Open {
            Db* db;
            DbFile file;
            DbAccess access;
        };
        const Open opens[] = {{&a.DuctConvDB, DbFile::Conv, DbAccess::ReadOnly},
                              {&a.JobDB, DbFile::Job, DbAccess::ReadWrite},
                              {&a.NamesDB, DbFile::Names, DbAccess::ReadWrite},
                              {&a.SettingsDB, DbFile::Settings, DbAccess::ReadWrite},
                              {&a.FittingDB, DbFile::Fitting, DbAccess::ReadOnly}};
        const auto pathOf = [&](const Open& o) { return f + QLatin1Char('/') + DbFileName(o.file); };
        const auto cannotStart = [&](const QString& path, const QString& reason) {
            Message(ProgramTitle() + QStringLiteral(" cannot start without the database ")
                        + QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason + QLatin1Char('.'),
                    Icon::Critical);
            return InitResult::Failed;
        };
        // A folder where a database belongs is said as such, before anything is opened.
        for (const Open& o : opens)
            if (QFileInfo(pathOf(o)).isDir())
                return cannotStart(pathOf(o), OpenFailureReason(pathOf(o)));
        // What a killed writer left beside a database is settled before it opens.
        for (const Open& o : opens)
            SettleJournal(pathOf(o));
        for (const Open& o : opens) {
            OpenDB(*o.db, pathOf(o), o.access);
            pump();
            if (a.exitRequested)
                return InitResult::Failed;
        }
        for (const Open& o : opens)
            if (!o.db->isOpen())
                return cannotStart(pathOf(o), OpenFailureReason(pathOf(o)));
        // Another program's database is left exactly as it is; an empty one is new.
        for (const Open& o : opens) {
            if (o.access != DbAccess::ReadWrite)
                continue;
            if (hasNoTables(*o.db)) {
                CreateSchema(*o.db, o.file);
                continue;
            }
            const QString reason = ForeignReason(*o.db, o.file);
            if (!reason.isEmpty()) {
                CloseDatabases();
                Message(QStringLiteral("The file ") + QDir::toNativeSeparators(pathOf(o)) + QStringLiteral(" is not a ")
                            + ProgramTitle() + QStringLiteral(" database: ") + reason + QStringLiteral(". ")
                            + ProgramTitle()
                            + QStringLiteral(" has changed nothing in it and cannot start with it. Move it out of the "
                                             "data folder and start the program again; a new empty database is then "
                                             "made in its place."),
                        Icon::Critical);
                return InitResult::Failed;
            }
        }
        ReadSettingsCache();
        CheckTables();
        CheckDebugSwitch(arguments, relayoutMainBar);
    } catch (const PlenaraError& e) {
        LogError(QString::number(e.number()), e.description(), e.source(), QStringLiteral("modMain"),
                 QStringLiteral("InitApp()"));
        Message(ProgramTitle() + QStringLiteral(" could not start: ")
                    + UserReason(e.number(), e.description(), e.source()),
                Icon::Critical);
        return InitResult::Failed;
    }
    return a.exitRequested ? InitResult::Failed : InitResult::Ok;
}

} // namespace plenara
