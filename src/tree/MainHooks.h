#pragma once
// What the tree commands and the dispatcher call in the main window and in the
// dialogs that other windows of the program bring. They start out calling the
// core's own procedures; tests replace them with recorders. An empty hook does
// nothing.
#include <QString>
#include <functional>

namespace plenara {

class TreeNode;

struct MainHooks {
    std::function<void(TreeNode*)> NodeClick; // saves the page on screen, opens the node's page
    std::function<void()> AddSystem;
    std::function<void()> NewJob;
    std::function<bool()> SaveJob;
    std::function<void(bool& cancel)> CheckExit;
    std::function<bool()> DBCompact;
    std::function<void()> ExpandSubNodes;
    std::function<void()> CollapseSubNodes;
    std::function<void()> ShowAbout;
    // The debug-mode tool changed DebugMode; the bar shows the tool pressed or not
    // and lays itself out again.
    std::function<void(bool on)> DebugModeChanged;
};

// The program's one set of hooks; they start as DefaultMainHooks().
MainHooks& mainHooks();
// The core's own procedures: NodeClick, AddSystem, NewJob, SaveJob, CheckExit,
// DBCompact, ExpandSubNodes, CollapseSubNodes. ShowAbout belongs to the window.
MainHooks DefaultMainHooks();

// The dialogs of the other windows (open job, reports, job check, backup,
// restore). The dispatcher reaches them only through this; until a window plugs
// its dialogs in, their tools do nothing.
class DialogHooks {
public:
    virtual ~DialogHooks() = default;
    virtual void OpenJob() {}
    virtual void Reports() {}
    virtual void SystemReport() {}
    // Rebuilds the job check list; true when there is something to show.
    virtual bool JobCheckGenerate() { return false; }
    // Shows the job check list beside the main window, on top.
    virtual void ShowJobCheck() {}
    virtual void Backup() {}
    virtual void Restore() {}
};

DialogHooks* dialogHooks(); // never nullptr: a do-nothing set until one is plugged in
void setDialogHooks(DialogHooks* hooks);

// NodeClick through the hook.
void OpenNode(TreeNode* node);

// True for the tags whose nodes have a page of their own in the editor area.
bool HasPage(const QString& tag);

// After nodes left the tree: when the page on screen shows a node that is gone,
// show the page of `preferred` (when it has one) or else the information page, so
// that no page keeps a key that no longer exists.
void ReplaceStalePage(TreeNode* preferred);

} // namespace plenara
