/*
 * Tracks a drag on the design tree from the press to the drop. The dragged node is stored only as
 * a key and looked up again on each use. press arms the drag, and move starts it once the pointer
 * passes the threshold, fixing copy or move from Ctrl. dragOver and drop call CanPaste, then drop
 * runs CopyNodeTo or MoveNode or stores the keys for the tablet pop-up. release disarms the drag.
 */
#include "TreeDrag.h"
#include "core/DesignTree.h"
#include "MainHooks.h"
#include "NodeSelection.h"
#include "TreeClipboard.h"
#include "TreeLookups.h"
#include "TreeState.h"
#include "core/AppState.h"
#include "core/NodeStore.h"

namespace plenara {

TreeNode* TreeDrag::dragNode() const
{
    // Returns nullptr when the key is no longer in the tree.
    return m_dragKey.isEmpty() || !app().tree ? nullptr : app().tree->find(m_dragKey);
}

void TreeDrag::press(TreeNode* hit, QPoint pos)
{
    if (!hit)
        return;
    // A press on a non-movable node disarms the drag, so a later move cannot start one.
    if (IsMovableTag(hit->tag())) {
        m_dragKey = hit->key();
        m_start = pos;
    } else {
        m_dragKey.clear();
        m_start = QPoint(-1, -1);
    }
}

bool TreeDrag::move(bool leftAlone, bool ctrl, TreeNode* hit, QPoint pos)
{
    if (!leftAlone || !hit || !armed() || !dragNode())
        return false;
    // Passing over a non-movable node ends a drag that was in progress.
    if (!IsMovableTag(hit->tag())) {
        m_inDrag = false;
        return false;
    }
    // True is returned only on the move that starts the drag; later moves return false.
    if (m_inDrag || !PastThreshold(m_start, pos))
        return false;
    m_inDrag = true;
    m_dragCopy = ctrl;
    return true;
}

TreeNode* TreeDrag::dragOver(TreeNode* hit) const
{
    if (!m_inDrag || !hit)
        return nullptr;
    QString ignored;
    return CanPaste(dragNode(), hit, ignored) ? hit : nullptr;
}

TreeDrag::DropResult TreeDrag::drop(TreeNode* highlighted)
{
    TreeNode* source = dragNode();
    DropResult result = DropResult::Nothing;
    QString ignored;
    if (highlighted && source && CanPaste(source, highlighted, ignored)) {
        if (treeState().TabletDrag) {
            treeState().DropSourceKey = source->key();
            treeState().DropTargetKey = highlighted->key();
            result = DropResult::AskTablet;
        } else if (SaveActiveEditorFirst(m_dragCopy ? QStringLiteral("Nothing was copied.")
                                                    : QStringLiteral("Nothing was moved."))) {
            // The target is looked up again by key after the command, so a node that is gone is
            // not selected.
            const QString targetKey = highlighted->key();
            const bool ok = m_dragCopy ? CopyNodeTo(source, highlighted) : MoveNode(source, highlighted);
            TreeNode* target = app().tree->find(targetKey);
            if (ok && target) {
                app().tree->select(target);
                ShowPageAfterTreeChange(target);
                app().tree->setExpanded(target, true);
            }
            result = DropResult::Done;
        }
    }
    // Every drop ends the drag, whatever the result.
    m_inDrag = false;
    return result;
}

void TreeDrag::release()
{
    m_dragKey.clear();
    m_start = QPoint(-1, -1);
}

bool TreeDrag::PastThreshold(QPoint press, QPoint now)
{
    // Squared distance, held in 64 bits. Example: an offset of (6, 8) gives 100, which is not past
    // the threshold; (7, 8) gives 113, which is.
    const qint64 dx = now.x() - press.x();
    const qint64 dy = now.y() - press.y();
    return dx * dx + dy * dy > 100;
}

bool TreeDrag::ShowsTreePopup(const TreeNode* node)
{
    if (!node || node->key() == QLatin1String("custinfo") || node->key() == QLatin1String("setup"))
        return false;
    QString tag;
    try {
        tag = GetNodeTag(node->key());
    } catch (...) {
        return false; // no row behind the node: nothing to offer
    }
    static const QStringList none = {QStringLiteral("inf"), QStringLiteral("vent"), QStringLiteral("duct"),
                                     QStringLiteral("load")};
    return !none.contains(tag);
}

} // namespace plenara
