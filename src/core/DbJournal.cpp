#include "DbJournal.h"
#include "DbFailure.h"
#include "Errors.h"
#include "FileOps.h"
#include "Prompter.h"
#include "RawDb.h"

#include <QDir>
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

QList<SetAside> SetAsideLeftoversOfGoneDatabase(const QString& database)
{
    QList<SetAside> out;
    const QFileInfo info(database);
    if (info.exists() && info.size() > 0)
        return out;
    const QString journal = database + QStringLiteral("-journal");
    const QString wal = database + QStringLiteral("-wal");
    const QString shm = database + QStringLiteral("-shm");
    // Beside an empty file SQLite drops all three itself; beside a missing one only
    // what it would never read.
    const bool gone = !info.exists();
    const QString when = FileStamp();
    // Never removed when it cannot be moved: the start stops instead, before a new
    // database is made for SQLite to roll it into.
    const auto setAside = [&](const QString& file, bool isWal) {
        const QString name = QFileInfo(file).fileName();
        QString to = file + QStringLiteral(".kept-") + when;
        for (int n = 2; PathExists(to); ++n)
            to = file + QStringLiteral(".kept-%1-%2").arg(when).arg(n);
        if (!RenameOver(file, to))
            throw PlenaraError(err::Database, QStringLiteral("the file %1 beside the missing database could not be "
                                                             "moved aside")
                                                  .arg(QDir::toNativeSeparators(file)));
        SyncPath(QFileInfo(file).absolutePath(), true);
        out.append({database, name, to, isWal});
    };
    if (PathExists(journal)) {
        if (gone && rolledBackBySqlite(journal))
            setAside(journal, false);
        else
            RemoveFile(journal);
    }
    if (PathExists(wal)) {
        if (gone && QFileInfo(wal).size() > 0)
            setAside(wal, true);
        else
            RemoveFile(wal);
    }
    // The index of a -wal is made again from the -wal itself; it goes with it.
    if (PathExists(shm)) {
        if (!out.isEmpty() && out.last().wal)
            RenameOver(shm, shm + out.last().keptAs.mid(wal.size()));
        else
            RemoveFile(shm);
    }
    return out;
}

QString SetAsideMessage(const SetAside& kept)
{
    const QString database = QDir::toNativeSeparators(kept.database);
    const QString what = kept.wal ? QStringLiteral("the log of changes not yet written into it (%1)")
                                  : QStringLiteral("the journal of a change to it that was cut off (%1)");
    const QString then = kept.wal ? QStringLiteral("The changes it holds are then read with the database.")
                                  : QStringLiteral("The change that was cut off is then undone.");
    return QStringLiteral("The database %1 is missing, but %2 was still beside it. A new database is made in its "
                          "place, and that file would have been taken into it, so it was moved to %3.\r\n\r\n"
                          "To use it: close %6, put the old database back as %1, and put this file beside "
                          "it under its own name, %4, before that database is next opened. %5")
        .arg(database, what.arg(kept.name), QDir::toNativeSeparators(kept.keptAs), kept.name, then, ProgramTitle());
}

} // namespace plenara
