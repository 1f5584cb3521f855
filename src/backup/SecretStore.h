#pragma once
// Where the default backup password is kept: the desktop's secret store, never
// the settings database. Tests plug in a store held in memory.
#include <QString>

namespace plenara {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // True with the secret when the store has one under the key.
    virtual bool read(const QString& key, QString& secret) = 0;
    // True when the store kept it.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // True when the key is gone afterwards.
    virtual bool remove(const QString& key) = 0;
};

// The desktop's secret store through QtKeychain (never its plain-file fallback);
// every call waits at most a few seconds.
SecretStore& DesktopSecretStore();

// The store in use: the one set by SetSecretStore (tests), else the desktop's.
SecretStore& CurrentSecretStore();
void SetSecretStore(SecretStore* store);

// The key of this data folder's default backup password.
QString BackupPasswordKey();

} // namespace plenara
