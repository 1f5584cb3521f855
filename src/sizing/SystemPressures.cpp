#include "SystemPressures.h"
#include "core/AppState.h"
#include "core/Numbers.h"

namespace plenara {

SystemPressures& systemPressures()
{
    static SystemPressures pressures;
    static const bool resetWithApp = (OnResetAppState([] { pressures = SystemPressures{}; }), true);
    (void)resetWithApp;
    return pressures;
}

double ShownFrictionRate(double asp, double tel)
{
    return AtComputed(asp * 100 / tel);
}

} // namespace plenara
