// The system editor without its window. Faults it guards against: CPL, ASP or FR
// computed or rounded wrongly (the friction rate every duct rests on); a system
// without runouts storing the previous system's friction rate; a load that finds
// no row, or fails, leaving the previous system's key so that the next box change
// writes into it, or its values on view; a path past 32767 ft hiding what is stored; Null columns failing a load;
// an ESP so large that its friction rate is no number shown or stored as "inf"; a load-program system name with a
// quote breaking (or changing) the query; a save that slips past its guards or
// forgets the job check; a zoned system's Supply Side leaving out the runouts under
// its zones.
#include "core/AppState.h"
#include "tree/TreeState.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "editors/CfmSnapshot.h"
#include "editors/SystemEditor.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"
#include "sizing/SizingChain.h"
#include "sizing/SystemPressures.h"
#include "support/EditorJob.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 has one supply path of ftg + 150 + 50 ft (the runout's ftgtel is set by
// each case); system 5 has none; system 7 was never saved; system 9's path
// overflows the 16-bit TEL; zoned system 11 has its runouts of 100 and 50 CFM under
// zone 12's trunk 13.
const char* const job = R"(
Node | Parent | Tag    | Name  | unsaved | ESP  | CPL | CFM  | SP5 | QueltoSystemName | designcfm | FR    | ftgtel | pipeTEL | PipePosTEL | Length
0    | ~      | load   | Job   | ~       | ~    | ~   | ~    | ~   | ~                | ~         | ~     | ~      | ~       | ~          | ~
1    | 0      | system | Main  | 0       | 0.5  | 0.2 | 1200 | 0.2 | Upstairs         | 640       | ~     | ~      | ~       | ~          | ~
2    | 1      | trunk  | T     | ~       | ~    | ~   | 400  | ~   | ~                | ~         | ~     | 0      | ~       | ~          | 20
3    | 2      | runout | R     | ~       | ~    | ~   | 400  | ~   | ~                | ~         | ~     | 200    | 150     | 50         | ~
5    | 0      | system | Bare  | 0       | 0.5  | ~   | ~    | ~   | ~                | ~         | 0.111 | ~      | ~       | ~          | ~
7    | 0      | system | Fresh | 1       | ~    | ~   | ~    | ~   | ~                | ~         | ~     | ~      | ~       | ~          | ~
9    | 0      | system | Huge  | 0       | 0.5  | ~   | ~    | ~   | ~                | ~         | ~     | ~      | ~       | ~          | ~
10   | 9      | runout | Long  | ~       | ~    | ~   | ~    | ~   | ~                | ~         | ~     | 0      | 40000   | 0          | ~
11   | 0      | system | Zoned | 0       | 0.5  | ~   | ~    | ~   | ~                | ~         | ~     | ~      | ~       | ~          | ~
12   | 11     | zone   | Z1    | ~       | ~    | ~   | ~    | ~   | ~                | ~         | ~     | ~      | ~       | ~          | ~
13   | 12     | trunk  | ZT    | ~       | ~    | ~   | 150  | ~   | ~                | ~         | ~     | 0      | ~       | ~          | 20
14   | 13     | runout | ZR-01 | ~       | ~    | ~   | 100  | ~   | ~                | ~         | ~     | 0      | 10      | 5          | ~
15   | 13     | runout | ZR-02 | ~       | ~    | ~   | 50   | ~   | ~                | ~         | ~     | 0      | 10      | 5          | ~
)";

QString shown(const SystemEditor& e)
{
    return QStringList{e.fptduct[0], e.fptduct[2], e.fptduct[1], e.fptduct[3]}.join(QLatin1Char('|'));
}

} // namespace

class TestSystemEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void results_data();
    void results();
    void changeWritesRow();
    void olderRowReadsPlain();
    void totalPastADoubleIsRefused_data();
    void totalPastADoubleIsRefused();
    void storedValuePastADouble_data();
    void storedValuePastADouble();
    void frictionRatePastADouble();
    void supplySideCountsZones();
    void saveGuards_data();
    void saveGuards();
    void loadSavedRow();
    void loadWithoutRowWritesNothing();
    void failingLoadWritesNothing();
    void loadProgramSystems();
    void loadProgramMissing();

private:
    void load(SystemEditor& e, const QString& key)
    {
        QString k = key;
        e.LoadNode(k);
    }
    void makeLoadProgram(const QString& rows);
    std::unique_ptr<EditorJob> m_job;
    int m_checks = 0;
};

void TestSystemEditor::init()
{
    m_job = std::make_unique<EditorJob>(job, EditorJob::Reference::Empty);
    m_checks = 0;
    JobCheckGenerateHook() = [this] {
        ++m_checks;
        return false;
    };
}

void TestSystemEditor::cleanup()
{
    JobCheckGenerateHook() = nullptr;
    m_job.reset();
}

void TestSystemEditor::makeLoadProgram(const QString& rows)
{
    const QString path = m_job->root.root() + QStringLiteral("/calorin.db");
    {
        Db db(QStringLiteral("MakeCalorin"));
        QCOMPARE(db.open(path, false), 0);
        db.exec(QStringLiteral("CREATE TABLE nodes (Job TEXT, Node INTEGER, Parent INTEGER, Tag TEXT, Name TEXT, designcfm TEXT)"));
        InsertRows(db, QStringLiteral("nodes"), rows);
        db.close();
    }
    app().CalorinPath = path;
}

void TestSystemEditor::results_data()
{
    QTest::addColumn<QString>("esp");
    QTest::addColumn<QStringList>("losses"); // "k=value"
    QTest::addColumn<QString>("runoutFtg");  // sets the path: ftg + 200 ft
    QTest::addColumn<QString>("want");       // CPL|ASP|TEL|FR
    QTest::newRow("0.5 less 0.2 and 0.05 over 400 ft") << "0.5" << QStringList{"5=0.2", "9=0.05"} << "200"
                                                        << "0.25|0.25|400|0.062";
    QTest::newRow("0.375 over 200 ft rounds to 0.188") << "0.375" << QStringList{"5="} << "0" << "0|0.375|200|0.188";
    QTest::newRow("0.1 + 0.2 is 0.3") << "0.6" << QStringList{"5=0.1", "16=0.2"} << "0" << "0.3|0.3|200|0.15";
    QTest::newRow("all losses empty: CPL 0") << "0.5" << QStringList{"5="} << "200" << "0|0.5|400|0.125";
    // An ASP of 0 leaves nothing for the ducts: no friction rate.
    QTest::newRow("text in a box reads 0") << "abc" << QStringList{"5=x"} << "200" << "0|0|400|";
}

void TestSystemEditor::results()
{
    QFETCH(QString, esp);
    QFETCH(QStringList, losses);
    QFETCH(QString, runoutFtg);
    QFETCH(QString, want);
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET ftgtel=? WHERE Node=3"), {runoutFtg});
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    e.fpDS3_Change(3, esp);
    for (const QString& l : losses)
        e.fpDS3_Change(l.section(QLatin1Char('='), 0, 0).toInt(), l.section(QLatin1Char('='), 1));
    QCOMPARE(shown(e), want);
    if (!want.endsWith(QLatin1Char('|')))
        QCOMPARE(NumText(RoundHalfEven(systemPressures().SystemFR, 3)), want.section(QLatin1Char('|'), 3));
}

// A row an older copy wrote in exponent form: the page shows its CPL and ASP in
// plain decimals, and the report's recalculation stores them so.
void TestSystemEditor::olderRowReadsPlain()
{
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET CPL='2e-01', ASP='3e-01', FR='7.5e-02' WHERE Node=1"));
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET ftgtel=200 WHERE Node=3"));
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    QCOMPARE(shown(e), QStringLiteral("0.2|0.3|400|0.075"));
    app().JobDB.exec(QStringLiteral("DELETE FROM nodes WHERE Node IN (9, 10)")); // its path overflows
    CalcSystemTELs();
    CheckRows(QStringLiteral("1.CPL=0.2; 1.ASP=0.3; 1.FR=0.075"));
}

void TestSystemEditor::changeWritesRow()
{
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    e.fpDS3_Change(4, QStringLiteral("1000"));
    QCOMPARE(e.fptduct[7], QStringLiteral("1000"));
    e.fpDS3_Change(6, QStringLiteral("0.1"));
    CheckRows(QStringLiteral("1.CFM=1000; 1.ESP=0.5; 1.SP5=0.2; 1.SP6=0.1; 1.CPL=0.3; 1.ASP=0.2; 1.TEL=400; 1.FR=0.05;"
                             "1.RoomCFM=0.2; 1.roomcfmra=0.1; 1.unsaved=0; 1.QueltoSystemName=Upstairs;"
                             "1.designcfm=640; 1.QueltoSystemNode=400; 1.Name=Main; 1.Tag=system; 1.Parent=0"));
    QCOMPARE(m_checks, 2);

    // A system without runouts: TEL 0 and no friction rate, not the one shown before.
    load(e, QStringLiteral("n5"));
    QCOMPARE(e.fptduct[3], QString());
    e.fpDS3_Change(3, QStringLiteral("0.6"));
    CheckRows(QStringLiteral("5.TEL=0; 5.ASP=0.6"));
    QVERIFY(NodeValue(5, QStringLiteral("FR")).toString().isEmpty());
}

void TestSystemEditor::totalPastADoubleIsRefused_data()
{
    QTest::addColumn<QStringList>("entries"); // "k=value", the last one refused
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("system");
    // With a path, ASP x 100 is past a double long before CPL or ASP are: only a
    // system without a path (no FR) takes a loss of 1e308.
    const QString big = "1" + QString(308, '0');
    QTest::newRow("two losses of 1e308: CPL") << QStringList{"5=" + big, "6=" + big} << "CPL" << "n5";
    QTest::newRow("ESP -1e308 less a loss of 1e308: ASP") << QStringList{"5=" + big, "3=-" + big} << "ASP" << "n5";
    QTest::newRow("a loss of 1e308 over 400 ft: FR") << QStringList{"5=" + big} << "FR" << "n1";
    QTest::newRow("ESP of 1e308 over 400 ft: FR") << QStringList{"3=" + big} << "FR" << "n1";
}

void TestSystemEditor::totalPastADoubleIsRefused()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, why);
    QFETCH(QString, system);
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET ftgtel='200' WHERE Node=3"));
    SystemEditor e;
    QStringList told;
    e.setStatusListener([&told](const QString& t) { told << t; });
    load(e, system);
    const int node = system.mid(1).toInt();
    for (int i = 0; i < entries.size() - 1; ++i)
        e.fpDS3_Change(entries[i].section('=', 0, 0).toInt(), entries[i].section('=', 1));
    QVERIFY2(told.isEmpty(), qPrintable(told.join('\n')));
    const QString before = shown(e);
    const QString rowBefore = NodeText(node, "CPL") + '|' + NodeText(node, "ASP") + '|' + NodeText(node, "FR");
    const int k = entries.last().section('=', 0, 0).toInt();
    const QString kept = e.fpDS3[size_t(k)];
    e.fpDS3_Change(k, entries.last().section('=', 1));
    QCOMPARE(told, QStringList{QStringLiteral("Not taken: %1 would be too large to be held.").arg(why)});
    // Box, totals and row as before: never 0 or "inf".
    QCOMPARE(e.fpDS3[size_t(k)], kept);
    QCOMPARE(shown(e), before);
    QCOMPARE(NodeText(node, "CPL") + '|' + NodeText(node, "ASP") + '|' + NodeText(node, "FR"), rowBefore);
    QVERIFY(!before.contains("inf"));
}

void TestSystemEditor::storedValuePastADouble_data()
{
    QTest::addColumn<QString>("column"); // of system 1, stored as 400 digits
    QTest::addColumn<int>("box");        // its calculator box; 0: the CPL result box
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("ductsSized"); // the sizing of the system's runout
    QTest::newRow("ESP") << "ESP" << 3 << "ESP" << false;
    QTest::newRow("CPL") << "CPL" << 0 << "CPL" << false;
    QTest::newRow("a loss") << "SP5" << 5 << "Direct expansion refrigerant coil loss" << true;
    QTest::newRow("blower CFM") << "CFM" << 4 << "CFM" << true;
}

void TestSystemEditor::storedValuePastADouble()
{
    QFETCH(QString, column);
    QFETCH(int, box);
    QFETCH(QString, caption);
    QFETCH(bool, ductsSized);
    const QString digits = "1" + QString(399, '0');
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET %1=? WHERE Node=1").arg(column), {digits});
    // An empty loss box and a text that is no number read 0 as ever: nothing is told.
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET SP6='', SP7='abc' WHERE Node=1"));
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    QCOMPARE(box ? e.fpDS3[size_t(box)] : e.fptduct[0], QString());
    const QString notice = e.unreadableNotice();
    QVERIFY2(notice.startsWith(QStringLiteral("The stored %1 is too large a number to hold, so its box is empty")
                                   .arg(caption)),
             qPrintable(notice));
    QVERIFY2(notice.endsWith(box == 0 ? QStringLiteral("Type a value into a loss box to add CPL up again.")
                                      : QStringLiteral("Type a new %1.").arg(caption)),
             qPrintable(notice));
    QCOMPARE(notice.count('\n'), 0);
    if (!ductsSized) {
        // No ASP or FR from a value read as 0.
        QCOMPARE(e.fptduct[2], QString());
        QCOMPARE(e.fptduct[3], QString());
    } else {
        // ASP and FR are those of the stored ESP and CPL.
        QCOMPARE(e.fptduct[3], NumText(RoundHalfEven(0.3 * 100 / LeadingNumber(e.fptduct[1]), 3)));
    }
    // The system's ducts: not sized from 0, and told why.
    const DuctSizeResult r = SizeDuct({DuctKind::SupplyRunout, QStringLiteral("n3"), QStringLiteral("400"), 1.0,
                                       QStringLiteral("8")});
    QCOMPARE(r.sized, ductsSized);
    if (!ductsSized)
        QCOMPARE(r.notice, UnreadableSystemValueText(column));

    // Another box changes: the row keeps the stored text, the box stays empty; a
    // CPL without one of its losses is not added up, and kept as stored.
    e.fpDS3_Change(9, QStringLiteral("0.05"));
    QCOMPARE(NodeText(1, column), box == 0 ? QStringLiteral("0.25") : digits);
    QCOMPARE(box ? e.fpDS3[size_t(box)] : e.fptduct[0], box == 0 ? QStringLiteral("0.25") : QString());
    if (box == 5) {
        QCOMPARE(shown(e), QStringLiteral("||%1|").arg(e.fptduct[1]));
        QCOMPARE(NodeText(1, "CPL"), QStringLiteral("0.2"));
    }
    if (box != 0) {
        QCOMPARE(e.unreadableNotice(), notice);
        // A later visit shows the same.
        load(e, QStringLiteral("n5"));
        load(e, QStringLiteral("n1"));
        QCOMPARE(e.unreadableNotice(), notice);
        // A new value replaces it.
        const QString typed = box == 5 ? QStringLiteral("0.1") : QStringLiteral("0.5");
        e.fpDS3_Change(box, typed);
        QCOMPARE(NodeText(1, column), typed);
        QCOMPARE(e.fpDS3[size_t(box)], typed);
    }
    QCOMPARE(e.unreadableNotice(), QString());
    QVERIFY(!e.fptduct[3].isEmpty());
    QVERIFY(SizeDuct({DuctKind::SupplyRunout, QStringLiteral("n3"), QStringLiteral("400"), 1.0, QStringLiteral("8")})
                .sized);
}

// An ESP a double holds whose friction rate it cannot: no FR on the page, and none
// in the row, neither from the page nor from the report's recalculation.
void TestSystemEditor::frictionRatePastADouble()
{
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET ESP='1e307', ftgtel=0 WHERE Node=1 OR Node=3"));
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    QCOMPARE(e.fptduct[1], QStringLiteral("200"));
    QCOMPARE(e.fptduct[3], QString());
    e.SaveNode();
    app().JobDB.exec(QStringLiteral("DELETE FROM nodes WHERE Node IN (9, 10)")); // its path overflows
    CalcSystemTELs();
    const Row row = app().JobDB.first(QStringLiteral("SELECT * FROM nodes WHERE Job='working' AND Node=1"));
    for (int i = 0; i < row.count(); ++i)
        QVERIFY2(!row.value(i).toString().contains(QStringLiteral("inf"), Qt::CaseInsensitive),
                 qPrintable(row.value(i).toString()));
    QCOMPARE(NodeText(1, "FR"), QString());
    QVERIFY(!SizeDuct({DuctKind::SupplyRunout, QStringLiteral("n3"), QStringLiteral("400"), 1.0, QStringLiteral("8")})
                 .sized);
}

void TestSystemEditor::supplySideCountsZones()
{
    SystemEditor e;
    load(e, QStringLiteral("n11"));
    QCOMPARE(e.fptduct[4], QStringLiteral("150"));
    e.fpDS3_Change(3, QStringLiteral("0.6"));
    CheckRows(QStringLiteral("11.QueltoSystemNode=150"));
    // A trunk's own sum stays its runouts'.
    double running = 0;
    QCOMPARE(SumTrunkCFM(QStringLiteral("n13"), running), 150.0);
    running = 0;
    QCOMPARE(SumTrunkCFM(QStringLiteral("n12"), running), 150.0);
}

void TestSystemEditor::saveGuards_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("removing");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("checks");
    QTest::newRow("system shown") << "n1" << false << false << true << 1;
    QTest::newRow("LoadingNode: the save still writes") << "n1" << false << true << true << 1;
    QTest::newRow("RemovingItem: no row, the check runs") << "n1" << true << false << false << 1;
    QTest::newRow("no node: neither") << "n99" << false << false << false << 0;
}

void TestSystemEditor::saveGuards()
{
    QFETCH(QString, key);
    QFETCH(bool, removing);
    QFETCH(bool, loading);
    QFETCH(bool, written);
    QFETCH(int, checks);
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    e.fpDS3[3] = QStringLiteral("0.9");
    if (key != QLatin1String("n1"))
        load(e, key);
    m_checks = 0;
    FlagGuard r(treeState().RemovingItem, removing), l(app().LoadingNode, loading);
    e.SaveNode();
    QCOMPARE(NodeValue(1, QStringLiteral("ESP")).toString() == QLatin1String("0.9"), written);
    QCOMPARE(m_checks, checks);
}

void TestSystemEditor::loadSavedRow()
{
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    QCOMPARE(e.txtID(), QStringLiteral("n1"));
    QCOMPARE(e.name(), QStringLiteral("Main"));
    QCOMPARE(e.fpDS3[3], QStringLiteral("0.5"));
    QCOMPARE(e.fpDS3[5], QStringLiteral("0.2"));
    QCOMPARE(e.fpDS3[16], QString()); // Null reads empty
    QCOMPARE(shown(e), QStringLiteral("0.2|0.3|400|0.075"));
    QCOMPARE(e.fptduct[4], QStringLiteral("400"));
    QCOMPARE(e.fptduct[6], QStringLiteral("0"));
    QCOMPARE(e.fptduct[7], QStringLiteral("1200"));
    QCOMPARE(e.loadSystem, QStringLiteral("Upstairs"));
    QCOMPARE(e.fptduct[5], QStringLiteral("640"));
    QVERIFY(!m_job->tree.find(QStringLiteral("n1"))->sorted()); // a load sorts no row
    // Null QueltoSystemName and designcfm read empty; nothing fails.
    load(e, QStringLiteral("n5"));
    QCOMPARE(e.txtID(), QStringLiteral("n5"));
    QCOMPARE(e.loadSystem, QString());
    QCOMPARE(e.fptduct[5], QString());
    QVERIFY(ErrorLogText().isEmpty());
}

void TestSystemEditor::loadWithoutRowWritesNothing()
{
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    m_job->tree.add(nullptr, QStringLiteral("n40"), QStringLiteral("No row"));
    load(e, QStringLiteral("n40"));
    QCOMPARE(e.txtID(), NodeEditor::NoNode);
    // Nothing of the system shown before stays, and nothing is taken.
    QCOMPARE(shown(e), QStringLiteral("|||"));
    QCOMPARE(e.fpDS3[3], QString());
    e.fpDS3_Change(3, QStringLiteral("0.9"));
    QCOMPARE(e.fpDS3[3], QString());
    e.cmbduct_Click(QStringLiteral("Upstairs"));
    QCOMPARE(e.loadSystem, SystemEditor::SelectSystem);
    CheckRows(QStringLiteral("1.ESP=0.5"));
    QCOMPARE(app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes WHERE Node=40")).toInt(), 0);
}

void TestSystemEditor::failingLoadWritesNothing()
{
    SystemEditor e;
    load(e, QStringLiteral("n1"));
    load(e, QStringLiteral("n9"));
    // Its path cannot be added up: its stored values show, no TEL or FR, and why.
    QCOMPARE(e.txtID(), QStringLiteral("n9"));
    QCOMPARE(e.fpDS3[3], QStringLiteral("0.5"));
    QCOMPARE(e.fpDS3[4], QString());
    QCOMPARE(e.fpDS3[5], QString());
    QCOMPARE(shown(e), QStringLiteral("|0.5||"));
    QCOMPARE(e.loadNotice(), QStringLiteral("Huge: its path is longer than the program can add up (above 32767 ft). "
                                            "Shorten a length or distance on it."));
    QVERIFY(!app().LoadingNode);
    QVERIFY2(ErrorLogText().contains(QStringLiteral("Form: frmSystem - Procedure: LoadNode(n9)")), qPrintable(ErrorLogText()));
    // A change cannot be computed either: it is not taken, and nothing is written.
    e.fpDS3_Change(3, QStringLiteral("0.9"));
    QCOMPARE(e.fpDS3[3], QStringLiteral("0.5"));
    CheckRows(QStringLiteral("1.ESP=0.5; 9.ESP=0.5; 9.TEL=null"));
}

void TestSystemEditor::loadProgramSystems()
{
    makeLoadProgram(QStringLiteral(R"(
Job     | Node | Parent | Tag    | Name           | designcfm
1234    | 1    | 0      | system | Downstairs     | 800
1234    | 2    | 1      | room   | Kitchen        | 120
1234    | 3    | 0      | system | Upstairs "B"   | 450
working | 1    | 0      | system | Open system    | 900
J1      | 1    | 0      | system | Saved system   | 300
)"));
    // Linked to the load program's open job, saved there as 1234: the rows of 1234.
    treeState().CalorinTempJob = QStringLiteral("1234");
    SystemEditor e;
    load(e, QStringLiteral("n7")); // never saved: the linked job's first system
    QCOMPARE(e.loadSystems, QStringList({"Downstairs", "Upstairs \"B\""}));
    QCOMPARE(e.loadSystem, QStringLiteral("Downstairs"));
    QCOMPARE(e.fptduct[5], QStringLiteral("800"));
    e.cmbduct_Click(QStringLiteral("Upstairs \"B\""));
    QCOMPARE(e.fptduct[5], QStringLiteral("450"));
    // The row takes the choice at once, as it takes a number at every key.
    CheckRows(QStringLiteral("7.designcfm=450; 7.unsaved=0"));
    QCOMPARE(NodeValue(7, QStringLiteral("QueltoSystemName")).toString(), QStringLiteral("Upstairs \"B\""));
    // Shown again, the saved row's choice wins over the job's first system.
    load(e, QStringLiteral("n7"));
    QCOMPARE(e.loadSystem, QStringLiteral("Upstairs \"B\""));
    QCOMPARE(e.fptduct[5], QStringLiteral("450"));

    // A saved load-program job: its own rows.
    treeState().CalorinTempJob.clear();
    treeState().CalorinJob = QStringLiteral("J1");
    load(e, QStringLiteral("n1"));
    QCOMPARE(e.loadSystems, QStringList({"Saved system"}));
    QCOMPARE(e.loadSystem, QStringLiteral("Upstairs"));
    // A name of another job is not taken.
    e.cmbduct_Click(QStringLiteral("Downstairs"));
    QCOMPARE(e.loadSystem, QStringLiteral("Upstairs"));
    QCOMPARE(e.fptduct[5], QStringLiteral("640"));
    CheckRows(QStringLiteral("1.QueltoSystemName=Upstairs; 1.designcfm=640"));
}

void TestSystemEditor::loadProgramMissing()
{
    app().CalorinPath = m_job->root.root() + QStringLiteral("/missing.db");
    treeState().CalorinTempJob = QStringLiteral("1234");
    SystemEditor e;
    e.loadSystems = QStringList{"Earlier"};
    load(e, QStringLiteral("n7"));
    QCOMPARE(e.txtID(), QStringLiteral("n7"));
    // Nothing of a list read before; the line says why, and no message comes up.
    QCOMPARE(e.loadSystems, QStringList());
    QCOMPARE(e.loadSystem, SystemEditor::SelectSystem);
    QCOMPARE(e.linkNotice(), CfmSnapshot::NotOpenedText());
    QVERIFY(m_job->root.prompter.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestSystemEditor)
#include "testsystemeditor.moc"
