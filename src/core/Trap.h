#pragma once
// The trapping convention: a procedure that owns its failures runs its body through
// Trap(); a failure is written to the error log under the procedure's module and
// label and the procedure returns its failure value. Nothing is shown to the user.
#include "AppState.h"
#include "Database.h"
#include "DbFailure.h"
#include "ErrorLog.h"
#include "Errors.h"
#include "Schema.h"

#include <exception>
#include <utility>

namespace plenara {

// about, when given, names what the failure befell ("SR-01 Den in Basement (node
// 3)") ahead of the failure's own description. False when the entry was lost.
inline bool LogException(const QString& module, const QString& label, const QString& about = {})
{
    const QString head = about.isEmpty() ? QString() : about + QStringLiteral(": ");
    try {
        throw;
    } catch (const PlenaraError& e) {
        return LogError(QString::number(e.number()), head + e.description(), e.source(), module, label);
    } catch (const std::exception& e) {
        return LogError(QStringLiteral("5"), head + QString::fromLocal8Bit(e.what()), QStringLiteral("Plenara"), module,
                        label);
    } catch (...) {
        return LogError(QStringLiteral("5"), head + QStringLiteral("Unknown failure"), QStringLiteral("Plenara"),
                        module, label);
    }
}

// What the user reads about the failure being handled (call it inside a catch): the
// reason as a sentence, then what to do for that reason ("The job database is in
// use by another program. Close the other program and try again."). A database
// failure names the database being written or read, with its file name when asked;
// any other failure keeps its own words.
enum class Naming { Plain, WithFileName };
QString failureText(DbFile database, Naming naming = Naming::Plain, Step step = Step::Write);

// Runs body(); on a failure logs it and returns failValue. With DebugMode on the
// failure is passed on so that it surfaces.
template <class R, class F>
R Trap(const QString& module, const QString& label, R failValue, F&& body)
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(module, label);
        return failValue;
    }
}

// The same, with onFailure() called inside the catch before the log entry, so that
// it can keep the failure's words for the caller (failureText).
template <class R, class F, class G>
R Trap(const QString& module, const QString& label, R failValue, F&& body, G&& onFailure)
{
    try {
        return std::forward<F>(body)();
    } catch (...) {
        if (app().DebugMode)
            throw;
        std::forward<G>(onFailure)();
        LogException(module, label);
        return failValue;
    }
}

template <class F>
void TrapVoid(const QString& module, const QString& label, F&& body)
{
    try {
        std::forward<F>(body)();
    } catch (...) {
        if (app().DebugMode)
            throw;
        LogException(module, label);
    }
}

} // namespace plenara
