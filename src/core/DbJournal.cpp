#include "DbJournal.h"
#include "Database.h"
#include "DbFailure.h"
#include "Errors.h"
#include "FileOps.h"
#include "Prompter.h"
#include "RawDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace plenara {

namespace {

// As many links as SQLite follows for one name before it gives up.
constexpr int MaxLinks = 200;

struct Followed {
    QByteArray path;
    int error = 0;   // errno of the step that failed; ELOOP for too many links
    QByteArray name; // what that step looked at
};

// The full name as SQLite's unix VFS makes it: element by element, each link
// replaced where it stands by what it holds (from the root when that begins with
// "/", else from the link's own folder), "." dropped and ".." taking the element
// before it off; an element that does not exist is kept as it is.
Followed followAsSqlite(const QString& path)
{
    Followed f;
    std::deque<QByteArray> pending;
    for (const QByteArray& e : QFile::encodeName(QDir::current().absoluteFilePath(path)).split('/'))
        if (!e.isEmpty())
            pending.push_back(e);
    QByteArray& out = f.path; // empty for the root
    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name == ".")
            continue;
        if (name == "..") {
            if (out.isEmpty()) {
                f.error = EINVAL;
                f.name = "/..";
                return f;
            }
            out.truncate(out.lastIndexOf('/'));
            continue;
        }
        out += '/' + name;
        struct stat st {};
        if (::lstat(out.constData(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            f.error = errno;
            f.name = out;
            return f;
        }
        if (!S_ISLNK(st.st_mode))
            continue;
        QByteArray target(PATH_MAX + 2, '\0');
        const ssize_t got =
            ++links > MaxLinks ? -1 : ::readlink(out.constData(), target.data(), size_t(target.size()) - 2);
        if (got <= 0 || got >= target.size() - 2) {
            f.error = links > MaxLinks ? ELOOP : got < 0 ? errno : ENAMETOOLONG;
            f.name = out;
            return f;
        }
        target.truncate(got);
        if (target.startsWith('/'))
            out.clear();
        else
            out.truncate(out.lastIndexOf('/'));
        const QList<QByteArray> parts = target.split('/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it)
            if (!it->isEmpty())
                pending.push_front(*it);
    }
    if (out.isEmpty())
        out = "/";
    return f;
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// SQLite rolls a journal back only when the first byte of its header is not zero;
// an empty one has none. One that cannot be read is left to SQLite.
bool rolledBackBySqlite(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly))
        return true;
    char first = 0;
    const qint64 read = f.read(&first, 1);
    return read != 0 && first != 0;
}

// The header's write and read versions are 1 in rollback mode, 2 in WAL mode.
bool rollbackMode(const QString& database)
{
    QFile f(database);
    return f.open(QIODevice::ReadOnly) && f.seek(18) && f.read(2) == QByteArray("\x01\x01", 2);
}

// What stands beside a database that a writer left or still uses: its -wal, else
// its -journal, by name ("loaddata.mdb-wal"); empty when neither. An empty -wal
// beside a database in rollback mode is no file to SQLite, which leaves it there:
// it is not counted.
QString standsBeside(const QString& database)
{
    const QString name = QFileInfo(database).fileName();
    const QString wal = database + QStringLiteral("-wal");
    const bool idleWal = QFileInfo(wal).size() == 0 && rollbackMode(database);
    if (PathExists(wal) && !idleWal)
        return name + QStringLiteral("-wal");
    if (PathExists(database + QStringLiteral("-journal")))
        return name + QStringLiteral("-journal");
    return {};
}

} // namespace

QString DatabasePlace(const QString& path)
{
    if (!isLink(path))
        return path;
    const Followed f = followAsSqlite(path);
    return f.error ? path : QFile::decodeName(f.path);
}

BrokenLink BrokenDatabaseLink(const QString& path)
{
    BrokenLink out;
    if (!isLink(path))
        return out;
    const Followed f = followAsSqlite(path);
    if (f.error) {
        out.kind = BrokenLink::NotFollowable;
        out.why = f.error == ELOOP ? QStringLiteral("its links go round in a circle")
                                   : QStringLiteral("%1 cannot be read: %2")
                                         .arg(QDir::toNativeSeparators(QFile::decodeName(f.name)),
                                              QString::fromLocal8Bit(std::strerror(f.error)));
        return out;
    }
    out.target = QFile::decodeName(f.path);
    if (PathExists(out.target))
        return out;
    out.kind = QFileInfo(QFileInfo(out.target).absolutePath()).isDir() ? BrokenLink::NoFile : BrokenLink::NoFolder;
    return out;
}

QString BrokenLinkSentence(const QString& path, const BrokenLink& link)
{
    const QString name = QDir::toNativeSeparators(path);
    const QString target = QDir::toNativeSeparators(link.target);
    switch (link.kind) {
    case BrokenLink::None:
        break;
    case BrokenLink::NoFile:
        return QStringLiteral("The database %1 is a link to %2, but there is no database there").arg(name, target);
    case BrokenLink::NoFolder:
        return QStringLiteral("The database %1 is a link to %2, but the folder %3 is not there")
            .arg(name, target, QDir::toNativeSeparators(QFileInfo(link.target).absolutePath()));
    case BrokenLink::NotFollowable:
        return QStringLiteral("The database %1 is a link that cannot be followed to a file: %2").arg(name, link.why);
    }
    return {};
}

QString BrokenLinkRemedy(const QString& path, const BrokenLink& link, const QString& retry, const QString& instead)
{
    const QString todo = link.kind == BrokenLink::NotFollowable
                             ? QStringLiteral("Make the link lead to the database and %1, or ").arg(retry)
                             : QStringLiteral("Reconnect the drive that holds it or put the database back at %1, and "
                                              "%2; or ")
                                   .arg(QDir::toNativeSeparators(link.target), retry);
    return todo + QStringLiteral("remove the link %1 %2.").arg(QDir::toNativeSeparators(path), instead);
}

JournalCheck SettleJournal(const QString& path)
{
    JournalCheck out;
    // SQLite keeps the journal beside the file a link leads to.
    const QString database = DatabasePlace(path);
    if (!QFileInfo(database).isFile())
        return out;
    const QString journal = database + QStringLiteral("-journal");
    bool locked = false;
    {
        RawDb raw(database, false, 0);
        if (raw.ok()) {
            QSqlQuery q(raw.db());
            locked = q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            if (locked) {
                // No one else reads or writes the database now, and no one will
                // open that journal before the lock is let go.
                if (PathExists(journal) && !rolledBackBySqlite(journal))
                    RemoveFile(journal);
                q.exec(QStringLiteral("ROLLBACK"));
            } else {
                const QSqlError e = q.lastError();
                out.held = DbFailureOf(e.nativeErrorCode().toInt(), e.databaseText()) == DbFailure::Busy;
            }
        }
    }
    // Once it had the database, SQLite leaves a -wal on closing only while another
    // connection holds it.
    out.stays = standsBeside(database);
    if (out.stays.endsWith(QLatin1String("-wal")))
        out.held = out.held || locked;
    return out;
}

QString HeldDatabaseClause(const QString& place, const QString& stays)
{
    QString clause = QStringLiteral("another program holds %1 open").arg(QDir::toNativeSeparators(place));
    if (!stays.isEmpty())
        clause += QStringLiteral(" (%1 stands beside it)").arg(stays);
    return clause;
}

WriterLock::WriterLock(const QString& path) : m_place(DatabasePlace(path))
{
    // A missing file is never made by taking a lock on it.
    if (!QFileInfo(m_place).isFile())
        return;
    // What a crash left is settled first; a -wal or -journal that stays shows
    // another program in the middle of its work.
    const JournalCheck check = SettleJournal(path);
    if (check.held && !check.stays.isEmpty()) {
        m_held = true;
        m_stays = check.stays;
        return;
    }
    // The file is copied and read under the lock through one descriptor, which
    // closes only after the lock is let go (KeptOpen).
    m_kept = std::make_unique<KeptOpen>(m_place);
    m_db = std::make_unique<RawDb>(path, false, BusyWaitMs);
    QSqlQuery q(m_db->db());
    if (m_db->ok() && q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_taken = true;
        return;
    }
    m_error = m_db->ok() ? q.lastError() : m_db->db().lastError();
    m_held = DbFailureOf(m_error.nativeErrorCode().toInt(), m_error.databaseText()) == DbFailure::Busy;
    if (m_held)
        m_stays = standsBeside(m_place);
}

WriterLock::~WriterLock()
{
    if (m_taken)
        m_db->exec(QStringLiteral("ROLLBACK"));
}

namespace {

QByteArray noteText(const SetAside& s)
{
    return "database=" + QUrl::toPercentEncoding(s.database) + "\nname=" + QUrl::toPercentEncoding(s.name)
           + "\nkept=" + QUrl::toPercentEncoding(s.keptAs) + "\nwal=" + (s.wal ? "1" : "0") + '\n';
}

// The note is on the disk before the file moves.
bool writeNote(const QString& note, const QByteArray& text)
{
    QFile f(note);
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() && f.flush()
                         && SyncHandle(f.handle());
    f.close();
    if (written && SyncPath(QFileInfo(note).absolutePath(), true))
        return true;
    const int saved = errno;
    RemoveFile(note);
    errno = saved;
    return false;
}

} // namespace

QList<SetAside> SetAsideLeftoversOfGoneDatabase(const QString& path)
{
    QList<SetAside> out;
    // SQLite finds them beside the file a link leads to; the note stays beside the
    // name, where the next start looks.
    const QString database = DatabasePlace(path);
    const QFileInfo info(database);
    if (info.exists() && info.size() > 0)
        return out;
    const QString journal = database + QStringLiteral("-journal");
    const QString wal = database + QStringLiteral("-wal");
    const QString shm = database + QStringLiteral("-shm");
    // Beside an empty file SQLite drops all three itself; beside a missing one only
    // what it would never read.
    const bool gone = !info.exists();
    const QString when = FileStamp();
    // Never removed when it cannot be moved: the start stops instead, before a new
    // database is made for SQLite to roll it into.
    const auto setAside = [&](const QString& file, bool isWal) {
        const QString name = QFileInfo(file).fileName();
        QString to = file + QStringLiteral(".kept-") + when;
        for (int n = 2; PathExists(to); ++n)
            to = file + QStringLiteral(".kept-%1-%2").arg(when).arg(n);
        SetAside kept{database, name, to, isWal,
                      path + to.mid(database.size()).replace(QStringLiteral(".kept-"), QStringLiteral(".untold-"))};
        if (!writeNote(kept.note, noteText(kept)) || FaultInjected(QStringLiteral("move aside ") + name)
            || !RenameOver(file, to)) {
            const int e = errno;
            RemoveFile(kept.note);
            // What went aside before is told all the same.
            for (const SetAside& told : out)
                TellSetAside(told);
            throw PlenaraError(err::Database, QStringLiteral("the file %1 beside the missing database could not be "
                                                             "moved aside: %2. %3")
                                                  .arg(QDir::toNativeSeparators(file), FileFailureReason(e),
                                                       FileFailureRemedy(e)));
        }
        SyncPath(QFileInfo(file).absolutePath(), true);
        out.append(kept);
    };
    if (PathExists(journal)) {
        if (gone && rolledBackBySqlite(journal))
            setAside(journal, false);
        else
            RemoveFile(journal);
    }
    if (PathExists(wal)) {
        if (gone && QFileInfo(wal).size() > 0)
            setAside(wal, true);
        else
            RemoveFile(wal);
    }
    // The index of a -wal is made again from the -wal itself; it goes with it.
    if (PathExists(shm)) {
        if (!out.isEmpty() && out.last().wal)
            RenameOver(shm, shm + out.last().keptAs.mid(wal.size()));
        else
            RemoveFile(shm);
    }
    return out;
}

QString SetAsideMessage(const SetAside& kept)
{
    const QString database = QDir::toNativeSeparators(kept.database);
    const QString what = kept.wal ? QStringLiteral("the log of changes not yet written into it (%1)")
                                  : QStringLiteral("the journal of a change to it that was cut off (%1)");
    const QString then = kept.wal ? QStringLiteral("The changes it holds are then read with the database.")
                                  : QStringLiteral("The change that was cut off is then undone.");
    return QStringLiteral("The database %1 is missing, but %2 was still beside it. A new database is made in its "
                          "place, and that file would have been taken into it, so it was moved to %3.\r\n\r\n"
                          "To use it: close %6, put the old database back as %1, and put this file beside "
                          "it under its own name, %4, before that database is next opened. %5")
        .arg(database, what.arg(kept.name), QDir::toNativeSeparators(kept.keptAs), kept.name, then, ProgramTitle());
}

void TellSetAside(const SetAside& kept)
{
    Message(SetAsideMessage(kept), Icon::Exclamation);
    if (!kept.note.isEmpty())
        RemoveFile(kept.note);
}

void TellUntoldSetAsides(const QString& folder)
{
    const QDir dir(folder);
    static const QRegularExpression noteName(
        QStringLiteral("^.+\\.mdb-(?:journal|wal)\\.untold-\\d{8}-\\d{6}(?:-\\d+)?$"));
    for (const QString& name : dir.entryList({QStringLiteral("*.mdb-*.untold-*")}, QDir::Files | QDir::Hidden)) {
        if (!noteName.match(name).hasMatch())
            continue;
        const QString note = dir.filePath(name);
        QMap<QByteArray, QString> v;
        QFile f(note);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (const qsizetype eq = line.indexOf('='); eq > 0)
                    v.insert(line.left(eq), QUrl::fromPercentEncoding(line.mid(eq + 1)));
        f.close();
        SetAside kept{v.value("database"), v.value("name"), v.value("kept"), v.value("wal") == QLatin1String("1"),
                      note};
        // A kept file that is gone has nothing left to tell.
        if (!kept.database.isEmpty() && !kept.name.isEmpty() && !kept.keptAs.isEmpty() && PathExists(kept.keptAs))
            TellSetAside(kept);
        else
            RemoveFile(note);
    }
}

} // namespace plenara
