#pragma once
// The tab "Velocity Setpoints": thirteen boxes whose typed values reach their
// settings rows and the settings cache at once, a note beside each box that says why
// a text was not taken, the fixed noise table, and the four hidden schedule numbers.
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace plenara {

class VelocityTab : public QWidget {
    Q_OBJECT
public:
    explicit VelocityTab(QWidget* parent = nullptr);

    // Each box shows the value in use and no note, as the screen is built.
    void resetBoxes();
    // Fills the boxes from their rows; a box without a row stays as it is. Filling
    // stores nothing.
    void PopSetup();

    QLineEdit* fpDuct(int index) const { return m_boxes[index]; }
    QLabel* note(int index) const { return m_notes[index]; }
    // The hidden schedule-number boxes 10 to 13.
    QSpinBox* fpdsduct(int index) const;

private:
    void fpDuct_Change(int index, const QString& text);
    void fpDuct_EditingFinished(int index);
    void fpdsduct_Change(int index, int value);
    void setNote(int index, const QString& text);
    QWidget* boxCell(int index);
    QWidget* noiseTable();

    std::array<QLineEdit*, 13> m_boxes{};
    std::array<QLabel*, 13> m_notes{};
    std::array<QString, 13> m_inEffect;  // the text last filled or stored
    std::array<QString, 13> m_editStart; // the text in effect when the box's edit began
    std::array<QSpinBox*, 4> m_schedules{};
    bool m_filling = false;
};

} // namespace plenara
