#include "Database.h"
#include "Errors.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>

namespace plenara {

namespace {

int sqliteCode(const QSqlError& e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code : 1;
}

[[noreturn]] void raise(const QSqlError& e, const QString& what)
{
    throw PlenaraError(err::Database + 0, QStringLiteral("%1: %2").arg(what, e.text()),
                       QStringLiteral("SQLite(%1)").arg(sqliteCode(e)));
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, bool forwardOnly)
{
    if (!db.isOpen())
        throw PlenaraError(err::Database, QStringLiteral("Database is not open"), QStringLiteral("Plenara"));
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        raise(q.lastError(), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        raise(q.lastError(), sql);
    return q;
}

std::atomic<int> connectionCounter{0};

} // namespace

Db::Db(QString handleName) : m_handleName(std::move(handleName)) {}

Db::~Db() { close(); }

int Db::open(const QString& path, bool readOnly)
{
    close();
    m_connection = QStringLiteral("%1-%2").arg(m_handleName).arg(++connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000");
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const int code = sqliteCode(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
        return code ? code : 1;
    }
    m_path = path;
    m_readOnly = readOnly;
    return 0;
}

void Db::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
    m_path.clear();
}

bool Db::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

QSqlDatabase Db::handle() const
{
    return m_connection.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(m_connection, false);
}

int Db::exec(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(handle(), sql, binds, true);
    return q.numRowsAffected();
}

std::vector<Row> Db::rows(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(handle(), sql, binds, true);
    std::vector<Row> out;
    while (q.next())
        out.push_back(q.record());
    if (q.lastError().isValid())
        raise(q.lastError(), sql);
    return out;
}

Row Db::first(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(handle(), sql, binds, true);
    if (q.next())
        return q.record();
    if (q.lastError().isValid())
        raise(q.lastError(), sql);
    return Row();
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = run(handle(), sql, binds, true);
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        raise(q.lastError(), sql);
    return QVariant();
}

QStringList Db::columns(const QString& table)
{
    QStringList out;
    for (const Row& r : rows(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        out << r.value(0).toString();
    return out;
}

bool Db::tableExists(const QString& table)
{
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"),
                  {table}).toInt() > 0;
}

Transaction::Transaction(Db& db) : m_db(db)
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("sp%1").arg(++counter);
    m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
        // The connection is gone; nothing is left to undo.
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("RELEASE ") + m_name);
    m_done = true;
}

QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace plenara
