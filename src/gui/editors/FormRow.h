#pragma once
// The two halves of a duct page's form row: the caption, which wraps where it names
// a trunk, and the box with its unit.
#include <QString>

class QLabel;
class QWidget;

namespace plenara {

// A caption that names a trunk ("Distance on Supply Trunk ST- 01"): it wraps at a
// fixed width, so that a long name neither widens the page nor squeezes the boxes
// beside it (a form gives a caption its whole one-line width before its field).
void WrapCaption(QLabel* caption);

// A box with its unit to the right (and an extra widget after the unit).
QWidget* WithUnit(QWidget* box, const QString& unit, QWidget* parent, QWidget* extra = nullptr);

} // namespace plenara
