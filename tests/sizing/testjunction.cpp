// The calculated junction fitting of return runouts: flow ratios, the equivalent
// lengths interpolated in the catalogue's junction table and the junction TEL that
// the return path adds. The worked example and each boundary of the interpolation
// (first and last breakpoint, a 0 marking a missing value, one breakpoint only) are
// here, because a slip at any of them changes a return runout's TEL silently.
#include "core/Errors.h"
#include "sizing/Junction.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Fitting 2 has docalc 0, so it is not calculated; fitting 3 has a single breakpoint, fitting 4
// has none, and fitting 5's last breakpoint has trunkel 0. Breakpoints are matched by Group and
// subtype together, so the 99s of group 6 subtype B never appear in any result.
const char* const catalogue = R"(
ID | docalc | Group | subtype
1  | 1      | 6     | A
2  | 0      | 6     | A
3  | 1      | 7     | single
4  | 1      | 8     | nobreaks
5  | 1      | 9     | lastzero
)";

// Fitting 1 (group 6, subtype A): ratios 0.1 apart; a 0 marks a missing value.
const char* const breakpoints = R"(
ID | Group1 | subtype  | cfm1cfm2 | branchel | trunkel
1  | 6      | A        | 0.2      | 30       | 8
2  | 6      | A        | 0.3      | 20       | 12
3  | 6      | A        | 0.4      | 18       | 13
4  | 6      | A        | 0.5      | 16       | 14
5  | 6      | A        | 0.6      | 12       | 8
6  | 6      | A        | 0.7      | 0        | 18
7  | 6      | A        | 0.8      | 10       | 0
8  | 6      | A        | 0.9      | 8        | 19
9  | 6      | A        | 1.0      | 5        | 20
10 | 7      | single   | 0.5      | 7.4      | 3.5
11 | 9      | lastzero | 0.5      | 9        | 9
12 | 9      | lastzero | 0.6      | 4        | 0
13 | 6      | B        | 0.2      | 99       | 99
)";

} // namespace

// QtTest calls init before every row of every slot and cleanup after it. Each row therefore starts
// from this catalogue plus a job of system 1 with return trunks 20 and 30, and no runouts yet.
class TestJunction : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void junction_data();
    void junction();
    void trunkWithoutRunoutsReadsNothing();
    void sums_data();
    void sums();
    void accessors_data();
    void accessors();

private:
    // It is held by pointer so that cleanup can destroy the database between rows and init can
    // build the next one.
    std::unique_ptr<DataRoot> m_root;
};

void TestJunction::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
    InsertRows(app().FittingDB, QStringLiteral("ReturnRout"), QString::fromUtf8(catalogue));
    InsertRows(app().FittingDB, QStringLiteral("returntnkcalc"), QString::fromUtf8(breakpoints));
    InsertNodes(QStringLiteral("Node | Parent | Tag | Name\n0 | ~ | load | Job\n1 | 0 | system | S\n"
                               "20 | 1 | returntnk | RT\n30 | 1 | returntnk | Other"));
}

void TestJunction::cleanup()
{
    m_root.reset();
}

// Each row inserts return runouts under trunk 20 and lists node.column=value checks. A runout's
// cfmratio is its CFM over the CFM at its position and beyond: 100/400 = 0.25, 200/300 = 0.67,
// 100/100 = 1. The lengths are interpolated at that ratio. For example, 0.25 lies half-way from
// 0.2 to 0.3, giving trunkel 8 + 0.5 x (12 - 8) = 10 and branchel 30 + 0.5 x (20 - 30) = 25.
void TestJunction::junction_data()
{
    QTest::addColumn<QString>("runouts");
    QTest::addColumn<QString>("checks");
    const QString head = QStringLiteral("Node | Parent | Tag | Name | ductposition | CFM | Group6ID | trunkelcalc | branchelcalc\n");
    // The ratio 0.67 is used as stored, 0.7 of the way from 0.6 to 0.7, so trunkel is 8 + 0.7 x 10
    // = 15. Branchel takes 0.6's value of 12, because 0.7's is 0. runouttkcalc adds the
    // trunkelcalc of lower positions (0, 10, 10 + 15), and totalcalctel adds branchelcalc to it:
    // 25, 22 and 30.
    QTest::newRow("worked example")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 100 | 1 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 2 | 200 | 1 | ~ | ~\n"
                                 "23 | 20 | ReturnRout | c | 3 | 100 | 1 | ~ | ~\n")
        << "21.cfmratio=0.25; 22.cfmratio=0.67; 23.cfmratio=1;"
           "21.trunkelcalc=10; 22.trunkelcalc=15; 23.trunkelcalc=20;"
           "21.branchelcalc=25; 22.branchelcalc=12; 23.branchelcalc=5;"
           "21.runouttkcalc=0; 22.runouttkcalc=10; 23.runouttkcalc=25;"
           "21.totalcalctel=25; 22.totalcalctel=22; 23.totalcalctel=30";
    // Rows and node numbers out of position order, and a position of two digits: the
    // worked example all the same, by position.
    QTest::newRow("runouts inserted out of position order")
        << head + QStringLiteral("21 | 20 | ReturnRout | c | 10 | 100 | 1 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | a | 1  | 100 | 1 | ~ | ~\n"
                                 "23 | 20 | ReturnRout | b | 2  | 200 | 1 | ~ | ~\n")
        << "22.cfmratio=0.25; 23.cfmratio=0.67; 21.cfmratio=1;"
           "22.trunkelcalc=10; 23.trunkelcalc=15; 21.trunkelcalc=20;"
           "22.runouttkcalc=0; 23.runouttkcalc=10; 21.runouttkcalc=25;"
           "22.totalcalctel=25; 23.totalcalctel=22; 21.totalcalctel=30";
    // 100 of 300: the ratio as a person writes it at its 2 decimals, never a long tail.
    QTest::newRow("100 and 200: a ratio as written")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 100 | ~ | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 2 | 200 | ~ | ~ | ~\n")
        << "21.cfmratio=0.33; 22.cfmratio=1";
    // When there is no airflow at or beyond a position, the ratio is 1.0 rather than a division by
    // zero. Group6ID 0 still sets runouttkcalc and totalcalctel to 0.
    QTest::newRow("empty airflow gives 1.0")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | ~ | 0 | ~ | ~\n22 | 20 | ReturnRout | b | 2 | 0 | 0 | ~ | ~\n")
        << "21.cfmratio=1.0; 22.cfmratio=1.0; 21.runouttkcalc=0; 21.totalcalctel=0";
    // A lone runout divides its CFM by itself, whatever its position number.
    QTest::newRow("alone at the highest position")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 4 | 80 | ~ | ~ | ~\n") << "21.cfmratio=1";
    // Runouts at the same position share one sum, 400, and neither counts the other in
    // runouttkcalc. At 0.75, between 0.7 and 0.8, the upper trunkel is 0, so the lower 18 is
    // taken. The lower branchel of 0 is interpolated like any other value: 0 + 0.5 x 10 = 5.
    QTest::newRow("two at one position")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 100 | 1 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 1 | 300 | 1 | ~ | ~\n")
        << "21.cfmratio=0.25; 22.cfmratio=0.75; 21.runouttkcalc=0; 22.runouttkcalc=0;"
           "22.trunkelcalc=18; 22.branchelcalc=5; 22.totalcalctel=5";
    // A ratio below the first breakpoint takes that breakpoint's values, 30 and 8, with no
    // extrapolation.
    QTest::newRow("below the first breakpoint")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 10 | 1 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 2 | 90 | 0 | ~ | ~\n")
        << "21.cfmratio=0.1; 21.branchelcalc=30; 21.trunkelcalc=8; 21.totalcalctel=30";
    // Fitting 5 at 0.7 lies past its last breakpoint at 0.6 and takes that breakpoint as it is, so
    // its trunkel of 0 stays 0.
    QTest::newRow("at or above the last breakpoint, trunkel 0 kept")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 70 | 5 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 2 | 30 | 0 | ~ | ~\n")
        << "21.cfmratio=0.7; 21.branchelcalc=4; 21.trunkelcalc=0";
    // With one breakpoint, every ratio gets its values, stored as whole numbers: 7.4 gives 7 and
    // 3.5 gives 4. Runout 22 then adds 21's 4, for 7 + 4 = 11.
    QTest::newRow("one breakpoint")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 10 | 3 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 2 | 30 | 3 | ~ | ~\n")
        << "21.cfmratio=0.25; 22.cfmratio=1; 21.branchelcalc=7; 21.trunkelcalc=4; 22.branchelcalc=7;"
           "22.trunkelcalc=4; 22.runouttkcalc=4; 22.totalcalctel=11";
    // 0.75 again: upper trunkel 0 gives the lower 18, and branchel is half-way from 0 to 10, which
    // is 5.
    QTest::newRow("upper trunkel 0 gives the lower")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 75 | 1 | ~ | ~\n"
                                 "22 | 20 | ReturnRout | b | 2 | 25 | 0 | ~ | ~\n")
        << "21.cfmratio=0.75; 21.trunkelcalc=18; 21.branchelcalc=5";
    // Group6ID 0 leaves the typed trunkelcalc 7 and branchelcalc 3 in place and sets the runout's
    // own runouttkcalc and totalcalctel to 0. Runout 22 at the next position still adds that 7: 5
    // + 7 = 12.
    QTest::newRow("no junction fitting: 0, its trunkel still counts")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 50 | 0 | 7 | 3\n"
                                 "22 | 20 | ReturnRout | b | 2 | 50 | 1 | ~ | ~\n")
        << "21.runouttkcalc=0; 21.totalcalctel=0; 21.trunkelcalc=7; 21.branchelcalc=3;"
           "22.cfmratio=1; 22.runouttkcalc=7; 22.totalcalctel=12";
    // Fittings 99 (not in the catalogue), 2 (docalc 0) and 4 (no breakpoints) keep their typed
    // lengths, and the totals are built from them: 6 + 0, 6 + 2 and 6 + 2 + 3. An empty Group6ID
    // gives 0 for both, as Group6ID 0 does.
    QTest::newRow("fitting unknown, not calculated or without breakpoints: kept")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 50 | 99 | 2 | 6\n"
                                 "22 | 20 | ReturnRout | b | 2 | 50 | 2 | 3 | 6\n"
                                 "23 | 20 | ReturnRout | c | 3 | 50 | 4 | 4 | 6\n"
                                 "24 | 20 | ReturnRout | d | 4 | 50 | ~ | 5 | 6\n")
        << "21.trunkelcalc=2; 22.trunkelcalc=3; 23.trunkelcalc=4; 21.branchelcalc=6;"
           "21.runouttkcalc=0; 21.totalcalctel=6; 22.runouttkcalc=2; 22.totalcalctel=8;"
           "23.runouttkcalc=5; 23.totalcalctel=11; 24.runouttkcalc=0; 24.totalcalctel=0";
    // RETURNROUT is counted with ReturnRout, so 21's sum is 400. Runout 22, at ratio 1, adds 21's
    // trunkelcalc of 10 to its own branchelcalc of 5.
    QTest::newRow("tag in another letter case")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 100 | 1 | ~ | ~\n"
                                 "22 | 20 | RETURNROUT | b | 2 | 300 | 1 | ~ | ~\n")
        << "21.cfmratio=0.25; 22.cfmratio=1; 22.trunkelcalc=20; 22.branchelcalc=5; 22.runouttkcalc=10;"
           "22.totalcalctel=15";
    // Only rows of the working job take part. J1's runout adds nothing to the sum, so 21 stands
    // alone at ratio 1.
    QTest::newRow("a saved job's runouts left out")
        << QStringLiteral("Job | Node | Parent | Tag | Name | ductposition | CFM | Group6ID\n"
                          "working | 21 | 20 | ReturnRout | a | 1 | 100 | 1\n"
                          "J1 | 22 | 20 | ReturnRout | b | 2 | 300 | 1\n")
        << "21.cfmratio=1; 21.trunkelcalc=20; 21.branchelcalc=5; 21.totalcalctel=5";
    // Only the runouts of the given trunk are written; 31, under trunk 30, keeps every column
    // empty.
    QTest::newRow("runouts of another trunk untouched")
        << head + QStringLiteral("21 | 20 | ReturnRout | a | 1 | 50 | 1 | ~ | ~\n"
                                 "31 | 30 | ReturnRout | x | 1 | 50 | 1 | ~ | ~\n")
        << "21.cfmratio=1; 31.cfmratio=null; 31.trunkelcalc=null; 31.totalcalctel=null";
}

// key is a named variable so that the check after the call can show it came back as n20.
// UpdateRunoutTrunkEL is then called with the bare number and must return 0, and CheckRows reads
// the rows after both calls.
void TestJunction::junction()
{
    QFETCH(QString, runouts);
    QFETCH(QString, checks);
    InsertNodes(runouts);
    QString key = QStringLiteral("n20");
    CalcJunctionEL(key);
    QCOMPARE(key, QStringLiteral("n20"));
    QCOMPARE(UpdateRunoutTrunkEL(QStringLiteral("20")), 0.0);
    CheckRows(checks);
}

// Trunks 20 and 30 from init have no runouts. CalcJunctionEL must therefore finish without reading
// the catalogue and must write no cfmratio or totalcalctel anywhere.
void TestJunction::trunkWithoutRunoutsReadsNothing()
{
    // With the catalogue closed, any read of it would fail.
    app().FittingDB.close();
    CalcJunctionEL(QStringLiteral("n20"));
    QCOMPARE(UpdateRunoutTrunkEL(QStringLiteral("n20")), 0.0);
    QCOMPARE(app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE cfmratio IS NOT NULL "
                                               "OR totalcalctel IS NOT NULL")).toInt(),
             0);
    // A key that is no node number reaches the caller.
    QVERIFY_THROWS_EXCEPTION(PlenaraError, CalcJunctionEL(QStringLiteral("Text1")));
}

// SumCfmFrom adds the CFM of return runouts at the given position and above, and SumTrunkELBefore
// adds the trunkelcalc of those below it. From position 2 these are 200 + 100 = 300 and 10; from 3
// they are 100 and 10 + 15 = 25. Empty cells count as 0, and node 25, tagged runout, is left out
// of every row, though its 500 and 50 would change each sum.
void TestJunction::sums_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("cfmFrom");
    QTest::addColumn<double>("trunkElBefore");
    QTest::newRow("from the first") << 1 << 400.0 << 0.0;
    QTest::newRow("from the second") << 2 << 300.0 << 10.0;
    QTest::newRow("from the third") << 3 << 100.0 << 25.0;
    QTest::newRow("beyond the last") << 9 << 0.0 << 25.0;
}

void TestJunction::sums()
{
    QFETCH(int, position);
    QFETCH(double, cfmFrom);
    QFETCH(double, trunkElBefore);
    InsertNodes(QStringLiteral(R"(
Node | Parent | Tag        | Name | ductposition | CFM | trunkelcalc
21   | 20     | ReturnRout | a    | 1            | 100 | 10
22   | 20     | ReturnRout | b    | 2            | 200 | 15
23   | 20     | ReturnRout | c    | 3            | 100 | ~
24   | 20     | ReturnRout | d    | 3            | ~   | ~
25   | 20     | runout     | e    | 1            | 500 | 50
)"));
    QCOMPARE(SumCfmFrom(QStringLiteral("n20"), position), cfmFrom);
    QCOMPARE(SumTrunkELBefore(QStringLiteral("20"), position), trunkElBefore);
}

// GetCfmRatio returns the stored ratio only when it is above 0, and 0 otherwise. GetTotalCalcTEL
// reads totalcalctel and treats an empty cell as 0.
void TestJunction::accessors_data()
{
    QTest::addColumn<QString>("cfmratio");
    QTest::addColumn<QString>("totalcalctel");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("total");
    QTest::newRow("values") << "0.67" << "22" << 0.67 << 22.0;
    QTest::newRow("text ratio") << "1.0" << "0" << 1.0 << 0.0;
    QTest::newRow("empty") << "~" << "~" << 0.0 << 0.0;
    QTest::newRow("not above 0") << "-0.5" << "~" << 0.0 << 0.0;
}

void TestJunction::accessors()
{
    QFETCH(QString, cfmratio);
    QFETCH(QString, totalcalctel);
    QFETCH(double, ratio);
    QFETCH(double, total);
    InsertNodes(QStringLiteral("Node | Parent | Tag | Name | cfmratio | totalcalctel\n21 | 20 | ReturnRout | a | %1 | %2")
                    .arg(cfmratio, totalcalctel));
    QCOMPARE(GetCfmRatio(QStringLiteral("n21")), ratio);
    QCOMPARE(GetTotalCalcTEL(QStringLiteral("21")), total);
    // A missing node gives 0 from both readers, not an error.
    QCOMPARE(GetCfmRatio(QStringLiteral("n99")), 0.0);
    QCOMPARE(GetTotalCalcTEL(QStringLiteral("n99")), 0.0);
    // SetGroup6ID on a node that does not exist writes nothing, as the count of one filled
    // Group6ID shows.
    SetGroup6ID(QStringLiteral("n21"), 12);
    SetGroup6ID(QStringLiteral("n99"), 13);
    CheckRows(QStringLiteral("21.Group6ID=12"));
    QCOMPARE(app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE Group6ID IS NOT NULL")).toInt(), 1);
}

QTEST_GUILESS_MAIN(TestJunction)
#include "testjunction.moc"
