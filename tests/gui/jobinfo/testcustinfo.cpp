// The customer page, its load-program import and the open-job dialog on the real
// main window. Guards against: typed customer data lost between leaving the page,
// saving and opening the job again, or lost in a crash before the page is left (a
// key not written told nowhere); a quote or a control character in the job
// number getting past the box (Ctrl+S typed in the box saved it before the box's
// check ran); the import copying the wrong fields or setting the wrong link, Select
// taking another job by pattern, an open load-program job without a number linking
// silently to nothing, a foreign load-program database ending the program, a
// load-program file that does not open left unexplained or explained by a statement; the open
// dialog replacing unsaved work without asking, a Delete that stops half-way, an
// Open or a list that fails on a busy database unsaid, said by its statement or
// said without what to do (and an empty list that looks like no saved jobs), and
// a customer row that could not be written being reported as a saved job, a job
// number longer than its box cut without a word, told beside the previous job's
// customer, or cut inside a character the user sees (an emoji family, a letter and
// its accent), a stored date read wrongly, and a name that draws wider than its
// letters' widths cut in the open dialog's list; a relink that copies the load
// program's customer over what was typed, or puts another saved job's number into
// the Job# box without a word, a relink question that empties typed boxes on Enter,
// and a save over another saved job that asks only the routine question.
#include "support/JobFixtures.h"
#include "support/LoadProgramFixture.h"
#include "support/PaintedText.h"
#include "support/ResumedJob.h"
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/DesignTree.h"
#include "core/NodeStore.h"
#include "gui/common/StatusLine.h"
#include "gui/jobinfo/CustInfoEditor.h"
#include "gui/jobinfo/JobListWidget.h"
#include "gui/jobinfo/OpenJobDialog.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/MessageBoxPrompter.h"
#include "tree/Dispatcher.h"
#include "tree/JobStore.h"
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::Answer)

namespace {

struct Window {
    DataRoot root;
    std::unique_ptr<frmMain> w;
    Window()
    {
        root.openAll();
        mainHooks() = DefaultMainHooks();
        w = std::make_unique<frmMain>();
        w->load();
        w->show();
    }
    ~Window()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<frmOpen*>(top))
                delete top;
        mainHooks() = DefaultMainHooks();
    }
    frmCustInfo* cust() const { return dynamic_cast<frmCustInfo*>(w->editors()->editor("frmCustInfo")); }
    ScriptedPrompter& prompter() { return root.prompter; }
    void click(const QString& key) { NodeClick(w->tree()->find(key)); }
};

void leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
    QCoreApplication::processEvents();
}

QStringList listedJobs(JobListWidget* list)
{
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->at(r).job;
    return out;
}

void search(JobListWidget* list, int by, const QString& text)
{
    QTest::mouseClick(list->option(by), Qt::LeftButton);
    list->searchBox()->setText(text);
    QTest::mouseClick(list->searchButton(), Qt::LeftButton);
}

void selectJob(JobListWidget* list, const QString& job)
{
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->at(r).job == job)
            list->grid()->setCurrentIndex(list->model()->index(r, 1));
}

frmOpen* openDialog()
{
    ActiveBar1_ToolClick("mnuFileOpen");
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmOpen*>(top); d && d->isVisible())
            return d;
    return nullptr;
}

// A press on the node's row in the tree view, as the user clicks it.
void clickNode(Window& win, const QString& key)
{
    DesignTreeView* view = win.w->treeView();
    const QModelIndex i = win.w->treeModel()->indexOf(win.w->tree()->find(key));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(i).center());
    QCoreApplication::processEvents();
}

// File > Exit clicked in the opened File menu.
void clickFileExit(Window& win)
{
    auto* file = win.w->findChild<QMenu*>("popFile");
    QVERIFY(file);
    file->popup(win.w->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(file));
    QAction* exit = win.w->findChild<QAction*>("mnuFileExit");
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(exit).center());
}

// File > Open clicked in the opened File menu; the dialog it shows.
frmOpen* clickFileOpen(Window& win)
{
    auto* file = win.w->findChild<QMenu*>("popFile");
    if (!file)
        return nullptr;
    file->popup(win.w->mapToGlobal(QPoint(10, 10)));
    if (!QTest::qWaitForWindowExposed(file))
        return nullptr;
    QAction* open = win.w->findChild<QAction*>("mnuFileOpen");
    QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(open).center());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmOpen*>(top); d && d->isVisible())
            return d;
    return nullptr;
}

int savedNodes(const QString& job)
{
    return app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job=? COLLATE BINARY", {job}).toInt();
}

} // namespace

class TestCustInfo : public QObject {
    Q_OBJECT
private slots:
    void customerRoundTrip();
    void jobNumberCheck_data();
    void jobNumberCheck();
    void ctrlSInTheBoxRefusesTheNumber();
    void failedCustomerRowStopsTheSave();
    void missingNumberSelectsTheCustomerNode_data();
    void missingNumberSelectsTheCustomerNode();
    void unsavedCustomerRowKeepsThePage_data();
    void unsavedCustomerRowKeepsThePage();
    void importUseCurrentJob_data();
    void importUseCurrentJob();
    void importSelectTakesTheExactJob();
    void relinkAsksBeforeItChangesTheBoxes_data();
    void relinkAsksBeforeItChangesTheBoxes();
    void enterOnTheRelinkQuestionKeepsTheBoxes();
    void saveOverAnotherJobNamesIt_data();
    void saveOverAnotherJobNamesIt();
    void newJobStoppedAtEachWrite_data();
    void newJobStoppedAtEachWrite();
    void newJobOnAJobDatabaseItCannotWrite_data();
    void newJobOnAJobDatabaseItCannotWrite();
    void importFailuresChangeNothing_data();
    void importFailuresChangeNothing();
    void openDialogSearch_data();
    void openDialogSearch();
    void longJobNumberAfterManyJobsIsNotCut();
    void listFitsTextsWiderThanTheirLetters_data();
    void listFitsTextsWiderThanTheirLetters();
    void openAsksAboutUnsavedWork_data();
    void openAsksAboutUnsavedWork();
    void typedPageCountsAsWork_data();
    void typedPageCountsAsWork();
    void jobWithoutCustomerRowShowsAnEmptyPage();
    void deleteJob();
    void deleteFailureDeletesNothing();
    void busyJobDatabaseIsTold_data();
    void busyJobDatabaseIsTold();
    void fileOpenWhileJobDatabaseIsHeld();
    void loadProgramListWhileHeld();
    void longJobNumberIsTold_data();
    void longJobNumberIsTold();
    void cutNumberOfAnotherJobIsTold_data();
    void cutNumberOfAnotherJobIsTold();
    void pasteIntoTheMiddleKeepsTheRest_data();
    void pasteIntoTheMiddleKeepsTheRest();
    void openOverADroppedCustomerTable_data();
    void openOverADroppedCustomerTable();
    void storedDateComesBackWhole_data();
    void storedDateComesBackWhole();
    void typedBoxSurvivesAKill_data();
    void typedBoxSurvivesAKill();
    void typedBoxNotWrittenIsKept();
    void screenshots();
};

void TestCustInfo::customerRoundTrip()
{
    Window win;
    frmCustInfo* c = win.cust();
    QCOMPARE(c->dateBox()->text(), QDate::currentDate().toString("MM/dd/yyyy"));
    c->dateBox()->setText("03/04/2025");
    const QStringList texts = {"Ann Smith", "1 Main St", "Suite 2", "Salem", "OR", "97301", "555-1", "555-2", "a@s.example"};
    for (int i = 0; i <= 8; ++i) {
        c->box(i)->clear();
        QTest::keyClicks(c->box(i), texts[i]);
    }
    QTest::keyClicks(c->box(11), "Joe Sale");
    QTest::keyClicks(c->notesBox(), "Attic unit");
    QTest::keyClick(c->notesBox(), Qt::Key_Return);
    QTest::keyClicks(c->notesBox(), "no access");
    QTest::keyClicks(c->jobNumberBox(), "R-1");
    leave(c->jobNumberBox());
    // Leaving the page writes the row.
    win.click("n1");
    QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(), QString("Ann Smith"));
    win.prompter().answers = {Answer::Ok};
    QVERIFY(mainHooks().SaveJob());
    QCOMPARE(win.prompter().texts().last(), QString("Saved job R-1 successfully!"));

    win.prompter().answers = {Answer::Yes};
    NewJob();
    c = win.cust();
    QCOMPARE(c->box(0)->text(), QString());
    QCOMPARE(c->jobNumberBox()->text(), QString());
    QCOMPARE(c->dateBox()->text(), QDate::currentDate().toString("MM/dd/yyyy"));

    frmOpen* d = openDialog();
    QVERIFY(d);
    search(d->jobList(), 1, "R-1");
    QCOMPARE(listedJobs(d->jobList()), QStringList({"R-1"}));
    QPointer<frmOpen> guard(d);
    QTest::mouseClick(d->openButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    c = win.cust();
    QCOMPARE(c->jobNumberBox()->text(), QString("R-1"));
    for (int i = 0; i <= 8; ++i)
        QCOMPARE(c->box(i)->text(), texts[i]);
    QCOMPARE(c->box(11)->text(), QString("Joe Sale"));
    QCOMPARE(c->notesBox()->toPlainText(), QString("Attic unit\nno access"));
    QCOMPARE(c->customerDate(), QDate(2025, 3, 4));
    QCOMPARE(c->txtcust(10), QString("R-1"));
    QCOMPARE(CustomerEditorBoxes()->txtcust(0), QString("Ann Smith"));
}

void TestCustInfo::jobNumberCheck_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("told");
    QTest::newRow("apostrophe") << "12'3" << false << "" << true;
    QTest::newRow("double quote") << "12\"3" << false << "" << true;
    QTest::newRow("NUL") << QString("12") + QChar(0) + "3" << false << "" << true;
    QTest::newRow("hyphen") << "12-3" << false << "12-3" << false;
    QTest::newRow("set by code") << "12'3" << true << "12'3" << false;
}

void TestCustInfo::jobNumberCheck()
{
    QFETCH(QString, typed);
    QFETCH(bool, byCode);
    QFETCH(QString, after);
    QFETCH(bool, told);
    Window win;
    JobNumberBox* box = win.cust()->jobNumberBox();
    win.w->editors()->setJobNumber(typed);
    if (!byCode)
        leave(box);
    QCOMPARE(box->text(), after);
    QCOMPARE(win.prompter().texts(), told ? QStringList{"Job Number cannot this symbol."} : QStringList{});
    // A message box taking the focus is not the user leaving the box.
    if (!told && !byCode) {
        box->setText("9'9");
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(box, &out);
        QCoreApplication::processEvents();
        QCOMPARE(box->text(), QString("9'9"));
    }
}

void TestCustInfo::ctrlSInTheBoxRefusesTheNumber()
{
    Window win;
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    JobNumberBox* box = win.cust()->jobNumberBox();
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClicks(box, "12'3");
    QTest::keySequence(box, QKeySequence("Ctrl+S"));
    QCoreApplication::processEvents();
    QCOMPARE(win.prompter().texts(), QStringList({"Job Number cannot this symbol."}));
    QCOMPARE(box->text(), QString());
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job<>'working'").toInt(), 0);
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM custdata").toInt(), 0);
}

void TestCustInfo::failedCustomerRowStopsTheSave()
{
    Window win;
    app().JobDB.exec("CREATE TRIGGER nocust BEFORE INSERT ON custdata BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    win.cust()->box(0)->setText("Ann");
    win.w->editors()->setJobNumber("S-1");
    QVERIFY(!mainHooks().SaveJob());
    const QStringList said = win.prompter().texts();
    QCOMPARE(said.size(), 1);
    QCOMPARE(said[0], "Job S-1 was not saved. The job database refused the change. The error log holds the details.");
    QCOMPARE(savedNodes("S-1"), 0);
}

// Save, or Exit answered Yes, without a job number sends the user to the Job# box
// from wherever he was: the tree selects the customer node along with its page.
void TestCustInfo::missingNumberSelectsTheCustomerNode_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("said");
    const QString missing = "You must enter a job number before saving!";
    QTest::newRow("Ctrl+S") << "save" << QStringList{missing};
    QTest::newRow("File Exit, Yes") << "exit" << QStringList{"Would you like to save the current job?", missing};
}

void TestCustInfo::missingNumberSelectsTheCustomerNode()
{
    QFETCH(QString, how);
    QFETCH(QStringList, said);
    Window win;
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    clickNode(win, "setup");
    QCOMPARE(win.w->tree()->selected()->key(), QString("setup"));
    QCOMPARE(win.w->editorArea()->currentWidget()->objectName(), QString("frmSetup"));
    win.prompter().answers = {Answer::Yes, Answer::Ok};
    if (how == "save")
        QTest::keySequence(QApplication::focusWidget(), QKeySequence("Ctrl+S"));
    else
        clickFileExit(win);
    QCoreApplication::processEvents();
    QCOMPARE(win.prompter().texts(), said);
    QVERIFY(win.w->isVisible());
    DesignTreeView* view = win.w->treeView();
    QCOMPARE(win.w->tree()->selected()->key(), QString("custinfo"));
    QCOMPARE(view->currentIndex(), win.w->treeModel()->indexOf(win.w->tree()->find("custinfo")));
    QCOMPARE(win.w->editorArea()->currentWidget(), static_cast<QWidget*>(win.cust()));
    QTRY_VERIFY(win.cust()->jobNumberBox()->hasFocus());
}

// The customer row cannot be written while the user types the last key and clicks
// from the customer page to another node (the job database held by another program,
// or the row refused):
// the user is told why in plain words, the customer node stays selected with its
// page and every typed character, and the next click saves the row.
void TestCustInfo::unsavedCustomerRowKeepsThePage_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("reason");
    QTest::newRow("database busy") << "busy" << "The job database is in use by another program. Close the other program and try again.";
    QTest::newRow("row refused") << "refused" << "The job database refused the change. The error log holds the details.";
}

void TestCustInfo::unsavedCustomerRowKeepsThePage()
{
    QFETCH(QString, failure);
    QFETCH(QString, reason);
    Window win;
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    frmCustInfo* c = win.cust();
    QTest::mouseClick(c->box(0), Qt::LeftButton);
    QTest::keyClicks(c->box(0), "Busy Customer");
    DesignTreeView* view = win.w->treeView();

    Db other("other");
    QVERIFY(other.open(win.root.file("loaddata.mdb"), false) == 0);
    if (failure == "busy")
        other.exec("BEGIN IMMEDIATE");
    else
        app().JobDB.exec("CREATE TRIGGER nocust BEFORE UPDATE ON custdata BEGIN SELECT RAISE(ABORT, 'no'); END");
    // The last key cannot be written (the keys before it were).
    QTest::keyClicks(c->box(0), "!");
    QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(), QString("Busy Customer"));
    clickNode(win, "n1");
    QCOMPARE(win.prompter().texts(),
             QStringList{"The customer information could not be saved. " + reason + "\r\n\r\n" +
                         ToldName(win.w->tree()->find("n1")->text()) +
                         " was not opened. What you typed stays on the page."});
    QCOMPARE(win.prompter().shown[0].icon, Icon::Exclamation);
    QCOMPARE(win.w->tree()->selected()->key(), QString("custinfo"));
    QCOMPARE(view->currentIndex(), win.w->treeModel()->indexOf(win.w->tree()->find("custinfo")));
    QCOMPARE(win.w->editorArea()->currentWidget(), static_cast<QWidget*>(c));
    QCOMPARE(c->box(0)->text(), QString("Busy Customer!"));
    QVERIFY(c->hasUnsavedEdits());

    if (failure == "busy")
        other.exec("ROLLBACK");
    else
        app().JobDB.exec("DROP TRIGGER nocust");
    clickNode(win, "n1");
    QCOMPARE(win.prompter().shown.size(), 1);
    QCOMPARE(win.w->tree()->selected()->key(), QString("n1"));
    QCOMPARE(win.w->editorArea()->currentWidget()->objectName(), QString("frmSystem"));
    QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(), QString("Busy Customer!"));
}

void TestCustInfo::importUseCurrentJob_data()
{
    QTest::addColumn<QString>("tempjob");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("typed number") << "L-200" << "L-200" << "L-200" << QStringList{};
    QTest::newRow("working") << "working" << "" << "working" << QStringList{};
    QTest::newRow("no number")
        << "" << "" << ""
        << QStringList{"The customer was copied, but the job open in the load program has no job number, so no link "
                       "to its rooms was made."};
}

void TestCustInfo::importUseCurrentJob()
{
    QFETCH(QString, tempjob);
    QFETCH(QString, box);
    QFETCH(QString, link);
    QFETCH(QStringList, told);
    Window win;
    LoadProgramFixture load(win.root.root(), true, tempjob);
    frmCustInfo* c = win.cust();
    c->box(8)->setText("keep@me.example");
    c->setTxtcust(24, "keep these notes");
    c->dateBox()->setText("01/02/2024");
    treeState().CalorinJob = "old";
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    QVERIFY(c->selectPanel()->isVisible());
    QCOMPARE(c->jobList()->model()->rowCount(), 8);
    QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
    QVERIFY(!c->selectPanel()->isVisible());
    QCOMPARE(win.prompter().texts(), told);
    QCOMPARE(c->jobNumberBox()->text(), box);
    QCOMPARE(treeState().CalorinTempJob, link);
    QCOMPARE(treeState().CalorinJob, QString());
    const QStringList expected = {"Evans Open", "9 Elm", "", "Dover", "DE", "19901", "555-0111", ""};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(c->box(i)->text(), expected[i]);
    QCOMPARE(c->box(11)->text(), QString("Zed Ray"));
    QCOMPARE(c->box(8)->text(), QString("keep@me.example"));
    QCOMPARE(c->notesBox()->toPlainText(), QString("keep these notes"));
    QCOMPARE(c->dateBox()->text(), QString("01/02/2024"));
    // What the import put on the page is in the working row, as typing is: a crash
    // does not lose it.
    QCOMPARE(app().JobDB.scalar("SELECT Name || '|' || coalesce(tempjob,'') FROM custdata WHERE Job='working'")
                 .toString(),
             "Evans Open|" + box);
}

void TestCustInfo::importSelectTakesTheExactJob()
{
    Window win;
    LoadProgramFixture load(win.root.root());
    frmCustInfo* c = win.cust();
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    search(c->jobList(), 1, "4?");
    QCOMPARE(listedJobs(c->jobList()), QStringList({"41", "4?"}));
    selectJob(c->jobList(), "4?");
    QTest::mouseClick(c->selectButton(), Qt::LeftButton);
    QVERIFY(!c->selectPanel()->isVisible());
    QCOMPARE(c->box(0)->text(), QString("Garcia"));
    QCOMPARE(c->box(11)->text(), QString("Ann Lee"));
    QCOMPARE(c->jobNumberBox()->text(), QString("4?"));
    QCOMPARE(treeState().CalorinJob, QString("4?"));
    QCOMPARE(treeState().CalorinTempJob, QString());

    // Close hides the panel; a double click on its list takes nothing.
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    selectJob(c->jobList(), "L-100");
    emit c->jobList()->grid()->doubleClicked(c->jobList()->grid()->currentIndex());
    QCOMPARE(c->box(0)->text(), QString("Garcia"));
    QTest::mouseClick(c->closeButton(), Qt::LeftButton);
    QVERIFY(!c->selectPanel()->isVisible());
    QVERIFY(win.prompter().shown.isEmpty());
}

namespace {

const QString okaCustomer = "UPDATE custdata SET Name='Oka, Hiro', Address1='12 Pine Rd', Address2='', "
                            "City='Salem', State='OR', Zip='97301', HomePh=?, WorkPh=?, SalesConsultant='Mia Ortiz' "
                            "WHERE Job=?";

// Our saved job OKA-0419 and its variant OKA-0419-ALT, one customer with both phones
// typed by hand. The load program holds that customer as its open job (numbered
// OKA-0419) and saved under OKA-0419, with the phones only when loadPhones.
void writeOkaJobs(const QString& loadPath, bool loadPhones)
{
    for (const QString job : {"OKA-0419", "OKA-0419-ALT"}) {
        writeJob(job);
        app().JobDB.exec(okaCustomer, {"555-0101", "555-0102", job});
        // No runout holds a load job's room, so the relink has nothing to tell of them.
        app().JobDB.exec("UPDATE nodes SET AlNode=NULL, includedCfm=NULL WHERE Job=?", {job});
    }
    Db load("okaload");
    QVERIFY(load.open(loadPath, false) == 0);
    load.exec("INSERT INTO custdata (Job, tempjob) VALUES ('OKA-0419', 'OKA-0419')");
    for (const QString job : {"OKA-0419", "working"})
        load.exec(okaCustomer, {loadPhones ? QVariant("555-0101") : QVariant(),
                                loadPhones ? QVariant("555-0102") : QVariant(), job});
}

// The saved job opened through File > Open.
void openJob(Window& win, const QString& job)
{
    frmOpen* d = clickFileOpen(win);
    QVERIFY(d);
    selectJob(d->jobList(), job);
    QTest::mouseClick(d->openButton(), Qt::LeftButton);
    QCOMPARE(win.cust()->jobNumberBox()->text(), job);
}

// Ctrl+S pressed where the focus is, as the user saves.
void pressCtrlS(Window& win)
{
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    QWidget* focused = QApplication::focusWidget();
    QTest::keySequence(focused ? focused : win.w.get(), QKeySequence("Ctrl+S"));
    QCoreApplication::processEvents();
}

// The program ends without its exit (a crash, a power cut) and starts again,
// resuming the job left open.
void restart(Window& win)
{
    win.w.reset();
    win.prompter().answers = {Answer::Yes};
    win.w = std::make_unique<frmMain>();
    win.w->load();
    win.w->show();
    QVERIFY(win.prompter().texts().last().startsWith("There appears to have been a job in progress"));
}

} // namespace

// Import > Use Current Job or Select on a page that holds data asks first, naming
// each box it would change (a typed phone the load program lacks included) and a
// number that is another saved job's; No links the job and changes no box. A new
// job's page fills without a question, and is told of another saved job's number.
void TestCustInfo::relinkAsksBeforeItChangesTheBoxes_data()
{
    QTest::addColumn<QString>("opened"); // the saved job opened first; empty: a new job; "resumed": a new
                                         // job resumed after a crash, its Job# empty; "typed": a new job
                                         // whose phones are typed, no Job#
    QTest::addColumn<QString>("how");    // "current": Use Current Job; else the load job selected
    QTest::addColumn<bool>("loadPhones");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<QStringList>("told");  // after the question
    QTest::addColumn<QString>("job");       // the Job# box after
    QTest::addColumn<QStringList>("phones"); // Home and Work Phone after
    const QString open = "Taking the customer of the load program's open job OKA-0419 would change these boxes:\r\n\r\n";
    const QString saved = "Taking the customer of load job OKA-0419 would change these boxes:\r\n\r\n";
    const QString phones = "Home Phone: 555-0101 \u2192 (empty)\r\nWork Phone: 555-0102 \u2192 (empty)";
    const QString variant = "Job#: OKA-0419-ALT \u2192 OKA-0419";
    const QString taken = "\r\n\r\nJob number OKA-0419 is already the number of another saved job, the job of "
                          "customer Oka, Hiro.";
    const QString ask = "\r\n\r\nChange them? Yes changes them, No keeps them; either way this job is now linked to ";
    const QStringList typed = {"555-0101", "555-0102"};
    const QStringList none = {"", ""};
    QTest::newRow("new job") << "" << "L-100" << false << Answer::Ok << "" << QStringList{} << "L-100"
                             << QStringList{"555-0100", "555-0199"};
    QTest::newRow("new job resumed") << "resumed" << "L-100" << false << Answer::Ok << "" << QStringList{} << "L-100"
                                     << QStringList{"555-0100", "555-0199"};
    QTest::newRow("new job, a saved job's number")
        << "" << "current" << false << Answer::Ok << ""
        << QStringList{"Job number OKA-0419 is already the number of another saved job, the job of customer Oka, "
                       "Hiro. Give this job a number of its own in the Job# box before you save it."}
        << "OKA-0419" << none;
    // Typed boxes alone make the page one that holds data.
    QTest::newRow("new job, typed phones, no Job#, No")
        << "typed" << "current" << false << Answer::No
        << open + "Job#: (empty) \u2192 OKA-0419\r\nCustomer Name: (empty) \u2192 Oka, Hiro\r\n"
                  "Address: (empty) \u2192 12 Pine Rd\r\nCity: (empty) \u2192 Salem\r\nState: (empty) \u2192 OR\r\n"
                  "Zip: (empty) \u2192 97301\r\n" + phones + "\r\nSales Consultant: (empty) \u2192 Mia Ortiz" + taken +
               ask + "the load program's open job OKA-0419."
        << QStringList{} << "" << typed;
    QTest::newRow("typed phones, No") << "OKA-0419" << "current" << false << Answer::No
                                      << open + phones + ask + "the load program's open job OKA-0419."
                                      << QStringList{} << "OKA-0419" << typed;
    QTest::newRow("typed phones, Yes") << "OKA-0419" << "OKA-0419" << false << Answer::Yes
                                       << saved + phones + ask + "load job OKA-0419." << QStringList{} << "OKA-0419"
                                       << none;
    QTest::newRow("variant's number, No")
        << "OKA-0419-ALT" << "current" << false << Answer::No
        << open + variant + "\r\n" + phones + taken + ask + "the load program's open job OKA-0419." << QStringList{}
        << "OKA-0419-ALT" << typed;
    QTest::newRow("variant's number, Yes") << "OKA-0419-ALT" << "OKA-0419" << true << Answer::Yes
                                           << saved + variant + taken + ask + "load job OKA-0419." << QStringList{}
                                           << "OKA-0419" << typed;
    QTest::newRow("own job, nothing differs") << "OKA-0419" << "OKA-0419" << true << Answer::Ok << "" << QStringList{}
                                              << "OKA-0419" << typed;
}

void TestCustInfo::relinkAsksBeforeItChangesTheBoxes()
{
    QFETCH(QString, opened);
    QFETCH(QString, how);
    QFETCH(bool, loadPhones);
    QFETCH(Answer, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, told);
    QFETCH(QString, job);
    QFETCH(QStringList, phones);
    Window win;
    LoadProgramFixture load(win.root.root(), true, "OKA-0419");
    writeOkaJobs(load.path, loadPhones);
    if (opened == "resumed") {
        restart(win);
        QCOMPARE(win.cust()->jobNumberBox()->text(), QString());
    } else if (opened == "typed") {
        for (int index : {6, 7}) {
            QWidget* box = win.cust()->box(index);
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClicks(box, index == 6 ? "555-0101" : "555-0102");
        }
        QCOMPARE(win.cust()->jobNumberBox()->text(), QString());
    } else if (!opened.isEmpty()) {
        openJob(win, opened);
    }
    frmCustInfo* c = win.cust();
    const CustomerRecord before = c->customerRecord();
    win.prompter().shown.clear();
    win.prompter().answers = {answer};
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    if (how == "current") {
        QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
    } else {
        search(c->jobList(), 1, how);
        selectJob(c->jobList(), how);
        QTest::mouseClick(c->selectButton(), Qt::LeftButton);
    }
    if (!question.isEmpty())
        told.prepend(question);
    QCOMPARE(win.prompter().texts(), told);
    // Each question here would empty or replace a box that holds text: No is the
    // default, so that Enter keeps it.
    if (!question.isEmpty())
        QCOMPARE(win.prompter().shown[0].buttons, Buttons::YesNoDefaultNo);
    QVERIFY(!c->selectPanel()->isVisible());
    QCOMPARE(c->jobNumberBox()->text(), job);
    QCOMPARE(QStringList({c->box(6)->text(), c->box(7)->text()}), phones);
    if (answer == Answer::No)
        QVERIFY(c->customerRecord() == before);
    // Linked whatever the answer.
    if (how == "current")
        QCOMPARE(treeState().CalorinTempJob, QString("OKA-0419"));
    else
        QCOMPARE(treeState().CalorinJob, how);
}

// Enter on the relink question, as the program's own prompter shows it, keeps the
// typed phones that Yes would empty.
void TestCustInfo::enterOnTheRelinkQuestionKeepsTheBoxes()
{
    Window win;
    LoadProgramFixture load(win.root.root(), true, "OKA-0419");
    writeOkaJobs(load.path, false);
    openJob(win, "OKA-0419");
    frmCustInfo* c = win.cust();
    const CustomerRecord before = c->customerRecord();
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    MessageBoxPrompter real;
    app().prompter = &real;
    QStringList said;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        said << box->text();
        QTest::keyClick(box, Qt::Key_Return);
        // A box that Enter did not close goes with its escape button.
        if (box->isVisible() && box->escapeButton())
            box->escapeButton()->click();
    });
    watch.start();
    QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
    watch.stop();
    app().prompter = &win.root.prompter;
    QCOMPARE(said.size(), 1);
    QVERIFY(said[0].contains("Home Phone: 555-0101 \u2192 (empty)"));
    QCOMPARE(QStringList({c->box(6)->text(), c->box(7)->text()}), QStringList({"555-0101", "555-0102"}));
    QVERIFY(c->customerRecord() == before);
    QCOMPARE(treeState().CalorinTempJob, QString("OKA-0419"));
}

// Ctrl+S with the Job# box holding another saved job's number than the one the job
// was opened or last saved under (typed by hand, in a new job, kept through a
// restart after a crash, or typed after resuming a job that an earlier version
// left open without recording where it came from) names that job and its
// customer, No the default, and No saves nothing; a save under the job's own
// number asks the routine question.
void TestCustInfo::saveOverAnotherJobNamesIt_data()
{
    QTest::addColumn<QString>("opened"); // empty: a new job
    QTest::addColumn<QString>("typed");  // into the Job# box; empty: left as it is
    QTest::addColumn<QString>("before"); // "restart": a restart before the save; "save": a save first;
                                         // "earlier: no table"/"earlier: no row": the job left open by an
                                         // earlier version, resumed before the typing
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("question");
    const QString other = "Job OKA-0419 is another saved job, the job of customer Oka, Hiro. Do you want to replace "
                          "it with this job?";
    const QString own = "Job OKA-0419 already exists. Do you want to overwrite it?";
    QTest::newRow("variant retyped to the original, No") << "OKA-0419-ALT" << "OKA-0419" << "" << Answer::No << other;
    QTest::newRow("variant retyped to the original, Yes") << "OKA-0419-ALT" << "OKA-0419" << "" << Answer::Yes << other;
    QTest::newRow("new job, No") << "" << "OKA-0419" << "" << Answer::No << other;
    QTest::newRow("own number") << "OKA-0419" << "" << "" << Answer::No << own;
    QTest::newRow("own number, after a restart") << "OKA-0419" << "" << "restart" << Answer::No << own;
    QTest::newRow("retyped, after a restart") << "OKA-0419-ALT" << "OKA-0419" << "restart" << Answer::No << other;
    QTest::newRow("new job saved, then again") << "" << "OKA-0419-NEW" << "save" << Answer::No
                                               << "Job OKA-0419-NEW already exists. Do you want to overwrite it?";
    QTest::newRow("earlier version's job resumed, own number") << "OKA-0419" << "" << "earlier: no table"
                                                               << Answer::No << own;
    QTest::newRow("earlier version's job resumed, retyped") << "OKA-0419-ALT" << "OKA-0419" << "earlier: no table"
                                                            << Answer::No << other;
    QTest::newRow("earlier version's empty record, retyped") << "OKA-0419-ALT" << "OKA-0419" << "earlier: no row"
                                                             << Answer::No << other;
}

void TestCustInfo::saveOverAnotherJobNamesIt()
{
    QFETCH(QString, opened);
    QFETCH(QString, typed);
    QFETCH(QString, before);
    QFETCH(Answer, answer);
    QFETCH(QString, question);
    Window win;
    LoadProgramFixture load(win.root.root(), true, "OKA-0419");
    writeOkaJobs(load.path, false);
    if (!opened.isEmpty())
        openJob(win, opened);
    if (before.startsWith("earlier")) {
        clickNode(win, "n1"); // the page's boxes reach the working row
        app().JobDB.exec(before.endsWith("no table") ? "DROP TABLE JobOrigin" : "DELETE FROM JobOrigin");
        CheckTables(); // as the next start does before the window loads
        restart(win);
        QCOMPARE(win.cust()->jobNumberBox()->text(), opened);
    }
    JobNumberBox* box = win.cust()->jobNumberBox();
    if (!typed.isEmpty()) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, typed);
    }
    if (before == "restart") {
        clickNode(win, "n1"); // the page's boxes reach the working row
        restart(win);
    } else if (before == "save") {
        win.prompter().shown.clear();
        pressCtrlS(win);
        QCOMPARE(win.prompter().texts(), QStringList{"Saved job " + typed + " successfully!"});
    }
    const QString target = typed.isEmpty() ? opened : typed;
    const QStringList kept = dump("nodes", target);
    const QStringList working = dump("nodes", "working");
    win.prompter().shown.clear();
    win.prompter().answers = {answer, Answer::Ok};
    pressCtrlS(win);
    QStringList said{question};
    if (answer == Answer::Yes)
        said << "Saved job " + target + " successfully!";
    QCOMPARE(win.prompter().texts(), said);
    QCOMPARE(win.prompter().shown[0].buttons, question.startsWith("Job " + target + " is another")
                                                  ? Buttons::YesNoDefaultNo
                                                  : Buttons::YesNo);
    QCOMPARE(dump("nodes", target), answer == Answer::Yes ? working : kept);
}

namespace {
// Saved job H3-100 of Okafor, opened, and saved job KIM-0502 of Kim; each customer
// row holds its own number, as a save leaves it.
void openOkaforBesideKim(Window& win)
{
    for (const auto& [job, customer] : {std::pair{"H3-100", "Okafor, Grace"}, std::pair{"KIM-0502", "Kim, Ann"}}) {
        writeJob(job);
        app().JobDB.exec("UPDATE custdata SET Name=?, tempjob=? WHERE Job=?", {customer, job, job});
    }
    openJob(win, "H3-100");
}

// File > New clicked on the tool bar and answered Yes.
void clickNew(Window& win)
{
    win.prompter().shown.clear();
    win.prompter().answers = {Answer::Yes, Answer::Ok};
    QWidget* button = ToolButton(*win.w, "mnuFileNew");
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Ctrl+S with the Job# box holding number, answered No: the one question asked.
void saveAsAnsweredNo(Window& win, const QString& number, const QString& question, Buttons buttons)
{
    JobNumberBox* box = win.cust()->jobNumberBox();
    if (box->text() != number) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, number);
    }
    const QStringList kept = dump("nodes", number);
    win.prompter().shown.clear();
    win.prompter().answers = {Answer::No};
    pressCtrlS(win);
    QCOMPARE(win.prompter().texts(), QStringList{question});
    QCOMPARE(win.prompter().shown[0].buttons, buttons);
    QCOMPARE(dump("nodes", number), kept);
}
} // namespace

// File > New stopped at each of its writes, as a kill there stops it, then the
// program started again: the job open before it comes back whole with its number
// in Job# (never "working", never the new job's bare root beside the old job's
// origin), its own number asks the routine question, and Kim's number names Kim's
// job, No the default. Before the kill the user was told, and saw the same job.
void TestCustInfo::newJobStoppedAtEachWrite_data()
{
    QTest::addColumn<QString>("fault"); // the write that fails
    QTest::newRow("deleting the customer row") << "BEFORE DELETE ON custdata WHEN OLD.Job='working'";
    QTest::newRow("deleting the nodes") << "BEFORE DELETE ON nodes WHEN OLD.Job='working'";
    QTest::newRow("deleting the loads") << "BEFORE DELETE ON intloads WHEN OLD.Job='working'";
    QTest::newRow("writing the root") << "BEFORE INSERT ON nodes WHEN NEW.Tag='load'";
    QTest::newRow("writing the system") << "BEFORE INSERT ON nodes WHEN NEW.Tag='system'";
    QTest::newRow("writing the supply trunk") << "BEFORE INSERT ON nodes WHEN NEW.Tag='trunk'";
    QTest::newRow("clearing the origin") << "BEFORE DELETE ON JobOrigin";
}

void TestCustInfo::newJobStoppedAtEachWrite()
{
    QFETCH(QString, fault);
    Window win;
    openOkaforBesideKim(win);
    const QStringList job = dump("nodes", "working");
    app().JobDB.exec("CREATE TRIGGER stop_here " + fault + " BEGIN SELECT RAISE(ABORT, 'stopped here'); END");
    clickNew(win);
    QCOMPARE(win.prompter().texts(),
             (QStringList{"Are you sure you want to clear this job and start a new job?",
                          "A new job could not be started. The job database loaddata.mdb refused the change. The "
                          "error log holds the details.\r\n\r\nThe open job is as it was."}));
    QVERIFY(win.w->tree()->find("n5"));
    QCOMPARE(win.cust()->jobNumberBox()->text(), QString("H3-100"));
    app().JobDB.exec("DROP TRIGGER stop_here");

    restart(win);
    QCOMPARE(dump("nodes", "working"), job);
    QVERIFY(win.w->tree()->find("n5"));
    QCOMPARE(win.cust()->jobNumberBox()->text(), QString("H3-100"));
    saveAsAnsweredNo(win, "H3-100", "Job H3-100 already exists. Do you want to overwrite it?", Buttons::YesNo);
    saveAsAnsweredNo(win, "KIM-0502",
                     "Job KIM-0502 is another saved job, the job of customer Kim, Ann. Do you want to replace it "
                     "with this job?",
                     Buttons::YesNoDefaultNo);
}

// File > New while another program holds the job database, or on a job database
// file that cannot be written: the user reads why in the words of the other
// commands, and the open job, its tree and its number stay; once the database can
// be written, New starts the new job.
void TestCustInfo::newJobOnAJobDatabaseItCannotWrite_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("said");
    QTest::newRow("held by another program")
        << "held" << "The job database loaddata.mdb is in use by another program. Close the other program and try again.";
    QTest::newRow("read-only file")
        << "read-only" << "The job database loaddata.mdb is read-only. The file cannot be written; check its permissions.";
}

void TestCustInfo::newJobOnAJobDatabaseItCannotWrite()
{
    QFETCH(QString, why);
    QFETCH(QString, said);
    Window win;
    openOkaforBesideKim(win);
    const QStringList job = dump("nodes", "working");
    const QString path = app().JobDB.path();
    std::unique_ptr<WriterProcess> holder;
    std::unique_ptr<WithoutPermissionOverride> asAnyUser;
    if (why == "held") {
        holder = std::make_unique<WriterProcess>(path);
        QVERIFY(holder->holds());
    } else {
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        asAnyUser = std::make_unique<WithoutPermissionOverride>();
        app().JobDB.close();
        QCOMPARE(app().JobDB.open(path, false), 0); // as a start opens a file it may only read
    }
    clickNew(win);
    QCOMPARE(win.prompter().texts(),
             (QStringList{"Are you sure you want to clear this job and start a new job?",
                          "A new job could not be started. " + said + "\r\n\r\nThe open job is as it was."}));
    QCOMPARE(win.prompter().shown.last().icon, Icon::Exclamation);
    holder.reset();
    asAnyUser.reset();
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    app().JobDB.close();
    QCOMPARE(app().JobDB.open(path, false), 0);
    QCOMPARE(dump("nodes", "working"), job);
    QVERIFY(win.w->tree()->find("n5"));
    QCOMPARE(win.cust()->jobNumberBox()->text(), QString("H3-100"));

    clickNew(win);
    QCOMPARE(win.prompter().texts(), QStringList{"Are you sure you want to clear this job and start a new job?"});
    QCOMPARE(count("nodes", "working"), 4);
    QVERIFY(!win.w->tree()->find("n5"));
    QCOMPARE(win.cust()->jobNumberBox()->text(), QString());
}

namespace {
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message of a load-program database that cannot be read, for the reason given.
QString unreadable(const QString& reason)
{
    return "The load program's job database %1 could not be read because " + reason +
           ". Nothing was changed.\r\n\r\nIts path is set in Setup, on the tab \"Company Information\", with "
           "\"Select Calorin Path\".";
}
} // namespace

// The file at the load program's path is missing, a folder, not a database, damaged,
// held by another program or not the load program's: the user learns which file and
// why in plain words (never a statement) and, but for a missing file, where the path
// is set; nothing on the page or in the link changes.
void TestCustInfo::importFailuresChangeNothing_data()
{
    QTest::addColumn<QString>("file"); // what stands at the path
    QTest::addColumn<QString>("schema");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("said"); // %1: the path
    QTest::newRow("missing file") << "none" << "" << false << QStringList{"Error: file %1 not found!"};
    QTest::newRow("a folder") << "folder" << "" << false << QStringList{unreadable("it is a folder, not a database file")};
    QTest::newRow("text file") << "text" << "" << false << QStringList{unreadable("it is not a database")};
    QTest::newRow("Access-format file")
        << "access" << "" << false
        << QStringList{unreadable("it is an Access-format database, which this program cannot read")};
    QTest::newRow("damaged file") << "damaged" << "" << false << QStringList{unreadable("it is damaged")};
    QTest::newRow("held by another program")
        << "busy" << "" << false
        << QStringList{unreadable("the database is busy: another program is using it")
                           .replace("Its path is set in Setup, on the tab \"Company Information\", with "
                                    "\"Select Calorin Path\".",
                                    "Close the other program and try again.")};
    // The load program stopped in the middle of a change: its journal would roll it
    // back, which only a writer may do; the file stays as it is.
    QTest::newRow("left in the middle of a change")
        << "hot" << "" << false
        << QStringList{unreadable("the file was left in the middle of a change")
                           .replace("Its path is set in Setup, on the tab \"Company Information\", with "
                                    "\"Select Calorin Path\".",
                                    "It can be read once the program that was writing it has finished or undone "
                                    "that change.")};
    QTest::newRow("no custdata") << "sql" << "CREATE TABLE other (x)" << false
                                 << QStringList{unreadable("a table that this program reads is missing")};
    QTest::newRow("custdata without tempjob")
        << "sql"
        << "CREATE TABLE custdata (Job TEXT, Name TEXT, SalesConsultant TEXT); "
           "INSERT INTO custdata VALUES ('working', 'Open', 'Zed'), ('7', 'Saved', 'Zed')"
        << true << QStringList(2, unreadable("a column that this program reads is missing"));
}

void TestCustInfo::importFailuresChangeNothing()
{
    QFETCH(QString, file);
    QFETCH(QString, schema);
    QFETCH(bool, listed);
    QFETCH(QStringList, said);
    Window win;
    app().CalorinPath = win.root.file("calorin.mdb");
    if (file == "sql" || file == "damaged" || file == "busy") {
        Db make("make");
        make.open(app().CalorinPath, false);
        if (schema.isEmpty())
            schema = "CREATE TABLE custdata (Job TEXT, tempjob TEXT, Name TEXT); INSERT INTO custdata VALUES ('7', '7', 'A')";
        for (const QString& s : schema.split("; "))
            make.exec(s);
    }
    QByteArray before, journal;
    if (file == "hot") {
        {
            Db make("make");
            make.open(app().CalorinPath, false);
            make.exec("CREATE TABLE custdata (Job TEXT, tempjob TEXT, Name TEXT)");
            Transaction tx(make);
            for (int i = 0; i < 400; ++i)
                make.exec("INSERT INTO custdata VALUES (?, ?, ?)", {QString::number(i), QString::number(i), QString(200, 'c')});
            tx.commit();
        }
        test::LeaveKilledWriter(app().CalorinPath, {"PRAGMA synchronous=OFF", "PRAGMA cache_size=10", "BEGIN",
                                                    "UPDATE custdata SET Name='Killed'"});
        before = readBytes(app().CalorinPath);
        journal = readBytes(app().CalorinPath + "-journal");
        QVERIFY(journal.size() > 0 && journal[0] != 0);
    }
    if (file == "folder")
        QVERIFY(QDir().mkpath(app().CalorinPath));
    if (file == "text" || file == "access" || file == "damaged") {
        QFile f(app().CalorinPath);
        QVERIFY(f.open(file == "damaged" ? QIODevice::ReadWrite : QIODevice::WriteOnly));
        if (file == "text") {
            f.write("Job,Name\r\n7,Saved\r\n");
        } else if (file == "access") {
            f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2028, '\x11'));
        } else {
            // The header stays; the schema page after it is overwritten.
            f.seek(100);
            f.write(QByteArray(int(f.size()) - 100, '\xA5'));
        }
    }
    Db other("other");
    if (file == "busy") {
        QVERIFY(other.open(app().CalorinPath, false) == 0);
        other.exec("BEGIN EXCLUSIVE");
    }
    frmCustInfo* c = win.cust();
    c->box(0)->setText("Mine");
    win.w->editors()->setJobNumber("M-1");
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    QCOMPARE(c->selectPanel()->isVisible(), listed);
    if (listed) {
        QCOMPARE(listedJobs(c->jobList()), QStringList({"7"}));
        QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
        QTest::mouseClick(c->selectButton(), Qt::LeftButton);
    }
    for (QString& t : said)
        t = t.arg(app().CalorinPath);
    QCOMPARE(win.prompter().texts(), said);
    for (const Shown& m : win.prompter().shown)
        QCOMPARE(m.icon, Icon::Exclamation);
    QCOMPARE(c->box(0)->text(), QString("Mine"));
    QCOMPARE(c->jobNumberBox()->text(), QString("M-1"));
    QCOMPARE(treeState().CalorinJob, QString());
    QCOMPARE(treeState().CalorinTempJob, QString());
    QVERIFY(win.w->isVisible());
    if (file == "hot") {
        // Never written: the half-made change and its journal stay for the load program.
        QCOMPARE(readBytes(app().CalorinPath), before);
        QCOMPARE(readBytes(app().CalorinPath + "-journal"), journal);
    }
}

void TestCustInfo::openDialogSearch_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("jobs");
    QTest::newRow("everything") << 0 << "" << QStringList{"L-100", "L-120", "L-212", "L_3", "41", "4?", "L3", "Q'1"};
    QTest::newRow("fragment") << 1 << "12" << QStringList{"L-120", "L-212"};
    QTest::newRow("star and question mark") << 1 << "L*?2" << QStringList{"L-120", "L-212"};
    QTest::newRow("literal percent") << 0 << "50%" << QStringList{"L-212"};
    QTest::newRow("literal underscore") << 1 << "L_" << QStringList{"L_3"};
    QTest::newRow("double quote") << 0 << "O\"H" << QStringList{"L3"};
    QTest::newRow("apostrophe") << 2 << "O'Neil" << QStringList{"L-120"};
    QTest::newRow("working row") << 0 << "Evans" << QStringList{};
}

void TestCustInfo::openDialogSearch()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QStringList, jobs);
    Window win;
    InsertCustomerRows(app().JobDB, true);
    frmOpen* d = openDialog();
    QVERIFY(d);
    QVERIFY(d->isModal());
    QCOMPARE(d->windowTitle(), QString("Plenara - File Open"));
    search(d->jobList(), by, text);
    QCOMPARE(listedJobs(d->jobList()), jobs);
    QVERIFY(win.prompter().shown.isEmpty());
}

// A long job number or name far down a long list: its column is as wide as its
// text all the same.
void TestCustInfo::longJobNumberAfterManyJobsIsNotCut()
{
    Window win;
    {
        Transaction tx(app().JobDB);
        for (int i = 0; i < 1100; ++i)
            app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES (?, ?)",
                             {QString("A-%1").arg(i, 4, 10, QChar('0')), QString("A %1").arg(i, 4, 10, QChar('0'))});
        app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES (?, ?)",
                         {"Z-2025-0001-HOUSE-ADDITION-WEST-WING", "Zimmermann-Castellanos Residence"});
        tx.commit();
    }
    frmOpen* d = openDialog();
    QVERIFY(d);
    QTableView* grid = d->jobList()->grid();
    const int last = d->jobList()->model()->rowCount() - 1;
    QCOMPARE(last, 1100);
    for (int column : {0, 1}) {
        const QString text = d->jobList()->model()->index(last, column).data().toString();
        QVERIFY(text.startsWith('Z'));
        QVERIFY2(grid->columnWidth(column) >= grid->fontMetrics().horizontalAdvance(text),
                 qPrintable(QString("%1: %2 px").arg(text).arg(grid->columnWidth(column))));
    }
}

// Texts whose drawn width is not the sum of their letters' (kerning that widens,
// letters beyond Latin-1, marks, right to left): each column is as wide as the
// grid itself asks for its widest text.
void TestCustInfo::listFitsTextsWiderThanTheirLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("kerning that widens") << QString::fromUtf8("«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ«Æ");
    QTest::newRow("beyond Latin-1") << QString::fromUtf8("Łukasiewicz–Ørsted Œuvre Ŋ");
    QTest::newRow("combining marks") << QString::fromUtf8("Zoe\u0301 Zoe\u0301 Zoe\u0301 Zoe\u0301 Zoe\u0301");
    QTest::newRow("right to left") << QString::fromUtf8("محمد عبد الله الهاشمي");
    QTest::newRow("ideographs") << QString::fromUtf8("山田太郎 山田太郎 山田太郎");
}

void TestCustInfo::listFitsTextsWiderThanTheirLetters()
{
    QFETCH(QString, text);
    Window win;
    app().JobDB.exec("INSERT INTO custdata (Job, Name, SalesConsultant) VALUES ('A-1', 'Ann', 'Bo')");
    app().JobDB.exec("INSERT INTO custdata (Job, Name, SalesConsultant) VALUES (?, ?, ?)", {text, text, text});
    frmOpen* d = openDialog();
    QVERIFY(d);
    QCOMPARE(d->jobList()->model()->rowCount(), 2);
    // The view's own measure of every row, as the drawing of its items uses it.
    QAbstractItemView* grid = d->jobList()->grid();
    for (int column : {0, 1, 2}) {
        const int width = d->jobList()->grid()->columnWidth(column);
        QVERIFY2(width >= grid->sizeHintForColumn(column),
                 qPrintable(QString("column %1: %2 px, needs %3 px").arg(column).arg(width).arg(grid->sizeHintForColumn(column))));
    }
}

void TestCustInfo::openAsksAboutUnsavedWork_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("savedFirst");
    QTest::newRow("yes") << Answer::Yes << true << true;
    QTest::newRow("no") << Answer::No << true << false;
    QTest::newRow("cancel") << Answer::Cancel << false << false;
}

void TestCustInfo::openAsksAboutUnsavedWork()
{
    QFETCH(Answer, answer);
    QFETCH(bool, opened);
    QFETCH(bool, savedFirst);
    Window win;
    writeJob("J-100");
    // The open job holds work: a customer row and a job number.
    win.cust()->box(0)->setText("Unsaved Customer");
    win.w->editors()->setJobNumber("U-1");
    win.click("n1");
    frmOpen* d = openDialog();
    QVERIFY(d);
    QPointer<frmOpen> guard(d);
    selectJob(d->jobList(), "J-100");
    win.prompter().answers = {answer, Answer::Ok};
    // A double click opens as the Open button does.
    emit d->jobList()->grid()->doubleClicked(d->jobList()->grid()->currentIndex());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(win.prompter().shown.value(0).text, QString("Would you like to save the current job?"));
    QCOMPARE(win.prompter().shown.value(0).buttons, Buttons::YesNoCancel);
    QCOMPARE(bool(guard), !opened);
    QCOMPARE(savedNodes("U-1") > 0, savedFirst);
    QCOMPARE(win.w->editors()->jobNumber(), opened ? QString("J-100") : QString("U-1"));
    QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(),
             opened ? QString("Name-1") : QString("Unsaved Customer"));
}

// What the user typed into the customer page, without leaving it, is work (a job
// number alone too): Open and Exit ask before it goes, and Yes saves it with the
// job. A fresh job nobody touched asks nothing, nor one whose typing was taken back
// key by key; one with a node added does. Keys and clicks go to the real
// widgets of the main window and the open dialog.
void TestCustInfo::typedPageCountsAsWork_data()
{
    QTest::addColumn<QString>("how");  // "Open", "double click", "close box", "File Exit"
    QTest::addColumn<QString>("work"); // "typed" (name and number), "number" alone, "none", "one node",
                                       // "erased" (a name typed and taken back)
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("left"); // the other job opened, or the program ended
    QTest::newRow("typed, Open, Yes") << "Open" << "typed" << Answer::Yes << true << true;
    QTest::newRow("typed, double click, No") << "double click" << "typed" << Answer::No << true << true;
    QTest::newRow("typed, Open, Cancel") << "Open" << "typed" << Answer::Cancel << true << false;
    QTest::newRow("typed, close box, Yes") << "close box" << "typed" << Answer::Yes << true << true;
    QTest::newRow("typed, File Exit, No") << "File Exit" << "typed" << Answer::No << true << true;
    QTest::newRow("typed, File Exit, Cancel") << "File Exit" << "typed" << Answer::Cancel << true << false;
    QTest::newRow("untouched, Open") << "Open" << "none" << Answer::Ok << false << true;
    QTest::newRow("untouched, close box") << "close box" << "none" << Answer::Ok << false << true;
    QTest::newRow("typed and erased, close box") << "close box" << "erased" << Answer::Ok << false << true;
    QTest::newRow("typed and erased, Open") << "Open" << "erased" << Answer::Ok << false << true;
    QTest::newRow("one node added, double click") << "double click" << "one node" << Answer::Cancel << true << false;
    QTest::newRow("one node added, File Exit") << "File Exit" << "one node" << Answer::No << true << true;
    QTest::newRow("number alone, Open, No") << "Open" << "number" << Answer::No << true << true;
    QTest::newRow("number alone, double click, Cancel") << "double click" << "number" << Answer::Cancel << true << false;
    QTest::newRow("number alone, File Exit, Yes") << "File Exit" << "number" << Answer::Yes << true << true;
}

void TestCustInfo::typedPageCountsAsWork()
{
    QFETCH(QString, how);
    QFETCH(QString, work);
    QFETCH(Answer, answer);
    QFETCH(bool, asked);
    QFETCH(bool, left);
    Window win;
    writeJob("J-100");
    const QString jobFile = win.root.file("loaddata.mdb");
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    frmCustInfo* c = win.cust();
    if (work == "one node") {
        win.w->tree()->select(win.w->tree()->find("n3"));
        ActiveBar1_ToolClick("ItemWall");
        QCOMPARE(count("nodes", "working"), 5);
        win.click("custinfo");
    }
    QTest::mouseClick(c->box(0), Qt::LeftButton);
    QTRY_VERIFY(c->box(0)->hasFocus());
    if (work == "typed")
        QTest::keyClicks(c->box(0), "Typed Customer");
    if (work == "erased") {
        QTest::keyClicks(c->box(0), "X");
        QTest::keyClick(c->box(0), Qt::Key_Backspace);
    }
    const bool numbered = work == "typed" || work == "number";
    if (numbered) {
        QTest::mouseClick(c->jobNumberBox(), Qt::LeftButton);
        QTest::keyClicks(c->jobNumberBox(), "U-1");
    }
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);

    win.prompter().answers = {answer, Answer::Ok};
    QPointer<frmOpen> dialog;
    if (how == "Open" || how == "double click") {
        QTest::keySequence(focused, QKeySequence("Ctrl+O"));
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmOpen*>(top); d && d->isVisible())
                dialog = d;
        QVERIFY(dialog);
        QTableView* grid = dialog->jobList()->grid();
        const QPoint cell = grid->visualRect(dialog->jobList()->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(dialog->jobList()->currentJob(), QString("J-100"));
        if (how == "Open")
            QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
        else
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else if (how == "close box") {
        win.w->close();
    } else {
        clickFileExit(win);
    }

    const QStringList said = win.prompter().texts();
    QCOMPARE(said.value(0), asked ? QString("Would you like to save the current job?") : QString());
    if (asked)
        QCOMPARE(win.prompter().shown[0].buttons, Buttons::YesNoCancel);
    const bool saved = asked && answer == Answer::Yes;
    QCOMPARE(said.size(), saved ? 2 : int(asked));
    if (saved)
        QCOMPARE(said[1], QString("Saved job U-1 successfully!"));

    Db check("check");
    QVERIFY(check.open(jobFile, true) == 0);
    QCOMPARE(check.scalar("SELECT Name FROM custdata WHERE Job='U-1'").toString(),
             saved && work == "typed" ? QString("Typed Customer") : QString());
    QCOMPARE(check.scalar("SELECT count(*) FROM custdata WHERE Job='U-1'").toInt(), int(saved));
    QCOMPARE(check.scalar("SELECT count(*) FROM nodes WHERE Job='U-1'").toInt() > 0, saved);
    if (how == "Open" || how == "double click") {
        QCOMPARE(bool(dialog), !left);
        QCOMPARE(win.w->editors()->jobNumber(), left ? QString("J-100") : QString(numbered ? "U-1" : ""));
        // Staying, the working row holds what was typed, key by key.
        QCOMPARE(check.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(),
                 left ? QString("Name-1") : QString(work == "typed" ? "Typed Customer" : ""));
    } else {
        QCOMPARE(win.w->isVisible(), !left);
        // The program's end deletes the open job; an untouched one was never written,
        // a typed one stays when the program does.
        QCOMPARE(check.scalar("SELECT count(*) FROM nodes WHERE Job='working'").toInt() == 0, left);
        QCOMPARE(check.scalar("SELECT count(*) FROM custdata").toInt(), 1 + int(saved) + int(!left && numbered));
    }
    // Staying keeps every typed character on the page.
    if (!left && numbered) {
        QCOMPARE(c->box(0)->text(), QString(work == "typed" ? "Typed Customer" : ""));
        QCOMPARE(c->jobNumberBox()->text(), QString("U-1"));
    }
}

// A job without a customer row (the job list offers none such, so it is loaded as
// Open loads a job once it is settled), after a job with a customer: the page shows
// an empty customer as a new job's page does, not the other job's, and what is
// typed there counts as unsaved.
void TestCustInfo::jobWithoutCustomerRowShowsAnEmptyPage()
{
    Window win;
    writeJob("J-100");
    writeJob("J-200");
    app().JobDB.exec("DELETE FROM custdata WHERE Job='J-200'");
    frmOpen* d = openDialog();
    QVERIFY(d);
    selectJob(d->jobList(), "J-100");
    QTest::mouseClick(d->openButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmCustInfo* c = win.cust();
    QCOMPARE(c->box(0)->text(), QString("Name-1"));

    QVERIFY(LoadJob("J-200"));
    QCOMPARE(win.w->editors()->jobNumber(), QString("J-200"));
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 11})
        QCOMPARE(c->box(i)->text(), QString());
    QCOMPARE(c->notesBox()->toPlainText(), QString());
    QCOMPARE(c->dateBox()->text(), QDate::currentDate().toString("MM/dd/yyyy"));
    QVERIFY(!c->hasUnsavedEdits());
    QVERIFY(!WorkingJobDiffersFromSaved());
    QTest::keyClicks(c->box(0), "Typed Customer");
    QVERIFY(WorkingJobDiffersFromSaved());
}

void TestCustInfo::deleteJob()
{
    Window win;
    writeJob("J-100");
    writeJob("J-200");
    win.click("n1");
    const QStringList working = dump("nodes", "working");
    frmOpen* d = openDialog();
    QVERIFY(d);
    QCOMPARE(listedJobs(d->jobList()), QStringList({"J-100", "J-200"}));
    selectJob(d->jobList(), "J-200");
    win.prompter().answers = {Answer::No};
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QCOMPARE(count("nodes", "J-200"), 7);
    win.prompter().shown.clear();
    win.prompter().answers = {Answer::Yes, Answer::Ok};
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QCOMPARE(win.prompter().texts(), QStringList({"Are you sure you want to delete job J-200?", "Deleted job."}));
    for (const QString& t : jobTables) {
        QCOMPARE(count(t, "J-200"), 0);
        QCOMPARE(count(t, "J-100"), 1 + (t == "nodes" ? 6 : 0));
    }
    QCOMPARE(dump("nodes", "working"), working);
    QCOMPARE(listedJobs(d->jobList()), QStringList({"J-100"}));
    QVERIFY(d->isVisible());
}

void TestCustInfo::deleteFailureDeletesNothing()
{
    Window win;
    writeJob("J-100");
    QHash<QString, QStringList> before;
    for (const QString& t : jobTables)
        before[t] = dump(t, "J-100");
    // The fourth of the five tables refuses.
    app().JobDB.exec("CREATE TRIGGER keepnodes BEFORE DELETE ON nodes BEGIN SELECT RAISE(ABORT, 'locked'); END");
    frmOpen* d = openDialog();
    QVERIFY(d);
    win.prompter().answers = {Answer::Yes, Answer::Ok};
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QCOMPARE(win.prompter().texts(), QStringList({"Are you sure you want to delete job J-100?",
                                                  "Job J-100 was not deleted. The job database refused the change. The error "
                                                  "log holds the details."}));
    for (const QString& t : jobTables)
        QCOMPARE(dump(t, "J-100"), before[t]);
    QCOMPARE(listedJobs(d->jobList()), QStringList({"J-100"}));
    // The next write commits: no transaction was left open.
    app().JobDB.exec("DROP TRIGGER keepnodes");
    win.prompter().answers = {Answer::Yes, Answer::Ok};
    QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    QCOMPARE(count("nodes", "J-100"), 0);
}

// Another program holds the job database while the open dialog lists, opens or
// deletes: the user is told in plain words, the open job and the saved job stay as
// they were, and once the database is free the same click works.
void TestCustInfo::busyJobDatabaseIsTold_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QStringList>("said"); // %1: the job database
    const QString inUse = " is in use by another program. Close the other program and try again.";
    QTest::newRow("list, database held")
        << "list" << "EXCLUSIVE" << QStringList{"The job list could not be read. The job database loaddata.mdb" + inUse};
    QTest::newRow("open, write lock held")
        << "open" << "IMMEDIATE"
        << QStringList{"Job J-100 could not be opened. The job database loaddata.mdb" + inUse
                       + "\r\n\r\nThe open job is as it was."};
    QTest::newRow("open, database held")
        << "open" << "EXCLUSIVE"
        << QStringList{"Job J-100 could not be opened. The job database loaddata.mdb" + inUse
                       + "\r\n\r\nThe open job is as it was."};
    QTest::newRow("delete, write lock held")
        << "delete" << "IMMEDIATE"
        << QStringList{"Are you sure you want to delete job J-100?", "Job J-100 was not deleted. The job database" + inUse};
}

void TestCustInfo::busyJobDatabaseIsTold()
{
    QFETCH(QString, action);
    QFETCH(QString, lock);
    QFETCH(QStringList, said);
    Window win;
    writeJob("J-100");
    const QStringList working = dump("nodes", "working");
    const QStringList saved = dump("nodes", "J-100");
    QPointer<frmOpen> d;
    Db other("other");
    QVERIFY(other.open(win.root.file("loaddata.mdb"), false) == 0);
    if (action != "list")
        QVERIFY(d = openDialog());
    other.exec("BEGIN " + lock);
    if (action == "list")
        QVERIFY(d = openDialog());
    win.prompter().answers = {Answer::Yes};
    if (action == "open")
        QTest::mouseClick(d->openButton(), Qt::LeftButton);
    else if (action == "delete")
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
    other.exec("ROLLBACK");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QString& t : said)
        t = t.arg(win.root.file("loaddata.mdb"));
    QCOMPARE(win.prompter().texts(), said);
    QCOMPARE(win.prompter().shown.last().icon, Icon::Exclamation);
    QCOMPARE(dump("nodes", "working"), working);
    QCOMPARE(dump("nodes", "J-100"), saved);
    QCOMPARE(win.w->editors()->jobNumber(), QString());

    // Free again: the same step works.
    if (!d)
        QVERIFY(d = openDialog());
    win.prompter().answers = {Answer::Yes, Answer::Ok};
    if (action == "list") {
        QTest::mouseClick(d->jobList()->searchButton(), Qt::LeftButton);
        QCOMPARE(listedJobs(d->jobList()), QStringList({"J-100"}));
    } else if (action == "open") {
        selectJob(d->jobList(), "J-100");
        QTest::mouseClick(d->openButton(), Qt::LeftButton);
        QCOMPARE(win.w->editors()->jobNumber(), QString("J-100"));
        QCOMPARE(dump("nodes", "working"), saved);
    } else {
        QTest::mouseClick(d->deleteButton(), Qt::LeftButton);
        QCOMPARE(count("nodes", "J-100"), 0);
    }
}

// File > Open while another program holds a write lock on the job database: the
// user reads what to do, and the dialog opens with the list empty and the same
// words on it, not as a job database without saved jobs. Search tries again: in
// vain while the lock stays, and it lists the jobs once the lock is gone.
void TestCustInfo::fileOpenWhileJobDatabaseIsHeld()
{
    Window win;
    writeJob("J-100");
    Db other("other");
    QVERIFY(other.open(win.root.file("loaddata.mdb"), false) == 0);
    other.exec("BEGIN EXCLUSIVE");
    frmOpen* d = clickFileOpen(win);
    QVERIFY(d);
    const QString said = "The job list could not be read. The job database loaddata.mdb is in use by another "
                         "program. Close the other program and try again.";
    QCOMPARE(win.prompter().texts(), QStringList{said});
    QCOMPARE(win.prompter().shown[0].icon, Icon::Exclamation);
    JobListWidget* list = d->jobList();
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->note()->isVisible());
    QCOMPARE(list->note()->text(), said);
    d->grab().save("/tmp/plenara-open-held.png");

    QTest::mouseClick(list->searchButton(), Qt::LeftButton);
    QCOMPARE(win.prompter().texts(), QStringList(2, said));
    QCOMPARE(list->model()->rowCount(), 0);
    QVERIFY(list->note()->isVisible());

    other.exec("ROLLBACK");
    QTest::mouseClick(list->searchButton(), Qt::LeftButton);
    QCOMPARE(listedJobs(list), QStringList{"J-100"});
    QVERIFY(!list->note()->isVisible());
    QCOMPARE(win.prompter().shown.size(), 2);
}

// The load program holds its database while the import's panel is open: Search and
// Use Current Job say to close it and try again (not where the path is set), the
// list is not left showing what it read before, and Search lists the jobs again
// once the database is free.
void TestCustInfo::loadProgramListWhileHeld()
{
    Window win;
    LoadProgramFixture load(win.root.root());
    frmCustInfo* c = win.cust();
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    QVERIFY(c->selectPanel()->isVisible());
    QCOMPARE(c->jobList()->model()->rowCount(), 8);
    Db other("loadprogram");
    QVERIFY(other.open(load.path, false) == 0);
    other.exec("BEGIN EXCLUSIVE");
    QTest::mouseClick(c->jobList()->searchButton(), Qt::LeftButton);
    QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
    other.exec("ROLLBACK");
    const QString said = "The load program's job database " + app().CalorinPath +
                         " could not be read because the database is busy: another program is using it. Nothing was "
                         "changed.\r\n\r\nClose the other program and try again.";
    QCOMPARE(win.prompter().texts(), QStringList(2, said));
    QCOMPARE(c->jobList()->model()->rowCount(), 0);
    QCOMPARE(c->jobList()->note()->text(), said);
    QVERIFY(c->jobList()->note()->isVisible());
    QVERIFY(c->selectPanel()->isVisible());
    QCOMPARE(treeState().CalorinTempJob, QString());

    QTest::mouseClick(c->jobList()->searchButton(), Qt::LeftButton);
    QCOMPARE(c->jobList()->model()->rowCount(), 8);
    QVERIFY(!c->jobList()->note()->isVisible());
    QCOMPARE(win.prompter().shown.size(), 2);
}

// A job number longer than the 50 characters (code points) the Job# box holds,
// brought in by the job loader or by the load-program import, is not cut silently:
// once the page shows the job's customer, the user is told the number and the
// characters the job is saved under, counted as the user sees them, and a save uses
// those. A number of 31 characters outside the basic plane (61 UTF-16 units) is not
// cut, and a longer one is cut where a character the user sees ends (never inside
// an emoji, never between a letter and its accent), from Open, the import, typing or
// pasting alike; the job saved under it opens again.
void TestCustInfo::longJobNumberIsTold_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<int>("told"); // the characters told as kept; 0: nothing told
    const QString digits = "Job-" + QString("0123456789").repeated(6);
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString a31 = "A" + smile.repeated(30);
    const QString accented = QString::fromUtf8("e\u0301"); // "e" and a combining accent: one character
    const QString family = QString::fromUcs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    const QString a46 = QString(46, 'A');
    QTest::newRow("open a saved job") << "open" << digits << digits.left(50) << 50;
    QTest::newRow("resume the working job") << "resume" << digits << digits.left(50) << 50;
    QTest::newRow("Use Current Job") << "use current" << digits << digits.left(50) << 50;
    QTest::newRow("Select") << "select" << digits << digits.left(50) << 50;
    QTest::newRow("31 wide characters, Open") << "open" << a31 << a31 << 0;
    QTest::newRow("31 wide characters, Use Current Job") << "use current" << a31 << a31 << 0;
    QTest::newRow("31 wide characters, typed") << "typed" << a31 << a31 << 0;
    QTest::newRow("60 wide characters, Open") << "open" << smile.repeated(60) << smile.repeated(50) << 50;
    QTest::newRow("60 wide characters, pasted") << "pasted" << smile.repeated(60) << smile.repeated(50) << 0;
    QTest::newRow("26 accented letters, Open") << "open" << accented.repeated(26) << accented.repeated(25) << 25;
    QTest::newRow("accented letter past the bound, typed")
        << "typed" << QString(49, 'x') + accented << QString(49, 'x') << 0;
    QTest::newRow("family past the bound, Open") << "open" << a46 + family << a46 << 46;
    QTest::newRow("family past the bound, Select") << "select" << a46 + family << a46 << 46;
    QTest::newRow("family past the bound, typed") << "typed" << a46 + family << a46 << 0;
    QTest::newRow("family past the bound, pasted") << "pasted" << a46 + family << a46 << 0;
}

void TestCustInfo::longJobNumberIsTold()
{
    QFETCH(QString, how);
    QFETCH(QString, number);
    QFETCH(QString, kept);
    QFETCH(int, told);
    Window win;
    frmCustInfo* c = win.cust();
    QLineEdit* box = c->jobNumberBox();
    QString customerWhenTold;
    win.prompter().onAsk = [&](const QString&) { customerWhenTold = c->box(0)->text(); };
    if (how == "open") {
        writeJob(number);
        frmOpen* d = openDialog();
        QVERIFY(d);
        selectJob(d->jobList(), number);
        QTest::mouseClick(d->openButton(), Qt::LeftButton);
    } else if (how == "resume") {
        app().JobDB.exec("INSERT INTO custdata (Job, tempjob, Name) VALUES ('working', ?, 'Resumed')", {number});
        QVERIFY(LoadJob("working"));
    } else if (how == "typed") {
        QTest::mouseClick(box, Qt::LeftButton);
        // One key event per character the user sees, as a keyboard or an input method
        // sends them: an accented letter or an emoji family comes in one.
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, number);
        for (qsizetype from = 0, to = characters.toNextBoundary(); to != -1;
             from = to, to = characters.toNextBoundary())
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, number.mid(from, to - from), Qt::NoModifier);
    } else if (how == "pasted") {
        QTest::mouseClick(box, Qt::LeftButton);
        QGuiApplication::clipboard()->setText(number);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    } else {
        LoadProgramFixture load(win.root.root(), true, number);
        {
            Db db("addlong");
            QVERIFY(db.open(load.path, false) == 0);
            db.exec("INSERT INTO custdata (Job, tempjob, Name) VALUES (?, ?, 'Long Job')", {number, number});
        }
        QTest::mouseClick(c->importButton(), Qt::LeftButton);
        if (how == "select") {
            search(c->jobList(), 1, number.left(3));
            selectJob(c->jobList(), number);
            QTest::mouseClick(c->selectButton(), Qt::LeftButton);
            QCOMPARE(treeState().CalorinJob, number);
        } else {
            QTest::mouseClick(c->useCurrentButton(), Qt::LeftButton);
            QCOMPARE(treeState().CalorinTempJob, number);
        }
    }
    QCOMPARE(win.prompter().texts(),
             told ? QStringList{"Job number " + number + " is longer than a saved job number can be. It is saved "
                                "under its first " + QString::number(told) + " characters: " + kept + "."}
                  : QStringList{});
    if (told) {
        QCOMPARE(win.prompter().shown[0].icon, Icon::Exclamation);
        // Told beside the customer the number belongs to.
        const QMap<QString, QString> customer = {
            {"open", "Name-1"}, {"resume", "Resumed"}, {"use current", "Evans Open"}, {"select", "Long Job"}};
        QCOMPARE(customerWhenTold, customer.value(how));
    }
    win.prompter().onAsk = nullptr;
    QCOMPARE(box->text(), kept);
    QVERIFY(box->text().isValidUtf16());
    win.prompter().answers = {Answer::Ok};
    QVERIFY(mainHooks().SaveJob());
    QVERIFY(savedNodes(kept) > 0);
    QCOMPARE(win.prompter().texts().last(), "Saved job " + kept + " successfully!");

    // The saved job opens again under the number the box showed.
    win.prompter().shown.clear();
    QVERIFY(LoadJob(kept));
    QCOMPARE(win.prompter().texts(), QStringList{});
    QCOMPARE(box->text(), kept);
}

// A job number cut on opening that is already another saved job's number: the
// opening message says so, names that job's customer (or says it has none) and asks
// for a number of its own; the save still asks before it overwrites that job, and No
// keeps it. The number's rows were written over the other job with one routine Yes.
void TestCustInfo::cutNumberOfAnotherJobIsTold_data()
{
    QTest::addColumn<QString>("customer"); // of the job under the cut number; "-": no customer row
    QTest::addColumn<QString>("said");
    QTest::newRow("named customer") << "Adams" << ", the job of customer Adams";
    QTest::newRow("customer without a name") << "" << "; that job has no customer name";
    QTest::newRow("no customer row") << "-" << "; that job has no customer name";
}

void TestCustInfo::cutNumberOfAnotherJobIsTold()
{
    QFETCH(QString, customer);
    QFETCH(QString, said);
    Window win;
    const QString accented = QString::fromUtf8("e\u0301");
    const QString kept = accented.repeated(25);
    const QString number = accented.repeated(26); // from an older database
    writeJob(kept);
    writeJob(number);
    app().JobDB.exec("UPDATE custdata SET Name='Baker' WHERE Job=?", {number});
    if (customer == "-")
        app().JobDB.exec("DELETE FROM custdata WHERE Job=?", {kept});
    else
        app().JobDB.exec("UPDATE custdata SET Name=? WHERE Job=?", {customer, kept});
    const QStringList other = dump("nodes", kept);

    frmOpen* d = clickFileOpen(win);
    QVERIFY(d);
    selectJob(d->jobList(), number);
    QTest::mouseClick(d->openButton(), Qt::LeftButton);
    QCOMPARE(win.prompter().texts(),
             QStringList{"Job number " + number + " is longer than a saved job number can be. It is saved under its "
                         "first 25 characters: " + kept + ".\r\n\r\nJob number " + kept +
                         " is already the number of another saved job" + said +
                         ". Give this job a number of its own in the Job# box before you save it."});
    QCOMPARE(win.prompter().shown[0].icon, Icon::Exclamation);
    QCOMPARE(win.cust()->box(0)->text(), QString("Baker"));

    // The save's question names the other job; No keeps it.
    win.prompter().shown.clear();
    win.prompter().answers = {Answer::No};
    pressCtrlS(win);
    QCOMPARE(win.prompter().texts(),
             QStringList{"Job " + kept + " is another saved job" + said + ". Do you want to replace it with this job?"});
    QCOMPARE(dump("nodes", kept), other);
}

// A paste into the middle of a job number two characters short of the bound keeps
// the text after the cursor whole and inserts only what fits, the cursor after it.
// "X" after the cursor too: the paste's start is not mistaken for the kept text.
void TestCustInfo::pasteIntoTheMiddleKeepsTheRest_data()
{
    QTest::addColumn<QString>("tail");
    QTest::newRow("digits after the cursor") << QString("0123456789").repeated(3).left(28);
    QTest::newRow("X after the cursor") << "X" + QString(27, 'b');
}

void TestCustInfo::pasteIntoTheMiddleKeepsTheRest()
{
    QFETCH(QString, tail);
    Window win;
    JobNumberBox* box = win.cust()->jobNumberBox();
    const QString head = QString(20, 'a');
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, head + tail);
    QCOMPARE(box->text().size(), 48);
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(box, Qt::Key_Right);
    QGuiApplication::clipboard()->setText("XYZ");
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), head + "XY" + tail);
    QCOMPARE(box->text().size(), 50);
    QCOMPARE(box->cursorPosition(), 22);
}

// File > Open over a job database whose customer table was dropped after the start:
// the words say the database lacks a table, whether the list is read or a job listed
// before the drop is opened; not that a change was refused.
void TestCustInfo::openOverADroppedCustomerTable_data()
{
    QTest::addColumn<bool>("listed"); // the list was read before the drop
    QTest::addColumn<QString>("said");
    QTest::newRow("list read") << false
                               << "The job list could not be read. The job database loaddata.mdb lacks a table that "
                                  "this program reads. The error log holds the details.";
    QTest::newRow("job opened") << true
                                << "Job J-100 could not be opened. The job database loaddata.mdb lacks a table that "
                                   "this program uses. The error log holds the details.\r\n\r\nThe open job is as it "
                                   "was.";
}

void TestCustInfo::openOverADroppedCustomerTable()
{
    QFETCH(bool, listed);
    QFETCH(QString, said);
    Window win;
    writeJob("J-100");
    const QStringList working = dump("nodes", "working");
    frmOpen* d = nullptr;
    if (listed) {
        QVERIFY(d = clickFileOpen(win));
        selectJob(d->jobList(), "J-100");
    }
    app().JobDB.exec("DROP TABLE custdata");
    if (listed)
        QTest::mouseClick(d->openButton(), Qt::LeftButton);
    else
        QVERIFY(d = clickFileOpen(win));
    QCOMPARE(win.prompter().texts(), QStringList{said});
    QCOMPARE(win.prompter().shown[0].icon, Icon::Exclamation);
    QCOMPARE(dump("nodes", "working"), working);
}

// A stored Date in a form older files hold ("2/3/2024 12:00:00 PM", "5/1/2024")
// shows as that date, and a text the program cannot read as a date shows whole and
// goes back to the row unchanged through a node click and a save, unless the user
// edits it; it was cut to the date box's ten characters and written back cut.
void TestCustInfo::storedDateComesBackWhole_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed"); // empty: the box is left alone
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    QTest::newRow("date and time of older files") << "2/3/2024 12:00:00 PM" << "" << "02/03/2024" << "2024-02-03";
    QTest::newRow("afternoon date and time") << "3/7/2023 1:05:09 PM" << "" << "03/07/2023" << "2023-03-07";
    QTest::newRow("month and day without leading zeros") << "5/1/2024" << "" << "05/01/2024" << "2024-05-01";
    QTest::newRow("text that is no date") << " spring 2024, see notes" << "" << " spring 2024, see notes"
                                          << " spring 2024, see notes";
    QTest::newRow("text that is no date, edited") << "spring 2024, see notes" << "03/05/2024" << "spring 2024, see notes"
                                                  << "2024-03-05";
}

void TestCustInfo::storedDateComesBackWhole()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    Window win;
    app().JobDB.exec("INSERT INTO custdata (Job, tempjob, Name, \"Date\") VALUES ('working', 'D-1', 'Dated', ?)", {stored});
    QVERIFY(LoadJob("working"));
    frmCustInfo* c = win.cust();
    QCOMPARE(c->dateBox()->text(), shown);
    QVERIFY(!c->hasUnsavedEdits());
    if (!typed.isEmpty()) {
        QTest::mouseClick(c->dateBox(), Qt::LeftButton);
        QTest::keyClick(c->dateBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c->dateBox(), typed);
    }
    DesignTreeView* view = win.w->treeView();
    const QModelIndex system = win.w->treeModel()->indexOf(win.w->tree()->find("n1"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(system).center());
    QCoreApplication::processEvents();
    const QString date = "SELECT \"Date\" FROM custdata WHERE Job=?";
    QCOMPARE(app().JobDB.scalar(date, {"working"}).toString(), written);
    win.prompter().answers = {Answer::Ok};
    QVERIFY(mainHooks().SaveJob());
    QCOMPARE(win.prompter().texts(), QStringList{"Saved job D-1 successfully!"});
    QCOMPARE(app().JobDB.scalar(date, {"D-1"}).toString(), written);
}

// Typing on the customer page of an opened job, without leaving the page: the file's
// working row holds each key at once, read by another connection, while the saved
// job keeps what it held; the program killed there and started again brings the
// text back with the resumed job. The Job# check still runs when the box is left.
void TestCustInfo::typedBoxSurvivesAKill_data()
{
    QTest::addColumn<QString>("box"); // a box's object name
    QTest::addColumn<bool>("replace"); // the typing replaces the box's text (else it goes on its end)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("left");    // the box is left after the typing
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // the box after the resume
    QTest::newRow("name") << "txtcust0" << false << " Jr" << false << "Name" << "Name-1 Jr" << "Name-1 Jr";
    // The working row of the opened job keeps its customer.
    QTest::newRow("name typed and erased again") << "txtcust0" << false << "ab\b\b" << false << "Name" << "Name-1"
                                                 << "Name-1";
    QTest::newRow("home phone") << "txtcust6" << true << "555-0199" << false << "HomePh" << "555-0199" << "555-0199";
    QTest::newRow("notes") << "txtcust24" << false << " attic" << false << "Instnotes" << "Instnotes-1 attic"
                           << "Instnotes-1 attic";
    QTest::newRow("Job#") << "txtcust10" << false << "-B" << false << "tempjob" << "J-100-B" << "J-100-B";
    QTest::newRow("Job# with a quote, left") << "txtcust10" << true << "12'3" << true << "tempjob" << "" << "";
    QTest::newRow("date") << "fpddate" << true << "03/04/2025" << false << "Date" << "2025-03-04" << "03/04/2025";
}

void TestCustInfo::typedBoxSurvivesAKill()
{
    QFETCH(QString, box);
    QFETCH(bool, replace);
    QFETCH(QString, typed);
    QFETCH(bool, left);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Window win;
    writeJob("J-100");
    const QString column_ = quoteId(column);
    const QVariant saved = app().JobDB.scalar("SELECT " + column_ + " FROM custdata WHERE Job='J-100'");
    QVERIFY(LoadJob("J-100"));
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    QWidget* w = win.cust()->findChild<QWidget*>(box);
    QVERIFY(w);
    QTest::mouseClick(w, Qt::LeftButton);
    QTRY_VERIFY(w->hasFocus());
    QTest::keyClick(w, replace ? Qt::Key_A : Qt::Key_End, replace ? Qt::ControlModifier : Qt::NoModifier);
    if (box == "txtcust24")
        QTest::keyClick(w, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w, typed);
    if (left) {
        QTest::mouseClick(win.cust()->box(0), Qt::LeftButton);
        QTRY_COMPARE(win.prompter().texts(), QStringList{"Job Number cannot this symbol."});
    }

    // The page is still on screen: the file holds the typing, the saved job its own.
    Db other("other");
    QVERIFY(other.open(win.root.file("loaddata.mdb"), true) == 0);
    QCOMPARE(other.scalar("SELECT " + column_ + " FROM custdata WHERE Job='working'").toString(), stored);
    QCOMPARE(other.scalar("SELECT " + column_ + " FROM custdata WHERE Job='J-100'"), saved);
    other.close();

    win.w = KillAndResume(win.w, win.root);
    QCOMPARE(win.prompter().texts().last(),
             QString("There appears to have been a job in progress when the program was last quit. This could be "
                     "because of a program error or computer crash. Would you like to resume it?"));
    QWidget* after = win.cust()->findChild<QWidget*>(box);
    QVERIFY(after);
    const QString text = box == "txtcust24" ? win.cust()->notesBox()->toPlainText()
                                            : qobject_cast<QLineEdit*>(after)->text();
    QCOMPARE(text, shown);
    QCOMPARE(app().JobDB.scalar("SELECT " + column_ + " FROM custdata WHERE Job='J-100'"), saved);
}

// Another program holds the job database while the customer page is typed on:
// every key shows at once and is painted before the next, however long the other
// program holds on; the page says on its line that it is not saved and what to do,
// and the job counts as holding unsaved typing. Once the database is free the page
// writes the whole text by itself, without another key, and the line goes.
void TestCustInfo::typedBoxNotWrittenIsKept()
{
    Window win;
    writeJob("J-100");
    QVERIFY(LoadJob("J-100"));
    win.w->resize(1024, 700);
    win.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
    frmCustInfo* c = win.cust();
    QTest::mouseClick(c->box(0), Qt::LeftButton);
    QTest::keyClick(c->box(0), Qt::Key_End);
    QTest::keyClicks(c->box(0), " A");
    const QString name = "SELECT Name FROM custdata WHERE Job='working'";
    QCOMPARE(app().JobDB.scalar(name).toString(), QString("Name-1 A"));
    win.prompter().shown.clear();

    auto held = std::make_unique<WriterProcess>(win.root.file("loaddata.mdb"), QStringList{"BEGIN EXCLUSIVE"});
    QVERIFY(held->holds());
    PaintWatch watch(c->box(0));
    QString typed = "Name-1 A";
    QElapsedTimer clock;
    clock.start();
    for (const QChar k : QStringLiteral("BCDEFGHIJK")) {
        QTest::keyClick(c->box(0), k.toLatin1());
        typed += k;
        QCOMPARE(c->box(0)->text(), typed);
        QCoreApplication::processEvents(); // the window paints what the key changed
        QCOMPARE(watch.painted(), typed);
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 1000, qPrintable(QStringLiteral("ten keys took %1 ms").arg(took)));
    QCOMPARE(win.w->editorArea()->currentWidget(), static_cast<QWidget*>(c));
    QCOMPARE(c->statusLine()->text(),
             QString("Not saved: the job database is in use by another program. The page keeps what you typed and "
                     "stores it by itself once the database is free; close the other program."));
    QVERIFY(c->hasUnsavedEdits());
    QVERIFY(win.prompter().texts().isEmpty());
    QCOMPARE(ErrorLogText().count("txtcust_Change()"), 1); // once, when the typing first failed
    if (qEnvironmentVariableIsSet("PLENARA_SHOTS"))
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            win.w->resize(size);
            QCoreApplication::processEvents();
            win.w->grab().save(qEnvironmentVariable("PLENARA_SHOTS") +
                               QStringLiteral("/typing-held-custinfo-%1.png").arg(size.width()));
        }

    held.reset();
    Db other("other");
    QCOMPARE(other.open(win.root.file("loaddata.mdb"), true), 0);
    QCOMPARE(other.scalar(name).toString(), QString("Name-1 A")); // no try since the release yet
    // Within two seconds of the release, with no further key.
    QTRY_COMPARE_WITH_TIMEOUT(other.scalar(name).toString(), typed, 2000);
    QCOMPARE(c->statusLine()->text(), QString());
    QVERIFY(!c->hasUnsavedEdits());
    QVERIFY(WorkingJobDiffersFromSaved());
}

void TestCustInfo::screenshots()
{
    Window win;
    LoadProgramFixture load(win.root.root());
    InsertCustomerRows(app().JobDB, false);
    win.w->resize(1280, 800);
    frmCustInfo* c = win.cust();
    QCoreApplication::processEvents();
    win.w->grab().save("/tmp/plenara-custinfo.png");
    QTest::mouseClick(c->importButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    win.w->grab().save("/tmp/plenara-custinfo-import.png");
    frmOpen* d = openDialog();
    QVERIFY(d);
    QCoreApplication::processEvents();
    d->grab().save("/tmp/plenara-open.png");
    // Everything fits the screen without scrolling.
    QVERIFY(c->height() <= 800 && c->minimumSizeHint().height() <= 760);
    QVERIFY(d->width() <= 1280 && d->height() <= 800);
}

QTEST_MAIN(TestCustInfo)
#include "testcustinfo.moc"
