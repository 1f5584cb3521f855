#include "SystemPressures.h"
#include "core/AppState.h"

namespace plenara {

SystemPressures& systemPressures()
{
    static SystemPressures pressures;
    static const bool resetWithApp = (OnResetAppState([] { pressures = SystemPressures{}; }), true);
    (void)resetWithApp;
    return pressures;
}

} // namespace plenara
