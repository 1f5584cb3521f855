/*
 * Turns a floor area into duct surface-area texts through ComputedText.
 */
#include "DuctEstimate.h"
#include "core/Numbers.h"

namespace plenara {

QString SupplyDuctAreaText(double floorArea)
{
    return ComputedText(floorArea * 0.27);
}

QString ReturnDuctAreaText(double floorArea, double returns)
{
    // Example: 1500 sq. ft. with 2 returns gives 2 × 1500 × 0.05 = 150.
    return ComputedText(returns * floorArea * 0.05);
}

bool ReturnsInRange(double returns)
{
    return returns >= 1 && returns <= 5;
}

double StartingFloorArea(double first, double second)
{
    return first > second ? first : second;
}

} // namespace plenara
