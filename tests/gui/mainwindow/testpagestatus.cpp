// A page's line in the main window's status bar, passed on by the editor area: a
// save that fails on a duct page is told for fifteen seconds, on the system page
// until the next line. Guards against a page that tells nothing, or whose line
// goes at once or never.
#include "support/ResumedJob.h"
#include "support/TestSupport.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "gui/common/NumberBoxes.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 with its supply trunk 2.
const char* const job = R"(
Node | Parent | Tag    | Name          | unsaved | Expanded | ESP | CPL | CFM
0    | ~      | load   | 2. Plenara    | 0       | 1        | ~   | ~   | ~
1    | 0      | system | Basement      | 0       | 1        | 0.6 | 0.1 | 1000
2    | 1      | trunk  | Supply ST- 01 | 0       | 1        | ~   | ~   | ~
)";

} // namespace

class TestPageStatus : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void failedSaveIsToldForItsTime_data();
    void failedSaveIsToldForItsTime();
};

void TestPageStatus::failedSaveIsToldForItsTime_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("timeout");
    QTest::newRow("trunk page, fifteen seconds") << "n2" << "cD1(7)" << 15000;
    QTest::newRow("system page, until the next line") << "n1" << "fpDS3_3" << 0;
}

void TestPageStatus::failedSaveIsToldForItsTime()
{
    QFETCH(QString, node);
    QFETCH(QString, box);
    QFETCH(int, timeout);
    DataRoot root;
    OpenDataWithWorkingJob(root, QString::fromLatin1(job));
    auto window = ResumeInMainWindow(root);
    NodeClick(window->tree()->find(node));
    auto* input = window->editorArea()->currentWidget()->findChild<CalcBox*>(box);
    QVERIFY(input);
    app().JobDB.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON nodes "
                     "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END");
    QSignalSpy told(window->editorArea(), &EditorArea::statusMessage);
    input->lineEdit()->selectAll();
    QTest::keyClicks(input->lineEdit(), "9");
    QVERIFY(window->statusBar()->currentMessage().contains("The job database refused the change. The error log holds the details."));
    QVERIFY(!told.isEmpty());
    for (const QList<QVariant>& line : told)
        QCOMPARE(line.at(1).toInt(), timeout);
}

QTEST_MAIN(TestPageStatus)
#include "testpagestatus.moc"
