#include "BoxRefresh.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace plenara {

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
