// A damaged or missing database must never crash the program or lose the file a
// contractor's jobs are in: repair keeps every row that can still be read (a file
// cut short, one bad page in the middle, a bad header), says what it kept and where
// the damaged original is, and never calls a repair that kept no row of a table a
// success; compaction keeps every row, and every database is open again whatever
// happened. Both replace a file only through the one synced file step.
#include "support/TestSupport.h"
#include "core/Database.h"
#include "core/DbCompact.h"
#include "core/FileOps.h"
#include "core/OpenDb.h"
#include "core/DbSalvage.h"
#include "core/Schema.h"
#include "core/Startup.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace plenara;

namespace {

void makeJobFile(const QString& path, int rows)
{
    Db db("fixture");
    QVERIFY(db.open(path, false) == 0);
    CreateSchema(db, DbFile::Job);
    Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, roomloads) VALUES ('working', ?, 0, 'runout', ?, ?)",
                {i + 1, QString("Runout %1").arg(i + 1), QString(200, QChar('x'))});
    tx.commit();
}

// Three saved jobs and the open one (or the jobs given), 700 rows each, with the
// indexes the program makes; rows are big enough that a 4 KB page holds about
// sixteen.
void makeSavedJobs(const QString& path, const QStringList& jobs = {"101", "102", "103", "working"})
{
    Db db("fixture");
    QVERIFY(db.open(path, false) == 0);
    db.exec("PRAGMA page_size=4096");
    CreateSchema(db, DbFile::Job);
    Transaction tx(db);
    for (const QString& job : jobs)
        for (int i = 0; i < 700; ++i)
            db.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name, roomloads) VALUES (?, ?, 0, 'runout', ?, ?)",
                    {job, i + 1, QString("Runout %1").arg(i + 1), QString(200, QChar('x'))});
    tx.commit();
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*-compacted.mdb", "*-compacted.mdb-*", "*-newcompacteddb*", "*.part", "*.src"},
                                  QDir::Files | QDir::Dirs);
}

} // namespace

class TestOpenDb : public QObject {
    Q_OBJECT
private slots:
    void missingFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("loadingNode");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "nothere.mdb" << false << "Error: file %1 not found!";
        QTest::newRow("empty path") << "" << false << "Error: file  not found!";
        QTest::newRow("while an editor loads") << "nothere.mdb" << true << "";
        QTest::newRow("a folder of that name") << "folder.mdb" << false << "Error: %1 is a folder, not a database file!";
    }
    void missingFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, loadingNode);
        QFETCH(QString, message);
        test::DataRoot root;
        const QString path = name.isEmpty() ? QString() : root.file(name);
        if (name.startsWith("folder"))
            QVERIFY(QDir().mkpath(path));
        app().LoadingNode = loadingNode;
        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite));
        QVERIFY(!db.isOpen());
        QCOMPARE(root.prompter.texts(), message.isEmpty() ? QStringList{} : QStringList{QString(message).replace("%1", path)});
        if (!message.isEmpty())
            QCOMPARE(root.prompter.shown[0].icon, Icon::Exclamation);
    }

    void soundFileOpens()
    {
        test::DataRoot root;
        makeJobFile(root.file("loaddata.mdb"), 3);
        Db db("x");
        QVERIFY(OpenDB(db, root.file("loaddata.mdb"), DbAccess::ReadWrite));
        QCOMPARE(db.scalar("SELECT count(*) FROM nodes").toInt(), 3);
    }

    void garbageIsReportedAndKept()
    {
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const QByteArray garbage = QByteArray("not a database at all ").repeated(300);
        f.write(garbage);
        f.close();
        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite));
        // No repair was tried on it, so none is said to have failed.
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Error: the file " + path + " is not a database: no part of it can be read as one, so it "
                             "cannot be repaired. It was left as it was. Move it out of the data folder and start "
                             "the program again; a new database is then made in its place."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(app().exitRequested);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage); // the file is left as it was
        QVERIFY(leftovers(root.folder()).isEmpty());
    }

    void damagedFileIsRepaired_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<double>("where"); // fraction of the file
        QTest::addColumn<int>("atLeast");  // rows that must survive, of 2,800
        QTest::addColumn<bool>("exact");   // the damaged file can still tell its row count
        QTest::newRow("cut near the end") << "cut" << 0.95 << 2400 << false;
        QTest::newRow("cut at two thirds") << "cut" << 0.66 << 1500 << false;
        QTest::newRow("cut at a third") << "cut" << 0.33 << 500 << false;
        QTest::newRow("one bad page in the middle") << "page" << 0.5 << 2700 << true;
        QTest::newRow("bad page near the start") << "page" << 0.2 << 2700 << true;
        QTest::newRow("bad magic text") << "magic" << 0.0 << 2800 << true;
        QTest::newRow("whole header garbage") << "header" << 0.0 << 2800 << true;
    }
    void damagedFileIsRepaired()
    {
        QFETCH(QString, damage);
        QFETCH(double, where);
        QFETCH(int, atLeast);
        QFETCH(bool, exact);
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        makeSavedJobs(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 size = f.size();
        const qint64 page = 4096;
        if (damage == "cut") {
            QVERIFY(f.resize(qint64(size * where) / page * page + 1000));
        } else if (damage == "page") {
            f.seek(qint64(size * where) / page * page);
            f.write(QByteArray(page, char(0xA5)));
        } else if (damage == "magic") {
            f.write("Not SQLite here!");
        } else {
            f.write(QByteArray(100, char(0x5A)));
        }
        f.close();
        const QByteArray damaged = [&] { QFile r(path); r.open(QIODevice::ReadOnly); return r.readAll(); }();

        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite)); // repaired: the first open failed
        QVERIFY(db.isOpen());
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        const int kept = db.scalar("SELECT count(*) FROM nodes").toInt();
        const int jobs = db.scalar("SELECT count(DISTINCT Job) FROM nodes WHERE Job <> 'working'").toInt();
        QVERIFY2(kept >= atLeast, qPrintable(QString::number(kept)));
        QVERIFY(kept <= 2800);
        QVERIFY(jobs >= 1);

        // The damaged original stays beside it, unchanged, under a time-stamped name.
        const QStringList originals = QDir(root.folder()).entryList({"loaddata.mdb.damaged-*"}, QDir::Files);
        QCOMPARE(originals.size(), 1);
        QFile original(root.file(originals[0]));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), damaged);
        QVERIFY(leftovers(root.folder()).isEmpty());

        // The user is told what happened, what was kept and where the original is.
        QCOMPARE(root.prompter.shown.size(), 1);
        QCOMPARE(root.prompter.shown[0].icon, Icon::Exclamation);
        const QString said = root.prompter.texts()[0];
        QVERIFY2(said.startsWith("The database " + path + " was damaged and has been repaired.\r\n\r\nKept: "),
                 qPrintable(said));
        QVERIFY2(QRegularExpression(QString("Kept: %1( of \\d+)? saved jobs and %2 ").arg(jobs).arg(kept)).match(said).hasMatch(),
                 qPrintable(said));
        if (kept == 2800)
            QVERIFY2(said.contains("of 2800 rows. No row was lost."), qPrintable(said));
        else if (exact)
            QVERIFY2(said.contains(QString("of 2800 rows. %1 rows could not be read and are lost.").arg(2800 - kept)),
                     qPrintable(said));
        else
            QVERIFY2(said.contains(" could not be read and are lost"), qPrintable(said));
        QVERIFY2(said.endsWith("The damaged file was kept as " + root.file(originals[0]) + "."), qPrintable(said));

        db.close();
        root.prompter.shown.clear();
        QVERIFY(OpenDB(db, path, DbAccess::ReadWrite));
        QVERIFY(root.prompter.shown.isEmpty());
    }

    // A damaged file that another program is in the middle of writing is not
    // replaced by its repaired one: it is left as it is, the message names it and
    // says what to do, and the other program's commit lands in it.
    void damagedFileAnotherProgramWritesIsLeft()
    {
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        makeSavedJobs(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096, char(0xA5)));
        f.close();
        test::WriterProcess holder(path, {"BEGIN IMMEDIATE", "CREATE TABLE holder_rows (x)"});
        QVERIFY(holder.holds());
        FileIdentity before, after;
        QVERIFY(IdentityOf(path, before));

        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite));
        QVERIFY(!db.isOpen());
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Error: database " + path + " is damaged and cannot be repaired now: another program "
                             "holds " + path + " open (loaddata.mdb-journal stands beside it). It was left as it was. "
                             "Close the program that uses it, then start the program again."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(app().exitRequested);
        QVERIFY(IdentityOf(path, after));
        QVERIFY(after == before);
        QCOMPARE(QDir(root.folder()).entryList({"loaddata.mdb.damaged-*"}, QDir::Files), QStringList());
        QCOMPARE(leftovers(root.folder()), QStringList());

        QVERIFY(holder.commit());
        Db check("check");
        QCOMPARE(check.open(path, true), 0);
        QCOMPARE(check.scalar("SELECT count(*) FROM sqlite_master WHERE name='holder_rows'").toInt(), 1);
    }

    // From before the damaged file is first read until its repaired one stands in
    // its place, another program that begins to write it is refused: a commit into
    // the file that goes would be lost. The repair copies and reads the file only
    // through the descriptor it keeps while it holds the lock (closing one of its
    // own would drop the lock), also where a link leads.
    void repairKeepsOutAWriterThatComesLate_data()
    {
        QTest::addColumn<QString>("step"); // where the other program begins
        QTest::addColumn<bool>("linked");  // loaddata.mdb a link to the file in another folder
        QTest::newRow("after the salvage's copy") << "^salvage loaddata\\.mdb$" << false;
        QTest::newRow("after the kept copy") << "^put in place loaddata\\.mdb\\.damaged-\\d{8}-\\d{6}$" << false;
        QTest::newRow("as the repaired file goes in place") << "^put in place loaddata\\.mdb$" << false;
        QTest::newRow("a link, after the salvage's copy") << "^salvage loaddata\\.mdb$" << true;
        QTest::newRow("a link, after the kept copy") << "^put in place real\\.mdb\\.damaged-\\d{8}-\\d{6}$" << true;
    }
    void repairKeepsOutAWriterThatComesLate()
    {
        QFETCH(QString, step);
        QFETCH(bool, linked);
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        const QString file = linked ? root.root() + "/elsewhere/real.mdb" : path;
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        makeSavedJobs(file);
        if (linked)
            QVERIFY(QFile::link(file, path));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() * 6 / 10 / 4096 * 4096);
        f.write(QByteArray(4096, char(0xFF)));
        f.close();

        const QRegularExpression at(step);
        bool came = false, began = false, committed = false;
        SetFaultHook([&](const QString& s) {
            if (at.match(s).hasMatch() && !std::exchange(came, true)) {
                test::WriterProcess writer(path, {"PRAGMA busy_timeout=0", "BEGIN IMMEDIATE",
                                                  "INSERT INTO custdata (Job, Name) VALUES ('24010', 'LATE-WRITER')"});
                began = writer.holds();
                committed = began && writer.commit();
            }
            return false;
        });
        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite));
        SetFaultHook(nullptr);
        QVERIFY(came);
        QVERIFY(db.isOpen());
        QCOMPARE(root.prompter.shown.size(), 1);
        QVERIFY(root.prompter.texts()[0].startsWith("The database " + path + " was damaged and has been repaired."));
        // What it committed stands in the file now in use; here it began nothing.
        QCOMPARE(db.scalar("SELECT count(*) FROM custdata WHERE Name='LATE-WRITER'").toInt(), committed ? 1 : 0);
        QVERIFY(!began);
        QCOMPARE(QFileInfo(path).isSymLink(), linked);
    }

    // The kept copy and the repaired file go in place through the one synced file
    // step; when either cannot, the damaged file stays as it was and nothing of the
    // repair is left.
    void repairThatCannotPutItsFilesInPlace_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("the kept copy of the damaged file") << "^put in place loaddata\\.mdb\\.damaged-\\d{8}-\\d{6}$";
        QTest::newRow("the repaired file") << "^put in place loaddata\\.mdb$";
        QTest::newRow("the report of what the repair kept")
            << "^put in place loaddata\\.mdb\\.damaged-\\d{8}-\\d{6}\\.report$";
        QTest::newRow("the repaired file's sync") << "^sync loaddata\\.mdb-newcompacteddb\\d{8}-\\d{6}$";
    }
    void repairThatCannotPutItsFilesInPlace()
    {
        QFETCH(QString, step);
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        makeSavedJobs(path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("Not SQLite here!");
        f.close();
        const QByteArray damaged = [&] { QFile r(path); r.open(QIODevice::ReadOnly); return r.readAll(); }();

        const QRegularExpression failing(step);
        QStringList failed;
        SetFaultHook([&](const QString& s) {
            if (!failing.match(s).hasMatch())
                return false;
            failed << s;
            return true;
        });
        Db db("x");
        const bool opened = OpenDB(db, path, DbAccess::ReadWrite);
        SetFaultHook(nullptr);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!opened);
        QVERIFY(!db.isOpen());
        QVERIFY(root.prompter.shown.isEmpty());
        QVERIFY(test::ErrorLogText().contains("The repaired database could not replace the damaged one"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
        QCOMPARE(QDir(root.folder()).entryList({"loaddata.mdb.damaged-*"}, QDir::Files), QStringList());
        QCOMPARE(leftovers(root.folder()), QStringList());
    }

    // A repair killed once its file is in place, before it told the user: the next
    // start tells it once, in the very words the repair would have said; killed
    // before, the report goes untold and the repair runs again. A kept damaged copy
    // alone never tells anything, and a report whose kept copy is gone says
    // nothing. A database reached through a link is repaired where the link leads.
    void repairKilledBeforeItWasTold_data()
    {
        QTest::addColumn<QString>("killedAt");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("savedJobs");   // besides the open job
        QTest::addColumn<bool>("keptRemoved"); // the kept copy removed before the next start
        QTest::addColumn<bool>("linked");      // loaddata.mdb a link to the file in another folder
        QTest::newRow("right after the rename") << "sync the folder of loaddata.mdb" << true << true << false << false;
        QTest::newRow("before the rename") << "rename over loaddata.mdb" << false << true << false << false;
        QTest::newRow("no saved jobs") << "sync the folder of loaddata.mdb" << true << false << false << false;
        QTest::newRow("kept copy removed before the next start")
            << "sync the folder of loaddata.mdb" << true << true << true << false;
        QTest::newRow("a link to the database") << "sync the folder of real.mdb" << true << true << false << true;
    }
    void repairKilledBeforeItWasTold()
    {
        QFETCH(QString, killedAt);
        QFETCH(bool, inPlace);
        QFETCH(bool, savedJobs);
        QFETCH(bool, keptRemoved);
        QFETCH(bool, linked);
        test::EmptyShare share;
        test::DataRoot root;
        root.openAll();
        CloseDatabases();
        const QString path = root.file("loaddata.mdb");
        QVERIFY(QFile::remove(path));
        const QString elsewhere = root.root() + "/elsewhere";
        QVERIFY(QDir().mkpath(elsewhere));
        const QString file = linked ? elsewhere + "/real.mdb" : path;
        const QStringList jobs = savedJobs ? QStringList{"101", "102", "103", "working"} : QStringList{"working"};
        makeSavedJobs(file, jobs);
        if (linked)
            QVERIFY(QFile::link(file, path));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(4096, char(0xA5)));
        f.close();

        // What the repair says when nothing stops it, on a copy of the same file.
        QString counts;
        {
            QTemporaryDir other;
            QVERIFY(QFile::copy(file, other.filePath("loaddata.mdb")));
            Db db("uninterrupted repair");
            QVERIFY(!OpenDB(db, other.filePath("loaddata.mdb"), DbAccess::ReadWrite));
            QCOMPARE(root.prompter.shown.size(), 1);
            const auto m = QRegularExpression("\\r\\n\\r\\n(Kept: .*)\\r\\n\\r\\n").match(root.prompter.texts()[0]);
            QVERIFY(m.hasMatch());
            counts = m.captured(1);
            root.prompter.shown.clear();
        }
        const int total = 700 * int(jobs.size());
        QVERIFY2(counts.startsWith(savedJobs ? "Kept: 3 of 3 saved jobs and " : "Kept: 0 of 0 saved jobs and "),
                 qPrintable(counts));
        QVERIFY2(counts.contains(QString(" of %1 rows. ").arg(total)), qPrintable(counts));

        const pid_t pid = ::fork();
        if (pid == 0) {
            SetFaultHook([&](const QString& s) {
                if (s == killedAt)
                    ::_exit(FaultExitCode);
                return false;
            });
            Db db("killed repair");
            OpenDB(db, path, DbAccess::ReadWrite);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), FaultExitCode);
        const QString keptIn = QFileInfo(file).absolutePath();
        const QRegularExpression keptName("^" + QRegularExpression::escape(QFileInfo(file).fileName())
                                          + "\\.damaged-\\d{8}-\\d{6}$");
        const auto keptFiles = [&] { return QDir(keptIn).entryList({"*.damaged-*"}, QDir::Files).filter(keptName); };
        const QStringList kept = keptFiles();
        QCOMPARE(kept.size(), 1);
        if (keptRemoved)
            QVERIFY(QFile::remove(keptIn + "/" + kept[0]));

        QCOMPARE(InitApp({}), InitResult::Ok);
        const QStringList said = root.prompter.texts();
        const auto noneOfTheRepairLeft = [&] {
            for (const QString& folder : {root.folder(), elsewhere})
                QVERIFY2(QDir(folder).entryList({"*.report*", "*-newcompacteddb*"}, QDir::Files).isEmpty(),
                         qPrintable(folder));
        };
        noneOfTheRepairLeft();
        if (keptRemoved) {
            QCOMPARE(said, QStringList());
            return;
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said[0].startsWith("The database " + path + " was damaged and has been repaired.\r\n\r\n" + counts
                                    + "\r\n\r\n"),
                 qPrintable(said[0]));
        // The counts are those of the file now in use.
        const int rows = app().JobDB.scalar("SELECT count(*) FROM nodes").toInt();
        QVERIFY(rows < total);
        QVERIFY2(counts.contains(QString(" and %1 of %2 rows. %3 rows could not be read and are lost.")
                                     .arg(rows)
                                     .arg(total)
                                     .arg(total - rows)),
                 qPrintable(counts));
        const QStringList keptNow = keptFiles();
        QVERIFY2(said[0].endsWith("The damaged file was kept as " + keptIn + "/" + keptNow.last() + "."),
                 qPrintable(said[0]));
        if (inPlace)
            QCOMPARE(keptNow, kept);
        if (linked) {
            // The link stays a link; the repaired file and the kept copy stand where it leads.
            QVERIFY(QFileInfo(path).isSymLink());
            QCOMPARE(QFileInfo(path).symLinkTarget(), file);
            QVERIFY(QDir(root.folder()).entryList({"loaddata.mdb.*"}, QDir::Files).isEmpty());
        }

        // Told once: the kept copy stays, and says nothing at the next start.
        CloseDatabases();
        ReleaseInstanceLock();
        root.prompter.shown.clear();
        QCOMPARE(InitApp({}), InitResult::Ok);
        QCOMPARE(root.prompter.texts(), QStringList());
        QVERIFY(!keptFiles().isEmpty());
        CloseDatabases();
        ReleaseInstanceLock();
    }

    // The count after one is singular.
    void repairMessageCounts_data()
    {
        QTest::addColumn<int>("jobsKept");
        QTest::addColumn<int>("jobsHeld");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("counts");
        QTest::newRow("one job, one row lost") << 1 << -1 << 40 << 41 << "1 saved job and 40 of 41 rows. 1 row could not be read and is lost.";
        QTest::newRow("one of one, one row") << 1 << 1 << 1 << 1 << "1 of 1 saved job and 1 of 1 row. No row was lost.";
        QTest::newRow("many") << 2 << 3 << 40 << 45 << "2 of 3 saved jobs and 40 of 45 rows. 5 rows could not be read and are lost.";
    }
    void repairMessageCounts()
    {
        QFETCH(int, jobsKept);
        QFETCH(int, jobsHeld);
        QFETCH(int, kept);
        QFETCH(int, held);
        QFETCH(QString, counts);
        SalvageCount c;
        c.jobsKept = jobsKept;
        c.jobsHeld = jobsHeld;
        c.kept = kept;
        c.held = held;
        QCOMPARE(RepairMessage("/d/loaddata.mdb", "/d/loaddata.mdb.damaged-1", c),
                 "The database /d/loaddata.mdb was damaged and has been repaired.\r\n\r\nKept: " + counts
                     + "\r\n\r\nThe damaged file was kept as /d/loaddata.mdb.damaged-1.");
    }

    // The synced file step in the order the disk must see it: the file's data
    // synced, then the rename, then the folder's names synced. A file that cannot
    // be synced is never renamed.
    void putInPlaceStepsInOrder()
    {
        QTemporaryDir dir;
        const QString temp = dir.filePath("new.part"), target = dir.filePath("loaddata.mdb");
        for (const auto& [name, text] : {std::pair{temp, QByteArray("new")}, std::pair{target, QByteArray("old")}}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QStringList steps;
        SetFaultHook([&](const QString& s) {
            steps << s;
            return false;
        });
        QVERIFY(PutInPlace(temp, target));
        QCOMPARE(steps, QStringList({"put in place loaddata.mdb", "sync new.part", "rename over loaddata.mdb",
                                     "sync the folder of loaddata.mdb"}));

        const QString second = dir.filePath("second.part");
        {
            QFile f(second);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("newer");
        }
        steps.clear();
        SetFaultHook([&](const QString& s) {
            steps << s;
            return s == "sync second.part";
        });
        QVERIFY(!PutInPlace(second, target));
        SetFaultHook(nullptr);
        QCOMPARE(steps, QStringList({"put in place loaddata.mdb", "sync second.part"}));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("new"));
        QVERIFY(QFileInfo::exists(second));
    }

    void repairThatKeepsNothingOfATableFails()
    {
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        makeSavedJobs(path);
        QFile f(path);
        // Only the first pages remain: the schema, no page of the rows.
        QVERIFY(f.resize(3 * 4096));
        const qint64 size = f.size();
        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite));
        QVERIFY(!db.isOpen());
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Error: database " + path + " corrupted, automatic repair failed! Please call technical support."});
        QVERIFY(app().exitRequested);
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(leftovers(root.folder()).isEmpty());
    }

    void loadProgramDatabaseIsNeverRepaired()
    {
        test::DataRoot root;
        const QString path = root.root() + "/calorin.mdb";
        makeJobFile(path, 2000);
        QFile f(path);
        QVERIFY(f.resize(f.size() / 2));
        const qint64 size = f.size();
        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::External));
        QVERIFY(!db.isOpen());
        QCOMPARE(QFileInfo(path).size(), size);
        QVERIFY(QDir(root.root()).entryList({"calorin.mdb.*"}).isEmpty());
        QVERIFY(test::ErrorLogText().contains("Procedure: OpenDB("));
    }

    // A failed compaction says which file, why and what to do, and leaves no copy of
    // its own behind: the databases are as they were.
    void compactionKeepsEveryRow_data()
    {
        QTest::addColumn<QString>("obstacle"); // what an earlier run left in the folder
        QTest::addColumn<QString>("told");     // what failed, in the user's words; empty when it went through
        QTest::newRow("clean folder") << "" << "";
        QTest::newRow("stale copy from an interrupted run") << "file" << "";
        QTest::newRow("copy name taken by a folder")
            << "folder"
            << "names.mdb could not be compacted in the data folder <data>: names-compacted.mdb stands in the way and "
               "cannot be removed (is a directory). Remove it and try again.";
        // The compacted copy goes in place through the one synced file step.
        QTest::newRow("compacted copy cannot be put in place")
            << "put in place"
            << "names.mdb could not be compacted in the data folder <data>: its compacted copy could not take its "
               "place (the disk could not be read or written). Check the disk and try again.";
        // Room for the small files' copies, not for the job database's.
        QTest::newRow("disk full during the copy")
            << "full disk"
            << "loaddata.mdb could not be compacted in the data folder <data>: the disk is full. Free some disk space "
               "and try again.";
        // The file the link leads to is compacted in its own folder; the link stays.
        QTest::newRow("job database a link to a file elsewhere") << "link" << "";
        // The copy is made beside the file the link leads to: that folder is named.
        QTest::newRow("job database a link to a full disk")
            << "link, full disk"
            << "loaddata.mdb could not be compacted in the folder <root>/elsewhere, where its link leads: the disk is "
               "full. Free some disk space and try again.";
        // Another program in the middle of writing the file: it is left as it is, and
        // the other program's commit lands in it.
        QTest::newRow("job database written by another program, its change spilled into the file")
            << "writer, spilled"
            << "loaddata.mdb could not be compacted in the data folder <data>: another program holds "
               "<data>/loaddata.mdb open (loaddata.mdb-journal stands beside it). Close the program that uses it, "
               "then try again.";
        QTest::newRow("job database under another program's write lock, nothing written yet")
            << "writer, lock only"
            << "loaddata.mdb could not be compacted in the data folder <data>: another program holds "
               "<data>/loaddata.mdb open. Close the program that uses it, then try again.";
        QTest::newRow("job database a link, its file written by another program")
            << "link, writer"
            << "loaddata.mdb could not be compacted in the folder <root>/elsewhere, where its link leads: another "
               "program holds <root>/elsewhere/real.mdb open (real.mdb-journal stands beside it). Close the program "
               "that uses it, then try again.";
        // A writer that comes while the copy is made waits until the copy is in place.
        QTest::newRow("another program starts writing the job database as its copy goes in place")
            << "writer at the rename" << "";
        // A link that leads to no database any more: said, and nothing is closed.
        QTest::newRow("job database a link to a file moved away")
            << "link to nothing"
            << "The database <data>/loaddata.mdb is a link to <root>/elsewhere/real.mdb, but there is no database "
               "there. Nothing was compacted. Reconnect the drive that holds it or put the database back, then try "
               "again.";
    }
    void compactionKeepsEveryRow()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, told);
        test::DataRoot root;
        std::unique_ptr<test::SmallDisk> disk;
        const bool full = obstacle.endsWith("full disk");
        const int rows = full ? 4000 : 50;
        const QString elsewhere = root.root() + "/elsewhere";
        if (full) {
            disk = std::make_unique<test::SmallDisk>(obstacle.startsWith("link") ? elsewhere : root.folder(), 8 << 20);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
        }
        makeJobFile(root.file("loaddata.mdb"), rows);
        if (obstacle.startsWith("link")) {
            QVERIFY(QDir().mkpath(elsewhere));
            QVERIFY(QFile::copy(root.file("loaddata.mdb"), elsewhere + "/real.mdb"));
            QVERIFY(QFile::remove(root.file("loaddata.mdb")));
            QVERIFY(QFile::link(elsewhere + "/real.mdb", root.file("loaddata.mdb")));
        }
        root.openAll();
        AppState& a = app();
        a.SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'CFMperRun', '95')");
        a.NamesDB.exec("INSERT INTO runout (Name, roworder) VALUES ('Bedroom', 1)");
        if (obstacle == "file") {
            QFile stale(root.file("loaddata-compacted.mdb"));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("half a copy");
        } else if (obstacle == "folder") {
            QVERIFY(QDir().mkpath(root.file("names-compacted.mdb/inside")));
        } else if (disk) {
            QVERIFY(QFileInfo(root.file("loaddata.mdb")).size() > 1 << 20);
            QVERIFY(disk->fill(400 << 10));
        } else if (obstacle == "link to nothing") {
            QVERIFY(QFile::rename(elsewhere + "/real.mdb", root.root() + "/away.mdb"));
        }
        const QString committed = "INSERT INTO custdata (Job, Name) VALUES ('24010', 'HOLDER-COMMITTED')";
        std::unique_ptr<test::WriterProcess> holder;
        const qint64 size = QFileInfo(root.file("loaddata.mdb")).size();
        if (obstacle == "writer, spilled")
            holder = std::make_unique<test::WriterProcess>(
                root.file("loaddata.mdb"),
                QStringList{"PRAGMA cache_size=2", "BEGIN IMMEDIATE", committed,
                            "INSERT INTO custdata (Job, Name) VALUES ('24011', zeroblob(300000))"});
        else if (obstacle == "writer, lock only")
            holder = std::make_unique<test::WriterProcess>(root.file("loaddata.mdb"), QStringList{"BEGIN IMMEDIATE"});
        else if (obstacle == "link, writer")
            holder = std::make_unique<test::WriterProcess>(root.file("loaddata.mdb"),
                                                           QStringList{"BEGIN IMMEDIATE", committed});
        if (holder)
            QVERIFY(holder->holds());
        if (obstacle == "writer, spilled")
            QVERIFY(QFileInfo(root.file("loaddata.mdb")).size() > size);
        FileIdentity before;
        QVERIFY(!holder || IdentityOf(root.file("loaddata.mdb"), before));

        bool failed = false;
        if (obstacle == "put in place")
            SetFaultHook([&](const QString& s) { return s == "put in place names.mdb" && !std::exchange(failed, true); });
        if (obstacle == "writer at the rename")
            SetFaultHook([&](const QString& s) {
                if (s == "put in place loaddata.mdb" && !std::exchange(failed, true))
                    holder = std::make_unique<test::WriterProcess>(
                        root.file("loaddata.mdb"), QStringList{"PRAGMA busy_timeout=0", "BEGIN IMMEDIATE", committed});
                return false;
            });
        QString why = "untouched";
        QCOMPARE(DBCompact(&why), told.isEmpty());
        SetFaultHook(nullptr);
        QCOMPARE(failed, obstacle == "put in place" || obstacle == "writer at the rename");
        QCOMPARE(why, told.isEmpty() ? "untouched"
                                     : QString(told).replace("<data>", root.folder()).replace("<root>", root.root()));
        for (Db* db : {&a.FittingDB, &a.SettingsDB, &a.NamesDB, &a.JobDB, &a.DuctConvDB})
            QVERIFY2(db->isOpen(), qPrintable(db->handleName()));
        if (obstacle == "writer at the rename") {
            QVERIFY(!holder->holds()); // kept out until the copy stood in place
        } else if (holder) {
            FileIdentity after;
            QVERIFY(IdentityOf(root.file("loaddata.mdb"), after));
            QVERIFY(after == before);
            QVERIFY(holder->commit());
            QCOMPARE(a.JobDB.scalar("SELECT count(*) FROM custdata WHERE Job='24010'").toInt(),
                     obstacle == "writer, lock only" ? 0 : 1);
        }
        holder.reset();
        QCOMPARE(a.JobDB.scalar("SELECT count(*) FROM nodes").toInt(), rows);
        QCOMPARE(a.SettingsDB.scalar("SELECT value1 FROM settings").toString(), QString("95"));
        QCOMPARE(a.NamesDB.scalar("SELECT Name FROM runout").toString(), QString("Bedroom"));
        QCOMPARE(test::ErrorLogText().contains("Procedure: DBCompact()"), !told.isEmpty());
        QCOMPARE(leftovers(root.folder()), obstacle == "folder" ? QStringList{"names-compacted.mdb"} : QStringList());
        if (obstacle.startsWith("link")) {
            QCOMPARE(QFileInfo(root.file("loaddata.mdb")).symLinkTarget(), elsewhere + "/real.mdb");
            QCOMPARE(QDir(elsewhere).entryList(QDir::Files),
                     obstacle == "link to nothing" ? QStringList() : QStringList{"real.mdb"});
        }
        QCOMPARE(root.prompter.texts(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestOpenDb)
#include "testopendb.moc"
