/*
 * Test helpers around the global app() state. A ScriptedPrompter answers questions and file
 * choices from queues and records what was shown. DataRoot resets that state around a fresh data
 * folder, and its openAll opens the five databases with their schemas. Helper processes, forked
 * and talking over pipes, hold a database write lock, commit in a loop, or exit mid-transaction.
 * Other helpers can drop the capabilities that bypass file permissions, or mount a small tmpfs in
 * a private mount namespace to fill it or make it read-only.
 */
#include "TestSupport.h"
#include "core/DataFolder.h"
#include "core/Schema.h"
#include "core/Startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <linux/capability.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace plenara::test {

Answer ScriptedPrompter::ask(const QString& text, Buttons buttons, Icon icon)
{
    // Every question is recorded, and onAsk is called, even when a queued answer is used.
    shown.append({text, buttons, icon});
    if (onAsk)
        onAsk(text);
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With the queue empty, the fallback is Ok for a plain Ok box, No for Yes/No boxes and Cancel
    // for the rest.
    switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return Answer::No;
    case Buttons::YesNoCancel: return Answer::Cancel;
    case Buttons::OkCancel: return Answer::Cancel;
    }
    // Reached only when buttons holds a value none of the cases name.
    return Answer::Cancel;
}

QString ScriptedPrompter::chooseFile(const QString&, const QString&, const QString&, bool)
{
    // With no queued files, an empty path is returned.
    if (files.empty())
        return {};
    QString f = files.front();
    files.pop_front();
    return f;
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const Shown& s : shown)
        out << s.text;
    return out;
}

DataRoot::DataRoot()
{
    // State is reset first, so nothing a previous test left in app() reaches this one.
    ResetAppState();
    // The variable is set before DataFolderPath() is called, so that call can see it.
    qputenv("PLENARA_DATA_ROOT", m_dir.path().toUtf8());
    app().DataFolder = DataFolderPath();
    QDir().mkpath(app().DataFolder);
    app().prompter = &prompter;
}

DataRoot::~DataRoot()
{
    // The lock is released before the reset, so the next DataRoot starts without it.
    ReleaseInstanceLock();
    ResetAppState();
}

void DataRoot::openAll()
{
    struct F { Db* db; DbFile file; };
    const F files[] = {{&app().DuctConvDB, DbFile::Conv}, {&app().JobDB, DbFile::Job}, {&app().NamesDB, DbFile::Names},
                       {&app().SettingsDB, DbFile::Settings}, {&app().FittingDB, DbFile::Fitting}};
    // Each database is opened at its file name inside the data folder and then given its schema.
    for (const F& f : files) {
        f.db->open(file(DbFileName(f.file)), false);
        CreateSchema(*f.db, f.file);
    }
}

double Huebscher(int a, int b)
{
    // Huebscher's equivalent round diameter, rounded to one decimal. For example, a=b=10 gives
    // 1.30·17.78/2.115 ≈ 10.93, stored as 10.9.
    return std::round(1.30 * std::pow(a * b, 0.625) / std::pow(a + b, 0.25) * 10) / 10;
}

void InsertConversionRow(int width, int filledColumns)
{
    QStringList names{QStringLiteral("width")}, marks{QStringLiteral("?")};
    QVariantList binds{width};
    // Columns h1 up to DiaconvColumns are always all named. Those above filledColumns get Null, so
    // with filledColumns 2 only h1 and h2 hold diameters.
    for (int h = 1; h <= DiaconvColumns; ++h) {
        names << QStringLiteral("h%1").arg(h);
        marks << QStringLiteral("?");
        binds << (h > filledColumns ? QVariant() : QVariant(Huebscher(width, h)));
    }
    app().DuctConvDB.exec(QStringLiteral("INSERT INTO diaconv (%1) VALUES (%2)")
                              .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          binds);
}

QString ErrorLogText()
{
    QFile f(app().DataFolder + QStringLiteral("/error.log"));
    // A missing or unreadable log gives an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

namespace {

// Starts the test database writer with args (after its own path), its standard
// input and output on pipes: release writes to it, result reads from it.
void startWriter(const QList<QByteArray>& extra, int& pid, int& release, int& result)
{
    int in[2], out[2];
    // On a pipe failure, pid, release and result are left as the caller had them.
    if (::pipe(in) != 0)
        return;
    if (::pipe(out) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    // Made before the fork: the child only execs.
    QList<QByteArray> args{QByteArray(DATABASE_WRITER)};
    args << extra;
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The child moves the pipes onto its standard input and output, closes the originals and
    // execs. _exit(127) ends it if exec fails.
    pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent closes the ends it does not use, so a read here returns end of file once the
    // child exits.
    release = in[1];
    result = out[0];
}

} // namespace

WriterProcess::WriterProcess(const QString& path, const QStringList& statements, int holdMs)
{
    // Without statements, the writer takes the write lock with BEGIN IMMEDIATE and writes a table,
    // which holds the lock.
    const QStringList run = statements.isEmpty() ? QStringList{QStringLiteral("BEGIN IMMEDIATE"),
                                                               QStringLiteral("CREATE TABLE writer_process_rows (x)")}
                                                 : statements;
    QList<QByteArray> args;
    if (holdMs >= 0)
        args << QByteArray("--for") << QByteArray::number(holdMs);
    args << QFile::encodeName(path);
    for (const QString& s : run)
        args << s.toUtf8();
    startWriter(args, m_pid, m_release, m_result);
    // m_holds is true only when the child started and its first answer is '1'.
    m_holds = m_pid > 0 && readAnswer();
}

bool WriterProcess::readAnswer()
{
    char c = 0;
    // Bytes other than '0' and '1' are skipped. End of file or a read error counts as false.
    while (::read(m_result, &c, 1) == 1)
        if (c == '0' || c == '1')
            return c == '1';
    return false;
}

bool WriterProcess::commit()
{
    static const char line[] = "commit\n";
    // Sends the commit line, then waits for the writer's answer to it.
    return m_release >= 0 && ::write(m_release, line, sizeof line - 1) == ssize_t(sizeof line - 1) && readAnswer();
}

WriterProcess::~WriterProcess()
{
    // Closing the input before waitpid lets a child reading its input see end of file instead of
    // blocking the wait.
    if (m_release >= 0)
        ::close(m_release);
    if (m_result >= 0)
        ::close(m_result);
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
}

LoopingWriter::LoopingWriter(const QString& path, const QStringList& statements)
{
    QList<QByteArray> args{QByteArray("--loop"), QFile::encodeName(path)};
    for (const QString& s : statements)
        args << s.toUtf8();
    startWriter(args, m_pid, m_release, m_result);
}

bool LoopingWriter::waitForCommits(int n, int timeoutMs)
{
    // The target is relative to commits already counted: with 3 counted and n=2, it waits for 5.
    // One timeout covers the whole wait.
    const int wanted = m_commits + n;
    QElapsedTimer clock;
    clock.start();
    while (m_result >= 0 && m_commits < wanted) {
        pollfd p{m_result, POLLIN, 0};
        const int left = int(timeoutMs - clock.elapsed());
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return false;
        char c = 0;
        if (::read(m_result, &c, 1) != 1)
            return false; // it ended
        // Only '+' bytes count as commits. Any other byte is read and ignored.
        if (c == '+')
            ++m_commits;
    }
    return m_commits >= wanted;
}

int LoopingWriter::stop()
{
    // The descriptors are set to -1 and the pid is cleared, so a second stop, such as the
    // destructor's, only returns the count.
    if (m_release >= 0) {
        static const char line[] = "stop\n";
        [[maybe_unused]] const ssize_t written = ::write(m_release, line, sizeof line - 1);
        ::close(m_release);
        m_release = -1;
    }
    // Draining the output counts commits reported after the last wait, up to the child's exit.
    if (m_result >= 0) {
        char c = 0;
        while (::read(m_result, &c, 1) == 1)
            if (c == '+')
                ++m_commits;
        ::close(m_result);
        m_result = -1;
    }
    if (m_pid > 0)
        ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    return m_commits;
}

LoopingWriter::~LoopingWriter()
{
    stop();
}

void LeaveKilledWriter(const QString& path, const QStringList& statements)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The connection exists only in the child. Exiting without closing leaves the statements'
        // transaction unfinished in the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("killed-writer"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        for (const QString& s : statements)
            q.exec(s);
        ::_exit(0); // no close, no commit
    }
    int status = 0;
    // QCOMPARE fails the running test if the wait does not return this child.
    QCOMPARE(::waitpid(pid, &status, 0), pid);
}

namespace {

// Capabilities 0–31 live in data[0], so this mask and the code below touch only data[0].
constexpr quint32 permissionOverrides =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

} // namespace

WithoutPermissionOverride::WithoutPermissionOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // When none of the three are effective, nothing is dropped, and m_dropped stays false so the
    // destructor restores nothing.
    if (::syscall(SYS_capget, &header, data) != 0 || !(data[0].effective & permissionOverrides))
        return;
    m_effective = data[0].effective;
    data[0].effective &= ~permissionOverrides;
    m_dropped = ::syscall(SYS_capset, &header, data) == 0;
}

WithoutPermissionOverride::~WithoutPermissionOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // Sets are reread so that only the effective set goes back to the saved value.
    if (!m_dropped || ::syscall(SYS_capget, &header, data) != 0)
        return;
    data[0].effective = m_effective;
    ::syscall(SYS_capset, &header, data);
}

namespace {

// The process's own mount namespace, made once: what it mounts is seen by no other
// process and goes with it, even when a test dies before unmounting.
QString ownMountNamespace()
{
    // The static initializer runs once per process. An empty string means success, and later calls
    // reuse the result without unsharing again.
    static const QString why = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("no mount namespace of its own: ") + QString::fromLocal8Bit(std::strerror(errno));
        // Mounts are made private recursively, so later mounts do not propagate out of this
        // namespace.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mounts cannot be made private: ") + QString::fromLocal8Bit(std::strerror(errno));
        return QString();
    }();
    return why;
}

} // namespace

SmallDisk::SmallDisk(const QString& folder, qint64 bytes)
    : m_folder(folder), m_options(QStringLiteral("size=%1,mode=0777").arg(bytes))
{
    m_why = ownMountNamespace();
    // Each step runs only while m_why is empty, so m_why keeps the first failure.
    if (m_why.isEmpty() && !QDir().mkpath(folder))
        m_why = QStringLiteral("cannot make ") + folder;
    if (m_why.isEmpty()
        && ::mount("plenara-test", QFile::encodeName(folder).constData(), "tmpfs", 0, m_options.toLatin1().constData())
               != 0)
        m_why = QStringLiteral("cannot mount a small file system: ") + QString::fromLocal8Bit(std::strerror(errno));
    m_mounted = m_why.isEmpty();
    if (!m_mounted)
        m_why += QStringLiteral(" (it needs root)");
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files on the disk are still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill(qint64 leave)
{
    struct statvfs st;
    if (!m_mounted || ::statvfs(QFile::encodeName(m_folder).constData(), &st) != 0)
        return false;
    // For example, 1 MiB free with leave 4096 writes 1044480 bytes in blocks of up to 4096.
    qint64 take = qint64(st.f_bavail) * qint64(st.f_frsize) - leave;
    QFile filler(m_folder + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (take > 0) {
        const qint64 n = filler.write(block.constData(), qMin<qint64>(take, block.size()));
        if (n <= 0)
            return leave == 0; // a full disk is what was asked for
        take -= n;
    }
    return true;
}

void SmallDisk::unfill()
{
    QFile::remove(m_folder + QStringLiteral("/.filler"));
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    // Remounts with the same size and mode options, only switching read-only on or off.
    return m_mounted
           && ::mount("plenara-test", QFile::encodeName(m_folder).constData(), "tmpfs",
                      MS_REMOUNT | (readOnly ? MS_RDONLY : 0), m_options.toLatin1().constData())
                  == 0;
}

} // namespace plenara::test
