#pragma once
// The red note a list shows in its place while it could not be read: wrapped over
// as many lines as it needs, hidden until there is something to say.
class QLabel;
class QString;
class QWidget;

namespace plenara {

QLabel* NewFailureNote(const QString& objectName, QWidget* parent);

// Shows text on the note, or hides it when text is empty.
void SetFailureNote(QLabel* note, const QString& text);

} // namespace plenara
