/*
 * Hands out the one BackupState, and registers once that a core state reset empties it.
 */
#include "BackupState.h"
#include "core/AppState.h"

namespace plenara {

BackupState& backupState()
{
    static BackupState state;
    static const bool resetWithApp = (OnResetAppState([] { state = BackupState{}; }), true);
    (void)resetWithApp;
    return state;
}

} // namespace plenara
