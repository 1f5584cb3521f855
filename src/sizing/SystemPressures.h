#pragma once
// The pressures of the system last sized or shown: its external static pressure,
// the component pressure losses, what is left for the ducts and the design friction
// rate. One instance; it is put back to zero with the core's state (ResetAppState()).

namespace plenara {

struct SystemPressures {
    double SystemESP = 0, SystemCPL = 0, SystemASP = 0, SystemFR = 0;
};

SystemPressures& systemPressures();

} // namespace plenara
