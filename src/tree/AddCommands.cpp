/*
 * Adds a new system to the design tree. AddSystem asks, saves the open editor and then calls
 * AddSystemNodes. AddSystemNodes adds the system under the root "n0", then its return trunk and
 * supply trunk, inside one job-database transaction, writing each node's row as it goes. On a
 * failure the added nodes come off the tree before the error passes on, and the trap in AddSystem
 * turns it into a message.
 */
#include "AddCommands.h"
#include "core/DesignTree.h"
#include "NodeSelection.h"
#include "TreeLookups.h"
#include "TreeState.h"
#include "core/AppState.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Prompter.h"
#include "core/Trap.h"

namespace plenara {

namespace {

const QString modMain = QStringLiteral("modMain");

// The first name of a kind's default-name list, the empty text when it has none.
QString firstListName(const QString& table)
{
    Db& names = app().NamesDB;
    if (!names.isOpen())
        return {};
    // The name with the lowest roworder wins; the table name is quoted as an identifier because it
    // comes from the caller.
    const Row r = names.first(QStringLiteral("SELECT Name FROM %1 ORDER BY roworder LIMIT 1").arg(quoteId(table)));
    return r.isEmpty() ? QString() : r.value(0).toString();
}

QString nextKey()
{
    // Each call takes a fresh id, so one system and its two trunks get three different keys.
    return QStringLiteral("n") + QString::number(NextNodeID());
}

// Adds a node with its look, writes its row and shows the stored name.
TreeNode* addWithRow(DesignTree& t, TreeNode* parent, const QString& key, const QString& text, const QString& tag,
                     const QString& image, const QColor& color)
{
    TreeNode* node = t.add(parent, key, text);
    t.setImage(node, image);
    t.setTag(node, tag);
    t.setBold(node, true);
    t.setColor(node, color);
    try {
        // If the row cannot be written, the node is taken back off the tree before the error
        // passes on, so the tree never shows a node without a row.
        WriteNodeRow(node);
    } catch (...) {
        t.remove(node);
        throw;
    }
    // The text is set again from the stored row, so the tree shows the name as stored, not the
    // text passed in.
    t.setText(node, GetNodeName(key));
    return node;
}

} // namespace

TreeNode* AddSystemNodes()
{
    if (!app().tree)
        throw PlenaraError(91, QStringLiteral("The design tree is not there"));
    DesignTree& t = *app().tree;
    TreeNode* root = t.find(QStringLiteral("n0"));
    if (!root)
        throw PlenaraError(35601, QStringLiteral("Element not found"), QStringLiteral("TreeView"));

    // The system and its two trunks are added whole or not at all.
    TreeNode* system = nullptr;
    // The commit comes only after all three nodes and rows are added; any throw skips it.
    Transaction tx(app().JobDB);
    try {
        const QString key = nextKey();
        QString text = firstListName(QStringLiteral("system"));
        if (text.isEmpty())
            text = QStringLiteral("System ") + key;
        system = addWithRow(t, root, key, text, QStringLiteral("system"), QStringLiteral("system"), QColor(0, 192, 0));
        t.setExpanded(root, true);
        addWithRow(t, system, nextKey(), QStringLiteral("Return Trunk"), QStringLiteral("returntnk"),
                   QStringLiteral("maintrunk"), QColor(0, 0, 255));
        addWithRow(t, system, nextKey(), QStringLiteral("Supply Trunk"), QStringLiteral("trunk"),
                   QStringLiteral("maintrunk"), QColor(255, 0, 0));
        tx.commit();
    } catch (...) {
        // system is still null when the failure came before the system's own node was added, and
        // then there is nothing to remove.
        if (system)
            t.remove(system);
        throw;
    }
    KeepInOrder(root);
    KeepInOrder(system);
    t.setExpanded(system, true);
    return system;
}

void AddSystem()
{
    QString reason;
    // Every handled path returns true, including a "No" or an unsaved editor, so done is false
    // only when something threw; the second lambda keeps the job file's failure text for the
    // message.
    const bool done = Trap(modMain, QStringLiteral("AddSystem()"), false, [] {
        if (!treeState().SuppressEvents &&
            Ask(QStringLiteral("Do you want to add a new system?"), Buttons::YesNo, Icon::Question) == Answer::No)
            return true;
        if (!SaveActiveEditorFirst(QStringLiteral("No system was added.")))
            return true;
        TreeNode* system = AddSystemNodes();
        if (!treeState().SuppressEvents && !app().LoadingNode) {
            app().tree->select(system);
            NodeClick(system);
        }
        app().tree->setExpanded(system, true);
        return true;
    }, [&] { reason = failureText(DbFile::Job); });
    if (!done)
        Message(QStringLiteral("The new system could not be added. ") + reason + QStringLiteral(" Nothing was changed."),
                Icon::Exclamation);
}

} // namespace plenara
