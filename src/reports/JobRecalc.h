#pragma once
// The whole-job recalculation the report form runs before it lists the systems:
// path lengths and friction rate of every system, then, system by system, the
// airflow of every trunk and the size of every trunk and runout, each duct sized by
// the editors' own sizing chain and written back to its row.
#include <QString>
#include <QStringList>
#include <vector>

namespace plenara {

struct ReportSystem {
    QString name;
    int node = 0;
};

// The systems of the open job in Name order.
std::vector<ReportSystem> ReportSystems();

struct RecalcResult {
    bool ok = false;
    // The duct or return trunk whose row the run was working on when it failed
    // ("RR-01 Hall in Basement"); empty when the failure lay in no one row.
    QString stoppedAt;
    // Why it stopped, where the user can mend it (a path of stoppedAt past 32767
    // ft); empty when only the error log knows.
    QString why;
    // The job database's failure that stopped it, in sentences that say what to do
    // ("The job database is in use by another program. Close ..."); empty for a
    // failure of another kind.
    QString failure;
    // Every duct left without its full size by an input the sizing refused (an
    // airflow or height beyond 16 bits), by a stored value a number cannot hold
    // (its airflow, its system's ESP or CPL), by a Duct Width of 0 from the conversion
    // table (WidthUnreachedText), by no size at all (NoSizeText: no friction rate,
    // an airflow of 0, an unknown material) or by a failure of its own: its name and
    // why. Several ducts of one system without a friction rate are one line, the
    // system's name and their count. Each line is also in the error log, once per run.
    QStringList unsized;
    explicit operator bool() const { return ok; }
};

// Recomputes the open job in one transaction: the junctions of every return trunk,
// CalcSystemTELs, then supply trunks, return trunks, supply runouts and return
// runouts. A system without a friction rate loses its stale FR. A duct
// that cannot be sized is logged, listed in unsized and left unsized; the others go
// on. Any other failure is logged and leaves the job as it was.
RecalcResult RecalculateJob();

} // namespace plenara
