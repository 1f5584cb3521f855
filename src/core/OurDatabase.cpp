#include "OurDatabase.h"
#include "DbIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace plenara {

namespace {

struct KeyTable {
    const char* table;
    QStringList columns;
};

// The job and settings kinds are told by the start-up's own check (DbIdentity).
QList<KeyTable> keyTables(DbFile file)
{
    switch (file) {
    case DbFile::Names:
        return {{"system", {"Name"}}};
    case DbFile::Fitting:
        return {{"trunk", {"Description", "EL"}}};
    case DbFile::Conv:
        return {{"diaconv", {"width"}}};
    default:
        return {};
    }
}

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
            } else {
                for (const KeyTable& k : keyTables(file)) {
                    const QSqlRecord rec = db.record(QString::fromLatin1(k.table));
                    bool ok = !rec.isEmpty();
                    for (const QString& c : k.columns)
                        ok = ok && rec.indexOf(c) >= 0;
                    if (!ok) {
                        reason = QStringLiteral("%1 is not one of this program's databases (table %2 or its "
                                                "columns are missing)").arg(name, QString::fromLatin1(k.table));
                        break;
                    }
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    QString missing;
    if (reason.isEmpty() && (file == DbFile::Job || file == DbFile::Settings) && !IsOurDatabaseFile(path, file, &missing))
        reason = QStringLiteral("%1 is not one of this program's databases (%2 missing)").arg(name, missing);
    return reason;
}

} // namespace plenara
