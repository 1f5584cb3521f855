// The import of an older installation without its window. Guards against: a
// candidate folder taken in the wrong order or of a newer version, a data folder
// that cannot be written offered as one that can, a foreign file put in place of
// a database, an import that fails between its two files leaving one old and
// one new database behind, a journal left beside a target rolled into the
// imported file, a target another program is writing replaced under it, a link to no database counted as holding nothing, and a second
// import replacing the files the first one kept; a link that leads to no database
// by the time of the import followed into a new file, and an old file that is its
// own target read on a descriptor whose close lets another writer in.
#include "support/OldInstallFixture.h"
#include "support/TestSupport.h"
#include "core/DatabaseSet.h"
#include "core/SettingsRows.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "jobinfo/OldInstallImport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

using namespace plenara;
using namespace plenara::test;

namespace {

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*.import", "*.import-journal", "*.before-import*", "*.replaced-by-import-*",
                                   SetRecordName() + "*"},
                                  QDir::Files | QDir::Dirs | QDir::Hidden);
}

} // namespace

class TestOldInstall : public QObject {
    Q_OBJECT
private slots:
    void candidatesNewestFirst();
    void writableDataFolder();
    void importKeepsEveryRow();
    void foreignFileRefused_data();
    void foreignFileRefused();
    void failureBetweenTheFilesPutsEverythingBack();
    void whatAnImportWouldReplace_data();
    void whatAnImportWouldReplace();
    void secondImportKeepsBothCopies();
    void journalBesideTheTargetGoesWithIt_data();
    void journalBesideTheTargetGoesWithIt();
    void targetAnotherProgramWritesIsLeft_data();
    void targetAnotherProgramWritesIsLeft();
    void sourceThatIsItsTargetKeepsWritersOut_data();
    void sourceThatIsItsTargetKeepsWritersOut();
};

void TestOldInstall::candidatesNewestFirst()
{
    DataRoot root;
    const QString here = root.folder();
    for (int major : {9, 15, VersionMajor - 1, VersionMajor + 1})
        QDir().mkpath(OlderDataFolder(here, major));
    QDir().mkpath(QFileInfo(here).path() + "/Plenara-x");
    QDir().mkpath(QFileInfo(here).path() + "/Calorin-16");
    QCOMPARE(OlderDataFolders(here), QStringList({OlderDataFolder(here, VersionMajor - 1), OlderDataFolder(here, 15),
                                                  OlderDataFolder(here, 9)}));
}

void TestOldInstall::writableDataFolder()
{
    DataRoot root;
    QVERIFY(CanWriteDataFolder(root.folder()));
    // A true first start: the folder is made later.
    QVERIFY(CanWriteDataFolder(root.root() + "/not/yet/there"));
    // A path under a plain file can never be made.
    QFile file(root.root() + "/plain");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!CanWriteDataFolder(root.root() + "/plain/data"));
}

void TestOldInstall::importKeepsEveryRow()
{
    DataRoot root;
    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old);
    QDir(root.folder()).removeRecursively(); // a true first start
    const ImportOutcome out = ImportOldDatabases(old);
    QVERIFY2(out.ok, qPrintable(out.reason));
    Db job("check");
    QCOMPARE(job.open(root.file("loaddata.mdb"), true), 0);
    QCOMPARE(job.scalar("SELECT count(*) FROM nodes WHERE Job='OLD-1'").toInt(), 3);
    QCOMPARE(job.scalar("SELECT Name FROM custdata").toString(), QString("Old Customer"));
    Db settings("check2");
    QCOMPARE(settings.open(root.file("settings.mdb"), true), 0);
    QCOMPARE(settings.scalar("SELECT value1 FROM settings WHERE \"Option\"='MaxSaMainVel'").toString(), QString("850"));
    QCOMPARE(leftovers(root.folder()), QStringList());
    // Done, until the start-up notes it.
    QVERIFY(QFileInfo::exists(root.file(FinishedImportRecordName())));
    // The source is only read.
    QVERIFY(QFileInfo::exists(old + "/loaddata.mdb"));
}

void TestOldInstall::foreignFileRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    QTest::newRow("settings without its table") << "settings.mdb" << "CREATE TABLE other (x)";
    QTest::newRow("job database without nodes") << "loaddata.mdb" << "CREATE TABLE custdata (Job TEXT)";
    QTest::newRow("not a database") << "loaddata.mdb" << "";
}

void TestOldInstall::foreignFileRefused()
{
    QFETCH(QString, file);
    QFETCH(QString, content);
    DataRoot root;
    root.openAll();
    CloseDatabases();
    const QByteArray jobBefore = bytes(root.file("loaddata.mdb"));
    const QByteArray settingsBefore = bytes(root.file("settings.mdb"));
    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old);
    QFile::remove(old + "/" + file);
    if (content.isEmpty()) {
        QFile f(old + "/" + file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("This is a letter, not a database.\n");
    } else {
        Db foreign("foreign");
        foreign.open(old + "/" + file, false);
        foreign.exec(content);
    }
    const ImportOutcome out = ImportOldDatabases(old);
    QVERIFY(!out.ok);
    QCOMPARE(out.foreignFile, old + "/" + file);
    QCOMPARE(bytes(root.file("loaddata.mdb")), jobBefore);
    QCOMPARE(bytes(root.file("settings.mdb")), settingsBefore);
    QCOMPARE(leftovers(root.folder()), QStringList());
}

void TestOldInstall::failureBetweenTheFilesPutsEverythingBack()
{
    DataRoot root;
    root.openAll();
    CloseDatabases();
    const QByteArray jobBefore = bytes(root.file("loaddata.mdb"));
    const QByteArray settingsBefore = bytes(root.file("settings.mdb"));
    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old);
    // The job database is kept aside; keeping the settings database then fails.
    SetFaultHook([](const QString& step) { return step == "keep settings.mdb"; });
    const ImportOutcome out = ImportOldDatabases(old);
    SetFaultHook(nullptr);
    QVERIFY(!out.ok);
    QVERIFY(out.foreignFile.isEmpty());
    QCOMPARE(bytes(root.file("loaddata.mdb")), jobBefore);
    QCOMPARE(bytes(root.file("settings.mdb")), settingsBefore);
    QCOMPARE(leftovers(root.folder()), QStringList());
}

// What the data folder holds that an import would replace, read without changing
// a byte: a folder a start made and nobody used counts as new.
void TestOldInstall::whatAnImportWouldReplace_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("savedJobs");
    QTest::addColumn<int>("settings");
    const int asNew = ReplacedContent::AsNew, changed = ReplacedContent::Changed;
    QTest::newRow("no data folder yet") << "none" << 0 << asNew;
    QTest::newRow("as a start made it") << "started" << 0 << asNew;
    QTest::newRow("two saved jobs and an open one") << "jobs" << 2 << asNew;
    QTest::newRow("a changed velocity limit") << "limit" << 0 << changed;
    QTest::newRow("the load program's path chosen") << "path" << 0 << changed;
    QTest::newRow("company data") << "company" << 0 << changed;
    QTest::newRow("a backup's last folder") << "backup" << 0 << changed;
    QTest::newRow("a job database that is a letter") << "letter" << -1 << asNew;
    QTest::newRow("a settings database that is a letter") << "letter settings" << 0 << int(ReplacedContent::Unreadable);
    QTest::newRow("a job database that is a link to a removed file") << "removed" << -1 << asNew;
    QTest::newRow("a settings database that is a link to a removed file")
        << "removed settings" << 0 << int(ReplacedContent::Unreadable);
    // Its drive unplugged once the question was asked: the import refuses it.
    QTest::newRow("a job database that is a link whose file goes after the question") << "unplugged" << 0 << asNew;
}

void TestOldInstall::whatAnImportWouldReplace()
{
    QFETCH(QString, folder);
    QFETCH(int, savedJobs);
    QFETCH(int, settings);
    DataRoot root;
    QDir(root.folder()).removeRecursively();
    const QString drive = root.root() + "/drive/jobs", real = drive + "/real.mdb";
    if (folder != "none") {
        QCOMPARE(InitApp({}), InitResult::Ok);
        Db& job = app().JobDB;
        Db& s = app().SettingsDB;
        if (folder == "jobs")
            for (const char* number : {"100", "900", "900", "working"})
                job.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES (?, 0, 'load', '2. Plenara')", {number});
        if (folder == "limit")
            WriteSettingsRow(s, "frmSetup", "MaxSaMainVel", "1000");
        if (folder == "path")
            WriteSettingsRow(s, "frmSetup", "CalorinPath", root.root() + "/loaddata.mdb", QVariant("Path Set"));
        if (folder == "company")
            s.exec("INSERT INTO company (Company) VALUES ('Our Heating Co')");
        if (folder == "backup")
            WriteSettingsRow(s, "backup", "lastloc", root.root());
        CloseDatabases();
        ReleaseInstanceLock();
        if (folder.startsWith("letter")) {
            QFile f(root.file(folder == "letter" ? "loaddata.mdb" : "settings.mdb"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Dear contractor, this is a letter.");
        }
        if (folder.startsWith("removed")) {
            const QString file = root.file(folder == "removed" ? "loaddata.mdb" : "settings.mdb");
            QVERIFY(QFile::remove(file) && QFile::link(root.root() + "/drive/gone.mdb", file));
        }
        if (folder == "unplugged")
            QVERIFY(QDir().mkpath(drive) && QFile::rename(root.file("loaddata.mdb"), real)
                    && QFile::link(real, root.file("loaddata.mdb")));
    }
    const QByteArray jobBefore = bytes(root.file("loaddata.mdb"));
    const QByteArray settingsBefore = bytes(root.file("settings.mdb"));
    const ReplacedContent here = WhatImportWouldReplace(root.folder());
    QCOMPARE(here.savedJobs, savedJobs);
    QCOMPARE(int(here.settings), settings);
    // Such a link is refused before the import asks anything.
    QCOMPARE(here.cannotReplace.isEmpty(), !folder.startsWith("removed"));
    QCOMPARE(bytes(root.file("loaddata.mdb")), jobBefore);
    QCOMPARE(bytes(root.file("settings.mdb")), settingsBefore);
    QVERIFY(!QFileInfo::exists(root.folder()) || QDir(root.folder()).entryList({"*-journal", "*-wal"}).isEmpty());
    if (folder != "unplugged")
        return;
    // Nothing is copied towards where the link leads, and the refusal says why in
    // the start's words.
    QVERIFY(QFile::remove(real));
    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old);
    const ImportOutcome out = ImportOldDatabases(old);
    QVERIFY(!out.ok);
    const QString job = QDir::toNativeSeparators(root.file("loaddata.mdb")), shownReal = QDir::toNativeSeparators(real);
    QCOMPARE(out.cannotReplace, "The database " + job + " is a link to " + shownReal
                                    + ", but there is no database there. Nothing was imported. Reconnect the drive "
                                      "that holds it or put the database back at " + shownReal
                                    + ", and click the import button again; or remove the link " + job
                                    + " to import the older installation's database in its place.");
    QCOMPARE(QFileInfo(root.file("loaddata.mdb")).symLinkTarget(), real);
    QCOMPARE(QDir(drive).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(bytes(root.file("settings.mdb")), settingsBefore);
    QCOMPARE(leftovers(root.folder()), QStringList());
}

// A second import whose dated name is taken (in the same second, or by a file the
// user left there) keeps what it replaces under a name of its own: no kept file is
// ever replaced.
void TestOldInstall::secondImportKeepsBothCopies()
{
    DataRoot root;
    root.openAll();
    app().JobDB.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('THIS-1', 0, 'load', '2. Plenara')");
    CloseDatabases();
    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old, "First Import");
    const ImportOutcome first = ImportOldDatabases(old);
    QVERIFY2(first.ok, qPrintable(first.reason));
    QCOMPARE(first.kept.size(), 2);
    ForgetFinishedImport();
    // The dated names of this second and the next few taken, as the first import's are.
    const QByteArray firstKept = bytes(first.kept[0]);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int s = 0; s < 5; ++s)
        for (const char* name : {"loaddata.mdb", "settings.mdb"}) {
            const QString path = root.file(QString(name) + ".replaced-by-import-"
                                           + now.addSecs(s).toString("yyyyMMdd-HHmmss"));
            if (!PathExists(path))
                QVERIFY(QFile::copy(first.kept[0], path));
            taken << path;
        }
    QMap<QString, QByteArray> before;
    for (const QString& path : taken)
        before[path] = bytes(path);

    const QString older = OlderDataFolder(root.folder(), 15);
    WriteOldInstall(older, "Second Import");
    const ImportOutcome second = ImportOldDatabases(older);
    QVERIFY2(second.ok, qPrintable(second.reason));
    QCOMPARE(second.kept.size(), 2);
    for (const QString& path : taken) {
        QVERIFY2(!second.kept.contains(path), qPrintable(path));
        QCOMPARE(bytes(path), before[path]);
    }
    QCOMPARE(bytes(first.kept[0]), firstKept);
    // Each keeps what it replaced: this version's jobs, then the first import's.
    const auto customer = [](const QString& path) {
        Db db("kept");
        return db.open(path, true) == 0 ? db.scalar("SELECT Name FROM custdata").toString() : QString();
    };
    const auto savedJob = [](const QString& path) {
        Db db("kept-job");
        return db.open(path, true) == 0 ? db.scalar("SELECT Job FROM nodes WHERE Job<>'working'").toString() : QString();
    };
    QCOMPARE(savedJob(first.kept[0]), QString("THIS-1"));
    QCOMPARE(customer(second.kept[0]), QString("First Import"));
    QCOMPARE(customer(root.file("loaddata.mdb")), QString("Second Import"));
}

// A journal left beside a target by a killed writer is rolled back into the file
// it belongs to before anything is replaced, so that SQLite never rolls it into an
// imported file; the replaced file is kept as last committed.
void TestOldInstall::journalBesideTheTargetGoesWithIt_data()
{
    QTest::addColumn<QString>("failAt");
    QTest::newRow("import") << "";
    QTest::newRow("import failing after the job database went in") << "rename in settings.mdb.import";
}

void TestOldInstall::journalBesideTheTargetGoesWithIt()
{
    QFETCH(QString, failAt);
    DataRoot root;
    root.openAll();
    for (int i = 0; i < 200; ++i)
        app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES (?, 'This version')", {QString::number(i)});
    app().JobDB.exec("INSERT INTO nodes (Job, Node, Parent, Tag, Name) VALUES ('THIS-1', 1, 0, 'sys', 'S')");
    CloseDatabases();
    // A writer of this version killed in mid-transaction: its journal holds pages
    // of this version's job database.
    const QString target = root.file("loaddata.mdb");
    const pid_t pid = fork();
    if (pid == 0) {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "killed");
        db.setDatabaseName(target);
        db.open();
        QSqlQuery q(db);
        q.exec("PRAGMA synchronous=OFF");
        q.exec("PRAGMA cache_size=1");
        q.exec("BEGIN");
        q.exec("UPDATE custdata SET Name='Killed'");
        q.exec("DELETE FROM nodes");
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(pid, &status, 0), pid);
    QVERIFY(bytes(target + "-journal").size() > 4096);
    const auto asLastCommitted = [](const QString& file) {
        Db db("last-committed");
        QCOMPARE(db.open(file, true), 0);
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(db.scalar("SELECT count(*) FROM custdata WHERE Name='This version'").toInt(), 200);
        QCOMPARE(db.scalar("SELECT count(*) FROM custdata").toInt(), 200);
        QCOMPARE(db.scalar("SELECT count(*) FROM nodes WHERE Job='THIS-1'").toInt(), 1);
    };

    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old);
    bool failed = false;
    SetFaultHook([&](const QString& step) { return step == failAt && !std::exchange(failed, true); });
    const ImportOutcome out = ImportOldDatabases(old);
    SetFaultHook(nullptr);
    QCOMPARE(out.ok, failAt.isEmpty());
    QVERIFY(!QFileInfo::exists(target + "-journal"));
    if (out.ok) {
        Db job("check");
        QCOMPARE(job.open(target, false), 0);
        QCOMPARE(job.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(job.scalar("SELECT Name FROM custdata").toString(), QString("Old Customer"));
        QCOMPARE(job.scalar("SELECT count(*) FROM nodes WHERE Job='OLD-1'").toInt(), 3);
        job.close();
        QCOMPARE(out.kept.size(), 2);
        const QString kept = out.kept[0];
        QVERIFY2(kept.startsWith(target + ".replaced-by-import-"), qPrintable(kept));
        QVERIFY(!QFileInfo::exists(kept + "-journal"));
        asLastCommitted(kept);
        QCOMPARE(leftovers(root.folder()),
                 QStringList({QFileInfo(kept).fileName(), QFileInfo(out.kept[1]).fileName()}));
    } else {
        QVERIFY(failed);
        asLastCommitted(target);
        QCOMPARE(leftovers(root.folder()), QStringList());
    }
}

// A database of the data folder that another program is writing is never
// replaced: its commit would go into a file that is gone. The import is refused
// with the file named, and the holder's commit stands.
void TestOldInstall::targetAnotherProgramWritesIsLeft_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("job database") << "loaddata.mdb";
    QTest::newRow("settings database") << "settings.mdb";
}

void TestOldInstall::targetAnotherProgramWritesIsLeft()
{
    QFETCH(QString, file);
    DataRoot root;
    root.openAll();
    CloseDatabases();
    const QString target = root.file(file);
    const QString old = OlderDataFolder(root.folder(), 16);
    WriteOldInstall(old);
    WriterProcess holder(target, {"BEGIN IMMEDIATE", "CREATE TABLE holder (x)", "INSERT INTO holder VALUES ('HOLDER-COMMITTED')"});
    QVERIFY(holder.holds());
    const ImportOutcome out = ImportOldDatabases(old);
    QVERIFY(!out.ok);
    QVERIFY2(out.heldTarget.startsWith("Another program holds " + QDir::toNativeSeparators(target) + " open"),
             qPrintable(out.heldTarget));
    QVERIFY(holder.commit());
    Db db("check");
    QCOMPARE(db.open(target, true), 0);
    QCOMPARE(db.scalar("SELECT x FROM holder").toString(), QString("HOLDER-COMMITTED"));
    QCOMPARE(leftovers(root.folder()), QStringList());
    QVERIFY(!QFileInfo::exists(root.file(FinishedImportRecordName())));
}

// An old file that is itself a target (the data folder chosen as the older one,
// or a link from the older folder to it) is read through the descriptor the
// target's lock keeps: a close of its own would drop the lock, and another
// program's commit would go into the file that is then replaced.
void TestOldInstall::sourceThatIsItsTargetKeepsWritersOut_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("the data folder chosen") << "data folder";
    QTest::newRow("the older job database a link to this one's") << "link";
}

void TestOldInstall::sourceThatIsItsTargetKeepsWritersOut()
{
    QFETCH(QString, source);
    DataRoot root;
    root.openAll();
    app().JobDB.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('THIS-1', 0, 'load', '2. Plenara')");
    CloseDatabases();
    const QString target = root.file("loaddata.mdb");
    QString from = root.folder();
    if (source == "link") {
        from = OlderDataFolder(root.folder(), 16);
        WriteOldInstall(from);
        QVERIFY(QFile::remove(from + "/loaddata.mdb") && QFile::link(target, from + "/loaddata.mdb"));
    }
    bool came = false, committed = false;
    SetFaultHook([&](const QString& step) {
        if (step == "keep loaddata.mdb" && !std::exchange(came, true)) {
            WriterProcess writer(target, {"PRAGMA busy_timeout=0", "BEGIN IMMEDIATE",
                                          "INSERT INTO custdata (Job, Name) VALUES ('LATE', 'Late writer')"});
            committed = writer.holds() && writer.commit();
        }
        return false;
    });
    const ImportOutcome out = ImportOldDatabases(from);
    SetFaultHook(nullptr);
    QVERIFY2(out.ok, qPrintable(out.reason));
    QVERIFY(came);
    QVERIFY(!committed); // kept out until the set was in place
    Db job("check");
    QCOMPARE(job.open(target, true), 0);
    QCOMPARE(job.scalar("SELECT count(*) FROM nodes WHERE Job='THIS-1'").toInt(), 1);
    QCOMPARE(job.scalar("SELECT count(*) FROM custdata WHERE Job='LATE'").toInt(), 0);
}

QTEST_MAIN(TestOldInstall)
#include "testoldinstall.moc"
