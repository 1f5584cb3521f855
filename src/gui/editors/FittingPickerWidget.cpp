/*
 * Shows a FittingPicker as a tab bar of its modes above one labelled drop-down per level.
 * rebuild() recreates the tabs and boxes from the picker's counts. refill() reloads the options
 * and choices whenever the picker reports levelsChanged, and falls back to rebuild() when the
 * counts no longer match. User input goes back to the picker through setMode() and choose(), and
 * m_filling and signal blockers keep the widget's own updates from being sent back as choices.
 */
#include "FittingPickerWidget.h"
#include "DropDown.h"
#include "editors/FittingPicker.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabBar>
#include <QVBoxLayout>

namespace plenara {

FittingPickerWidget::FittingPickerWidget(FittingPicker& picker, QWidget* parent)
    : QWidget(parent), m_picker(picker), m_modes(new QTabBar(this)), m_row(new QHBoxLayout)
{
    setObjectName(QStringLiteral("dd"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_modes->setExpanding(false);
    m_modes->setDrawBase(true);
    layout->addWidget(m_modes);
    layout->addLayout(m_row);
    // While the tabs are being refilled, m_filling suppresses the currentChanged emissions so they
    // are not passed to the picker as a mode choice.
    connect(m_modes, &QTabBar::currentChanged, this, [this](int index) {
        if (!m_filling)
            m_picker.setMode(index);
    });
    connect(&m_picker, &FittingPicker::levelsChanged, this, &FittingPickerWidget::refill);
    rebuild();
}

void FittingPickerWidget::RefreshLayout()
{
    rebuild();
}

void FittingPickerWidget::rebuild()
{
    m_filling = true;
    while (m_modes->count() > 0)
        m_modes->removeTab(0);
    for (int i = 0; i < m_picker.modeCount(); ++i)
        m_modes->addTab(m_picker.mode(i).caption);
    m_modes->setCurrentIndex(m_picker.currentMode());
    m_filling = false;

    // Later: a rebuild may run from within a level box's own signal.
    auto drop = [](QWidget* w) {
        w->hide();
        w->deleteLater();
    };
    for (QWidget* w : m_labels)
        drop(w);
    for (QWidget* w : m_boxes)
        drop(w);
    m_labels.clear();
    m_boxes.clear();
    // This deletes only the layout items (each level's column layout); the widgets are parented to
    // this widget and were scheduled for deletion above.
    while (QLayoutItem* item = m_row->takeAt(0))
        delete item;
    for (int level = 0; level < m_picker.levelCount(); ++level) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(m_picker.levelName(level), this);
        auto* box = new DropDown(this);
        box->setObjectName(QStringLiteral("ddLevel%1").arg(level));
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(4);
        column->addWidget(label);
        column->addWidget(box);
        // The description level is the widest.
        m_row->addLayout(column, m_picker.levelName(level) == QLatin1String("Description") ? 4 : 1);
        m_labels << label;
        m_boxes << box;
        connect(box, &QComboBox::activated, this, [this, level, box](int index) {
            // Index 0 is the blank "nothing chosen" entry, so picking it sends nothing to the
            // picker.
            if (index > 0)
                m_picker.choose(level, box->itemText(index));
        });
    }
    refill();
}

void FittingPickerWidget::refill()
{
    // After a rebuild the counts match the picker, so the nested refill() call does the filling
    // and does not rebuild again.
    if (m_boxes.size() != m_picker.levelCount() || m_modes->count() != m_picker.modeCount()) {
        rebuild();
        return;
    }
    m_filling = true;
    m_modes->setCurrentIndex(m_picker.currentMode());
    m_filling = false;
    for (int level = 0; level < m_boxes.size(); ++level) {
        QComboBox* box = m_boxes[level];
        m_labels[level]->setText(m_picker.levelName(level));
        // The blocker keeps clearing and refilling the box from emitting its signals.
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString()); // nothing chosen at this level
        box->addItems(m_picker.options(level));
        const QString chosen = m_picker.choice(level);
        int at = chosen.isEmpty() ? 0 : box->findText(chosen, Qt::MatchExactly);
        // A choice that is not among the offered options is appended, so the box still shows it.
        if (at < 0) {
            box->addItem(chosen);
            at = box->count() - 1;
        }
        box->setCurrentIndex(at);
        // A box holding only the blank entry has nothing to offer and is disabled.
        box->setEnabled(box->count() > 1);
    }
}

} // namespace plenara
