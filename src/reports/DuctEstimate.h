#pragma once
// The duct surface-area estimate from a house's floor area: supply ducts 0.27 square
// feet per square foot of floor, return ducts 0.05 per square foot and per return.
#include <QString>

namespace plenara {

// Supply duct surface area (sq. ft.) as the box shows it.
QString SupplyDuctAreaText(double floorArea);
// Return duct surface area (sq. ft.) as the box shows it.
QString ReturnDuctAreaText(double floorArea, double returns);
// The estimate holds for one to five returns; more count as five.
bool ReturnsInRange(double returns);
// The floor area the estimate starts from: the larger of the two, the second when equal.
double StartingFloorArea(double first, double second);

} // namespace plenara
