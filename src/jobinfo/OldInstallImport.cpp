#include "OldInstallImport.h"
#include "core/Database.h"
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
#include <cstdio>

namespace plenara {

namespace {

const QString importSuffix = QStringLiteral(".import");
const QString keptSuffix = QStringLiteral(".before-import");

struct Item {
    QString name;
    DbFile kind;
};

const Item items[] = {{QStringLiteral("loaddata.mdb"), DbFile::Job}, {QStringLiteral("settings.mdb"), DbFile::Settings}};

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// A whole, consistent copy of the source database, made by SQLite itself.
void copyThroughSqlite(const QString& source, const QString& target)
{
    QFile::remove(target);
    Db src(QStringLiteral("import-source"));
    if (src.open(source, true) != 0)
        throw PlenaraError(err::Database, QStringLiteral("Cannot open %1").arg(source));
    src.exec(QStringLiteral("VACUUM INTO ?"), {target});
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

ImportOutcome ImportOldDatabases(const QString& fromFolder, const QString& dataFolder)
{
    ImportOutcome out;
    const QDir from(fromFolder);
    const QDir to(dataFolder);
    QStringList copies; // the checked copies beside their targets
    auto dropCopies = [&copies] {
        for (const QString& c : copies)
            QFile::remove(c);
    };

    try {
        if (!QDir().mkpath(dataFolder))
            throw PlenaraError(err::Database, QStringLiteral("Cannot make %1").arg(dataFolder));
        for (const Item& item : items) {
            const QString source = from.filePath(item.name);
            QString missing;
            if (!IsOurDatabaseFile(source, item.kind, &missing)) {
                dropCopies();
                out.foreignFile = source;
                out.reason = missing;
                return out;
            }
            const QString copy = to.filePath(item.name) + importSuffix;
            copies << copy;
            copyThroughSqlite(source, copy);
            if (!IsOurDatabaseFile(copy, item.kind, &missing))
                throw PlenaraError(err::Database, QStringLiteral("The copy of %1 is not usable: %2").arg(source, missing));
        }
    } catch (const PlenaraError& e) {
        dropCopies();
        out.reason = e.description();
        return out;
    }

    // Both copies are sound: put them in place, keeping what they replace until
    // both stand.
    struct Done {
        QString target;
        bool kept;
    };
    QList<Done> done;
    QString failure;
    for (int i = 0; i < 2 && failure.isEmpty(); ++i) {
        const QString target = to.filePath(items[i].name);
        const QString kept = target + keptSuffix;
        bool hadTarget = QFileInfo::exists(target);
        if (hadTarget) {
            QFile::remove(kept);
            if (!renameOver(target, kept)) {
                failure = QStringLiteral("Cannot set %1 aside").arg(target);
                break;
            }
        }
        if (!renameOver(copies[i], target)) {
            if (hadTarget)
                renameOver(kept, target);
            failure = QStringLiteral("Cannot put %1 in place").arg(target);
            break;
        }
        done.append({target, hadTarget});
    }
    if (!failure.isEmpty()) {
        // Back as it was: every replaced file returns, every new one goes.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->kept)
                renameOver(it->target + keptSuffix, it->target);
            else
                QFile::remove(it->target);
        }
        dropCopies();
        out.reason = failure;
        return out;
    }
    for (const Done& d : done)
        if (d.kept)
            QFile::remove(d.target + keptSuffix);
    out.ok = true;
    return out;
}

} // namespace plenara
