/*
 * Wraps one named Qt SQLite connection. The constructor registers and opens it, exec prepares,
 * binds positionally and runs one statement, and the destructor closes and unregisters it.
 */
#include "RawDb.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace plenara {

RawDb::RawDb(const QString& path, bool readOnly, int waitMs)
{
    // Gives names "raw-1", "raw-2" and so on, one per object.
    static int counter = 0;
    m_name = QStringLiteral("raw-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    QStringList options;
    if (readOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    if (waitMs >= 0)
        options << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(waitMs);
    // Both options together read "QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=500".
    db.setConnectOptions(options.join(QLatin1Char(';')));
    m_ok = db.open();
}

RawDb::~RawDb()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool RawDb::exec(const QString& sql, const QVariantList& binds, QString* error)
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

bool IntegrityOk(const QString& path)
{
    RawDb raw(path, true);
    if (!raw.ok())
        return false;
    QSqlQuery q(raw.db());
    // integrity_check reads the whole file, unlike quick_check, and returns the single row "ok"
    // only when it finds nothing wrong.
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next()
           && q.value(0).toString() == QLatin1String("ok");
}

} // namespace plenara
