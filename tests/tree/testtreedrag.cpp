// Dragging nodes of the design tree, without the widgets. Faults guarded: a drag
// that starts on a small twitch of the mouse, Ctrl ignored, a drop highlight (and
// drop) where a paste is not allowed, a drop into the dragged node's own subtree,
// and a tablet drop that overwrites the clipboard.
#include "support/TreeFixture.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeState.h"
#include "tree/TreeDrag.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
// The sample job is extended with an infiltration node, n9; together these make up the 9 working
// rows counted in dropWithoutHighlight.
const QString job = SampleJob({"n1", "n2", "n4", "n5", "n6", "n7", "n8"}) + " n9 inf Infiltration\n";
// Every drag below is pressed at this point and measured from it.
const QPoint start(40, 40);
} // namespace

class TestTreeDrag : public QObject {
    Q_OBJECT
private slots:
    void threshold_data();
    void threshold();
    void onlyMovableNodesDrag_data();
    void onlyMovableNodesDrag();
    void leftButtonAlone();
    void ctrlFixedAtStart();
    void highlight_data();
    void highlight();
    void dropMoves();
    void dropCopiesWithCtrl();
    void dropWithoutHighlight();
    void tabletDrop_data();
    void tabletDrop();
    void treePopup_data();
    void treePopup();
};

// Row names give the squared distance from the press. A drag starts only when it is above 100:
// (10,0) and (6,8) give exactly 100 and do not drag, (10,1) gives 101 and does, and (-11,0) gives
// 121 and does whatever the direction.
void TestTreeDrag::threshold_data()
{
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("drags");
    QTest::newRow("10 across (100)") << QPoint(10, 0) << false;
    QTest::newRow("10 down (100)") << QPoint(0, -10) << false;
    QTest::newRow("6 and 8 (100)") << QPoint(6, 8) << false;
    QTest::newRow("10 and 1 (101)") << QPoint(10, 1) << true;
    QTest::newRow("11 across") << QPoint(-11, 0) << true;
    QTest::newRow("no move") << QPoint(0, 0) << false;
}

void TestTreeDrag::threshold()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, drags);
    // The static check is tested first on its own, then through a press and a move over the same
    // node n5.
    QCOMPARE(TreeDrag::PastThreshold(start, start + offset), drags);
    TreeJob t;
    t.build(job);
    TreeDrag d;
    d.press(t.node("n5"), start);
    QCOMPARE(d.move(true, false, t.node("n5"), start + offset), drags);
    QCOMPARE(d.inDrag(), drags);
}

// Only nodes that can be moved arm a drag when pressed: runout, window and return trunk. System,
// root, customer and setup do not.
void TestTreeDrag::onlyMovableNodesDrag_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("drags");
    QTest::newRow("runout") << "n5" << true;
    QTest::newRow("window") << "n6" << true;
    QTest::newRow("return trunk") << "n2" << true;
    QTest::newRow("system") << "n1" << false;
    QTest::newRow("root") << "n0" << false;
    QTest::newRow("customer") << "custinfo" << false;
    QTest::newRow("setup") << "setup" << false;
}

void TestTreeDrag::onlyMovableNodesDrag()
{
    QFETCH(QString, pressed);
    QFETCH(bool, drags);
    TreeJob t;
    t.build(job);
    TreeDrag d;
    d.press(t.node(pressed), start);
    QCOMPARE(d.armed(), drags);
    // Over a movable node, well past the threshold.
    QCOMPARE(d.move(true, false, t.node("n8"), start + QPoint(0, 30)), drags);
}

void TestTreeDrag::leftButtonAlone()
{
    TreeJob t;
    t.build(job);
    TreeDrag d;
    d.press(t.node("n5"), start);
    QVERIFY(!d.move(false, false, t.node("n5"), start + QPoint(30, 0))); // left and right held
    // Over a node that cannot move, nothing starts either.
    QVERIFY(!d.move(true, false, t.node("n1"), start + QPoint(30, 0)));
    QVERIFY(!d.inDrag());
    // The same move, now over a movable node with the left button alone, starts the drag.
    QVERIFY(d.move(true, false, t.node("n5"), start + QPoint(30, 0)));
    d.release();
    QVERIFY(!d.armed());
    QVERIFY(d.inDrag()); // the release keeps it
}

// A move of 5 does not pass the threshold, so the Ctrl held then has no effect. The move of 20
// starts the drag with Ctrl, which makes it a copy, and releasing Ctrl later does not undo that.
void TestTreeDrag::ctrlFixedAtStart()
{
    TreeJob t;
    t.build(job);
    TreeDrag d;
    d.press(t.node("n5"), start);
    QVERIFY(!d.move(true, true, t.node("n5"), start + QPoint(5, 0)));
    QVERIFY(d.move(true, true, t.node("n5"), start + QPoint(20, 0)));
    QVERIFY(d.dragCopy());
    d.move(true, false, t.node("n5"), start + QPoint(40, 0));
    QVERIFY(d.dragCopy());
}

// A node is highlighted only where the dragged node may be pasted. The dragged node itself and its
// own subtree never qualify: runout n5 over its window n6, and trunk n4 over its sub-trunk n7, are
// both refused.
void TestTreeDrag::highlight_data()
{
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QString>("over");
    QTest::addColumn<bool>("highlighted");
    QTest::newRow("runout over trunk") << "n5" << "n7" << true;
    QTest::newRow("runout over its own trunk") << "n5" << "n4" << true;
    QTest::newRow("runout over return trunk") << "n5" << "n2" << false;
    QTest::newRow("runout over itself") << "n5" << "n5" << false;
    QTest::newRow("runout over its window") << "n5" << "n6" << false;
    QTest::newRow("trunk over its sub-trunk") << "n4" << "n7" << false;
    QTest::newRow("trunk over system") << "n4" << "n1" << true;
    QTest::newRow("window over runout") << "n6" << "n8" << true;
    QTest::newRow("runout over root") << "n5" << "n0" << false;
}

void TestTreeDrag::highlight()
{
    QFETCH(QString, dragged);
    QFETCH(QString, over);
    QFETCH(bool, highlighted);
    TreeJob t;
    t.build(job);
    TreeDrag d;
    // Before any press, dragOver highlights nothing.
    QCOMPARE(d.dragOver(t.node(over)), nullptr); // nothing before a drag
    d.press(t.node(dragged), start);
    QVERIFY(d.move(true, false, t.node(dragged), start + QPoint(0, 20)));
    // dragOver returns the node when the drop is allowed and nullptr otherwise; a nullptr target
    // gives nullptr.
    QCOMPARE(d.dragOver(t.node(over)), highlighted ? t.node(over) : nullptr);
    QCOMPARE(d.dragOver(nullptr), nullptr);
    QVERIFY(t.data.prompter.shown.isEmpty()); // the refusal is never shown while dragging
}

void TestTreeDrag::dropMoves()
{
    TreeJob t;
    t.build(job);
    mainHooks().NodeClick(t.node("n5"));
    TreeDrag d;
    d.press(t.node("n5"), start);
    d.move(true, false, t.node("n5"), start + QPoint(0, 20));
    QCOMPARE(d.drop(d.dragOver(t.node("n7"))), TreeDrag::DropResult::Done);
    QVERIFY(!t.node("n5"));
    // The moved runout keeps its caption and sorts by name after "Runout eight".
    QCOMPARE(t.childTexts("n7"), QString("Runout eight|Runout five"));
    QCOMPARE(t.tree.selected()->key(), QString("n7"));
    QVERIFY(t.node("n7")->expanded());
    QCOMPARE(t.host.active->txtID(), QString("n7"));
    QCOMPARE(t.host.page("frmRunout")->saves, QStringList{"n5"}); // before the move, never after
    QVERIFY(!d.inDrag());
    QCOMPARE(t.mismatch(), QString());
}

// The copy takes n10, the number after n9, and its window takes n11; the original n5 stays.
void TestTreeDrag::dropCopiesWithCtrl()
{
    TreeJob t;
    t.build(job);
    TreeDrag d;
    d.press(t.node("n5"), start);
    d.move(true, true, t.node("n5"), start + QPoint(0, 20));
    d.drop(d.dragOver(t.node("n7")));
    QVERIFY(t.node("n5"));
    QCOMPARE(t.childKeys("n7"), QString("n8 n10"));
    QCOMPARE(t.childKeys("n10"), QString("n11"));
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeDrag::dropWithoutHighlight()
{
    TreeJob t;
    t.build(job);
    TreeDrag d;
    d.press(t.node("n5"), start);
    d.move(true, false, t.node("n5"), start + QPoint(0, 20));
    // The highlight over return trunk n2 is nullptr, so the drop does nothing; dropping on nullptr
    // likewise does nothing.
    QCOMPARE(d.drop(d.dragOver(t.node("n2"))), TreeDrag::DropResult::Nothing);
    QCOMPARE(d.drop(nullptr), TreeDrag::DropResult::Nothing);
    QVERIFY(t.node("n5"));
    QCOMPARE(t.workingRows(), 9);
    QVERIFY(t.opened.isEmpty());
}

void TestTreeDrag::tabletDrop_data()
{
    QTest::addColumn<QString>("choice"); // the pop-up entry, or empty when closed
    QTest::newRow("move") << "popDragMove";
    QTest::newRow("copy") << "popDragCopy";
    QTest::newRow("closed") << "";
}

void TestTreeDrag::tabletDrop()
{
    QFETCH(QString, choice);
    TreeJob t;
    t.build(job);
    // Cutting n8 first gives the clipboard a content that the tablet drop must leave in place.
    treeState().TabletDrag = true;
    t.select("n8");
    CutNode();
    TreeDrag d;
    d.press(t.node("n5"), start);
    d.move(true, true, t.node("n5"), start + QPoint(0, 20)); // Ctrl has no say here
    // A tablet drop only records the source and target keys and returns AskTablet; the pop-up
    // choice does the work.
    QCOMPARE(d.drop(d.dragOver(t.node("n7"))), TreeDrag::DropResult::AskTablet);
    QVERIFY(!d.inDrag());
    QCOMPARE(treeState().DropSourceKey, QString("n5"));
    QCOMPARE(treeState().DropTargetKey, QString("n7"));
    QCOMPARE(treeState().ClipboardKey, QString("n8")); // the clipboard keeps what the user cut
    QCOMPARE(treeState().ClipboardMode, QString("cut"));
    QCOMPARE(t.workingRows(), 9); // nothing happens before the choice
    if (!choice.isEmpty())
        ActiveBar1_ToolClick(choice);
    QCOMPARE(bool(t.node("n5")), choice != "popDragMove");
    // Both a move and a copy put n10 under n7; the move then removes n5. A closed pop-up changes
    // nothing.
    QCOMPARE(t.childKeys("n7"), choice.isEmpty() ? QString("n8") : QString("n8 n10"));
    if (!choice.isEmpty()) {
        QCOMPARE(t.tree.selected()->key(), QString("n7"));
        QCOMPARE(t.host.active->txtID(), QString("n7"));
        QCOMPARE(treeState().DropSourceKey, QString());
    }
    QCOMPARE(treeState().ClipboardKey, QString("n8"));
    QCOMPARE(t.mismatch(), QString());
}

// No pop-up is shown for the customer, setup, root or infiltration nodes.
void TestTreeDrag::treePopup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("shows");
    QTest::newRow("customer") << "custinfo" << false;
    QTest::newRow("setup") << "setup" << false;
    QTest::newRow("root") << "n0" << false;
    QTest::newRow("infiltration") << "n9" << false;
    QTest::newRow("system") << "n1" << true;
    QTest::newRow("runout") << "n5" << true;
}

void TestTreeDrag::treePopup()
{
    QFETCH(QString, key);
    QFETCH(bool, shows);
    TreeJob t;
    t.build(job);
    QCOMPARE(TreeDrag::ShowsTreePopup(t.node(key)), shows);
}

QTEST_GUILESS_MAIN(TestTreeDrag)
#include "testtreedrag.moc"
