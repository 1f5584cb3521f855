#pragma once
// The tab "Velocity Setpoints": thirteen boxes whose typed values reach their
// settings rows and the settings cache at once, the status line under them that says
// which box did not take a text and what it keeps (a box shows what it keeps at
// once), the fixed noise table, and the four hidden schedule numbers.
#include <QList>
#include <QWidget>
#include <array>

class QLineEdit;
class QSpinBox;

namespace plenara {

class RefusalGuard;
class StatusLine;

class VelocityTab : public QWidget {
    Q_OBJECT
public:
    explicit VelocityTab(QWidget* parent = nullptr);

    // Each box shows the value in use and nothing is told, as the screen is built.
    void resetBoxes();
    // Fills the boxes from their rows; a box without a row stays as it is. Filling
    // stores nothing.
    void PopSetup();

    QLineEdit* fpDuct(int index) const { return m_boxes[index]; }
    // What the status line says of a box; empty when nothing.
    QString note(int index) const { return m_notes[index]; }
    // The tab's one line under its boxes: a fixed height, so no row moves when it talks.
    StatusLine* statusLine() const { return m_line; }
    // The hidden schedule-number boxes 10 to 13.
    QSpinBox* fpdsduct(int index) const;

private:
    void fpDuct_Change(int index, const QString& text);
    void fpDuct_EditingFinished(int index);
    void fpdsduct_Change(int index, int value);
    void setNote(int index, const QString& text);
    void showNotes();
    QWidget* boxCell(int index);
    QWidget* noiseTable();

    std::array<QLineEdit*, 13> m_boxes{};
    std::array<RefusalGuard*, 13> m_guards{};
    std::array<QString, 13> m_notes;
    QList<int> m_toldOrder; // the boxes with a note, the latest told first
    StatusLine* m_line = nullptr;
    std::array<QString, 13> m_inEffect;  // the text last filled or stored
    std::array<QString, 13> m_editStart; // the text in effect when the box's edit began
    std::array<QSpinBox*, 4> m_schedules{};
    bool m_filling = false;
};

} // namespace plenara
