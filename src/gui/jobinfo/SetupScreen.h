#pragma once
// frmSetup, the settings screen of the tree node "Setup": the company data (written
// only by Apply), the tablet drag mode, the load program's path, the velocity limits
// and the name lists. Everything but the company data is stored the moment it
// changes. The screen shows its company boxes to the report page header, applied or
// not.
#include "gui/common/EditorPage.h"
#include "jobinfo/CompanyData.h"

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace plenara {

class NameListTab;
class VelocityTab;

class frmSetup : public EditorPage, public CompanyBoxes {
    Q_OBJECT
public:
    explicit frmSetup(QWidget* parent = nullptr);
    ~frmSetup() override;

    // Fills the screen from the databases again, as at start-up (after a restore):
    // company boxes, tablet drag, path, velocity boxes and the first name list.
    void Reload();
    // The editor contract's load: a node click calls nothing here, so this is the way
    // the core refills the screen (after a restore); it runs Reload.
    void LoadNode(QString& key) override;

    CompanyData companyBoxes() const override;

    // The handlers, by the button's index: 2 to 6 the name lists, 8 "Apply", 9
    // "Cancel", 14 "Select Calorin Path"; any other index does nothing.
    void vaBtn1_Click(int index);
    void chkTabletDrag_Click();

    QTabWidget* SSTab1() const { return m_tabs; }
    QLineEdit* txtcust(int index) const { return m_company[index]; }
    QCheckBox* chkTabletDrag() const { return m_tabletDrag; }
    QLineEdit* fpText1() const { return m_path; }
    QPushButton* vaBtn1(int index) const;
    VelocityTab* velocityTab() const { return m_velocity; }
    NameListTab* namesTab() const { return m_names; }

private:
    void Form_Load();
    QWidget* companyTab();
    void fillCompany(const CompanyData& d);
    void apply();
    void revert();
    void selectCalorinPath();

    QTabWidget* m_tabs;
    std::array<QLineEdit*, CompanyData::FieldCount> m_company{};
    QCheckBox* m_tabletDrag = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_choosePath = nullptr;
    VelocityTab* m_velocity = nullptr;
    NameListTab* m_names = nullptr;
};

} // namespace plenara
