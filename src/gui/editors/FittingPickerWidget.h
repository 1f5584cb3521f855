#pragma once
// The drill-down fitting picker on screen: the two ways of narrowing as tabs
// ("Type Selection", "Number Selection") and one list per level, side by side, each
// offering what the levels before it leave.
#include <QList>
#include <QWidget>

class QComboBox;
class QLabel;
class QTabBar;
class QHBoxLayout;

namespace plenara {

class FittingPicker;

class FittingPickerWidget : public QWidget {
    Q_OBJECT
public:
    FittingPickerWidget(FittingPicker& picker, QWidget* parent = nullptr);

    // Lays the lists out again for the present levels and choices.
    void RefreshLayout();
    QComboBox* levelBox(int level) const { return m_boxes.value(level); }
    QTabBar* modes() const { return m_modes; }

private:
    void rebuild();
    void refill();

    FittingPicker& m_picker;
    QTabBar* m_modes;
    QHBoxLayout* m_row;
    QList<QLabel*> m_labels;
    QList<QComboBox*> m_boxes;
    bool m_filling = false;
};

} // namespace plenara
