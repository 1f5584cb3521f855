/*
 * Draws a pixmap unscaled in a scroll area's viewport and maps viewport points back to picture
 * points, so that clicks and hovering can name a spot from the hot-spot map. setPicture() loads
 * both files and resets the scroll position. updateScrollBars() sets the scroll range to the
 * amount by which the picture exceeds the viewport. origin() places the picture: centred in each
 * direction where it fits, shifted by the scroll value where it does not. Painting, hit testing
 * and toViewport() all go through origin().
 */
#include "HotSpotPicture.h"
#include "core/ErrorLog.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace plenara {

HotSpotPicture::HotSpotPicture(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse tracking lets move events arrive with no button held, so the cursor can change over a
    // spot.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

void HotSpotPicture::setPicture(const QString& path, const QString& mapPath, const QString& form)
{
    // Returns early when both paths are unchanged, so a new form name alone reloads nothing and
    // logs nothing.
    if (path == m_path && mapPath == m_mapPath)
        return;
    m_path = path;
    m_mapPath = mapPath;
    m_pixmap = QPixmap();
    m_map.clear();
    // A missing file was logged where its name was read; one that is there but
    // will not load is logged here.
    if (!path.isEmpty() && QFileInfo::exists(path) && !m_pixmap.load(path))
        LogError(QStringLiteral("481"), QStringLiteral("Invalid picture: ") + path, QStringLiteral("Plenara"), form,
                 QStringLiteral("LoadPicture()"));
    if (!mapPath.isEmpty() && QFileInfo::exists(mapPath) && !m_map.load(mapPath))
        LogError(QStringLiteral("481"), QStringLiteral("Invalid hot-spot map: ") + m_map.errorString(),
                 QStringLiteral("Plenara"), form, QStringLiteral("LoadPicture()"));
    // A new picture starts at the top-left with no tooltip.
    setToolTip(QString());
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    updateScrollBars();
    updateGeometry();
    viewport()->update();
}

QSize HotSpotPicture::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(120, 100) : m_pixmap.size();
}

QSize HotSpotPicture::minimumSizeHint() const
{
    if (m_pixmap.isNull())
        return QSize(60, 60);
    // For a picture 300 by 200 pixels, the hint is 240 wide and 200 high plus a scroll bar's
    // thickness. A picture 200 wide gives 200 by 200.
    const bool scrolls = m_pixmap.width() > MinimumWidth;
    const int bar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) : 0;
    return QSize(std::min(m_pixmap.width(), MinimumWidth), m_pixmap.height() + bar);
}

void HotSpotPicture::updateScrollBars()
{
    const QSize room = viewport()->size();
    // With no picture, QSize() is -1 by -1, so both ranges come out as 0.
    const QSize picture = m_pixmap.isNull() ? QSize() : m_pixmap.size();
    // A picture 400 wide in a 300-pixel viewport scrolls from 0 to 100, a page at a time.
    horizontalScrollBar()->setRange(0, std::max(0, picture.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, picture.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

void HotSpotPicture::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

QPointF HotSpotPicture::origin() const
{
    const QSize room = viewport()->size();
    auto along = [](int roomSize, int pictureSize, int scrolled) {
        // A 200-pixel picture in a 300-pixel viewport starts at 50; a picture wider than the
        // viewport starts at minus the scroll value.
        return pictureSize <= roomSize ? (roomSize - pictureSize) / 2.0 : -double(scrolled);
    };
    return {along(room.width(), m_pixmap.width(), horizontalScrollBar()->value()),
            along(room.height(), m_pixmap.height(), verticalScrollBar()->value())};
}

QPointF HotSpotPicture::toViewport(const QPointF& p) const
{
    // Without a picture this gives the point (0, 0).
    return m_pixmap.isNull() ? QPointF() : origin() + p;
}

QString HotSpotPicture::spotAt(const QPointF& w) const
{
    if (m_pixmap.isNull())
        return {};
    // This converts a viewport point to picture coordinates; points outside the picture name no
    // spot.
    const QPointF p = w - origin();
    if (!QRectF(QPointF(0, 0), QSizeF(m_pixmap.size())).contains(p))
        return {};
    return m_map.nameAt(p);
}

void HotSpotPicture::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    if (!m_pixmap.isNull())
        p.drawPixmap(origin(), m_pixmap);
}

void HotSpotPicture::mousePressEvent(QMouseEvent* event)
{
    // Only the left button selects a spot, and a press on no spot emits nothing.
    if (event->button() != Qt::LeftButton)
        return;
    const QString name = spotAt(event->position());
    if (!name.isEmpty())
        emit hotSpotClicked(name);
}

void HotSpotPicture::mouseMoveEvent(QMouseEvent* event)
{
    const QString name = spotAt(event->position());
    viewport()->setCursor(name.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

} // namespace plenara
