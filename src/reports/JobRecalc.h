#pragma once
// The whole-job recalculation the report form runs before it lists the systems:
// path lengths and friction rate of every system, then, system by system, the
// airflow of every trunk and the size of every trunk and runout, each duct sized by
// the editors' own sizing chain and written back to its row.
#include <QString>
#include <vector>

namespace plenara {

struct ReportSystem {
    QString name;
    int node = 0;
};

// The systems of the open job in Name order.
std::vector<ReportSystem> ReportSystems();

// Recomputes the open job in one transaction: CalcSystemTELs, then supply trunks,
// return trunks, supply runouts and return runouts. A system without a positive
// ASP or path length loses its stale FR. A duct whose sizing fails is logged and
// left as it was; the others go on. Any other failure is logged, leaves the job as
// it was and gives false.
bool RecalculateJob();

} // namespace plenara
