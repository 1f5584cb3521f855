#pragma once
// The tree panel's view of the design tree. It keeps the view's expanded state and
// current row in step with the tree. It opens nothing by itself: moving the
// selection with the keyboard only selects; mouse presses and commands open nodes.
#include <QTreeView>

namespace plenara {

class DesignTree;
class DesignTreeModel;
class TreeNode;

class DesignTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit DesignTreeView(QWidget* parent = nullptr);

    void setTreeModel(DesignTreeModel* model);
    DesignTreeModel* treeModel() const { return m_model; }
    // The node at a point of the viewport, or nullptr.
    TreeNode* nodeAt(const QPoint& viewportPos) const;

private:
    void syncNode(TreeNode* node);
    void syncSubtree(TreeNode* node);
    void syncAll();
    void userExpanded(const QModelIndex& index, bool expanded);

    DesignTreeModel* m_model = nullptr;
    bool m_syncing = false;
};

} // namespace plenara
