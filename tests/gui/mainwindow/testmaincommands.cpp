// The commands on the real main window: the tools are on it, a whole drag with the
// mouse on its tree moves a runout, and Ctrl+S typed in an editor page saves. Also
// AddSystem as the items bar runs it. Faults guarded: commands that work in the
// core but are not reachable from the window.
#include "support/TreeFixture.h"
#include "tree/AddCommands.h"
#include "gui/mainwindow/About.h"
#include "gui/mainwindow/CommandBars.h"
#include "core/DesignTree.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "tree/Dispatcher.h"
#include "gui/mainwindow/EditorArea.h"
#include "tree/ItemCommands.h"
#include "tree/MainHooks.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/reports/JobCheckWindow.h"
#include "core/Shell.h"
#include "core/Startup.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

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
        w->activateWindow();
    }
    ~Window() { mainHooks() = DefaultMainHooks(); }
    DesignTree& tree() { return *w->tree(); }
    TreeNode* node(const QString& key) { return tree().find(key); }
    QWidget* vp() { return w->treeView()->viewport(); }
    QPoint at(const QString& key)
    {
        return w->treeView()->visualRect(w->treeModel()->indexOf(node(key))).center();
    }
    void move(const QPoint& pos)
    {
        QMouseEvent e(QEvent::MouseMove, pos, vp()->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }
};
} // namespace

class TestMainCommands : public QObject {
    Q_OBJECT
private slots:
    void addSystem();
    void addSystemNo();
    void toolsOnWindow();
    void dragRunoutToOtherTrunk();
    void ctrlSInEditorPageSaves();
    void shortcutsAfterAWindowCloses_data();
    void shortcutsAfterAWindowCloses();
    void focusStaysOnAWindowBesideTheMain_data();
    void focusStaysOnAWindowBesideTheMain();
    void userManualOpensFromHelp();
    void userManualWithoutViewerGivesItsPath();
};

void TestMainCommands::addSystem()
{
    Window m;
    // A fresh job: root n0, system n1 with return trunk n2 and supply trunk n3.
    QCOMPARE(m.node("n1")->tag(), QString("system"));
    m.root.prompter.answers = {Answer::Yes};
    m.tree().select(m.node("n3"));
    ActiveBar1_ToolClick("ItemSystem");
    QCOMPARE(m.root.prompter.texts(), QStringList{"Do you want to add a new system?"});
    TreeNode* system = m.node("n4");
    QVERIFY(system);
    QCOMPARE(system->parent(), m.node("n0"));
    QStringList kids;
    for (TreeNode* c : system->children())
        kids << c->key() + ":" + c->tag();
    QCOMPARE(kids, QStringList({"n5:returntnk", "n6:trunk"})); // the return trunk first
    QVERIFY(m.node("n0")->sorted()); // the systems stand in order by name at once
    QCOMPARE(RowsMismatch(m.tree()), QString());
}

void TestMainCommands::addSystemNo()
{
    Window m;
    const int before = m.tree().count();
    ActiveBar1_ToolClick("ItemSystem"); // the scripted box answers No
    QCOMPARE(m.tree().count(), before);
    QCOMPARE(RowsMismatch(m.tree()), QString());
}

void TestMainCommands::toolsOnWindow()
{
    Window m;
    auto* bars = m.w->findChild<CommandBars*>();
    QVERIFY(bars);
    QVERIFY(bars->bar("mnuMain")->isVisible());
    QVERIFY(bars->bar("mnuItems")->isVisible());
    QCOMPARE(m.w->findChildren<QAction*>("mnuFileSave").size(), 1);
    QCOMPARE(bars->action("mnuFileSave")->shortcut(), QKeySequence("Ctrl+S"));
}

void TestMainCommands::dragRunoutToOtherTrunk()
{
    Window m;
    m.tree().select(m.node("n3"));
    AddTrunk(); // n4 under the supply trunk
    m.tree().select(m.node("n3"));
    AddRunout(); // n5 under the supply trunk
    QCOMPARE(m.node("n5")->parent(), m.node("n3"));
    m.w->treeView()->expandAll();
    QCoreApplication::processEvents();

    const QPoint from = m.at("n5");
    const QPoint to = m.at("n4");
    QTest::mousePress(m.vp(), Qt::LeftButton, {}, from);
    QCOMPARE(m.tree().selected(), m.node("n5"));
    m.move(from + QPoint(0, 6));
    m.move(from + QPoint(0, 14));
    m.move(to);
    QTest::mouseRelease(m.vp(), Qt::LeftButton, {}, to);

    QVERIFY(!m.node("n5"));
    TreeNode* trunk = m.node("n4");
    QCOMPARE(trunk->childCount(), 1);
    QCOMPARE(trunk->children()[0]->tag(), QString("runout"));
    QCOMPARE(m.tree().selected(), trunk);
    QCOMPARE(m.w->editors()->activeEditor()->txtID(), QString("n4"));
    QCOMPARE(RowsMismatch(m.tree()), QString());
}

void TestMainCommands::ctrlSInEditorPageSaves()
{
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    // The customer page is on screen; type into one of its boxes, then Ctrl+S.
    QWidget* page = m.w->editorArea()->currentWidget();
    auto* box = page->findChild<QLineEdit*>();
    QVERIFY(box);
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QTest::keySequence(box, QKeySequence("Ctrl+S"));
    // SaveJob ran: without a job number it refuses with its message.
    QCOMPARE(m.root.prompter.texts(), QStringList{"You must enter a job number before saving!"});
}

namespace {
// Records the dialogs asked for; the report form's stand-in is a plain window of the
// main window that takes the focus, as the real one does.
struct DialogRecorder : DialogHooks {
    QWidget* parent = nullptr;
    QStringList opened;
    QPointer<QDialog> shown;
    void OpenJob() override { opened << "OpenJob"; }
    void Reports() override
    {
        opened << "Reports";
        shown = new QDialog(parent);
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->show();
        shown->activateWindow();
    }
};
} // namespace

// A window of the program that had the focus closes: the report form opened with a
// click on the toolbar, or the About box opened from the Help menu. Without a window
// manager to hand the focus back, nobody did, and the tools' keys reached nothing
// until the user clicked into the tree or an editor.
void TestMainCommands::shortcutsAfterAWindowCloses_data()
{
    QTest::addColumn<bool>("about");
    QTest::newRow("report form from the toolbar") << false;
    QTest::newRow("About box from the Help menu") << true;
}

void TestMainCommands::shortcutsAfterAWindowCloses()
{
    QFETCH(bool, about);
    Window m;
    DialogRecorder dialogs;
    dialogs.parent = m.w.get();
    setDialogHooks(&dialogs);
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    auto* bars = m.w->findChild<CommandBars*>();
    if (about) {
        bars->action("mnuHelpAbout")->trigger();
        QPointer<frmAbout> box = m.w->findChild<frmAbout*>();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowActive(box));
        QTest::mouseClick(box->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        QTRY_VERIFY(!box);
    } else {
        QTest::mouseClick(bars->bar("mnuMain")->widgetForAction(bars->action("mnuReports")), Qt::LeftButton);
        QCOMPARE(dialogs.opened, QStringList{"Reports"});
        QVERIFY(QTest::qWaitForWindowActive(dialogs.shown));
        QTest::keyClick(dialogs.shown, Qt::Key_Escape);
        QTRY_VERIFY(!dialogs.shown);
    }
    dialogs.opened.clear();
    m.root.prompter.shown.clear();

    QTRY_COMPARE(QApplication::activeWindow(), m.w.get());
    auto focus = [&m] { return QApplication::focusWidget() ? QApplication::focusWidget() : m.w.get(); };
    QTest::keyClick(focus(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(dialogs.opened, QStringList{"OpenJob"});
    QTest::keyClick(focus(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(m.root.prompter.texts(), QStringList{"You must enter a job number before saving!"});
    setDialogHooks(nullptr);
}

void TestMainCommands::focusStaysOnAWindowBesideTheMain_data()
{
    QTest::addColumn<bool>("overCheck");
    QTest::newRow("a dialog over the job check window closes") << true;
    QTest::newRow("a window over the main window hides") << false;
}

// The job check window stays open beside the main window; a window closing while
// the user works in it must not hand the focus to the main window.
void TestMainCommands::focusStaysOnAWindowBesideTheMain()
{
    QFETCH(bool, overCheck);
    Window m;
    QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
    QVERIFY(frmVerolan::RunFromTool());
    frmVerolan::ShowOnTop();
    QPointer<frmVerolan> check = frmVerolan::loaded();
    QVERIFY(check);
    check->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), check.data());

    // Owned by its parent window.
    auto* dialog = new QDialog(overCheck ? static_cast<QWidget*>(check.data()) : m.w.get());
    dialog->show();
    QTRY_COMPARE(QApplication::activeWindow(), dialog);
    if (overCheck) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
        check->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), check.data());
        dialog->hide();
    }
    QVERIFY(!dialog->isVisible());
    // The window the focus goes back to is settled once the queued steps have run.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), check.data());
    delete check;
}

namespace {
struct RecordingShell : Shell {
    QList<QUrl> opened;
    bool opens = true; // false: no program is set up for the document
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return opens;
    }
    bool startProgram(const QString&, const QStringList&) override { return true; }
};
} // namespace

// Help > User Manual opens the manual the first start put into the data folder, and
// the file it opens is the manual, readable as text.
void TestMainCommands::userManualOpensFromHelp()
{
    Window m;
    InstallMissingDataFiles();
    RecordingShell shell;
    app().shell = &shell;
    auto* bars = m.w->findChild<CommandBars*>();
    QAction* manual = bars->action("UserManual");
    QVERIFY(bars->menu("popHelp")->actions().contains(manual));
    manual->trigger();
    app().shell = nullptr;
    QVERIFY(m.root.prompter.shown.isEmpty());
    const QString path = m.root.file("Plenara_Manual.pdf");
    QCOMPARE(shell.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
    QProcess text;
    text.start("pdftotext", {path, "-"});
    QVERIFY(text.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("Plenara User Manual"));
}

// Help > User Manual on a computer without a PDF viewer: the message gives the
// manual's full path, so that the user can open it another way.
void TestMainCommands::userManualWithoutViewerGivesItsPath()
{
    Window m;
    InstallMissingDataFiles();
    RecordingShell shell;
    shell.opens = false;
    app().shell = &shell;
    auto* bars = m.w->findChild<CommandBars*>();
    QMenu* help = bars->menu("popHelp");
    help->popup(m.w->mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(help));
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(bars->action("UserManual")).center());
    app().shell = nullptr;
    QCOMPARE(m.root.prompter.texts(),
             QStringList{"\"Plenara_Manual.pdf\" could not be opened: no program on this computer is set up to open "
                         "it. It is at " + m.root.file("Plenara_Manual.pdf") + "."});
    QCOMPARE(m.root.prompter.shown[0].icon, Icon::Exclamation);
}

QTEST_MAIN(TestMainCommands)
#include "testmaincommands.moc"
