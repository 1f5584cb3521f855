// A whole two-system design entered through the editors' handlers, then every
// duct's stored sizes compared with values worked by hand from the sizing formulas.
// Guards against: a duct sized with another system's friction rate; a friction rate
// whose longest path misses a supply or return runout, or counts the trunk length a
// runout on its first trunk does not pass; a material's roughness left out of the
// diameter; a duct enlarged against another kind's velocity limit, or not enlarged;
// a rectangle side looked up from the wrong diameter; a trunk sized with an airflow
// other than the sum of its runouts; sizes of an earlier pass left in the rows.
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "editors/ReturnRunoutEditor.h"
#include "editors/RunoutEditor.h"
#include "editors/SystemEditor.h"
#include "editors/TrunkEditor.h"
#include "support/EditorJob.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Nodes as the tree commands add them: never saved, every value still to be typed.
// Alpha (1): supply trunk 2 with runouts 3 and 4, return trunk 5 with return runout 6.
// Beta (7): supply trunk 8 with runout 9, return trunk 10 with return runout 11.
const char* const job = R"(
Node | Parent | Tag        | Name  | unsaved
0    | ~      | load       | Job   | ~
1    | 0      | system     | Alpha | 1
2    | 1      | trunk      | ST    | 1
3    | 2      | runout     | SR    | 1
4    | 2      | runout     | SR    | 1
5    | 1      | returntnk  | RT    | 1
6    | 5      | ReturnRout | RR    | 1
7    | 0      | system     | Beta  | 1
8    | 7      | trunk      | ST    | 1
9    | 8      | runout     | SR    | 1
10   | 7      | returntnk  | RT    | 1
11   | 10     | ReturnRout | RR    | 1
)";

} // namespace

class TestWholeDesign : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void storedSizes_data();
    void storedSizes();

private:
    std::unique_ptr<EditorJob> m_job;
};

void TestWholeDesign::initTestCase()
{
    m_job = std::make_unique<EditorJob>(job);
    // Limits chosen so that some ducts of each kind are enlarged and some are not.
    SettingsCache& c = app().cache;
    c.MaxSaMainVel = 1500;
    c.MaxSaRoomVel = 900;
    c.MaxRaMainVel = 700;
    c.MaxRaRoomVel = 700;

    SystemEditor system;
    TrunkEditor supplyTrunk;
    TrunkEditor returnTrunk(TrunkEditorConfig::returnTrunk());
    RunoutEditor runout;
    ReturnRunoutEditor returnRunout;
    QVERIFY(supplyTrunk.Form_Load());
    QVERIFY(returnTrunk.Form_Load());
    QVERIFY(runout.Form_Load());
    QVERIFY(returnRunout.Form_Load());

    // ESP and one component loss per system: ASP 0.3 and 0.5.
    ShowNode(system, "n1").fpDS3_Change(3, "0.5");
    system.fpDS3_Change(5, "0.2");
    ShowNode(system, "n7").fpDS3_Change(3, "0.6");
    system.fpDS3_Change(5, "0.1");

    ShowNode(supplyTrunk, "n2").Length_Change("30");
    ShowNode(supplyTrunk, "n8").Length_Change("40");
    ShowNode(returnTrunk, "n5").Length_Change("15");
    ShowNode(returnTrunk, "n10").Length_Change("20");

    struct Supply { const char* key; const char* material; const char* distance; const char* length; const char* position; const char* cfm; };
    for (const Supply& s : {Supply{"n3", "Metal", "10", "20", "1", "120"}, Supply{"n4", "Metal", "20", "25", "2", "250"},
                            Supply{"n9", "Duct Board", "30", "40", "1", "400"}}) {
        RunoutEditor& e = ShowNode(runout, s.key);
        e.cmbduct0_Change(s.material);
        e.Distance_Change(s.distance);
        e.Length_Change(s.length);
        e.Position_Change(s.position);
        e.Cfm_Change(s.cfm);
    }
    struct Return { const char* key; const char* distance; const char* length; const char* cfm; };
    for (const Return& r : {Return{"n6", "5", "15", "370"}, Return{"n11", "10", "20", "400"}}) {
        ReturnRunoutEditor& e = ShowNode(returnRunout, r.key);
        e.cmbduct0_Change("Metal");
        e.Distance_Change(r.distance);
        e.Length_Change(r.length);
        e.Cfm_Change(r.cfm);
    }

    // Every duct shown once more, runouts before their trunks, as a user pages
    // through the finished design: each is sized with its system's final path lengths.
    for (const char* k : {"n3", "n4", "n9"})
        ShowNode(runout, k);
    for (const char* k : {"n6", "n11"})
        ShowNode(returnRunout, k);
    for (const char* k : {"n2", "n8"})
        ShowNode(supplyTrunk, k);
    for (const char* k : {"n5", "n10"})
        ShowNode(returnTrunk, k);
}

void TestWholeDesign::cleanupTestCase()
{
    m_job.reset();
}

void TestWholeDesign::storedSizes_data()
{
    // Worked by hand. Longest paths (a runout on the system's first trunk passes the
    // trunk's fittings, not its length): Alpha 20 + 25 supply, 5 + 15 return = 65 ft,
    // FR = 0.3 x 100 / 65 = 0.4615; Beta 30 + 40 and 10 + 20 = 100 ft, FR = 0.5.
    // D = CFM^0.4 x 0.55 / (FR / rf)^0.2; Round Size = RoundUpTo(D, 0); velocity at the
    // Round Size with area (d/2)^2 x 3.143 / 144; Final Size enlarged an inch at a time
    // to the kind's limit; width from the 8-inch row of the conversion table for the
    // Final Size (return runouts always, others when enlarged) or else for D.
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("roundSize");
    QTest::addColumn<QString>("velocity");
    QTest::addColumn<QString>("finalSize");
    QTest::addColumn<QString>("width");
    // Alpha supply trunk 370 CFM: D 6.84, 1384 fpm within 1500, width for 6.84.
    QTest::newRow("Alpha supply trunk") << 2 << "7" << "1384" << "7" << "5";
    // 120 CFM: D 4.36, 880 fpm within 900, width for 4.36.
    QTest::newRow("Alpha runout 120 CFM") << 3 << "5" << "880" << "5" << "3";
    // 250 CFM: D 5.84, 1273 fpm at 6, 895 at 8.
    QTest::newRow("Alpha runout 250 CFM") << 4 << "6" << "1273" << "8" << "7";
    // Return trunk 370 CFM: D 6.84, enlarged to 10 against 700.
    QTest::newRow("Alpha return trunk") << 5 << "7" << "1384" << "10" << "11";
    QTest::newRow("Alpha return runout") << 6 << "7" << "1384" << "10" << "11";
    // Beta supply trunk 400 CFM: D 6.94, 1496 fpm within 1500, width for 6.94.
    QTest::newRow("Beta supply trunk") << 8 << "7" << "1496" << "7" << "6";
    // Duct Board (rf 1.39): D 7.41, 1145 fpm at 8, enlarged to 10.
    QTest::newRow("Beta runout duct board") << 9 << "8" << "1145" << "10" << "11";
    QTest::newRow("Beta return trunk") << 10 << "7" << "1496" << "11" << "13";
    QTest::newRow("Beta return runout") << 11 << "7" << "1496" << "11" << "13";
}

void TestWholeDesign::storedSizes()
{
    QFETCH(int, node);
    QFETCH(QString, roundSize);
    QFETCH(QString, velocity);
    QFETCH(QString, finalSize);
    QFETCH(QString, width);
    QCOMPARE(NodeText(node, "DuctDia"), roundSize);
    QCOMPARE(NodeText(node, "Velocity"), velocity);
    QCOMPARE(NodeText(node, "ductdianew"), finalSize);
    QCOMPARE(NodeText(node, "ductlength"), width);
}

QTEST_GUILESS_MAIN(TestWholeDesign)
#include "testwholedesign.moc"
