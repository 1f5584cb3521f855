// Every page of the editor area on the real main window at a laptop's sizes. A box
// too narrow for its value shows another number ("200" for 1200, ".44" for 0.44); a
// page squeezed below its minimum draws its boxes over their units ("14CFM"); a cut
// caption or an elided one hides what a box is. At the size the window first opens
// at, at 1024 x 700 and at 1280 x 800 every page, the settings screen's tabs
// included, must show every box's text whole, give every caption its room, and lay
// no control over another: where room runs out, the page scrolls. A page that
// opens for another node where the previous one was scrolled to hides its name and
// its status line and takes typing into boxes the user did not mean. PLENARA_GRAB_DIR
// names a folder to keep a picture of each case in.
#include "support/FitChecks.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/RunoutPage.h"
#include "gui/jobinfo/SetupScreen.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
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
6    | 2      | runout     | Guest Bedroom SR-13  | 0       | 0        | ~   | ~    | 900   | ~     | ~     | ~     | ~     | ~    | ~     | ~     | ~     | ~     | ~     | ~     | ~    | ~      | ~     | 87.5   | 25.5    | 112.5      | 11           | Guest Bedroom  | ~          | ~        | ~          | ~
)";

// The main window on the large house, resumed, shown at the given size (an empty
// size: as it first opens).
struct House {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    explicit House(QSize size)
    {
        InstallMissingDataFiles();
        root.openAll();
        InsertNodes(QString::fromLatin1(job));
        root.prompter.answers = {Answer::Yes}; // resume the job left open
        w = std::make_unique<frmMain>();
        w->load();
        w->show();
        if (size.isValid())
            w->resize(size);
    }
    ~House() { w.reset(); }
    // A press of the left button on the node in the tree, as the user opens it.
    void click(const QString& key)
    {
        const QModelIndex i = w->treeModel()->indexOf(w->tree()->find(key));
        w->treeView()->scrollTo(i);
        QTest::mouseClick(w->treeView()->viewport(), Qt::LeftButton, {}, w->treeView()->visualRect(i).center());
        Settle(w.get());
    }
    QWidget* page() const { return w->editorArea()->currentWidget(); }
    QScrollBar* scrollBar() const { return w->editorArea()->scrollArea(page())->verticalScrollBar(); }
};

} // namespace

class TestPagesFit : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void everythingShowsWhole_data();
    void everythingShowsWhole();
    void anotherNodeOpensAtItsTop_data();
    void anotherNodeOpensAtItsTop();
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
    House h(size);
    frmMain& w = *h.w;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    NodeClick(w.tree()->find(node));
    QWidget* page = w.editorArea()->currentWidget();
    QVERIFY(page);
    if (tab >= 0)
        qobject_cast<frmSetup*>(page)->SSTab1()->setCurrentIndex(tab);
    Settle(&w);
    if (size.isValid())
        QCOMPARE(w.size(), size);

    KeepPicture(&w, QString::fromLatin1(QTest::currentDataTag()));

    // The page is never squeezed below what its layout needs.
    QVERIFY2(page->width() >= page->minimumSizeHint().width() && page->height() >= page->minimumSizeHint().height(),
             qPrintable(QStringLiteral("page %1x%2, needs %3x%4")
                            .arg(page->width())
                            .arg(page->height())
                            .arg(page->minimumSizeHint().width())
                            .arg(page->minimumSizeHint().height())));

    // Every box shows its text whole (a name box's too), every caption has its
    // room, no control lies over another or outside its parent.
    const QString clipped = FirstClipped(page);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
}

void TestPagesFit::anotherNodeOpensAtItsTop_data()
{
    // What the user does after scrolling the page of the runout n3 to its foot: the
    // nodes clicked in turn, "taken" for an airflow the page takes (the runout is
    // sized and shown again) or "refused" for one it puts back.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("atTop");
    QTest::newRow("another supply runout") << QStringList{"n6"} << true;
    QTest::newRow("the system") << QStringList{"n1"} << true;
    QTest::newRow("the system, then the runout again") << QStringList{"n1", "n3"} << true;
    QTest::newRow("the settings screen, then the runout again") << QStringList{"setup", "n3"} << true;
    QTest::newRow("the same runout clicked again") << QStringList{"n3"} << false;
    QTest::newRow("an entry taken") << QStringList{"taken"} << false;
    QTest::newRow("an entry refused and put back") << QStringList{"refused"} << false;
}

// A page shown for another node than the one before it starts at its top, where its
// name, its status line and a runout's room are; the same node shown again stays where
// the user scrolled it.
void TestPagesFit::anotherNodeOpensAtItsTop()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, atTop);
    House h(QSize(1024, 700));
    QVERIFY(QTest::qWaitForWindowActive(h.w.get()));
    h.click("n3");
    auto* runout = qobject_cast<RunoutPage*>(h.page());
    QVERIFY(runout);
    QScrollBar* bar = h.scrollBar();
    QVERIFY2(bar->maximum() > 0, "the runout page needs no scrolling at 1024x700");
    for (int i = 0; i < 100 && bar->value() < bar->maximum(); ++i)
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() * 3 / 4));
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!InView(runout->nameBox()));
    const int scrolled = bar->value();

    for (const QString& step : steps) {
        if (step != QLatin1String("taken") && step != QLatin1String("refused")) {
            h.click(step);
            continue;
        }
        // The airflow box, in view at the page's foot, takes a key and the Enter
        // that ends the edit.
        auto* box = runout->findChild<CalcBox*>(QStringLiteral("fpDS3(4)"));
        QVERIFY(box && InView(box));
        if (step == QLatin1String("refused"))
            app().JobDB.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON nodes "
                             "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END");
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton);
        QTest::keyClick(box->lineEdit(), Qt::Key_End);
        QTest::keyClicks(box->lineEdit(), "1");
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        Settle(h.w.get());
        QCOMPARE(runout->statusLine()->text().isEmpty(), step == QLatin1String("taken"));
    }
    KeepPicture(h.w.get(), QString::fromLatin1(QTest::currentDataTag()));

    if (!atTop) {
        QCOMPARE(h.scrollBar()->value(), scrolled);
        return;
    }
    QWidget* page = h.page();
    QCOMPARE(h.scrollBar()->value(), 0);
    auto* name = page->findChild<QComboBox*>(QStringLiteral("cmbName"));
    QVERIFY(name);
    QList<QWidget*> top{name, page->findChild<StatusLine*>()};
    if (QWidget* room = page->findChild<QLineEdit*>(QStringLiteral("fpText1")))
        top << room;
    for (QWidget* w : top)
        QVERIFY2(w && InView(w), qPrintable(w ? w->objectName() : QStringLiteral("status line")));
    // Typing goes where the user sees it: the name box at the top takes it.
    QTest::mouseClick(name->lineEdit(), Qt::LeftButton);
    QTest::keyClick(name->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name->lineEdit(), "Den SR-14");
    QCOMPARE(h.w->tree()->find(dynamic_cast<Editor*>(page)->txtID())->text(), QStringLiteral("Den SR-14"));
}

QTEST_MAIN(TestPagesFit)
#include "testpagesfit.moc"
