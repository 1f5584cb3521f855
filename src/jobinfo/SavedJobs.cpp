/*
 * Both functions ask the user before touching the job database. SettleOpenJob asks only when the
 * working job holds work, and DeleteSavedJob asks only for a key that is not the working one.
 */
#include "SavedJobs.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Editor.h"
#include "core/Errors.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "tree/JobStore.h"

namespace plenara {

bool SettleOpenJob()
{
    if (!WorkingJobHasWork())
        return true;
    switch (Ask(QStringLiteral("Would you like to save the current job?"), Buttons::YesNoCancel, Icon::Question)) {
    case Answer::Yes:
        // Yes saves only after the number in the editors is accepted (empty when no editors are
        // open); if either step fails, the user stays where they are.
        return AcceptJobNumber(app().editors ? app().editors->jobNumber() : QString()) && SaveJob();
    case Answer::No:
        return true;
    // Cancel, or any answer other than Yes or No, stops.
    default:
        return false;
    }
}

bool DeleteSavedJob(const QString& job)
{
    if (IsWorkingKey(job))
        return false;
    if (Ask(QStringLiteral("Are you sure you want to delete job ") + job + QStringLiteral("?"), Buttons::YesNo,
            Icon::Question) != Answer::Yes)
        return false;
    try {
        DeleteJobRows(app().JobDB, job);
    } catch (...) {
        // In debug mode the failure is raised to the caller instead of being logged and reported.
        if (app().DebugMode)
            throw;
        const QString reason = failureText(DbFile::Job);
        LogException(QStringLiteral("frmOpen"), QStringLiteral("vaOpen_Click(3)"));
        Message(QStringLiteral("Job ") + job + QStringLiteral(" was not deleted. ") + reason, Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace plenara
