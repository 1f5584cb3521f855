#pragma once
// The save and open dialogs of the backup and restore as the desktop shows them.
// The save dialog asks nothing about an existing file: the backup asks itself.
#include "backup/FileChooser.h"

#include <QPointer>
#include <QWidget>

namespace plenara {

class DialogFileChooser : public FileChooser {
public:
    explicit DialogFileChooser(QWidget* parent) : m_parent(parent) {}
    QString saveFile(const QString& caption, const QString& folder, const QString& proposedName,
                     const QString& filter) override;
    QString openFile(const QString& caption, const QString& folder, const QString& filter) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace plenara
