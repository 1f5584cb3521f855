/*
 * Draws a status text that is always two lines high. setText, a font change and a resize each run
 * layOut, which word-wraps the text into at most two lines in m_lines and puts the whole text in
 * the tooltip. paintEvent then draws those lines one line spacing apart. The fixed height comes
 * from the font alone, so the widget never grows or shrinks with its text.
 */
#include "StatusLine.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace plenara {

namespace {
constexpr int Lines = 2;
constexpr int Margin = 2;
} // namespace

StatusLine::StatusLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("lblStatus"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height is fixed from the font, e.g. a line spacing of 16 gives 16 * 2 + 2 * 2 = 36
    // pixels.
    setFixedHeight(fullHeight());
}

void StatusLine::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Another font: two of its lines high again, and the text wrapped anew.
    if (event->type() == QEvent::FontChange) {
        setFixedHeight(fullHeight());
        layOut();
    }
}

int StatusLine::lineHeight() const
{
    return fontMetrics().lineSpacing();
}

int StatusLine::fullHeight() const
{
    return lineHeight() * Lines + 2 * Margin;
}

QSize StatusLine::sizeHint() const
{
    // The width is forty widths of "0"; the minimum hint is ten.
    return {fontMetrics().horizontalAdvance(QStringLiteral("0")) * 40, fullHeight()};
}

QSize StatusLine::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("0")) * 10, fullHeight()};
}

void StatusLine::setText(const QString& text)
{
    // An unchanged text skips the relayout and the repaint.
    if (text == m_text)
        return;
    m_text = text;
    layOut();
}

QString StatusLine::shownText() const
{
    return m_lines.join(QLatin1Char('\n'));
}

void StatusLine::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void StatusLine::layOut()
{
    // Word-wrapped into the width; the last line takes the rest of the text and is
    // cut with "…" where it does not fit.
    const QFontMetrics fm = fontMetrics();
    // qMax keeps the wrap width at 1 or more when the widget is narrower than its two margins.
    const int width = qMax(1, this->width() - 2 * Margin);
    // Blank lines are dropped, so "a\n\nb" takes two rows, not three.
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList lines;
    bool cut = false;
    for (int p = 0; p < paragraphs.size() && lines.size() < Lines; ++p) {
        QTextLayout layout(paragraphs[p], font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            // Once one line is taken, the second line gets everything from here on, with later
            // paragraphs joined by spaces. For example, "A\nB\nC" with each paragraph fitting on
            // one line shows "A", then "B C", cut with "…" if too wide.
            if (lines.size() == Lines - 1) {
                QStringList rest{paragraphs[p].mid(line.textStart())};
                rest += paragraphs.mid(p + 1);
                const QString last = rest.join(QLatin1Char(' ')).trimmed();
                const QString shown = fm.elidedText(last, Qt::ElideRight, width);
                // cut is set only when elidedText shortened the text.
                cut = shown != last;
                lines << shown;
                break;
            }
            lines << paragraphs[p].mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    m_lines = lines;
    m_elided = cut;
    setToolTip(m_text);
    update();
}

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    int y = Margin;
    for (const QString& l : m_lines) {
        // Each line gets its own row, lineHeight tall and inside the margins, and is centred
        // vertically in it.
        painter.drawText(QRect(Margin, y, width() - 2 * Margin, lineHeight()), Qt::AlignLeft | Qt::AlignVCenter, l);
        y += lineHeight();
    }
}

} // namespace plenara
