// The supply trunk editor without its window, over a small job and the catalogue
// that ships with the program. Guards against: the wrong airflow source winning
// ("Primary Trunk" must prevail, leaving "CFM Entry" resets the typed airflow); a
// Null blower airflow stopping the editor instead of giving 0; a length change
// sized with the length saved before (stored sizes that do not match the boxes);
// a fitting added but sized with the old fitting TEL; a new trunk storing the
// sizes of the trunk shown before; the fitting list, picker and group not coming
// back when a trunk is shown again; the TEL sums rounded the wrong way.
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "editors/TrunkEditor.h"
#include "support/EditorJob.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 (ESP 0.6, CPL 0.1, blower 1200 CFM) with the never-saved trunk 2 over
// runouts 3 and 4 and the saved sub-trunk 5 (Duct Board, one 3-A elbow) over runout
// 6; system 7 has neither pressures nor blower airflow, and its primary trunk 8
// was never saved.
const char* const job = R"(
Node | Parent | Tag    | Name    | unsaved | ESP | CPL | CFM  | Run | Length | ftgtel | pipeTEL | PipePosTEL | rfactor | SHGC | Type | ductGroupID                 | roomloads                                   | DuctWidth
0    | ~      | load   | Job     | ~       | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~    | ~                           | ~                                           | ~
1    | 0      | system | Main    | 0       | 0.6 | 0.1 | 1200 | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~    | ~                           | ~                                           | ~
2    | 1      | trunk  | Trunk A | 1       | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~    | ~                           | ~                                           | ~
3    | 2      | runout | R1      | 0       | ~   | ~   | 300  | ~   | ~      | 50     | 20      | 10         | ~       | ~    | ~    | ~                           | ~                                           | ~
4    | 2      | runout | R2      | 0       | ~   | ~   | 200  | ~   | ~      | 40     | 10      | 5          | ~       | ~    | ~    | ~                           | ~                                           | ~
5    | 2      | trunk  | Sub     | 0       | ~   | ~   | 150  | 10  | 10     | 5      | ~       | ~          | 1.39    | 0    | 6    | Group 3 Supply trunk elbows | 1	3-A	45 degree radius elbow	5	5	6       | 10
6    | 5      | runout | R3      | 0       | ~   | ~   | 150  | ~   | ~      | 30     | 10      | 5          | ~       | ~    | ~    | ~                           | ~                                           | ~
7    | 0      | system | Empty   | 0       | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~    | ~    | ~                           | ~                                           | ~
8    | 7      | trunk  | Primary | 1       | ~   | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | 1    | ~    | ~                           | ~                                           | ~
)";

} // namespace

class TestTrunkEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void airflowSource_data();
    void airflowSource();
    void primaryWithoutBlowerAirflowGivesZero();
    void calcTel_data();
    void calcTel();
    void lengthIsStoredBeforeSizing();
    void newTrunkInheritsNoSizes();
    void savedTrunkComesBack();
    void addAndRemoveResizeAndStore();

private:
    TrunkEditor& show(const QString& key);
    std::unique_ptr<EditorJob> m_job;
    std::unique_ptr<TrunkEditor> m_editor;
};

void TestTrunkEditor::init()
{
    m_job = std::make_unique<EditorJob>(job);
    m_editor = std::make_unique<TrunkEditor>();
    QVERIFY(m_editor->Form_Load());
}

void TestTrunkEditor::cleanup()
{
    m_editor.reset();
    m_job.reset();
}

TrunkEditor& TestTrunkEditor::show(const QString& key)
{
    return ShowNode(*m_editor, key);
}

void TestTrunkEditor::airflowSource_data()
{
    // Clicks: p1/p0 "Primary Trunk" checked/unchecked, e1/e0 "CFM Entry", m<n> a typed airflow.
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<QString>("state"); // primary, entry, manual box enabled, manual text
    QTest::newRow("neither: the runouts below") << QStringList{} << "650" << "0 0 0 0";
    QTest::newRow("primary: the blower") << QStringList{"p1"} << "1200" << "1 0 0 0";
    QTest::newRow("primary prevails") << QStringList{"p1", "e1"} << "1200" << "1 0 0 0";
    QTest::newRow("entry: the typed airflow") << QStringList{"e1", "m500"} << "500" << "0 1 1 500";
    QTest::newRow("leaving entry resets the typing") << QStringList{"e1", "m500", "e0"} << "650" << "0 0 0 0";
    QTest::newRow("primary over entry") << QStringList{"e1", "m500", "p1"} << "1200" << "1 0 0 0";
    QTest::newRow("primary off: the runouts") << QStringList{"p1", "p0"} << "650" << "0 0 0 0";
}

void TestTrunkEditor::airflowSource()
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
    QVERIFY(e.roundSize.toInt() > 0);
    // The row holds what the boxes show.
    const QStringList s = state.split(' ');
    CheckRows(QStringLiteral("2.CFM=%1; 2.SHGC=%2; 2.mancfmcksa=%3; 2.mancfmsa=%4; 2.DuctDia=%5; 2.unsaved=0")
                  .arg(cfm, s[0], s[1], s[3], e.roundSize));
    // Shown again, the same source gives the same airflow.
    show("n5");
    QCOMPARE(show("n2").cfm, cfm);
}

void TestTrunkEditor::primaryWithoutBlowerAirflowGivesZero()
{
    TrunkEditor& e = show("n8");
    QCOMPARE(e.txtID(), QStringLiteral("n8"));
    QCOMPARE(e.cfm, QStringLiteral("0"));
    QCOMPARE(e.roundSize, QStringLiteral("0")); // D = 0: no friction rate, no airflow
    QVERIFY(e.velocity.isEmpty());
    QVERIFY(e.finalSize.isEmpty());
    QVERIFY(e.ductWidth.isEmpty());
    e.chkDuct_Click(0, true);
    QCOMPARE(e.cfm, QStringLiteral("0"));
    CheckRows("8.CFM=0; 8.SHGC=1; 8.DuctDia=0; 8.Velocity=; 8.unsaved=0");
    QVERIFY(ErrorLogText().isEmpty());
}

void TestTrunkEditor::calcTel_data()
{
    QTest::addColumn<QStringList>("tels");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("ftg");
    QTest::addColumn<QString>("total");
    QTest::newRow("2.5 and 2.5") << QStringList{"2.5", "2.5"} << "0" << "4" << "4";
    QTest::newRow("1.5 and 1.5") << QStringList{"1.5", "1.5"} << "0" << "4" << "4";
    QTest::newRow("length 12.5") << QStringList{"40"} << "12.5" << "40" << "52.5";
    QTest::newRow("no fittings") << QStringList{} << "7" << "0" << "7";
}

void TestTrunkEditor::calcTel()
{
    QFETCH(QStringList, tels);
    QFETCH(QString, length);
    QFETCH(QString, ftg);
    QFETCH(QString, total);
    TrunkEditor& e = show("n2");
    for (const QString& t : tels)
        e.family().list().addRow({"1", "1-A", "d", t, t, "1"});
    e.Length_Change(length);
    QCOMPARE(e.ftgTel, ftg);
    QCOMPARE(e.lengthCopy, length);
    QCOMPARE(e.totalTel, total);
    CheckRows(QStringLiteral("2.Run=%1; 2.Length=%1; 2.TEL=%1; 2.ftgtel=%2; 2.Height=%3").arg(length, ftg, total));
}

void TestTrunkEditor::lengthIsStoredBeforeSizing()
{
    TrunkEditor& e = show("n2");
    const QString before = e.roundSize;
    e.Length_Change("400");
    // The runouts' upstream length and the sizes follow the new length at once.
    CheckRows("2.Length=400; 3.parenttel=450; 6.parenttel=445");
    QVERIFY(e.roundSize.toInt() > before.toInt());
    const QString stored = NodeText(2, "DuctDia") + ' ' + NodeText(2, "Velocity") + ' ' + NodeText(2, "ductdianew") + ' ' + NodeText(2, "ductlength");
    QCOMPARE(stored, e.roundSize + ' ' + e.velocity + ' ' + e.finalSize + ' ' + e.ductWidth);
    // Shown afresh (sized from the stored rows), the trunk keeps those sizes.
    TrunkEditor other;
    QString k = "n2";
    {
        FlagGuard loading(app().LoadingNode);
        other.LoadNode(k);
    }
    QCOMPARE(other.roundSize + ' ' + other.velocity + ' ' + other.finalSize + ' ' + other.ductWidth, stored);
}

void TestTrunkEditor::newTrunkInheritsNoSizes()
{
    TrunkEditor& e = show("n5"); // sized, Duct Board
    QVERIFY(!e.velocity.isEmpty());
    QCOMPARE(e.material, QStringLiteral("Duct Board"));
    show("n8"); // new, in a system without a friction rate
    QCOMPARE(e.material, QStringLiteral("Duct Board")); // inputs carry over
    QCOMPARE(e.ductHeight, QStringLiteral("10"));
    QCOMPARE(e.family().picker().SelectedID(), QStringLiteral("6"));
    CheckRows("8.DuctDia=0; 8.Velocity=; 8.ductdianew=; 8.ductlength=; 8.ftgtel=0; 8.roomloads=; 8.Type=6; 8.rfactor=1.39");
}

void TestTrunkEditor::savedTrunkComesBack()
{
    TrunkEditor& e = show("n5");
    QCOMPARE(e.family().list().rowCount(), 2);
    QCOMPARE(e.family().list().text(1, 1), QStringLiteral("3-A"));
    QCOMPARE(e.family().picker().SelectedID(), QStringLiteral("6"));
    QCOMPARE(e.family().lblType(), QStringLiteral("3-A, Supply trunk elbows"));
    QCOMPARE(e.family().groupText(), QStringLiteral("Group 3 Supply trunk elbows"));
    QVERIFY(e.family().groupPicture().endsWith("grp03.bmp"));
    QCOMPARE(e.family().quantity(), QStringLiteral("1"));
    QCOMPARE(e.length, QStringLiteral("10"));
    QCOMPARE(e.ftgTel, QStringLiteral("5"));
    QCOMPARE(e.totalTel, QStringLiteral("15"));
    QCOMPARE(e.cfm, QStringLiteral("150"));
    const QStringList parts = NodeText(5, "Construction").split('|');
    QCOMPARE(parts.size(), 4);
    QVERIFY(!parts.contains(QString()));
    CheckRows("5.Type=6; 5.unsaved=0; 5.DDIndex=5");
}

void TestTrunkEditor::addAndRemoveResizeAndStore()
{
    TrunkEditor& e = show("n2");
    e.Length_Change("20");
    const int sizeBefore = e.roundSize.toInt();
    FittingFamily& f = e.family();
    f.groupChosen(0); // 1-A, EL 35
    e.Quantity_Change("2");
    f.addFitting();
    QCOMPARE(e.ftgTel, QStringLiteral("70"));
    QCOMPARE(e.totalTel, QStringLiteral("90"));
    QVERIFY(e.roundSize.toInt() >= sizeBefore);
    CheckRows(QStringLiteral("2.ftgtel=70; 2.Height=90; 2.Type=1; 2.DuctDia=%1; 2.Velocity=%2").arg(e.roundSize, e.velocity));
    QCOMPARE(NodeText(2, "roomloads"), QStringLiteral("2\t1-A\tTrunk straight off the plenum top\t35\t70\t1"));

    // Shown again after another trunk: list, picker, group and pictures come back.
    f.groupChosen(2);
    show("n5");
    show("n2");
    QCOMPARE(f.list().rowCount(), 2);
    QCOMPARE(f.picker().SelectedID(), QStringLiteral("11"));
    QCOMPARE(f.groupText(), QStringLiteral("Group 4 Supply trunk transitions offsets and dampers"));
    QVERIFY(f.fittingPicture().endsWith("ftg04a.bmp"));

    f.vsIL_MouseDown(1);
    f.removeFitting();
    QCOMPARE(e.ftgTel, QStringLiteral("0"));
    CheckRows("2.ftgtel=0; 2.roomloads=; 2.Height=20");
    f.removeFitting();
    QCOMPARE(m_job->root.prompter.texts(), QStringList({"You must select a row to update!"}));
}

QTEST_GUILESS_MAIN(TestTrunkEditor)
#include "testtrunkeditor.moc"
