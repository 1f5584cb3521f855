#include "DbSalvage.h"
#include "Database.h"
#include "DbJournal.h"
#include "FileOps.h"
#include "Prompter.h"
#include "RawDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace plenara {

namespace {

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

} // namespace

int CountSavedJobs(const QSqlDatabase& db)
{
    return countSavedJobs(db);
}

bool Salvage(const QString& damaged, const QString& target, SalvageCount& count)
{
    QFile::remove(target);
    const QString readable = target + QStringLiteral(".src");
    QFile::remove(readable);
    // Through the descriptor the file is kept open on while it is locked: one of
    // its own would drop the lock when it closes.
    if (!CopyFile(damaged, readable))
        return false;
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{readable};
    if (FaultInjected(QStringLiteral("salvage ") + QFileInfo(damaged).fileName()))
        return false;
    // A file that no header makes readable was never a database.
    if (!mendHeader(readable)) {
        count.readAsDatabase = false;
        return false;
    }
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
    return sound && anyTable && IntegrityOk(target);
}

namespace {

// "1 row", "2 rows".
QString counted(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

QString RepairMessage(const QString& path, const QString& kept, const SalvageCount& c)
{
    QString text = QStringLiteral("The database ") + path + QStringLiteral(" was damaged and has been repaired.\r\n\r\nKept: ");
    // The noun goes with the number next to it.
    if (c.jobsKept >= 0) {
        if (c.jobsHeld >= c.jobsKept)
            text += QString::number(c.jobsKept) + QStringLiteral(" of ") + counted(c.jobsHeld, "saved job", "saved jobs");
        else
            text += counted(c.jobsKept, "saved job", "saved jobs");
        text += QStringLiteral(" and ");
    }
    const qint64 lost = c.held - c.kept;
    if (c.unknown) {
        text += counted(c.kept, "row", "rows")
                + QStringLiteral(". The rows that stood in the damaged part of the file could not be read and are "
                                 "lost; how many, the damaged file no longer tells.");
    } else if (c.exact) {
        text += QString::number(c.kept) + QStringLiteral(" of ") + counted(c.held, "row", "rows") + QStringLiteral(". ");
        text += lost == 0 ? QStringLiteral("No row was lost.")
                          : counted(lost, "row", "rows") + QLatin1String(lost == 1 ? " could not be read and is lost."
                                                                                   : " could not be read and are lost.");
    } else {
        text += QString::number(c.kept) + QStringLiteral(" of about ") + counted(c.held, "row", "rows")
                + QStringLiteral(". About ") + counted(lost, "row", "rows")
                + QLatin1String(lost == 1 ? " could not be read and is lost." : " could not be read and are lost.");
    }
    text += QStringLiteral("\r\n\r\nThe damaged file was kept as ") + kept + QLatin1Char('.');
    return text;
}

bool KeepRepairReport(const QString& report, const QString& repaired, const SalvageCount& c)
{
    FileIdentity id;
    if (!IdentityOf(repaired, id))
        return false;
    QByteArray text = "repaired=" + QFileInfo(repaired).fileName().toUtf8() + '\n';
    const auto put = [&](const char* key, qint64 value) {
        text += QByteArray(key) + '=' + QByteArray::number(value) + '\n';
    };
    text += "device=" + QByteArray::number(id.device) + '\n';
    text += "inode=" + QByteArray::number(id.inode) + '\n';
    put("kept", c.kept);
    put("held", c.held);
    put("exact", c.exact);
    put("unknown", c.unknown);
    put("jobsKept", c.jobsKept);
    put("jobsHeld", c.jobsHeld);
    const QString part = report + QStringLiteral(".part");
    QFile f(part);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush();
    f.close();
    if (!written || !PutInPlace(part, report)) {
        QFile::remove(part);
        return false;
    }
    return true;
}

void TellUntoldRepairs(const QString& folder)
{
    const QDir dir(folder);
    const QString suffix = QStringLiteral(".report");
    for (const QString& name : dir.entryList({QStringLiteral("*.damaged-*.report")}, QDir::Files | QDir::Hidden)) {
        const QString report = dir.filePath(name);
        const QString named = report.chopped(suffix.size());
        const QString path = named.left(named.lastIndexOf(QLatin1String(".damaged-")));
        // The kept copy and the repaired file stand beside the file a link leads to.
        const QString place = DatabasePlace(path);
        const QString kept = place + named.mid(path.size());
        QMap<QByteArray, QByteArray> v;
        QFile f(report);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const qsizetype eq = line.indexOf('='); eq > 0)
                    v.insert(line.left(eq), line.mid(eq + 1));
        f.close();
        const QString repaired = QString::fromUtf8(v.value("repaired"));
        const FileIdentity was{v.value("device").toULongLong(), v.value("inode").toULongLong()};
        FileIdentity now;
        // The repaired file went in place when it stands under the database's name
        // and no longer under its own.
        const bool inPlace = !repaired.isEmpty() && !repaired.contains(QLatin1Char('/'))
                             && !PathExists(QFileInfo(place).absoluteDir().filePath(repaired)) && PathExists(kept)
                             && IdentityOf(path, now) && now == was;
        if (inPlace) {
            SalvageCount c;
            c.kept = v.value("kept").toLongLong();
            c.held = v.value("held").toLongLong();
            c.exact = v.value("exact").toInt() != 0;
            c.unknown = v.value("unknown").toInt() != 0;
            c.jobsKept = v.value("jobsKept", "-1").toInt();
            c.jobsHeld = v.value("jobsHeld", "-1").toInt();
            Message(RepairMessage(path, kept, c), Icon::Exclamation);
        }
        RemoveFile(report);
    }
}

} // namespace plenara
