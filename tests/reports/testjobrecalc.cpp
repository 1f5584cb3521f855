// The report form's recalculation of the whole job. Faults guarded: a duct sized
// with another system's friction rate when the systems' rows interleave by name;
// the airflow sources taken in the wrong precedence; a final size grown from the
// unrounded diameter (below the round size, or above the velocity limit) instead of
// the editors' chain; a duct that cannot be sized keeping an earlier velocity, final
// size and width; a stale friction rate left on a system without one; one bad row
// (no airflow, no number, a factor of 0 or Null, 16-bit overflow, a cyclic chain)
// stopping the rest; a failure that leaves half a job written; a failed read that
// loses SQLite's code; and junction lengths of an earlier layout sizing the job.
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Schema.h"
#include "core/Startup.h"
#include "editors/ReturnRunoutEditor.h"
#include "editors/RunoutEditor.h"
#include "editors/TrunkEditor.h"
#include "reports/JobRecalc.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/SizingChain.h"
#include "support/JobFixtures.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <cmath>

using namespace plenara;
using namespace plenara::test;

namespace {

// Alpha: ASP 0.25 over 228 + 100 ft, friction rate 0.0762. Beta: ASP 0.5 over
// 80 + 40 ft, friction rate 0.4167. Gamma: no ASP, so no friction rate, and an FR
// left from before. The duct names interleave the systems. Stale sizes (99) show
// what must be overwritten or cleared.
const char* const job = R"(
Node | Parent | Tag        | Name  | ESP | CPL  | ASP  | FR  | CFM    | Length | Run | ftgtel | pipeTEL | PipePosTEL | totalcalctel | SHGC | mancfmcksa | mancfmsa | mancfmckra | mancfmra | rfactor | DuctWidth | DuctDia | Velocity | ductdianew | ductlength
0    | ~      | load       | Job   | ~   | ~    | ~    | ~   | ~      | ~      | ~   | ~      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | ~       | ~         | ~       | ~        | ~          | ~
1    | 0      | system     | Alpha | 0.5 | 0.25 | 0.25 | ~   | 1200   | ~      | ~   | ~      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | ~       | ~         | ~       | ~        | ~          | ~
2    | 1      | trunk      | S01   | ~   | ~    | ~    | ~   | ~      | 10     | 10  | 0      | ~       | ~          | ~            | 1    | 1          | 777      | ~          | ~        | 1       | 10        | 99      | 99       | 99         | 99
3    | 2      | runout     | S03   | ~   | ~    | ~    | ~   | 100    | ~      | ~   | 78     | 100     | 50         | ~            | ~    | ~          | ~        | ~          | ~        | 1.76    | 6         | 99      | 99       | 99         | 99
4    | 1      | returntnk  | S05   | ~   | ~    | ~    | ~   | ~      | 10     | 10  | 0      | ~       | ~          | ~            | 0    | ~          | ~        | 1          | 350      | 1       | 10        | 99      | 99       | 99         | 99
5    | 4      | ReturnRout | S07   | ~   | ~    | ~    | ~   | 200    | ~      | ~   | 40     | 40      | 20         | 0            | ~    | ~          | ~        | ~          | ~        | 1       | 8         | 99      | 99       | 99         | 99
6    | 2      | trunk      | S09   | ~   | ~    | ~    | ~   | ~      | 5      | 5   | 0      | ~       | ~          | ~            | ~    | 0          | 500      | ~          | ~        | 1.39    | 8         | 99      | 99       | 99         | 99
7    | 6      | runout     | S11   | ~   | ~    | ~    | ~   | 150    | ~      | ~   | 5      | 5       | 5          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
8    | 6      | runout     | S13   | ~   | ~    | ~    | ~   | 60 CFM | ~      | ~   | 5      | 5       | 5          | ~            | ~    | ~          | ~        | ~          | ~        | ~       | 6         | 99      | 99       | 99         | 99
10   | 0      | system     | Beta  | 0.5 | 0    | 0.5  | 9   | 900    | ~      | ~   | ~      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | ~       | ~         | ~       | ~        | ~          | ~
11   | 10     | trunk      | S02   | ~   | ~    | ~    | ~   | ~      | 5      | 5   | 0      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 8         | 99      | 99       | 99         | 99
12   | 11     | runout     | S04   | ~   | ~    | ~    | ~   | 250    | ~      | ~   | 20     | 40      | 20         | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
13   | 11     | runout     | S06   | ~   | ~    | ~    | ~   | 150    | ~      | ~   | 10     | 10      | 10         | ~            | ~    | ~          | ~        | ~          | ~        | 1.39    | 6         | 99      | 99       | 99         | 99
14   | 10     | returntnk  | S08   | ~   | ~    | ~    | ~   | 1      | 10     | 10  | 0      | ~       | ~          | ~            | ~    | ~          | ~        | 0          | 999      | 1       | 10        | 99      | 99       | 99         | 99
15   | 14     | ReturnRout | S10   | ~   | ~    | ~    | ~   | 300    | ~      | ~   | 20     | 10      | 10         | 0            | ~    | ~          | ~        | ~          | ~        | 1.65    | 8         | 99      | 99       | 99         | 99
16   | 21     | runout     | S12   | ~   | ~    | ~    | ~   |        | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
17   | 21     | runout     | S14   | ~   | ~    | ~    | ~   | abc    | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
18   | 21     | runout     | S16   | ~   | ~    | ~    | ~   | 100    | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 0       | 6         | 99      | 99       | 99         | 99
19   | 21     | runout     | S18   | ~   | ~    | ~    | ~   | 40000  | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
20   | 21     | runout     | S20   | ~   | ~    | ~    | ~   | 100    | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 40000     | 99      | 99       | 99         | 99
21   | 10     | trunk      | S22   | ~   | ~    | ~    | ~   | ~      | 1      | 1   | 0      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 8         | 99      | 99       | 99         | 99
30   | 0      | system     | Gamma | 0.3 | 0.3  | 0    | 0.5 | 800    | ~      | ~   | ~      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | ~       | ~         | ~       | ~        | ~          | ~
31   | 30     | trunk      | S15   | ~   | ~    | ~    | ~   | ~      | 10     | 10  | 0      | ~       | ~          | ~            | ~    | 1          | 300      | ~          | ~        | 1       | 8         | 99      | 99       | 99         | 99
32   | 31     | runout     | S17   | ~   | ~    | ~    | ~   | 300    | ~      | ~   | 10     | 10      | 10         | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
40   | 41     | runout     | S19   | ~   | ~    | ~    | ~   | 100    | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
41   | 40     | trunk      | S21   | ~   | ~    | ~    | ~   | ~      | 1      | 1   | 1      | ~       | ~          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
42   | 99     | runout     | S23   | ~   | ~    | ~    | ~   | 100    | ~      | ~   | 1      | 1       | 1          | ~            | ~    | ~          | ~        | ~          | ~        | 1       | 6         | 99      | 99       | 99         | 99
)";

double huebscher(int a, int b)
{
    return std::round(1.30 * std::pow(a * b, 0.625) / std::pow(a + b, 0.25) * 10) / 10;
}

void insertDiaconv()
{
    for (int w : {6, 8, 10}) {
        QStringList names{"width"}, marks{"?"};
        QVariantList binds{w};
        for (int h = 1; h <= DiaconvColumns; ++h) {
            names << QStringLiteral("h%1").arg(h);
            marks << "?";
            binds << huebscher(w, h);
        }
        app().DuctConvDB.exec(
            QStringLiteral("INSERT INTO diaconv (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), binds);
    }
}

// The design tree of the fixture's rows (the cyclic pair left out), so that the
// editors write back the nodes they load.
void buildTree(DesignTree& tree)
{
    QMap<int, std::pair<int, QString>> rows; // node -> parent, tag
    QMap<int, QString> names;
    for (const Row& r : app().JobDB.rows("SELECT Node, Parent, Tag, Name FROM nodes WHERE Job='working'")) {
        rows[r.value(0).toInt()] = {r.value(1).isNull() ? -1 : r.value(1).toInt(), r.value(2).toString()};
        names[r.value(0).toInt()] = r.value(3).toString();
    }
    std::function<TreeNode*(int, int)> add = [&](int node, int depth) -> TreeNode* {
        if (TreeNode* n = tree.find(QStringLiteral("n%1").arg(node)))
            return n;
        if (!rows.contains(node) || depth > 50)
            return nullptr;
        TreeNode* parent = rows[node].first >= 0 ? add(rows[node].first, depth + 1) : nullptr;
        if (rows[node].first >= 0 && rows.contains(rows[node].first) && !parent)
            return nullptr;
        TreeNode* n = tree.add(parent, QStringLiteral("n%1").arg(node), names[node]);
        tree.setTag(n, rows[node].second);
        return n;
    };
    for (int node : rows.keys())
        add(node, 0);
}

QString side(int height, double dia)
{
    return QString::number(GetRectSide(height, dia));
}

} // namespace

class TestJobRecalc : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void sizesEveryDuct();
    void sameAsTheChain();
    void badRowsSkipped();
    void storedNumberPastADouble_data();
    void storedNumberPastADouble();
    void failureLeavesJob();
    void failedReadKeepsItsKind();
    void staleJunctionsRecomputed();
    void noSystems();

private:
    std::unique_ptr<DataRoot> m_root;
};

void TestJobRecalc::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
    InsertNodes(QString::fromLatin1(job));
    app().JobDB.exec("UPDATE nodes SET unsaved=0"); // rows the editors have saved
    insertDiaconv();
}

void TestJobRecalc::cleanup()
{
    m_root.reset();
}

void TestJobRecalc::sizesEveryDuct()
{
    QVERIFY(RecalculateJob());
    const auto systems = ReportSystems();
    QCOMPARE(systems.size(), size_t(3));
    QCOMPARE(systems[0].name + systems[1].name + systems[2].name, QString("AlphaBetaGamma"));
    QCOMPARE(systems[1].node, 10);

    CheckRows("1.TotalSATEL=228; 1.TotalRATEL=100; 1.totaltel=328; 10.totaltel=120; 10.FR=0.417");
    // Airflow: Primary Trunk wins over CFM Entry; CFM Entry; the sums below.
    CheckRows("2.CFM=1200; 4.CFM=350; 6.CFM=210; 11.CFM=400; 14.CFM=300; 31.CFM=300");
    // 400 CFM at d = 7.2 (Beta), limit 900: round 8, 1145 fpm, enlarged to 10, and
    // the width for the final size.
    CheckRows("11.DuctDia=8; 11.Velocity=1145; 11.ductdianew=10; 11.ductlength=" + side(8, 10));
    // 100 CFM at d = 6.5 (Alpha, wire helix): round 7, 374 fpm, final 7 (not 6).
    CheckRows("3.DuctDia=7; 3.Velocity=374; 3.ductdianew=7; 3.ductlength=" + side(6, 6.5));
    // The same airflow in Beta's friction rate sizes smaller.
    CheckRows("13.DuctDia=6; 13.ductdianew=6");
    // Return runouts take the width from the final size.
    CheckRows("15.ductlength=" + side(8, LeadingNumber(NodeValue(15, "ductdianew"))));
    // Gamma has no friction rate: its stale FR is gone and its ducts are unsized.
    QVERIFY(IsEmptyValue(NodeValue(30, "FR")));
    CheckRows("31.DuctDia=0; 32.DuctDia=0");
    for (int node : {31, 32})
        for (const char* c : {"Velocity", "ductdianew", "ductlength"})
            QVERIFY2(IsEmptyValue(NodeValue(node, c)), qPrintable(QStringLiteral("%1.%2").arg(node).arg(c)));
}

void TestJobRecalc::sameAsTheChain()
{
    QVERIFY(RecalculateJob());
    // Every sized duct holds what the editors' chain gives for its airflow, material
    // and height.
    const struct { int node; DuctKind kind; } ducts[] = {
        {2, DuctKind::SupplyTrunk},  {3, DuctKind::SupplyRunout}, {4, DuctKind::ReturnTrunk},
        {5, DuctKind::ReturnRunout}, {6, DuctKind::SupplyTrunk},  {7, DuctKind::SupplyRunout},
        {8, DuctKind::SupplyRunout}, {11, DuctKind::SupplyTrunk}, {12, DuctKind::SupplyRunout},
        {13, DuctKind::SupplyRunout}, {14, DuctKind::ReturnTrunk}, {15, DuctKind::ReturnRunout},
    };
    for (const auto& d : ducts) {
        const QVariant rf = NodeValue(d.node, "rfactor");
        const DuctSizeResult r = SizeDuct({d.kind, QStringLiteral("n%1").arg(d.node), NodeValue(d.node, "CFM").toString(),
                                           IsEmptyValue(rf) ? 1.0 : LeadingNumber(rf),
                                           NodeValue(d.node, "DuctWidth").toString()});
        QVERIFY(r.sized);
        const QString n = QString::number(d.node);
        CheckRows(n + ".DuctDia=" + r.roundSize + ";" + n + ".Velocity=" + r.velocity + ";" + n +
                  ".ductdianew=" + r.finalSize + ";" + n + ".ductlength=" + r.ductWidth);
    }
    // The trunk editor, loading each trunk afresh, stores the same airflow and sizes.
    DesignTree tree;
    buildTree(tree);
    app().tree = &tree;
    const struct { int node; bool supply; } trunks[] = {{2, true}, {6, true}, {11, true}, {4, false}, {14, false}};
    const QStringList columns = {"CFM", "DuctDia", "Velocity", "ductdianew", "ductlength"};
    for (const auto& t : trunks) {
        QStringList recalculated, edited;
        for (const QString& c : columns)
            recalculated << c + "=" + NodeValue(t.node, c).toString();
        TrunkEditor editor(t.supply ? TrunkEditorConfig::supplyTrunk() : TrunkEditorConfig::returnTrunk());
        QString key = QStringLiteral("n%1").arg(t.node);
        editor.LoadNode(key);
        editor.SaveNode();
        for (const QString& c : columns)
            edited << c + "=" + NodeValue(t.node, c).toString();
        QCOMPARE(edited, recalculated);
    }
    app().tree = nullptr;
    // An empty factor is metal: runout 8 (Null) sizes like runout 7's 1.0 would.
    QCOMPARE(NodeValue(8, "DuctDia").toString(), NumText(RoundUpTo(CalcDuctDiameter("n8", "60", 1.0), 0)));
}

void TestJobRecalc::badRowsSkipped()
{
    QVERIFY(RecalculateJob());
    // Their trunk's sum is beyond 16 bits: refused, its size cleared.
    CheckRows("21.CFM=40200; 21.DuctDia=0");
    // No airflow, no number, a factor of 0, an airflow beyond 16 bits: unsized and
    // cleared, the rows after them sized all the same.
    for (int node : {16, 17, 18, 19}) {
        QCOMPARE(NodeValue(node, "DuctDia").toString(), QString("0"));
        for (const char* c : {"Velocity", "ductdianew", "ductlength"})
            QVERIFY2(IsEmptyValue(NodeValue(node, c)), qPrintable(QStringLiteral("%1.%2").arg(node).arg(c)));
    }
    // A height beyond 16 bits: sized, without a width.
    QVERIFY(LeadingNumber(NodeValue(20, "ductdianew")) > 0);
    QVERIFY(IsEmptyValue(NodeValue(20, "ductlength")));
    const QString log = ErrorLogText();
    // Named as the report form's notice names them, with the node.
    QVERIFY(log.contains("Errdesc: S18 in Beta (node 19): " + AirflowTooLargeText("40000")));
    QVERIFY(log.contains("Errdesc: S20 in Beta (node 20): " + HeightTooLargeText("40000")));
    QVERIFY(log.contains("Form: frmReports - Procedure: Form_Load()"));
    // A cyclic chain and a row outside every system are left alone.
    CheckRows("40.DuctDia=99; 41.DuctDia=99; 42.DuctDia=99; 42.Velocity=99");
}

// A stored value that begins with a number past what a double holds (400 digits
// from an older copy) is never read as 0: the ducts resting on it are left unsized,
// listed with the reason and logged; no such text is copied into a 50-character
// column.
void TestJobRecalc::storedNumberPastADouble_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("ducts"); // unsized for it, and their node numbers
    QTest::addColumn<QList<int>>("nodes");
    QTest::addColumn<QString>("why");
    const QString airflow = UnreadableAirflowText();
    QTest::newRow("runout airflow") << 12 << "CFM" << QStringList{"S04 in Beta"} << QList<int>{12} << airflow;
    QTest::newRow("runout airflow in its trunk's sum")
        << 12 << "CFM" << QStringList{"S02 in Beta"} << QList<int>{11}
        << UnreadableRunoutCfmText("S04", "the trunk's airflow") + " The trunk is not sized.";
    QTest::newRow("trunk's typed airflow") << 4 << "mancfmra" << QStringList{"S05 in Alpha"} << QList<int>{4}
                                           << airflow;
    QTest::newRow("Primary Trunk's system airflow") << 1 << "CFM" << QStringList{"S01 in Alpha"} << QList<int>{2}
                                                    << airflow;
    const QStringList beta{"S02 in Beta", "S04 in Beta", "S06 in Beta", "S08 in Beta", "S10 in Beta", "S22 in Beta"};
    const QList<int> betaNodes{11, 12, 13, 14, 15, 21};
    QTest::newRow("system ESP") << 10 << "ESP" << beta << betaNodes << UnreadableSystemValueText("ESP");
    QTest::newRow("system CPL") << 10 << "CPL" << beta << betaNodes << UnreadableSystemValueText("CPL");
    // A length on one path leaves the system's longest path unknown.
    QTest::newRow("runout length") << 12 << "pipeTEL" << beta << betaNodes
                                   << UnreadableLengthText("S04", "Length of Runout");
    QTest::newRow("runout distance") << 12 << "PipePosTEL" << beta << betaNodes
                                     << UnreadableLengthText("S04", "Distance on Trunk");
    QTest::newRow("runout fitting TEL") << 13 << "ftgtel" << beta << betaNodes
                                        << UnreadableLengthText("S06", "fitting TEL");
    // The length of S01 is on the paths of the runouts below S09.
    const QStringList alpha{"S01 in Alpha", "S03 in Alpha", "S05 in Alpha", "S07 in Alpha",
                            "S09 in Alpha", "S11 in Alpha", "S13 in Alpha"};
    const QList<int> alphaNodes{2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("trunk length") << 2 << "Length" << alpha << alphaNodes
                                  << UnreadableLengthText("S01", "Trunk Length");
    QTest::newRow("return runout length") << 15 << "pipeTEL" << beta << betaNodes
                                          << UnreadableLengthText("S10", "Length of Runout");
    // The junction lengths of a return trunk rest on the airflow and position of its
    // return runouts.
    // (S08 sums S10's airflow and S10 is its own: each has that reason.)
    QTest::newRow("return runout airflow") << 15 << "CFM"
                                           << QStringList{"S02 in Beta", "S04 in Beta", "S06 in Beta", "S22 in Beta"}
                                           << QList<int>{11, 12, 13, 21} << UnreadableLengthText("S10", "CFM");
    QTest::newRow("return runout position") << 15 << "ductposition" << beta << betaNodes
                                            << UnreadableLengthText("S10", "Position on Trunk");
}

void TestJobRecalc::storedNumberPastADouble()
{
    QFETCH(int, node);
    QFETCH(QString, column);
    QFETCH(QStringList, ducts);
    QFETCH(QList<int>, nodes);
    QFETCH(QString, why);
    const QString digits = "1" + QString(399, '0');
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET %1=? WHERE Node=?").arg(column), {digits, node});
    const RecalcResult r = RecalculateJob();
    QVERIFY(r);
    for (const QString& duct : ducts)
        QVERIFY2(r.unsized.contains(duct + ": " + why), qPrintable(r.unsized.join('\n')));
    for (int n : nodes) {
        QCOMPARE(NodeValue(n, "DuctDia").toString(), QString("0"));
        QVERIFY(IsEmptyValue(NodeValue(n, "ductdianew")));
    }
    QVERIFY(ErrorLogText().contains(why));
    // A system without a known longest path keeps no totals and no friction rate.
    if (why.contains("path lengths"))
        for (const char* c : {"totaltel", "TotalSATEL", "TotalRATEL", "FR"})
            QVERIFY2(IsEmptyValue(NodeValue(node == 2 ? 1 : 10, c)), c);
    // The stored value stays (a number column holds it as infinity); no column of 50
    // characters takes it.
    const QVariant kept = NodeValue(node, column);
    if (kept.typeId() == QMetaType::Double)
        QVERIFY(std::isinf(kept.toDouble()));
    else
        QCOMPARE(kept.toString(), digits);
    for (const Row& row : app().JobDB.rows("SELECT CFM, DuctDia, ductdianew FROM nodes WHERE Job='working' AND Node<>?",
                                           {node}))
        for (int i = 0; i < row.count(); ++i)
            QVERIFY(row.value(i).toString().size() <= 50);
}

void TestJobRecalc::failureLeavesJob()
{
    const QStringList before = dump("nodes", "working");
    app().JobDB.exec("CREATE TRIGGER fail AFTER UPDATE OF ductdianew ON nodes WHEN NEW.Node=15 "
                     "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    QVERIFY(!RecalculateJob());
    QCOMPARE(dump("nodes", "working"), before);
    QVERIFY(ErrorLogText().contains("disk says no"));
    // The next run, once the cause is gone, writes the job.
    app().JobDB.exec("DROP TRIGGER fail");
    QVERIFY(RecalculateJob());
    CheckRows("11.DuctDia=8; 1.totaltel=328");
}

// A read of the rows to size that fails keeps SQLite's code: the log names it, and
// the caller has the failure's words to tell the user.
void TestJobRecalc::failedReadKeepsItsKind()
{
    app().JobDB.exec("ALTER TABLE nodes DROP COLUMN rfactor");
    const QStringList before = dump("nodes", "working");
    const RecalcResult r = RecalculateJob();
    QVERIFY(!r);
    QCOMPARE(r.failure, QString("The job database lacks a column that this program uses. The error log holds the "
                                "details."));
    const QString log = ErrorLogText();
    QVERIFY2(log.contains("no such column: rfactor") && log.contains(" - Source: SQLite(1)\""), qPrintable(log));
    QCOMPARE(dump("nodes", "working"), before);
}

// A job saved with the junction values of an earlier layout (the runout's sibling
// gone): the recalculation recomputes them before it sizes anything, so that every
// duct comes out as the editors store it once the runout is opened.
void TestJobRecalc::staleJunctionsRecomputed()
{
    m_root.reset();
    m_root = std::make_unique<DataRoot>();
    InstallMissingDataFiles(); // the catalogue's junction fitting 1, 6-A
    m_root->openAll();
    InsertNodes(R"(
Node | Parent | Tag        | Name  | unsaved | ESP | CPL | CFM | Length | ftgtel | pipeTEL | PipePosTEL | ductposition | rfactor | DuctWidth | Group6ID | cfmratio | branchelcalc | trunkelcalc | runouttkcalc | totalcalctel
0    | ~      | load       | Job   | 0       | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~            | ~       | ~         | ~        | ~        | ~            | ~           | ~            | ~
1    | 0      | system     | Alpha | 0       | 0.5 | 0.2 | 800 | ~      | ~      | ~       | ~          | ~            | ~       | ~         | ~        | ~        | ~            | ~           | ~            | ~
2    | 1      | trunk      | ST    | 0       | ~   | ~   | ~   | 30     | 0      | ~       | ~          | ~            | 1       | 8         | ~        | ~        | ~            | ~           | ~            | ~
3    | 2      | runout     | SR    | 0       | ~   | ~   | 120 | ~      | 0      | 20      | 10         | 1            | 1       | 8         | ~        | ~        | ~            | ~           | ~            | ~
5    | 1      | returntnk  | RT    | 0       | ~   | ~   | ~   | 15     | 0      | ~       | ~          | ~            | 1       | 8         | ~        | ~        | ~            | ~           | ~            | ~
6    | 5      | ReturnRout | RR    | 0       | ~   | ~   | 370 | ~      | 0      | 15      | 5          | 1            | 1       | 8         | 1        | 0.43     | 23           | 8           | 0            | 23
)");
    const QStringList columns = {"CFM", "DuctDia", "Velocity", "ductdianew", "ductlength", "cfmratio", "branchelcalc",
                                 "trunkelcalc", "runouttkcalc", "totalcalctel"};
    auto values = [&] {
        QStringList out;
        for (int node : {2, 3, 5, 6})
            for (const QString& c : columns)
                out << QStringLiteral("%1.%2=%3").arg(node).arg(c, NodeValue(node, c).toString());
        return out;
    };
    QVERIFY(RecalculateJob());
    const QStringList report = values();
    CheckRows("6.cfmratio=1; 6.totalcalctel=10");

    DesignTree tree;
    buildTree(tree);
    app().tree = &tree;
    {
        ReturnRunoutEditor editor;
        QString key = QStringLiteral("n6");
        editor.LoadNode(key);
    }
    for (auto [node, supply] : {std::pair{3, false}, std::pair{2, true}}) {
        QString key = QStringLiteral("n%1").arg(node);
        if (supply) {
            TrunkEditor editor(TrunkEditorConfig::supplyTrunk());
            editor.LoadNode(key);
        } else {
            RunoutEditor editor;
            editor.LoadNode(key);
        }
    }
    TrunkEditor returnTrunk(TrunkEditorConfig::returnTrunk());
    QString key = QStringLiteral("n5");
    returnTrunk.LoadNode(key);
    app().tree = nullptr;
    QCOMPARE(values(), report);
}

void TestJobRecalc::noSystems()
{
    app().JobDB.exec("DELETE FROM nodes WHERE Tag='system'");
    const QStringList before = dump("nodes", "working");
    QVERIFY(RecalculateJob());
    QVERIFY(ReportSystems().empty());
    QCOMPARE(dump("nodes", "working"), before);
}

QTEST_GUILESS_MAIN(TestJobRecalc)
#include "testjobrecalc.moc"
