/*
 * Names the thirteen cache settings with their members and fallbacks, and decides which stored or
 * typed values are usable. A typed value passes a stricter text check and then the same rule as a
 * stored one.
 */
#include "SettingValues.h"
#include "Numbers.h"

namespace plenara {

const std::array<CacheOption, 13>& CacheOptions()
{
    static const std::array<CacheOption, 13> options = {{
        {"MinSaMainVel", &SettingsCache::MinSaMainVel, 700},       {"MaxSaMainVel", &SettingsCache::MaxSaMainVel, 900},
        {"MinSaRoomVel", &SettingsCache::MinSaRoomVel, 600},       {"MaxSaRoomVel", &SettingsCache::MaxSaRoomVel, 900},
        {"MinRaMainVel", &SettingsCache::MinRaMainVel, 600},       {"MaxRaMainVel", &SettingsCache::MaxRaMainVel, 700},
        {"MinRaRoomVel", &SettingsCache::MinRaRoomVel, 500},       {"MaxRaRoomVel", &SettingsCache::MaxRaRoomVel, 700},
        {"TargetRaRoomVel", &SettingsCache::TargetRaRoomVel, 600}, {"TargetSaRoomVel", &SettingsCache::TargetSaRoomVel, 700},
        {"TargetRaMainVel", &SettingsCache::TargetRaMainVel, 700}, {"TargetSaMainVel", &SettingsCache::TargetSaMainVel, 800},
        {"CFMperRun", &SettingsCache::CFMperRun, 110},
    }};
    return options;
}

const CacheOption* FindCacheOption(const QString& option)
{
    for (const CacheOption& o : CacheOptions())
        if (option.compare(QLatin1String(o.option), Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

std::optional<int> SettingsCacheValue(const QVariant& stored)
{
    if (!StartsWithNumber(stored))
        return std::nullopt;
    // The range test runs on the rounded value. Written as a negation, it also refuses NaN, since
    // every comparison with NaN is false.
    const double r = RoundHalfEven(LeadingNumber(stored));
    if (!(r >= 1 && r <= 32767))
        return std::nullopt;
    return int(r);
}

std::optional<int> TypedSettingValue(const QString& text)
{
    const QString t = text.trimmed();
    int digits = 0, points = 0;
    // Only ASCII digits, points and a '+' in first place pass. " +12.5 " is trimmed to "+12.5"
    // (three digits, one point) and goes on, while "-5", "1.2.3", "." and "+" are refused.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QLatin1Char('.'))
            ++points;
        else if (!(i == 0 && c == QLatin1Char('+')))
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    return SettingsCacheValue(QVariant(t));
}

} // namespace plenara
