#include "TextFit.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>
#include <deque>
#include <cmath>

namespace plenara::report {

namespace {

constexpr double SizeStep = 0.25; // points

// The metrics of a font at a size, made once: a report measures thousands of labels
// in a handful of fonts.
const QFontMetricsF& metrics(const ReportFont& font, double size)
{
    struct Entry {
        ReportFont font;
        int pixels;
        QFontMetricsF fm;
    };
    // Sizes come in quarter points, so the entries stay few. A deque keeps the
    // references handed out valid; it is never freed, as fonts must not outlive the
    // application object.
    static auto* cache = new std::deque<Entry>;
    const int pixels = std::max(1, int(std::lround(size * 20)));
    for (const Entry& e : *cache)
        if (e.pixels == pixels && e.font.family == font.family && e.font.bold == font.bold &&
            e.font.italic == font.italic && e.font.underline == font.underline)
            return e.fm;
    cache->push_back({font, pixels, QFontMetricsF(ReportQFont(font, size))});
    return cache->back().fm;
}

struct Wrapped {
    std::vector<QString> lines;
    bool fits = false;
    double lineSpacing = 0;
};

// The text laid out over lines of the box's width at the size. It fits when every
// line is within the width and all lines within the height.
Wrapped wrap(const QString& text, const ReportFont& font, double size, const QRect& box)
{
    const QFont f = ReportQFont(font, size);
    const QFontMetricsF& fm = metrics(font, size);
    Wrapped w;
    w.lineSpacing = fm.lineSpacing();
    QTextLayout layout(text, f);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    bool wide = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(box.width());
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        wide = wide || TextExtent(font, size, part).width() > box.width();
        w.lines.push_back(part);
    }
    layout.endLayout();
    w.fits = !wide && double(w.lines.size()) * w.lineSpacing - fm.leading() <= box.height();
    return w;
}

bool lineFits(const QString& text, const ReportFont& font, double size, const QRect& box)
{
    const QSizeF e = TextExtent(font, size, text);
    return e.width() <= box.width() && e.height() <= box.height();
}

// The sizes to try, largest first: the design size, then smaller steps down to the
// smallest.
std::vector<double> sizes(double design)
{
    std::vector<double> out{design};
    for (double s = std::floor(design / SizeStep) * SizeStep; s >= MinTextSize - 1e-9; s -= SizeStep)
        if (s < design - 1e-9)
            out.push_back(s);
    if (out.back() > MinTextSize)
        out.push_back(MinTextSize);
    return out;
}

QString elide(const QString& text, const ReportFont& font, double size, int width)
{
    const QFontMetricsF& fm = metrics(font, size);
    QString cut = fm.elidedText(text, Qt::ElideRight, width);
    // The metrics' own elision may leave a text a hair too wide: drop a character more.
    while (cut.size() > 1 && TextExtent(font, size, cut).width() > width)
        cut = cut.left(cut.size() - 2) + QChar(0x2026);
    return cut;
}

} // namespace

QFont ReportQFont(const ReportFont& font, double size)
{
    QFont q(font.family);
    // Points as pixels of the twips space (20 twips to the point): the painter's
    // scale makes them right on any device resolution. No hinting, so that what is
    // measured here is what any device draws.
    q.setPixelSize(std::max(1, int(std::lround(size * 20))));
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

QSizeF TextExtent(const ReportFont& font, double size, const QString& text)
{
    const QFontMetricsF& fm = metrics(font, size);
    double width = 0;
    if (!text.isEmpty()) {
        // The last glyph may reach past its advance.
        width = fm.horizontalAdvance(text) - std::min(0.0, fm.rightBearing(text.back()));
    }
    return {width, fm.height()};
}

std::vector<FittedLine> FitLabel(const QString& text, const ReportFont& font, const QRect& box)
{
    const double design = font.size > 0 ? font.size : 10;
    const bool multiLine = box.height() >= 2 * TextExtent(font, design, QString()).height();
    if (text.isEmpty())
        return {{text, design, box}};

    if (!multiLine) {
        // A smaller text keeps the baseline of the designed one, so that it still
        // lines up with its caption.
        auto lowered = [&](double s) {
            const int dy = int(std::floor(metrics(font, design).ascent() - metrics(font, s).ascent()));
            const QRect r(box.left(), box.top() + dy, box.width(), box.height() - dy);
            return dy > 0 && TextExtent(font, s, QString()).height() <= r.height() ? r : box;
        };
        for (double s : sizes(design))
            if (lineFits(text, font, s, box))
                return {{text, s, s < design ? lowered(s) : box}};
        return {{elide(text, font, MinTextSize, box.width()), MinTextSize, lowered(MinTextSize)}};
    }

    auto lines = [&](const Wrapped& w, double s) {
        std::vector<FittedLine> out;
        for (size_t i = 0; i < w.lines.size(); ++i) {
            const int top = box.top() + int(std::lround(double(i) * w.lineSpacing));
            const int bottom = std::min(box.top() + box.height(), box.top() + int(std::lround(double(i + 1) * w.lineSpacing)));
            out.push_back({w.lines[i], s, QRect(box.left(), top, box.width(), std::max(1, bottom - top))});
        }
        return out;
    };
    for (double s : sizes(design)) {
        const Wrapped w = wrap(text, font, s, box);
        if (w.fits)
            return lines(w, s);
    }
    // Even the smallest size holds only part of it: the lines the box holds, the last
    // one carrying the rest of the text, cut.
    Wrapped w = wrap(text, font, MinTextSize, box);
    const QFontMetricsF& fm = metrics(font, MinTextSize);
    const size_t room = size_t(std::max(1.0, std::floor((box.height() + fm.leading()) / w.lineSpacing)));
    if (w.lines.size() > room) {
        QStringList rest;
        for (size_t i = room - 1; i < w.lines.size(); ++i)
            rest << w.lines[i];
        w.lines.resize(room);
        w.lines.back() = elide(rest.join(QLatin1Char(' ')), font, MinTextSize, box.width());
    }
    for (QString& l : w.lines)
        if (TextExtent(font, MinTextSize, l).width() > box.width())
            l = elide(l, font, MinTextSize, box.width());
    return lines(w, MinTextSize);
}

} // namespace plenara::report
