// Total effective lengths and airflow sums over the job's rows. These walks decide
// every system's friction rate: a wrong turn in a walk (a trunk's length counted
// twice, a zone not stopping the supply path) or a walk that never ends on a broken
// job is what these cases guard against.
#include "core/NodeStore.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Runout 4 hangs on trunk 3, which hangs on trunk 2; runout 7 sits below a zone.
const char* const paths = R"(
Node | Parent | Tag        | Name | Length | ftgtel | pipeTEL | PipePosTEL | totalcalctel
0    | ~      | load       | Job  | ~      | ~      | ~       | ~          | ~
1    | 0      | system     | Sys  | ~      | ~      | ~       | ~          | ~
2    | 1      | trunk      | T1   | 20     | 30     | ~       | ~          | ~
3    | 2      | trunk      | T2   | 10     | 15     | ~       | ~          | ~
4    | 3      | runout     | R1   | ~      | 40     | 12      | 5          | ~
5    | 1      | zone       | Z    | 1      | 2      | ~       | ~          | ~
6    | 5      | trunk      | T3   | 8      | 4      | ~       | ~          | ~
7    | 6      | runout     | R2   | ~      | 3      | 10      | 2          | ~
8    | 1      | returntnk  | RT   | 15     | 20     | ~       | ~          | ~
9    | 8      | ReturnRout | RR1  | ~      | 25     | 6       | 4          | 10
10   | 8      | ReturnRout | RR2  | ~      | 25     | ~       | 4          | ~
)";

} // namespace

// QtTest calls init before every row and cleanup after it, so each row gets a fresh DataRoot with
// nothing inserted. Each slot inserts the rows it needs, most often the paths fixture.
class TestPathLengths : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pathTEL_data();
    void pathTEL();
    void upstreamTEL_data();
    void upstreamTEL();
    void updateParentTEL();
    void longest_data();
    void longest();
    void systemTELs_data();
    void systemTELs();
    void trunkCFM_data();
    void trunkCFM();
    void linkedRunoutCFM_data();
    void linkedRunoutCFM();
    void cyclicChainsTerminate_data();
    void cyclicChainsTerminate();

private:
    // It is held by pointer so that cleanup can destroy the database between rows.
    std::unique_ptr<DataRoot> m_root;
};

void TestPathLengths::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
}

void TestPathLengths::cleanup()
{
    m_root.reset();
}

// CalcSupplyTEL and CalcReturnTEL walk up from a node. They add the runout's ftgtel, pipeTEL and
// PipePosTEL, the fittings of the trunk directly above it, then the length and fittings of each
// trunk higher up, stopping at a system or a zone. A trunk start adds its own length only with
// includeLength: 10 + 15 + 20 + 30 = 75, or 65 without. The total is returned and also written to
// tel.
void TestPathLengths::pathTEL_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("returnSide");
    QTest::addColumn<double>("telBefore");
    QTest::addColumn<bool>("includeLength");
    QTest::addColumn<double>("result");
    QTest::addColumn<double>("telAfter");
    // 12 + 5 + 40, trunk 2's fittings only, then trunk 1's length and fittings.
    QTest::newRow("runout on a trunk on a trunk") << "n4" << false << 0.0 << false << 122.0 << 122.0;
    QTest::newRow("bare node number") << "4" << false << 0.0 << false << 122.0 << 122.0;
    QTest::newRow("a runout replaces what tel held") << "n4" << false << 1000.0 << false << 122.0 << 122.0;
    QTest::newRow("trunk with its length") << "n3" << false << 0.0 << true << 75.0 << 75.0;
    QTest::newRow("trunk without its length") << "n3" << false << 0.0 << false << 65.0 << 65.0;
    // From runout 7: 10 + 2 + 3 = 15, plus trunk 6's fittings of 4, gives 19. Zone 5 ends the walk
    // before its own 1 and 2 are added.
    QTest::newRow("the supply walk stops at a zone") << "n7" << false << 0.0 << false << 19.0 << 19.0;
    // A start that is neither a runout nor a trunk returns 0 and leaves tel at 5, whereas a runout
    // start overwrites whatever tel held.
    QTest::newRow("started on a system") << "n1" << false << 5.0 << false << 0.0 << 5.0;
    QTest::newRow("started on a zone") << "n5" << false << 5.0 << false << 0.0 << 5.0;
    QTest::newRow("no such node") << "n99" << false << 5.0 << false << 0.0 << 5.0;
    // The supply walk gives 0 for a ReturnRout. The return walk adds the runout's own 6 + 4 + 25,
    // its junction totalcalctel of 10, and return trunk 8's fittings of 20, for 65.
    QTest::newRow("supply walk on a return runout") << "n9" << false << 0.0 << false << 0.0 << 0.0;
    QTest::newRow("return runout with junction TEL") << "n9" << true << 0.0 << false << 65.0 << 65.0;
    // Runout 10, whose pipeTEL is empty, adds nothing: the call returns the 7 that tel held and
    // leaves it there.
    QTest::newRow("return runout without length") << "n10" << true << 7.0 << false << 7.0 << 7.0;
    // Return trunk 8 on its own, with its length: 15 + 20 = 35.
    QTest::newRow("return trunk with its length") << "n8" << true << 0.0 << true << 35.0 << 35.0;
}

void TestPathLengths::pathTEL()
{
    QFETCH(QString, key);
    QFETCH(bool, returnSide);
    QFETCH(double, telBefore);
    QFETCH(bool, includeLength);
    QFETCH(double, result);
    QFETCH(double, telAfter);
    InsertNodes(QString::fromUtf8(paths));
    const QString keyBefore = key;
    double tel = telBefore;
    QCOMPARE(returnSide ? CalcReturnTEL(key, tel, includeLength) : CalcSupplyTEL(key, tel, includeLength), result);
    QCOMPARE(tel, telAfter);
    QCOMPARE(key, keyBefore);
}

// SumUpstreamTEL adds the start node's fittings, plus its length with includeLength. It then adds
// the length and fittings of each node above, passing through a zone, until it reaches a system or
// the root. From n4 this is 40 + (10 + 15) + (20 + 30) = 115, and from n6 it is 4 + zone 5's 1 + 2
// = 7. The sum is added to the total passed in, and that total is also returned.
void TestPathLengths::upstreamTEL_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("totalBefore");
    QTest::addColumn<bool>("includeLength");
    QTest::addColumn<double>("result");
    QTest::newRow("trunk, fittings only, then trunks above") << "n3" << 0.0 << false << 65.0;
    QTest::newRow("trunk with its length") << "n3" << 0.0 << true << 75.0;
    QTest::newRow("through a zone") << "n6" << 0.0 << false << 7.0;
    QTest::newRow("from a runout") << "n4" << 0.0 << false << 115.0;
    QTest::newRow("adds to the total") << "n3" << 5.0 << false << 70.0;
    QTest::newRow("a system adds nothing") << "n1" << 3.0 << true << 3.0;
    QTest::newRow("the root adds nothing") << "n0" << 3.0 << true << 3.0;
    QTest::newRow("no such node") << "n99" << 3.0 << true << 3.0;
}

void TestPathLengths::upstreamTEL()
{
    QFETCH(QString, key);
    QFETCH(double, totalBefore);
    QFETCH(bool, includeLength);
    QFETCH(double, result);
    InsertNodes(QString::fromUtf8(paths));
    double total = totalBefore;
    QCOMPARE(SumUpstreamTEL(key, total, includeLength), result);
    QCOMPARE(total, result);
}

// Called with runout 7 only, the call fills parenttel on every runout of system 1 and leaves
// system 20 alone. Each value equals an upstream sum from that runout: 4 gets 115, 7 gets 3 + 12 +
// 3 = 18, and return runouts 9 and 10 get 25 + 15 + 20 = 60.
void TestPathLengths::updateParentTEL()
{
    InsertNodes(QString::fromUtf8(paths));
    InsertNodes(QStringLiteral(R"(
Node | Parent | Tag    | Name  | ftgtel
20   | 0      | system | Other | ~
21   | 20     | runout | Far   | 9
)"));
    UpdateParentTEL(QStringLiteral("n7"));
    // Supply runouts without their own length, return runouts with it.
    CheckRows(QStringLiteral("4.parenttel=115; 7.parenttel=18; 9.parenttel=60; 10.parenttel=60; 21.parenttel=null"));
}

// CalcLongestTEL writes each path TEL to totaltel and returns the longest supply TEL plus the
// longest return TEL, rounded half to even: 150.5 gives 150 and 151.5 gives 152. The head trunk
// has length and fittings of 0, so a supply runout's TEL is its own pipeTEL.
void TestPathLengths::longest_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("checks");
    const QString head = QStringLiteral("Node | Parent | Tag | Name | Length | ftgtel | pipeTEL | PipePosTEL\n"
                                        "0 | ~ | load | Job | ~ | ~ | ~ | ~\n1 | 0 | system | S | ~ | ~ | ~ | ~\n"
                                        "2 | 1 | trunk | T | 0 | 0 | ~ | ~\n");
    QTest::newRow("150.5 makes 150") << head + QStringLiteral("3 | 2 | runout | R | ~ | 0 | 150.5 | 0") << 150
                                     << "3.totaltel=150.5";
    QTest::newRow("151.5 makes 152") << head + QStringLiteral("3 | 2 | runout | R | ~ | 0 | 151.5 | 0") << 152
                                     << "3.totaltel=151.5";
    QTest::newRow("longest of several") << head
            + QStringLiteral("3 | 2 | runout | A | ~ | 0 | 100 | 0\n4 | 2 | runout | B | ~ | 0 | 120.4 | 0")
                                        << 120 << "3.totaltel=100; 4.totaltel=120.4";
    // Return runouts give no length: the return trunks stand in, each with its own length.
    QTest::newRow("return trunk fallback") << head
            + QStringLiteral("3 | 2 | runout | R | ~ | 0 | 100 | 0\n5 | 1 | returntnk | RA | 40 | 25 | ~ | ~\n"
                             "6 | 5 | returntnk | RB | 10 | 5 | ~ | ~\n7 | 6 | ReturnRout | RR | ~ | ~ | 20 | 3")
                                           << 180 << "5.totaltel=65; 6.totaltel=80; 7.totaltel=0";
    // In the fallback row, RR with an empty ftgtel got 0, so RA got 40 + 25 = 65 and RB 10 + 5 +
    // 65 = 80, for 100 + 80 = 180. Here RR's ftgtel of 1 gives its own path, 1 + 20 + 3 plus RA's
    // fittings of 25 = 49, and RA gets no totaltel: 100 + 49 = 149.
    QTest::newRow("return runouts with a length win") << head
            + QStringLiteral("3 | 2 | runout | R | ~ | 0 | 100 | 0\n5 | 1 | returntnk | RA | 40 | 25 | ~ | ~\n"
                             "7 | 5 | ReturnRout | RR | ~ | 1 | 20 | 3")
                                                      << 149 << "7.totaltel=49; 5.totaltel=null";
    // The trunk's path of an earlier layout, before the return runouts had lengths.
    QTest::newRow("stale return trunk TEL emptied")
        << QStringLiteral("Node | Parent | Tag | Name | Length | ftgtel | pipeTEL | PipePosTEL | totaltel\n"
                          "0 | ~ | load | Job | ~ | ~ | ~ | ~ | ~\n1 | 0 | system | S | ~ | ~ | ~ | ~ | ~\n"
                          "5 | 1 | returntnk | RA | 40 | 25 | ~ | ~ | 20\n7 | 5 | ReturnRout | RR | ~ | 1 | 20 | 3 | ~")
        << 49 << "7.totaltel=49; 5.totaltel=null";
    // System 8's runout of 500 would be the longest if it were counted; it stays unset, and the
    // answer is 100.
    QTest::newRow("other systems untouched") << head
            + QStringLiteral("3 | 2 | runout | R | ~ | 0 | 100 | 0\n8 | 0 | system | S2 | ~ | ~ | ~ | ~\n"
                             "9 | 8 | runout | R2 | ~ | 0 | 500 | 0")
                                             << 100 << "3.totaltel=100; 9.totaltel=null";
    // With no runouts the answer is 0, and there is nothing to check.
    QTest::newRow("no runouts") << head << 0 << "";
}

void TestPathLengths::longest()
{
    QFETCH(QString, fixture);
    QFETCH(int, expected);
    QFETCH(QString, checks);
    InsertNodes(fixture);
    QCOMPARE(CalcLongestTEL(QStringLiteral("n1")), expected);
    CheckRows(checks);
    // Asked again, the same answer and the same rows.
    QCOMPARE(CalcLongestTEL(QStringLiteral("1")), expected);
    CheckRows(checks);
    // A system that does not exist gives 0.
    QCOMPARE(CalcLongestTEL(QStringLiteral("n99")), 0);
}

// On system 1, CalcSystemTELs stores a supply TEL of 160 (runout 3's 100 + 30 + 20 plus trunk 2's
// fittings of 10). It stores a return TEL of 40 (runout 5's 20 + 0 + 10 plus return trunk 4's 10)
// and their sum, 200. It then sets FR from ASP x 100 / 200 at 3 decimals: 0.1667 gives 0.08335,
// stored as 0.083.
void TestPathLengths::systemTELs_data()
{
    QTest::addColumn<QString>("esp");
    QTest::addColumn<QString>("cpl");
    QTest::addColumn<QString>("asp"); // stored before, then after
    QTest::addColumn<QString>("aspAfter");
    QTest::addColumn<QString>("fr"); // stored after; 0.33 before
    QTest::newRow("ASP 0.2") << "0.5" << "0.3" << "0.2" << "0.2" << "0.1"; // 0.2 * 100 / 200
    QTest::newRow("stored at 3 decimals") << "0.5" << "0.3333" << "0.1667" << "0.1667" << "0.083";
    // An ASP stored in exponent form reads as the page shows it.
    QTest::newRow("ASP stored as 2e-01") << "0.5" << "0.3" << "2e-01" << "0.2" << "0.1";
    // No friction rate: the stale one goes, as the page and the sizing have none.
    QTest::newRow("empty ESP, CPL and ASP") << "~" << "~" << "~" << "null" << "";
    QTest::newRow("CPL equal to ESP") << "0.5" << "0.5" << "0" << "0" << "";
    // ASP comes back without an exponent, and a negative ASP leaves no FR.
    QTest::newRow("CPL above ESP") << "0.8" << "0.8000000001" << "-1.000000083e-10" << "-0.0000000001" << "";
    // 0.0001 x 100 / 200 = 0.00005, which is 0.000 at 3 decimals, so FR is emptied as in the rows
    // above.
    QTest::newRow("a rate that rounds to 0") << "0.8" << "0.7999" << "0.0001" << "0.0001" << "";
    // 0.001 x 100 / 200 = 0.0005, half of 0.001: to the even 0.
    QTest::newRow("half of 0.001") << "0.8" << "0.799" << "0.001" << "0.001" << "";
}

void TestPathLengths::systemTELs()
{
    QFETCH(QString, esp);
    QFETCH(QString, cpl);
    QFETCH(QString, asp);
    QFETCH(QString, aspAfter);
    QFETCH(QString, fr);
    InsertNodes(QStringLiteral(R"(
Node | Parent | Tag        | Name | Length | ftgtel | pipeTEL | PipePosTEL | ESP | CPL | ASP | FR
0    | ~      | load       | Job  | ~      | ~      | ~       | ~          | ~   | ~   | ~   | ~
1    | 0      | system     | S    | ~      | ~      | ~       | ~          | %1  | %2  | %3  | 0.33
2    | 1      | trunk      | T    | 50     | 10     | ~       | ~          | ~   | ~   | ~   | ~
3    | 2      | runout     | R    | ~      | 20     | 100     | 30         | ~   | ~   | ~   | ~
4    | 1      | returntnk  | RT   | 20     | 10     | ~       | ~          | ~   | ~   | ~   | ~
5    | 4      | ReturnRout | RR   | ~      | 10     | 20      | 0          | ~   | ~   | ~   | ~
)").arg(esp, cpl, asp));
    // The checks also cover the copies: TotalSATEL on runout 3 and TotalRATEL on runout 5. Return
    // trunk 4 gets no copy, and runout 3's totaltel stays empty.
    CalcSystemTELs();
    CheckRows(QStringLiteral("1.totaltel=200; 1.TotalSATEL=160; 1.TotalRATEL=40; 1.ASP=%1; "
                             "3.TotalSATEL=160; 5.TotalRATEL=40; 3.totaltel=null; 4.TotalRATEL=null")
                  .arg(aspAfter));
    // FR was 0.33 before the call, so an empty string means the stale rate was removed.
    QCOMPARE(NodeValue(1, QStringLiteral("FR")).toString(), fr);
}

// SumTrunkCFM returns the trunk's airflow: the CFM of runouts directly on it plus the totals of
// its sub-trunks. Only the sub-trunk totals go into running. For trunk 2, running gains 60 + 40 =
// 100 from A and B, and the result adds runout r's 10, for 110. Empty and text CFM count as 0, and
// neither ReturnRout 10's 77 nor trunk 2's own 5000 is used.
void TestPathLengths::trunkCFM_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("result");
    QTest::addColumn<double>("runningAfter");
    const QString head = QStringLiteral("Node | Parent | Tag | Name | CFM\n0 | ~ | load | Job | ~\n"
                                        "1 | 0 | system | S | 999\n2 | 1 | trunk | Main | 5000\n");
    const QString a = QStringLiteral("3 | 2 | trunk | A | ~\n4 | 3 | runout | a1 | 60\n5 | 3 | runout | a2 | 40\n");
    const QString b = QStringLiteral("6 | 2 | trunk | B | ~\n");
    const QString own = QStringLiteral("7 | 2 | runout | r | 10\n8 | 2 | runout | empty | ~\n"
                                       "9 | 2 | runout | text | abc\n10 | 2 | ReturnRout | rr | 77\n");
    QTest::newRow("A first") << head + a + b + own << "n2" << 0.0 << 110.0 << 100.0;
    // Changing the row order of trunks and runouts leaves both sums the same.
    QTest::newRow("B first") << head + b + own + a << "n2" << 0.0 << 110.0 << 100.0;
    QTest::newRow("running total carried") << head + a + b + own << "n2" << 5.0 << 115.0 << 105.0;
    // From running 0, sub-trunk A's own runouts give 100, and running stays 0 because A has no
    // sub-trunks.
    QTest::newRow("a sub-trunk") << head + a + b + own << "n3" << 0.0 << 100.0 << 0.0;
    QTest::newRow("no children") << head + a + b + own << "n6" << 0.0 << 0.0 << 0.0;
    // A trunk with no children returns the running total it was given, 7, unchanged.
    QTest::newRow("no children keeps the total") << head + a + b + own << "n6" << 7.0 << 7.0 << 7.0;
    QTest::newRow("a runout") << head + a + b + own << "n4" << 0.0 << 0.0 << 0.0;
    // SumReturnTrunkCFM takes the bare node number and works the same way. RB's runout x gives 30
    // to running, RA's own y adds 20.5 for 50.5, and z, tagged runout, is left out.
    QTest::newRow("return side") << head
            + QStringLiteral("3 | 1 | returntnk | RA | ~\n4 | 3 | returntnk | RB | ~\n5 | 4 | ReturnRout | x | 30\n"
                             "6 | 3 | ReturnRout | y | 20.5\n7 | 3 | runout | z | 1000\n")
                                 << "r3" << 0.0 << 50.5 << 30.0;
}

void TestPathLengths::trunkCFM()
{
    QFETCH(QString, fixture);
    QFETCH(QString, key);
    QFETCH(double, start);
    QFETCH(double, result);
    QFETCH(double, runningAfter);
    InsertNodes(fixture);
    double running = start;
    // A leading r picks the return sum and is stripped off, since that sum is called with the bare
    // number.
    if (key.startsWith(QLatin1Char('r')))
        QCOMPARE(SumReturnTrunkCFM(key.mid(1), running), result);
    else
        QCOMPARE(SumTrunkCFM(key, running), result);
    QCOMPARE(running, runningAfter);
}

// SumLinkedRunoutCFM adds the CFM of each runout whose AlNode is the room's number, 7 here. In the
// 142.6 row, Runoutcfm 33 is ignored and CFM 32.6 counts. A runout whose includedCfm holds a kept
// room counts only when both the job and the room name match the LoadRoom asked for.
void TestPathLengths::linkedRunoutCFM_data()
{
    // Each runout on room 7 as "Runoutcfm/CFM/load job/room name" (a kept room where
    // a job is given), runouts joined by ","; the room is H-1's "Dining". A runout
    // counts the airflow it carries, its CFM; Runoutcfm is what a snapshot wrote.
    QTest::addColumn<QString>("rows");
    QTest::addColumn<double>("expected"); // infinite: a CFM too large to hold
    QTest::newRow("one row of 10.5") << "10/10.5" << 10.5;
    QTest::newRow("10.5 and 10.5 make 21") << "10/10.5,10/10.5" << 21.0;
    QTest::newRow("an empty CFM carries nothing") << "40/~,30/30" << 30.0;
    QTest::newRow("no row names the room") << "" << 0.0;
    QTest::newRow("the CFM a snapshot stored as 86") << "86/86.5" << 86.5;
    QTest::newRow("a CFM typed since counts as typed") << "86/100" << 100.0;
    QTest::newRow("110 and 32.6 make 142.6") << "110/110,33/32.6" << 142.6;
    // Four hundred nines overflow a double to infinity. The sum is then infinite, and the runout's
    // name, r, is reported through the unreadable string.
    QTest::newRow("a CFM too large to hold is no number")
        << "110/110,0/" + QString(400, QLatin1Char('9')) << qInf();
    QTest::newRow("kept as this room of this job") << "40/40/H-1/Dining" << 40.0;
    QTest::newRow("kept as a room of another load job") << "40/40/H-2/Dining,25/25" << 25.0;
    QTest::newRow("kept as a room of another name") << "40/40/H-1/Nook" << 0.0;
}

void TestPathLengths::linkedRunoutCFM()
{
    QFETCH(QString, rows);
    QFETCH(double, expected);
    QString fixture = QStringLiteral("Node | Parent | Tag | Name | AlNode | Runoutcfm | CFM | includedCfm\n"
                                     "50 | 1 | runout | other room | 8 | 99 | 99 | ~\n");
    // Linked runouts are numbered from 51 upward, after the fixed runout 50 on room 8.
    int node = 51;
    for (const QString& row : rows.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList f = row.split(QLatin1Char('/'));
        // When the row gives a job and a room, includedCfm holds the text that GivenRoomText makes
        // for that kept room; otherwise it stays empty.
        const QString kept = f.size() > 2 ? GivenRoomText({f[2], 7, f[3]}, "85", f[1], "0") : QStringLiteral("~");
        fixture += QStringLiteral("%1 | 1 | runout | r | 7 | %2 | %3 | %4\n")
                       .arg(node++)
                       .arg(f[0], f.size() > 1 ? f[1] : QStringLiteral("~"), kept);
    }
    InsertNodes(fixture);
    QString unreadable;
    // unreadable collects the names of runouts whose CFM could not be held as a number, and stays
    // empty when every CFM is read.
    const double sum = SumLinkedRunoutCFM(LoadRoom{"H-1", 7, "Dining"}, -1, &unreadable);
    if (qIsInf(expected))
        QVERIFY(qIsInf(sum));
    else
        QCOMPARE(sum, expected);
    QCOMPARE(unreadable, qIsInf(expected) ? QStringLiteral("r") : QString());
    // Room 8, with the other arguments left out, finds only runout 50 and its 99, so no room 7 row
    // reaches another room.
    QCOMPARE(SumLinkedRunoutCFM(LoadRoom{"H-1", 8, "Attic"}), 99.0);
}

// There is one row per walk, each started on the loop below. Every row expects 0, because a walk
// that meets the cycle stops with 0 rather than going round forever.
void TestPathLengths::cyclicChainsTerminate_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<double>("expected");
    QTest::newRow("supply path") << "CalcSupplyTEL()" << 0.0;
    QTest::newRow("return path") << "CalcReturnTEL()" << 0.0;
    QTest::newRow("upstream") << "SumUpstreamTEL()" << 0.0;
    QTest::newRow("longest") << "CalcLongestTEL()" << 0.0;
    QTest::newRow("all systems") << "CalcSystemTELs()" << 0.0;
    QTest::newRow("trunk airflow") << "SumTrunkCFM()" << 0.0;
    QTest::newRow("return airflow") << "SumReturnTrunkCFM()" << 0.0;
    QTest::newRow("friction rate") << "CalcFrictionRate()" << 0.0;
    QTest::newRow("diameter") << "CalcDuctDiameter()" << 0.0;
    QTest::newRow("parent TEL") << "UpdateParentTEL()" << 0.0;
}

void TestPathLengths::cyclicChainsTerminate()
{
    QFETCH(QString, procedure);
    QFETCH(double, expected);
    // Trunks 2 and 3 are each other's parent; runout 4 hangs on that loop, and so do
    // return trunks 6 and 7.
    InsertNodes(QStringLiteral(R"(
Node | Parent | Tag        | Name | Length | ftgtel | pipeTEL | PipePosTEL | CFM
0    | ~      | load       | Job  | ~      | ~      | ~       | ~          | ~
1    | 0      | system     | S    | ~      | ~      | ~       | ~          | ~
2    | 3      | trunk      | A    | 10     | 10     | ~       | ~          | ~
3    | 2      | trunk      | B    | 10     | 10     | ~       | ~          | ~
4    | 2      | runout     | R    | ~      | 5      | 5       | 5          | 100
6    | 7      | returntnk  | RA   | 10     | 10     | ~       | ~          | ~
7    | 6      | returntnk  | RB   | 10     | 10     | ~       | ~          | ~
8    | 6      | ReturnRout | RR   | ~      | 5      | 5       | 5          | 50
)"));
    // v starts at 0 and must still be 0 afterwards, so a walk stopped by the loop adds nothing to
    // the running value it was given. result starts at -1, so a procedure name that matches no
    // branch fails the compare.
    double v = 0;
    double result = -1;
    if (procedure == QLatin1String("CalcSupplyTEL()"))
        result = CalcSupplyTEL(QStringLiteral("n4"), v, false);
    else if (procedure == QLatin1String("CalcReturnTEL()"))
        result = CalcReturnTEL(QStringLiteral("n8"), v, false);
    else if (procedure == QLatin1String("SumUpstreamTEL()"))
        result = SumUpstreamTEL(QStringLiteral("n4"), v, false);
    else if (procedure == QLatin1String("CalcLongestTEL()"))
        result = CalcLongestTEL(QStringLiteral("n1"));
    else if (procedure == QLatin1String("CalcSystemTELs()")) {
        // CalcSystemTELs returns nothing, so its outcome is read from system 1's totaltel, which
        // reads as 0 when empty.
        CalcSystemTELs();
        result = NodeValue(1, QStringLiteral("totaltel")).toDouble();
    } else if (procedure == QLatin1String("SumTrunkCFM()"))
        result = SumTrunkCFM(QStringLiteral("n2"), v);
    else if (procedure == QLatin1String("SumReturnTrunkCFM()"))
        result = SumReturnTrunkCFM(QStringLiteral("n6"), v);
    else if (procedure == QLatin1String("CalcFrictionRate()"))
        result = CalcFrictionRate(QStringLiteral("n4"));
    else if (procedure == QLatin1String("CalcDuctDiameter()"))
        result = CalcDuctDiameter(QStringLiteral("n4"), QStringLiteral("100"), 1.0);
    else if (procedure == QLatin1String("UpdateParentTEL()")) {
        // UpdateParentTEL also returns nothing, so this row rests on the call returning at all and
        // on the log entry.
        UpdateParentTEL(QStringLiteral("n4"));
        result = 0;
    }
    QCOMPARE(result, expected);
    QCOMPARE(v, 0.0);
    // Each walk records the malformed job in the error log under its own procedure name, which
    // lets the test check that the walk it called is the one that met the loop.
    const QString log = ErrorLogText();
    QVERIFY2(log.contains(QStringLiteral("Procedure: ") + procedure) && log.contains(QStringLiteral("malformed job")),
             qPrintable(log));
}

QTEST_GUILESS_MAIN(TestPathLengths)
#include "testpathlengths.moc"
