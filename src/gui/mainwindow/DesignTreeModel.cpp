/*
 * Presents DesignTree to Qt views as a one-column item model. Each index carries its TreeNode as
 * the internal pointer, its row comes from node->row(), and a null node stands for the root whose
 * children are the top level. The constructor turns each tree signal into the matching begin and
 * end model notification, so the tree must send each "about to" signal before it changes and the
 * matching one after. A reorder is handled by recording the persistent indexes and their nodes
 * beforehand and remapping them afterwards. Icons come from a fixed key-to-file table and are
 * cached per key.
 */
#include "DesignTreeModel.h"
#include "core/DesignTree.h"

#include <QFont>

// The pictures live in a static library: make sure the linker keeps them.
static void initTreeResources()
{
    // Stays outside the plenara namespace, as Q_INIT_RESOURCE requires; iconFor runs it once
    // before the first picture is loaded.
    Q_INIT_RESOURCE(tree);
}

namespace plenara {

namespace {

// Image key -> picture file. "floor" (trunk fittings) and "Floor" (a floor of the
// house) are different pictures; the keys are compared with their letter case.
const QList<QPair<QString, QString>>& pictureFiles()
{
    // Built once, on the first call. imageKeys returns the keys in this order, and iconFor keeps
    // the last entry whose key matches.
    static const QList<QPair<QString, QString>> files = {
        {QStringLiteral("Window"), QStringLiteral("window")},     {QStringLiteral("setup"), QStringLiteral("setup")},
        {QStringLiteral("Trunk"), QStringLiteral("trunk")},       {QStringLiteral("ceiling"), QStringLiteral("ceiling")},
        {QStringLiteral("floor"), QStringLiteral("floor")},       {QStringLiteral("room"), QStringLiteral("room")},
        {QStringLiteral("system"), QStringLiteral("system")},     {QStringLiteral("Skylight"), QStringLiteral("skylight")},
        {QStringLiteral("custinfo"), QStringLiteral("custinfo")}, {QStringLiteral("Floor"), QStringLiteral("floorplan")},
        {QStringLiteral("runoutftg"), QStringLiteral("runoutftg")}, {QStringLiteral("runout"), QStringLiteral("runout")},
        {QStringLiteral("House"), QStringLiteral("house")},       {QStringLiteral("summary"), QStringLiteral("summary")},
        {QStringLiteral("maintrunk"), QStringLiteral("maintrunk")}, {QStringLiteral("branchrun"), QStringLiteral("branchrun")},
    };
    return files;
}

} // namespace

DesignTreeModel::DesignTreeModel(DesignTree* tree, QObject* parent) : QAbstractItemModel(parent), m_tree(tree)
{
    connect(tree, &DesignTree::aboutToInsert, this, [this](TreeNode* parent, int row) {
        // One row at a time. A null parent gives the invalid index, so inserts at the top level go
        // under the root.
        beginInsertRows(indexOf(parent), row, row);
    });
    connect(tree, &DesignTree::inserted, this, [this](TreeNode*) { endInsertRows(); });
    connect(tree, &DesignTree::aboutToRemove, this, [this](TreeNode* node) {
        // The row is read here, while the node is still under its parent.
        const int row = node->row();
        beginRemoveRows(indexOf(node->parent()), row, row);
    });
    connect(tree, &DesignTree::removed, this, [this] { endRemoveRows(); });
    connect(tree, &DesignTree::changed, this, [this](TreeNode* node) {
        const QModelIndex i = indexOf(node);
        // A node that is not placed in the tree (row below zero) gets no notification.
        if (i.isValid())
            emit dataChanged(i, i);
    });
    connect(tree, &DesignTree::aboutToReorder, this, &DesignTreeModel::beforeReorder);
    connect(tree, &DesignTree::reordered, this, [this](TreeNode*) { afterReorder(); });
    connect(tree, &DesignTree::aboutToReset, this, [this] { beginResetModel(); });
    connect(tree, &DesignTree::reset, this, [this] { endResetModel(); });
}

TreeNode* DesignTreeModel::node(const QModelIndex& index) const
{
    // An invalid index is the root and yields nullptr, which index and rowCount pass to childrenOf
    // for the top level.
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex DesignTreeModel::indexOf(const TreeNode* node) const
{
    if (!node)
        return {};
    const int row = node->row();
    // A negative row gives the invalid index, so such a node is treated like the root.
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<TreeNode*>(node));
}

QStringList DesignTreeModel::imageKeys()
{
    QStringList keys;
    for (const auto& f : pictureFiles())
        keys << f.first;
    return keys;
}

QIcon DesignTreeModel::iconFor(const QString& imageKey)
{
    // Unknown keys are cached too, as null icons, so each key is searched for only once.
    static QHash<QString, QIcon> cache;
    if (imageKey.isEmpty())
        return {};
    const auto it = cache.constFind(imageKey);
    if (it != cache.constEnd())
        return *it;
    // The static initialiser runs initTreeResources exactly once, on the first key that is not
    // cached yet, before any resource path is opened.
    static const bool loaded = (initTreeResources(), true);
    Q_UNUSED(loaded)
    QIcon icon;
    for (const auto& f : pictureFiles())
        if (f.first == imageKey)
            icon = QIcon(QStringLiteral(":/tree/%1.png").arg(f.second));
    cache.insert(imageKey, icon);
    return icon;
}

QModelIndex DesignTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    const std::vector<TreeNode*>& children = m_tree->childrenOf(node(parent));
    // A row past the last child, for example row 3 of a parent with three children, gives the
    // invalid index.
    if (row >= int(children.size()))
        return {};
    return createIndex(row, 0, children[size_t(row)]);
}

QModelIndex DesignTreeModel::parent(const QModelIndex& child) const
{
    const TreeNode* n = node(child);
    // A top-level node has a null parent, so its parent index is the root.
    return n ? indexOf(n->parent()) : QModelIndex();
}

int DesignTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    return int(m_tree->childrenOf(node(parent)).size());
}

int DesignTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant DesignTreeModel::data(const QModelIndex& index, int role) const
{
    const TreeNode* n = node(index);
    if (!n)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return n->text();
    case Qt::DecorationRole: {
        const QIcon icon = iconFor(n->image());
        // A null icon becomes an empty variant, so the view draws no picture for the row.
        return icon.isNull() ? QVariant() : QVariant(icon);
    }
    case Qt::ForegroundRole:
        return n->color().isValid() ? QVariant(n->color()) : QVariant();
    case Qt::FontRole:
        // A bold node gets a default font with bold set; other nodes return nothing and keep the
        // view's font.
        if (n->bold()) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags DesignTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DesignTreeModel::beforeReorder(TreeNode* parent)
{
    Q_UNUSED(parent)
    emit layoutAboutToBeChanged();
    // The snapshot is taken after layoutAboutToBeChanged, and each node is stored at the same
    // position as its old index.
    m_reorderOld = persistentIndexList();
    m_reorderNodes.clear();
    for (const QModelIndex& i : std::as_const(m_reorderOld))
        m_reorderNodes << node(i);
}

void DesignTreeModel::afterReorder()
{
    QModelIndexList now;
    for (TreeNode* n : std::as_const(m_reorderNodes))
        now << indexOf(n);
    changePersistentIndexList(m_reorderOld, now);
    // Both lists are emptied, so the next reorder starts from a fresh snapshot.
    m_reorderOld.clear();
    m_reorderNodes.clear();
    emit layoutChanged();
}

} // namespace plenara
