#include "WindowDialogs.h"
#include "MainWindow.h"
#include "gui/backup/BackupDialog.h"
#include "gui/backup/RestoreDialog.h"
#include "gui/jobinfo/OpenJobDialog.h"
#include "gui/reports/JobCheckWindow.h"
#include "gui/reports/ReportForm.h"
#include "gui/reports/ReportRunner.h"
#include "reports/arSystemReport.h"

namespace plenara {

// File > Open: the open-job dialog.
void WindowDialogs::OpenJob()
{
    frmOpen::showOpen(m_window);
}

// Reports: the report form.
void WindowDialogs::Reports()
{
    frmReports form(m_window);
    if (form.Form_Load())
        form.exec();
}

// Reports > System: the design-data layout by itself, with no system named.
void WindowDialogs::SystemReport()
{
    ShowReport(std::make_shared<arSystemReport>(), ReportOutput::Preview, m_window);
}

// The job check's list, rebuilt.
bool WindowDialogs::JobCheckGenerate()
{
    return frmVerolan::RunFromTool();
}

// The job check's window beside the main window.
void WindowDialogs::ShowJobCheck()
{
    frmVerolan::ShowOnTop();
}

// File > Backup.
void WindowDialogs::Backup()
{
    frmBackup dialog(m_window);
    dialog.exec();
}

// File > Restore.
void WindowDialogs::Restore()
{
    frmRestore dialog(m_window);
    dialog.exec();
}

} // namespace plenara
