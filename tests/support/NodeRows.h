#pragma once
// Small job fixtures written as text: the first line names the columns, every further
// line is one row, cells separated by "|". "~" leaves a cell Null; blank lines and
// lines starting with "#" are skipped. Rows go in as 'working' rows unless the table
// has a Job column. Values are bound as text; the columns' types take them as the
// program's own writers would.
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Numbers.h"

#include <QStringList>
#include <QTest>

namespace plenara::test {

inline void InsertRows(Db& db, const QString& table, const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    QStringList columns;
    Transaction tx(db);
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString& c : cells)
            c = c.trimmed();
        if (columns.isEmpty()) {
            columns = cells;
            continue;
        }
        if (cells.size() != columns.size())
            QTest::qFail(qPrintable(QStringLiteral("fixture row has %1 cells: %2").arg(cells.size()).arg(line)),
                         __FILE__, __LINE__);
        QStringList names, marks;
        QVariantList binds;
        if (table == QLatin1String("nodes") && !columns.contains(QStringLiteral("Job"), Qt::CaseInsensitive)) {
            names << quoteId(QStringLiteral("Job"));
            marks << QStringLiteral("?");
            binds << QStringLiteral("working");
        }
        for (int i = 0; i < columns.size() && i < cells.size(); ++i) {
            names << quoteId(columns[i]);
            marks << QStringLiteral("?");
            binds << (cells[i] == QLatin1String("~") ? QVariant() : QVariant(cells[i]));
        }
        db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(quoteId(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                binds);
    }
    tx.commit();
}

inline void InsertNodes(const QString& text)
{
    InsertRows(app().JobDB, QStringLiteral("nodes"), text);
}

// A column of the first working row of the node (an invalid value: no row).
inline QVariant NodeValue(int node, const QString& column)
{
    const Row r = app().JobDB.first(
        QStringLiteral("SELECT %1 FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1").arg(quoteId(column)),
        {node});
    return r.isEmpty() ? QVariant() : r.value(0);
}

// A column of the node's working row as text: "~" for Null or no row, numbers as
// the program writes them.
inline QString NodeText(int node, const QString& column)
{
    const QVariant v = NodeValue(node, column);
    return v.isNull() ? QStringLiteral("~") : v.typeId() == QMetaType::QString ? v.toString() : NumText(v.toDouble());
}

// Checks "node.column=value; ..." against the working rows: numbers compare as
// numbers, "null" asks for an empty column.
inline void CheckRows(const QString& checks)
{
    for (const QString& check : checks.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString target = check.section(QLatin1Char('='), 0, 0).trimmed();
        const QString want = check.section(QLatin1Char('='), 1).trimmed();
        const QVariant v = NodeValue(target.section(QLatin1Char('.'), 0, 0).toInt(), target.section(QLatin1Char('.'), 1));
        const bool ok = want == QLatin1String("null")
            ? v.isNull()
            : !v.isNull() && (v.toString() == want || (v.typeId() != QMetaType::QString && v.toDouble() == want.toDouble()));
        if (!ok)
            QTest::qFail(qPrintable(target + QStringLiteral(" is '") + v.toString() + QStringLiteral("', wanted ") + want),
                         __FILE__, __LINE__);
    }
}

} // namespace plenara::test
