// The fitting family without a window, over the catalogue that ships with the
// program. Guards against: a drill-down, a group choice and a hot spot that land on
// different fittings; a selection text with an empty part (the job check then
// refuses the fitting); list rows built or summed wrongly (quantity times EL, the
// whole-number sum rounded after each row); a TEL sum past 32767 wrapping or
// crashing instead of being refused; remove taking the wrong row or none; a failed
// form load leaving SuppressEvents set for the rest of the session; a missing
// picture ending the load instead of showing empty and logging.
#include "support/TestSupport.h"
#include "core/AppState.h"
#include "tree/TreeState.h"
#include "core/Startup.h"
#include "editors/FittingFamily.h"

#include <QFile>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// An editor that records what the family asked of it; CalcTEL keeps the list's sum.
class Host : public FittingFamilyHost {
public:
    // nodeKey() returns this key. membersDiffer sets it to "txtID" so that the return runout's add
    // sees no node shown.
    QString key = QStringLiteral("n4");
    // Each host call is recorded in the order it arrives, so tests can compare the exact sequence.
    // For example, an add gives CalcTEL, added, SaveNode.
    QStringList calls;
    // Holds the list's TEL sum as text after the latest CalcTEL. sumPast32767IsRefused reads 31500
    // from it after 900 fittings of EL 35.
    QString ftgTel;
    // Set only after the family is built, because FittingFamily takes the host by reference.
    // CalcTEL dereferences it, so it must be set before any add or remove reaches CalcTEL.
    FittingFamily* family = nullptr;
    QString nodeKey() const override { return key; }
    void SaveNode() override { calls << QStringLiteral("SaveNode"); }
    void CalcTEL() override
    {
        calls << QStringLiteral("CalcTEL");
        // Mirrors what a duct editor stores in its fitting TEL field: the whole-number sum of the
        // list at the moment the family asks.
        ftgTel = QString::number(family->list().telSum());
    }
    void listChanged(bool removal) override { calls << (removal ? QStringLiteral("removed") : QStringLiteral("added")); }
};

} // namespace

class TestFittingFamily : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void formLoadListsTheGroups();
    void failedFormLoadClearsSuppressEvents();
    void missingPictureIsLoggedAndLoadGoesOn();
    void threeWaysGiveTheSameFitting_data();
    void threeWaysGiveTheSameFitting();
    void drillDownNarrowsEachLevel();
    void selectionTextHasEveryPart();
    void nothingSelectedRefusesAdd();
    void addBuildsTheRow_data();
    void addBuildsTheRow();
    void sumPast32767IsRefused();
    void removeTakesThePressedRow();
    void clickOutsideTheRowsSelectsNothing();
    void telSum_data();
    void telSum();
    void gridTextRoundTrip();
    void membersDiffer();

private:
    // Declared in dependency order. The family holds the host by reference, and both read the data
    // opened by the root.
    std::unique_ptr<DataRoot> m_data;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<FittingFamily> m_family;
    FittingFamily& f() { return *m_family; }
};

// The data root is created before the data files are installed and opened. The family is then
// built for the supply trunk member, and the host is wired back to it.
void TestFittingFamily::init()
{
    m_data = std::make_unique<DataRoot>();
    InstallMissingDataFiles();
    m_data->openAll();
    m_host = std::make_unique<Host>();
    m_family = std::make_unique<FittingFamily>(FamilyMember::supplyTrunk(), *m_host);
    m_host->family = m_family.get();
}

// Teardown runs in reverse dependency order: the family before the host it refers to, and the data
// root last.
void TestFittingFamily::cleanup()
{
    m_family.reset();
    m_host.reset();
    m_data.reset();
}

void TestFittingFamily::formLoadListsTheGroups()
{
    QVERIFY(f().Form_Load());
    QStringList labels;
    QList<qint64> ids;
    for (const GroupEntry& g : f().groups()) {
        labels << g.label;
        ids << g.firstId;
    }
    QCOMPARE(labels, QStringList({"Group 1 Supply plenum take-offs", "Group 3 Supply trunk elbows",
                                  "Group 4 Supply trunk transitions offsets and dampers"}));
    // These are the first fitting ID of each group. groupChosen(0), (1) and (2) later land on
    // fittings 1, 6 and 11.
    QCOMPARE(ids, QList<qint64>({1, 6, 11}));
    QCOMPARE(f().groupText(), labels.first());
    QVERIFY(f().groupPicture().endsWith("/bmp/grp01.bmp"));
    QVERIFY(f().hotSpotMap().endsWith("/bmp/hsp/grp01.hsp"));
    QVERIFY(f().fittingPicture().endsWith("/bmp/ftg01a.bmp"));
    QCOMPARE(f().lblType(), QStringLiteral("Nothing selected."));
    // A successful load leaves events enabled and never calls the host, so it saves nothing.
    QVERIFY(!treeState().SuppressEvents);
    QVERIFY(m_host->calls.isEmpty());
    QVERIFY(ErrorLogText().isEmpty());
}

void TestFittingFamily::failedFormLoadClearsSuppressEvents()
{
    // With the fitting database closed, Form_Load fails. It still clears SuppressEvents, logs
    // under the form and procedure name, and lists no groups.
    app().FittingDB.close();
    QVERIFY(!f().Form_Load());
    QVERIFY(!treeState().SuppressEvents);
    QVERIFY(ErrorLogText().contains("Form: frmTrunk - Procedure: Form_Load()"));
    QVERIFY(f().groups().isEmpty());
}

void TestFittingFamily::missingPictureIsLoggedAndLoadGoesOn()
{
    // A missing group picture is logged by file name, but the load still returns true with all
    // three groups.
    QVERIFY(QFile::remove(app().DataFolder + "/bmp/grp01.bmp"));
    QVERIFY(f().Form_Load());
    QCOMPARE(f().groups().size(), 3);
    QVERIFY(ErrorLogText().contains("grp01.bmp"));
    QVERIFY(!treeState().SuppressEvents);
}

void TestFittingFamily::threeWaysGiveTheSameFitting_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("drill-down by type") << "type";
    QTest::newRow("drill-down by number") << "number";
    QTest::newRow("group list") << "group";
    QTest::newRow("hot spot") << "spot";
    // A hot spot name with a dot-suffixed ending must resolve to the same fitting as the bare
    // name, ftg04a.
    QTest::newRow("hot spot with an ending") << "spot.region";
}

void TestFittingFamily::threeWaysGiveTheSameFitting()
{
    QFETCH(QString, way);
    QVERIFY(f().Form_Load());
    FittingPicker& p = f().picker();
    // Type mode needs only levels 0 and 2, because level 1 (the group number) fills itself when
    // one group matches the description. Number mode after setMode(1) takes the group number at
    // level 0 and the letter at level 1.
    if (way == "type") {
        p.choose(0, "Supply trunk transitions offsets and dampers");
        p.choose(2, "A");
    } else if (way == "number") {
        p.setMode(1);
        p.choose(0, "4");
        p.choose(1, "A");
    } else if (way == "group") {
        f().groupChosen(2);
    } else {
        f().FXImage1_HotSpotClick(way == "spot" ? "ftg04a" : "ftg04a.1");
    }
    QCOMPARE(p.SelectedID(), QStringLiteral("11"));
    QCOMPARE(f().SelectedFittingID(), 11);
    QCOMPARE(f().lblType(), QStringLiteral("4-A, Supply trunk transitions offsets and dampers"));
    // 5 is the EL of fitting 4-A. The quantity starts at 1 for a fresh pick.
    QCOMPARE(f().selectedTel(), QStringLiteral("5"));
    QCOMPARE(f().quantity(), QStringLiteral("1"));
    QCOMPARE(f().groupText(), QStringLiteral("Group 4 Supply trunk transitions offsets and dampers"));
    QVERIFY(f().groupPicture().endsWith("/bmp/grp04.bmp"));
    QVERIFY(f().fittingPicture().endsWith("/bmp/ftg04a.bmp"));
    // Any path that completes a selection makes the host save.
    QVERIFY(m_host->calls.contains("SaveNode"));
}

void TestFittingFamily::drillDownNarrowsEachLevel()
{
    QVERIFY(f().Form_Load());
    FittingPicker& p = f().picker();
    // Type mode has four levels, which matches the four parts of SelectionText.
    QCOMPARE(p.levelCount(), 4);
    QCOMPARE(p.options(0).size(), 3);
    QVERIFY(p.options(1).isEmpty()); // nothing above chosen yet
    p.choose(0, "Supply trunk elbows");
    // Choosing "Supply trunk elbows" fills group 3, the only group with that description, and
    // offers letters A to E.
    QCOMPARE(p.choice(1), QStringLiteral("3")); // the only group of that description
    QCOMPARE(p.options(2), QStringList({"A", "B", "C", "D", "E"}));
    QVERIFY(p.SelectedID().isEmpty());
    p.choose(2, "C");
    QCOMPARE(p.SelectedID(), QStringLiteral("8"));
    // A new pick above leaves the fitting open again: nothing is selected.
    p.choose(0, "Supply plenum take-offs");
    QVERIFY(p.SelectedID().isEmpty());
    QCOMPARE(f().lblType(), QStringLiteral("Nothing selected."));
    QCOMPARE(f().SelectedFittingID(), 0);
}

void TestFittingFamily::selectionTextHasEveryPart()
{
    QVERIFY(f().Form_Load());
    f().groupChosen(1);
    // SelectionText joins the level choices with '|'. It gives four parts in type mode and three
    // in number mode, where the description level is absent.
    const QStringList typeParts = f().picker().SelectionText().split('|');
    QCOMPARE(typeParts, QStringList({"Supply trunk elbows", "3", "A", "1 trunk"}));
    f().picker().setMode(1);
    QCOMPARE(f().picker().SelectionText(), QStringLiteral("3|A|1 trunk"));
    QVERIFY(f().picker().SelectedIndex() >= 0);
    // An ID the table does not hold: its parts are empty, so the check refuses it.
    f().picker().setSelectedID("999");
    QCOMPARE(f().SelectedFittingID(), 999);
    QVERIFY(f().picker().SelectionText().split('|').contains(QString()));
}

void TestFittingFamily::nothingSelectedRefusesAdd()
{
    QVERIFY(f().Form_Load());
    f().groupChosen(0);
    m_host->calls.clear();
    // This report clears the label and the ID, and saves exactly once.
    f().dd_SelectionChanged("IDText");
    QCOMPARE(f().lblType(), QStringLiteral("Nothing selected."));
    QCOMPARE(f().SelectedFittingID(), 0);
    QCOMPARE(m_host->calls, QStringList({"SaveNode"}));
    m_host->calls.clear();
    // With nothing selected, add only prompts with no icon. The list keeps just its header row,
    // and the host is not called.
    f().addFitting();
    QCOMPARE(m_data->prompter.texts(), QStringList({"Please select fitting."}));
    QCOMPARE(m_data->prompter.shown.first().icon, Icon::None);
    QCOMPARE(f().list().rowCount(), 1);
    QVERIFY(m_host->calls.isEmpty());
    // While a node loads, a report of no selection saves nothing.
    FlagGuard loading(app().LoadingNode);
    f().dd_SelectionChanged("");
    QVERIFY(m_host->calls.isEmpty());
}

void TestFittingFamily::addBuildsTheRow_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("tel");
    // The TEL cell is quantity times EL 35: 2 gives 70 and 1.5 gives 52.5. An empty or non-numeric
    // quantity gives 0, while the quantity cell keeps what was typed.
    QTest::newRow("two") << "2" << "70";
    QTest::newRow("one and a half") << "1.5" << "52.5";
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("not a number") << "abc" << "0";
}

void TestFittingFamily::addBuildsTheRow()
{
    QFETCH(QString, quantity);
    QFETCH(QString, tel);
    QVERIFY(f().Form_Load());
    f().groupChosen(0); // 1-A, EL 35
    f().setQuantity(quantity);
    m_host->calls.clear();
    f().addFitting();
    // Row 0 is the header, so one add makes two rows.
    QCOMPARE(f().list().rowCount(), 2);
    QStringList cells;
    // The six cells are quantity, code, description, EL, TEL and catalogue ID.
    for (int c = 0; c < 6; ++c)
        cells << f().list().text(1, c);
    QCOMPARE(cells, QStringList({quantity, "1-A", "Trunk straight off the plenum top", "35", tel, "1"}));
    QCOMPARE(m_host->calls, QStringList({"CalcTEL", "added", "SaveNode"}));
}

void TestFittingFamily::sumPast32767IsRefused()
{
    QVERIFY(f().Form_Load());
    f().groupChosen(0);
    // Adding 40 more at EL 35 would raise the sum from 31500 to 32900, past 32767. The add is
    // refused: no row, no host call, one exclamation prompt, and nothing logged.
    f().setQuantity("900"); // 900 x 35 = 31500
    f().addFitting();
    QCOMPARE(m_host->ftgTel, QStringLiteral("31500"));
    m_host->calls.clear();
    f().setQuantity("40"); // 1400 more
    f().addFitting();
    QCOMPARE(f().list().rowCount(), 2);
    QVERIFY(m_host->calls.isEmpty());
    QCOMPARE(m_data->prompter.shown.size(), 1);
    QVERIFY(m_data->prompter.texts().first().contains("32767"));
    QCOMPARE(m_data->prompter.shown.first().icon, Icon::Exclamation);
    QVERIFY(ErrorLogText().isEmpty());
}

void TestFittingFamily::removeTakesThePressedRow()
{
    QVERIFY(f().Form_Load());
    // With no row pressed, remove only prompts.
    f().removeFitting();
    QCOMPARE(m_data->prompter.texts(), QStringList({"You must select a row to update!"}));
    QCOMPARE(m_data->prompter.shown.last().icon, Icon::Exclamation);
    for (int g : {0, 1, 2}) {
        f().groupChosen(g);
        f().addFitting();
    }
    f().removeFitting(); // nothing pressed yet
    QCOMPARE(m_data->prompter.shown.size(), 2);
    // Row 2 (3-A) is remembered. The first remove takes it, and 4-A moves up into row 2. The
    // second remove at the same row takes 4-A, which leaves 1-A with a TEL of 35.
    f().vsIL_MouseDown(2);
    m_host->calls.clear();
    f().removeFitting();
    QCOMPARE(m_host->calls, QStringList({"CalcTEL", "removed", "SaveNode"}));
    QCOMPARE(f().list().text(2, 1), QStringLiteral("4-A")); // the next row moved up
    f().removeFitting();
    QCOMPARE(f().list().rowCount(), 2);
    QCOMPARE(f().list().text(1, 1), QStringLiteral("1-A"));
    QCOMPARE(m_host->ftgTel, QStringLiteral("35"));
    // With only the header and one row, the remembered row 2 no longer exists, so remove prompts a
    // third time.
    f().removeFitting(); // the remembered row is past the last now
    QCOMPARE(m_data->prompter.shown.size(), 3);
    QCOMPARE(f().list().rowCount(), 2);
}

void TestFittingFamily::clickOutsideTheRowsSelectsNothing()
{
    QVERIFY(f().Form_Load());
    f().groupChosen(1);
    f().addFitting();
    f().groupChosen(2);
    QCOMPARE(f().SelectedFittingID(), 11);
    m_host->calls.clear();
    // Row 0 is the header and row 5 lies past the list. Neither changes the selection or calls the
    // host.
    f().vsIL_Click(0);
    f().vsIL_Click(5);
    QCOMPARE(f().SelectedFittingID(), 11);
    QVERIFY(m_host->calls.isEmpty());
    // Clicking a list row selects that row's fitting, 3-A with ID 6, in the family and the picker
    // alike.
    f().vsIL_Click(1);
    QCOMPARE(f().SelectedFittingID(), 6);
    QCOMPARE(f().picker().SelectedID(), QStringLiteral("6"));
}

void TestFittingFamily::telSum_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("sum");
    // Each row is rounded half to even before it is added. 2.5 twice gives 2+2, 1.5 twice gives
    // 2+2, and 52.5 plus 10 gives 52+10.
    QTest::newRow("halves to even") << QStringList{"2.5", "2.5"} << 4;
    QTest::newRow("odd halves") << QStringList{"1.5", "1.5"} << 4;
    QTest::newRow("rounded after each row") << QStringList{"52.5", "10"} << 62;
    QTest::newRow("text reads its leading number") << QStringList{"12ft", "x"} << 12;
    QTest::newRow("empty list") << QStringList{} << 0;
}

void TestFittingFamily::telSum()
{
    QFETCH(QStringList, cells);
    QFETCH(int, sum);
    FittingList list;
    for (const QString& c : cells)
        list.addRow({"1", "1-A", "d", c, c, "1"});
    QCOMPARE(int(list.telSum()), sum);

    // A return runout's calculated rows (last cell above 0) are left out.
    FittingList seven(7);
    seven.addRow({"1", "2-A", "d", "10", "10", "10", "0"});
    seven.addRow({"1", "6-A", "d", "Calculated", "40", "NA", "31"});
    QCOMPARE(int(seven.telSum()), 10);
}

void TestFittingFamily::gridTextRoundTrip()
{
    QVERIFY(f().Form_Load());
    f().groupChosen(0);
    f().setQuantity("1.5");
    f().addFitting();
    f().groupChosen(1);
    f().addFitting();
    // Cells are joined by tabs and rows by CRLF, with no header and no trailing line end.
    const QString text = f().list().toText();
    QCOMPARE(text, QStringLiteral("1.5\t1-A\tTrunk straight off the plenum top\t35\t52.5\t1\r\n"
                                  "1\t3-A\t45 degree radius elbow\t5\t5\t6"));
    FittingList back;
    back.addRow({"stale"});
    // fromText replaces the stale row and puts the header back at row 0. The sum is 52.5 rounded
    // to 52, plus 5, giving 57.
    back.fromText(text);
    QCOMPARE(back.rowCount(), 3);
    QCOMPARE(back.text(0, 0), QStringLiteral("Quantity"));
    QCOMPARE(back.toText(), text);
    QCOMPARE(int(back.telSum()), 57);
    back.fromText(QString()); // an empty text leaves the list as it is
    QCOMPARE(back.rowCount(), 3);
}

void TestFittingFamily::membersDiffer()
{
    // FamilyMember::of looks a member up by form name and returns null for forms outside the
    // family.
    const FamilyMember* rr = FamilyMember::of("frmReturnRout");
    QVERIFY(rr);
    QCOMPARE(rr->table, QStringLiteral("ReturnRout"));
    QCOMPARE(FittingList::header(rr->columns).size(), 7);
    QVERIFY(!FamilyMember::of("frmSystem"));
    // The return runout's add does nothing while no node is shown.
    Host host;
    FittingFamily family(*rr, host);
    host.family = &family;
    // The key "txtID" counts as no node shown, so the following add neither prompts nor changes
    // anything.
    host.key = "txtID";
    QVERIFY(family.Form_Load());
    family.addFitting();
    QVERIFY(m_data->prompter.shown.isEmpty());
    // Its calculated junction fitting shows NA for its EL.
    family.FXImage1_HotSpotClick(family.picker().rows().back().pict);
    const FittingRecord last = family.picker().rows().back();
    QCOMPARE(family.selectedTel(), last.docalc ? QStringLiteral("NA") : QString::number(last.EL));
}

QTEST_GUILESS_MAIN(TestFittingFamily)
#include "testfittingfamily.moc"
