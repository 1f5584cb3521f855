#pragma once
// The return runout editor without its window (frmReturnRout): one duct from a room's
// return grille to a return trunk. Its total effective length is the distance of the
// junction along the trunk, its own length, its fittings, the fittings and lengths of
// the ducts above the trunk and its calculated junction TEL ("Calc. Branch TEL"). The
// junction values of every return runout of a trunk depend on their siblings, so every
// change of airflow, position, height or fittings recomputes the whole trunk before
// the runout is sized, named and saved.
//
// The calculated junction fitting: a catalogue fitting with docalc set goes into the
// list as a "Calculated" row (its seventh cell the fitting's ID), its ID into
// Group6ID, and its lengths come from the trunk's junction recompute. One per runout.
#include "editors/RunoutEditorBase.h"

namespace plenara {

class ReturnRunoutEditor : public RunoutEditorBase {
public:
    ReturnRunoutEditor();
    ~ReturnRunoutEditor() override;

    // Computed (the length is fpDS3(8) "Length of Runout").
    QString cfmRatio;                       // fpdsinput(8), the junction's flow ratio
    QString group6Id = QStringLiteral("0"); // fpdsinput(11) (hidden) the junction fitting's ID
    QString calcBranchTel;                  // fpdsinput(12) "Calc. Branch TEL"

    // The user's changes besides the shared ones: both run the whole runout chain.
    void DuctHeight_Change(const QString& text) override;
    void cmbduct0_Change(const QString& text) override;
    static QString OneJunctionOnlyText();
    // "Total Ftg. TEL" (calculated rows left out), "Calc. Branch TEL", "Trunk and
    // Runout TEL" and "Total TEL"; writes no row of its own. A fitting TEL past 32767
    // raises an overflow.
    void CalcTEL() override;

    // The junction's helpers.
    bool FindCalTel() const;
    QString GetCalTel() const;
    void DelCalcBranch(const QString& key);

    // FittingFamilyHost.
    void listChanged(bool removal) override;
    void beforeAdd() override;
    bool addCalculated(const FittingRecord& r) override;
    bool removeCalculated(int row) override;

protected:
    void beforeRead(const QString& key) override;
    void fillFromRow(const Row& row, bool saved) override;
    QList<QPair<QString, QVariant>> columnsToWrite() const override;
    void RecomputeOnLoad() override;
    void react(bool tels) override;

private:
    // The trunk's junction recompute; nothing for a runout without a trunk.
    void recomputeJunction(const QString& trunk);
    // Save, junction, TELs, size, ratio, name, save.
    void runoutChain();
};

} // namespace plenara
