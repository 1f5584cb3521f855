#pragma once
// The calculated junction fitting of return runouts: each runout's share of the
// airflow that its return trunk carries at the junction, the branch and trunk
// equivalent lengths interpolated in the catalogue's junction table by that share,
// and the junction TEL that the return path adds. Keys are tree keys or bare node
// numbers; the caller's key is never changed. Nothing here traps a failure.
#include <QString>

namespace plenara {

// cfmratio of every return runout of the trunk: its airflow over the airflow at and
// beyond its position, 2 decimals; "1.0" when that cannot be computed.
void UpdateCfmRatios(QString trunkKey);
// Airflow of the trunk's return runouts at or beyond the position.
double SumCfmFrom(QString trunkKey, int position);
// trunkelcalc summed over the trunk's return runouts before the position.
double SumTrunkELBefore(QString trunkKey, int position);
// UpdateCfmRatios, then branchelcalc and trunkelcalc of every runout of the trunk
// that has a calculated junction fitting.
void CalcJunctionEL(QString trunkKey);
// runouttkcalc and totalcalctel of every return runout of the trunk. Returns 0.
double UpdateRunoutTrunkEL(QString trunkKey);
// The trunk's junction recompute: CalcJunctionEL, then UpdateRunoutTrunkEL, as one
// transaction. Whatever changes the return runouts of a trunk runs it.
void RecomputeJunctions(QString trunkKey);
// The runout's cfmratio, 0 when empty, not above 0 or without a row.
double GetCfmRatio(QString key);
// The runout's totalcalctel, 0 when empty or without a row.
double GetTotalCalcTEL(QString key);
// Stores the catalogue ID of the runout's junction fitting.
void SetGroup6ID(QString key, int id);

} // namespace plenara
