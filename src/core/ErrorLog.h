#pragma once
// The error log: "error.log" in the data folder, one quoted line per trapped failure.
#include <QDateTime>
#include <QString>
#include <functional>

namespace plenara {

// The line for one entry, without its CR LF: date, blank, time, then the labelled fields.
QString ErrorLogLine(const QDateTime& when, const QString& number, const QString& description,
                     const QString& source, const QString& module, const QString& label);

// Where the log is, as the user finds it: the data folder's error.log, in the
// system's separators.
QString ErrorLogPath();

// Appends one entry to DataFolder/error.log. Never fails outward, never shows
// anything; false when the entry could not be written (a missing or full disk).
bool LogError(const QString& number, const QString& description, const QString& source,
              const QString& module, const QString& label);

// Tests pin the clock so that a line can be compared byte for byte.
void SetErrorLogClock(std::function<QDateTime()> clock);

} // namespace plenara
