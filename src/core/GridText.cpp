/*
 * Turns grids into text, with cells joined by TAB and rows by CR LF, and turns such text back into
 * a grid. TextGrid keeps one QStringList per row, and row 0 is the header. GridToText and
 * CheckedRowsToText build each row through rowText, while TextToGrid cuts the grid back to its
 * header and appends one row per line.
 */
#include "GridText.h"

#include <algorithm>

namespace plenara {

namespace {
const QString Tab = QStringLiteral("\t");
const QString CrLf = QStringLiteral("\r\n");

QString rowText(const Grid& g, int r)
{
    QStringList cells;
    for (int c = 0; c < g.columnCount(); ++c)
        cells << g.text(r, c);
    return cells.join(Tab);
}
} // namespace

// Row 0 always holds exactly columns cells: a header {"A"} with 3 columns becomes {"A", "", ""},
// and a longer header is cut.
TextGrid::TextGrid(int columns, QStringList header) : m_columns(columns)
{
    while (header.size() < columns)
        header << QString();
    m_rows.push_back(header.mid(0, columns));
}

QString TextGrid::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return {};
    return m_rows[row].value(column);
}

void TextGrid::setRowCount(int rows)
{
    QStringList empty;
    for (int c = 0; c < m_columns; ++c)
        empty << QString();
    // Added rows come with m_columns empty cells. A negative count acts as 0, so it drops the
    // header row too.
    m_rows.resize(std::max(rows, 0), empty);
}

void TextGrid::setText(int row, int column, const QString& text)
{
    if (row >= 0 && row < rowCount() && column >= 0 && column < m_columns)
        m_rows[row][column] = text;
}

void TextGrid::addRow(const QStringList& cells)
{
    setRowCount(rowCount() + 1);
    for (int c = 0; c < m_columns && c < cells.size(); ++c)
        setText(rowCount() - 1, c, cells[c]);
}

QString GridToText(const Grid& grid, bool includeHeader)
{
    QStringList rows;
    for (int r = includeHeader ? 0 : 1; r < grid.rowCount(); ++r)
        rows << rowText(grid, r);
    return rows.join(CrLf);
}

QString CheckedRowsToText(const Grid& grid, bool includeHeader)
{
    QStringList rows;
    // text() gives the empty text outside the grid, so a grid of fewer than two columns has no
    // ticked row.
    for (int r = includeHeader ? 0 : 1; r < grid.rowCount(); ++r)
        if (grid.text(r, 1) == QLatin1String("-1"))
            rows << rowText(grid, r);
    return rows.join(CrLf);
}

QString GridCellText(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char('\t'));
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

void TextToGrid(Grid& grid, const QString& text)
{
    if (text.isEmpty())
        return;
    // Only the header is kept. Each line then becomes a new row, with its TAB-separated cells
    // filled from column 0. Surplus cells are dropped, and a trailing CR LF adds one empty row.
    grid.setRowCount(1);
    for (const QString& line : text.split(CrLf)) {
        const int r = grid.rowCount();
        grid.setRowCount(r + 1);
        const QStringList cells = line.split(Tab);
        for (int c = 0; c < cells.size() && c < grid.columnCount(); ++c)
            grid.setText(r, c, cells[c]);
    }
}

} // namespace plenara
