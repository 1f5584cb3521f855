#pragma once
// Widths of many short texts in one font, for fitting a list's columns to them.
// Shaping every text costs several times the reading of the rows, so a text of
// Latin-1 letters, digits and signs is taken as the sum of its characters' advances
// plus the kerning of each adjacent pair where that kerning widens it, each character
// and each pair shaped once. Kerning that narrows is left out: the width is never
// below what the text takes when drawn, and at most a few pixels above. Other texts
// (other scripts, marks, control characters) are left to the caller to measure.
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <optional>
#include <vector>

namespace plenara {

class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    const QFont& font() const { return m_font; }
    // At least the width of the text drawn in the font, in pixels; nothing for a
    // text with a character beyond printable Latin-1.
    std::optional<qreal> width(const QString& text);

private:
    qreal advance(int index, QChar c);
    qreal widening(int first, QChar a, int second, QChar b);

    QFont m_font;
    QFontMetricsF m_metrics;
    std::vector<float> m_advance;  // by character index; NaN until shaped
    std::vector<float> m_widening; // by pair of indexes; NaN until shaped
};

} // namespace plenara
