#include "DbJournal.h"
#include "DbFailure.h"
#include "FileOps.h"
#include "RawDb.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace plenara {

namespace {

// SQLite rolls a journal back only when the first byte of its header is not zero;
// an empty one has none. One that cannot be read is left to SQLite.
bool rolledBackBySqlite(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    char first = 0;
    const qint64 read = f.read(&first, 1);
    return read != 0 && first != 0;
}

// The header's write and read versions are 1 in rollback mode, 2 in WAL mode.
bool rollbackMode(const QString& database)
{
    QFile f(database);
    return f.open(QIODevice::ReadOnly) && f.seek(18) && f.read(2) == QByteArray("\x01\x01", 2);
}

} // namespace

JournalCheck SettleJournal(const QString& database)
{
    JournalCheck out;
    if (!QFileInfo(database).isFile())
        return out;
    const QString journal = database + QStringLiteral("-journal");
    bool locked = false;
    {
        RawDb raw(database, false, 0);
        if (raw.ok()) {
            QSqlQuery q(raw.db());
            locked = q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            if (locked) {
                // No one else reads or writes the database now, and no one will
                // open that journal before the lock is let go.
                if (PathExists(journal) && !rolledBackBySqlite(journal))
                    RemoveFile(journal);
                q.exec(QStringLiteral("ROLLBACK"));
            } else {
                const QSqlError e = q.lastError();
                out.held = DbFailureOf(e.nativeErrorCode().toInt(), e.databaseText()) == DbFailure::Busy;
            }
        }
    }
    const QString name = QFileInfo(database).fileName();
    // Once it had the database, SQLite leaves a -wal on closing only while another
    // connection holds it; but an empty one beside a database in rollback mode is
    // no file to SQLite, which leaves it there: it shows no holder.
    const QString wal = database + QStringLiteral("-wal");
    const bool idleWal = QFileInfo(wal).size() == 0 && rollbackMode(database);
    if (PathExists(wal) && !idleWal) {
        out.held = out.held || locked;
        out.stays = name + QStringLiteral("-wal");
    } else if (PathExists(journal)) {
        out.stays = name + QStringLiteral("-journal");
    }
    return out;
}

void DropLeftoversOfGoneDatabase(const QString& database)
{
    const QFileInfo info(database);
    if (info.exists() && info.size() > 0)
        return;
    for (const char* beside : {"-journal", "-wal", "-shm"})
        if (PathExists(database + QLatin1String(beside)))
            RemoveFile(database + QLatin1String(beside));
}

} // namespace plenara
