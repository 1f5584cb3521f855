// The open job lives in the rows under 'working'. These tests guard what a user
// would lose: a save that half-replaces a saved job, a job number that addresses
// the open job itself, an open that empties the working rows for a job that is not
// there or whose copy fails part-way, a resume that forgets how the tree looked, and flags left set after a
// failing editor so that nothing saves any more.
#include "support/EditorRecorder.h"
#include "support/JobFixtures.h"
#include "support/TestSupport.h"
#include "core/BusyCursor.h"
#include "core/CheckTables.h"
#include "core/NodeStore.h"
#include "tree/AddCommands.h"
#include "core/DesignTree.h"
#include "tree/ItemCommands.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

// Lets Answer serve as a QTest data column, as newJob_data and checkExit_data add Answer columns
// and fetch them with QFETCH.
Q_DECLARE_METATYPE(plenara::Answer)

namespace {

// The busy cursor as the windows show it.
struct OverrideCursor : BusyCursor {
    // Pushes a wait cursor onto Qt's override-cursor stack. The tests later require
    // QGuiApplication::overrideCursor() to be null, which holds only if every show was matched by
    // one restore, including when an editor's LoadNode throws.
    void show() override { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    // Pops one entry, so a show followed by a restore leaves the stack as it was.
    void restore() override { QGuiApplication::restoreOverrideCursor(); }
};

// Each test builds its own Fixture, and app() is pointed at this tree and cursor, so whatever the
// store does through app() during the test lands on these members.
struct Fixture {
    test::DataRoot root;
    DesignTree tree;
    test::RecordingHost host;
    OverrideCursor cursor;
    Fixture()
    {
        // Runs before the tree and cursor are wired in, so the data root is ready before MakeTree,
        // SaveJob or LoadJob touch app().JobDB.
        root.openAll();
        app().tree = &tree;
        app().busyCursor = &cursor;
        // Hooks the tree's expand and collapse to writes into the nodes rows;
        // expandStateWrittenToRows and expandAllCollapseAll read those rows back, and they would
        // stay unchanged without this connection.
        ConnectExpandWrites(&tree);
    }
    // The scripted prompter hands out the queued answers in order and records each message it
    // shows in shown, which texts() lists.
    test::ScriptedPrompter& prompter() { return root.prompter; }
};

// As the main window's load and the new-job command call it.
void makeTree()
{
    // SuppressEvents stays set only while MakeTree builds the nodes and goes back when the guard
    // leaves scope; resumeYesRestoresTheLook and newJob check that it is false afterwards.
    FlagGuard g(treeState().SuppressEvents);
    MakeTree();
}

// Texts of the top-level nodes in tree order, compared against the fixed layout "1. Customer
// Information", "2. Plenara", "Setup".
QStringList topTexts(const DesignTree& t)
{
    QStringList out;
    for (TreeNode* n : t.topLevel())
        out << n->text();
    return out;
}

// Texts of a node's direct children only, in order; grandchildren are not visited.
QStringList childTexts(const TreeNode* n)
{
    QStringList out;
    for (TreeNode* c : n->children())
        out << c->text();
    return out;
}

} // namespace

class TestJobStore : public QObject {
    Q_OBJECT
private slots:
    void freshTree();
    void resumeYesRestoresTheLook();
    void resumeNoEmptiesEveryJobTable();
    void saveThenOpenRoundTrip();
    void overwriteQuestion();
    void overwriteQuestionByOrigin_data();
    void overwriteQuestionByOrigin();
    void failedSaveLeavesSavedJob();
    void reservedNumbersRefused_data();
    void reservedNumbersRefused();
    void openThatFailsChangesNothing_data();
    void openThatFailsChangesNothing();
    void openReplacesRootWhateverTheTreeHolds();
    void rowWithoutParentIsLoggedAndSkipped();
    void copyFromEmptyKeyAddsNothing();
    void nodeClickRoutes_data();
    void nodeClickRoutes();
    void tagWithoutEditorKeepsPage();
    void saveActiveEditor_data();
    void saveActiveEditor();
    void failingLoadNodeLeavesNoFlag();
    void expandStateWrittenToRows();
    void expandAllCollapseAll();
    void newJob_data();
    void newJob();
    void checkExit_data();
    void checkExit();
};

// With no working rows the start-up build must ask nothing and produce the fresh job.
void TestJobStore::freshTree()
{
    Fixture f;
    makeTree();
    QVERIFY(f.prompter().shown.isEmpty());
    QCOMPARE(topTexts(f.tree), QStringList({"1. Customer Information", "2. Plenara", "Setup"}));
    TreeNode* root = f.tree.find("n0");
    QVERIFY(root->expanded());
    QCOMPARE(root->childCount(), 1);
    TreeNode* system = root->firstChild();
    QCOMPARE(system->tag(), QString("system"));
    QCOMPARE(system->image(), QString("system"));
    const QStringList trunks = childTexts(system);
    QCOMPARE(trunks.size(), 2);
    QVERIFY2(trunks[0].startsWith("Return Trunk"), qPrintable(trunks[0]));
    QVERIFY2(trunks[1].startsWith("Supply Trunk"), qPrintable(trunks[1]));
    // Four working rows: the root n0, the system node and the two trunks. The custinfo and setup
    // nodes have no rows.
    QCOMPARE(count("nodes", "working"), 4);
    // The tree and the rows agree node for node.
    for (const Row& r : app().JobDB.rows("SELECT Node, Tag FROM nodes WHERE Job='working'")) {
        // A row's Node number maps to the tree key by prefixing "n", so Node 3 is node "n3"; every
        // working row needs a node with the same tag.
        TreeNode* n = f.tree.find("n" + r.value(0).toString());
        QVERIFY(n);
        QCOMPARE(n->tag(), r.value(1).toString());
    }
}

// writeJob leaves rows under 'working' as an interrupted session would, and the queued Yes answers
// the resume question, so the tree is rebuilt from those rows.
void TestJobStore::resumeYesRestoresTheLook()
{
    Fixture f;
    writeJob("working");
    f.prompter().answers = {Answer::Yes};
    makeTree();
    QCOMPARE(f.prompter().shown.size(), 1);
    QVERIFY(f.prompter().shown[0].text.startsWith("There appears to have been a job in progress"));
    QCOMPARE(f.prompter().shown[0].buttons, Buttons::YesNo);
    QCOMPARE(topTexts(f.tree), QStringList({"1. Customer Information", "2. Plenara", "Setup"}));

    // One expected look per saved node; an empty QColor is the colour the root is expected to
    // have, and false for expanded means the node was saved collapsed.
    struct Look { const char* key; const char* text; const char* image; QColor color; bool bold; bool expanded; };
    const QColor blue(0, 0, 255), red(255, 0, 0);
    const Look looks[] = {
        {"n0", "2. Plenara", "House", {}, false, true},
        {"n1", "Basement", "system", blue, true, true},
        {"n2", "Return Trunk RT- 01", "maintrunk", blue, true, false},
        {"n3", "RR-01 Hall", "branchrun", blue, false, false},
        {"n4", "Supply Trunk ST- 01", "maintrunk", red, true, true},
        {"n5", "SR-01 Bed 1", "branchrun", red, false, false},
        {"n6", "Upstairs", "", red, true, false},
    };
    for (const Look& l : looks) {
        TreeNode* n = f.tree.find(l.key);
        QVERIFY2(n, l.key);
        QCOMPARE(n->text(), QString(l.text));
        QCOMPARE(n->image(), QString(l.image));
        QCOMPARE(n->color(), l.color);
        QCOMPARE(n->bold(), l.bold);
        QCOMPARE(n->expanded(), l.expanded);
    }
    // The nesting comes from the rows' Parent column, not from the node order: n3 hangs under n2.
    QCOMPARE(f.tree.find("n3")->parent()->key(), QString("n2"));
    // The customer editor is open and the typed job number is back.
    QCOMPARE(f.host.active->formName(), QString("frmCustInfo"));
    // The job box and CalorinTempJob both come from the working customer row, whose tempjob the
    // fixture writes as J-100.
    QCOMPARE(f.host.job, QString("J-100"));
    QCOMPARE(treeState().CalorinTempJob, QString("J-100"));
    QVERIFY(!treeState().SuppressEvents);
}

// A No to the resume question deletes the working rows from every job table but leaves other saved
// jobs alone.
void TestJobStore::resumeNoEmptiesEveryJobTable()
{
    Fixture f;
    writeJob("working");
    writeJob("55");
    f.prompter().answers = {Answer::No};
    makeTree();
    for (const QString& t : {"intloads", "custdata", "IVDAreas", "IVDSettings"})
        QCOMPARE(count(t, "working"), 0);
    QCOMPARE(count("nodes", "working"), 4); // the fresh root and system
    QCOMPARE(f.tree.find("n1")->tag(), QString("system"));
    // Saved job 55 keeps rows in every job table.
    for (const QString& t : jobTables)
        QVERIFY2(count(t, "55") > 0, qPrintable(t));
}

void TestJobStore::saveThenOpenRoundTrip()
{
    Fixture f;
    writeJob("working");
    // Snapshot of each working table so the saved and reopened copies can be compared row for row.
    QHash<QString, QStringList> before;
    for (const QString& t : jobTables)
        before[t] = dump(t, "working");

    f.host.job = "77";
    // Copies the working rows under job 77; the dumps below show every table came over unchanged.
    QVERIFY(SaveJob());
    QCOMPARE(f.prompter().texts().last(), QString("Saved job 77 successfully!"));
    for (const QString& t : jobTables)
        QCOMPARE(dump(t, "77"), before[t]);

    // Change the open job, then open the saved one again.
    app().JobDB.exec("UPDATE nodes SET Name='changed', CFM='999' WHERE Job='working'");
    // The working rows are emptied and a single stray row is put in, so the open must replace what
    // is there: the equal dumps after LoadJob show the stray row and the changed names are gone.
    DeleteJobRows(app().JobDB, "working");
    insertFullRow("nodes", "working", 9, {{"Node", 0}, {"Parent", QVariant()}, {"Tag", "load"}});
    QVERIFY(LoadJob("77"));
    for (const QString& t : jobTables)
        QCOMPARE(dump(t, "working"), before[t]);
    QCOMPARE(f.host.job, QString("77"));
    // Node n5's text comes back from the saved rows, so the tree was rebuilt as well as the rows.
    QCOMPARE(f.tree.find("n5")->text(), QString("SR-01 Bed 1"));
}

// The second save targets an existing job 12, so SaveJob asks before overwriting; No must leave
// the saved rows as they were and return false.
void TestJobStore::overwriteQuestion()
{
    Fixture f;
    writeJob("working");
    f.host.job = "12";
    QVERIFY(SaveJob());
    const QStringList saved = dump("nodes", "12");

    app().JobDB.exec("UPDATE nodes SET Name='renamed' WHERE Job='working'");
    f.prompter().shown.clear();
    f.prompter().answers = {Answer::No};
    QVERIFY(!SaveJob());
    QCOMPARE(f.prompter().texts(), QStringList({"Job 12 already exists. Do you want to overwrite it?"}));
    QCOMPARE(dump("nodes", "12"), saved);

    f.prompter().answers = {Answer::Yes};
    QVERIFY(SaveJob());
    // Yes replaces saved job 12 with the current working rows, the renamed ones included.
    QCOMPARE(dump("nodes", "12"), dump("nodes", "working"));
}

// The save's question over saved job 12 goes by the saved job the working rows came
// from, as the job database records it: 12 itself (the routine question), another
// one or none (a new job: job 12 is another job, named with its customer). Working
// rows that record none count as a new job's, whatever the box holds; the start-up
// check records it once for rows left without a record (an earlier version's, an
// older archive's) as the number their customer row holds, and keeps a record.
void TestJobStore::overwriteQuestionByOrigin_data()
{
    QTest::addColumn<QString>("origin");  // the recorded row; "-": none; "no table"
    QTest::addColumn<QString>("tempjob"); // of the working customer row; "-": no row
    QTest::addColumn<bool>("checked");    // the start-up check ran after
    QTest::addColumn<QString>("question");
    const QString other = "Job 12 is another saved job, the job of customer Name-1. Do you want to replace it with "
                          "this job?";
    const QString own = "Job 12 already exists. Do you want to overwrite it?";
    QTest::newRow("opened as 12") << "12" << "J-100" << false << own;
    QTest::newRow("opened as 13") << "13" << "J-100" << false << other;
    QTest::newRow("new job") << "" << "J-100" << false << other;
    QTest::newRow("no record") << "-" << "12" << false << other;
    QTest::newRow("earlier version's rows of 12, checked") << "no table" << "12" << true << own;
    QTest::newRow("earlier version's rows of 13, checked") << "no table" << "13" << true << other;
    QTest::newRow("earlier version's rows without a customer row, checked") << "no table" << "-" << true << other;
    QTest::newRow("empty record of 12, checked") << "-" << "12" << true << own;
    QTest::newRow("record of 13 kept by the check") << "13" << "12" << true << other;
}

void TestJobStore::overwriteQuestionByOrigin()
{
    QFETCH(QString, origin);
    QFETCH(QString, tempjob);
    QFETCH(bool, checked);
    QFETCH(QString, question);
    Fixture f;
    writeJob("working");
    writeJob("12");
    // "no table" drops JobOrigin entirely, as in a database without the table; "-" inserts no
    // record row.
    if (origin == "no table")
        app().JobDB.exec("DROP TABLE JobOrigin");
    else if (origin != "-")
        app().JobDB.exec("INSERT INTO JobOrigin (SavedAs) VALUES (?)", {origin});
    // "-" removes the working customer row, so there is neither a tempjob nor a customer name for
    // the start-up check to go by.
    if (tempjob == "-")
        app().JobDB.exec("DELETE FROM custdata WHERE Job='working'");
    else
        app().JobDB.exec("UPDATE custdata SET tempjob=? WHERE Job='working'", {tempjob});
    // The start-up check runs after the table and customer row were arranged, so it sees the
    // dropped table or the missing record.
    if (checked)
        CheckTables();
    const QStringList saved = dump("nodes", "12");
    f.host.job = "12";
    // No answer is scripted, so SaveJob is expected to stop at the question in every row and write
    // nothing; the dump of job 12 below proves it.
    QVERIFY(!SaveJob());
    QCOMPARE(f.prompter().texts(), QStringList{question});
    // No is the default where Yes would replace another job.
    QCOMPARE(f.prompter().shown[0].buttons, question.contains("another") ? Buttons::YesNoDefaultNo : Buttons::YesNo);
    QCOMPARE(dump("nodes", "12"), saved);
}

void TestJobStore::failedSaveLeavesSavedJob()
{
    Fixture f;
    writeJob("working");
    f.host.job = "31";
    QVERIFY(SaveJob());
    QHash<QString, QStringList> saved;
    for (const QString& t : jobTables)
        saved[t] = dump(t, "31");

    // The fourth table of the copy fails, after the saved rows were deleted and
    // three tables were copied.
    app().JobDB.exec("UPDATE nodes SET Name='newer' WHERE Job='working'");
    // The trigger aborts only inserts of job 31 into IVDAreas, so the first save went through and
    // only the overwrite fails, part-way through the copy.
    app().JobDB.exec("CREATE TRIGGER fail_save BEFORE INSERT ON IVDAreas WHEN NEW.job='31' "
                     "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    f.prompter().shown.clear();
    // Yes answers the overwrite question so the copy actually starts; without it the save would
    // stop before deleting anything.
    f.prompter().answers = {Answer::Yes};
    QVERIFY(!SaveJob());
    for (const QString& t : jobTables)
        QCOMPARE(dump(t, "31"), saved[t]);
    const QString said = f.prompter().texts().last();
    // The message must hold no raw database text, only the pointer to the error log, where
    // SaveJob() must be recorded.
    QCOMPARE(said, "Job 31 was not saved. The job database refused the change. The error log holds the details.");
    QCOMPARE(f.prompter().shown.last().icon, Icon::Exclamation);
    QVERIFY(test::ErrorLogText().contains("SaveJob()"));
    // The working rows are untouched by the failed save.
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='working' AND Name='newer'").toInt(), 7);
}

// The reserved number is matched without regard to case, and a number of only blanks counts as
// empty.
void TestJobStore::reservedNumbersRefused_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    const QString reserved = "You cannot use the job number 'working'. It is reserved in the program.";
    const QString empty = "You must enter a job number before saving!";
    QTest::newRow("working") << "working" << reserved;
    QTest::newRow("WORKING") << "WORKING" << reserved;
    QTest::newRow("Working") << "Working" << reserved;
    QTest::newRow("empty") << "" << empty;
    QTest::newRow("blanks") << "   " << empty;
}

void TestJobStore::reservedNumbersRefused()
{
    QFETCH(QString, number);
    QFETCH(QString, message);
    Fixture f;
    writeJob("working");
    QHash<QString, QStringList> before;
    for (const QString& t : jobTables)
        before[t] = dump(t, "working");
    f.host.job = number;
    QVERIFY(!SaveJob());
    QCOMPARE(f.prompter().texts(), QStringList({message}));
    // The box gets the focus back after a refusal, recorded as FocusJobNumber in the host's log.
    QVERIFY(f.host.log.contains("FocusJobNumber"));
    for (const QString& t : jobTables)
        QCOMPARE(dump(t, "working"), before[t]);
    // COLLATE BINARY makes the comparison case-sensitive, so a row saved as "WORKING" or "Working"
    // would be counted here; the count must be 0.
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job<>'working' COLLATE BINARY").toInt(), 0);
}

void TestJobStore::openThatFailsChangesNothing_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("said");
    QTest::newRow("job not there") << "404" << "Sorry, Job 404 not found!";
    // The copy into the working rows fails at its fourth table, after the working
    // rows were deleted and three tables were copied.
    QTest::newRow("copy fails part-way")
        << "8"
        << "Job 8 could not be opened. The job database loaddata.mdb refused the change. The error log holds the "
           "details.\r\n\r\nThe open job is as it was.";
}

void TestJobStore::openThatFailsChangesNothing()
{
    QFETCH(QString, job);
    QFETCH(QString, said);
    Fixture f;
    makeTree();
    // Only job 8 is saved, so job 404 does not exist.
    writeJob("8"); // only the saved job 8 exists
    if (job == "8") {
        writeJob("working"); // rows in every table, so a delete that stays shows
        // Inserts of working rows into IVDAreas abort, so the open fails after the working rows
        // were deleted and three tables were copied.
        app().JobDB.exec("CREATE TRIGGER fail_open BEFORE INSERT ON IVDAreas WHEN NEW.Job='working' "
                         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    }
    QHash<QString, QStringList> rows;
    for (const QString& t : jobTables)
        rows[t] = dump(t, "working");
    const QStringList texts = topTexts(f.tree);
    // A typed value that LoadJob must leave in the box when the open fails.
    f.host.job = "typed";
    QVERIFY(!LoadJob(job));
    QCOMPARE(f.prompter().texts(), QStringList({said}));
    QCOMPARE(f.prompter().shown[0].icon, Icon::Exclamation);
    for (const QString& t : jobTables)
        QCOMPARE(dump(t, "working"), rows[t]);
    QCOMPARE(topTexts(f.tree), texts);
    QVERIFY(f.tree.find("n3"));
    QCOMPARE(f.host.job, QString("typed"));
    // The failed open must leave no open transaction, so the deleted working rows came back
    // through the rollback.
    QVERIFY(!app().JobDB.inTransaction());
}

// LoadJob must replace an existing n0 whatever it holds, here a root with no children.
void TestJobStore::openReplacesRootWhateverTheTreeHolds()
{
    Fixture f;
    // The fixed nodes and a root without children: three nodes.
    f.tree.add(nullptr, "custinfo", "1. Customer Information");
    f.tree.add(nullptr, "setup", "Setup");
    f.tree.add(nullptr, "n0", "old root");
    writeJob("5");
    QVERIFY(LoadJob("5"));
    QCOMPARE(f.tree.find("n0")->text(), QString("2. Plenara"));
    QCOMPARE(f.tree.find("n0")->childCount(), 1);
    // Nine nodes: the two fixed ones plus the seven rows of job 5; a kept old root would give a
    // different count or text.
    QCOMPARE(f.tree.count(), 9);
    QVERIFY(!test::ErrorLogText().contains("LoadJob()"));
}

// Node 3's parent is set to node 9, which is read after node 3, so n3 finds no parent when it is
// added: it is logged and skipped while n9 loads.
void TestJobStore::rowWithoutParentIsLoggedAndSkipped()
{
    Fixture f;
    makeTree();
    writeJob("6");
    // Node 3's parent comes later in node order.
    app().JobDB.exec("UPDATE nodes SET Parent=9 WHERE Job='6' AND Node=3");
    insertFullRow("nodes", "6", 9, {{"Node", 9}, {"Parent", 1}, {"Tag", "trunk"}, {"Name", "late"}});
    QVERIFY(LoadJob("6"));
    QVERIFY(!f.tree.find("n3"));
    QVERIFY(f.tree.find("n9"));
    const QString log = test::ErrorLogText();
    QVERIFY(log.contains("513"));
    QVERIFY(log.contains("Node n3 - RR-01 Hall has no parent."));
}

// A copy from a job with no rows must write nothing under the target, not even empty rows.
void TestJobStore::copyFromEmptyKeyAddsNothing()
{
    Fixture f;
    writeJob("working");
    CopyJob("nothing-here", "99");
    for (const QString& t : jobTables)
        QCOMPARE(count(t, "99"), 0);
}

// Expected host calls per tag; full builds the load sequence, for example full("frmRunout", true)
// gives LoadNode, PopNames, Show and RefreshLayout.
void TestJobStore::nodeClickRoutes_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("calls");
    auto full = [](const QString& f, bool layout) {
        QStringList c = {"LoadNode " + f + " n7", "PopNames " + f, "Show " + f};
        if (layout)
            c << "RefreshLayout " + f;
        return c;
    };
    QTest::newRow("system") << "system" << full("frmSystem", false);
    QTest::newRow("trunk") << "trunk" << full("frmTrunk", false);
    QTest::newRow("runout") << "runout" << full("frmRunout", true);
    QTest::newRow("returntnk") << "returntnk" << full("frmreturntnk", true);
    QTest::newRow("ReturnRout") << "ReturnRout" << full("frmReturnRout", true);
    // Information tags show frmCompare without loading a node into it.
    for (const char* t : {"block", "cfm", "summary", "load"})
        QTest::newRow(t) << t << QStringList({"Show frmCompare"});
    QTest::newRow("setup") << "setup" << QStringList({"Show frmSetup"});
    QTest::newRow("custinfo") << "custinfo" << QStringList({"LoadNode frmCustInfo n7", "Show frmCustInfo"});
    // Tags are matched with case: "Trunk" opens nothing while "trunk" opens frmTrunk.
    for (const char* t : {"window", "runoutftg", "floor", "zone", "inf", "vent", "duct", "Trunk", "room"})
        QTest::newRow(t) << t << QStringList();
}

// Whatever the route, LoadingNode must be false and the wait cursor popped afterwards.
void TestJobStore::nodeClickRoutes()
{
    QFETCH(QString, tag);
    QFETCH(QStringList, calls);
    Fixture f;
    TreeNode* n = f.tree.add(nullptr, "n7", "node");
    f.tree.setTag(n, tag);
    NodeClick(n);
    QCOMPARE(f.host.log, calls);
    QVERIFY(!app().LoadingNode);
    QVERIFY(!QGuiApplication::overrideCursor());
}

// A click on a tag without an editor keeps the current page; it only saves the editor on screen.
void TestJobStore::tagWithoutEditorKeepsPage()
{
    Fixture f;
    TreeNode* trunk = f.tree.add(nullptr, "n4", "trunk");
    f.tree.setTag(trunk, "trunk");
    TreeNode* zone = f.tree.add(nullptr, "n6", "zone");
    f.tree.setTag(zone, "zone");
    NodeClick(trunk);
    f.host.log.clear();
    NodeClick(zone);
    QCOMPARE(f.host.active->formName(), QString("frmTrunk"));
    QCOMPARE(f.host.recorder("frmTrunk")->txtID(), QString("n4"));
    // Opening the zone saved the trunk on screen, and nothing else happened.
    QCOMPARE(f.host.log, QStringList({"SaveNode frmTrunk n4"}));

    // A node no longer in the tree opens nothing.
    f.host.log.clear();
    TreeNode* gone = f.tree.add(nullptr, "n8", "gone");
    f.tree.setTag(gone, "runout");
    // The editor on screen now shows n4, which is gone from the tree, so clicking n8 opens the
    // runout editor without saving frmTrunk.
    f.tree.remove(f.tree.find("n4"));
    NodeClick(f.tree.find("n8"));
    QCOMPARE(f.host.log, QStringList({"LoadNode frmRunout n8", "PopNames frmRunout", "Show frmRunout",
                                      "RefreshLayout frmRunout"}));
}

// shown is the id the editor holds: "txtID" and "Text1" are what the trunk and system editors hold
// with nothing loaded, and n99 is not in the tree, which holds only n1.
void TestJobStore::saveActiveEditor_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("suppress");
    QTest::addColumn<bool>("saves");
    QTest::newRow("trunk in the tree") << "frmTrunk" << "n1" << false << true;
    QTest::newRow("suppressed") << "frmTrunk" << "n1" << true << false;
    QTest::newRow("nothing loaded: txtID") << "frmTrunk" << "txtID" << false << false;
    QTest::newRow("nothing loaded: Text1") << "frmSystem" << "Text1" << false << false;
    QTest::newRow("node removed") << "frmRunout" << "n99" << false << false;
    QTest::newRow("customer editor") << "frmCustInfo" << "custinfo" << false << true;
    QTest::newRow("customer editor suppressed") << "frmCustInfo" << "custinfo" << true << false;
    QTest::newRow("settings screen") << "frmSetup" << "setup" << false << false;
    QTest::newRow("information page") << "frmCompare" << "n1" << false << false;
}

// An editor saves only when its id is a node in the tree or it is the customer editor, and never
// while SuppressEvents is set.
void TestJobStore::saveActiveEditor()
{
    QFETCH(QString, form);
    QFETCH(QString, shown);
    QFETCH(bool, suppress);
    QFETCH(bool, saves);
    Fixture f;
    f.tree.add(nullptr, "n1", "node");
    test::RecordingEditor* e = f.host.recorder(form);
    e->m_id = shown;
    f.host.active = e;
    {
        // The guard sets SuppressEvents to suppress for this block only, so later rows start from
        // a cleared flag.
        FlagGuard g(treeState().SuppressEvents, suppress);
        SaveActiveEditor();
    }
    QCOMPARE(f.host.log.contains("SaveNode " + form + " " + shown), saves);
}

void TestJobStore::failingLoadNodeLeavesNoFlag()
{
    Fixture f;
    TreeNode* n = f.tree.add(nullptr, "n3", "trunk");
    f.tree.setTag(n, "trunk");
    // failLoad makes the recorder's LoadNode throw PlenaraError, so NodeClick has to unwind.
    f.host.recorder("frmTrunk")->failLoad = true;
    QVERIFY_THROWS_EXCEPTION(PlenaraError, NodeClick(n));
    // loadingSeen records that LoadingNode was set while LoadNode ran; the checks below show the
    // unwinding cleared it, SuppressEvents and the cursor.
    QVERIFY(f.host.recorder("frmTrunk")->loadingSeen);
    QVERIFY(!app().LoadingNode);
    QVERIFY(!treeState().SuppressEvents);
    QVERIFY(!QGuiApplication::overrideCursor());

    // And the next node opens and saves as usual.
    f.host.recorder("frmTrunk")->failLoad = false;
    // Once the editor loads again the same click opens it, so no flag left from the failure blocks
    // it.
    NodeClick(n);
    QCOMPARE(f.host.active->formName(), QString("frmTrunk"));
}

void TestJobStore::expandStateWrittenToRows()
{
    Fixture f;
    writeJob("working");
    f.prompter().answers = {Answer::Yes};
    makeTree();
    auto expandedRow = [](int node) {
        return app().JobDB.scalar("SELECT Expanded FROM nodes WHERE Job='working' AND Node=?", {node}).toInt();
    };
    // The third argument marks the change as the user's, which is what the row write answers to.
    f.tree.setExpanded(f.tree.find("n2"), true, true);
    QCOMPARE(expandedRow(2), 1);
    f.tree.setExpanded(f.tree.find("n4"), false, true);
    QCOMPARE(expandedRow(4), 0);
    // A change made by the program itself is not a user's and writes nothing.
    f.tree.setExpanded(f.tree.find("n6"), true);
    QCOMPARE(expandedRow(6), 0);
    // The root opens again at once; its row records the collapse.
    f.tree.setExpanded(f.tree.find("n0"), false, true);
    QVERIFY(f.tree.find("n0")->expanded());
    QCOMPARE(expandedRow(0), 0);
    // The fixed nodes have no row: nothing is written, nothing is logged.
    f.tree.setExpanded(f.tree.find("setup"), true, true);
    QVERIFY(!test::ErrorLogText().contains("trvMain"));
}

void TestJobStore::expandAllCollapseAll()
{
    Fixture f;
    writeJob("working");
    // All Expanded values start at 0, so the count after ExpandSubNodes measures exactly what it
    // opened.
    app().JobDB.exec("UPDATE nodes SET Expanded=0 WHERE Job='working'");
    f.prompter().answers = {Answer::Yes};
    makeTree();
    // No selection, or a leaf: nothing changes.
    f.tree.select(nullptr);
    ExpandSubNodes();
    f.tree.select(f.tree.find("n5"));
    ExpandSubNodes();
    QVERIFY(!f.tree.find("n5")->expanded());

    f.tree.select(f.tree.find("n1"));
    ExpandSubNodes();
    for (const char* k : {"n1", "n2", "n4", "n6"})
        QVERIFY2(f.tree.find(k)->expanded(), k);
    QVERIFY(!f.tree.find("n3")->expanded()); // grandchildren keep their state
    // Four rows: n1 and its children n2, n4 and n6; n3, a grandchild, stays at 0.
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='working' AND Expanded=1").toInt(), 4);
    CollapseSubNodes();
    for (const char* k : {"n1", "n2", "n4", "n6"})
        QVERIFY2(!f.tree.find(k)->expanded(), k);
}

void TestJobStore::newJob_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("yes") << Answer::Yes << true;
    QTest::newRow("no") << Answer::No << false;
}

// New Job asks first; No must leave the rows and the host untouched, Yes rebuilds the fresh job.
void TestJobStore::newJob()
{
    QFETCH(Answer, answer);
    QFETCH(bool, cleared);
    Fixture f;
    writeJob("working");
    f.prompter().answers = {Answer::Yes};
    makeTree();
    const QStringList before = dump("nodes", "working");
    f.prompter().shown.clear();
    f.prompter().answers = {answer};
    f.host.log.clear();
    NewJob();
    QCOMPARE(f.prompter().texts(), QStringList({"Are you sure you want to clear this job and start a new job?"}));
    if (!cleared) {
        QCOMPARE(dump("nodes", "working"), before);
        QVERIFY(f.host.log.isEmpty());
        return;
    }
    for (const QString& t : {"intloads", "custdata", "IVDAreas", "IVDSettings"})
        QCOMPARE(count(t, "working"), 0);
    QCOMPARE(count("nodes", "working"), 4);
    QCOMPARE(topTexts(f.tree), QStringList({"1. Customer Information", "2. Plenara", "Setup"}));
    QCOMPARE(f.tree.selected()->key(), QString("custinfo"));
    // The host is reloaded before anything else, and the customer editor is shown last, on the
    // selected custinfo node.
    QCOMPARE(f.host.log.first(), QString("Reload"));
    QCOMPARE(f.host.log.last(), QString("Show frmCustInfo"));
    QVERIFY(!treeState().SuppressEvents);
    // A new job: no saved job is its own.
    QCOMPARE(app().JobDB.scalar("SELECT count(*) || ' row, ' || sum(SavedAs='') || ' empty' FROM JobOrigin").toString(),
             QString("1 row, 1 empty"));
}

void TestJobStore::checkExit_data()
{
    QTest::addColumn<QString>("added"); // to the fresh job: "", "system", "runout"
    QTest::addColumn<QString>("job");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("exited");
    QTest::addColumn<bool>("savedAs");
    QTest::addColumn<bool>("existing"); // job 40 is saved already; No to overwriting it
    // Columns after job: answer to the save question, whether it was asked, the cancel flag,
    // whether the exit ran, whether job 40 has rows, and whether 40 existed beforehand.
    QTest::newRow("fresh job") << "" << "" << Answer::Cancel << false << false << true << false << false;
    // The fresh job's boundary: one node more is work.
    QTest::newRow("fresh job and one runout") << "runout" << "" << Answer::No << true << false << true << false << false;
    QTest::newRow("yes") << "system" << "40" << Answer::Yes << true << false << true << true << false;
    // An empty or reserved number refuses the Yes, so the exit is cancelled and job 40 gets no
    // rows.
    QTest::newRow("yes without number") << "system" << "" << Answer::Yes << true << true << false << false << false;
    QTest::newRow("yes with working") << "system" << "Working" << Answer::Yes << true << true << false << false << false;
    QTest::newRow("no") << "system" << "40" << Answer::No << true << false << true << false << false;
    QTest::newRow("cancel") << "system" << "40" << Answer::Cancel << true << true << false << false << false;
    QTest::newRow("yes, then no to overwrite") << "system" << "40" << Answer::Yes << true << true << false << true << true;
}

void TestJobStore::checkExit()
{
    QFETCH(QString, added);
    QFETCH(QString, job);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, cancel);
    QFETCH(bool, exited);
    QFETCH(bool, savedAs);
    QFETCH(bool, existing);
    Fixture f;
    makeTree();
    if (existing)
        writeJob("40");
    const QStringList saved = dump("nodes", "40");
    // More nodes than a fresh job, and no customer row: still worth a question.
    if (added == "system") {
        FlagGuard g(treeState().SuppressEvents);
        AddSystem();
    } else if (added == "runout") {
        // AddRunout works on the selection, so n3 must be selected; the fifth node shows it was
        // added.
        f.tree.select(f.tree.find("n3"));
        AddRunout();
        QCOMPARE(count("nodes", "working"), 5);
    }
    QCOMPARE(count("custdata", "working"), 0);
    int exits = 0;
    app().appExit = [&exits] { ++exits; };
    f.host.job = job;
    // The queue answers the save question, then the overwrite question with No when job 40 exists,
    // otherwise the message that follows with Ok.
    f.prompter().answers = {answer, existing ? Answer::No : Answer::Ok, Answer::Ok};
    bool cancelled = false;
    CheckExit(cancelled);
    QCOMPARE(!f.prompter().shown.isEmpty() &&
                 f.prompter().shown[0].text == "Would you like to save the current job?",
             asked);
    if (asked)
        QCOMPARE(f.prompter().shown[0].buttons, Buttons::YesNoCancel);
    QCOMPARE(cancelled, cancel);
    QCOMPARE(exits, exited ? 1 : 0);
    // The working rows must be empty exactly when the exit ran.
    QCOMPARE(count("nodes", "working") == 0, exited);
    QCOMPARE(count("nodes", "40") > 0, savedAs);
    if (existing) {
        // Saved job 40 is another job than this new one.
        QCOMPARE(f.prompter().texts().value(1),
                 QString("Job 40 is another saved job, the job of customer Name-1. Do you want to replace it with this "
                         "job?"));
        QCOMPARE(dump("nodes", "40"), saved);
        QCOMPARE(f.host.job, QString("40"));
    }
}

QTEST_MAIN(TestJobStore)
#include "testjobstore.moc"
