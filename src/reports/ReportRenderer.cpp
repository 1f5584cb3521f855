/*
 * Turns a laid-out document into painter calls on any paged device, and writes it to a PDF through
 * a save file. RenderDocument scales twips to device pixels for each page and passes the page to
 * drawPage. drawPage walks the items in order and changes the font or pen only when they differ
 * from the last ones set. WritePdf sets up the writer's paper, renders, then commits the save
 * file. On any failure it logs the reason and hands it back.
 */
#include "ReportRenderer.h"
#include "TextFit.h"
#include "core/ErrorLog.h"

#include <QSaveFile>
#include <QFont>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <map>

namespace plenara::report {

namespace {

// Each text is one line, already fitted into its box by the layout.
int flagsOf(Align a)
{
    switch (a) {
    case Align::Left: return Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    case Align::Center: return Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
    case Align::Right: return Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine;
    }
    // Reached only for an Align value outside the three named ones.
    return Qt::AlignLeft | Qt::TextSingleLine;
}

Qt::PenStyle penStyle(int style)
{
    switch (style) {
    case linestyle::Dash: return Qt::DashLine;
    case linestyle::Dot: return Qt::DotLine;
    // Transparent, and any number not named here, draws as a solid line.
    default: return Qt::SolidLine;
    }
}

// At 1440 twips per inch and 96 pixels per inch, 1440 / 96 = 15.
constexpr int PenWidth = 15; // one screen pixel, in twips

// The fonts of a document at the sizes its texts are drawn at.
class FontCache {
public:
    explicit FontCache(const Document& doc) : m_doc(doc) {}
    const QFont* get(int index, double size)
    {
        if (index < 0 || index >= int(m_doc.fonts.size()))
            return nullptr;
        const ReportFont& f = m_doc.fonts[size_t(index)];
        // A size of 0 or less means the font's own point size.
        const double s = size > 0 ? size : f.size;
        // Sizes are keyed in hundredths of a point, so 9.996 and 10.004 both round to 1000 and
        // share one QFont.
        const auto key = std::make_pair(index, int(std::lround(s * 100)));
        auto it = m_fonts.find(key);
        if (it == m_fonts.end())
            it = m_fonts.emplace(key, ReportQFont(f, s)).first;
        return &it->second;
    }

private:
    const Document& m_doc;
    std::map<std::pair<int, int>, QFont> m_fonts;
};

// The grey of a colour, as a grayscale printer shows it.
QColor greyOf(QRgb c)
{
    const int g = qGray(c);
    return QColor(g, g, g, qAlpha(c));
}

void drawPage(const Document& doc, const Page& page, QPainter& p, FontCache& fonts, bool grayscale)
{
    const QFont* font = nullptr;
    QRgb penColor = 0;
    int penStyle_ = -1;
    bool penSet = false;
    // Sets the pen only when the colour or style differs from the last pen. penSet forces the
    // first call through, because the starting penColor of 0 could equal an item's colour.
    auto pen = [&](QRgb c, int style) {
        if (penSet && c == penColor && style == penStyle_)
            return;
        QPen q(grayscale ? greyOf(c) : QColor::fromRgba(c), PenWidth, penStyle(style));
        // Flat caps end a line at its endpoints rather than extending it by half the pen width.
        q.setCapStyle(Qt::FlatCap);
        p.setPen(q);
        penColor = c;
        penStyle_ = style;
        penSet = true;
    };
    for (const PageItem& it : page.items) {
        switch (it.kind) {
        case ItemKind::Text:
            // An empty text changes neither the font nor the pen.
            if (it.text.isEmpty())
                break;
            // An unknown font index leaves the previous font on the painter.
            if (const QFont* f = fonts.get(it.font, it.size); f && f != font) {
                p.setFont(*f);
                font = f;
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
    // Zero margins in full-page mode put the painter's origin at the paper's corner, where the
    // layout's twips start.
    QPageLayout layout(doc.geometry.pageSize, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
}

bool RenderDocument(const Document& doc, QPainter& painter, QPagedPaintDevice& device, const std::vector<int>& pages,
                    bool grayscale)
{
    FontCache fonts(doc);

    // Twips to device pixels; in the standard mode the origin sits at the margins.
    const QPageLayout layout = device.pageLayout();
    const double dpi = device.logicalDpiX();
    QPointF origin;
    if (layout.mode() != QPageLayout::FullPageMode)
        origin = layout.paintRect(QPageLayout::Inch).topLeft() * 1440.0;
    std::vector<int> order = pages;
    // An empty page list means every page, in document order.
    if (order.empty())
        for (int i = 0; i < doc.pageCount(); ++i)
            order.push_back(i);
    bool first = true;
    for (int i : order) {
        // Out-of-range indexes are skipped and start no device page.
        if (i < 0 || i >= doc.pageCount())
            continue;
        // The device already has a page open when the painter begins, so newPage is called only
        // between pages.
        if (!first && !device.newPage())
            return false;
        first = false;
        // save and restore keep the scale and translation from adding up across pages.
        painter.save();
        painter.scale(dpi / 1440.0, dpi / 1440.0);
        painter.translate(-origin);
        drawPage(doc, doc.pages[size_t(i)], painter, fonts, grayscale);
        painter.restore();
    }
    return true;
}

bool WritePdf(const Document& doc, const QString& path, const PdfOutput& output, QString* reason)
{
    QString why;
    // The lambda ends the save file before logging. Inside it, the inner block ends the writer and
    // its painter before commit runs.
    const bool written = [&] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            why = file.errorString();
            return false;
        }
        {
            QPdfWriter writer(&file);
            writer.setResolution(output.resolution);
            writer.setTitle(doc.title);
            writer.setCreator(QStringLiteral("Plenara"));
            if (output.layout.isValid())
                writer.setPageLayout(output.layout);
            else
                PreparePaper(writer, doc);
            QPainter painter;
            if (!painter.begin(&writer)) {
                // If begin fails and the file gives no error text, a fixed reason is used.
                why = file.errorString().isEmpty() ? QStringLiteral("the PDF could not be started") : file.errorString();
                // cancelWriting discards the temporary file, so a file already at path stays as it
                // was.
                file.cancelWriting();
                return false;
            }
            const bool drawn = RenderDocument(doc, painter, writer, output.pages, output.grayscale);
            painter.end();
            if (!drawn) {
                why = QStringLiteral("a page could not be started");
                file.cancelWriting();
                return false;
            }
        }
        // Every write of the PDF went to the save file; one that failed (a full disk)
        // makes the commit fail and leaves no file behind.
        if (!file.commit()) {
            why = file.errorString();
            return false;
        }
        return true;
    }();
    // Each failure is logged once, here. An empty reason becomes "unknown error", and reason is
    // written only on failure and only when not null.
    if (!written) {
        if (why.isEmpty())
            why = QStringLiteral("unknown error");
        LogError(QStringLiteral("75"), QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + why,
                 QStringLiteral("Plenara"), QStringLiteral("ReportRenderer"), QStringLiteral("WritePdf()"));
        if (reason)
            *reason = why;
    }
    return written;
}

bool WritePdf(const Document& doc, const QString& path)
{
    // Default output: the document's own paper without margins, 1200 dpi, every page, in colour.
    return WritePdf(doc, path, PdfOutput{});
}

} // namespace plenara::report
