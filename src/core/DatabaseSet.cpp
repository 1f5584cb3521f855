#include "DatabaseSet.h"
#include "AppState.h"
#include "DbJournal.h"
#include "FileOps.h"
#include "Prompter.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <cstring>

namespace plenara {

namespace {

const QString recordName = QStringLiteral("replacing-databases.record");
const QString recordTemp = recordName + QStringLiteral(".new");
// An import's record once its files went in, until the start-up has noted it done.
const QString importDoneName = QStringLiteral("imported-databases.record");
const QByteArray recordHeader = "Plenara database set 1";
const char* const companionSuffixes[] = {"-journal", "-wal", "-shm"};

// One file of the set: a database with its new file, or a -journal, -wal or -shm
// of a live database (no new file) that moves aside with it. kept is empty for a
// database that was not there before.
struct Entry {
    QString name;
    QString newFile;
    QString kept;
};

struct Record {
    SetOperation operation = SetOperation::Restore;
    QString source;
    QList<Entry> entries;
};

// One step of the set: the hook may make it fail before it is done; once done, it
// passes its fault point. False, with errno telling why, when it failed.
template <class Do>
bool step(const QString& name, Do&& doIt)
{
    if (FaultInjected(name) || !doIt())
        return false;
    PassFaultPoint(name);
    return true;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

const QString dbName = QStringLiteral("(?:loaddata|settings|names|ductftg)\\.mdb");

// Only the program's database names and its own suffixes, relative to the folder.
bool validEntry(const Entry& e)
{
    static const QRegularExpression name(QStringLiteral("^(%1)(-journal|-wal|-shm)?$").arg(dbName));
    static const QRegularExpression newFile(QStringLiteral("^(%1)\\.(?:restoring|import)$").arg(dbName));
    static const QRegularExpression kept(
        QStringLiteral("^(%1)\\.(?:before-import|before-restore-\\d{14}|replaced-by-import-\\d{8}-\\d{6}(?:-\\d+)?)"
                       "(-journal|-wal|-shm)?$")
            .arg(dbName));
    const auto n = name.match(e.name);
    if (!n.hasMatch())
        return false;
    const bool companion = !n.captured(2).isEmpty();
    if (companion != e.newFile.isEmpty())
        return false;
    if (!companion) {
        const auto f = newFile.match(e.newFile);
        if (!f.hasMatch() || f.captured(1) != n.captured(1))
            return false;
    }
    if (e.kept.isEmpty())
        return !companion;
    const auto k = kept.match(e.kept);
    return k.hasMatch() && k.captured(1) == n.captured(1) && k.captured(2) == n.captured(2);
}

QByteArray recordText(const Record& r)
{
    QByteArray t = recordHeader + '\n';
    t += "operation\t" + QByteArray(r.operation == SetOperation::Import ? "import" : "restore") + '\n';
    t += "source\t" + QUrl::toPercentEncoding(r.source) + '\n';
    for (const Entry& e : r.entries)
        t += "file\t" + e.name.toUtf8() + '\t' + (e.newFile.isEmpty() ? QByteArray("none") : e.newFile.toUtf8()) + '\t'
             + (e.kept.isEmpty() ? QByteArray("none") : e.kept.toUtf8()) + '\n';
    t += "end\n";
    return t;
}

bool readRecord(const QString& path, Record& r, QString& why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        why = f.errorString();
        return false;
    }
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    if (lines.isEmpty() || lines[0] != recordHeader) {
        why = QStringLiteral("it is not a record of this program");
        return false;
    }
    bool haveOperation = false, haveSource = false, ended = false;
    for (int i = 1; i < lines.size() && !ended; ++i) {
        const QList<QByteArray> parts = lines[i].split('\t');
        if (parts[0] == "end" && parts.size() == 1) {
            ended = true;
        } else if (parts[0] == "operation" && parts.size() == 2 && (parts[1] == "restore" || parts[1] == "import")) {
            r.operation = parts[1] == "import" ? SetOperation::Import : SetOperation::Restore;
            haveOperation = true;
        } else if (parts[0] == "source" && parts.size() == 2) {
            r.source = QUrl::fromPercentEncoding(parts[1]);
            haveSource = true;
        } else if (parts[0] == "file" && parts.size() == 4) {
            Entry e{QString::fromUtf8(parts[1]), parts[2] == "none" ? QString() : QString::fromUtf8(parts[2]),
                    parts[3] == "none" ? QString() : QString::fromUtf8(parts[3])};
            if (!validEntry(e)) {
                why = QStringLiteral("line %1 names a file that is not one of the program's databases").arg(i + 1);
                return false;
            }
            r.entries << e;
        } else {
            why = QStringLiteral("line %1 cannot be read").arg(i + 1);
            return false;
        }
    }
    if (!ended || !haveOperation || !haveSource || r.entries.isEmpty()) {
        why = QStringLiteral("it is incomplete");
        return false;
    }
    return true;
}

// Where a name of the set stands. A database's file, and every name made from it,
// stand where SQLite keeps that database: beside the file a link leads to, so that
// the link stays a link.
QString at(const QString& name)
{
    static const QRegularExpression database(QStringLiteral("^(%1)(.*)$").arg(dbName));
    const auto m = database.match(name);
    if (!m.hasMatch())
        return app().DataFolder + QLatin1Char('/') + name;
    return DatabasePlace(app().DataFolder + QLatin1Char('/') + m.captured(1)) + m.captured(2);
}

// Syncs the names of the data folder and of every folder a file of the set stands in.
bool syncFolders(const QList<Entry>& entries)
{
    QStringList folders{app().DataFolder};
    for (const Entry& e : entries) {
        const QString folder = QFileInfo(at(e.name)).absolutePath();
        if (!folders.contains(folder))
            folders << folder;
    }
    for (const QString& folder : folders)
        if (!SyncPath(folder, true))
            return false;
    return true;
}

// Every kept original back under its own name, every file that was not there
// before gone, the new files gone. Safe to run again after it was cut short: a
// kept name that is gone was put back already. Appends what failed to problems.
bool putBack(const QList<Entry>& entries, QStringList& problems)
{
    const int before = int(problems.size());
    for (const Entry& e : entries) {
        const QString live = at(e.name);
        if (FaultInjected(QStringLiteral("put back ") + e.name)) {
            problems << e.name + QStringLiteral(": ") + systemError();
            continue;
        }
        if (e.newFile.isEmpty()) {
            if (PathExists(at(e.kept)) && !RenameOver(at(e.kept), live))
                problems << e.kept + QStringLiteral(": ") + systemError();
            continue;
        }
        if (!e.kept.isEmpty()) {
            const QString kept = at(e.kept);
            if (PathExists(kept)) {
                // A rename between two links of one file does nothing: the live
                // name is still the original, and only the second name goes.
                const bool ok = SameFile(kept, live) ? RemoveFile(kept) : RenameOver(kept, live);
                if (!ok)
                    problems << e.kept + QStringLiteral(": ") + systemError();
            } else if (!PathExists(live)) {
                problems << e.name + QStringLiteral(": neither it nor its original (") + e.kept
                                + QStringLiteral(") is there");
            }
        } else if (!RemoveFile(live)) {
            problems << e.name + QStringLiteral(": ") + systemError();
        }
        RemoveFile(at(e.newFile)); // what is left of it is only a temporary
    }
    if (!syncFolders(entries))
        problems << QDir::toNativeSeparators(app().DataFolder) + QStringLiteral(": ") + systemError();
    return int(problems.size()) == before;
}

bool removeRecord(QStringList& problems)
{
    if (FaultInjected(QStringLiteral("remove the record after putting back")) || !RemoveFile(at(recordName))
        || !SyncPath(app().DataFolder, true)) {
        problems << recordName + QStringLiteral(": ") + systemError();
        return false;
    }
    RemoveFile(at(recordTemp));
    return true;
}

bool writeRecord(const Record& r, QString& why)
{
    const QString temp = at(recordTemp);
    QFile f(temp);
    if (!step(QStringLiteral("write record"), [&] {
            return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(recordText(r)) >= 0 && f.flush();
        })) {
        why = recordTemp + QStringLiteral(": ") + (f.error() ? f.errorString() : systemError());
        return false;
    }
    if (!step(QStringLiteral("sync record"), [&] { return SyncHandle(f.handle()); })) {
        why = recordTemp + QStringLiteral(": ") + systemError();
        return false;
    }
    f.close();
    if (!step(QStringLiteral("place record"), [&] { return RenameOver(temp, at(recordName)); })) {
        why = recordName + QStringLiteral(": ") + systemError();
        return false;
    }
    return true;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The dated name under which an import keeps the files it replaces: free for every
// file of the set and its journals, so that no earlier kept file is ever replaced.
QString importKeptSuffix(const QList<SetFile>& files)
{
    const QString dated = QStringLiteral(".replaced-by-import-") + FileStamp();
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? dated : dated + QStringLiteral("-%1").arg(n);
        bool free = true;
        for (const SetFile& f : files) {
            free = free && !PathExists(at(f.name + suffix));
            for (const char* s : companionSuffixes)
                free = free && !PathExists(at(f.name + suffix + QLatin1String(s)));
        }
        if (free)
            return suffix;
    }
}

} // namespace

QString SetRecordName()
{
    return recordName;
}

SetOutcome ReplaceDatabaseSet(SetOperation operation, const QString& source, const QList<SetFile>& files)
{
    const bool import = operation == SetOperation::Import;
    const QString keptSuffix = import ? importKeptSuffix(files)
                                      : QStringLiteral(".before-restore-")
                                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    RestartFaultPoints();
    Record record{operation, source, {}};
    QList<Entry> databases, companions;
    for (const SetFile& f : files) {
        const bool there = PathExists(at(f.name));
        databases << Entry{f.name, f.newFile, there ? f.name + keptSuffix : QString()};
        for (const char* s : companionSuffixes)
            if (PathExists(at(f.name + QLatin1String(s))))
                companions << Entry{f.name + QLatin1String(s), {}, f.name + keptSuffix + QLatin1String(s)};
    }
    record.entries = databases + companions;

    QStringList made;
    auto dropNewFiles = [&] {
        for (const Entry& e : databases)
            RemoveFile(at(e.newFile));
    };
    auto unchanged = [&](const QString& why) {
        for (const QString& k : made)
            RemoveFile(at(k));
        RemoveFile(at(recordTemp));
        dropNewFiles();
        return SetOutcome{SetOutcome::Unchanged, why};
    };
    for (const Entry& e : record.entries)
        if (!validEntry(e))
            return unchanged(e.name + QStringLiteral(" cannot be replaced"));
    // A link is kept and its file replaced where it leads; one that leads to no
    // database is not followed into a new file.
    for (const SetFile& f : files) {
        const QString live = app().DataFolder + QLatin1Char('/') + f.name;
        const BrokenLink link = BrokenDatabaseLink(live);
        if (link.kind != BrokenLink::None)
            return unchanged(BrokenLinkSentence(live, link));
    }
    if (PathExists(at(recordName)))
        return unchanged(QStringLiteral("an earlier restore or import is not settled (%1)").arg(recordName));

    const auto syncFolder = [&] { return syncFolders(record.entries); };

    // 1. Every live file also under its kept name.
    for (const Entry& e : databases) {
        if (e.kept.isEmpty())
            continue;
        if (!step(QStringLiteral("keep ") + e.name, [&] { return KeepUnderSecondName(at(e.name), at(e.kept)); }))
            return unchanged(e.name + QStringLiteral(" could not be kept aside: ") + systemError());
        made << e.kept;
    }
    if (!step(QStringLiteral("sync folder"), syncFolder))
        return unchanged(shown(app().DataFolder) + QStringLiteral(": ") + systemError());

    // 2. The record: from the moment it stands, a start puts the originals back.
    QString why;
    if (!writeRecord(record, why))
        return unchanged(why);

    bool markedDone = false;
    auto undo = [&](const QString& what) {
        QStringList problems;
        // The import's record is the record again while its originals go back.
        if (markedDone)
            RenameOver(at(importDoneName), at(recordName));
        if (putBack(record.entries, problems) && removeRecord(problems))
            return SetOutcome{SetOutcome::PutBack, what};
        return SetOutcome{SetOutcome::Stuck, what + QStringLiteral("; putting the originals back failed: ")
                                                 + problems.join(QStringLiteral("; "))};
    };
    auto failed = [&](const QString& name) { return undo(name + QStringLiteral(": ") + systemError()); };

    if (!step(QStringLiteral("sync folder after the record"), syncFolder))
        return failed(shown(app().DataFolder));

    // 3. The new files in, each live file's journal aside first.
    for (const Entry& e : databases) {
        for (const Entry& c : companions)
            if (c.name.startsWith(e.name)
                && !step(QStringLiteral("move aside ") + c.name, [&] { return RenameOver(at(c.name), at(c.kept)); }))
                return failed(c.name);
        if (!step(QStringLiteral("rename in ") + e.newFile, [&] { return RenameOver(at(e.newFile), at(e.name)); }))
            return failed(e.newFile);
    }
    for (const Entry& e : databases)
        if (!step(QStringLiteral("sync ") + e.name, [&] { return SyncPath(at(e.name), false); }))
            return failed(e.name);
    if (!step(QStringLiteral("sync folder after the renames"), syncFolder))
        return failed(shown(app().DataFolder));

    // 4. Done: the record goes. An import's stays under its own name until the
    // start-up has noted the import as done, so that a kill before that is told.
    if (import) {
        if (!step(QStringLiteral("mark the import done"), [] { return RenameOver(at(recordName), at(importDoneName)); }))
            return failed(recordName);
        markedDone = true;
    } else if (!step(QStringLiteral("remove record"), [] { return RemoveFile(at(recordName)); })) {
        return failed(recordName);
    }
    if (!step(QStringLiteral("sync folder after the removal"), syncFolder))
        return failed(shown(app().DataFolder)); // the record may come back: put back now, as a start would

    // 5. A restore's kept originals are not needed any more; an import's stay, told.
    SetOutcome done{SetOutcome::Done, {}, {}};
    for (const Entry& e : record.entries) {
        if (e.kept.isEmpty())
            continue;
        if (import) {
            if (!e.newFile.isEmpty())
                done.kept << at(e.kept);
            continue;
        }
        RemoveFile(at(e.kept));
        PassFaultPoint(QStringLiteral("remove ") + e.kept);
    }
    return done;
}

bool SettleInterruptedSet()
{
    const QString path = at(recordName);
    if (!PathExists(path))
        return true;
    Record record;
    QString why;
    if (!readRecord(path, record, why)) {
        Message(QStringLiteral("The data folder holds ") + shown(path)
                    + QStringLiteral(", the record of a restore or import that was interrupted, but it cannot be read: ")
                    + why + QStringLiteral(". ") + ProgramTitle()
                    + QStringLiteral(" has changed nothing and opens no database. Call technical support."),
                Icon::Critical);
        return false;
    }
    const bool import = record.operation == SetOperation::Import;
    const QString what = import ? QStringLiteral("The import of the older installation's databases from ")
                                : QStringLiteral("The restore from ");
    QStringList problems;
    if (!putBack(record.entries, problems) || !removeRecord(problems)) {
        Message(what + shown(record.source)
                    + QStringLiteral(" was interrupted, and the databases could not be put back as they were before it: ")
                    + problems.join(QStringLiteral("; ")) + QStringLiteral(". ") + ProgramTitle()
                    + QStringLiteral(" opens no database until they are; the record stays as ") + shown(path)
                    + QStringLiteral(". Start the program again once the cause is mended, or call technical support."),
                Icon::Critical);
        return false;
    }
    Message(what + shown(record.source)
                + (import ? QStringLiteral(" was interrupted. The data folder is as it was before it.")
                          : QStringLiteral(" was interrupted. The databases were put back as they were before it; "
                                           "nothing was restored.")),
            Icon::Exclamation);
    return true;
}

QString FinishedImportRecordName()
{
    return importDoneName;
}

QString ReplacedFilesKeptText(const QStringList& kept)
{
    QStringList names;
    for (const QString& k : kept)
        names << shown(k);
    if (names.size() == 1)
        return QStringLiteral("The database that the import replaced was kept as ") + names[0] + QLatin1Char('.');
    const QString last = names.takeLast();
    return QStringLiteral("The databases that the import replaced were kept as ") + names.join(QStringLiteral(", "))
           + QStringLiteral(" and ") + last + QLatin1Char('.');
}

bool TellFinishedImport()
{
    const QString path = at(importDoneName);
    if (!PathExists(path))
        return false;
    Record record;
    QString why;
    const bool read = readRecord(path, record, why);
    QString text = QStringLiteral("The import of the older installation's databases")
                   + (read ? QStringLiteral(" from ") + shown(record.source) : QString())
                   + QStringLiteral(" was done before the program stopped: the data folder holds that installation's "
                                    "jobs and settings, and the import is not offered again.");
    QStringList kept;
    for (const Entry& e : record.entries)
        if (!e.newFile.isEmpty() && !e.kept.isEmpty() && PathExists(at(e.kept)))
            kept << at(e.kept);
    if (!kept.isEmpty())
        text += QStringLiteral("\r\n\r\n") + ReplacedFilesKeptText(kept);
    Message(text, Icon::Information);
    return true;
}

void ForgetFinishedImport()
{
    if (RemoveFile(at(importDoneName)))
        SyncPath(app().DataFolder, true);
}

} // namespace plenara
