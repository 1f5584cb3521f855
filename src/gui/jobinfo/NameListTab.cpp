/*
 * Keeps a NameListEditor and mirrors it on screen: each option click or list button first copies
 * the name box into the editor, runs the editor's step under TrapVoid, and then redraws everything
 * with showList(). showList() rebuilds the grid, the current cell, the name box, the buttons'
 * enabled state and the note from what the editor reports. The editor numbers rows from 1, with 0
 * for no row, while the grid numbers them from 0; showList() and vsfg_RowColChange() convert
 * between the two.
 */
#include "NameListTab.h"
#include "core/AppState.h"
#include "core/Trap.h"
#include "gui/common/FailureNote.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace plenara {

NameListTab::NameListTab(QWidget* parent)
    : QWidget(parent), m_grid(new QTableWidget(0, 1, this)), m_name(new QLineEdit(this)),
      m_note(NewFailureNote(QStringLiteral("lblUnreadable"), this))
{
    auto* layout = new QHBoxLayout(this);

    auto* lists = new QGroupBox(this);
    auto* lv = new QVBoxLayout(lists);
    for (int i = 0; i < 5; ++i) {
        // Option i takes its caption from NameListChoices entry i, and its click chooses editor
        // list i.
        auto* o = new QRadioButton(QString::fromLatin1(NameListChoices()[i].caption), lists);
        o->setObjectName(QStringLiteral("optName%1").arg(i));
        lv->addWidget(o);
        m_options[i] = o;
        // clicked, not toggled, so the setChecked in optName_Click does not call it again.
        connect(o, &QRadioButton::clicked, this, [this, i] { optName_Click(i); });
    }
    lv->addStretch(1);
    m_options[0]->setChecked(true);
    layout->addWidget(lists);

    m_grid->setObjectName(QStringLiteral("vsfg0"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Name")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setMinimumWidth(260);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { vsfg_RowColChange(); });
    auto* middle = new QVBoxLayout;
    middle->addWidget(m_grid, 1);
    middle->addWidget(m_note);
    layout->addLayout(middle, 1);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Name:"), this));
    m_name->setObjectName(QStringLiteral("txtName"));
    side->addWidget(m_name);
    const char* captions[] = {"Move Up", "Move Down", "Add", "Update", "Delete"};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(captions[i]), this);
        // The buttons are named vaBtn1_2 to vaBtn1_6, the indexes button() and onButton() take.
        b->setObjectName(QStringLiteral("vaBtn1_%1").arg(i + 2));
        side->addWidget(b);
        m_buttons[i] = b;
    }
    side->addStretch(1);
    layout->addLayout(side);
}

QPushButton* NameListTab::button(int index) const
{
    // Example: button(4) is m_buttons[2], Add; 1 or 7 gives nullptr.
    return index >= 2 && index <= 6 ? m_buttons[index - 2] : nullptr;
}

void NameListTab::optName_Click(int index)
{
    if (index < 0 || index >= 5)
        return;
    // Checking the option here makes a call from code match a click.
    m_options[index]->setChecked(true);
    // The editor gets the box's text as it stands before the choice runs.
    m_editor.nameText = m_name->text();
    // A failure is logged under frmSetup, and the list is still drawn after it.
    TrapVoid(QStringLiteral("frmSetup"), QStringLiteral("optName_Click(%1)").arg(index),
             [&] { m_editor.choose(index); });
    // Only the supply trunk list centres its heading.
    m_grid->horizontalHeaderItem(0)->setTextAlignment(index == 3 ? Qt::AlignCenter
                                                                 : Qt::AlignLeft | Qt::AlignVCenter);
    // Drawn after a failed choice too, so the note tells whether the list could be read.
    showList();
}

void NameListTab::showList()
{
    // Blocked so that setRowCount and setCurrentCell do not reach vsfg_RowColChange and overwrite
    // the editor's row and name with the grid's passing states.
    const QSignalBlocker block(m_grid);
    m_grid->setUpdatesEnabled(false);
    const QStringList names = m_editor.names();
    // setRowCount drops rows past the new count; each kept row gets a new item below.
    m_grid->setRowCount(int(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QTableWidgetItem(names[i]);
        m_grid->setItem(i, 0, item);
    }
    // Example: editor row 3 makes grid row 2 current; row 0 clears the current cell.
    if (m_editor.currentRow() > 0)
        m_grid->setCurrentCell(m_editor.currentRow() - 1, 0);
    else
        m_grid->setCurrentCell(-1, -1);
    m_grid->setUpdatesEnabled(true);
    m_name->setText(m_editor.nameText);
    const bool readable = m_editor.readable();
    // All five buttons follow readability, so a list that could not be read cannot be changed.
    for (QPushButton* b : m_buttons)
        b->setEnabled(readable);
    // The empty text hides the note.
    SetFailureNote(m_note, readable ? QString()
                                    : QStringLiteral("The names could not be read. ") + m_editor.unreadableText()
                                          + QStringLiteral(" Choose the list again to read it."));
}

void NameListTab::vsfg_RowColChange()
{
    // Example: grid row 0 becomes editor row 1; no current row, -1, becomes 0.
    m_editor.setCurrentRow(m_grid->currentRow() + 1);
    // The box then shows the name text the editor holds after the row change.
    m_name->setText(m_editor.nameText);
}

void NameListTab::onButton(int index)
{
    // The box is copied first so that Add and Update use what the user typed.
    m_editor.nameText = m_name->text();
    TrapVoid(QStringLiteral("frmSetup"), QStringLiteral("vaBtn1_Click(%1)").arg(index), [&] {
        // Indexes follow the button numbers 2 to 6; any other does nothing but is still redrawn.
        switch (index) {
        case 2: m_editor.moveUp(); break;
        case 3: m_editor.moveDown(); break;
        case 4: m_editor.add(); break;
        case 5: m_editor.update(); break;
        case 6: m_editor.remove(); break;
        default: break;
        }
    });
    // Redrawn after every step, a failed one included.
    showList();
}

} // namespace plenara
