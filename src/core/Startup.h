#pragma once
// Start-up and shut-down without the windows: the instance lock, the data folder's
// files, opening the five databases, the settings cache and the table check.
#include <QString>
#include <QStringList>
#include <functional>

namespace plenara {

enum class InitResult { Ok, SecondInstance, Failed };

// The message a second instance shows before it ends.
QString SecondInstanceMessage();

// Takes the one-instance lock in the data folder (made when missing) before any
// database file is touched. False when another instance holds it.
bool AcquireInstanceLock();
void ReleaseInstanceLock();

// The per-user setting NoShowDatabaseDialog (QSettings "murtsek", group "1003-17");
// missing or not "True" reads false.
bool ReadNoShowDatabaseDialog();
void WriteNoShowDatabaseDialog(bool value);

// Copies every reference file missing in the data folder from the installed
// reference data, and creates a missing job, settings or names database with its
// full schema. An existing file is never overwritten.
void InstallMissingDataFiles();

// Sets DataFolder, takes the instance lock (a second instance shows its message and
// gets SecondInstance, nothing opened), installs missing files, opens the five
// databases in order, makes the CalorinPath row, reads the settings cache, runs the
// table check and the command-line switch. relayoutMainBar is called when the
// "/debugno" switch asks the main window to lay its bar out again.
InitResult InitApp(const QStringList& arguments, const std::function<void()>& relayoutMainBar = {});

// Reads the settings cache and CalorinPath from the settings database.
void ReadSettingsCache();

// Clears DebugMode; with "/debugno" on the command line also says so.
void CheckDebugSwitch(const QStringList& arguments, const std::function<void()>& relayoutMainBar = {});

// Closes JobDB, NamesDB, SettingsDB, DuctConvDB and FittingDB, in this order.
void CloseDatabases();

} // namespace plenara
