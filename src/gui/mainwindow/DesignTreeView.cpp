/*
 * Keeps a QTreeView's expanded rows and current row in step with DesignTree, in both directions.
 * Tree signals lead to syncNode, syncSubtree and syncAll, which set the view's state. The view's
 * expanded, collapsed and currentChanged signals lead to the tree's setExpanded and select. Each
 * change the view makes on the tree's behalf runs under a Syncing guard on m_syncing, which stops
 * that change from being sent back to the tree. Until setTreeModel is called, nodeAt and the sync
 * methods do nothing.
 */
#include "DesignTreeView.h"
#include "core/DesignTree.h"
#include "DesignTreeModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>

namespace plenara {

namespace {
// Clears the syncing flag on every way out.
struct Syncing {
    // The guard restores the old value rather than clearing it, so a nested guard leaves the flag
    // set until the outer guard ends.
    explicit Syncing(bool& f) : flag(f), old(f) { flag = true; }
    ~Syncing() { flag = old; }
    bool& flag;
    bool old;
};
} // namespace

DesignTreeView::DesignTreeView(QWidget* parent) : QTreeView(parent)
{
    setObjectName(QStringLiteral("trvMain"));
    setHeaderHidden(true);
    // A name is never cut: the column is as wide as the widest name shown, and the
    // tree scrolls sideways when that is wider than the panel.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setExpandsOnDoubleClick(true);
    // These signals also fire for setExpanded calls made by syncNode; userExpanded drops them
    // while m_syncing is set.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { userExpanded(i, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& i) { userExpanded(i, false); });
}

void DesignTreeView::setTreeModel(DesignTreeModel* model)
{
    m_model = model;
    setModel(model);
    DesignTree* tree = model->tree();
    // A changed or newly inserted node has the view reapply its own expanded flag.
    connect(tree, &DesignTree::changed, this, &DesignTreeView::syncNode);
    connect(tree, &DesignTree::inserted, this, &DesignTreeView::syncNode);
    // A null parent means the top level was reordered, so the whole tree is synced.
    connect(tree, &DesignTree::reordered, this, [this](TreeNode* parent) {
        if (parent)
            syncSubtree(parent);
        else
            syncAll();
    });
    connect(tree, &DesignTree::reset, this, &DesignTreeView::syncAll);
    connect(tree, &DesignTree::selectionChanged, this, [this](TreeNode* node) {
        const QModelIndex i = m_model->indexOf(node);
        // When the row is already current, for example because the view's own currentChanged
        // selected it, nothing is done, so the selection does not loop back.
        if (currentIndex() == i)
            return;
        Syncing s(m_syncing);
        if (i.isValid()) {
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
            scrollTo(i);
        } else {
            // A node that is null or not placed clears the view's selection.
            selectionModel()->clearSelection();
        }
    });
    // The keyboard (or a press) moves the current row: that is the tree's selection,
    // and nothing more.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_syncing)
            return;
        if (TreeNode* n = m_model->node(current))
            m_model->tree()->select(n);
    });
    // The first sync runs after every connection is made, so the view starts out matching the
    // tree.
    syncAll();
}

TreeNode* DesignTreeView::nodeAt(const QPoint& viewportPos) const
{
    return m_model ? m_model->node(indexAt(viewportPos)) : nullptr;
}

void DesignTreeView::syncNode(TreeNode* node)
{
    if (!node || !m_model)
        return;
    const QModelIndex i = m_model->indexOf(node);
    // When the view already matches the node, setExpanded is skipped and no expanded or collapsed
    // signal is sent.
    if (!i.isValid() || isExpanded(i) == node->expanded())
        return;
    Syncing s(m_syncing);
    setExpanded(i, node->expanded());
}

void DesignTreeView::syncSubtree(TreeNode* node)
{
    DesignTree::walk(node, [this](TreeNode* n) { syncNode(n); });
}

void DesignTreeView::syncAll()
{
    if (!m_model)
        return;
    for (TreeNode* top : m_model->tree()->topLevel())
        syncSubtree(top);
    if (TreeNode* sel = m_model->tree()->selected()) {
        Syncing s(m_syncing);
        // The tree's selected node becomes the current row again after a reorder or reset.
        selectionModel()->setCurrentIndex(m_model->indexOf(sel), QItemSelectionModel::ClearAndSelect);
    }
}

void DesignTreeView::userExpanded(const QModelIndex& index, bool expanded)
{
    if (m_syncing || !m_model)
        return;
    if (TreeNode* n = m_model->node(index))
        if (n->expanded() != expanded)
            m_model->tree()->setExpanded(n, expanded, true);
}

} // namespace plenara
