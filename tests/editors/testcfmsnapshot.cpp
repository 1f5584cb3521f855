// The supply and return airflow snapshots without their window, over a small job
// linked to a house of the load program. Guards against: rooms of the other system
// or of the wrong job listed; a tick that takes the wrong share (a room with no
// balance left handing a negative airflow to the runout); an unticked row clearing
// the link of the room that is still ticked; a second room taken by a supply
// runout; a typed "1,000" accepted and read as 1; an airflow past 32767 wrapped; the
// snapshot writing into the runout the editor shows now instead of the one it was
// opened for; an empty room list (no link, a missing or unreadable database)
// overwriting the stored link or airflow; the refusal leaving the button down; the
// return side's ticks not coming back, coming back for the wrong names, or broken by
// a TAB in a room name; an airflow on an unticked return row that counts now and is
// gone at the next opening; 32767 CFM refused or 32768 taken; 400 nines read as 0; the return side's
// system total counting another system's return runouts; a snapshot writing once its
// runout's tree node is gone, into whatever node took the number since; an airflow
// below 0 typed, calculated or in the runout's box taken; Save Selections writing
// and closing after the runout editor refused the airflow or the room; a difference
// shown with the leftovers of binary arithmetic (100.1 less 100 as 0.0999999999999943).
#include "core/DesignTree.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "editors/CfmSnapshot.h"
#include "editors/ReturnSnapshot.h"
#include "editors/SupplySnapshot.h"
#include "support/CalorinHouse.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "tree/TreeState.h"

#include <QFile>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::SnapshotKind)

namespace {

// System 1 is linked to the house's "Main Floor": runout 3 has no room yet, runout
// 4 takes 110 CFM of the Kitchen (room 2); return runout 7 takes 60 CFM. System 8
// has no link.
const char* const job = R"(
Node | Parent | Tag        | Name  | unsaved | QueltoSystemName | CFM | AlNode | Runoutcfm | includedCfm
0    | ~      | load       | Job   | 0       | ~                | ~   | ~      | ~         | ~
1    | 0      | system     | Main  | 0       | Main Floor       | ~   | ~      | ~         | ~
2    | 1      | trunk      | ST    | 0       | ~                | ~   | ~      | ~         | ~
3    | 2      | runout     | SR-01 | 0       | ~                | 100 | 0      | 0         | ~
4    | 2      | runout     | SR-02 | 0       | ~                | 110 | 2      | 110       | ~
5    | 1      | returntnk  | RT    | 0       | ~                | ~   | ~      | ~         | ~
6    | 5      | ReturnRout | RR-01 | 0       | ~                | 50  | ~      | 50        | ~
7    | 5      | ReturnRout | RR-02 | 0       | ~                | 60  | ~      | 60        | ~
8    | 0      | system     | Other | 0       | Select System    | ~   | ~      | ~         | ~
9    | 8      | trunk      | ST2   | 0       | ~                | ~   | ~      | ~         | ~
10   | 9      | runout     | SR-03 | 0       | ~                | 90  | 0      | 0         | ~
)";

// The runout editor as the snapshot sees it: what it was told, in order.
class FakeRunout : public SnapshotRunout {
public:
    QString key, cfm = QStringLiteral("100");
    QString refuses; // "cfm" or "room": the editor does not take that input
    bool down = true;
    QStringList calls;
    QString txtID() const override { return key; }
    QString cfmText() const override { return cfm; }
    void setRoomNode(const QString& n) override { calls << "node " + n; }
    bool setCfm(const QString& t) override
    {
        calls << "cfm " + t;
        if (refuses == "cfm")
            return false;
        // The editor saves its row with the airflow taken.
        app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Job='working' AND Node=?", {t, KeyNumber(key)});
        return true;
    }
    bool setRoom(const QString& t) override
    {
        calls << "room " + t;
        return refuses != "room";
    }
    void PopDuctInfo() override { calls << "PopDuctInfo"; }
    void PopNames() override { calls << "PopNames"; }
    void SaveNode() override { calls << "SaveNode"; }
    void setSnapshotButtonDown(bool d) override { down = d; }
};

int rowOf(const CfmSnapshot& s, const QString& room)
{
    for (int r = 1; r <= s.roomCount(); ++r)
        if (s.cell(r, CfmSnapshot::Room) == room)
            return r;
    return -1;
}

// One column of every room row, joined by blanks ("Bath Dining ...").
QString column(const CfmSnapshot& s, int c)
{
    QStringList out;
    for (int r = 1; r <= s.roomCount(); ++r)
        out << (s.cell(r, c).isEmpty() ? QStringLiteral("_") : s.cell(r, c));
    return out.join(QLatin1Char(' '));
}

QString colours(const CfmSnapshot& s)
{
    QString out;
    for (int r = 1; r <= s.roomCount(); ++r)
        out += s.highlighted(r) ? QLatin1Char('h') : QLatin1Char('.');
    return out;
}

void edit(CfmSnapshot& s, const QString& room, int c, const QString& text)
{
    const int r = rowOf(s, room);
    QVERIFY(r > 0);
    s.BeforeEdit(r, c);
    s.AfterEdit(r, c, text);
}

} // namespace

class TestCfmSnapshot : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void supplyFillsTheLinkedSystemsRooms();
    void tickTakesShareOrBalance_data();
    void tickTakesShareOrBalance();
    void secondTickRefused();
    void untickedRowKeepsTheLink();
    void untickingTheRoomClearsTheLink();
    void editRules_data();
    void editRules();
    void calculator();
    void saveSelectionsAndReopen();
    void cancelKeepsWhatWasWritten();
    void writesOnlyTheRunoutItOpenedFor();
    void unlinkedSystemRefused();
    void noRoomsWritesNothing_data();
    void noRoomsWritesNothing();
    void returnTicksTakeWholeRooms();
    void returnAirflowEdits();
    void differencesReadAsWritten_data();
    void differencesReadAsWritten();
    void returnSelectionRoundTrip();
    void airflowLimit_data();
    void airflowLimit();
    void saveStopsAtARefusal_data();
    void saveStopsAtARefusal();
    void returnSystemTotalIsItsOwn();
    void writesNothingOnceItsNodeIsGone_data();
    void writesNothingOnceItsNodeIsGone();

private:
    std::unique_ptr<CfmSnapshot> open(SnapshotKind kind, const QString& key, bool expectOpen = true);
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<CalorinHouse> m_house;
    FakeRunout m_runout;
};

void TestCfmSnapshot::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
    app().prompter = &m_root->prompter;
    InsertNodes(QString::fromLatin1(job));
    m_house = std::make_unique<CalorinHouse>(m_root->root());
    m_house->link();
    QCOMPARE(treeState().CalorinTempJob, QStringLiteral("H-1"));
    m_runout = FakeRunout();
}

void TestCfmSnapshot::cleanup()
{
    m_house.reset();
    m_root.reset();
}

std::unique_ptr<CfmSnapshot> TestCfmSnapshot::open(SnapshotKind kind, const QString& key, bool expectOpen)
{
    m_runout.key = key;
    m_runout.down = true;
    auto s = CfmSnapshot::create(kind, m_runout);
    const bool shown = s->ButtonClicked(true);
    if (shown != expectOpen)
        QTest::qFail("the window did not open as expected", __FILE__, __LINE__);
    return s;
}

void TestCfmSnapshot::supplyFillsTheLinkedSystemsRooms()
{
    auto s = open(SnapshotKind::Supply, "n3");
    QCOMPARE(column(*s, 0), QStringLiteral("Bath Dining Kitchen Living"));
    QCOMPARE(column(*s, 2), QStringLiteral("40 85 250 300"));
    QCOMPARE(column(*s, 3), QStringLiteral("_ _ _ _"));
    QCOMPARE(column(*s, 4), QStringLiteral("0 0 110 0"));
    QCOMPARE(column(*s, 5), QStringLiteral("40 85 140 300"));
    QCOMPARE(column(*s, 6), QStringLiteral("5 4 2 3"));
    QCOMPARE(colours(*s), QStringLiteral("hhhh"));
    QCOMPARE(s->fpText1, QStringLiteral("100"));
    QVERIFY(s->fpText2.isEmpty() && s->fpText3.isEmpty());
    QVERIFY(s->canSave());
    QCOMPARE(s->runoutKey(), QStringLiteral("n3"));
    QCOMPARE(s->config().caption, QStringLiteral("Supply CFM Snapshot"));

    // Runout 4 comes back with its room ticked and its share.
    auto t = open(SnapshotKind::Supply, "n4");
    QCOMPARE(column(*t, 1), QStringLiteral("_ _ -1 _"));
    QCOMPARE(column(*t, 3), QStringLiteral("_ _ 110 _"));
    QCOMPARE(t->fpText2, QStringLiteral("Kitchen"));
    QCOMPARE(t->fpText3, QStringLiteral("2"));
    QVERIFY(m_root->prompter.shown.isEmpty());
}

void TestCfmSnapshot::tickTakesShareOrBalance_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("perRun");
    QTest::addColumn<int>("otherShare"); // runout 4's share of the Kitchen: its CFM
    QTest::addColumn<QString>("take");
    QTest::addColumn<QString>("after"); // Installed and Balance of the row
    QTest::newRow("balance above the share") << "Kitchen" << 110 << 110 << "110" << "220 30";
    QTest::newRow("balance below the share") << "Bath" << 110 << 110 << "40" << "40 0";
    QTest::newRow("balance equal to the share") << "Kitchen" << 140 << 110 << "140" << "250 0";
    QTest::newRow("no balance left") << "Kitchen" << 110 << 250 << "0" << "250 0";
    QTest::newRow("balance below 0 gives 0") << "Kitchen" << 110 << 275 << "0" << "275 -25";
}

void TestCfmSnapshot::tickTakesShareOrBalance()
{
    QFETCH(QString, room);
    QFETCH(int, perRun);
    QFETCH(int, otherShare);
    QFETCH(QString, take);
    QFETCH(QString, after);
    app().cache.CFMperRun = perRun;
    app().JobDB.exec("UPDATE nodes SET CFM=?, Runoutcfm=? WHERE Node=4", {otherShare, otherShare});
    auto s = open(SnapshotKind::Supply, "n3");
    edit(*s, room, CfmSnapshot::Include, "-1");
    const int r = rowOf(*s, room);
    QCOMPARE(s->cell(r, CfmSnapshot::ThisRunout), take);
    QCOMPARE(s->cell(r, CfmSnapshot::Installed) + " " + s->cell(r, CfmSnapshot::Balance), after);
    // Short of air or given more than it requires, the room is out of balance.
    QCOMPARE(s->highlighted(r), after.section(' ', 1).toInt() != 0);
    QCOMPARE(NodeText(3, "AlNode") + " " + NodeText(3, "Runoutcfm"), s->cell(r, CfmSnapshot::NodeCol) + " " + take);
    QCOMPARE(s->fpText1, take);
    QCOMPARE(s->fpText2, room);
}

void TestCfmSnapshot::secondTickRefused()
{
    auto s = open(SnapshotKind::Supply, "n3");
    edit(*s, "Kitchen", CfmSnapshot::Include, "-1");
    edit(*s, "Bath", CfmSnapshot::Include, "-1");
    QCOMPARE(m_root->prompter.texts(), QStringList{SupplySnapshot::OneRoomText()});
    QCOMPARE(column(*s, 1), QStringLiteral("0 _ -1 _"));
    QCOMPARE(column(*s, 3), QStringLiteral("_ _ 110 _"));
    CheckRows("3.AlNode=2; 3.Runoutcfm=110");
    QCOMPARE(s->fpText3, QStringLiteral("2"));
}

void TestCfmSnapshot::untickedRowKeepsTheLink()
{
    auto s = open(SnapshotKind::Supply, "n3");
    edit(*s, "Kitchen", CfmSnapshot::Include, "-1");
    // An airflow typed into, or calculated for, another row only resets that row.
    edit(*s, "Bath", CfmSnapshot::ThisRunout, "70");
    s->CalculatorClosed(rowOf(*s, "Dining"), 50);
    QCOMPARE(column(*s, 1), QStringLiteral("_ _ -1 _"));
    QCOMPARE(column(*s, 3), QStringLiteral("0 0 110 _"));
    CheckRows("3.AlNode=2; 3.Runoutcfm=110");
    QCOMPARE(s->fpText2 + " " + s->fpText3 + " " + s->fpText1, QStringLiteral("Kitchen 2 110"));
    QVERIFY(m_root->prompter.shown.isEmpty());
}

void TestCfmSnapshot::untickingTheRoomClearsTheLink()
{
    auto s = open(SnapshotKind::Supply, "n4");
    edit(*s, "Kitchen", CfmSnapshot::Include, "0");
    const int r = rowOf(*s, "Kitchen");
    QCOMPARE(s->cell(r, CfmSnapshot::ThisRunout), QStringLiteral("0"));
    QCOMPARE(s->cell(r, CfmSnapshot::Installed), QStringLiteral("0"));
    QCOMPARE(s->cell(r, CfmSnapshot::Balance), QStringLiteral("250"));
    CheckRows("4.AlNode=0; 4.Runoutcfm=0");
    QCOMPARE(s->fpText3, QStringLiteral("0"));
    QVERIFY(s->fpText2.isEmpty());
}

void TestCfmSnapshot::editRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("cell");    // the Kitchen cell afterwards
    QTest::addColumn<QString>("stored"); // runout 4's Runoutcfm
    QTest::newRow("room") << 0 << "Pantry" << CfmSnapshot::NotEditableText() << "Kitchen" << "110";
    QTest::newRow("required") << 2 << "999" << CfmSnapshot::NotEditableText() << "250" << "110";
    QTest::newRow("installed") << 4 << "0" << CfmSnapshot::NotEditableText() << "110" << "110";
    QTest::newRow("balance") << 5 << "0" << CfmSnapshot::NotEditableText() << "140" << "110";
    QTest::newRow("a thousands separator") << 3 << "1,000" << CfmSnapshot::NotANumberText() << "110" << "110";
    QTest::newRow("trailing letters") << 3 << "12abc" << CfmSnapshot::NotANumberText() << "110" << "110";
    QTest::newRow("empty") << 3 << "" << CfmSnapshot::NotANumberText() << "110" << "110";
    QTest::newRow("past 16 bits") << 3 << "40000" << CfmSnapshot::TooLargeText() << "110" << "110";
    QTest::newRow("past a double") << 3 << QString(400, QLatin1Char('9')) << CfmSnapshot::TooLargeText() << "110" << "110";
    QTest::newRow("half up to even") << 3 << "35.5" << "" << "35.5" << "36";
    QTest::newRow("half down to even") << 3 << " 36.5 " << "" << " 36.5 " << "36";
}

void TestCfmSnapshot::editRules()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    auto s = open(SnapshotKind::Supply, "n4");
    const int r = rowOf(*s, "Kitchen");
    s->BeforeEdit(r, column);
    s->AfterEdit(r, column, text);
    QCOMPARE(m_root->prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(s->cell(r, column), cell);
    CheckRows("4.AlNode=2; 4.Runoutcfm=" + stored);
    if (!message.isEmpty())
        QCOMPARE(m_root->prompter.shown.first().icon, Icon::Exclamation);
}

void TestCfmSnapshot::calculator()
{
    auto s = open(SnapshotKind::Supply, "n4");
    const int r = rowOf(*s, "Kitchen");
    s->CalculatorClosed(r, 57.456);
    QCOMPARE(s->cell(r, CfmSnapshot::ThisRunout), QStringLiteral("57.46"));
    CheckRows("4.AlNode=2; 4.Runoutcfm=57");
    QCOMPARE(s->cell(r, CfmSnapshot::Balance), QStringLiteral("192.54"));
    s->CalculatorClosed(r, 0);
    QCOMPARE(s->cell(r, CfmSnapshot::ThisRunout), QString());
    CheckRows("4.AlNode=2; 4.Runoutcfm=0");
    s->CalculatorClosed(r, 50000);
    QCOMPARE(m_root->prompter.texts(), QStringList{CfmSnapshot::TooLargeText()});
    QCOMPARE(s->cell(r, CfmSnapshot::ThisRunout), QString());
    CheckRows("4.AlNode=2; 4.Runoutcfm=0");
    s->CalculatorClosed(r, -20);
    QCOMPARE(m_root->prompter.texts(), (QStringList{CfmSnapshot::TooLargeText(), CfmSnapshot::BelowZeroText()}));
    QCOMPARE(s->cell(r, CfmSnapshot::ThisRunout), QString());
    CheckRows("4.AlNode=2; 4.Runoutcfm=0");
}

void TestCfmSnapshot::saveSelectionsAndReopen()
{
    auto s = open(SnapshotKind::Supply, "n3");
    edit(*s, "Living", CfmSnapshot::Include, "-1");
    m_runout.calls.clear();
    QVERIFY(s->SaveSelections());
    QCOMPARE(m_runout.calls, (QStringList{"node 3", "cfm 110", "room Living", "PopDuctInfo", "PopNames", "SaveNode"}));
    QVERIFY(!m_runout.down);
    CheckRows("3.AlNode=3; 3.Runoutcfm=110");

    // Saved again without a change: the room stays, the runout's airflow is stored.
    m_runout.cfm = "95";
    auto t = open(SnapshotKind::Supply, "n3");
    QCOMPARE(column(*t, 1), QStringLiteral("_ _ _ -1"));
    QCOMPARE(t->fpText1, QStringLiteral("95"));
    QVERIFY(t->SaveSelections());
    CheckRows("3.AlNode=3; 3.Runoutcfm=95");

    // A runout without a room: the link stays empty, and the room box keeps what
    // was typed into it.
    m_runout.calls.clear();
    app().JobDB.exec("UPDATE nodes SET AlNode=0, Runoutcfm=0 WHERE Node=3");
    auto v = open(SnapshotKind::Supply, "n3");
    QVERIFY(v->SaveSelections());
    QCOMPARE(m_runout.calls, (QStringList{"cfm 95", "PopDuctInfo", "PopNames", "SaveNode"}));
    CheckRows("3.AlNode=0; 3.Runoutcfm=0");
}

void TestCfmSnapshot::cancelKeepsWhatWasWritten()
{
    auto s = open(SnapshotKind::Supply, "n3");
    edit(*s, "Dining", CfmSnapshot::Include, "-1");
    m_runout.calls.clear();
    s->Cancel();
    QVERIFY(m_runout.calls.isEmpty());
    QVERIFY(!m_runout.down);
    CheckRows("3.AlNode=4; 3.Runoutcfm=85");
}

void TestCfmSnapshot::writesOnlyTheRunoutItOpenedFor()
{
    auto s = open(SnapshotKind::Supply, "n3");
    m_runout.key = "n4"; // the editor went on to another runout
    edit(*s, "Bath", CfmSnapshot::Include, "-1");
    CheckRows("3.AlNode=5; 3.Runoutcfm=40; 4.AlNode=2; 4.Runoutcfm=110");
    m_runout.calls.clear();
    QVERIFY(s->SaveSelections());
    QVERIFY(m_runout.calls.isEmpty());
    CheckRows("3.AlNode=5; 3.Runoutcfm=40; 4.AlNode=2; 4.Runoutcfm=110");

    auto r = open(SnapshotKind::Return, "n6");
    m_runout.key = "n7";
    edit(*r, "Bath", CfmSnapshot::Include, "-1");
    CheckRows("6.Runoutcfm=40; 7.Runoutcfm=60");
}

void TestCfmSnapshot::unlinkedSystemRefused()
{
    for (const SnapshotKind kind : {SnapshotKind::Supply, SnapshotKind::Return}) {
        m_root->prompter.shown.clear();
        auto s = open(kind, "n10", false);
        QCOMPARE(m_root->prompter.texts(), QStringList{CfmSnapshot::NotSelectedText()});
        QVERIFY(!m_runout.down);
        // Also when the click released the button.
        m_runout.down = false;
        QVERIFY(!s->ButtonClicked(false));
        QCOMPARE(m_root->prompter.shown.size(), 2);
    }
}

void TestCfmSnapshot::noRoomsWritesNothing_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");
    QTest::newRow("no link") << "nolink" << "";
    // Told once, as the customer page's Import tells it (%1: the path).
    QTest::newRow("database missing") << "missing" << "Error: file %1 not found!";
    QTest::newRow("not a database")
        << "garbage"
        << "The load program's job database %1 could not be read because it is not a database. Nothing was "
           "changed.\r\n\r\nIts path is set in Setup, on the tab \"Company Information\", with \"Select Calorin Path\".";
    QTest::newRow("database without rooms table") << "notable" << "";
    QTest::newRow("no room of the system") << "norooms" << "";
}

void TestCfmSnapshot::noRoomsWritesNothing()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    app().CalorinDB.close();
    if (cause == "nolink") {
        treeState().CalorinTempJob.clear();
    } else if (cause == "missing") {
        QVERIFY(QFile::remove(m_house->path));
    } else if (cause == "garbage") {
        QFile f(m_house->path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));
    } else if (cause == "notable") {
        Db db("housedrop");
        db.open(m_house->path, false);
        db.exec("DROP TABLE nodes");
    } else {
        app().JobDB.exec("UPDATE nodes SET QueltoSystemName='Attic' WHERE Node=1");
    }
    app().JobDB.exec("UPDATE nodes SET includedCfm=? WHERE Node=6", {"Bath\t-1\t40\t40\t0\t\t5"});
    for (const auto& [kind, key] : {std::pair{SnapshotKind::Supply, "n4"}, std::pair{SnapshotKind::Return, "n6"}}) {
        m_root->prompter.shown.clear();
        m_runout.calls.clear();
        auto s = open(kind, key);
        QCOMPARE(s->roomCount(), 0);
        QVERIFY(!s->reason().isEmpty());
        QVERIFY(!s->canSave());
        QCOMPARE(m_root->prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{message.arg(m_house->path)});
        QVERIFY(!s->SaveSelections());
        QVERIFY(m_runout.calls.isEmpty());
        QVERIFY(m_runout.down);
    }
    CheckRows("4.AlNode=2; 4.Runoutcfm=110; 6.Runoutcfm=50; 6.includedCfm=Bath\t-1\t40\t40\t0\t\t5");
}

void TestCfmSnapshot::returnTicksTakeWholeRooms()
{
    auto s = open(SnapshotKind::Return, "n6");
    QCOMPARE(s->config().caption, QStringLiteral("Return CFM Snapshot"));
    QCOMPARE(s->config().hiddenColumns, (QList<int>{4, 5, 6}));
    QCOMPARE(column(*s, 0), QStringLiteral("Bath Dining Kitchen Living"));
    QCOMPARE(column(*s, 3), QStringLiteral("0 0 0 0"));
    QCOMPARE(column(*s, 4), QStringLiteral("40 85 250 300"));
    QCOMPARE(colours(*s), QStringLiteral("hhhh"));
    // The opening writes nothing: the runout's airflow is its CFM, as the system's
    // total of its return runouts' airflow as stored counts it.
    QCOMPARE(s->fpText1, QStringLiteral("50"));
    QCOMPARE(s->fpText4, QStringLiteral("675"));
    CheckRows("6.Runoutcfm=50");
    QCOMPARE(s->fpText3, QStringLiteral("110"));

    edit(*s, "Dining", CfmSnapshot::Include, "-1");
    QCOMPARE(column(*s, 3), QStringLiteral("0 85 0 0"));
    QCOMPARE(colours(*s), QStringLiteral("h.hh"));
    CheckRows("6.Runoutcfm=85");
    edit(*s, "Bath", CfmSnapshot::Include, "-1");
    QCOMPARE(s->fpText1 + "|" + s->fpText2 + "|" + s->fpText3, QStringLiteral("125|Bath, Dining|185"));
    CheckRows("6.Runoutcfm=125");
    edit(*s, "Bath", CfmSnapshot::Include, "0");
    QCOMPARE(column(*s, 3), QStringLiteral("0 85 0 0"));
    QCOMPARE(column(*s, 4), QStringLiteral("40 0 250 300"));
    QCOMPARE(colours(*s), QStringLiteral("h.hh"));
    CheckRows("6.Runoutcfm=85");
    QVERIFY(m_root->prompter.shown.isEmpty());
}

void TestCfmSnapshot::returnAirflowEdits()
{
    auto s = open(SnapshotKind::Return, "n6");
    edit(*s, "Bath", CfmSnapshot::Include, "-1");
    edit(*s, "Dining", CfmSnapshot::Include, "-1");
    // Halves to even after every addition: 35.5 gives 36, then 36.5 gives 36.
    edit(*s, "Bath", CfmSnapshot::ThisRunout, "35.5");
    edit(*s, "Dining", CfmSnapshot::ThisRunout, "0.5");
    QCOMPARE(s->fpText1, QStringLiteral("36"));
    CheckRows("6.Runoutcfm=36");
    // An unticked row takes nothing, typed or calculated.
    edit(*s, "Living", CfmSnapshot::ThisRunout, "70");
    s->CalculatorClosed(rowOf(*s, "Kitchen"), 12.346);
    QCOMPARE(column(*s, 3), QStringLiteral("35.5 0.5 0 0"));
    CheckRows("6.Runoutcfm=36");
    s->CalculatorClosed(rowOf(*s, "Bath"), 12.346);
    QCOMPARE(s->cell(rowOf(*s, "Bath"), 3), QStringLiteral("12.35"));
    s->CalculatorClosed(rowOf(*s, "Bath"), 0);
    QCOMPARE(s->cell(rowOf(*s, "Bath"), 3), QString());
    CheckRows("6.Runoutcfm=0");
    edit(*s, "Dining", CfmSnapshot::ThisRunout, "1,000");
    edit(*s, "Dining", CfmSnapshot::ThisRunout, "40000");
    edit(*s, "Dining", CfmSnapshot::Required, "10");
    QCOMPARE(m_root->prompter.texts(), (QStringList{CfmSnapshot::NotANumberText(), CfmSnapshot::TooLargeText(),
                                                    CfmSnapshot::NotEditableText()}));
    QCOMPARE(column(*s, 3), QStringLiteral("_ 0.5 0 0"));
    QCOMPARE(column(*s, 2), QStringLiteral("40 85 250 300"));
    CheckRows("6.Runoutcfm=0");
}

void TestCfmSnapshot::differencesReadAsWritten_data()
{
    QTest::addColumn<SnapshotKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("column"); // the difference's column
    QTest::newRow("supply balance") << SnapshotKind::Supply << "n4" << int(CfmSnapshot::Balance);
    QTest::newRow("return balance") << SnapshotKind::Return << "n6" << int(CfmSnapshot::Installed);
}

// The Kitchen needs 100.1 CFM and gets 100: 0.1 is left.
void TestCfmSnapshot::differencesReadAsWritten()
{
    QFETCH(SnapshotKind, kind);
    QFETCH(QString, key);
    QFETCH(int, column);
    {
        Db db(QStringLiteral("houseedit"));
        QCOMPARE(db.open(m_house->path, false), 0);
        db.exec("UPDATE nodes SET designcfm='100.1' WHERE Node=2");
    }
    app().JobDB.exec("UPDATE nodes SET CFM=100, Runoutcfm=100 WHERE Node=4");
    auto s = open(kind, key);
    if (kind == SnapshotKind::Return) {
        edit(*s, "Kitchen", CfmSnapshot::Include, "-1");
        edit(*s, "Kitchen", CfmSnapshot::ThisRunout, "100");
    }
    QCOMPARE(s->cell(rowOf(*s, "Kitchen"), column), QStringLiteral("0.1"));
}

void TestCfmSnapshot::returnSelectionRoundTrip()
{
    m_house->renameRoom(3, "Great\tRoom");
    auto s = open(SnapshotKind::Return, "n6");
    const QString great = QStringLiteral("Great\tRoom");
    edit(*s, "Bath", CfmSnapshot::Include, "-1");
    edit(*s, great, CfmSnapshot::Include, "-1");
    edit(*s, "Kitchen", CfmSnapshot::Include, "-1");
    edit(*s, "Kitchen", CfmSnapshot::ThisRunout, "200");
    m_runout.calls.clear();
    QVERIFY(s->SaveSelections());
    QCOMPARE(m_runout.calls, (QStringList{"cfm 540", "room Bath, Great\tRoom, Kitchen", "PopDuctInfo", "PopNames",
                                          "SaveNode"}));
    QVERIFY(!m_runout.down);
    CheckRows("6.Runoutcfm=540");
    const QString stored = NodeText(6, "includedCfm");
    QCOMPARE(stored.split("\r\n").size(), 3);
    QVERIFY(stored.contains("GreatRoom\t-1\t300\t300"));

    auto t = open(SnapshotKind::Return, "n6");
    QCOMPARE(column(*t, 1), QStringLiteral("-1 _ -1 -1"));
    QCOMPARE(column(*t, 3), QStringLiteral("40 0 300 200"));
    QCOMPARE(t->fpText1, QStringLiteral("540"));

    // A room renamed in the load program comes back unticked and is named; the
    // opening and Cancel keep the runout's airflow and includedCfm.
    m_house->renameRoom(2, "Cookery");
    auto u = open(SnapshotKind::Return, "n6");
    QCOMPARE(column(*u, 0), QStringLiteral("Bath Cookery Dining Great\tRoom"));
    QCOMPARE(column(*u, 1), QStringLiteral("-1 _ _ -1"));
    // The other system's Kitchen may be another room: it is named as a room of that name.
    QCOMPARE(u->notice(), QStringLiteral("RR-01 was given Kitchen, which this system's load system Main Floor does not "
                                         "list; the load calculation lists a room of that name under Upper Floor."));
    CheckRows("6.Runoutcfm=540");
    u->Cancel();
    CheckRows("6.Runoutcfm=540");
    QCOMPARE(NodeText(6, "includedCfm"), stored);

    // Saving with nothing ticked empties the selection.
    edit(*u, "Bath", CfmSnapshot::Include, "0");
    edit(*u, great, CfmSnapshot::Include, "0");
    QVERIFY(u->SaveSelections());
    CheckRows("6.Runoutcfm=0");
    QCOMPARE(NodeText(6, "includedCfm"), QString());
    QVERIFY(m_runout.calls.contains("cfm 0"));
}

void TestCfmSnapshot::airflowLimit_data()
{
    QTest::addColumn<SnapshotKind>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // Runoutcfm afterwards
    QTest::addColumn<QString>("message"); // why it was refused; "" when taken
    const QString tooLarge = CfmSnapshot::TooLargeText();
    const QString belowZero = CfmSnapshot::BelowZeroText();
    QTest::newRow("supply 32767") << SnapshotKind::Supply << "32767" << "32767" << "";
    QTest::newRow("supply 32768") << SnapshotKind::Supply << "32768" << "110" << tooLarge;
    QTest::newRow("supply 0") << SnapshotKind::Supply << "0" << "0" << "";
    QTest::newRow("supply below 0") << SnapshotKind::Supply << "-50" << "110" << belowZero;
    QTest::newRow("supply minus 0") << SnapshotKind::Supply << " -0 " << "110" << belowZero;
    QTest::newRow("return 32767") << SnapshotKind::Return << "32767" << "32767" << "";
    QTest::newRow("return 32768") << SnapshotKind::Return << "32768" << "250" << tooLarge;
    QTest::newRow("return below 0") << SnapshotKind::Return << "-50" << "250" << belowZero;
    QTest::newRow("return below 0, rounding to 0") << SnapshotKind::Return << "-0.4" << "250" << belowZero;
}

void TestCfmSnapshot::airflowLimit()
{
    QFETCH(SnapshotKind, kind);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    const bool refused = !message.isEmpty();
    const bool supply = kind == SnapshotKind::Supply;
    const int node = supply ? 4 : 6;
    auto s = open(kind, supply ? "n4" : "n6");
    if (!supply)
        edit(*s, "Kitchen", CfmSnapshot::Include, "-1");
    const QString before = s->cell(rowOf(*s, "Kitchen"), CfmSnapshot::ThisRunout);
    edit(*s, "Kitchen", CfmSnapshot::ThisRunout, typed);
    QCOMPARE(m_root->prompter.texts(), refused ? QStringList{message} : QStringList{});
    QCOMPARE(s->cell(rowOf(*s, "Kitchen"), CfmSnapshot::ThisRunout), refused ? before : typed);
    CheckRows(QStringLiteral("%1.Runoutcfm=%2").arg(node).arg(stored));
    if (refused)
        return;
    QVERIFY(s->SaveSelections());
    CheckRows(QStringLiteral("%1.Runoutcfm=%2").arg(node).arg(stored));
    QVERIFY(m_runout.calls.contains("cfm " + stored));
}

void TestCfmSnapshot::saveStopsAtARefusal_data()
{
    QTest::addColumn<SnapshotKind>("kind");
    QTest::addColumn<QString>("refusal");
    for (const auto& [kind, name] : {std::pair{SnapshotKind::Supply, "supply"}, std::pair{SnapshotKind::Return, "return"}}) {
        QTest::addRow("%s: the editor refuses the airflow", name) << kind << "cfm";
        QTest::addRow("%s: the editor refuses the room", name) << kind << "room";
    }
    QTest::newRow("supply: the runout's airflow below 0") << SnapshotKind::Supply << "below";
}

void TestCfmSnapshot::saveStopsAtARefusal()
{
    QFETCH(SnapshotKind, kind);
    QFETCH(QString, refusal);
    const bool supply = kind == SnapshotKind::Supply;
    const int node = supply ? 4 : 6;
    // The supply snapshot saves the runout's own airflow (95) over the room's 110.
    m_runout.cfm = refusal == "below" ? "-5" : "95";
    auto s = open(kind, supply ? "n4" : "n6");
    if (!supply)
        edit(*s, "Bath", CfmSnapshot::Include, "-1");
    const QString rows = NodeText(node, "AlNode") + " " + NodeText(node, "Runoutcfm") + " " + NodeText(node, "includedCfm");
    m_root->prompter.shown.clear();
    m_runout.calls.clear();
    m_runout.refuses = refusal;
    QVERIFY(!s->SaveSelections());
    // The window stays open, nothing of the snapshot's own is written and the editor
    // is not renamed or saved.
    QVERIFY(m_runout.down);
    QCOMPARE(NodeText(node, "AlNode") + " " + NodeText(node, "Runoutcfm") + " " + NodeText(node, "includedCfm"), rows);
    QVERIFY2(!m_runout.calls.contains("SaveNode") && !m_runout.calls.contains("PopDuctInfo"),
             qPrintable(m_runout.calls.join('|')));
    if (refusal == "below") {
        QCOMPARE(m_root->prompter.texts(), QStringList{CfmSnapshot::BelowZeroText()});
        QCOMPARE(m_runout.calls, QStringList{});
        return;
    }
    // Once the editor takes it, the same selection saves.
    m_runout.refuses.clear();
    QVERIFY(s->SaveSelections());
    QVERIFY(!m_runout.down);
    CheckRows(supply ? QStringLiteral("4.AlNode=2; 4.Runoutcfm=95") : QStringLiteral("6.Runoutcfm=40"));
    if (!supply)
        QVERIFY(NodeText(6, "includedCfm").startsWith("Bath\t-1\t40"));
}

void TestCfmSnapshot::returnSystemTotalIsItsOwn()
{
    // System 8 gets a return trunk with a return runout of its own.
    InsertNodes(R"(
Node | Parent | Tag        | Name  | CFM  | Runoutcfm
11   | 8      | returntnk  | RT2   | ~    | ~
12   | 11     | ReturnRout | RR-03 | 1000 | 1000
)");
    // As stored (50 + 60), then with RR-01's new airflow.
    auto s = open(SnapshotKind::Return, "n6");
    QCOMPARE(s->fpText3, QStringLiteral("110"));
    edit(*s, "Dining", CfmSnapshot::Include, "-1");
    QCOMPARE(s->fpText3, QStringLiteral("145"));
    // RR-02's window counts RR-01 by its CFM, 50 until its Save Selections; and from
    // the other system's side, only its own.
    auto t = open(SnapshotKind::Return, "n7");
    QCOMPARE(t->fpText3, QStringLiteral("110"));
    QCOMPARE(GetRAInstalledCFM(8), 1000.0);
}

void TestCfmSnapshot::writesNothingOnceItsNodeIsGone_data()
{
    QTest::addColumn<SnapshotKind>("kind");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("writes");
    for (const auto& [kind, name] : {std::pair{SnapshotKind::Supply, "supply"}, std::pair{SnapshotKind::Return, "return"}}) {
        QTest::addRow("%s: still in the tree", name) << kind << "none" << true;
        QTest::addRow("%s: removed", name) << kind << "removed" << false;
        QTest::addRow("%s: number taken by a trunk", name) << kind << "trunk" << false;
        QTest::addRow("%s: number taken by a new runout", name) << kind << "runout" << false;
        QTest::addRow("%s: tree rebuilt over the same rows", name) << kind << "rebuilt" << false;
    }
}

void TestCfmSnapshot::writesNothingOnceItsNodeIsGone()
{
    QFETCH(SnapshotKind, kind);
    QFETCH(QString, change);
    QFETCH(bool, writes);
    const bool supply = kind == SnapshotKind::Supply;
    const QString key = supply ? "n3" : "n6";
    const QString tag = supply ? "runout" : "ReturnRout";
    DesignTree tree;
    auto build = [&tree] {
        tree.clear();
        for (const Row& r : app().JobDB.rows("SELECT Node, Parent, Tag, Name FROM nodes WHERE Job='working' ORDER BY Node")) {
            TreeNode* parent = r.value(1).isNull() ? nullptr : tree.find("n" + r.value(1).toString());
            TreeNode* n = tree.add(parent, "n" + r.value(0).toString(), r.value(3).toString());
            tree.setTag(n, r.value(2).toString());
        }
    };
    build();
    app().tree = &tree;
    auto s = open(kind, key);
    if (change != "none") {
        tree.remove(tree.find(key));
        app().JobDB.exec("DELETE FROM nodes WHERE Job='working' AND Node=?", {KeyNumber(key)});
        // The editor shows whatever carries the key now.
        if (change == "trunk" || change == "runout") {
            const QString newTag = change == "trunk" ? (supply ? "trunk" : "returntnk") : tag;
            app().JobDB.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, CFM) VALUES ('working', ?, ?, ?, 'New', '70')",
                             {KeyNumber(key), supply ? 2 : 5, newTag});
            tree.setTag(tree.add(tree.find(supply ? "n2" : "n5"), key, "New"), newTag);
        } else if (change == "rebuilt") {
            app().JobDB.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, CFM) VALUES ('working', ?, ?, ?, 'Same', '70')",
                             {KeyNumber(key), supply ? 2 : 5, tag});
            build();
        }
    }
    const QString before = NodeText(supply ? 3 : 6, "AlNode") + NodeText(supply ? 3 : 6, "Runoutcfm") +
                           NodeText(supply ? 3 : 6, "includedCfm") + NodeText(supply ? 3 : 6, "Tag");
    edit(*s, "Living", CfmSnapshot::Include, "-1");
    m_runout.calls.clear();
    QCOMPARE(s->SaveSelections(), writes);
    const QString after = NodeText(supply ? 3 : 6, "AlNode") + NodeText(supply ? 3 : 6, "Runoutcfm") +
                          NodeText(supply ? 3 : 6, "includedCfm") + NodeText(supply ? 3 : 6, "Tag");
    app().tree = nullptr;
    if (writes) {
        QVERIFY(after != before);
        QVERIFY(m_runout.calls.contains("SaveNode"));
        return;
    }
    QCOMPARE(after, before);
    QCOMPARE(m_runout.calls, QStringList{});
    QCOMPARE(s->reason(), CfmSnapshot::RunoutGoneText());
    QVERIFY(!s->canSave());
    QCOMPARE(s->cell(rowOf(*s, "Living"), CfmSnapshot::Include), QString());
}

QTEST_GUILESS_MAIN(TestCfmSnapshot)
#include "testcfmsnapshot.moc"
