#pragma once
// frmRunout on screen: the shared runout page with the supply runout's layout, the
// distance caption naming the trunk and the supply airflow snapshot.
#include "RunoutPageBase.h"
#include "editors/RunoutEditor.h"
#include "gui/editors/SnapshotLink.h"

namespace plenara {

class RunoutPage : public RunoutPageBase {
    Q_OBJECT
public:
    explicit RunoutPage(QWidget* parent = nullptr);

    RunoutEditor& editor() const { return static_cast<RunoutEditor&>(ductEditor()); }
    // fpDS3(0) distance, (1) quantity, (2) length, (3) height, (4) CFM, (5) position.
    CalcBox* input(int index) const { return DuctPage::input(QStringLiteral("fpDS3(%1)").arg(index)); }
    QLabel* distanceLabel() const { return m_distanceLabel; }
    SnapshotWindow* snapshotWindow() const { return m_snapshotLink.window(); }

protected:
    void refreshOwn() override;
    void loaded() override { m_snapshotLink.loaded(); }
    void snapshotClicked(bool down) override { m_snapshotLink.clicked(down); }
    void cfmTyped() override { m_snapshotLink.cfmTyped(); }

private:
    QLabel* m_distanceLabel;
    SnapshotLink<RunoutPage> m_snapshotLink{*this, SnapshotKind::Supply};
};

} // namespace plenara
