#include "HotSpotPicture.h"
#include "core/ErrorLog.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

namespace plenara {

HotSpotPicture::HotSpotPicture(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void HotSpotPicture::setPicture(const QString& path, const QString& mapPath, const QString& form)
{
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
    setToolTip(QString());
    update();
}

QSize HotSpotPicture::sizeHint() const
{
    return m_pixmap.isNull() ? QSize(120, 100) : m_pixmap.size().boundedTo(QSize(520, 160));
}

QSize HotSpotPicture::minimumSizeHint() const
{
    return QSize(60, 60);
}

QRectF HotSpotPicture::target() const
{
    if (m_pixmap.isNull())
        return {};
    QSizeF s = m_pixmap.size();
    s.scale(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - s.width()) / 2.0, (height() - s.height()) / 2.0), s);
}

QPointF HotSpotPicture::toWidget(const QPointF& p) const
{
    const QRectF t = target();
    if (t.isEmpty())
        return {};
    const double k = t.width() / m_pixmap.width();
    return t.topLeft() + p * k;
}

QString HotSpotPicture::spotAt(const QPointF& w) const
{
    const QRectF t = target();
    if (t.isEmpty() || !t.contains(w))
        return {};
    const double k = m_pixmap.width() / t.width();
    return m_map.nameAt((w - t.topLeft()) * k);
}

void HotSpotPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_pixmap.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(target(), m_pixmap, QRectF(m_pixmap.rect()));
}

void HotSpotPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QString name = spotAt(event->position());
    if (!name.isEmpty())
        emit hotSpotClicked(name);
}

void HotSpotPicture::mouseMoveEvent(QMouseEvent* event)
{
    const QString name = spotAt(event->position());
    setCursor(name.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

} // namespace plenara
