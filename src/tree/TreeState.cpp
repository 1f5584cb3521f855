/*
 * Holds the one TreeState, which is registered on first use to reset with the core's state.
 */
#include "TreeState.h"
#include "core/AppState.h"

namespace plenara {

TreeState& treeState()
{
    static TreeState state;
    static const bool resetWithApp = (OnResetAppState([] { state = TreeState{}; }), true);
    (void)resetWithApp;
    return state;
}

} // namespace plenara
