#pragma once
// What a user finds clipped in a page or a window: a box narrower than its text (it
// shows another number: "200" for 1200), a caption cut or elided, a button whose
// caption is cut, a table cell narrower than its text, a control drawn over another ("14CFM") or reaching outside the
// widget that holds it. For the widget tests only (they link Qt Widgets).
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

namespace plenara::test {

namespace fit {

// The kinds of widget a user reads or works; their inner parts are theirs.
inline bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabBar*>(w);
}

inline bool isInnerPart(const QWidget* w, const QWidget* root)
{
    for (const QWidget* p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

inline QRect inRoot(const QWidget* w, const QWidget* root)
{
    return QRect(w->mapTo(root, QPoint(0, 0)), w->size());
}

inline QString describe(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->text();
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// The room a line edit has for its text, as its own painting works it out.
inline int textRoom(const QLineEdit* e)
{
    QStyleOptionFrame opt;
    opt.initFrom(e);
    opt.rect = e->contentsRect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (e->isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    r = r.marginsRemoved(e->textMargins());
    const int horizontalMargin = 2; // QLineEdit's own, on either side
    return r.width() - 2 * horizontalMargin;
}

// The width a line edit's text takes, cursor and bearings included.
inline int textWidth(const QLineEdit* e)
{
    const QFontMetrics fm = e->fontMetrics();
    return fm.horizontalAdvance(e->text()) + 1 + qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing());
}

// The width a button needs to show its caption whole: a check box its box and
// text, a push button its text within its margins (not the style's wider minimum).
inline int buttonNeeds(const QAbstractButton* b)
{
    if (!qobject_cast<const QPushButton*>(b))
        return b->minimumSizeHint().width();
    return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() +
           b->style()->pixelMetric(QStyle::PM_ButtonMargin) + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

} // namespace fit

// Lets the layouts of w settle and repaint.
inline void Settle(QWidget* w)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    w->update();
}

// Whether w is wholly in view, without scrolling the page that holds it.
inline bool InView(QWidget* w)
{
    QWidget* viewport = w->parentWidget();
    while (viewport && !qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()))
        viewport = viewport->parentWidget();
    if (!viewport)
        return w->isVisible();
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    return w->isVisible() && viewport->rect().contains(r);
}

// Keeps a picture of w as name.png in the folder PLENARA_GRAB_DIR names, if any.
inline void KeepPicture(QWidget* w, QString name)
{
    const QByteArray folder = qgetenv("PLENARA_GRAB_DIR");
    if (folder.isEmpty())
        return;
    name.replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(':'));
    w->grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The first thing within root that a user would find clipped, described; empty when
// every box shows its text whole, every caption has its room and no control lies
// over another or outside the widget holding it.
inline QString FirstClipped(QWidget* root)
{
    using namespace fit;
    for (QLineEdit* e : root->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(root) || e->text().isEmpty())
            continue;
        if (textWidth(e) > textRoom(e))
            return QStringLiteral("%1: text %2 px, room %3 px").arg(describe(e)).arg(textWidth(e)).arg(textRoom(e));
    }

    for (QLabel* l : root->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(root) || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        if (l->text().contains(QChar(0x2026)))
            return describe(l) + QStringLiteral(" is elided");
        const bool fits = l->wordWrap() ? l->height() >= l->heightForWidth(l->width())
                                        : l->width() >= l->minimumSizeHint().width();
        if (!fits)
            return QStringLiteral("%1 is cut: %2x%3").arg(describe(l)).arg(l->width()).arg(l->height());
    }
    for (QTableView* t : root->findChildren<QTableView*>()) {
        if (!t->isVisibleTo(root) || !t->model())
            continue;
        const int margin = t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1;
        for (int row = 0; row < qMin(t->model()->rowCount(), 200); ++row)
            for (int column = 0; column < t->model()->columnCount(); ++column) {
                if (t->isColumnHidden(column))
                    continue;
                const QString text = t->model()->index(row, column).data().toString();
                if (t->wordWrap()) {
                    // A wrapping cell needs the height of its lines.
                    const QRect lines = t->fontMetrics().boundingRect(
                        QRect(0, 0, t->columnWidth(column) - 2 * margin, 100000), Qt::TextWordWrap, text);
                    if (lines.height() <= t->rowHeight(row) && lines.width() <= t->columnWidth(column) - 2 * margin)
                        continue;
                }
                const int needs = t->fontMetrics().horizontalAdvance(text) + 2 * margin;
                if (t->columnWidth(column) < needs)
                    return QStringLiteral("%1 cell %2,%3 \"%4\" is cut: %5 px, needs %6 px")
                        .arg(describe(t))
                        .arg(row)
                        .arg(column)
                        .arg(text)
                        .arg(t->columnWidth(column))
                        .arg(needs);
            }
    }
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(root) || b->text().isEmpty() || isInnerPart(b, root))
            continue;
        if (b->width() < buttonNeeds(b))
            return QStringLiteral("%1 is cut: %2 px, needs %3 px").arg(describe(b)).arg(b->width()).arg(buttonNeeds(b));
    }

    QList<QWidget*> controls;
    for (QWidget* c : root->findChildren<QWidget*>())
        if (!c->isWindow() && c->isVisibleTo(root) && isControl(c) && !isInnerPart(c, root) && !c->size().isEmpty())
            controls << c;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* c = controls[i];
        if (c->parentWidget() != root && !c->parentWidget()->rect().contains(c->geometry()))
            return describe(c) + QStringLiteral(" reaches outside ") + describe(c->parentWidget());
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* d = controls[j];
            if (c->isAncestorOf(d) || d->isAncestorOf(c))
                continue;
            if (inRoot(c, root).intersects(inRoot(d, root)))
                return describe(c) + QStringLiteral(" overlaps ") + describe(d);
        }
    }
    return {};
}

} // namespace plenara::test
