// The job check on the real main window, offscreen. Faults guarded: the tool that
// lists nothing or claims "No input errors detected!" when entries are incomplete
// (or when the check failed), a list that is not kept on top, a double click that
// opens the wrong node (or none) or crashes once the list is rebuilt under it, a
// double click on a node that has left the tree, a hidden list that lingers after a
// check with nothing to list, and a window that does not hug its rows.
#include "core/DesignTree.h"
#include "editors/SystemEditor.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/reports/JobCheckWindow.h"
#include "reports/JobCheck.h"
#include "support/TestSupport.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>
#include <cmath>

using namespace plenara;
using namespace plenara::test;

namespace {

struct Window {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    Window()
    {
        root.openAll();
        mainHooks() = DefaultMainHooks();
        w = std::make_unique<frmMain>();
        w->load(); // a fresh job: system n1 with return trunk n2 and supply trunk n3
        w->show();
    }
    ~Window()
    {
        delete frmVerolan::loaded();
        w.reset();
        mainHooks() = DefaultMainHooks();
    }
    DesignTree& tree() { return *w->tree(); }
    QString page() const
    {
        Editor* e = w->editors()->activeEditor();
        return e ? e->formName() + ":" + e->txtID() : QString();
    }
};

frmVerolan* list()
{
    return frmVerolan::loaded();
}

QStringList keys()
{
    QStringList out;
    if (QTableWidget* g = list() ? list()->vsfg() : nullptr)
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, 0)->text();
    return out;
}

QStringList lines()
{
    QStringList out;
    if (QTableWidget* g = list() ? list()->vsfg() : nullptr)
        for (int r = 0; r < g->rowCount(); ++r)
            out << g->item(r, 1)->text();
    return out;
}

void completeNode(int node)
{
    app().JobDB.exec("UPDATE nodes SET CFM='1200', Length=20, ftgtel='30', Height=20, \"Type\"='2', Construction='a|b' "
                     "WHERE Job='working' AND Node=?",
                     {node});
}

// The system editor's save of the system row, with the airflow typed into its box.
void saveSystem(const QString& key, const QString& cfm = QString())
{
    SystemEditor system;
    QString k = key;
    system.LoadNode(k);
    if (cfm.isEmpty())
        system.SaveNode();
    else
        system.fpDS3_Change(4, cfm);
}

void doubleClickRow(int row)
{
    QTableWidget* g = list()->vsfg();
    g->scrollToItem(g->item(row, 1));
    const QPoint at = g->visualItemRect(g->item(row, 1)).center();
    // A real double click: the first click, then the second as a double click.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestJobCheckWindow : public QObject {
    Q_OBJECT
private slots:
    void toolListsEntries();
    void toolWithNothingToList();
    void doubleClickOpensNode();
    void saveRefreshesList();
    void doubleClickAfterSave();
    void doubleClickOnRemovedNode();
    void failureIsLoggedAndSaid();
    void windowHugsRowsAndKeepsRow();
};

void TestJobCheckWindow::toolListsEntries()
{
    Window m;
    ActiveBar1_ToolClick("mnuVerolan");
    QVERIFY(list());
    QVERIFY(list()->isVisible());
    QVERIFY(list()->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(list()->windowTitle(), QString("Verolan (double click a row to load that item)"));
    QVERIFY(list()->vsfg()->isColumnHidden(0));
    // The system's stored name ends in a blank; the list names it without, so that
    // no blank stands before " - ".
    const QString system = m.tree().find("n1")->text().trimmed();
    QCOMPARE(keys(), QStringList({"n1", "n2", "n3"}));
    QCOMPARE(lines(), QStringList({system + " - System Blower CFM is 0",
                                   m.tree().find("n2")->text() + ", in " + system +
                                       " - no returntnk type selected, no length specified, no width specified",
                                   m.tree().find("n3")->text() + ", in " + system +
                                       " - no length specified, no width specified, no height specified"}));
    QCOMPARE(m.root.prompter.texts(), QStringList());
    list()->grab().save("/tmp/jobcheck-list.png");
}

void TestJobCheckWindow::toolWithNothingToList()
{
    Window m;
    for (int n : {1, 2, 3})
        completeNode(n);
    ActiveBar1_ToolClick("mnuVerolan");
    QCOMPARE(m.root.prompter.texts(), QStringList{"No input errors detected!"});
    QCOMPARE(m.root.prompter.shown.value(0).icon, Icon::Information);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!list());

    // A hidden list from a save goes away when a later check finds nothing.
    saveSystem("n1", "0");
    QVERIFY(list() && !list()->isVisible());
    saveSystem("n1", "1200");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!list());

    // A list on screen keeps one row that says so; a double click on it does nothing.
    saveSystem("n1", "0");
    ActiveBar1_ToolClick("mnuVerolan");
    saveSystem("n1", "1200");
    QCOMPARE(keys(), QStringList{""});
    QCOMPARE(lines(), QStringList{"No errors detected at this time!"});
    const QString before = m.page();
    list()->vsfg()->setCurrentCell(0, 1);
    doubleClickRow(0);
    QCoreApplication::processEvents();
    QCOMPARE(m.page(), before);
    QVERIFY(list()->isVisible());
}

void TestJobCheckWindow::doubleClickOpensNode()
{
    Window m;
    ActiveBar1_ToolClick("mnuVerolan");
    doubleClickRow(2);
    QCOMPARE(m.tree().selected(), m.tree().find("n3"));
    QCoreApplication::processEvents(); // the node opens once the handler is done
    QCOMPARE(m.page(), QString("frmTrunk:n3"));
    doubleClickRow(1);
    QCoreApplication::processEvents();
    QCOMPARE(m.page(), QString("frmreturntnk:n2"));
}

void TestJobCheckWindow::saveRefreshesList()
{
    Window m;
    ActiveBar1_ToolClick("mnuVerolan");
    QCOMPARE(keys(), QStringList({"n1", "n2", "n3"}));
    saveSystem("n1", "1200");
    QCOMPARE(keys(), QStringList({"n2", "n3"}));
    QVERIFY(list()->isVisible());
}

void TestJobCheckWindow::doubleClickAfterSave()
{
    Window m;
    // Leaving the system page saves the system, and the save rebuilds the list.
    auto open = mainHooks().NodeClick;
    mainHooks().NodeClick = [open](TreeNode* n) {
        Editor* e = app().editors->activeEditor();
        if (e && e->formName() == QLatin1String("frmSystem"))
            saveSystem(e->txtID());
        return open(n);
    };
    OpenNode(m.tree().find("n1"));
    QCOMPARE(m.page(), QString("frmSystem:n1"));
    ActiveBar1_ToolClick("mnuVerolan");
    completeNode(2); // the list will shrink under the click: n3 moves to row 1
    doubleClickRow(2);
    QCoreApplication::processEvents();
    QCOMPARE(m.page(), QString("frmTrunk:n3"));
    QCOMPARE(keys(), QStringList({"n1", "n3"}));
}

void TestJobCheckWindow::doubleClickOnRemovedNode()
{
    Window m;
    ActiveBar1_ToolClick("mnuVerolan");
    const QString before = m.page();
    m.tree().remove(m.tree().find("n3"));
    app().JobDB.exec("DELETE FROM nodes WHERE Job='working' AND Node=3");
    doubleClickRow(2);
    QCoreApplication::processEvents();
    QCOMPARE(m.page(), before);
    QCOMPARE(keys(), QStringList({"n1", "n2"}));
}

void TestJobCheckWindow::failureIsLoggedAndSaid()
{
    Window m;
    app().JobDB.exec("ALTER TABLE nodes DROP COLUMN Construction");
    ActiveBar1_ToolClick("mnuVerolan");
    QCOMPARE(m.root.prompter.texts(),
             QStringList{"The job check could not read the job; the error log holds the reason."});
    QVERIFY(!list() || !list()->isVisible());
    QVERIFY(ErrorLogText().contains("Form: frmVerolan - Procedure: Generate()"));
    saveSystem("n1", "1300"); // the system save goes on
    QCOMPARE(ErrorLogText().count("Generate()"), 2);
    QCOMPARE(app().JobDB.scalar("SELECT CFM FROM nodes WHERE Job='working' AND Node=1").toString(), QString("1300"));
}

void TestJobCheckWindow::windowHugsRowsAndKeepsRow()
{
    Window m;
    // Five entries: the system, its two trunks and two more supply trunks.
    for (int n : {4, 5})
        app().JobDB.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name) VALUES ('working', ?, 1, 'trunk', 'T')", {n});
    ActiveBar1_ToolClick("mnuVerolan");
    QTableWidget* g = list()->vsfg();
    QCOMPARE(g->rowCount(), 5);
    const double tpp = 1440.0 / list()->logicalDpiY();
    double rows = 0;
    for (int r = 0; r < g->rowCount(); ++r)
        rows += g->rowHeight(r) * tpp;
    const int frame = int(std::lround((list()->frameGeometry().height() - g->height()) * tpp));
    QVERIFY(rows < 2500);
    QVERIFY(std::abs(list()->frameGeometry().height() * tpp - JobCheckHeight(int(rows), frame)) <= tpp);

    g->setCurrentCell(3, 1);
    saveSystem("n1", "1200"); // four rows left: row 3 stays current
    QCOMPARE(g->rowCount(), 4);
    QCOMPARE(g->currentRow(), 3);
}

QTEST_MAIN(TestJobCheckWindow)
#include "testjobcheckwindow.moc"
