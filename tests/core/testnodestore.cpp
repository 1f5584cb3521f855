// The rows behind the design tree. A wrong number here gives two nodes one row (or
// the root's row to a new node), a wrong prefix or roomnum shows the user a wrong
// name, and a half-done delete leaves rows without nodes. Cases follow how the
// store numbers, names, finds and deletes rows, and how it fails.
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/DesignTree.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System A (1) holds supply runouts at positions 1 to 4; system B (7) holds a supply
// trunk and a return trunk without runouts.
const char* const twoSystems = R"(
Node | Parent | Tag       | Name      | roomnum | ductposition | QueltoSystemName | QueltoSystemNode | CFM
0    | ~      | load      | Job       | 0       | ~            | ~                | ~                | ~
1    | 0      | system    | A         | 1       | ~            | Upstairs         | 640              | 1200
2    | 1      | trunk     | T         | 1       | ~            | ~                | ~                | ~
3    | 2      | runout    | R1        | 1       | 1            | ~                | ~                | ~
4    | 2      | runout    | R2        | 2       | 2            | ~                | ~                | ~
5    | 2      | runout    | R3        | 3       | 3            | ~                | ~                | ~
6    | 2      | runout    | R4        | 4       | 4            | ~                | ~                | ~
7    | 0      | system    | B         | 2       | ~            | ~                | ~                | ~
8    | 7      | trunk     | TB        | ~       | ~            | ~                | ~                | ~
10   | 7      | returntnk | RTB       | ~       | ~            | ~                | ~                | ~
)";

// Counts the rows of a table that match a WHERE clause; the default "1" is always true, so all
// rows are counted. Table and clause are pasted into the SQL text, not bound, so callers pass only
// fixed text.
int countRows(const QString& table, const QString& where = QStringLiteral("1"))
{
    return app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where)).toInt();
}

} // namespace

// Each slot with a _data partner runs once per data row, and QtTest calls init and cleanup around
// every row, so each row starts from its own empty job.
class TestNodeStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nextNodeID_data();
    void nextNodeID();
    void nextNodeIDFailureGivesNoNumber();
    void namePrefix_data();
    void namePrefix();
    void newRows_data();
    void newRows();
    void addNodeFailureStoresNothing();
    void systemLookups_data();
    void systemLookups();
    void emptyJobLookups_data();
    void emptyJobLookups();
    void cyclicChainTerminates();
    void deleteSubtree_data();
    void deleteSubtree();
    void deleteIsAllOrNothing();

private:
    // Owns the data root for one data row; made in init and dropped in cleanup, so rows inserted
    // by one case never reach the next.
    std::unique_ptr<DataRoot> m_root;
};

void TestNodeStore::init()
{
    m_root = std::make_unique<DataRoot>();
    // Opens the root's databases; every look-up below then goes through app().JobDB.
    m_root->openAll();
}

void TestNodeStore::cleanup()
{
    // Destroying the root before the next row closes its databases.
    m_root.reset();
}

// "nodes" lists working node numbers, comma separated; a "saved:" entry puts that number in saved
// job J100 instead. The expected number is one past the highest working number: "0,1,5" gives 6,
// not the free 2.
void TestNodeStore::nextNodeID_data()
{
    QTest::addColumn<QString>("nodes");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty job") << "" << 1;
    QTest::newRow("root and 1 to 7") << "0,1,2,3,4,5,6,7" << 8;
    // Same rows as the case before; nextNodeID adds node 8 for this tag and deletes it again.
    QTest::newRow("highest removed is given again") << "0,1,2,3,4,5,6,7" << 8;
    QTest::newRow("gaps are not filled") << "0,1,5" << 6;
    // 32767 is the largest 16-bit signed value, so 32766 is the last number that still has a
    // successor.
    QTest::newRow("the last number") << "0,32766" << 32767;
    // J100's node 40 is ignored; the highest working number is 1, so 2 comes next.
    QTest::newRow("saved jobs do not count") << "0,1,saved:40" << 2;
}

void TestNodeStore::nextNodeID()
{
    QFETCH(QString, nodes);
    QFETCH(int, expected);
    QString fixture = QStringLiteral("Job | Node | Tag\n");
    // SkipEmptyParts turns the empty list into no rows at all; mid(6) drops the "saved:" prefix,
    // leaving the number.
    for (const QString& n : nodes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        fixture += n.startsWith(QLatin1String("saved:")) ? QStringLiteral("J100 | %1 | trunk\n").arg(n.mid(6))
                                                         : QStringLiteral("working | %1 | trunk\n").arg(n);
    // Only this row gets node 8, so the highest number before the delete is 8.
    if (QTest::currentDataTag() == QByteArray("highest removed is given again"))
        fixture += QStringLiteral("working | 8 | trunk\n");
    InsertNodes(fixture);
    // With 8 present the answer is 9; after the row is deleted directly in SQL the next call gives
    // 8 again, so the number follows the rows that stand now, not the last number handed out.
    if (QTest::currentDataTag() == QByteArray("highest removed is given again")) {
        QCOMPARE(GetNextNodeID(), std::optional<int>(9));
        app().JobDB.exec(QStringLiteral("DELETE FROM nodes WHERE Node=8"));
    }
    QCOMPARE(GetNextNodeID(), std::optional<int>(expected));
    // None of these rows may log an error.
    QVERIFY(ErrorLogText().isEmpty());
}

void TestNodeStore::nextNodeIDFailureGivesNoNumber()
{
    // Past 32767 there is no number: not 0 (the root's), not a wrapped one.
    InsertNodes(QStringLiteral("Node | Tag\n0 | load\n32767 | trunk"));
    // With 32767 taken the result is an empty optional, and the failure is logged under the
    // procedure's name.
    QCOMPARE(GetNextNodeID(), std::optional<int>());
    QVERIFY(ErrorLogText().contains(QStringLiteral("Procedure: GetNextNodeID()")));
    // A failed look-up gives none either.
    app().JobDB.close();
    QCOMPARE(GetNextNodeID(), std::optional<int>());
}

// Prefix is a two-letter code, a dash and the number in two digits. For trunk and returntnk a
// number below 10 also gets a blank after the dash ("ST- 09"); runout and ReturnRout only pad with
// a zero ("SR-03", "RR-00").
void TestNodeStore::namePrefix_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("trunk 9") << "trunk" << 9 << "ST- 09";
    QTest::newRow("trunk 10") << "trunk" << 10 << "ST-10";
    QTest::newRow("runout 3") << "runout" << 3 << "SR-03";
    QTest::newRow("runout 12") << "runout" << 12 << "SR-12";
    QTest::newRow("ReturnRout 0") << "ReturnRout" << 0 << "RR-00";
    QTest::newRow("ReturnRout 10") << "ReturnRout" << 10 << "RR-10";
    QTest::newRow("returntnk 1") << "returntnk" << 1 << "RT- 01";
    QTest::newRow("returntnk 12") << "returntnk" << 12 << "RT-12";
    // Tags without a prefix, and tags in another case, give an empty prefix: "Trunk" is not
    // "trunk".
    QTest::newRow("system 4") << "system" << 4 << "";
    QTest::newRow("Trunk 4 (case counts)") << "Trunk" << 4 << "";
}

void TestNodeStore::namePrefix()
{
    QFETCH(QString, tag);
    QFETCH(int, n);
    QFETCH(QString, prefix);
    QCOMPARE(NodeNamePrefix(tag, n), prefix);
}

// parentKey is the tree key of the new node's parent; moveRunoutTo, when set, becomes runout R4's
// (node 6) ductposition first. The other columns are what the new row must hold; a null
// ductposition means the column must stay null.
void TestNodeStore::newRows_data()
{
    QTest::addColumn<QString>("parentKey");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("moveRunoutTo");
    QTest::addColumn<int>("roomnum");
    QTest::addColumn<QVariant>("ductposition");
    QTest::addColumn<QString>("name");
    // B's only trunk TB has no roomnum, so the new trunk under B is numbered 1; under A, trunk T
    // holds 1, so the next is 2.
    QTest::newRow("first trunk of a system") << "n7" << "trunk" << "Supply Trunk" << "" << 1 << QVariant()
                                             << "Supply Trunk ST- 01";
    QTest::newRow("second trunk of a system") << "n1" << "trunk" << "Supply Trunk" << "" << 2 << QVariant()
                                              << "Supply Trunk ST- 02";
    // A's runouts hold positions 1 to 4, so a runout under B's trunk gets 5: supply runouts share
    // one sequence over all systems.
    QTest::newRow("supply runouts count across systems")
        << "n8" << "runout" << "Supply Runout" << "" << 5 << QVariant(5) << "Supply Runout SR-05";
    // With R4 moved to ductposition 20 while its roomnum stays 4, the new runout gets 21 for both:
    // the number follows the highest ductposition, not the count of runouts (which would give 5).
    QTest::newRow("after a runout moved to 20")
        << "n2" << "runout" << "Supply Runout" << "20" << 21 << QVariant(21) << "Supply Runout SR-21";
    // B has no return runout yet, so the first one under RTB is 1; A's supply runouts do not count
    // here.
    QTest::newRow("return runouts count within the system")
        << "n10" << "ReturnRout" << "Return Runout" << "" << 1 << QVariant(1) << "Return Runout RR-01";
    // A system's roomnum is never shown or read: not checked.
    QTest::newRow("a system keeps the trailing blank") << "n0" << "system" << "Basement" << "" << -1 << QVariant()
                                                       << "Basement ";
}

void TestNodeStore::newRows()
{
    QFETCH(QString, parentKey);
    QFETCH(QString, tag);
    QFETCH(QString, text);
    QFETCH(QString, moveRunoutTo);
    QFETCH(int, roomnum);
    QFETCH(QVariant, ductposition);
    QFETCH(QString, name);
    InsertNodes(QString::fromUtf8(twoSystems));
    if (!moveRunoutTo.isEmpty())
        app().JobDB.exec(QStringLiteral("UPDATE nodes SET ductposition=? WHERE Node=6"), {moveRunoutTo});
    // The tree holds just the root and, unless the parent is the root, one parent node whose tag
    // is read back from the rows, so AddNodeToDB sees the parent's tag as stored.
    DesignTree tree;
    TreeNode* root = tree.add(nullptr, QStringLiteral("n0"), QStringLiteral("Job"));
    TreeNode* parent = root;
    if (parentKey != QLatin1String("n0")) {
        parent = tree.add(root, parentKey, QStringLiteral("parent"));
        tree.setTag(parent, GetNodeTag(parentKey));
    }
    const std::optional<int> number = GetNextNodeID();
    // twoSystems' highest node is 10 (9 is unused), so every row adds node 11.
    QCOMPARE(number, std::optional<int>(11));
    TreeNode* node = tree.add(parent, QStringLiteral("n%1").arg(*number), text);
    tree.setTag(node, tag);
    QVERIFY(AddNodeToDB(node));
    const Row r = app().JobDB.first(QStringLiteral("SELECT * FROM nodes WHERE Node=11"));
    QCOMPARE(r.value(QStringLiteral("Job")).toString(), QStringLiteral("working"));
    // Parent is stored as the number of the parent's key.
    QCOMPARE(r.value(QStringLiteral("Parent")).toInt(), KeyNumber(parentKey));
    QCOMPARE(r.value(QStringLiteral("Tag")).toString(), tag);
    if (roomnum >= 0)
        QCOMPARE(r.value(QStringLiteral("roomnum")).toInt(), roomnum);
    QCOMPARE(r.value(QStringLiteral("ductposition")).isNull(), ductposition.isNull());
    if (!ductposition.isNull())
        QCOMPARE(r.value(QStringLiteral("ductposition")).toInt(), ductposition.toInt());
    QCOMPARE(r.value(QStringLiteral("Name")).toString(), name);
    // A new row starts collapsed and marked unsaved.
    QCOMPARE(r.value(QStringLiteral("Expanded")).toInt(), 0);
    QVERIFY(r.value(QStringLiteral("unsaved")).toBool());
    // The name is read with an "n" key and the tag with a bare number: both key forms reach the
    // same row.
    QCOMPARE(GetNodeName(QStringLiteral("n11")), name);
    QCOMPARE(GetNodeTag(QStringLiteral("11")), tag);
}

void TestNodeStore::addNodeFailureStoresNothing()
{
    DesignTree tree;
    TreeNode* root = tree.add(nullptr, QStringLiteral("n0"), QStringLiteral("Job"));
    tree.setTag(root, QStringLiteral("load"));
    QVERIFY(AddNodeToDB(root));
    // The root gets no prefix, so its name is its text and a trailing blank, with roomnum 0 and no
    // parent.
    QCOMPARE(NodeValue(0, QStringLiteral("Name")).toString(), QStringLiteral("Job "));
    QCOMPARE(NodeValue(0, QStringLiteral("roomnum")).toInt(), 0);
    QVERIFY(NodeValue(0, QStringLiteral("Parent")).isNull());
    // A key that is no node number: logged, nothing stored.
    TreeNode* bad = tree.add(root, QStringLiteral("custinfo"), QStringLiteral("Customer"));
    QVERIFY(!AddNodeToDB(bad));
    // Only the root's row stands after the failed add.
    QCOMPARE(countRows(QStringLiteral("nodes")), 1);
    QVERIFY(ErrorLogText().contains(QStringLiteral("Procedure: AddNodeToDB()")));
}

// system is the node number of the system above the key; linkedName and linkedNode come from the
// system's QueltoSystemName and QueltoSystemNode. Keys that name no node give 0 and skip the other
// look-ups.
void TestNodeStore::systemLookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("system");
    QTest::addColumn<QString>("linkedName");
    QTest::addColumn<QString>("linkedNode");
    QTest::newRow("a system itself") << "n1" << 1 << "Upstairs" << "640";
    // R3 (5) hangs under trunk T (2) under A (1), so the look-up climbs Parent links up to 1.
    QTest::newRow("three levels below") << "n5" << 1 << "Upstairs" << "640";
    QTest::newRow("bare number") << "5" << 1 << "Upstairs" << "640";
    // B has no QueltoSystem values, so both linked look-ups give empty text.
    QTest::newRow("no link chosen") << "n8" << 7 << "" << "";
    QTest::newRow("nothing loaded: Text1") << "Text1" << 0 << "" << "";
    QTest::newRow("nothing loaded: txtID") << "txtID" << 0 << "" << "";
}

void TestNodeStore::systemLookups()
{
    QFETCH(QString, key);
    QFETCH(int, system);
    QFETCH(QString, linkedName);
    QFETCH(QString, linkedNode);
    // Before any row is inserted every key gives 0.
    QCOMPARE(GetSystemID(key), 0); // an empty job
    InsertNodes(QString::fromUtf8(twoSystems));
    // GetSystemID must leave the caller's key text as it was.
    const QString before = key;
    QCOMPARE(GetSystemID(key), system);
    QCOMPARE(key, before);
    if (system == 0)
        return;
    QCOMPARE(GetLinkedSystemName(key), linkedName);
    QCOMPARE(GetLinkedSystemNode(key), linkedNode);
    // Only A has a CFM value, 1200.
    if (system == 1)
        QCOMPARE(GetSystemCFM(key), QStringLiteral("1200"));
}

void TestNodeStore::emptyJobLookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("a node key") << "n3";
    QTest::newRow("customer node") << "custinfo";
    QTest::newRow("setup node") << "setup";
    QTest::newRow("nothing loaded") << "Text1";
}

void TestNodeStore::emptyJobLookups()
{
    QFETCH(QString, key);
    // Without any row, every look-up answers without searching, whatever the key.
    QCOMPARE(GetNodeTag(key), QString());
    QCOMPARE(GetNodeName(key), QString());
    QCOMPARE(GetSystemCFM(key), QString());
    QCOMPARE(GetLinkedSystemName(key), QString());
    QCOMPARE(GetLinkedSystemNode(key), QString());
    QCOMPARE(GetSystemID(key), 0);
    // With rows, a key that is no node number is an error for the caller's trap.
    InsertNodes(QString::fromUtf8(twoSystems));
    // n3 is runout R1; every other key in this table names no node and must throw.
    if (key == QLatin1String("n3")) {
        QCOMPARE(GetNodeTag(key), QStringLiteral("runout"));
        QCOMPARE(GetNodeName(key), QStringLiteral("R1"));
    } else {
        QVERIFY_THROWS_EXCEPTION(PlenaraError, GetNodeTag(key));
        QVERIFY_THROWS_EXCEPTION(PlenaraError, GetNodeName(key));
    }
}

// Nodes 2 and 3 are each other's parent and 5 is its own, so climbing from 4 goes 2, 3, 2, … and
// never reaches system 1; each look-up must stop with 0 or empty text and log "malformed job".
void TestNodeStore::cyclicChainTerminates()
{
    InsertNodes(QStringLiteral("Node | Parent | Tag\n0 | ~ | load\n1 | 0 | system\n2 | 3 | trunk\n3 | 2 | trunk\n"
                               "4 | 2 | runout\n5 | 5 | zone"));
    QCOMPARE(GetSystemID(QStringLiteral("n4")), 0);
    QCOMPARE(GetSystemID(QStringLiteral("n5")), 0);
    QCOMPARE(GetLinkedSystemName(QStringLiteral("n4")), QString());
    QCOMPARE(GetSystemCFM(QStringLiteral("n4")), QString());
    const QString log = ErrorLogText();
    QVERIFY2(log.contains(QStringLiteral("Procedure: GetSystemID()")) && log.contains(QStringLiteral("malformed job")),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("Procedure: GetLinkedSystemName()")));
}

// gone lists the working nodes whose rows must go; ivdLeft is how many of the three IVDSettings
// and IVDAreas rows remain. Deleting system 1 takes its working IVD rows with it, leaving B's and
// J100's (2); a trunk or a leaf takes none (3).
void TestNodeStore::deleteSubtree_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<int>("ivdLeft");
    QTest::newRow("a system with its rows elsewhere") << "n1" << "1,2,3,4,5,6" << 2;
    QTest::newRow("a trunk deletes no other table's rows") << "n2" << "2,3,4,5,6" << 3;
    QTest::newRow("a leaf") << "n3" << "3" << 3;
}

void TestNodeStore::deleteSubtree()
{
    QFETCH(QString, key);
    QFETCH(QString, gone);
    QFETCH(int, ivdLeft);
    InsertNodes(QString::fromUtf8(twoSystems));
    InsertRows(app().JobDB, QStringLiteral("IVDSettings"),
               QStringLiteral("job | node\nworking | 1\nworking | 7\nJ100 | 1"));
    InsertRows(app().JobDB, QStringLiteral("IVDAreas"), QStringLiteral("job | node\nworking | 1\nworking | 7\nJ100 | 1"));
    // A saved trunk with the same number as working node 2 must survive deleting working node 2.
    InsertNodes(QStringLiteral("Job | Node | Tag\nJ100 | 2 | trunk"));
    // The tree as the rows say, built from them.
    DesignTree tree;
    // Ordered by Node, each parent is added before its children, since in twoSystems every parent
    // has a lower number; the root's null Parent makes it the tree's top node.
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT Node, Parent, Tag FROM nodes WHERE Job='working' "
                                                        "ORDER BY Node"))) {
        TreeNode* parent = r.value(1).isNull() ? nullptr : tree.find(QStringLiteral("n") + r.value(1).toString());
        TreeNode* n = tree.add(parent, QStringLiteral("n") + r.value(0).toString(), QStringLiteral("x"));
        tree.setTag(n, r.value(2).toString());
    }
    const int before = countRows(QStringLiteral("nodes"), QStringLiteral("Job='working'"));
    QVERIFY(DeleteNodeFromDB(tree.find(key)));
    const QStringList goneNodes = gone.split(QLatin1Char(','));
    for (const QString& n : goneNodes)
        QVERIFY2(NodeValue(n.toInt(), QStringLiteral("Node")).isNull(), qPrintable(n));
    // The working count drops by exactly the gone nodes, so nothing outside the subtree is
    // removed.
    QCOMPARE(countRows(QStringLiteral("nodes"), QStringLiteral("Job='working'")), before - int(goneNodes.size()));
    QCOMPARE(countRows(QStringLiteral("nodes"), QStringLiteral("Job='J100'")), 1);
    QCOMPARE(countRows(QStringLiteral("IVDSettings")), ivdLeft);
    QCOMPARE(countRows(QStringLiteral("IVDAreas")), ivdLeft);
}

// The tree is built by hand: system A, its trunk and four runouts; only the system carries a tag.
void TestNodeStore::deleteIsAllOrNothing()
{
    InsertNodes(QString::fromUtf8(twoSystems));
    InsertRows(app().JobDB, QStringLiteral("IVDSettings"), QStringLiteral("job | node\nworking | 1"));
    DesignTree tree;
    TreeNode* root = tree.add(nullptr, QStringLiteral("n0"), QStringLiteral("Job"));
    TreeNode* system = tree.add(root, QStringLiteral("n1"), QStringLiteral("A"));
    tree.setTag(system, QStringLiteral("system"));
    TreeNode* trunk = tree.add(system, QStringLiteral("n2"), QStringLiteral("T"));
    for (int n = 3; n <= 6; ++n)
        tree.add(trunk, QStringLiteral("n%1").arg(n), QStringLiteral("R"));
    // The system's own row, the last to go, cannot be deleted.
    app().JobDB.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON nodes WHEN old.Node=1 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const int before = countRows(QStringLiteral("nodes"));
    // With the trigger refusing node 1, the rows of 2 to 6 and the IVD row must all be back, so
    // the delete stands or falls as one.
    QVERIFY(!DeleteNodeFromDB(system));
    QCOMPARE(countRows(QStringLiteral("nodes")), before);
    QCOMPARE(countRows(QStringLiteral("IVDSettings")), 1);
    QVERIFY(ErrorLogText().contains(QStringLiteral("Procedure: DeleteNodeFromDB()")));
    app().JobDB.exec(QStringLiteral("DROP TRIGGER refuse"));
    QVERIFY(DeleteNodeFromDB(system));
    // Six rows go: the system, its trunk and four runouts; B's rows stay.
    QCOMPARE(countRows(QStringLiteral("nodes")), before - 6);
}

QTEST_GUILESS_MAIN(TestNodeStore)
#include "testnodestore.moc"
