#pragma once
// What the supply runout (frmRunout) and the return runout (frmReturnRout) editors
// share: the room, the take-off's distance along the trunk, the runout's length and
// position, the fitting family, the path part of the TEL, the runout name rule and
// the handlers of these inputs. A new distance, length, airflow or position is taken
// and the editor's reaction (react) runs with it in one transaction. The two editors
// differ by their configuration and by react, CalcTEL and what a load fills.
#include "editors/FittedDuctEditor.h"

#include <optional>

namespace plenara {

// The name a runout takes: the part of the name before its first "-", the position
// padded to two digits ("-0" below 10), the room and the airflow with " CFM", as in
// "Main SR-03-Kitchen-120 CFM".
QString RunoutDisplayName(const QString& name, const QString& position, const QString& room, const QString& cfm);
// Its head, without the room and the airflow: "Main SR-03".
QString RunoutPositionName(const QString& name, const QString& position);

struct RunoutEditorConfig {
    DuctEditorConfig duct;
    int lengthBox = 2;          // the length box's index: fpDS3(2), or fpDS3(8) on the return side
    bool sortsOnRename = false; // a new name re-sorts the runout's siblings at once
};

class RunoutEditorBase : public FittedDuctEditor {
public:
    ~RunoutEditorBase() override;

    // Inputs, as text (the material, airflow and Duct Height are DuctEditor's).
    QString room;                           // fpText1 "Room"
    QString distance;                       // fpDS3(0) along the parent trunk, ft
    QString length;                         // the runout's own length, ft
    QString position = QStringLiteral("1"); // fpDS3(5) on the parent trunk
    // Computed.
    QString trunkRunoutTel; // fpdsinput(3) "Trunk and Runout TEL"
    QString ftgTel;         // fpdsinput(4) "Total Ftg. TEL"
    QString totalTel;       // fpdsinput(1) "Total TEL"
    // The caption of the position box, naming the parent trunk.
    QString positionCaption = QStringLiteral("Position on ");

    // The user's changes. Cfm_Change and Room_Change: True when the value was
    // taken (see handle).
    void Distance_Change(const QString& text);
    void Length_Change(const QString& text);
    bool Cfm_Change(const QString& text);
    void Position_Change(const QString& text);
    // The room box renames the runout; the row takes both at once (takeText). True
    // when taken and written.
    bool Room_Change(const QString& text);

    // Renames the runout by RunoutDisplayName; nothing while a node is loading.
    void PopDuctInfo();

protected:
    explicit RunoutEditorBase(const RunoutEditorConfig& config);

    // The reaction to a new distance or length (tels) or a new airflow or position,
    // inside the handler's transaction.
    virtual void react(bool tels) = 0;
    // Distance + length + the fittings and lengths above the parent trunk (the
    // distance stands for the trunk's own length).
    std::optional<double> pathTel() const;
    // The parent trunk's node number as text (empty without a node or a parent).
    QString trunkKey() const;
    // Takes a new value of an input and reacts to it under the handler's label; a
    // value the rules refuse (below 0 or past 16 bits; a position outside the signed
    // 16 bits) is not taken. True when the value was taken.
    enum class Rule { Any, Position16Bit, NotNegative16Bit };
    bool take(QString& field, const QString& text, const QString& label, Rule rule, bool tels);

private:

    RunoutEditorConfig m_runout;
};

} // namespace plenara
