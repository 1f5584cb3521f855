#include "FileOps.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plenara {

namespace {

QByteArray enc(const QString& path)
{
    return QFile::encodeName(path);
}

std::function<bool(const QString&)>& faultHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

int& pointsPassed()
{
    static int n = 0;
    return n;
}

} // namespace

void SetFaultHook(std::function<bool(const QString& step)> failsBefore)
{
    faultHook() = std::move(failsBefore);
}

bool FaultInjected(const QString& step)
{
    if (faultHook() && faultHook()(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

void PassFaultPoint(const QString& step)
{
    const int at = qEnvironmentVariableIntValue("PLENARA_FAULT_AT");
    if (++pointsPassed() != at || at <= 0)
        return;
    const QByteArray line = QByteArray::number(at) + ' ' + step.toUtf8() + '\n';
    [[maybe_unused]] const auto written = ::write(2, line.constData(), size_t(line.size()));
    ::_exit(FaultExitCode);
}

void RestartFaultPoints()
{
    pointsPassed() = 0;
}

bool RenameOver(const QString& from, const QString& to)
{
    return std::rename(enc(from).constData(), enc(to).constData()) == 0;
}

bool SyncPath(const QString& path, bool folder)
{
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool SyncHandle(int handle)
{
    return ::fsync(handle) == 0;
}

bool PutInPlace(const QString& temp, const QString& target)
{
    const QString name = QFileInfo(target).fileName();
    if (FaultInjected(QStringLiteral("put in place ") + name))
        return false;
    // Each step is a fault point of its own, in the order the disk must see them.
    if (FaultInjected(QStringLiteral("sync ") + QFileInfo(temp).fileName()) || !SyncPath(temp, false))
        return false;
    if (FaultInjected(QStringLiteral("rename over ") + name) || !RenameOver(temp, target))
        return false;
    // The new name is in place; a folder that cannot be synced does not undo it.
    if (!FaultInjected(QStringLiteral("sync the folder of ") + name))
        SyncPath(QFileInfo(target).absolutePath(), true);
    return true;
}

bool CopyInPlace(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(from, part))
        return false;
    QFile::setPermissions(part, QFile::permissions(part) | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!PutInPlace(part, to)) {
        const int saved = errno;
        QFile::remove(part);
        errno = saved;
        return false;
    }
    return true;
}

QString FileStamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

bool PathExists(const QString& path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0;
}

bool RemoveFile(const QString& path)
{
    if (::unlink(enc(path).constData()) == 0 || errno == ENOENT)
        return true;
    // On a read-only disk the unlink of a name that is not there fails with EROFS:
    // a name that is not there is removed, whatever the unlink said.
    const int e = errno;
    struct stat st;
    if (::lstat(enc(path).constData(), &st) != 0 && errno == ENOENT)
        return true;
    errno = e;
    return false;
}

bool KeepUnderSecondName(const QString& file, const QString& second)
{
    if (!RemoveFile(second))
        return false;
    if (::link(enc(file).constData(), enc(second).constData()) == 0)
        return true;
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP
        && errno != ENOSYS)
        return false;
    if (!QFile::copy(file, second) || !SyncPath(second, false)) {
        const int saved = errno ? errno : EIO;
        RemoveFile(second);
        errno = saved;
        return false;
    }
    return true;
}

bool IdentityOf(const QString& path, FileIdentity& identity, bool followLink)
{
    struct stat st;
    const QByteArray p = enc(path);
    if ((followLink ? ::stat(p.constData(), &st) : ::lstat(p.constData(), &st)) != 0)
        return false;
    identity = {quint64(st.st_dev), quint64(st.st_ino)};
    return true;
}

bool SameFile(const QString& a, const QString& b)
{
    FileIdentity ia, ib;
    return IdentityOf(a, ia, false) && IdentityOf(b, ib, false) && ia == ib;
}

} // namespace plenara
