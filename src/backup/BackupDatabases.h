#pragma once
// The four databases that backup and restore work on as files: closed for the
// work, opened again after every outcome.
namespace plenara {

// Closes FittingDB, JobDB, SettingsDB and NamesDB, in this order.
void CloseBackupDatabases();

// Opens FittingDB, JobDB, NamesDB and SettingsDB again, in this order, each
// followed by the event pump. Harmless when they are open already.
void ReopenBackupDatabases();

} // namespace plenara
