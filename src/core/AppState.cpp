#include "AppState.h"

#include <QCoreApplication>

namespace plenara {

AppState& app()
{
    static AppState state;
    return state;
}

void ResetAppState()
{
    AppState& a = app();
    for (Db* db : {&a.JobDB, &a.SettingsDB, &a.NamesDB, &a.FittingDB, &a.DuctConvDB, &a.CalorinDB})
        db->close();
    a.DataFolder.clear();
    a.DebugMode = false;
    a.SuppressEvents = a.LoadingNode = a.RemovingItem = false;
    a.cache = SettingsCache{};
    a.CalorinPath.clear();
    a.CalorinTempJob.clear();
    a.CalorinJob.clear();
    a.CompanyName.clear();
    a.TabletDrag = false;
    a.SystemESP = a.SystemCPL = a.SystemASP = a.SystemFR = 0;
    a.ClipboardKey.clear();
    a.ClipboardMode.clear();
    a.DropSourceKey.clear();
    a.DropTargetKey.clear();
    a.prompter = nullptr;
    a.tree = nullptr;
    a.editors = nullptr;
    a.shell = nullptr;
    a.busyCursor = nullptr;
    a.appExit = nullptr;
    a.exitRequested = false;
}

void AppExit()
{
    AppState& a = app();
    const bool again = a.exitRequested;
    a.exitRequested = true;
    if (a.appExit && !again) {
        a.appExit();
        return;
    }
    for (Db* db : {&a.JobDB, &a.NamesDB, &a.SettingsDB, &a.DuctConvDB, &a.FittingDB})
        db->close();
    if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

} // namespace plenara
