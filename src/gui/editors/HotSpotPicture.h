#pragma once
// A picture at the size it was drawn, with named hot spots read from a hot-spot
// map. A click on a spot reports its name; a picture that cannot be read shows
// empty. Shrunk, the small fitting drawings became guesswork: where the room is
// narrower than the picture, the picture scrolls instead.
#include "core/HotSpotMap.h"

#include <QAbstractScrollArea>
#include <QPixmap>

namespace plenara {

class HotSpotPicture : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit HotSpotPicture(QWidget* parent = nullptr);

    // Shows the file (empty path: nothing); a map path adds its hot spots. form
    // names the editor in the log line of a picture that cannot be read.
    void setPicture(const QString& path, const QString& mapPath = QString(), const QString& form = QString());
    QString path() const { return m_path; }
    bool hasPicture() const { return !m_pixmap.isNull(); }
    const HotSpotMap& map() const { return m_map; }
    // Where a point of the picture lies in the viewport, which takes the clicks.
    QPointF toViewport(const QPointF& picturePoint) const;

    QSize sizeHint() const override;
    // The whole picture's height (and a scroll bar's, when it may scroll), and its
    // width up to MinimumWidth.
    QSize minimumSizeHint() const override;
    static constexpr int MinimumWidth = 240;

signals:
    void hotSpotClicked(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The picture's place in the viewport: centred where there is room, scrolled
    // where there is not.
    QPointF origin() const;
    QString spotAt(const QPointF& viewportPoint) const;
    void updateScrollBars();

    QString m_path, m_mapPath;
    QPixmap m_pixmap;
    HotSpotMap m_map;
};

} // namespace plenara
