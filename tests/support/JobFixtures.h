#pragma once
// Job rows for the tests: a row with every column filled, a small job in all five
// job tables, and dumps of a job's rows to compare.
#include "core/AppState.h"
#include "core/Database.h"

#include <QStringList>
#include <QVariantMap>

namespace plenara::test {

inline const QStringList jobTables = {"intloads", "custdata", "nodes", "IVDAreas", "IVDSettings"};

// A value for every column of a row, by the column's declared type; seed makes rows differ.
inline QVariant sampleValue(const QString& type, const QString& column, int seed)
{
    const QString t = type.toUpper();
    if (t.contains("INT"))
        return seed * 10 + column.size();
    if (t.contains("REAL") || t.contains("FLOAT"))
        return seed + column.size() / 4.0;
    if (t.contains("BOOL"))
        return seed % 2;
    if (t.contains("DATE"))
        return QStringLiteral("2024-05-%1").arg(10 + seed % 10);
    return QStringLiteral("%1-%2").arg(column).arg(seed);
}

// Inserts one row with every column filled; overrides name columns to set exactly.
inline void insertFullRow(const QString& table, const QString& job, int seed, const QVariantMap& overrides = {})
{
    Db& db = app().JobDB;
    QStringList cols, marks;
    QVariantList binds;
    for (const Row& c : db.rows("SELECT name, type FROM pragma_table_info(?)", {table})) {
        const QString name = c.value(0).toString();
        cols << quoteId(name);
        marks << "?";
        QVariant v = name.compare("Job", Qt::CaseInsensitive) == 0 ? QVariant(job)
                                                                   : sampleValue(c.value(1).toString(), name, seed);
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                v = it.value();
        binds << v;
    }
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoteId(table), cols.join(','), marks.join(',')), binds);
}

// Every row of a job in a table, every column but Job, as sorted text.
inline QStringList dump(const QString& table, const QString& job)
{
    QStringList out;
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT * FROM %1 WHERE Job=?").arg(quoteId(table)), {job})) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i)
            if (r.fieldName(i).compare("Job", Qt::CaseInsensitive) != 0)
                cells << r.fieldName(i) + "=" + (r.value(i).isNull() ? QString("<null>") : r.value(i).toString());
        out << cells.join('|');
    }
    out.sort();
    return out;
}

inline int count(const QString& table, const QString& job)
{
    return app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Job=?").arg(quoteId(table)), {job}).toInt();
}

// A small job: root, a system with a return trunk (collapsed) holding a return
// runout, a supply trunk (expanded) holding a runout, a zone, and a row of each
// other table.
inline void writeJob(const QString& job)
{
    struct N { int node; QVariant parent; const char* tag; const char* name; const char* prefix; int expanded; };
    const N nodes[] = {
        {0, QVariant(), "load", "2. Plenara", "", 1},
        {1, 0, "system", "Basement", nullptr, 1},
        {2, 1, "returntnk", "Return Trunk RT- 01", "", 0},
        {3, 2, "ReturnRout", "Hall", "RR-01", 0},
        {4, 1, "trunk", "Supply Trunk ST- 01", "", 1},
        {5, 4, "runout", "Bed 1", "SR-01", -1},
        {6, 1, "zone", "Upstairs", "", 0},
    };
    for (const N& n : nodes)
        insertFullRow("nodes", job, n.node,
                      {{"Node", n.node}, {"Parent", n.parent}, {"Tag", n.tag}, {"Name", n.name},
                       {"nameprefix", n.prefix ? QVariant(n.prefix) : QVariant()}, {"Expanded", n.expanded}});
    insertFullRow("custdata", job, 1, {{"tempjob", "J-100"}});
    insertFullRow("intloads", job, 1);
    insertFullRow("IVDAreas", job, 1);
    insertFullRow("IVDSettings", job, 1);
}

} // namespace plenara::test
