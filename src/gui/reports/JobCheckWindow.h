#pragma once
// frmVerolan: the job check's list, a window of its own beside the main window.
// One instance, loaded hidden by the first Generate and unloaded when a hidden
// window has nothing to list or the user closes it.
#include <QWidget>

class QTableWidget;

namespace plenara {

class frmVerolan : public QWidget {
    Q_OBJECT
public:
    // The program's instance, loaded hidden when it is not loaded.
    static frmVerolan* instance();
    // The instance when it is loaded, else nullptr (loads nothing).
    static frmVerolan* loaded();

    // Rebuilds the list from the open job. False only when nothing was listed and
    // the window was hidden: the window is then unloaded. Failures pass to the caller.
    bool Generate();
    // The job check as the tool runs it: true when the window is to be shown. The
    // page on screen is written first; when it cannot be, the check does not run.
    // A failure is logged and said; nothing is shown then.
    static bool RunFromTool();
    // Shows the window beside the main window, on top, without waiting.
    static void ShowOnTop();
    // The check after a system save: refreshes a list on screen; a failure is logged
    // (false) and the save goes on.
    static bool RefreshAfterSave();

    QTableWidget* vsfg() const { return m_grid; }
    // The double click on the list's current row.
    void vsfg_DblClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit frmVerolan(QWidget* parent = nullptr);
    void unload();
    void fitRows(int extraPixels);
    double twipsPerPixel() const;

    QTableWidget* m_grid;
};

} // namespace plenara
