#pragma once
// What the four duct editors (supply trunk, supply runout, return trunk, return
// runout) share on top of NodeEditor: the material (cmbduct(0)) and its roughness
// factor, the size boxes and the one sizing chain (sizing/SizingChain.h), the width
// alone for a new Duct Height, the fitting TEL sum, and the end of every load: the
// loading flag is cleared and the fitting picker's selection replayed, which saves
// the row. An editor gives its kind, its tables and its boxes' design texts, and
// overrides what it does otherwise.
#include "NodeEditor.h"
#include "sizing/SizingChain.h"

#include <optional>

namespace plenara {

struct DuctEditorConfig {
    QString formName;   // "frmTrunk", "frmRunout", "frmreturntnk", "frmReturnRout"
    QString namesTable; // NamesDB table of default names: "trunk", "runout", ...
    DuctKind kind = DuctKind::SupplyTrunk;
    QString ductHeight = QStringLiteral("8"); // the Duct Height box's design text
};

class DuctEditor : public NodeEditor {
public:
    // The material list of cmbduct(0), in list order.
    static const QStringList Materials;
    // Roughness factor of a material text: exact and case-sensitive; 0 for any other.
    static double getRf(const QString& duct);
    // The material shown for a stored rfactor: Null counts as 1.0, an unknown
    // factor shows "Metal".
    static QString MaterialForRf(const QVariant& rfactor);
    // The fitting list's TEL cells summed as the editors' CalcTEL does: a whole
    // number after each row, halves to even. No value when a partial sum leaves the
    // 16-bit range (the caller refuses it with TelSumTooLargeText).
    static std::optional<int> FittingTelSum(const QStringList& telCells);
    static QString TelSumTooLargeText();
    explicit DuctEditor(const DuctEditorConfig& config);

    DuctKind kind() const { return m_config.kind; }

    // Boxes, as text.
    QString material;                      // cmbduct(0)
    QString cfm;                           // the airflow box
    QString ductHeight;                    // the Duct Height box
    QString roundSize, velocity, finalSize, ductWidth; // the result boxes

    // Why the duct is not sized when the material box names none of the four
    // materials (its factor is 0); empty for a known material.
    QString materialNotice() const;
    // Why the Duct Width is 0 at a Duct Height above 0 (WidthUnreachedText); empty
    // otherwise.
    QString widthNotice() const;
    // Why the duct is not sized when its airflow box holds a number outside 0 to
    // 32767 (a system's blower airflow taken by a "Primary Trunk", an older job);
    // empty otherwise.
    QString airflowNotice() const;
    // Why the last sizing left the duct unsized: a stored value it rests on that
    // cannot be read (its system's ESP or CPL, a primary trunk's system airflow), or
    // else what gives it a size (NoSizeText); empty once it is sized.
    const QString& sizeNotice() const { return m_sizeNotice; }

    // The material box changed (typed or picked): the sizing chain.
    virtual void cmbduct0_Change(const QString& text);
    // The Duct Height box changed: the width alone, then SaveNode.
    virtual void DuctHeight_Change(const QString& text);

    // The sizing chain on the boxes as they stand, then SaveNode. A refused input
    // is told in a message.
    virtual void RunSizingChain();
    // The chain's input from the boxes.
    DuctSizeInput chainInput() const;

protected:
    // The fitting picker's closing replay; it ends with SaveNode. Until the fitting
    // family plugs in, the replay is the save alone.
    virtual void ReplaySelection() { SaveNode(); }
    // The sizes of the node being loaded, computed while LoadingNode is still set
    // (nothing is saved, nothing is told).
    virtual void RecomputeOnLoad();
    // Recomputes, clears LoadingNode and replays the picker, so that every display
    // writes the row with sizes that match its inputs.
    void finishLoad() override;
    // Fills the size boxes from a saved row; clears the computed ones of a new node.
    void fillSizes(const Row& row, bool saved);
    // Empties the computed boxes (a node never saved starts with none).
    void clearComputed();
    // The columns every duct writes: rfactor, CFM and the size boxes.
    QList<QPair<QString, QVariant>> sizeColumns() const;
    // Shows a sizing's result; one that reached the friction rate has added up the
    // node's path sums.
    void applySize(const DuctSizeResult& r);
    // An input box shows empty for a stored value that cannot be read, and nothing
    // new was typed into it: the duct is not sized.
    virtual bool unreadableInput() const;
    // Why the airflow box is empty when the airflow comes from elsewhere and cannot
    // be read (a trunk's system or runouts); empty otherwise.
    virtual QString unreadableAirflow() const { return {}; }
    // Lengths enter the system's path lengths; a position only the runout's name.
    QString unreadableLine(const QString& column, const QString& box) const override;

    DuctEditorConfig m_config;

private:
    QString m_sizeNotice;
};

} // namespace plenara
