#pragma once
// The supply runout editor without its window (frmRunout): one duct from a supply
// trunk to a room outlet. Its total effective length is the distance of its take-off
// along the trunk, its own length, its fittings and the fittings and lengths of the
// ducts above the trunk; it is sized by the shared chain against the supply branch
// velocity limit and named after its position, room and airflow. Every change saves
// the row, CalcTEL included.
#include "editors/DuctEditor.h"
#include "editors/FittingFamily.h"

#include <memory>

namespace plenara {

// The name a runout takes: the part of the name before its first "-", the position
// padded to two digits ("-0" below 10), the room and the airflow with " CFM", as in
// "Main SR-03-Kitchen-120 CFM".
QString RunoutDisplayName(const QString& name, const QString& position, const QString& room, const QString& cfm);

class RunoutEditor : public DuctEditor, public FittingFamilyHost {
public:
    RunoutEditor();
    ~RunoutEditor() override;

    FittingFamily& family() { return *m_family; }
    const FittingFamily& family() const { return *m_family; }
    bool Form_Load() { return m_family->Form_Load(); }

    // Inputs, as text (the material, airflow and Duct Height are DuctEditor's).
    QString room;                          // fpText1 "Room"
    QString distance;                      // fpDS3(0) along the parent trunk, ft
    QString length;                        // fpDS3(2) "Lgth of Runout", ft
    QString position = QStringLiteral("1"); // fpDS3(5) on the parent trunk
    // Computed.
    QString trunkRunoutTel; // fpdsinput(3) "Trunk and Runout TEL"
    QString ftgTel;         // fpdsinput(4) "Total Ftg. TEL"
    QString totalTel;       // fpdsinput(1) "Total TEL"
    // Captions naming the parent trunk.
    QString distanceCaption = QStringLiteral("Distance on ");
    QString positionCaption = QStringLiteral("Position on ");
    // The load-program room the runout serves (AlNode); shown, never written here.
    QString roomNode;

    // The user's changes.
    void Distance_Change(const QString& text);
    void Length_Change(const QString& text);
    void Cfm_Change(const QString& text);
    void Position_Change(const QString& text);
    void Quantity_Change(const QString& text) { m_family->setQuantity(text); }
    // The room box renames the runout; the row follows at the next save.
    void Room_Change(const QString& text);

    // Renames the runout by RunoutDisplayName; nothing while a node is loading.
    void PopDuctInfo();

    // "Total Ftg. TEL", "Trunk and Runout TEL" and "Total TEL", then SaveNode. A
    // fitting TEL past 32767 raises an overflow.
    void CalcTEL() override;

    // The airflow reaction: the chain, the new name, the save.
    void RunSizingChain() override;

    // FittingFamilyHost.
    QString nodeKey() const override { return txtID(); }
    void SaveNode() override { NodeEditor::SaveNode(); }
    void listChanged(bool removal) override;

protected:
    void fillFromRow(const Row& row, bool saved) override;
    QList<QPair<QString, QVariant>> columnsToWrite() const override;
    void ReplaySelection() override;
    void RecomputeOnLoad() override;

private:
    // The three TEL boxes from the list and the inputs; writes no row.
    void computeTels();
    // "Distance on " / "Position on " with the parent trunk's name.
    void setCaptions();
    // A change of distance, length, airflow or position: recompute and save as one.
    void react(const QString& label, bool tels);

    std::unique_ptr<FittingFamily> m_family;
};

} // namespace plenara
