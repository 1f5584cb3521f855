#pragma once
// The pressures of the system last sized or shown: its external static pressure,
// the component pressure losses, what is left for the ducts and the design friction
// rate. One instance; it is put back to zero with the core's state (ResetAppState()).

namespace plenara {

struct SystemPressures {
    double SystemESP = 0, SystemCPL = 0, SystemASP = 0, SystemFR = 0;
};

SystemPressures& systemPressures();

// The friction rate of an ASP (as its text reads) over a longest path, as the
// system's page shows it and the report's recalculation stores it, so that the two
// round a half-way rate alike. Not finite when no number holds it. The duct sizing
// takes its own, from the stored ESP and CPL.
double ShownFrictionRate(double asp, double tel);

} // namespace plenara
