#pragma once
// The fitting list on screen: the list's header row as the column titles (centred),
// one line per fitting, the hidden "ID" column (and the return runout's seventh),
// Quantity, Type, TEL(ea) and TEL at 12 % of the width each and Description the
// rest. Rows are reported as the list numbers them: 1 is the first fitting.
#include <QTableWidget>

namespace plenara {

class FittingList;

class FittingGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit FittingGrid(QWidget* parent = nullptr);

    // Shows the list's rows, with the list's row `selected` (1 the first fitting)
    // selected; any other number selects none.
    void show(const FittingList& list, int selected = 0);
    // Sets the column widths for the present width.
    void layoutColumns();

signals:
    // A mouse button went down on a row, and the click that follows; a press
    // below the last row gives the row after it.
    void rowPressed(int row);
    void rowClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int listRowAt(const QPoint& pos) const;
    int m_pressed = -1;
};

} // namespace plenara
