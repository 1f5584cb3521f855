#include "OpenDb.h"
#include "AppState.h"
#include "BusyCursor.h"
#include "Database.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "FileOps.h"
#include "Prompter.h"
#include "Trap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <limits>

namespace plenara {

namespace {

constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADb = 26;

bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SqliteCorrupt || primary == SqliteNotADb;
}

int codeOf(const PlenaraError& e)
{
    // Database failures carry "SQLite(<code>)" as their source.
    const QString s = e.source();
    if (!s.startsWith(QLatin1String("SQLite(")))
        return 0;
    return s.mid(7, s.size() - 8).toInt();
}

QString stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// A raw connection for the file-level work of repair and compaction.
class RawDb {
public:
    RawDb(const QString& path, bool readOnly)
    {
        static int counter = 0;
        m_name = QStringLiteral("raw-%1").arg(++counter);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        m_ok = db.open();
    }
    ~RawDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    bool exec(const QString& sql, const QVariantList& binds = {}, QString* error = nullptr)
    {
        QSqlQuery q(db());
        if (!q.prepare(sql)) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        for (const QVariant& v : binds)
            q.addBindValue(v);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        return true;
    }

private:
    QString m_name;
    bool m_ok = false;
};

// "ok" when the file is a sound database.
bool integrityOk(const QString& path)
{
    RawDb raw(path, true);
    if (!raw.ok())
        return false;
    QSqlQuery q(raw.db());
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
           && q.value(0).toString() == QLatin1String("ok");
}

// What a repair kept, counted against what the damaged file held.
struct SalvageCount {
    qint64 kept = 0;      // rows copied into the new file
    qint64 held = 0;      // rows the damaged file held, as far as it tells
    bool exact = true;    // held is the file's own count, not an estimate
    bool unknown = false; // rows were lost where the file no longer tells how many
    int jobsKept = -1;    // saved jobs in the new file (-1: not a job database)
    int jobsHeld = -1;    // saved jobs the damaged file's index still lists (-1: unknown)
};

constexpr qint64 RowidMin = std::numeric_limits<qint64>::min();
constexpr qint64 RowidMax = std::numeric_limits<qint64>::max();

bool validPageSize(int size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

// A header that SQLite refuses is written anew with the standard values; the page
// size is the old one when it is sane, else the first that makes the schema
// readable. The in-header size is marked stale in every case: a file cut short
// still claims its old size, and SQLite then refuses it whole, while a stale size
// lets it read by the size the file really has, up to the first missing page.
bool mendHeader(const QString& copy)
{
    QFile f(copy);
    if (!f.open(QIODevice::ReadWrite) || f.size() < 512)
        return false;
    QByteArray h = f.read(100);
    const int oldSize = h[16] == 0 && h[17] == 1 ? 65536 : (uchar(h[16]) << 8) | uchar(h[17]);
    const bool sane = h.startsWith(QByteArray("SQLite format 3\0", 16)) && validPageSize(oldSize)
                      && uchar(h[18]) <= 2 && uchar(h[19]) <= 2 && h.mid(21, 3) == QByteArray("\x40\x20\x20", 3);
    const QByteArray counter = h.mid(24, 4);
    QByteArray stale = counter;
    stale[0] = char(~counter[0]);
    if (sane) {
        f.seek(92);
        f.write(stale);
        return true;
    }
    QList<int> sizes;
    if (validPageSize(oldSize))
        sizes << oldSize;
    for (int size : {4096, 1024, 2048, 8192, 16384, 32768, 65536, 512})
        if (!sizes.contains(size))
            sizes << size;
    for (int size : sizes) {
        QByteArray fresh(100, '\0');
        fresh.replace(0, 16, QByteArray("SQLite format 3\0", 16));
        fresh[16] = char(size == 65536 ? 0 : size >> 8);
        fresh[17] = char(size == 65536 ? 1 : size & 0xff);
        fresh[18] = fresh[19] = 1;
        fresh[21] = 0x40;
        fresh[22] = fresh[23] = 0x20;
        fresh.replace(24, 4, counter);
        fresh[47] = 4; // schema format
        fresh[59] = 1; // UTF-8
        fresh.replace(92, 4, stale);
        f.seek(0);
        f.write(fresh);
        f.flush();
        RawDb probe(copy, true);
        QSqlQuery q(probe.db());
        if (probe.ok() && q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next())
            return true;
    }
    return false;
}

enum class Probe { Row, End, Error };

// Reads the first whole row at or after rowid `from`; `found` gets its rowid.
Probe probeFrom(const QSqlDatabase& src, const QString& table, qint64 from, qint64& found)
{
    QSqlQuery q(src);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid LIMIT 1").arg(quoteId(table))))
        return Probe::Error;
    q.addBindValue(from);
    if (!q.exec())
        return Probe::Error;
    if (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            (void)q.value(i);
        if (q.lastError().isValid())
            return Probe::Error;
        found = q.value(0).toLongLong();
        return Probe::Row;
    }
    return q.lastError().isValid() ? Probe::Error : Probe::End;
}

// The smallest start after `bad` (a start whose read fails) from which reading
// works: first in growing steps, then halving back. False when nothing after it
// can be read.
bool skipUnreadable(const QSqlDatabase& src, const QString& table, qint64 bad, qint64& start)
{
    qint64 found = 0;
    // Rows are numbered from 1 up; a read that failed from the very start is
    // taken up again among those.
    qint64 lo = std::max<qint64>(bad, 0);
    qint64 hi = 0;
    bool haveHi = false;
    for (int shift = 0; shift < 63; ++shift) {
        const qint64 step = qint64(1) << shift;
        const qint64 s = lo > RowidMax - step ? RowidMax : lo + step;
        if (probeFrom(src, table, s, found) != Probe::Error) {
            hi = s;
            haveHi = true;
            break;
        }
        if (s == RowidMax)
            break;
    }
    if (!haveHi)
        return false;
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (probeFrom(src, table, mid, found) == Probe::Error)
            lo = mid;
        else
            hi = mid;
    }
    start = hi;
    return true;
}

// Copies every row of one table that can be read, rowid range by rowid range:
// a read that fails is taken up again after the part that cannot be read.
// Returns the rows copied; `gap` gets the rowids passed over without a row read.
qint64 copyRows(const QSqlDatabase& src, RawDb& dst, const QString& table, qint64& gap, bool& tailUnknown)
{
    QSqlQuery insert(dst.db());
    qint64 kept = 0;
    gap = 0;
    tailUnknown = false;
    qint64 start = RowidMin;
    bool prepared = false;
    for (int round = 0; round < 100000; ++round) {
        QSqlQuery rows(src);
        rows.setForwardOnly(true);
        if (!rows.prepare(QStringLiteral("SELECT rowid, * FROM %1 WHERE rowid >= ? ORDER BY rowid").arg(quoteId(table)))) {
            // A table without rowids: as far as it reads in one go.
            QSqlQuery all(src);
            all.setForwardOnly(true);
            if (!all.exec(QStringLiteral("SELECT * FROM %1").arg(quoteId(table))))
                return kept;
            while (all.next()) {
                const QSqlRecord rec = all.record();
                QStringList marks;
                QVariantList values;
                for (int i = 0; i < rec.count(); ++i) {
                    marks << QStringLiteral("?");
                    values << rec.value(i);
                }
                if (dst.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteId(table), marks.join(QLatin1Char(','))),
                             values))
                    ++kept;
            }
            tailUnknown = all.lastError().isValid();
            return kept;
        }
        rows.addBindValue(start);
        bool failed = !rows.exec();
        bool any = false;
        qint64 last = 0;
        while (!failed && rows.next()) {
            const QSqlRecord rec = rows.record();
            if (!prepared) {
                QStringList cols, marks;
                for (int i = 1; i < rec.count(); ++i) {
                    cols << quoteId(rec.fieldName(i));
                    marks << QStringLiteral("?");
                }
                cols.prepend(QStringLiteral("rowid"));
                marks << QStringLiteral("?");
                insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(quoteId(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                prepared = true;
            }
            for (int i = 0; i < rec.count(); ++i)
                insert.bindValue(i, rec.value(i));
            if (rows.lastError().isValid())
                break;
            if (insert.exec())
                ++kept;
            last = rec.value(0).toLongLong();
            any = true;
        }
        failed = failed || rows.lastError().isValid();
        if (!failed)
            return kept;
        // Go on after the part that cannot be read.
        const qint64 bad = any ? last : start;
        if (any && last == RowidMax)
            return kept;
        qint64 next = 0;
        if (!skipUnreadable(src, table, bad, next)) {
            tailUnknown = true;
            return kept;
        }
        qint64 found = 0;
        const Probe p = probeFrom(src, table, next, found);
        if (p == Probe::End) {
            tailUnknown = true;
            return kept;
        }
        if (p == Probe::Row) {
            const qint64 from = any ? last + 1 : std::max<qint64>(start, 1);
            gap += std::max<qint64>(0, found - from);
        }
        if (next <= start)
            next = start + 1; // never read the same range twice
        start = next;
    }
    return kept;
}

qint64 countRows(const QSqlDatabase& db, const QString& table, bool& ok)
{
    QSqlQuery q(db);
    ok = q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoteId(table))) && q.next();
    return ok ? q.value(0).toLongLong() : 0;
}

int countSavedJobs(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT count(DISTINCT Job) FROM nodes WHERE Job <> 'working' COLLATE NOCASE")) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// Copies what can be read of a damaged file into a new one, table by table, and
// counts it. False when the schema cannot be read, when a table that held rows
// kept none, or when the new file is not sound.
bool salvage(const QString& damaged, const QString& target, SalvageCount& count)
{
    QFile::remove(target);
    const QString readable = target + QStringLiteral(".src");
    QFile::remove(readable);
    if (!QFile::copy(damaged, readable))
        return false;
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{readable};
    QFile::setPermissions(readable, QFile::permissions(readable) | QFileDevice::WriteOwner);
    if (!mendHeader(readable))
        return false;
    RawDb src(readable, true);
    if (!src.ok())
        return false;
    QSqlQuery master(src.db());
    if (!master.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL")))
        return false;
    struct Obj { QString type, name, sql; };
    QList<Obj> objects;
    while (master.next()) {
        // The statements come from the damaged file: only table and index definitions
        // are replayed, and only into the new file.
        const QString sql = master.value(2).toString().trimmed();
        if (sql.startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive)
            || sql.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive)
            || sql.startsWith(QLatin1String("CREATE UNIQUE INDEX"), Qt::CaseInsensitive))
            objects.append({master.value(0).toString(), master.value(1).toString(), sql});
    }
    if (master.lastError().isValid() && objects.isEmpty())
        return false;
    master.finish();
    count.jobsHeld = countSavedJobs(src.db());
    bool sound = true;
    bool anyTable = false;
    {
        RawDb dst(target, false);
        if (!dst.ok())
            return false;
        dst.exec(QStringLiteral("BEGIN"));
        for (const Obj& o : objects) {
            if (o.type != QLatin1String("table") || o.name.startsWith(QLatin1String("sqlite_")))
                continue;
            if (!dst.exec(o.sql))
                continue;
            anyTable = true;
            qint64 gap = 0;
            bool tailUnknown = false;
            const qint64 kept = copyRows(src.db(), dst, o.name, gap, tailUnknown);
            bool counted = false;
            qint64 held = countRows(src.db(), o.name, counted);
            if (!counted) {
                count.exact = false;
                held = kept + gap;
                count.unknown = count.unknown || tailUnknown;
            }
            held = std::max(held, kept);
            // A table that held rows and kept none was not repaired; one whose rows
            // could not even be counted or reached held some.
            if (kept == 0 && (held > 0 || tailUnknown || !counted))
                sound = false;
            count.kept += kept;
            count.held += held;
        }
        for (const Obj& o : objects)
            if (o.type == QLatin1String("index"))
                dst.exec(o.sql);
        if (!dst.exec(QStringLiteral("COMMIT")))
            return false;
        count.jobsKept = countSavedJobs(dst.db());
    }
    return sound && anyTable && integrityOk(target);
}

QString repairMessage(const QString& path, const QString& kept, const SalvageCount& c)
{
    QString text = QStringLiteral("The database ") + path + QStringLiteral(" was damaged and has been repaired.\r\n\r\nKept: ");
    if (c.jobsKept >= 0) {
        text += QString::number(c.jobsKept);
        if (c.jobsHeld >= c.jobsKept)
            text += QStringLiteral(" of ") + QString::number(c.jobsHeld);
        text += QStringLiteral(" saved jobs and ");
    }
    const qint64 lost = c.held - c.kept;
    if (c.unknown) {
        text += QString::number(c.kept)
                + QStringLiteral(" rows. The rows that stood in the damaged part of the file could not be read and are "
                                 "lost; how many, the damaged file no longer tells.");
    } else if (c.exact) {
        text += QString::number(c.kept) + QStringLiteral(" of ") + QString::number(c.held) + QStringLiteral(" rows. ");
        text += lost == 0 ? QStringLiteral("No row was lost.")
                          : QString::number(lost) + QStringLiteral(" rows could not be read and are lost.");
    } else {
        text += QString::number(c.kept) + QStringLiteral(" of about ") + QString::number(c.held)
                + QStringLiteral(" rows. About ") + QString::number(lost)
                + QStringLiteral(" rows could not be read and are lost.");
    }
    text += QStringLiteral("\r\n\r\nThe damaged file was kept as ") + kept + QLatin1Char('.');
    return text;
}

// Opens and reads the file once, so that a damaged file shows itself at the open.
int openAndProbe(Db& db, const QString& path, bool readOnly)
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
        db.close();
        const int c = codeOf(e);
        return c ? c : 1;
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
    if (code == 0)
        return QStringLiteral("it could not be opened");
    return UserReason(err::Database, QStringLiteral("it could not be opened"), QStringLiteral("SQLite(%1)").arg(code));
}

bool OpenDB(Db& db, const QString& path, DbAccess access, int* refused)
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
    const int code = openAndProbe(db, path, readOnly);
    if (code == 0)
        return true;
    if (refused)
        *refused = code;
    if (!isDamageCode(code) || access == DbAccess::External) {
        LogError(QString::number(code), QStringLiteral("The database could not be opened"),
                 QStringLiteral("SQLite(%1)").arg(code), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }

    // Repair: salvage into a new file beside the damaged one, check it, keep the
    // damaged file under a time-stamped name and put the new file in its place.
    const QString when = stamp();
    const QString temp = path + QStringLiteral("-newcompacteddb") + when;
    SalvageCount count;
    if (!salvage(path, temp, count)) {
        QFile::remove(temp);
        Message(QStringLiteral("Error: database ") + path
                    + QStringLiteral(" corrupted, automatic repair failed! Please call technical support."),
                Icon::Critical);
        AppExit();
        return false;
    }
    const QString kept = path + QStringLiteral(".damaged-") + when;
    if (!QFile::copy(path, kept) || !RenameOver(temp, path)) {
        QFile::remove(temp);
        LogError(QString::number(err::Database), QStringLiteral("The repaired database could not replace the damaged one"),
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }
    if (openAndProbe(db, path, readOnly) != 0) {
        LogError(QString::number(err::Database), QStringLiteral("The repaired database could not be opened"),
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }
    // The user learns what happened and where the original is.
    Message(repairMessage(path, kept, count), Icon::Exclamation);
    return false;
}

namespace {

void compactFile(const QString& path)
{
    QString target = path;
    target.replace(QRegularExpression(QStringLiteral("\\.mdb$")), QStringLiteral("-compacted.mdb"));
    // A copy left over by an interrupted run is only a copy: clear it out of the way.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw PlenaraError(err::Database, QStringLiteral("Cannot remove the old copy %1").arg(target));
    QString error;
    {
        RawDb src(path, true);
        if (!src.ok() || !src.exec(QStringLiteral("VACUUM INTO ?"), {target}, &error))
            throw PlenaraError(err::Database, QStringLiteral("Cannot compact %1: %2").arg(path, error));
    }
    if (QFileInfo(target).size() <= 0 || !integrityOk(target)) {
        QFile::remove(target);
        throw PlenaraError(err::Database, QStringLiteral("The compacted copy of %1 is not sound").arg(path));
    }
    if (!RenameOver(target, path))
        throw PlenaraError(err::Database, QStringLiteral("Cannot replace %1 by its compacted copy").arg(path));
}

} // namespace

bool DBCompact()
{
    WaitCursor wait;
    AppState& a = app();
    const QString folder = a.DataFolder;
    a.FittingDB.close();
    a.JobDB.close();
    a.NamesDB.close();
    a.SettingsDB.close();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    bool ok = true;
    try {
        for (const char* name : {"ductftg.mdb", "settings.mdb", "names.mdb", "loaddata.mdb"})
            compactFile(folder + QLatin1Char('/') + QLatin1String(name));
    } catch (...) {
        if (a.DebugMode)
            throw;
        LogException(QStringLiteral("modMain"), QStringLiteral("DBCompact()"));
        ok = false;
    }
    // Whatever happened, every database is open again.
    OpenDB(a.FittingDB, folder + QStringLiteral("/ductftg.mdb"), DbAccess::ReadOnly);
    OpenDB(a.SettingsDB, folder + QStringLiteral("/settings.mdb"), DbAccess::ReadWrite);
    OpenDB(a.NamesDB, folder + QStringLiteral("/names.mdb"), DbAccess::ReadWrite);
    OpenDB(a.JobDB, folder + QStringLiteral("/loaddata.mdb"), DbAccess::ReadWrite);
    return ok;
}

} // namespace plenara
