// The add and remove commands of the design tree. Faults guarded: a node shown in
// the tree without its row (or a row left without its node), a command that adds
// under the wrong parent or ignores its refusal, a removal that opens the parent's
// page before the rows are gone, a failed write that still changes the tree, and a
// clipboard that names a node the user never chose.
#include "support/TreeFixture.h"
#include "core/Database.h"
#include "tree/AddCommands.h"
#include "tree/Dispatcher.h"
#include "tree/ItemCommands.h"
#include "tree/MainHooks.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeState.h"
#include "tree/TreeLookups.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
const QString job = SampleJob({"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11", "n12", "n13", "n14"});
} // namespace

class TestTreeCommands : public QObject {
    Q_OBJECT
private slots:
    void addRules_data();
    void addRules();
    void placeholders_data();
    void placeholders();
    void nameFromList();
    void looks_data();
    void looks();
    void addOpensPage();
    void addNothingSelected();
    void addFailureAddsNothing_data();
    void addFailureAddsNothing();
    void addZoneMovesTrunks();
    void addZoneNo();

    void removeRefusals_data();
    void removeRefusals();
    void removeNo();
    void removeSystem();
    void removeOpensParentAfterDeletion();
    void removeUnderZoneShowsInformationPage();
    void removeFailureKeepsNode();
    void removeSortsSystems();
    void deleteWithoutSelection();

    void parentLookups();
    void clipboardClearedWhenNodeLeaves();
    void clipboardClearedOnRebuild();

    void scenario();
};

// Each row names a toolbar tool, the selected key, the parent the new node must land under, and
// the refusal text. When the parent differs from the selection, the command climbs to an ancestor:
// a runout added on runout n5 goes under trunk n4, and one added on window n6 goes under n4 as
// well, two levels up.
void TestTreeCommands::addRules_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("parent"); // empty: refused
    QTest::addColumn<QString>("refusal");

    // The refusals are compared word for word, so any change to a message text must be made here
    // too.
    const QString trunkNo = "Trunks can only be added to a system or another trunk.";
    const QString runoutNo = "Supply Runouts can only be added to a Supply Trunk.";
    const QString rtNo = "Return Trunks can only be added to a system or another return trunk.";
    const QString rrNo = "Return Runouts can only be added to a Return Trunk.";
    QTest::newRow("trunk on system") << "ItemRoom" << "n1" << "n1" << "";
    QTest::newRow("trunk on zoned system") << "ItemRoom" << "n10" << "n10" << "";
    QTest::newRow("trunk on trunk") << "ItemRoom" << "n4" << "n4" << "";
    QTest::newRow("trunk on zone") << "ItemRoom" << "n11" << "" << trunkNo;
    QTest::newRow("trunk on runout") << "ItemRoom" << "n5" << "" << trunkNo;
    QTest::newRow("runout on runout") << "ItemWall" << "n5" << "n4" << "";
    QTest::newRow("runout on window") << "ItemWall" << "n6" << "n4" << "";
    QTest::newRow("runout on sub-trunk") << "ItemWall" << "n7" << "n7" << "";
    QTest::newRow("runout on sub-trunk runout") << "ItemWall" << "n8" << "n7" << "";
    QTest::newRow("runout on system") << "ItemWall" << "n1" << "" << runoutNo;
    QTest::newRow("runout on return runout") << "ItemWall" << "n3" << "" << runoutNo;
    QTest::newRow("return trunk on system") << "ItemCeiling" << "n1" << "n1" << "";
    QTest::newRow("return trunk on return trunk") << "ItemCeiling" << "n2" << "n2" << "";
    QTest::newRow("return trunk on return runout") << "ItemCeiling" << "n3" << "" << rtNo;
    QTest::newRow("return runout on return runout") << "ItemReturnRout" << "n3" << "n2" << "";
    QTest::newRow("return runout on system") << "ItemReturnRout" << "n1" << "" << rrNo;
    // A zone needs a system: with n13 selected, the zone is added under the zoned system n10.
    QTest::newRow("zone in zoned system") << "ItemZone" << "n13" << "n10" << "";
    QTest::newRow("zone on customer") << "ItemZone" << "custinfo" << "" << "Zones can only be added to a system.";
    QTest::newRow("zone on root") << "ItemZone" << "n0" << "" << "Zones can only be added to a system.";
    QTest::newRow("window on window") << "ItemWindow" << "n6" << "n5" << "";
    QTest::newRow("window on trunk") << "ItemWindow" << "n4" << "" << "Windows can only be added to a runout.";
    QTest::newRow("runout fittings on runout") << "ItemDoor" << "n8" << "n7" << "";
    QTest::newRow("runout fittings on return trunk")
        << "ItemDoor" << "n2" << "" << "Runout Fittings can only be added to a Supply Trunk.";
    QTest::newRow("trunk fittings on window") << "ItemFloor" << "n6" << "n4" << "";
    QTest::newRow("trunk fittings on root") << "ItemFloor" << "n0" << "" << "Floors can only be added to a trunk.";
    QTest::newRow("trunk fittings on setup") << "ItemFloor" << "setup" << "" << "Floors can only be added to a trunk.";
}

// Each row builds a fresh job, so an accepted add always takes n15, the number after the fixture's
// highest node n14. A refusal must show exactly one exclamation message, add no row (the count
// stays 15) and leave the selection alone. An accepted add must show nothing, select the new node
// and expand its parent.
void TestTreeCommands::addRules()
{
    QFETCH(QString, tool);
    QFETCH(QString, selected);
    QFETCH(QString, parent);
    QFETCH(QString, refusal);
    TreeJob t;
    t.build(job);
    t.select(selected);
    ActiveBar1_ToolClick(tool);
    if (parent.isEmpty()) {
        QCOMPARE(t.data.prompter.texts(), QStringList{refusal});
        QCOMPARE(t.data.prompter.shown[0].icon, Icon::Exclamation);
        QVERIFY(!t.node("n15"));
        QCOMPARE(t.workingRows(), 15);
        QCOMPARE(t.tree.selected()->key(), selected);
    } else {
        QVERIFY(t.data.prompter.shown.isEmpty());
        QVERIFY(t.node("n15"));
        QCOMPARE(t.node("n15")->parent()->key(), parent);
        QCOMPARE(t.tree.selected()->key(), QString("n15"));
        QVERIFY(t.node(parent)->expanded());
    }
    // Both branches end on an empty mismatch(), so neither an accepted nor a refused add may leave
    // the tree and the rows disagreeing.
    QCOMPARE(t.mismatch(), QString());
}

// text is the caption shown in the tree; name is the stored Name, which is the caption, a space
// and a suffix. For example, a trunk under n1 is shown as "trunkn15" but stored as "trunkn15 ST-
// 02". Window, fittings and zone rows have an empty suffix and keep only the trailing space.
void TestTreeCommands::placeholders_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name"); // stored Name
    QTest::newRow("trunk") << "ItemRoom" << "n1" << "trunkn15" << "trunkn15 ST- 02";
    QTest::newRow("return trunk") << "ItemCeiling" << "n1" << "returnn15" << "returnn15 RT- 02";
    QTest::newRow("runout") << "ItemWall" << "n4" << "Runouts n15" << "Runouts n15 SR-09";
    QTest::newRow("window") << "ItemWindow" << "n5" << "Window n15" << "Window n15 ";
    QTest::newRow("runout fittings") << "ItemDoor" << "n4" << "Runout Fittings n15" << "Runout Fittings n15 ";
    QTest::newRow("return runout") << "ItemReturnRout" << "n2" << "ReturnRout n15" << "ReturnRout n15 RR-01";
    QTest::newRow("trunk fittings") << "ItemFloor" << "n4" << "Fittings n15" << "Fittings n15 ";
    QTest::newRow("zone") << "ItemZone" << "n10" << "Zone n15" << "Zone n15 ";
}

void TestTreeCommands::placeholders()
{
    QFETCH(QString, tool);
    QFETCH(QString, selected);
    QFETCH(QString, text);
    QFETCH(QString, name);
    TreeJob t;
    t.build(job);
    // roomnum of the fixture rows is their node number: trunk n4 (1), n7 (7)...
    app().JobDB.exec("UPDATE nodes SET roomnum=1 WHERE Node IN (2, 4, 7)");
    // This sets a further column on node 8 before the add; the expected suffixes hold only against
    // the rows as altered here.
    app().JobDB.exec("UPDATE nodes SET ductposition=8 WHERE Node=8");
    t.select(selected);
    ActiveBar1_ToolClick(tool);
    QVERIFY(t.node("n15"));
    QCOMPARE(t.node("n15")->text(), text);
    QCOMPARE(t.rowValue("n15", "Name").toString(), name);
}

// When the names table has rows, the new node takes the name with the lowest roworder. "Basement
// Trunk" (1) wins over "Attic Trunk" (2), even though it was inserted second and sorts after it by
// name.
void TestTreeCommands::nameFromList()
{
    TreeJob t;
    t.build(job);
    app().NamesDB.exec("INSERT INTO trunk (Name, roworder) VALUES ('Attic Trunk', 2)");
    app().NamesDB.exec("INSERT INTO trunk (Name, roworder) VALUES ('Basement Trunk', 1)");
    t.select("n1");
    AddTrunk();
    QCOMPARE(t.node("n15")->text(), QString("Basement Trunk"));
    // A first row without a name counts as an empty list.
    t.setNames("runout", {});
    // The list holds only a row with a NULL name, so the runout falls back to its placeholder
    // caption. It is n16 because the trunk above already took n15.
    app().NamesDB.exec("INSERT INTO runout (Name, roworder) VALUES (NULL, 1)");
    t.select("n4");
    AddRunout();
    QCOMPARE(t.node("n16")->text(), QString("Runouts n16"));
}

// A default-constructed QColor (none) is expected for node kinds with no colour of their own. The
// zone has no image at all.
void TestTreeCommands::looks_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("bold");
    const QColor red(255, 0, 0), blue(0, 0, 255), none;
    QTest::newRow("zone") << "ItemZone" << "n10" << "" << red << true;
    QTest::newRow("trunk") << "ItemRoom" << "n4" << "maintrunk" << red << true;
    QTest::newRow("runout") << "ItemWall" << "n4" << "branchrun" << red << false;
    QTest::newRow("window") << "ItemWindow" << "n5" << "branchrun" << none << false;
    QTest::newRow("runout fittings") << "ItemDoor" << "n4" << "branchrun" << none << false;
    QTest::newRow("return trunk") << "ItemCeiling" << "n2" << "maintrunk" << blue << true;
    QTest::newRow("return runout") << "ItemReturnRout" << "n2" << "branchrun" << blue << false;
    QTest::newRow("trunk fittings") << "ItemFloor" << "n4" << "branchrun" << none << false;
}

void TestTreeCommands::looks()
{
    QFETCH(QString, tool);
    QFETCH(QString, selected);
    QFETCH(QString, image);
    QFETCH(QColor, color);
    QFETCH(bool, bold);
    TreeJob t;
    t.build(job);
    // The runout name list is set to "AAA first" so that a new runout's caption sorts ahead of
    // every sibling, which the check at the end relies on.
    t.setNames("runout", {"AAA first"});
    t.select(selected);
    ActiveBar1_ToolClick(tool);
    TreeNode* n = t.node("n15");
    QVERIFY(n);
    QCOMPARE(n->image(), image);
    QCOMPARE(n->color(), color);
    QCOMPARE(n->bold(), bold);
    // The new node stands in its place by name at once, not at a later press.
    QVERIFY(n->parent()->sorted());
    // The captions are collected in child order and compared with a case-insensitive sorted copy;
    // any difference means the new node was not put in its place.
    QStringList texts;
    for (const TreeNode* c : n->parent()->children())
        texts << c->text();
    QStringList ordered = texts;
    ordered.sort(Qt::CaseInsensitive);
    QCOMPARE(texts, ordered);
    if (tool == "ItemWall")
        QCOMPARE(n->parent()->children().front(), n); // "AAA first" sorts first
}

// Adding a runout opens its page (frmRunout) on the new key n15.
void TestTreeCommands::addOpensPage()
{
    TreeJob t;
    t.build(job);
    t.select("n4");
    AddRunout();
    QCOMPARE(t.host.activeForm(), QString("frmRunout"));
    QCOMPARE(t.host.active->txtID(), QString("n15"));
    // A window has no page: the runout's page stays.
    AddWindow();
    // n16 still shows up in t.opened, yet the active page remains the runout's n15.
    QCOMPARE(t.opened.last(), QString("n16"));
    QCOMPARE(t.host.active->txtID(), QString("n15"));
}

// With no selection, AddTrunk shows no message and adds no row; the only trace is an error log
// entry naming AddTrunk().
void TestTreeCommands::addNothingSelected()
{
    TreeJob t;
    t.build(job);
    AddTrunk();
    QVERIFY(t.data.prompter.shown.isEmpty());
    QCOMPARE(t.workingRows(), 15);
    QVERIFY(ErrorLogText().contains("AddTrunk()"));
}

// An add whose write fails adds nothing and says why in the words every other
// command uses, never a cause it did not see (a lock read as no node number left).
void TestTreeCommands::addFailureAddsNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("told");
    const QString refused = "The job database refused the change. The error log holds the details.";
    const QString held = "The job database is in use by another program. Close the other program and try again.";
    // Each command gets two rows, one per cause. Only "system" is worded as such; the others say
    // "item". For example, "runout, database held" expects "The new item could not be added. The
    // job database is in use by another program. Close the other program and try again. Nothing
    // was changed."
    for (const char* command : {"runout", "zone", "system"}) {
        const QString what = QString(command) == "system" ? "system" : "item";
        QTest::addRow("%s, write refused", command)
            << command << "refused" << "The new " + what + " could not be added. " + refused + " Nothing was changed.";
        QTest::addRow("%s, database held", command)
            << command << "held" << "The new " + what + " could not be added. " + held + " Nothing was changed.";
    }
}

void TestTreeCommands::addFailureAddsNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, cause);
    QFETCH(QString, told);
    TreeJob t;
    t.build(job);
    // The row count and the root's child keys are taken before the fault is set up, so the checks
    // below compare against the job exactly as built.
    const int rows = t.workingRows();
    const QString systems = t.childKeys("n0");
    std::unique_ptr<Writer> holder;
    // This trigger aborts every insert into nodes with the text 'disk full'. The expected message
    // does not carry that text, only the general refusal.
    if (cause == "refused")
        app().JobDB.exec("CREATE TRIGGER refuse BEFORE INSERT ON nodes BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    else
        holder = std::make_unique<Writer>(t.data.file("loaddata.mdb"), "BEGIN EXCLUSIVE");
    // A Yes is queued for any confirmation the command asks, so that it reaches its write. AddZone
    // from n4 does ask, since n4's system already has rooms.
    t.data.prompter.answers = {Answer::Yes};
    t.select("n4");
    if (command == "runout")
        AddRunout();
    else if (command == "zone")
        AddZone();
    else
        AddSystem();
    // The lock is dropped before the checks, so the row counts below can be read.
    holder.reset();
    const QStringList texts = t.data.prompter.texts();
    // Only the last message is compared, because the zone's confirmation comes before the failure
    // text.
    QCOMPARE(texts.last(), told);
    QCOMPARE(t.data.prompter.shown.last().icon, Icon::Exclamation);
    QCOMPARE(t.workingRows(), rows);
    QCOMPARE(t.childKeys("n0"), systems);
    QCOMPARE(t.tree.selected()->key(), QString("n4"));
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeCommands::addZoneMovesTrunks()
{
    TreeJob t;
    t.build(job);
    // Clicking n4 puts the trunk's page on screen, so the test can count how often that page
    // writes before the move.
    mainHooks().NodeClick(t.node("n4")); // the trunk that will move is on screen
    t.data.prompter.answers = {Answer::Yes};
    // A runout is selected, but the zone is still added to its system n1.
    t.select("n5");
    AddZone();
    QCOMPARE(t.data.prompter.texts(),
             QStringList{"This system already has rooms. If you proceed, they will be moved to this zone. Continue?"});
    // The zone takes n15; trunk n4 and its subtree move in under new numbers.
    QCOMPARE(t.childKeys("n1"), QString("n2 n15"));
    QCOMPARE(t.childKeys("n15"), QString("n16"));
    QCOMPARE(t.node("n16")->text(), QString("Supply Trunk"));
    // Fittings, runout (with window), sub trunk: the copies in order by name.
    QCOMPARE(t.childKeys("n16"), QString("n21 n17 n19"));
    QVERIFY(!t.node("n4"));
    QCOMPARE(t.tree.selected()->key(), QString("n15"));
    // The zone has no page; the moved trunk's page gives way to the system's.
    QCOMPARE(t.host.activeForm(), QString("frmSystem"));
    QCOMPARE(t.host.active->txtID(), QString("n1"));
    QCOMPARE(t.host.page("frmTrunk")->saves, QStringList{"n4"}); // once, before it moved
    QCOMPARE(t.mismatch(), QString());
}

// No answers are queued.
void TestTreeCommands::addZoneNo()
{
    TreeJob t;
    t.build(job);
    t.select("n1");
    AddZone(); // the scripted box answers No
    // Exactly one message was shown, the confirmation itself; nothing follows a No.
    QCOMPARE(t.data.prompter.shown.size(), 1);
    QVERIFY(!t.node("n15"));
    QCOMPARE(t.childKeys("n1"), QString("n2 n4"));
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeCommands::removeRefusals_data()
{
    QTest::addColumn<QString>("selected");
    QTest::newRow("customer") << "custinfo";
    QTest::newRow("setup") << "setup";
    QTest::newRow("root") << "n0";
}

void TestTreeCommands::removeRefusals()
{
    QFETCH(QString, selected);
    TreeJob t;
    t.build(job);
    t.select(selected);
    ActiveBar1_ToolClick("ItemDelete");
    QCOMPARE(t.data.prompter.texts(), QStringList{"You can't remove this item."});
    QCOMPARE(t.data.prompter.shown[0].icon, Icon::Exclamation);
    QCOMPARE(t.workingRows(), 15);
    // After a refusal, RemovingItem must be back to false.
    QVERIFY(!treeState().RemovingItem);
}

// With no answer queued, the Yes/No confirmation is answered No.
void TestTreeCommands::removeNo()
{
    TreeJob t;
    t.build(job);
    t.select("n4");
    RemoveItem();
    // The question names the caption twice and breaks the line with \r\n, which is compared as is.
    QCOMPARE(t.data.prompter.texts(),
             QStringList{"Are you sure you want to remove Supply Trunk?\r\nThis will remove any items under Supply Trunk!"});
    QCOMPARE(t.data.prompter.shown[0].buttons, Buttons::YesNo);
    QCOMPARE(t.workingRows(), 15);
    QVERIFY(t.node("n4"));
    QCOMPARE(t.tree.selected()->key(), QString("n4"));
    // A declined removal opens no page.
    QVERIFY(t.opened.isEmpty());
}

void TestTreeCommands::removeSystem()
{
    TreeJob t;
    t.build(job);
    // The settings and areas rows are added for both systems, so the check can show that only the
    // removed system's rows go.
    for (int n : {1, 10}) {
        app().JobDB.exec("INSERT INTO IVDSettings (job, node) VALUES ('working', ?)", {n});
        app().JobDB.exec("INSERT INTO IVDAreas (job, node) VALUES ('working', ?)", {n});
    }
    t.data.prompter.answers = {Answer::Yes};
    t.select("n1");
    ActiveBar1_ToolClick("ItemDelete");
    QVERIFY(!t.node("n1"));
    QCOMPARE(t.tree.selected()->key(), QString("custinfo"));
    QCOMPARE(t.host.activeForm(), QString("frmCustInfo"));
    // Only node 10's rows are left; group_concat over them gives "10".
    QCOMPARE(app().JobDB.scalar("SELECT group_concat(node) FROM IVDSettings").toString(), QString("10"));
    QCOMPARE(app().JobDB.scalar("SELECT group_concat(node) FROM IVDAreas").toString(), QString("10"));
    // The rows fall from 15 to 6: the nine rows of system n1 and everything under it are removed.
    QCOMPARE(t.workingRows(), 6);
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeCommands::removeOpensParentAfterDeletion()
{
    TreeJob t;
    t.build(job);
    t.select("n8");
    mainHooks().NodeClick(t.node("n8")); // the runout's page is on screen
    t.data.prompter.answers = {Answer::Yes};
    t.select("n7");
    // The removal is driven through vaBtn1_Click(6); the asserts below show it removed n7.
    vaBtn1_Click(6);
    QVERIFY(!t.node("n7"));
    // Selection and page move to the removed node's parent, n4.
    QCOMPARE(t.tree.selected()->key(), QString("n4"));
    QCOMPARE(t.host.activeForm(), QString("frmTrunk"));
    QCOMPARE(t.host.active->txtID(), QString("n4"));
    // When the trunk's page loaded, the removed sub-trunk's rows were already gone.
    QCOMPARE(t.host.page("frmTrunk")->childRowsAtLoad, 2);
    // The removed runout's page was written before the rows went, never after.
    QCOMPARE(t.host.page("frmRunout")->saves, QStringList{"n8"});
    QCOMPARE(t.mismatch(), QString());
}

// The runout page for n13 is opened first, so the test can see it replaced once its key is gone.
void TestTreeCommands::removeUnderZoneShowsInformationPage()
{
    TreeJob t;
    t.build(job);
    mainHooks().NodeClick(t.node("n13"));
    QCOMPARE(t.host.activeForm(), QString("frmRunout"));
    t.data.prompter.answers = {Answer::Yes};
    t.select("n12");
    RemoveItem();
    // The zone has no page; the runout's page may not stay with its key gone.
    QCOMPARE(t.tree.selected()->key(), QString("n11"));
    QCOMPARE(t.host.activeForm(), QString("frmCompare"));
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeCommands::removeFailureKeepsNode()
{
    TreeJob t;
    t.build(job);
    // The trigger aborts only the delete of node 4, so the removal fails partway into its work.
    app().JobDB.exec("CREATE TRIGGER keep BEFORE DELETE ON nodes WHEN OLD.Node = 4 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    t.data.prompter.answers = {Answer::Yes};
    t.select("n4");
    RemoveItem();
    QVERIFY(t.node("n4"));
    // n5, which sits under n4, must survive as well: a failed removal keeps the whole subtree and
    // all 15 rows.
    QVERIFY(t.node("n5"));
    QCOMPARE(t.workingRows(), 15);
    // The wording matches the add failure's: what failed, then the refusal, then "Nothing was
    // changed."
    QCOMPARE(t.data.prompter.texts().last(), QString("The item could not be removed. The job database refused the "
                                                     "change. The error log holds the details. Nothing was changed."));
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeCommands::removeSortsSystems()
{
    TreeJob t;
    // The job is written out as text, one node per line. Each line gives the key, the kind and the
    // caption, and the indent gives the depth. The systems are deliberately listed out of name
    // order.
    t.build(R"(n0 load 2. Plenara
 n1 system Zeta
  n2 trunk Supply Trunk
   n3 runout R
 n4 system Alpha
)");
    // The systems start in the order written: Zeta, then Alpha.
    QCOMPARE(t.childTexts("n0"), QString("Zeta|Alpha"));
    t.data.prompter.answers = {Answer::Yes};
    t.select("n3");
    RemoveItem();
    // Removing a runout deep under Zeta still re-sorts the systems under the root by name.
    QCOMPARE(t.childTexts("n0"), QString("Alpha|Zeta"));
    QVERIFY(t.tree.topSorted());
}

void TestTreeCommands::deleteWithoutSelection()
{
    TreeJob t;
    t.build(job);
    ActiveBar1_ToolClick("mnuTreeDelete");
    // The menu entry checks for a selection itself and tells the user.
    QCOMPARE(t.data.prompter.texts(), QStringList{"You must have an item selected in the list to use this button."});
    t.data.prompter.shown.clear();
    ActiveBar1_ToolClick("ItemDelete"); // straight to the removal: nothing but the log
    QVERIFY(t.data.prompter.shown.isEmpty());
    // ItemDelete with no selection logs only; no message is shown and no row is lost.
    QVERIFY(ErrorLogText().contains("RemoveItem()"));
    QCOMPARE(t.workingRows(), 15);
}

void TestTreeCommands::parentLookups()
{
    TreeJob t;
    t.build(job);
    // IDs come back as the number without the "n": "0" for n1 and "7" for n8.
    QCOMPARE(GetParentID("n1"), QString("0"));
    QCOMPARE(GetParentID("n8"), QString("7"));
    QCOMPARE(GetParentName("n8"), QString("Sub Trunk"));
    QCOMPARE(GetParentID("n99"), QString());
    // A key that is simply not in the tree (n99) returns empty and logs nothing.
    QCOMPARE(ErrorLogText(), QString());
    QCOMPARE(GetParentID("custinfo"), QString());
    // A key with no number, such as custinfo, also returns empty, but it writes an error log
    // entry.
    QVERIFY(ErrorLogText().contains("GetParentID()"));
    QCOMPARE(GetParentName("n0"), QString());
    QVERIFY(ErrorLogText().contains("GetParentName()"));
    t.select("n6");
    // Any node under n0, here the selected n6, reports n0 as its root; custinfo is its own root.
    QCOMPARE(CurRootNode()->key(), QString("n0"));
    QCOMPARE(RootNode(t.node("custinfo"))->key(), QString("custinfo"));
    t.tree.select(nullptr);
    // With nothing selected, CurRootNode returns nullptr.
    QCOMPARE(CurRootNode(), nullptr);
}

void TestTreeCommands::clipboardClearedWhenNodeLeaves()
{
    TreeJob t;
    t.build(job);
    // The highest node goes; its number comes back for the next new node.
    t.select("n14");
    // Copying sets the clipboard key to the copied node, n14.
    CopyNode();
    QCOMPARE(treeState().ClipboardKey, QString("n14"));
    t.data.prompter.answers = {Answer::Yes};
    RemoveItem();
    // Removing the copied node clears both the key and the mode.
    QCOMPARE(treeState().ClipboardKey, QString());
    QCOMPARE(treeState().ClipboardMode, QString());
    t.select("n1");
    // The new return trunk reuses the number 14.
    AddReturnTrunk();
    QVERIFY(t.node("n14"));
    // Paste must not copy the new n14, which the user never chose.
    t.select("n10");
    t.data.prompter.shown.clear();
    PasteNode();
    // The paste does nothing: n10 keeps only n11, and no message is shown.
    QCOMPARE(t.childKeys("n10"), QString("n11"));
    QVERIFY(t.data.prompter.shown.isEmpty());
    QCOMPARE(t.mismatch(), QString());
}

void TestTreeCommands::clipboardClearedOnRebuild()
{
    TreeJob t;
    t.build(job);
    t.select("n5");
    // The cut and the two drop keys are set so that clear() has all four to reset.
    CutNode();
    treeState().DropSourceKey = "n8";
    treeState().DropTargetKey = "n4";
    t.tree.clear(); // a job made, opened or started anew rebuilds the tree
    QCOMPARE(treeState().ClipboardKey, QString());
    QCOMPARE(treeState().ClipboardMode, QString());
    QCOMPARE(treeState().DropSourceKey, QString());
    QCOMPARE(treeState().DropTargetKey, QString());
}

// All steps run on one tree in order, so each step's keys depend on the numbers earlier steps
// handed out.
void TestTreeCommands::scenario()
{
    TreeJob t;
    t.build(job);
    // what labels the step in a failure message; select is the key to select; tool is the name
    // passed to ActiveBar1_ToolClick; answers are queued for that step's prompts.
    struct Step {
        const char* what;
        const char* select;
        const char* tool;
        QList<Answer> answers;
    };
    // The new numbers follow the order of the steps: trunk n15, runout n16, window n17, runout
    // fittings n18, trunk fittings n19 and return trunk n20. That is why the return runout step
    // selects n20.
    const QList<Step> steps = {
        {"add trunk", "n1", "ItemRoom", {}},
        {"add runout", "n15", "ItemWall", {}},
        {"add window", "n16", "ItemWindow", {}},
        {"add runout fittings", "n15", "ItemDoor", {}},
        {"add trunk fittings", "n15", "ItemFloor", {}},
        {"add return trunk", "n2", "ItemCeiling", {}},
        {"add return runout", "n20", "ItemReturnRout", {}},
        {"copy trunk", "n15", "mnuTreeCopy", {}},
        {"paste onto system", "n1", "mnuTreePaste", {}},
        {"paste again", "n1", "mnuTreePaste", {}},
        {"cut runout", "n5", "mnuTreeCut", {}},
        {"paste runout on other trunk", "n7", "mnuTreePaste", {}},
        {"zone the system", "n1", "ItemZone", {Answer::Yes}},
        {"remove a zoned trunk", "n13", "ItemDelete", {Answer::Yes}},
        {"remove second system", "n10", "mnuTreeDelete", {Answer::Yes}},
        {"add system trunk refused on zone", "n11", "ItemRoom", {}},
        {"copy zone", "n0", "mnuTreeCopy", {}},
    };
    for (const Step& s : steps) {
        // When the key does not exist, the previous selection is kept.
        if (TreeNode* n = t.node(QString::fromLatin1(s.select)))
            t.tree.select(n);
        // The answers are replaced at every step, so a Yes left over from one step cannot answer a
        // later prompt.
        t.data.prompter.answers.assign(s.answers.begin(), s.answers.end());
        ActiveBar1_ToolClick(QString::fromLatin1(s.tool));
        // mismatch() is checked after every step, and the failure names the step it came from.
        QVERIFY2(t.mismatch().isEmpty(), qPrintable(QString("%1: %2").arg(s.what, t.mismatch())));
    }
    // The "remove second system" step must have removed n10.
    QVERIFY(!t.node("n10"));
    // Even the refused add on the zone leaves nothing in the error log.
    QVERIFY(ErrorLogText().isEmpty());
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestTreeCommands)
#include "testtreecommands.moc"
