#pragma once
// A database handle: one named QSQLITE connection. Every value goes in as a bound
// parameter; statements carry no values. Failures raise PlenaraError.
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

namespace plenara {

using Row = QSqlRecord; // field look-up by name ignores letter case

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

private:
    QString m_handleName;
    QString m_connection;
    QString m_path;
    bool m_readOnly = false;
};

// Everything in one savepoint: commit() keeps it, leaving the scope without
// commit() undoes it. Savepoints nest, so procedures that each hold one compose.
class Transaction {
public:
    explicit Transaction(Db& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Db& m_db;
    QString m_name;
    bool m_done = false;
};

// Quotes an identifier that comes from a fixed list in the code.
QString quoteId(const QString& name);

} // namespace plenara
