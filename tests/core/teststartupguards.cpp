// What the field leaves in the data folder must not stop a contractor for ever, and
// a file that is not ours must not be changed. Guards against: a lock file left by a
// power cut (empty, garbage, another host's, a dead owner's) refusing every start;
// a lock file written through a link or a second name into a user's own file; a
// refusal told by another cause than its own (a folder that cannot be written,
// something that is not a file at the lock's path, another user's stale lock file,
// one that cannot be replaced, another copy holding it), as this user or another;
// two starts that replace one stale file both running; a zero-byte
// job file that never gets its tables; another program's database (even with a
// table named nodes) gaining our tables and columns; a folder or a locked file in
// place of a database giving a main window where nothing works; and copies left by
// an interrupted compaction or repair staying for ever, or a user's own file that
// only looks like one removed; a zero-byte reference database started empty
// instead of from the installed reference data; a journal that SQLite never rolls
// back staying for ever beside a database, or a hot one or another process's
// removed by hand; a database file that is a link judged beside the link instead
// of where it leads, or made anew through a link that leads to nothing; a file
// moved aside by a start that ended early left untold; a move aside that failed
// told without its cause, or with an error log entry that was never written.
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/DataFolder.h"
#include "core/FileOps.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Startup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace plenara;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Opens the folder's databases and fills the job database with 400 customers, so
// that a killed writer's journal spans many pages.
void openWith400Customers(test::DataRoot& root)
{
    root.openAll();
    Transaction tx(app().JobDB);
    for (int i = 0; i < 400; ++i)
        app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES (?, ?)", {QString::number(i), QString(200, QChar('c'))});
    tx.commit();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

const QString oneInstance = "You cannot run more than one instance of the Plenara program at once.";

// An account to start as or to hand files to: "nobody", which only the superuser
// can do either with.
struct Account {
    uid_t uid;
    gid_t gid;
    QString name;
};

// The user as the program's messages name one.
QString userName(uid_t uid)
{
    const passwd* pw = ::getpwuid(uid);
    return pw ? "the user " + QString::fromLocal8Bit(pw->pw_name) : QString("the user with the number %1").arg(uid);
}

std::optional<Account> otherAccount()
{
    const passwd* pw = ::getpwnam("nobody");
    if (::geteuid() != 0 || !pw || pw->pw_uid == 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        return std::nullopt;
    return Account{pw->pw_uid, pw->pw_gid, userName(pw->pw_uid)};
}

QString noOtherAccount()
{
    if (::geteuid() != 0)
        return "only the superuser can hand a file to another user or start as one";
    return "no account \"nobody\" or no setpriv tool to start as another user";
}

bool giveTo(const QString& path, const Account& who)
{
    return ::lchown(QFile::encodeName(path).constData(), who.uid, who.gid) == 0;
}

// A start's lock step in a process of its own, as the given account.
struct LockProbe {
    QProcess process;
    QByteArray out;
    QStringList lines;

    // hold: keeps the lock until stopped; together: takes it only when told to go.
    void start(const Account& as, bool hold, bool together = false)
    {
        QStringList args;
        if (hold)
            args << "hold";
        if (together)
            args << "ready";
        if (as.uid == ::geteuid())
            process.start(LOCK_PROBE, args);
        else
            process.start("setpriv", QStringList{"--reuid=" + QString::number(as.uid),
                                                 "--regid=" + QString::number(as.gid), "--clear-groups", "--",
                                                 LOCK_PROBE} + args);
        process.waitForStarted();
    }
    // Waits until the probe holds the lock or has ended.
    void settle()
    {
        for (int i = 0; i < 300 && !lines.contains("holding") && process.state() != QProcess::NotRunning; ++i) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
            lines = QString::fromLocal8Bit(out).split('\n', Qt::SkipEmptyParts);
        }
        out += process.readAllStandardOutput();
        lines = QString::fromLocal8Bit(out).split('\n', Qt::SkipEmptyParts);
    }
    bool holds()
    {
        settle();
        return lines.contains("holding");
    }
    int result() const
    {
        for (const QString& l : lines)
            if (l.startsWith("result "))
                return l.mid(7).toInt();
        return -1;
    }
    QStringList messages() const
    {
        QStringList m;
        for (const QString& l : lines)
            if (l.startsWith("message "))
                m << l.mid(8);
        return m;
    }
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished();
    }
    ~LockProbe() { stop(); }
};

} // namespace

class TestStartupGuards : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ReleaseInstanceLock(); }

    // Each state of the lock file, started by this test's user and by another user.
    // Roles are the starter's: "starter's" belongs to whoever starts, "other's" to
    // the other of the two (nobody when the test starts, the test's user when nobody
    // starts).
    void lockFileStates_data()
    {
        QTest::addColumn<bool>("asOther"); // started by the other user through the lock probe
        QTest::addColumn<QString>("lockFile");
        QTest::addColumn<QString>("folderState");
        QTest::addColumn<QString>("holder"); // "", "starter" or "other"
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message"); // %1 the data folder, %2 the lock file, %3 the other's name
        const QString notWritable = "The data folder %1 cannot be written. Plenara keeps its databases and error "
                                    "log there and cannot start without writing to it.";
        const QString notAFile = "Plenara cannot start: its lock file %2 is %4, not a file. Move it out of the data "
                                 "folder %1 and start the program again.";
        const int ok = int(InitResult::Ok), failed = int(InitResult::Failed);
        for (const bool asOther : {false, true}) {
            const auto row = [&](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString(asOther ? "as another user: " : "") + name)) << asOther;
            };
            row("no lock file") << "" << "starter's" << "" << ok << "";
            row("empty, left by a power cut") << "empty" << "starter's" << "" << ok << "";
            row("garbage") << "garbage" << "starter's" << "" << ok << "";
            row("written under another host") << "other host" << "starter's" << "" << ok << "";
            row("owner no longer running") << "dead owner" << "starter's" << "" << ok << "";
            row("owner running") << "starter's" << "starter's" << "starter" << int(InitResult::SecondInstance)
                                 << oneInstance;
            row("another user's copy running")
                << "other's" << "shared" << "other" << failed
                << "Another copy of Plenara holds the data folder %1: its lock file %2 belongs to %3. "
                   "Plenara cannot start until that copy is closed.";
            row("stale lock file of another user") << "other's" << "starter's" << "" << ok << "";
            row("stale lock file of another user, data folder read-only")
                << "other's" << "other's" << "" << failed << notWritable;
            row("stale lock file of another user, only owners remove files")
                << "other's" << "sticky" << "" << failed
                << "Plenara cannot start: its lock file %2 belongs to %3 and no copy of Plenara holds it, "
                   "but it cannot be replaced: the data folder lets only a file's owner remove it. Ask %3 or the "
                   "administrator to remove it, then start the program again.";
            row("unreadable lock file of another user")
                << "other's unreadable" << "starter's" << "" << failed
                << "Plenara cannot start: its lock file %2 belongs to %3 and cannot be read, so Plenara "
                   "cannot tell whether a copy of Plenara holds the data folder %1. When none does, ask %3 or the "
                   "administrator to remove the file, then start the program again.";
            row("data folder read-only") << "" << "read-only" << "" << failed << notWritable;
            row("data folder cannot be made") << "" << "blocked" << "" << failed << notWritable;
            row("a folder at the lock's path") << "folder" << "starter's" << "" << failed
                                              << QString(notAFile).replace("%4", "a folder");
            row("a link to the user's own file") << "link" << "starter's" << "" << ok << "";
            row("a link to nothing") << "dangling link" << "starter's" << "" << ok << "";
            row("a link, data folder read-only") << "link" << "read-only" << "" << failed
                                                << QString(notAFile).replace("%4", "a symbolic link");
            row("a second name of the user's own file") << "second name" << "starter's" << "" << ok << "";
        }
    }
    void lockFileStates()
    {
        QFETCH(bool, asOther);
        QFETCH(QString, lockFile);
        QFETCH(QString, folderState);
        QFETCH(QString, holder);
        QFETCH(int, result);
        QFETCH(QString, message);
        const bool needsOther = asOther || lockFile.startsWith("other's") || holder == "other";
        const std::optional<Account> other = needsOther ? otherAccount() : Account{::geteuid(), ::getegid(), {}};
        if (!other)
            QSKIP(qPrintable(noOtherAccount()));
        const Account me{::geteuid(), ::getegid(), userName(::geteuid())};
        const Account starter = asOther ? *other : me;
        const Account another = asOther ? me : *other;
        const bool permissions = folderState == "read-only" || folderState == "other's" || folderState == "sticky"
                                 || lockFile == "other's unreadable";
        if (permissions && starter.uid == 0)
            QSKIP("file permissions do not bind the superuser");
        test::EmptyShare share;
        test::DataRoot root;
        const QString folder = root.folder();
        const QString lockPath = root.file("plenara.lock");
        const QString home = root.root() + "/home";
        const QString notes = home + "/notes.txt", nowhere = home + "/missing.txt";
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        // The other user walks to the data folder and keeps a file of its own at home.
        QVERIFY(QDir().mkpath(home));
        for (const QString& d : {root.root(), QFileInfo(folder).absolutePath()})
            QVERIFY(::chmod(QFile::encodeName(d).constData(), 0755) == 0);
        writeFile(notes, "notes\n");
        QVERIFY(giveTo(home, starter) && giveTo(notes, starter));

        if (lockFile == "empty")
            writeFile(lockPath, {});
        else if (lockFile == "garbage")
            writeFile(lockPath, QByteArray("\x01\xff\x00garbage", 10).repeated(50));
        else if (lockFile == "other host")
            writeFile(lockPath, "4242\nplenara\nsomewhere-else\n");
        else if (lockFile == "dead owner")
            writeFile(lockPath, "999999\nplenara\n" + QByteArray(host) + "\n");
        else if (lockFile == "starter's" || lockFile.startsWith("other's"))
            writeFile(lockPath, {});
        else if (lockFile == "folder")
            QVERIFY(QDir().mkpath(lockPath));
        else if (lockFile == "link")
            QVERIFY(QFile::link(notes, lockPath));
        else if (lockFile == "dangling link")
            QVERIFY(QFile::link(nowhere, lockPath));
        else if (lockFile == "second name")
            QCOMPARE(::link(QFile::encodeName(notes).constData(), QFile::encodeName(lockPath).constData()), 0);
        if (QFileInfo(lockPath).isFile() && !QFileInfo(lockPath).isSymLink() && lockFile != "second name")
            QVERIFY(giveTo(lockPath, lockFile.startsWith("other's") ? another : starter));
        if (lockFile == "other's unreadable")
            QVERIFY(QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner));

        const QByteArray dataFolder = QFile::encodeName(folder);
        if (folderState == "blocked") {
            QVERIFY(QDir(folder).removeRecursively());
            writeFile(folder, "a file where the data folder belongs");
        } else {
            const Account& owner = folderState == "other's" || folderState == "sticky" ? another : starter;
            QVERIFY(giveTo(folder, owner));
            const mode_t mode = folderState == "shared" ? 0777 : folderState == "sticky" ? 01777
                              : folderState == "read-only" ? 0555 : 0755;
            QCOMPARE(::chmod(dataFolder.constData(), mode), 0);
        }

        // Another copy holds the lock until the start has been tried.
        LockProbe holding;
        if (!holder.isEmpty()) {
            holding.start(holder == "starter" ? starter : another, true);
            QVERIFY2(holding.holds(), qPrintable(holding.lines.join('\n')));
        }

        QStringList shown;
        int got = -1;
        LockProbe started;
        if (asOther) {
            started.start(starter, true);
            started.settle();
            got = started.result();
            shown = started.messages();
        } else {
            got = int(InitApp({}));
            shown = root.prompter.texts();
            QCOMPARE(app().JobDB.isOpen(), result == int(InitResult::Ok));
        }
        holding.stop();
        if (folderState != "blocked")
            ::chmod(dataFolder.constData(), 0755);
        QCOMPARE(got, result);
        const QString expected = QString(message).replace("%1", folder).replace("%2", lockPath).replace("%3", another.name);
        QCOMPARE(shown, expected.isEmpty() ? QStringList{} : QStringList{expected});
        // Nothing outside the lock file was written or made.
        QFile kept(notes);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("notes\n"));
        QVERIFY(!PathExists(nowhere));
        if (result != int(InitResult::Ok))
            return;
        // The file at the lock's path is the starter's own, and a start beside it is refused.
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(lockPath).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_uid, starter.uid);
        QCOMPARE(int(st.st_nlink), 1);
        if (!asOther) {
            ReleaseInstanceLock();
            QVERIFY(AcquireInstanceLock());
        }
        QProcess second;
        second.start("flock", {"-n", lockPath, "true"});
        QVERIFY(second.waitForFinished());
        QVERIFY(second.exitCode() != 0);
    }

    // A lock file whose owner the system knows no name for: the owner is told by
    // the number, in a sentence that reads.
    void lockOwnerWithoutAName_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("message"); // %1 the data folder, %2 the lock file, %3 the owner's number
        QTest::newRow("that user's copy running")
            << "held"
            << "Another copy of Plenara holds the data folder %1: its lock file %2 belongs to the user with the "
               "number %3. Plenara cannot start until that copy is closed.";
        QTest::newRow("stale, only owners remove files")
            << "sticky"
            << "Plenara cannot start: its lock file %2 belongs to the user with the number %3 and no copy of Plenara "
               "holds it, but it cannot be replaced: the data folder lets only a file's owner remove it. Ask the user "
               "with the number %3 or the administrator to remove it, then start the program again.";
        QTest::newRow("unreadable")
            << "unreadable"
            << "Plenara cannot start: its lock file %2 belongs to the user with the number %3 and cannot be read, so "
               "Plenara cannot tell whether a copy of Plenara holds the data folder %1. When none does, ask the user "
               "with the number %3 or the administrator to remove the file, then start the program again.";
    }
    void lockOwnerWithoutAName()
    {
        QFETCH(QString, state);
        QFETCH(QString, message);
        const std::optional<Account> starter = otherAccount();
        if (!starter)
            QSKIP(qPrintable(noOtherAccount()));
        uid_t uid = 4242;
        while (::getpwuid(uid))
            ++uid;
        const Account nameless{uid, starter->gid, {}};
        test::EmptyShare share;
        test::DataRoot root;
        const QString folder = root.folder();
        const QString lockPath = root.file("plenara.lock");
        for (const QString& d : {root.root(), QFileInfo(folder).absolutePath()})
            QVERIFY(::chmod(QFile::encodeName(d).constData(), 0755) == 0);
        writeFile(lockPath, {});
        QVERIFY(giveTo(lockPath, nameless));
        const QByteArray dataFolder = QFile::encodeName(folder);
        QVERIFY(giveTo(folder, state == "unreadable" ? *starter : nameless));
        QCOMPARE(::chmod(dataFolder.constData(), state == "held" ? 0777 : state == "sticky" ? 01777 : 0755), 0);
        if (state == "unreadable")
            QVERIFY(QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner));
        LockProbe holding;
        if (state == "held") {
            holding.start(nameless, true);
            QVERIFY2(holding.holds(), qPrintable(holding.lines.join('\n')));
        }
        LockProbe started;
        started.start(*starter, false);
        started.settle();
        holding.stop();
        ::chmod(dataFolder.constData(), 0755);
        QCOMPARE(started.result(), int(InitResult::Failed));
        QCOMPARE(started.messages(),
                 QStringList{QString(message).replace("%1", folder).replace("%2", lockPath).replace("%3",
                                                                                                    QString::number(uid))});
    }

    // Starts that find the same stale file at once each replace it or find the one
    // that replaced it: one of them runs, the others are told another copy holds it.
    void startsAtOnceOnAStaleFile_data()
    {
        QTest::addColumn<QString>("lockFile");
        QTest::newRow("stale lock file of another user") << "other's";
        QTest::newRow("a second name of the user's own file") << "second name";
    }
    void startsAtOnceOnAStaleFile()
    {
        QFETCH(QString, lockFile);
        std::optional<Account> other;
        if (lockFile == "other's" && !(other = otherAccount()))
            QSKIP(qPrintable(noOtherAccount()));
        const Account me{::geteuid(), ::getegid(), userName(::geteuid())};
        test::DataRoot root;
        const QString lockPath = root.file("plenara.lock");
        const QString notes = root.root() + "/notes.txt";
        writeFile(notes, "notes\n");
        for (int round = 0; round < 15; ++round) {
            QFile::remove(lockPath);
            if (other) {
                writeFile(lockPath, {});
                QVERIFY(giveTo(lockPath, *other));
            } else {
                QCOMPARE(::link(QFile::encodeName(notes).constData(), QFile::encodeName(lockPath).constData()), 0);
            }
            std::vector<std::unique_ptr<LockProbe>> starts;
            for (int i = 0; i < 6; ++i) {
                starts.push_back(std::make_unique<LockProbe>());
                starts.back()->start(me, true, true);
            }
            for (auto& s : starts)
                while (!s->out.contains("ready\n") && s->process.waitForReadyRead(5000))
                    s->out += s->process.readAllStandardOutput();
            for (auto& s : starts)
                s->process.write("go\n");
            for (auto& s : starts)
                s->process.waitForBytesWritten();
            int running = 0;
            for (auto& s : starts) {
                s->settle();
                if (s->holds())
                    ++running;
                else
                    QCOMPARE(s->messages(), QStringList{oneInstance});
            }
            QCOMPARE(running, 1);
        }
        QFile kept(notes);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("notes\n"));
    }

    void databasesThatAreNotOurs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("reason"); // empty: the start goes on
        QTest::newRow("zero-byte job file") << "loaddata.mdb" << "zero" << "";
        QTest::newRow("zero-byte settings file") << "settings.mdb" << "zero" << "";
        QTest::newRow("another program's database") << "loaddata.mdb" << "foreign" << "it has no table nodes";
        QTest::newRow("a foreign table named nodes") << "loaddata.mdb" << "foreign nodes"
                                                     << "its table nodes has no column Job";
        QTest::newRow("foreign settings") << "settings.mdb" << "foreign" << "it has no table settings";
        QTest::newRow("foreign name lists") << "names.mdb" << "foreign nodes" << "it holds none of the name lists";
    }
    void databasesThatAreNotOurs()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, reason);
        test::EmptyShare share;
        test::DataRoot root;
        const QString path = root.file(file);
        if (content == "zero") {
            writeFile(path, {});
        } else {
            Db other("other");
            QCOMPARE(other.open(path, false), 0);
            if (content == "foreign") {
                other.exec("CREATE TABLE invoices (id INTEGER PRIMARY KEY, customer TEXT, total REAL)");
                other.exec("INSERT INTO invoices (customer, total) VALUES ('Hart', 1200.5)");
            } else {
                other.exec("CREATE TABLE nodes (id INTEGER PRIMARY KEY, label TEXT, parent_id INTEGER)");
                other.exec("INSERT INTO nodes (label) VALUES ('a graph node')");
            }
        }
        const QByteArray before = digest(path);

        const InitResult got = InitApp({});
        if (reason.isEmpty()) {
            QCOMPARE(got, InitResult::Ok);
            QVERIFY(root.prompter.shown.isEmpty());
            Db& db = file == "loaddata.mdb" ? app().JobDB : app().SettingsDB;
            const DbFile kind = file == "loaddata.mdb" ? DbFile::Job : DbFile::Settings;
            for (const TableDef& t : SchemaTables(kind))
                for (const ColumnDef& c : t.columns)
                    QVERIFY2(FieldExists(db, t.name, c.name), qPrintable(t.name + "." + c.name));
            QVERIFY(test::ErrorLogText().isEmpty());
            return;
        }
        QCOMPARE(got, InitResult::Failed);
        QCOMPARE(root.prompter.texts(),
                 QStringList{"The file " + path + " is not a Plenara database: " + reason
                             + ". Plenara has changed nothing in it and cannot start with it. Move it out of the data "
                               "folder and start the program again; a new empty database is then made in its place."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(!app().JobDB.isOpen());
        QCOMPARE(digest(path), before);
    }

    // A reference database left at zero bytes (a full disk, an interrupted copy) is
    // copied anew from the installed reference data, not started empty.
    void zeroByteReferenceFileComesFromTheShare_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        QTest::newRow("fitting catalogue") << "ductftg.mdb" << int(DbFile::Fitting);
        QTest::newRow("conversion table") << "ductconv.mdb" << int(DbFile::Conv);
        QTest::newRow("name lists") << "names.mdb" << int(DbFile::Names);
    }
    void zeroByteReferenceFileComesFromTheShare()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        test::EmptyShare share;
        {
            Db made("made");
            QCOMPARE(made.open(share.dir.filePath(file), false), 0);
            CreateSchema(made, DbFile(kind));
            made.exec("CREATE TABLE shared_marker (x)");
        }
        test::DataRoot root;
        writeFile(root.file(file), {});
        QCOMPARE(InitApp({}), InitResult::Ok);
        QVERIFY(root.prompter.shown.isEmpty());
        AppState& a = app();
        Db& db = file == "ductftg.mdb" ? a.FittingDB : file == "ductconv.mdb" ? a.DuctConvDB : a.NamesDB;
        QVERIFY(db.isOpen());
        QVERIFY(db.tableExists("shared_marker"));
    }

    void folderOrLockedFileInPlaceOfADatabase_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder for the job database") << "loaddata.mdb" << "folder" << "it is a folder, not a database file";
        QTest::newRow("folder for the conversion table") << "ductconv.mdb" << "folder"
                                                         << "it is a folder, not a database file";
        QTest::newRow("job database locked by another program") << "loaddata.mdb" << "locked"
                                                                << "the database is busy: another program is using it";
    }
    void folderOrLockedFileInPlaceOfADatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        test::EmptyShare share;
        test::DataRoot root;
        const QString path = root.file(file);
        Db holder("holder");
        if (obstacle == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            Db made("made");
            QCOMPARE(made.open(path, false), 0);
            CreateSchema(made, DbFile::Job);
            made.close();
            QCOMPARE(holder.open(path, false), 0);
            holder.exec("BEGIN EXCLUSIVE");
        }
        QCOMPARE(InitApp({}), InitResult::Failed);
        if (holder.isOpen())
            holder.exec("ROLLBACK");
        QCOMPARE(root.prompter.texts().last(),
                 "Plenara cannot start without the database " + path + ": " + reason + ".");
        QCOMPARE(root.prompter.shown.last().icon, Icon::Critical);
        // Nothing goes on with that database closed: the table check never ran.
        QVERIFY(!app().SettingsDB.isOpen() || app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt() == 0);
    }

    // A journal that SQLite never rolls back (empty, or its header still zero from a
    // writer killed before the sync) goes at the start, so that nothing later takes
    // it for another program's; a hot one is rolled back by SQLite, never removed;
    // one beside a database another process writes stays as it is.
    void journalLeftBesideADatabase_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::newRow("4,096 zero bytes beside the name lists") << "names.mdb" << "zeros";
        QTest::newRow("empty journal beside the fitting catalogue") << "ductftg.mdb" << "empty";
        QTest::newRow("job database writer killed before its sync") << "loaddata.mdb" << "unsynced";
        QTest::newRow("hot journal, pages already written") << "loaddata.mdb" << "hot";
        QTest::newRow("another process writing the name lists") << "names.mdb" << "writer";
    }
    void journalLeftBesideADatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        test::EmptyShare share;
        test::DataRoot root;
        openWith400Customers(root);
        CloseDatabases();
        const QString path = root.file(file);
        const QString journal = path + "-journal";
        const QByteArray database = readAll(path);
        std::unique_ptr<test::WriterProcess> writer;
        if (kind == "zeros")
            writeFile(journal, QByteArray(4096, '\0'));
        if (kind == "empty")
            writeFile(journal, {});
        if (kind == "unsynced")
            test::LeaveKilledWriter(path, {"BEGIN", "INSERT INTO custdata (Job, Name) VALUES ('killed', 'Killed')"});
        if (kind == "hot") {
            // Without syncs the journal is whole at once; a small cache writes
            // changed pages into the database before the kill.
            test::LeaveKilledWriter(path, {"PRAGMA synchronous=OFF", "PRAGMA cache_size=10", "BEGIN",
                                           "UPDATE custdata SET Name='Killed'"});
            QVERIFY(readAll(path) != database);
        }
        if (kind == "writer") {
            writer = std::make_unique<test::WriterProcess>(path);
            QVERIFY(writer->holds());
        }
        const QByteArray left = readAll(journal);
        QVERIFY(QFileInfo::exists(journal));
        QCOMPARE(left.size() > 0 && left[0] != 0, kind == "hot");

        QCOMPARE(InitApp({}), InitResult::Ok);
        QVERIFY(root.prompter.shown.isEmpty());
        if (kind == "writer") {
            QCOMPARE(readAll(journal), left);
            writer.reset();
        } else {
            QVERIFY(!QFileInfo::exists(journal));
        }
        AppState& a = app();
        for (Db* db : {&a.JobDB, &a.NamesDB, &a.SettingsDB})
            QCOMPARE(db->scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(a.JobDB.scalar("SELECT count(*) FROM custdata WHERE Name='Killed' OR Job='killed'").toInt(), 0);
        QCOMPARE(a.JobDB.scalar("SELECT count(*) FROM custdata").toInt(), 400);
        CloseDatabases();
    }

    // A hot journal or a log beside a database that is gone (moved out of the folder
    // after a crash, to send it to support, say) is the only means of undoing or
    // finishing that file's last change: it is moved aside, told with its new name,
    // and brings the old file back whole; the file installed in its place stays as
    // shipped. What SQLite itself would never read goes.
    void leftoversOfADatabaseMovedOut_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("database"); // what stands at its path: "moved out" or "empty"
        QTest::addColumn<QString>("kept");     // the name moved aside, or empty
        QTest::newRow("hot journal of the job database moved out")
            << "loaddata.mdb" << "hot" << "moved out" << "loaddata.mdb-journal";
        QTest::newRow("the job database's hot journal beside the moved-out catalogue")
            << "ductftg.mdb" << "copied hot" << "moved out" << "ductftg.mdb-journal";
        QTest::newRow("log of committed changes of the job database moved out")
            << "loaddata.mdb" << "wal" << "moved out" << "loaddata.mdb-wal";
        QTest::newRow("empty journal") << "loaddata.mdb" << "empty" << "moved out" << "";
        QTest::newRow("journal whose header is still zero") << "names.mdb" << "zeros" << "moved out" << "";
        QTest::newRow("empty log and index") << "loaddata.mdb" << "empty wal" << "moved out" << "";
        QTest::newRow("hot journal beside an empty job database") << "loaddata.mdb" << "hot" << "empty" << "";
        // The cause in words, and no word of an error log that could not be written.
        QTest::newRow("hot journal of the job database moved out, no byte free on the disk")
            << "loaddata.mdb" << "hot" << "moved out, disk full" << "loaddata.mdb-journal";
        // Judged where the link leads: there the journal goes before the catalogue is
        // copied in, never rolled into it.
        QTest::newRow("the job database's hot journal beside the emptied file a linked catalogue leads to")
            << "ductftg.mdb" << "copied hot" << "linked, emptied" << "";
    }
    void leftoversOfADatabaseMovedOut()
    {
        QFETCH(QString, file);
        QFETCH(QString, left);
        QFETCH(QString, database);
        QFETCH(QString, kept);
        std::optional<test::EmptyShare> share; // nothing else to copy onto the full disk
        test::DataRoot root;
        std::optional<test::SmallDisk> disk;
        if (database.endsWith("disk full")) {
            share.emplace();
            disk.emplace(root.folder(), 8 << 20);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
        }
        openWith400Customers(root);
        CloseDatabases();
        const QString job = root.file("loaddata.mdb");
        const QString path = root.file(file);
        if (left == "hot" || left == "copied hot")
            test::LeaveKilledWriter(job, {"PRAGMA synchronous=OFF", "PRAGMA cache_size=10", "BEGIN",
                                          "UPDATE custdata SET Name='Killed'"});
        if (left == "copied hot")
            QVERIFY(QFile::copy(job + "-journal", path + "-journal"));
        if (left == "wal")
            test::LeaveKilledWriter(job, {"PRAGMA journal_mode=WAL", "BEGIN", "UPDATE custdata SET Name='Committed'",
                                          "COMMIT"});
        if (left == "empty")
            writeFile(path + "-journal", {});
        if (left == "zeros")
            writeFile(path + "-journal", QByteArray(4096, '\0'));
        if (left == "empty wal") {
            writeFile(path + "-wal", {});
            writeFile(path + "-shm", QByteArray(32768, '\0'));
        }
        const QStringList beside = QDir(root.folder()).entryList({file + "-*"}, QDir::Files);
        QVERIFY(!beside.isEmpty());
        const QString movedOut = root.root() + "/sent-to-support.mdb";
        QVERIFY(QFile::rename(path, movedOut));
        if (database == "empty")
            writeFile(path, {});
        // The file the link leads to, with what was left beside it.
        const QString place = database == "linked, emptied" ? root.root() + "/drive/" + file : path;
        if (place != path) {
            QVERIFY(QDir().mkpath(root.root() + "/drive"));
            for (const QString& name : beside)
                QVERIFY(QFile::rename(root.file(name), place + name.mid(file.size())));
            writeFile(place, {});
            QVERIFY(QFile::link(place, path));
        }
        if (disk) {
            QVERIFY(disk->fill());
            QCOMPARE(InitApp({}), InitResult::Failed);
            QCOMPARE(root.prompter.texts(),
                     QStringList{"Plenara could not start: the file " + path + "-journal beside the missing database "
                                 "could not be moved aside: the disk is full. Free some disk space and try again."});
            QCOMPARE(test::ErrorLogText(), QString());
            QVERIFY(PathExists(path + "-journal"));
            CloseDatabases();
            ReleaseInstanceLock();
            root.prompter.shown.clear();
            disk->unfill();
        }

        QCOMPARE(InitApp({}), InitResult::Ok);
        // Nothing of the gone file stands beside the new one.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QVERIFY2(!PathExists(path + suffix) && !PathExists(place + suffix), suffix);
        QCOMPARE(QFileInfo(path).isSymLink(), place != path);
        if (file == "ductftg.mdb")
            QCOMPARE(readAll(path), readAll(ReferenceDataDir() + "/ductftg.mdb"));
        QCOMPARE(app().JobDB.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        const QStringList setAside = QDir(root.folder()).entryList({file + "-journal.kept-*", file + "-wal.kept-*"},
                                                                   QDir::Files);
        if (kept.isEmpty()) {
            QVERIFY(root.prompter.shown.isEmpty());
            QVERIFY2(setAside.isEmpty(), qPrintable(setAside.join(' ')));
            return;
        }
        // Moved aside with its time in the name, and told: where, why and how to use it.
        QCOMPARE(setAside.size(), 1);
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(kept) + "\\.kept-\\d{8}-\\d{6}$")
                     .match(setAside[0])
                     .hasMatch(),
                 qPrintable(setAside[0]));
        const QString keptAs = root.file(setAside[0]);
        QCOMPARE(root.prompter.texts().size(), 1);
        const QString said = root.prompter.texts()[0];
        QVERIFY2(said.startsWith("The database " + path + " is missing, but "), qPrintable(said));
        QVERIFY2(said.contains(" so it was moved to " + keptAs + ".\r\n\r\nTo use it: close Plenara, put the old "
                               "database back as " + path + ", and put this file beside it under its own name, "
                               + kept + ", before that database is next opened."),
                 qPrintable(said));
        QCOMPARE(root.prompter.shown[0].icon, Icon::Exclamation);
        CloseDatabases();
        if (file != "loaddata.mdb")
            return;
        // Done as told, the old file comes back whole: the cut-off change undone, the
        // committed one kept.
        QVERIFY(QFile::remove(path) && QFile::rename(movedOut, path));
        QVERIFY(QFile::rename(keptAs, path + "-" + kept.section('-', -1)));
        Db back("back");
        QCOMPARE(back.open(path, false), 0);
        QCOMPARE(back.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(back.scalar("SELECT count(*) FROM custdata").toInt(), 400);
        QCOMPARE(back.scalar("SELECT count(*) FROM custdata WHERE Name='Killed'").toInt(), 0);
        QCOMPARE(back.scalar("SELECT count(*) FROM custdata WHERE Name='Committed'").toInt(), left == "wal" ? 400 : 0);
    }

    // A database file of the data folder may be a link to a file elsewhere. SQLite
    // follows it (a relative link from the folder it stands in, a chain link by
    // link) and keeps the journal beside the file it leads to: a killed writer's
    // change is rolled back there. A link that leads to no database is never made
    // anew through: the start says where it leads and what to do, changes nothing
    // and stops; done as told, the file reads as it was before the killed change.
    void databaseReachedThroughALink_data()
    {
        QTest::addColumn<QString>("link");   // "absolute", "relative", "chain" or "loop"
        QTest::addColumn<QString>("target"); // "present", "moved away" or "folder gone"
        QTest::addColumn<QString>("then");   // what the user does after the message
        QTest::newRow("absolute link") << "absolute" << "present" << "";
        QTest::newRow("relative link") << "relative" << "present" << "";
        QTest::newRow("link to a link") << "chain" << "present" << "";
        QTest::newRow("absolute link, database moved away") << "absolute" << "moved away" << "put it back";
        QTest::newRow("relative link, database moved away") << "relative" << "moved away" << "put it back";
        QTest::newRow("link to a link, database moved away") << "chain" << "moved away" << "put it back";
        QTest::newRow("absolute link, drive not connected") << "absolute" << "folder gone" << "put it back";
        QTest::newRow("database moved away, link removed") << "relative" << "moved away" << "remove the link";
        QTest::newRow("links that go round in a circle") << "loop" << "" << "remove the link";
    }
    void databaseReachedThroughALink()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, then);
        test::EmptyShare share;
        test::DataRoot root;
        openWith400Customers(root);
        CloseDatabases();
        const QString path = root.file("loaddata.mdb");
        const QString drive = root.root() + "/drive", real = drive + "/jobs/real.mdb";
        const QString hop = root.root() + "/links/hop.mdb";
        QVERIFY(QDir().mkpath(drive + "/jobs") && QDir().mkpath(root.root() + "/links"));
        QVERIFY(QFile::rename(path, real));
        const auto symlink = [](const QString& to, const QString& at) {
            return ::symlink(QFile::encodeName(to).constData(), QFile::encodeName(at).constData()) == 0;
        };
        if (link == "absolute")
            QVERIFY(symlink(real, path));
        if (link == "relative")
            QVERIFY(symlink("../../drive/jobs/real.mdb", path));
        if (link == "chain")
            QVERIFY(symlink("../drive/jobs/real.mdb", hop) && symlink(hop, path));
        if (link == "loop")
            QVERIFY(symlink(path, hop) && symlink(hop, path));
        const QString journal = real + "-journal";
        QByteArray left;
        if (link != "loop") {
            test::LeaveKilledWriter(path, {"PRAGMA synchronous=OFF", "PRAGMA cache_size=10", "BEGIN",
                                           "UPDATE custdata SET Name='Killed'"});
            left = readAll(journal);
            QVERIFY(left.size() > 0 && left[0] != 0);
            QVERIFY(!PathExists(path + "-journal"));
        }
        const auto committed = [&] {
            QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM custdata").toInt(), 400);
            QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM custdata WHERE Name='Killed'").toInt(), 0);
            QVERIFY(!PathExists(journal));
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QDir(root.folder()).entryList({"loaddata.mdb*"}, QDir::Files | QDir::System),
                     QStringList{"loaddata.mdb"});
        };
        if (target == "present") {
            QCOMPARE(InitApp({}), InitResult::Ok);
            QCOMPARE(root.prompter.texts(), QStringList());
            committed();
            return;
        }
        const QString away = root.root() + "/away.mdb", unplugged = root.root() + "/unplugged";
        if (target == "moved away")
            QVERIFY(QFile::rename(real, away));
        if (target == "folder gone")
            QVERIFY(QFile::rename(drive, unplugged));

        QCOMPARE(InitApp({}), InitResult::Failed);
        const QString what = link == "loop" ? " is a link that cannot be followed to a file: its links go round in a "
                                               "circle."
                           : target == "moved away" ? " is a link to " + real + ", but there is no database there."
                                                    : " is a link to " + real + ", but the folder " + drive
                                                          + "/jobs is not there.";
        const QString todo = link == "loop" ? " Make the link lead to the database and start the program again, or "
                                            : " Reconnect the drive that holds it or put the database back at " + real
                                                  + ", and start the program again; or ";
        QCOMPARE(root.prompter.texts(), QStringList{"The database " + path + what + " Plenara has made nothing in "
                                                    "its place and does not start without it." + todo
                                                    + "remove the link " + path + " to start with a new database."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(!app().JobDB.isOpen());
        // Nothing made where the link leads, and the journal there left as it was.
        QVERIFY(QFileInfo(path).isSymLink());
        if (link != "loop") {
            QVERIFY(!PathExists(real));
            QCOMPARE(readAll(target == "folder gone" ? unplugged + "/jobs/real.mdb-journal" : journal), left);
        }
        CloseDatabases();
        ReleaseInstanceLock();
        root.prompter.shown.clear();

        if (then == "put it back") {
            QVERIFY(target == "folder gone" ? QFile::rename(unplugged, drive) : QFile::rename(away, real));
            QCOMPARE(InitApp({}), InitResult::Ok);
            QCOMPARE(root.prompter.texts(), QStringList());
            committed();
            return;
        }
        // A new database in the data folder; the journal beside the place of the
        // one moved away is not its own and stays.
        QVERIFY(QFile::remove(path));
        QCOMPARE(InitApp({}), InitResult::Ok);
        QCOMPARE(root.prompter.texts(), QStringList());
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM custdata").toInt(), 0);
        if (link != "loop")
            QCOMPARE(readAll(journal), left);
    }

    // A start that ends early after it moved a left-over aside still tells where it
    // went: at that start when it can, else at the next; and only once.
    void startEndedAfterAMoveAside_data()
    {
        QTest::addColumn<bool>("killed"); // else the next move aside fails
        QTest::newRow("the next move aside fails") << false;
        QTest::newRow("killed before the words") << true;
    }
    void startEndedAfterAMoveAside()
    {
        QFETCH(bool, killed);
        test::EmptyShare share;
        test::DataRoot root;
        openWith400Customers(root);
        CloseDatabases();
        const QString job = root.file("loaddata.mdb"), names = root.file("names.mdb");
        test::LeaveKilledWriter(job, {"PRAGMA synchronous=OFF", "PRAGMA cache_size=10", "BEGIN",
                                      "UPDATE custdata SET Name='Killed'"});
        QVERIFY(QFile::copy(job + "-journal", names + "-journal"));
        const QString movedOut = root.root() + "/sent-to-support.mdb";
        QVERIFY(QFile::rename(job, movedOut));
        QVERIFY(QFile::rename(names, root.root() + "/names-sent.mdb"));
        const QString step = "move aside names.mdb-journal";
        if (killed) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                SetFaultHook([&](const QString& s) {
                    if (s == step)
                        ::_exit(FaultExitCode);
                    return false;
                });
                InitApp({});
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), FaultExitCode);
        } else {
            SetFaultHook([&](const QString& s) { return s == step; });
            const InitResult result = InitApp({});
            SetFaultHook(nullptr);
            QCOMPARE(result, InitResult::Failed);
            CloseDatabases();
            ReleaseInstanceLock();
        }
        const QStringList keptJob = QDir(root.folder()).entryList({"loaddata.mdb-journal.kept-*"}, QDir::Files);
        QCOMPARE(keptJob.size(), 1);
        const QString keptAs = root.file(keptJob[0]);
        const auto toldOf = [&](const QString& said, const QString& database, const QString& kept) {
            return said.startsWith("The database " + database + " is missing, but ")
                   && said.contains(" so it was moved to " + kept + ".");
        };
        if (!killed) {
            const QStringList said = root.prompter.texts();
            QCOMPARE(said.size(), 2);
            QVERIFY2(toldOf(said[0], job, keptAs), qPrintable(said[0]));
            QCOMPARE(said[1], "Plenara could not start: the file " + names + "-journal beside the missing database "
                              "could not be moved aside: the disk could not be read or written. Check the disk "
                              "and try again. The error log holds the details.");
            root.prompter.shown.clear();
        }

        // The next start tells what is still untold, once.
        QCOMPARE(InitApp({}), InitResult::Ok);
        const QStringList said = root.prompter.texts();
        const QStringList keptNames = QDir(root.folder()).entryList({"names.mdb-journal.kept-*"}, QDir::Files);
        QCOMPARE(keptNames.size(), 1);
        QCOMPARE(said.size(), killed ? 2 : 1);
        if (killed)
            QVERIFY2(toldOf(said[0], job, keptAs), qPrintable(said[0]));
        QVERIFY2(toldOf(said.last(), names, root.file(keptNames[0])), qPrintable(said.last()));
        CloseDatabases();
        ReleaseInstanceLock();
        root.prompter.shown.clear();
        QCOMPARE(InitApp({}), InitResult::Ok);
        QCOMPARE(root.prompter.texts(), QStringList());
        CloseDatabases();

        // Done as told, the job database reads as before the killed change.
        QVERIFY(QFile::remove(job) && QFile::rename(movedOut, job));
        QVERIFY(QFile::rename(keptAs, job + "-journal"));
        Db back("back");
        QCOMPARE(back.open(job, false), 0);
        QCOMPARE(back.scalar("SELECT count(*) FROM custdata").toInt(), 400);
        QCOMPARE(back.scalar("SELECT count(*) FROM custdata WHERE Name='Killed'").toInt(), 0);
    }

    void leftoversOfInterruptedWorkAreCleared()
    {
        test::EmptyShare share;
        test::DataRoot root;
        const QStringList stale = {"loaddata-compacted.mdb", "settings-compacted.mdb",
                                   "loaddata.mdb-newcompacteddb20261213-101010", "names.mdb.part",
                                   // a restore, an import and a backup to CD cut short
                                   "loaddata.mdb.restoring", "settings.mdb.import", "settings.mdb.import-journal",
                                   "loaddata-compacted.mdb-journal", "loaddata.mdb.before-restore-20261213101010",
                                   "settings.mdb.before-import", "loaddata.mdb.before-import-journal",
                                   "replacing-databases.record.new", "cdstaging/Ace-12132026-101010.pbk.partial",
                                   "loaddata.mdb.damaged-20261213-101010.part",
                                   // the copies an interrupted backup was made from
                                   "backupsnapshot/loaddata.mdb"};
        QDir().mkpath(root.file("cdstaging"));
        QDir().mkpath(root.file("backupsnapshot"));
        for (const QString& name : stale)
            writeFile(root.file(name), "half a copy");
        // The copy in place of a picture the start installs.
        QVERIFY(QDir().mkpath(share.dir.filePath("bmp")) && QDir().mkpath(root.file("bmp")));
        writeFile(share.dir.filePath("bmp/ftg01a.bmp"), "a picture");
        writeFile(root.file("bmp/ftg01a.bmp.part"), "half a picture");
        writeFile(root.file("loaddata.mdb.damaged-20261213-101010"), "a damaged original, kept on purpose");
        // A user's own files that only look like temporaries.
        const QStringList users = {"notes.part", "drawing.import", "quote.restoring", "old-compacted.mdb",
                                   "plan.before-import", "plan.before-restore-20261213101010"};
        for (const QString& name : users)
            writeFile(root.file(name), "the user's own");
        // Outside the data folder nothing is the start's to remove.
        writeFile(root.root() + "/loaddata.mdb.restoring", "not ours");
        QCOMPARE(InitApp({}), InitResult::Ok);
        for (const QString& name : stale)
            QVERIFY2(!QFileInfo::exists(root.file(name)), qPrintable(name));
        QVERIFY(!QFileInfo::exists(root.file("cdstaging")));
        QVERIFY(!QFileInfo::exists(root.file("backupsnapshot")));
        QVERIFY(!QFileInfo::exists(root.file("bmp/ftg01a.bmp.part")));
        QVERIFY(QFileInfo::exists(root.file("loaddata.mdb.damaged-20261213-101010")));
        for (const QString& name : users)
            QVERIFY2(QFileInfo::exists(root.file(name)), qPrintable(name));
        QVERIFY(QFileInfo::exists(root.root() + "/loaddata.mdb.restoring"));
    }
};

QTEST_GUILESS_MAIN(TestStartupGuards)
#include "teststartupguards.moc"
