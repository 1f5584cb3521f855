#pragma once
// A page's refresh shows the editor's values without reporting a change to it.
#include <QString>
#include <QStringList>

class QComboBox;
class QLineEdit;

namespace plenara {

// Sets a box's text only when it differs, so that no change is reported for nothing.
void SetIfDifferent(QLineEdit* box, const QString& text);

// The name box shows the list of default names and the node's name, without
// reporting a change.
void ShowNames(QComboBox* box, const QStringList& names, const QString& name);

} // namespace plenara
