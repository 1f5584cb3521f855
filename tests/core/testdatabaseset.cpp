// An interrupted restore or import must never leave a mixed set of databases. A
// child process runs the restore (of every group, or of the job files alone) or the
// import of an older installation (into a data folder with databases and a journal
// left beside one of them, or into an empty one) and is stopped at each fault point
// in turn: after every link, sync, step of the record, rename, the record's removal
// and each kept name's removal (a restore's). A fresh start-up then runs here, and the data
// folder must hold, byte for byte and with nothing else of the work, the whole old
// set with the message that the operation was undone (stopped before the record
// went) or the whole new set and no message (after; an import keeps what it
// replaced). The program started straight on the same folder, settling and
// clearing by itself, must say the same and end on the same files. A record that names a file outside the program's own, or that
// cannot be read, opens nothing; so does a start that cannot put a set back.
#include "support/DatabaseSetChild.h"
#include "support/OldInstallFixture.h"
#include "support/TestSupport.h"
#include "backup/LibZipComponent.h"
#include "core/Database.h"
#include "core/DatabaseSet.h"
#include "core/DbJournal.h"
#include "core/Schema.h"
#include "core/Startup.h"
#include "core/Version.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>
#include <unistd.h>

using namespace plenara;
using namespace plenara::test;

namespace {

const QStringList allFiles = {"settings.mdb", "names.mdb", "ductftg.mdb", "loaddata.mdb"};

QString nameTable()
{
    return quoteId(NameListTables().first());
}

// The markers of a set, written into the open databases.
void mark(const QString& m)
{
    AppState& a = app();
    a.SettingsDB.exec("DELETE FROM company");
    a.SettingsDB.exec("INSERT INTO company (Company) VALUES (?)", {m + " Co"});
    a.NamesDB.exec(QString("DELETE FROM %1").arg(nameTable()));
    a.NamesDB.exec(QString("INSERT INTO %1 (Name, roworder) VALUES (?, 1)").arg(nameTable()), {m + " name"});
    a.FittingDB.exec("DELETE FROM trunk");
    a.FittingDB.exec("INSERT INTO trunk (Description, EL) VALUES (?, 1)", {m + " fitting"});
    a.JobDB.exec("DELETE FROM custdata");
    a.JobDB.exec("INSERT INTO custdata (Job, Name) VALUES ('working', ?)", {m + " job"});
}

// What the started program sees: company | first name | first trunk fitting | customer.
QString markers()
{
    AppState& a = app();
    auto first = [](Db& db, const QString& sql) {
        const QVariant v = db.scalar(sql);
        return v.isValid() ? v.toString() : QString();
    };
    return QStringList{first(a.SettingsDB, "SELECT Company FROM company LIMIT 1"),
                       first(a.NamesDB, QString("SELECT Name FROM %1 ORDER BY roworder LIMIT 1").arg(nameTable())),
                       first(a.FittingDB, "SELECT Description FROM trunk LIMIT 1"),
                       first(a.JobDB, "SELECT Name FROM custdata LIMIT 1")}
        .join(" | ");
}

// The folder as it stands: every file with its bytes (the lock file aside), and
// each second name of a file (a hard link) with the first name of that file.
struct Snapshot {
    QMap<QString, QByteArray> bytes;
    QMap<QString, QString> sameAs;
};

Snapshot snapshot(const QString& folder)
{
    Snapshot out;
    QMap<QPair<quint64, quint64>, QString> seen;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList names;
    while (it.hasNext())
        names << it.next();
    names.sort();
    for (const QString& path : names) {
        const QString rel = QDir(folder).relativeFilePath(path);
        if (rel == "plenara.lock")
            continue;
        QFile f(path);
        out.bytes[rel] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        FileIdentity id;
        if (IdentityOf(path, id, false)) {
            const auto key = qMakePair(id.device, id.inode);
            if (seen.contains(key))
                out.sameAs[rel] = seen[key];
            else
                seen[key] = rel;
        }
    }
    return out;
}

// Every file of a folder tree with its bytes; the time in the name under which an
// import keeps a replaced file, which differs from run to run, reads "<time>".
QMap<QString, QByteArray> files(const QString& folder)
{
    static const QRegularExpression time("\\.replaced-by-import-\\d{8}-\\d{6}(-\\d+)?");
    QMap<QString, QByteArray> out;
    const Snapshot now = snapshot(folder);
    for (auto it = now.bytes.begin(); it != now.bytes.end(); ++it)
        out[QString(it.key()).replace(time, ".replaced-by-import-<time>")] = it.value();
    return out;
}

// Puts the folder back to exactly these files, second names as second names.
void restoreFiles(const QString& folder, const Snapshot& set)
{
    QVERIFY(QDir(folder).removeRecursively());
    for (auto it = set.bytes.begin(); it != set.bytes.end(); ++it) {
        const QString path = folder + "/" + it.key();
        QDir().mkpath(QFileInfo(path).path());
        if (set.sameAs.contains(it.key())) {
            QCOMPARE(::link(QFile::encodeName(folder + "/" + set.sameAs[it.key()]).constData(),
                            QFile::encodeName(path).constData()),
                     0);
            continue;
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(it.value()), it.value().size());
    }
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QVERIFY(QFile::copy(path, target));
    }
}

// A journal as a writer killed in mid-transaction leaves it.
void leaveHotJournal(const QString& database)
{
    LeaveKilledWriter(database, {"PRAGMA synchronous=OFF", "BEGIN",
                                 "INSERT INTO custdata (Job, Name) VALUES ('killed', 'Killed')"});
    QVERIFY(QFileInfo(database + "-journal").size() > 0);
}

ChildRun runChild(const QString& root, const QString& mode, const QString& source, int faultAt)
{
    return RunDatabaseSetChild(DATABASE_SET_CHILD, root, mode, source, faultAt);
}

} // namespace

class TestDatabaseSet : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        CloseDatabases();
        ReleaseInstanceLock();
    }

    void interruptedAtEveryPoint_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withDatabases");
        QTest::addColumn<QString>("oldMarkers");
        QTest::addColumn<QString>("newMarkers");
        QTest::addColumn<int>("points");
        // Points: a link per live file, a folder sync, three of the record, a folder
        // sync, a rename per file, a sync per file, a folder sync, the record's
        // removal (an import's: its rename), a folder sync, and for a restore a
        // removal per kept name (an import keeps them).
        QTest::newRow("restore of all groups") << "restore-all" << true << "old Co | old name | old fitting | old job"
                                               << "new Co | new name | new fitting | new job" << 24;
        QTest::newRow("restore of the job files") << "restore-job" << true << "old Co | old name | old fitting | old job"
                                                  << "old Co | old name | old fitting | new job" << 12;
        QTest::newRow("import into a folder with databases")
            << "import" << true << "old Co | old name | old fitting | old job"
            << "Old Heating Co | old name | old fitting | Old Customer" << 14;
        QTest::newRow("import into an empty folder") << "import" << false << "" << "" << 12;
    }
    void interruptedAtEveryPoint()
    {
        QFETCH(QString, mode);
        QFETCH(bool, withDatabases);
        QFETCH(QString, oldMarkers);
        QFETCH(QString, newMarkers);
        QFETCH(int, points);
        const bool import = mode == "import";
        // The program starts twice at every point: with no reference data to copy
        // (a synced copy per file) and on a folder started once before, a start
        // writes next to nothing, and every point stays quick on a slow disk.
        EmptyShare share;

        // The folder as it stands before: the old set, the archive of the new one,
        // an older installation.
        QTemporaryDir templ;
        {
            DataRoot root;
            if (withDatabases) {
                root.openAll();
                CloseDatabases();
                QCOMPARE(InitApp({}), InitResult::Ok);
                CloseDatabases();
                ReleaseInstanceLock();
                root.openAll();
                mark("new");
                CloseDatabases();
                LibZipComponent z;
                z.ZipFilename = root.root() + "/backup.pbk";
                z.BaseFolder = root.folder();
                for (const QString& f : allFiles)
                    z.AddFilesToProcess("\\" + f);
                QCOMPARE(z.Zip(), 0);
                root.openAll();
                mark("old");
                CloseDatabases();
                if (import)
                    leaveHotJournal(root.file("loaddata.mdb"));
            }
            WriteOldInstall(OlderDataFolder(root.folder(), VersionMajor - 1));
            copyTree(root.root(), templ.path());
        }

        QMap<QString, QByteArray> oldSet, newSet;
        QString afterStart[2]; // the markers a start sees: old, new
        bool recorded = false, done = false;
        int passed = 0;
        for (int k = 0;; ++k) {
            DataRoot root;
            copyTree(templ.path(), root.root());
            const QString folder = root.folder();
            QDir().mkpath(folder);
            Snapshot stopped; // the folder as the child left it
            if (k == 0) { // the old set as a start finds it, untouched
                // An import settles a killed writer's journal into the file it
                // belongs to before its first step, as any writer would.
                if (import && withDatabases)
                    QVERIFY(!SettleJournal(root.file("loaddata.mdb")).held);
                oldSet = files(folder);
            } else {
                const QString source = import ? OlderDataFolder(folder, VersionMajor - 1) : root.root() + "/backup.pbk";
                const ChildRun run = runChild(root.root(), mode, source, k);
                if (run.exitCode == 0) { // no point k: the whole run went through
                    QVERIFY(done);
                    passed = k - 1;
                } else {
                    QVERIFY2(run.exitCode == FaultExitCode, qPrintable(run.point));
                    QVERIFY2(run.point.startsWith(QString::number(k) + " "), qPrintable(run.point));
                    recorded = recorded || run.point.endsWith(" place record");
                    done = done || run.point.endsWith(" remove record") || run.point.endsWith(" mark the import done");
                }
                stopped = snapshot(folder);
                QVERIFY(TakeInstanceLock() == LockState::Taken);
                const QString point = run.exitCode == 0 ? QString("the end") : run.point;
                QVERIFY2(SettleInterruptedSet(), qPrintable(point));
                ClearStaleTemporaries();
                const QStringList said = root.prompter.texts();
                if (!done) {
                    // Before the record stood nothing had changed: nothing to say.
                    const QString what = import ? "The import of the older installation's databases from "
                                                      + QDir::toNativeSeparators(source)
                                                      + " was interrupted. The data folder is as it was before it."
                                                : "The restore from " + QDir::toNativeSeparators(source)
                                                      + " was interrupted. The databases were put back as they were "
                                                        "before it; nothing was restored.";
                    QVERIFY2(said == (recorded ? QStringList{what} : QStringList()), qPrintable(point + ": " + said.join('/')));
                    QVERIFY2(files(folder) == oldSet, qPrintable(point + ": " + files(folder).keys().join(' ')));
                } else {
                    QVERIFY2(said.isEmpty(), qPrintable(point + ": " + said.join('/')));
                    if (newSet.isEmpty()) { // the first point after the record went sets the new set
                        newSet = files(folder);
                        QVERIFY(newSet != oldSet);
                    }
                    QVERIFY2(files(folder) == newSet, qPrintable(point + ": " + files(folder).keys().join(' ')));
                }
            }
            // And the program starts on it.
            QCOMPARE(InitApp({}), InitResult::Ok);
            const QString seen = markers();
            QString& expected = afterStart[done ? 1 : 0];
            if (expected.isEmpty())
                expected = seen;
            QCOMPARE(seen, expected);
            CloseDatabases();
            ReleaseInstanceLock();
            if (k > 0) {
                // The program started straight on what the child left settles and
                // clears by itself, in that order: it says the same and ends on the
                // same files as the start above.
                const QStringList said = root.prompter.texts();
                const QMap<QString, QByteArray> started = files(folder);
                restoreFiles(folder, stopped);
                root.prompter.shown.clear();
                QCOMPARE(InitApp({}), InitResult::Ok);
                QCOMPARE(root.prompter.texts(), said);
                QCOMPARE(markers(), seen);
                CloseDatabases();
                ReleaseInstanceLock();
                QVERIFY2(files(folder) == started, qPrintable(files(folder).keys().join(' ')));
            }
            if (passed > 0)
                break;
        }
        QCOMPARE(passed, points);
        if (!oldMarkers.isEmpty()) {
            QCOMPARE(afterStart[0], oldMarkers);
            QCOMPARE(afterStart[1], newMarkers);
        } else {
            QVERIFY(afterStart[0] != afterStart[1]);
            QVERIFY(afterStart[1].endsWith(" | Old Customer"));
        }
    }

    // A record that cannot be trusted stops the start before anything is opened or
    // changed, and says why.
    void recordThatCannotBeTrusted_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("why");
        QTest::newRow("a file outside the program's own")
            << QByteArray("Plenara database set 1\noperation\trestore\nsource\t%2Fb.pbk\n"
                          "file\t../loaddata.mdb\tloaddata.mdb.restoring\tnone\nend\n")
            << "line 4 names a file that is not one of the program's databases";
        // Put back, the first would delete the live loaddata.mdb and the second put
        // settings.mdb's original in its place.
        QTest::newRow("a database with another's new file")
            << QByteArray("Plenara database set 1\noperation\trestore\nsource\t%2Fb.pbk\n"
                          "file\tloaddata.mdb\tsettings.mdb.restoring\tnone\nend\n")
            << "line 4 names a file that is not one of the program's databases";
        QTest::newRow("a database with another's kept file")
            << QByteArray("Plenara database set 1\noperation\trestore\nsource\t%2Fb.pbk\n"
                          "file\tloaddata.mdb\tloaddata.mdb.restoring\tsettings.mdb.before-restore-20240102030405\nend\n")
            << "line 4 names a file that is not one of the program's databases";
        QTest::newRow("cut short") << QByteArray("Plenara database set 1\noperation\timport\nsource\t%2Fold\n"
                                                 "file\tloaddata.mdb\tloaddata.mdb.import\tloaddata.mdb.before-import\n")
                                   << "it is incomplete";
    }
    void recordThatCannotBeTrusted()
    {
        QFETCH(QByteArray, record);
        QFETCH(QString, why);
        DataRoot root;
        root.openAll();
        CloseDatabases();
        {
            QFile f(root.file(SetRecordName()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(record);
        }
        const auto before = files(root.folder());
        QCOMPARE(InitApp({}), InitResult::Failed);
        QCOMPARE(root.prompter.texts(),
                 QStringList{"The data folder holds " + QDir::toNativeSeparators(root.file(SetRecordName()))
                             + ", the record of a restore or import that was interrupted, but it cannot be read: " + why
                             + ". Plenara has changed nothing and opens no database. Call technical support."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(!app().JobDB.isOpen());
        QCOMPARE(files(root.folder()), before);
    }
    // A start that cannot put an interrupted set back opens nothing, says which
    // file and why, and keeps the record for the next start.
    void putBackThatFailsAtTheStartOpensNothing()
    {
        DataRoot root;
        root.openAll();
        CloseDatabases();
        QVERIFY(QFile::remove(root.file("loaddata.mdb")));
        {
            QFile f(root.file(SetRecordName()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Plenara database set 1\noperation\timport\nsource\t%2Fold%2FPlenara-16\n"
                    "file\tloaddata.mdb\tloaddata.mdb.import\tloaddata.mdb.before-import\nend\n");
        }
        QCOMPARE(InitApp({}), InitResult::Failed);
        QCOMPARE(root.prompter.texts(),
                 QStringList{"The import of the older installation's databases from "
                             + QDir::toNativeSeparators("/old/Plenara-16")
                             + " was interrupted, and the databases could not be put back as they were before it: "
                               "loaddata.mdb: neither it nor its original (loaddata.mdb.before-import) is there. Plenara "
                               "opens no database until they are; the record stays as "
                             + QDir::toNativeSeparators(root.file(SetRecordName()))
                             + ". Start the program again once the cause is mended, or call technical support."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(!app().JobDB.isOpen() && !app().SettingsDB.isOpen());
        QVERIFY(QFileInfo::exists(root.file(SetRecordName())));
        QVERIFY(!QFileInfo::exists(root.file("loaddata.mdb")));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseSet)
#include "testdatabaseset.moc"
