#pragma once
// The secret store over QtKeychain: the desktop's keyring (Secret Service or
// KWallet through D-Bus). With no keyring running nothing is kept.
#include "SecretStore.h"

namespace plenara {

class KeychainStore : public SecretStore {
public:
    explicit KeychainStore(int timeoutMs = 5000) : m_timeoutMs(timeoutMs) {}
    bool read(const QString& key, QString& secret) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    int m_timeoutMs;
};

} // namespace plenara
