#pragma once
// The thirteen velocity and airflow settings of the settings cache, and the one
// rule for their values: the start-up reading and the velocity boxes both use it,
// so that a value the boxes store is always one the next start-up takes.
#include "AppState.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace plenara {

struct CacheOption {
    const char* option;          // the settings row's Option and the cache member's name
    int SettingsCache::*field;
    int fallback;                // the cache's value while the row is missing or unusable
};

// In the order of the settings cache.
const std::array<CacheOption, 13>& CacheOptions();
// The entry of an option name (any letter case), or nullptr.
const CacheOption* FindCacheOption(const QString& option);

// A stored value1: its leading number rounded halves to even, when that lies from 1
// to 32767. No number, 0 or less (a loop that never ends in the sizing), or more than
// a 16-bit integer holds has no value.
std::optional<int> SettingsCacheValue(const QVariant& stored);

// A value typed into a box: the same rule, and the text must be a plain number
// (digits with at most one point, blanks around it), so that what is stored reads
// back as exactly that number.
std::optional<int> TypedSettingValue(const QString& text);

} // namespace plenara
