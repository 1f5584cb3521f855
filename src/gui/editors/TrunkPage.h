#pragma once
// A trunk editor on screen (frmTrunk; the return trunk through its own
// configuration): the shared duct page with the trunk's length, its airflow source
// ("Primary Trunk", "CFM Entry" and the typed airflow) and its totals.
#include "DuctPage.h"
#include "editors/TrunkEditor.h"

class QCheckBox;

namespace plenara {

class TrunkPage : public DuctPage {
    Q_OBJECT
public:
    explicit TrunkPage(const TrunkEditorConfig& config = TrunkEditorConfig::supplyTrunk(),
                       const QString& title = QStringLiteral("Supply Trunk or Plenum"), QWidget* parent = nullptr);

    TrunkEditor& editor() const { return static_cast<TrunkEditor&>(ductEditor()); }
    CalcBox* lengthBox() const { return m_length; }
    CalcBox* manualBox() const { return m_manual; }
    QCheckBox* primaryBox() const { return m_primary; }
    QCheckBox* entryBox() const { return m_entry; }

protected:
    void refreshOwn() override;

private:
    CalcBox* m_length;
    CalcBox* m_manual;
    QCheckBox* m_primary;
    QCheckBox* m_entry;
};

} // namespace plenara
