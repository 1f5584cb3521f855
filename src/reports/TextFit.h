#pragma once
// Fitting a label's text into its box, so that nothing printed is lost. Sizes are
// measured with the font the renderer draws with, in twips (the font's points
// times 20 as pixels), whatever the device.
#include "ReportControls.h"

#include <QFont>
#include <QRect>
#include <QSizeF>
#include <vector>

namespace plenara::report {

// The smallest size a text is shrunk to before it is cut.
constexpr double MinTextSize = 6.0;

// The font of a report text at a size in points, as measured and drawn.
QFont ReportQFont(const ReportFont& font, double size);
// Width and line height of one line of text, in twips.
QSizeF TextExtent(const ReportFont& font, double size, const QString& text);

// One line as it is drawn: its text, the size it is drawn at and its box.
struct FittedLine {
    QString text;
    double size = 0;
    QRect rect;
};

// The lines of a label. A box that holds one line of the font prints the text on
// that line; a taller box wraps it at words over the lines it holds. A text that
// does not fit is drawn smaller, down to MinTextSize; only then is it cut, its
// last line ending in "…".
std::vector<FittedLine> FitLabel(const QString& text, const ReportFont& font, const QRect& box);

} // namespace plenara::report
