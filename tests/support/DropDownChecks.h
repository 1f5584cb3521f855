#pragma once
// What a user finds cut in a drop-down: an open list narrower than an item ("Branch
// take"), or one reaching past the screen's edge; a closed box that paints its text
// cut without "…" or shows the end of a long text ("econd Floor"), or one cut
// without the whole text as its tooltip. For the widget tests only.
#include "support/PaintedText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QWindow>
#include <QtTest>

namespace plenara::test {

// Opens the list with a click on the box's arrow; empty when the open list shows
// every item whole, or is as wide as the screen for an item wider than that, and
// lies within the screen. The list stays open.
inline QString OpenListProblem(QComboBox* box)
{
    const QString name = box->objectName();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const QRect arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, arrow.center());
    QCoreApplication::processEvents();
    QAbstractItemView* list = box->view();
    if (!list->isVisible())
        return name + QStringLiteral(": the list did not open");
    const QRect screen = box->screen()->availableGeometry();
    const QRect popup = list->window()->geometry();
    // A platform that frames the list's window (the offscreen one does) moves a list
    // placed at the screen's edge in by that frame.
    const QMargins frame = list->window()->windowHandle() ? list->window()->windowHandle()->frameMargins() : QMargins();
    if (popup.width() > screen.width() || !screen.marginsAdded(frame).contains(popup))
        return QStringLiteral("%1: the list at %2,%3 %4x%5 reaches past the screen")
            .arg(name)
            .arg(popup.x())
            .arg(popup.y())
            .arg(popup.width())
            .arg(popup.height());
    for (int i = 0; i < box->count(); ++i) {
        const QModelIndex item = box->model()->index(i, box->modelColumn(), box->rootModelIndex());
        const int needs = list->sizeHintForIndex(item).width();
        if (list->viewport()->width() < needs && popup.width() < screen.width())
            return QStringLiteral("%1: \"%2\" needs %3 px, the list shows %4 px")
                .arg(name, box->itemText(i))
                .arg(needs)
                .arg(list->viewport()->width());
    }
    if (box->count() > box->maxVisibleItems() && !list->verticalScrollBar()->isVisible())
        return name + QStringLiteral(": more items than rows and no scroll bar");
    return {};
}

// Empty when the closed box paints its text whole, or, too narrow for it, its start
// cut with "…" within the box, with the whole text as its tooltip.
inline QString ClosedBoxProblem(QComboBox* box)
{
    const QString name = box->objectName();
    const QString whole = box->currentText();
    const QStringList painted = PaintedTexts(box);
    if (whole.isEmpty())
        return painted.isEmpty() ? QString() : name + QStringLiteral(": paints \"%1\" for no text").arg(painted.join('|'));
    if (painted.size() != 1)
        return name + QStringLiteral(": paints \"%1\"").arg(painted.join('|'));
    const QString shown = painted.first();
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    const int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    if (box->fontMetrics().horizontalAdvance(shown) > room)
        return name + QStringLiteral(": \"%1\" is wider than the box").arg(shown);
    if (shown == whole)
        return box->toolTip().isEmpty() ? QString() : name + QStringLiteral(": a tooltip for a text shown whole");
    if (!shown.endsWith(QChar(0x2026)) || !whole.startsWith(shown.chopped(1)))
        return name + QStringLiteral(": paints \"%1\" for \"%2\"").arg(shown, whole);
    if (box->toolTip() != whole)
        return name + QStringLiteral(": cut, with the tooltip \"%1\"").arg(box->toolTip());
    return {};
}

} // namespace plenara::test
