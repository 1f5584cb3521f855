#include "SavedJobs.h"
#include "core/AppState.h"
#include "core/Editor.h"
#include "core/Errors.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "tree/JobStore.h"

namespace plenara {

namespace {

QString reasonOf(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const PlenaraError& p) {
        return p.description();
    } catch (const std::exception& s) {
        return QString::fromLocal8Bit(s.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown failure");
}

} // namespace

bool SettleOpenJob()
{
    if (!WorkingJobHasWork())
        return true;
    switch (Ask(QStringLiteral("Would you like to save the current job?"), Buttons::YesNoCancel, Icon::Question)) {
    case Answer::Yes:
        return AcceptJobNumber(app().editors ? app().editors->jobNumber() : QString()) && SaveJob();
    case Answer::No:
        return true;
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
        if (app().DebugMode)
            throw;
        const QString reason = reasonOf(std::current_exception());
        LogException(QStringLiteral("frmOpen"), QStringLiteral("vaOpen_Click(3)"));
        Message(QStringLiteral("Job ") + job + QStringLiteral(" was not deleted.\r\n\r\n") + reason, Icon::Exclamation);
        return false;
    }
    return true;
}

} // namespace plenara
