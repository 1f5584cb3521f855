// What the field leaves in the data folder must not stop a contractor for ever, and
// a file that is not ours must not be changed. Guards against: a lock file left by a
// power cut (empty, garbage, another host's, a dead owner's) refusing every start;
// a data folder that cannot be written told as "more than one instance", and another
// user's lock file told as a data folder that cannot be written; a zero-byte
// job file that never gets its tables; another program's database (even with a
// table named nodes) gaining our tables and columns; a folder or a locked file in
// place of a database giving a main window where nothing works; and copies left by
// an interrupted compaction or repair staying for ever; a zero-byte reference
// database started empty instead of from the installed reference data; a journal
// that SQLite never rolls back staying for ever beside a database, or a hot one or
// another process's removed by hand.
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/Startup.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>
#include <memory>
#include <unistd.h>

using namespace plenara;

namespace {

QByteArray digest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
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

} // namespace

class TestStartupGuards : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ReleaseInstanceLock(); }

    void lockFileStates_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message"); // %1: the data folder
        const QString notWritable = "The data folder %1 cannot be written. Plenara keeps its databases and error "
                                    "log there and cannot start without writing to it.";
        QTest::newRow("no lock file") << "none" << int(InitResult::Ok) << "";
        QTest::newRow("empty, left by a power cut") << "empty" << int(InitResult::Ok) << "";
        QTest::newRow("garbage") << "garbage" << int(InitResult::Ok) << "";
        QTest::newRow("written under another host") << "other host" << int(InitResult::Ok) << "";
        QTest::newRow("owner no longer running") << "dead owner" << int(InitResult::Ok) << "";
        QTest::newRow("owner running") << "live owner" << int(InitResult::SecondInstance) << oneInstance;
        QTest::newRow("data folder read-only") << "read-only" << int(InitResult::Failed) << notWritable;
        QTest::newRow("data folder cannot be made") << "blocked" << int(InitResult::Failed) << notWritable;
        QTest::newRow("lock file of another user")
            << "other user" << int(InitResult::Failed)
            << "Another user's copy of Plenara holds the data folder %1: its lock file %1/plenara.lock belongs to "
               "another user. Plenara cannot start until that copy is closed.";
        QTest::newRow("stale lock file of another user") << "other user's stale file" << int(InitResult::Ok) << "";
    }
    void lockFileStates()
    {
        QFETCH(QString, state);
        QFETCH(int, result);
        QFETCH(QString, message);
        test::EmptyShare share;
        test::DataRoot root;
        const QString folder = root.folder();
        const QString lockPath = root.file("plenara.lock");
        QProcess owner;
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        // Another process holds the lock until the start has been tried.
        const auto holdLock = [&] {
            if (QStandardPaths::findExecutable("flock").isEmpty()) {
                QTest::qSkip("the flock tool is not installed", __FILE__, __LINE__);
                return false;
            }
            owner.start("flock", {lockPath, "sleep", "60"});
            if (!owner.waitForStarted()) {
                QTest::qFail("the flock tool did not start", __FILE__, __LINE__);
                return false;
            }
            // Wait until the other process holds it.
            for (int i = 0; i < 100 && AcquireInstanceLock(); ++i) {
                ReleaseInstanceLock();
                QTest::qWait(20);
            }
            return true;
        };
        if (state == "empty") {
            writeFile(lockPath, {});
        } else if (state == "garbage") {
            writeFile(lockPath, QByteArray("\x01\xff\x00garbage", 10).repeated(50));
        } else if (state == "other host") {
            writeFile(lockPath, "4242\nplenara\nsomewhere-else\n");
        } else if (state == "dead owner") {
            writeFile(lockPath, "999999\nplenara\n" + QByteArray(host) + "\n");
        } else if (state == "live owner") {
            if (!holdLock())
                return;
        } else if (state == "read-only") {
            if (geteuid() == 0)
                QSKIP("file permissions do not bind the superuser");
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        } else if (state == "other user" || state == "other user's stale file") {
            // nobody's uid; the superuser may hand it over, anyone else cannot.
            writeFile(lockPath, {});
            if (geteuid() != 0)
                QSKIP("only the superuser can give a file to another user");
            QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), 65534, 65534), 0);
            if (state == "other user" && !holdLock())
                return;
        } else if (state == "blocked") {
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
            writeFile(folder, "a file where the data folder belongs");
        }

        const InitResult got = InitApp({});
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished();
        }
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(int(got), result);
        QCOMPARE(root.prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{QString(message).replace("%1", folder)});
        QCOMPARE(app().JobDB.isOpen(), result == int(InitResult::Ok));
        if (result == int(InitResult::Ok)) {
            // A later start beside this running one is still refused.
            ReleaseInstanceLock();
            QVERIFY(AcquireInstanceLock());
            QProcess second;
            second.start("flock", {"-n", lockPath, "true"});
            QVERIFY(second.waitForFinished());
            QVERIFY(second.exitCode() != 0);
        }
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
        root.openAll();
        {
            Transaction tx(app().JobDB);
            for (int i = 0; i < 400; ++i)
                app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES (?, ?)",
                                 {QString::number(i), QString(200, QChar('c'))});
            tx.commit();
        }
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
                                   "replacing-databases.record.new", "cdstaging/Ace-12132026-101010.pbk.partial"};
        QDir().mkpath(root.file("cdstaging"));
        for (const QString& name : stale)
            writeFile(root.file(name), "half a copy");
        writeFile(root.file("loaddata.mdb.damaged-20261213-101010"), "a damaged original, kept on purpose");
        // Outside the data folder nothing is the start's to remove.
        writeFile(root.root() + "/loaddata.mdb.restoring", "not ours");
        QCOMPARE(InitApp({}), InitResult::Ok);
        for (const QString& name : stale)
            QVERIFY2(!QFileInfo::exists(root.file(name)), qPrintable(name));
        QVERIFY(!QFileInfo::exists(root.file("cdstaging")));
        QVERIFY(QFileInfo::exists(root.file("loaddata.mdb.damaged-20261213-101010")));
        QVERIFY(QFileInfo::exists(root.root() + "/loaddata.mdb.restoring"));
    }
};

QTEST_GUILESS_MAIN(TestStartupGuards)
#include "teststartupguards.moc"
