// The command table and the dispatcher: every tool of the main window's bars,
// drop-downs and pop-ups has its caption and shortcut and reaches its command.
// Faults guarded: a tool whose name or caption drifted so that its menu entry does
// nothing, a command wired to the wrong procedure, and a calculator tool that
// fails silently where the desktop has none.
#include "support/TreeFixture.h"
#include "core/Shell.h"
#include "tree/CommandTable.h"
#include "tree/Dispatcher.h"
#include "tree/MainHooks.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeState.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
// The highest key in this job is n7, so a node added by any command shows up as n8, which the
// trace below looks for.
const QString job = SampleJob({"n1", "n2", "n4", "n5", "n7"});

// Shared log that every recording hook appends to; each test clears it before the click it checks.
QStringList events;

class RecordingShell : public Shell {
public:
    // Records only the file name of a local file, or the whole text of any other URL, and reports
    // success so the command goes on as if it opened.
    bool openUrl(const QUrl& url) override
    {
        events << "open:" + (url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toString());
        return true;
    }
    // Records the program's file name only; its arguments are ignored.
    bool startProgram(const QString& program, const QStringList&) override
    {
        events << "start:" + QFileInfo(program).fileName();
        return true;
    }
};

class RecordingDialogs : public DialogHooks {
public:
    // Decides what JobCheckGenerate returns; false makes the command show its no-errors message,
    // true makes it go on to ShowJobCheck.
    bool jobCheckHasRows = false;
    void OpenJob() override { events << "OpenJob"; }
    void Reports() override { events << "Reports"; }
    void SystemReport() override { events << "SystemReport"; }
    bool JobCheckGenerate() override
    {
        events << "JobCheckGenerate";
        return jobCheckHasRows;
    }
    void ShowJobCheck() override { events << "ShowJobCheck"; }
    void Backup() override { events << "Backup"; }
    void Restore() override { events << "Restore"; }
};

// Replaces the main hooks so each records its name; CheckExit sets cancel, so the exit tool never
// quits the test, and DebugModeChanged logs its flag as 1 or 0.
void recordHooks()
{
    MainHooks& h = mainHooks();
    h.AddSystem = [] { events << "AddSystem"; };
    h.NewJob = [] { events << "NewJob"; };
    h.SaveJob = [] { events << "SaveJob"; return true; };
    h.CheckExit = [](bool& cancel) { events << "CheckExit"; cancel = true; };
    h.DBCompact = [] { events << "DBCompact"; return true; };
    h.ExpandSubNodes = [] { events << "ExpandSubNodes"; };
    h.CollapseSubNodes = [] { events << "CollapseSubNodes"; };
    h.ShowAbout = [] { events << "ShowAbout"; };
    h.DebugModeChanged = [](bool on) { events << QString("Debug:%1").arg(on); };
}

// A stand-in program in a folder of its own, so the PATH search is under the test's control.
void fakeProgram(const QString& dir, const QString& name)
{
    QFile f(dir + "/" + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct Expect {
    const char* tool;
    const char* caption;
    const char* shortcut;
    const char* select;   // node selected before the tool is chosen
    // The observed trace is the joined record, in this order: hook events, prompter texts, the
    // clipboard if it changed, the tag of an added n8, and "gone:n5".
    const char* observed; // what the command leaves in the record; "" for nothing
};

// Every tool with its caption, shortcut and the trace its command leaves.
const Expect expectations[] = {
    {"mnuFile", "&File", "", "", ""},
    {"mnuReports", "&Reports", "", "", "Reports"},
    {"mnuHelp", "&Help", "", "", ""},
    {"mnuFileNew", "&New", "", "", "NewJob"},
    {"mnuFileOpen", "&Open...", "Ctrl+O", "", "OpenJob"},
    {"mnuFileSave", "&Save", "Ctrl+S", "", "SaveJob"},
    {"mnuVerolan", "Verolan", "", "", "JobCheckGenerate|No input errors detected!"},
    {"mnuCalculator", "Calculator", "", "", "start:gnome-calculator"},
    {"mnuOSK", "On Screen Keyboard", "", "", "start:onboard"},
    {"mnuSpacer", "", "", "", ""},
    {"mnuDebugToggle", "&Debug Mode", "", "", "Debug:1"},
    {"mnuFileBackup", "&Backup...", "", "", "Backup"},
    {"mnuFileRestore", "&Restore...", "", "", "Restore"},
    {"mnuFileCRDB", "Compact/&Repair DBs", "", "", "DBCompact|All databases compacted and repaired."},
    {"mnuFileExit", "E&xit\tAlt+F4", "", "", "CheckExit"},
    {"UserManual", "User Manual....", "", "", "open:Plenara_Manual.pdf"},
    {"mnuHelpUpdates", "Check for &Updates...", "", "", "open:https://updates.example.com/plenara"},
    {"mnuHelpAbout", "&About...", "", "", "ShowAbout"},
    {"ItemLabel1", "Click an item to add:", "", "", ""},
    {"ItemSystem", "System", "", "n1", "AddSystem"},
    {"ItemRoom", "Supply Trunk", "", "n1", "added:trunk"},
    {"ItemWall", "Supply Runouts", "", "n4", "added:runout"},
    {"ItemCeiling", "Return Trunk", "", "n1", "added:returntnk"},
    {"ItemReturnRout", "Return Runouts", "", "n2", "added:ReturnRout"},
    {"ItemDelete", "Delete", "", "n5",
     "Are you sure you want to remove Runout five?\r\nThis will remove any items under Runout five!"},
    {"mnuTreeCut", "Cut", "", "n7", "clipboard:cut:n7"},
    {"mnuTreeCopy", "Copy", "", "n7", "clipboard:copy:n7"},
    {"mnuTreePaste", "Paste", "", "n7", "added:runout"},
    {"mnuTreeDelete", "Delete", "", "n7",
     "Are you sure you want to remove Sub Trunk?\r\nThis will remove any items under Sub Trunk!"},
    {"mnuTRExpandSubs", "Expand all", "", "n4", "ExpandSubNodes"},
    {"mnuTRCollapseSubs", "Collapse all", "", "n4", "CollapseSubNodes"},
    {"popDragCopy", "Copy Item", "", "", "added:runout"},
    // The moved node was on the clipboard: it is emptied as the node leaves the tree.
    {"popDragMove", "Move Item", "", "", "clipboard::|added:runout|gone:n5"},
    {"ItemZone", "Zone", "", "n1",
     "This system already has rooms. If you proceed, they will be moved to this zone. Continue?"},
    {"ItemWindow", "Window", "", "n5", "added:window"},
    {"ItemDoor", "Supply Runouts", "", "n4", "added:runoutftg"},
    {"ItemFloor", "Trunk Ftg.", "", "n4", "added:floor"},
    {"mnuReportsSystem", "System Report", "", "", "SystemReport"},
};
} // namespace

class TestCommandTable : public QObject {
    Q_OBJECT
private slots:
    void everyToolReachesItsCommand();
    void bandsHoldKnownTools();
    void bandLayout();
    void unknownToolDoesNothing();
    void jobCheckWithRows();
    void compactFailureSaysNothing();
    void calculatorFromSettings();
    void noCalculator();
    void debugToggleFlips();
};

void TestCommandTable::everyToolReachesItsCommand()
{
    // PATH holds only the temporary folder with the two scripts, so the calculator and keyboard
    // tools find those and nothing on the real system.
    QTemporaryDir bin;
    fakeProgram(bin.path(), "gnome-calculator");
    fakeProgram(bin.path(), "onboard");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());

    // With equal counts and every tool matched below, a tool added to the table without an
    // expectation, or an expectation left over, fails here.
    QCOMPARE(int(std::size(expectations)), ToolTable().size());
    for (const ToolDef& tool : ToolTable()) {
        const Expect* e = nullptr;
        for (const Expect& x : expectations)
            if (tool.name == QLatin1String(x.tool))
                e = &x;
        QVERIFY2(e, qPrintable("no expectation for " + tool.name));
        QCOMPARE(tool.caption, QString::fromLatin1(e->caption));
        QCOMPARE(tool.shortcut, QString::fromLatin1(e->shortcut));

        // Everything is rebuilt for each tool, so no hook, shell, dialog, file or selection
        // carries from one command to the next.
        TreeJob t;
        t.build(job);
        recordHooks();
        RecordingShell shell;
        app().shell = &shell;
        RecordingDialogs dialogs;
        setDialogHooks(&dialogs);
        // The updates command reads its URL from this link file and the manual command opens this
        // PDF, both from the fixture's data folder.
        QFile url(t.data.file("Kestrum Software Updates.url"));
        QVERIFY(url.open(QIODevice::WriteOnly));
        url.write("[InternetShortcut]\r\nURL=https://updates.example.com/plenara\r\n");
        url.close();
        QFile manual(t.data.file("Plenara_Manual.pdf"));
        QVERIFY(manual.open(QIODevice::WriteOnly));
        manual.write("%PDF-1.4\n");
        manual.close();
        // Drag n5 onto n7, with n5 on the clipboard as a copy; a command that changes either
        // clipboard value is traced through the check below.
        treeState().DropSourceKey = "n5";
        treeState().DropTargetKey = "n7";
        treeState().ClipboardKey = "n5";
        treeState().ClipboardMode = "copy";
        if (*e->select)
            t.select(QString::fromLatin1(e->select));
        events.clear();

        ActiveBar1_ToolClick(tool.name);

        // For example, popDragMove logs nothing and shows nothing, empties the clipboard's mode
        // and key, adds n8 as a runout and removes n5: "clipboard::|added:runout|gone:n5".
        QStringList seen = events + t.data.prompter.texts();
        if (treeState().ClipboardKey != "n5" || treeState().ClipboardMode != "copy")
            seen << "clipboard:" + treeState().ClipboardMode + ":" + treeState().ClipboardKey;
        if (TreeNode* added = t.node("n8"))
            seen << "added:" + added->tag();
        if (!t.node("n5"))
            seen << "gone:n5";
        const QString want = QString::fromLatin1(e->observed);
        QCOMPARE(seen.join('|'), want);
        QVERIFY2(t.mismatch().isEmpty(), qPrintable(tool.name + ": " + t.mismatch()));
        // Dropped before the RecordingDialogs object goes out of scope at the end of this pass.
        setDialogHooks(nullptr);
    }
    qputenv("PATH", oldPath);
}

void TestCommandTable::bandsHoldKnownTools()
{
    for (const BandDef& b : BandTable())
        for (const QString& tool : b.tools)
            QVERIFY2(FindTool(tool), qPrintable(b.name + ": " + tool));
    // Tools the shown bands do not present: they exist, on no band or a hidden spot.
    for (const char* name : {"ItemZone", "ItemWindow", "ItemDoor", "ItemFloor"})
        for (const BandDef& b : BandTable())
            QVERIFY(!b.tools.contains(QString::fromLatin1(name)));
    QVERIFY(!FindTool("mnuVerolan")->visible);
    QVERIFY(!FindTool("mnuVerolan")->enabled);
    QVERIFY(!FindTool("mnuOSK")->visible);
    QVERIFY(!FindTool("mnuDebugToggle")->visible);
}

void TestCommandTable::bandLayout()
{
    QCOMPARE(FindBand("popFile")->tools,
             QStringList({"mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileBackup", "mnuFileRestore", "mnuFileCRDB",
                          "mnuFileExit"}));
    QCOMPARE(FindBand("popHelp")->tools, QStringList({"UserManual", "mnuHelpUpdates", "mnuHelpAbout"}));
    QCOMPARE(FindBand("mnuItems")->tools, QStringList({"ItemLabel1", "ItemSystem", "ItemRoom", "ItemWall", "ItemCeiling",
                                                       "ItemReturnRout", "ItemDelete"}));
    QCOMPARE(FindBand("popTreeRight")->tools, QStringList({"mnuTreeCut", "mnuTreeCopy", "mnuTreePaste", "mnuTreeDelete",
                                                           "mnuTRExpandSubs", "mnuTRCollapseSubs"}));
    QCOMPARE(FindBand("popDrag")->tools, QStringList({"popDragCopy", "popDragMove"}));
    // Only the first six entries of the main bar are fixed by this check.
    QCOMPARE(FindBand("mnuMain")->tools.mid(0, 6),
             QStringList({"mnuFile", "mnuReports", "mnuHelp", "mnuFileNew", "mnuFileOpen", "mnuFileSave"}));
    // A menu tool names the band it opens.
    QCOMPARE(FindTool("mnuFile")->opens, QString("popFile"));
    QCOMPARE(FindTool("mnuHelp")->opens, QString("popHelp"));
}

void TestCommandTable::unknownToolDoesNothing()
{
    TreeJob t;
    t.build(job);
    recordHooks();
    events.clear();
    // The name match is case sensitive, and a label, a spacer or an empty name has no command, so
    // none of these may log or show anything.
    for (const char* name : {"mnufilesave", "ItemLabel1", "mnuSpacer", ""})
        ActiveBar1_ToolClick(QString::fromLatin1(name));
    QVERIFY(events.isEmpty());
    QVERIFY(t.data.prompter.shown.isEmpty());
}

void TestCommandTable::jobCheckWithRows()
{
    TreeJob t;
    RecordingDialogs dialogs;
    dialogs.jobCheckHasRows = true;
    setDialogHooks(&dialogs);
    events.clear();
    ActiveBar1_ToolClick("mnuVerolan");
    // With rows, the check goes straight on to show them and no message appears; without, the
    // table expects the no-errors text instead.
    QCOMPARE(events, QStringList({"JobCheckGenerate", "ShowJobCheck"}));
    QVERIFY(t.data.prompter.shown.isEmpty());
}

void TestCommandTable::compactFailureSaysNothing()
{
    TreeJob t;
    // A failed compact stays silent; only success shows the compacted text expected in the table.
    mainHooks().DBCompact = [] { return false; };
    ActiveBar1_ToolClick("mnuFileCRDB");
    QVERIFY(t.data.prompter.shown.isEmpty());
}

void TestCommandTable::calculatorFromSettings()
{
    TreeJob t;
    QTemporaryDir bin;
    fakeProgram(bin.path(), "gnome-calculator");
    fakeProgram(bin.path(), "speedcrunch");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    // The settings row names a calculator, which wins over the default one although both are on
    // PATH.
    app().SettingsDB.exec("INSERT INTO settings (Form, Option, value1) VALUES ('frmSetup', 'Calculator', 'speedcrunch')");
    RecordingShell shell;
    app().shell = &shell;
    events.clear();
    ActiveBar1_ToolClick("mnuCalculator");
    QCOMPARE(events, QStringList{"start:speedcrunch"});
    qputenv("PATH", oldPath);
}

void TestCommandTable::noCalculator()
{
    TreeJob t;
    QTemporaryDir empty;
    const QByteArray oldPath = qgetenv("PATH");
    // An empty folder on PATH means neither program is found: nothing is started and each tool
    // explains why in its own message.
    qputenv("PATH", empty.path().toUtf8());
    RecordingShell shell;
    app().shell = &shell;
    events.clear();
    ActiveBar1_ToolClick("mnuCalculator");
    ActiveBar1_ToolClick("mnuOSK");
    qputenv("PATH", oldPath);
    QVERIFY(events.isEmpty());
    QCOMPARE(t.data.prompter.texts(),
             QStringList({"No calculator program was found. Install a desktop calculator such as gnome-calculator, "
                          "kcalc, galculator or xcalc.",
                          "No on-screen keyboard program was found. Install onboard or florence."}));
}

void TestCommandTable::debugToggleFlips()
{
    TreeJob t;
    recordHooks();
    events.clear();
    // Each click flips the debug flag and passes the new value to the hook, so two clicks log 1
    // then 0 and end where they began.
    ActiveBar1_ToolClick("mnuDebugToggle");
    QVERIFY(app().DebugMode);
    ActiveBar1_ToolClick("mnuDebugToggle");
    QVERIFY(!app().DebugMode);
    QCOMPARE(events, QStringList({"Debug:1", "Debug:0"}));
}

QTEST_GUILESS_MAIN(TestCommandTable)
#include "testcommandtable.moc"
