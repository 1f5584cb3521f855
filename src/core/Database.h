#pragma once
// A database handle: one named QSQLITE connection. Every value goes in as a bound
// parameter; statements carry no values. Failures raise PlenaraError.
#include "Errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace plenara {

using Row = QSqlRecord; // field look-up by name ignores letter case

// How long a statement waits for another program's lock before it gives up.
constexpr int BusyWaitMs = 2000;
// How long the write of a typed key waits: the key shows at once, and what could
// not be written waits for its page's next try.
constexpr int KeyBusyWaitMs = 50;

class Db {
public:
    explicit Db(QString handleName);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    const QString& handleName() const { return m_handleName; }

    // Opens the file; returns the SQLite result code (0 on success). A read-only
    // handle never writes the file. Does not check the content (see OpenDb.h).
    int open(const QString& path, bool readOnly);
    void close();
    bool isOpen() const;
    bool isReadOnly() const { return m_readOnly; }
    QString path() const { return m_path; }
    QSqlDatabase handle() const;

    // Runs a statement that returns no rows; returns the number of rows changed.
    int exec(const QString& sql, const QVariantList& binds = {});
    // Runs a query and returns every row.
    std::vector<Row> rows(const QString& sql, const QVariantList& binds = {});
    // First row, or an empty record with isEmpty() true.
    Row first(const QString& sql, const QVariantList& binds = {});
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});

    // Names of a table's columns in table order (empty when the table is missing).
    QStringList columns(const QString& table);
    bool tableExists(const QString& table);

    // True while the connection is inside a transaction (not in autocommit).
    bool inTransaction();
    // True while a Transaction of this program is open on the connection.
    bool transactionOpen() const { return m_depth > 0; }

private:
    friend class Transaction;
    friend class BusyWait;
    // Sets the wait for another program's lock; never throws.
    void setBusyWait(int ms) noexcept;
    // Rolls the whole transaction back; if even that fails, the connection is opened
    // anew, which drops it. Never throws.
    void rollbackAll() noexcept;
    void checkNotAborted() const;

    QString m_handleName;
    QString m_connection;
    QString m_path;
    bool m_readOnly = false;
    int m_depth = 0;          // open Transaction objects on this connection
    bool m_aborted = false;   // the transaction was rolled back under an open Transaction
    int m_generation = 0;     // bumped by every open and close
    int m_busyWaitMs = BusyWaitMs;
};

// Everything in one transaction: commit() keeps it, leaving the scope without
// commit() undoes it. The outermost one takes the write lock at its start (waiting
// for another program's lock as a write does); inner ones nest as savepoints, so
// procedures that each hold one compose. Whatever fails (a statement, COMMIT, RELEASE, ROLLBACK) the
// connection ends up back in autocommit: a savepoint that cannot be released takes
// the whole transaction with it, the failure is thrown from commit(), and every
// statement until the outermost Transaction ends fails too.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    void finish() noexcept;

    Db& m_db;
    QString m_name;
    int m_generation = 0;
    bool m_outer = false;
    bool m_immediate = false; // began with BEGIN IMMEDIATE, ends with COMMIT
    bool m_done = false;
};

// For its lifetime a statement on db waits at most ms for another program's lock
// (the handle's wait is BusyWaitMs); the wait it had comes back on every way out.
class BusyWait {
public:
    BusyWait(Db& db, int ms);
    ~BusyWait();
    BusyWait(const BusyWait&) = delete;
    BusyWait& operator=(const BusyWait&) = delete;

private:
    Db& m_db;
    int m_was;
};

// A database failure in words a user understands ("the database is busy: another
// program is using it"); other failures keep their own description.
QString UserReason(const PlenaraError& e);

// The reason of a failure for a message: a database failure in plain words, never
// the statement that failed; any other failure by its own description.
QString PlainReason(const std::exception& e);

// Throws the failure of a statement: what failed and the driver's text, with its
// kind and SQLite's result code (also as its source, for the error log), so that it
// can be told in plain words.
[[noreturn]] void RaiseSqlError(const QSqlError& e, const QString& what);

// Throws the failure of a statement on a handle that is not open.
[[noreturn]] void RaiseNotOpen();

// Quotes an identifier that comes from a fixed list in the code.
QString quoteId(const QString& name);

} // namespace plenara
