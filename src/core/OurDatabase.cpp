#include "OurDatabase.h"
#include "DbIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>

namespace plenara {

namespace {

std::atomic<int> counter{0};

} // namespace

QString NotOurDatabaseReason(const QString& path, DbFile file, const QString& shownName)
{
    const QString name = shownName.isEmpty() ? QFileInfo(path).fileName() : shownName;
    QByteArray head;
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 cannot be read: %2").arg(name, f.errorString());
        head = f.read(32);
    }
    if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
        return QStringLiteral("%1 is an Access database of the program's Windows-era version; only backups made "
                              "by this version can be restored").arg(name);
    if (!head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("%1 is not a database").arg(name);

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
    QSqlDatabase::removeDatabase(connection);
    QString why;
    if (reason.isEmpty() && !IsOurDatabaseFile(path, file, &why))
        reason = QStringLiteral("%1 is not one of this program's databases (%2)").arg(name, why);
    return reason;
}

} // namespace plenara
