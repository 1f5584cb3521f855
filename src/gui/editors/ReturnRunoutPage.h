#pragma once
// The return runout editor on screen (frmReturnRout): the shared runout page with
// the return runout's layout, the junction's flow ratio and Calc. Branch TEL, and
// the return airflow snapshot.
#include "RunoutPageBase.h"
#include "editors/ReturnRunoutEditor.h"
#include "gui/editors/SnapshotLink.h"

namespace plenara {

class ReturnRunoutPage : public RunoutPageBase {
    Q_OBJECT
public:
    explicit ReturnRunoutPage(QWidget* parent = nullptr);

    ReturnRunoutEditor& editor() const { return static_cast<ReturnRunoutEditor&>(ductEditor()); }
    SnapshotWindow* snapshotWindow() const { return m_snapshotLink.window(); }

protected:
    void loaded() override { m_snapshotLink.loaded(); }
    void snapshotClicked(bool down) override { m_snapshotLink.clicked(down); }
    void cfmTyped() override { m_snapshotLink.cfmTyped(); }

private:
    SnapshotLink<ReturnRunoutPage> m_snapshotLink{*this, SnapshotKind::Return};
};

} // namespace plenara
