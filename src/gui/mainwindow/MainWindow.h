#pragma once
// frmMain: the one main window. The tree panel on the left and the editor area on
// the right share a splitter; the panel's width is kept in defaults.leftwidth
// (twips). Closing the window asks whether to save (CheckExit).
#include <QMainWindow>

#include <memory>

class QSplitter;

namespace plenara {

class DesignTree;
class DesignTreeModel;
class DesignTreeView;
class EditorArea;
class frmSplash;
class WindowDialogs;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The window's load: builds the tree, loads the editor pages while the splash's
    // progress advances, restores the panel width, closes the splash and opens the
    // customer node.
    void load(frmSplash* splash = nullptr);

    DesignTree* tree() const { return m_tree; }
    DesignTreeView* treeView() const { return m_view; }
    DesignTreeModel* treeModel() const { return m_model; }
    EditorArea* editorArea() const { return m_area; }
    EditorArea* editors() const { return m_area; }
    QSplitter* splitter() const { return m_splitter; }

    // Screen twips per pixel (15 at 96 dots per inch).
    double twipsPerPixel() const;
    // The tree panel's width in twips.
    double panelWidthTwips() const { return m_panelTwips; }
    // Sets the panel's width, kept between 500 twips and the window's width less a
    // usable editor area.
    void setPanelWidthTwips(double twips);
    double clampPanelWidth(double twips) const;
    // From defaults.leftwidth: no row keeps the designed width; 500 or less, or
    // Null, gives 500.
    void restorePanelWidth();
    // Writes the panel's width into the first row of defaults (adding it when missing).
    void savePanelWidth();

    // The main bar's layout after a change of the debug mode; the bars lay
    // themselves out, so there is nothing to compute here.
    void relayoutMainBar() {}

    // Ends the program with its windows: closes the other windows, runs the exit
    // check when it is not already running, closes the databases and leaves the
    // event loop. Entered a second time from within itself, it returns at once.
    void exitProgram();
    bool isExiting() const { return m_exiting; }

    // Shows the window at the size and place it was closed at (maximised if it was),
    // maximised the first time. Without a window manager to maximise it, and
    // whatever was kept, the window lies within the screen's available area.
    void showAtSavedPlace();
    // Keeps the window's size, place and state for the next start (per user).
    void saveWindowPlace();

    static constexpr double DesignedPanelTwips = 3585;
    static constexpr double MinPanelTwips = 500;
    static constexpr double MinEditorTwips = 3000;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyPanelWidth();
    void splitterMovedByUser();

    std::unique_ptr<WindowDialogs> m_dialogs;
    DesignTree* m_tree;
    DesignTreeModel* m_model;
    DesignTreeView* m_view;
    EditorArea* m_area;
    QSplitter* m_splitter;
    QWidget* m_panel;
    double m_panelTwips = DesignedPanelTwips;
    bool m_applying = false;
    bool m_closing = false;
    bool m_exiting = false;
};

using MainWindow = frmMain;

} // namespace plenara
