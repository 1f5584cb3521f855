#pragma once
// The settings rows of the backup and restore dialogs (table settings, Form
// 'backup' or 'restore'): the stored defaults of the backup options, the last
// folders and the CD target. The default password itself lives in the secret
// store; its row only says that protection is the default.
#include <QString>
#include <QVariant>

namespace plenara {

class SecretStore;

// value1 of the row, or the empty text; found tells whether the row is there.
QString ReadSettingValue(const QString& form, const QString& option, bool* found = nullptr);
// Writes value1 of the one row of form and option, adding it when missing.
void WriteSettingValue(const QString& form, const QString& option, const QString& value);

// What the password row holds in place of the password.
QString PasswordMarker();

struct BackupDefaults {
    bool anyRows = false;       // any row of Form 'backup'
    bool protect = false;       // protection is the default
    QString password;           // the default password, for both boxes
    bool secretMissing = false; // protection is the default but the store did not give its secret
    QVariant span, verify;      // value1 of the rows; invalid when there is none
    QString saveto;             // "saveas", "xpcdburn", anything else, or empty
};

// Reads the defaults. A password row that holds a plain password (an older or a
// restored settings database) is moved into the secret store and the marker written
// in its place. Database failures pass to the caller.
BackupDefaults LoadBackupDefaults(SecretStore& store);

// Stores the defaults, every row in one transaction; the password goes to the
// secret store (protection off deletes the row and the secret). False when the
// store did not keep the password (the rows are written all the same).
bool SaveBackupDefaults(SecretStore& store, bool protect, const QString& password, bool span, bool verify, bool toCD);

} // namespace plenara
