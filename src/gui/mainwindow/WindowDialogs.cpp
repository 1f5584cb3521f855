#include "WindowDialogs.h"
#include "MainWindow.h"

namespace plenara {

// File > Open: the open-job dialog.
void WindowDialogs::OpenJob()
{
}

// Reports: the report form.
void WindowDialogs::Reports()
{
}

// Reports > System.
void WindowDialogs::SystemReport()
{
}

// The job check's list, rebuilt.
bool WindowDialogs::JobCheckGenerate()
{
    return false;
}

// The job check's window beside the main window.
void WindowDialogs::ShowJobCheck()
{
}

// File > Backup.
void WindowDialogs::Backup()
{
}

// File > Restore.
void WindowDialogs::Restore()
{
}

} // namespace plenara
