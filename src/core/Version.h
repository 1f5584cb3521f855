#pragma once
#include <QString>

namespace plenara {

constexpr int ProductNumber = 1003;
constexpr int VersionMajor = PLENARA_VERSION_MAJOR;
constexpr int VersionMinor = PLENARA_VERSION_MINOR;
constexpr int VersionRevision = PLENARA_VERSION_PATCH;

// The major version padded to two digits, then minor and revision: 17.1.0 -> "1710".
QString VersionDigits(int major, int minor, int revision);
inline QString VersionDigits() { return VersionDigits(VersionMajor, VersionMinor, VersionRevision); }
// "Version 17.1.0".
QString VersionText();
// The per-user settings section: "1003-17".
QString SettingsSection();

} // namespace plenara
