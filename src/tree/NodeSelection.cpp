/*
 * Opens a node's page when the user picks it, and writes each node's open or closed state into the
 * working rows. NodeClick first has the page on screen write what it holds, through
 * saveActivePageOrStay and SaveActiveEditorFirst. When that fails, the user is told, the tree's
 * selection goes back to the page's node, and NodeClick gives false. EditorForTag maps a node's
 * tag to its page: node pages load the node's row before they are shown, while frmCompare and
 * frmSetup are only shown. Expand and collapse, whether done by the user or by the sub-node tools,
 * reach the nodes table through TreeNodeExpanded.
 */
#include "NodeSelection.h"
#include "core/DesignTree.h"
#include "JobStore.h"
#include "core/AppState.h"
#include "core/BusyCursor.h"
#include "core/Editor.h"
#include "core/Database.h"
#include "core/Prompter.h"
#include "core/NodeStore.h"
#include "core/Trap.h"

namespace plenara {

namespace {

// The node number of a row key; false for the fixed top nodes, which have no row.
bool rowNumber(const QString& key, int& number)
{
    // Example: "n12" gives 12 and true. A top key such as "custinfo" fails because "ustinfo" is no
    // number. A key whose rest is a number but whose first letter is not 'n' fails on the
    // startsWith test.
    bool ok = false;
    number = key.mid(1).toInt(&ok);
    return ok && key.startsWith(QLatin1Char('n'));
}

void setChildrenExpanded(bool expanded)
{
    DesignTree* tree = app().tree;
    if (!tree)
        return;
    TrapVoid(QStringLiteral("frmMain"), expanded ? QStringLiteral("ExpandSubNodes()") : QStringLiteral("CollapseSubNodes()"),
             [&] {
                 TreeNode* s = tree->selected();
                 if (!s || s->childCount() == 0)
                     return;
                 // The children are set first and the selected node last, with the third argument
                 // set to true. A node without children is left alone.
                 for (TreeNode* c : std::vector<TreeNode*>(s->children()))
                     tree->setExpanded(c, expanded, true);
                 tree->setExpanded(s, expanded, true);
             });
}

// The page on screen writes what it holds before `node` opens (or loads again).
// When it cannot, the user is told why and nothing moves: the page keeps what was
// typed, and the tree's selection goes back to the node the page shows. False then.
bool saveActivePageOrStay(const TreeNode* node)
{
    EditorHost* host = app().editors;
    Editor* page = host ? host->activeEditor() : nullptr;
    // The customer page is matched by the key "custinfo", so that clicking the customer node while
    // its page is shown counts as loading the same page again.
    const QString shownKey = !page                                           ? QString()
                             : page->formName() == QLatin1String("frmCustInfo") ? QStringLiteral("custinfo")
                                                                              : page->txtID();
    // This text is the second part of the failure message. It tells whether nothing was picked,
    // the shown page was to reload, or another node was to open.
    const QString notDone = !node                      ? QStringLiteral("Nothing was opened.")
                            : node->key() == shownKey ? QStringLiteral("The page was not loaded again.")
                                                      : ToldName(node->text()) + QStringLiteral(" was not opened.");
    if (SaveActiveEditorFirst(notDone))
        return true;
    DesignTree* tree = app().tree;
    if (!tree)
        return false;
    const auto backToShown = [tree, shownKey] {
        if (TreeNode* shown = tree->find(shownKey))
            tree->select(shown);
    };
    // The selection is set back at once, and again once queued events have run.
    backToShown();
    // A mouse press that the view still handles moves its current row once this returns.
    QMetaObject::invokeMethod(tree, backToShown, Qt::QueuedConnection);
    return false;
}

} // namespace

bool SaveActiveEditorFirst(const QString& notDone)
{
    EditorHost* host = app().editors;
    Editor* page = host ? host->activeEditor() : nullptr;
    QString reason;
    try {
        if (SaveActiveEditor())
            return true;
        // When SaveActiveEditor gives false, the page has already logged why, and saveFailure
        // gives its words for the message.
        reason = page->saveFailure();
    } catch (...) {
        // In debug mode the exception goes on to the caller instead of being logged and shown.
        if (app().DebugMode)
            throw;
        reason = failureText(DbFile::Job);
        LogException(page ? page->formName() : QStringLiteral("frmMain"), QStringLiteral("SaveNode()"));
    }
    // The message names the customer information when there is no page or the page is frmCustInfo.
    // Otherwise it names the page's node by its trimmed text, or "The page on screen" when that
    // text is blank or the node is gone.
    QString who = QStringLiteral("The customer information");
    if (page && page->formName() != QLatin1String("frmCustInfo")) {
        const TreeNode* node = app().tree ? app().tree->find(page->txtID()) : nullptr;
        who = node && !node->text().trimmed().isEmpty() ? node->text().trimmed() : QStringLiteral("The page on screen");
    }
    Message(who + QStringLiteral(" could not be saved. ") + reason + QStringLiteral("\r\n\r\n") + notDone +
                QStringLiteral(" What you typed stays on the page."),
            Icon::Exclamation);
    return false;
}

QString EditorForTag(const QString& tag)
{
    static const QHash<QString, QString> forms = {
        {QStringLiteral("custinfo"), QStringLiteral("frmCustInfo")},
        {QStringLiteral("system"), QStringLiteral("frmSystem")},
        {QStringLiteral("trunk"), QStringLiteral("frmTrunk")},
        {QStringLiteral("runout"), QStringLiteral("frmRunout")},
        {QStringLiteral("returntnk"), QStringLiteral("frmreturntnk")},
        {QStringLiteral("ReturnRout"), QStringLiteral("frmReturnRout")},
        {QStringLiteral("block"), QStringLiteral("frmCompare")},
        {QStringLiteral("cfm"), QStringLiteral("frmCompare")},
        {QStringLiteral("summary"), QStringLiteral("frmCompare")},
        {QStringLiteral("load"), QStringLiteral("frmCompare")},
        {QStringLiteral("setup"), QStringLiteral("frmSetup")},
    };
    // A tag not in the table gives the empty text, and tags match with their letter case.
    return forms.value(tag);
}

bool NodeClick(TreeNode* node)
{
    WaitCursor wait;
    if (!saveActivePageOrStay(node))
        return false;
    // The save succeeded, so a missing or vanished node still gives true: nothing was refused.
    if (!node || !NodeExists(node->key()))
        return true;
    EditorHost* host = app().editors;
    if (!host)
        return true;
    FlagGuard loading(app().LoadingNode);

    const QString tag = node->tag();
    const QString form = EditorForTag(tag);
    if (form.isEmpty())
        return true; // no editor of its own: the one on screen stays
    Editor* editor = host->editor(form);
    if (!editor)
        return true;
    // These pages show no single node row, so they are shown without loading a key.
    if (form == QLatin1String("frmCompare") || form == QLatin1String("frmSetup")) {
        ShowForm(editor);
        return true;
    }
    QString key = node->key();
    editor->LoadNode(key);
    // PopNames runs after LoadNode and only on node pages, not on the customer page.
    if (form != QLatin1String("frmCustInfo"))
        editor->PopNames();
    ShowForm(editor);
    // These three kinds lay themselves out again only once shown.
    if (tag == QLatin1String("runout") || tag == QLatin1String("returntnk") || tag == QLatin1String("ReturnRout"))
        editor->RefreshLayout();
    return true;
}

void ShowForm(Editor* editor)
{
    if (!editor || !app().editors)
        return;
    app().editors->showEditor(editor);
}

void TreeNodeExpanded(TreeNode* node, bool expanded)
{
    if (!node)
        return;
    TrapVoid(QStringLiteral("frmMain"), expanded ? QStringLiteral("trvMain_Expand()") : QStringLiteral("trvMain_Collapse()"),
             [&] {
                 // Top-level nodes stay open; the row still records the collapse.
                 if (!expanded && !node->parent() && app().tree)
                     app().tree->setExpanded(node, true);
                 int number = 0;
                 // Fixed top nodes have no row, and with the job database closed nothing is
                 // written. The tree still changes either way.
                 if (!rowNumber(node->key(), number) || !app().JobDB.isOpen())
                     return;
                 // Only the working job's row changes: 1 for open, 0 for closed.
                 app().JobDB.exec(QStringLiteral("UPDATE nodes SET Expanded=? WHERE Job='working' AND Node=?"),
                                  {expanded ? 1 : 0, number});
             });
}

void ConnectExpandWrites(DesignTree* tree)
{
    // The tree is the connection's context object, so Qt drops the connection when the tree is
    // destroyed.
    QObject::connect(tree, &DesignTree::expandedByUser, tree,
                     [](TreeNode* node, bool expanded) { TreeNodeExpanded(node, expanded); });
}

void ExpandSubNodes()
{
    setChildrenExpanded(true);
}

void CollapseSubNodes()
{
    setChildrenExpanded(false);
}

} // namespace plenara
