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
    // Saves the page on screen, opens the node's page; false when the page could not
    // be written and so nothing opened.
    std::function<bool(TreeNode*)> NodeClick;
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

// NodeClick through the hook: false when nothing opened because the page on
// screen could not write what it holds (the user was told).
bool OpenNode(TreeNode* node);

// True for the tags whose nodes have a page of their own in the editor area.
bool HasPage(const QString& tag);

// After a tree command changed rows, the page on screen shows them as they now
// stand: `opened` (the node the command selected, or nullptr) gets its page when
// its kind has one; otherwise the page left on screen loads its own node again, or,
// when that node is gone, gives way to the page of `fallback` (when it has one) or
// the information page. The page shown before is never saved first: what it shows
// was computed before the rows changed.
void ShowPageAfterTreeChange(TreeNode* opened, TreeNode* fallback = nullptr);

} // namespace plenara
