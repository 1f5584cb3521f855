#pragma once
// The texts a widget actually paints, its children's included, in painting order:
// what the user sees, which need not be the text the widget holds (a line cut with
// "…", a wrapped line). For the widget tests only (they link Qt Widgets).
#include <QEvent>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QStringList>
#include <QWidget>

namespace plenara::test {

namespace paint {

// A paint engine that draws nothing and keeps the text of every text item.
class TextEngine : public QPaintEngine {
public:
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QStringList texts;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override { texts << item.text(); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawRects(const QRect*, int) override {}
    void drawLines(const QLineF*, int) override {}
    void drawLines(const QLine*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawEllipse(const QRect&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawPoints(const QPoint*, int) override {}
    Type type() const override { return QPaintEngine::User; }
};

// A device of the widget's size whose engine keeps the texts.
class TextDevice : public QPaintDevice {
public:
    explicit TextDevice(const QWidget* w) : m_size(w->size()), m_dpiX(w->logicalDpiX()), m_dpiY(w->logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmDpiX:
        case PdmPhysicalDpiX: return m_dpiX;
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_dpiY;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSize m_size;
    int m_dpiX, m_dpiY;
    mutable TextEngine m_engine;
};

} // namespace paint

// The non-empty texts w paints, children included, as it would on screen now.
inline QStringList PaintedTexts(QWidget* w)
{
    // The widget paints into a picture as on screen; the picture is played back
    // into a device that keeps only the texts.
    QPicture picture;
    w->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    paint::TextDevice device(w);
    {
        QPainter p(&device);
        picture.play(&p);
    }
    QStringList out;
    for (const QString& t : device.texts())
        if (!t.trimmed().isEmpty())
            out << t;
    return out;
}

// The text a line edit showed the last time it painted itself, for a test that the
// window paints each key before the next.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QLineEdit* edit) : m_edit(edit) { edit->installEventFilter(this); }
    QString painted() const { return m_painted; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = m_edit->text();
        return false;
    }

private:
    QLineEdit* m_edit;
    QString m_painted;
};

} // namespace plenara::test
