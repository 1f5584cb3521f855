/*
 * Width estimates for short Latin-1 texts, cached per font. width walks the text, turns each
 * character into a slot with indexOf, and adds the character's advance plus the widening of the
 * pair it forms with the character before it. advance and widening each measure a slot only the
 * first time it is asked for and keep the result in their vectors, where NaN marks a slot not yet
 * measured.
 */
#include "TextWidths.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plenara {

namespace {

// Printable Latin-1 characters without the soft hyphen: they shape one glyph each,
// whatever stands beside them.
constexpr int characters = 95 + 95;

// Gives each accepted character its own slot in the tables and -1 to any other character. For
// example 'A' (0x41) gets 33 and 0xE9 gets 95 + 73 = 168.
int indexOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u <= 0x7e)
        return u - 0x20;
    if (u >= 0xa0 && u <= 0xff && u != 0xad)
        return 95 + (u - 0xa0);
    return -1;
}

// Every measured value is a real number, because widening clamps at 0, so NaN can only mean that a
// slot is still empty.
constexpr float unknown = std::numeric_limits<float>::quiet_NaN();

} // namespace

TextWidths::TextWidths(const QFont& font)
    : m_font(font), m_metrics(font), m_advance(characters, unknown), m_widening(characters * characters, unknown)
{
}

qreal TextWidths::advance(int index, QChar c)
{
    float& a = m_advance[size_t(index)];
    if (std::isnan(a))
        a = float(m_metrics.horizontalAdvance(QString(c)));
    return a;
}

qreal TextWidths::widening(int first, QChar a, int second, QChar b)
{
    // The slot is first * characters + second, so "AV" and "VA" are cached apart.
    float& w = m_widening[size_t(first * characters + second)];
    if (std::isnan(w)) {
        const QChar pair[] = {a, b};
        // This is the pair's shaped width minus both advances. Pair 14.5 with advances 7 and 7
        // keeps 0.5, and pair 13.2 keeps 0.
        const qreal kerning = m_metrics.horizontalAdvance(QString(pair, 2)) - advance(first, a) - advance(second, b);
        w = float(std::max<qreal>(kerning, 0));
    }
    return w;
}

// An empty text gives 0. The first character without a slot gives nullopt, even when earlier
// characters were already summed.
std::optional<qreal> TextWidths::width(const QString& text)
{
    qreal sum = 0;
    int previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const int index = indexOf(c);
        if (index < 0)
            return std::nullopt;
        sum += advance(index, c);
        if (previous >= 0)
            sum += widening(previous, text[i - 1], index, c);
        previous = index;
    }
    return sum;
}

} // namespace plenara
