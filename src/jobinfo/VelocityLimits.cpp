/*
 * Maps the thirteen velocity boxes to their settings rows and to integers in app().cache, fills a
 * box from its row, and stores typed text. A box's one option name is both its row's option and,
 * through FindCacheOption, its cache field. StoreVelocity writes the row first and assigns the
 * cache only after the write returns, so a failed write leaves both as they were.
 */
#include "VelocityLimits.h"
#include "SetupSettings.h"
#include "core/AppState.h"
#include "core/Numbers.h"
#include "core/SettingValues.h"
#include "core/Trap.h"

#include <exception>

namespace plenara {

namespace {
// Returns a reference into app().cache through the member pointer FindCacheOption gives for the
// box's option, so callers both read and assign the value in effect through it; every caller
// checks validIndex first.
int& cacheOf(int index)
{
    const CacheOption* o = FindCacheOption(QString::fromLatin1(VelocityBoxes()[index].option));
    return app().cache.*(o->field);
}

bool validIndex(int index)
{
    return index >= 0 && index < int(VelocityBoxes().size());
}
} // namespace

const std::array<VelocityBox, 13>& VelocityBoxes()
{
    // Built once; the position is the box index: supply rows 0 to 6 (trunk and branch alternating,
    // CFMperRun last), then return rows 7 to 12.
    static const std::array<VelocityBox, 13> boxes = {{
        {"MinSaMainVel", "Min. Velocity", true, true, "FPM"},
        {"MinSaRoomVel", "Min. Velocity", true, false, "FPM"},
        {"MaxSaMainVel", "Max.Velocity", true, true, "FPM"},
        {"MaxSaRoomVel", "Max.Velocity", true, false, "FPM"},
        {"TargetSaMainVel", "Target Velocity", true, true, "FPM"},
        {"TargetSaRoomVel", "Target Velocity", true, false, "FPM"},
        {"CFMperRun", "Default CFM per Runout", true, false, "CFM"},
        {"MinRaMainVel", "Min. Velocity", false, true, "FPM"},
        {"MinRaRoomVel", "Min. Velocity", false, false, "FPM"},
        {"MaxRaMainVel", "Max.Velocity", false, true, "FPM"},
        {"MaxRaRoomVel", "Max.Velocity", false, false, "FPM"},
        {"TargetRaMainVel", "Target Velocity", false, true, "FPM"},
        {"TargetRaRoomVel", "Target Velocity", false, false, "FPM"},
    }};
    return boxes;
}

int VelocityInUse(int index)
{
    // An out-of-range index gives 0 without touching the cache.
    return validIndex(index) ? cacheOf(index) : 0;
}

std::optional<VelocityFill> FillVelocityBox(int index)
{
    if (!validIndex(index))
        return std::nullopt;
    const std::optional<QVariant> v = ReadSetupOption(QString::fromLatin1(VelocityBoxes()[index].option));
    if (!v)
        return std::nullopt;
    // A value the start-up accepted is shown as stored; otherwise the box shows the cache number,
    // e.g. a row holding "fast" with 800 in use shows "800" and a note naming both.
    if (SettingsCacheValue(*v))
        return VelocityFill{v->toString(), {}};
    const QString inUse = QString::number(cacheOf(index));
    return VelocityFill{inUse, QStringLiteral("The stored value \"%1\" is not a number from 1 to 32767; %2 is in use.")
                                   .arg(v->toString(), inUse)};
}

VelocityChange StoreVelocity(int index, const QString& text, const QString& editStart)
{
    if (!validIndex(index))
        return {};
    // Taken before any write, so every failure note names the number in effect when the call
    // began.
    const QString kept = QString::number(cacheOf(index));
    const auto write = [index](const QString& value) {
        WriteSetupOption(QString::fromLatin1(VelocityBoxes()[index].option), value);
    };
    // Called inside the catch of the failed write. When the put-back of the edit's
    // start fails, what the edit stored before stays in effect, and is said so.
    const auto failed = [&](bool putBack = false) {
        const QString reason = failureText(DbFile::Settings);
        LogSetupFailure(QStringLiteral("fpDuct_Change(%1)").arg(index));
        const QString said = putBack ? QStringLiteral("Not stored: %1 %2 is in effect now.")
                                     : QStringLiteral("Not stored: %1 %2 is kept.");
        return VelocityChange{false, false, said.arg(reason, kept)};
    };
    const std::optional<int> value = TypedSettingValue(text);
    if (!value) {
        const std::optional<int> start = SettingsCacheValue(editStart);
        if (!start)
            return {false, false, QStringLiteral("Not stored: enter a number from 1 to 32767. %1 is kept.").arg(kept)};
        // Each refused key comes here: the row is written only when a value typed
        // before it is in effect.
        if (cacheOf(index) != *start) {
            try {
                write(editStart);
            } catch (...) {
                return failed(true);
            }
            // Assigned only after the put-back returned, so a failed write leaves the cache on the
            // prefix the row still holds.
            cacheOf(index) = *start;
        }
        return {false, true, QStringLiteral("Not stored: enter a number from 1 to 32767. %1 is kept.").arg(editStart)};
    }
    const QString stored = FitNumberText(text, 255);
    try {
        write(stored);
    } catch (...) {
        return failed();
    }
    cacheOf(index) = *value;
    return {true, false, {}, stored};
}

} // namespace plenara
