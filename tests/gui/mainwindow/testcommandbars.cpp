// The main window's actions and the mouse on the design tree, on the offscreen
// platform. Faults guarded: a tool without its action, caption or shortcut, Ctrl+S
// lost while an editor page has the focus, a drag that drops where a paste is not
// allowed, and pop-ups shown for nodes that offer nothing.
#include "support/TreeFixture.h"
#include "gui/mainwindow/CommandBars.h"
#include "tree/CommandTable.h"
#include "core/DesignTree.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"
#include "tree/TreeState.h"
#include "gui/mainwindow/TreeMouse.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
// The job holds the sample nodes plus n9, an infiltration row, which rightPress uses as a node
// whose right press must show no pop-up.
const QString job = SampleJob({"n1", "n2", "n4", "n5", "n7", "n8"}) + " n9 inf Infiltration\n";

// A window with the tree, the bars and the mouse handling over a small job.
struct TreeWindow {
    // Built first, so the tree exists before the model and view that read it.
    TreeJob t;
    QMainWindow window;
    CommandBars bars;
    DesignTreeView* view = nullptr;
    DesignTreeModel* model = nullptr;
    TreeMouse* mouse = nullptr;
    // Each pop-up the mouse handling asks for, recorded as the menu's object name and the point,
    // in place of showing a real menu.
    QList<QPair<QString, QPoint>> popups;

    // Order matters: the bars are installed before TreeMouse takes a pointer to them, and every
    // node is expanded so each key has a visible row for at() to find.
    TreeWindow()
    {
        t.build(job);
        bars.install(&window);
        view = new DesignTreeView(&window);
        window.setCentralWidget(view);
        model = new DesignTreeModel(&t.tree, view);
        view->setTreeModel(model);
        for (TreeNode* top : t.tree.topLevel())
            DesignTree::walk(top, [this](TreeNode* n) { t.tree.setExpanded(n, true); });
        // The two lambdas let TreeMouse turn view indexes into tree nodes and back without knowing
        // the model type.
        mouse = new TreeMouse(
            view, &bars, [this](const QModelIndex& i) { return model->node(i); },
            [this](const TreeNode* n) { return model->indexOf(n); });
        // Replacing showPopup keeps tests from blocking on a menu and lets them check which menu
        // was asked for.
        mouse->showPopup = [this](QMenu* m, const QPoint& p) { popups.append({m->objectName(), p}); };
        window.resize(500, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Centre of the node's row in viewport coordinates, which is where the tests aim presses,
    // moves and releases.
    QPoint at(const QString& key) const { return view->visualRect(model->indexOf(t.node(key))).center(); }
    QWidget* vp() const { return view->viewport(); }
    // The move event is built by hand so the held buttons and modifiers reach TreeMouse; a move
    // changes no button, hence Qt::NoButton as the cause.
    void move(const QPoint& pos, Qt::MouseButtons buttons = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QMouseEvent e(QEvent::MouseMove, pos, vp()->mapToGlobal(pos), Qt::NoButton, buttons, mods);
        QApplication::sendEvent(vp(), &e);
    }
};
} // namespace

class TestCommandBars : public QObject {
    Q_OBJECT
private slots:
    void everyToolHasItsAction();
    void bandsInOrder();
    void debugToolShowsPressed();
    void shortcutsInEditorPage_data();
    void shortcutsInEditorPage();
    void fullDragMovesRunout();
    void ctrlDragCopies();
    void smallMoveIsNoDrag();
    void noHighlightWherePasteRefused();
    void dropOutsideTree();
    void tabletDropShowsPopup();
    void rightPress_data();
    void rightPress();
};

// Walks the whole tool table: every tool must have one action with its name, and command tools
// must also match caption, shortcut, visibility and enabled state. Each command is then forced
// visible and enabled and triggered, so the dispatch list must equal the command names in table
// order.
void TestCommandBars::everyToolHasItsAction()
{
    TreeJob t;
    QMainWindow w;
    CommandBars bars;
    QStringList chosen;
    bars.setDispatch([&](const QString& tool) { chosen << tool; });
    bars.install(&w);
    QStringList commands;
    for (const ToolDef& tool : ToolTable()) {
        QAction* a = bars.action(tool.name);
        QVERIFY2(a, qPrintable(tool.name));
        QCOMPARE(a->objectName(), tool.name);
        if (tool.kind != ToolKind::Command)
            continue;
        QCOMPARE(a->text(), tool.caption);
        // PortableText gives the same text on every platform, so it can be compared with the
        // table's string.
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), tool.shortcut);
        QCOMPARE(a->isVisible(), tool.visible);
        // Qt keeps a hidden action disabled, so its shortcut cannot fire either.
        QCOMPARE(a->isEnabled(), tool.enabled && tool.visible);
        QCOMPARE(w.findChildren<QAction*>(tool.name).size(), 1); // one action per tool name
        commands << tool.name;
        a->setVisible(true);
        a->setEnabled(true);
        a->trigger();
    }
    QCOMPARE(chosen, commands);
}

// Each band is either a tool bar or a menu, and its actions must appear in exactly the order the
// band table lists.
void TestCommandBars::bandsInOrder()
{
    TreeJob t;
    QMainWindow w;
    CommandBars bars;
    bars.install(&w);
    for (const BandDef& b : BandTable()) {
        QList<QAction*> actions;
        if (b.kind == BandKind::Bar) {
            QVERIFY(bars.bar(b.name));
            QCOMPARE(bars.bar(b.name)->windowTitle(), b.caption);
            actions = bars.bar(b.name)->actions();
        } else {
            QVERIFY(bars.menu(b.name));
            actions = bars.menu(b.name)->actions();
        }
        QStringList names;
        for (QAction* a : actions)
            names << a->objectName();
        QCOMPARE(names, b.tools);
    }
    // The File and Help entries on the main bar open their pop-up menus.
    QCOMPARE(bars.action("mnuFile")->menu(), bars.menu("popFile"));
    QCOMPARE(bars.action("mnuHelp")->menu(), bars.menu("popHelp"));
    auto* file = qobject_cast<QToolButton*>(bars.bar("mnuMain")->widgetForAction(bars.action("mnuFile")));
    QVERIFY(file);
    // InstantPopup makes a click open the File menu at once rather than firing the action.
    QCOMPARE(file->popupMode(), QToolButton::InstantPopup);
    auto* save = qobject_cast<QToolButton*>(bars.bar("mnuMain")->widgetForAction(bars.action("mnuFileSave")));
    QCOMPARE(save->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

// The toggle is flipped once through the action and once through ActiveBar1_ToolClick; both paths
// must keep the checked state in step with DebugMode.
void TestCommandBars::debugToolShowsPressed()
{
    TreeJob t;
    QMainWindow w;
    CommandBars bars;
    bars.install(&w);
    bars.action("mnuDebugToggle")->setVisible(true); // the bar holds it hidden
    bars.action("mnuDebugToggle")->trigger();
    QVERIFY(app().DebugMode);
    QVERIFY(bars.action("mnuDebugToggle")->isChecked());
    ActiveBar1_ToolClick("mnuDebugToggle");
    QVERIFY(!app().DebugMode);
    QVERIFY(!bars.action("mnuDebugToggle")->isChecked());
}

void TestCommandBars::shortcutsInEditorPage_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("reached");
    QTest::newRow("Ctrl+S saves") << QKeySequence("Ctrl+S") << "SaveJob";
    QTest::newRow("Ctrl+O opens") << QKeySequence("Ctrl+O") << "OpenJob";
}

// Each row sends a shortcut while a line edit inside a stacked page has the focus and expects
// exactly one hook to be reached. Save goes through mainHooks, Open through the dialog hooks.
void TestCommandBars::shortcutsInEditorPage()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, reached);
    TreeJob t;
    QStringList events;
    mainHooks().SaveJob = [&] { events << "SaveJob"; return true; };
    struct Dialogs : DialogHooks {
        QStringList* events;
        void OpenJob() override { *events << "OpenJob"; }
    } dialogs;
    dialogs.events = &events;
    setDialogHooks(&dialogs);

    QMainWindow w;
    CommandBars bars;
    bars.install(&w);
    auto* pages = new QStackedWidget(&w);
    auto* page = new QWidget(pages);
    auto* box = new QLineEdit(page);
    pages->addWidget(page);
    w.setCentralWidget(pages);
    w.show();
    // The window must be active and the line edit focused before the keys are sent; otherwise the
    // shortcut would not start from inside the page.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keySequence(box, keys);
    QCOMPARE(events, QStringList{reached});
    // The hooks point at a local object, so they are cleared before it goes out of scope.
    setDialogHooks(nullptr);
}

// Moves 5 then 12 pixels down: 25 squared is below the drag threshold and 144 is above it, so only
// the second move starts the drag.
void TestCommandBars::fullDragMovesRunout()
{
    TreeWindow w;
    const QPoint from = w.at("n5");
    const QPoint to = w.at("n7");
    QTest::mousePress(w.vp(), Qt::LeftButton, {}, from);
    QCOMPARE(w.t.tree.selected()->key(), QString("n5")); // the press opens the runout
    QCOMPARE(w.t.host.active->txtID(), QString("n5"));
    w.move(from + QPoint(0, 5));
    QVERIFY(!w.mouse->drag().inDrag());
    w.move(from + QPoint(0, 12));
    QVERIFY(w.mouse->drag().inDrag());
    w.move(to);
    QCOMPARE(w.mouse->dropHighlight(), w.t.node("n7"));
    QTest::mouseRelease(w.vp(), Qt::LeftButton, {}, to);
    QVERIFY(!w.t.node("n5"));
    QCOMPARE(w.t.childTexts("n7"), QString("Runout eight|Runout five"));
    QCOMPARE(w.t.tree.selected()->key(), QString("n7"));
    QCOMPARE(w.t.host.active->txtID(), QString("n7"));
    // The open runout page is saved once, while n5 still exists, before the move takes place.
    QCOMPARE(w.t.host.page("frmRunout")->saves, QStringList{"n5"}); // before the move, never after
    QCOMPARE(w.mouse->dropHighlight(), nullptr);
    QCOMPARE(w.t.mismatch(), QString());
}

// Ctrl held when the drag starts makes it a copy; the copy gets the next free key, n10, and the
// original n5 stays.
void TestCommandBars::ctrlDragCopies()
{
    TreeWindow w;
    const QPoint from = w.at("n5");
    const QPoint to = w.at("n7");
    QTest::mousePress(w.vp(), Qt::LeftButton, {}, from);
    w.move(from + QPoint(0, 20), Qt::LeftButton, Qt::ControlModifier);
    w.move(to, Qt::LeftButton); // letting go of Ctrl later changes nothing
    QTest::mouseRelease(w.vp(), Qt::LeftButton, {}, to);
    QVERIFY(w.t.node("n5"));
    QCOMPARE(w.t.childKeys("n7"), QString("n8 n10"));
    QCOMPARE(w.t.mismatch(), QString());
}

// The threshold is on squared distance: 6,8 gives 36+64 = 100, which is no drag, while 10,1 gives
// 101, which starts one.
void TestCommandBars::smallMoveIsNoDrag()
{
    TreeWindow w;
    const QPoint from = w.at("n5");
    QTest::mousePress(w.vp(), Qt::LeftButton, {}, from);
    w.move(from + QPoint(6, 8)); // squared distance 100
    QVERIFY(!w.mouse->drag().inDrag());
    w.move(from + QPoint(10, 1)); // 101
    QVERIFY(w.mouse->drag().inDrag());
    QTest::mouseRelease(w.vp(), Qt::LeftButton, {}, from + QPoint(10, 1));
    // Dropped on the runout itself: nothing happens.
    QVERIFY(w.t.node("n5"));
    QCOMPARE(w.t.workingRows(), 8);
}

// n2 refuses the runout, so no highlight appears there, while n4 accepts it; moving back to n2
// must clear the highlight again. Releasing over n2 changes nothing and shows no prompt.
void TestCommandBars::noHighlightWherePasteRefused()
{
    TreeWindow w;
    const QPoint from = w.at("n5");
    QTest::mousePress(w.vp(), Qt::LeftButton, {}, from);
    w.move(from + QPoint(0, 20));
    w.move(w.at("n2")); // a runout over a return trunk
    QCOMPARE(w.mouse->dropHighlight(), nullptr);
    w.move(w.at("n4"));
    QCOMPARE(w.mouse->dropHighlight(), w.t.node("n4"));
    w.move(w.at("n2"));
    QCOMPARE(w.mouse->dropHighlight(), nullptr);
    QTest::mouseRelease(w.vp(), Qt::LeftButton, {}, w.at("n2"));
    QCOMPARE(w.t.childKeys("n4"), QString("n5 n7"));
    QCOMPARE(w.t.workingRows(), 8);
    QVERIFY(w.t.data.prompter.shown.isEmpty());
}

// Leaving the viewport clears the highlight, and a release there leaves the tree as it was.
void TestCommandBars::dropOutsideTree()
{
    TreeWindow w;
    const QPoint from = w.at("n5");
    QTest::mousePress(w.vp(), Qt::LeftButton, {}, from);
    w.move(from + QPoint(0, 20));
    w.move(w.at("n7"));
    QCOMPARE(w.mouse->dropHighlight(), w.t.node("n7"));
    const QPoint outside(-30, -30);
    w.move(outside);
    QCOMPARE(w.mouse->dropHighlight(), nullptr);
    QTest::mouseRelease(w.vp(), Qt::LeftButton, {}, outside);
    QCOMPARE(w.t.childKeys("n7"), QString("n8"));
    QVERIFY(w.t.node("n5"));
    QCOMPARE(w.t.workingRows(), 8);
}

// With TabletDrag set, the release asks for the popDrag menu instead of moving; the move only
// happens when popDragMove is triggered.
void TestCommandBars::tabletDropShowsPopup()
{
    TreeWindow w;
    treeState().TabletDrag = true;
    const QPoint from = w.at("n5");
    const QPoint to = w.at("n7");
    QTest::mousePress(w.vp(), Qt::LeftButton, {}, from);
    w.move(from + QPoint(0, 20));
    w.move(to);
    QTest::mouseRelease(w.vp(), Qt::LeftButton, {}, to);
    QCOMPARE(w.popups.size(), 1);
    QCOMPARE(w.popups[0].first, QString("popDrag"));
    QCOMPARE(w.t.workingRows(), 8); // nothing moves before the choice
    w.bars.action("popDragMove")->trigger();
    QVERIFY(!w.t.node("n5"));
    QCOMPARE(w.t.childTexts("n7"), QString("Runout eight|Runout five"));
    QCOMPARE(w.t.host.active->txtID(), QString("n7"));
    QCOMPARE(w.t.mismatch(), QString());
}

// Only runout and system rows offer a right-click menu; root, customer, setup and infiltration
// rows do not.
void TestCommandBars::rightPress_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("popup");
    QTest::newRow("runout") << "n5" << true;
    QTest::newRow("system") << "n1" << true;
    QTest::newRow("root") << "n0" << false;
    QTest::newRow("customer") << "custinfo" << false;
    QTest::newRow("setup") << "setup" << false;
    QTest::newRow("infiltration") << "n9" << false;
}

// A right press always selects and opens the node; the pop-up is asked for only when the row
// offers one.
void TestCommandBars::rightPress()
{
    QFETCH(QString, key);
    QFETCH(bool, popup);
    TreeWindow w;
    QTest::mousePress(w.vp(), Qt::RightButton, {}, w.at(key));
    QCOMPARE(w.t.tree.selected()->key(), key);
    QCOMPARE(w.t.opened, QStringList{key});
    QCOMPARE(w.popups.size(), popup ? 1 : 0);
    if (popup)
        QCOMPARE(w.popups[0].first, QString("popTreeRight"));
    QTest::mouseRelease(w.vp(), Qt::RightButton, {}, w.at(key));
}

// QTEST_MAIN creates the application and runs each private slot in turn, feeding the _data rows to
// the tests with the matching names.
QTEST_MAIN(TestCommandBars)
#include "testcommandbars.moc"
