/*
 * Answers questions on the design tree's own nodes: a node's parent by key, the top ancestor,
 * movable tags, ancestry tests and upward searches. Each upward walk stops after MaxWalkSteps.
 * KeepInOrder and KeepSubtreeInOrder switch a node's children to sorted order, based on its tag or
 * on its children's tags; a node already sorted is skipped.
 */
#include "TreeLookups.h"
#include "core/DesignTree.h"
#include "core/AppState.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Trap.h"

namespace plenara {

namespace {
const QString modMain = QStringLiteral("modMain");

// Raises error 91 for a node without a parent. Callers run it inside Trap after NodeExists, which
// turns that error into a logged empty result.
TreeNode* parentOf(const QString& key)
{
    TreeNode* node = app().tree->find(key);
    if (!node->parent())
        throw PlenaraError(91, QStringLiteral("The item '%1' has no parent").arg(key));
    return node->parent();
}
} // namespace

QString GetParentID(const QString& key)
{
    if (!NodeExists(key))
        return {};
    // Drops the first character of the parent's key, e.g. "n12" gives "12".
    return Trap(modMain, QStringLiteral("GetParentID()"), QString(), [&] { return parentOf(key)->key().mid(1); });
}

QString GetParentName(const QString& key)
{
    if (!NodeExists(key))
        return {};
    return Trap(modMain, QStringLiteral("GetParentName()"), QString(), [&] { return parentOf(key)->text(); });
}

TreeNode* RootNode(TreeNode* node)
{
    int steps = 0;
    while (node && node->parent() && ++steps < MaxWalkSteps)
        node = node->parent();
    return node;
}

TreeNode* CurRootNode()
{
    DesignTree* tree = app().tree;
    return tree ? RootNode(tree->selected()) : nullptr;
}

void SortHouse()
{
    TrapVoid(modMain, QStringLiteral("SortHouse()"), [] {
        if (TreeNode* root = CurRootNode())
            app().tree->setSorted(root, true);
    });
}

void KeepInOrder(TreeNode* node)
{
    // A node already sorted is left alone, so the check runs at most until it first applies.
    if (!node || node->sorted() || !app().tree)
        return;
    // A node's own tag "load" or "system" is enough; otherwise one qualifying child suffices.
    bool sorted = node->tag() == QLatin1String("load") || node->tag() == QLatin1String("system");
    // Supply trunks, supply runouts and return runouts stand among their siblings
    // by name.
    for (const TreeNode* c : node->children())
        sorted = sorted || c->tag() == QLatin1String("trunk") || c->tag() == QLatin1String("runout") ||
                 c->tag() == QLatin1String("ReturnRout");
    if (sorted)
        app().tree->setSorted(node, true);
}

void KeepSubtreeInOrder(TreeNode* node)
{
    if (node)
        DesignTree::walk(node, [](TreeNode* n) { KeepInOrder(n); });
}

bool IsMovableTag(const QString& tag)
{
    static const QStringList tags = {QStringLiteral("zone"),      QStringLiteral("trunk"),     QStringLiteral("runout"),
                                     QStringLiteral("window"),    QStringLiteral("runoutftg"), QStringLiteral("returntnk"),
                                     QStringLiteral("ReturnRout"), QStringLiteral("floor")};
    return tags.contains(tag);
}

bool IsInSubtree(const TreeNode* node, const TreeNode* ancestor)
{
    // Starts at node itself, so a node counts as inside its own subtree.
    for (int steps = 0; node && steps < MaxWalkSteps; ++steps, node = node->parent())
        if (node == ancestor)
            return true;
    return false;
}

TreeNode* FindUp(TreeNode* from, const QString& tag)
{
    for (int steps = 0; from && steps < MaxWalkSteps; ++steps, from = from->parent())
        if (from->tag() == tag)
            return from;
    return nullptr;
}

} // namespace plenara
