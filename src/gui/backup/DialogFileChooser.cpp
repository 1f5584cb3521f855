/*
 * Shows the desktop's save and open dialogs for the backup and restore, starting in the given
 * folder or, when it is empty, the home folder.
 */
#include "DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>

namespace plenara {

QString DialogFileChooser::saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                                    const QString& filter)
{
    // cleanPath folds the joining slash: a folder of "/data/" and a proposed name of "x.zip" start
    // the dialog at "/data/x.zip", not "/data//x.zip".
    const QString start = (folder.isEmpty() ? QDir::homePath() : folder) + QLatin1Char('/') + proposedName;
    return QFileDialog::getSaveFileName(m_parent, caption, QDir::cleanPath(start), filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

QString DialogFileChooser::openFile(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, folder.isEmpty() ? QDir::homePath() : folder, filter);
}

} // namespace plenara
