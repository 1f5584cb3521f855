#pragma once
// The return snapshot (frmSnapshotRa): a return runout takes any number of rooms,
// each ticked room its whole Required CFM. Column 4 holds the room's remainder
// (Required less CFM this Runout) and colours the row; the runout's airflow is the
// sum of CFM this Runout and is written to Runoutcfm at every update. Save
// Selections keeps the ticked rows in includedCfm, from which the next opening
// restores the ticks by room name.
#include "CfmSnapshot.h"

namespace plenara {

class ReturnSnapshot : public CfmSnapshot {
public:
    explicit ReturnSnapshot(SnapshotRunout& runout);

    // Re-balances, colours, fills the totals and the room list, writes Runoutcfm and
    // the system's installed return airflow. False: the runout's airflow would leave
    // the 16-bit range (told), nothing written.
    bool UpdateGrid();

    // A room name as includedCfm keeps it: without TAB, CR and LF.
    static QString StoredName(const QString& name);

protected:
    void fillRow(QStringList& cells) override;
    void restoreTicks() override;
    void afterFill() override;
    bool tickChanged(int row) override;
    bool airflowChanged(int row) override;
    void afterRefusedEdit() override { UpdateGrid(); }
    bool save() override;
};

} // namespace plenara
