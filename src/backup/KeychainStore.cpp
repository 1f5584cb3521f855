/*
 * Maps the SecretStore calls onto QtKeychain jobs under one service name. runJob runs each job
 * synchronously in a local event loop that the store's timeout bounds. CurrentSecretStore returns
 * the store given to SetSecretStore, or, when none is set, one shared KeychainStore with the
 * default timeout.
 */
#include "KeychainStore.h"
#include "core/AppState.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt6keychain/keychain.h>

namespace plenara {

namespace {

const QString service = QStringLiteral("Plenara");

// Runs a job to its end or the timeout; true when it finished without an error.
// The job is deleted here once finished; one that timed out deletes itself when
// it answers at last.
bool runJob(QKeychain::Job* job, int timeoutMs, const std::function<void(QKeychain::Job*)>& done = {})
{
    // Without an application object no event loop can run, so the job is dropped and the call
    // fails.
    if (!QCoreApplication::instance()) {
        delete job;
        return false;
    }
    job->setAutoDelete(false);
    // With the fallback off, a job fails when there is no keyring, rather than keeping the secret
    // somewhere else.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // start() may finish at once; the loop is then skipped, since a quit that came before exec
    // would not stop it.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished) {
        // The lambda is connected with loop as its context, so that connection dies with loop, and
        // the job's late finish then only deletes the job.
        job->setAutoDelete(true);
        return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    if (done)
        done(job);
    delete job;
    return ok;
}

SecretStore*& override()
{
    static SecretStore* s = nullptr;
    return s;
}

} // namespace

bool KeychainStore::read(const QString& key, QString& secret)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    return runJob(job, m_timeoutMs, [&](QKeychain::Job* j) {
        if (j->error() == QKeychain::NoError)
            secret = static_cast<QKeychain::ReadPasswordJob*>(j)->textData();
    });
}

bool KeychainStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, m_timeoutMs);
}

bool KeychainStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    bool gone = false;
    runJob(job, m_timeoutMs, [&](QKeychain::Job* j) {
        // A key that was already absent counts as removed; on a timeout or any other error gone
        // stays false.
        gone = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
    });
    return gone;
}

SecretStore& DesktopSecretStore()
{
    static KeychainStore store;
    return store;
}

SecretStore& CurrentSecretStore()
{
    return override() ? *override() : DesktopSecretStore();
}

void SetSecretStore(SecretStore* store)
{
    override() = store;
}

QString BackupPasswordKey()
{
    // The data folder is part of the key, so each data folder keeps its own backup password.
    return QStringLiteral("backup password ") + app().DataFolder;
}

} // namespace plenara
