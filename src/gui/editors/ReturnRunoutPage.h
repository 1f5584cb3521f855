#pragma once
// The return runout editor on screen (frmReturnRout): room, airflow, position and
// lengths, the junction's flow ratio and Calc. Branch TEL, the size boxes, the
// fitting family's controls and the fitting list, laid out to fit the editor area.
// The page only shows the editor's values and hands every user action to it.
#include "editors/ReturnRunoutEditor.h"
#include "gui/editors/SnapshotLink.h"
#include "gui/mainwindow/EditorArea.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plenara {

class CalcBox;
class FittingFamilyView;
class NumberBox;

class ReturnRunoutPage : public EditorPage {
    Q_OBJECT
public:
    explicit ReturnRunoutPage(QWidget* parent = nullptr);

    void LoadNode(QString& key) override;
    void SaveNode() override;
    bool saveFailed() const override { return m_editor.saveFailed(); }
    void PopNames() override;
    QString txtID() const override;
    void RefreshLayout() override;

    ReturnRunoutEditor& editor() { return m_editor; }
    FittingFamilyView* family() const { return m_view; }
    QComboBox* nameBox() const { return m_name; }
    QComboBox* materialBox() const { return m_material; }
    QLineEdit* roomBox() const { return m_room; }
    CalcBox* distanceBox() const { return m_distance; }
    CalcBox* lengthBox() const { return m_length; }
    CalcBox* cfmBox() const { return m_cfm; }
    CalcBox* positionBox() const { return m_position; }
    CalcBox* quantityBox() const { return m_quantity; }
    CalcBox* heightBox() const { return m_height; }
    QPushButton* snapshotButton() const { return m_snapshot; }
    SnapshotWindow* snapshotWindow() const { return m_snapshotLink.window(); }
    QLabel* positionLabel() const { return m_positionLabel; }
    // The shown values by control index: fpdsinput(0) to fpdsinput(12).
    NumberBox* shown(int index) const;

private:
    void refresh();
    void tellStatus(const QString& text);

    ReturnRunoutEditor m_editor;
    FittingFamilyView* m_view;
    QComboBox* m_name;
    QComboBox* m_material;
    QLineEdit* m_room;
    CalcBox* m_distance;
    CalcBox* m_length;
    CalcBox* m_cfm;
    CalcBox* m_position;
    CalcBox* m_quantity;
    CalcBox* m_height;
    QPushButton* m_snapshot;
    SnapshotLink<ReturnRunoutPage> m_snapshotLink{*this, SnapshotKind::Return};
    QLabel* m_positionLabel;
    NumberBox* m_boxes[13] = {};
    bool m_refreshing = false;
};

} // namespace plenara
