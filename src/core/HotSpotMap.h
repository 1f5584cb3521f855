#pragma once
// The named regions of a fitting-group picture, read from its hot-spot map file
// (bmp/hsp/<hot>). A map is plain text, one region a line:
//   rect <name> <left> <top> <width> <height>
//   poly <name> <x1> <y1> <x2> <y2> <x3> <y3> ...
// in picture pixels (origin top left, y downward); blank lines and lines starting
// with '#' are ignored. The first region in file order that holds a point names it.
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

namespace plenara {

struct HotSpot {
    QString name;
    QRectF rect;       // a rectangle region: left <= x < right, top <= y < bottom
    QPolygonF polygon; // a polygon region (odd-even rule); empty for a rectangle
    bool contains(const QPointF& point) const;
    // The rectangle, or the polygon's bounding rectangle.
    QRectF bounds() const;
};

class HotSpotMap {
public:
    // Reads a map file. On a missing file or a malformed line the map is left empty,
    // false is returned and errorString() says which line.
    bool load(const QString& path);
    bool parse(const QString& text);
    QString errorString() const { return m_error; }

    void clear();
    void add(const HotSpot& spot) { m_regions.append(spot); }
    bool isEmpty() const { return m_regions.isEmpty(); }
    const QList<HotSpot>& regions() const { return m_regions; }

    // Name of the first region holding the point; empty when none does.
    QString nameAt(const QPointF& point) const;

    // The map in the file format, one line per region.
    QString toText() const;

private:
    QList<HotSpot> m_regions;
    QString m_error;
};

} // namespace plenara
