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
#include "editors/DuctEditor.h"
#include "editors/FittingFamily.h"

#include <memory>

namespace plenara {

class ReturnRunoutEditor : public DuctEditor, public FittingFamilyHost {
public:
    ReturnRunoutEditor();
    ~ReturnRunoutEditor() override;

    FittingFamily& family() { return *m_family; }
    const FittingFamily& family() const { return *m_family; }
    bool Form_Load() { return m_family->Form_Load(); }

    // Inputs, as text (the material, airflow and Duct Height are DuctEditor's).
    QString room;                           // fpText1 "Room"
    QString distance;                       // fpDS3(0) "Distance on Trunk", ft
    QString length;                         // fpDS3(8) "Length of Runout", ft
    QString position = QStringLiteral("1"); // fpDS3(5) on the parent trunk
    // Computed.
    QString cfmRatio;                         // fpdsinput(8), the junction's flow ratio
    QString group6Id = QStringLiteral("0");   // fpdsinput(11) (hidden) the junction fitting's ID
    QString calcBranchTel;                    // fpdsinput(12) "Calc. Branch TEL"
    QString trunkRunoutTel;                   // fpdsinput(3) "Trunk and Runout TEL"
    QString ftgTel;                           // fpdsinput(4) "Total Ftg. TEL"
    QString totalTel;                         // fpdsinput(1) "Total TEL"
    QString positionCaption = QStringLiteral("Position on ");

    // The user's changes.
    void Distance_Change(const QString& text);
    void Length_Change(const QString& text);
    void Cfm_Change(const QString& text);
    void Position_Change(const QString& text);
    void DuctHeight_Change(const QString& text);
    void Quantity_Change(const QString& text) { m_family->setQuantity(text); }
    void Room_Change(const QString& text);
    void cmbduct0_Change(const QString& text);
    static QString OneJunctionOnlyText();

    // Renames the runout by its position, room and airflow and re-sorts its
    // siblings; nothing while a node is loading.
    void PopDuctInfo();
    // "Total Ftg. TEL" (calculated rows left out), "Calc. Branch TEL", "Trunk and
    // Runout TEL" and "Total TEL"; writes no row of its own. A fitting TEL past 32767
    // raises an overflow.
    void CalcTEL() override;

    // The junction's helpers.
    bool FindCalTel() const;
    QString GetCalTel() const;
    void DelCalcBranch(const QString& key);

    // The parent trunk's node number as text (empty without a node or a parent).
    QString trunkKey() const;

    // FittingFamilyHost.
    QString nodeKey() const override { return txtID(); }
    void SaveNode() override { NodeEditor::SaveNode(); }
    void listChanged(bool removal) override;
    void beforeAdd() override;
    bool addCalculated(const FittingRecord& r) override;
    bool removeCalculated(int row) override;

protected:
    void beforeRead(const QString& key) override;
    void fillFromRow(const Row& row, bool saved) override;
    QList<QPair<QString, QVariant>> columnsToWrite() const override;
    void ReplaySelection() override;
    void RecomputeOnLoad() override;

private:
    // CalcJunctionEL, then UpdateRunoutTrunkEL, on the trunk.
    void recomputeJunction(const QString& trunk);
    // Save, junction, TELs, size, ratio, name, save.
    void runoutChain();
    void react(const QString& label, bool tels);

    std::unique_ptr<FittingFamily> m_family;
};

} // namespace plenara
