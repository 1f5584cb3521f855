/*
 * Lays a report out into pages in two passes. prepare raises the report's start and format events
 * and flattens the visible detail controls, sub-reports included recursively, into flow items in
 * one tall column. It then gathers the items into units by keep group and into bands of units that
 * overlap in height. layOut deals the bands onto pages of body height, moving each item to its
 * page's body top. It then adds the page header, raises the footer event with the page number and
 * adds the footer to every page. A run prepares once, and later layOut calls reuse its flow.
 */
#include "ReportRun.h"
#include "TextFit.h"
#include "core/Numbers.h"
#include "core/Trap.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace plenara::report {

namespace {

// top and bottom are the span the item claims in the flow; for a fitted text line this is its
// whole box, not just the line. A group of 0 means no keep group.
struct FlowItem {
    PageItem item;
    int top = 0;
    int bottom = 0;
    int group = 0;
    bool pageBreak = false;
};

// A run of items that goes onto one page whole: items that overlap in height or
// share a keep group; or a page break.
struct Band {
    int top = 0;
    int bottom = 0;
    std::vector<int> items;
    bool pageBreak = false;
};

// Linear search: returns the index of an equal font or appends the font, so each distinct font is
// stored once and indexes never move.
int fontIndexIn(std::vector<ReportFont>& fonts, const ReportFont& f)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == f)
            return int(i);
    fonts.push_back(f);
    return int(fonts.size()) - 1;
}

template <class F>
void raise(Report& r, const char* label, F&& f)
{
    TrapVoid(r.moduleName(), QString::fromLatin1(label), std::forward<F>(f));
}

// Rounds a scale's top up to 1, 2 or 5 times a power of ten.
double niceCeil(double v)
{
    // Example: 37 gives p = 10, then 10 and 20 fall short, so the result is 50. 100 gives p = 100
    // and returns 100. Zero or a negative value gives 1.
    if (v <= 0)
        return 1;
    const double p = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * p >= v)
            return m * p;
    return 10 * p;
}

class Flattener {
public:
    Flattener(std::vector<ReportFont>& fonts, std::vector<FlowItem>& out, int& nextGroup)
        : m_fonts(fonts), m_out(out), m_nextGroup(nextGroup) {}

    // Lays out a section's controls at (x0, y0); returns the section's height with
    // the growth of its sub-reports.
    int section(const Section& s, int x0, int y0)
    {
        // Only visible controls take part. The stable sort by top keeps the section's own order
        // among controls that start at the same height.
        std::vector<const Control*> order;
        order.reserve(s.controls().size());
        for (const auto& c : s.controls())
            if (c->Visible)
                order.push_back(c.get());
        std::stable_sort(order.begin(), order.end(),
                         [](const Control* a, const Control* b) { return topOf(*a) < topOf(*b); });

        // Each keep group number local to the section gets a fresh number for the whole run from
        // m_nextGroup, so group 1 in two sub-reports stays two separate groups.
        std::unordered_map<int, int> groups; // the section's keep groups -> the run's
        std::vector<std::pair<int, int>> grown; // original bottom, growth
        int bottom = s.Height;
        for (const Control* c : order) {
            const int top = topOf(*c);
            int shift = 0;
            // A control moves down by the growth of every sub-report whose designed bottom is at
            // or above its top. Example: a sub-report at Top 0 with Height 10 that grows to 4000
            // moves a break at 60 down to 4050.
            for (const auto& [origBottom, growth] : grown)
                if (origBottom <= top)
                    shift += growth;
            int group = 0;
            if (c->KeepGroup) {
                auto it = groups.find(c->KeepGroup);
                if (it == groups.end())
                    it = groups.emplace(c->KeepGroup, m_nextGroup++).first;
                group = it->second;
            }
            int height = c->Height;
            switch (c->kind()) {
            case ControlKind::Label:
                label(static_cast<const Label&>(*c), x0, y0 + shift, group);
                break;
            case ControlKind::Line: {
                const auto& l = static_cast<const Line&>(*c);
                line(l, x0, y0 + shift, group);
                // A line's height is its vertical extent, measured from its upper end (see topOf).
                height = std::abs(l.Y2 - l.Y1);
                break;
            }
            case ControlKind::PageBreak: {
                FlowItem f;
                // A page break takes up no height in the flow.
                f.top = f.bottom = y0 + shift + c->Top;
                f.pageBreak = true;
                m_out.push_back(f);
                break;
            }
            case ControlKind::Subreport:
                height = subreport(static_cast<const Subreport&>(*c), x0, y0 + shift);
                // Only growth is recorded. A missing, closed or fixed sub-report returns exactly
                // its designed height.
                if (height > c->Height)
                    grown.emplace_back(c->Top + c->Height, height - c->Height);
                break;
            case ControlKind::Chart:
                // A chart outside any keep group still gets a group of its own, so its frame, axes
                // and labels stay on one page.
                chart(static_cast<const Chart&>(*c), x0, y0 + shift, group ? group : m_nextGroup++);
                break;
            }
            // The section's height is the lowest shifted bottom, and never less than its designed
            // Height.
            bottom = std::max(bottom, top + shift + height);
        }
        return bottom;
    }

private:
    static int topOf(const Control& c)
    {
        if (c.kind() == ControlKind::Line) {
            const auto& l = static_cast<const Line&>(c);
            // Lines are ordered and shifted by their upper end.
            return std::min(l.Y1, l.Y2);
        }
        return c.Top;
    }

    // Items other than fitted text lines claim only their own rectangle.
    void push(PageItem item, int group)
    {
        const QRect r = item.rect;
        push(std::move(item), group, r);
    }

    // An item that goes onto a page as if it took the whole of span.
    void push(PageItem item, int group, const QRect& span)
    {
        FlowItem f;
        f.top = span.top();
        // Uses top plus height rather than QRect::bottom(), which is top + height - 1.
        f.bottom = span.top() + span.height();
        f.group = group;
        f.item = std::move(item);
        m_out.push_back(std::move(f));
    }

    // The text fitted into its box: one item per drawn line, each with the size it is
    // drawn at. The lines of one box stay on one page.
    void text(const QString& name, const QRect& r, const QString& s, const ReportFont& font, Align a, QColor color,
              int group)
    {
        const int fontIndex = fontIndexIn(m_fonts, font);
        // FitLabel decides the lines and their sizes. The font is registered even when no line
        // comes back.
        for (FittedLine& line : FitLabel(s, font, r)) {
            PageItem t;
            t.kind = ItemKind::Text;
            t.rect = line.rect;
            t.text = std::move(line.text);
            t.size = line.size;
            t.font = fontIndex;
            t.align = a;
            t.color = color.rgba();
            t.name = name;
            push(std::move(t), group, r);
        }
    }

    void segment(const QString& name, QLine ln, QColor color, int style, int group)
    {
        PageItem it;
        it.kind = ItemKind::Line;
        it.line = ln;
        // The bounding box covers both endpoints in any order. A horizontal line therefore has
        // height 0 and claims no vertical room.
        it.rect = QRect(QPoint(std::min(ln.x1(), ln.x2()), std::min(ln.y1(), ln.y2())),
                        QSize(std::abs(ln.dx()), std::abs(ln.dy())));
        it.color = color.rgba();
        it.lineStyle = style;
        it.name = name;
        push(std::move(it), group);
    }

    void frame(const QString& name, const QRect& r, QColor color, int group)
    {
        PageItem f;
        f.kind = ItemKind::Frame;
        f.rect = r;
        f.color = color.rgba();
        f.name = name;
        push(std::move(f), group);
    }

    void label(const Label& l, int x0, int y0, int group)
    {
        const QRect r(x0 + l.Left, y0 + l.Top, l.width, l.Height);
        // The frame is pushed first, so the text is drawn over it.
        if (l.Border)
            frame(l.Name, r, Qt::black, group);
        text(l.Name, r, l.Caption, l.Font, l.Alignment, l.ForeColor, group);
    }

    void line(const Line& l, int x0, int y0, int group)
    {
        // A transparent line produces no item at all.
        if (l.LineStyle == linestyle::Transparent)
            return;
        segment(l.Name, QLine(x0 + l.X1, y0 + l.Y1, x0 + l.X2, y0 + l.Y2), l.LineColor, l.LineStyle, group);
    }

    int subreport(const Subreport& s, int x0, int y0)
    {
        // A sub-report without a report object, or one that closes itself in its start event,
        // keeps its designed height and adds nothing.
        if (!s.object)
            return s.Height;
        Report& sub = *s.object;
        // The sub-report's events run at flatten time, and only its Detail section is laid out.
        // Its page header and footer are not used.
        raise(sub, "ReportStart()", [&] { sub.ActiveReport_ReportStart(); });
        if (sub.isClosed())
            return s.Height;
        raise(sub, "Detail_Format()", [&] { sub.Detail_Format(); });
        const size_t first = m_out.size();
        const int top = y0 + s.Top;
        // The sub-report's detail is flattened recursively into the same output, offset to the
        // control's position.
        const int content = section(sub.Detail, x0 + s.Left, top);
        if (s.CanGrow)
            return std::max(s.Height, content);
        // A fixed control shows only what fits in it.
        m_out.erase(std::remove_if(m_out.begin() + long(first), m_out.end(),
                                   [&](const FlowItem& f) { return f.top >= top + s.Height; }),
                    m_out.end());
        return s.Height;
    }

    void chart(const Chart& c, int x0, int y0, int group)
    {
        // The chart is drawn at fixed twip offsets inside its box. The plot leaves 1000 on the
        // left for Y labels, 700 above for the title, 750 below for X labels and the X title, and
        // 300 plus the legend's width on the right.
        const QRect box(x0 + c.Left, y0 + c.Top, c.width, c.Height);
        const QString n = c.Name;
        frame(n, box, Qt::black, group);
        ReportFont titleFont;
        titleFont.size = 12;
        titleFont.bold = true;
        ReportFont small;
        small.size = 8;
        text(n + QStringLiteral("/Title"), QRect(box.left(), box.top() + 60, box.width(), 330), c.Title, titleFont,
             Align::Center, Qt::black, group);

        // The legend is as wide as its longest name needs.
        int legendWidth = 0;
        if (c.ShowLegend) {
            // Example: a name 2000 twips wide gives a legend 2520 wide. Names narrower than 1180
            // leave the legend at 1700.
            legendWidth = 1700;
            for (const QString& name : c.SeriesNames)
                legendWidth = std::max(legendWidth, int(std::ceil(TextExtent(small, small.size, name).width())) + 520);
        }
        const QRect plot(box.left() + 1000, box.top() + 700, box.width() - 1000 - 300 - legendWidth,
                         box.height() - 700 - 750);

        struct Series { QString name; std::vector<QPointF> points; };
        std::vector<Series> series;
        double yMax = 0, yMin = 0;
        // Series k reads columns 2k and 2k+1 of each row. A row too short for that series is
        // skipped, and LeadingNumber gives each cell's number.
        for (int k = 0; k < c.SeriesNames.size(); ++k) {
            Series s{c.SeriesNames[k], {}};
            for (const QStringList& row : c.Rows) {
                if (row.size() <= 2 * k + 1)
                    continue;
                const double x = LeadingNumber(row[2 * k]);
                const double y = LeadingNumber(row[2 * k + 1]);
                // yMax and yMin start at 0, so the Y scale always includes 0.
                yMax = std::max(yMax, y);
                yMin = std::min(yMin, y);
                s.points.emplace_back(x, y);
            }
            series.push_back(std::move(s));
        }
        // Example: values up to 37 with no negatives give a top of 50 and a bottom of 0, so the
        // five Y divisions fall at 0, 10, 20, 30, 40 and 50.
        const double top = niceCeil(yMax);
        const double bottom = yMin < 0 ? -niceCeil(-yMin) : 0;
        // An empty or reversed X range spans 1, so px never divides by zero.
        const double xSpan = c.XMax > c.XMin ? c.XMax - c.XMin : 1;
        auto px = [&](double x) { return plot.left() + int(std::lround((x - c.XMin) / xSpan * plot.width())); };
        // py flips the axis: the scale's bottom maps to the plot's bottom edge and larger values
        // map upward.
        auto py = [&](double y) { return plot.bottom() - int(std::lround((y - bottom) / (top - bottom) * plot.height())); };

        segment(n + QStringLiteral("/XAxis"), QLine(plot.left(), plot.bottom(), plot.right(), plot.bottom()), Qt::black,
                linestyle::Solid, group);
        segment(n + QStringLiteral("/YAxis"), QLine(plot.left(), plot.top(), plot.left(), plot.bottom()), Qt::black,
                linestyle::Solid, group);
        // There is at least one X division. Each tick, both ends included, gets a label with its
        // value.
        const int divisions = std::max(1, c.XDivisions);
        for (int i = 0; i <= divisions; ++i) {
            const double x = c.XMin + xSpan * i / divisions;
            const int X = px(x);
            segment(n + QStringLiteral("/XTick"), QLine(X, plot.bottom(), X, plot.bottom() + 80), Qt::black,
                    linestyle::Solid, group);
            text(n + QStringLiteral("/XLabel"), QRect(X - 300, plot.bottom() + 100, 600, 220), ComputedText(x), small,
                 Align::Center, Qt::black, group);
        }
        constexpr int yDivisions = 5;
        for (int i = 0; i <= yDivisions; ++i) {
            const double y = bottom + (top - bottom) * i / yDivisions;
            const int Y = py(y);
            segment(n + QStringLiteral("/YGrid"), QLine(plot.left() - 80, Y, plot.right(), Y), QColor(192, 192, 192),
                    i == 0 ? linestyle::Transparent : linestyle::Dot, group);
            text(n + QStringLiteral("/YLabel"), QRect(plot.left() - 980, Y - 110, 860, 220), ComputedText(y), small,
                 Align::Right, Qt::black, group);
        }
        ReportFont axisFont;
        axisFont.size = 9;
        axisFont.bold = true;
        text(n + QStringLiteral("/XTitle"), QRect(plot.left(), plot.bottom() + 380, plot.width(), 260), c.XTitle,
             axisFont, Align::Center, Qt::black, group);
        text(n + QStringLiteral("/YTitle"), QRect(box.left() + 60, plot.top() - 330, 2000, 260), c.YTitle, axisFont,
             Align::Left, Qt::black, group);

        static const QColor colours[] = {QColor(0, 0, 255), QColor(0, 128, 0), QColor(255, 128, 0), QColor(255, 0, 0),
                                         QColor(128, 0, 128)};
        for (size_t k = 0; k < series.size(); ++k) {
            // Colours repeat after five series.
            const QColor col = colours[k % std::size(colours)];
            const QString sn = n + QStringLiteral("/Series") + QString::number(k + 1);
            const auto& pts = series[k].points;
            // Points are joined in row order, not sorted by X. A series with a single point draws
            // no segment.
            for (size_t i = 1; i < pts.size(); ++i)
                segment(sn, QLine(px(pts[i - 1].x()), py(pts[i - 1].y()), px(pts[i].x()), py(pts[i].y())), col,
                        linestyle::Solid, group);
            if (c.ShowLegend) {
                // Legend entries stack 300 twips apart, down from the plot's top.
                const int ly = plot.top() + int(k) * 300;
                const int lx = plot.right() + 200;
                segment(n + QStringLiteral("/LegendKey"), QLine(lx, ly + 130, lx + 300, ly + 130), col,
                        linestyle::Solid, group);
                text(n + QStringLiteral("/Legend"), QRect(lx + 380, ly, legendWidth - 480, 260), series[k].name, small,
                     Align::Left, Qt::black, group);
            }
        }
    }

    std::vector<ReportFont>& m_fonts;
    std::vector<FlowItem>& m_out;
    int& m_nextGroup;
};

} // namespace

// The run's state: the fonts all its items index into, the flattened detail items, and the bands
// prepare builds. nextGroup keeps keep group numbers unique across the run, headers and footers
// included.
struct ReportRun::Flow {
    std::vector<ReportFont> fonts;
    std::vector<FlowItem> items;
    std::vector<Band> bands;
    int nextGroup = 1;
};

ReportRun::ReportRun(std::shared_ptr<Report> report) : m_report(std::move(report)), m_flow(std::make_unique<Flow>()) {}

ReportRun::~ReportRun() = default;

void ReportRun::prepare()
{
    // Set first, so layOut does not prepare a closed report a second time.
    m_prepared = true;
    Report& r = *m_report;
    raise(r, "ReportStart()", [&] { r.ActiveReport_ReportStart(); });
    if (r.isClosed())
        return;
    raise(r, "Detail_Format()", [&] { r.Detail_Format(); });

    Flow& f = *m_flow;
    // Detail is flattened from flow y 0, and layOut adds each page's body top later. x already
    // includes the left margin.
    Flattener(f.fonts, f.items, f.nextGroup).section(r.Detail, r.LeftMargin, 0);

    // Units: an item, a whole keep group, or a page break; then bands of units
    // that overlap in height.
    std::vector<Band> units;
    std::unordered_map<int, size_t> groupUnit;
    for (size_t i = 0; i < f.items.size(); ++i) {
        const FlowItem& it = f.items[i];
        // The first item of a group opens a unit. Later items of the same group widen that unit,
        // whatever items lie between them.
        if (it.group) {
            auto g = groupUnit.find(it.group);
            if (g != groupUnit.end()) {
                Band& u = units[g->second];
                u.top = std::min(u.top, it.top);
                u.bottom = std::max(u.bottom, it.bottom);
                u.items.push_back(int(i));
                continue;
            }
            groupUnit.emplace(it.group, units.size());
        }
        units.push_back(Band{it.top, it.bottom, {int(i)}, it.pageBreak});
    }
    // Units sort by top, and a break comes before anything starting at its height, so that content
    // goes onto the new page.
    std::stable_sort(units.begin(), units.end(), [](const Band& a, const Band& b) {
        if (a.top != b.top)
            return a.top < b.top;
        return a.pageBreak && !b.pageBreak; // a break comes before what starts where it stands
    });
    for (Band& u : units) {
        // A unit joins the last band when it starts above that band's bottom and neither is a
        // break. Example: units at 0-200 and 150-400 form one band from 0 to 400, while a unit
        // starting at 400 opens a new band, since touching is not overlapping.
        if (!f.bands.empty() && !u.pageBreak && !f.bands.back().pageBreak && u.top < f.bands.back().bottom) {
            Band& b = f.bands.back();
            b.bottom = std::max(b.bottom, u.bottom);
            b.items.insert(b.items.end(), u.items.begin(), u.items.end());
        } else {
            f.bands.push_back(std::move(u));
        }
    }
}

Document ReportRun::layOut(const PageGeometry& geometry)
{
    if (!m_prepared)
        prepare();
    Report& r = *m_report;
    Document doc;
    doc.title = r.Caption;
    doc.geometry = geometry;
    // A closed report yields a document with no pages.
    doc.closed = r.isClosed();
    if (doc.closed)
        return doc;
    Flow& f = *m_flow;
    doc.fonts = f.fonts;

    const int bodyTop = r.TopMargin + r.PageHeader.Height;
    const int bodyBottom = geometry.height - r.BottomMargin - r.PageFooter.Height;
    // The body is at least one inch tall, even when margins, header and footer leave less.
    // Example: Letter with 360 twip margins and no header or footer gives 15840 - 720 = 15120.
    const int room = std::max(1440, bodyBottom - bodyTop);

    // The first page exists from the start. newPage adds another page only when the current one
    // holds an item, so leading or consecutive breaks leave no blank page.
    doc.pages.emplace_back();
    int pageStart = 0;  // the flow's y at the top of the current page's body
    bool filled = false;
    auto newPage = [&](int start) {
        if (filled)
            doc.pages.emplace_back();
        filled = false;
        pageStart = start;
    };
    auto place = [&](const FlowItem& it) {
        PageItem p = it.item;
        // dy turns flow y into page y. An item at flow 20000 on a page whose body starts at flow
        // 15000 lands at bodyTop + 5000.
        const int dy = bodyTop - pageStart;
        p.rect.translate(0, dy);
        p.line.translate(0, dy);
        doc.pages.back().items.push_back(std::move(p));
        filled = true;
    };
    for (const Band& b : f.bands) {
        if (b.pageBreak) {
            newPage(b.top);
            continue;
        }
        // A band that would end past the body starts a new page at its own top. A band taller than
        // the whole body is then placed item by item.
        if (b.bottom - pageStart > room)
            newPage(b.top);
        if (b.bottom - b.top <= room) {
            for (int i : b.items)
                place(f.items[size_t(i)]);
            continue;
        }
        // Taller than a page: its items go on one by one.
        std::vector<int> items = b.items;
        std::stable_sort(items.begin(), items.end(),
                         [&](int x, int y) { return f.items[size_t(x)].top < f.items[size_t(y)].top; });
        for (int i : items) {
            const FlowItem& it = f.items[size_t(i)];
            // Each item that would end past the body starts a new page at its own top. An item
            // taller than the body still goes onto the page it starts on.
            if (it.bottom - pageStart > room)
                newPage(it.top);
            place(it);
        }
    }

    // Page header and footer on every page; the footer's event sees the page number.
    std::vector<FlowItem> header;
    // The header is flattened once and copied onto every page, since no event runs for it.
    Flattener(doc.fonts, header, f.nextGroup).section(r.PageHeader, r.LeftMargin, r.TopMargin);
    // The same line as bodyBottom: the footer's height plus the bottom margin above the paper's
    // bottom edge.
    const int footerTop = geometry.height - r.BottomMargin - r.PageFooter.Height;
    for (size_t p = 0; p < doc.pages.size(); ++p) {
        Page& page = doc.pages[p];
        // Body items are moved out so the drawing order becomes header, then body, then footer.
        std::vector<PageItem> body = std::move(page.items);
        page.items.clear();
        page.items.reserve(header.size() + body.size() + 4);
        for (const FlowItem& h : header)
            page.items.push_back(h.item);
        for (PageItem& b : body)
            page.items.push_back(std::move(b));
        // The page number is set before the footer event and the footer is flattened after it, so
        // the event's changes to footer labels show on this page.
        r.m_pageNumber = int(p) + 1;
        raise(r, "PageFooter_BeforePrint()", [&] { r.PageFooter_BeforePrint(); });
        std::vector<FlowItem> footer;
        // The footer is flattened again on each page, because its event may have changed its
        // controls.
        Flattener(doc.fonts, footer, f.nextGroup).section(r.PageFooter, r.LeftMargin, footerTop);
        for (FlowItem& ft : footer)
            page.items.push_back(std::move(ft.item));
    }
    return doc;
}

Document LayOut(std::shared_ptr<Report> report, const PageGeometry& geometry)
{
    ReportRun run(std::move(report));
    return run.layOut(geometry);
}

// --- the page model's look-ups ---

PageGeometry PageGeometry::fromPageLayout(const QPageLayout& layout)
{
    PageGeometry g;
    g.pageSize = layout.pageSize();
    // The page's full size, margins included, in twips. Letter's 8.5 by 11 inches gives 12240 by
    // 15840.
    const QRectF full = layout.fullRect(QPageLayout::Inch);
    g.width = int(std::lround(full.width() * 1440));
    g.height = int(std::lround(full.height() * 1440));
    return g;
}

const PageItem* Document::find(int page, const QString& name) const
{
    if (page < 0 || page >= pageCount())
        return nullptr;
    // A text item wins over any earlier frame or line with the same name. Without a text, the
    // first match is returned.
    const PageItem* any = nullptr;
    for (const PageItem& it : pages[size_t(page)].items)
        if (it.name == name) {
            if (it.kind == ItemKind::Text)
                return &it;
            if (!any)
                any = &it;
        }
    return any;
}

std::vector<const PageItem*> Document::findAll(int page, const QString& name) const
{
    std::vector<const PageItem*> out;
    if (page >= 0 && page < pageCount())
        for (const PageItem& it : pages[size_t(page)].items)
            if (it.name == name)
                out.push_back(&it);
    return out;
}

QStringList Document::texts(int page) const
{
    QStringList out;
    if (page >= 0 && page < pageCount())
        for (const PageItem& it : pages[size_t(page)].items)
            if (it.kind == ItemKind::Text)
                out << it.text;
    return out;
}

// Only an exact match with a whole item's text counts, so a caption fitted onto several lines is
// found one line at a time.
int Document::pageOf(const QString& text) const
{
    for (int p = 0; p < pageCount(); ++p)
        for (const PageItem& it : pages[size_t(p)].items)
            if (it.kind == ItemKind::Text && it.text == text)
                return p;
    return -1;
}

int Document::fontIndex(const ReportFont& f)
{
    return fontIndexIn(fonts, f);
}

} // namespace plenara::report
