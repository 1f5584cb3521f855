#pragma once
// The trunk editors without their window: the supply trunk (frmTrunk) and the
// return trunk (frmreturntnk), one editor with two configurations. A trunk's
// airflow comes from one of three sources (the system's blower airflow, a typed
// airflow, or the sum of the runouts below it), its total effective length from its
// length and its fitting list, and its sizes from the shared sizing chain. Every
// change saves the row.
#include "editors/FittedDuctEditor.h"

#include <functional>

namespace plenara {

struct TrunkEditorConfig {
    DuctEditorConfig duct;
    QString manualCheckColumn; // "CFM Entry": mancfmcksa / mancfmckra
    QString manualCfmColumn;   // the typed airflow: mancfmsa / mancfmra
    QString totalTelColumn;    // "Total Trunk TEL" stored as a number (Height); empty: not stored
    // The airflow of the runouts below the trunk (SumTrunkCFM / SumReturnTrunkCFM);
    // unreadable gets the name of a runout whose stored airflow cannot be read.
    std::function<double(const QString& key, QString* unreadable)> sumBelow;
    // Where the quantity box is stored on each change; empty: not stored.
    QString quantityColumn;
    // After a new length or typed airflow: every system's TELs (return side), or the
    // upstream TELs of the trunk's runouts and its system's friction rate (supply).
    bool refreshesAllSystems = false;
    // The length copy shows the length as a number (the return trunk converts it).
    bool lengthCopyAsNumber = false;
    // A calculator commit in Duct Height also replays the picked fitting.
    bool heightCommitReplays = false;

    static TrunkEditorConfig supplyTrunk();
    static TrunkEditorConfig returnTrunk();
};

class TrunkEditor : public FittedDuctEditor {
public:
    explicit TrunkEditor(const TrunkEditorConfig& config = TrunkEditorConfig::supplyTrunk());
    ~TrunkEditor() override;

    // Boxes, as text (the size boxes and the material are DuctEditor's).
    QString length = QStringLiteral("0"); // cD1(7) "Trunk Length", as typed
    QString manualCfm = QStringLiteral("0"); // cD1(0), the typed airflow
    bool manualEnabled = false;             // cD1(0) takes typing only under "CFM Entry"
    bool primary = false;                   // chkDuct(0) "Primary Trunk"
    bool cfmEntry = false;                  // chkDuct(1) "CFM Entry"
    QString lengthCopy;                     // fpdsinput(3), the length with the totals
    QString ftgTel;                         // fpdsinput(4) " Ftg. TEL"
    QString totalTel;                       // fpdsinput(1) "Total Trunk TEL"

    // The user's changes.
    void Length_Change(const QString& text);
    void ManualCfm_Change(const QString& text);
    // A check box was clicked: index 0 "Primary Trunk", 1 "CFM Entry".
    void chkDuct_Click(int index, bool checked);
    // The calculator's result committed into Duct Height.
    void DuctHeight_Commit(const QString& text) override;
    // "Trunk CFM" takes a new airflow: the trunk is sized and saved.
    void TrunkCfm_Change(const QString& text);

    // Recomputes " Ftg. TEL", the length copy and "Total Trunk TEL"; writes no row.
    // A fitting TEL past 32767 raises an overflow.
    void CalcTEL() override;

    // FittingFamilyHost.
    void listChanged(bool removal) override;

protected:
    void fillFromRow(const Row& row, bool saved) override;
    QList<QPair<QString, QVariant>> columnsToWrite() const override;
    void RecomputeOnLoad() override;
    bool unreadableInput() const override;
    QString unreadableAirflow() const override { return m_airflowUnreadable; }

private:
    // The airflow shown for the source the check boxes name.
    void applyAirflowSource();
    QString systemCfm() const;
    QString runoutSum() const;
    // The path lengths that a new length or typed airflow changes.
    void refreshPathTels(bool lengthChanged);

    TrunkEditorConfig m_trunk;
    // Why the airflow its source gives cannot be read (a system airflow, a runout's
    // airflow too large to hold); empty when it can.
    mutable QString m_airflowUnreadable;
};

} // namespace plenara
