/*
 * Draws fitting pictures from shape codes. draw splits a code such as "elbow:90:radius" at colons,
 * looks the first part up in a table of shape functions, and lets that function build an Art from
 * the remaining parts. An Art gathers three layers: a filled sheet-metal outline built by uniting
 * bands, boxes and polygons, a path of thin detail lines, and a list of airflow arrows; paint lays
 * them down in that order, in 96-pixel coordinates. Shape functions throw DataError for an unknown
 * variant, which IsKnownShape uses to test a code by drawing it once. FittingPicture paints one
 * Art on a white square; GroupPicture paints several side by side with labels and records each
 * cell in a hot-spot map.
 */
#include "FittingArt.h"
#include "Csv.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>
#include <cmath>
#include <functional>
#include <map>

namespace refbuild {

namespace {

const QColor Ink(0x26, 0x32, 0x38);
const QColor Sheet(0xe3, 0xec, 0xf3);
const QColor SupplyAir(0xc6, 0x28, 0x28);
const QColor ReturnAir(0x15, 0x65, 0xc0);
// Band widths in picture pixels. Art::width picks PipeWidth for a narrow style, but takeoffs and
// junctions always draw their trunk at TrunkWidth.
constexpr double TrunkWidth = 22;
constexpr double PipeWidth = 14;

// Returns the zero point for a zero-length vector instead of dividing by zero.
QPointF unit(QPointF v)
{
    const double len = std::hypot(v.x(), v.y());
    return len > 0 ? v / len : QPointF();
}

double dot(QPointF a, QPointF b) { return a.x() * b.x() + a.y() * b.y(); }

struct Arrow {
    QPointF at;
    double angle; // degrees, counter-clockwise on screen, 0 = to the right
};

// One fitting's drawing in a 96-pixel square: a sheet-metal outline made of united
// duct bands and boxes, thin detail lines on it, and airflow arrows on top.
class Art {
public:
    explicit Art(ArtStyle style) : m_style(style) {}

    double width() const { return m_style.narrow ? PipeWidth : TrunkWidth; }

    // A centre line through the points; each inner corner rounded with the radius
    // (0 = a sharp corner). With gores the bends are drawn as straight pieces with
    // seams, as an adjustable elbow is made.
    QPainterPath line(const QList<QPointF>& pts, double radius = 0, int gores = 0, double seamWidth = 0)
    {
        // Each inner corner is cut back along both legs and joined by a cubic arc. The first and
        // last points are plain ends.
        QPainterPath p(pts.first());
        for (int i = 1; i + 1 < pts.size(); ++i) {
            const QPointF k = pts[i];
            const QPointF din = unit(k - pts[i - 1]);
            const QPointF dout = unit(pts[i + 1] - k);
            // The clamp keeps acos defined when rounding pushes the dot product just past ±1. turn
            // is the change of direction in radians, 0 when the line runs straight through.
            const double turn = std::acos(std::clamp(dot(din, dout), -1.0, 1.0));
            if (radius <= 0 || turn < 1e-6) {
                p.lineTo(k);
                continue;
            }
            // t = r·tan(turn/2) sets how far the arc starts before the corner and ends after it; c
            // = 4/3·tan(turn/4)·r is the arc's control distance. For the 90° radius elbow at
            // (60,72) with r = 30: t = 30, so the arc runs from (30,72) to (60,42), with controls
            // about 16.6 in from each end.
            const double t = radius * std::tan(turn / 2);
            const QPointF a = k - din * t;
            const QPointF b = k + dout * t;
            const double c = 4.0 / 3.0 * std::tan(turn / 4) * radius;
            const QPointF c1 = a + din * c, c2 = b - dout * c;
            p.lineTo(a);
            if (gores <= 0) {
                p.cubicTo(c1, c2, b);
                continue;
            }
            // Evaluates the same cubic at s in 0..1, so a gored bend follows the smooth arc's
            // points.
            auto bez = [&](double s) {
                const double u = 1 - s;
                return a * (u * u * u) + c1 * (3 * u * u * s) + c2 * (3 * u * s * s) + b * (s * s * s);
            };
            QPointF prev = a;
            // The arc becomes a chord polygon through gores samples after a. Each sample except
            // the last gets a seam drawn across the band, normal to the chord from the previous
            // sample to the next. The seam reaches seamWidth/2 + 2 to each side, so it sticks 2 px
            // out of a band that wide. A 90° gored elbow uses 3 gores: samples at 1/3, 2/3 and 1,
            // with seams at the first two.
            for (int g = 1; g <= gores; ++g) {
                const QPointF q = bez(double(g) / gores);
                if (g < gores) {
                    const QPointF next = bez(double(g + 1) / gores);
                    const QPointF tan = unit(next - prev);
                    const QPointF n(-tan.y(), tan.x());
                    m_details.addPolygon(QPolygonF{q - n * (seamWidth / 2 + 2), q + n * (seamWidth / 2 + 2)});
                }
                p.lineTo(q);
                prev = q;
            }
        }
        p.lineTo(pts.last());
        return p;
    }

    // Strokes the centre line into a closed band of width w. Flat caps end the band square at the
    // line's end points, and the miter limit keeps sharp joins from spiking out. simplified()
    // merges the stroke's own overlaps before the union.
    void duct(const QPainterPath& centre, double w, Qt::PenJoinStyle join = Qt::MiterJoin)
    {
        QPainterPathStroker s;
        s.setWidth(w);
        s.setCapStyle(Qt::FlatCap);
        s.setJoinStyle(join);
        s.setMiterLimit(4);
        unite(s.createStroke(centre).simplified());
    }
    // The sheet is one area, so overlapping bands and boxes merge into a single outline with no
    // inner edges, whatever order they were added in.
    void unite(const QPainterPath& area) { m_sheet = m_sheet.united(area); }
    void box(const QRectF& r)
    {
        QPainterPath p;
        p.addRect(r);
        unite(p);
    }
    void polygon(const QPolygonF& poly)
    {
        QPainterPath p;
        p.addPolygon(poly);
        p.closeSubpath();
        unite(p);
    }
    // A two-point polygon adds an open line segment to the details path.
    void detail(QPointF a, QPointF b) { m_details.addPolygon(QPolygonF{a, b}); }
    void detailPath(const QPainterPath& p) { m_details.addPath(p); }

    // An arrow along the flow of a centre line; return pictures turn it round.
    void flow(const QPainterPath& centre, double at)
    {
        // at is a fraction of the path's length, from 0 to 1. angleAtPercent gives degrees
        // counter-clockwise, the same convention as Arrow. A return style adds 180 so the air runs
        // back along the line.
        const double angle = centre.angleAtPercent(at) + (m_style.ret ? 180.0 : 0.0);
        m_arrows.append({centre.pointAtPercent(at), angle});
    }
    void flow(QPointF at, double angle) { m_arrows.append({at, angle + (m_style.ret ? 180.0 : 0.0)}); }
    // An arrow whose direction the shape itself fixes (return-only fittings).
    void arrow(QPointF at, double angle) { m_arrows.append({at, angle}); }

    // Turning vanes in a sharp 90 degree corner of a band of width w: quarter
    // arcs whose middles sit on the corner's diagonal.
    void vanes(QPointF k, QPointF din, QPointF dout, double w)
    {
        // For a right-angle turn, din − dout has length √2, so inner and outer are the band's
        // concave and convex corners on the miter diagonal. Each vane's centre sits r in from its
        // diagonal point, so the quarter arc from the dout side to the din side passes through
        // that point. With w = 22 at (60,72) going right then up, the vane middles are
        // (54.5,66.5), (60,72) and (65.5,77.5).
        const QPointF inner = k - (din - dout) * (w / 2), outer = k + (din - dout) * (w / 2);
        // 0.5523·r is what the c formula in line() gives for a 90° turn, 4/3·tan(22.5°)·r, so each
        // vane is the same quarter-arc cubic.
        const double r = w * 0.45, c = 0.5523 * r;
        for (double t : {0.25, 0.5, 0.75}) {
            const QPointF v = inner + (outer - inner) * t;
            const QPointF centre = v - (din - dout) * (r / std::sqrt(2.0));
            const QPointF s = centre - dout * r, e = centre + din * r;
            QPainterPath vane(s);
            vane.cubicTo(s + din * c, e - dout * c, e);
            m_details.addPath(vane);
        }
    }

    // Upside down: a ceiling outlet is a floor outlet seen the other way up.
    void flipVertical()
    {
        // Maps y to 96 − y. Only what has already been drawn is flipped, so callers must call this
        // after drawing everything.
        const QTransform t(1, 0, 0, -1, 0, PictSize);
        m_sheet = t.map(m_sheet);
        m_details = t.map(m_details);
        for (Arrow& a : m_arrows) {
            a.at = t.map(a.at);
            // Angles run counter-clockwise on screen, so mirroring top to bottom negates them: an
            // arrow at 90 (up) becomes −90 (down).
            a.angle = -a.angle;
        }
    }

    // Draws the sheet filled with a 2 px outline, then the details in thinner round-capped lines,
    // then the arrows on top. save and restore leave the caller's painter as it was, including the
    // translation GroupPicture sets.
    void paint(QPainter& p) const
    {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Ink, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.setBrush(Sheet);
        p.drawPath(m_sheet);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(m_details);
        const QColor air = m_style.ret ? ReturnAir : SupplyAir;
        for (const Arrow& a : m_arrows) {
            const double r = qDegreesToRadians(a.angle);
            // Screen y grows downward, so the sine is negated: 90° gives (0,−1), pointing up.
            const QPointF u(std::cos(r), -std::sin(r));
            const QPointF n(-u.y(), u.x());
            // The arrow spans 19 px around at: the tail is 9 px behind, the tip 10 px ahead. The
            // shaft stops 5 px short of the tip so its flat end is hidden under the head, which is
            // 8 px long and 10 px wide.
            const QPointF tip = a.at + u * 10, tail = a.at - u * 9;
            p.setPen(QPen(air, 2.5, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(tail, tip - u * 5);
            p.setPen(Qt::NoPen);
            p.setBrush(air);
            p.drawPolygon(QPolygonF{tip, tip - u * 8 + n * 5, tip - u * 8 - n * 5});
            p.setBrush(Qt::NoBrush);
        }
        p.restore();
    }

private:
    ArtStyle m_style;
    QPainterPath m_sheet;
    QPainterPath m_details;
    QList<Arrow> m_arrows;
};

using Shape = std::function<void(Art&, const QStringList& args)>;

// Takes two arguments, the angle and the kind. Every kind uses the same corner points. radius and
// gored use a fixed radius, short uses 0.75 of the band width (16.5 for a trunk, 10.5 for a pipe),
// and square and vaned use a sharp corner.
void elbow(Art& a, const QStringList& args)
{
    // A missing argument reads as an empty string and toInt gives 0, so a bare "elbow" code throws
    // here.
    const int angle = args.value(0).toInt();
    const QString kind = args.value(1);
    const double w = a.width();
    QList<QPointF> pts;
    if (angle == 45)
        pts = {{6, 70}, {44, 70}, {80, 34}};
    else if (angle == 90)
        pts = {{6, 72}, {60, 72}, {60, 6}};
    else
        throw DataError("elbow angle must be 45 or 90");
    QPainterPath c;
    if (kind == QLatin1String("radius"))
        c = a.line(pts, angle == 45 ? 40 : 30);
    else if (kind == QLatin1String("short"))
        c = a.line(pts, w * 0.75);
    else if (kind == QLatin1String("gored"))
        c = a.line(pts, angle == 45 ? 40 : 30, angle == 45 ? 2 : 3, w);
    else if (kind == QLatin1String("square") || kind == QLatin1String("vaned"))
        c = a.line(pts, 0);
    else
        throw DataError("elbow kind must be radius, short, gored, square or vaned");
    a.duct(c, w);
    if (kind == QLatin1String("vaned"))
        a.vanes(pts[1], unit(pts[1] - pts[0]), unit(pts[2] - pts[1]), w);
    // Arrows sit at 12% and 88% of the path length, so they lie on the straight legs, clear of the
    // bend.
    a.flow(c, 0.12);
    a.flow(c, 0.88);
}

void offset(Art& a, const QStringList& args)
{
    const double w = a.width();
    QPainterPath c;
    // Two equal, opposite bends with a small radius shift the run up while keeping its direction.
    if (args.value(0) == QLatin1String("45"))
        c = a.line({{4, 70}, {30, 70}, {66, 34}, {92, 34}}, 14);
    else if (args.value(0) == QLatin1String("90"))
        c = a.line({{4, 76}, {38, 76}, {38, 22}, {92, 22}}, 12);
    else
        throw DataError("offset must be 45 or 90");
    a.duct(c, w);
    a.flow(c, 0.08);
    a.flow(c, 0.92);
}

void transition(Art& a, const QStringList&)
{
    // The outline narrows from the full band width to 0.55 of it between x = 34 and x = 62. For a
    // trunk, h = 11 and n = 6.05.
    const double h = a.width() / 2, n = h * 0.55;
    a.polygon({{4, 48 - h}, {34, 48 - h}, {62, 48 - n}, {92, 48 - n}, {92, 48 + n}, {62, 48 + n}, {34, 48 + h}, {4, 48 + h}});
    a.flow(QPointF(18, 48), 0);
    a.flow(QPointF(78, 48), 0);
}

void damper(Art& a, const QStringList&)
{
    const double h = a.width() / 2;
    a.duct(a.line({{4, 48}, {92, 48}}), a.width());
    // Blade edge-on to the air (wide open), its shaft and the quadrant handle.
    a.detail({36, 48}, {60, 48});
    QPainterPath pivot;
    pivot.addEllipse(QPointF(48, 48), 2.5, 2.5);
    a.detailPath(pivot);
    // The quadrant handle's stem rises 12 px from the band's top edge, then a crossbar is drawn at
    // its top.
    a.detail({48, 48 - h}, {48, 48 - h - 12});
    a.detail({41, 48 - h - 12}, {55, 48 - h - 12});
    a.flow(QPointF(18, 48), 0);
    a.flow(QPointF(78, 48), 0);
}

void wye(Art& a, const QStringList&)
{
    const double w = a.width();
    // The trunk ends at x = 42 while the branches start at x = 40, so the bands overlap and the
    // union joins them into one outline.
    const QPainterPath trunk = a.line({{4, 48}, {42, 48}});
    const QPainterPath up = a.line({{40, 48}, {60, 28}, {92, 28}}, 10);
    const QPainterPath down = a.line({{40, 48}, {60, 68}, {92, 68}}, 10);
    a.duct(trunk, w);
    a.duct(up, w * 0.8);
    a.duct(down, w * 0.8);
    a.flow(trunk, 0.4);
    a.flow(up, 0.85);
    a.flow(down, 0.85);
}

void plenum(Art& a, const QStringList& args)
{
    const QString kind = args.value(0);
    const double w = a.width();
    if (kind == QLatin1String("end") || kind == QLatin1String("taper")) {
        // A QRectF is x, y, width, height, so the plenum box spans 20..76 across and 58..92 down.
        // The duct rises out of its top.
        a.box({20, 58, 56, 34});
        if (kind == QLatin1String("taper"))
            a.polygon({{26, 58}, {70, 58}, {48 + w / 2, 36}, {48 - w / 2, 36}});
        const QPainterPath c = a.line({{48, 60}, {48, 4}});
        a.duct(c, w);
        // 90 points up; a return style turns these arrows down.
        a.flow(QPointF(48, 78), 90);
        a.flow(QPointF(48, 20), 90);
    } else if (kind == QLatin1String("side")) {
        a.box({6, 34, 40, 58});
        const QPainterPath c = a.line({{40, 56}, {92, 56}});
        a.duct(c, w);
        a.flow(QPointF(26, 76), 90);
        a.flow(QPointF(72, 56), 0);
    } else if (kind == QLatin1String("top")) {
        a.box({6, 58, 44, 34});
        const QPainterPath c = a.line({{28, 60}, {28, 22}, {92, 22}}, 12);
        a.duct(c, w);
        a.flow(QPointF(28, 78), 90);
        a.flow(c, 0.85);
    } else if (kind == QLatin1String("bullhead")) {
        a.box({26, 62, 44, 30});
        a.duct(a.line({{48, 64}, {48, 26}}), w);
        a.duct(a.line({{4, 26}, {92, 26}}), w);
        a.flow(QPointF(48, 80), 90);
        a.flow(QPointF(48, 48), 90);
        a.flow(QPointF(15, 26), 180);
        a.flow(QPointF(81, 26), 0);
    } else {
        throw DataError("plenum must be end, taper, side, top or bullhead");
    }
}

// A collar where a round branch meets the trunk: seen as an ellipse.
void roundCollar(Art& a, double x, double y, double bw)
{
    QPainterPath e;
    e.addEllipse(QPointF(x, y), bw / 2 + 4, 3);
    a.detailPath(e);
}

void takeoff(Art& a, const QStringList& args)
{
    const QString kind = args.value(0);
    // The branch width follows the style, while the trunk is always TrunkWidth, so a narrow branch
    // visibly leaves a wider trunk.
    const double bw = a.width(), tw = TrunkWidth, y = 70;
    if (kind == QLatin1String("end")) {
        a.duct(a.line({{4, y}, {52, y}}), tw);
        const QPainterPath b = a.line({{50, y}, {92, y}});
        a.duct(b, bw);
        // The end takeoff's trunk band stops at 52 where the branch begins, and a line across the
        // trunk's width marks the joint.
        a.detail({52, y - tw / 2}, {52, y + tw / 2});
        a.flow(QPointF(20, y), 0);
        a.flow(QPointF(76, y), 0);
        return;
    }
    a.duct(a.line({{4, y}, {92, y}}), tw);
    a.flow(QPointF(16, y), 0);
    a.flow(QPointF(82, y), 0);
    QPainterPath b;
    if (kind == QLatin1String("top")) {
        b = a.line({{56, y}, {56, 4}});
        a.duct(b, bw);
        // The collar sits on the trunk's top edge, y − tw/2 = 59.
        roundCollar(a, 56, y - tw / 2, bw);
    } else if (kind == QLatin1String("side")) {
        b = a.line({{56, y}, {56, 4}});
        a.duct(b, bw);
        // The rectangular collar is 4 px wider than the branch on each side and 6 px tall, resting
        // on the trunk's top edge.
        a.box({56 - bw / 2 - 4, y - tw / 2 - 6, bw + 8, 6});
    } else if (kind == QLatin1String("shoe")) {
        b = a.line({{38, y}, {58, y - 20}, {58, 4}}, 8);
        a.duct(b, bw);
    } else {
        throw DataError("takeoff must be top, side, shoe or end");
    }
    // Every branch path runs from the trunk outward, so at 80% a supply arrow points away from the
    // trunk; a return style reverses it.
    a.flow(b, 0.8);
}

// A supply outlet through the floor; the ceiling kinds are the same drawn upside down.
void boot(Art& a, const QStringList& args)
{
    const QString kind = args.value(0);
    const double bw = a.width();
    // Covers both "ceiling" and "ceiling90". They share the "straight" and "90" drawings and are
    // only flipped at the end.
    const bool ceiling = kind.startsWith(QLatin1String("ceiling"));
    a.detail({2, 24}, {94, 24}); // the floor
    a.box({26, 18, 44, 6});      // the register
    // Slat lines at x = 32, 38, … 62: six lines inside the register.
    for (double x = 32; x < 68; x += 6)
        a.detail({x, 19}, {x, 23});
    if (kind == QLatin1String("straight") || kind == QLatin1String("ceiling")) {
        a.polygon({{28, 24}, {68, 24}, {48 + bw / 2, 54}, {48 - bw / 2, 54}});
        a.duct(a.line({{48, 52}, {48, 94}}), bw);
        a.flow(QPointF(48, 78), 90);
    } else if (kind == QLatin1String("angle")) {
        // The throat leans to meet the pipe square on.
        const QPointF end(44, 60), n(std::sqrt(0.5) * bw / 2, std::sqrt(0.5) * bw / 2);
        a.polygon({{28, 24}, {68, 24}, end + n, end - n});
        const QPainterPath c = a.line({{12, 92}, end});
        a.duct(c, bw);
        a.flow(c, 0.45);
    } else if (kind == QLatin1String("90") || kind == QLatin1String("ceiling90")) {
        a.box({30, 24, 38, 36});
        const QPainterPath c = a.line({{2, 44}, {32, 44}});
        a.duct(c, bw);
        a.flow(QPointF(15, 44), 0);
        a.flow(QPointF(52, 44), 90);
    } else {
        throw DataError("boot must be straight, angle, 90, ceiling or ceiling90");
    }
    if (ceiling)
        a.flipVertical();
}

// vertical means a wall grille: the slats are horizontal lines stacked down the box. Otherwise
// they are vertical lines across a floor grille. In both cases the lines run every 6 px, starting
// 5 px in and stopping before the last 2 px.
void grilleSlats(Art& a, const QRectF& r, bool vertical)
{
    a.box(r);
    if (vertical)
        for (double y = r.top() + 5; y < r.bottom() - 2; y += 6)
            a.detail({r.left() + 1, y}, {r.right() - 1, y});
    else
        for (double x = r.left() + 5; x < r.right() - 2; x += 6)
            a.detail({x, r.top() + 1}, {x, r.bottom() - 1});
}

// Return-only fittings use arrow rather than flow, so their arrows point the same way whatever the
// style.
void grille(Art& a, const QStringList& args)
{
    const QString kind = args.value(0);
    const double bw = a.width();
    if (kind == QLatin1String("straight") || kind == QLatin1String("side")) {
        a.detail({24, 4}, {24, 92}); // the wall
        a.box({24, 28, 26, 40});
        grilleSlats(a, {20, 24, 6, 48}, true);
        a.arrow({10, 48}, 0);
        QPainterPath c;
        if (kind == QLatin1String("straight")) {
            c = a.line({{48, 48}, {92, 48}});
            a.duct(c, bw);
            a.arrow({74, 48}, 0);
        } else {
            c = a.line({{37, 30}, {37, 4}});
            a.duct(c, bw);
            a.arrow({37, 46}, 90);
            a.arrow({37, 16}, 90);
        }
    } else if (kind == QLatin1String("floor")) {
        a.detail({2, 22}, {94, 22}); // the floor
        a.box({26, 22, 40, 40});
        grilleSlats(a, {24, 16, 44, 6}, false);
        // −90 points down on screen: air enters the floor grille from above.
        a.arrow({46, 6}, -90);
        a.duct(a.line({{64, 48}, {92, 48}}), bw);
        a.arrow({46, 40}, -90);
        a.arrow({80, 48}, 0);
    } else {
        throw DataError("grille must be straight, side or floor");
    }
}

void panned(Art& a, const QStringList&)
{
    const double bw = a.width();
    a.detail({2, 24}, {94, 24}); // the floor above the joist bay
    a.box({4, 30, 80, 22});      // the pan closing the bay
    grilleSlats(a, {8, 24, 24, 6}, false);
    a.duct(a.line({{70, 50}, {70, 94}}), bw);
    // Return air enters at the floor grille, runs along the pan, and goes down the pipe.
    a.arrow({20, 10}, -90);
    a.arrow({46, 41}, 0);
    a.arrow({70, 76}, -90);
}

// A return branch joining the return trunk; the trunk's air runs to the right.
void junction(Art& a, const QStringList& args)
{
    const QString kind = args.value(0);
    const double bw = a.width(), tw = TrunkWidth, y = 62;
    if (kind == QLatin1String("bullhead")) {
        a.duct(a.line({{4, 50}, {92, 50}}), tw);
        a.duct(a.line({{48, 50}, {48, 94}}), tw);
        a.arrow({16, 50}, 0);
        // In the bullhead, air enters from both trunk ends and leaves down the branch.
        a.arrow({80, 50}, 180);
        a.arrow({48, 80}, -90);
        return;
    }
    a.duct(a.line({{4, y}, {92, y}}), tw);
    a.arrow({16, y}, 0);
    a.arrow({82, y}, 0);
    QPainterPath b;
    if (kind == QLatin1String("wye")) {
        b = a.line({{12, 6}, {58, y - 6}});
        a.duct(b, bw);
        // The wye branch's arrow takes its direction from the branch line at 40%, so it points
        // down and to the right, toward the trunk.
        a.arrow(b.pointAtPercent(0.4), b.angleAtPercent(0.4));
        return;
    }
    if (kind == QLatin1String("top")) {
        b = a.line({{52, 4}, {52, y}});
        a.duct(b, bw);
        roundCollar(a, 52, y - tw / 2, bw);
    } else if (kind == QLatin1String("side")) {
        b = a.line({{52, 4}, {52, y}});
        a.duct(b, bw);
        a.box({52 - bw / 2 - 4, y - tw / 2 - 6, bw + 8, 6});
    } else if (kind == QLatin1String("square")) {
        b = a.line({{52, 4}, {52, y}});
        // The square collar is shown as a band 6 px wider than the branch itself.
        a.duct(b, bw + 6);
    } else {
        throw DataError("junction must be wye, top, side, square or bullhead");
    }
    a.arrow({52, 26}, -90);
}

// A function-local static, built on first call. Its keys are the part of a shape code before the
// first colon.
const std::map<QString, Shape>& shapes()
{
    static const std::map<QString, Shape> all = {
        {QStringLiteral("elbow"), elbow},   {QStringLiteral("offset"), offset}, {QStringLiteral("transition"), transition},
        {QStringLiteral("damper"), damper}, {QStringLiteral("wye"), wye},       {QStringLiteral("plenum"), plenum},
        {QStringLiteral("takeoff"), takeoff}, {QStringLiteral("boot"), boot},   {QStringLiteral("grille"), grille},
        {QStringLiteral("panned"), panned}, {QStringLiteral("junction"), junction},
    };
    return all;
}

Art draw(const QString& shape, ArtStyle style)
{
    // Parts after the name go to the shape function, which ignores any it does not read:
    // "transition:x" draws a plain transition.
    QStringList parts = shape.split(QLatin1Char(':'));
    const auto it = shapes().find(parts.takeFirst());
    if (it == shapes().end())
        throw DataError(QStringLiteral("unknown shape \"%1\"").arg(shape).toStdString());
    Art art(style);
    it->second(art, parts);
    return art;
}

} // namespace

// Draws with the default style, wide and supply, and discards the drawing. Only DataError is
// caught, so only a code that a shape function or draw rejects returns false.
bool IsKnownShape(const QString& shape)
{
    try {
        draw(shape, {});
        return true;
    } catch (const DataError&) {
        return false;
    }
}

QImage FittingPicture(const QString& shape, ArtStyle style)
{
    const Art art = draw(shape, style);
    // RGB32 has no alpha, so the white fill is the picture's background.
    QImage img(PictSize, PictSize, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    art.paint(p);
    p.end();
    return img;
}

QImage GroupPicture(const QList<GroupCell>& cells, ArtStyle style, plenara::HotSpotMap& map)
{
    // Each cell is PictSize wide and PictSize + 18 tall, 4 px apart. For three cells the picture
    // is 4 + 3·100 = 304 by 4 + 96 + 18 + 4 = 122 pixels.
    constexpr int gap = 4, label = 18, step = PictSize + gap;
    QImage img(gap + cells.size() * step, gap + PictSize + label + gap, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    font.setBold(true);
    p.setFont(font);
    // Cleared first, so the map holds exactly this picture's cells, one per entry in cells.
    map.clear();
    for (int i = 0; i < cells.size(); ++i) {
        const QRect cell(gap + i * step, gap, PictSize, PictSize + label);
        p.setPen(QPen(QColor(0xb0, 0xbe, 0xc5), 1));
        p.setBrush(Qt::NoBrush);
        // Shrunk by 1 px so the border's right and bottom lines fall inside the cell.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        const Art art = draw(cells[i].shape, style);
        p.save();
        // Moves the origin so the drawing's 0..96 coordinates land in this cell.
        p.translate(cell.topLeft());
        art.paint(p);
        p.restore();
        p.setPen(Ink);
        p.drawText(QRect(cell.left(), cell.top() + PictSize, PictSize, label), Qt::AlignCenter, cells[i].label);
        // The hot-spot rectangle covers both the drawing and its label, named after the cell's
        // pict.
        map.add({cells[i].pict, QRectF(cell), {}});
    }
    p.end();
    return img;
}

} // namespace refbuild
