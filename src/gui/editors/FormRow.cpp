#include "FormRow.h"

#include <QHBoxLayout>
#include <QLabel>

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

} // namespace plenara
