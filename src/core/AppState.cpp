/*
 * Holds the one AppState, built on the first call of app(), and the list of reset callbacks.
 * ResetAppState closes the databases, puts the fields back and then runs each registered callback
 * in the order registered. AppExit hands the first exit request to appExit when one is plugged in.
 */
#include "AppState.h"

#include <QCoreApplication>
#include <vector>

namespace plenara {

AppState& app()
{
    static AppState state;
    return state;
}

namespace {
// Never destroyed, so that a reset at the program's end finds it still there.
std::vector<std::function<void()>>& resets()
{
    static auto* list = new std::vector<std::function<void()>>;
    return *list;
}
} // namespace

void OnResetAppState(std::function<void()> reset)
{
    resets().push_back(std::move(reset));
}

void ResetAppState()
{
    AppState& a = app();
    for (Db* db : {&a.JobDB, &a.SettingsDB, &a.NamesDB, &a.FittingDB, &a.DuctConvDB, &a.CalorinDB})
        db->close();
    a.DataFolder.clear();
    a.DebugMode = false;
    a.LoadingNode = false;
    a.cache = SettingsCache{};
    a.CalorinPath.clear();
    a.prompter = nullptr;
    a.tree = nullptr;
    a.editors = nullptr;
    a.shell = nullptr;
    a.busyCursor = nullptr;
    a.appExit = nullptr;
    a.exitRequested = false;
    for (const std::function<void()>& reset : resets())
        reset();
}

void AppExit()
{
    AppState& a = app();
    // A repeated request, or one with no appExit, closes the databases itself and leaves the event
    // loop when one exists.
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
