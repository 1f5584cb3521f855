#include "FileOps.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

bool& hardLinksRefused()
{
    static bool refused = false;
    return refused;
}

// The files kept open (KeptOpen), by device and inode: their descriptors, closed
// together once the last keeper goes, and how many keep each.
struct Kept {
    std::vector<int> handles;
    int keepers = 0;
};
using KeptKey = std::pair<quint64, quint64>;

std::map<KeptKey, Kept>& keptFiles()
{
    static std::map<KeptKey, Kept> files;
    return files;
}

// The descriptor a file is kept open on, or -1.
int keptHandle(const QString& path)
{
    FileIdentity id;
    if (keptFiles().empty() || !IdentityOf(path, id))
        return -1;
    const auto it = keptFiles().find({id.device, id.inode});
    return it == keptFiles().end() ? -1 : it->second.handles.front();
}

// Runs read on the descriptor the file is kept open on, or else on one of its
// own that is closed afterwards.
template <class Read>
bool readThrough(const QString& path, Read&& read)
{
    if (const int kept = keptHandle(path); kept >= 0)
        return read(kept);
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = read(fd);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Reads at offsets, so that a kept descriptor's position is never moved.
bool copyData(int from, const QString& to)
{
    struct stat st;
    if (::fstat(from, &st) != 0)
        return false;
    const mode_t mode = (st.st_mode & 0777) | S_IRUSR | S_IWUSR;
    const QByteArray target = enc(to);
    const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0)
        return false;
    bool ok = ::fchmod(out, mode) == 0; // past the umask, as the source has them
    std::vector<char> buffer(1 << 20);
    for (off_t at = 0; ok;) {
        const ssize_t n = ::pread(from, buffer.data(), buffer.size(), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = writeAll(out, buffer.data(), n);
        at += n;
    }
    int saved = errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        ::unlink(target.constData());
        errno = saved;
    }
    return ok;
}

} // namespace

void SetHardLinksRefused(bool refused)
{
    hardLinksRefused() = refused;
}

KeptOpen::KeptOpen(const QString& path)
{
    // A file kept already is not opened again: the second descriptor could not be
    // closed before the lock goes.
    FileIdentity id;
    if (IdentityOf(path, id)) {
        const auto it = keptFiles().find({id.device, id.inode});
        if (it != keptFiles().end()) {
            ++it->second.keepers;
            m_device = id.device;
            m_inode = id.inode;
            m_kept = true;
            return;
        }
    }
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd < 0)
        return;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    m_device = quint64(st.st_dev);
    m_inode = quint64(st.st_ino);
    m_kept = true;
    // The name may have changed its file since it was looked at: the descriptor
    // then joins what is kept of the file it opened.
    Kept& k = keptFiles()[{m_device, m_inode}];
    k.handles.push_back(fd);
    ++k.keepers;
}

KeptOpen::~KeptOpen()
{
    if (!m_kept)
        return;
    const auto it = keptFiles().find({m_device, m_inode});
    if (it == keptFiles().end() || --it->second.keepers > 0)
        return;
    const int saved = errno;
    for (const int fd : it->second.handles)
        ::close(fd);
    keptFiles().erase(it);
    errno = saved;
}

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

bool CopyFile(const QString& from, const QString& to)
{
    return readThrough(from, [&](int fd) { return copyData(fd, to); });
}

bool ReadFileStart(const QString& path, qint64 bytes, QByteArray& start)
{
    start.clear();
    return readThrough(path, [&](int fd) {
        QByteArray read(bytes, Qt::Uninitialized);
        qint64 got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(fd, read.data() + got, size_t(bytes - got), off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += n;
        }
        start = read.left(got);
        return true;
    });
}

bool CopyInPlace(const QString& from, const QString& to)
{
    const QString part = to + QStringLiteral(".part");
    QFile::remove(part);
    if (!CopyFile(from, part))
        return false;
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
    if (hardLinksRefused())
        errno = EPERM;
    else if (::link(enc(file).constData(), enc(second).constData()) == 0)
        return true;
    if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP && errno != EOPNOTSUPP
        && errno != ENOSYS)
        return false;
    if (!CopyFile(file, second) || !SyncPath(second, false)) {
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
