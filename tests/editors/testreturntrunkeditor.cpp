// The return trunk editor without its window: the supply trunk's editor under the
// return trunk's configuration. Guards against: the summed airflow taken from the
// supply side instead of the return runouts below; a length change sized with the
// length stored before, or the system's TELs left at the old length; a duct without
// a friction rate keeping sizes of an earlier airflow; sizing against another kind's
// velocity limit; the quantity not stored, or stored while a node is loading; a load
// during a removal refused, so that the page keeps another node; a stored total TEL
// or a re-sort the return trunk does not make; Null columns stopping a load; a
// committed Duct Height saved with the width of the old height.
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "editors/TrunkEditor.h"
#include "sizing/SizingChain.h"
#include "support/EditorJob.h"
#include "tree/TreeState.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 (ESP 0.6, CPL 0.1, ASP 0.5, blower 1200 CFM) with the never-saved return trunk 2
// over return runouts 3 and 4 and the saved sub-trunk 5 (Duct Board, one 5 ft fitting) over return
// runout 6, and the saved trunk 9 whose Name, Run and typed airflow are Null; system
// 7 has no pressures, and its primary return trunk 8 was never saved. Return paths:
// 3 = 20 + 10 + 50 = 80, 4 = 55, 6 = 45 + 5 (trunk 5's fittings) = 50 plus trunk 2.
const char* const job = R"(
Node | Parent | Tag        | Name    | unsaved | ESP | CPL | ASP | CFM  | Run | Length | ftgtel | pipeTEL | PipePosTEL | rfactor | SHGC | mancfmckra | mancfmra | DuctWidth | roomloads
0    | ~      | load       | Job     | ~       | ~   | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~          | ~        | ~ | ~
1    | 0      | system     | Main    | 0       | 0.6 | 0.1 | 0.5 | 1200 | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~          | ~        | ~ | ~
2    | 1      | returntnk  | RT A    | 1       | ~   | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~          | ~        | ~ | ~
3    | 2      | ReturnRout | RR1     | 0       | ~   | ~   | ~   | 300  | ~   | ~      | 50     | 20      | 10         | ~       | ~    | ~          | ~        | ~ | ~
4    | 2      | ReturnRout | RR2     | 0       | ~   | ~   | ~   | 200  | ~   | ~      | 40     | 10      | 5          | ~       | ~    | ~          | ~        | ~ | ~
5    | 2      | returntnk  | Sub     | 0       | ~   | ~   | ~   | 150  | 10  | 10     | 5      | ~       | ~          | 1.39    | 0    | 0          | ~        | 10 | 1	10-A	Trunk straight into the return plenum	5	5	1
6    | 5      | ReturnRout | RR3     | 0       | ~   | ~   | ~   | 150  | ~   | ~      | 30     | 10      | 5          | ~       | ~    | ~          | ~        | ~ | ~
7    | 0      | system     | Empty   | 0       | ~   | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~          | ~        | ~ | ~
8    | 7      | returntnk  | Primary | 1       | ~   | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | 1    | ~          | ~        | ~ | ~
9    | 1      | returntnk  | ~       | 0       | ~   | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | 1          | ~        | ~ | ~
)";

QString sizesOf(const TrunkEditor& e)
{
    return e.roundSize + ' ' + e.velocity + ' ' + e.finalSize + ' ' + e.ductWidth;
}

QString storedSizes(int node)
{
    QStringList out;
    for (const char* c : {"DuctDia", "Velocity", "ductdianew", "ductlength"}) {
        const QVariant v = NodeValue(node, QString::fromLatin1(c));
        out << (v.typeId() == QMetaType::QString ? v.toString() : NumText(v.toDouble()));
    }
    return out.join(' ');
}

} // namespace

class TestReturnTrunkEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void airflowSource_data();
    void airflowSource();
    void lengthStoredThenSystemTelsThenSized();
    void noFrictionRateLeavesUnsized();
    void sizedAgainstReturnTrunkLimit();
    void quantityStoredOnEachChange();
    void loadDuringRemovalShowsItsNode();
    void newTrunkStoresNoTotalAndSortsNothing();
    void nullColumnsLoad();
    void heightCommitSizesAndReplays();

private:
    TrunkEditor& show(const QString& key);
    std::unique_ptr<EditorJob> m_job;
    std::unique_ptr<TrunkEditor> m_editor;
};

void TestReturnTrunkEditor::init()
{
    m_job = std::make_unique<EditorJob>(job);
    m_editor = std::make_unique<TrunkEditor>(TrunkEditorConfig::returnTrunk());
    QVERIFY(m_editor->Form_Load());
}

void TestReturnTrunkEditor::cleanup()
{
    m_editor.reset();
    m_job.reset();
}

TrunkEditor& TestReturnTrunkEditor::show(const QString& key)
{
    return ShowNode(*m_editor, key);
}

void TestReturnTrunkEditor::airflowSource_data()
{
    // Clicks: p1/p0 "Primary Trunk", e1/e0 "CFM Entry", m<n> a typed airflow.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<QString>("state"); // primary, entry, manual box enabled, manual text
    QTest::newRow("neither: the return runouts below") << QStringList{} << "650" << "0 0 0 0";
    QTest::newRow("primary: the blower") << QStringList{"p1"} << "1200" << "1 0 0 0";
    QTest::newRow("primary prevails") << QStringList{"p1", "e1"} << "1200" << "1 0 0 0";
    QTest::newRow("entry: the typed airflow") << QStringList{"e1", "m500"} << "500" << "0 1 1 500";
    QTest::newRow("leaving entry resets the typing") << QStringList{"e1", "m500", "e0"} << "650" << "0 0 0 0";
}

void TestReturnTrunkEditor::airflowSource()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, cfm);
    QFETCH(QString, state);
    TrunkEditor& e = show("n2");
    for (const QString& c : clicks) {
        if (c.startsWith('m'))
            e.ManualCfm_Change(c.mid(1));
        else
            e.chkDuct_Click(c.startsWith('p') ? 0 : 1, c.endsWith('1'));
    }
    QCOMPARE(e.cfm, cfm);
    QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(int(e.primary)).arg(int(e.cfmEntry)).arg(int(e.manualEnabled)).arg(e.manualCfm),
             state);
    const QStringList s = state.split(' ');
    CheckRows(QStringLiteral("2.CFM=%1; 2.SHGC=%2; 2.mancfmckra=%3; 2.mancfmra=%4; 2.unsaved=0; 2.mancfmcksa=null")
                  .arg(cfm, s[0], s[1], s[3]));
    QCOMPARE(storedSizes(2), sizesOf(e));
    show("n5");
    QCOMPARE(show("n2").cfm, cfm);
}

void TestReturnTrunkEditor::lengthStoredThenSystemTelsThenSized()
{
    TrunkEditor& e = show("n2");
    const QString before = sizesOf(e);
    e.Length_Change("400");
    // Runout 6's path now runs through 400 ft of trunk 2: 450 ft, FR = 0.5 x 100 / 450.
    CheckRows("2.Run=400; 2.Length=400; 2.TEL=400; 1.TotalRATEL=450; 1.totaltel=450; 6.TotalRATEL=450; 2.Height=null");
    QCOMPARE(NodeText(1, "FR"), QStringLiteral("0.111"));
    QVERIFY(sizesOf(e) != before);
    QCOMPARE(storedSizes(2), sizesOf(e));
    // The sizes are those of the new length: a fresh load computes the same.
    TrunkEditor other(TrunkEditorConfig::returnTrunk());
    QString k = "n2";
    {
        FlagGuard loading(app().LoadingNode);
        other.LoadNode(k);
    }
    QCOMPARE(sizesOf(other), sizesOf(e));
}

void TestReturnTrunkEditor::noFrictionRateLeavesUnsized()
{
    TrunkEditor& e = show("n5"); // sized
    QVERIFY(!e.velocity.isEmpty());
    show("n8"); // primary trunk of a system without pressures or blower airflow
    QCOMPARE(e.txtID(), QStringLiteral("n8"));
    QCOMPARE(e.cfm, QStringLiteral("0"));
    QCOMPARE(sizesOf(e), QStringLiteral("0   "));
    e.ManualCfm_Change("0");
    e.chkDuct_Click(1, true);
    e.ManualCfm_Change("400"); // an airflow, still no friction rate: D = 0
    QCOMPARE(e.cfm, QStringLiteral("400"));
    QCOMPARE(sizesOf(e), QStringLiteral("0   "));
    CheckRows("8.CFM=400; 8.DuctDia=0; 8.Velocity=; 8.ductdianew=; 8.ductlength=; 8.unsaved=0");
    QVERIFY(ErrorLogText().isEmpty());
}

void TestReturnTrunkEditor::sizedAgainstReturnTrunkLimit()
{
    TrunkEditor& e = show("n2");
    const QString wide = e.finalSize;
    const int round = e.roundSize.toInt();
    QVERIFY(round > 0);
    // Another kind's limit changes nothing; the return trunk's own limit enlarges it.
    SettingsCache& c = app().cache;
    c.MaxSaMainVel = c.MaxSaRoomVel = c.MaxRaRoomVel = 100;
    e.TrunkCfm_Change(e.cfm);
    QCOMPARE(e.finalSize, wide);
    c.MaxRaMainVel = 300;
    e.TrunkCfm_Change(e.cfm);
    QVERIFY(e.finalSize.toInt() > wide.toInt());
    QCOMPARE(e.roundSize.toInt(), round);
    CheckRows(QStringLiteral("2.ductdianew=%1").arg(e.finalSize));
}

void TestReturnTrunkEditor::quantityStoredOnEachChange()
{
    TrunkEditor& e = show("n2");
    e.Quantity_Change("3");
    CheckRows("2.parenttel=3");
    {
        FlagGuard loading(app().LoadingNode);
        e.Quantity_Change("4");
    }
    CheckRows("2.parenttel=3");
    QCOMPARE(e.family().quantity(), QStringLiteral("4"));
    // Picking a fitting puts the quantity back to 1, and that is stored too.
    e.family().groupChosen(0);
    QCOMPARE(e.family().quantity(), QStringLiteral("1"));
    CheckRows("2.parenttel=1");
}

void TestReturnTrunkEditor::loadDuringRemovalShowsItsNode()
{
    // A removal opens the parent's page once its rows are gone: the return trunk
    // shows the node it is given, as its row now stands, like any other load.
    TrunkEditor& e = show("n5");
    {
        FlagGuard removing(treeState().RemovingItem);
        QString k = "n2";
        e.LoadNode(k);
        QVERIFY(!app().LoadingNode);
    }
    QCOMPARE(e.txtID(), QStringLiteral("n2"));
    QCOMPARE(e.name(), QStringLiteral("RT A"));
    const QString sizes = sizesOf(e);
    const QString cfm = e.cfm;
    show("n2");
    QCOMPARE(sizesOf(e), sizes);
    QCOMPARE(e.cfm, cfm);
}

void TestReturnTrunkEditor::newTrunkStoresNoTotalAndSortsNothing()
{
    TrunkEditor& e = show("n5"); // Duct Board, height 10
    QCOMPARE(e.totalTel, QStringLiteral("15")); // not stored, computed at the load
    show("n2");
    QCOMPARE(e.material, QStringLiteral("Duct Board"));
    QCOMPARE(e.ductHeight, QStringLiteral("10"));
    QCOMPARE(e.length, QStringLiteral("0"));
    QCOMPARE(e.totalTel, QStringLiteral("0"));
    CheckRows("2.Height=null; 2.rfactor=1.39; 2.DuctWidth=10; 2.unsaved=0; 2.Length=0");
    QVERIFY(!m_job->tree.find("n1")->sorted());
}

void TestReturnTrunkEditor::nullColumnsLoad()
{
    TrunkEditor& e = show("n9");
    QCOMPARE(e.txtID(), QStringLiteral("n9"));
    QVERIFY(e.cfmEntry);
    QCOMPARE(e.cfm, QString());
    QCOMPARE(e.roundSize, QStringLiteral("0"));
    CheckRows("9.unsaved=0; 9.mancfmckra=1; 9.mancfmra=; 9.Run=0");
    QVERIFY(ErrorLogText().isEmpty());
}

void TestReturnTrunkEditor::heightCommitSizesAndReplays()
{
    TrunkEditor& e = show("n2");
    e.family().groupChosen(0);
    e.Quantity_Change("3");
    e.DuctHeight_Commit("12");
    QCOMPARE(e.family().quantity(), QStringLiteral("1"));
    QCOMPARE(e.ductWidth, DuctWidthText(e.chainInput(), e.roundSize, e.finalSize));
    CheckRows(QStringLiteral("2.DuctWidth=12; 2.ductlength=%1; 2.parenttel=1").arg(e.ductWidth));
}

QTEST_GUILESS_MAIN(TestReturnTrunkEditor)
#include "testreturntrunkeditor.moc"
