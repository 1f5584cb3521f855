#pragma once
// A picture scaled to fit its box, with named hot spots read from a hot-spot map.
// A click on a spot reports its name; a picture that cannot be read shows empty.
#include "core/HotSpotMap.h"

#include <QPixmap>
#include <QWidget>

namespace plenara {

class HotSpotPicture : public QWidget {
    Q_OBJECT
public:
    explicit HotSpotPicture(QWidget* parent = nullptr);

    // Shows the file (empty path: nothing); a map path adds its hot spots. form
    // names the editor in the log line of a picture that cannot be read.
    void setPicture(const QString& path, const QString& mapPath = QString(), const QString& form = QString());
    QString path() const { return m_path; }
    bool hasPicture() const { return !m_pixmap.isNull(); }
    const HotSpotMap& map() const { return m_map; }
    // Where a point of the picture lies in the widget (for the tests' clicks).
    QPointF toWidget(const QPointF& picturePoint) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void hotSpotClicked(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QRectF target() const;
    QString spotAt(const QPointF& widgetPoint) const;

    QString m_path, m_mapPath;
    QPixmap m_pixmap;
    HotSpotMap m_map;
};

} // namespace plenara
