#pragma once
// frmRunout on screen: the supply runout editor's boxes, the fitting family's
// controls and the fitting list, laid out to fit the editor area. The page only
// shows the editor's values and hands every user action to it.
#include "editors/RunoutEditor.h"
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

class RunoutPage : public EditorPage {
    Q_OBJECT
public:
    explicit RunoutPage(QWidget* parent = nullptr);

    void LoadNode(QString& key) override;
    void SaveNode() override;
    void PopNames() override;
    QString txtID() const override;
    void RefreshLayout() override;

    RunoutEditor& editor() { return m_editor; }
    FittingFamilyView* family() const { return m_view; }
    QComboBox* nameBox() const { return m_name; }
    QComboBox* materialBox() const { return m_material; }
    QLineEdit* roomBox() const { return m_room; }
    // fpDS3(0) distance, (1) quantity, (2) length, (3) height, (4) CFM, (5) position.
    CalcBox* input(int index) const;
    // fpdsinput(0) to (7), shown values.
    NumberBox* shown(int index) const;
    QLabel* distanceLabel() const { return m_distanceLabel; }
    QLabel* positionLabel() const { return m_positionLabel; }
    QPushButton* snapshotButton() const { return m_snapshot; }
    SnapshotWindow* snapshotWindow() const { return m_snapshotLink.window(); }

private:
    void refresh();
    void tellStatus(const QString& text);

    RunoutEditor m_editor;
    FittingFamilyView* m_view;
    QComboBox* m_name;
    QComboBox* m_material;
    QLineEdit* m_room;
    CalcBox* m_inputs[6] = {};
    NumberBox* m_boxes[8] = {};
    QLabel* m_distanceLabel;
    QLabel* m_positionLabel;
    QPushButton* m_snapshot;
    SnapshotLink<RunoutPage> m_snapshotLink{*this, SnapshotKind::Supply};
    bool m_refreshing = false;
};

} // namespace plenara
