// What a node's page tells and where. Guards against: a refused entry told in the
// main window's status bar, far from the box (it belongs on the page's own line);
// a failed save of the node being left that nobody sees; a bar message about an
// earlier node that stays while another node is shown.
#include "support/ResumedJob.h"
#include "support/TestSupport.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "gui/common/NodeEditorPage.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 with its supply trunk 2 and the supply trunk 3, each sized through a
// runout (a duct without a size has a line of its own).
const char* const job = R"(
Node | Parent | Tag    | Name          | unsaved | Expanded | ESP | CPL | CFM  | Run | Length | pipeTEL | PipePosTEL
0    | ~      | load   | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~   | ~      | ~       | ~
1    | 0      | system | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~   | ~      | ~       | ~
2    | 1      | trunk  | Supply ST- 01 | 0       | 1        | ~   | ~   | ~    | 20  | 20     | ~       | ~
3    | 1      | trunk  | Supply ST- 02 | 0       | 1        | ~   | ~   | ~    | 10  | 10     | ~       | ~
4    | 2      | runout | Bed SR-01     | 0       | 0        | ~   | ~   | 100  | ~   | ~      | 20      | 10
5    | 3      | runout | Den SR-02     | 0       | 0        | ~   | ~   | 100  | ~   | ~      | 20      | 10
)";

} // namespace

class TestPageStatus : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void refusedEntryIsToldOnThePage_data();
    void refusedEntryIsToldOnThePage();
};

void TestPageStatus::refusedEntryIsToldOnThePage_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("kept");
    QTest::newRow("trunk page") << "n2" << "cD1(7)" << "20";
    QTest::newRow("system page") << "n1" << "fpDS3_3" << "0.6";
}

void TestPageStatus::refusedEntryIsToldOnThePage()
{
    QFETCH(QString, node);
    QFETCH(QString, box);
    QFETCH(QString, kept);
    DataRoot root;
    OpenDataWithWorkingJob(root, QString::fromLatin1(job));
    auto window = ResumeInMainWindow(root);
    NodeClick(window->tree()->find(node));
    auto* page = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    QVERIFY(page);
    auto* input = page->findChild<CalcBox*>(box);
    QVERIFY(input);
    app().JobDB.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON nodes "
                     "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END");
    input->lineEdit()->setFocus();
    input->lineEdit()->selectAll();
    QTest::keyClicks(input->lineEdit(), "9");
    QTest::keyClick(input->lineEdit(), Qt::Key_Return);
    const QString line = page->statusLine()->text();
    QCOMPARE(line, QStringLiteral("Not taken: the box keeps %1. The job database refused the change. The error log holds the details.").arg(kept));
    QCOMPARE(window->statusBar()->currentMessage(), QString());

    // The save of the node being left fails: the bar says so, and the page stays.
    QVERIFY(!NodeClick(window->tree()->find("n3")));
    const QString bar = window->statusBar()->currentMessage();
    QVERIFY2(bar.startsWith("Not saved: ") && bar.contains("The job database refused the change. The error log holds the details."), qPrintable(bar));
    QCOMPARE(window->editorArea()->currentWidget(), static_cast<QWidget*>(page));
    QCOMPARE(page->txtID(), node);

    // With its saves working the next node shows, and the earlier message goes. A
    // page's line is its own node's: the next node starts with nothing told.
    app().JobDB.exec("DROP TRIGGER refuse");
    QVERIFY(NodeClick(window->tree()->find("n3")));
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    auto* next = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    QVERIFY(next);
    QCOMPARE(next->txtID(), QString("n3"));
    QCOMPARE(next->statusLine()->text(), QString());
}

QTEST_MAIN(TestPageStatus)
#include "testpagestatus.moc"
