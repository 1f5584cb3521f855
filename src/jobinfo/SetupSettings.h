#pragma once
// The settings screen's own rows of table settings (Form 'frmSetup'): the tablet
// drag mode, the load program's path and the four schedule numbers. A row is looked
// up by its option name in any letter case; a change edits the first row of the
// option or adds one. A program-wide value follows a row only once it is written.
#include <QString>
#include <QVariant>
#include <array>
#include <exception>
#include <optional>

namespace plenara {

// value1 of the option's first row (Null stays Null); nullopt when there is no row.
// Raises on a database failure.
std::optional<QVariant> ReadSetupOption(const QString& option);
// Writes value1 (and value2 when given) into the option's first row, adding the row
// (Form "frmSetup") when there is none. Raises on a failure; nothing is written then.
void WriteSetupOption(const QString& option, const QVariant& value1, const std::optional<QVariant>& value2 = {});

// "Tablet Drag Mode": stores "1" or "0", then sets TabletDrag.
void StoreTabletDrag(bool on);
// The flag as the row gives it: true exactly when value1 is 1; false without a row.
bool ReadTabletDrag();

// "Select Calorin Path": stores the path and "Path Set", then sets CalorinPath.
void StoreCalorinPath(const QString& path);
// The file chooser's filter: its description and its one pattern, loaddata.mdb.
QString CalorinPathFilter();

// The four schedule numbers by hidden box 10 to 13: SysSaSch, RoomSaSch, SysRaSch,
// RoomRaSch (supply trunk, supply branch, return trunk, return branch).
const std::array<const char*, 4>& ScheduleOptions();
// The option of a box 10 to 13, or the empty text.
QString ScheduleOption(int box);
void StoreScheduleNumber(int box, int value);

// Logs a failure caught in a handler of the settings screen under its label.
void LogSetupFailure(const QString& label);

} // namespace plenara
