#pragma once
// Dragging nodes of the design tree, without the widgets: the press that arms a
// drag, the 10-pixel threshold, Ctrl for a copy, the drop highlight that only a
// permitted paste gets, and the drop (at once, or by the tablet pop-up).
// Positions are in pixels of the tree.
#include <QPoint>
#include <QString>

namespace plenara {

class TreeNode;

class TreeDrag {
public:
    enum class DropResult { Nothing, Done, AskTablet };

    // A press on hit (may be nullptr): a movable node arms a drag from pos.
    void press(TreeNode* hit, QPoint pos);
    // A move with the buttons and modifiers of the event. True when the drag begins
    // here. leftAlone: the left button and no other is held.
    bool move(bool leftAlone, bool ctrl, TreeNode* hit, QPoint pos);
    // The node to highlight as drop target while over hit, or nullptr.
    TreeNode* dragOver(TreeNode* hit) const;
    // Drops onto the highlighted node (nullptr: only ends the drag). Copies or moves
    // at once, or, in tablet mode, keeps source and target and asks for the pop-up.
    DropResult drop(TreeNode* highlighted);
    // The release: disarms a possible drag. inDrag keeps its value.
    void release();

    bool inDrag() const { return m_inDrag; }
    bool dragCopy() const { return m_dragCopy; }
    TreeNode* dragNode() const;
    bool armed() const { return !m_dragKey.isEmpty() && m_start != QPoint(-1, -1); }

    // True when the pointer is more than 10 pixels from the press point.
    static bool PastThreshold(QPoint press, QPoint now);
    // Whether a right press on the node shows the tree's pop-up menu.
    static bool ShowsTreePopup(const TreeNode* node);

private:
    QString m_dragKey; // kept as a key: a command run meanwhile may remove the node
    QPoint m_start{-1, -1};
    bool m_inDrag = false;
    bool m_dragCopy = false;
};

} // namespace plenara
