#pragma once
// The fitting family's controls on a duct editor page: picker, the label under it,
// the group list, the fitting and group pictures, the add and remove buttons and the
// fitting list. They show the family's state and hand every user action to it; the
// page lays them out and keeps its own quantity and "Selected Fitting TEL" boxes.
#include <QObject>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

namespace plenara {

class FittingFamily;
class FittingGrid;
class FittingPickerWidget;
class HotSpotPicture;

class FittingFamilyView : public QObject {
    Q_OBJECT
public:
    FittingFamilyView(FittingFamily& family, QWidget* page);

    FittingPickerWidget* picker() const { return m_picker; }
    QLabel* lblType() const { return m_label; }
    QComboBox* groupList() const { return m_groups; }
    HotSpotPicture* groupPicture() const { return m_groupPicture; }
    HotSpotPicture* fittingPicture() const { return m_fittingPicture; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    FittingGrid* grid() const { return m_grid; }

    // Shows the family's state.
    void refresh();

private:
    FittingFamily& m_family;
    FittingPickerWidget* m_picker;
    QLabel* m_label;
    QComboBox* m_groups;
    HotSpotPicture* m_groupPicture;
    HotSpotPicture* m_fittingPicture;
    QPushButton* m_add;
    QPushButton* m_remove;
    FittingGrid* m_grid;
};

} // namespace plenara
