#include "DuctPageLayout.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace plenara {

QWidget* WithUnit(QWidget* box, const QString& unit, QWidget* parent, QWidget* extra)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(box, 1);
    auto* u = new QLabel(unit, w);
    // Every unit column as wide as the widest unit, so the boxes line up.
    u->setMinimumWidth(u->fontMetrics().horizontalAdvance(QStringLiteral("FPM ")));
    l->addWidget(u);
    if (extra)
        l->addWidget(extra);
    return w;
}

void WrapCaption(QLabel* caption)
{
    caption->setWordWrap(true);
    caption->setFixedWidth(caption->fontMetrics().horizontalAdvance(QStringLiteral("Position on Return")));
}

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
    right->addStretch(1);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name:"), page));
    nameRow->addWidget(name, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(fittings, 3);
    middle->addLayout(right, rightStretch);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title);
    layout->addLayout(nameRow);
    layout->addLayout(middle, 3);
    layout->addWidget(list, 2);
}

void SetIfDifferent(QLineEdit* box, const QString& text)
{
    if (box->text() != text)
        box->setText(text);
}

void ShowNames(QComboBox* box, const QStringList& names, const QString& name)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown << box->itemText(i);
    if (box->currentText() == name && shown == names)
        return;
    const QSignalBlocker b(box);
    // A name renamed or moved on the settings screen changes the list, not its count.
    if (shown != names) {
        box->clear();
        box->addItems(names);
    }
    box->setEditText(name);
}

} // namespace plenara
