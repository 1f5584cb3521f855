#include "Startup.h"
#include "AppState.h"
#include "CheckTables.h"
#include "DataFolder.h"
#include "DbIdentity.h"
#include "Database.h"
#include "DatabaseSet.h"
#include "DbCompact.h"
#include "DbJournal.h"
#include "DbSalvage.h"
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
#include <cstring>
#include <memory>
#include <pwd.h>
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

// The files of the installed reference data, relative to it (and to the data folder).
QStringList installedFiles()
{
    const QString share = ReferenceDataDir();
    QStringList files;
    if (!QFileInfo(share).isDir())
        return files;
    QDirIterator it(share, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(share).relativeFilePath(it.next());
    return files;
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
        const QString path = DefaultCalorinPath();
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

namespace {

// A user as a sentence names one: "the user alice", or "the user with the number
// 4242" when the system knows no name for it.
QString userName(uid_t uid)
{
    struct passwd pw {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(uid, &pw, buffer, sizeof buffer, &found) == 0 && found)
        return QStringLiteral("the user ") + QString::fromLocal8Bit(found->pw_name);
    return QStringLiteral("the user with the number %1").arg(uid);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    return QStringLiteral("a special file");
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

enum class Wait { Free, Replaced, Held };

// A start that replaces a stale file holds it only for a moment: what stands after it.
Wait waitBriefly(int fd, const QByteArray& path, const struct stat& held)
{
    for (int i = 0; i < 25; ++i) {
        ::usleep(10000);
        struct stat now {};
        if (::lstat(path.constData(), &now) != 0 || !sameFile(now, held))
            return Wait::Replaced;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return Wait::Free;
    }
    return Wait::Held;
}

} // namespace

LockState TakeInstanceLock(LockRefusal* refusal)
{
    if (lock())
        return LockState::Taken;
    LockRefusal seen;
    const auto refuse = [&](LockState state) {
        if (refusal)
            *refusal = seen;
        return state;
    };
    const QString folder = app().DataFolder;
    if (!QDir().mkpath(folder))
        return refuse(LockState::FolderNotWritable);
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/plenara.lock"));
    const uid_t me = ::geteuid();
    // Each turn looks at what stands at the path now; another start that replaces
    // a stale file at the same time sends us round again, never past it.
    for (int turn = 0; turn < 100; ++turn) {
        struct stat at {};
        bool created = false;
        int fd = -1;
        if (::lstat(path.constData(), &at) != 0) {
            if (errno != ENOENT)
                return refuse(LockState::FolderNotWritable);
            fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return refuse(LockState::FolderNotWritable);
            }
            created = true;
        } else {
            // Never through a link, into a folder or onto a device. A link's name
            // goes (its target is left as it is) and our own file takes its place.
            if (S_ISLNK(at.st_mode) && (::unlink(path.constData()) == 0 || errno == ENOENT))
                continue;
            if (!S_ISREG(at.st_mode)) {
                seen.what = kindOf(at.st_mode);
                return refuse(LockState::NotAFile);
            }
            const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
            fd = ::open(path.constData(), O_RDWR | flags);
            // Another user's file can still tell whether that user's copy holds it.
            if (fd < 0 && errno == EACCES)
                fd = ::open(path.constData(), O_RDONLY | flags);
            if (fd < 0) {
                if (errno == ENOENT || errno == ELOOP)
                    continue;
                if (errno != EACCES)
                    return refuse(LockState::FolderNotWritable);
                seen.owner = userName(at.st_uid);
                return refuse(LockState::Unreadable);
            }
        }
        auto l = std::make_unique<InstanceLock>();
        l->fd = fd;
        struct stat held {};
        if (::fstat(fd, &held) != 0)
            return refuse(LockState::FolderNotWritable);
        if (!S_ISREG(held.st_mode)) {
            seen.what = kindOf(held.st_mode);
            return refuse(LockState::NotAFile);
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                return refuse(LockState::FolderNotWritable);
            switch (waitBriefly(fd, path, held)) {
            case Wait::Replaced:
                continue;
            case Wait::Free:
                break;
            case Wait::Held:
                if (held.st_uid == me)
                    return refuse(LockState::HeldElsewhere);
                seen.owner = userName(held.st_uid);
                return refuse(LockState::HeldByOtherUser);
            }
        }
        // The file held must be the one at the path: a start that replaced it
        // meanwhile holds the new one.
        if (::lstat(path.constData(), &at) != 0 || !sameFile(at, held))
            continue;
        const bool writable = (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR;
        if (held.st_uid != me || held.st_nlink != 1 || !writable) {
            // Nothing holds it, and it is not ours to write: its name goes, the
            // file itself (another user's, or one with a second name) stays as it is.
            if (::unlink(path.constData()) == 0 || errno == ENOENT)
                continue;
            if (errno != EPERM)
                return refuse(LockState::FolderNotWritable);
            struct stat dir {};
            seen.owner = userName(held.st_uid);
            seen.reason = ::stat(QFile::encodeName(folder).constData(), &dir) == 0 && (dir.st_mode & S_ISVTX)
                              ? QStringLiteral("the data folder lets only a file's owner remove it")
                              : QString::fromLocal8Bit(std::strerror(EPERM));
            return refuse(LockState::NotReplaceable);
        }
        if (!folderWritable(folder))
            return refuse(LockState::FolderNotWritable);
        // Readable by all, so that another user's start can tell that it is held.
        if (created)
            ::fchmod(fd, 0644);
        // For a person who looks: which process holds it. Nothing reads it back.
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        const QByteArray owner = QByteArray::number(qint64(::getpid())) + '\n' + QByteArray(host) + '\n';
        if (::ftruncate(fd, 0) == 0)
            [[maybe_unused]] const auto written = ::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
        lock() = std::move(l);
        return LockState::Taken;
    }
    // The file kept changing under us: the start that settles it holds it.
    return refuse(LockState::HeldElsewhere);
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

InitResult TakeInstanceLockOrTell()
{
    LockRefusal seen;
    const LockState state = TakeInstanceLock(&seen);
    const QString folder = QDir::toNativeSeparators(app().DataFolder);
    const QString file = QDir::toNativeSeparators(app().DataFolder + QStringLiteral("/plenara.lock"));
    const QString title = ProgramTitle();
    switch (state) {
    case LockState::Taken:
        return InitResult::Ok;
    case LockState::HeldElsewhere:
        Message(SecondInstanceMessage(), Icon::None);
        return InitResult::SecondInstance;
    case LockState::HeldByOtherUser:
        Message(QStringLiteral("Another copy of %1 holds the data folder %2: its lock file %3 belongs to %4. "
                               "%1 cannot start until that copy is closed.")
                    .arg(title, folder, file, seen.owner),
                Icon::Critical);
        break;
    case LockState::FolderNotWritable:
        Message(FolderNotWritableMessage(folder), Icon::Critical);
        break;
    case LockState::NotAFile:
        Message(QStringLiteral("%1 cannot start: its lock file %2 is %3, not a file. Move it out of the data folder "
                               "%4 and start the program again.")
                    .arg(title, file, seen.what, folder),
                Icon::Critical);
        break;
    case LockState::NotReplaceable:
        Message(QStringLiteral("%1 cannot start: its lock file %2 belongs to %3 and no copy of %1 holds it, "
                               "but it cannot be replaced: %4. Ask %3 or the administrator to remove it, then start "
                               "the program again.")
                    .arg(title, file, seen.owner, seen.reason),
                Icon::Critical);
        break;
    case LockState::Unreadable:
        Message(QStringLiteral("%1 cannot start: its lock file %2 belongs to %3 and cannot be read, so %1 "
                               "cannot tell whether a copy of %1 holds the data folder %4. When none does, ask %3 or "
                               "the administrator to remove the file, then start the program again.")
                    .arg(title, file, seen.owner, folder),
                Icon::Critical);
        break;
    }
    return InitResult::Failed;
}

void ClearStaleTemporaries()
{
    if (!lock())
        return;
    const QDir dir(app().DataFolder);
    // Only the program's own temporaries, each named after the file it was for: a
    // user's own "notes.part" or "drawing.import" in the data folder stays. What a
    // compaction, a repair, a restore or an import left behind; the kept originals
    // only once an interrupted set was settled (the caller settles it first).
    // A done import's record stays only until the per-user setting notes it: a start
    // without the import window has nothing left to tell of it.
    QStringList names = {SetRecordName() + QStringLiteral(".new"), FinishedImportRecordName()};
    QStringList patterns;
    const auto temporariesOf = [](const QString& db, QStringList& names, QStringList& patterns) {
        const QString compacted = QFileInfo(CompactedCopyOf(db)).fileName();
        names << compacted << compacted + QStringLiteral("-journal") << db + QStringLiteral(".part")
              << db + QStringLiteral(".restoring") << db + QStringLiteral(".import")
              << db + QStringLiteral(".import-journal") << db + QStringLiteral(".before-import");
        // The copy in place of a kept damaged original is named after it.
        patterns << db + QStringLiteral("-newcompacteddb*") << db + QStringLiteral(".before-restore-*")
                 << db + QStringLiteral(".before-import-*") << db + QStringLiteral(".damaged-*.part");
    };
    const auto clear = [](const QDir& dir, const QStringList& names, const QStringList& patterns) {
        for (const QString& name : names)
            if (QFileInfo(dir.filePath(name)).isFile())
                QFile::remove(dir.filePath(name));
        for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
    };
    const DbFile databases[] = {DbFile::Job, DbFile::Settings, DbFile::Names, DbFile::Fitting, DbFile::Conv};
    for (DbFile f : databases)
        temporariesOf(DbFileName(f), names, patterns);
    // The copy in place of each file the start-up installs.
    for (const QString& rel : installedFiles())
        names << rel + QStringLiteral(".part");
    clear(dir, names, patterns);
    // Those of a database that is a link stand beside the file it leads to, named
    // after that file.
    for (DbFile f : databases) {
        const QString path = dir.filePath(DbFileName(f));
        const QString place = DatabasePlace(path);
        if (place == path)
            continue;
        QStringList linkedNames, linkedPatterns;
        temporariesOf(QFileInfo(place).fileName(), linkedNames, linkedPatterns);
        clear(QFileInfo(place).absoluteDir(), linkedNames, linkedPatterns);
    }
    // An import stopped before its record stood leaves its kept name as a second
    // name of the live file (beside the file a link leads to): nothing was
    // replaced, so nothing is kept.
    for (DbFile f : {DbFile::Job, DbFile::Settings}) {
        const QString db = DatabasePlace(dir.filePath(DbFileName(f)));
        const QDir there = QFileInfo(db).absoluteDir();
        for (const QString& name :
             there.entryList({QFileInfo(db).fileName() + QStringLiteral(".replaced-by-import-*")}, QDir::Files))
            if (SameFile(there.filePath(name), db))
                RemoveFile(there.filePath(name));
    }
    // A backup to CD's staging folder.
    QDir(dir.filePath(QStringLiteral("cdstaging"))).removeRecursively();
    // The copies an interrupted backup was making its archive from.
    QDir(dir.filePath(QStringLiteral("backupsnapshot"))).removeRecursively();
}

QString DefaultCalorinPath()
{
    QString path = app().DataFolder;
    path.replace(QStringLiteral("Plenara"), QStringLiteral("Calorin"));
    return path + QStringLiteral("/loaddata.mdb");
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
    QList<SetAside> setAside;

    // Nothing is made through a link that leads to no file (the start says so), and
    // a link is kept: the file goes where it leads.
    const auto missing = [](const QString& path) {
        return (!QFileInfo::exists(path) || isEmptyFile(path)) && BrokenDatabaseLink(path).kind == BrokenLink::None;
    };
    try {
        // Everything the reference data holds (databases, pictures), file by file.
        for (const QString& rel : installedFiles()) {
            const QString to = folder + QLatin1Char('/') + rel;
            if (!missing(to))
                continue;
            QDir().mkpath(QFileInfo(to).absolutePath());
            setAside << SetAsideLeftoversOfGoneDatabase(to);
            CopyInPlace(share + QLatin1Char('/') + rel, DatabasePlace(to));
        }
        // What the reference data did not provide is made here with its schema.
        for (DbFile f : {DbFile::Job, DbFile::Settings, DbFile::Names, DbFile::Fitting, DbFile::Conv}) {
            const QString path = folder + QLatin1Char('/') + DbFileName(f);
            if (missing(path)) {
                setAside << SetAsideLeftoversOfGoneDatabase(path);
                createDatabase(path, f);
            }
        }
    } catch (...) {
        // What was moved aside is told even when the start ends here.
        for (const SetAside& kept : setAside)
            TellSetAside(kept);
        throw;
    }
    for (const SetAside& kept : setAside)
        TellSetAside(kept);
}

bool TellBrokenDatabaseLink(const QString& path)
{
    const BrokenLink link = BrokenDatabaseLink(path);
    if (link.kind == BrokenLink::None)
        return false;
    Message(BrokenLinkSentence(path, link) + QStringLiteral(". ") + ProgramTitle()
                + QStringLiteral(" has made nothing in its place and does not start without it. ")
                + BrokenLinkRemedy(path, link, QStringLiteral("start the program again"),
                                   QStringLiteral("to start with a new database")),
            Icon::Critical);
    return true;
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
    if (const InitResult locked = TakeInstanceLockOrTell(); locked != InitResult::Ok)
        return locked;
    try {
        if (!SettleInterruptedSet())
            return InitResult::Failed;
        // Before the repair's temporaries go: they tell whether it went in place.
        TellUntoldRepairs(a.DataFolder);
        TellUntoldSetAsides(a.DataFolder);
        ClearStaleTemporaries();
        // A database reached through a link that leads nowhere now is never made
        // anew: the drive it is on may only be disconnected.
        for (DbFile file : {DbFile::Conv, DbFile::Job, DbFile::Names, DbFile::Settings, DbFile::Fitting})
            if (TellBrokenDatabaseLink(a.DataFolder + QLatin1Char('/') + DbFileName(file)))
                return InitResult::Failed;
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
        const bool logged = LogError(QString::number(e.number()), e.description(), e.source(),
                                     QStringLiteral("modMain"), QStringLiteral("InitApp()"));
        // The statement and the driver's text are the log's, never the user's. A
        // reason that ends with what to do has its own full stop; the log is named
        // only when its entry was written (not on a full disk).
        QString reason = PlainReason(e);
        if (!reason.endsWith(QLatin1Char('.')))
            reason += QLatin1Char('.');
        Message(ProgramTitle() + QStringLiteral(" could not start: ") + reason
                    + (logged ? QStringLiteral(" The error log holds the details.") : QString()),
                Icon::Critical);
        return InitResult::Failed;
    }
    return a.exitRequested ? InitResult::Failed : InitResult::Ok;
}

} // namespace plenara
