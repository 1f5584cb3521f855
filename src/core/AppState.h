#pragma once
// The core's program-wide state: data folder, database handles, settings cache,
// the load program's path, the flags the core reads and the edges it talks
// through. The folders above keep their own. One instance, reset by tests.
#include "Database.h"
#include <QString>
#include <functional>

namespace plenara {

class BusyCursor;
class Prompter;
class DesignTree;
class EditorHost;
class Shell;

struct SettingsCache {
    int MinSaMainVel = 700, MaxSaMainVel = 900;
    int MinSaRoomVel = 600, MaxSaRoomVel = 900;
    int MinRaMainVel = 600, MaxRaMainVel = 700;
    int MinRaRoomVel = 500, MaxRaRoomVel = 700;
    int TargetRaRoomVel = 600, TargetSaRoomVel = 700;
    int TargetRaMainVel = 700, TargetSaMainVel = 800;
    int CFMperRun = 110;
};

struct AppState {
    QString DataFolder;
    bool DebugMode = false;

    // Re-entry flag; set it through FlagGuard so it is cleared on every way out.
    bool LoadingNode = false;

    Db JobDB{QStringLiteral("JobDB")};
    Db SettingsDB{QStringLiteral("SettingsDB")};
    Db NamesDB{QStringLiteral("NamesDB")};
    Db FittingDB{QStringLiteral("FittingDB")};
    Db DuctConvDB{QStringLiteral("DuctConvDB")};
    Db CalorinDB{QStringLiteral("CalorinDB")};

    SettingsCache cache;
    QString CalorinPath;

    // Edges the core talks through; the windows (or the tests) plug them in.
    Prompter* prompter = nullptr;
    DesignTree* tree = nullptr;
    EditorHost* editors = nullptr;
    Shell* shell = nullptr;
    BusyCursor* busyCursor = nullptr;

    // Ends the program from any state (the main window plugs in the full shut-down).
    // Set once an exit was asked for, so that start-up stops at its next step.
    std::function<void()> appExit;
    bool exitRequested = false;
};

// Ends the program: runs app().appExit when set, else closes the databases and
// leaves the event loop. Marks exitRequested either way.
void AppExit();

AppState& app();

// Closes every database and puts the state back to its start values. Tests call it
// between cases; the edges (prompter, tree, editors, shell, busy cursor) are cleared too.
void ResetAppState();
// The folders above the core keep their own state; each registers here how to put
// it back to its start values, and ResetAppState() does so after its own.
void OnResetAppState(std::function<void()> reset);

// Sets a flag for the lifetime of the guard and restores the value it had before.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag, bool value = true) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~FlagGuard() { m_flag = m_old; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace plenara
