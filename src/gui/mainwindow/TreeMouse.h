#pragma once
// The mouse on the design tree: a left or right press selects the node and opens
// its page, a right press then shows the tree's pop-up, and dragging a movable
// node (Ctrl: copying it) drops it where a paste is allowed, at once or, in tablet
// mode, after the drop pop-up. Installed on the tree view's viewport.
#include "tree/TreeDrag.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractItemView;
class QMenu;
class QMouseEvent;
class QRubberBand;

namespace plenara {

class CommandBars;
class TreeNode;

class TreeMouse : public QObject {
    Q_OBJECT
public:
    using NodeOf = std::function<TreeNode*(const QModelIndex&)>;
    using IndexOf = std::function<QModelIndex(const TreeNode*)>;

    TreeMouse(QAbstractItemView* view, CommandBars* bars, NodeOf nodeOf, IndexOf indexOf, QObject* parent = nullptr);

    // How a pop-up is shown at a screen position; tests record it instead.
    std::function<void(QMenu* menu, const QPoint& globalPos)> showPopup;

    const TreeDrag& drag() const { return m_drag; }
    // The node highlighted as the drop target, or nullptr.
    TreeNode* dropHighlight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TreeNode* nodeAt(const QPoint& pos) const;
    void setHighlight(TreeNode* node);
    bool pressed(QMouseEvent* e);
    bool moved(QMouseEvent* e);
    bool released(QMouseEvent* e);

    QPointer<QAbstractItemView> m_view;
    // Compared without calling into the view, which may be half destroyed while its
    // viewport still sends events.
    QPointer<QWidget> m_viewport;
    CommandBars* m_bars;
    NodeOf m_nodeOf;
    IndexOf m_indexOf;
    TreeDrag m_drag;
    bool m_inMouseDown = false;
    bool m_cursorSet = false;
    QString m_highlightKey;
    QRubberBand* m_band = nullptr;
};

} // namespace plenara
