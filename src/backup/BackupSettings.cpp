/*
 * Keeps the backup dialog's defaults in the settings database while keeping the password itself
 * out of it: the password row holds only PasswordMarker(), and the secret goes through the
 * SecretStore under BackupPasswordKey(). Loading reads every row of Form 'backup' and keeps the
 * first value of each option it knows. It moves any plain password it finds into the store. Saving
 * writes every row inside one transaction before it touches the store, so a store failure still
 * leaves the rows written.
 */
#include "BackupSettings.h"
#include "SecretStore.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/SettingsRows.h"

namespace plenara {

namespace {

const QString backupForm = QStringLiteral("backup");

void deleteRow(const QString& form, const QString& option)
{
    DeleteSettingsRows(app().SettingsDB, form, option);
}

} // namespace

QString ReadSettingValue(const QString& form, const QString& option, bool* found)
{
    const std::optional<QVariant> v = ReadSettingsRow(app().SettingsDB, form, option);
    if (found)
        *found = v.has_value();
    return v ? v->toString() : QString();
}

void WriteSettingValue(const QString& form, const QString& option, const QString& value)
{
    WriteSettingsRow(app().SettingsDB, form, option, value);
}

QString PasswordMarker()
{
    return QStringLiteral("(kept in the desktop's password store)");
}

BackupDefaults LoadBackupDefaults(SecretStore& store)
{
    BackupDefaults d;
    const auto rows = SettingsRowsOf(app().SettingsDB, backupForm);
    d.anyRows = !rows.empty();
    QVariant password;
    for (const Row& r : rows) {
        const QString option = r.value(0).toString().toLower();
        // Option names are compared in lower case, and when an option has more than one row only
        // the first one counts, because the validity and emptiness checks skip the later ones.
        if (option == QLatin1String("password") && !password.isValid())
            password = r.value(1);
        else if (option == QLatin1String("span") && !d.span.isValid())
            d.span = r.value(1);
        else if (option == QLatin1String("verify") && !d.verify.isValid())
            d.verify = r.value(1);
        else if (option == QLatin1String("saveto") && d.saveto.isEmpty())
            d.saveto = r.value(1).toString();
    }
    const QString stored = password.toString();
    if (stored.isEmpty())
        return d;
    d.protect = true;
    if (stored == PasswordMarker()) {
        // The marker means the secret should be in the store; when the read fails, protection
        // stays on with an empty password and secretMissing set, so the caller can tell the user.
        d.secretMissing = !store.read(BackupPasswordKey(), d.password);
        if (d.secretMissing)
            d.password.clear();
        return d;
    }
    // A plain password: it leaves the database whether or not the store keeps it.
    d.password = stored;
    store.write(BackupPasswordKey(), stored);
    WriteSettingValue(backupForm, QStringLiteral("password"), PasswordMarker());
    return d;
}

bool SaveBackupDefaults(SecretStore& store, bool protect, const QString& password, bool span, bool verify, bool toCD)
{
    bool kept = true;
    {
        Db& db = app().SettingsDB;
        // The braces end the transaction's scope before the secret store is called, so the rows
        // are committed whatever the store then does.
        Transaction tx(db);
        if (protect)
            WriteSettingValue(backupForm, QStringLiteral("password"), PasswordMarker());
        else
            deleteRow(backupForm, QStringLiteral("password"));
        WriteSettingValue(backupForm, QStringLiteral("span"), span ? QStringLiteral("1") : QStringLiteral("0"));
        WriteSettingValue(backupForm, QStringLiteral("verify"), verify ? QStringLiteral("1") : QStringLiteral("0"));
        // These two words are what LoadBackupDefaults hands back in saveto.
        WriteSettingValue(backupForm, QStringLiteral("saveto"), toCD ? QStringLiteral("xpcdburn") : QStringLiteral("saveas"));
        tx.commit();
    }
    if (protect)
        kept = store.write(BackupPasswordKey(), password);
    else
        store.remove(BackupPasswordKey());
    return kept;
}

} // namespace plenara
