#pragma once
// Grids stored as text in one column: cells joined by TAB, rows by CR LF.
#include <QString>
#include <QStringList>
#include <vector>

namespace plenara {

// What the grid-text helpers need of a grid; row 0 is the header row.
class Grid {
public:
    virtual ~Grid() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString text(int row, int column) const = 0;
    virtual void setRowCount(int rows) = 0;
    virtual void setText(int row, int column, const QString& text) = 0;
};

// A grid held in memory (the editors' list grids adapt QTableWidget the same way).
class TextGrid : public Grid {
public:
    TextGrid(int columns, QStringList header = {});
    int rowCount() const override { return int(m_rows.size()); }
    int columnCount() const override { return m_columns; }
    QString text(int row, int column) const override;
    void setRowCount(int rows) override;
    void setText(int row, int column, const QString& text) override;
    void addRow(const QStringList& cells);

private:
    int m_columns;
    std::vector<QStringList> m_rows;
};

// The data rows (and the header row with the flag) as text: cells joined by TAB,
// rows by CR LF, nothing after the last row.
QString GridToText(const Grid& grid, bool includeHeader);
// The same over the ticked rows only (column 1 reads "-1").
QString CheckedRowsToText(const Grid& grid, bool includeHeader);
// A text as one cell keeps it: without TAB, CR and LF.
QString GridCellText(const QString& text);
// Refills the grid from text: the header row stays, one row per line. The empty
// text leaves the grid as it is.
void TextToGrid(Grid& grid, const QString& text);

} // namespace plenara
