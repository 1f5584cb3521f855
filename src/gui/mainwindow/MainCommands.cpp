/*
 * Puts the main window's commands in place: a CommandBars owned by the window is installed and
 * takes keys from the editor area. A TreeMouse on the tree view converts between indexes and nodes
 * through the window's model. The About hook holds only a guarded pointer to the window.
 */
#include "MainCommands.h"
#include "About.h"
#include "CommandBars.h"
#include "DesignTreeModel.h"
#include "DesignTreeView.h"
#include "tree/MainHooks.h"
#include "MainWindow.h"
#include "TreeMouse.h"

#include "EditorArea.h"

#include <QPointer>

namespace plenara {

CommandBars* InstallMainCommands(frmMain* window)
{
    auto* bars = new CommandBars(window);
    bars->install(window);
    bars->forwardKeysFrom(window->editorArea());
    DesignTreeModel* model = window->treeModel();
    new TreeMouse(
        window->treeView(), bars, [model](const QModelIndex& i) { return model->node(i); },
        [model](const TreeNode* n) { return model->indexOf(n); }, window);
    QPointer<frmMain> w(window);
    mainHooks().ShowAbout = [w] {
        // When the window has been destroyed, the QPointer reads null and the hook does nothing.
        if (w)
            frmAbout::showAbout(w);
    };
    return bars;
}

} // namespace plenara
