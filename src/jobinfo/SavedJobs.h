#pragma once
// What the open-job dialog does to the job database: the question about the open
// job before another replaces it, and the deletion of a saved job.
#include <QString>

namespace plenara {

// Before a saved job replaces the open one: when the open job holds work, asks
// "Would you like to save the current job?" as the program's close does. True to
// go on (nothing to lose, saved, or No); false to stay (Cancel, a number the job
// rule refuses, a save that failed).
bool SettleOpenJob();

// Asks and deletes the saved job's rows of every job table in one transaction.
// True when deleted; a failure deletes nothing and is told. The working rows are
// never touched.
bool DeleteSavedJob(const QString& job);

} // namespace plenara
