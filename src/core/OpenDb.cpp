#include "OpenDb.h"
#include "AppState.h"
#include "Database.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "Prompter.h"
#include "Trap.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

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

// Replaces target by source in one step (rename(2) overwrites atomically).
bool renameOver(const QString& source, const QString& target)
{
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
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

// Copies what can be read of a damaged file into a new one: first the whole file
// through VACUUM INTO, else table by table, row by row, until a row fails.
bool salvage(const QString& damaged, const QString& target)
{
    QFile::remove(target);
    {
        RawDb src(damaged, true);
        if (src.ok() && src.exec(QStringLiteral("VACUUM INTO ?"), {target}) && integrityOk(target))
            return true;
    }
    QFile::remove(target);
    // A file cut short still claims its old size in its header, and SQLite then
    // refuses it whole. A copy whose header size is marked stale is read by the
    // size the file really has, up to the first missing page.
    const QString readable = target + QStringLiteral(".src");
    QFile::remove(readable);
    if (!QFile::copy(damaged, readable))
        return false;
    struct Cleanup {
        QString path;
        ~Cleanup() { QFile::remove(path); }
    } cleanup{readable};
    {
        QFile f(readable);
        if (f.open(QIODevice::ReadWrite) && f.size() >= 100) {
            f.seek(24);
            const QByteArray counter = f.read(4);
            QByteArray stale = counter;
            stale[0] = char(~counter[0]);
            f.seek(92);
            f.write(stale);
        }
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
    bool copied = false;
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
            copied = true;
            QSqlQuery rows(src.db());
            rows.setForwardOnly(true);
            if (!rows.exec(QStringLiteral("SELECT * FROM %1").arg(quoteId(o.name))))
                continue;
            while (rows.next()) {
                const QSqlRecord rec = rows.record();
                QStringList marks;
                QVariantList values;
                for (int i = 0; i < rec.count(); ++i) {
                    marks << QStringLiteral("?");
                    values << rec.value(i);
                }
                dst.exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(quoteId(o.name), marks.join(QLatin1Char(','))),
                         values);
            }
        }
        for (const Obj& o : objects)
            if (o.type == QLatin1String("index"))
                dst.exec(o.sql);
        dst.exec(QStringLiteral("COMMIT"));
    }
    return copied && integrityOk(target);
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

bool OpenDB(Db& db, const QString& path, DbAccess access)
{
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
    if (!isDamageCode(code) || access == DbAccess::External) {
        LogError(QString::number(code), QStringLiteral("The database could not be opened"),
                 QStringLiteral("SQLite(%1)").arg(code), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }

    // Repair: salvage into a new file beside the damaged one, check it, keep the
    // damaged file under a time-stamped name and put the new file in its place.
    const QString when = stamp();
    const QString temp = path + QStringLiteral("-newcompacteddb") + when;
    if (!salvage(path, temp)) {
        QFile::remove(temp);
        Message(QStringLiteral("Error: database ") + path
                    + QStringLiteral(" corrupted, automatic repair failed! Please call technical support."),
                Icon::Critical);
        AppExit();
        return false;
    }
    const QString kept = path + QStringLiteral(".damaged-") + when;
    if (!QFile::copy(path, kept) || !renameOver(temp, path)) {
        QFile::remove(temp);
        LogError(QString::number(err::Database), QStringLiteral("The repaired database could not replace the damaged one"),
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
        return false;
    }
    if (openAndProbe(db, path, readOnly) != 0)
        LogError(QString::number(err::Database), QStringLiteral("The repaired database could not be opened"),
                 QStringLiteral("Plenara"), QStringLiteral("modMain"), openLabel(db, path));
    return false;
}

namespace {

struct WaitCursor {
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); m_set = true; }
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    bool m_set = false;
};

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
    if (!renameOver(target, path))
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
