#include "ReportRenderer.h"
#include "core/ErrorLog.h"

#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

namespace plenara::report {

namespace {

// Font sizes go in as pixels of the twips space (20 twips to the point), so the
// painter's scale makes them right on any device resolution.
QFont qtFont(const ReportFont& f)
{
    QFont q(f.family);
    q.setPixelSize(std::max(1, int(std::lround(f.size * 20))));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    return q;
}

int flagsOf(Align a)
{
    switch (a) {
    case Align::Left: return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    case Align::Center: return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    case Align::Right: return Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    }
    return Qt::AlignLeft;
}

Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case linestyle::Dash: return Qt::DashLine;
    case linestyle::Dot: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

constexpr int PenWidth = 15; // one screen pixel, in twips

void drawPage(const Document& doc, const Page& page, QPainter& p, const std::vector<QFont>& fonts)
{
    int font = -1;
    QRgb penColor = 0;
    int penStyle_ = -1;
    bool penSet = false;
    auto pen = [&](QRgb c, int style) {
        if (penSet && c == penColor && style == penStyle_)
            return;
        QPen q(QColor::fromRgba(c), PenWidth, penStyle(style));
        q.setCapStyle(Qt::FlatCap);
        p.setPen(q);
        penColor = c;
        penStyle_ = style;
        penSet = true;
    };
    for (const PageItem& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
            if (it.text.isEmpty())
                break;
            if (it.font != font && it.font >= 0 && it.font < int(fonts.size())) {
                p.setFont(fonts[size_t(it.font)]);
                font = it.font;
            }
            pen(it.color, linestyle::Solid);
            p.drawText(it.rect, flagsOf(it.align), it.text);
            break;
        case ItemKind::Line:
            pen(it.color, it.lineStyle);
            p.drawLine(it.line);
            break;
        case ItemKind::Frame:
            pen(it.color, linestyle::Solid);
            p.setBrush(Qt::NoBrush);
            p.drawRect(it.rect);
            break;
        }
    }
    Q_UNUSED(doc)
}

} // namespace

void PreparePaper(QPagedPaintDevice& device, const Document& doc)
{
    QPageLayout layout(doc.geometry.pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool RenderDocument(const Document& doc, QPainter& painter, QPagedPaintDevice& device)
{
    std::vector<QFont> fonts;
    fonts.reserve(doc.fonts.size());
    for (const ReportFont& f : doc.fonts)
        fonts.push_back(qtFont(f));

    // Twips to device pixels; in the standard mode the origin sits at the margins.
    const QPageLayout layout = device.pageLayout();
    const double dpi = device.logicalDpiX();
    QPointF origin;
    if (layout.mode() != QPageLayout::FullPageMode)
        origin = layout.paintRect(QPageLayout::Inch).topLeft() * 1440.0;
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.save();
        painter.scale(dpi / 1440.0, dpi / 1440.0);
        painter.translate(-origin);
        drawPage(doc, doc.pages[size_t(i)], painter, fonts);
        painter.restore();
    }
    return true;
}

bool WritePdf(const Document& doc, const QString& path)
{
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setTitle(doc.title);
    writer.setCreator(QStringLiteral("Plenara"));
    PreparePaper(writer, doc);
    QPainter painter;
    if (!painter.begin(&writer)) {
        LogError(QStringLiteral("75"), QStringLiteral("Cannot write ") + path, QStringLiteral("Plenara"),
                 QStringLiteral("ReportRenderer"), QStringLiteral("WritePdf()"));
        return false;
    }
    const bool ok = RenderDocument(doc, painter, writer);
    painter.end();
    if (!ok || !QFile::exists(path)) {
        LogError(QStringLiteral("75"), QStringLiteral("Cannot write ") + path, QStringLiteral("Plenara"),
                 QStringLiteral("ReportRenderer"), QStringLiteral("WritePdf()"));
        return false;
    }
    return true;
}

} // namespace plenara::report
