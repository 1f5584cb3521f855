/*
 * Tells whether a file is one of the program's own databases, in two layers. DatabaseHeadReason
 * judges the first 100 bytes and the file's length without opening it as a database.
 * NotOurDatabaseReason runs that test first, then opens a read-only Qt SQLite connection under a
 * fresh name for a quick_check. Only when both pass does it ask IsOurDatabaseFile about the kind's
 * tables. The first reason found is returned, and the empty text means the file passed.
 */
#include "OurDatabase.h"
#include "DbIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>

namespace plenara {

namespace {

// Numbers each check's connection, so two checks running at once get different names.
std::atomic<int> counter{0};

// Reads bytes most significant first: 0x10 0x00 at offset 16 gives 4096. The caller must keep at +
// bytes inside b.
quint32 bigEndian(const QByteArray& b, int at, int bytes)
{
    quint32 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | uchar(b[at + i]);
    return v;
}

} // namespace

QString DatabaseHeadReason(const QByteArray& head, qint64 size, const QString& name)
{
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("%1 is an Access database of the program's Windows-era version; only backups made "
                              "by this version can be restored").arg(name);
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("%1 is not a database").arg(name);
    if (head.size() < 100)
        return QStringLiteral("%1 is damaged: it ends inside its database header").arg(name);
    // The page size is the 2-byte field at offset 16, where the value 1 stands for 65536, which 16
    // bits cannot hold.
    const quint32 field = bigEndian(head, 16, 2);
    const qint64 pageSize = field == 1 ? 65536 : field;
    // The page size must be a power of two from 512 to 65536: 4096 & 4095 is 0 and passes, while
    // 3000 fails.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        return QStringLiteral("%1 is damaged: its database header is not sound").arg(name);
    // The page count is valid when set and written by the same change as the header.
    const quint32 pages = bigEndian(head, 28, 4);
    if (pages == 0 || head.mid(24, 4) != head.mid(92, 4))
        return {};
    // With pages of 4096 bytes and a count of 10, only a length of exactly 40960 bytes passes.
    if (size != pageSize * pages)
        return QStringLiteral("%1 is damaged or was altered: it is %2 bytes long where its database header "
                              "gives %3").arg(name).arg(size).arg(pageSize * pages);
    return {};
}

QString NotOurDatabaseReason(const QString& path, DbFile file, const QString& shownName)
{
    const QString name = shownName.isEmpty() ? QFileInfo(path).fileName() : shownName;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 cannot be read: %2").arg(name, f.errorString());
        const QString reason = DatabaseHeadReason(f.read(100), f.size(), name);
        if (!reason.isEmpty())
            return reason;
    }

    // Each call registers, uses and removes its own connection, so no other handle is disturbed.
    const QString connection = QStringLiteral("ourdb-%1").arg(++counter);
    QString reason;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            reason = QStringLiteral("%1 cannot be opened as a database").arg(name);
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next()
                || q.value(0).toString() != QLatin1String("ok")) {
                reason = QStringLiteral("%1 is damaged (its integrity check failed)").arg(name);
            }
            q.finish();
            db.close();
        }
    }
    // The QSqlDatabase of the block above is already destroyed here, so removing the connection
    // leaves no copy in use.
    QSqlDatabase::removeDatabase(connection);
    QString why;
    if (reason.isEmpty() && !IsOurDatabaseFile(path, file, &why))
        reason = QStringLiteral("%1 is not one of this program's databases (%2)").arg(name, why);
    return reason;
}

} // namespace plenara
