#pragma once
// The design tree seen by a QTreeView: one column with each node's text, icon
// (by its image key), colour and bold flag. The tree itself stays the one source
// of truth; this model only follows its signals.
#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QPersistentModelIndex>

namespace plenara {

class DesignTree;
class TreeNode;

class DesignTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit DesignTreeModel(DesignTree* tree, QObject* parent = nullptr);

    DesignTree* tree() const { return m_tree; }
    TreeNode* node(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node) const;

    // The picture of an image key; a null icon for an unknown or empty key.
    static QIcon iconFor(const QString& imageKey);
    // Every image key the tree can show.
    static QStringList imageKeys();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void beforeReorder(TreeNode* parent);
    void afterReorder();

    DesignTree* m_tree;
    QModelIndexList m_reorderOld;
    QList<TreeNode*> m_reorderNodes;
};

} // namespace plenara
