#pragma once
// A duct editor with its fitting family (every trunk and runout editor):
// the picker, the group list, the pictures, the quantity and the fitting list. The
// family is the editor's own; the editor answers the family's questions
// (FittingFamilyHost) and replays the picker's selection at the end of a load.
#include "editors/DuctEditor.h"
#include "editors/FittingFamily.h"

#include <memory>

namespace plenara {

class FittedDuctEditor : public DuctEditor, public FittingFamilyHost {
public:
    ~FittedDuctEditor() override;

    FittingFamily& family() { return *m_family; }
    const FittingFamily& family() const { return *m_family; }
    // The family's form load (picker set-up, groups, first pictures).
    bool Form_Load() { return m_family->Form_Load(); }

    // The quantity box ("Qty. of Fittings"): the quantity of the next fitting added.
    // Stored and saved at once only where the editor keeps it in a column (the
    // quantity writes); elsewhere it writes nothing and never waits for the job.
    void Quantity_Change(const QString& text);
    // The calculator's result committed into Duct Height: as a change.
    virtual void DuctHeight_Commit(const QString& text) { DuctHeight_Change(text); }

    // FittingFamilyHost.
    QString nodeKey() const override { return txtID(); }
    void SaveNode() override { NodeEditor::SaveNode(); }

protected:
    explicit FittedDuctEditor(const DuctEditorConfig& config, Writes quantityWrites = Writes::Nothing);
    void ReplaySelection() override { m_family->replaySelection(); }
    // No node loaded: its fitting list goes with it.
    void emptyUnloaded() override { m_family->resetList(); }
    // The quantity's handler label: "fpDS3_Change(1)" for the box fpDS3(1).
    QString quantityLabel() const;

    std::unique_ptr<FittingFamily> m_family;

private:
    Writes m_quantityWrites;
};

} // namespace plenara
