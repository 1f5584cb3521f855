#pragma once
// The main window started on a job left open, as a contractor finds it after a
// restart: the reference data installed, the job's rows as the working job, and
// Yes answered to resuming it.
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/Startup.h"
#include "gui/mainwindow/MainWindow.h"

#include <QSize>
#include <memory>

namespace plenara::test {

// The data folder with every database open and the job's rows as the working job.
inline void OpenDataWithWorkingJob(DataRoot& root, const QString& nodes)
{
    InstallMissingDataFiles();
    root.openAll();
    InsertNodes(nodes);
}

// The main window resuming the working job, shown at a laptop's size.
inline std::unique_ptr<frmMain> ResumeInMainWindow(DataRoot& root, QSize size = QSize(1280, 800))
{
    root.prompter.answers = {Answer::Yes};
    auto window = std::make_unique<frmMain>();
    window->load();
    window->resize(size);
    window->show();
    return window;
}

} // namespace plenara::test
