#pragma once
// The working rows that the path walks and the friction rate read, held in memory
// between calls. Sizing a whole job asks for the same system over and over; reading
// its rows once and writing a total only when it differs from the stored one keeps
// that linear in the job's size.
//
// The copy stays valid only while nothing it depends on has changed in the job
// database. Connection-local (temporary) triggers stamp every insert, delete and
// every update of a column read here with the connection's change count; a stamp
// other than the one seen at the last read or write means reload. The stamp lives in
// a temporary table, so a rolled-back change rolls the stamp back with it, and the
// change count only grows, so no later change can bring back an old stamp. Nothing
// of this is stored in the job file.
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <optional>
#include <vector>

namespace plenara {
class Db;
class Transaction;
}

namespace plenara::sizing {

// Columns of a snapshot row besides its identity.
enum Col {
    PipeTEL,
    PipePosTEL,
    FtgTEL,
    Length,
    TotalCalcTEL,
    TotalTEL,
    TotalSATEL,
    TotalRATEL,
    ESP,
    CPL,
    ASP,
    FR,
    // A return runout's airflow and position: its trunk's junctions rest on them.
    // Watched on return runouts only; read on no other row.
    Cfm,
    Position,
    ColCount
};

struct SnapRow {
    qint64 rowid = 0;
    qint64 node = 0;
    QVariant parent; // Null for the root
    QString tag;
    QVariant v[ColCount];
    // Bit c: the length v[c] holds a number too large to be held. Kept with v, so
    // that the walks need not read a text twice.
    unsigned pastDoubleBits = 0;
    double num(Col c) const;
    // The first of the columns that holds a number too large to be held; ColCount
    // when every one reads.
    Col pastDouble(std::initializer_list<Col> cols) const;
    void setValue(Col c, const QVariant& value);
};

// What a system's path lengths rest on and cannot read: the row's node and the column.
struct UnreadableLength {
    qint64 node = 0;
    Col col = ColCount;
    explicit operator bool() const { return col != ColCount; }
};

// A system's longest TEL, and the first stored length on its paths that cannot be read.
struct Longest {
    int tel = 0;
    UnreadableLength unreadable;
};

// The rows of one system by kind, each list in Name order as last loaded.
struct SystemRows {
    std::vector<int> runouts, returnRouts, returnTnks;
};

class JobSnapshot {
public:
    // The snapshot of the open job, reloaded first when the job changed.
    static JobSnapshot& fresh();
    // Forgets everything; the next fresh() reloads.
    static void invalidate();

    // The first row of the node, any tag (nullptr: none).
    const SnapRow* row(qint64 node) const;
    SnapRow& at(int index) { return m_rows[size_t(index)]; }
    int indexOf(const SnapRow* r) const { return int(r - m_rows.data()); }

    // The system above a node as GetSystemID answers it: 0 when there is none;
    // malformed is set (and 0 returned) for a cyclic chain.
    qint64 systemOf(qint64 node, bool& malformed);
    // The same for a key ("Text1" and "txtID" give 0).
    qint64 systemOfKey(const QString& key, bool& malformed);

    const SystemRows& rowsOf(qint64 system) const;
    // Rows tagged system, in Name order as last loaded.
    const std::vector<int>& systems() const { return m_systems; }
    // True when some row of a duct kind sits on a cyclic chain.
    bool hasMalformedRows() const { return m_malformedRows; }

    // A return runout under the trunk whose airflow or position cannot be read (its
    // junction lengths then cannot be computed); none when every one reads.
    UnreadableLength unreadableJunction(qint64 trunk) const { return m_unreadableJunction.value(trunk); }

    // Longest TEL per key, kept while the rows it came from are unchanged.
    QHash<qint64, Longest>& longestMemo() { return m_longest; }

private:
    friend class SnapshotWriter;
    void load();
    bool stampMatches();
    void restamp();

    std::vector<SnapRow> m_rows; // Name order as last loaded
    QHash<qint64, int> m_first;        // node -> first row, any tag
    QHash<qint64, int> m_firstNonLoad; // node -> first row whose tag is not 'load'
    QHash<qint64, qint64> m_system;    // node -> system (-1: malformed)
    QHash<qint64, SystemRows> m_bySystem;
    std::vector<int> m_systems;
    QHash<qint64, Longest> m_longest;
    QHash<qint64, UnreadableLength> m_unreadableJunction;
    bool m_malformedRows = false;
    bool m_hasNonLoad = false;

    bool m_valid = false;
    QString m_connection;
    QVariant m_stamp;
    QVariant m_dataVersion;
};

// Writes computed values to snapshot rows and to the database together. Values that
// equal the stored ones are not written. Everything written through one writer is one
// transaction, begun at the first write; leaving without commit() undoes it and drops
// the snapshot.
class SnapshotWriter {
public:
    explicit SnapshotWriter(JobSnapshot& snap);
    ~SnapshotWriter();
    SnapshotWriter(const SnapshotWriter&) = delete;
    SnapshotWriter& operator=(const SnapshotWriter&) = delete;

    // Stores a double column.
    void setNumber(int index, Col col, double value);
    // Stores a text column (a number's text).
    void setText(int index, Col col, const QString& value);
    void commit();

private:
    void write(int index, Col col, const QVariant& value);
    JobSnapshot& m_snap;
    Transaction* m_tx = nullptr;
    bool m_wrote = false;
};

// A statement prepared once per connection and run again and again: the sizing of a
// job runs the same few statements thousands of times, and preparing them is most of
// their cost. A closed connection finishes the statement; the next run prepares it on
// the handle's new connection.
class PreparedQuery {
public:
    explicit PreparedQuery(QString sql) : m_sql(std::move(sql)) {}
    // Runs the statement; the caller reads the rows and then calls finish().
    QSqlQuery& run(Db& db, const QVariantList& binds = {});

private:
    QString m_sql;
    QString m_connection;
    std::optional<QSqlQuery> m_query;
};

// Logs the malformed-job line under the procedure's label.
void LogMalformed(const QString& label);

} // namespace plenara::sizing
