// Tree changes of return runouts on the real main window, each followed by the
// report's recalculation. A return runout's calculated junction (6-A) depends on the
// airflows and junctions of its trunk's other runouts. Guards against: Delete, Cut
// or Copy and Paste, or a drag leaving the junction lengths of the trunk that lost or
// gained the runout as they were, and the recalculation sizing every duct with those stale
// lengths, so that the report disagrees with what the editors store once the user
// opens the ducts again.
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Startup.h"
#include "gui/mainwindow/CommandBars.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/MainWindow.h"
#include "reports/JobRecalc.h"
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "tree/MainHooks.h"

#include <QAction>
#include <QToolBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Alpha: supply trunk 2 with runouts 3 and 4; return trunk 5 with the return runouts
// 6 (370 CFM, position 1) and 7 (500 CFM, position 2), each with the junction
// fitting GROUP6 (1 is 6-A, 0 none); the empty return trunk 8.
const char* const job = R"(
Node | Parent | Tag        | Name  | unsaved | Expanded | ESP | CPL | CFM | Length | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname | rfactor | DuctWidth | Group6ID
0    | ~      | load       | Job   | 0       | 1        | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
1    | 0      | system     | Alpha | 0       | 1        | 0.5 | 0.2 | 800 | ~      | ~      | ~       | ~          | ~            | ~        | ~       | ~         | ~
2    | 1      | trunk      | ST    | 0       | 1        | ~   | ~   | ~   | 30     | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
3    | 2      | runout     | SR    | 0       | 0        | ~   | ~   | 120 | ~      | 0      | 20      | 10         | 1            | Den      | 1       | 8         | ~
4    | 2      | runout     | SR    | 0       | 0        | ~   | ~   | 250 | ~      | 0      | 25      | 20         | 2            | Bed      | 1       | 8         | ~
5    | 1      | returntnk  | RT    | 0       | 1        | ~   | ~   | ~   | 15     | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
6    | 5      | ReturnRout | RR    | 0       | 0        | ~   | ~   | 370 | ~      | 0      | 15      | 5          | 1            | Hall     | 1       | 8         | GROUP6
7    | 5      | ReturnRout | RR    | 0       | 0        | ~   | ~   | 500 | ~      | 0      | 20      | 10         | 2            | Den      | 1       | 8         | GROUP6
8    | 1      | returntnk  | RT2   | 0       | 1        | ~   | ~   | ~   | 10     | 0      | ~       | ~          | ~            | ~        | 1       | 8         | ~
)";

const QStringList sizes = {"CFM", "DuctDia", "Velocity", "ductdianew", "ductlength"};
const QStringList junctions = {"cfmratio", "branchelcalc", "trunkelcalc", "runouttkcalc", "totalcalctel"};

// Null and the empty text both print nothing.
QString text(const QVariant& v)
{
    return IsEmptyValue(v) ? QString() : v.typeId() == QMetaType::QString ? v.toString() : NumText(v.toDouble());
}

// The columns of every working row of the tags, one line per row by tag and name
// and trunk (a moved node changes its number, not its name).
QStringList rows(const QStringList& tags, const QStringList& columns)
{
    QStringList out;
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT * FROM nodes WHERE Job='working' ORDER BY Tag, Name, Parent"))) {
        if (!tags.contains(r.value(QStringLiteral("Tag")).toString()))
            continue;
        QStringList cells{r.value(QStringLiteral("Tag")).toString() + QLatin1Char(' ') + r.value(QStringLiteral("Name")).toString()};
        for (const QString& c : columns)
            cells << c + QLatin1Char('=') + text(r.value(c));
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QStringList ductSizes()
{
    return rows({"trunk", "runout", "returntnk", "ReturnRout"}, sizes);
}

QStringList junctionValues()
{
    return rows({"ReturnRout"}, junctions);
}

struct Window {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    explicit Window(const QString& group6)
    {
        InstallMissingDataFiles();
        root.openAll();
        InsertNodes(QString::fromLatin1(job).replace(QStringLiteral("GROUP6"), group6));
        InsertRows(app().JobDB, QStringLiteral("custdata"), QStringLiteral("Job|tempjob\nworking|J-1"));
        mainHooks() = DefaultMainHooks();
        w = ResumeInMainWindow(root);
        w->activateWindow();
        w->treeView()->expandAll();
        QCoreApplication::processEvents();
    }
    ~Window() { mainHooks() = DefaultMainHooks(); }
    DesignTree& tree() { return *w->tree(); }
    QWidget* vp() { return w->treeView()->viewport(); }
    QPoint at(const QString& key)
    {
        const QModelIndex i = w->treeModel()->indexOf(tree().find(key));
        w->treeView()->scrollTo(i);
        return w->treeView()->visualRect(i).center();
    }
    void click(const QString& key) { QTest::mouseClick(vp(), Qt::LeftButton, {}, at(key)); }
    void move(const QPoint& pos)
    {
        QMouseEvent e(QEvent::MouseMove, pos, vp()->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
    void drag(const QString& from, const QString& to)
    {
        const QPoint a = at(from);
        QTest::mousePress(vp(), Qt::LeftButton, {}, a);
        move(a + QPoint(0, 6));
        move(a + QPoint(0, 14));
        const QPoint b = at(to);
        move(b);
        QTest::mouseRelease(vp(), Qt::LeftButton, {}, b);
    }
    void tool(const char* name) { w->findChild<CommandBars*>()->action(QString::fromLatin1(name))->trigger(); }
    // The user opens every duct, return runouts first, twice over: what the editors
    // store once every duct has seen the final path lengths.
    void openEveryDuct()
    {
        for (int pass = 0; pass < 2; ++pass)
            for (const char* tag : {"ReturnRout", "returntnk", "runout", "trunk"})
                for (const Row& r : app().JobDB.rows(
                         QStringLiteral("SELECT Node FROM nodes WHERE Job='working' AND Tag=? ORDER BY Node"),
                         {QString::fromLatin1(tag)}))
                    click(QStringLiteral("n") + r.value(0).toString());
    }
};

} // namespace

class TestTreeJunctions : public QObject {
    Q_OBJECT
private slots:
    void changeThenReport_data();
    void changeThenReport();
};

void TestTreeJunctions::changeThenReport_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("group6");
    for (const char* change : {"delete", "cut and paste", "copy and paste", "drag"})
        for (const char* fitting : {"6-A", "none"})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(change, fitting)))
                << QString::fromLatin1(change) << QString::fromLatin1(fitting == QByteArray("6-A") ? "1" : "0");
}

void TestTreeJunctions::changeThenReport()
{
    QFETCH(QString, change);
    QFETCH(QString, group6);
    Window m(group6);
    m.openEveryDuct();
    m.root.prompter.shown.clear();

    // The 500 CFM runout leaves trunk 5 (removed, or moved onto the empty trunk 8),
    // or a copy of it joins trunk 8.
    m.click("n7");
    if (change == QLatin1String("delete")) {
        m.root.prompter.answers = {Answer::Yes};
        m.tool("ItemDelete");
        QCOMPARE(m.root.prompter.texts().size(), 1); // the confirmation only
    } else if (change.endsWith(QLatin1String("and paste"))) {
        m.tool(change.startsWith(QLatin1String("cut")) ? "mnuTreeCut" : "mnuTreeCopy");
        m.click("n8");
        m.tool("mnuTreePaste");
        QCOMPARE(m.root.prompter.texts(), QStringList());
    } else {
        m.drag("n7", "n8");
    }
    QCOMPARE(bool(m.tree().find("n7")), change == QLatin1String("copy and paste"));
    QCOMPARE(m.tree().find("n8")->childCount(), change == QLatin1String("delete") ? 0 : 1);
    const QStringList afterCommand = junctionValues();
    m.root.prompter.shown.clear();

    QVERIFY(RecalculateJob());
    const QStringList report = ductSizes();

    m.openEveryDuct();
    QCOMPARE(afterCommand, junctionValues());
    QCOMPARE(report, ductSizes());
    QCOMPARE(m.root.prompter.texts(), QStringList());
}

QTEST_MAIN(TestTreeJunctions)
#include "testtreejunctions.moc"
