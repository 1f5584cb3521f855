#include "DbCompact.h"
#include "AppState.h"
#include "BusyCursor.h"
#include "DbFailure.h"
#include "DbJournal.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "FileOps.h"
#include "OpenDb.h"
#include "Prompter.h"
#include "RawDb.h"
#include "Trap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cerrno>
#include <cstring>

namespace plenara {

namespace {

// A failed step of one file's compaction: what the log keeps, and for the user why
// it failed and what to do ("the disk is full. Free some disk space and try again.").
struct CompactFailure : PlenaraError {
    CompactFailure(const QString& logged, QString told, DbFailure kind, int sqliteCode = 0)
        : PlenaraError(err::Database, logged, sqliteCode ? SqliteSource(sqliteCode) : QStringLiteral("Plenara"), kind,
                       sqliteCode),
          told(std::move(told))
    {
    }
    QString told;
};

const QString callSupport = QStringLiteral("Call technical support.");

// The compaction's own copy and the journal SQLite may have left beside it; never
// a live database's file. Only once nothing holds the copy open.
void removeCopy(const QString& copy)
{
    RemoveFile(copy);
    RemoveFile(copy + QStringLiteral("-journal"));
}

// SQLite's copy of the database at path into copy (VACUUM INTO): one committed
// state, read in one read transaction. The error when it fails.
QSqlError vacuumInto(const QString& path, const QString& copy)
{
    RawDb src(path, true);
    QSqlQuery q(src.db());
    if (!src.ok())
        return src.db().lastError();
    if (!q.prepare(QStringLiteral("VACUUM INTO ?")))
        return q.lastError();
    q.addBindValue(copy);
    if (!q.exec())
        return q.lastError();
    return {};
}

// Why SQLite's step failed and what to do, for the user.
QString toldOf(const QSqlError& error, DbFailure kind)
{
    const QString reason = DbFailureReason(kind);
    return reason.isEmpty() ? error.databaseText() + QStringLiteral(". ") + callSupport
                            : reason + QStringLiteral(". ") + DbFailureRemedy(kind);
}

void compactFile(const QString& path, KeptCopies* keep)
{
    // A link stays a link: the file it leads to is compacted in its own folder.
    const QString place = DatabasePlace(path);
    const QString target = CompactedCopyOf(place);
    // A copy left over by an interrupted run is only a copy: clear it out of the way.
    if (QFileInfo::exists(target) && !RemoveFile(target)) {
        const int e = errno;
        throw CompactFailure(QStringLiteral("Cannot remove the old copy %1").arg(target),
                             QStringLiteral("%1 stands in the way and cannot be removed (%2). Remove it and try again.")
                                 .arg(QFileInfo(target).fileName(), FileFailureReason(e)),
                             FileFailureOf(e));
    }
    // No other program writes the file from before its copy is made until the copy
    // stands in its place: a commit into the file that goes would be lost.
    const WriterLock lock(path);
    if (lock.held())
        throw CompactFailure(QStringLiteral("Cannot compact %1: another program is writing it").arg(path),
                             HeldDatabaseClause(place, lock.stays())
                                 + QStringLiteral(". Close the program that uses it, then try again."),
                             DbFailure::Busy);
    QSqlError error = lock.error();
    if (!error.isValid())
        error = vacuumInto(path, target);
    if (error.isValid()) {
        removeCopy(target);
        const int code = error.nativeErrorCode().toInt();
        const DbFailure kind = DbFailureOf(code, error.databaseText());
        throw CompactFailure(QStringLiteral("Cannot compact %1: %2").arg(path, error.text()), toldOf(error, kind),
                             kind, code);
    }
    if (QFileInfo(target).size() <= 0 || !IntegrityOk(target)) {
        removeCopy(target);
        throw CompactFailure(QStringLiteral("The compacted copy of %1 is not sound").arg(path),
                             QStringLiteral("its compacted copy was not sound. ") + FileFailureRemedy(EIO),
                             DbFailure::Io);
    }
    // The kept copy is made while the lock still holds every other writer out. One
    // that cannot be made stops no compaction: the caller is told.
    const QString name = QFileInfo(path).fileName();
    if (keep && keep->failure.isEmpty() && keep->files.contains(name)) {
        const QString kept = keep->folder + QLatin1Char('/') + name;
        removeCopy(kept);
        if (const QSqlError e = vacuumInto(target, kept); e.isValid()) {
            removeCopy(kept);
            const int code = e.nativeErrorCode().toInt();
            LogError(QString::number(err::Database), QStringLiteral("Cannot keep a copy of %1: %2").arg(path, e.text()),
                     SqliteSource(code), QStringLiteral("modMain"), QStringLiteral("DBCompact()"));
            keep->failure = QStringLiteral("a copy of %1 could not be made in %2: %3")
                                .arg(name, QDir::toNativeSeparators(keep->folder),
                                     toldOf(e, DbFailureOf(code, e.databaseText())));
        }
    }
    if (!PutInPlace(target, place)) {
        const int e = errno;
        removeCopy(target);
        throw CompactFailure(QStringLiteral("Cannot replace %1 by its compacted copy: %2")
                                 .arg(path, QString::fromLocal8Bit(std::strerror(e))),
                             QStringLiteral("its compacted copy could not take its place (%1). %2")
                                 .arg(FileFailureReason(e), FileFailureRemedy(e)),
                             FileFailureOf(e));
    }
}

// What the user reads of the failure being handled (call it inside a catch): the
// folder named is the one where the copy was made, beside the file a link leads to.
QString failureOf(const QString& file, const QString& path)
{
    const QString place = DatabasePlace(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(place).absolutePath());
    const QString where = place == path ? QStringLiteral("the data folder %1").arg(folder)
                                        : QStringLiteral("the folder %1, where its link leads").arg(folder);
    QString told;
    try {
        throw;
    } catch (const CompactFailure& e) {
        told = e.told;
    } catch (const std::exception& e) {
        told = QString::fromLocal8Bit(e.what()) + QStringLiteral(". ") + callSupport;
    } catch (...) {
        told = callSupport;
    }
    return QStringLiteral("%1 could not be compacted in %2: %3").arg(file, where, told);
}

} // namespace

QString CompactedCopyOf(const QString& file)
{
    QString copy = file;
    copy.replace(QRegularExpression(QStringLiteral("\\.mdb$")), QStringLiteral("-compacted.mdb"));
    // A file a link leads to may be named otherwise.
    return copy == file ? file + QStringLiteral("-compacted.mdb") : copy;
}

bool DBCompact(QString* why, KeptCopies* keep)
{
    WaitCursor wait;
    AppState& a = app();
    const QString folder = a.DataFolder;
    // A link that leads to no database cannot be kept a link: said before any
    // database is closed.
    for (const char* name : {"ductftg.mdb", "settings.mdb", "names.mdb", "loaddata.mdb"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        const BrokenLink link = BrokenDatabaseLink(path);
        if (link.kind == BrokenLink::None)
            continue;
        const QString sentence = BrokenLinkSentence(path, link);
        LogError(QString::number(err::Database), sentence, QStringLiteral("Plenara"), QStringLiteral("modMain"),
                 QStringLiteral("DBCompact()"));
        const QString told = sentence + QStringLiteral(". Nothing was compacted. Reconnect the drive that holds it "
                                                       "or put the database back, then try again.");
        if (why)
            *why = told;
        else
            Message(told, Icon::Exclamation);
        return false;
    }
    a.FittingDB.close();
    a.JobDB.close();
    a.NamesDB.close();
    a.SettingsDB.close();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    bool ok = true;
    QString file, told;
    try {
        for (const char* name : {"ductftg.mdb", "settings.mdb", "names.mdb", "loaddata.mdb"}) {
            file = QLatin1String(name);
            compactFile(folder + QLatin1Char('/') + file, keep);
        }
    } catch (...) {
        if (a.DebugMode)
            throw;
        told = failureOf(file, folder + QLatin1Char('/') + file);
        LogException(QStringLiteral("modMain"), QStringLiteral("DBCompact()"));
        ok = false;
    }
    // Whatever happened, every database is open again.
    ReopenDB(a.FittingDB, folder + QStringLiteral("/ductftg.mdb"), DbAccess::ReadOnly);
    ReopenDB(a.SettingsDB, folder + QStringLiteral("/settings.mdb"), DbAccess::ReadWrite);
    ReopenDB(a.NamesDB, folder + QStringLiteral("/names.mdb"), DbAccess::ReadWrite);
    ReopenDB(a.JobDB, folder + QStringLiteral("/loaddata.mdb"), DbAccess::ReadWrite);
    if (!ok && why)
        *why = told;
    else if (!ok)
        Message(told, Icon::Exclamation);
    return ok;
}

} // namespace plenara
