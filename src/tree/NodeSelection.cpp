#include "NodeSelection.h"
#include "core/DesignTree.h"
#include "JobStore.h"
#include "core/AppState.h"
#include "core/BusyCursor.h"
#include "core/Editor.h"
#include "core/Database.h"
#include "core/Prompter.h"
#include "core/Trap.h"

namespace plenara {

namespace {

// The node number of a row key; false for the fixed top nodes, which have no row.
bool rowNumber(const QString& key, int& number)
{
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
                 for (TreeNode* c : std::vector<TreeNode*>(s->children()))
                     tree->setExpanded(c, expanded, true);
                 tree->setExpanded(s, expanded, true);
             });
}

// The page on screen writes its row before another node opens. When the customer
// page cannot, the user is told and nothing moves: the page keeps what was typed
// and the customer node stays selected. False then. (The node editors say on
// their own status line what they could not store.)
bool saveActivePageOrStay()
{
    EditorHost* host = app().editors;
    Editor* page = host ? host->activeEditor() : nullptr;
    if (!page || page->formName() != QLatin1String("frmCustInfo")) {
        SaveActiveEditor();
        return true;
    }
    try {
        SaveActiveEditor();
        return true;
    } catch (...) {
        if (app().DebugMode)
            throw;
        const QString reason = failureText(DbFile::Job);
        LogException(QStringLiteral("frmCustInfo"), QStringLiteral("SaveNode()"));
        Message(QStringLiteral("The customer information could not be saved. ") + reason +
                    QStringLiteral("\r\n\r\nWhat you typed stays on the page and is saved the next time you leave it."),
                Icon::Exclamation);
    }
    DesignTree* tree = app().tree;
    if (!tree)
        return false;
    const auto backToCustomer = [tree] {
        if (TreeNode* cust = tree->find(QStringLiteral("custinfo")))
            tree->select(cust);
    };
    backToCustomer();
    // A mouse press goes on to move the view's current row once this returns.
    QMetaObject::invokeMethod(tree, backToCustomer, Qt::QueuedConnection);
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
        reason = page->saveFailure();
    } catch (...) {
        if (app().DebugMode)
            throw;
        reason = failureText(DbFile::Job);
        LogException(page ? page->formName() : QStringLiteral("frmMain"), QStringLiteral("SaveNode()"));
    }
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
    return forms.value(tag);
}

void NodeClick(TreeNode* node)
{
    WaitCursor wait;
    if (!saveActivePageOrStay())
        return;
    if (!node || !NodeExists(node->key()))
        return;
    EditorHost* host = app().editors;
    if (!host)
        return;
    FlagGuard loading(app().LoadingNode);

    const QString tag = node->tag();
    const QString form = EditorForTag(tag);
    if (form.isEmpty())
        return; // no editor of its own: the one on screen stays
    Editor* editor = host->editor(form);
    if (!editor)
        return;
    if (form == QLatin1String("frmCompare") || form == QLatin1String("frmSetup")) {
        ShowForm(editor);
        return;
    }
    QString key = node->key();
    editor->LoadNode(key);
    if (form != QLatin1String("frmCustInfo"))
        editor->PopNames();
    ShowForm(editor);
    if (tag == QLatin1String("runout") || tag == QLatin1String("returntnk") || tag == QLatin1String("ReturnRout"))
        editor->RefreshLayout();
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
                 if (!rowNumber(node->key(), number) || !app().JobDB.isOpen())
                     return;
                 app().JobDB.exec(QStringLiteral("UPDATE nodes SET Expanded=? WHERE Job='working' AND Node=?"),
                                  {expanded ? 1 : 0, number});
             });
}

void ConnectExpandWrites(DesignTree* tree)
{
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
