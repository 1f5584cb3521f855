// The supply runout page and the return trunk page on the real main window,
// offscreen, with scripted answers. Guards against: a click on a runout or a return
// trunk that shows a placeholder; typed airflow, distance, room or position that
// change the boxes but not the row, the name or the sizes; a renamed runout left
// out of its place among its siblings; a runout added with the tree command that
// inherits the sizes of the runout shown before; the snapshot button of a job
// without a load-program link asking or writing anything; a return trunk summing the wrong runouts or not storing its length
// before sizing; values lost by saving the job and opening it again.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "gui/editors/SnapshotWindow.h"
#include "core/DesignTree.h"
#include "core/Editor.h"
#include "core/Startup.h"
#include "gui/editors/FittingFamilyView.h"
#include "gui/editors/FittingGrid.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/TrunkPage.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/ItemCommands.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 (ESP 0.6, CPL 0.1, blower 1000 CFM) with the supply trunk
// 2 over the runouts 3 and 4, and the never-saved return trunk 5 over the return
// runout 6 and the sub-trunk 7 with return runout 8 (350 CFM together).
const char* const job = R"(
Node | Parent | Tag        | Name          | unsaved | Expanded | ESP | CPL | CFM  | Length | Run | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname
0    | ~      | load       | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~      | ~   | ~      | ~       | ~          | ~            | ~
1    | 0      | system     | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~      | ~   | ~      | ~       | ~          | ~            | ~
2    | 1      | trunk      | Supply ST- 01 | 0       | 1        | ~   | ~   | 200  | 20     | 20  | 30     | ~       | ~          | ~            | ~
3    | 2      | runout     | Bed SR-02     | 0       | 0        | ~   | ~   | 120  | ~      | ~   | 10     | 20      | 10         | 2            | Bed
4    | 2      | runout     | Hall SR-01    | 0       | 0        | ~   | ~   | 80   | ~      | ~   | 10     | 10      | 5          | 1            | Hall
5    | 1      | returntnk  | Return RT- 01 | 1       | 1        | ~   | ~   | ~    | ~      | ~   | ~      | ~       | ~          | ~            | ~
6    | 5      | ReturnRout | Grille RR-01  | 0       | 0        | ~   | ~   | 200  | ~      | ~   | 20     | 10      | 5          | 1            | ~
7    | 5      | returntnk  | Return RT- 02 | 0       | 1        | ~   | ~   | 150  | 0      | 0   | 0      | ~       | ~          | ~            | ~
8    | 7      | ReturnRout | Grille RR-02  | 0       | 0        | ~   | ~   | 150  | ~      | ~   | 20     | 10      | 15         | 2            | ~
)";

void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

QStringList childTexts(TreeNode* n)
{
    QStringList out;
    for (const TreeNode* c : n->children())
        out << c->text();
    return out;
}

} // namespace

class TestRunoutPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init();
    void cleanup();
    void runoutEditsReachBoxesRowAndTree();
    void addedRunoutStartsWithoutSizes();
    void snapshotButtonAsksNothing();
    void returnTrunkPage();
    void savedAndOpenedJobBringsValuesBack();

private:
    template <class Page>
    Page* page() const { return qobject_cast<Page*>(m_window->editorArea()->currentWidget()); }
    RunoutPage* runout() const { return page<RunoutPage>(); }
    QStringList runoutValues() const;
    QStringList returnTrunkValues() const;
    void click(const char* key) { NodeClick(m_window->tree()->find(QString::fromLatin1(key))); }
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestRunoutPage::init()
{
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
    click("n3");
    QVERIFY(runout());
    QCOMPARE(runout()->txtID(), QStringLiteral("n3"));
}

void TestRunoutPage::cleanup()
{
    m_window.reset();
    m_root.reset();
}

QStringList TestRunoutPage::runoutValues() const
{
    RunoutPage* p = runout();
    QStringList out{p->nameBox()->currentText(), p->materialBox()->currentText(), p->roomBox()->text()};
    for (int i = 0; i < 6; ++i)
        out << p->input(i)->text();
    for (int i = 1; i < 8; ++i)
        out << p->shown(i)->text();
    out << QString::number(p->family()->grid()->rowCount());
    return out;
}

QStringList TestRunoutPage::returnTrunkValues() const
{
    TrunkPage* p = page<TrunkPage>();
    QStringList out{p->nameBox()->currentText(), p->materialBox()->currentText(), p->lengthBox()->text(),
                    p->heightBox()->text()};
    for (int i = 1; i < 9; ++i)
        out << p->shown(i)->text();
    out << QString::number(p->family()->grid()->rowCount());
    return out;
}

void TestRunoutPage::runoutEditsReachBoxesRowAndTree()
{
    RunoutPage* p = runout();
    QCOMPARE(p->distanceLabel()->text(), QStringLiteral("Distance on Supply ST- 01"));
    QCOMPARE(p->positionLabel()->text(), QStringLiteral("Position on Supply ST- 01"));
    // 10 + 20 + the trunk's 30 ft of fittings (its length is the distance's); the
    // runout's own list is empty.
    QCOMPARE(p->shown(3)->text(), QStringLiteral("60"));
    QCOMPARE(p->shown(1)->text(), QStringLiteral("60"));
    const int before = p->shown(2)->text().toInt();
    QVERIFY(before > 0);
    CheckRows("3.unsaved=0; 3.TEL=60; 3.runouttel=60; 3.ftgtel=0");

    type(p->input(4)->lineEdit(), "300");
    QVERIFY(p->shown(2)->text().toInt() > before);
    QCOMPARE(p->nameBox()->currentText(), QStringLiteral("Bed SR-02-Bed-300 CFM"));
    QCOMPARE(m_window->tree()->find("n3")->text(), QStringLiteral("Bed SR-02-Bed-300 CFM"));
    CheckRows(QStringLiteral("3.CFM=300; 3.Name=Bed SR-02-Bed-300 CFM; 3.DuctDia=%1; 3.Velocity=%2; 3.ductdianew=%3")
                  .arg(p->shown(2)->text(), p->shown(5)->text(), p->shown(6)->text()));

    type(p->input(0)->lineEdit(), "40");
    QCOMPARE(p->shown(3)->text(), QStringLiteral("90"));
    CheckRows("3.PipePosTEL=40; 3.TEL=90; 3.runouttel=90");

    p->materialBox()->setCurrentIndex(p->materialBox()->findText("Duct Liner"));
    CheckRows(QStringLiteral("3.rfactor=1.65; 3.DuctDia=%1").arg(p->shown(2)->text()));

    // The room renames at once; the position too, and saves.
    type(p->roomBox(), "Attic");
    QCOMPARE(m_window->tree()->find("n3")->text(), QStringLiteral("Bed SR-02-Attic-300 CFM"));
    type(p->input(5)->lineEdit(), "11");
    CheckRows("3.Name=Bed SR-11-Attic-300 CFM; 3.roomname=Attic; 3.ductposition=11");
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));

    // Renamed to sort first, it takes its place among its siblings.
    click("n4");
    type(runout()->roomBox(), "Den");
    type(runout()->nameBox()->lineEdit(), "Aa SR-01");
    click("n3");
    QCOMPARE(childTexts(m_window->tree()->find("n2")), QStringList({"Aa SR-01", "Bed SR-11-Attic-300 CFM"}));
    CheckRows("4.Name=Aa SR-01");
}

void TestRunoutPage::addedRunoutStartsWithoutSizes()
{
    RunoutPage* p = runout();
    emit p->family()->groupList()->activated(1);
    p->family()->addButton()->click();
    QCOMPARE(p->family()->grid()->rowCount(), 1);
    const QString material = p->materialBox()->currentText();
    m_window->tree()->select(m_window->tree()->find("n2"));
    AddRunout();
    RunoutPage* q = runout();
    QVERIFY(q);
    const QString key = q->txtID();
    QVERIFY(key != QLatin1String("n3"));
    // Inputs come along, the fittings and results do not.
    QCOMPARE(q->materialBox()->currentText(), material);
    QCOMPARE(q->input(0)->text(), QStringLiteral("10"));
    QCOMPARE(q->roomBox()->text(), QStringLiteral("Bed"));
    QCOMPARE(q->family()->grid()->rowCount(), 0);
    QCOMPARE(q->shown(4)->text(), QStringLiteral("0"));
    QCOMPARE(q->shown(3)->text(), QStringLiteral("60"));
    QCOMPARE(q->shown(2)->text(), QStringLiteral("0"));
    QVERIFY(q->shown(5)->text().isEmpty());
    const int node = key.mid(1).toInt();
    CheckRows(QStringLiteral("%1.unsaved=0; %1.DuctDia=0; %1.Velocity=; %1.roomloads=; %1.TEL=60").arg(node));
    type(q->input(4)->lineEdit(), "90");
    QVERIFY(q->shown(2)->text().toInt() > 0);
    CheckRows(QStringLiteral("%1.CFM=90; %1.DuctDia=%2").arg(node).arg(q->shown(2)->text()));
    QCoreApplication::processEvents();
    m_window->grab().save("/tmp/runout-page.png");
}

void TestRunoutPage::snapshotButtonAsksNothing()
{
    runout()->snapshotButton()->click();
    QVERIFY(m_root->prompter.shown.size() <= 1); // the resume question of init only
    QVERIFY(runout()->snapshotWindow() && runout()->snapshotButton()->isChecked());
    QVERIFY(!runout()->snapshotWindow()->saveButton()->isEnabled());
    runout()->snapshotButton()->click();
    QTRY_VERIFY(!runout()->snapshotWindow());
    QVERIFY(!runout()->snapshotButton()->isChecked());
}

void TestRunoutPage::returnTrunkPage()
{
    click("n5");
    TrunkPage* p = page<TrunkPage>();
    QVERIFY(p);
    QCOMPARE(p->formName(), QStringLiteral("frmreturntnk"));
    QCOMPARE(p->txtID(), QStringLiteral("n5"));
    QCOMPARE(p->shown(8)->text(), QStringLiteral("350")); // the return runouts below
    QCOMPARE(p->quantityBox()->objectName(), QStringLiteral("fpDS4(0)"));
    CheckRows("5.unsaved=0; 5.CFM=350; 5.Height=null");
    const int before = p->shown(2)->text().toInt();
    QVERIFY(before > 0);

    type(p->lengthBox()->lineEdit(), "200");
    QCOMPARE(p->shown(3)->text(), QStringLiteral("200"));
    QVERIFY(p->shown(2)->text().toInt() > before);
    // Grille 2's path: 10 + 15 + 20 + 200 ft of trunk.
    CheckRows(QStringLiteral("5.Run=200; 5.Length=200; 1.TotalRATEL=245; 5.DuctDia=%1").arg(p->shown(2)->text()));

    type(p->quantityBox()->lineEdit(), "3");
    CheckRows("5.parenttel=3");
    type(p->heightBox()->lineEdit(), "10");
    CheckRows(QStringLiteral("5.DuctWidth=10; 5.ductlength=%1").arg(p->shown(7)->text()));
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
    QCoreApplication::processEvents();
    m_window->grab().save("/tmp/returntrunk-page.png");
}

void TestRunoutPage::savedAndOpenedJobBringsValuesBack()
{
    RunoutPage* p = runout();
    type(p->input(4)->lineEdit(), "175");
    type(p->input(2)->lineEdit(), "33");
    type(p->input(3)->lineEdit(), "6");
    emit p->family()->groupList()->activated(2);
    p->family()->addButton()->click();
    const QStringList runoutShown = runoutValues();
    click("n5");
    TrunkPage* t = page<TrunkPage>();
    type(t->lengthBox()->lineEdit(), "45");
    t->materialBox()->setCurrentIndex(t->materialBox()->findText("Duct Board"));
    emit t->family()->groupList()->activated(0);
    t->family()->addButton()->click();
    const QStringList trunkShown = returnTrunkValues();

    m_window->editors()->setJobNumber(QStringLiteral("R-12"));
    m_root->prompter.answers = {Answer::Ok};
    QVERIFY(SaveJob());
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET CFM='1', ftgtel='0', Name='x' WHERE Job='working'"));
    QVERIFY(LoadJob(QStringLiteral("R-12")));

    click("n3");
    QCOMPARE(runoutValues(), runoutShown);
    click("n5");
    QCOMPARE(returnTrunkValues(), trunkShown);
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

QTEST_MAIN(TestRunoutPage)
#include "testrunoutpage.moc"
