#pragma once
// frmSystem on screen: the name box, the load-program system list with its design
// airflow, the blower data and the twelve component losses in calculator boxes, and
// the results (CPL, ASP, TEL, FR and the installed runout airflows). The page shows
// SystemEditor's values and hands it every change.
#include "editors/SystemEditor.h"
#include "gui/common/NodeEditorPage.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;

namespace plenara {

class CalcBox;

class SystemPage : public NodeEditorPage {
    Q_OBJECT
public:
    explicit SystemPage(QWidget* parent = nullptr);

    void LoadNode(QString& key) override;
    void SaveNode() override;
    void PopNames() override;
    QString txtID() const override { return m_logic.txtID(); }
    bool saveFailed() const override { return m_logic.saveFailed(); }

    SystemEditor& logic() { return m_logic; }
    QComboBox* nameBox() const { return m_name; }
    QComboBox* loadSystemBox() const { return m_loadSystem; }
    // Under the load system while the job is linked to no load job.
    QLabel* linkNoticeLabel() const { return m_linkNotice; }
    // fpDS3(3) to fpDS3(16); other indexes give nullptr.
    CalcBox* fpDS3(int index) const;
    // fptduct(0) to fptduct(7).
    QLineEdit* fptduct(int index) const { return m_results.at(size_t(index)); }

private:
    void refresh();

    SystemEditor m_logic; // the page base keeps a reference, used only after construction
    QComboBox* m_name;
    QComboBox* m_loadSystem;
    QLabel* m_linkNotice;
    std::array<CalcBox*, 17> m_boxes{};
    std::array<QLineEdit*, 8> m_results{};
    bool m_refreshing = false;
};

} // namespace plenara
