#pragma once
// How the duct editor pages are laid out alike: the room every box keeps, the Size
// group and the page around the fittings and the right-hand column.
#include <QList>
#include <QString>

class QComboBox;
class QGroupBox;
class QWidget;

namespace plenara {

// The widest number a duct page's box shows: a five-digit airflow or length with
// two decimals. Every box keeps room for it.
inline QString WidestDuctNumber() { return QStringLiteral("00000.00"); }

// "Size": Round Size, Velocity, Final Size, Duct Height and Duct Width with units.
QGroupBox* DuctSizeGroup(QWidget* parent, QWidget* round, QWidget* velocity, QWidget* final, QWidget* height,
                         QWidget* width);

// The page: title, the name row, the fittings beside the right-hand groups, the
// fitting list at the bottom.
void LayOutDuctPage(QWidget* page, QWidget* title, QComboBox* name, QWidget* fittings,
                    const QList<QWidget*>& rightGroups, int rightStretch, QWidget* list);

} // namespace plenara
