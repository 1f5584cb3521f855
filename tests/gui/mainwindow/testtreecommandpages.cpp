// The page on screen after a tree command, on the real main window with the mouse
// and the keys. Guards against: a Delete or a Paste that leaves the page showing
// what the rows held before the command (a trunk's airflow without the runout just
// pasted, a sibling return runout's flow ratio before its trunk gained a runout, a
// system's supply airflow with a deleted trunk's runouts), or showing another node
// than the one the tree selects, and Ctrl+S then storing those values; a page
// whose row keeps other values than it shows.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Editor.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/DuctPage.h"
#include "gui/editors/SystemPage.h"
#include "gui/mainwindow/CommandBars.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/MainHooks.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Alpha: supply trunk ST-01 with runouts of 3900 and 300 CFM; return trunk RT-01
// with RR-01 (100 CFM), RR-02 (150) and RR-03 (200) at positions 1 to 3, each with
// the 6-A junction; return trunk RT-02 with its only runout RR-04 (120).
// Beta, zoned: Zone 1 with trunk ZT-1 (runout 200 CFM), Zone 2 with ZT-2 (250).
const char* const job = R"(
Node | Parent | Tag        | Name   | unsaved | Expanded | ESP | CPL | CFM  | Length | Run  | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname | rfactor | DuctWidth | Group6ID
0    | ~      | load       | Job    | 0       | 1        | ~   | ~   | ~    | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
1    | 0      | system     | Alpha  | 0       | 1        | 0.5 | 0.2 | 4500 | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
2    | 1      | trunk      | ST-01  | 0       | 1        | ~   | ~   | ~    | 30     | 30   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
3    | 2      | runout     | SR-01  | 0       | 0        | ~   | ~   | 3900 | ~      | ~    | 0      | 20      | 10         | 1            | Den      | 1       | 8         | ~
4    | 2      | runout     | SR-02  | 0       | 0        | ~   | ~   | 300  | ~      | ~    | 0      | 25      | 20         | 2            | Bed      | 1       | 8         | ~
5    | 1      | returntnk  | RT-01  | 0       | 1        | ~   | ~   | ~    | 15     | 15   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
6    | 5      | ReturnRout | RR-01  | 0       | 0        | ~   | ~   | 100  | ~      | ~    | 0      | 15      | 5          | 1            | Hall     | 1       | 8         | 1
7    | 5      | ReturnRout | RR-02  | 0       | 0        | ~   | ~   | 150  | ~      | ~    | 0      | 20      | 10         | 2            | Den      | 1       | 8         | 1
8    | 5      | ReturnRout | RR-03  | 0       | 0        | ~   | ~   | 200  | ~      | ~    | 0      | 25      | 15         | 3            | Bed      | 1       | 8         | 1
9    | 1      | returntnk  | RT-02  | 0       | 1        | ~   | ~   | ~    | 10     | 10   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
10   | 9      | ReturnRout | RR-04  | 0       | 0        | ~   | ~   | 120  | ~      | ~    | 0      | 10      | 5          | 1            | Study    | 1       | 8         | 1
11   | 0      | system     | Beta   | 0       | 1        | 0.5 | 0.2 | 800  | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
12   | 11     | zone       | Zone 1 | 0       | 1        | ~   | ~   | ~    | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
13   | 12     | trunk      | ZT-1   | 0       | 1        | ~   | ~   | ~    | 20     | 20   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
14   | 13     | runout     | ZR-1   | 0       | 0        | ~   | ~   | 200  | ~      | ~    | 0      | 20      | 10         | 1            | Den      | 1       | 8         | ~
15   | 11     | zone       | Zone 2 | 0       | 1        | ~   | ~   | ~    | ~      | ~    | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
16   | 15     | trunk      | ZT-2   | 0       | 1        | ~   | ~   | ~    | 25     | 25   | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
17   | 16     | runout     | ZR-2   | 0       | 0        | ~   | ~   | 250  | ~      | ~    | 0      | 25      | 10         | 1            | Bed      | 1       | 8         | ~
)";

// The columns of a node's row that its page computes.
const QStringList computed = {"CFM",      "DuctDia",      "Velocity", "ductdianew", "ductlength", "cfmratio",
                              "totalcalctel", "branchelcalc", "runouttel", "QueltoSystemNode", "TEL", "FR"};

struct Window {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    Window()
    {
        InstallMissingDataFiles();
        root.openAll();
        InsertNodes(QString::fromLatin1(job));
        InsertRows(app().JobDB, QStringLiteral("custdata"), QStringLiteral("Job|tempjob\nworking|J-1"));
        mainHooks() = DefaultMainHooks();
        w = ResumeInMainWindow(root, QSize(1024, 700));
        w->activateWindow();
        w->treeView()->expandAll();
        QCoreApplication::processEvents();
        root.prompter.shown.clear();
    }
    ~Window() { mainHooks() = DefaultMainHooks(); }
    DesignTree& tree() { return *w->tree(); }
    QString selected() { return tree().selected() ? tree().selected()->key() : QString(); }
    Editor* page() { return w->editors()->activeEditor(); }
    QWidget* vp() { return w->treeView()->viewport(); }
    CommandBars* bars() { return w->findChild<CommandBars*>(); }
    QPoint at(const QString& key)
    {
        const QModelIndex i = w->treeModel()->indexOf(tree().find(key));
        w->treeView()->scrollTo(i);
        return w->treeView()->visualRect(i).center();
    }
    void press(const QString& key) { QTest::mouseClick(vp(), Qt::LeftButton, {}, at(key)); }
    // The tree's pop-up, shown by a right press on the node (or, for a node reached
    // with the keys, over the selection), and one of its items clicked.
    void popupItem(const char* tool, const QString& key = {})
    {
        QMenu* menu = bars()->menu("popTreeRight");
        if (key.isEmpty()) {
            menu->popup(vp()->mapToGlobal(at(selected())));
        } else {
            QTest::mousePress(vp(), Qt::RightButton, {}, at(key));
            QTest::mouseRelease(vp(), Qt::RightButton, {}, at(key));
        }
        QTRY_VERIFY(menu->isVisible());
        QAction* item = bars()->action(QString::fromLatin1(tool));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_VERIFY(!menu->isVisible());
    }
    // The selection moved with the arrow keys, which opens no page.
    void keyTo(const QString& key)
    {
        w->treeView()->setFocus();
        for (int i = 0; i < 40 && selected() != key; ++i)
            QTest::keyClick(w->treeView(), at(key).y() < at(selected()).y() ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(selected(), key);
    }
    void deleteWithItemsBar()
    {
        root.prompter.answers = {Answer::Yes};
        QTest::mouseClick(ToolButton(*w, "ItemDelete"), Qt::LeftButton);
    }
    void ctrlS()
    {
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
    }
    // Every box of the page on screen, in order.
    QStringList pageTexts()
    {
        QStringList out;
        for (QLineEdit* e : w->editorArea()->currentWidget()->findChildren<QLineEdit*>())
            out << e->objectName() + QLatin1Char('=') + e->text();
        return out;
    }
    // The value a page shows: a duct page's box by index, the system page's results.
    QString shown(int index)
    {
        QWidget* p = w->editorArea()->currentWidget();
        if (auto* duct = qobject_cast<DuctPage*>(p))
            return duct->shown(index)->text();
        if (auto* system = qobject_cast<SystemPage*>(p))
            return system->fptduct(index)->text();
        return QStringLiteral("no node page");
    }
    QString savedText(int node, const QString& column)
    {
        const QVariant v =
            app().JobDB.scalar(QStringLiteral("SELECT %1 FROM nodes WHERE Job='J-1' AND Node=?").arg(column), {node});
        return v.isNull() ? QStringLiteral("~") : v.typeId() == QMetaType::QString ? v.toString() : NumText(v.toDouble());
    }
    void grab(const QString& name)
    {
        if (qEnvironmentVariableIsSet("PLENARA_SHOTS"))
            w->grab().save(qEnvironmentVariable("PLENARA_SHOTS") + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// What each row does before the command, and the command.
void act(Window& m, const QString& how)
{
    if (how == "RR-01 after RT-02") {
        m.press("n9");
        m.root.prompter.answers = {Answer::Yes};
        m.popupItem("mnuTreeDelete", "n6");
    } else if (how == "RR-01 after RT-01") {
        m.press("n5");
        m.root.prompter.answers = {Answer::Yes};
        m.popupItem("mnuTreeDelete", "n6");
    } else if (how == "RT-02's only runout") {
        m.press("n9");
        m.keyTo("n10");
        m.deleteWithItemsBar();
    } else if (how == "zoned trunk, system page") {
        m.press("n11");
        m.keyTo("n13");
        m.deleteWithItemsBar();
    } else if (how == "runout onto its trunk") {
        m.popupItem("mnuTreeCopy", "n4");
        m.popupItem("mnuTreePaste", "n2");
    } else if (how == "trunk onto a zone, system page") {
        m.popupItem("mnuTreeCopy", "n16");
        m.press("n11");
        m.popupItem("mnuTreePaste", "n12");
    } else if (how == "cut trunk onto a zone, system page") {
        m.popupItem("mnuTreeCut", "n2");
        m.press("n11");
        m.popupItem("mnuTreePaste", "n12");
    } else if (how == "return runout, sibling's page") {
        m.popupItem("mnuTreeCopy", "n8");
        m.press("n7");
        m.keyTo("n5");
        m.popupItem("mnuTreePaste");
    } else if (how == "return runout onto its trunk") {
        m.popupItem("mnuTreeCopy", "n8");
        m.popupItem("mnuTreePaste", "n5");
    }
}

} // namespace

class TestTreeCommandPages : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void pageShowsTheRowsAfterTheCommand_data();
    void pageShowsTheRowsAfterTheCommand();
};

void TestTreeCommandPages::pageShowsTheRowsAfterTheCommand_data()
{
    QTest::addColumn<QString>("selected"); // where the tree's selection ends
    QTest::addColumn<int>("node");         // the node of the page on screen
    QTest::addColumn<int>("box");          // the box that the command changes
    QTest::addColumn<QString>("value");    // what it shows and Ctrl+S stores
    QTest::addColumn<QString>("column");
    // Return trunk page: shown(8) is its airflow. System page: fptduct(4) the supply side.
    QTest::newRow("RR-01 after RT-02") << "n5" << 5 << 8 << "350" << "CFM";
    QTest::newRow("RR-01 after RT-01") << "n5" << 5 << 8 << "350" << "CFM";
    QTest::newRow("RT-02's only runout") << "n9" << 9 << 8 << "0" << "CFM";
    QTest::newRow("zoned trunk, system page") << "n12" << 11 << 4 << "250" << "QueltoSystemNode";
    QTest::newRow("runout onto its trunk") << "n2" << 2 << 8 << "4500" << "CFM";
    QTest::newRow("trunk onto a zone, system page") << "n12" << 11 << 4 << "700" << "QueltoSystemNode";
    QTest::newRow("cut trunk onto a zone, system page") << "n12" << 11 << 4 << "4650" << "QueltoSystemNode";
    // Return runout page: shown(8) is its flow ratio, 150 of 150 + 200 + 200.
    QTest::newRow("return runout, sibling's page") << "n5" << 7 << 8 << "0.27" << "cfmratio";
    QTest::newRow("return runout onto its trunk") << "n5" << 5 << 8 << "650" << "CFM";
}

void TestTreeCommandPages::pageShowsTheRowsAfterTheCommand()
{
    QFETCH(QString, selected);
    QFETCH(int, node);
    QFETCH(int, box);
    QFETCH(QString, value);
    QFETCH(QString, column);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    const QString tag = QTest::currentDataTag();
    act(m, tag);
    QCOMPARE(m.selected(), selected);
    QVERIFY(m.page());
    QCOMPARE(m.page()->txtID(), QStringLiteral("n%1").arg(node));
    QCOMPARE(m.shown(box), value);
    QCOMPARE(NodeText(node, column), value); // the row holds what the page shows
    m.grab(QString(tag).replace(QRegularExpression("[^A-Za-z0-9]+"), "-"));
    const QStringList afterCommand = m.pageTexts();

    m.ctrlS();
    QCOMPARE(m.root.prompter.texts().last(), QString("Saved job J-1 successfully!"));
    QCOMPARE(m.savedText(node, column), value);
    QStringList saved;
    for (const QString& c : computed)
        saved << c + "=" + m.savedText(node, c);

    // Opened again, the node shows and keeps what the command left on screen.
    m.press(QStringLiteral("n%1").arg(node));
    QCOMPARE(m.pageTexts(), afterCommand);
    QStringList working;
    for (const QString& c : computed)
        working << c + "=" + NodeText(node, c);
    QCOMPARE(saved, working);

    // A return runout left on the trunk shows the junction its row holds.
    if (tag.startsWith("RR-01")) {
        m.press("n7");
        QCOMPARE(m.shown(8), NodeText(7, "cfmratio"));
        QCOMPARE(m.shown(12), NodeText(7, "totalcalctel"));
    }
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

QTEST_MAIN(TestTreeCommandPages)
#include "testtreecommandpages.moc"
