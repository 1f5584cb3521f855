// The airflow snapshot windows on screen, offscreen, over a small job linked to a
// house of the load program. Guards against: a tick in the grid that does not reach
// the row, or a refused tick that stays shown; rows not coloured by their balance;
// the calculator or the right-button edit not reaching the cell; hidden columns
// shown; the close box leaving the editor's button down; an empty room list with
// Save Selections still offered and no word of why; a window that blocks the rest
// of the program or falls behind it.
#include "editors/SupplySnapshot.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/SnapshotWindow.h"
#include "support/CalorinHouse.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "tree/TreeState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// The job rows that every test starts from. Node 3 (SR-01) begins with Runoutcfm 0 and node 4
// (SR-02) with 110. The return runout, node 6, begins at 50, which noRoomsSaysWhy expects to find
// unchanged.
const char* const job = R"(
Node | Parent | Tag        | Name  | unsaved | QueltoSystemName | CFM | AlNode | Runoutcfm
0    | ~      | load       | Job   | 0       | ~                | ~   | ~      | ~
1    | 0      | system     | Main  | 0       | Main Floor       | ~   | ~      | ~
2    | 1      | trunk      | ST    | 0       | ~                | ~   | ~      | ~
3    | 2      | runout     | SR-01 | 0       | ~                | 100 | 0      | 0
4    | 2      | runout     | SR-02 | 0       | ~                | 110 | 2      | 110
5    | 1      | returntnk  | RT    | 0       | ~                | ~   | ~      | ~
6    | 5      | ReturnRout | RR-01 | 0       | ~                | 50  | ~      | 50
)";

// Logs each setCfm, setRoom and SaveNode call in order in calls, so a test can check what the
// window pushed back and in which order. It also records the editor's snapshot button state in
// down. Both setters always return true, so the editor never refuses a value.
class FakeRunout : public SnapshotRunout {
public:
    // Returned as txtID. Tests set it to n4 or n6 to pick which runout row the window serves, and
    // CloseUnless compares against it.
    QString key = QStringLiteral("n3");
    // Starts true, as if the editor's button were already pressed. Each way of closing the window
    // is expected to set it false.
    bool down = true;
    QStringList calls;
    QString txtID() const override { return key; }
    QString cfmText() const override { return QStringLiteral("100"); }
    bool setCfm(const QString& t) override { calls << "cfm " + t; return true; }
    bool setRoom(const QString& t) override { calls << "room " + t; return true; }
    void PopDuctInfo() override {}
    void PopNames() override {}
    void SaveNode() override { calls << "SaveNode"; }
    void setSnapshotButtonDown(bool d) override { down = d; }
};

// Finds a row by the room name in column 0, so the tests do not depend on row order. Returns
// nullptr when no row has that name.
QTableWidgetItem* cellOf(QTableWidget* g, const QString& room, int column)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == room)
            return g->item(r, column);
    return nullptr;
}

} // namespace

class TestSnapshotWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void supplyWindow();
    void calculatorAndRightButton();
    void returnWindowAndCloseBox();
    void noRoomsSaysWhy();

private:
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<CalorinHouse> m_house;
    std::unique_ptr<QWidget> m_owner;
    FakeRunout m_runout;
    // A QPointer clears itself when the window is deleted. That is how QTRY_VERIFY(!m_window) sees
    // the window close after Save, the close box or a toggle.
    QPointer<SnapshotWindow> m_window;
};

// Runs before each test slot, so every test gets a fresh database, a freshly linked house and a
// shown 1280x800 owner window.
void TestSnapshotWindow::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
    // Sends prompts to the root's prompter, so tests can compare the shown texts instead of
    // blocking on a dialog.
    app().prompter = &m_root->prompter;
    InsertNodes(QString::fromLatin1(job));
    m_house = std::make_unique<CalorinHouse>(m_root->root());
    m_house->link();
    m_owner = std::make_unique<QWidget>();
    m_owner->resize(1280, 800);
    m_owner->show();
    // The member outlives each test function, so its key, calls and down are reset here. Without
    // this they would carry over from one test to the next.
    m_runout = FakeRunout();
}

// Frees the objects in the reverse of the order init made them: owner, then house, then data root.
void TestSnapshotWindow::cleanup()
{
    m_owner.reset();
    m_house.reset();
    m_root.reset();
}

void TestSnapshotWindow::supplyWindow()
{
    // The last argument is the button state. true opens the window, and noRoomsSaysWhy passes
    // false to close it.
    SnapshotWindow::Toggle(m_window, SnapshotKind::Supply, m_runout, m_owner.get(), true);
    QVERIFY(m_window && m_window->isVisible());
    QVERIFY(!m_window->isModal());
    QVERIFY(m_window->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Supply CFM Snapshot"));
    QTableWidget* g = m_window->grid();
    QCOMPARE(g->rowCount(), 4);
    // The supply window hides only column 6. The return window also hides columns 4 and 5.
    QVERIFY(g->isColumnHidden(6) && !g->isColumnHidden(4) && !g->isColumnHidden(5));
    QCOMPARE(g->horizontalHeaderItem(3)->text(), QStringLiteral("CFM this Runout"));
    QCOMPARE(cellOf(g, "Kitchen", 5)->text(), QStringLiteral("140"));
    // Kitchen's column 5 reads 140 and its name cell is red. After Bath is ticked, its column 5
    // reads 0 and its cell takes the palette's base colour.
    QCOMPARE(cellOf(g, "Kitchen", 0)->background().color(), QColor(255, 128, 128));

    // Setting the check state on the item takes the same itemChanged path as a click in the grid.
    cellOf(g, "Bath", 1)->setCheckState(Qt::Checked);
    QCOMPARE(cellOf(g, "Bath", 3)->text(), QStringLiteral("40"));
    QCOMPARE(cellOf(g, "Bath", 5)->text(), QStringLiteral("0"));
    QCOMPARE(cellOf(g, "Bath", 0)->background().color(), m_window->palette().color(QPalette::Base));
    QCOMPARE(m_window->box(1)->text() + " " + m_window->box(2)->text(), QStringLiteral("40 Bath"));
    // The row is written at the tick itself, before Save: node 3 goes from Runoutcfm 0 to 40.
    CheckRows("3.AlNode=5; 3.Runoutcfm=40");

    // The second tick is refused and shown unticked.
    cellOf(g, "Living", 1)->setCheckState(Qt::Checked);
    // The supply window takes one room per runout, so a second tick brings up OneRoomText and is
    // undone on screen.
    QCOMPARE(m_root->prompter.texts(), QStringList{SupplySnapshot::OneRoomText()});
    QCOMPARE(cellOf(g, "Living", 1)->checkState(), Qt::Unchecked);

    m_window->grab().save("/tmp/snapshot-supply.png");
    // Save hands the editor the airflow, then the room, then SaveNode, in that order. It then
    // closes the window and raises the button.
    m_window->saveButton()->click();
    QTRY_VERIFY(!m_window);
    QVERIFY(!m_runout.down);
    QCOMPARE(m_runout.calls, (QStringList{"cfm 40", "room Bath", "SaveNode"}));
}

void TestSnapshotWindow::calculatorAndRightButton()
{
    // Serves SR-02, whose row starts at Runoutcfm 110.
    m_runout.key = "n4";
    SnapshotWindow::Toggle(m_window, SnapshotKind::Supply, m_runout, m_owner.get(), true);
    QTableWidget* g = m_window->grid();
    QTableWidgetItem* kitchen = cellOf(g, "Kitchen", 3);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(kitchen).center());
    CalcPopup* calc = m_window->findChild<CalcPopup*>();
    QVERIFY(calc && calc->isVisible());
    // C clears the calculator, then 57.456 is entered. The cell shows 57.46 while the row stores
    // 57.
    for (const char* k : {"C", "5", "7", ".", "4", "5", "6", "Enter"})
        calc->press(QString::fromLatin1(k));
    QCOMPARE(cellOf(g, "Kitchen", 3)->text(), QStringLiteral("57.46"));
    CheckRows("4.AlNode=2; 4.Runoutcfm=57");

    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualItemRect(cellOf(g, "Kitchen", 3)).center());
    QVERIFY(g->isPersistentEditorOpen(g->currentIndex()) || g->viewport()->findChild<QLineEdit*>());
    QCOMPARE(g->currentItem(), cellOf(g, "Kitchen", 3));
    // Setting the text is what committing the edit does. "1,000" is refused as not a number, and
    // both the cell (57.46) and the row (57) keep their values.
    g->currentItem()->setText("1,000"); // what the committed edit does
    QCOMPARE(m_root->prompter.texts(), QStringList{CfmSnapshot::NotANumberText()});
    QCOMPARE(cellOf(g, "Kitchen", 3)->text(), QStringLiteral("57.46"));
    CheckRows("4.Runoutcfm=57");

    // The editor loads another runout: the window closes and the button goes up.
    SnapshotWindow::CloseUnless(m_window, "n4");
    QVERIFY(m_window);
    SnapshotWindow::CloseUnless(m_window, "n3");
    QVERIFY(!m_window);
    QVERIFY(!m_runout.down);
}

void TestSnapshotWindow::returnWindowAndCloseBox()
{
    m_runout.key = "n6";
    SnapshotWindow::Toggle(m_window, SnapshotKind::Return, m_runout, m_owner.get(), true);
    QTableWidget* g = m_window->grid();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Return CFM Snapshot"));
    QVERIFY(g->isColumnHidden(4) && g->isColumnHidden(5) && g->isColumnHidden(6));
    // The return window accepts several ticks. Box 1 and box 3 read the sum, 425, and box 2 lists
    // the rooms joined by ", ".
    for (const char* room : {"Bath", "Dining", "Living"})
        cellOf(g, room, 1)->setCheckState(Qt::Checked);
    QCOMPARE(m_window->box(1)->text(), QStringLiteral("425"));
    QCOMPARE(m_window->box(2)->text(), QStringLiteral("Bath, Dining, Living"));
    QCOMPARE(m_window->box(3)->text(), QStringLiteral("425"));
    QCOMPARE(m_window->box(4)->text(), QStringLiteral("675"));
    QCOMPARE(cellOf(g, "Kitchen", 0)->background().color(), QColor(128, 128, 255));
    QCOMPARE(cellOf(g, "Bath", 0)->background().color(), m_window->palette().color(QPalette::Base));
    CheckRows("6.Runoutcfm=425");
    m_window->grab().save("/tmp/snapshot-return.png");
    QVERIFY(m_runout.down);
    // The close box raises the button but pushes nothing into the editor, so calls stays empty.
    // The row keeps the 425 already written at the ticks.
    m_window->close();
    QTRY_VERIFY(!m_window);
    QVERIFY(!m_runout.down);
    QVERIFY(m_runout.calls.isEmpty());
}

void TestSnapshotWindow::noRoomsSaysWhy()
{
    // Clearing the load-program job leaves the window with no rooms. Save is then disabled, the
    // label says why, and box 1 shows the editor's own cfmText, 100.
    treeState().CalorinTempJob.clear();
    m_runout.key = "n6";
    SnapshotWindow::Toggle(m_window, SnapshotKind::Return, m_runout, m_owner.get(), true);
    QVERIFY(m_window);
    QCOMPARE(m_window->grid()->rowCount(), 0);
    QVERIFY(!m_window->saveButton()->isEnabled());
    QVERIFY(!m_window->reasonLabel()->isHidden());
    QVERIFY(m_window->reasonLabel()->text().contains("not linked"));
    CheckRows("6.Runoutcfm=50");
    QCOMPARE(m_window->box(1)->text(), QStringLiteral("100")); // the editor's airflow, unchanged
    m_window->grab().save("/tmp/snapshot-empty.png");
    // The button going up closes it.
    SnapshotWindow::Toggle(m_window, SnapshotKind::Return, m_runout, m_owner.get(), false);
    QVERIFY(!m_window);
    QVERIFY(!m_runout.down);
}

QTEST_MAIN(TestSnapshotWindow)
#include "testsnapshotwindow.moc"
