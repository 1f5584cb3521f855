#include "MainHooks.h"
#include "AddCommands.h"
#include "core/DesignTree.h"
#include "JobStore.h"
#include "NodeSelection.h"
#include "TreeState.h"
#include "core/AppState.h"
#include "core/Editor.h"
#include "core/DbCompact.h"

namespace plenara {

namespace {
DialogHooks& noDialogs()
{
    static DialogHooks none;
    return none;
}
DialogHooks* g_dialogs = nullptr;

// Pages that show no tree node of the job and so can never go stale.
bool showsNoNode(const Editor* e)
{
    const QString form = e->formName();
    if (form == QLatin1String("frmCustInfo") || form == QLatin1String("frmSetup") || form == QLatin1String("frmCompare"))
        return true;
    const QString key = e->txtID();
    return key.isEmpty() || key == QLatin1String("txtID") || key == QLatin1String("Text1");
}
} // namespace

MainHooks DefaultMainHooks()
{
    MainHooks h;
    h.NodeClick = [](TreeNode* node) { return NodeClick(node); };
    h.AddSystem = [] { AddSystem(); };
    h.NewJob = [] { NewJob(); };
    h.SaveJob = [] { return SaveJob(); };
    h.CheckExit = [](bool& cancel) { CheckExit(cancel); };
    h.DBCompact = [] { return DBCompact(); };
    h.ExpandSubNodes = [] { ExpandSubNodes(); };
    h.CollapseSubNodes = [] { CollapseSubNodes(); };
    return h;
}

MainHooks& mainHooks()
{
    static MainHooks hooks = DefaultMainHooks();
    return hooks;
}

DialogHooks* dialogHooks()
{
    return g_dialogs ? g_dialogs : &noDialogs();
}

void setDialogHooks(DialogHooks* hooks)
{
    g_dialogs = hooks;
}

bool OpenNode(TreeNode* node)
{
    return !mainHooks().NodeClick || mainHooks().NodeClick(node);
}

bool HasPage(const QString& tag)
{
    static const QStringList tags = {
        QStringLiteral("custinfo"), QStringLiteral("system"),     QStringLiteral("trunk"), QStringLiteral("runout"),
        QStringLiteral("returntnk"), QStringLiteral("ReturnRout"), QStringLiteral("block"), QStringLiteral("cfm"),
        QStringLiteral("summary"),  QStringLiteral("load"),       QStringLiteral("setup")};
    return tags.contains(tag); // exact: tags are compared with their letter case
}

void ShowPageAfterTreeChange(TreeNode* opened, TreeNode* fallback)
{
    EditorHost* host = app().editors;
    if (!host)
        return;
    const auto showsLiveNode = [host] {
        Editor* page = host->activeEditor();
        return !page || showsNoNode(page) || NodeExists(page->txtID());
    };
    {
        FlagGuard g(treeState().SuppressEvents);
        if (opened && NodeExists(opened->key()) && HasPage(opened->tag())) {
            OpenNode(opened);
        } else if (Editor* page = host->activeEditor(); page && !showsNoNode(page) && app().tree) {
            // Any page of the system may show what the command changed (a paste or a
            // removal on the longest path changes its friction rate): it loads again.
            if (TreeNode* own = app().tree->find(page->txtID()))
                OpenNode(own);
        }
        if (!showsLiveNode() && fallback && NodeExists(fallback->key()) && HasPage(fallback->tag()))
            OpenNode(fallback);
        if (!showsLiveNode())
            if (Editor* info = host->editor(QStringLiteral("frmCompare")))
                host->showEditor(info);
    }
    // Loaded from the rows as they now stand, the node's page writes its row, so
    // that the row holds what the page shows.
    if (Editor* page = host->activeEditor(); page && !showsNoNode(page))
        SaveActiveEditor();
}

} // namespace plenara
