#pragma once
// The trapping convention: a procedure that owns its failures runs its body through
// Trap(); a failure is written to the error log under the procedure's module and
// label and the procedure returns its failure value. Nothing is shown to the user.
#include "AppState.h"
#include "Database.h"
#include "ErrorLog.h"
#include "Errors.h"

#include <exception>
#include <utility>

namespace plenara {

inline void LogException(const QString& module, const QString& label)
{
    try {
        throw;
    } catch (const PlenaraError& e) {
        LogError(QString::number(e.number()), e.description(), e.source(), module, label);
    } catch (const std::exception& e) {
        LogError(QStringLiteral("5"), QString::fromLocal8Bit(e.what()), QStringLiteral("Plenara"), module, label);
    } catch (...) {
        LogError(QStringLiteral("5"), QStringLiteral("Unknown failure"), QStringLiteral("Plenara"), module, label);
    }
}

// The reason of the failure being handled, in the words of the message that
// reports it. A failure of unknown kind reads "Unknown failure", or "unknown
// failure" where the reason goes on a sentence.
enum class LetterCase { Capital, Lower };
inline QString failureText(LetterCase unknown = LetterCase::Capital)
{
    try {
        throw;
    } catch (const PlenaraError& e) {
        return UserReason(e.number(), e.description(), e.source());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return unknown == LetterCase::Lower ? QStringLiteral("unknown failure") : QStringLiteral("Unknown failure");
    }
}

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
