#include "OpenDb.h"
#include "AppState.h"
#include "Database.h"
#include "DbFailure.h"
#include "DbJournal.h"
#include "DbSalvage.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "FileOps.h"
#include "Prompter.h"
#include "Trap.h"

#include <QFile>
#include <QFileInfo>

namespace plenara {

namespace {

constexpr int SqliteCorrupt = 11;

// Opens and reads the file once, so that a damaged file shows itself at the open.
// With busyStaysOpen, a file another program keeps from being read now stays open
// unread.
int openAndProbe(Db& db, const QString& path, bool readOnly, bool busyStaysOpen = false)
{
    const int code = db.open(path, readOnly);
    if (code != 0)
        return code;
    try {
        const QString r = db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString();
        if (r != QLatin1String("ok")) {
            db.close();
            return SqliteCorrupt;
        }
    } catch (const PlenaraError& e) {
        if (busyStaysOpen && e.dbFailure() == DbFailure::Busy)
            return 0;
        db.close();
        return e.sqliteCode() ? e.sqliteCode() : 1;
    }
    return 0;
}

QString openLabel(const Db& db, const QString& path)
{
    return QStringLiteral("OpenDB(%1, %2)").arg(db.isOpen() ? db.path() : db.handleName(), path);
}

} // namespace

QString OpenFailureReason(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("it is a folder, not a database file");
    if (!info.exists())
        return QStringLiteral("the file is missing");
    if (!info.isReadable())
        return QStringLiteral("the file cannot be read");
    Db probe(QStringLiteral("probe"));
    const int code = openAndProbe(probe, path, true);
    const QString reason = DbFailureReason(DbFailureOf(code));
    return reason.isEmpty() ? QStringLiteral("it could not be opened") : reason;
}

namespace {

bool openDb(Db& db, const QString& path, DbAccess access, int* refused, bool busyStaysOpen)
{
    if (refused)
        *refused = 0;
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        if (!app().LoadingNode)
            Message(QStringLiteral("Error: ") + path + QStringLiteral(" is a folder, not a database file!"),
                    Icon::Exclamation);
        return false;
    }
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        if (!app().LoadingNode)
            Message(QStringLiteral("Error: file ") + path + QStringLiteral(" not found!"), Icon::Exclamation);
        return false;
    }
    const bool readOnly = access != DbAccess::ReadWrite;
    const int code = openAndProbe(db, path, readOnly, busyStaysOpen);
    if (code == 0)
        return true;
    if (refused)
        *refused = code;
    const DbFailure kind = DbFailureOf(code);
    if ((kind != DbFailure::Damaged && kind != DbFailure::NotADatabase) || access == DbAccess::External) {
        LogError(QString::number(code), QStringLiteral("The database could not be opened"), SqliteSource(code),
                 QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }

    // Repair: salvage into a new file beside the damaged one, check it, keep the
    // damaged file under a time-stamped name and put the new file in its place;
    // beside the file a link leads to, so that the link stays a link.
    const QString when = FileStamp();
    const QString place = DatabasePlace(path);
    const QString temp = place + QStringLiteral("-newcompacteddb") + when;
    // No other program writes the damaged file from before it is read until its
    // repaired one stands in its place: a commit into the file that goes would be
    // lost. A file whose first page SQLite cannot read takes no lock, and no other
    // program can write it either.
    auto lock = std::make_unique<WriterLock>(path);
    if (lock->held()) {
        const QString clause = HeldDatabaseClause(lock->place(), lock->stays());
        LogError(QString::number(err::Database), QStringLiteral("The damaged database cannot be repaired: ") + clause,
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
        Message(QStringLiteral("Error: database ") + path
                    + QStringLiteral(" is damaged and cannot be repaired now: ") + clause
                    + QStringLiteral(". It was left as it was. Close the program that uses it, then start the "
                                     "program again."),
                Icon::Critical);
        AppExit();
        return false;
    }
    SalvageCount count;
    if (!Salvage(path, temp, count)) {
        lock.reset();
        QFile::remove(temp);
        if (!count.readAsDatabase)
            Message(QStringLiteral("Error: the file ") + path
                        + QStringLiteral(" is not a database: no part of it can be read as one, so it cannot be "
                                         "repaired. It was left as it was. Move it out of the data folder and start "
                                         "the program again; a new database is then made in its place."),
                    Icon::Critical);
        else
            Message(QStringLiteral("Error: database ") + path
                        + QStringLiteral(" corrupted, automatic repair failed! Please call technical support."),
                    Icon::Critical);
        AppExit();
        return false;
    }
    // The damaged file stands until its repaired one replaces it; the kept copy and
    // the report of what was kept are on the disk before that, so that a start
    // after a kill still tells it.
    const QString kept = place + QStringLiteral(".damaged-") + when;
    // The report stays beside the database's name, where the next start looks.
    const QString report = path + QStringLiteral(".damaged-") + when + QStringLiteral(".report");
    const bool keptCopy = CopyInPlace(path, kept);
    const bool reported = keptCopy && KeepRepairReport(report, temp, count);
    const bool inPlace = reported && PutInPlace(temp, place);
    lock.reset();
    if (!inPlace) {
        QFile::remove(temp);
        if (reported)
            RemoveFile(report);
        if (keptCopy)
            RemoveFile(kept);
        LogError(QString::number(err::Database), QStringLiteral("The repaired database could not replace the damaged one"),
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }
    // The file is repaired whatever follows: the user learns it now, or from the
    // report at the next start.
    if (openAndProbe(db, path, readOnly) != 0) {
        LogError(QString::number(err::Database), QStringLiteral("The repaired database could not be opened"),
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }
    Message(RepairMessage(path, kept, count), Icon::Exclamation);
    RemoveFile(report);
    return false;
}

} // namespace

bool OpenDB(Db& db, const QString& path, DbAccess access, int* refused)
{
    return openDb(db, path, access, refused, false);
}

bool ReopenDB(Db& db, const QString& path, DbAccess access)
{
    return openDb(db, path, access, nullptr, true);
}

namespace {

// Why SQLite refused the file, in words: what the file is, when it is no database.
QString refusalReason(const QString& path, DbFailure kind)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read");
    const QByteArray head = f.read(100);
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("it is an Access-format database, which this program cannot read");
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("it is not a database");
    if (kind == DbFailure::Damaged || kind == DbFailure::NotADatabase)
        return QStringLiteral("it is damaged");
    const QString reason = DbFailureReason(kind);
    return reason.isEmpty() ? QStringLiteral("the database file cannot be opened") : reason;
}

} // namespace

QString LoadProgramFailureText(const QString& reason, DbFailure kind)
{
    // Waiting for the other program, or for the disk, mends a failure that passes;
    // anything else is mended by choosing the right file.
    const QString remedy = DbFailurePasses(kind)
                               ? DbFailureRemedy(kind)
                               : QStringLiteral("Its path is set in Setup, on the tab \"Company Information\", with "
                                                "\"Select Calorin Path\".");
    return QStringLiteral("The load program's job database ") + app().CalorinPath
           + QStringLiteral(" could not be read because ") + reason + QStringLiteral(". Nothing was changed.\r\n\r\n")
           + remedy;
}

QString LoadProgramFailureText()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return LoadProgramFailureText(PlainReason(e), DbFailureOf(e));
    } catch (...) {
        return LoadProgramFailureText(QStringLiteral("an unexpected failure"));
    }
}

bool OpenLoadProgramDb()
{
    AppState& a = app();
    // A folder is told as every other refusal is, with where the path is set.
    if (QFileInfo(a.CalorinPath).isDir()) {
        Message(LoadProgramFailureText(QStringLiteral("it is a folder, not a database file")), Icon::Exclamation);
        return false;
    }
    int refused = 0;
    if (OpenDB(a.CalorinDB, a.CalorinPath, DbAccess::External, &refused))
        return true;
    // A missing file has been told already.
    if (refused != 0) {
        const DbFailure kind = DbFailureOf(refused);
        Message(LoadProgramFailureText(refusalReason(a.CalorinPath, kind), kind), Icon::Exclamation);
    }
    return false;
}

} // namespace plenara
