#pragma once
// The laid-out pages: for each page, the texts, lines and frames to draw, in twips
// from the top left corner of the paper. The renderer draws it on any paged
// device; tests read it directly.
#include "ReportControls.h"

#include <QLine>
#include <QPageLayout>
#include <QRect>
#include <QRgb>
#include <vector>

namespace plenara::report {

struct PageGeometry {
    int width = 12240;  // US Letter, 8.5 x 11 inches
    int height = 15840;
    QPageSize pageSize{QPageSize::Letter};

    static PageGeometry Letter() { return {}; }
    // The paper of a printer's or writer's page layout.
    static PageGeometry fromPageLayout(const QPageLayout& layout);
    bool operator==(const PageGeometry& o) const { return width == o.width && height == o.height; }
};

enum class ItemKind { Text, Line, Frame };

struct PageItem {
    ItemKind kind = ItemKind::Text;
    QRect rect;          // text box, frame, or the line's bounding box
    QLine line;          // lines: from (X1, Y1) to (X2, Y2)
    QString text;        // one line, as drawn
    int font = -1;       // index into Document::fonts
    double size = 0;     // the point size the text is drawn at (the font's own, or smaller to fit)
    Align align = Align::Left;
    QRgb color = 0xff000000;
    int lineStyle = linestyle::Solid;
    QString name;        // the control it was made from
};

struct Page {
    std::vector<PageItem> items;
};

struct Document {
    QString title;
    PageGeometry geometry;
    std::vector<ReportFont> fonts;
    std::vector<Page> pages;
    bool closed = false; // the report closed itself from its start event

    int pageCount() const { return int(pages.size()); }
    // The item of the page made from the named control (its text before its frame),
    // or nullptr.
    const PageItem* find(int page, const QString& name) const;
    // Every item of the page made from the named control, in drawing order.
    std::vector<const PageItem*> findAll(int page, const QString& name) const;
    // The page's texts in drawing order.
    QStringList texts(int page) const;
    // Index of the first page holding the text (exactly), or -1.
    int pageOf(const QString& text) const;
    int fontIndex(const ReportFont& f);
};

} // namespace plenara::report
