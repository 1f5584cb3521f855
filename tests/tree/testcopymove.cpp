// Copy and move of a node with its subtree. Faults guarded: copies that lose or
// change a column, numbers out of order, a move that deletes the source although
// the copy failed half-way, a partial subtree left behind by a failure, and a page
// left on screen for a node that was moved away.
#include "support/TreeFixture.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "tree/MainHooks.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeState.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
const QString job = SampleJob({"n1", "n2", "n4", "n5", "n6", "n7", "n8", "n9", "n10", "n11", "n12", "n13", "n14"});

// Every column of a row but Node and Parent, as text.
QStringList rowWithoutIds(const QString& key)
{
    const Row r = app().JobDB.first("SELECT * FROM nodes WHERE Job='working' AND Node=?", {key.mid(1).toInt()});
    QStringList out;
    for (int i = 0; i < r.count(); ++i) {
        const QString name = r.fieldName(i);
        if (name.compare("Node", Qt::CaseInsensitive) && name.compare("Parent", Qt::CaseInsensitive))
            out << name + "=" + (r.value(i).isNull() ? QString("<null>") : r.value(i).toString());
    }
    return out;
}

void fillColumns()
{
    app().JobDB.exec("UPDATE nodes SET DuctDia='8', TEL='55.5', roomloads='a\tb\r\nc\td', Expanded=1, unsaved=0, "
                     "ductposition=3, PipePosTEL=12.25 WHERE Node IN (4, 5, 6)");
}
} // namespace

class TestCopyMove : public QObject {
    Q_OBJECT
private slots:
    void copyNumbersAndRows();
    void copyKeepsColumnsAddedLater();
    void copyOncePasteTwice();
    void cutAndPasteMoves();
    void moveOntoNodeWithoutPage();
    void failureMidCopy_data();
    void failureMidCopy();
    void failedDeleteKeepsSource();
    void copyIntoOwnSubtreeRefused();
    void pasteWithNothingSelected();
    void copyNodeRecord();
};

void TestCopyMove::copyNumbersAndRows()
{
    TreeJob t;
    t.build(job);
    fillColumns();
    QVERIFY(CopyNodeTo(t.node("n4"), t.node("n1")));
    // Depth first, each node before its children, children in tree order.
    QCOMPARE(t.childKeys("n1"), QString("n2 n4 n15"));
    // Numbered in the source's order, shown in order by name at once.
    QCOMPARE(t.childKeys("n15"), QString("n20 n16 n18"));
    QCOMPARE(t.childKeys("n16"), QString("n17"));
    QCOMPARE(t.childKeys("n18"), QString("n19"));
    const QStringList from = {"n4", "n5", "n6", "n7", "n8", "n9"};
    const QStringList to = {"n15", "n16", "n17", "n18", "n19", "n20"};
    for (int i = 0; i < from.size(); ++i) {
        QCOMPARE(rowWithoutIds(to[i]), rowWithoutIds(from[i]));
        TreeNode* a = t.node(from[i]);
        TreeNode* b = t.node(to[i]);
        QCOMPARE(b->text(), a->text());
        QCOMPARE(b->tag(), a->tag());
    }
    QCOMPARE(t.rowValue("n15", "Parent").toInt(), 1);
    QCOMPARE(t.rowValue("n19", "Parent").toInt(), 18);
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::copyKeepsColumnsAddedLater()
{
    TreeJob t;
    t.build(job);
    app().JobDB.exec("ALTER TABLE nodes ADD COLUMN LaterColumn TEXT");
    app().JobDB.exec("UPDATE nodes SET LaterColumn='kept' WHERE Node=8");
    QVERIFY(CopyNodeTo(t.node("n8"), t.node("n4")));
    QCOMPARE(t.rowValue("n15", "LaterColumn").toString(), QString("kept"));
}

void TestCopyMove::copyOncePasteTwice()
{
    TreeJob t;
    t.build(job);
    t.select("n7");
    CopyNode();
    QCOMPARE(treeState().ClipboardMode, QString("copy"));
    t.select("n1");
    PasteNode();
    PasteNode();
    QCOMPARE(t.childKeys("n1"), QString("n2 n15 n17 n4")); // "Sub Trunk" before "Supply Trunk"
    QCOMPARE(t.childKeys("n15"), QString("n16"));
    QCOMPARE(t.childKeys("n17"), QString("n18"));
    QVERIFY(t.node("n7")); // the source stays
    QCOMPARE(t.childKeys("n7"), QString("n8"));
    QCOMPARE(t.tree.selected()->key(), QString("n1")); // the selection does not move
    QVERIFY(t.node("n1")->sorted());
    QVERIFY(t.node("n1")->expanded());
    QVERIFY(t.opened.isEmpty());
    QCOMPARE(treeState().ClipboardKey, QString("n7"));
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::cutAndPasteMoves()
{
    TreeJob t;
    t.build(job);
    mainHooks().NodeClick(t.node("n5")); // the runout's page is on screen
    t.select("n5");
    CutNode();
    QCOMPARE(treeState().ClipboardMode, QString("cut"));
    QVERIFY(t.node("n5")); // nothing moves before the paste
    t.select("n7");
    PasteNode();
    QVERIFY(!t.node("n5"));
    QVERIFY(!t.node("n6"));
    QCOMPARE(t.rowValue("n5", "Tag"), QVariant());
    QCOMPARE(t.rowValue("n6", "Tag"), QVariant());
    QCOMPARE(t.childTexts("n7"), QString("Runout eight|Runout five")); // sorted
    QVERIFY(t.node("n7")->sorted());
    QCOMPARE(t.node("n15")->text(), QString("Runout five"));
    QCOMPARE(t.childKeys("n15"), QString("n16"));
    QCOMPARE(t.tree.selected()->key(), QString("n7"));
    QCOMPARE(t.host.activeForm(), QString("frmTrunk"));
    QCOMPARE(t.host.active->txtID(), QString("n7"));
    QCOMPARE(t.host.page("frmRunout")->saves, QStringList{"n5"}); // before the move, never after
    QCOMPARE(treeState().ClipboardKey, QString()); // its node left the tree
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::moveOntoNodeWithoutPage()
{
    TreeJob t;
    t.build(job);
    mainHooks().NodeClick(t.node("n12"));
    QCOMPARE(t.host.active->txtID(), QString("n12"));
    t.select("n12");
    CutNode();
    t.select("n11");
    PasteNode();
    QCOMPARE(t.childKeys("n11"), QString("n15"));
    // A zone has no page, and the trunk's page may not keep the key that is gone.
    QCOMPARE(t.host.activeForm(), QString("frmCompare"));
    QCOMPARE(t.host.page("frmTrunk")->saves, QStringList{"n12"}); // before the move, never after
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::failureMidCopy_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TestCopyMove::failureMidCopy()
{
    QFETCH(bool, move);
    TreeJob t;
    t.build(job);
    // The fourth row of the copy (the sub-trunk, n18) cannot be written.
    app().JobDB.exec("CREATE TRIGGER fail BEFORE INSERT ON nodes WHEN NEW.Node = 18 "
                     "BEGIN SELECT RAISE(ABORT, 'injected failure'); END");
    const int before = t.workingRows();
    const bool ok = move ? MoveNode(t.node("n4"), t.node("n10")->children()[0]) : CopyNodeTo(t.node("n4"), t.node("n1"));
    QVERIFY(!ok);
    QCOMPARE(t.workingRows(), before);
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Node >= 15").toInt(), 0);
    QVERIFY(!t.node("n15"));
    QCOMPARE(t.childKeys("n4"), QString("n5 n7 n9"));
    // The database refused the write: said in the words every write uses.
    QCOMPARE(t.data.prompter.texts(),
             QStringList{QString(move ? "The item could not be moved." : "The item could not be copied.") +
                         " Nothing was changed. The job database refused the change. The error log holds the details."});
    QVERIFY(ErrorLogText().contains(move ? "MoveNode()" : "CopyNodeTo()"));
    QVERIFY(ErrorLogText().contains("injected failure"));
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::failedDeleteKeepsSource()
{
    TreeJob t;
    t.build(job);
    app().JobDB.exec("CREATE TRIGGER keep BEFORE DELETE ON nodes WHEN OLD.Node = 6 BEGIN SELECT RAISE(ABORT, 'locked'); END");
    QVERIFY(!MoveNode(t.node("n5"), t.node("n7")));
    QVERIFY(t.node("n5"));
    QCOMPARE(t.childKeys("n7"), QString("n8"));
    QCOMPARE(t.workingRows(), 14);
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::copyIntoOwnSubtreeRefused()
{
    TreeJob t;
    t.build(job);
    QVERIFY(!CopyNodeTo(t.node("n4"), t.node("n7")));
    QVERIFY(!MoveNode(t.node("n4"), t.node("n4")));
    // Not a failure of the database: no reason of one is given.
    QCOMPARE(t.data.prompter.texts(), QStringList({"The item could not be copied. Nothing was changed.",
                                                   "The item could not be moved. Nothing was changed."}));
    QCOMPARE(t.workingRows(), 14);
    QCOMPARE(t.childKeys("n7"), QString("n8"));
    QCOMPARE(t.mismatch(), QString());
}

void TestCopyMove::pasteWithNothingSelected()
{
    TreeJob t;
    t.build(job);
    t.select("n5");
    CopyNode();
    t.tree.select(nullptr);
    PasteNode();
    QVERIFY(t.data.prompter.shown.isEmpty());
    QCOMPARE(t.workingRows(), 14);
    // And with an empty clipboard, whatever is selected.
    ClearClipboard();
    t.select("n4");
    PasteNode();
    QVERIFY(t.data.prompter.shown.isEmpty());
    QCOMPARE(t.workingRows(), 14);
}

void TestCopyMove::copyNodeRecord()
{
    TreeJob t;
    t.build(job);
    fillColumns();
    CopyNodeRecord("n5", "40", "");
    QCOMPARE(t.rowValue("n40", "Parent").toInt(), 4); // an empty parent keeps Parent
    CopyNodeRecord("5", "n41", "n9");
    QCOMPARE(t.rowValue("n41", "Parent").toInt(), 9);
    QCOMPARE(rowWithoutIds("n41"), rowWithoutIds("n5"));
    // A bound value, never SQL text.
    QVERIFY_THROWS_EXCEPTION(PlenaraError, CopyNodeRecord("n5 OR 1=1", "n42", ""));
    QVERIFY_THROWS_EXCEPTION(PlenaraError, CopyNodeRecord("n99", "n42", "")); // no row to copy
    QCOMPARE(t.rowValue("n42", "Tag"), QVariant());
}

QTEST_GUILESS_MAIN(TestCopyMove)
#include "testcopymove.moc"
