/*
 * Builds the layout parts the duct pages share. DuctSizeGroup makes a five-row form, with each box
 * paired with its unit through WithUnit. LayOutDuctPage stacks the title, the name row, a middle
 * row of fittings beside the right-hand column, and the fitting list.
 */
#include "DuctPageLayout.h"
#include "FormRow.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace plenara {

QGroupBox* DuctSizeGroup(QWidget* parent, QWidget* round, QWidget* velocity, QWidget* final, QWidget* height,
                         QWidget* width)
{
    auto* size = new QGroupBox(QStringLiteral("Size"), parent);
    auto* sl = new QFormLayout(size);
    sl->addRow(QStringLiteral("Round Size"), WithUnit(round, QStringLiteral("in"), parent));
    sl->addRow(QStringLiteral("Velocity"), WithUnit(velocity, QStringLiteral("FPM"), parent));
    sl->addRow(QStringLiteral("Final Size"), WithUnit(final, QStringLiteral("in"), parent));
    sl->addRow(QStringLiteral("Duct Height"), WithUnit(height, QStringLiteral("in"), parent));
    sl->addRow(QStringLiteral("Duct Width"), WithUnit(width, QStringLiteral("in"), parent));
    return size;
}

void LayOutDuctPage(QWidget* page, QWidget* title, QComboBox* name, QWidget* fittings,
                    const QList<QWidget*>& rightGroups, int rightStretch, QWidget* list)
{
    auto* right = new QVBoxLayout;
    for (QWidget* g : rightGroups)
        right->addWidget(g);
    // The trailing stretch keeps the right-hand groups at the top of their column.
    right->addStretch(1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), page));
    nameRow->addWidget(name, 1);

    auto* middle = new QHBoxLayout;
    // Extra width is shared 3 to rightStretch, e.g. a rightStretch of 2 gives the fittings three
    // fifths.
    middle->addWidget(fittings, 3);
    middle->addLayout(right, rightStretch);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addLayout(nameRow);
    // Extra height is shared 3 to 2 between the middle row and the fitting list.
    layout->addLayout(middle, 3);
    layout->addWidget(list, 2);
}

} // namespace plenara
