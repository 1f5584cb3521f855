#include "SystemPressures.h"
#include "core/AppState.h"
#include "core/Numbers.h"

#include <cmath>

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

bool HasFrictionRate(double asp, double tel)
{
    return asp > 0 && tel > 0 && std::isfinite(ShownFrictionRate(asp, tel));
}

} // namespace plenara
