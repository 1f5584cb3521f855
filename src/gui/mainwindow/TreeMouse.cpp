#include "TreeMouse.h"
#include "CommandBars.h"
#include "core/DesignTree.h"
#include "tree/MainHooks.h"
#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/Trap.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>

namespace plenara {

TreeMouse::TreeMouse(QAbstractItemView* view, CommandBars* bars, NodeOf nodeOf, IndexOf indexOf, QObject* parent)
    : QObject(parent ? parent : view), m_view(view), m_bars(bars), m_nodeOf(std::move(nodeOf)),
      m_indexOf(std::move(indexOf))
{
    showPopup = [](QMenu* menu, const QPoint& pos) { menu->popup(pos); };
    view->setDragEnabled(false); // the drag is ours, so the paste rule decides the drop
    m_viewport = view->viewport();
    m_viewport->installEventFilter(this);
    m_band = new QRubberBand(QRubberBand::Rectangle, view->viewport());
    m_band->hide();
}

TreeNode* TreeMouse::nodeAt(const QPoint& pos) const
{
    if (!m_view || !m_view->viewport()->rect().contains(pos))
        return nullptr;
    const QModelIndex idx = m_view->indexAt(pos);
    return idx.isValid() ? m_nodeOf(idx) : nullptr;
}

TreeNode* TreeMouse::dropHighlight() const
{
    return m_highlightKey.isEmpty() || !app().tree ? nullptr : app().tree->find(m_highlightKey);
}

void TreeMouse::setHighlight(TreeNode* node)
{
    m_highlightKey = node ? node->key() : QString();
    const QModelIndex idx = node ? m_indexOf(node) : QModelIndex();
    if (!idx.isValid() || !m_view) {
        m_band->hide();
        return;
    }
    m_band->setGeometry(m_view->visualRect(idx));
    m_band->show();
}

bool TreeMouse::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_viewport || watched != m_viewport.data())
        return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonDblClick) {
        // The view's double click selects the row under the pointer when it did not
        // see the press; after a press that re-sorted the rows that is another node.
        auto* e = static_cast<QMouseEvent*>(event);
        return app().tree && nodeAt(e->position().toPoint()) != app().tree->selected();
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    // Nothing may leave an event handler; the commands trap their own failures.
    try {
        switch (event->type()) {
        case QEvent::MouseButtonPress: return pressed(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: return moved(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return released(static_cast<QMouseEvent*>(event));
        default: return false;
        }
    } catch (...) {
        LogException(QStringLiteral("frmMain"), QStringLiteral("trvMain_Mouse()"));
        return true;
    }
}

bool TreeMouse::pressed(QMouseEvent* e)
{
    if (m_inMouseDown)
        return true; // a press while the last one is still handled
    FlagGuard busy(m_inMouseDown);
    const QPoint pos = e->position().toPoint();
    TreeNode* hit = nodeAt(pos);
    if (!hit)
        return false;
    const QString key = hit->key();
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        app().tree->select(hit);
        // The page on screen could not write what it holds: it stays, and the press
        // does nothing more (no pop-up, no drag, no expanding).
        if (!OpenNode(hit)) {
            m_drag.release();
            return true;
        }
    }
    m_drag.press(app().tree->find(key), pos);
    if (e->button() == Qt::RightButton) {
        TreeNode* node = app().tree->find(key);
        if (node && TreeDrag::ShowsTreePopup(node) && m_bars && m_bars->menu(QStringLiteral("popTreeRight")))
            showPopup(m_bars->menu(QStringLiteral("popTreeRight")), QCursor::pos());
        return true;
    }
    // Opening the node may have re-sorted its siblings: the row under the pointer is
    // then another node, which the view's own press would select. The pressed node
    // stays selected; the view handles the rest of a press that still lies on it
    // (the expand arrow).
    TreeNode* node = app().tree->find(key);
    return !node || nodeAt(pos) != node;
}

bool TreeMouse::moved(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton))
        return false;
    const QPoint pos = e->position().toPoint();
    TreeNode* hit = nodeAt(pos);
    if (!m_drag.inDrag()) {
        if (!m_inMouseDown && m_drag.move(e->buttons() == Qt::LeftButton, e->modifiers() & Qt::ControlModifier, hit, pos)) {
            QApplication::setOverrideCursor(m_drag.dragCopy() ? Qt::DragCopyCursor : Qt::DragMoveCursor);
            m_cursorSet = true;
        }
        // The tree's selection follows presses only, never a mouse moved with a button held.
        return true;
    }
    setHighlight(m_drag.dragOver(hit));
    return true;
}

bool TreeMouse::released(QMouseEvent* e)
{
    Q_UNUSED(e)
    const bool wasDragging = m_drag.inDrag();
    if (wasDragging) {
        TreeNode* target = dropHighlight();
        const TreeDrag::DropResult r = m_drag.drop(target);
        if (m_cursorSet) {
            QApplication::restoreOverrideCursor();
            m_cursorSet = false;
        }
        if (r == TreeDrag::DropResult::AskTablet && m_bars) {
            QCoreApplication::processEvents();
            if (QMenu* menu = m_bars->menu(QStringLiteral("popDrag"))) {
                const QSize size = menu->sizeHint();
                const QPoint at = QCursor::pos();
                showPopup(menu, QPoint(int(RoundHalfEven(at.x() - size.width() / 2.0)),
                                       int(RoundHalfEven(at.y() - size.height() / 2.0))));
            }
        }
    }
    m_drag.release();
    if (m_cursorSet) {
        QApplication::restoreOverrideCursor();
        m_cursorSet = false;
    }
    setHighlight(nullptr);
    return wasDragging;
}

} // namespace plenara
