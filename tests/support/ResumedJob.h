#pragma once
// The main window started on a job left open, as a contractor finds it after a
// restart: the reference data installed, the job's rows as the working job, and
// Yes answered to resuming it.
#include "support/EditorJob.h"
#include "gui/mainwindow/MainWindow.h"

#include <QAction>
#include <QSize>
#include <QToolBar>
#include <memory>

namespace plenara::test {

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

// The program killed and started again on the job it left open: the window and its
// pages go without a step of their own (no exit question, no save of the page on
// screen), the job database is opened anew as a start opens it, and the job is
// resumed. Only what the file holds comes back.
inline std::unique_ptr<frmMain> KillAndResume(std::unique_ptr<frmMain>& window, DataRoot& root,
                                              QSize size = QSize(1280, 800))
{
    window.reset();
    const QString path = app().JobDB.path();
    app().JobDB.close();
    app().JobDB.open(path, false);
    return ResumeInMainWindow(root, size);
}

// The button a bar of the window shows for the tool, or nullptr when no bar shows it.
inline QWidget* ToolButton(QWidget& window, const QString& name)
{
    auto* action = window.findChild<QAction*>(name);
    if (!action)
        return nullptr;
    for (QToolBar* bar : window.findChildren<QToolBar*>())
        if (QWidget* button = bar->widgetForAction(action); button && button->isVisible())
            return button;
    return nullptr;
}

} // namespace plenara::test
