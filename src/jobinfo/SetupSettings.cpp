/*
 * Reads and writes the setup options as settings rows under the form name frmSetup. For the
 * tablet-drag flag and the load-program path, it also updates the in-memory state held by the tree
 * and app objects.
 */
#include "SetupSettings.h"
#include "core/AppState.h"
#include "tree/TreeState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/SettingsRows.h"
#include "core/Trap.h"

namespace plenara {

namespace {
const QString setupForm = QStringLiteral("frmSetup");
} // namespace

std::optional<QVariant> ReadSetupOption(const QString& option)
{
    return ReadSettingsRow(app().SettingsDB, setupForm, option);
}

void WriteSetupOption(const QString& option, const QVariant& value1, const std::optional<QVariant>& value2)
{
    WriteSettingsRow(app().SettingsDB, setupForm, option, value1, value2);
}

void StoreTabletDrag(bool on)
{
    WriteSetupOption(QStringLiteral("TabletDrag"), on ? QStringLiteral("1") : QStringLiteral("0"));
    // The in-memory flag is set only after the write returns.
    treeState().TabletDrag = on;
}

bool ReadTabletDrag()
{
    const std::optional<QVariant> v = ReadSetupOption(QStringLiteral("TabletDrag"));
    // Off when the option is missing or empty; on only when its leading number is 1.
    return v && !IsEmptyValue(*v) && LeadingNumber(*v) == 1;
}

void StoreCalorinPath(const QString& path)
{
    WriteSetupOption(QStringLiteral("CalorinPath"), path, QVariant(QStringLiteral("Path Set")));
    // The app state takes the new path only after the settings row has been written.
    app().CalorinPath = path;
}

QString CalorinPathFilter()
{
    return QStringLiteral("Calorin Data File (loaddata.mdb)");
}

const std::array<const char*, 4>& ScheduleOptions()
{
    static const std::array<const char*, 4> options = {"SysSaSch", "RoomSaSch", "SysRaSch", "RoomRaSch"};
    return options;
}

QString ScheduleOption(int box)
{
    // Boxes 10 to 13 map in order onto the four schedule options, so box 12 gives SysRaSch; any
    // other box gives an empty name.
    if (box < 10 || box > 13)
        return {};
    return QString::fromLatin1(ScheduleOptions()[box - 10]);
}

void StoreScheduleNumber(int box, int value)
{
    const QString option = ScheduleOption(box);
    // A box outside 10..13 has no option name and writes nothing.
    if (!option.isEmpty())
        WriteSetupOption(option, QString::number(value));
}

void LogSetupFailure(const QString& label)
{
    LogException(QStringLiteral("frmSetup"), label);
}

} // namespace plenara
