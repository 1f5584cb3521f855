/*
 * Reads, queries and writes hot-spot maps. load reads the whole file as UTF-8 and hands it to
 * parse. parse checks every line before the map takes any region, so a failure leaves the map
 * empty with an error naming the line. nameAt asks the regions in list order, and toText writes
 * them back one line each.
 */
#include "HotSpotMap.h"
#include "Numbers.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace plenara {

bool HotSpot::contains(const QPointF& p) const
{
    // A non-empty polygon decides alone. Otherwise the rectangle counts, so rect 0 0 10 10 holds
    // (9.5, 0) but not (10, 0).
    if (!polygon.isEmpty())
        return polygon.containsPoint(p, Qt::OddEvenFill);
    // Half-open, so two regions that share an edge never both claim a pixel.
    return p.x() >= rect.left() && p.x() < rect.left() + rect.width() && p.y() >= rect.top() &&
           p.y() < rect.top() + rect.height();
}

QRectF HotSpot::bounds() const
{
    return polygon.isEmpty() ? rect : polygon.boundingRect();
}

void HotSpotMap::clear()
{
    m_regions.clear();
    m_error.clear();
}

bool HotSpotMap::load(const QString& path)
{
    clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    if (!parse(QString::fromUtf8(f.readAll()))) {
        // parse has already put the line in m_error; the path goes in front, as it does for a file
        // that will not open.
        m_error = QStringLiteral("%1: %2").arg(path, m_error);
        return false;
    }
    return true;
}

bool HotSpotMap::parse(const QString& text)
{
    clear();
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // A coordinate is a plain decimal number; anything else on the line is a fault.
    static const QRegularExpression number(QStringLiteral("^-?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<HotSpot> found;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Splitting on LF and chopping a trailing CR reads LF and CR LF files alike.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Fields are runs of non-blank text: the kind, then the name (so a name holds no blank),
        // then the numbers.
        const QStringList f = line.split(blanks);
        auto fail = [&](const QString& why) {
            m_error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        };
        if (f.size() < 2)
            return fail(QStringLiteral("a region needs a kind and a name"));
        QList<double> n;
        // Every number is checked before the kind, so a line with a bad number reports that number
        // even when its kind is unknown.
        for (int k = 2; k < f.size(); ++k) {
            if (!number.match(f.at(k)).hasMatch())
                return fail(QStringLiteral("\"%1\" is not a number").arg(f.at(k)));
            n << LeadingNumber(f.at(k));
        }
        HotSpot spot;
        spot.name = f.at(1);
        if (f.at(0) == QLatin1String("rect")) {
            if (n.size() != 4)
                return fail(QStringLiteral("rect takes left, top, width and height"));
            if (n[2] <= 0 || n[3] <= 0)
                return fail(QStringLiteral("rect needs a positive width and height"));
            spot.rect = QRectF(n[0], n[1], n[2], n[3]);
        } else if (f.at(0) == QLatin1String("poly")) {
            // The count must be even and at least six: "poly a 0 0 10 0 0 10" gives a triangle.
            if (n.size() < 6 || n.size() % 2 != 0)
                return fail(QStringLiteral("poly takes three or more x y pairs"));
            for (int k = 0; k < n.size(); k += 2)
                spot.polygon << QPointF(n[k], n[k + 1]);
        } else {
            return fail(QStringLiteral("unknown region kind \"%1\"").arg(f.at(0)));
        }
        found << spot;
    }
    // Regions are installed only here, after the last line has passed.
    m_regions = found;
    return true;
}

QString HotSpotMap::nameAt(const QPointF& point) const
{
    // Where regions overlap, the earliest one in the list wins.
    for (const HotSpot& s : m_regions)
        if (s.contains(point))
            return s.name;
    return {};
}

QString HotSpotMap::toText() const
{
    QString out;
    for (const HotSpot& s : m_regions) {
        if (s.polygon.isEmpty()) {
            // NumText writes up to 15 significant digits, and writes zero as "0".
            out += QStringLiteral("rect %1 %2 %3 %4 %5\n")
                       .arg(s.name, NumText(s.rect.left()), NumText(s.rect.top()), NumText(s.rect.width()),
                            NumText(s.rect.height()));
        } else {
            out += QStringLiteral("poly ") + s.name;
            for (const QPointF& p : s.polygon)
                out += QStringLiteral(" %1 %2").arg(NumText(p.x()), NumText(p.y()));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace plenara
