#include "OldInstallImport.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/DatabaseSet.h"
#include "core/DbIdentity.h"
#include "core/Errors.h"
#include "core/Schema.h"
#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>

namespace plenara {

namespace {

const QString importSuffix = QStringLiteral(".import");

struct Item {
    QString name;
    DbFile kind;
};

const Item items[] = {{QStringLiteral("loaddata.mdb"), DbFile::Job}, {QStringLiteral("settings.mdb"), DbFile::Settings}};

enum class Trouble { None, Foreign, Busy, Damaged, Other };

const QString damaged = QStringLiteral("it fails SQLite's integrity check");

// What an SQLite failure says of the file it happened on.
Trouble troubleOf(int code)
{
    switch (code & 0xff) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED
        return Trouble::Busy;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return Trouble::Damaged;
    default:
        return Trouble::Other;
    }
}

int sqliteCode(const PlenaraError& e)
{
    const QString s = e.source();
    return s.startsWith(QLatin1String("SQLite(")) ? s.mid(7, s.size() - 8).toInt() : 0;
}

struct Refusal {
    Trouble trouble = Trouble::None;
    QString reason;
};

// Whether the old file can be read whole as our database of its kind, and why not.
Refusal examine(const QString& path, DbFile kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {Trouble::Other, QStringLiteral("%1 cannot be read: %2").arg(path, f.errorString())};
    if (!f.read(16).startsWith(QByteArray("SQLite format 3\0", 16)))
        return {Trouble::Foreign, QStringLiteral("it is not a database")};
    f.close();
    Db db(QStringLiteral("import-source"));
    int code = db.open(path, true);
    if (code == 0) {
        try {
            if (db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString() != QLatin1String("ok"))
                return {Trouble::Damaged, damaged};
        } catch (const PlenaraError& e) {
            code = sqliteCode(e);
            if (!code)
                return {Trouble::Other, e.description()};
        }
    }
    if (code != 0) {
        const Trouble t = troubleOf(code);
        return {t, t == Trouble::Damaged ? damaged
                                         : UserReason(err::Database, QStringLiteral("it cannot be opened"),
                                                      QStringLiteral("SQLite(%1)").arg(code))};
    }
    QString missing;
    if (!IsOurDatabase(db, kind, &missing))
        return {Trouble::Foreign, missing};
    return {};
}

// A whole, consistent copy of the source database, made by SQLite itself.
Refusal copyThroughSqlite(const QString& source, const QString& target)
{
    QFile::remove(target);
    Db src(QStringLiteral("import-source"));
    const int code = src.open(source, true);
    if (code != 0)
        return {troubleOf(code), QStringLiteral("Cannot open %1").arg(source)};
    try {
        src.exec(QStringLiteral("VACUUM INTO ?"), {target});
    } catch (const PlenaraError& e) {
        const Trouble t = troubleOf(sqliteCode(e));
        return {t, t == Trouble::Damaged ? damaged : e.description()};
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

ImportOutcome ImportOldDatabases(const QString& fromFolder)
{
    // The set is replaced in the program's data folder: the copies go there too.
    const QString dataFolder = app().DataFolder;
    ImportOutcome out;
    const QDir from(fromFolder);
    const QDir to(dataFolder);
    QStringList copies; // the checked copies beside their targets
    auto refuse = [&](const QString& source, const Refusal& r) {
        for (const QString& c : copies)
            QFile::remove(c);
        out.reason = r.reason;
        switch (r.trouble) {
        case Trouble::Foreign: out.foreignFile = source; break;
        case Trouble::Busy: out.busyFile = source; break;
        case Trouble::Damaged: out.damagedFile = source; break;
        default: break;
        }
        return out;
    };

    if (!QDir().mkpath(dataFolder))
        return refuse({}, {Trouble::Other, QStringLiteral("Cannot make %1").arg(dataFolder)});
    QList<SetFile> set;
    for (const Item& item : items) {
        const QString source = from.filePath(item.name);
        Refusal r = examine(source, item.kind);
        if (r.trouble != Trouble::None)
            return refuse(source, r);
        const QString copy = to.filePath(item.name) + importSuffix;
        copies << copy;
        r = copyThroughSqlite(source, copy);
        if (r.trouble != Trouble::None)
            return refuse(source, r);
        QString missing;
        if (!IsOurDatabaseFile(copy, item.kind, &missing))
            return refuse({}, {Trouble::Other, QStringLiteral("The copy of %1 is not usable: %2").arg(source, missing)});
        set << SetFile{item.name, item.name + importSuffix};
    }

    // Both copies are sound: they replace their targets as one set.
    const SetOutcome outcome = ReplaceDatabaseSet(SetOperation::Import, fromFolder, set);
    out.ok = outcome.state == SetOutcome::Done;
    out.stuck = outcome.state == SetOutcome::Stuck;
    out.reason = outcome.reason;
    return out;
}

} // namespace plenara
