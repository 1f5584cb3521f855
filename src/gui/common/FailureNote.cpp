/*
 * Builds and updates the red note a list shows while it cannot be read: created hidden and
 * word-wrapped, then shown or hidden by whether its text is empty.
 */
#include "FailureNote.h"

#include <QLabel>

namespace plenara {

QLabel* NewFailureNote(const QString& objectName, QWidget* parent)
{
    auto* note = new QLabel(parent);
    note->setObjectName(objectName);
    note->setWordWrap(true);
    QPalette p = note->palette();
    p.setColor(QPalette::WindowText, QColor(192, 0, 0));
    note->setPalette(p);
    note->hide();
    return note;
}

void SetFailureNote(QLabel* note, const QString& text)
{
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

} // namespace plenara
