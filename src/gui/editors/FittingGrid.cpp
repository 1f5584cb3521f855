/*
 * Shows a FittingList in a read-only table with single-row selection, and turns mouse presses into
 * the list's own row numbers. The list's row 0 is its header and supplies the column titles, so
 * list row r sits in grid row r - 1. show() fills the grid and sets the selection. layoutColumns()
 * sets the widths when the column count changes and on every resize. A press followed by a release
 * on the same row counts as a click.
 */
#include "FittingGrid.h"
#include "editors/FittingList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <cmath>

namespace plenara {

FittingGrid::FittingGrid(QWidget* parent) : QTableWidget(parent)
{
    setObjectName(QStringLiteral("vsIL"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsClickable(false);
}

void FittingGrid::show(const FittingList& list, int selected)
{
    const int columns = list.columnCount();
    if (columnCount() != columns) {
        setColumnCount(columns);
        layoutColumns();
    }
    setHorizontalHeaderLabels(FittingList::header(columns));
    // There is one grid row per fitting: a list of 4 rows (the header and 3 fittings) gives 3.
    setRowCount(list.rowCount() - 1);
    for (int r = 1; r < list.rowCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            QTableWidgetItem* it = item(r - 1, c);
            // Items are made once and then reused, so alignment is set only when a cell is first
            // made; column 2 is the wide, left-aligned one.
            if (!it) {
                it = new QTableWidgetItem;
                it->setTextAlignment(c == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
                setItem(r - 1, c, it);
            }
            it->setText(list.text(r, c));
        }
    // selected counts the way the list does: with 3 fittings, 1 to 3 select grid rows 0 to 2, and
    // 0 or 4 clear the selection.
    if (selected >= 1 && selected <= rowCount()) {
        setCurrentCell(selected - 1, columnCount() > 5 ? 5 : 0);
        selectRow(selected - 1);
    } else {
        setCurrentIndex(QModelIndex());
        clearSelection();
    }
}

void FittingGrid::layoutColumns()
{
    // Updates stay off while each width is set, so the columns are not repainted one by one.
    setUpdatesEnabled(false);
    const int w = viewport()->width();
    // For a 500-pixel viewport, each narrow column is 60 pixels and column 2 gets 500 - 4 * 60 =
    // 260.
    const int narrow = int(std::lround(w * 0.12));
    for (int c : {0, 1, 3, 4})
        if (c < columnCount())
            setColumnWidth(c, narrow);
    for (int c = 5; c < columnCount(); ++c)
        setColumnHidden(c, true);
    if (columnCount() > 2)
        setColumnWidth(2, std::max(0, w - 4 * narrow));
    setUpdatesEnabled(true);
}

int FittingGrid::listRowAt(const QPoint& pos) const
{
    const int r = rowAt(pos.y());
    // rowAt gives -1 below the last row, which maps to one past the last fitting: 4 when there are
    // 3.
    return r < 0 ? rowCount() + 1 : r + 1;
}

void FittingGrid::mousePressEvent(QMouseEvent* event)
{
    QTableWidget::mousePressEvent(event);
    m_pressed = listRowAt(event->position().toPoint());
    emit rowPressed(m_pressed);
}

void FittingGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableWidget::mouseReleaseEvent(event);
    const int row = listRowAt(event->position().toPoint());
    // Only a release on the pressed row counts. A click below the last row is still reported but
    // moves no cell, and resetting m_pressed stops a later stray release from matching.
    if (row == m_pressed && row <= rowCount())
        setCurrentCell(row - 1, columnCount() - 1 >= 5 ? 5 : 0);
    if (row == m_pressed)
        emit rowClicked(row);
    m_pressed = -1;
}

void FittingGrid::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    layoutColumns();
}

} // namespace plenara
