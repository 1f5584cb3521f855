// The supply runout editor without its window, over a small job and the catalogue
// that ships with the program. Guards against: the runout name built wrongly (the
// base, the two-digit position, the room and the airflow); a "Trunk and Runout TEL"
// that counts the parent trunk's whole length, or jumps at the first edit of a new
// runout; a new runout inheriting the sizes and TELs of the runout shown before; a
// length or distance sized with the path stored before; an airflow too small for a
// size dividing by a zero area or keeping an earlier size; sizing against another
// kind's velocity limit; a missing row, Null columns or a failing load writing into
// a node; a failed save that nobody hears of.
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "editors/RunoutEditor.h"
#include "support/EditorJob.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 (ESP 0.6, CPL 0.1) with trunk 2 (20 ft, 30 ft of fittings) over trunk 3
// ("Sub", 12 ft, 15 ft of fittings) over the runouts: 4 saved (Duct Board, one 10 ft
// take-off), 5 never saved, 6 saved with Null columns, 7 never saved with a fitting
// list past 32767 ft. Above a runout on trunk 3 lie 15 + 30 + 20 = 65 ft; runout 4's
// own path is 20 + 10 + 10 = 40 ft, so the longest supply path is 105 ft.
const char* const job = R"(
Node | Parent | Tag    | Name       | unsaved | ESP | CPL | CFM | Length | ftgtel | pipeTEL | PipePosTEL | rfactor | ductposition | roomname | Type | DuctWidth | AlNode | roomloads
0    | ~      | load   | Job        | ~       | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~       | ~            | ~        | ~    | ~         | ~      | ~
1    | 0      | system | Main       | 0       | 0.6 | 0.1 | ~   | ~      | ~      | ~       | ~          | ~       | ~            | ~        | ~    | ~         | ~      | ~
2    | 1      | trunk  | Main ST    | 0       | ~   | ~   | ~   | 20     | 30     | ~       | ~          | ~       | ~            | ~        | ~    | ~         | ~      | ~
3    | 2      | trunk  | Sub        | 0       | ~   | ~   | ~   | 12     | 15     | ~       | ~          | ~       | ~            | ~        | ~    | ~         | ~      | ~
4    | 3      | runout | Main SR-01 | 0       | ~   | ~   | 120 | ~      | 10     | 20      | 10         | 1.39    | 3            | Kitchen  | 1    | 8         | 17     | 1	2-A	Top take-off with round collar	10	10	1
5    | 3      | runout | Main SR-01 | 1       | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~       | 12           | ~        | ~    | ~         | ~      | ~
6    | 3      | runout | ~          | 0       | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~       | ~            | ~        | ~    | ~         | ~      | ~
7    | 3      | runout | Huge       | 0       | ~   | ~   | 100 | ~      | ~      | ~       | ~          | ~       | 2            | ~        | ~    | ~         | ~      | ~
)";

QString sizesOf(const RunoutEditor& e)
{
    return e.roundSize + ' ' + e.velocity + ' ' + e.finalSize + ' ' + e.ductWidth;
}

QString stored(int node, const QStringList& columns)
{
    QStringList out;
    for (const QString& c : columns)
        out << NodeText(node, c);
    return out.join(' ');
}

QString storedSizes(int node)
{
    return stored(node, {"DuctDia", "Velocity", "ductdianew", "ductlength"});
}

} // namespace

class TestRunoutEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void displayName_data();
    void displayName();
    void loadSaved();
    void loadNeverSavedInheritsInputsOnly();
    void loadWithoutRowWritesNothing();
    void nullColumnsLoad();
    void failingLoadWritesNothing();
    void calcTel_data();
    void calcTel();
    void lengthsStoredBeforeSizing_data();
    void lengthsStoredBeforeSizing();
    void airflowSizesRenamesSaves_data();
    void airflowSizesRenamesSaves();
    void numberLongerThanItsColumn_data();
    void numberLongerThanItsColumn();
    void sizedAgainstBranchLimit();
    void roomRenamesAndSaves();
    void unwrittenNameGoesBackInTheTree_data();
    void unwrittenNameGoesBackInTheTree();
    void heightAndQuantity();
    void fittingListResizes();
    void failedSaveIsTold();

private:
    RunoutEditor& show(const QString& key);
    std::unique_ptr<EditorJob> m_job;
    std::unique_ptr<RunoutEditor> m_editor;
    QStringList m_status;
};

void TestRunoutEditor::init()
{
    m_job = std::make_unique<EditorJob>(job);
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET roomloads=? WHERE Node=7"),
                     {QStringLiteral("1\t2-A\tx\t32000\t32000\t1\r\n1\t2-A\tx\t800\t800\t1")});
    m_editor = std::make_unique<RunoutEditor>();
    QVERIFY(m_editor->Form_Load());
    m_status.clear();
    m_editor->setStatusListener([this](const QString& t) { m_status << t; });
}

void TestRunoutEditor::cleanup()
{
    m_editor.reset();
    m_job.reset();
}

RunoutEditor& TestRunoutEditor::show(const QString& key)
{
    return ShowNode(*m_editor, key);
}

void TestRunoutEditor::displayName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<QString>("want");
    QTest::newRow("position 3") << "Main SR-01" << "3" << "Kitchen" << "120" << "Main SR-03-Kitchen-120 CFM";
    QTest::newRow("position 12") << "Main SR-01" << "12" << "Kitchen" << "120" << "Main SR-12-Kitchen-120 CFM";
    QTest::newRow("renamed again") << "Main SR-03-Kitchen-120 CFM" << "3" << "Den" << "90" << "Main SR-03-Den-90 CFM";
    QTest::newRow("no dash: whole name") << "Bath" << "4" << "Bath 2" << "60" << "Bath-04-Bath 2-60 CFM";
    QTest::newRow("position 9 padded") << "A-1" << "9" << "R" << "1" << "A-09-R-1 CFM";
    QTest::newRow("position 10 not padded") << "A-1" << "10" << "R" << "1" << "A-10-R-1 CFM";
    QTest::newRow("empty boxes") << "" << "" << "" << "" << "-0-- CFM";
}

void TestRunoutEditor::displayName()
{
    QFETCH(QString, name);
    QFETCH(QString, position);
    QFETCH(QString, room);
    QFETCH(QString, cfm);
    QFETCH(QString, want);
    QCOMPARE(RunoutDisplayName(name, position, room, cfm), want);
}

void TestRunoutEditor::loadSaved()
{
    RunoutEditor& e = show("n4");
    QCOMPARE(e.txtID(), QStringLiteral("n4"));
    QCOMPARE(e.name(), QStringLiteral("Main SR-01")); // a load renames nothing
    QCOMPARE(e.material, QStringLiteral("Duct Board"));
    QCOMPARE(QStringList({e.cfm, e.length, e.distance, e.position, e.room, e.ductHeight, e.roomNode}),
             QStringList({"120", "20", "10", "3", "Kitchen", "8", "17"}));
    QCOMPARE(e.distanceCaption, QStringLiteral("Distance on Sub"));
    QCOMPARE(e.positionCaption, QStringLiteral("Position on Sub"));
    QCOMPARE(e.family().list().rowCount(), 2);
    QCOMPARE(e.family().picker().SelectedID(), QStringLiteral("1"));
    QCOMPARE(e.family().lblType(), QStringLiteral("2-A, Branch take-offs from the supply trunk"));
    // 10 ft of fittings; 10 + 20 + the 65 ft above trunk 3's take-off.
    QCOMPARE(QStringList({e.ftgTel, e.trunkRunoutTel, e.totalTel}), QStringList({"10", "95", "105"}));
    const DuctSizeResult r = SizeDuct({DuctKind::SupplyRunout, "n4", "120", 1.39, "8"});
    QVERIFY(r.sized);
    QCOMPARE(sizesOf(e), r.roundSize + ' ' + r.velocity + ' ' + r.finalSize + ' ' + r.ductWidth);
    QCOMPARE(storedSizes(4), sizesOf(e));
    QCOMPARE(stored(4, {"TEL", "runouttel", "ftgtel", "pipeTEL", "PipePosTEL", "ductposition", "nameprefix", "unsaved"}),
             QStringLiteral("95 105 10 20 10 3  0"));
    // A load moves no row: the commands that change the tree keep it in order.
    QStringList siblings;
    for (const TreeNode* c : m_job->tree.find("n3")->children())
        siblings << c->key();
    QCOMPARE(siblings, QStringList({"n4", "n5", "n6", "n7"}));
}

void TestRunoutEditor::loadNeverSavedInheritsInputsOnly()
{
    RunoutEditor& e = show("n4");
    show("n5");
    QCOMPARE(e.txtID(), QStringLiteral("n5"));
    // Inputs of runout 4 come along; its airflow, fittings and results do not.
    QCOMPARE(QStringList({e.material, e.length, e.distance, e.room, e.ductHeight, e.family().picker().SelectedID()}),
             QStringList({"Duct Board", "20", "10", "Kitchen", "8", "1"}));
    QCOMPARE(e.position, QStringLiteral("12"));
    QCOMPARE(e.cfm, QString());
    QCOMPARE(e.family().list().rowCount(), 1);
    QCOMPARE(sizesOf(e), QStringLiteral("0   "));
    QVERIFY(e.roomNode.isEmpty());
    // CalcTEL's lengths: distance and length count, the parent trunk's length not.
    QCOMPARE(QStringList({e.ftgTel, e.trunkRunoutTel, e.totalTel}), QStringList({"0", "95", "95"}));
    QCOMPARE(stored(5, {"unsaved", "TEL", "runouttel", "ftgtel", "DuctDia", "Velocity", "ductdianew", "ductlength",
                        "roomname", "Type", "roomloads"}),
             QStringLiteral("0 95 95 0 0    Kitchen 1 "));
    // The first edit moves nothing but what it changes.
    e.Cfm_Change(QStringLiteral("80"));
    QCOMPARE(e.trunkRunoutTel, QStringLiteral("95"));
    QCOMPARE(e.name(), QStringLiteral("Main SR-12-Kitchen-80 CFM"));
}

void TestRunoutEditor::loadWithoutRowWritesNothing()
{
    RunoutEditor& e = show("n4");
    const QString before = stored(4, {"CFM", "roomloads", "ftgtel", "DuctDia", "Name"});
    m_job->tree.add(m_job->tree.find("n3"), "n9", "No row");
    show("n9");
    QCOMPARE(e.txtID(), NodeEditor::NoNode);
    e.Cfm_Change("500");
    e.Length_Change("3");
    QCOMPARE(stored(4, {"CFM", "roomloads", "ftgtel", "DuctDia", "Name"}), before);
    QVERIFY(NodeValue(9, "Node").isNull());
}

void TestRunoutEditor::nullColumnsLoad()
{
    RunoutEditor& e = show("n6");
    QCOMPARE(e.txtID(), QStringLiteral("n6"));
    QCOMPARE(e.name(), e.names().value(0)); // an empty name takes the list's first
    QCOMPARE(QStringList({e.cfm, e.length, e.distance, e.position, e.room}), QStringList({"", "", "", "", ""}));
    QCOMPARE(e.material, QStringLiteral("Metal"));
    QCOMPARE(sizesOf(e), QStringLiteral("0   "));
    QCOMPARE(e.trunkRunoutTel, QStringLiteral("65"));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
    QCOMPARE(stored(6, {"unsaved", "TEL", "CFM", "pipeTEL", "PipePosTEL"}), QStringLiteral("0 65   0"));
}

void TestRunoutEditor::failingLoadWritesNothing()
{
    show("n4");
    const QString before = stored(7, {"ftgtel", "DuctDia", "TEL", "unsaved"});
    RunoutEditor& e = show("n7"); // its fittings add up past 32767 ft
    QVERIFY(!app().LoadingNode);
    QVERIFY2(ErrorLogText().contains(QStringLiteral("Form: frmRunout - Procedure: LoadNode(n7)")), qPrintable(ErrorLogText()));
    QCOMPARE(stored(7, {"ftgtel", "DuctDia", "TEL", "unsaved"}), before);
    Q_UNUSED(e)
}

void TestRunoutEditor::calcTel_data()
{
    QTest::addColumn<QStringList>("tels");
    QTest::addColumn<QString>("ftg");
    QTest::addColumn<QString>("total");
    QTest::newRow("2.5 and 2.5 give 4") << QStringList{"2.5", "2.5"} << "4" << "99";
    QTest::newRow("1.5 and 1.5 give 4") << QStringList{"1.5", "1.5"} << "4" << "99";
    QTest::newRow("none") << QStringList{} << "0" << "95";
}

void TestRunoutEditor::calcTel()
{
    QFETCH(QStringList, tels);
    QFETCH(QString, ftg);
    QFETCH(QString, total);
    RunoutEditor& e = show("n4");
    e.family().list().reset();
    for (const QString& t : tels)
        e.family().list().addRow({"1", "2-A", "d", t, t, "1"});
    e.CalcTEL();
    QCOMPARE(e.ftgTel, ftg);
    QCOMPARE(e.totalTel, total);
    // CalcTEL saves.
    CheckRows(QStringLiteral("4.ftgtel=%1; 4.runouttel=%2; 4.TEL=95").arg(ftg, total));
}

void TestRunoutEditor::lengthsStoredBeforeSizing_data()
{
    QTest::addColumn<bool>("distance");
    QTest::newRow("distance") << true;
    QTest::newRow("length") << false;
}

void TestRunoutEditor::lengthsStoredBeforeSizing()
{
    QFETCH(bool, distance);
    RunoutEditor& e = show("n4");
    const QString before = sizesOf(e);
    if (distance)
        e.Distance_Change("200");
    else
        e.Length_Change("210");
    // 200 + 20 (or 10 + 210) + 10 + 65: the longest path is now 295 ft.
    QCOMPARE(e.trunkRunoutTel, QStringLiteral("285"));
    QCOMPARE(e.totalTel, QStringLiteral("295"));
    CheckRows("4.TEL=285; 4.runouttel=295");
    QVERIFY(sizesOf(e) != before);
    const DuctSizeResult r = SizeDuct({DuctKind::SupplyRunout, "n4", "120", 1.39, "8"});
    QCOMPARE(sizesOf(e), r.roundSize + ' ' + r.velocity + ' ' + r.finalSize + ' ' + r.ductWidth);
    QCOMPARE(storedSizes(4), sizesOf(e));
    QCOMPARE(e.name(), QStringLiteral("Main SR-03-Kitchen-120 CFM"));
    CheckRows("4.Name=Main SR-03-Kitchen-120 CFM");
}

void TestRunoutEditor::airflowSizesRenamesSaves_data()
{
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<bool>("sized");
    QTest::newRow("150 CFM") << "150" << true;
    QTest::newRow("0: unsized") << "0" << false;
    QTest::newRow("empty: unsized") << "" << false;
    QTest::newRow("below a tenth of an inch: no division by 0") << "0.0001" << false;
}

void TestRunoutEditor::airflowSizesRenamesSaves()
{
    QFETCH(QString, cfm);
    QFETCH(bool, sized);
    RunoutEditor& e = show("n4");
    e.Cfm_Change(cfm);
    QCOMPARE(e.name(), QStringLiteral("Main SR-03-Kitchen-%1 CFM").arg(cfm));
    QCOMPARE(m_job->tree.find("n4")->text(), e.name());
    QCOMPARE(!e.velocity.isEmpty(), sized);
    if (!sized)
        QCOMPARE(sizesOf(e), QStringLiteral("0   "));
    QCOMPARE(storedSizes(4), sizesOf(e));
    QCOMPARE(stored(4, {"CFM", "Name"}), cfm + ' ' + e.name());
    QVERIFY(ErrorLogText().isEmpty());
    // Position: the same reaction.
    e.Position_Change("7");
    CheckRows(QStringLiteral("4.ductposition=7; 4.Name=Main SR-07-Kitchen-%1 CFM").arg(cfm));
}

void TestRunoutEditor::numberLongerThanItsColumn_data()
{
    QTest::addColumn<QString>("box"); // the input: CFM, position, length, distance, height
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken"); // field, column and name
    const QString zeros(400, '0');
    QTest::newRow("CFM, zeros before") << "CFM" << zeros + "50" << "50";
    QTest::newRow("CFM, zeros after the point") << "CFM" << "50." + zeros << "50";
    QTest::newRow("CFM of 50 characters as typed") << "CFM" << QString(48, '0') + "50" << QString(48, '0') + "50";
    QTest::newRow("position") << "position" << zeros + "7" << "7";
    QTest::newRow("length") << "length" << zeros + "25" << "25";
    QTest::newRow("distance") << "distance" << zeros + "12.5" << "12.5";
    QTest::newRow("height") << "height" << zeros + "10" << "10";
}

void TestRunoutEditor::numberLongerThanItsColumn()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    RunoutEditor& e = show("n4");
    const struct {
        const char* box;
        QString* field;
        void (RunoutEditor::*change)(const QString&);
        const char* column;
    } inputs[] = {
        {"position", &e.position, &RunoutEditor::Position_Change, "ductposition"},
        {"length", &e.length, &RunoutEditor::Length_Change, "pipeTEL"},
        {"distance", &e.distance, &RunoutEditor::Distance_Change, "PipePosTEL"},
        {"height", &e.ductHeight, &RunoutEditor::DuctHeight_Change, "DuctWidth"},
    };
    QString column = "CFM";
    QString* field = &e.cfm;
    if (box == "CFM")
        QVERIFY(e.Cfm_Change(typed));
    for (const auto& in : inputs)
        if (box == in.box) {
            (e.*in.change)(typed);
            column = in.column;
            field = in.field;
        }
    QCOMPARE(*field, taken);
    QCOMPARE(NodeText(4, column), taken);
    // The name is built from the text taken.
    if (box == "CFM" || box == "position") {
        const QString name = QStringLiteral("Main SR-%1-Kitchen-%2 CFM")
                                 .arg(box == "position" ? "07" : "03", box == "CFM" ? taken : "120");
        QCOMPARE(e.name(), name);
        QCOMPARE(NodeText(4, "Name"), name);
    }
    QVERIFY(ErrorLogText().isEmpty());
}

void TestRunoutEditor::sizedAgainstBranchLimit()
{
    RunoutEditor& e = show("n4");
    const QString final = e.finalSize;
    SettingsCache& c = app().cache;
    c.MaxSaMainVel = c.MaxRaMainVel = c.MaxRaRoomVel = 100;
    e.Cfm_Change("120");
    QCOMPARE(e.finalSize, final);
    c.MaxSaRoomVel = 200;
    e.Cfm_Change("120");
    QVERIFY(e.finalSize.toInt() > final.toInt());
    // Velocity stays that of the Round Size.
    QCOMPARE(e.velocity, SizeDuct({DuctKind::SupplyRunout, "n4", "120", 1.39, "8"}).velocity);
    CheckRows(QStringLiteral("4.ductdianew=%1").arg(e.finalSize));
}

void TestRunoutEditor::roomRenamesAndSaves()
{
    RunoutEditor& e = show("n4");
    e.Room_Change("Den");
    QCOMPARE(e.name(), QStringLiteral("Main SR-03-Den-120 CFM"));
    QCOMPARE(m_job->tree.find("n4")->text(), e.name());
    // The row takes both at once, as it takes a number at every key.
    CheckRows("4.Name=Main SR-03-Den-120 CFM; 4.roomname=Den");
    // While a node loads the room renames nothing and writes nothing.
    FlagGuard loading(app().LoadingNode);
    e.Room_Change("Hall");
    QCOMPARE(e.name(), QStringLiteral("Main SR-03-Den-120 CFM"));
    CheckRows("4.Name=Main SR-03-Den-120 CFM; 4.roomname=Den");
}

// A room typed and not written (another program holds the job database), its page
// loaded again or with another node while the hold lasts (so the load fails): the tree
// shows the name the row keeps, not the typed one, and once the hold ends the room
// waits to be written into no node. A name that was written stays.
void TestRunoutEditor::unwrittenNameGoesBackInTheTree_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("tree");
    QTest::newRow("loaded again, held") << "n4" << "Main SR-01";
    QTest::newRow("another node, held") << "n5" << "Main SR-01";
    QTest::newRow("written, then another node") << "written" << "Main SR-03-Den-120 CFM";
}

void TestRunoutEditor::unwrittenNameGoesBackInTheTree()
{
    QFETCH(QString, how);
    QFETCH(QString, tree);
    RunoutEditor& e = show("n4");
    if (how == "written") {
        e.Room_Change("Den");
        QCOMPARE(m_job->tree.find("n4")->text(), QString("Main SR-03-Den-120 CFM"));
        show("n5");
    } else {
        Writer held(m_job->root.file("loaddata.mdb"), "BEGIN EXCLUSIVE");
        e.Room_Change("Den"); // its write fails: the tree shows what was typed
        QCOMPARE(m_job->tree.find("n4")->text(), QString("Main SR-03-Den-120 CFM"));
        show(how);
        QCOMPARE(e.txtID(), NodeEditor::NoNode); // the load failed
    }
    QCOMPARE(m_job->tree.find("n4")->text(), tree);
    if (how != "written") {
        QVERIFY(!e.pending());
        QVERIFY(e.writePending(KeyBusyWaitMs));
        CheckRows("4.Name=Main SR-01; 4.roomname=Kitchen; 5.Name=Main SR-01");
    }
}

void TestRunoutEditor::heightAndQuantity()
{
    RunoutEditor& e = show("n4");
    e.Quantity_Change("3");
    CheckRows("4.Name=Main SR-01"); // nothing saved, nothing renamed
    QCOMPARE(e.family().quantity(), QStringLiteral("3"));
    e.DuctHeight_Change("10");
    QCOMPARE(e.ductWidth, DuctWidthText(e.chainInput(), e.roundSize, e.finalSize));
    CheckRows(QStringLiteral("4.DuctWidth=10; 4.ductlength=%1").arg(e.ductWidth));
    // No airflow: only the height is saved.
    e.Cfm_Change("0");
    e.DuctHeight_Change("6");
    CheckRows("4.DuctWidth=6; 4.ductlength=");
}

void TestRunoutEditor::fittingListResizes()
{
    RunoutEditor& e = show("n4");
    const QString before = sizesOf(e);
    FittingFamily& f = e.family();
    f.dd_SelectionChanged("4"); // 2-D, 40 ft
    e.Quantity_Change("5");
    f.addFitting();
    QCOMPARE(e.ftgTel, QStringLiteral("210"));
    QCOMPARE(e.totalTel, QStringLiteral("305"));
    QVERIFY(sizesOf(e) != before);
    const DuctSizeResult r = SizeDuct({DuctKind::SupplyRunout, "n4", "120", 1.39, "8"});
    QCOMPARE(sizesOf(e), r.roundSize + ' ' + r.velocity + ' ' + r.finalSize + ' ' + r.ductWidth);
    CheckRows(QStringLiteral("4.ftgtel=210; 4.runouttel=305; 4.DuctDia=%1").arg(e.roundSize));
    f.vsIL_MouseDown(2);
    f.removeFitting();
    QCOMPARE(e.ftgTel, QStringLiteral("10"));
    QCOMPARE(sizesOf(e), before);
    CheckRows(QStringLiteral("4.ftgtel=10; 4.runouttel=105; 4.DuctDia=%1").arg(e.roundSize));
}

void TestRunoutEditor::failedSaveIsTold()
{
    RunoutEditor& e = show("n4");
    app().JobDB.exec(QStringLiteral("CREATE TRIGGER nosave BEFORE UPDATE ON nodes WHEN old.Node=4 "
                                    "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    e.Cfm_Change("150");
    CheckRows("4.CFM=120; 4.Name=Main SR-01");
    QVERIFY(!m_status.isEmpty());
    QCOMPARE(m_status.last(), QStringLiteral("Not taken. The job database refused the change. The error log holds the details."));
    QVERIFY(ErrorLogText().contains(QStringLiteral("Form: frmRunout - Procedure: SaveNode()")));
}

QTEST_GUILESS_MAIN(TestRunoutEditor)
#include "testrunouteditor.moc"
