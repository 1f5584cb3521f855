// The supply trunk editor on the real main window, offscreen, with scripted
// answers. Guards against: a click on a supply trunk that shows a placeholder or
// another node; edits of the length, material, height, typed airflow or "Primary
// Trunk" that change the boxes but not the row (or the row but not the boxes); a
// name typed in the editor that the tree does not follow; fittings added on the
// page that leave Ftg TEL, total TEL or the size behind; a new job that keeps the
// old job's picker and fitting list.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Startup.h"
#include "gui/editors/FittingFamilyView.h"
#include "gui/editors/FittingGrid.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/TrunkPage.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include "core/Numbers.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 (ESP 0.6, CPL 0.1, blower 1000 CFM) with the new supply
// trunk 2 over the branch 3 and its runouts 4 and 5 (500 CFM together).
const char* const job = R"(
Node | Parent | Tag    | Name          | unsaved | Expanded | ESP | CPL | CFM  | ftgtel | pipeTEL | PipePosTEL
0    | ~      | load   | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~      | ~       | ~
1    | 0      | system | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~      | ~       | ~
2    | 1      | trunk  | Supply ST- 01 | 1       | 1        | ~   | ~   | ~    | ~      | ~       | ~
3    | 2      | trunk  | Branch ST- 02 | 0       | 1        | ~   | ~   | 500  | 0      | ~       | ~
4    | 3      | runout | Bed SR-01     | 0       | 0        | ~   | ~   | 300  | 50     | 20      | 10
5    | 3      | runout | Hall SR-02    | 0       | 0        | ~   | ~   | 200  | 40     | 10      | 5
)";

void type(QLineEdit* e, const QString& text)
{
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

class TestTrunkPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init();
    void cleanup();
    void editsReachBoxesAndRow();
    void fittingsOnThePage();
    void newJobStartsAfresh();
    void failedSaveIsToldOnThePageLine();
    void storedBlowerAirflowOutOfRange_data();
    void storedBlowerAirflowOutOfRange();

private:
    TrunkPage* page() const { return qobject_cast<TrunkPage*>(m_window->editorArea()->currentWidget()); }
    QString shown(int i) const { return page()->shown(i)->text(); }
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestTrunkPage::init()
{
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
    NodeClick(m_window->tree()->find("n2"));
    QVERIFY(page());
    QCOMPARE(page()->txtID(), QStringLiteral("n2"));
}

void TestTrunkPage::cleanup()
{
    m_window.reset();
    m_root.reset();
}

void TestTrunkPage::editsReachBoxesAndRow()
{
    TrunkPage* p = page();
    QCOMPARE(shown(8), QStringLiteral("500")); // the runouts below
    CheckRows("2.unsaved=0; 2.CFM=500");
    const int before = shown(2).toInt();
    QVERIFY(before > 0);

    type(p->lengthBox()->lineEdit(), "150");
    QCOMPARE(shown(3), QStringLiteral("150"));
    QCOMPARE(shown(1), QStringLiteral("150"));
    QVERIFY2(shown(2).toInt() > before, qPrintable(shown(2) + " " + QString::number(before)));
    CheckRows(QStringLiteral("2.Run=150; 2.Length=150; 2.DuctDia=%1; 2.Velocity=%2; 4.parenttel=200")
                  .arg(shown(2), shown(5)));

    const QString metal = shown(2);
    p->materialBox()->setCurrentIndex(p->materialBox()->findText("Wire Helix"));
    QVERIFY(shown(2).toInt() >= metal.toInt());
    CheckRows(QStringLiteral("2.rfactor=1.76; 2.DuctDia=%1").arg(shown(2)));

    type(p->heightBox()->lineEdit(), "10");
    QVERIFY(!shown(7).isEmpty());
    CheckRows(QStringLiteral("2.DuctWidth=10; 2.ductlength=%1").arg(shown(7)));

    QVERIFY(!p->manualBox()->isEnabled());
    p->entryBox()->click();
    QVERIFY(p->manualBox()->isEnabled());
    type(p->manualBox()->lineEdit(), "800");
    QCOMPARE(shown(8), QStringLiteral("800"));
    CheckRows("2.CFM=800; 2.mancfmcksa=1; 2.mancfmsa=800");

    p->primaryBox()->click();
    QCOMPARE(shown(8), QStringLiteral("1000"));
    QVERIFY(!p->entryBox()->isChecked());
    QVERIFY(!p->manualBox()->isEnabled());
    CheckRows(QStringLiteral("2.CFM=1000; 2.SHGC=1; 2.mancfmcksa=0; 2.DuctDia=%1").arg(shown(2)));

    // The tree follows the name box; the row takes it at the next save.
    type(p->nameBox()->lineEdit(), "Main Trunk");
    QCOMPARE(m_window->tree()->find("n2")->text(), QStringLiteral("Main Trunk"));
    NodeClick(m_window->tree()->find("n1"));
    CheckRows("2.Name=Main Trunk");
    QVERIFY2(ErrorLogText().isEmpty(), qPrintable(ErrorLogText()));
}

void TestTrunkPage::fittingsOnThePage()
{
    TrunkPage* p = page();
    FittingFamilyView* v = p->family();
    QComboBox* groups = v->groupList();
    QVERIFY(groups->count() > 1);
    emit groups->activated(1);
    QCOMPARE(v->lblType()->text(), QStringLiteral("3-A, Supply trunk elbows"));
    QCOMPARE(shown(0), QStringLiteral("5"));
    type(p->quantityBox()->lineEdit(), "3");
    v->addButton()->click();
    QCOMPARE(shown(4), QStringLiteral("15"));
    QCOMPARE(shown(1), QStringLiteral("15"));
    QCOMPARE(v->grid()->rowCount(), 1);
    CheckRows(QStringLiteral("2.ftgtel=15; 2.Type=6; 2.DuctDia=%1").arg(shown(2)));
    QCOMPARE(NodeValue(2, "roomloads").toString(), QStringLiteral("3\t3-A\t45 degree radius elbow\t5\t15\t6"));
    m_window->grab().save("/tmp/trunk-page.png");

    // Shown again after another node: the same list, picker and group.
    NodeClick(m_window->tree()->find("n1"));
    NodeClick(m_window->tree()->find("n2"));
    QCOMPARE(page()->family()->grid()->rowCount(), 1);
    QCOMPARE(page()->family()->groupList()->currentText(), QStringLiteral("Group 3 Supply trunk elbows"));
    QCOMPARE(shown(4), QStringLiteral("15"));
}

void TestTrunkPage::newJobStartsAfresh()
{
    emit page()->family()->groupList()->activated(2);
    page()->family()->addButton()->click();
    m_root->prompter.answers = {Answer::Yes, Answer::No};
    NewJob();
    auto* fresh = qobject_cast<TrunkPage*>(m_window->editors()->loadedPage("frmTrunk"));
    QVERIFY(fresh);
    QCOMPARE(fresh->txtID(), QStringLiteral("Text1"));
    QCOMPARE(fresh->family()->lblType()->text(), QStringLiteral("Nothing selected."));
    QCOMPARE(fresh->family()->grid()->rowCount(), 0);
    QVERIFY(fresh->editor().family().picker().SelectedID().isEmpty());
    QCOMPARE(fresh->family()->groupList()->currentText(), QStringLiteral("Group 1 Supply plenum take-offs"));
    QCOMPARE(fresh->materialBox()->currentText(), QStringLiteral("Metal"));
    QCOMPARE(fresh->heightBox()->text(), QStringLiteral("8"));
    // The new job's first trunk takes nothing from the old job.
    TreeNode* trunk = nullptr;
    DesignTree::walk(m_window->tree()->find("n0"), [&](TreeNode* n) {
        if (!trunk && n->tag() == "trunk")
            trunk = n;
    });
    QVERIFY(trunk);
    NodeClick(trunk);
    const int node = trunk->key().mid(1).toInt();
    QCOMPARE(NodeValue(node, "Type").toString(), QString());
    QCOMPARE(NodeValue(node, "roomloads").toString(), QString());
}

void TestTrunkPage::failedSaveIsToldOnThePageLine()
{
    app().JobDB.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE OF Run ON nodes "
                     "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END");
    type(page()->lengthBox()->lineEdit(), "9");
    QVERIFY2(page()->statusLine()->text().contains("The job database refused the change. The error log holds the details."), qPrintable(page()->statusLine()->text()));
    QVERIFY(ErrorLogText().contains("Form: frmTrunk - Procedure: SaveNode()"));
    QCOMPARE(NodeValue(2, "Run").toDouble(), 0.0);
}

// A blower airflow from an older job or an import that no duct can carry: the
// "Primary Trunk" taking it stays unsized, and its page says why.
void TestTrunkPage::storedBlowerAirflowOutOfRange_data()
{
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<QString>("line");
    QTest::newRow("above 32767") << "40000"
                                 << "The airflow 40000 CFM is too large: a duct carries at most 32767 CFM. The duct is "
                                    "not sized.";
    QTest::newRow("below 0") << "-500" << "The airflow -500 CFM is below 0. The duct is not sized.";
}

void TestTrunkPage::storedBlowerAirflowOutOfRange()
{
    QFETCH(QString, cfm);
    QFETCH(QString, line);
    app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=1", {cfm});
    TrunkPage* p = page();
    QTest::mouseClick(p->primaryBox(), Qt::LeftButton, {}, QPoint(5, p->primaryBox()->height() / 2));
    QVERIFY(p->primaryBox()->isChecked());
    QCOMPARE(shown(8), cfm);
    QCOMPARE(p->statusLine()->text(), line);
    for (int i : {5, 6, 7})
        QCOMPARE(shown(i), QString());
    QVERIFY(LeadingNumber(shown(2)) <= 0);
    // Shown again: the same.
    NodeClick(m_window->tree()->find("n1"));
    NodeClick(m_window->tree()->find("n2"));
    QCOMPARE(page()->statusLine()->text(), line);
}

QTEST_MAIN(TestTrunkPage)
#include "testtrunkpage.moc"
