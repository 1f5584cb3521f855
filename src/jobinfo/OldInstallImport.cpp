#include "OldInstallImport.h"
#include "core/AppState.h"
#include "core/CheckTables.h"
#include "core/Database.h"
#include "core/DatabaseSet.h"
#include "core/DbFailure.h"
#include "core/DbIdentity.h"
#include "core/DbJournal.h"
#include "core/DbSalvage.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <memory>
#include <vector>

namespace plenara {

namespace {

const QString importSuffix = QStringLiteral(".import");

struct Item {
    QString name;
    DbFile kind;
};

const Item items[] = {{QStringLiteral("loaddata.mdb"), DbFile::Job}, {QStringLiteral("settings.mdb"), DbFile::Settings}};

const QString damaged = QStringLiteral("it fails SQLite's integrity check");

// Why an old file is not taken: not ours, or a database failure of some kind.
struct Refusal {
    bool refused = false;
    bool foreign = false;
    DbFailure kind = DbFailure::None;
    QString reason;
};

Refusal foreignFile(const QString& reason)
{
    return {true, true, DbFailure::None, reason};
}

Refusal failure(DbFailure kind, const QString& reason)
{
    return {true, false, kind, reason};
}

// A refused statement: a damaged file said as such, any other by its reason.
Refusal failed(DbFailure kind, const QString& reason)
{
    // Its first bytes were checked: a file SQLite does not take as a database has a damaged header.
    if (kind == DbFailure::NotADatabase)
        kind = DbFailure::Damaged;
    return failure(kind, kind == DbFailure::Damaged ? damaged : reason);
}

// Whether the old file can be read whole as our database of its kind, and why not.
Refusal examine(const QString& path, DbFile kind)
{
    // The old file may be a target itself (the data folder chosen, or a link
    // between them), which is locked: it is read through the descriptor the lock
    // keeps, as one of its own would drop the lock when it closes.
    QByteArray start;
    if (!ReadFileStart(path, 16, start))
        return failure(DbFailure::None, QStringLiteral("%1 cannot be read: %2").arg(path, qt_error_string(errno)));
    if (!start.startsWith(QByteArray("SQLite format 3\0", 16)))
        return foreignFile(QStringLiteral("it is not a database"));
    Db db(QStringLiteral("import-source"));
    const auto unopened = [](DbFailure k) {
        const QString reason = DbFailureReason(k);
        return failed(k, reason.isEmpty() ? QStringLiteral("it cannot be opened") : reason);
    };
    if (const int code = db.open(path, true))
        return unopened(DbFailureOf(code));
    try {
        if (db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString() != QLatin1String("ok"))
            return failure(DbFailure::Damaged, damaged);
    } catch (const PlenaraError& e) {
        if (!e.sqliteCode())
            return failure(DbFailure::None, e.description());
        return unopened(e.dbFailure());
    }
    QString missing;
    if (!IsOurDatabase(db, kind, &missing))
        return foreignFile(missing);
    return {};
}

// A whole, consistent copy of the source database, made by SQLite itself.
Refusal copyThroughSqlite(const QString& source, const QString& target)
{
    QFile::remove(target);
    Db src(QStringLiteral("import-source"));
    if (const int code = src.open(source, true))
        return failure(DbFailureOf(code), QStringLiteral("Cannot open %1").arg(source));
    try {
        src.exec(QStringLiteral("VACUUM INTO ?"), {target});
    } catch (const PlenaraError& e) {
        return failed(e.dbFailure(), e.description());
    }
    return {};
}

// When the job or the settings database of the data folder is a link that leads to
// no database: where it leads, that nothing was imported, and what to do, in the
// start's words; empty otherwise.
QString BrokenLinkRefusal(const QString& dataFolder)
{
    for (const Item& item : items) {
        const QString path = QDir(dataFolder).filePath(item.name);
        const BrokenLink link = BrokenDatabaseLink(path);
        if (link.kind != BrokenLink::None)
            return BrokenLinkSentence(path, link) + QStringLiteral(". Nothing was imported. ")
                   + BrokenLinkRemedy(path, link, QStringLiteral("click the import button again"),
                                      QStringLiteral("to import the older installation's database in its place"));
    }
    return {};
}

} // namespace

QStringList OlderDataFolders(const QString& dataFolder)
{
    const QFileInfo here(dataFolder);
    const QDir parent = here.dir();
    static const QRegularExpression name(QStringLiteral("^Plenara-(\\d+)$"));
    QList<std::pair<int, QString>> found;
    for (const QString& entry : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto m = name.match(entry);
        if (!m.hasMatch())
            continue;
        const int major = m.captured(1).toInt();
        if (major < VersionMajor)
            found.append({major, parent.filePath(entry)});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QStringList out;
    for (const auto& f : found)
        out << f.second;
    return out;
}

bool FolderHasFile(const QString& folder, const QString& fileName)
{
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(fileName)).isFile();
}

bool CanWriteDataFolder(const QString& dataFolder)
{
    // The nearest folder that exists must take a new file.
    QString probe = QDir::cleanPath(dataFolder);
    while (!QFileInfo(probe).isDir()) {
        if (QFileInfo::exists(probe))
            return false; // a file stands where a folder must be made
        const QString up = QFileInfo(probe).path();
        if (up == probe || up.isEmpty())
            return false;
        probe = up;
    }
    QTemporaryFile f(QDir(probe).filePath(QStringLiteral(".plenara-probe-XXXXXX")));
    return f.open();
}

ReplacedContent WhatImportWouldReplace(const QString& dataFolder)
{
    ReplacedContent out;
    out.cannotReplace = BrokenLinkRefusal(dataFolder);
    const auto broken = [&](DbFile kind) {
        return BrokenDatabaseLink(QDir(dataFolder).filePath(DbFileName(kind))).kind != BrokenLink::None;
    };
    const auto holdsSomething = [&](DbFile kind) {
        const QFileInfo f(QDir(dataFolder).filePath(DbFileName(kind)));
        return f.exists() && f.size() > 0;
    };
    const auto place = [&](DbFile kind) {
        const QString path = DatabasePlace(QDir(dataFolder).filePath(DbFileName(kind)));
        return PathExists(path) ? path : QString();
    };
    out.jobFile = place(DbFile::Job);
    out.settingsFile = place(DbFile::Settings);
    // What the link should lead to may hold anything: nothing is known of it.
    if (broken(DbFile::Job))
        out.savedJobs = -1;
    if (broken(DbFile::Settings))
        out.settings = ReplacedContent::Unreadable;
    if (holdsSomething(DbFile::Job)) {
        Db job(QStringLiteral("import-target"));
        out.savedJobs = job.open(QDir(dataFolder).filePath(DbFileName(DbFile::Job)), true) == 0
                            ? CountSavedJobs(job.handle())
                            : -1;
    }
    if (holdsSomething(DbFile::Settings)) {
        Db settings(QStringLiteral("import-target"));
        out.settings = ReplacedContent::Unreadable;
        if (settings.open(QDir(dataFolder).filePath(DbFileName(DbFile::Settings)), true) == 0) {
            try {
                out.settings = SettingsAsAtFirstStart(settings) ? ReplacedContent::AsNew : ReplacedContent::Changed;
            } catch (const PlenaraError&) {
            }
        }
    }
    return out;
}

ImportOutcome ImportOldDatabases(const QString& fromFolder)
{
    // The set is replaced in the program's data folder: the copies go there too,
    // beside the file a link there leads to.
    const QString dataFolder = app().DataFolder;
    ImportOutcome out;
    const QDir from(fromFolder);
    const QDir to(dataFolder);
    QStringList copies; // the checked copies beside their targets
    auto refuse = [&](const QString& source, const Refusal& r) {
        for (const QString& c : copies)
            QFile::remove(c);
        out.reason = r.reason;
        if (r.foreign)
            out.foreignFile = source;
        else if (r.kind == DbFailure::Busy)
            out.busyFile = source;
        else if (r.kind == DbFailure::Damaged)
            out.damagedFile = source;
        return out;
    };

    if (!QDir().mkpath(dataFolder))
        return refuse({}, failure(DbFailure::None, QStringLiteral("Cannot make %1").arg(dataFolder)));
    // Nothing is copied towards a database a link leads to that is not there.
    out.cannotReplace = BrokenLinkRefusal(dataFolder);
    if (!out.cannotReplace.isEmpty())
        return refuse({}, failure(DbFailure::None, out.cannotReplace));
    // A file another program is writing is refused, and from here until the set is
    // in place no other program begins to write one: its commit would go into a
    // file that is then replaced.
    std::vector<std::unique_ptr<WriterLock>> locks;
    for (const Item& item : items) {
        locks.push_back(std::make_unique<WriterLock>(to.filePath(item.name)));
        if (locks.back()->held()) {
            out.heldTarget = HeldDatabaseClause(locks.back()->place(), locks.back()->stays());
            out.heldTarget[0] = out.heldTarget[0].toUpper();
            return refuse({}, failure(DbFailure::None, out.heldTarget));
        }
    }
    QList<SetFile> set;
    for (const Item& item : items) {
        const QString source = from.filePath(item.name);
        Refusal r = examine(source, item.kind);
        if (r.refused)
            return refuse(source, r);
        const QString copy = DatabasePlace(to.filePath(item.name)) + importSuffix;
        copies << copy;
        r = copyThroughSqlite(source, copy);
        if (r.refused)
            return refuse(source, r);
        QString missing;
        if (!IsOurDatabaseFile(copy, item.kind, &missing))
            return refuse({}, failure(DbFailure::None,
                                      QStringLiteral("The copy of %1 is not usable: %2").arg(source, missing)));
        set << SetFile{item.name, item.name + importSuffix};
    }

    // Both copies are sound: they replace their targets as one set.
    const SetOutcome outcome = ReplaceDatabaseSet(SetOperation::Import, fromFolder, set);
    out.ok = outcome.state == SetOutcome::Done;
    out.kept = outcome.kept;
    out.stuck = outcome.state == SetOutcome::Stuck;
    out.reason = outcome.reason;
    return out;
}

} // namespace plenara
