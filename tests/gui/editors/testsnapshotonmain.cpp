// The airflow snapshots on the real main window, offscreen, with the house of the
// load program linked as the customer page's import links it. Guards against: a
// runout page whose "..." button does not open the snapshot, or whose Save
// Selections leaves the airflow, room, name or size of the runout behind; return
// ticks that do not come back at the next opening; a snapshot left open (and
// writing) when the editor goes on to another runout; an airflow below 0 typed into
// the grid and written; Save Selections that closes the window and writes the
// selection although the editor refused the airflow or the room (a busy database,
// a fitting list past 32767 ft, the room's write alone stopped by another
// program), so that the rows disagree, or that says nothing of why; a job linked
// to no load-program job, or to one without systems, sent to choose a system from a
// list that cannot have one; 400 nines typed or pasted into the grid taken as 0 and saved into the
// runout; a snapshot that reads the file the import opened instead of the file at
// the load program's path now, calls a busy file missing, or tells a failure twice
// or in other words than the Import; a runout silently ticked on a room of another
// load job, or on whatever room took its room's number; an opening that writes a
// return runout's airflow; a room with decimals served in full shown short of air;
// a room shown balanced while its runouts carry more (a CFM typed on a runout's page
// after the snapshot), a CFM too large to hold counted as 0, and a system's return
// total counted from the whole numbers Runoutcfm keeps;
// Save Selections with no room ticked emptying a room and airflow typed by hand, or
// a room given earlier that is not listed now, or keeping what an airflow typed or
// calculated and cleared again in the window wrote; a return runout's snapshot that
// shows its rooms served in full, and the rooms' sum as its Installed CFM, while the
// runout carries another CFM typed on its page; a resumed job whose number the load
// program does not hold told that the load calculation lists no room; a system page
// that offers (and stores) the systems of a load job the job is not linked to.
#include "support/ResumedJob.h"
#include "support/CalorinHouse.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "support/FitChecks.h"
#include "support/DropDownChecks.h"
#include "backup/RestoreRun.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/SystemPage.h"
#include "gui/jobinfo/OpenJobDialog.h"
#include "jobinfo/SetupSettings.h"
#include "sizing/AirflowSums.h"
#include "editors/SupplySnapshot.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/SnapshotWindow.h"
#include "gui/jobinfo/CustInfoEditor.h"
#include "gui/jobinfo/JobListWidget.h"
#include "gui/mainwindow/CommandBars.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QClipboard>
#include <QGroupBox>
#include <QStyle>
#include <QTableView>
#include <QDir>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>
#include <cstdio>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 (linked to the house's "Main Floor") with the return trunk
// 2 over the return runouts 3 and 4, and the supply trunk 5 over the runouts 6, 7
// and 11; runout 7 takes 110 CFM of the Kitchen (the house's room 2). System 8
// (linked to "Upper Floor") has the supply trunk 9 and the return trunk 10, without
// runouts.
const char* const job = R"(
Node | Parent | Tag        | Name       | unsaved | Expanded | ESP | CPL | CFM  | QueltoSystemName | ductposition | pipeTEL | PipePosTEL
0    | ~      | load       | 2. Plenara | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
1    | 0      | system     | Basement   | 0       | 1        | 0.6 | 0.1 | 1000 | Main Floor       | ~            | ~       | ~
2    | 1      | returntnk  | RT-01      | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
3    | 2      | ReturnRout | RR-01      | 0       | 0        | ~   | ~   | 100  | ~                | 1            | 10      | 5
4    | 2      | ReturnRout | RR-02      | 0       | 0        | ~   | ~   | 50   | ~                | 2            | 10      | 8
5    | 1      | trunk      | ST-01      | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
6    | 5      | runout     | SR-01      | 0       | 0        | ~   | ~   | 100  | ~                | 1            | 10      | 5
7    | 5      | runout     | SR-02      | 0       | 0        | ~   | ~   | 110  | ~                | 2            | 10      | 8
8    | 0      | system     | Attic      | 0       | 1        | 0.5 | 0.1 | 400  | Upper Floor      | ~            | ~       | ~
9    | 8      | trunk      | ST-A       | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
10   | 8      | returntnk  | RT-A       | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
11   | 5      | runout     | SR-03      | 0       | 0        | ~   | ~   | ~    | ~                | 3            | 10      | 12
)";

QTableWidgetItem* cellOf(QTableWidget* g, const QString& room, int column)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 0)->text() == room)
            return g->item(r, column);
    return nullptr;
}

// The runout's columns a snapshot save changes, as one text; without its name, which
// the editor writes with an airflow it takes.
QString savedColumns(int node, bool name = true)
{
    QStringList out;
    for (const char* c : {"CFM", "roomname", "Name", "AlNode", "Runoutcfm", "includedCfm"})
        if (name || qstrcmp(c, "Name") != 0)
            out << NodeValue(node, c).toString();
    return out.join('|');
}

// Every working row, every column, in table order.
QString workingRows()
{
    QString out;
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT * FROM nodes WHERE Job='working' ORDER BY rowid"))) {
        for (int i = 0; i < r.count(); ++i)
            out += r.fieldName(i) + QLatin1Char('=') + r.value(i).toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
    }
    return out;
}

// A click on the room's Include box, as the user ticks or unticks it.
void clickInclude(QTableWidget* g, const QString& room)
{
    QTableWidgetItem* item = cellOf(g, room, 1);
    QVERIFY(item);
    g->scrollToItem(item);
    const QRect cell = g->visualItemRect(item);
    const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
    const int box = g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g);
    const Qt::CheckState before = item->checkState();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + margin + box / 2, cell.center().y()));
    QVERIFY(cellOf(g, room, 1)->checkState() != before);
}

// Each room's colour: "h" highlighted, "." the window's own.
QString colours(SnapshotWindow* w)
{
    QString out;
    QTableWidget* g = w->grid();
    for (int r = 0; r < g->rowCount(); ++r)
        out += g->item(r, 0)->background().color() == w->palette().color(QPalette::Base) ? QLatin1Char('.')
                                                                                       : QLatin1Char('h');
    return out;
}

// One column of every room row, joined by blanks.
QString column(QTableWidget* g, int c)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << (g->item(r, c)->text().isEmpty() ? QStringLiteral("_") : g->item(r, c)->text());
    return out.join(QLatin1Char(' '));
}

// Types text into the room's CFM this Runout, as the user edits it in place (right
// button) and presses Enter.
void typeAirflow(QTableWidget* g, const QString& room, const QString& text)
{
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualItemRect(cellOf(g, room, 3)).center());
    QLineEdit* cell = nullptr;
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            cell = e;
    QVERIFY(cell);
    cell->selectAll();
    QTest::keyClicks(cell, text);
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit queued
}

QString ticks(QTableWidget* g)
{
    QString out;
    for (int r = 0; r < g->rowCount(); ++r)
        out += g->item(r, 1)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
    return out;
}

} // namespace

class TestSnapshotOnMain : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init();
    void cleanup();
    void supplyRunoutTakesOneRoom();
    void returnRunoutTakesThreeRooms();
    void newJobClosesTheSnapshot();
    void refusedAirflowKeepsTheWindowOpen_data();
    void refusedAirflowKeepsTheWindowOpen();
    void shortHoldDuringSaveIsWaitedOut_data();
    void shortHoldDuringSaveIsWaitedOut();
    void noSystemChosenSaysWhatToDo_data();
    void noSystemChosenSaysWhatToDo();
    void airflowTooLargeToHoldRefused_data();
    void airflowTooLargeToHoldRefused();
    void loadProgramFailureToldAsTheImportTellsIt_data();
    void loadProgramFailureToldAsTheImportTellsIt();
    void reopenedAfterTheLoadProgramChanged_data();
    void reopenedAfterTheLoadProgramChanged();
    void decimalRoomsServedInFull_data();
    void decimalRoomsServedInFull();
    void reopenedJobNamesItsLoadJobs_data();
    void reopenedJobNamesItsLoadJobs();
    void saveSelectionsWithNoRoomTicked_data();
    void saveSelectionsWithNoRoomTicked();
    void roomInstalledIsWhatItsRunoutsCarry_data();
    void roomInstalledIsWhatItsRunoutsCarry();
    void returnSystemTotalKeepsDecimals();
    void returnRunoutCarriesOtherThanItsRooms_data();
    void returnRunoutCarriesOtherThanItsRooms();
    void resumedJobWhoseNumberNoLoadJobHas_data();
    void resumedJobWhoseNumberNoLoadJobHas();
    void systemListIsTheSnapshotsLoadJob_data();
    void systemListIsTheSnapshotsLoadJob();

private:
    template <class Page>
    Page* show(const QString& key)
    {
        NodeClick(m_window->tree()->find(key));
        return qobject_cast<Page*>(m_window->editorArea()->currentWidget());
    }
    // Shows the runout's page, clicks its snapshot button and gives the window it
    // opened; null when the page or the window is missing.
    SnapshotWindow* openSnapshot(int node, RunoutPageBase*& page)
    {
        const QString key = QStringLiteral("n%1").arg(node);
        const bool isSupply = m_window->tree()->find(key)->tag() == QLatin1String("runout");
        RunoutPage* supply = isSupply ? show<RunoutPage>(key) : nullptr;
        ReturnRunoutPage* back = isSupply ? nullptr : show<ReturnRunoutPage>(key);
        page = supply ? static_cast<RunoutPageBase*>(supply) : back;
        if (!page)
            return nullptr;
        QTest::mouseClick(page->snapshotButton(), Qt::LeftButton);
        return supply ? supply->snapshotWindow() : back->snapshotWindow();
    }
    // Opens the runout's snapshot, which lists no room, says why in these words and
    // saves nothing; its picture is kept at 1024x700 under the name given; Cancel.
    void openWithNoRoom(int node, const QString& words, const QString& picture)
    {
        RunoutPageBase* p = nullptr;
        SnapshotWindow* w = openSnapshot(node, p);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->grid()->rowCount(), 0);
        QCOMPARE(w->reasonLabel()->text(), words);
        QVERIFY(!w->saveButton()->isEnabled());
        if (!picture.isEmpty()) {
            w->resize(1024, 700);
            QCoreApplication::processEvents();
            KeepPicture(w, picture);
        }
        QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
    }
    // Links the open job to a saved job of the load program as the user does it on
    // the customer page: Import, the job's row, Select.
    void selectLoadJob(const QString& number)
    {
        NodeClick(m_window->tree()->find("custinfo"));
        auto* c = dynamic_cast<frmCustInfo*>(m_window->editorArea()->currentWidget());
        QVERIFY(c);
        QTest::mouseClick(c->importButton(), Qt::LeftButton);
        QVERIFY(c->selectPanel()->isVisible());
        QTableView* jobs = c->jobList()->grid();
        for (int r = 0; r < jobs->model()->rowCount(); ++r) {
            const QModelIndex i = jobs->model()->index(r, 1);
            if (i.data().toString() == number)
                QTest::mouseClick(jobs->viewport(), Qt::LeftButton, {}, jobs->visualRect(i).center());
        }
        QTest::mouseClick(c->selectButton(), Qt::LeftButton);
        QCOMPARE(treeState().CalorinJob, number);
    }
    // File > Open (Ctrl+O), the saved job's row and Open, the job in hand not saved.
    void openSavedJob(const QString& number)
    {
        QTest::keyClick(m_window.get(), Qt::Key_O, Qt::ControlModifier);
        frmOpen* open = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* o = qobject_cast<frmOpen*>(w); o && o->isVisible())
                open = o;
        QVERIFY(open);
        QTableView* jobs = open->findChild<JobListWidget*>()->grid();
        for (int r = 0; r < jobs->model()->rowCount(); ++r) {
            const QModelIndex i = jobs->model()->index(r, 1);
            if (i.data().toString() == number)
                QTest::mouseClick(jobs->viewport(), Qt::LeftButton, {}, jobs->visualRect(i).center());
        }
        m_root->prompter.answers = {Answer::No}; // should the job in hand be offered for saving
        QTest::mouseClick(open->findChild<QPushButton*>("vaOpen1"), Qt::LeftButton);
        m_root->prompter.answers.clear();
        QTRY_VERIFY(!open->isVisible());
        QCOMPARE(m_window->editors()->jobNumber(), number);
    }
    // The tree's pop-up, shown by a right press on the node, and one of its items
    // clicked.
    void popupItem(const char* tool, const QString& key)
    {
        QWidget* vp = m_window->treeView()->viewport();
        const QModelIndex i = m_window->treeModel()->indexOf(m_window->tree()->find(key));
        m_window->treeView()->scrollTo(i);
        const QPoint at = m_window->treeView()->visualRect(i).center();
        QMenu* menu = m_window->findChild<CommandBars*>()->menu("popTreeRight");
        QTest::mousePress(vp, Qt::RightButton, {}, at);
        QTest::mouseRelease(vp, Qt::RightButton, {}, at);
        QTRY_VERIFY(menu->isVisible());
        QAction* item = m_window->findChild<CommandBars*>()->action(QString::fromLatin1(tool));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!menu->isVisible());
    }
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<CalorinHouse> m_house;
    std::unique_ptr<frmMain> m_window;
};

void TestSnapshotOnMain::init()
{
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
    m_house = std::make_unique<CalorinHouse>(m_root->root());
    m_house->link();
    QCOMPARE(treeState().CalorinTempJob, QStringLiteral("H-1"));
    app().JobDB.exec("UPDATE nodes SET AlNode=2, Runoutcfm=110 WHERE Node=7");
}

void TestSnapshotOnMain::cleanup()
{
    m_window.reset();
    m_house.reset();
    m_root.reset();
}

void TestSnapshotOnMain::supplyRunoutTakesOneRoom()
{
    auto* p = show<RunoutPage>("n6");
    QVERIFY(p);
    p->snapshotButton()->click();
    SnapshotWindow* w = p->snapshotWindow();
    QVERIFY(w && w->isVisible());
    QTableWidget* g = w->grid();
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(cellOf(g, "Kitchen", 4)->text() + " " + cellOf(g, "Kitchen", 5)->text(), QStringLiteral("110 140"));
    cellOf(g, "Living", 1)->setCheckState(Qt::Checked);
    QCOMPARE(cellOf(g, "Living", 3)->text(), QStringLiteral("110"));
    QCOMPARE(cellOf(g, "Living", 4)->text() + " " + cellOf(g, "Living", 5)->text(), QStringLiteral("110 190"));
    QCOMPARE(cellOf(g, "Living", 0)->background().color(), QColor(255, 128, 128));
    CheckRows("6.AlNode=3; 6.Runoutcfm=110; 6.CFM=100");
    // A second room is refused.
    cellOf(g, "Bath", 1)->setCheckState(Qt::Checked);
    QVERIFY(m_root->prompter.texts().contains(SupplySnapshot::OneRoomText()));
    QCOMPARE(ticks(g), QStringLiteral("...x"));
    // The whole balance of a room: the row turns to the window colour.
    cellOf(g, "Living", 3)->setText("300");
    QCOMPARE(cellOf(g, "Living", 5)->text(), QStringLiteral("0"));
    QCOMPARE(cellOf(g, "Living", 0)->background().color(), w->palette().color(QPalette::Base));
    w->grab().save("/tmp/snapshot-supply-main.png");

    w->saveButton()->click();
    QTRY_VERIFY(!p->snapshotWindow());
    QVERIFY(!p->snapshotButton()->isChecked());
    QCOMPARE(p->roomBox()->text(), QStringLiteral("Living"));
    QCOMPARE(m_window->tree()->find("n6")->text(), QStringLiteral("SR-01-Living-300 CFM"));
    CheckRows("6.AlNode=3; 6.Runoutcfm=300; 6.CFM=300; 6.roomname=Living; 6.Name=SR-01-Living-300 CFM");
    QVERIFY(NodeValue(6, "DuctDia").toInt() > 0);

    // The other runout's own room, ticked at its opening; the window closes when
    // the editor goes on to another runout.
    auto* q = show<RunoutPage>("n7");
    q->snapshotButton()->click();
    QCOMPARE(ticks(q->snapshotWindow()->grid()), QStringLiteral("..x."));
    show<RunoutPage>("n6");
    QTRY_VERIFY(!q->snapshotWindow());
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::returnRunoutTakesThreeRooms()
{
    auto* p = show<ReturnRunoutPage>("n3");
    QVERIFY(p);
    p->snapshotButton()->click();
    SnapshotWindow* w = p->snapshotWindow();
    QVERIFY(w && w->isVisible());
    QVERIFY(p->snapshotButton()->isChecked());
    QTableWidget* g = w->grid();
    QCOMPARE(g->rowCount(), 4);
    for (const char* room : {"Bath", "Dining", "Living"})
        cellOf(g, room, 1)->setCheckState(Qt::Checked);
    QCOMPARE(w->box(1)->text(), QStringLiteral("425"));
    QCOMPARE(cellOf(g, "Kitchen", 0)->background().color(), QColor(128, 128, 255));
    CheckRows("3.Runoutcfm=425; 3.CFM=100");
    w->grab().save("/tmp/snapshot-return-main.png");

    w->saveButton()->click();
    QTRY_VERIFY(!p->snapshotWindow());
    QVERIFY(!p->snapshotButton()->isChecked());
    QCOMPARE(p->cfmBox()->text(), QStringLiteral("425"));
    QCOMPARE(p->roomBox()->text(), QStringLiteral("Bath, Dining, Living"));
    QCOMPARE(m_window->tree()->find("n3")->text(), QStringLiteral("RR-01-Bath, Dining, Living-425 CFM"));
    CheckRows("3.CFM=425; 3.roomname=Bath, Dining, Living; 3.Runoutcfm=425; 3.Name=RR-01-Bath, Dining, Living-425 CFM");
    QVERIFY(NodeValue(3, "DuctDia").toInt() > 0);
    QCOMPARE(NodeValue(3, "includedCfm").toString().count("\t-1\t"), 3);

    // The ticks come back at the next opening, by room name.
    p->snapshotButton()->click();
    QVERIFY(p->snapshotWindow());
    QCOMPARE(ticks(p->snapshotWindow()->grid()), QStringLiteral("xx.x"));

    // The editor goes on to another runout: the window closes and RR-01 keeps its rooms.
    auto* q = show<ReturnRunoutPage>("n4");
    QCOMPARE(q, p);
    QTRY_VERIFY(!p->snapshotWindow());
    QVERIFY(!p->snapshotButton()->isChecked());
    CheckRows("3.CFM=425; 3.Runoutcfm=425; 4.CFM=50");
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::newJobClosesTheSnapshot()
{
    auto* p = show<ReturnRunoutPage>("n3");
    p->snapshotButton()->click();
    QPointer<SnapshotWindow> w = p->snapshotWindow();
    QVERIFY(w);
    m_root->prompter.answers = {Answer::Yes, Answer::No};
    NewJob();
    QTRY_VERIFY(!w);
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::refusedAirflowKeepsTheWindowOpen_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("supply, database busy") << 6 << "busy";
    QTest::newRow("return, database busy") << 3 << "busy";
    QTest::newRow("return, fitting list past 32767 ft") << 4 << "list";
    // The runout's CFM is what the tick gives it already: only the room is written,
    // and another program reading the database stops that write alone.
    QTest::newRow("supply, the room's write alone stopped by another program") << 6 << "room";
    QTest::newRow("return, the room's write alone stopped by another program") << 3 << "room";
}

void TestSnapshotOnMain::refusedAirflowKeepsTheWindowOpen()
{
    QFETCH(int, node);
    QFETCH(QString, refusal);
    const bool supply = node == 6;
    const QString share = supply ? QStringLiteral("110") : QStringLiteral("300");
    if (refusal == "list") {
        const QString row = QStringLiteral("1\t4-A\tx\t20000\t20000\t4\t0");
        app().JobDB.exec("UPDATE nodes SET roomloads=? WHERE Node=?", {row + "\r\n" + row, node});
    }
    if (refusal == "room")
        app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=?", {share, node});
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(node, p);
    QVERIFY(w);
    QTableWidget* g = w->grid();
    cellOf(g, "Living", 1)->setCheckState(Qt::Checked);

    // An airflow below 0 typed into the grid is refused in the editors' words.
    m_root->prompter.shown.clear();
    const QString before = savedColumns(node);
    QTableWidgetItem* living = cellOf(g, "Living", 3);
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualItemRect(living).center());
    auto* cell = g->viewport()->findChild<QLineEdit*>();
    QVERIFY(cell);
    cell->selectAll();
    QTest::keyClicks(cell, "-50");
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit queued
    QCOMPARE(m_root->prompter.texts(), QStringList{CfmSnapshot::BelowZeroText()});
    QCOMPARE(cellOf(g, "Living", 3)->text(), share);
    QCOMPARE(savedColumns(node), before);

    // Save Selections with an airflow the editor does not take: the window stays
    // open, nothing is written, the editor keeps its airflow and room.
    const QString cfm = p->cfmBox()->text();
    const QString room = p->roomBox()->text();
    const QString savedColumnsBefore = savedColumns(node, false);
    m_root->prompter.shown.clear();
    m_root->prompter.answers = {Answer::Ok};
    {
        std::unique_ptr<Writer> writer;
        std::unique_ptr<WriterProcess> holder;
        bool held = false;
        QMetaObject::Connection takes, releases;
        if (refusal == "busy") {
            app().JobDB.scalar("PRAGMA busy_timeout=100");
            writer = std::make_unique<Writer>(app().JobDB.path());
        } else if (refusal == "room") {
            // Another program holds the database while the room alone is written:
            // it takes it once the airflow is in (the moment the tree shows the
            // runout's new room) and lets it go as soon as the failure is told, so
            // that nothing else stands in the way of what follows.
            app().JobDB.scalar("PRAGMA busy_timeout=100");
            const TreeNode* runout = m_window->tree()->find(QStringLiteral("n%1").arg(node));
            takes = connect(m_window->tree(), &DesignTree::changed, this, [&](TreeNode* n) {
                if (n == runout && !held && n->text().contains("Living")) {
                    holder = std::make_unique<WriterProcess>(app().JobDB.path());
                    held = holder->holds();
                }
            });
            releases = connect(m_window->statusBar(), &QStatusBar::messageChanged, this, [&](const QString& m) {
                if (m.contains("in use by another program"))
                    holder.reset();
            });
        }
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        disconnect(takes);
        disconnect(releases);
        if (refusal == "room")
            QVERIFY(held);
    }
    QVERIFY(supply ? static_cast<RunoutPage*>(p)->snapshotWindow() : static_cast<ReturnRunoutPage*>(p)->snapshotWindow());
    QVERIFY(w->isVisible());
    QVERIFY(p->snapshotButton()->isChecked());
    if (refusal == "room") {
        // The airflow went in as it was; the room did not.
        QCOMPARE(savedColumns(node, false), savedColumnsBefore);
        QVERIFY2(!NodeText(node, "Name").contains("Living"), qPrintable(NodeText(node, "Name")));
    } else {
        QCOMPARE(savedColumns(node), before);
    }
    QCOMPARE(p->cfmBox()->text(), cfm);
    // A room not written stays in the box as a typed one does, told as not saved.
    QCOMPARE(p->roomBox()->text(), refusal == "room" ? QStringLiteral("Living") : room);
    if (refusal != "list")
        QVERIFY2(m_window->statusBar()->currentMessage().contains("the job database is in use by another program",
                                                                  Qt::CaseInsensitive)
                     && m_window->statusBar()->currentMessage().contains("close the other program", Qt::CaseInsensitive),
                 qPrintable(m_window->statusBar()->currentMessage()));
    else
        QVERIFY2(m_root->prompter.texts().join('|').contains("32767"), qPrintable(m_root->prompter.texts().join('|')));
    if (refusal == "list")
        return;

    // Once the database is free the same selection saves.
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(p->cfmBox()->text(), share);
    QCOMPARE(NodeValue(node, "CFM").toString(), share);
    QCOMPARE(NodeValue(node, "roomname").toString(), QStringLiteral("Living"));
}

void TestSnapshotOnMain::shortHoldDuringSaveIsWaitedOut_data()
{
    QTest::addColumn<int>("node");
    QTest::newRow("supply") << 6;
    QTest::newRow("return") << 3;
}

// Save Selections is a command: another program that holds the database for a
// moment while the room is written is waited out as by the other commands, not
// refused as a key on the page is.
void TestSnapshotOnMain::shortHoldDuringSaveIsWaitedOut()
{
    QFETCH(int, node);
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(node, p);
    QVERIFY(w);
    cellOf(w->grid(), "Living", 1)->setCheckState(Qt::Checked);
    m_window->statusBar()->clearMessage();
    std::unique_ptr<WriterProcess> holder;
    bool held = false;
    const TreeNode* runout = m_window->tree()->find(QStringLiteral("n%1").arg(node));
    // Taken once the airflow is in (the tree shows the new room), let go by the
    // other program itself 400 ms later.
    const auto takes = connect(m_window->tree(), &DesignTree::changed, this, [&](TreeNode* n) {
        if (n == runout && !held && n->text().contains("Living")) {
            holder = std::make_unique<WriterProcess>(app().JobDB.path(), QStringList{}, 400);
            held = holder->holds();
        }
    });
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    disconnect(takes);
    QVERIFY(held);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(NodeValue(node, "roomname").toString(), QStringLiteral("Living"));
    QCOMPARE(p->roomBox()->text(), QStringLiteral("Living"));
    QVERIFY2(!m_window->statusBar()->currentMessage().contains("in use by another program", Qt::CaseInsensitive),
             qPrintable(m_window->statusBar()->currentMessage()));
    QVERIFY(p->statusLine()->text().isEmpty());
}

void TestSnapshotOnMain::noSystemChosenSaysWhatToDo_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("systems"); // the linked load-program job has systems
    QTest::addColumn<QString>("told");
    const QString notLinked = "There are no rooms to choose from: this job is not linked to a job of the load program. "
                              "On the Customer Information page click \"Import\", then \"Use Current Job\" or "
                              "\"Select\"; then choose the system on the System page.";
    const QString notSelected = "No System has been Selected. Please click on the System node and then select a System "
                                "from the System Dropdown.";
    const QString noSystems = "There are no rooms to choose from: the job of the load program this job is linked "
                              "to has no systems. Add a system to it in the load program, or link another job on "
                              "the Customer Information page (click \"Import\", then \"Use Current Job\" or "
                              "\"Select\"); then choose the system on the System page.";
    QTest::newRow("supply, no linked job") << 6 << false << true << notLinked;
    QTest::newRow("return, no linked job") << 3 << false << true << notLinked;
    QTest::newRow("supply, linked, no system chosen") << 6 << true << true << notSelected;
    QTest::newRow("return, linked, no system chosen") << 3 << true << true << notSelected;
    QTest::newRow("supply, linked job without systems") << 6 << true << false << noSystems;
    QTest::newRow("return, linked job without systems") << 3 << true << false << noSystems;
}

// The system page's list is empty while the job is linked to no load-program job,
// or to one without systems: the snapshot says where a system comes from instead of
// sending the user to that list.
void TestSnapshotOnMain::noSystemChosenSaysWhatToDo()
{
    QFETCH(int, node);
    QFETCH(bool, linked);
    QFETCH(bool, systems);
    QFETCH(QString, told);
    if (!linked) {
        treeState().CalorinTempJob.clear();
        treeState().CalorinJob.clear();
    }
    if (!systems) {
        Db house("housenosystems");
        QVERIFY(house.open(m_house->path, false) == 0);
        house.exec("UPDATE nodes SET Tag='block' WHERE Tag='system'");
    }
    app().JobDB.exec("UPDATE nodes SET QueltoSystemName='Select System' WHERE Node=1");
    const QString key = QStringLiteral("n%1").arg(node);
    RunoutPageBase* p = node == 6 ? static_cast<RunoutPageBase*>(show<RunoutPage>(key))
                                  : static_cast<RunoutPageBase*>(show<ReturnRunoutPage>(key));
    QVERIFY(p);
    for (QSize size : {QSize(1280, 800), QSize(1024, 700)}) {
        m_window->resize(size);
        QCoreApplication::processEvents();
        m_root->prompter.shown.clear();
        QTest::mouseClick(p->snapshotButton(), Qt::LeftButton);
        QCOMPARE(m_root->prompter.texts(), QStringList{told});
        QVERIFY(!p->snapshotButton()->isChecked());
        SnapshotWindow* w = node == 6 ? static_cast<RunoutPage*>(p)->snapshotWindow()
                                      : static_cast<ReturnRunoutPage*>(p)->snapshotWindow();
        QVERIFY(!w || !w->isVisible());
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::airflowTooLargeToHoldRefused_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("entry"); // typed, pasted
    QTest::newRow("supply, typed") << 6 << "typed";
    QTest::newRow("supply, pasted") << 6 << "pasted";
    QTest::newRow("return, typed") << 3 << "typed";
}

void TestSnapshotOnMain::airflowTooLargeToHoldRefused()
{
    QFETCH(int, node);
    QFETCH(QString, entry);
    const bool supply = node == 6;
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(node, p);
    QVERIFY(w);
    QTableWidget* g = w->grid();
    cellOf(g, "Living", 1)->setCheckState(Qt::Checked);
    const QString share = supply ? QStringLiteral("110") : QStringLiteral("300");
    QCOMPARE(cellOf(g, "Living", 3)->text(), share);
    const QString before = savedColumns(node);

    m_root->prompter.shown.clear();
    const QString nines(400, QLatin1Char('9'));
    QTableWidgetItem* living = cellOf(g, "Living", 3);
    QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualItemRect(living).center());
    auto* cell = g->viewport()->findChild<QLineEdit*>();
    QVERIFY(cell);
    cell->selectAll();
    if (entry == QLatin1String("typed")) {
        QTest::keyClicks(cell, nines);
    } else {
        QGuiApplication::clipboard()->setText(nines);
        QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    }
    QTest::keyClick(cell, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit queued
    QCOMPARE(m_root->prompter.texts(), QStringList{CfmSnapshot::TooLargeText()});
    QCOMPARE(cellOf(g, "Living", 3)->text(), share);
    QCOMPARE(savedColumns(node), before);

    // What is saved is the share, not the digits.
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(p->cfmBox()->text(), share);
    QCOMPARE(NodeValue(node, "CFM").toString(), share);
    QCOMPARE(NodeValue(node, "Runoutcfm").toInt(), share.toInt());
}

void TestSnapshotOnMain::loadProgramFailureToldAsTheImportTellsIt_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("file"); // what stands at the load program's path
    QTest::addColumn<QString>("said"); // by the Import and the snapshot alike; %1 the path
    const auto unreadable = [](const QString& reason, const QString& remedy) {
        return "The load program's job database %1 could not be read because " + reason +
               ". Nothing was changed.\r\n\r\n" + remedy;
    };
    const QString setPath = "Its path is set in Setup, on the tab \"Company Information\", with \"Select Calorin Path\".";
    const std::pair<const char*, QString> files[] = {
        {"missing", "Error: file %1 not found!"},
        {"folder", unreadable("it is a folder, not a database file", setPath)},
        {"busy", unreadable("the database is busy: another program is using it", "Close the other program and try again.")},
        {"not a database", unreadable("it is not a database", setPath)},
    };
    for (const auto& [file, said] : files) {
        QTest::addRow("supply, %s", file) << 6 << file << said;
        QTest::addRow("return, %s", file) << 3 << file << said;
    }
}

// A load-program file that does not open is told once, in the words the customer
// page's Import uses for the same file; the snapshot opens with no room to take.
void TestSnapshotOnMain::loadProgramFailureToldAsTheImportTellsIt()
{
    QFETCH(int, node);
    QFETCH(QString, file);
    QFETCH(QString, said);
    const QString path = m_house->path;
    if (file != "busy")
        QVERIFY(QFile::remove(path));
    if (file == "folder")
        QVERIFY(QDir().mkpath(path));
    if (file == "not a database") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Job,Name\r\nH-1,Holm\r\n");
    }
    Db holder("holder");
    if (file == "busy") {
        QVERIFY(holder.open(path, false) == 0);
        holder.exec("BEGIN EXCLUSIVE");
    }
    const QString before = savedColumns(node);

    m_root->prompter.shown.clear();
    NodeClick(m_window->tree()->find("custinfo"));
    auto* cust = dynamic_cast<frmCustInfo*>(m_window->editorArea()->currentWidget());
    QVERIFY(cust);
    QTest::mouseClick(cust->importButton(), Qt::LeftButton);
    const QStringList import = m_root->prompter.texts();
    QCOMPARE(import, QStringList{said.arg(path)});
    QVERIFY(!cust->selectPanel()->isVisible());

    m_root->prompter.shown.clear();
    const QString key = QStringLiteral("n%1").arg(node);
    RunoutPageBase* p = node == 6 ? static_cast<RunoutPageBase*>(show<RunoutPage>(key))
                                  : static_cast<RunoutPageBase*>(show<ReturnRunoutPage>(key));
    QVERIFY(p);
    QTest::mouseClick(p->snapshotButton(), Qt::LeftButton);
    QCOMPARE(m_root->prompter.texts(), import);
    for (const Shown& m : m_root->prompter.shown)
        QCOMPARE(m.icon, Icon::Exclamation);
    SnapshotWindow* w = node == 6 ? static_cast<RunoutPage*>(p)->snapshotWindow()
                                  : static_cast<ReturnRunoutPage*>(p)->snapshotWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->reasonLabel()->text(),
             QStringLiteral("The load calculation's database could not be opened: no room can be taken."));
    QVERIFY(!w->saveButton()->isEnabled());
    QCOMPARE(savedColumns(node), before);
}

void TestSnapshotOnMain::reopenedAfterTheLoadProgramChanged_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("rooms");  // the rooms listed when it opens again
    QTest::addColumn<QString>("ticks");
    QTest::addColumn<QString>("notice"); // the window's second line
    QTest::addColumn<QString>("relink"); // what linking another load job told
    const QString gone = "SR-01 was given Dining (load job H-1), which this load calculation does not list.";
    const QString listsNow = "SR-01 was given Dining (load job H-1); the load calculation now lists %1 under that "
                             "room's number: tick it if it is the same room.";
    const QString returnGone = "RR-01 was given Dining, which this load calculation does not list.";
    const QString supplyRelink = "1 runout of this job was given a room that load job %1 does not list as it was "
                                 "given. Its snapshot names the room: tick it there again if it is the same room.";
    // SR-02 keeps no more than the Kitchen's number, which H-2 does not list either.
    const QString twoRelink = "2 runouts of this job were given rooms that load job H-2 does not list as they were "
                              "given. Each one's snapshot names its room: tick it there again if it is the same room.";
    QTest::newRow("supply, same job") << 6 << "same" << "Bath Dining Kitchen Living" << ".x.." << "" << "";
    QTest::newRow("supply, room renamed")
        << 6 << "renamed" << "Bath Dining Rm Kitchen Living" << "...." << listsNow.arg("Dining Rm") << "";
    QTest::newRow("supply, room deleted") << 6 << "deleted" << "Bath Kitchen Living" << "..." << gone << "";
    QTest::newRow("supply, number reused")
        << 6 << "reused" << "Bath Den Kitchen Living" << "...." << listsNow.arg("Den") << "";
    QTest::newRow("supply, another load job with the same numbers")
        << 6 << "another job" << "Bath Dining Kitchen Living" << "...." << listsNow.arg("Dining") << supplyRelink.arg("H-2");
    QTest::newRow("supply, file replaced by a rename") << 6 << "replaced" << "Bath Kitchen Living" << "..." << gone << "";
    QTest::newRow("supply, room renumbered under the same name")
        << 6 << "renumbered" << "Bath Dining Kitchen Living" << "...."
        << "SR-01 was given Dining (load job H-1); the load calculation now lists Dining under another number: tick it "
           "if it is the same room."
        << "";
    QTest::newRow("supply, pasted into another system")
        << 6 << "pasted" << "Bed 1 Bed 2 Hall Kitchen" << "...."
        << "SR-01 was given Dining (load job H-1), which this system's load system Upper Floor does not list: the load "
           "calculation lists it under Main Floor."
        << "";
    // The relink message promises that each snapshot names the room: so it does,
    // also where the load job has no rooms of the system.
    QTest::newRow("supply, another load job without the system")
        << 6 << "no system" << "" << "" << gone << twoRelink;
    QTest::newRow("return, same job") << 3 << "same" << "Bath Dining Kitchen Living" << "xx.x" << "" << "";
    QTest::newRow("return, room renamed")
        << 3 << "renamed" << "Bath Dining Rm Kitchen Living" << "x..x" << returnGone << "";
    QTest::newRow("return, room deleted") << 3 << "deleted" << "Bath Kitchen Living" << "x.x" << returnGone << "";
    QTest::newRow("return, number reused") << 3 << "reused" << "Bath Den Kitchen Living" << "x..x" << returnGone << "";
    // The return side takes its rooms back by name alone.
    QTest::newRow("return, another load job with the same numbers")
        << 3 << "another job" << "Bath Dining Kitchen Living" << "xx.x" << "" << "";
    QTest::newRow("return, file replaced by a rename")
        << 3 << "replaced" << "Bath Kitchen Living" << "x.x" << returnGone << "";
    QTest::newRow("return, room renumbered under the same name")
        << 3 << "renumbered" << "Bath Dining Kitchen Living" << "xx.x" << "" << "";
    QTest::newRow("return, pasted into another system")
        << 3 << "pasted" << "Bed 1 Bed 2 Hall Kitchen" << "...."
        << "RR-01 was given Bath, Dining and Living, which this system's load system Upper Floor does not list; the "
           "load calculation lists rooms of those names under Main Floor."
        << "";
    QTest::newRow("return, another load job without one of its rooms")
        << 3 << "another job without Dining" << "Bath Kitchen Living" << "x.x" << returnGone
        << supplyRelink.arg("H-2");
    QTest::newRow("return, another load job without the system")
        << 3 << "no system" << "" << ""
        << "RR-01 was given Bath, Dining and Living, which this system's load system Main Floor does not list; the "
           "load calculation lists rooms of those names under Main Level."
        << twoRelink;
}

// A runout's snapshot opened again after the load calculation changed under it
// shows the rooms the file at the load program's path lists now, ticks only a room
// that is still the one the runout was given, names the one that is not on its
// second line, and writes nothing, neither at the opening nor at Cancel.
void TestSnapshotOnMain::reopenedAfterTheLoadProgramChanged()
{
    QFETCH(int, node);
    QFETCH(QString, change);
    QFETCH(QString, rooms);
    QFETCH(QString, ticks);
    QFETCH(QString, notice);
    QFETCH(QString, relink);
    const bool supply = node == 6;
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_root->prompter.shown.clear();
    selectLoadJob("H-1");
    QVERIFY2(m_root->prompter.shown.isEmpty(), qPrintable(m_root->prompter.texts().join('|')));
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(node, p);
    QVERIFY(w);
    for (const QString& room : supply ? QStringList{"Dining"} : QStringList{"Bath", "Dining", "Living"})
        clickInclude(w->grid(), room);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!p->snapshotButton()->isChecked());
    CheckRows(supply ? "6.AlNode=4; 6.Runoutcfm=85; 6.roomname=Dining" : "3.Runoutcfm=425; 3.CFM=425");

    if (change == "renamed") {
        m_house->renameRoom(4, "Dining Rm");
    } else if (change == "deleted") {
        m_house->exec("DELETE FROM nodes WHERE Job='H-1' AND Node=4");
    } else if (change == "reused") {
        m_house->exec("DELETE FROM nodes WHERE Job='H-1' AND Node=4");
        m_house->exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, designcfm) VALUES ('H-1', 4, 1, 'room', 'Den', "
                      "'70')");
    } else if (change == "renumbered") {
        m_house->exec("UPDATE nodes SET Node=12 WHERE Job='H-1' AND Node=4");
    } else if (change == "pasted") {
        // A copy of the runout pasted under the other system's trunk.
        popupItem("mnuTreeCopy", QStringLiteral("n%1").arg(node));
        popupItem("mnuTreePaste", supply ? "n9" : "n10");
        node = 12;
        QCOMPARE(m_window->tree()->find("n12")->parent()->key(), supply ? QStringLiteral("n9") : QStringLiteral("n10"));
        NodeClick(m_window->tree()->find("n12")); // its first showing sizes it under its new trunk
    } else if (change.startsWith("another job") || change == "no system") {
        m_house->copyJob("H-2");
        if (change == "another job without Dining")
            m_house->exec("DELETE FROM nodes WHERE Job='H-2' AND Node=4");
        if (change == "no system")
            m_house->exec("UPDATE nodes SET Name='Main Level' WHERE Job='H-2' AND Node=1");
        m_root->prompter.shown.clear();
        selectLoadJob("H-2");
        // The page holds H-1's customer: the relink asks before it changes a box.
        QStringList said = m_root->prompter.texts();
        QVERIFY2(!said.isEmpty() && said.takeFirst().startsWith("Taking the customer of load job H-2 would change"),
                 qPrintable(m_root->prompter.texts().join('|')));
        QCOMPARE(said, relink.isEmpty() ? QStringList{} : QStringList{relink});
    } else if (change == "replaced") {
        // The load program saves into a new file and renames it over the old one.
        const QString saved = m_house->path + ".saving";
        QVERIFY(QFile::copy(m_house->path, saved));
        Db db("housesave");
        QVERIFY(db.open(saved, false) == 0);
        db.exec("DELETE FROM nodes WHERE Job='H-1' AND Node=4");
        db.exec("UPDATE nodes SET designcfm='320' WHERE Job='H-1' AND Node=3");
        db.close();
        QCOMPARE(std::rename(saved.toLocal8Bit().constData(), m_house->path.toLocal8Bit().constData()), 0);
    }

    m_root->prompter.shown.clear();
    const QString before = workingRows();
    w = openSnapshot(node, p);
    QVERIFY(w && w->isVisible());
    QCOMPARE(workingRows(), before);
    QTableWidget* g = w->grid();
    QCOMPARE(column(g, 0), rooms);
    QCOMPARE(::ticks(g), ticks);
    if (change == "replaced")
        QCOMPARE(cellOf(g, "Living", 2)->text(), QStringLiteral("320"));
    auto* line = w->findChild<QLabel*>("notice");
    QCOMPARE(line && line->isVisible() ? line->text() : QString(), notice);
    // No room listed: the line above says why, and nothing can be saved.
    QCOMPARE(w->reasonLabel()->isVisible() ? w->reasonLabel()->text() : QString(),
             rooms.isEmpty() ? QStringLiteral("The load calculation lists no room of the system \"Main Floor\".")
                             : QString());
    QCOMPARE(w->saveButton()->isEnabled(), !rooms.isEmpty());
    QVERIFY(m_root->prompter.shown.isEmpty());
    if (!supply && !rooms.isEmpty())
        QCOMPARE(w->box(3)->text(), QStringLiteral("425")); // the system's return runouts as stored
    if (supply && change == "deleted") {
        m_window->resize(1024, 700);
        w->resize(1024, 700);
        QCoreApplication::processEvents();
        w->grab().save("/tmp/snapshot-room-gone-1024x700.png");
    }
    QTest::mouseClick(w->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!p->snapshotButton()->isChecked());
    QCOMPARE(workingRows(), before);
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::decimalRoomsServedInFull_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QStringList>("take"); // the rooms ticked
    QTest::addColumn<QString>("cells");    // columns 3, 4 and 5 of the rooms (by name), then their colours
    QTest::addColumn<QString>("stored");   // the runout's row after Save Selections
    // Dining 86.5, Bath 38.4, Kitchen 142.6 of which SR-02 takes 110.
    QTest::newRow("supply, 86.5") << 6 << QStringList{"Dining"}
                                  << "_ 86.5 _ _|0 86.5 110 0|38.4 0 32.6 300|h.hh"
                                  << "6.CFM=86.5; 6.Runoutcfm=86; 6.AlNode=4";
    QTest::newRow("supply, 38.4") << 6 << QStringList{"Bath"} << "38.4 _ _ _|38.4 0 110 0|0 86.5 32.6 300|.hhh"
                                  << "6.CFM=38.4; 6.Runoutcfm=38; 6.AlNode=5";
    QTest::newRow("supply, 142.6 split 110 + 32.6")
        << 6 << QStringList{"Kitchen"} << "_ _ 32.6 _|0 0 142.6 0|38.4 86.5 0 300|hh.h"
        << "6.CFM=32.6; 6.Runoutcfm=33; 6.AlNode=2";
    // The runout's airflow keeps the rooms' decimals; Runoutcfm is their sum rounded once.
    QTest::newRow("return, 38.4 + 86.5 + 142.6")
        << 3 << QStringList{"Bath", "Dining", "Kitchen"} << "38.4 86.5 142.6 0|0 0 0 300|_ _ _ _|...h"
        << "3.CFM=267.5; 3.Runoutcfm=268";
}

// A room whose airflow has decimals, served in full, reads Balance 0 and is not
// coloured, when ticked and when opened again; only Runoutcfm is kept whole.
void TestSnapshotOnMain::decimalRoomsServedInFull()
{
    QFETCH(int, node);
    QFETCH(QStringList, take);
    QFETCH(QString, cells);
    QFETCH(QString, stored);
    for (const auto& [room, cfm] : {std::pair{2, "142.6"}, std::pair{4, "86.5"}, std::pair{5, "38.4"}})
        m_house->exec("UPDATE nodes SET designcfm=? WHERE Job='H-1' AND Node=?", {cfm, room});
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(node, p);
    QVERIFY(w);
    for (const QString& room : take)
        clickInclude(w->grid(), room);
    // As ticked, and as opened again after Save Selections.
    for (int pass = 0; pass < 2; ++pass) {
        QTableWidget* g = w->grid();
        QCOMPARE(column(g, 2), QStringLiteral("38.4 86.5 142.6 300"));
        QCOMPARE(column(g, 3) + '|' + column(g, 4) + '|' + column(g, 5) + '|' + colours(w), cells);
        if (node == 3)
            QCOMPARE(w->box(1)->text() + ' ' + w->box(4)->text(), QStringLiteral("267.5 567.5"));
        if (pass == 1)
            break;
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
        CheckRows(stored);
        QCOMPARE(p->cfmBox()->text(), NodeValue(node, "CFM").toString());
        w = openSnapshot(node, p);
        QVERIFY(w);
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::reopenedJobNamesItsLoadJobs_data()
{
    QTest::addColumn<QString>("how");   // open: File > Open another job and back; restore: "Job Files" restored
    QTest::addColumn<QString>("given"); // the load jobs the runouts keep
    QTest::addColumn<QString>("words"); // the system page's line and the snapshot's reason
    const QString one = "This job is not linked to a load calculation. Its runouts were given rooms from load job H-1: "
                        "to link it again, click \"Import\" on the customer page, then select H-1 and click \"Select\".";
    QTest::newRow("opened again, one load job") << "open" << "H-1" << one;
    QTest::newRow("Job Files restored, one load job") << "restore" << "H-1" << one;
    QTest::newRow("opened again, two load jobs")
        << "open" << "H-1 H-2"
        << "This job is not linked to a load calculation. Its runouts were given rooms from load jobs H-1 and H-2: to "
           "link it again, click \"Import\" on the customer page, then select the job and click \"Select\".";
    QTest::newRow("opened again, no room given")
        << "open" << ""
        << "This job is not linked to a load calculation: link it on the customer page to take the rooms' airflow.";
    // The load program's open job, never saved there, is named as such, never by its key.
    QTest::newRow("opened again, rooms from the load program's open job")
        << "open" << "working"
        << "This job is not linked to a load calculation. Its runouts were given rooms from the job open in the load "
           "program: to link it again, click \"Import\" on the customer page, then click \"Use Current Job\".";
}

// A job saved with rooms given and opened again (or restored) is linked to no load
// job: its system page says so beside the load system it keeps, and the page and
// the snapshot name the load job the runouts were given rooms from and how to link
// it again; Import > Select of that job ticks the rooms again.
void TestSnapshotOnMain::reopenedJobNamesItsLoadJobs()
{
    QFETCH(QString, how);
    QFETCH(QString, given);
    QFETCH(QString, words);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    InsertRows(app().JobDB, QStringLiteral("nodes"),
               QStringLiteral("Job|Node|Parent|Tag|Name|unsaved|Expanded\n"
                              "J2|0|~|load|2. Other|0|1\nJ2|1|0|system|Other|0|1"));
    app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('J2', 'Other customer', 'J2')");
    selectLoadJob("H-1");
    if (given.contains("H-1")) {
        RunoutPageBase* p = nullptr;
        SnapshotWindow* w = openSnapshot(6, p);
        QVERIFY(w);
        clickInclude(w->grid(), "Dining");
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
    }
    // SR-02 keeps the Kitchen's number alone, which names no load job, or was given
    // the Kitchen of another load job.
    if (given.contains("H-2"))
        app().JobDB.exec("UPDATE nodes SET includedCfm=? WHERE Node=7",
                         {GivenRoomText({"H-2", 2, "Kitchen"}, "250", "110", "140")});
    if (given == "working")
        app().JobDB.exec("UPDATE nodes SET includedCfm=? WHERE Node=7",
                         {GivenRoomText({"working", 2, "Kitchen"}, "250", "110", "140")});
    m_root->prompter.shown.clear();
    QTest::keyClick(m_window.get(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m_root->prompter.texts(), QStringList{"Saved job H-1 successfully!"});

    if (how == "open") {
        for (const char* number : {"J2", "H-1"}) {
            openSavedJob(QString::fromLatin1(number));
            if (QTest::currentTestFailed())
                return;
        }
    } else {
        // What the restore runs once it has put the archive's job database in place;
        // it reads the settings again, where the load program's path is set.
        StoreCalorinPath(m_house->path);
        ReloadAfterRestore({"loaddata.mdb"});
    }
    QCOMPARE(treeState().CalorinTempJob + treeState().CalorinJob, QString());

    auto* system = show<SystemPage>("n1");
    QVERIFY(system);
    QCOMPARE(system->loadSystemBox()->currentText(), QStringLiteral("Main Floor"));
    QVERIFY(system->linkNoticeLabel()->isVisible());
    QCOMPARE(system->linkNoticeLabel()->text(), words);
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        m_window->resize(size);
        QCoreApplication::processEvents();
        if (given == "H-1" && how == "open")
            KeepPicture(m_window.get(), QStringLiteral("system-page-job-opened-again-%1x%2").arg(size.width()).arg(size.height()));
    }

    openWithNoRoom(6, words, given == "H-1" && how == "open" ? "snapshot-job-opened-again-1024x700" : "");
    if (QTest::currentTestFailed())
        return;

    // Linked again the same way: the runout's room is ticked again.
    selectLoadJob("H-1");
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(6, p);
    QVERIFY(w);
    QCOMPARE(::ticks(w->grid()), given.contains("H-1") ? QStringLiteral(".x..") : QStringLiteral("...."));
    QVERIFY(w->reasonLabel()->isHidden());
    // The system page's line has gone with the link.
    system = show<SystemPage>("n1");
    QVERIFY(system);
    QVERIFY(system->linkNoticeLabel()->isHidden());
    QCOMPARE(system->linkNoticeLabel()->text(), QString());
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::saveSelectionsWithNoRoomTicked_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("before"); // the runout's room as it stands
    QTest::addColumn<QString>("room");   // the room box after Save Selections
    QTest::addColumn<QString>("stored");
    QTest::newRow("a room typed by hand, no tick")
        << 6 << "typed" << "Office" << "6.roomname=Office; 6.CFM=120; 6.Name=SR-01-Office-120 CFM";
    QTest::newRow("its room unticked")
        << 7 << "unticked" << "" << "7.roomname=; 7.AlNode=0; 7.Runoutcfm=0; 7.Name=SR-02--110 CFM";
    QTest::newRow("a room given earlier that is not listed, no tick")
        << 7 << "unlisted" << "Den"
        << "7.roomname=Den; 7.AlNode=12; 7.Runoutcfm=110; 7.Name=SR-02-Den-110 CFM";
    // A room ticked and unticked again in the same window leaves the runout as it was.
    QTest::newRow("a room typed by hand, another ticked and unticked")
        << 6 << "typed, tick and untick" << "Office"
        << "6.roomname=Office; 6.CFM=120; 6.AlNode=null; 6.Runoutcfm=null; 6.includedCfm=null; "
           "6.Name=SR-01-Office-120 CFM";
    QTest::newRow("a room given earlier that is not listed, another ticked and unticked")
        << 7 << "unlisted, tick and untick" << "Den"
        << "7.roomname=Den; 7.AlNode=12; 7.Runoutcfm=110; 7.Name=SR-02-Den-110 CFM";
    QTest::newRow("return, a room and CFM typed by hand, no tick")
        << 3 << "typed" << "Office" << "3.roomname=Office; 3.CFM=120; 3.includedCfm=null; 3.Name=RR-01-Office-120 CFM";
    QTest::newRow("return, its rooms unticked")
        << 3 << "unticked" << ""
        << "3.roomname=; 3.CFM=0; 3.Runoutcfm=0; 3.includedCfm=; 3.Name=RR-01--0 CFM";
    QTest::newRow("return, a room given earlier that is not listed, no tick")
        << 3 << "unlisted" << "Den" << "3.roomname=Den; 3.CFM=70; 3.Runoutcfm=70; 3.Name=RR-01-Den-70 CFM";
    QTest::newRow("return, a room typed by hand, another ticked and unticked")
        << 3 << "typed, tick and untick" << "Office"
        << "3.roomname=Office; 3.CFM=120; 3.Runoutcfm=null; 3.includedCfm=null; 3.Name=RR-01-Office-120 CFM";
    QTest::newRow("return, a room given earlier that is not listed, another ticked and unticked")
        << 3 << "unlisted, tick and untick" << "Den"
        << "3.roomname=Den; 3.CFM=70; 3.Runoutcfm=70; 3.Name=RR-01-Den-70 CFM";
    // An airflow typed (or calculated) into a room's CFM this Runout counts at once
    // and is written, as a tick is; cleared again, it leaves nothing behind.
    QTest::newRow("return, a room typed by hand, another's airflow typed and cleared")
        << 3 << "typed, airflow typed and cleared" << "Office"
        << "3.roomname=Office; 3.CFM=120; 3.Runoutcfm=null; 3.includedCfm=null; 3.Name=RR-01-Office-120 CFM";
    QTest::newRow("return, a room typed by hand, another's airflow calculated and cleared")
        << 3 << "typed, airflow calculated and cleared" << "Office"
        << "3.roomname=Office; 3.CFM=120; 3.Runoutcfm=null; 3.includedCfm=null; 3.Name=RR-01-Office-120 CFM";
}

// Save Selections with no room ticked takes the runout's room (a return runout's
// rooms and airflow) away only where the user unticked a room it held: a room and
// an airflow typed by hand and a room given earlier that the load calculation does
// not list stay, with their record.
void TestSnapshotOnMain::saveSelectionsWithNoRoomTicked()
{
    QFETCH(int, node);
    QFETCH(QString, before);
    QFETCH(QString, room);
    QFETCH(QString, stored);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const bool supply = node != 3;
    // How a room is given and taken back again in the window, if it is.
    const QString roundTrip = before.section(", ", 1);
    before = before.section(", ", 0, 0);
    // What the runout was given and keeps: the supply side's room, the return
    // side's ticked rows.
    QString given;
    if (supply) {
        given = GivenRoomText({"H-1", 12, "Den"}, "70", "110", "-40");
        if (before == "unticked")
            app().JobDB.exec("UPDATE nodes SET roomname='Kitchen' WHERE Node=7");
        if (before == "unlisted")
            app().JobDB.exec("UPDATE nodes SET roomname='Den', AlNode=12, includedCfm=? WHERE Node=7", {given});
    } else if (before == "unticked") {
        given = "Bath\t-1\t40\t40\t0\t\t5\r\nLiving\t-1\t300\t300\t0\t\t3";
        app().JobDB.exec("UPDATE nodes SET roomname='Bath, Living', CFM='340', Runoutcfm=340, includedCfm=? "
                         "WHERE Node=3",
                         {given});
    } else if (before == "unlisted") {
        given = "Den\t-1\t70\t70\t0\t\t12";
        app().JobDB.exec("UPDATE nodes SET roomname='Den', CFM='70', Runoutcfm=70, includedCfm=? WHERE Node=3",
                         {given});
    }
    const QString key = QStringLiteral("n%1").arg(node);
    RunoutPageBase* page = supply ? static_cast<RunoutPageBase*>(show<RunoutPage>(key))
                                  : static_cast<RunoutPageBase*>(show<ReturnRunoutPage>(key));
    QVERIFY(page);
    if (before == "typed") {
        QTest::mouseClick(page->roomBox(), Qt::LeftButton);
        QTest::keyClick(page->roomBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(page->roomBox(), "Office");
        QLineEdit* cfm = page->cfmBox()->lineEdit();
        QTest::mouseClick(cfm, Qt::LeftButton);
        QTest::keyClick(cfm, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cfm, "120");
    }
    QTest::mouseClick(page->snapshotButton(), Qt::LeftButton);
    SnapshotWindow* w = supply ? static_cast<RunoutPage*>(page)->snapshotWindow()
                               : static_cast<ReturnRunoutPage*>(page)->snapshotWindow();
    QVERIFY(w && w->isVisible());
    if (before == "unticked")
        for (const QString& held : supply ? QStringList{"Kitchen"} : QStringList{"Bath", "Living"})
            clickInclude(w->grid(), held);
    if (!roundTrip.isEmpty()) {
        // The boxes read as at the opening again: a return system's installed total too.
        QStringList boxes;
        for (int i = 0; i < 4; ++i)
            boxes << (w->box(i) ? w->box(i)->text() : QString());
        QTableWidget* g = w->grid();
        m_root->prompter.shown.clear();
        if (roundTrip == "tick and untick") {
            clickInclude(g, "Bath");
            QCOMPARE(::ticks(g), QStringLiteral("x..."));
            clickInclude(g, "Bath");
        } else if (roundTrip == "airflow typed and cleared") {
            for (const char* airflow : {"50", "0"})
                typeAirflow(g, "Bath", airflow);
        } else {
            // The calculator's Delete clears it; Enter with 0 empties the cell.
            for (const char* airflow : {"50", ""}) {
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(cellOf(g, "Bath", 3)).center());
                CalcPopup* calc = nullptr;
                for (CalcPopup* c : w->findChildren<CalcPopup*>())
                    if (c->isVisible())
                        calc = c;
                QVERIFY(calc);
                QTest::keyClick(calc, Qt::Key_Delete);
                QTest::keyClicks(calc, airflow);
                QTest::keyClick(calc, Qt::Key_Return);
                QVERIFY(!calc->isVisible());
            }
        }
        QVERIFY(m_root->prompter.shown.isEmpty());
        for (int i = 0; i < 4; ++i)
            QCOMPARE(w->box(i) ? w->box(i)->text() : QString(), boxes[i]);
    }
    QCOMPARE(::ticks(w->grid()), QStringLiteral("...."));
    m_root->prompter.shown.clear();
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!page->snapshotButton()->isChecked());
    QVERIFY(m_root->prompter.shown.isEmpty());
    QCOMPARE(page->roomBox()->text(), room);
    CheckRows(stored);
    if (before == "unlisted")
        QCOMPARE(NodeValue(node, "includedCfm").toString(), given);
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::resumedJobWhoseNumberNoLoadJobHas_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<bool>("given"); // SR-02 keeps the Kitchen of load job H-1
    QTest::addColumn<QString>("words");
    const QString named = "This job is linked to load job OKA-0419, but the load program holds no job OKA-0419. Its "
                          "runouts were given rooms from load job H-1: to link it again, click \"Import\" on the "
                          "customer page, then select H-1 and click \"Select\".";
    QTest::newRow("supply, rooms given from H-1") << 6 << true << named;
    QTest::newRow("return, rooms given from H-1") << 3 << true << named;
    QTest::newRow("supply, no room given")
        << 6 << false
        << "This job is linked to load job OKA-0419, but the load program holds no job OKA-0419: link it on the "
           "customer page to take the rooms' airflow.";
}

// A job resumed after a crash is linked to the load job of its own number; where
// the load program holds no job of that number the snapshots say so, name the load
// jobs the runouts were given rooms from and how to link one, rather than that the
// load calculation lists no room of the system.
void TestSnapshotOnMain::resumedJobWhoseNumberNoLoadJobHas()
{
    QFETCH(int, node);
    QFETCH(bool, given);
    QFETCH(QString, words);
    if (given)
        app().JobDB.exec("UPDATE nodes SET includedCfm=? WHERE Node=7",
                         {GivenRoomText({"H-1", 2, "Kitchen"}, "250", "110", "140")});
    // The program ends without a save, and starts again on the job left open.
    m_window.reset();
    treeState().CalorinTempJob.clear();
    app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('working', 'Okafor', 'OKA-0419')");
    m_window = ResumeInMainWindow(*m_root);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(treeState().CalorinTempJob, QStringLiteral("OKA-0419"));

    m_root->prompter.shown.clear();
    openWithNoRoom(node, words, node == 6 && given ? "snapshot-resumed-no-load-job-1024x700" : "");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(m_root->prompter.shown.isEmpty());

    // Linked as the words say: the rooms are listed again.
    selectLoadJob("H-1");
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(node, p);
    QVERIFY(w);
    QCOMPARE(column(w->grid(), 0), QStringLiteral("Bath Dining Kitchen Living"));
    QVERIFY(w->reasonLabel()->isHidden());
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::systemListIsTheSnapshotsLoadJob_data()
{
    QTest::addColumn<QString>("how");     // how the job came to be linked, or not
    QTest::addColumn<QString>("systems"); // the system page's list, "|" between items
    QTest::addColumn<QString>("choose");  // the item chosen from it
    QTest::addColumn<QString>("stored");  // QueltoSystemName and designcfm after the choice
    QTest::addColumn<QString>("rooms");   // SR-01's snapshot: its rooms; empty: none, and why
    QTest::addColumn<QString>("words");   // the page's line, and the snapshot's reason without rooms
    // The load program's open job (saved there as H-1) lists its systems as "Open
    // Main Floor" and "Open Upper Floor"; its saved H-1 as "Main Floor" and "Upper
    // Floor", KIM-0502 as "Kim Main Floor" and "Kim Upper Floor".
    QTest::newRow("opened again, never linked, after another job was linked")
        << "open J2" << "Main Floor" << "Main Floor" << "Main Floor|700" << ""
        << "This job is not linked to a load calculation: link it on the customer page to take the rooms' airflow.";
    QTest::newRow("resumed, a number the load program lacks")
        << "resume OKA-0419" << "Main Floor" << "Main Floor" << "Main Floor|" << ""
        << "This job is linked to load job OKA-0419, but the load program holds no job OKA-0419: link it on the "
           "customer page to take the rooms' airflow.";
    QTest::newRow("resumed, a number the load program holds but has not open")
        << "resume KIM-0502" << "Kim Main Floor|Kim Upper Floor" << "Kim Upper Floor" << "Kim Upper Floor|335"
        << "Bed 1 Bed 2 Hall Kitchen" << "";
    QTest::newRow("Use Current Job, a load job saved there")
        << "current H-1" << "Main Floor|Upper Floor" << "Upper Floor" << "Upper Floor|335" << "Bed 1 Bed 2 Hall Kitchen"
        << "";
    QTest::newRow("Use Current Job, a load job never saved there")
        << "current working" << "Open Main Floor|Open Upper Floor" << "Open Upper Floor" << "Open Upper Floor|335"
        << "Bed 1 Bed 2 Hall Kitchen" << "";
    QTest::newRow("Select") << "select KIM-0502" << "Kim Main Floor|Kim Upper Floor" << "Kim Main Floor"
                            << "Kim Main Floor|815" << "Bath Dining Kitchen Living" << "";
}

// The system page's list offers the systems of the load job whose rooms the
// snapshots list, whichever way the job was linked; with no link, or no such job in
// the load program, only the system the row keeps, and the page says why in the
// snapshot's words. Never the systems of the job the load program has open, nor of
// a job linked before, and a choice never stores them or their design airflow.
void TestSnapshotOnMain::systemListIsTheSnapshotsLoadJob()
{
    QFETCH(QString, how);
    QFETCH(QString, systems);
    QFETCH(QString, choose);
    QFETCH(QString, stored);
    QFETCH(QString, rooms);
    QFETCH(QString, words);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_house->copyJob("KIM-0502");
    m_house->exec("UPDATE nodes SET Name='Kim ' || Name WHERE Job='KIM-0502' AND Tag='system'");
    m_house->exec("UPDATE nodes SET Name='Open ' || Name WHERE Job='working' AND Tag='system'");
    const QString job = how.section(' ', 1);
    // The page as the user has seen it linked: the list held systems of a load job.
    QVERIFY(show<SystemPage>("n1"));
    if (how.startsWith("open")) {
        InsertRows(app().JobDB, QStringLiteral("nodes"),
                   QStringLiteral("Job|Node|Parent|Tag|Name|unsaved|Expanded|QueltoSystemName|designcfm\n"
                                  "J2|0|~|load|2. Other|0|1|~|~\n"
                                  "J2|1|0|system|Other|0|1|Main Floor|700\n"
                                  "J2|5|1|trunk|ST-01|0|1|~|~\n"
                                  "J2|6|5|runout|SR-01|0|0|~|~"));
        app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('J2', 'Other customer', 'J2')");
        selectLoadJob("KIM-0502");
        QCOMPARE(show<SystemPage>("n1")->loadSystemBox()->count(), 2);
        openSavedJob(job);
    } else if (how.startsWith("resume")) {
        // The program ends without a save, and starts again on the job left open.
        m_window.reset();
        treeState().CalorinTempJob.clear();
        // The customer row the page left as the job's own, with the number typed.
        app().JobDB.exec("DELETE FROM custdata WHERE Job='working'");
        app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('working', 'Okafor', ?)", {job});
        m_window = ResumeInMainWindow(*m_root);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QCOMPARE(treeState().CalorinTempJob, job);
    } else if (how.startsWith("current")) {
        if (job == "working")
            m_house->exec("UPDATE custdata SET tempjob='working' WHERE Job='working'");
        selectLoadJob("KIM-0502");
        NodeClick(m_window->tree()->find("custinfo"));
        auto* c = dynamic_cast<frmCustInfo*>(m_window->editorArea()->currentWidget());
        QVERIFY(c);
        QTest::mouseClick(c->importButton(), Qt::LeftButton);
        QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
        QCOMPARE(treeState().CalorinTempJob, job);
    } else {
        selectLoadJob(job);
    }
    if (QTest::currentTestFailed())
        return;

    auto* system = show<SystemPage>("n1");
    QVERIFY(system);
    QComboBox* list = system->loadSystemBox();
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    QCOMPARE(items.join('|'), systems);
    QCOMPARE(system->linkNoticeLabel()->isVisible(), !words.isEmpty());
    QCOMPARE(system->linkNoticeLabel()->text(), words);
    if (how == "resume OKA-0419")
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            m_window->resize(size);
            QCoreApplication::processEvents();
            const QString clipped = FirstClipped(system);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped));
            KeepPicture(m_window.get(), QStringLiteral("system-page-resumed-no-load-job-%1x%2")
                                            .arg(size.width())
                                            .arg(size.height()));
        }

    // The item chosen from the open list, as the user picks it.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the click before may have been on the same spot
    const QString open = OpenListProblem(list);
    QVERIFY2(open.isEmpty(), qPrintable(open));
    const QModelIndex item = list->model()->index(items.indexOf(choose), list->modelColumn(), list->rootModelIndex());
    QVERIFY(item.isValid());
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the list ignores a click that follows its opening at once
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(item).center());
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(list->currentText(), choose);
    QCOMPARE(system->fptduct(5)->text(), stored.section('|', 1));
    QCOMPARE(NodeValue(1, "QueltoSystemName").toString() + '|' + NodeValue(1, "designcfm").toString(), stored);

    if (rooms.isEmpty()) {
        openWithNoRoom(6, words, "");
        return;
    }
    RunoutPageBase* p = nullptr;
    SnapshotWindow* w = openSnapshot(6, p);
    QVERIFY(w);
    QCOMPARE(column(w->grid(), 0), rooms);
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::roomInstalledIsWhatItsRunoutsCarry_data()
{
    QTest::addColumn<QString>("required");   // the Kitchen's
    QTest::addColumn<QStringList>("carried"); // "node=CFM" of runouts stored on the Kitchen; else SR-01 ticks it
    // "node=CFM" once SR-01 has it: typed on the page, or stored ("!"), or typed on
    // SR-01's page while its snapshot is open ("@")
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("kitchen");    // CFM this Runout, Installed CFM, Balance CFM, colour at the next opening
    QTest::addColumn<QString>("notice");
    // SR-02 carries 110 of the Kitchen; SR-01's tick takes the other 110.
    QTest::newRow("SR-02 typed 180 on its page") << "220" << QStringList{} << "7=180" << "110 290 -70 h" << "";
    QTest::newRow("SR-02 typed 110.5") << "220" << QStringList{} << "7=110.5" << "110 220.5 -0.5 h" << "";
    QTest::newRow("SR-02's CFM emptied") << "220" << QStringList{} << "7=" << "110 110 110 h" << "";
    QTest::newRow("SR-01's own CFM typed 150") << "220" << QStringList{} << "6=150" << "150 260 -40 h" << "";
    QTest::newRow("SR-01's own CFM typed 150 while its window is open")
        << "220" << QStringList{} << "@6=150" << "150 260 -40 h" << "";
    QTest::newRow("SR-01's own CFM emptied while its window is open")
        << "220" << QStringList{} << "@6=" << "0 110 110 h" << "";
    QTest::newRow("SR-02's stored CFM too large to hold")
        << "220" << QStringList{} << "!7=" + QString(400, QLatin1Char('9')) << "110 _ _ ."
        << "The stored CFM of SR-02 is too large a number to hold, so the Installed CFM of Kitchen cannot be added up. "
           "Type a new CFM on the page of SR-02.";
    QTest::newRow("shares of three decimals, 33.334 + 33.333 + 33.333 of 100")
        << "100" << QStringList{"6=33.334", "7=33.333", "11=33.333"} << "" << "33.334 100 0 ." << "";
}

// A room's Installed CFM is the airflow its runouts carry, their CFM: a CFM typed on
// a runout's page after its snapshot gave it the room counts at the next opening,
// and the runout's own row shows it as CFM this Runout. A room given more than it
// requires is as coloured as one given less; a CFM too large to hold is told, never
// counted as 0.
void TestSnapshotOnMain::roomInstalledIsWhatItsRunoutsCarry()
{
    QFETCH(QString, required);
    QFETCH(QStringList, carried);
    QFETCH(QString, after);
    QFETCH(QString, kitchen);
    QFETCH(QString, notice);
    m_house->exec("UPDATE nodes SET designcfm=? WHERE Job='H-1' AND Node=2", {required});
    for (const QString& c : carried)
        app().JobDB.exec("UPDATE nodes SET AlNode=2, CFM=?, Runoutcfm=? WHERE Node=?",
                         {c.section('=', 1), RoundHalfEven(c.section('=', 1).toDouble()), c.section('=', 0, 0)});
    RunoutPageBase* p = nullptr;
    if (carried.isEmpty()) {
        SnapshotWindow* w = openSnapshot(6, p);
        QVERIFY(w);
        clickInclude(w->grid(), "Kitchen");
        QCOMPARE(cellOf(w->grid(), "Kitchen", 3)->text(), QStringLiteral("110"));
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
        CheckRows("6.CFM=110; 6.AlNode=2; 6.Runoutcfm=110");
    }
    const QString storedLink = NodeText(6, "AlNode") + ' ' + NodeText(6, "Runoutcfm");

    const bool whileOpen = after.startsWith('@');
    if (whileOpen)
        after = after.mid(1);
    auto typeCfm = [&] {
        RunoutPage* r = show<RunoutPage>(QStringLiteral("n") + after.section('=', 0, 0));
        QVERIFY(r);
        QLineEdit* cfm = r->cfmBox()->lineEdit();
        QTest::mouseClick(cfm, Qt::LeftButton);
        QTest::keyClick(cfm, Qt::Key_A, Qt::ControlModifier);
        if (after.section('=', 1).isEmpty())
            QTest::keyClick(cfm, Qt::Key_Backspace);
        else
            QTest::keyClicks(cfm, after.section('=', 1));
        QCOMPARE(r->cfmBox()->text(), after.section('=', 1));
        CheckRows(QStringLiteral("%1.CFM=%2").arg(after.section('=', 0, 0), after.section('=', 1)));
        // A click on another window ends the edit (the offscreen platform sends no
        // such focus change).
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(cfm, &out);
    };
    if (after.startsWith('!'))
        app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=?", {after.section('=', 1), after.mid(1).section('=', 0, 0)});
    else if (!after.isEmpty() && !whileOpen)
        typeCfm();

    QVERIFY(show<RunoutPage>("n6")); // its first display writes its row
    m_root->prompter.shown.clear();
    QString before = workingRows();
    SnapshotWindow* w = openSnapshot(6, p);
    QVERIFY(w && w->isVisible());
    if (whileOpen) {
        // The window follows what the page stores, as a new opening would.
        QCOMPARE(workingRows(), before);
        typeCfm();
        QVERIFY(w->isVisible());
        before = workingRows();
    }
    QTableWidget* g = w->grid();
    QCOMPARE(::ticks(g), QStringLiteral("..x."));
    QString row;
    for (int c : {3, 4, 5})
        row += (cellOf(g, "Kitchen", c)->text().isEmpty() ? QStringLiteral("_") : cellOf(g, "Kitchen", c)->text()) + ' ';
    QCOMPARE(row + colours(w).at(2), kitchen);
    auto* line = w->findChild<QLabel*>("notice");
    QCOMPARE(line && line->isVisible() ? line->text() : QString(), notice);
    QVERIFY(m_root->prompter.shown.isEmpty());
    // The opening writes nothing; Runoutcfm keeps what the snapshot wrote.
    QCOMPARE(workingRows(), before);
    QCOMPARE(NodeText(6, "AlNode") + ' ' + NodeText(6, "Runoutcfm"), storedLink);
    if (!notice.isEmpty()) {
        m_window->resize(1024, 700);
        w->resize(1024, 700);
        QCoreApplication::processEvents();
        w->grab().save("/tmp/snapshot-cfm-too-large-1024x700.png");
        // The Kitchen's total cannot be added up: unticked, it cannot be ticked again
        // until SR-02's CFM reads.
        clickInclude(g, "Kitchen");
        CheckRows("6.AlNode=0");
        m_root->prompter.answers = {Answer::Ok};
        QTableWidgetItem* include = cellOf(g, "Kitchen", 1);
        const QRect cell = g->visualItemRect(include);
        const int margin = g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1;
        const int box = g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + margin + box / 2, cell.center().y()));
        QCOMPARE(m_root->prompter.texts(), QStringList{notice});
        QCOMPARE(cellOf(g, "Kitchen", 1)->checkState(), Qt::Unchecked);
        CheckRows("6.AlNode=0");
    }
    if (whileOpen) {
        // Save Selections with nothing changed in the window keeps the CFM typed.
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
        CheckRows("6.CFM=" + after.section('=', 1) + "; 6.AlNode=2");
        QCOMPARE(p->cfmBox()->text(), after.section('=', 1));
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

// The system's Total System Installed CFM counts each return runout given rooms by
// the airflow it carries, with its decimals, beside the rooms' Total Required CFM.
void TestSnapshotOnMain::returnSystemTotalKeepsDecimals()
{
    for (const auto& [room, cfm] :
         {std::pair{2, "142.6"}, std::pair{3, "190.7"}, std::pair{4, "123.2"}, std::pair{5, "38.4"}})
        m_house->exec("UPDATE nodes SET designcfm=? WHERE Job='H-1' AND Node=?", {cfm, room});
    RunoutPageBase* p = nullptr;
    for (const auto& [node, rooms] : {std::pair{3, QStringList{"Dining", "Kitchen"}},
                                      std::pair{4, QStringList{"Bath", "Living"}}}) {
        SnapshotWindow* w = openSnapshot(node, p);
        QVERIFY(w);
        for (const QString& room : rooms)
            clickInclude(w->grid(), room);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
    }
    CheckRows("3.CFM=265.8; 3.Runoutcfm=266; 4.CFM=229.1; 4.Runoutcfm=229");
    SnapshotWindow* w = openSnapshot(3, p);
    QVERIFY(w);
    QCOMPARE(w->box(3)->text() + ' ' + w->box(4)->text(), QStringLiteral("494.9 494.9"));
    // A tick counts at once, this runout by what its rooms give it.
    clickInclude(w->grid(), "Kitchen");
    QCOMPARE(w->box(1)->text() + ' ' + w->box(3)->text(), QStringLiteral("123.2 352.3"));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestSnapshotOnMain::returnRunoutCarriesOtherThanItsRooms_data()
{
    QTest::addColumn<QString>("typed");     // RR-02's CFM typed on its page after its snapshot gave it rooms
    QTest::addColumn<bool>("zeroShares");   // its rooms were given 0 each
    QTest::addColumn<QString>("balances");  // the rooms' balances (hidden column 4), then their colours
    QTest::addColumn<QString>("boxes");     // Installed CFM, Total System Installed CFM
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("saved");     // RR-02's CFM after Save Selections with nothing changed
    QTest::addColumn<bool>("whileOpen");    // typed while RR-02's snapshot is open
    // Rooms: Bath 108.45, Dining 123.25, Kitchen 150, Living 142.6. RR-01 carries
    // Dining and Living (265.85); RR-02 was given Bath and Kitchen (258.45).
    QTest::newRow("29.3 less")
        << "229.15" << false << "12.29 123.25 17.01 142.6|hhhh" << "229.15 495"
        << "RR-02 carries 229.15 CFM, 29.3 less than the 258.45 given to its rooms; in proportion, Bath gets 96.16 "
           "and Kitchen 132.99."
        << "229.15" << false;
    QTest::newRow("0.05 less")
        << "258.4" << false << "0.02 123.25 0.03 142.6|hhhh" << "258.4 524.25"
        << "RR-02 carries 258.4 CFM, 0.05 less than the 258.45 given to its rooms; in proportion, Bath gets 108.43 "
           "and Kitchen 149.97."
        << "258.4" << false;
    QTest::newRow("typed equal to the shares") << "258.45" << false << "0 123.25 0 142.6|.h.h" << "258.45 524.3" << ""
                                               << "258.45" << false;
    QTest::newRow("41.55 more")
        << "300" << false << "-17.44 123.25 -24.11 142.6|.h.h" << "300 565.85"
        << "RR-02 carries 300 CFM, 41.55 more than the 258.45 given to its rooms; in proportion, Bath gets 125.89 "
           "and Kitchen 174.11."
        << "300" << false;
    QTest::newRow("CFM 0") << "0" << false << "108.45 123.25 150 142.6|hhhh" << "0 265.85"
                           << "RR-02 carries 0 CFM: none of the 258.45 given to its rooms." << "0" << false;
    QTest::newRow("CFM emptied") << "" << false << "108.45 123.25 150 142.6|hhhh" << "0 265.85"
                                 << "RR-02 carries 0 CFM: none of the 258.45 given to its rooms." << "0" << false;
    QTest::newRow("shares of 0, 120 typed") << "120" << true << "108.45 123.25 150 142.6|hhhh" << "120 385.85"
                                            << "RR-02 carries 120 CFM, 120 more than the 0 given to its rooms."
                                            << "120" << false;
    // The window open while the CFM is typed follows it as a new opening would.
    QTest::newRow("29.3 less, typed while the window is open")
        << "229.15" << false << "12.29 123.25 17.01 142.6|hhhh" << "229.15 495"
        << "RR-02 carries 229.15 CFM, 29.3 less than the 258.45 given to its rooms; in proportion, Bath gets 96.16 "
           "and Kitchen 132.99."
        << "229.15" << true;
    QTest::newRow("typed equal to the shares while the window is open")
        << "258.45" << false << "0 123.25 0 142.6|.h.h" << "258.45 524.3" << "" << "258.45" << true;
    QTest::newRow("CFM emptied while the window is open")
        << "" << false << "108.45 123.25 150 142.6|hhhh" << "0 265.85"
        << "RR-02 carries 0 CFM: none of the 258.45 given to its rooms." << "0" << true;
}

// A return runout whose CFM was typed on its page after its snapshot gave it rooms
// carries that CFM: its snapshot's Installed CFM reads it, as the system's total
// counts it, each room's balance counts its share scaled to it, and a line says by
// how much it differs from the rooms' shares. The opening writes nothing; a tick
// gives the runout the rooms' sum, and taking it back the CFM typed again; Save
// Selections with nothing changed keeps the CFM typed.
void TestSnapshotOnMain::returnRunoutCarriesOtherThanItsRooms()
{
    QFETCH(QString, typed);
    QFETCH(bool, zeroShares);
    QFETCH(QString, balances);
    QFETCH(QString, boxes);
    QFETCH(QString, line);
    QFETCH(QString, saved);
    QFETCH(bool, whileOpen);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    for (const auto& [room, cfm] :
         {std::pair{2, "150"}, std::pair{3, "142.6"}, std::pair{4, "123.25"}, std::pair{5, "108.45"}})
        m_house->exec("UPDATE nodes SET designcfm=? WHERE Job='H-1' AND Node=?", {cfm, room});
    RunoutPageBase* p = nullptr;
    for (const auto& [node, rooms] : {std::pair{3, QStringList{"Dining", "Living"}},
                                      std::pair{4, QStringList{"Bath", "Kitchen"}}}) {
        SnapshotWindow* w = openSnapshot(node, p);
        QVERIFY(w);
        for (const QString& room : rooms) {
            clickInclude(w->grid(), room);
            if (zeroShares && node == 4)
                typeAirflow(w->grid(), room, "0");
        }
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!p->snapshotButton()->isChecked());
    }
    CheckRows(zeroShares ? "3.CFM=265.85; 4.CFM=0; 4.Runoutcfm=0" : "3.CFM=265.85; 4.CFM=258.45; 4.Runoutcfm=258");
    const QString stored = NodeText(4, "Runoutcfm");
    auto typeCfm = [&] {
        QLineEdit* cfm = p->cfmBox()->lineEdit();
        QTest::mouseClick(cfm, Qt::LeftButton);
        QTest::keyClick(cfm, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(cfm, Qt::Key_Backspace);
        else
            QTest::keyClicks(cfm, typed);
        CheckRows("4.CFM=" + typed);
    };
    if (!whileOpen)
        typeCfm();

    m_root->prompter.shown.clear();
    QString before = workingRows();
    QTest::mouseClick(p->snapshotButton(), Qt::LeftButton);
    SnapshotWindow* w = static_cast<ReturnRunoutPage*>(p)->snapshotWindow();
    QVERIFY(w && w->isVisible());
    if (whileOpen) {
        QCOMPARE(workingRows(), before);
        typeCfm();
        before = workingRows();
        // A click on the window takes the focus from the main window, which ends
        // the page's edit (the offscreen platform sends no such focus change).
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(p->cfmBox()->lineEdit(), &out);
    }
    QTableWidget* g = w->grid();
    auto* notice = w->findChild<QLabel*>("notice");
    QVERIFY(notice);
    auto shown = [&] {
        return column(g, 3) + '|' + column(g, 4) + '|' + colours(w) + '|' + w->box(1)->text() + ' ' +
               w->box(3)->text() + '|' + (notice->isVisible() ? notice->text() : QString());
    };
    const QString opened = shown();
    QCOMPARE(opened, (zeroShares ? QStringLiteral("0 0 0 0|") : QStringLiteral("108.45 0 150 0|")) + balances + '|' +
                         boxes + '|' + line);
    QCOMPARE(w->box(4)->text(), QStringLiteral("524.3"));
    QCOMPARE(w->box(2)->text(), QStringLiteral("Bath, Kitchen"));
    QVERIFY(m_root->prompter.shown.isEmpty());
    QCOMPARE(workingRows(), before);
    if (typed == "229.15") {
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            m_window->resize(size);
            w->resize(size);
            QCoreApplication::processEvents();
            QVERIFY2(FirstClipped(w).isEmpty(), qPrintable(FirstClipped(w)));
            w->grab().save(QStringLiteral("/tmp/snapshot-return-carries-%1x%2.png").arg(size.width()).arg(size.height()));
        }
    }

    if (!zeroShares) {
        // Bath unticked: the runout takes what its rooms give it; ticked again, the
        // window is as it opened, and so is the runout's record.
        clickInclude(g, "Bath");
        QCOMPARE(shown(), QStringLiteral("0 0 150 0|108.45 123.25 0 142.6|hh.h|150 415.85|"));
        CheckRows("4.Runoutcfm=150");
        clickInclude(g, "Bath");
        QCOMPARE(shown(), opened);
        CheckRows("4.Runoutcfm=" + stored + "; 4.CFM=" + typed);
    }
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
    QTRY_VERIFY(!p->snapshotButton()->isChecked());
    QCOMPARE(p->cfmBox()->text(), saved);
    CheckRows("4.CFM=" + saved + "; 4.roomname=Bath, Kitchen");
    const QString kept = NodeText(4, "includedCfm");
    for (const QString& room : zeroShares ? QStringList{"Bath\t-1\t108.45\t0\t", "Kitchen\t-1\t150\t0\t"}
                                          : QStringList{"Bath\t-1\t108.45\t108.45\t", "Kitchen\t-1\t150\t150\t"})
        QVERIFY2(kept.contains(room), qPrintable(kept));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

QTEST_MAIN(TestSnapshotOnMain)
#include "testsnapshotonmain.moc"
