// Every page of the editor area on the real main window at a laptop's sizes. A box
// too narrow for its value shows another number ("200" for 1200, ".44" for 0.44); a
// page squeezed below its minimum draws its boxes over their units ("14CFM"); a cut
// caption or an elided one hides what a box is. At the size the window first opens
// at, at 1024 x 700 and at 1280 x 800 every page, the settings screen's tabs
// included, must show every box's text whole, give every caption its room, and lay
// no control over another: where room runs out, the page scrolls. PLENARA_GRAB_DIR names a folder to keep a picture of each case in.
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/editors/HotSpotPicture.h"
#include "gui/jobinfo/SetupScreen.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A large house: a 12,000 CFM system (losses 0.44 in. w.c., ESP 0.8) with a long
// supply trunk and a return trunk, each with a 1,400 CFM runout far down the trunk.
const char* const job = R"(
Node | Parent | Tag        | Name                 | unsaved | Expanded | ESP | CPL  | CFM   | sp5   | sp6   | sp7   | sp8   | sp9  | sp10  | sp11  | sp12  | sp13  | sp14  | sp15  | sp16 | Length | Run   | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname       | mancfmcksa | mancfmsa | mancfmckra | mancfmra
0    | ~      | load       | 2. Plenara           | 0       | 1        | ~   | ~    | ~     | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | ~      | ~       | ~          | ~            | ~              | ~          | ~        | ~          | ~
1    | 0      | system     | Main Floor           | 0       | 1        | 0.8 | 0.44 | 12000 | 0.125 | 0.035 | 0.035 | 0.035 | 0.05 | 0.035 | 0.025 | 0.025 | 0.025 | 0.025 | 0.015 | 0.01 | ~      | ~     | ~      | ~       | ~          | ~            | ~              | ~          | ~        | ~          | ~
2    | 1      | trunk      | Supply Trunk ST- 01  | 0       | 1        | ~   | ~    | 12000 | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | 125.5  | 125.5 | 112.5  | ~       | ~          | ~            | ~              | 1          | 12000    | ~          | ~
3    | 2      | runout     | Master Bedroom SR-12 | 0       | 0        | ~   | ~    | 1400  | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | 87.5   | 25.5    | 112.5      | 12           | Master Bedroom | ~          | ~        | ~          | ~
4    | 1      | returntnk  | Return Trunk RT- 01  | 0       | 1        | ~   | ~    | 12000 | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | 98.5   | 98.5  | 112.5  | ~       | ~          | ~            | ~              | ~          | ~        | 1          | 12000
5    | 4      | ReturnRout | Master Bedroom RR-12 | 0       | 0        | ~   | ~    | 1400  | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | 87.5   | 25.5    | 97.5       | 12           | Master Bedroom | ~          | ~        | ~          | ~
)";

// The kinds of widget a user reads or works; their inner parts are theirs.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const QTabBar*>(w) ||
           qobject_cast<const HotSpotPicture*>(w);
}

bool isInnerPart(const QWidget* w, const QWidget* page)
{
    for (const QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

QRect inPage(const QWidget* w, const QWidget* page)
{
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

QString describe(const QWidget* w)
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
int textRoom(const QLineEdit* e)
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
int textWidth(const QLineEdit* e)
{
    const QFontMetrics fm = e->fontMetrics();
    return fm.horizontalAdvance(e->text()) + 1 + qMax(0, -fm.minLeftBearing()) + qMax(0, -fm.minRightBearing());
}

// The width a button needs to show its caption whole: a check box its box and
// text, a push button its text within its margins (not the style's wider minimum).
int buttonNeeds(const QAbstractButton* b)
{
    if (!qobject_cast<const QPushButton*>(b))
        return b->minimumSizeHint().width();
    return b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width() +
           b->style()->pixelMetric(QStyle::PM_ButtonMargin) + 2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
}

void settle(QWidget* w)
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    w->update();
}

} // namespace

class TestPagesFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void everythingShowsWhole_data();
    void everythingShowsWhole();
};

void TestPagesFit::everythingShowsWhole_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<int>("tab"); // the settings screen's tab, else -1
    QTest::addColumn<QSize>("size");
    const struct {
        const char* name;
        const char* node;
        int tab;
    } pages[] = {{"customer", "custinfo", -1},
                 {"information", "n0", -1},
                 {"system", "n1", -1},
                 {"supply trunk", "n2", -1},
                 {"supply runout", "n3", -1},
                 {"return trunk", "n4", -1},
                 {"return runout", "n5", -1},
                 {"settings: company", "setup", 0},
                 {"settings: velocity", "setup", 2},
                 {"settings: names", "setup", 3}};
    // An empty size: as the window first opens without a window manager to maximise it.
    for (const QSize size : {QSize(), QSize(1024, 700), QSize(1280, 800)})
        for (const auto& p : pages)
            QTest::addRow("%s %s", p.name,
                          size.isValid() ? qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))
                                         : "first size")
                << QString::fromLatin1(p.node) << p.tab << size;
}

void TestPagesFit::everythingShowsWhole()
{
    QFETCH(QString, node);
    QFETCH(int, tab);
    QFETCH(QSize, size);
    DataRoot root;
    InstallMissingDataFiles();
    root.openAll();
    InsertNodes(QString::fromLatin1(job));
    root.prompter.answers = {Answer::Yes}; // resume the job left open
    frmMain w;
    w.load();
    w.show();
    if (size.isValid())
        w.resize(size);
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    NodeClick(w.tree()->find(node));
    QWidget* page = w.editorArea()->currentWidget();
    QVERIFY(page);
    if (tab >= 0)
        qobject_cast<frmSetup*>(page)->SSTab1()->setCurrentIndex(tab);
    settle(&w);
    if (size.isValid())
        QCOMPARE(w.size(), size);

    const QByteArray grabs = qgetenv("PLENARA_GRAB_DIR");
    if (!grabs.isEmpty())
        w.grab().save(QString::fromLocal8Bit(grabs) + QLatin1Char('/') +
                      QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(':')) +
                      QStringLiteral(".png"));

    // The page is never squeezed below what its layout needs.
    QVERIFY2(page->width() >= page->minimumSizeHint().width() && page->height() >= page->minimumSizeHint().height(),
             qPrintable(QStringLiteral("page %1x%2, needs %3x%4")
                            .arg(page->width())
                            .arg(page->height())
                            .arg(page->minimumSizeHint().width())
                            .arg(page->minimumSizeHint().height())));

    // Every box shows its text whole (a name box's too).
    for (QLineEdit* e : page->findChildren<QLineEdit*>()) {
        if (!e->isVisibleTo(page) || e->text().isEmpty())
            continue;
        QVERIFY2(textWidth(e) <= textRoom(e), qPrintable(QStringLiteral("%1: text %2 px, room %3 px")
                                                             .arg(describe(e))
                                                             .arg(textWidth(e))
                                                             .arg(textRoom(e))));
    }

    // Every caption has its room: never cut, never elided.
    for (QLabel* l : page->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(page) || l->text().isEmpty() || !l->pixmap().isNull())
            continue;
        QVERIFY2(!l->text().contains(QChar(0x2026)), qPrintable(describe(l) + QStringLiteral(" is elided")));
        const bool fits = l->wordWrap() ? l->height() >= l->heightForWidth(l->width())
                                        : l->width() >= l->minimumSizeHint().width();
        QVERIFY2(fits, qPrintable(QStringLiteral("%1 is cut: %2x%3").arg(describe(l)).arg(l->width()).arg(l->height())));
    }
    for (QAbstractButton* b : page->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(page) || b->text().isEmpty())
            continue;
        QVERIFY2(b->width() >= buttonNeeds(b),
                 qPrintable(QStringLiteral("%1 is cut: %2 px, needs %3 px").arg(describe(b)).arg(b->width()).arg(buttonNeeds(b))));
    }

    // No control lies over another or outside its parent.
    QList<QWidget*> controls;
    for (QWidget* c : page->findChildren<QWidget*>())
        if (c->isVisibleTo(page) && isControl(c) && !isInnerPart(c, page) && !c->size().isEmpty())
            controls << c;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        QWidget* c = controls[i];
        if (c->parentWidget() != page)
            QVERIFY2(c->parentWidget()->rect().contains(c->geometry()),
                     qPrintable(describe(c) + QStringLiteral(" reaches outside ") + describe(c->parentWidget())));
        for (qsizetype j = i + 1; j < controls.size(); ++j) {
            QWidget* d = controls[j];
            if (c->isAncestorOf(d) || d->isAncestorOf(c))
                continue;
            QVERIFY2(!inPage(c, page).intersects(inPage(d, page)),
                     qPrintable(describe(c) + QStringLiteral(" overlaps ") + describe(d)));
        }
    }
}

QTEST_MAIN(TestPagesFit)
#include "testpagesfit.moc"
