#pragma once
// A trunk editor on screen (frmTrunk; the return trunk through its own
// configuration): the editor's boxes, the fitting family's controls and the
// fitting list, laid out to fit the editor area. The page only shows the editor's
// values and hands every user action to it.
#include "editors/TrunkEditor.h"
#include "gui/mainwindow/EditorArea.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace plenara {

class CalcBox;
class FittingFamilyView;
class NumberBox;

class TrunkPage : public EditorPage {
    Q_OBJECT
public:
    explicit TrunkPage(const TrunkEditorConfig& config = TrunkEditorConfig::supplyTrunk(),
                       const QString& title = QStringLiteral("Supply Trunk or Plenum"), QWidget* parent = nullptr);

    void LoadNode(QString& key) override;
    void SaveNode() override;
    void PopNames() override;
    QString txtID() const override;
    bool saveFailed() const override { return m_editor.saveFailed(); }
    void RefreshLayout() override;

    TrunkEditor& editor() { return m_editor; }
    FittingFamilyView* family() const { return m_view; }
    QComboBox* nameBox() const { return m_name; }
    QComboBox* materialBox() const { return m_material; }
    CalcBox* lengthBox() const { return m_length; }
    CalcBox* manualBox() const { return m_manual; }
    CalcBox* quantityBox() const { return m_quantity; }
    CalcBox* heightBox() const { return m_height; }
    QCheckBox* primaryBox() const { return m_primary; }
    QCheckBox* entryBox() const { return m_entry; }
    // The shown values by control name ("fpdsinput(8)", "fpdsinput(2)" ...).
    NumberBox* shown(int index) const;

private:
    void refresh();
    void tellStatus(const QString& text);

    TrunkEditor m_editor;
    FittingFamilyView* m_view;
    QComboBox* m_name;
    QComboBox* m_material;
    CalcBox* m_length;
    CalcBox* m_manual;
    CalcBox* m_quantity;
    CalcBox* m_height;
    QCheckBox* m_primary;
    QCheckBox* m_entry;
    NumberBox* m_boxes[9] = {};
    bool m_refreshing = false;
};

} // namespace plenara
