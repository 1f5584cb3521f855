/*
 * Holds the design tree as raw nodes that the tree owns: each node keeps its children in a vector,
 * the tree keeps the top-level vector and an index by key, and every change goes through
 * DesignTree so that a paired about-to and done signal brackets it for a view. A node finds its
 * row by searching its parent's vector. Removal clears the index and the selection for the whole
 * subtree before deleting it. Sorted parents place new children with upper_bound and re-sort
 * renamed ones, comparing text without case.
 */
#include "DesignTree.h"
#include "AppState.h"
#include "core/Errors.h"

#include <algorithm>

namespace plenara {

namespace {
// Shared by every tree and never reset, so serials keep rising across clear() and rebuilt trees.
quint64 g_lastSerial = 0;

// Case is ignored, so "apple" sorts before "Banana".
bool textLess(const TreeNode* a, const TreeNode* b)
{
    return QString::compare(a->text(), b->text(), Qt::CaseInsensitive) < 0;
}
} // namespace

TreeNode* TreeNode::nextSibling() const
{
    const std::vector<TreeNode*>& sib = m_tree->childrenOf(m_parent);
    const int r = row();
    return r + 1 < int(sib.size()) ? sib[r + 1] : nullptr;
}

int TreeNode::row() const
{
    const std::vector<TreeNode*>& sib = m_tree->childrenOf(m_parent);
    const auto it = std::find(sib.begin(), sib.end(), this);
    // A linear search; -1 when the node is not among its parent's children.
    return it == sib.end() ? -1 : int(it - sib.begin());
}

DesignTree::DesignTree(QObject* parent) : QObject(parent) {}

DesignTree::~DesignTree()
{
    // Each node and its subtree are freed here, because the tree owns every node it created.
    for (TreeNode* n : m_top)
        destroy(n);
}

void DesignTree::destroy(TreeNode* node)
{
    for (TreeNode* c : node->m_children)
        destroy(c);
    delete node;
}

const std::vector<TreeNode*>& DesignTree::childrenOf(const TreeNode* parent) const
{
    return parent ? parent->m_children : m_top;
}

std::vector<TreeNode*>& DesignTree::siblings(TreeNode* parent)
{
    return parent ? parent->m_children : m_top;
}

TreeNode* DesignTree::add(TreeNode* parent, const QString& key, const QString& text)
{
    // An empty key is refused like a duplicate one, before anything is allocated, so the throw
    // leaves the tree unchanged.
    if (key.isEmpty() || m_byKey.contains(key))
        throw PlenaraError(35602, QStringLiteral("Key is not unique in collection"), QStringLiteral("TreeView"));
    auto* node = new TreeNode;
    node->m_key = key;
    node->m_text = text;
    node->m_parent = parent;
    node->m_tree = this;
    node->m_serial = ++g_lastSerial;
    std::vector<TreeNode*>& sib = siblings(parent);
    const bool keepSorted = parent ? parent->m_sorted : m_topSorted;
    int row = int(sib.size());
    if (keepSorted)
        row = int(std::upper_bound(sib.begin(), sib.end(), node, textLess) - sib.begin());
    // Sent before the insert with the row the node will take, so a model can open its row
    // insertion.
    emit aboutToInsert(parent, row);
    sib.insert(sib.begin() + row, node);
    m_byKey.insert(key, node);
    emit inserted(node);
    return node;
}

void DesignTree::remove(TreeNode* node)
{
    if (!node)
        return;
    emit aboutToRemove(node);
    // Runs before the erase: keys and selection are dropped for the whole subtree, and the
    // selection is cleared without a selectionChanged signal.
    walk(node, [this](TreeNode* n) {
        m_byKey.remove(n->m_key);
        if (m_selected == n)
            m_selected = nullptr;
    });
    std::vector<TreeNode*>& sib = siblings(node->m_parent);
    sib.erase(std::remove(sib.begin(), sib.end(), node), sib.end());
    destroy(node);
    emit removed();
}

void DesignTree::clear()
{
    // As in remove, the selection is dropped without a selectionChanged signal.
    emit aboutToReset();
    for (TreeNode* n : m_top)
        destroy(n);
    m_top.clear();
    m_byKey.clear();
    m_selected = nullptr;
    emit reset();
}

TreeNode* DesignTree::find(const QString& key) const
{
    // nullptr for a key the tree does not hold.
    return m_byKey.value(key, nullptr);
}

void DesignTree::select(TreeNode* node)
{
    // Selecting the node already selected sends nothing.
    if (m_selected == node)
        return;
    m_selected = node;
    emit selectionChanged(node);
}

void DesignTree::setText(TreeNode* node, const QString& text)
{
    node->m_text = text;
    emit changed(node);
    // A renamed node takes its place at once, so that no later press moves it.
    const std::vector<TreeNode*>& sib = siblings(node->m_parent);
    // A re-sort happens only when the rename actually broke the order.
    if ((node->m_parent ? node->m_parent->m_sorted : m_topSorted) && !std::is_sorted(sib.begin(), sib.end(), textLess))
        sortChildren(node->m_parent);
}

void DesignTree::setTag(TreeNode* node, const QString& tag)
{
    node->m_tag = tag;
    emit changed(node);
}

void DesignTree::setImage(TreeNode* node, const QString& image)
{
    node->m_image = image;
    emit changed(node);
}

void DesignTree::setColor(TreeNode* node, const QColor& color)
{
    node->m_color = color;
    emit changed(node);
}

void DesignTree::setBold(TreeNode* node, bool bold)
{
    node->m_bold = bold;
    emit changed(node);
}

void DesignTree::setExpanded(TreeNode* node, bool expanded, bool userAction)
{
    node->m_expanded = expanded;
    emit changed(node);
    if (userAction)
        emit expandedByUser(node, expanded);
}

void DesignTree::sortChildren(TreeNode* parent)
{
    std::vector<TreeNode*>& sib = siblings(parent);
    emit aboutToReorder(parent);
    // A stable sort, so children with equal text keep their current order.
    std::stable_sort(sib.begin(), sib.end(), textLess);
    emit reordered(parent);
}

void DesignTree::setSorted(TreeNode* node, bool sorted)
{
    node->m_sorted = sorted;
    // Turning sorting off leaves the children in their current order.
    if (sorted)
        sortChildren(node);
}

void DesignTree::setTopSorted(bool sorted)
{
    m_topSorted = sorted;
    if (sorted)
        sortChildren(nullptr);
}

bool NodeExists(const QString& key, const DesignTree* tree)
{
    // With no tree given, the app's tree is used; the result is false when that is null too.
    if (!tree)
        tree = app().tree;
    return tree && tree->contains(key);
}

} // namespace plenara
