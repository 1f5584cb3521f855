#pragma once
// What the supply and return runout pages share on top of the duct page: the room
// box, the distance, length, airflow and position boxes, the TEL values, the
// position caption and the snapshot button ("..."). A page lays these out in its
// own "Runout" group and links the button to its airflow snapshot.
#include "DuctPage.h"
#include "editors/RunoutEditorBase.h"

class QLineEdit;
class QPushButton;

namespace plenara {

struct RunoutPageConfig {
    DuctPageConfig page;
    QString lengthBox; // the length box's control name
};

class RunoutPageBase : public DuctPage {
    Q_OBJECT
public:
    QLineEdit* roomBox() const { return m_room; }
    CalcBox* distanceBox() const { return m_distance; }
    CalcBox* lengthBox() const { return m_length; }
    CalcBox* cfmBox() const { return m_cfm; }
    CalcBox* positionBox() const { return m_position; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QPushButton* snapshotButton() const { return m_snapshot; }

protected:
    RunoutPageBase(std::unique_ptr<RunoutEditorBase> editor, const RunoutPageConfig& config, QWidget* parent);

    RunoutEditorBase& runoutEditor() const { return static_cast<RunoutEditorBase&>(ductEditor()); }
    void refreshOwn() override;
    // The "..." button was clicked and is now down or up.
    virtual void snapshotClicked(bool down) = 0;
    // The airflow box took a key, a calculation or a put-back: an open snapshot
    // follows what the runout now carries.
    virtual void cfmTyped() = 0;

private:
    QLineEdit* m_room;
    CalcBox* m_distance;
    CalcBox* m_length;
    CalcBox* m_cfm;
    CalcBox* m_position;
    QLabel* m_positionLabel;
    QPushButton* m_snapshot;
};

} // namespace plenara
