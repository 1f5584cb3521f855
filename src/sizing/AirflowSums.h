#pragma once
// Airflow sums over the working rows: a trunk's airflow from the runouts below it,
// and the airflow that supply runouts already take from a load-calculation room.
// The caller's key is never changed; nothing here traps a failure. A cyclic chain of
// trunks is logged as a malformed job and gives 0.
#include <QString>

namespace plenara {

// runningTotal plus the airflow of the supply runouts below the node, through every
// level of supply trunks. runningTotal is shared by the whole descent: it ends as
// what it was plus the airflow below the node's sub-trunks. A stored airflow too
// large a number to hold reads as 0 here; unreadable gets the first such runout's
// name.
double SumTrunkCFM(QString key, double& runningTotal, QString* unreadable = nullptr);
// The same over return trunks and return runouts.
double SumReturnTrunkCFM(QString key, double& runningTotal, QString* unreadable = nullptr);
// The supply runouts' airflow below a system: SumTrunkCFM of the system plus that of
// each of its zones, whose trunks SumTrunkCFM alone does not enter.
double SumSystemSupplyCFM(const QString& key, QString* unreadable = nullptr);
// Why a sum (what: "the trunk's airflow") is not shown: the runout's stored CFM.
QString UnreadableRunoutCfmText(const QString& runout, const QString& what);
// Runoutcfm summed over the rows that take their airflow from the room, rounded to a
// whole number after each row.
int SumLinkedRunoutCFM(int roomNode);

} // namespace plenara
