#pragma once
// The airflow snapshot windows on screen: "Supply CFM Snapshot" (frmSnapshot) and
// "Return CFM Snapshot" (frmSnapshotRa). Not modal and kept on top: the tree and
// the runout editor stay usable beside them. The grid and the boxes only show the
// snapshot's values; ticks, in-place edits (right button, or a double click) and
// the calculator over a CFM this Runout cell (left button) go to it.
//
// A runout page holds at most one window; Toggle() follows its "..." button, and
// CloseUnless() closes the window when the page loads another runout. The window
// also closes when its runout, or a node above it, leaves the design tree and when
// the tree is rebuilt. Every way the window closes puts the page's button up.
#include "editors/CfmSnapshot.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace plenara {

class CalcPopup;

class SnapshotWindow : public QWidget {
    Q_OBJECT
public:
    SnapshotWindow(SnapshotKind kind, SnapshotRunout& runout, QWidget* owner);
    ~SnapshotWindow() override;

    // The snapshot button of owner's runout editor was clicked and is now down or
    // up: opens the window (or refuses, with the button put up) or closes it.
    static void Toggle(QPointer<SnapshotWindow>& window, SnapshotKind kind, SnapshotRunout& runout, QWidget* owner,
                       bool down);
    // Closes the window unless it was opened for the runout with this key.
    static void CloseUnless(QPointer<SnapshotWindow>& window, const QString& key);

    CfmSnapshot& snapshot() { return *m_snapshot; }
    QTableWidget* grid() const { return m_grid; }
    // The boxes fpText1 to fpText4 (nullptr where the window has none).
    QLineEdit* box(int index) const;
    QLabel* reasonLabel() const { return m_reason; }
    // The second line: a room the runout was given that is no longer listed.
    QLabel* noticeLabel() const { return m_notice; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // Opens the calculator over the CFM this Runout cell of the room row (1 and up).
    CalcPopup* openCalculator(int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // Closes the window when its runout leaves the tree or the tree is rebuilt.
    void watchTree();
    void itemChanged(QTableWidgetItem* item);

    std::unique_ptr<CfmSnapshot> m_snapshot;
    QTableWidget* m_grid;
    QLineEdit* m_boxes[4] = {};
    QLabel* m_reason;
    QLabel* m_notice;
    QPushButton* m_save;
    QPushButton* m_cancel;
    QPointer<CalcPopup> m_calc;
    bool m_refreshing = false;
    bool m_closing = false;
};

} // namespace plenara
