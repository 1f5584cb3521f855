// The main window as the user meets it: the first start, a resumed job's tree, the
// panel that must never push the editor out of the window nor cut a node's name, the
// close that must not lose work, and the pages that stand in for the editors until
// they land.
#include "support/JobFixtures.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/Startup.h"
#include "gui/mainwindow/About.h"
#include "tree/AddCommands.h"
#include "gui/mainwindow/ComparePage.h"
#include "core/DesignTree.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "tree/JobStore.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"
#include "gui/mainwindow/Splash.h"
#include "gui/mainwindow/StartupFlow.h"
#include "backup/BackupState.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QtTest>
#include <cmath>

using namespace plenara;
using namespace plenara::test;

// Registering Answer as a metatype lets closeWindow_data put an Answer into a data column and lets
// QFETCH read it back.
Q_DECLARE_METATYPE(plenara::Answer)

namespace {

// Records the names of the windows shown, in order.
class ShowRecorder : public QObject {
public:
    // Object names of the top-level windows shown, in the order their Show events arrived;
    // firstStart reads entry 0 to check that the splash came first.
    QStringList shown;
    // Installed on qApp, the filter sees every object's events. Only a Show on a widget that is a
    // window counts, so child widgets appearing inside a window add nothing.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown << o->objectName();
        // Returning false lets the event go on to its target, so recording never stops a window
        // from showing.
        return false;
    }
};

// The texts of the tree's top-level nodes in the order topLevel gives them; firstStart compares
// them with the three headings a new job has.
QStringList topTexts(const DesignTree& t)
{
    QStringList out;
    for (TreeNode* n : t.topLevel())
        out << n->text();
    return out;
}

// The object name of the page the editor area shows, e.g. "frmCustInfo". It dereferences
// currentWidget without a check, so the window must have loaded a page first.
QString currentPage(const frmMain& w)
{
    return w.editorArea()->currentWidget()->objectName();
}

// Deleting first leaves defaults with exactly one row, which panelWidthRestore counts after load.
// An invalid QVariant stores NULL, the "Null" case.
void setLeftWidth(const QVariant& v)
{
    app().SettingsDB.exec("DELETE FROM defaults");
    app().SettingsDB.exec("INSERT INTO defaults (leftwidth) VALUES (?)", {v});
}

QVariant storedLeftWidth()
{
    return app().SettingsDB.scalar("SELECT leftwidth FROM defaults LIMIT 1");
}

// Drags the splitter's handle by dx pixels with the left button.
void dragSplitter(frmMain& w, int dx)
{
    // In a QSplitter, handle 0 is never shown; handle 1 is the one between the tree panel and the
    // editor area.
    QSplitterHandle* h = w.splitter()->handle(1);
    // Events are built at points local to the handle and delivered with sendEvent, so the splitter
    // has handled each one before the next line runs.
    auto send = [h](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(h->mapToGlobal(local)), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(h, &e);
    };
    // Press at x=1, move to 1+dx, release there. With dx 0 the move is skipped but the press and
    // release still arrive, which splitterDrag uses to check that a release without moving still
    // writes the width.
    send(QEvent::MouseButtonPress, {1, 5}, Qt::LeftButton);
    if (dx)
        send(QEvent::MouseMove, {1 + dx, 5}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {1 + dx, 5}, Qt::NoButton);
}

// Counts a job's rows through a connection of its own named "check", so it still works after a
// close has shut app().JobDB. The default job "working" counts the working copy; closeWindow also
// counts the rows saved under "40".
int workingRows(const QString& path, const QString& job = "working")
{
    Db check("check");
    check.open(path, true);
    return check.scalar("SELECT count(*) FROM nodes WHERE Job=?", {job}).toInt();
}

} // namespace

// Each test builds its own DataRoot, so files and settings written by one test are not seen by the
// next.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    // The per-user settings of the hand-over live in a folder of the test's own.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void firstStart();
    void loadSequence();
    void resumedTreeShowsTheLook();
    void treeIcons();
    void modelFollowsTheTree();
    void panelWidthRestore_data();
    void panelWidthRestore();
    void namesShowWhole_data();
    void namesShowWhole();
    void splitterDrag();
    void closeWindow_data();
    void closeWindow();
    void fatalExitStillAsks_data();
    void fatalExitStillAsks();
    void keyboardOpensNothing();
    void placeholderPagesKeepTheContract();
    void informationPage();
    void aboutBox();
    void windowPlace_data();
    void windowPlace();
    void minimumFitsALaptop();
};

void TestMainWindow::firstStart()
{
    DataRoot root;
    ShowRecorder rec;
    qApp->installEventFilter(&rec);
    // Runs the start-up with no arguments and gets the main window back. The QPointer turns null
    // if the window is deleted, so QVERIFY(w) catches a start-up that ended without one.
    QPointer<frmMain> w = StartupContinuation({});
    // The filter comes off at once, so windows shown later in the test are not recorded.
    qApp->removeEventFilter(&rec);
    QVERIFY(w);
    // value(0) gives an empty string when nothing was shown, so the check fails instead of reading
    // past the end.
    QCOMPARE(rec.shown.value(0), QString("frmSplash"));
    QVERIFY(rec.shown.contains("frmMain"));
    // Every splash window must be hidden once the main window is up.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmSplash")
            QVERIFY(!top->isVisible());
    QVERIFY(w->isVisible());
    QCOMPARE(w->windowTitle(), QString(" Plenara - ACCA Manual-D Duct Design"));
    QVERIFY(root.prompter.shown.isEmpty());

    DesignTree& t = *w->tree();
    QCOMPARE(topTexts(t), QStringList({"1. Customer Information", "2. Plenara", "Setup"}));
    // n0 holds one system, and the system holds the return trunk first and then the supply trunk.
    TreeNode* system = t.find("n0")->firstChild();
    QCOMPARE(t.find("n0")->childCount(), 1);
    QCOMPARE(system->childCount(), 2);
    QVERIFY(system->children()[0]->text().startsWith("Return Trunk"));
    QVERIFY(system->children()[1]->text().startsWith("Supply Trunk"));
    QCOMPARE(t.selected()->key(), QString("custinfo"));
    // The tree's selection and the view's current index must agree; otherwise the highlighted row
    // and the page on screen would differ.
    QCOMPARE(w->treeView()->currentIndex(), w->treeModel()->indexOf(t.find("custinfo")));
    QVERIFY(w->treeView()->isExpanded(w->treeModel()->indexOf(t.find("n0"))));
    QCOMPARE(currentPage(*w), QString("frmCustInfo"));
    // SuppressEvents must be clear after start-up: splitterDrag shows that while it is set, a drag
    // does not move the splitter.
    QVERIFY(!treeState().SuppressEvents);
    delete w;
}

void TestMainWindow::loadSequence()
{
    DataRoot root;
    root.openAll();
    // Both rows go in before load, so load is the one that reads them: the company name reaches
    // backupState and the TabletDrag option '1' reaches treeState.
    app().SettingsDB.exec("INSERT INTO company (Company) VALUES ('Acme Heating')");
    app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'TabletDrag', '1')");
    frmSplash splash;
    splash.show();
    frmMain w;
    // Load drives the splash's progress bar, maximum 12, leaving it at 11, and hides the splash
    // before returning.
    w.load(&splash);
    QCOMPARE(splash.pb()->maximum(), 12);
    QCOMPARE(splash.pb()->value(), 11);
    QVERIFY(!splash.isVisible());
    QCOMPARE(splash.productName(), QString("Plenara"));
    QCOMPARE(splash.versionText(), QString("Version 17.1.0"));
    for (const char* f : {"frmreturntnk", "frmCompare", "frmCustInfo", "frmRunout", "frmSetup", "frmReturnRout"})
        QVERIFY2(w.editors()->loadedPage(f), f);
    // frmTrunk and frmSystem are not loaded by load; the later tests reach them through a node
    // click or editors()->editor().
    QVERIFY(!w.editors()->loadedPage("frmTrunk"));
    QVERIFY(!w.editors()->loadedPage("frmSystem"));
    QCOMPARE(backupState().CompanyName, QString("Acme Heating"));
    QVERIFY(treeState().TabletDrag);
}

void TestMainWindow::resumedTreeShowsTheLook()
{
    DataRoot root;
    root.openAll();
    // A working job in the database makes load ask one question; its Yes takes the job up, and the
    // single message counted below is that question.
    writeJob("working");
    root.prompter.answers = {Answer::Yes};
    frmMain w;
    w.load();
    QCOMPARE(root.prompter.shown.size(), 1);
    DesignTreeModel* m = w.treeModel();
    DesignTreeView* v = w.treeView();
    const QModelIndex trunk = m->indexOf(w.tree()->find("n4"));
    // The supply trunk row shows its name, an icon, red text and a bold font; the runout n5 has no
    // font of its own, so the view's default applies.
    QCOMPARE(trunk.data().toString(), QString("Supply Trunk ST- 01"));
    QVERIFY(!trunk.data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(trunk.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(trunk.data(Qt::FontRole).value<QFont>().bold());
    const QModelIndex runout = m->indexOf(w.tree()->find("n5"));
    QVERIFY(!runout.data(Qt::FontRole).isValid());
    // Each node's expanded state comes from its Expanded column: the trunk n4 opens and n2 stays
    // closed.
    QVERIFY(v->isExpanded(trunk));
    QVERIFY(!v->isExpanded(m->indexOf(w.tree()->find("n2"))));
    QVERIFY(v->isExpanded(m->indexOf(w.tree()->find("n0"))));
    QCOMPARE(w.editors()->jobNumber(), QString("J-100"));

    // The user's collapse in the view reaches the row.
    v->collapse(trunk);
    // Collapsing in the view writes Expanded 0 into node 4's row at once.
    QCOMPARE(app().JobDB.scalar("SELECT Expanded FROM nodes WHERE Job='working' AND Node=4").toInt(), 0);
    v->collapse(m->indexOf(w.tree()->find("n0")));
    // n0 does not stay collapsed: it is shown expanded again after the user collapses it.
    QVERIFY(v->isExpanded(m->indexOf(w.tree()->find("n0"))));
}

void TestMainWindow::treeIcons()
{
    const QStringList keys = DesignTreeModel::imageKeys();
    // Exactly 16 image keys, each giving a non-null icon whose first size is 16x16.
    QCOMPARE(keys.size(), 16);
    for (const QString& k : keys) {
        const QIcon icon = DesignTreeModel::iconFor(k);
        QVERIFY2(!icon.isNull(), qPrintable(k));
        QCOMPARE(icon.availableSizes().value(0), QSize(16, 16));
    }
    // "floor" and "Floor" are different pictures.
    QVERIFY(DesignTreeModel::iconFor("floor").pixmap(16).toImage() !=
            DesignTreeModel::iconFor("Floor").pixmap(16).toImage());
    // An empty key and a key that is not in the list both give a null icon.
    QVERIFY(DesignTreeModel::iconFor("").isNull());
    QVERIFY(DesignTreeModel::iconFor("house").isNull());
}

// The view must never see a row that the tree no longer holds: inserts, removals,
// sorting and rebuilds all pass through the model's change notifications.
void TestMainWindow::modelFollowsTheTree()
{
    DataRoot root;
    root.openAll();
    writeJob("working");
    root.prompter.answers = {Answer::Yes};
    frmMain w;
    // The tester is attached before show and load, so it also checks every signal that load's
    // rebuild sends; a broken notification fails as a QtTest failure.
    QAbstractItemModelTester tester(w.treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    w.show();
    w.load();
    DesignTree& t = *w.tree();
    TreeNode* trunk = t.find("n4");
    // Added unsorted as Zeta, Alpha, Mid; setSorted then puts Alpha in row 0.
    for (const char* name : {"Zeta", "Alpha", "Mid"})
        t.add(trunk, QString("x") + name, name);
    t.setSorted(trunk, true);
    QCOMPARE(w.treeModel()->index(0, 0, w.treeModel()->indexOf(trunk)).data().toString(), QString("Alpha"));
    // A node added to a node that is already sorted takes its place at once: Alpha, Beta, Mid,
    // Zeta puts Beta in row 1.
    t.add(trunk, "xBeta", "Beta");
    QCOMPARE(w.treeModel()->index(1, 0, w.treeModel()->indexOf(trunk)).data().toString(), QString("Beta"));
    t.remove(t.find("n2"));
    QVERIFY(!w.treeModel()->indexOf(t.find("n1")).data().toString().isEmpty());
    QCOMPARE(w.treeModel()->rowCount(w.treeModel()->indexOf(t.find("n1"))), 2);
    // Loading another job rebuilds the whole tree; afterwards the model shows 3 top rows and turns
    // n5's index back into the same node.
    writeJob("9");
    QVERIFY(LoadJob("9"));
    QCOMPARE(w.treeModel()->rowCount(), 3);
    QCOMPARE(w.treeModel()->node(w.treeModel()->indexOf(t.find("n5"))), t.find("n5"));
}

void TestMainWindow::panelWidthRestore_data()
{
    QTest::addColumn<bool>("row");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("expected");
    // No row gives the designed 3585 twips; 120 or NULL rise to the 500-twip floor, while 501 and
    // the fraction 4000.5 are kept as stored.
    QTest::newRow("no row") << false << QVariant() << 3585.0;
    QTest::newRow("120") << true << QVariant(120) << 500.0;
    QTest::newRow("500") << true << QVariant(500) << 500.0;
    QTest::newRow("Null") << true << QVariant() << 500.0;
    QTest::newRow("501") << true << QVariant(501) << 501.0;
    QTest::newRow("4000") << true << QVariant(4000.5) << 4000.5;
    // Wider than the window less the splitter and a usable editor area: 11880 - 30 - 3000 twips.
    QTest::newRow("too wide") << true << QVariant(50000) << 8850.0;
}

void TestMainWindow::panelWidthRestore()
{
    QFETCH(bool, row);
    QFETCH(QVariant, stored);
    QFETCH(double, expected);
    DataRoot root;
    root.openAll();
    if (row)
        setLeftWidth(stored);
    frmMain w;
    // Before load the window is 11880 twips wide, the figure the "too wide" cap of 8850 is worked
    // from.
    QCOMPARE(w.width() * w.twipsPerPixel(), 11880.0);
    w.load();
    QCOMPARE(w.panelWidthTwips(), expected);
    // The splitter's first size is the panel width turned back into pixels and rounded, so twips
    // and pixels agree.
    QCOMPARE(w.splitter()->sizes().value(0), int(std::lround(expected / w.twipsPerPixel())));
    // Loading writes nothing.
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM defaults").toInt(), row ? 1 : 0);
}

void TestMainWindow::namesShowWhole_data()
{
    // Each size is run once with no stored width and once with 3000, so the names must show whole
    // at both panel widths.
    QTest::addColumn<QVariant>("stored"); // leftwidth; invalid: no row
    QTest::addColumn<double>("panel");
    QTest::addColumn<QSize>("size");
    for (QSize size : {QSize(1024, 700), QSize(1280, 800)}) {
        const QString at = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        QTest::addRow("designed width, %s", qPrintable(at)) << QVariant() << 3585.0 << size;
        QTest::addRow("stored 3000, %s", qPrintable(at)) << QVariant(3000) << 3000.0 << size;
    }
}

// Runouts that differ only past the panel's width: every name shows whole, the tree
// scrolls sideways to it, and the panel keeps its width.
void TestMainWindow::namesShowWhole()
{
    QFETCH(QVariant, stored);
    QFETCH(double, panel);
    QFETCH(QSize, size);
    DataRoot root;
    root.openAll();
    if (stored.isValid())
        setLeftWidth(stored);
    // Three runouts under one open trunk; their names are longer than the panel and differ only
    // near their ends.
    InsertNodes(R"(
Node | Parent | Tag    | Name                                          | Expanded
0    | ~      | load   | 2. Plenara                                    | 1
1    | 0      | system | Basement                                      | 1
2    | 1      | trunk  | Supply Trunk ST- 01                           | 1
3    | 2      | runout | Supply Runout SR-01-Master Bedroom-120 CFM    | 0
4    | 2      | runout | Supply Runout SR-02-Master Bedroom-95 CFM     | 0
5    | 2      | runout | Supply Runout SR-03-Master Bedroom Bath-60 CFM | 0
)");
    root.prompter.answers = {Answer::Yes};
    frmMain w;
    w.load();
    // The size is set before show, so the first layout already runs at it.
    w.resize(size);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The long names must not widen the panel: it keeps the stored or designed width.
    QCOMPARE(w.panelWidthTwips(), panel);
    QCOMPARE(w.splitter()->sizes().value(0), int(std::lround(panel / w.twipsPerPixel())));

    DesignTreeView* v = w.treeView();
    QScrollBar* sideways = v->horizontalScrollBar();
    // A horizontal scrollbar maximum above 0 means the tree is wider than its viewport, so it can
    // scroll sideways to the ends of the names.
    QVERIFY(sideways->maximum() > 0);
    QModelIndexList rows;
    // indexBelow walks only rows whose parents are open; the runouts are reached because their
    // trunk is expanded.
    for (QModelIndex i = v->model()->index(0, 0); i.isValid(); i = v->indexBelow(i))
        rows << i;
    // Proves the walk reached the last runout, so the checks below include it.
    QVERIFY(rows.contains(w.treeModel()->indexOf(w.tree()->find("n5"))));
    // Each item has the room its picture and whole name take...
    for (const QModelIndex& i : rows)
        QVERIFY2(v->visualRect(i).width() >= v->sizeHintForIndex(i).width(), qPrintable(i.data().toString()));
    // ...and scrolling sideways brings the end of every name into view.
    sideways->setValue(sideways->maximum());
    for (const QModelIndex& i : rows)
        QVERIFY2(v->visualRect(i).right() < v->viewport()->width(), qPrintable(i.data().toString()));
}

void TestMainWindow::splitterDrag()
{
    DataRoot root;
    root.openAll();
    setLeftWidth(3000);
    frmMain w;
    // The window is shown and exposed before load, so the splitter has real geometry when it is
    // dragged.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.load();
    const double tpp = w.twipsPerPixel();

    // Released without moving: the width is written all the same.
    app().SettingsDB.exec("DELETE FROM defaults");
    dragSplitter(w, 0);
    QCOMPARE(storedLeftWidth().toDouble(), 3000.0);

    const int before = w.splitter()->sizes().value(0);
    // 3000 twips show as 200 pixels, so this test runs at about 15 twips per pixel.
    QCOMPARE(before, 200);
    dragSplitter(w, 40);
    // Within a pixel, to allow for rounding between pixels and twips.
    QVERIFY(qAbs(w.splitter()->sizes().value(0) - (before + 40)) <= 1);
    QCOMPARE(w.panelWidthTwips(), w.splitter()->sizes().value(0) * tpp);
    QCOMPARE(storedLeftWidth().toDouble(), w.panelWidthTwips());

    // Far right: the editor area keeps its usable width.
    dragSplitter(w, 2000);
    // A drag of 2000 pixels is held back so the editor area keeps at least MinEditorTwips.
    QVERIFY(w.panelWidthTwips() <= w.width() * tpp - frmMain::MinEditorTwips);
    QVERIFY(w.editorArea()->width() * tpp >= frmMain::MinEditorTwips);
    QCOMPARE(storedLeftWidth().toDouble(), w.panelWidthTwips());

    // Far left: exactly 500.
    dragSplitter(w, -2000);
    // A drag of -2000 stops at the same 500-twip floor that load applies to a stored width.
    QCOMPARE(w.panelWidthTwips(), 500.0);
    QCOMPARE(storedLeftWidth().toDouble(), 500.0);

    // While the program rebuilds, the splitter does not move.
    {
        // While the guard keeps SuppressEvents set for this block, a drag of 100 pixels leaves the
        // width at 500.
        FlagGuard g(treeState().SuppressEvents);
        dragSplitter(w, 100);
    }
    QCOMPARE(w.panelWidthTwips(), 500.0);
}

void TestMainWindow::closeWindow_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    // Yes closes and saves under the job number, No closes without saving, and Cancel keeps the
    // window open.
    QTest::newRow("yes") << Answer::Yes << true << true;
    QTest::newRow("no") << Answer::No << true << false;
    QTest::newRow("cancel") << Answer::Cancel << false << false;
}

void TestMainWindow::closeWindow()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    DataRoot root;
    root.openAll();
    const QString jobFile = root.file("loaddata.mdb");
    frmMain w;
    w.load();
    w.show();
    // Gives the job the number "40", so a Yes saves its rows under Job 40.
    w.editors()->setJobNumber("40");
    // The user opens the system: the customer editor on screen writes its row.
    NodeClick(w.tree()->find("n1"));
    QCOMPARE(count("custdata", "working"), 1);
    // An About box opened with no parent; it must still be on screen only when the close was
    // cancelled.
    QPointer<frmAbout> about = frmAbout::showAbout(nullptr);
    // The first answer goes to the save question; Ok goes to the second message that only Yes
    // brings, which is why Yes shows 2 messages.
    root.prompter.answers = {answer, Answer::Ok};
    const bool wasClosed = w.close();
    QCOMPARE(root.prompter.shown.size(), answer == Answer::Yes ? 2 : 1);
    QCOMPARE(about && about->isVisible(), !closed);
    delete about;
    QCOMPARE(root.prompter.shown.value(0).text, QString("Would you like to save the current job?"));
    QCOMPARE(wasClosed, closed);
    QCOMPARE(w.isVisible(), !closed);
    // The job database closes with the window and stays open on Cancel.
    QCOMPARE(app().JobDB.isOpen(), !closed);
    // A close clears the working rows from the file; a cancelled close leaves them.
    QCOMPARE(workingRows(jobFile) == 0, closed);
    QCOMPARE(workingRows(jobFile, "40") > 0, saved);
}

// A fatal database message ends the program through AppExit while the window is
// open: the work in hand is still offered for saving, and the program ends. With
// the job database held by another program the check cannot read the job: it
// asks nothing (no answer could keep the program), logs why and the program ends.
void TestMainWindow::fatalExitStillAsks_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("job database free") << false;
    QTest::newRow("job database held by another program") << true;
}

void TestMainWindow::fatalExitStillAsks()
{
    QFETCH(bool, held);
    DataRoot root;
    root.openAll();
    const QString jobFile = root.file("loaddata.mdb");
    frmMain w;
    w.load();
    w.show();
    NodeClick(w.tree()->find("n1"));
    root.prompter.shown.clear();
    root.prompter.answers = {Answer::Cancel};
    // When held, another process keeps an exclusive transaction on the job file, so the exit check
    // cannot read the job.
    std::unique_ptr<WriterProcess> holder;
    if (held) {
        holder = std::make_unique<WriterProcess>(jobFile, QStringList{"BEGIN EXCLUSIVE"});
        QVERIFY(holder->holds());
    }
    AppExit();
    // The save question appears only when the database is free; held, nothing is asked.
    QCOMPARE(root.prompter.texts(),
             held ? QStringList() : QStringList({"Would you like to save the current job?"}));
    QVERIFY(!w.isVisible());
    QVERIFY(!app().JobDB.isOpen());
    // The CheckExit procedure is logged only in the held case.
    QCOMPARE(ErrorLogText().contains("Procedure: CheckExit()"), held);
    // The lock is released before counting, since the count opens the same file.
    holder.reset();
    // Cancel cannot keep a program that must end; the rows stay for the next start.
    QCOMPARE(workingRows(jobFile), 4);
}

void TestMainWindow::keyboardOpensNothing()
{
    DataRoot root;
    root.openAll();
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Shown and exposed before load, so the view can take focus and key presses.
    w.load();
    DesignTreeView* v = w.treeView();
    v->setFocus();
    QCOMPARE(w.tree()->selected()->key(), QString("custinfo"));
    // Two Down keys move the selection from custinfo to n1, but the page stays frmCustInfo and no
    // custdata row is written: moving by keyboard opens no editor.
    QTest::keyClick(v, Qt::Key_Down);
    QTest::keyClick(v, Qt::Key_Down);
    QCOMPARE(w.tree()->selected()->key(), QString("n1"));
    QCOMPARE(currentPage(w), QString("frmCustInfo"));
    QCOMPARE(count("custdata", "working"), 0); // nothing was saved either
}

void TestMainWindow::placeholderPagesKeepTheContract()
{
    DataRoot root;
    root.openAll();
    frmMain w;
    w.load();
    // Reads the unsaved flag of one node's row in the working job.
    auto unsaved = [](int node) {
        return app().JobDB.scalar("SELECT unsaved FROM nodes WHERE Job='working' AND Node=?", {node}).toInt();
    };
    // A duct editor ends its load by writing the row.
    NodeClick(w.tree()->find("n3"));
    QCOMPARE(currentPage(w), QString("frmTrunk"));
    QCOMPARE(w.editors()->activeEditor()->txtID(), QString("n3"));
    // The trunk editor clears node 3's flag as soon as it loads.
    QCOMPARE(unsaved(3), 0);
    // The system editor writes when the user leaves it.
    NodeClick(w.tree()->find("n1"));
    QCOMPARE(currentPage(w), QString("frmSystem"));
    // The system editor leaves its flag at 1 until another node is clicked.
    QCOMPARE(unsaved(1), 1);
    NodeClick(w.tree()->find("n2"));
    QCOMPARE(unsaved(1), 0);
    QCOMPARE(currentPage(w), QString("frmreturntnk"));

    // While a remove runs, no editor writes.
    app().JobDB.exec("UPDATE nodes SET unsaved=1 WHERE Job='working'");
    {
        FlagGuard g(treeState().RemovingItem);
        w.editors()->activeEditor()->SaveNode();
        w.editors()->editor("frmTrunk")->SaveNode();
    }
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='working' AND unsaved=0").toInt(), 0);
    // A node that left the tree is never written back.
    w.tree()->remove(w.tree()->find("n3"));
    app().JobDB.exec("DELETE FROM nodes WHERE Job='working' AND Node=3");
    w.editors()->editor("frmTrunk")->SaveNode();
    QCOMPARE(count("nodes", "working"), 3);

    // The customer editor writes the working customer row with the job number.
    w.editors()->setJobNumber("J-7");
    w.editors()->editor("frmCustInfo")->SaveNode();
    QCOMPARE(app().JobDB.scalar("SELECT tempjob FROM custdata WHERE Job='working'").toString(), QString("J-7"));
    // A second save with a new number updates the one working custdata row instead of adding
    // another.
    w.editors()->setJobNumber("J-8");
    w.editors()->editor("frmCustInfo")->SaveNode();
    QCOMPARE(count("custdata", "working"), 1);
    QCOMPARE(app().JobDB.scalar("SELECT tempjob FROM custdata WHERE Job='working'").toString(), QString("J-8"));
}

void TestMainWindow::informationPage()
{
    DataRoot root;
    root.openAll();
    frmMain w;
    w.load();
    // n0 opens frmCompare, the page that shows the version; the setup node opens frmSetup.
    NodeClick(w.tree()->find("n0"));
    QCOMPARE(currentPage(w), QString("frmCompare"));
    auto* page = dynamic_cast<frmCompare*>(w.editors()->activeEditor());
    QVERIFY(page);
    QCOMPARE(page->shownVersion(), QString("Version 17.1, revision 0"));
    NodeClick(w.tree()->find("setup"));
    QCOMPARE(currentPage(w), QString("frmSetup"));
}

void TestMainWindow::aboutBox()
{
    DataRoot root;
    // PATH is saved and pointed at an empty folder, so no system information program can be found
    // and cmdSysInfo gives its message with no icon.
    const QByteArray path = qgetenv("PATH");
    QTemporaryDir emptyPath;
    qputenv("PATH", emptyPath.path().toUtf8());
    QPointer<frmAbout> box = frmAbout::showAbout(nullptr);
    QVERIFY(box->isVisible());
    // The box is not modal, so the main window stays usable while it is open.
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowTitle(), QString("About Plenara"));
    QCOMPARE(box->findChild<QLabel*>("lblVersion")->text(), QString("Version 17.1.0"));
    box->findChild<QPushButton*>("cmdSysInfo")->click();
    QCOMPARE(root.prompter.texts(), QStringList({"System Information Is Unavailable At This Time"}));
    QCOMPARE(root.prompter.shown[0].icon, Icon::None);
    box->findChild<QPushButton*>("cmdOK")->click();
    // OK deletes the box later; running the deferred deletes here lets the QPointer turn null
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!box);
    qputenv("PATH", path);
}

// Where the window opens: maximised the first time, else as it was left; never
// beyond the screen's available area, however it was left or whatever screen it
// was on, and never a pixel off after several starts.
void TestMainWindow::windowPlace_data()
{
    // Rows give the rectangle the user left, the placement expected and how many starts to check.
    QTest::addColumn<QRect>("left"); // as the user left it; invalid: the first start
    QTest::addColumn<QString>("expect");
    QTest::addColumn<int>("starts");
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QTest::newRow("first start") << QRect() << "maximised" << 1;
    QTest::newRow("as left") << QRect(60, 50, 700, 480) << "as left" << 3;
    // A rectangle bigger than the available area and partly off it must come back filling the area
    // exactly.
    QTest::newRow("larger than the screen") << QRect(-300, 500, room.width() + 700, room.height() + 700) << "fills"
                                            << 2;
    QTest::newRow("beyond the right edge") << QRect(room.right() + 100, 40, 700, 480) << "same size" << 2;
    QTest::newRow("above the top") << QRect(30, -400, 700, 480) << "same size" << 2;
}

void TestMainWindow::windowPlace()
{
    QFETCH(QRect, left);
    QFETCH(QString, expect);
    QFETCH(int, starts);
    DataRoot root;
    root.openAll();
    // Clears the settings stored under "murtsek", so the first-start row finds no saved place.
    QSettings("murtsek").clear();
    if (left.isValid()) {
        frmMain before;
        before.show();
        before.setGeometry(left);
        // qWait(0) lets the pending geometry events run, so the place saved is the one the window
        // took.
        QTest::qWait(0);
        before.saveWindowPlace();
    }
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Each start saves its place and the next opens from it, so a drift of one pixel per start
    // would show by the last start.
    for (int start = 0; start < starts; ++start) {
        frmMain w;
        w.showAtSavedPlace();
        QTest::qWait(0);
        const QRect frame = w.frameGeometry();
        QVERIFY2(room.contains(frame), qPrintable(QString("start %1: frame %2,%3 %4x%5")
                                                      .arg(start + 1)
                                                      .arg(frame.x())
                                                      .arg(frame.y())
                                                      .arg(frame.width())
                                                      .arg(frame.height())));
        // Only the first start opens maximised; its normal geometry must still lie inside the
        // available area.
        QCOMPARE(w.isMaximized(), expect == "maximised");
        if (expect == "maximised")
            QVERIFY(room.contains(w.normalGeometry()));
        else if (expect == "as left")
            QCOMPARE(w.geometry(), left);
        else if (expect == "fills")
            QCOMPARE(frame, room);
        else
            QCOMPARE(w.size(), left.size());
        w.saveWindowPlace();
    }
}

// The pages scroll inside the editor area; none of them may raise the window's
// minimum beyond a small laptop screen.
void TestMainWindow::minimumFitsALaptop()
{
    DataRoot root;
    // The data files go in before openAll, as at a real first start, so every page has what it
    // loads.
    InstallMissingDataFiles();
    root.openAll();
    frmMain w;
    w.load();
    for (const char* form : {"frmCustInfo", "frmSetup", "frmCompare", "frmSystem", "frmTrunk", "frmreturntnk",
                             "frmRunout", "frmReturnRout"}) {
        // Each page is shown in turn; with any of them on screen the window's minimum must fit
        // within 1024x700.
        w.editors()->showEditor(w.editors()->editor(form));
        QVERIFY2(w.minimumSizeHint().width() <= 1024 && w.minimumSizeHint().height() <= 700, form);
    }
    w.show();
    w.resize(1024, 700);
    QTest::qWait(0);
    // The window takes the 1024x700 size exactly, so no page's minimum holds it larger.
    QCOMPARE(w.size(), QSize(1024, 700));
}

// QTEST_MAIN creates the QApplication and runs the private slots in the order declared; the moc
// include is needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestMainWindow)
#include "testmainwindow.moc"
