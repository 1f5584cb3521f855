#pragma once
// Line drawings of the catalogue's fittings, drawn from the shape code of each
// catalogue row ("elbow:90:radius", "takeoff:shoe", ...). Supply pictures carry red
// airflow arrows, return pictures blue ones.
#include "core/HotSpotMap.h"

#include <QImage>
#include <QList>
#include <QString>

class QPainter;

namespace refbuild {

// Side of a fitting's own picture, in pixels.
constexpr int PictSize = 96;

struct ArtStyle {
    bool narrow = false; // a runout: round branch pipe rather than a wide trunk
    bool ret = false;    // return air: arrows run toward the equipment
};

// True when the shape code names a drawing this generator knows.
bool IsKnownShape(const QString& shape);

// The fitting's own picture, PictSize square.
QImage FittingPicture(const QString& shape, ArtStyle style);

struct GroupCell {
    QString pict;  // hot-spot name
    QString label; // "Group-subtype", shown under the drawing
    QString shape;
};

// The group picture: the group's fittings side by side, each with its label.
// Fills map with one rectangle per fitting, named after its pict.
QImage GroupPicture(const QList<GroupCell>& cells, ArtStyle style, plenara::HotSpotMap& map);

} // namespace refbuild
