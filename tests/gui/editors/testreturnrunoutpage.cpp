// The return runout editor on the real main window, offscreen, with scripted
// answers. Guards against: a click on a return runout that shows a placeholder or
// another node; a runout added with the tree command that takes the junction or
// sizes of the runout shown before, or other inputs of it than the manual lists;
// edits of airflow, position, room or height that
// change the boxes but not the row, the name or the siblings' order; a junction
// fitting added on the page that leaves the list, Calc. Branch TEL, Total TEL or the
// sibling's junction TEL behind; the snapshot button of a job without a load-program
// link writing anything, or its window outliving the runout.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "gui/editors/SnapshotWindow.h"
#include "core/Startup.h"
#include "gui/editors/FittingFamilyView.h"
#include "gui/editors/FittingGrid.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/Dispatcher.h"
#include "tree/NodeSelection.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 (ESP 0.6, CPL 0.1) with the return trunk 2 (10 ft of
// fittings) over the saved return runout 3 (position 1, 100 CFM, a 6-A junction).
const char* const job = R"(
Node | Parent | Tag        | Name          | unsaved | Expanded | ESP | CPL | CFM | ftgtel | Length | pipeTEL | PipePosTEL | ductposition | Group6ID | roomloads                                                                              | roomname | rfactor | DuctWidth
0    | ~      | load       | 2. Plenara    | 0       | 1        | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~            | ~        | ~                                                                                      | ~        | ~       | ~
1    | 0      | system     | Basement      | 0       | 1        | 0.6 | 0.1 | 900 | ~      | ~      | ~       | ~          | ~            | ~        | ~                                                                                      | ~        | ~       | ~
2    | 1      | returntnk  | Return RT- 01 | 0       | 1        | ~   | ~   | 100 | 10     | 30     | ~       | ~          | ~            | ~        | ~                                                                                      | ~        | ~       | ~
3    | 2      | ReturnRout | RR-01-Den-100 CFM | 0   | 0        | ~   | ~   | 100 | 0      | ~      | 10      | 5          | 1            | 1        | 1	6-A	Branch joins the trunk side through a 45 degree wye	Calculated	Calculated	NA	1 | Den      | 1       | 8
)";

void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

class TestReturnRunoutPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init();
    void cleanup();
    void savedRunoutShownAndEdited();
    void newRunoutWithJunction();
    void emptyColumnsLoadAndFailedSaveIsTold();

private:
    ReturnRunoutPage* page() const
    {
        return qobject_cast<ReturnRunoutPage*>(m_window->editorArea()->currentWidget());
    }
    QString shown(int i) const { return page()->shown(i)->text(); }
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestReturnRunoutPage::init()
{
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
}

void TestReturnRunoutPage::cleanup()
{
    m_window.reset();
    m_root.reset();
}

void TestReturnRunoutPage::savedRunoutShownAndEdited()
{
    NodeClick(m_window->tree()->find("n3"));
    ReturnRunoutPage* p = page();
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n3"));
    QCOMPARE(p->positionLabel()->text(), QStringLiteral("Position on Return RT- 01"));
    // Alone on its trunk: ratio 1, the 6-A junction's last breakpoint (branch 10).
    QCOMPARE(shown(8), QStringLiteral("1"));
    QCOMPARE(shown(12), QStringLiteral("10"));
    QCOMPARE(shown(3), QStringLiteral("25")); // 5 + 10 + the trunk's 10 of fittings
    QCOMPARE(shown(1), QStringLiteral("35"));
    QCOMPARE(p->family()->grid()->rowCount(), 1);
    QVERIFY(p->family()->grid()->isColumnHidden(5));
    QVERIFY(p->family()->grid()->isColumnHidden(6));
    CheckRows("3.unsaved=0; 3.totalcalctel=10; 3.runouttel=35; 3.GetDDID=1");

    const int before = shown(2).toInt();
    QVERIFY(before > 0);
    type(p->cfmBox()->lineEdit(), "300");
    QVERIFY(shown(2).toInt() > before);
    QCOMPARE(p->nameBox()->currentText(), QStringLiteral("RR-01-Den-300 CFM"));
    QCOMPARE(m_window->tree()->find("n3")->text(), QStringLiteral("RR-01-Den-300 CFM"));
    CheckRows(QStringLiteral("3.CFM=300; 3.RoomCFM=300; 3.DuctDia=%1; 3.Velocity=%2; 3.ductdianew=%3; 3.ductlength=%4;"
                             "3.Name=RR-01-Den-300 CFM")
                  .arg(shown(2), shown(5), shown(6), shown(7)));

    type(p->heightBox()->lineEdit(), "10");
    CheckRows(QStringLiteral("3.DuctWidth=10; 3.ductlength=%1").arg(shown(7)));

    type(p->roomBox(), "Study");
    QCOMPARE(m_window->tree()->find("n3")->text(), QStringLiteral("RR-01-Study-300 CFM"));

    // Without a load-program link the snapshot lists no room and offers no save.
    m_root->prompter.shown.clear();
    const QVariant runoutCfm = NodeValue(3, "Runoutcfm");
    p->snapshotButton()->click();
    QVERIFY(p->snapshotWindow() && p->snapshotButton()->isChecked());
    QVERIFY(!p->snapshotWindow()->saveButton()->isEnabled());
    QVERIFY(m_root->prompter.shown.isEmpty());
    QCOMPARE(NodeValue(3, "Runoutcfm"), runoutCfm);

    p->snapshotButton()->click();
    QTRY_VERIFY(!p->snapshotWindow());
    QVERIFY(!p->snapshotButton()->isChecked());

    NodeClick(m_window->tree()->find("n1"));
    CheckRows("3.roomname=Study; 3.Name=RR-01-Study-300 CFM");
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

// A new return runout starts with the inputs of the return runout shown last, even
// with a trunk's page shown since, as the manual lists them: the room, the Duct Type
// and the Duct Height; its distance, length, airflow and fitting list start empty,
// and its position is the next after the highest of its system's return runouts.
// Nothing of that runout's junction or sizes comes along; typed over, the room is
// the new runout's own.
void TestReturnRunoutPage::newRunoutWithJunction()
{
    app().JobDB.exec("UPDATE nodes SET rfactor=1.39, DuctWidth='10' WHERE Node=3");
    NodeClick(m_window->tree()->find("n3"));
    QCOMPARE(page()->materialBox()->currentText(), QStringLiteral("Duct Board"));
    NodeClick(m_window->tree()->find("n2"));
    m_window->tree()->select(m_window->tree()->find("n2"));
    ActiveBar1_ToolClick(QStringLiteral("ItemReturnRout"));
    ReturnRunoutPage* p = page();
    QVERIFY(p);
    const QString key = p->txtID();
    QVERIFY(key != QLatin1String("n3"));
    const int node = key.mid(1).toInt();
    const QStringList boxes = {p->roomBox()->text(), p->materialBox()->currentText(), p->heightBox()->text(),
                               p->distanceBox()->text(), p->lengthBox()->text(), p->cfmBox()->text(),
                               p->positionBox()->text()};
    QCOMPARE(boxes.join('|'), QStringLiteral("Den|Duct Board|10||||2"));
    CheckRows(QStringLiteral("%1.roomname=Den; %1.rfactor=1.39; %1.DuctWidth=10").arg(node));
    QCOMPARE(shown(11), QStringLiteral("0"));
    QCOMPARE(shown(12), QStringLiteral("0"));
    QCOMPARE(p->family()->grid()->rowCount(), 0);
    CheckRows(QStringLiteral("%1.unsaved=0; %1.Group6ID=0").arg(node));

    type(p->positionBox()->lineEdit(), "2");
    type(p->cfmBox()->lineEdit(), "100");
    type(p->distanceBox()->lineEdit(), "20");
    QVERIFY(shown(2).toInt() > 0);
    // Ratios: runout 3 100 / 200 = 0.5, this one 1.
    QCOMPARE(shown(8), QStringLiteral("1"));
    CheckRows("3.cfmratio=0.5");

    // The junction group is the first; its first fitting is 6-A.
    QComboBox* groups = p->family()->groupList();
    emit groups->activated(0);
    QCOMPARE(shown(0), QStringLiteral("NA"));
    p->family()->addButton()->click();
    QCOMPARE(p->family()->grid()->rowCount(), 1);
    // 6-A at 1: branch 10, trunk 20; runout 3 (position 1) at 0.5: trunk 9, so this
    // runout's Calc. Branch TEL is 9 + 10.
    QCOMPARE(shown(12), QStringLiteral("19"));
    QCOMPARE(shown(1), NumText(LeadingNumber(shown(3)) + LeadingNumber(shown(4)) + 19));
    CheckRows(QStringLiteral("%1.Group6ID=1; %1.totalcalctel=19; %1.runouttkcalc=9; 3.totalcalctel=21").arg(node));
    m_window->grab().save("/tmp/return-runout-page.png");

    // Named after position, the room kept from the runout shown before and airflow;
    // the siblings sorted by name ("Return Runout RR-02..." before "RR-01...").
    QCOMPARE(m_window->tree()->find(key)->text(), QStringLiteral("Return Runout RR-02-Den-100 CFM"));
    QCOMPARE(m_window->tree()->find("n2")->children().front()->key(), key);

    QLineEdit* room = p->roomBox();
    room->setFocus();
    QTest::keyClick(room, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(room, "Hall");
    QCOMPARE(m_window->tree()->find(key)->text(), QStringLiteral("Return Runout RR-02-Hall-100 CFM"));
    NodeClick(m_window->tree()->find("n3"));
    CheckRows(QStringLiteral("%1.roomname=Hall; 3.roomname=Den").arg(node));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestReturnRunoutPage::emptyColumnsLoadAndFailedSaveIsTold()
{
    // A saved row without airflow or junction TEL loads (empty boxes), sized nothing.
    app().JobDB.exec("UPDATE nodes SET CFM=NULL, totalcalctel=NULL, Group6ID=NULL, roomloads=NULL WHERE Node=3");
    NodeClick(m_window->tree()->find("n3"));
    ReturnRunoutPage* p = page();
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n3"));
    QCOMPARE(p->cfmBox()->text(), QString());
    QCOMPARE(shown(12), QStringLiteral("0"));
    CheckRows("3.unsaved=0; 3.Group6ID=0; 3.totalcalctel=0");
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));

    // A refused write is told on the page's line and logged; the row keeps its values.
    app().JobDB.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF roomname ON nodes "
                     "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END");
    type(p->roomBox(), "Bath");
    type(p->cfmBox()->lineEdit(), "120");
    QVERIFY2(p->statusLine()->text().contains("The job database refused the change. The error log holds the details."), qPrintable(p->statusLine()->text()));
    QVERIFY(ErrorLogText().contains("Form: frmReturnRout - Procedure: SaveNode()"));
    CheckRows("3.roomname=Den");
    QVERIFY(p->saveFailed());
}

QTEST_MAIN(TestReturnRunoutPage)
#include "testreturnrunoutpage.moc"
