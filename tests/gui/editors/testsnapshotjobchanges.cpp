// The airflow snapshots against the job changing under them, on the real main
// window with real mouse clicks. Guards against: a snapshot left open after its
// runout (or the trunk above it) was removed, moved by Cut and Paste or by a drag,
// or after another job, a new job or a restore rebuilt the tree; and a snapshot that
// writes into whatever node later carries its runout's number (a return trunk, a new
// runout, a trunk of another job, the same number in a restored job) or hands that
// node's editor the old runout's room and airflow.
#include "support/ResumedJob.h"
#include "support/CalorinHouse.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "backup/RestoreRun.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "editors/CfmSnapshot.h"
#include "gui/editors/SnapshotWindow.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/jobinfo/JobListWidget.h"
#include "tree/TreeState.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::SnapshotKind)

namespace {

// System 1 (linked to the house's "Main Floor") with the return trunks 2 and 5 and
// the supply trunks 3 and 4; the runout under test is node 8, the highest number,
// so that the next node added takes its number. %1 is its row.
const char* const common = R"(
Node | Parent | Tag        | Name       | unsaved | Expanded | ESP | CPL | CFM  | QueltoSystemName | ductposition | pipeTEL | PipePosTEL
0    | ~      | load       | 2. Plenara | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
1    | 0      | system     | Basement   | 0       | 1        | 0.6 | 0.1 | 1000 | Main Floor       | ~            | ~       | ~
2    | 1      | returntnk  | RT-01      | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
3    | 1      | trunk      | ST-01      | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
4    | 1      | trunk      | ST-02      | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
5    | 1      | returntnk  | RT-02      | 0       | 1        | ~   | ~   | ~    | ~                | ~            | ~       | ~
6    | 3      | runout     | SR-01      | 0       | 0        | ~   | ~   | 100  | ~                | 1            | 10      | 5
7    | 2      | ReturnRout | RR-01      | 0       | 0        | ~   | ~   | 50   | ~                | 1            | 10      | 5
)";
const char* const supplyRunout = "8 | 3 | runout     | SR-02 | 0 | 0 | ~ | ~ | 110 | ~ | 2 | 10 | 8";
const char* const returnRunout = "8 | 2 | ReturnRout | RR-02 | 0 | 0 | ~ | ~ | 60  | ~ | 2 | 10 | 8";

// Saved job J2: its node 8 is a supply trunk.
const char* const otherJob = R"(
Job | Node | Parent | Tag       | Name      | unsaved | Expanded | CFM
J2  | 0    | ~      | load      | 2. Other  | 0       | 1        | ~
J2  | 1    | 0      | system    | Attic     | 0       | 1        | 800
J2  | 2    | 1      | returntnk | RT-A      | 0       | 1        | ~
J2  | 8    | 1      | trunk     | ST-A      | 0       | 1        | 400
)";

enum class Change { RemoveThenReturnTrunk, RemoveThenRunout, RemoveTrunk, CutPaste, Drag, OpenJob, NewJob, Restore };

// What the editor shows, as a snapshot that missed the closing would see it: the
// key on screen, and every call it makes of the editor.
class StrayRunout : public SnapshotRunout {
public:
    QStringList calls;
    QString txtID() const override
    {
        Editor* e = app().editors ? app().editors->activeEditor() : nullptr;
        return e ? e->txtID() : QString();
    }
    QString cfmText() const override { return QStringLiteral("110"); }
    void setRoomNode(const QString& n) override { calls << "node " + n; }
    bool setCfm(const QString& t) override { calls << "cfm " + t; return true; }
    bool setRoom(const QString& t) override { calls << "room " + t; return true; }
    void PopDuctInfo() override { calls << "PopDuctInfo"; }
    void PopNames() override { calls << "PopNames"; }
    void SaveNode() override { calls << "SaveNode"; }
    void setSnapshotButtonDown(bool) override {}
};

// Every row of every job, every column with its type, in table order.
QString allRows()
{
    QString out;
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT * FROM nodes ORDER BY rowid"))) {
        for (int i = 0; i < r.count(); ++i)
            out += QStringLiteral("%1:%2=%3|").arg(r.fieldName(i), QString::fromLatin1(r.value(i).typeName()),
                                                   r.value(i).toString());
        out += QLatin1Char('\n');
    }
    return out;
}

int roomRow(const CfmSnapshot& s, const QString& room)
{
    for (int r = 1; r <= s.roomCount(); ++r)
        if (s.cell(r, CfmSnapshot::Room) == room)
            return r;
    return -1;
}

} // namespace

class TestSnapshotJobChanges : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void cleanup();
    void snapshotGoesWithItsRunout_data();
    void snapshotGoesWithItsRunout();

private:
    void start(SnapshotKind kind);
    DesignTreeView* view() const { return m_window->treeView(); }
    QPoint at(const QString& key) const
    {
        const QModelIndex i = m_window->treeModel()->indexOf(m_window->tree()->find(key));
        view()->scrollTo(i);
        return view()->visualRect(i).center();
    }
    void click(const QString& key) { QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at(key)); }
    void clickTool(const QString& name);
    void drag(const QString& from, const QString& to);
    QWidget* page() const { return m_window->editorArea()->currentWidget(); }

    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<CalorinHouse> m_house;
    std::unique_ptr<frmMain> m_window;
};

void TestSnapshotJobChanges::start(SnapshotKind kind)
{
    m_root = std::make_unique<DataRoot>();
    InstallMissingDataFiles();
    m_root->openAll();
    InsertNodes(QString::fromLatin1(common) + QString::fromLatin1(kind == SnapshotKind::Supply ? supplyRunout : returnRunout));
    InsertRows(app().JobDB, QStringLiteral("nodes"), QString::fromLatin1(otherJob));
    app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('J2', 'Other customer', 'J2')");
    m_window = ResumeInMainWindow(*m_root);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_house = std::make_unique<CalorinHouse>(m_root->root());
    m_house->link();
    QCOMPARE(treeState().CalorinTempJob, QStringLiteral("H-1"));
}

void TestSnapshotJobChanges::cleanup()
{
    m_window.reset();
    m_house.reset();
    m_root.reset();
}

void TestSnapshotJobChanges::clickTool(const QString& name)
{
    QWidget* button = ToolButton(*m_window, name);
    QVERIFY2(button, qPrintable(name + " has no button on a bar"));
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestSnapshotJobChanges::drag(const QString& from, const QString& to)
{
    QWidget* vp = view()->viewport();
    auto move = [vp](const QPoint& pos) {
        QMouseEvent e(QEvent::MouseMove, pos, vp->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    const QPoint start = at(from);
    const QPoint target = at(to);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    move(start + QPoint(0, 12));
    move(target);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, target);
}

void TestSnapshotJobChanges::snapshotGoesWithItsRunout_data()
{
    QTest::addColumn<SnapshotKind>("kind");
    QTest::addColumn<int>("changeNumber");
    const std::pair<const char*, Change> changes[] = {
        {"remove it, a return trunk takes its number", Change::RemoveThenReturnTrunk},
        {"remove it, a new runout takes its number", Change::RemoveThenRunout},
        {"remove its trunk", Change::RemoveTrunk},
        {"cut and paste it under another trunk", Change::CutPaste},
        {"drag it to another trunk", Change::Drag},
        {"open another job", Change::OpenJob},
        {"new job", Change::NewJob},
        {"restore", Change::Restore},
    };
    for (const auto& [name, change] : changes) {
        QTest::addRow("supply: %s", name) << SnapshotKind::Supply << int(change);
        QTest::addRow("return: %s", name) << SnapshotKind::Return << int(change);
    }
}

void TestSnapshotJobChanges::snapshotGoesWithItsRunout()
{
    QFETCH(SnapshotKind, kind);
    QFETCH(int, changeNumber);
    const auto change = Change(changeNumber);
    start(kind);
    const bool supply = kind == SnapshotKind::Supply;
    const QString trunk = supply ? "n3" : "n2";
    const QString otherTrunk = supply ? "n4" : "n5";

    click("n8");
    QCOMPARE(m_window->tree()->selected()->key(), QStringLiteral("n8"));
    QWidget* runoutPage = page();
    auto* button = runoutPage->findChild<QPushButton*>("vbtrun(0)");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QPointer<SnapshotWindow> window = runoutPage->findChild<SnapshotWindow*>();
    QVERIFY(window && window->isVisible());
    QVERIFY(button->isChecked());
    // A snapshot of the same runout that no window closes: whatever it is asked to
    // do after the change, it must write nothing.
    StrayRunout stray;
    std::unique_ptr<CfmSnapshot> straySnapshot = CfmSnapshot::create(kind, stray);
    QVERIFY(straySnapshot->ButtonClicked(true));
    QCOMPARE(straySnapshot->runoutKey(), QStringLiteral("n8"));

    switch (change) {
    case Change::RemoveThenReturnTrunk:
        m_root->prompter.answers = {Answer::Yes};
        clickTool("ItemDelete");
        QVERIFY(!m_window->tree()->find("n8"));
        click("n1");
        clickTool("ItemCeiling");
        QCOMPARE(m_window->tree()->find("n8")->tag(), QStringLiteral("returntnk"));
        break;
    case Change::RemoveThenRunout:
        m_root->prompter.answers = {Answer::Yes};
        clickTool("ItemDelete");
        QVERIFY(!m_window->tree()->find("n8"));
        clickTool(supply ? "ItemWall" : "ItemReturnRout");
        // The new runout takes the number and is shown in the same editor.
        QCOMPARE(m_window->tree()->find("n8")->tag(), supply ? QStringLiteral("runout") : QStringLiteral("ReturnRout"));
        QCOMPARE(dynamic_cast<Editor*>(page())->txtID(), QStringLiteral("n8"));
        break;
    case Change::RemoveTrunk:
        click(trunk);
        m_root->prompter.answers = {Answer::Yes};
        clickTool("ItemDelete");
        QVERIFY(!m_window->tree()->find(trunk));
        // Return trunks until one takes the runout's number.
        click("n1");
        for (int i = 0; i < 3 && !m_window->tree()->find("n8"); ++i)
            clickTool("ItemCeiling");
        QCOMPARE(m_window->tree()->find("n8")->tag(), QStringLiteral("returntnk"));
        break;
    case Change::CutPaste:
        m_window->findChild<QAction*>("mnuTreeCut")->trigger();
        click(otherTrunk);
        m_window->findChild<QAction*>("mnuTreePaste")->trigger();
        QVERIFY(!m_window->tree()->find("n8"));
        QCOMPARE(m_window->tree()->find("n9")->parent()->key(), otherTrunk);
        break;
    case Change::Drag:
        drag("n8", otherTrunk);
        QVERIFY(!m_window->tree()->find("n8"));
        QCOMPARE(m_window->tree()->find("n9")->parent()->key(), otherTrunk);
        break;
    case Change::OpenJob: {
        m_root->prompter.answers = {Answer::No}; // do not save the job in hand
        clickTool("mnuFileOpen");
        QWidget* open = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "frmOpen" && w->isVisible())
                open = w;
        QVERIFY(open);
        QTableView* jobs = open->findChild<JobListWidget*>()->grid();
        const QModelIndex j2 = jobs->model()->index(0, 1);
        QCOMPARE(j2.data().toString(), QStringLiteral("J2"));
        QTest::mouseClick(jobs->viewport(), Qt::LeftButton, {}, jobs->visualRect(j2).center());
        QTest::mouseClick(open->findChild<QPushButton*>("vaOpen1"), Qt::LeftButton);
        QCOMPARE(m_window->tree()->find("n8")->tag(), QStringLiteral("trunk"));
        break;
    }
    case Change::NewJob:
        m_root->prompter.answers = {Answer::Yes};
        clickTool("mnuFileNew");
        QVERIFY(!m_window->tree()->find("n8"));
        break;
    case Change::Restore: {
        // The restored file holds the same job under the same numbers and tags.
        app().JobDB.exec("DELETE FROM nodes WHERE Job='working'");
        InsertNodes(QString::fromLatin1(common) + QString::fromLatin1(supply ? supplyRunout : returnRunout));
        app().JobDB.exec("UPDATE nodes SET Name='Restored' WHERE Job='working' AND Node=8");
        ReloadAfterRestore({"loaddata.mdb"});
        QCOMPARE(m_window->tree()->find("n8")->text(), QStringLiteral("Restored"));
        break;
    }
    }

    QTRY_VERIFY(!window);
    for (QPushButton* b : m_window->findChildren<QPushButton*>("vbtrun(0)"))
        QVERIFY(!b->isChecked());
    QCoreApplication::processEvents();
    const QString before = allRows();

    const int room = roomRow(*straySnapshot, "Living");
    QVERIFY(room > 0);
    straySnapshot->BeforeEdit(room, CfmSnapshot::Include);
    straySnapshot->AfterEdit(room, CfmSnapshot::Include, QStringLiteral("-1"));
    QCoreApplication::processEvents();
    QCOMPARE(allRows(), before);
    QVERIFY(!straySnapshot->SaveSelections());
    QCoreApplication::processEvents();
    QCOMPARE(allRows(), before);
    QCOMPARE(stray.calls, QStringList{});
    QCOMPARE(straySnapshot->reason(), CfmSnapshot::RunoutGoneText());
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

QTEST_MAIN(TestSnapshotJobChanges)
#include "testsnapshotjobchanges.moc"
