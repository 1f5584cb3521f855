#pragma once
// What the duct editor pages lay out alike: a box with its unit, the Size group
// and the page around the fittings and the right-hand column.
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;

class QGroupBox;
class QWidget;

namespace plenara {

// The widest number a duct page's box shows: a five-digit airflow or length with
// two decimals. Every box keeps room for it.
inline QString WidestDuctNumber() { return QStringLiteral("00000.00"); }

// A caption that names a trunk ("Distance on Supply Trunk ST- 01"): it wraps at a
// fixed width, so that a long name neither widens the page nor squeezes the boxes
// beside it (a form gives a caption its whole one-line width before its field).
void WrapCaption(QLabel* caption);

// A box with its unit to the right (and an extra widget after the unit).
QWidget* WithUnit(QWidget* box, const QString& unit, QWidget* parent, QWidget* extra = nullptr);

// "Size": Round Size, Velocity, Final Size, Duct Height and Duct Width with units.
QGroupBox* DuctSizeGroup(QWidget* parent, QWidget* round, QWidget* velocity, QWidget* final, QWidget* height,
                         QWidget* width);

// The page: title, the name row, the fittings beside the right-hand groups, the
// fitting list at the bottom.
void LayOutDuctPage(QWidget* page, QWidget* title, QComboBox* name, QWidget* fittings,
                    const QList<QWidget*>& rightGroups, int rightStretch, QWidget* list);

// Sets a box's text only when it differs, so that no change is reported for nothing.
void SetIfDifferent(QLineEdit* box, const QString& text);

// The name box shows the list of default names and the node's name, without
// reporting a change.
void ShowNames(QComboBox* box, const QStringList& names, const QString& name);

} // namespace plenara
