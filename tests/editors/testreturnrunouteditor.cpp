// The return runout editor and its calculated junction fitting, without a window,
// over a small job and the catalogue that ships with the program (junction fitting
// 1 is 6-A). Guards against: junction lengths interpolated or summed along the
// trunk wrongly (checked against values worked by hand); a second junction fitting
// accepted, or a refused one leaving stale flow ratios; a removed junction still
// adding its trunk length to the runouts beyond it; a never-saved runout inheriting
// the junction fitting, ratio or TELs of the runout shown before (which corrupts its
// siblings' junction TELs and its system's longest TEL); a load reading the ratio
// before the trunk was recomputed; a key without a row writing the previous node; the
// Trunk and Runout TEL jumping at the first edit; calculated rows counted in the
// fitting TEL; the name not following position, room and airflow; a runout whose
// airflow went to 0 keeping the sizes of its earlier airflow (the report's
// recalculation clears them, as the supply runout does).
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "editors/ReturnRunoutEditor.h"
#include "sizing/DuctSize.h"
#include "sizing/Junction.h"
#include "support/EditorJob.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 (ESP 0.6, CPL 0.1): return trunk 19 (5 ft of fittings, 30 ft long) over
// trunk 20 (15 ft of fittings, 40 ft long) with runouts 21 (position 1, 100 CFM)
// and 22 (position 2, 200 CFM), both saved, and the never-saved runout 23.
const char* const job = R"(
Node | Parent | Tag        | Name   | unsaved | ESP | CPL | CFM | Length | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname | rfactor | DuctWidth | Group6ID
0    | ~      | load       | Job    | ~       | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
1    | 0      | system     | Main   | 0       | 0.6 | 0.1 | 800 | ~      | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
19   | 1      | returntnk  | RT     | 0       | ~   | ~   | 300 | 30     | 5      | ~       | ~          | ~            | ~        | ~       | ~         | ~
20   | 19     | returntnk  | RT2    | 0       | ~   | ~   | 300 | 40     | 15     | ~       | ~          | ~            | ~        | ~       | ~         | ~
21   | 20     | ReturnRout | RR     | 0       | ~   | ~   | 100 | ~      | 0      | 12      | 10         | 1            | Den      | 1       | 8         | 0
22   | 20     | ReturnRout | RR     | 0       | ~   | ~   | 200 | ~      | 0      | 8       | 20         | 2            | Hall     | 1.39    | 8         | 0
23   | 20     | ReturnRout | New    | 1       | ~   | ~   | 50  | ~      | ~      | ~       | ~          | 3            | ~        | ~       | ~         | ~
)";

} // namespace

class TestReturnRunoutEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void junctionAddRefuseRemove();
    void neverSavedStartsWithoutJunction();
    void calcTel_data();
    void calcTel();
    void loadReadsTheFreshRatio();
    void keyWithoutRowWritesNothing();
    void sizing_data();
    void sizing();
    void zeroAirflowIsUnsized_data();
    void zeroAirflowIsUnsized();
    void nameFollowsInputs();

private:
    ReturnRunoutEditor& show(const QString& key);
    void pick(qint64 id);
    std::unique_ptr<EditorJob> m_job;
    std::unique_ptr<ReturnRunoutEditor> m_editor;
};

void TestReturnRunoutEditor::init()
{
    m_job = std::make_unique<EditorJob>(job);
    m_editor = std::make_unique<ReturnRunoutEditor>();
    QVERIFY(m_editor->Form_Load());
}

void TestReturnRunoutEditor::cleanup()
{
    m_editor.reset();
    m_job.reset();
}

ReturnRunoutEditor& TestReturnRunoutEditor::show(const QString& key)
{
    return ShowNode(*m_editor, key);
}

void TestReturnRunoutEditor::pick(qint64 id)
{
    m_editor->family().picker().setSelectedID(QString::number(id));
}

void TestReturnRunoutEditor::junctionAddRefuseRemove()
{
    // Ratios: 21 = 100 / 350 = 0.29, 22 = 200 / 250 = 0.8 (the new runout 23 with 50
    // CFM lies beyond both). Fitting 6-A between 0.2 (31, 3) and 0.3 (28, 5) at 0.29:
    // weight 0.9, branch 28.3 -> 28, trunk 4.8 -> 5; at 0.8 the breakpoint (13, 15).
    ReturnRunoutEditor& e = show("n21");
    pick(1);
    QCOMPARE(e.family().selectedTel(), QStringLiteral("NA"));
    e.family().addFitting();
    QCOMPARE(e.family().list().rowCount(), 2);
    QCOMPARE(e.family().list().text(1, 3), QStringLiteral("Calculated"));
    QCOMPARE(e.family().list().text(1, 4), QStringLiteral("Calculated"));
    QCOMPARE(e.family().list().text(1, 5), QStringLiteral("NA"));
    QCOMPARE(e.family().list().text(1, 6), QStringLiteral("1"));
    QVERIFY(e.FindCalTel());
    QCOMPARE(e.GetCalTel(), QStringLiteral("1"));
    CheckRows("21.Group6ID=1; 21.GetDDID=1; 21.cfmratio=0.29; 21.branchelcalc=28; 21.trunkelcalc=5;"
              "21.runouttkcalc=0; 21.totalcalctel=28; 21.ftgtel=0");
    QCOMPARE(e.calcBranchTel, QStringLiteral("28"));
    QCOMPARE(e.totalTel, NumText(LeadingNumber(e.trunkRunoutTel) + 28));
    QCOMPARE(NodeText(21, "runouttel"), e.totalTel);

    // A second junction fitting is refused, but the trunk's ratios are rewritten.
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET cfmratio='9' WHERE Node=22"));
    m_job->root.prompter.shown.clear();
    e.family().addFitting();
    QCOMPARE(m_job->root.prompter.texts(), QStringList{ReturnRunoutEditor::OneJunctionOnlyText()});
    QCOMPARE(e.family().list().rowCount(), 2);
    CheckRows("22.cfmratio=0.8");

    // An ordinary fitting beside it is accepted and counted; its row ends EL, "0".
    pick(6);
    e.family().addFitting();
    QCOMPARE(e.family().list().rowCount(), 3);
    QCOMPARE(e.family().list().text(2, 5), QStringLiteral("20"));
    QCOMPARE(e.family().list().text(2, 6), QStringLiteral("0"));
    CheckRows("21.ftgtel=20; 21.totalcalctel=28");

    // The second runout's junction sums the first one's trunk length.
    show("n22");
    pick(1);
    e.family().addFitting();
    CheckRows("22.Group6ID=1; 22.branchelcalc=13; 22.trunkelcalc=15; 22.runouttkcalc=5; 22.totalcalctel=18;"
              "21.runouttkcalc=0; 21.totalcalctel=28");
    QCOMPARE(e.calcBranchTel, QStringLiteral("18"));

    // Removing the first runout's junction takes its trunk length from the second.
    show("n21");
    QCOMPARE(e.group6Id, QStringLiteral("1"));
    QCOMPARE(e.family().list().rowCount(), 3);
    e.family().vsIL_MouseDown(1);
    e.family().removeFitting();
    QCOMPARE(e.family().list().rowCount(), 2);
    QVERIFY(!e.FindCalTel());
    QCOMPARE(e.GetCalTel(), QStringLiteral("0"));
    CheckRows("21.Group6ID=0; 21.GetDDID=0; 21.branchelcalc=0; 21.trunkelcalc=0; 21.runouttkcalc=0;"
              "21.totalcalctel=0; 21.cfmratio=0.29; 22.runouttkcalc=0; 22.totalcalctel=13");
    QCOMPARE(e.calcBranchTel, QStringLiteral("0"));
}

void TestReturnRunoutEditor::neverSavedStartsWithoutJunction()
{
    ReturnRunoutEditor& e = show("n21");
    pick(1);
    e.family().addFitting();
    QCOMPARE(e.group6Id, QStringLiteral("1"));
    QVERIFY(!e.roundSize.isEmpty());

    show("n23");
    QCOMPARE(e.group6Id, QStringLiteral("0"));
    QCOMPARE(e.calcBranchTel, QStringLiteral("0"));
    QCOMPARE(e.family().list().rowCount(), 1);
    // Trunk and Runout TEL as CalcTEL counts it: no distance or length yet, and the
    // fittings of both trunks with the upper trunk's length (15 + 5 + 30).
    QCOMPARE(e.trunkRunoutTel, QStringLiteral("50"));
    QCOMPARE(e.totalTel, QStringLiteral("50"));
    CheckRows("23.unsaved=0; 23.Group6ID=0; 23.TEL=50; 23.runouttel=50");
    // The trunk's next recompute counts no junction for the new runout.
    CalcJunctionEL(QStringLiteral("20"));
    UpdateRunoutTrunkEL(QStringLiteral("20"));
    CheckRows("23.runouttkcalc=0; 23.totalcalctel=0; 21.totalcalctel=28");
}

void TestReturnRunoutEditor::calcTel_data()
{
    QTest::addColumn<QString>("list"); // rows "TEL,calcId" separated by ";"
    QTest::addColumn<QString>("ftgTel");
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("halves to even") << "0.5,0;0.5,0" << "0";
    QTest::newRow("1.5 and 1.5") << "1.5,0;1.5,0" << "4";
    QTest::newRow("calculated row left out") << "10,0;Calculated,1" << "10";
}

void TestReturnRunoutEditor::calcTel()
{
    QFETCH(QString, list);
    QFETCH(QString, ftgTel);
    ReturnRunoutEditor& e = show("n21");
    for (const QString& r : list.split(';', Qt::SkipEmptyParts)) {
        const QStringList c = r.split(',');
        e.family().list().addRow({"1", "x", "y", c[0], c[0], c[1] == "0" ? c[0] : "NA", c[1]});
    }
    e.CalcTEL();
    QCOMPARE(e.ftgTel, ftgTel);
    // Distance 10 + length 12 + the trunks above: 15 of fittings on the parent, 5 and
    // 30 ft on the trunk above it (the parent's own length is not counted).
    QCOMPARE(e.trunkRunoutTel, QStringLiteral("72"));
    QCOMPARE(e.totalTel, NumText(LeadingNumber(ftgTel) + 72 + LeadingNumber(e.calcBranchTel)));
    // A distance change stores the new path.
    e.Distance_Change("15");
    CheckRows("21.TEL=77; 21.PipePosTEL=15");
}

void TestReturnRunoutEditor::loadReadsTheFreshRatio()
{
    // Another runout's airflow changed behind the editor: the load recomputes the
    // trunk before it reads this runout's ratio (100 / 450).
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET CFM='300' WHERE Node=22"));
    ReturnRunoutEditor& e = show("n21");
    QCOMPARE(e.cfmRatio, QStringLiteral("0.22"));
    CheckRows("21.cfmratio=0.22");
}

void TestReturnRunoutEditor::keyWithoutRowWritesNothing()
{
    ReturnRunoutEditor& e = show("n21");
    const QString before = NodeText(21, "roomloads");
    pick(6);
    show("n99");
    QVERIFY(!e.hasNode());
    e.SaveNode();
    e.family().addFitting(); // does nothing while no node is shown
    QCOMPARE(e.family().list().rowCount(), 1);
    QCOMPARE(NodeText(21, "roomloads"), before);
}

void TestReturnRunoutEditor::sizing_data()
{
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<bool>("sized");
    QTest::newRow("airflow") << "250" << true;
    QTest::newRow("large airflow") << "900" << true;
    QTest::newRow("tiny: Round Size 0") << "0.0001" << false;
}

void TestReturnRunoutEditor::sizing()
{
    QFETCH(QString, cfm);
    QFETCH(bool, sized);
    ReturnRunoutEditor& e = show("n21");
    e.Cfm_Change(cfm);
    if (!sized) {
        QCOMPARE(e.roundSize, QStringLiteral("0"));
        CheckRows("21.DuctDia=0");
        return;
    }
    QVERIFY(e.roundSize.toInt() > 0);
    // The velocity at the Round Size, the Final Size within the return branch limit,
    // the width always looked up for the Final Size.
    const double round = e.roundSize.toDouble();
    QCOMPARE(e.velocity, NumText(RoundHalfEven(cfm.toDouble() / (round * round / 4 * 3.143 / 144))));
    const double final = e.finalSize.toDouble();
    QVERIFY(final >= round);
    QVERIFY(cfm.toDouble() / (final * final / 4 * 3.143 / 144) <= app().cache.MaxRaRoomVel + 0.5);
    QCOMPARE(e.ductWidth, NumText(GetRectSide(8, final)));
    CheckRows(QStringLiteral("21.CFM=%1; 21.RoomCFM=%1; 21.DuctDia=%2; 21.ductdianew=%3; 21.ductlength=%4")
                  .arg(cfm, e.roundSize, e.finalSize, e.ductWidth));
}

void TestReturnRunoutEditor::zeroAirflowIsUnsized_data()
{
    QTest::addColumn<QString>("typed"); // empty: loaded with CFM 0 and the sizes of 250 CFM
    QTest::newRow("0 typed") << "0";
    QTest::newRow("emptied") << "";
    QTest::newRow("loaded with 0") << QString();
}

void TestReturnRunoutEditor::zeroAirflowIsUnsized()
{
    QFETCH(QString, typed);
    if (typed.isNull())
        app().JobDB.exec("UPDATE nodes SET CFM='0', DuctDia='6', Velocity='1018', ductdianew='8', ductlength='7' "
                         "WHERE Node=21");
    ReturnRunoutEditor& e = show("n21");
    if (!typed.isNull()) {
        QVERIFY(e.roundSize.toInt() > 0);
        e.Cfm_Change(typed);
    }
    QCOMPARE(QStringList({e.roundSize, e.velocity, e.finalSize, e.ductWidth}), QStringList({"0", "", "", ""}));
    CheckRows("21.DuctDia=0; 21.Velocity=; 21.ductdianew=; 21.ductlength=");
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestReturnRunoutEditor::nameFollowsInputs()
{
    ReturnRunoutEditor& e = show("n21");
    e.cmbName_Change("Return Runout");
    e.Position_Change("3");
    QCOMPARE(e.name(), QStringLiteral("Return Runout-03-Den-100 CFM"));
    e.cmbName_Change("RR-12-Den-80 CFM");
    e.Position_Change("12");
    e.Cfm_Change("95");
    QCOMPARE(e.name(), QStringLiteral("RR-12-Den-95 CFM"));
    e.Room_Change("");
    e.Position_Change("3");
    QCOMPARE(e.name(), QStringLiteral("RR-03--95 CFM"));
    QCOMPARE(m_job->tree.find("n21")->text(), e.name());
    CheckRows("21.Name=RR-03--95 CFM; 21.ductposition=3");
    // Siblings re-sorted by their text: "New", "RR", "RR-03--95 CFM".
    QStringList order;
    for (const TreeNode* c : m_job->tree.find("n20")->children())
        order << c->key();
    QCOMPARE(order, (QStringList{"n23", "n22", "n21"}));
}

QTEST_GUILESS_MAIN(TestReturnRunoutEditor)
#include "testreturnrunouteditor.moc"
