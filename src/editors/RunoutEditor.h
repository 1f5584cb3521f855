#pragma once
// The supply runout editor without its window (frmRunout): one duct from a supply
// trunk to a room outlet. Its total effective length is the distance of its take-off
// along the trunk, its own length, its fittings and the fittings and lengths of the
// ducts above the trunk; it is sized by the shared chain against the supply branch
// velocity limit and named after its position, room and airflow. Every change saves
// the row, CalcTEL included.
#include "editors/RunoutEditorBase.h"

namespace plenara {

class RunoutEditor : public RunoutEditorBase {
public:
    RunoutEditor();
    ~RunoutEditor() override;

    // The caption of the distance box, naming the parent trunk.
    QString distanceCaption = QStringLiteral("Distance on ");
    // The load-program room the runout serves (AlNode); shown, never written here.
    QString roomNode;

    // "Total Ftg. TEL", "Trunk and Runout TEL" and "Total TEL", then SaveNode. A
    // fitting TEL past 32767 raises an overflow.
    void CalcTEL() override;

    // The airflow reaction: the chain, the new name, the save.
    void RunSizingChain() override;

    // FittingFamilyHost.
    void listChanged(bool removal) override;

protected:
    void fillFromRow(const Row& row, bool saved) override;
    QList<QPair<QString, QVariant>> columnsToWrite() const override;
    void RecomputeOnLoad() override;
    void react(bool tels) override;

private:
    // The three TEL boxes from the list and the inputs; writes no row.
    void computeTels();
    // "Distance on " / "Position on " with the parent trunk's name.
    void setCaptions();
};

} // namespace plenara
