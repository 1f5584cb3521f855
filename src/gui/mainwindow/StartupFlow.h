#pragma once
// The start-up hand-over: the database import dialog first (unless the user has
// switched it off), then the splash, InitApp and the main window.
#include <QStringList>
#include <functional>

namespace plenara {

class frmMain;

// Shows the import dialog and continues the start-up when it closes finished.
// Until that dialog exists the start-up continues at once.
using ImportDialogHook = std::function<void(std::function<void()> continueStartup)>;
void SetImportDialogHook(ImportDialogHook hook);

// Reads NoShowDatabaseDialog and either shows the import dialog or continues.
void HandOver(const QStringList& arguments);

// Splash, InitApp, main window. Returns the main window, or nullptr when the start
// ended (a second instance, or a start-up that could not open its databases).
frmMain* StartupContinuation(const QStringList& arguments);

// The main window of the running program, or nullptr.
frmMain* RunningMainWindow();

} // namespace plenara
