// The job check without its window. Faults guarded: a rule that reads a column
// nothing writes for that kind of node (the entry would stay listed forever), the
// "filled" test taking "a||b", "|a" or "a|" as filled, a return runout skipping its
// type rule because isNFRC is Null or True, messages joined in the wrong order or
// with a stray ", ", titles that miss a level or run past the system, rows listed
// out of Node order, the window height rule's cap and 60-twip step, and a failed
// read that loses SQLite's code and with it what the user is told.
#include "core/DesignTree.h"
#include "core/Trap.h"
#include "reports/JobCheck.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

const QStringList checkColumns = {"Tag",  "CFM",    "Length", "ftgtel", "Height",    "Type",
                                  "Construction", "isNFRC", "Direction", "rise", "Run", "systemcfm"};

// One working row; cells are bound as given (an invalid QVariant stays Null).
void insertRow(int node, const QVariant& parent, const QVariantList& cells)
{
    QStringList names = {"Job", "Node", "Parent"};
    QStringList marks = {"?", "?", "?"};
    QVariantList binds = {QStringLiteral("working"), node, parent};
    for (int i = 0; i < cells.size(); ++i) {
        names << quoteId(checkColumns[i]);
        marks << "?";
        binds << cells[i];
    }
    app().JobDB.exec(QStringLiteral("INSERT INTO nodes (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), binds);
}

QStringList listed(const DesignTree* tree = nullptr)
{
    QStringList out;
    for (const CheckEntry& e : CheckJob(tree))
        out << e.key + " " + e.text;
    return out;
}

const QVariant Null;

} // namespace

class TestJobCheck : public QObject {
    Q_OBJECT
private slots:
    void rules_data();
    void rules();
    void titlesAndOrder();
    void height_data();
    void height();
    void reselect_data();
    void reselect();
    void failedReadKeepsItsKind();
};

void TestJobCheck::rules_data()
{
    QTest::addColumn<QVariantList>("cells"); // in the order of checkColumns
    QTest::addColumn<QString>("messages");  // "" when the node is not listed

    const QString cfm0 = "System Blower CFM is 0";
    QTest::newRow("system CFM Null") << QVariantList{"system", Null} << cfm0;
    QTest::newRow("system CFM empty") << QVariantList{"system", ""} << cfm0;
    QTest::newRow("system CFM 0") << QVariantList{"system", "0"} << cfm0;
    QTest::newRow("system CFM no number") << QVariantList{"system", "abc"} << cfm0;
    QTest::newRow("system CFM 1200") << QVariantList{"system", "1200"} << "";
    // A value too large a number to hold is there, not 0.
    const QString huge = "1" + QString(399, '0');
    QTest::newRow("system CFM past a double") << QVariantList{"system", huge}
                                              << "System Blower CFM is too large a number to hold";
    QTest::newRow("trunk length past a double")
        << QVariantList{"trunk", Null, huge, 30, 20} << "length is too large a number to hold";
    QTest::newRow("system CFM blanks first") << QVariantList{"system", "  1200 CFM"} << "";
    // systemcfm is never written: the blower airflow is CFM.
    QTest::newRow("system systemcfm ignored")
        << QVariantList{"system", "1200", Null, Null, Null, Null, Null, Null, Null, Null, Null, 0} << "";

    QTest::newRow("trunk complete") << QVariantList{"trunk", Null, 20, 30, 20} << "";
    QTest::newRow("trunk no width") << QVariantList{"trunk", Null, 20, 0, 20} << "no width specified";
    QTest::newRow("trunk nothing")
        << QVariantList{"trunk", Null, 0, 0, 0} << "no length specified, no width specified, no height specified";
    QTest::newRow("trunk Nulls")
        << QVariantList{"trunk", Null, Null, Null, Null}
        << "no length specified, no width specified, no height specified";
    QTest::newRow("trunk no height") << QVariantList{"trunk", Null, 20, "30", Null} << "no height specified";

    const QString runType = "no runout type selected";
    QTest::newRow("runout a|b") << QVariantList{"runout", Null, Null, Null, Null, "3", "a|b"} << "";
    QTest::newRow("runout empty construction") << QVariantList{"runout", Null, Null, Null, Null, "3", ""} << "";
    QTest::newRow("runout Null construction") << QVariantList{"runout", Null, Null, Null, Null, "3", Null} << "";
    QTest::newRow("runout a||b") << QVariantList{"runout", Null, Null, Null, Null, "3", "a||b"} << runType;
    QTest::newRow("runout |a") << QVariantList{"runout", Null, Null, Null, Null, "3", "|a"} << runType;
    QTest::newRow("runout a|") << QVariantList{"runout", Null, Null, Null, Null, "3", "a|"} << runType;
    QTest::newRow("runout type empty") << QVariantList{"runout", Null, Null, Null, Null, "", "a|b"} << runType;
    QTest::newRow("runout type 0") << QVariantList{"runout", Null, Null, Null, Null, "0", "a|b"} << runType;
    QTest::newRow("runout type text") << QVariantList{"runout", Null, Null, Null, Null, "x1", "a|b"} << runType;
    // Length, Height and Direction are never written for a runout.
    QTest::newRow("runout left-out rules")
        << QVariantList{"runout", Null, 0, 0, 0, "3", "a|b", Null, -1} << "";

    QTest::newRow("returntnk complete") << QVariantList{"returntnk", Null, 15, 20, Null, "2", "x|y"} << "";
    QTest::newRow("returntnk nothing")
        << QVariantList{"returntnk", Null, 0, 0, Null, "", ""}
        << "no returntnk type selected, no length specified, no width specified";
    QTest::newRow("returntnk no length") << QVariantList{"returntnk", Null, 0, 20, Null, "2", ""} << "no length specified";
    // Nothing writes rise: a typed run must not count as half a slope.
    QTest::newRow("returntnk run without rise")
        << QVariantList{"returntnk", Null, 15, 20, Null, "2", "", Null, Null, Null, 12} << "";

    const QString rrType = "no ReturnRout type selected";
    QTest::newRow("ReturnRout isNFRC Null") << QVariantList{"ReturnRout", Null, Null, 25, 0, "", ""} << rrType;
    QTest::newRow("ReturnRout isNFRC True") << QVariantList{"ReturnRout", Null, Null, 25, 0, "", "", 1} << rrType;
    QTest::newRow("ReturnRout isNFRC False") << QVariantList{"ReturnRout", Null, Null, 25, 0, "", "", 0} << rrType;
    QTest::newRow("ReturnRout complete") << QVariantList{"ReturnRout", Null, Null, 25, Null, "4", "a", Null} << "";
    QTest::newRow("ReturnRout no width")
        << QVariantList{"ReturnRout", Null, Null, 0, Null, "4", "|"} << rrType + ", no width specified";

    // Kinds without an editor, and kinds without rules.
    for (const char* tag : {"window", "runoutftg", "floor", "zone", "load", "System", "custom"})
        QTest::newRow(tag) << QVariantList{tag, Null, 0, 0, 0, "", "|", Null, Null, Null, Null} << "";
}

void TestJobCheck::rules()
{
    QFETCH(QVariantList, cells);
    QFETCH(QString, messages);
    DataRoot root;
    root.openAll();
    insertRow(7, Null, cells);
    // No tree: the title is empty and the line starts with " - ".
    QCOMPARE(listed(), messages.isEmpty() ? QStringList() : QStringList{"n7  - " + messages});
}

void TestJobCheck::titlesAndOrder()
{
    DataRoot root;
    root.openAll();
    DesignTree tree;
    TreeNode* top = tree.add(nullptr, "n0", "Job");
    TreeNode* c = tree.add(top, "n1", "C");
    tree.setTag(c, "system");
    TreeNode* b = tree.add(c, "n2", "B");
    tree.setTag(b, "zone");
    tree.setTag(tree.add(b, "n12", "A"), "returntnk");
    tree.setTag(tree.add(top, "n3", "Loose"), "trunk");

    // Inserted out of order; listed by Node.
    insertRow(12, 2, {"returntnk", Null, 0, 0, Null, "2", "a"});
    insertRow(40, Null, {"trunk", Null, 0, 1, 1}); // its key is not in the tree
    insertRow(3, 0, {"trunk", Null, 1, 1, 0});
    insertRow(2, 1, {"zone"});
    insertRow(1, 0, {"system", "0"});
    insertRow(0, Null, {"load"});

    QCOMPARE(listed(&tree), QStringList({"n1 C - System Blower CFM is 0",
                                         "n3 Loose, in Job - no height specified",
                                         "n12 A, in B, in C - no length specified, no width specified",
                                         "n40  - no length specified"}));
    QCOMPARE(GenNodeTitle("n2", &tree), QString("B, in C"));
    QCOMPARE(GenNodeTitle("n99", &tree), QString());
    QCOMPARE(GenNodeTitle("n0", &tree), QString("Job"));
}

void TestJobCheck::height_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("height");
    QTest::newRow("900") << 900 << 600 << 1560;
    QTest::newRow("2499") << 2499 << 600 << 3159;
    QTest::newRow("2500 caps") << 2500 << 600 << 3100;
    QTest::newRow("4000 caps") << 4000 << 600 << 3100;
    QTest::newRow("negative frame") << 900 << -15 << 1260;
}

void TestJobCheck::height()
{
    QFETCH(int, rows);
    QFETCH(int, frame);
    QFETCH(int, height);
    QCOMPARE(JobCheckHeight(rows, frame), height);
}

void TestJobCheck::reselect_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::newRow("row 3 kept") << 3 << 4 << 3;
    QTest::newRow("list too short") << 3 << 3 << -1;
    QTest::newRow("row 0") << 0 << 5 << -1;
    QTest::newRow("none before") << -1 << 5 << -1;
}

void TestJobCheck::reselect()
{
    QFETCH(int, previous);
    QFETCH(int, rows);
    QFETCH(int, current);
    QCOMPARE(ReselectRow(previous, rows), current);
}

// Another program holds the job database while the check reads it: the failure
// keeps SQLite's code and kind, so that the user is told it is in use.
void TestJobCheck::failedReadKeepsItsKind()
{
    DataRoot root;
    root.openAll();
    insertRow(7, Null, {"runout", 0});
    Db other("other");
    QCOMPARE(other.open(app().JobDB.path(), false), 0);
    other.exec("BEGIN EXCLUSIVE");
    try {
        CheckJob(nullptr);
        QFAIL("the check read the job");
    } catch (const PlenaraError& e) {
        QCOMPARE(e.sqliteCode() & 0xff, 5);
        QCOMPARE(e.source(), SqliteSource(e.sqliteCode()));
        QCOMPARE(failureText(DbFile::Job, Naming::Plain, Step::Read),
                 QString("The job database is in use by another program. Close the other program and try again."));
    }
    other.exec("ROLLBACK");
    QCOMPARE(listed().size(), 1);
}

QTEST_GUILESS_MAIN(TestJobCheck)
#include "testjobcheck.moc"
