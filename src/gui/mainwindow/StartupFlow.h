#pragma once
// The start-up hand-over: the database import dialog first (unless the user has
// switched it off), then the splash, InitApp and the main window.
#include <QStringList>

namespace plenara {

class frmMain;

// Reads NoShowDatabaseDialog and either shows the import window of an older
// installation (after taking the one-instance lock, so that a second first start
// cannot replace files under it) or continues the start-up at once.
void HandOver(const QStringList& arguments);

// Splash, InitApp, main window. Returns the main window, or nullptr when the start
// ended (a second instance, or a start-up that could not open its databases).
frmMain* StartupContinuation(const QStringList& arguments);

// The main window of the running program, or nullptr.
frmMain* RunningMainWindow();

} // namespace plenara
