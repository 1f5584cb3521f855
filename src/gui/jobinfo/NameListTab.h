#pragma once
// The tab "Names": five option buttons choose a list, the grid shows its names, and
// the buttons Move Up, Move Down, Add, Update and Delete change it in the database
// at once (through NameListEditor, which holds the list and its current row).
#include "jobinfo/NameListEditor.h"

#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace plenara {

class NameListTab : public QWidget {
    Q_OBJECT
public:
    explicit NameListTab(QWidget* parent = nullptr);

    // Reads list `index` into the grid (the option button's click).
    void optName_Click(int index);
    // The buttons 2 (Move Up) to 6 (Delete) of the screen's button array.
    void onButton(int index);

    QRadioButton* optName(int index) const { return m_options[index]; }
    QTableWidget* vsfg() const { return m_grid; }
    QLineEdit* txtName() const { return m_name; }
    // Buttons 2 to 6, or nullptr.
    QPushButton* button(int index) const;
    const NameListEditor& editor() const { return m_editor; }
    // Says why the list shown could not be read; hidden while it could.
    QLabel* note() const { return m_note; }

private:
    void showList();
    void vsfg_RowColChange();

    NameListEditor m_editor;
    std::array<QRadioButton*, 5> m_options{};
    std::array<QPushButton*, 5> m_buttons{};
    QTableWidget* m_grid;
    QLineEdit* m_name;
    QLabel* m_note;
};

} // namespace plenara
