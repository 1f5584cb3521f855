// The system editor on the real main window, offscreen, with scripted answers.
// Guards against: a click on a system that shows a placeholder or another node;
// edits of ESP, the loss boxes or the blower CFM that change the boxes but not the
// row (or not the results); a name typed in the editor that the tree does not
// follow; a tool shortcut swallowed by the box that has the focus; a new job that
// keeps the old job's values; a chosen load-program system lost between save job
// and open job; drop-downs that cut a long system name unseen; a window that opens
// small, or elsewhere than it was closed; an ASP or FR shown, stored or printed with
// the leftovers of binary arithmetic (0.0900000000000001) or in exponent form
// (9e-06), or a box and paper that round a half-way friction rate apart; a friction
// rate of 0 or below shown and stored where losses reach the ESP, which the paper
// leaves empty and explains; a rate that rounds to 0 shown as "0" beside ducts the
// recalculation sizes, or as none on the page while the recalculation stores and
// sizes with one.
#include "support/DropDownChecks.h"
#include "support/FitChecks.h"
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Startup.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/SystemPage.h"
#include "gui/mainwindow/CommandBars.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/reports/ReportForm.h"
#include "gui/reports/ReportWindows.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 (ESP 0.6, one 0.1 loss, blower 1000 CFM) over a trunk and
// two runouts whose longest path is 80 ft; system 6 never saved.
const char* const job = R"(
Node | Parent | Tag    | Name          | unsaved | Expanded | ESP | CPL | SP5 | CFM  | ftgtel | pipeTEL | PipePosTEL
0    | ~      | load   | 2. Plenara    | 0       | 1        | ~   | ~   | ~   | ~    | ~      | ~       | ~
1    | 0      | system | Basement      | 0       | 1        | 0.6 | 0.1 | 0.1 | 1000 | ~      | ~       | ~
2    | 1      | trunk  | Supply ST- 01 | 0       | 1        | ~   | ~   | ~   | 500  | 0      | ~       | ~
4    | 2      | runout | Bed SR-01     | 0       | 0        | ~   | ~   | ~   | 300  | 50     | 20      | 10
5    | 2      | runout | Hall SR-02    | 0       | 0        | ~   | ~   | ~   | 200  | 40     | 10      | 5
6    | 0      | system | Attic         | 1       | 1        | ~   | ~   | ~   | ~    | ~      | ~       | ~
)";

void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

// The print dialog answered with a PDF file.
struct PrintToPdf : ReportWindows {
    QString pdf;
    bool runPrintDialog(QPrintDialog& dialog) override
    {
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(pdf);
        return true;
    }
};

// The text of the printed page that holds the title.
QString printedPage(const QString& pdf, const QString& title)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f')))
        if (page.contains(title))
            return page;
    return {};
}

} // namespace

class TestSystemPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void init();
    void cleanup();
    void editsReachResultsAndRow();
    void computedNumbersReadAsWritten_data();
    void computedNumbersReadAsWritten();
    void shortcutsReachTheTools();
    void failedSaveIsToldAndStopsTheJobSave();
    void failedTrunkSaveStopsTheJobSave();
    void newJobStartsAfresh();
    void loadProgramSystemKeptThroughSaveAndOpen();
    void dropDownsShowTheirTexts();
    void windowComesBackWhereItWas();

private:
    SystemPage* page() const { return qobject_cast<SystemPage*>(m_window->editorArea()->currentWidget()); }
    QString result(int i) const { return page()->fptduct(i)->text(); }
    void click(const QString& key) { NodeClick(m_window->tree()->find(key)); }
    // A press of the left button on the node in the tree, as the user opens it.
    void press(const QString& key)
    {
        const QModelIndex i = m_window->treeModel()->indexOf(m_window->tree()->find(key));
        m_window->treeView()->scrollTo(i);
        QTest::mouseClick(m_window->treeView()->viewport(), Qt::LeftButton, {}, m_window->treeView()->visualRect(i).center());
    }
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
};

void TestSystemPage::init()
{
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    m_window = ResumeInMainWindow(*m_root);
    click("n1");
    QVERIFY(page());
    QCOMPARE(page()->txtID(), QStringLiteral("n1"));
}

void TestSystemPage::cleanup()
{
    m_window.reset();
    m_root.reset();
}

void TestSystemPage::editsReachResultsAndRow()
{
    SystemPage* p = page();
    QCOMPARE(p->fpDS3(3)->text(), QStringLiteral("0.6"));
    QCOMPARE(result(1), QStringLiteral("80"));   // 50 + 20 + 10
    QCOMPARE(result(3), QStringLiteral("0.625")); // 0.5 x 100 / 80
    QCOMPARE(result(4), QStringLiteral("500"));

    type(p->fpDS3(3)->lineEdit(), "0.8");
    QCOMPARE(result(2), QStringLiteral("0.7"));
    QCOMPARE(result(3), QStringLiteral("0.875"));
    CheckRows("1.ESP=0.8; 1.ASP=0.7; 1.FR=0.875; 1.TEL=80; 1.CPL=0.1; 1.unsaved=0");

    type(p->fpDS3(9)->lineEdit(), "0.05");
    QCOMPARE(result(0), QStringLiteral("0.15"));
    QCOMPARE(result(3), QStringLiteral("0.812")); // 0.8125, half to even
    CheckRows("1.SP9=0.05; 1.CPL=0.15; 1.ASP=0.65; 1.FR=0.812");

    // A loss through the calculator.
    p->fpDS3(16)->showCalculator();
    QTest::keyClicks(p->fpDS3(16)->popup(), "0.1+0.1\r");
    QCOMPARE(p->fpDS3(16)->text(), QStringLiteral("0.2"));
    QCOMPARE(result(0), QStringLiteral("0.35"));
    CheckRows("1.Sp16=0.2; 1.CPL=0.35");

    type(p->fpDS3(4)->lineEdit(), "1200");
    QCOMPARE(result(7), QStringLiteral("1200"));
    CheckRows("1.CFM=1200");

    p->nameBox()->setFocus();
    p->nameBox()->lineEdit()->selectAll();
    QTest::keyClicks(p->nameBox()->lineEdit(), "Upstairs");
    QCOMPARE(m_window->tree()->find("n1")->text(), QStringLiteral("Upstairs"));
    click("n2"); // leaving the node saves it
    CheckRows("1.Name=Upstairs");

    click("n1");
    m_window->grab().save(QStringLiteral("/tmp/plenara-system-page.png"));
    p->fpDS3(5)->showCalculator();
    p->fpDS3(5)->popup()->grab().save(QStringLiteral("/tmp/plenara-calculator.png"));
}

void TestSystemPage::computedNumbersReadAsWritten_data()
{
    QTest::addColumn<QString>("esp");
    QTest::addColumn<QStringList>("losses"); // "box=value", typed in turn
    QTest::addColumn<int>("tel");            // the longest path, ft
    QTest::addColumn<QString>("asp");
    QTest::addColumn<QString>("fr"); // the FR box, the row (also after the recalculation) and the paper
    QTest::newRow("0.8 less 0.55, 0.1, 0.03, 0.03")
        << "0.8" << QStringList{"5=0.55", "6=0.1", "9=0.03", "10=0.03"} << 80 << "0.09" << "0.112";
    // Losses at or above the ESP: no friction rate for the ducts, on the page nor on paper.
    QTest::newRow("0.8 less 0.86") << "0.8" << QStringList{"5=0.86"} << 80 << "-0.06" << "";
    QTest::newRow("0.8 less 0.55, 0.1, 0.03, 0.03 over 144 ft, then the coil 0.7")
        << "0.8" << QStringList{"5=0.55", "6=0.1", "9=0.03", "10=0.03", "5=0.7"} << 144 << "-0.06" << "";
    QTest::newRow("CPL equal to ESP") << "0.8" << QStringList{"5=0.7", "9=0.1"} << 144 << "0" << "";
    QTest::newRow("0.8 less 0.8000000001") << "0.8" << QStringList{"5=0.8000000001"} << 80 << "-0.0000000001" << "";
    // So little left that the rate rounds to 0 at 3 decimals: none anywhere, and no
    // duct sized.
    QTest::newRow("0.5 less 0.4999 over 300 ft") << "0.5" << QStringList{"5=0.4999"} << 300 << "0.0001" << "";
    QTest::newRow("0.8 less 0.7999909 over 18 ft") << "0.8" << QStringList{"5=0.7999909"} << 18 << "0.0000091" << "";
    QTest::newRow("0.8 less 0.799991 over 18 ft") << "0.8" << QStringList{"5=0.799991"} << 18 << "0.000009" << "";
    // 0.00009 x 100 / 18 is 0.0005 exactly: half of 0.001 rounds to the even 0.
    QTest::newRow("0.8 less 0.79991 over 18 ft, half-way") << "0.8" << QStringList{"5=0.79991"} << 18 << "0.00009" << "";
    QTest::newRow("0.8 less 0.7999099 over 18 ft, just above half-way")
        << "0.8" << QStringList{"5=0.7999099"} << 18 << "0.0000901" << "0.001";
    QTest::newRow("0.6 less 0.54") << "0.6" << QStringList{"5=0.54"} << 80 << "0.06" << "0.075";
    QTest::newRow("0.7 less 0.64") << "0.7" << QStringList{"5=0.64"} << 80 << "0.06" << "0.075";
    QTest::newRow("0.7 less 0.65") << "0.7" << QStringList{"5=0.65"} << 80 << "0.05" << "0.062";
    QTest::newRow("0.7 less 0.66") << "0.7" << QStringList{"5=0.66"} << 80 << "0.04" << "0.05";
    QTest::newRow("0.7 less 0.67, half-way") << "0.7" << QStringList{"5=0.67"} << 80 << "0.03" << "0.038";
    QTest::newRow("0.7 less 0.68") << "0.7" << QStringList{"5=0.68"} << 80 << "0.02" << "0.025";
    QTest::newRow("0.8 less 0.72") << "0.8" << QStringList{"5=0.72"} << 80 << "0.08" << "0.1";
    QTest::newRow("0.8 less 0.72 over 120 ft") << "0.8" << QStringList{"5=0.72"} << 120 << "0.08" << "0.067";
    QTest::newRow("0.8 less 0.71 over 144 ft, half-way") << "0.8" << QStringList{"5=0.71"} << 144 << "0.09" << "0.062";
}

// Ordinary entries of a tight system: ASP and FR read as a person writes them on
// the page, in the row and on the printed design data, and box and paper agree.
void TestSystemPage::computedNumbersReadAsWritten()
{
    QFETCH(QString, esp);
    QFETCH(QStringList, losses);
    QFETCH(int, tel);
    QFETCH(QString, asp);
    QFETCH(QString, fr);
    // Bed SR-01's path: its runout and 10 ft on the trunk; Hall SR-02's is 15 ft.
    // Both in metal, so that the recalculation sizes them when there is a rate.
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET ftgtel=0, pipeTEL=? WHERE Node=4"), {tel - 10});
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET ftgtel=0, rfactor=1 WHERE Node IN (4, 5)"));
    press("n2");
    press("n1");
    SystemPage* p = page();
    QCOMPARE(result(1), QString::number(tel));
    type(p->fpDS3(3)->lineEdit(), esp);
    for (const QString& loss : losses)
        type(p->fpDS3(loss.section('=', 0, 0).toInt())->lineEdit(), loss.section('=', 1));
    QCOMPARE(result(2), asp);
    QCOMPARE(result(3), fr);
    CheckRows(QStringLiteral("1.ASP=%1; 1.FR=%2").arg(asp, fr));
    // Without a friction rate the page says why, in the paper's words.
    const QString why = !fr.isEmpty() ? QString()
        : LeadingNumber(asp) <= 0
            ? QStringLiteral("No duct of this system has a size. This system's component losses (CPL) are at or "
                             "above its external static pressure (ESP), so its friction rate is at or below 0: on "
                             "the system page lower the losses or raise the ESP.")
            : QStringLiteral("No duct of this system has a size. This system's friction rate rounds to 0, too "
                             "little static pressure being left for its path length: on the system page lower the "
                             "losses or raise the ESP.");
    QCOMPARE(p->statusLine()->text(), why);
    for (const QSize size : {QSize(1024, 700), QSize(1366, 768)}) {
        m_window->resize(size);
        Settle(m_window.get());
        for (int box : {0, 2, 3})
            QVERIFY2(fit::textWidth(p->fptduct(box)) <= fit::textRoom(p->fptduct(box)), qPrintable(result(box)));
        KeepPicture(m_window.get(), QStringLiteral("system page %1 %2").arg(QString::fromLatin1(QTest::currentDataTag()))
                                        .arg(size.width()));
    }

    // The report's recalculation stores its own friction rate while the trunk's page
    // is on screen; the paper prints it rounded as the box was.
    press("n2");
    QTemporaryDir dir;
    PrintToPdf windows;
    windows.pdf = dir.filePath(QStringLiteral("job.pdf"));
    setReportWindows(&windows);
    {
        frmReports form(m_window.get());
        QVERIFY(form.Form_Load());
        QTest::mouseClick(form.vaBtn1(1), Qt::LeftButton);
    }
    setReportWindows(nullptr);
    CheckRows(QStringLiteral("1.ASP=%1; 1.FR=%2").arg(asp, fr));
    // The ducts are sized with the rate the page shows, or not at all.
    for (int runout : {4, 5})
        QVERIFY2((LeadingNumber(NodeValue(runout, "DuctDia")) > 0) == !fr.isEmpty(),
                 qPrintable(NodeValue(runout, "DuctDia").toString()));
    const QString paper = printedPage(windows.pdf, QStringLiteral("Basement Design Data"));
    const auto line = [](const QString& caption, const QString& value) {
        return QRegularExpression(QRegularExpression::escape(caption) + (value.isEmpty() ? QString() : QStringLiteral(" +")) +
                                  QRegularExpression::escape(value) + QStringLiteral(" *\n"));
    };
    QVERIFY2(paper.contains(line(QStringLiteral("ASP = ESP - CPL"), asp)), qPrintable(paper));
    QVERIFY2(paper.contains(line(QStringLiteral("FR = ASP * 100 / TEL"), fr)), qPrintable(paper));
    QVERIFY2(paper.simplified().contains(why), qPrintable(paper));
    QVERIFY2(fr.isEmpty() == paper.contains(QStringLiteral("No duct of this system has a size.")), qPrintable(paper));
}

void TestSystemPage::shortcutsReachTheTools()
{
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->editors()->setJobNumber(QString());
    m_root->prompter.shown.clear();
    QLineEdit* esp = page()->fpDS3(3)->lineEdit();
    esp->setFocus();
    QTRY_VERIFY(esp->hasFocus());
    QTest::keySequence(esp, QKeySequence("Ctrl+S"));
    QCOMPARE(m_root->prompter.texts(), QStringList{"You must enter a job number before saving!"});

    // A key the box itself would take (undo) goes to the tool when the tool has it.
    auto* bars = m_window->findChild<CommandBars*>();
    QVERIFY(bars);
    bars->action("mnuFileSave")->setShortcut(QKeySequence("Ctrl+Z"));
    esp->setFocus();
    QTRY_VERIFY(esp->hasFocus());
    type(esp, "0.9");
    QTest::keySequence(esp, QKeySequence("Ctrl+Z"));
    QCOMPARE(esp->text(), QStringLiteral("0.9"));
    QCOMPARE(m_root->prompter.texts().size(), 2);
}

void TestSystemPage::failedSaveIsToldAndStopsTheJobSave()
{
    app().JobDB.exec("CREATE TRIGGER nosave BEFORE UPDATE ON nodes WHEN old.Node=1 "
                     "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    type(page()->fpDS3(3)->lineEdit(), "0.7");
    QTest::keyClick(page()->fpDS3(3)->lineEdit(), Qt::Key_Return);
    // The refused edit is taken back: the screen keeps what the row holds.
    QCOMPARE(page()->fpDS3(3)->text(), QStringLiteral("0.6"));
    QCOMPARE(result(2), QStringLiteral("0.5"));
    const QString said = page()->statusLine()->text();
    QCOMPARE(said, QStringLiteral("Not taken: the box keeps 0.6. The job database refused the change. The error log "
                                  "holds the details."));
    QVERIFY(ErrorLogText().contains(QStringLiteral("Form: frmSystem - Procedure: SaveNode()")));
    CheckRows("1.ESP=0.6");

    // The job is not saved while the system's row cannot be written.
    m_window->editors()->setJobNumber(QStringLiteral("J-2"));
    m_root->prompter.shown.clear();
    QVERIFY(!SaveJob());
    QVERIFY(m_root->prompter.texts().value(0).startsWith(QStringLiteral("Job J-2 was not saved.")));
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='J-2'").toInt(), 0);
}

void TestSystemPage::failedTrunkSaveStopsTheJobSave()
{
    click("n2");
    app().JobDB.exec("CREATE TRIGGER nosave BEFORE UPDATE ON nodes WHEN old.Node=2 "
                     "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    m_window->editors()->setJobNumber(QStringLiteral("J-3"));
    m_root->prompter.shown.clear();
    QVERIFY(!SaveJob());
    QVERIFY(m_root->prompter.texts().value(0).startsWith(QStringLiteral("Job J-3 was not saved.")));
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='J-3'").toInt(), 0);
}

void TestSystemPage::newJobStartsAfresh()
{
    type(page()->fpDS3(3)->lineEdit(), "0.9");
    m_root->prompter.answers = {Answer::Yes};
    NewJob();
    auto* fresh = qobject_cast<SystemPage*>(m_window->editors()->loadedPage("frmSystem"));
    QVERIFY(fresh);
    QCOMPARE(fresh->txtID(), NodeEditor::NoNode);
    QCOMPARE(fresh->fpDS3(3)->text(), QString());
    QCOMPARE(fresh->fptduct(3)->text(), QString());
    QCOMPARE(fresh->loadSystemBox()->currentText(), QStringLiteral("Select System"));
    // The new job's system takes nothing from the old job.
    TreeNode* system = nullptr;
    for (TreeNode* n : m_window->tree()->topLevel())
        DesignTree::walk(n, [&](TreeNode* t) {
            if (!system && t->tag() == QLatin1String("system"))
                system = t;
        });
    QVERIFY(system);
    NodeClick(system);
    QCOMPARE(page(), fresh);
    QCOMPARE(fresh->fpDS3(3)->text(), QString());
    QCOMPARE(fresh->fptduct(7)->text(), QString());
}

void TestSystemPage::loadProgramSystemKeptThroughSaveAndOpen()
{
    const QString path = m_root->root() + QStringLiteral("/calorin.db");
    {
        Db db(QStringLiteral("MakeCalorin"));
        QCOMPARE(db.open(path, false), 0);
        db.exec("CREATE TABLE nodes (Job TEXT, Node INTEGER, Parent INTEGER, Tag TEXT, Name TEXT, designcfm TEXT)");
        db.exec("INSERT INTO nodes VALUES ('L-7', 1, 0, 'system', 'Main floor', '900'), "
                "('L-7', 2, 0, 'system', 'Second floor', '450')");
        db.close();
    }
    app().CalorinPath = path;
    treeState().CalorinTempJob = QStringLiteral("L-7");
    click("n6");
    SystemPage* p = page();
    QCOMPARE(p->loadSystemBox()->count(), 2);
    QCOMPARE(p->loadSystemBox()->currentText(), QStringLiteral("Main floor"));
    p->loadSystemBox()->setCurrentIndex(1);
    emit p->loadSystemBox()->activated(1);
    QCOMPARE(result(5), QStringLiteral("450"));

    m_window->editors()->setJobNumber(QStringLiteral("J-100"));
    QVERIFY(SaveJob());
    QVERIFY(LoadJob(QStringLiteral("J-100")));
    click("n6");
    QCOMPARE(page()->loadSystemBox()->currentText(), QStringLiteral("Second floor"));
    QCOMPARE(result(5), QStringLiteral("450"));
    QCOMPARE(app().JobDB.scalar("SELECT QueltoSystemName FROM nodes WHERE Job='J-100' AND Node=6").toString(),
             QStringLiteral("Second floor"));
}

// Both drop-downs of the page: a load-program system name longer than the box shows
// from its start, cut with "…", whole as the tooltip ("econd Floor …" hid which
// floor it was); the open list shows every name whole, with room for its scroll bar
// when it holds more names than rows, and within the screen when a name is wider.
void TestSystemPage::dropDownsShowTheirTexts()
{
    const QString second = QStringLiteral("Second Floor Bedrooms, Bonus Room over the Garage and the Stair Hall");
    const QString widest = QStringLiteral("Lower Level ") + QString(120, QLatin1Char('W'));
    const QString path = m_root->root() + QStringLiteral("/calorin.db");
    {
        Db db(QStringLiteral("MakeCalorin"));
        QCOMPARE(db.open(path, false), 0);
        db.exec("CREATE TABLE nodes (Job TEXT, Node INTEGER, Parent INTEGER, Tag TEXT, Name TEXT, designcfm TEXT)");
        QStringList names{QStringLiteral("Main floor"), second, widest};
        for (int zone = 4; zone <= 15; ++zone)
            names << QStringLiteral("Zone %1").arg(zone);
        for (int i = 0; i < names.size(); ++i)
            db.exec("INSERT INTO nodes VALUES ('L-7', ?, 0, 'system', ?, ?)", {i + 1, names[i], 100 * (i + 1)});
        db.close();
    }
    app().CalorinPath = path;
    treeState().CalorinTempJob = QStringLiteral("L-7");
    // More default names than the list has rows, the longest wider than the box.
    app().NamesDB.exec("DELETE FROM system");
    for (int i = 1; i <= 14; ++i)
        app().NamesDB.exec("INSERT INTO system (Name, roworder) VALUES (?, ?)",
                           {i == 7 ? QStringLiteral("Attic Air Handler for the Bonus Room and Bedrooms 4 and 5")
                                   : QStringLiteral("System %1").arg(i),
                            i});
    m_window->resize(1024, 700);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    press("n6");
    SystemPage* p = page();
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n6"));
    QComboBox* list = p->loadSystemBox();
    QCOMPARE(list->count(), 15);
    QVERIFY(list->count() > list->maxVisibleItems());

    // The second system, chosen from the open list.
    const QString open = OpenListProblem(list);
    QVERIFY2(open.isEmpty(), qPrintable(open));
    const QModelIndex item = list->model()->index(1, list->modelColumn(), list->rootModelIndex());
    list->view()->scrollTo(item);
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the list ignores a click that follows its opening at once
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, list->view()->visualRect(item).center());
    QTRY_VERIFY(!list->view()->isVisible());
    QCOMPARE(list->currentText(), second);
    QCOMPARE(result(5), QStringLiteral("200"));

    // A long name typed into the name box.
    QLineEdit* name = p->nameBox()->lineEdit();
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, second);
    QCOMPARE(m_window->tree()->find("n6")->text(), second);

    // The user goes on to the ESP box: both closed boxes show their names' starts.
    QLineEdit* esp = p->fpDS3(3)->lineEdit();
    QTest::mouseClick(esp, Qt::LeftButton);
    QTRY_VERIFY(esp->hasFocus());
    for (QComboBox* box : {p->nameBox(), list}) {
        const QStringList painted = PaintedTexts(box);
        QVERIFY2(painted.size() == 1 && painted.first().startsWith(QStringLiteral("Second Floor")),
                 qPrintable(box->objectName() + ": " + painted.join('|')));
        const QString closed = ClosedBoxProblem(box);
        QVERIFY2(closed.isEmpty(), qPrintable(closed));
    }
    KeepPicture(m_window.get(), QStringLiteral("system-page-drop-downs"));
    QCOMPARE(p->nameBox()->count(), 14);
    const QString names = OpenListProblem(p->nameBox());
    p->nameBox()->hidePopup();
    QVERIFY2(names.isEmpty(), qPrintable(names));
}

void TestSystemPage::windowComesBackWhereItWas()
{
    m_window.reset();
    {
        frmMain first;
        first.showAtSavedPlace();
        QVERIFY(first.isMaximized());
        first.showNormal();
        first.setGeometry(60, 50, 700, 480);
        QTest::qWait(0);
        first.saveWindowPlace();
    }
    frmMain again;
    again.showAtSavedPlace();
    QVERIFY(!again.isMaximized());
    QCOMPARE(again.geometry().size(), QSize(700, 480));
    QCOMPARE(again.geometry().topLeft(), QPoint(60, 50));
}

QTEST_MAIN(TestSystemPage)
#include "testsystempage.moc"
