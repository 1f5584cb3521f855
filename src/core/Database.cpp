/*
 * Wraps one Qt SQLite connection per Db. Each open makes a freshly named connection, and every
 * query goes through run(), which prepares, binds and executes it and throws PlenaraError on
 * failure. Transaction nests levels: BEGIN IMMEDIATE at the outermost writable level and
 * savepoints inside. A generation counter that every close bumps lets a Transaction see that its
 * connection is gone. m_aborted marks a failed inner level, so that statements at depth above zero
 * throw until the outer level ends.
 */
#include "Database.h"
#include "DbFailure.h"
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
    // A native code that is not a number, such as an empty one, becomes 1, SQLite's generic error
    // code.
    return ok ? code : 1;
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& binds, bool forwardOnly)
{
    if (!db.isOpen())
        RaiseNotOpen();
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql))
        RaiseSqlError(q.lastError(), sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        RaiseSqlError(q.lastError(), sql);
    return q;
}

// Shared by every Db, so each connection gets a name not used before (JobDB-1, then JobDB-2 on
// reopening) and never collides with one Qt still holds.
std::atomic<int> connectionCounter{0};

} // namespace

void RaiseSqlError(const QSqlError& e, const QString& what)
{
    const int code = sqliteCode(e);
    throw PlenaraError(err::Database, QStringLiteral("%1: %2").arg(what, e.text()), SqliteSource(code),
                       DbFailureOf(code, e.databaseText()), code);
}

void RaiseNotOpen()
{
    throw PlenaraError(err::Database, QStringLiteral("Database is not open"), QStringLiteral("Plenara"),
                       DbFailure::NotOpen);
}

Db::Db(QString handleName) : m_handleName(std::move(handleName)) {}

Db::~Db() { close(); }

int Db::open(const QString& path, bool readOnly)
{
    close(); // also ends the bookkeeping of any transaction on the old connection
    m_connection = QStringLiteral("%1-%2").arg(m_handleName).arg(++connectionCounter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    // The busy timeout makes SQLite wait up to BusyWaitMs for another connection's lock before
    // refusing; read-only opening is appended as a second option.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyWaitMs);
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(options);
    if (!db.open()) {
        const int code = sqliteCode(db.lastError());
        // The local handle is dropped before removeDatabase, so no copy of the failed connection
        // stays in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
        m_connection.clear();
        return code ? code : 1;
    }
    m_path = path;
    m_readOnly = readOnly;
    m_busyWaitMs = BusyWaitMs;
    return 0;
}

void Db::close()
{
    // The bookkeeping resets and the generation moves on even when nothing was open, so any live
    // Transaction sees its connection as gone and leaves it alone.
    m_depth = 0;
    m_aborted = false;
    ++m_generation;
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
    checkNotAborted();
    QSqlQuery q = run(handle(), sql, binds, true);
    return q.numRowsAffected();
}

std::vector<Row> Db::rows(const QString& sql, const QVariantList& binds)
{
    checkNotAborted();
    QSqlQuery q = run(handle(), sql, binds, true);
    std::vector<Row> out;
    while (q.next())
        out.push_back(q.record());
    // An error while stepping through the rows is raised, not mistaken for the end of the result.
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError(), sql);
    return out;
}

Row Db::first(const QString& sql, const QVariantList& binds)
{
    checkNotAborted();
    QSqlQuery q = run(handle(), sql, binds, true);
    if (q.next())
        return q.record();
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError(), sql);
    return Row();
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    checkNotAborted();
    QSqlQuery q = run(handle(), sql, binds, true);
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError(), sql);
    // No row yields an invalid QVariant; recordJobOrigin relies on isValid() of this to tell that
    // a table is empty.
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

bool Db::inTransaction()
{
    if (!isOpen())
        return false;
    // BEGIN fails inside a transaction; an empty deferred one takes no lock, so
    // ending it again cannot be refused.
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("BEGIN")))
        return true;
    q.exec(QStringLiteral("COMMIT"));
    return false;
}

void Db::setBusyWait(int ms) noexcept
{
    if (ms == m_busyWaitMs || !isOpen())
        return;
    // A connection setting: it touches no file and takes no lock.
    QSqlQuery q(handle());
    if (q.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(ms)))
        m_busyWaitMs = ms;
}

// Records the current timeout before changing it; the destructor puts that value back.
BusyWait::BusyWait(Db& db, int ms) : m_db(db), m_was(db.m_busyWaitMs)
{
    m_db.setBusyWait(ms);
}

BusyWait::~BusyWait()
{
    m_db.setBusyWait(m_was);
}

// ROLLBACK ends every level at once, savepoints included. If a transaction survives it, the
// connection is reopened. open() resets depth, abort flag and generation through close(), so they
// are put back for live Transaction objects to still match.
void Db::rollbackAll() noexcept
{
    try {
        if (!isOpen())
            return;
        {
            QSqlQuery q(handle());
            q.exec(QStringLiteral("ROLLBACK"));
        }
        if (inTransaction()) {
            // Closing a connection drops its transaction.
            const QString path = m_path;
            const bool readOnly = m_readOnly;
            const int depth = m_depth;
            const bool aborted = m_aborted;
            const int generation = m_generation;
            open(path, readOnly);
            m_depth = depth;
            m_aborted = aborted;
            m_generation = generation;
        }
    } catch (...) {
    }
}

void Db::checkNotAborted() const
{
    if (m_aborted && m_depth > 0)
        throw PlenaraError(err::Database, QStringLiteral("The transaction was rolled back after a failure"),
                           QStringLiteral("Plenara"));
}

Transaction::Transaction(Db& db) : m_db(db)
{
    // A process-wide counter gives each savepoint its own name: sp1, sp2 and so on.
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("sp%1").arg(++counter);
    m_db.checkNotAborted();
    m_outer = m_db.m_depth == 0;
    if (m_outer)
        m_db.m_aborted = false;
    // The outermost level takes the write lock before anything is read: SQLite
    // refuses at once, without waiting, a transaction that read first and then
    // meets another program's write lock, however short that lock.
    m_immediate = m_outer && !m_db.isReadOnly();
    // A read-only connection uses a savepoint even at the outermost level; releasing that
    // outermost savepoint later ends the transaction as COMMIT would.
    m_db.exec(m_immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT ") + m_name);
    // Depth rises only after the statement succeeded, so a failed BEGIN leaves the Db's level
    // unchanged.
    m_generation = m_db.m_generation;
    ++m_db.m_depth;
}

Transaction::~Transaction()
{
    if (!m_done)
        finish();
}

// Undoes this transaction's work and leaves its level.
void Transaction::finish() noexcept
{
    m_done = true;
    if (m_generation != m_db.m_generation)
        return; // the connection was closed: its transaction went with it
    --m_db.m_depth;
    // The outermost level rolls everything back and clears the abort flag for the next
    // transaction.
    if (m_outer) {
        m_db.rollbackAll();
        m_db.m_aborted = false;
        return;
    }
    // Once aborted, the whole transaction, this savepoint included, was already rolled back, so
    // nothing is left to undo.
    if (m_db.m_aborted)
        return;
    try {
        // ROLLBACK TO undoes the work but keeps the savepoint open; RELEASE then removes it.
        m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name);
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
        // If that fails, the whole transaction is dropped and marked aborted, so the enclosing
        // levels throw on their next statement and on their commit.
        m_db.rollbackAll();
        m_db.m_aborted = true;
    }
}

void Transaction::commit()
{
    if (m_done)
        throw PlenaraError(err::Database, QStringLiteral("The transaction has already ended"), QStringLiteral("Plenara"));
    if (m_generation != m_db.m_generation) {
        m_done = true;
        throw PlenaraError(err::Database, QStringLiteral("The database was closed before the changes were kept"),
                           QStringLiteral("Plenara"));
    }
    // An inner level failed and aborted the transaction, so this level ends and the caller is
    // told.
    if (m_db.m_aborted) {
        finish();
        throw PlenaraError(err::Database, QStringLiteral("The transaction was rolled back after a failure"),
                           QStringLiteral("Plenara"));
    }
    try {
        m_db.exec(m_immediate ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_name);
    } catch (...) {
        // A refused COMMIT (or outermost RELEASE) leaves the transaction open, a
        // refused inner RELEASE the savepoint: either way the whole transaction goes.
        m_done = true;
        --m_db.m_depth;
        m_db.rollbackAll();
        m_db.m_aborted = !m_outer;
        throw;
    }
    m_done = true;
    --m_db.m_depth;
}

QString UserReason(const PlenaraError& e)
{
    const QString reason = DbFailureReason(e.dbFailure());
    // Falls back to the error's own description when the failure has no user reason.
    return reason.isEmpty() ? e.description() : reason;
}

QString PlainReason(const std::exception& e)
{
    const auto* p = dynamic_cast<const PlenaraError*>(&e);
    if (!p)
        return QStringLiteral("an unexpected failure");
    // The statement and the driver's text are for the log, never for the user.
    if (p->dbFailure() == DbFailure::Refused)
        return QStringLiteral("the database refused the request");
    return UserReason(*p);
}

// Doubles inner quotes: my"t becomes "my""t".
QString quoteId(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace plenara
