/*
 * Routes each tool click, by the tool's exact name, to its action through one static hash of
 * handlers, and starts the external calculator and on-screen keyboard programs. Actions of
 * mainHooks() may be empty and go through call, which skips them; dialogHooks() is called without
 * such a check. A name with no entry does nothing. The delete command goes through vaBtn1_Click,
 * which demands a selected tree item before RemoveItem runs.
 */
#include "Dispatcher.h"
#include "core/DesignTree.h"
#include "ItemCommands.h"
#include "MainHooks.h"
#include "TreeClipboard.h"
#include "core/AppState.h"
#include "core/Errors.h"
#include "core/Prompter.h"
#include "core/SettingsRows.h"
#include "core/Shell.h"
#include "core/Trap.h"

#include <QHash>
#include <QStandardPaths>
#include <functional>

namespace plenara {

namespace {

template <class... A, class F>
void call(const F& hook, A&&... args)
{
    // An empty std::function would throw when called, so an unset hook leaves the command without
    // effect.
    if (hook)
        hook(std::forward<A>(args)...);
}

QString settingsProgram(const QString& option)
{
    Db& db = app().SettingsDB;
    if (!db.isOpen())
        return {};
    try {
        return ReadSettingsRow(db, QStringLiteral("frmSetup"), option).value_or(QVariant()).toString().trimmed();
    } catch (const PlenaraError&) {
        return {};
    }
}

// Starts the first of the programs that is found; false when none is found.
bool startFirst(const QStringList& programs)
{
    // Programs are tried in list order; empty entries, such as an unset setting, are skipped.
    for (const QString& p : programs) {
        if (p.isEmpty())
            continue;
        // findExecutable searches the system path for the name and gives the empty text when it is
        // not found there.
        const QString path = QStandardPaths::findExecutable(p);
        if (!path.isEmpty()) {
            CurrentShell().startProgram(path, {}); // started without waiting or checking, as before
            return true;
        }
    }
    return false;
}

using Handler = std::function<void()>;

const QHash<QString, Handler>& handlers()
{
    // Built once, on the first call. The keys must match ToolTable's names exactly, with their
    // case.
    static const QHash<QString, Handler> h = {
        {QStringLiteral("mnuFileNew"), [] { call(mainHooks().NewJob); }},
        {QStringLiteral("mnuFileOpen"), [] { dialogHooks()->OpenJob(); }},
        {QStringLiteral("mnuFileSave"), [] { call(mainHooks().SaveJob); }},
        {QStringLiteral("mnuFileBackup"), [] { dialogHooks()->Backup(); }},
        {QStringLiteral("mnuFileRestore"), [] { dialogHooks()->Restore(); }},
        {QStringLiteral("mnuFileCRDB"),
         [] {
             // The message shows only when the compact hook is set and reports success.
             if (mainHooks().DBCompact && mainHooks().DBCompact())
                 Message(QStringLiteral("All databases compacted and repaired."), Icon::Information);
         }},
        {QStringLiteral("mnuFileExit"),
         [] {
             bool cancel = false; // the program stays when the user keeps it open
             call(mainHooks().CheckExit, cancel);
         }},
        {QStringLiteral("mnuReports"), [] { dialogHooks()->Reports(); }},
        {QStringLiteral("mnuCalculator"), [] { StartCalculator(); }},
        {QStringLiteral("UserManual"), [] { ShellOpenDataFile(QStringLiteral("/Plenara_Manual.pdf")); }},
        {QStringLiteral("mnuHelpUpdates"), [] { ShellOpenDataFile(QStringLiteral("/Kestrum Software Updates.url")); }},
        {QStringLiteral("mnuHelpAbout"), [] { call(mainHooks().ShowAbout); }},
        {QStringLiteral("mnuTreeCut"), [] { CutNode(); }},
        {QStringLiteral("mnuTreeCopy"), [] { CopyNode(); }},
        {QStringLiteral("mnuTreePaste"), [] { PasteNode(); }},
        {QStringLiteral("mnuTreeDelete"), [] { vaBtn1_Click(6); }},
        {QStringLiteral("mnuTRExpandSubs"), [] { call(mainHooks().ExpandSubNodes); }},
        {QStringLiteral("mnuTRCollapseSubs"), [] { call(mainHooks().CollapseSubNodes); }},
        {QStringLiteral("ItemSystem"), [] { call(mainHooks().AddSystem); }},
        {QStringLiteral("ItemRoom"), [] { AddTrunk(); }},
        {QStringLiteral("ItemWall"), [] { AddRunout(); }},
        {QStringLiteral("ItemCeiling"), [] { AddReturnTrunk(); }},
        {QStringLiteral("ItemReturnRout"), [] { AddReturnRout(); }},
        {QStringLiteral("ItemDelete"), [] { RemoveItem(); }},
        {QStringLiteral("popDragCopy"), [] { TabletDrop(true); }},
        {QStringLiteral("popDragMove"), [] { TabletDrop(false); }},
        {QStringLiteral("mnuVerolan"),
         [] {
             // A check that reports something opens the check window; otherwise the user is told
             // that no input errors were found.
             if (dialogHooks()->JobCheckGenerate())
                 dialogHooks()->ShowJobCheck();
             else
                 Message(QStringLiteral("No input errors detected!"), Icon::Information);
         }},
        {QStringLiteral("mnuOSK"), [] { StartOnScreenKeyboard(); }},
        {QStringLiteral("mnuDebugToggle"),
         [] {
             // The new value is handed to the hook after the flip, so listeners see the state now
             // in force.
             app().DebugMode = !app().DebugMode;
             call(mainHooks().DebugModeChanged, app().DebugMode);
         }},
        {QStringLiteral("ItemZone"), [] { AddZone(); }},
        {QStringLiteral("ItemWindow"), [] { AddWindow(); }},
        {QStringLiteral("ItemDoor"), [] { AddRunoutftg(); }},
        {QStringLiteral("ItemFloor"), [] { AddFloor(); }},
        {QStringLiteral("mnuReportsSystem"), [] { dialogHooks()->SystemReport(); }},
    };
    return h;
}

} // namespace

void ActiveBar1_ToolClick(const QString& tool)
{
    const auto it = handlers().constFind(tool); // exact: tool names are compared with their case
    if (it != handlers().constEnd())
        it.value()();
}

// index only labels the trap's report; each index removes the selected item.
void vaBtn1_Click(int index)
{
    TrapVoid(QStringLiteral("frmMain"), QStringLiteral("vaBtn1_Click(%1)").arg(index), [] {
        // A missing tree counts as having no selection, so the message shows and nothing is
        // removed.
        if (!app().tree || !app().tree->selected()) {
            Message(QStringLiteral("You must have an item selected in the list to use this button."),
                    Icon::Exclamation);
            return;
        }
        RemoveItem();
    });
}

void StartCalculator()
{
    // The program set in the settings comes first, so it wins over the defaults; when it is unset,
    // its empty entry is skipped.
    const QStringList programs = {settingsProgram(QStringLiteral("Calculator")), QStringLiteral("gnome-calculator"),
                                  QStringLiteral("kcalc"),  QStringLiteral("galculator"), QStringLiteral("mate-calc"),
                                  QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
    if (!startFirst(programs))
        Message(QStringLiteral("No calculator program was found. Install a desktop calculator such as "
                               "gnome-calculator, kcalc, galculator or xcalc."),
                Icon::Exclamation);
}

void StartOnScreenKeyboard()
{
    // Without a settings entry, only the two named programs are tried.
    if (!startFirst({QStringLiteral("onboard"), QStringLiteral("florence")}))
        Message(QStringLiteral("No on-screen keyboard program was found. Install onboard or florence."),
                Icon::Exclamation);
}

} // namespace plenara
