#include "SetupSettings.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Trap.h"

namespace plenara {

namespace {
// Owner and option compare without regard to case, whatever the column declares.
const QString firstRowOf = QStringLiteral(
    "SELECT rowid, value1 FROM settings WHERE Form='frmSetup' COLLATE NOCASE AND \"Option\"=? COLLATE NOCASE "
    "ORDER BY rowid LIMIT 1");
} // namespace

std::optional<QVariant> ReadSetupOption(const QString& option)
{
    const Row r = app().SettingsDB.first(firstRowOf, {option});
    if (r.isEmpty())
        return std::nullopt;
    return r.value(1);
}

void WriteSetupOption(const QString& option, const QVariant& value1, const std::optional<QVariant>& value2)
{
    Db& db = app().SettingsDB;
    // The write comes first, so that a busy file is waited for before giving up.
    Transaction tx(db);
    const QString first = QStringLiteral(
        "(SELECT rowid FROM settings WHERE Form='frmSetup' COLLATE NOCASE AND \"Option\"=? COLLATE NOCASE "
        "ORDER BY rowid LIMIT 1)");
    const int changed =
        value2 ? db.exec(QStringLiteral("UPDATE settings SET value1=?, value2=? WHERE rowid=") + first,
                         {value1, *value2, option})
               : db.exec(QStringLiteral("UPDATE settings SET value1=? WHERE rowid=") + first, {value1, option});
    if (changed == 0)
        db.exec(QStringLiteral("INSERT INTO settings (Form, \"Option\", value1, value2) VALUES ('frmSetup', ?, ?, ?)"),
                {option, value1, value2.value_or(QVariant())});
    tx.commit();
}

void StoreTabletDrag(bool on)
{
    WriteSetupOption(QStringLiteral("TabletDrag"), on ? QStringLiteral("1") : QStringLiteral("0"));
    app().TabletDrag = on;
}

bool ReadTabletDrag()
{
    const std::optional<QVariant> v = ReadSetupOption(QStringLiteral("TabletDrag"));
    return v && !IsEmptyValue(*v) && LeadingNumber(*v) == 1;
}

void StoreCalorinPath(const QString& path)
{
    WriteSetupOption(QStringLiteral("CalorinPath"), path, QVariant(QStringLiteral("Path Set")));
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
    if (box < 10 || box > 13)
        return {};
    return QString::fromLatin1(ScheduleOptions()[box - 10]);
}

void StoreScheduleNumber(int box, int value)
{
    const QString option = ScheduleOption(box);
    if (!option.isEmpty())
        WriteSetupOption(option, QString::number(value));
}

QString FailureReason(const std::exception& e)
{
    if (const auto* p = dynamic_cast<const PlenaraError*>(&e)) {
        const QString reason = UserReason(p->number(), p->description(), p->source());
        // A statement's own text means nothing to the user.
        if (reason != p->description())
            return reason;
        if (p->description().contains(QLatin1String("not open")))
            return QStringLiteral("the database is not open");
    }
    return QStringLiteral("the database refused the change");
}

void LogSetupFailure(const QString& label)
{
    LogException(QStringLiteral("frmSetup"), label);
}

} // namespace plenara
