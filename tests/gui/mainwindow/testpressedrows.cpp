// The rows a user presses on the real main window, with real mouse clicks: the
// design tree's node and the fitting list's row. Guards against: a press leaving
// another node than the pressed one selected, so that Delete, the Add commands, Cut
// and Copy act on that node; the tree reordering itself at a press, so that the next
// click, aimed where a node stood, opens another node; a system added to a new job
// that keeps its place when renamed; and a fitting row pressed on
// one duct being removed from the next duct shown, whose list nobody pressed.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/editors/FittingGrid.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/JobStore.h"
#include "tree/TreeState.h"

#include <QAction>
#include <algorithm>
#include <QComboBox>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Saved job J1: trunk ST-01 stores its sub-trunk ST-02 before its runouts SR-01 and
// SR-02; the trunks ST-01 and ST-03 carry
// three and two fittings.
const char* const job = R"(
Job | Node | Parent | Tag       | Name     | unsaved | Expanded | CFM | ductposition | pipeTEL | PipePosTEL | Length | ftgtel
J1  | 0    | ~      | load      | 2. House | 0       | 1        | ~   | ~            | ~       | ~          | ~      | ~
J1  | 1    | 0      | system    | Basement | 0       | 1        | 900 | ~            | ~       | ~          | ~      | ~
J1  | 2    | 1      | returntnk | RT-01    | 0       | 0        | ~   | ~            | ~       | ~          | 10     | ~
J1  | 3    | 1      | trunk     | ST-01    | 0       | 1        | ~   | ~            | ~       | ~          | 20     | 65
J1  | 4    | 3      | trunk     | ST-02    | 0       | 0        | ~   | ~            | ~       | ~          | 10     | ~
J1  | 5    | 3      | runout    | SR-01    | 0       | 0        | 100 | 1            | 10      | 5          | ~      | ~
J1  | 6    | 3      | runout    | SR-02    | 0       | 0        | 80  | 2            | 10      | 8          | ~      | ~
J1  | 7    | 1      | trunk     | ST-03    | 0       | 0        | ~   | ~            | ~       | ~          | 15     | 55
)";

// Saved job J2 as stored out of order: system Zeta before Alpha, Zeta's supply trunk
// between its return trunks, its runouts SR-02 before SR-01.
const char* const unordered = R"(
Job | Node | Parent | Tag       | Name     | unsaved | Expanded | CFM | ductposition | pipeTEL | PipePosTEL | Length
J2  | 0    | ~      | load      | 2. House | 0       | 1        | ~   | ~            | ~       | ~          | ~
J2  | 1    | 0      | system    | Zeta     | 0       | 1        | 900 | ~            | ~       | ~          | ~
J2  | 2    | 1      | returntnk | RT-01    | 0       | 0        | ~   | ~            | ~       | ~          | 10
J2  | 3    | 1      | trunk     | ST-01    | 0       | 1        | ~   | ~            | ~       | ~          | 20
J2  | 4    | 3      | runout    | SR-02    | 0       | 0        | 80  | 2            | 10      | 8          | ~
J2  | 5    | 3      | runout    | SR-01    | 0       | 0        | 100 | 1            | 10      | 5          | ~
J2  | 6    | 1      | returntnk | RT-02    | 0       | 0        | ~   | ~            | ~       | ~          | 10
J2  | 7    | 0      | system    | Alpha    | 0       | 1        | 900 | ~            | ~       | ~          | ~
J2  | 8    | 7      | returntnk | RT-01    | 0       | 0        | ~   | ~            | ~       | ~          | 10
J2  | 9    | 7      | trunk     | ST-05    | 0       | 0        | ~   | ~            | ~       | ~          | 20
)";

const char* const trunkFittings = "1\t1-A\tFirst\t35\t35\t1\r\n1\t3-A\tSecond\t20\t20\t6\r\n1\t4-A\tThird\t10\t10\t11";
const char* const otherFittings = "1\t1-A\tFourth\t35\t35\t1\r\n1\t3-A\tFifth\t20\t20\t6";

} // namespace

class TestPressedRows : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init();
    void cleanup();
    void pressedNodeStaysSelected_data();
    void pressedNodeStaysSelected();
    void removeTakesOnlyARowPressedOnThisDuct();
    void noRowMovesUnderThePointer_data();
    void noRowMovesUnderThePointer();

private:
    QPoint at(const QString& key) const
    {
        const QModelIndex i = m_window->treeModel()->indexOf(m_window->tree()->find(key));
        m_window->treeView()->scrollTo(i);
        return m_window->treeView()->visualRect(i).center();
    }
    void click(const QString& key) { QTest::mouseClick(m_window->treeView()->viewport(), Qt::LeftButton, {}, at(key)); }
    void clickTool(const QString& name);
    QString shownKey() const { return dynamic_cast<Editor*>(m_window->editorArea()->currentWidget())->txtID(); }
    // The fitting grid of the page on screen, a press on its list row (1 the first),
    // the rows it shows selected.
    FittingGrid* grid() const { return m_window->editorArea()->currentWidget()->findChild<FittingGrid*>("vsIL"); }
    void pressFitting(int row)
    {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, grid()->visualRect(grid()->model()->index(row - 1, 1)).center());
    }
    QList<int> selectedFittings() const
    {
        QList<int> rows;
        for (const QModelIndex& i : grid()->selectionModel()->selectedRows())
            rows << i.row() + 1;
        return rows;
    }
    void clickRemove()
    {
        QTest::mouseClick(m_window->editorArea()->currentWidget()->findChild<QPushButton*>("vbtrun(2)"), Qt::LeftButton);
    }

    // The rows as the tree shows them, top to bottom, each indented by its depth.
    QStringList shownRows(const QModelIndex& parent = {}, const QString& indent = {}) const
    {
        QStringList rows;
        const QAbstractItemModel* model = m_window->treeModel();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            rows << indent + i.data().toString();
            rows += shownRows(i, indent + QLatin1Char(' '));
        }
        return rows;
    }
    QStringList shownKeys(const QModelIndex& parent = {}) const
    {
        QStringList keys;
        const DesignTreeModel* model = m_window->treeModel();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            keys << model->node(i)->key();
            keys += shownKeys(i);
        }
        return keys;
    }
    // A press opens the pressed node and moves no row.
    void pressKeepsRows(const QString& key)
    {
        const QStringList before = shownRows();
        click(key);
        QCOMPARE(shownRows(), before);
        QCOMPARE(m_window->tree()->selected()->key(), key);
    }

    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestPressedRows::init()
{
    m_root = std::make_unique<DataRoot>();
    InstallMissingDataFiles();
    m_root->openAll();
    InsertRows(app().JobDB, QStringLiteral("nodes"), QString::fromLatin1(job));
    InsertRows(app().JobDB, QStringLiteral("nodes"), QString::fromLatin1(unordered));
    app().JobDB.exec("UPDATE nodes SET roomloads=? WHERE Node=3 AND Job='J1'", {trunkFittings});
    app().JobDB.exec("UPDATE nodes SET roomloads=? WHERE Node=7 AND Job='J1'", {otherFittings});
    m_window = std::make_unique<frmMain>();
    m_window->load();
    m_window->resize(1280, 800);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(LoadJob(QStringLiteral("J1")));
    QVERIFY(m_root->prompter.shown.isEmpty());
}

void TestPressedRows::cleanup()
{
    m_window.reset();
    m_root.reset();
}

void TestPressedRows::clickTool(const QString& name)
{
    if (QWidget* button = ToolButton(*m_window, name))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        m_window->findChild<QAction*>(name)->trigger(); // a tool held on no bar (the tree's pop-up)
}

void TestPressedRows::pressedNodeStaysSelected_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("Delete") << "ItemDelete";
    QTest::newRow("Supply Runouts") << "ItemWall";
    QTest::newRow("Cut") << "mnuTreeCut";
    QTest::newRow("Copy") << "mnuTreeCopy";
}

void TestPressedRows::pressedNodeStaysSelected()
{
    QFETCH(QString, tool);
    TreeNode* trunk = m_window->tree()->find("n3");
    QCOMPARE(trunk->childCount(), 3);
    // Stored after its sub-trunk, shown in order from the start.
    QCOMPARE(trunk->children()[1]->key(), QStringLiteral("n6"));
    const QPoint pressed = at("n6");

    click("n6");
    // Opening the runout moved nothing: it still lies under the pointer.
    QCOMPARE(m_window->tree()->find("n6")->row(), 1);
    QCOMPARE(m_window->treeView()->indexAt(pressed), m_window->treeModel()->indexOf(m_window->tree()->find("n6")));
    QCOMPARE(m_window->tree()->selected()->key(), QStringLiteral("n6"));
    QCOMPARE(m_window->treeView()->currentIndex(), m_window->treeModel()->indexOf(m_window->tree()->find("n6")));
    QCOMPARE(m_window->treeView()->selectionModel()->selectedRows(),
             QModelIndexList{m_window->treeModel()->indexOf(m_window->tree()->find("n6"))});
    QCOMPARE(shownKey(), QStringLiteral("n6"));

    const QString text = m_window->tree()->find("n6")->text();
    m_root->prompter.answers = {Answer::Yes};
    clickTool(tool);
    if (tool == "ItemDelete") {
        QCOMPARE(m_root->prompter.texts(),
                 QStringList{"Are you sure you want to remove " + text + "?\r\nThis will remove any items under " + text + "!"});
        QVERIFY(!m_window->tree()->find("n6"));
        QVERIFY(m_window->tree()->find("n4"));
        QCOMPARE(NodeValue(6, "Tag"), QVariant());
        QCOMPARE(NodeValue(4, "Tag").toString(), QStringLiteral("trunk"));
    } else if (tool == "ItemWall") {
        TreeNode* added = m_window->tree()->find("n8");
        QVERIFY(added);
        QCOMPARE(added->parent()->key(), QStringLiteral("n3"));
        QCOMPARE(NodeValue(8, "Parent").toInt(), 3);
    } else {
        QCOMPARE(treeState().ClipboardKey, QStringLiteral("n6"));
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestPressedRows::removeTakesOnlyARowPressedOnThisDuct()
{
    click("n3");
    QCOMPARE(shownKey(), QStringLiteral("n3"));
    QCOMPARE(grid()->rowCount(), 3);
    QCOMPARE(selectedFittings(), QList<int>{});
    pressFitting(2);
    QCOMPARE(selectedFittings(), QList<int>{2});

    // Another duct: nothing of its list is pressed, so Remove removes nothing.
    click("n7");
    QCOMPARE(shownKey(), QStringLiteral("n7"));
    const QString fittings = NodeValue(7, "roomloads").toString();
    QCOMPARE(fittings.count("\r\n"), 1);
    QCOMPARE(grid()->rowCount(), 2);
    QCOMPARE(selectedFittings(), QList<int>{});
    clickRemove();
    QCOMPARE(m_root->prompter.texts(), QStringList{"You must select a row to update!"});
    QCOMPARE(grid()->rowCount(), 2);
    QCOMPARE(NodeValue(7, "roomloads").toString(), fittings);
    QCOMPARE(NodeValue(3, "roomloads").toString().count("\r\n"), 2);

    // On this duct the pressed row goes, and the row that moved into its place is
    // shown selected: a second Remove takes that one.
    pressFitting(1);
    QCOMPARE(selectedFittings(), QList<int>{1});
    clickRemove();
    QCOMPARE(grid()->rowCount(), 1);
    QCOMPARE(grid()->item(0, 2)->text(), QStringLiteral("Fifth"));
    QCOMPARE(selectedFittings(), QList<int>{1});
    QVERIFY(NodeValue(7, "roomloads").toString().startsWith("1\t3-A\tFifth"));
    clickRemove();
    QCOMPARE(grid()->rowCount(), 0);
    QCOMPARE(NodeValue(7, "roomloads").toString(), QString());
    QCOMPARE(m_root->prompter.shown.size(), 1);
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestPressedRows::noRowMovesUnderThePointer_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("each node pressed") << "press";
    QTest::newRow("trunk copied onto a system") << "paste";
    QTest::newRow("trunk renamed to sort first") << "rename";
    QTest::newRow("runout deleted") << "delete";
    QTest::newRow("system added twice to a new job, the second renamed to sort first") << "new";
}

void TestPressedRows::noRowMovesUnderThePointer()
{
    QFETCH(QString, action);
    QVERIFY(LoadJob(QStringLiteral("J2")));
    if (action == "new") {
        m_root->prompter.answers = {Answer::Yes, Answer::Yes, Answer::Yes};
        clickTool("mnuFileNew");
        clickTool("ItemSystem");
        clickTool("ItemSystem");
        TreeNode* second = m_window->tree()->selected();
        QVERIFY(second && second->tag() == QLatin1String("system"));
        QCOMPARE(shownKey(), second->key());
        QComboBox* name = m_window->editorArea()->currentWidget()->findChild<QComboBox*>("cmbName");
        name->lineEdit()->selectAll();
        QTest::keyClicks(name->lineEdit(), "Attic");
        QStringList systems;
        for (const TreeNode* c : m_window->tree()->find("n0")->children())
            systems << c->text();
        QCOMPARE(systems.size(), 3);
        QCOMPARE(systems.first(), QStringLiteral("Attic"));
        QVERIFY2(std::is_sorted(systems.begin(), systems.end()), qPrintable(systems.join('|')));
        for (const QString& key : shownKeys())
            pressKeepsRows(key);
    } else if (action == "press") {
        // From the moment the job is shown its rows stand in order.
        QCOMPARE(shownRows(), QStringList({"1. Customer Information", "2. House", " Alpha", "  RT-01", "  ST-05", " Zeta",
                                           "  RT-01", "  RT-02", "  ST-01", "   SR-01", "   SR-02", "Setup"}));
        for (const QString& key : shownKeys())
            pressKeepsRows(key);
    } else if (action == "paste") {
        pressKeepsRows("n3");
        clickTool("mnuTreeCopy");
        pressKeepsRows("n7");
        clickTool("mnuTreePaste");
        QStringList alpha;
        for (const TreeNode* c : m_window->tree()->find("n7")->children())
            alpha << c->text();
        QCOMPARE(alpha, QStringList({"RT-01", "ST-01", "ST-05"}));
        pressKeepsRows("n7");
        pressKeepsRows(m_window->tree()->find("n7")->children()[1]->key());
    } else if (action == "rename") {
        pressKeepsRows("n3");
        QComboBox* name = m_window->editorArea()->currentWidget()->findChild<QComboBox*>("cmbName");
        name->lineEdit()->selectAll();
        QTest::keyClicks(name->lineEdit(), "Attic");
        QCOMPARE(m_window->tree()->find("n1")->firstChild()->text(), QStringLiteral("Attic"));
        pressKeepsRows("n1");
        QCOMPARE(NodeValue(3, "Name").toString(), QStringLiteral("Attic"));
    } else {
        pressKeepsRows("n5");
        QStringList expected = shownRows();
        expected.removeOne("   SR-01");
        m_root->prompter.answers = {Answer::Yes};
        clickTool("ItemDelete");
        QVERIFY(!m_window->tree()->find("n5"));
        QCOMPARE(shownRows(), expected);
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

QTEST_MAIN(TestPressedRows)
#include "testpressedrows.moc"
