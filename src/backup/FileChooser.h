#pragma once
// The save and open dialogs of the backup and restore, behind an interface that
// tests answer. The save dialog asks nothing about an existing file: the backup
// asks that question itself.
#include <QString>

namespace plenara {

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen path, or the empty text when the user cancels.
    virtual QString saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                             const QString& filter) = 0;
    virtual QString openFile(const QString& caption, const QString& folder, const QString& filter) = 0;
};

} // namespace plenara
