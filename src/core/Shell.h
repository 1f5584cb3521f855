#pragma once
// Opening documents and starting programs: the desktop does it; tests record it.
#include <QString>
#include <QStringList>
#include <QUrl>

namespace plenara {

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a document or web address with the program the desktop associates with it.
    virtual bool openUrl(const QUrl& url) = 0;
    // Starts a program without waiting for it; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& args) = 0;
};

// The desktop's own shell (QDesktopServices, QProcess::startDetached).
Shell& DesktopShell();

// The shell in use: app().shell when set, else the desktop's.
Shell& CurrentShell();

// Opens a document of the data folder, given as a path relative to it that begins
// with a separator ("/Plenara_Manual.pdf"). An Internet shortcut (.url) opens the
// web address on its URL= line. A document that is missing, a shortcut without a
// web address and a document that no program opens are told, with the reason.
void ShellOpenDataFile(const QString& relativePath);

} // namespace plenara
