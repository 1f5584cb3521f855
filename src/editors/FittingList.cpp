/*
 * Keeps the fitting list as rows of text with the header always at row 0, so fitting rows start at
 * 1 and every row is padded or cut to the column count. makeRow builds the cells an add puts in.
 * telSum totals the TEL cells but leaves out the calculated rows of a 7-column list. sumFitsWith
 * runs the same sum with one more row, so a caller can test an add before making it.
 */
#include "FittingList.h"
#include "core/Errors.h"
#include "core/Numbers.h"

namespace plenara {

QStringList FittingList::header(int columns)
{
    QStringList h = {QStringLiteral("Quantity"), QStringLiteral("Type"), QStringLiteral("Description"),
                     QStringLiteral("TEL(ea)"),  QStringLiteral("TEL"),  QStringLiteral("ID")};
    while (h.size() < columns)
        h << QString();
    return h.mid(0, columns);
}

FittingList::FittingList(int columns) : m_columns(columns)
{
    reset();
}

QString FittingList::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return {};
    return m_rows[row].value(column);
}

void FittingList::setRowCount(int rows)
{
    QStringList empty;
    for (int c = 0; c < m_columns; ++c)
        empty << QString();
    // Fewer than one row would drop the header, so the list goes back to the header alone instead.
    if (rows < 1) {
        reset();
        return;
    }
    m_rows.resize(rows, empty);
}

void FittingList::setText(int row, int column, const QString& text)
{
    if (row >= 0 && row < rowCount() && column >= 0 && column < m_columns)
        m_rows[row][column] = text;
}

void FittingList::reset()
{
    m_rows.clear();
    m_rows.push_back(header(m_columns));
}

void FittingList::addRow(const QStringList& cells)
{
    QStringList row = cells.mid(0, m_columns);
    while (row.size() < m_columns)
        row << QString();
    m_rows.push_back(row);
}

void FittingList::removeRow(int row)
{
    if (isFittingRow(row))
        m_rows.erase(m_rows.begin() + row);
}

QStringList FittingList::makeRow(const FittingRecord& r, const QString& quantity, int columns, const QString& elBox)
{
    // Only the quantity's leading number multiplies EL: quantity "2" with EL 3.5 gives 7 in the
    // TEL cell, while the first cell keeps the text as typed.
    QStringList row = {quantity, r.typeText(), r.FtgDesc, NumText(r.EL), ComputedText(LeadingNumber(quantity) * r.EL),
                       QString::number(r.ID)};
    if (columns >= 7) {
        row[5] = elBox;
        row << QStringLiteral("0");
    }
    return row;
}

bool FittingList::isCalculated(int row) const
{
    return m_columns >= 7 && isFittingRow(row) && LeadingNumber(text(row, 6)) > 0;
}

namespace {
// The sum rule over a list of TEL cells; throws the overflow of a 16-bit whole number.
qint16 sumCells(const QStringList& cells)
{
    qint16 sum = 0;
    // Each step goes through ToInt16, so the running total is converted after every cell and
    // throws as soon as it leaves the 16-bit range, not only at the end.
    for (const QString& c : cells)
        sum = ToInt16(double(sum) + LeadingNumber(c));
    return sum;
}
} // namespace

qint16 FittingList::telSum() const
{
    QStringList cells;
    for (int r = 1; r < rowCount(); ++r)
        if (!isCalculated(r))
            cells << text(r, 4);
    return sumCells(cells);
}

bool FittingList::sumFitsWith(const QStringList& extra) const
{
    try {
        // An existing list that already overflows throws here and gives false; the next sum adds
        // the extra row's TEL cell at index 4.
        telSum();
        sumCells({QString::number(telSum()), extra.value(4)});
        return true;
    } catch (const PlenaraError&) {
        return false;
    }
}

} // namespace plenara
