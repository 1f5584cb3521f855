// A restore must be all or nothing: whatever goes wrong on the way (a wrong
// password, a damaged entry, an entry that is no database or not one of ours, a
// journal left beside a live file, a write cut short by a file-size limit), every
// live database file stays byte for byte as it was, and no name in the archive
// ever becomes a path. Damage is told as damage, naming the entry. After a restore
// that worked, the tree and the pages show the restored job and nothing of the old
// one is written back, and restored settings get the rows the start-up check adds.
#include "support/ArchiveBytes.h"
#include "support/TreeFixture.h"
#include "backup/BackupDatabases.h"
#include "backup/LibZipComponent.h"
#include "backup/RestoreRun.h"
#include "core/Database.h"
#include "core/DatabaseSet.h"
#include "core/FileOps.h"
#include "core/Startup.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <unistd.h>
#include <zip.h>

using namespace plenara;
using namespace plenara::test;

namespace {

const QStringList allFiles = {"settings.mdb", "names.mdb", "ductftg.mdb", "loaddata.mdb"};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QMap<QString, QByteArray> snapshot()
{
    QMap<QString, QByteArray> m;
    for (const QString& f : allFiles)
        m[f] = readFile(app().DataFolder + "/" + f);
    return m;
}

// An archive with exactly these entries, written through libzip itself; with a
// password every entry is AES-encrypted.
void makeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& entries, const QByteArray& password = {},
                 zip_int32_t method = ZIP_CM_DEFAULT)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    QList<QByteArray> keep;
    for (const auto& e : entries) {
        keep << e.second;
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t i = zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        QVERIFY(i >= 0);
        QCOMPARE(zip_set_file_compression(z, zip_uint64_t(i), method, 0), 0);
        if (!password.isEmpty())
            QCOMPARE(zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, password.constData()), 0);
    }
    QCOMPARE(zip_close(z), 0);
}

// The database file rewritten with another page size.
QByteArray withPageSize(const QByteArray& database, int size)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("resized.mdb");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(database) != database.size())
            return {};
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "resize");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("PRAGMA journal_mode=DELETE");
        q.exec(QString("PRAGMA page_size=%1").arg(size));
        q.exec("VACUUM");
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("resize");
    return readFile(path);
}

// What a restore may leave in the data folder: nothing of its own.
QStringList leftovers()
{
    return QDir(app().DataFolder)
        .entryList({"*.restoring", "*.before-restore*", SetRecordName() + "*", "*-wal", "*-journal", "*-shm"},
                   QDir::Files | QDir::Hidden);
}

// A connection of "another program" on a live database.
struct OtherProgram {
    QString name = "other-program";
    explicit OtherProgram(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(name, false));
        return q.exec(sql);
    }
    ~OtherProgram()
    {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
};

struct Skips : ZipEvents {
    ZipComponent* zip = nullptr;
    QStringList log;
    void SkippingFile(const QString& name, bool encrypted, int reason) override
    {
        log << QString("%1 %2 %3").arg(name).arg(encrypted).arg(reason);
        if (encrypted && reason == zipcode::WrongPassword)
            zip->Abort = true; // as the restore dialog does
    }
};

// The job before the backup: a system with a trunk and a runout, job number 77.
struct Job : TreeJob {
    QTemporaryDir dir;
    QString archive;
    QMap<QString, QByteArray> backedUp;
    Job()
    {
        build(SampleJob({"n1", "n4", "n5"}));
        app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('working', 'Ada', '77')");
        app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'CFMperRun', '95')");
        archive = dir.path() + "/job.pbk";
        backUp(archive, "");
        backedUp = snapshot();
    }
    void backUp(const QString& path, const QString& password)
    {
        CloseBackupDatabases();
        LibZipComponent z;
        z.ZipFilename = path;
        z.BaseFolder = app().DataFolder;
        z.Password = password;
        for (const QString& f : allFiles)
            z.AddFilesToProcess("\\" + f);
        QCOMPARE(z.Zip(), 0);
        ReopenBackupDatabases();
    }
    // The job after the backup: other rows, another setting.
    void change()
    {
        DeleteJobRowsForTest();
        app().JobDB.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('working', 0, 'load', 'Other job')");
        app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('working', 'Bob', '99')");
        app().SettingsDB.exec("UPDATE settings SET value1='120' WHERE \"Option\"='CFMperRun'");
    }
    void DeleteJobRowsForTest()
    {
        for (const char* t : {"nodes", "custdata"})
            app().JobDB.exec(QString("DELETE FROM %1 WHERE Job='working'").arg(t));
    }
    RestoreResult restore(LibZipComponent& z, const QStringList& files)
    {
        CloseBackupDatabases();
        const RestoreResult r = RestoreDatabaseFiles(z, files);
        ReopenBackupDatabases();
        return r;
    }
};

} // namespace

class TestRestore : public QObject {
    Q_OBJECT
private slots:
    void roundTripRestoresEveryFileAndReloads()
    {
        Job job;
        job.change();
        // The page on screen shows a node of the old job.
        QString key = "n5";
        job.host.page("frmRunout")->LoadNode(key);
        job.host.showEditor(job.host.page("frmRunout"));
        const auto before = snapshot();

        LibZipComponent z;
        z.ZipFilename = job.archive;
        CloseBackupDatabases();
        const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
        QCOMPARE(r.code, 0);
        QCOMPARE(snapshot(), job.backedUp);
        QVERIFY(snapshot() != before);
        QCOMPARE(QDir(app().DataFolder).entryList({"*.restoring", "*.before-restore*"}, QDir::Files), QStringList());

        ReopenBackupDatabases();
        app().cache.CFMperRun = 1;
        ReloadAfterRestore(allFiles);
        QCOMPARE(app().cache.CFMperRun, 95);
        QCOMPARE(job.mismatch(), QString());
        QCOMPARE(job.childKeys("n1"), QString("n4"));
        QCOMPARE(job.host.job, QString("77"));
        QCOMPARE(job.host.activeForm(), QString("frmCustInfo"));
        QCOMPARE(job.host.page("frmRunout")->saves, QStringList()); // nothing of the old job written back
        QVERIFY(!app().JobDB.scalar("SELECT 1 FROM custdata WHERE Name='Bob'").isValid());
    }

    // An archive of the zip command with traditional encryption restores too.
    void traditionallyEncryptedArchiveRestores()
    {
        if (QStandardPaths::findExecutable("zip").isEmpty())
            QSKIP("the zip command is not installed");
        Job job;
        CloseBackupDatabases();
        const QString archive = job.dir.path() + "/old.zip";
        QProcess p;
        p.setWorkingDirectory(app().DataFolder);
        p.start("zip", QStringList{"-q", "-P", "old secret", archive} + allFiles);
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        ReopenBackupDatabases();
        job.change();
        LibZipComponent z;
        z.ZipFilename = archive;
        z.Password = "old secret";
        QCOMPARE(job.restore(z, allFiles).code, 0);
        QCOMPARE(snapshot(), job.backedUp);
    }

    void noWorkingRowsStartsANewJob()
    {
        Job job;
        job.DeleteJobRowsForTest();
        const QString empty = job.dir.path() + "/empty.pbk";
        job.backUp(empty, "");
        job.change();
        LibZipComponent z;
        z.ZipFilename = empty;
        QCOMPARE(job.restore(z, {"loaddata.mdb"}).code, 0);
        ReloadAfterRestore({"loaddata.mdb"});
        QCOMPARE(job.mismatch(), QString());
        QVERIFY(job.tree.find("n0"));
        QCOMPARE(job.host.job, QString());
    }

    // A settings file without a row that the start-up check adds gets it on restore,
    // and the cache holds its default (450), not what a missing row falls back to.
    void restoredSettingsGetTheRowsTheCheckAdds()
    {
        Job job;
        const QString row = "SELECT value1 FROM settings WHERE Form='frmSetup' AND \"Option\"='MinSaRoomVel'";
        app().SettingsDB.exec("DELETE FROM settings WHERE Form='frmSetup' AND \"Option\"='MinSaRoomVel'");
        job.backUp(job.archive, "");
        app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'MinSaRoomVel', '520')");
        ReadSettingsCache();
        QCOMPARE(app().cache.MinSaRoomVel, 520);
        LibZipComponent z;
        z.ZipFilename = job.archive;
        const QStringList setup = {"settings.mdb", "names.mdb"};
        QCOMPARE(job.restore(z, setup).code, 0);
        QVERIFY(!app().SettingsDB.scalar(row).isValid());
        ReloadAfterRestore(setup);
        QCOMPARE(app().SettingsDB.scalar(row).toString(), QString("450"));
        QCOMPARE(app().cache.MinSaRoomVel, 450);
    }

    void failuresLeaveEveryLiveFileAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "password" << int(zipcode::Aborted) << "";
        QTest::newRow("damaged entry") << "damaged" << -1 << "loaddata.mdb";
        QTest::newRow("entry is no database") << "text" << int(restorecode::NotOurs) << "loaddata.mdb is not a database";
        QTest::newRow("Access file of the old program") << "access" << int(restorecode::NotOurs) << "Access database";
        QTest::newRow("another kind of our databases") << "swapped" << int(restorecode::NotOurs)
                                                       << "settings.mdb is not one of this program's databases";
        QTest::newRow("names missing from the archive") << "nonames" << int(zipcode::EntryMissing) << "\\names.mdb";
        QTest::newRow("another program writing a live file")
            << "writer" << int(restorecode::LeftoverJournal)
            << "Another program holds <data folder>/loaddata.mdb open "
               "(loaddata.mdb-journal stands beside it). Close the program that uses it, then restore again.";
        QTest::newRow("another program's write lock on a live file, nothing written yet")
            << "write lock" << int(restorecode::LeftoverJournal)
            << "Another program holds <data folder>/loaddata.mdb open. Close the program that uses it, then restore "
               "again.";
        QTest::newRow("header followed by zeros") << "zeros" << int(restorecode::NotOurs)
                                                  << "loaddata.mdb is damaged or was altered: it is 1052672 bytes long "
                                                     "where its database header gives ";
        // The header's page size at the edges of the valid ones (65536 is stored as 1).
        for (const char* size : {"256", "511", "513"})
            QTest::newRow(qPrintable(QString("page size %1").arg(size)))
                << QString("page size %1").arg(size) << int(restorecode::NotOurs)
                << "loaddata.mdb is damaged: its database header is not sound";
        QTest::newRow("page size 65536 taken") << "page size 65536" << int(restorecode::NotOurs)
                                               << "loaddata.mdb is damaged or was altered: it is <length> bytes long "
                                                  "where its database header gives <header length>";
        QTest::newRow("more than the disk holds") << "space" << int(restorecode::NoSpace)
                                                  << "The chosen files need 1073741824.0 MB, and 64.0 MB more are kept "
                                                     "free on the disk of the data folder so that the program can go on "
                                                     "working, but the disk has ";
        QTest::newRow("temporary file cannot be written") << "blocked" << int(ZIP_ER_WRITE) << "loaddata.mdb.restoring";
        // A reason ending as the whole message does is the whole message.
        const QString nothing = " Nothing was restored: the databases are as they were.";
        QTest::newRow("entry holds more than it declares")
            << "longer" << int(zipcode::Damaged)
            << "The archive is damaged: \\settings.mdb holds more data than it declares." + nothing;
        // AES checks the password before the data: what fails after is damage.
        QTest::newRow("entry holds more than it declares, AES")
            << "longer, AES" << int(zipcode::Damaged)
            << "The archive is damaged: \\settings.mdb holds more data than it declares." + nothing;
    }
    void failuresLeaveEveryLiveFileAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, reason);
        Job job;
        job.change();
        LibZipComponent z;
        Skips skips;
        skips.zip = &z;
        z.setEvents(&skips);
        z.ZipFilename = job.archive;
        const QString folder = app().DataFolder;
        reason.replace("<data folder>", QDir::toNativeSeparators(folder));
        const QByteArray jobFile = job.backedUp["loaddata.mdb"];
        if (kind == "password") {
            job.backUp(job.archive, "right one");
            job.change();
            z.Password = "wrong one";
        }
        if (kind.startsWith("longer")) {
            if (kind.endsWith("AES")) {
                job.backUp(job.archive, "right one");
                job.change();
                z.Password = "right one";
            }
            QByteArray bytes = readFile(job.archive);
            DeclareSize(bytes, "settings.mdb", 4096);
            QFile f(job.archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        if (kind == "damaged") {
            QByteArray bytes = readFile(job.archive);
            const int at = bytes.indexOf("loaddata.mdb") + 200; // inside that entry's data
            bytes[at] = char(bytes[at] ^ 0x5a);
            QFile f(job.archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        if (kind == "text")
            makeArchive(job.archive, {{"settings.mdb", job.backedUp["settings.mdb"]}, {"names.mdb", job.backedUp["names.mdb"]},
                                      {"ductftg.mdb", job.backedUp["ductftg.mdb"]}, {"loaddata.mdb", "just some text"}});
        if (kind == "access") {
            QByteArray jet(4096, '\0');
            jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
            makeArchive(job.archive, {{"settings.mdb", job.backedUp["settings.mdb"]}, {"names.mdb", job.backedUp["names.mdb"]},
                                      {"ductftg.mdb", job.backedUp["ductftg.mdb"]}, {"loaddata.mdb", jet}});
        }
        if (kind == "swapped")
            makeArchive(job.archive, {{"settings.mdb", jobFile}, {"names.mdb", job.backedUp["names.mdb"]},
                                      {"ductftg.mdb", job.backedUp["ductftg.mdb"]}, {"loaddata.mdb", jobFile}});
        if (kind == "nonames")
            makeArchive(job.archive, {{"settings.mdb", job.backedUp["settings.mdb"]}, {"loaddata.mdb", jobFile}});
        const QString journal = folder + "/loaddata.mdb-journal";
        std::unique_ptr<OtherProgram> writer;
        if (kind == "writer" || kind == "write lock") {
            writer = std::make_unique<OtherProgram>(folder + "/loaddata.mdb");
            QVERIFY(writer->exec("BEGIN IMMEDIATE"));
            if (kind == "writer") {
                QVERIFY(writer->exec("INSERT INTO custdata (Job, Name) VALUES ('77', 'Writer')"));
                QVERIFY(QFileInfo(journal).size() > 0);
            }
        }
        if (kind == "zeros") {
            // A real header, and zeros where the pages should be; nothing of it may
            // be written (its temporary name is blocked: a write would fail first).
            makeArchive(job.archive, {{"settings.mdb", job.backedUp["settings.mdb"]}, {"names.mdb", job.backedUp["names.mdb"]},
                                      {"ductftg.mdb", job.backedUp["ductftg.mdb"]},
                                      {"loaddata.mdb", jobFile.left(4096) + QByteArray(1 << 20, '\0')}});
            QVERIFY(QDir().mkpath(folder + "/loaddata.mdb.restoring/x"));
        }
        if (kind.startsWith("page size ")) {
            // Its temporary name is blocked too: a header taken would be written first.
            const int size = kind.mid(10).toInt();
            QByteArray entry = jobFile;
            if (size == 65536) {
                entry = withPageSize(jobFile, size);
                QCOMPARE(entry.mid(16, 2), QByteArray("\x00\x01", 2));
                reason.replace("<header length>", QString::number(entry.size()));
                entry += QByteArray(4096, '\0'); // bytes past its last page
                reason.replace("<length>", QString::number(entry.size()));
            } else {
                entry[16] = char(size >> 8);
                entry[17] = char(size & 0xff);
            }
            makeArchive(job.archive, {{"settings.mdb", job.backedUp["settings.mdb"]}, {"names.mdb", job.backedUp["names.mdb"]},
                                      {"ductftg.mdb", job.backedUp["ductftg.mdb"]}, {"loaddata.mdb", entry}});
            QVERIFY(QDir().mkpath(folder + "/loaddata.mdb.restoring/x"));
        }
        if (kind == "space")
            MakeBomb(job.archive, "loaddata.mdb", jobFile.left(100), quint64(1) << 50);
        if (kind == "blocked")
            QVERIFY(QDir().mkpath(folder + "/loaddata.mdb.restoring/x"));

        const auto before = snapshot();
        CloseBackupDatabases();
        const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
        if (kind == "writer") // the other program's journal is its own
            QVERIFY(QFileInfo(journal).size() > 0);
        if (writer) {
            QVERIFY(writer->exec("ROLLBACK"));
            writer.reset();
        }
        ReopenBackupDatabases();
        if (code >= 0)
            QCOMPARE(r.code, code);
        else
            QVERIFY(r.code != 0 && r.code < 500);
        QCOMPARE(snapshot(), before);
        QVERIFY2(r.description.contains(reason), qPrintable(r.description));
        if (reason.endsWith("as they were."))
            QCOMPARE(r.description, reason);
        if (kind == "writer" || kind == "write lock" || kind == "zeros" || kind == "space"
            || kind.startsWith("page size "))
            QVERIFY2(r.description.startsWith(reason), qPrintable(r.description));
        if (kind != "password")
            QVERIFY(r.description.endsWith("Nothing was restored: the databases are as they were."));
        else
            QCOMPARE(skips.log, QStringList({"\\settings.mdb 1 106"}));
        QCOMPARE(leftovers(), QStringList());
        QVERIFY(app().JobDB.isOpen() && app().SettingsDB.isOpen());
    }

    // Every kind of damage to an entry, made in real archives of the zip command and
    // of the program's own writer, is told as one sentence naming the entry; under
    // traditional encryption it adds that the password may be wrong, since a wrong
    // one that passed its check fails the same way. Nothing is restored.
    void damageToldAsSuch_data()
    {
        QTest::addColumn<QString>("writer"); // "zip", "zip -P" (traditional), "ours", "ours, AES"
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("what"); // what is said of the entry; empty: whatever the data shows
        // The first compressed byte turned into a block type that does not exist.
        QTest::newRow("compressed byte, zip command") << "zip" << "first byte" << "does not unpack";
        QTest::newRow("compressed byte, ours") << "ours" << "first byte" << "does not unpack";
        QTest::newRow("compressed byte, AES, right password") << "ours, AES" << "first byte" << "does not unpack";
        QTest::newRow("compressed byte, traditional encryption") << "zip -P" << "first byte" << "does not unpack";
        // Stored as it is, the altered byte decrypts to a head that is no database;
        // the entry's check says why.
        QTest::newRow("first byte of a stored entry, AES") << "stored, AES" << "first byte"
                                                           << "fails its authentication code";
        QTest::newRow("byte inside the data, zip command") << "zip" << "inside" << "";
        QTest::newRow("byte inside the data, AES") << "ours, AES" << "inside" << "";
        QTest::newRow("authentication code, AES") << "ours, AES" << "code" << "fails its authentication code";
        QTest::newRow("traditional, a wrong password passing its check") << "zip -P" << "password" << "";
        QTest::newRow("declares 0 bytes but holds data") << "ours" << "empty" << "holds more data than it declares";
        QTest::newRow("declares 0 bytes but holds data, AES")
            << "ours, AES" << "empty" << "holds more data than it declares";
    }
    void damageToldAsSuch()
    {
        QFETCH(QString, writer);
        QFETCH(QString, damage);
        QFETCH(QString, what);
        Job job;
        LibZipComponent z;
        Skips skips;
        skips.zip = &z;
        z.setEvents(&skips);
        z.ZipFilename = job.archive;
        if (writer.startsWith("zip")) {
            if (QStandardPaths::findExecutable("zip").isEmpty())
                QSKIP("the zip command is not installed");
            QFile::remove(job.archive);
            CloseBackupDatabases();
            QProcess p;
            p.setWorkingDirectory(app().DataFolder);
            const QStringList password = writer == "zip -P" ? QStringList{"-P", "right one"} : QStringList{};
            p.start("zip", QStringList{"-q"} + password + QStringList{job.archive} + allFiles);
            QVERIFY(p.waitForFinished());
            QCOMPARE(p.exitCode(), 0);
            ReopenBackupDatabases();
        } else if (writer == "stored, AES") {
            QList<QPair<QString, QByteArray>> entries;
            for (const QString& f : allFiles)
                entries << qMakePair(f, job.backedUp[f]);
            makeArchive(job.archive, entries, "right one", ZIP_CM_STORE);
        } else {
            job.backUp(job.archive, writer.endsWith("AES") ? "right one" : "");
        }
        if (writer != "zip" && writer != "ours")
            z.Password = "right one";
        QByteArray bytes = readFile(job.archive);
        const auto [data, size] = StoredDataOf(bytes, "settings.mdb");
        QVERIFY(data > 0 && size > 100);
        if (damage == "first byte") {
            // Past the salt and check of AES or the header of traditional encryption;
            // both keep a flipped bit where it was, so a dynamic block (type 2)
            // becomes type 3.
            const bool aes = writer.endsWith("AES"), traditional = writer == "zip -P";
            const int first = data + (aes ? 18 : traditional ? 12 : 0);
            bytes[first] = char(aes || traditional ? bytes[first] ^ 0x02 : bytes[first] | 0x06);
        }
        if (damage == "inside")
            bytes[data + size / 2] = char(bytes[data + size / 2] ^ 0x55);
        if (damage == "code") // the last ten bytes of an AES entry
            bytes[data + size - 3] = char(bytes[data + size - 3] ^ 0x55);
        if (damage == "empty")
            DeclareSize(bytes, "settings.mdb", 0);
        if (damage == "password") {
            z.Password = PasswordPassingCheck(job.archive);
            QVERIFY(!z.Password.isEmpty());
        }
        {
            QFile f(job.archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        job.change();

        const auto before = snapshot();
        CloseBackupDatabases();
        const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
        ReopenBackupDatabases();
        const bool traditional = writer == "zip -P";
        QCOMPARE(r.code, traditional ? int(zipcode::PasswordMayBeWrong) : int(zipcode::Damaged));
        const QRegularExpression sentence(
            "^The archive is damaged: \\\\settings\\.mdb "
            + (what.isEmpty() ? QString("[^.:;()]+") : QRegularExpression::escape(what))
            + (traditional ? " \\(or the password given is wrong\\)" : "")
            + "\\. Nothing was restored: the databases are as they were\\.$");
        QVERIFY2(sentence.match(r.description).hasMatch(), qPrintable(r.description));
        QCOMPARE(skips.log, QStringList());
        QCOMPARE(snapshot(), before);
        QCOMPARE(leftovers(), QStringList());
    }

    // What a crash leaves beside a live database is settled before the restore:
    // SQLite rolls a hot journal back, and a journal it never rolls back (empty, or
    // its header still zero) goes while an exclusive lock shows no other holder.
    // Only a lock held by another program refuses the restore.
    void journalsLeftByACrash_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("stays"); // what another program's lock keeps beside it
        QTest::newRow("empty journal") << "loaddata.mdb" << "empty" << "";
        QTest::newRow("journal of a killed writer") << "loaddata.mdb" << "journal" << "";
        QTest::newRow("journal of a writer killed before its sync") << "loaddata.mdb" << "unsynced" << "";
        QTest::newRow("4,096 zero bytes beside the name lists") << "names.mdb" << "zeros" << "";
        QTest::newRow("WAL of a killed writer") << "loaddata.mdb" << "wal" << "";
        // SQLite takes an empty -wal for none beside a database in rollback mode and
        // leaves it there: it shows no holder, and goes aside with the old file.
        QTest::newRow("empty WAL and shared memory beside a database in rollback mode")
            << "loaddata.mdb" << "idle wal" << "";
        QTest::newRow("WAL of a program that holds the database") << "loaddata.mdb" << "held" << "loaddata.mdb-wal";
        // A reader of a database in WAL mode keeps an empty -wal beside it: unlike
        // an empty one beside a database in rollback mode, it shows a holder.
        QTest::newRow("empty WAL of a program that only reads the database")
            << "loaddata.mdb" << "reader" << "loaddata.mdb-wal";
        QTest::newRow("journal of another process writing the name lists")
            << "names.mdb" << "writer" << "names.mdb-journal";
        // One that comes once the check is made waits until the new files are in.
        QTest::newRow("another process that begins writing as the files go in place")
            << "loaddata.mdb" << "late writer" << "";
        // On a disk that makes no hard links the live file is kept as a copy, read
        // through the descriptor the lock keeps: a close of its own would drop it.
        QTest::newRow("another process that begins writing once the file was copied aside, on a disk without hard links")
            << "loaddata.mdb" << "late writer, no hard links" << "";
    }
    void journalsLeftByACrash()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QFETCH(QString, stays);
        Job job;
        job.change();
        CloseBackupDatabases();
        const QString live = app().DataFolder + "/" + file;
        const QString journal = live + "-journal";
        if (kind == "empty" || kind == "zeros") {
            QFile f(journal);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(kind == "zeros" ? 4096 : 0, '\0'));
        }
        const QString killed = "INSERT INTO custdata (Job, Name) VALUES ('killed', 'Killed')";
        if (kind == "journal")
            LeaveKilledWriter(live, {"PRAGMA synchronous=OFF", "BEGIN", killed});
        if (kind == "unsynced")
            LeaveKilledWriter(live, {"BEGIN", killed});
        if (kind == "wal")
            LeaveKilledWriter(live, {"PRAGMA journal_mode=WAL", "BEGIN", killed, "COMMIT"});
        if (kind == "idle wal") {
            QCOMPARE(readFile(live).mid(18, 2), QByteArray("\x01\x01", 2));
            for (const char* beside : {"-wal", "-shm"}) {
                QFile f(live + beside);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        }
        if (kind == "journal" || kind == "unsynced") // hot, and with its header still zero
            QCOMPARE(readFile(journal).left(1), QByteArray(1, kind == "journal" ? '\xd9' : '\0'));
        if (kind == "wal")
            QVERIFY(QFileInfo(live + "-wal").size() > 0);
        std::unique_ptr<OtherProgram> holder;
        if (kind == "held") {
            holder = std::make_unique<OtherProgram>(live);
            QVERIFY(holder->exec("PRAGMA journal_mode=WAL"));
            QVERIFY(holder->exec("INSERT INTO custdata (Job, Name) VALUES ('held', 'Held')"));
            QVERIFY(QFileInfo::exists(live + "-wal"));
        }
        if (kind == "reader") {
            {
                OtherProgram once(live);
                QVERIFY(once.exec("PRAGMA journal_mode=WAL"));
            }
            QVERIFY(!QFileInfo::exists(live + "-wal"));
            holder = std::make_unique<OtherProgram>(live);
            QVERIFY(holder->exec("SELECT count(*) FROM custdata"));
            QVERIFY(QFileInfo::exists(live + "-wal"));
            QCOMPARE(QFileInfo(live + "-wal").size(), 0);
        }
        std::unique_ptr<WriterProcess> writer;
        if (kind == "writer") {
            writer = std::make_unique<WriterProcess>(live);
            QVERIFY(writer->holds());
        }
        const QByteArray left = readFile(journal);
        const auto before = snapshot();
        LibZipComponent z;
        z.ZipFilename = job.archive;
        bool came = false;
        const bool late = kind.startsWith("late writer");
        const QString comesAt = kind == "late writer" ? "rename in loaddata.mdb.restoring" : "sync folder";
        SetHardLinksRefused(kind.endsWith("no hard links"));
        if (late)
            SetFaultHook([&](const QString& step) {
                if (step == comesAt && !std::exchange(came, true))
                    writer = std::make_unique<WriterProcess>(
                        live, QStringList{"PRAGMA busy_timeout=0", "BEGIN IMMEDIATE",
                                          "INSERT INTO custdata (Job, Name) VALUES ('late', 'Late')"});
                return false;
            });
        const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
        SetFaultHook(nullptr);
        SetHardLinksRefused(false);
        if (late) {
            QVERIFY(came);
            QVERIFY(!writer->holds()); // kept out until the new file stood in place
        }
        if (stays.isEmpty()) {
            QCOMPARE(r.code, 0);
            QCOMPARE(snapshot(), job.backedUp);
            QCOMPARE(leftovers(), QStringList());
        } else {
            QCOMPARE(r.code, int(restorecode::LeftoverJournal));
            QCOMPARE(r.description, "Another program holds " + QDir::toNativeSeparators(live) + " open (" + stays
                                        + " stands beside it). Close the program that uses it, then restore again. "
                                          "Nothing was restored: the databases are as they were.");
            QCOMPARE(snapshot(), before);
            QVERIFY(QFileInfo::exists(app().DataFolder + "/" + stays));
            if (kind == "writer")
                QCOMPARE(readFile(journal), left);
        }
        holder.reset();
        writer.reset();
        ReopenBackupDatabases();
    }

    // A database file that is a link to a file elsewhere stays a link: the restore
    // replaces the file it leads to, in that file's folder, once what a killed
    // writer left there was settled, and a restore cut short is put back there. A
    // hot journal there that cannot be settled while another program reads the file
    // refuses the restore, so that it is never rolled back into a restored file. A
    // link that leads to no database, or files that together do not fit on the disk
    // they lead to, are refused before anything changes.
    void linkedDatabase_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("the job database a relative link") << "present";
        QTest::newRow("killed once the new file went in") << "killed";
        QTest::newRow("a hot journal beside the file while another program reads it") << "held journal";
        QTest::newRow("a link that leads to no database") << "gone";
        QTest::newRow("a link to a disk without room") << "small disk";
        QTest::newRow("two links to one disk, each file fits and together they do not") << "two files";
    }
    void linkedDatabase()
    {
        QFETCH(QString, state);
        Job job;
        job.change();
        CloseBackupDatabases();
        const QString live = app().DataFolder + "/loaddata.mdb";
        const QString elsewhere = job.dir.path() + "/elsewhere", real = elsewhere + "/real.mdb";
        QVERIFY(QDir().mkpath(elsewhere));
        // Far less room than the restore keeps free, on a disk of its own.
        std::unique_ptr<SmallDisk> disk;
        if (state == "small disk" || state == "two files") {
            // Room for each of two 20 MB files beside the 64 MB kept free, not for both.
            disk = std::make_unique<SmallDisk>(elsewhere, state == "small disk" ? 4 << 20 : 100 << 20);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
            QVERIFY(QFile::copy(live, real) && QFile::remove(live));
        } else {
            QVERIFY(QFile::rename(live, real));
        }
        const QByteArray relative = QFile::encodeName(QDir(app().DataFolder).relativeFilePath(real));
        QCOMPARE(::symlink(relative.constData(), QFile::encodeName(live).constData()), 0);
        if (state == "two files") {
            const QString settings = app().DataFolder + "/settings.mdb";
            QVERIFY(QFile::copy(settings, elsewhere + "/settings-real.mdb") && QFile::remove(settings));
            QVERIFY(QFile::link(elsewhere + "/settings-real.mdb", settings));
            QByteArray bytes = readFile(job.archive);
            DeclareSize(bytes, "loaddata.mdb", 20 << 20);
            DeclareSize(bytes, "settings.mdb", 20 << 20);
            QFile f(job.archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        std::unique_ptr<WriterProcess> reader;
        if (state == "held journal") {
            reader = std::make_unique<WriterProcess>(live, QStringList{"BEGIN", "SELECT count(*) FROM custdata"});
            QVERIFY(reader->holds());
        }
        if (state == "present" || state == "held journal")
            LeaveKilledWriter(live, {"PRAGMA synchronous=OFF", "PRAGMA cache_size=10", "BEGIN",
                                     "UPDATE custdata SET Name='Killed'"});
        if (state == "gone")
            QVERIFY(QFile::rename(real, job.dir.path() + "/away.mdb"));
        QCOMPARE(QFileInfo::exists(real + "-journal"), state == "present" || state == "held journal");
        const QByteArray journal = readFile(real + "-journal");
        const auto before = snapshot();
        LibZipComponent z;
        z.ZipFilename = job.archive;
        RestoreResult r;
        if (state == "killed") {
            const pid_t pid = ::fork();
            if (pid == 0) {
                SetFaultHook([](const QString& step) {
                    if (step == "sync loaddata.mdb")
                        ::_exit(FaultExitCode);
                    return false;
                });
                RestoreDatabaseFiles(z, allFiles);
                ::_exit(0);
            }
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), FaultExitCode);
            QCOMPARE(readFile(real), job.backedUp["loaddata.mdb"]);
            // The next start puts the old files back where they were.
            QVERIFY(TakeInstanceLock() == LockState::Taken);
            QVERIFY(SettleInterruptedSet());
            ReleaseInstanceLock();
            QCOMPARE(job.data.prompter.texts(),
                     QStringList{"The restore from " + job.archive + " was interrupted. The databases were put back "
                                 "as they were before it; nothing was restored."});
        } else {
            r = RestoreDatabaseFiles(z, allFiles);
        }
        QVERIFY(QFileInfo(live).isSymLink());
        QCOMPARE(QFileInfo(live).symLinkTarget(), real);
        QCOMPARE(leftovers(), QStringList());
        if (state == "present") {
            QCOMPARE(r.code, 0);
            QCOMPARE(snapshot(), job.backedUp);
            QCOMPARE(readFile(real), job.backedUp["loaddata.mdb"]);
            QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"real.mdb"});
        } else if (state == "killed") {
            QCOMPARE(snapshot(), before);
            QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"real.mdb"});
        } else if (state == "held journal") {
            QCOMPARE(r.code, int(restorecode::LeftoverJournal));
            QCOMPARE(r.description, "Another program holds " + real + " open (real.mdb-journal stands beside it). "
                                    "Close the program that uses it, then restore again. Nothing was restored: the "
                                    "databases are as they were.");
            QCOMPARE(snapshot(), before);
            QCOMPARE(readFile(real + "-journal"), journal);
            reader.reset();
        } else if (state == "two files") {
            QCOMPARE(r.code, int(restorecode::NoSpace));
            QVERIFY2(r.description.startsWith("The chosen files need 40.0 MB, and 64.0 MB more are kept free on the "
                                              "disk of " + elsewhere + " so that the program can go on working, but "
                                              "the disk has "),
                     qPrintable(r.description));
            QCOMPARE(snapshot(), before);
            QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"real.mdb", "settings-real.mdb"}));
        } else if (state == "small disk") {
            QCOMPARE(r.code, int(restorecode::NoSpace));
            QVERIFY2(r.description.contains(" more are kept free on the disk of " + elsewhere + " so that the program "
                                            "can go on working, but the disk has "),
                     qPrintable(r.description));
            QCOMPARE(snapshot(), before);
            QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList{"real.mdb"});
        } else {
            QCOMPARE(r.code, int(restorecode::ReplaceFailed));
            QCOMPARE(r.description, "The database " + live + " is a link to " + real
                                        + ", but there is no database there. Nothing was restored: the databases "
                                          "are as they were.");
            QCOMPARE(snapshot(), before);
            QCOMPARE(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        ReopenBackupDatabases();
    }

    // Each step of putting the files in place fails in turn: the old set stands
    // again, nothing is left behind, and the message says nothing was restored.
    void failureAtEveryStepPutsTheOldSetBack()
    {
        QStringList steps;
        {
            Job job;
            job.change();
            SetFaultHook([&steps](const QString& step) {
                steps << step;
                return false;
            });
            LibZipComponent z;
            z.ZipFilename = job.archive;
            QCOMPARE(job.restore(z, allFiles).code, 0);
            SetFaultHook(nullptr);
        }
        QCOMPARE(steps.filter("rename in").size(), 4);
        for (const QString& step : steps) {
            Job job;
            job.change();
            CloseBackupDatabases();
            const auto before = snapshot();
            bool failed = false;
            SetFaultHook([&](const QString& s) { return s == step && !std::exchange(failed, true); });
            LibZipComponent z;
            z.ZipFilename = job.archive;
            const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
            SetFaultHook(nullptr);
            QVERIFY2(failed, qPrintable(step));
            QCOMPARE(r.code, int(restorecode::ReplaceFailed));
            QVERIFY2(r.description.endsWith(": Input/output error. Nothing was restored: the databases are as they were."),
                     qPrintable(step + ": " + r.description));
            QVERIFY2(snapshot() == before, qPrintable(step));
            QVERIFY2(leftovers().isEmpty(), qPrintable(step + ": " + leftovers().join(' ')));
            ReopenBackupDatabases();
        }
    }

    // When even putting the originals back fails, the restore says so, leaves the
    // record, and the next start puts the old set back.
    void putBackThatFailsIsLeftToTheNextStart()
    {
        Job job;
        job.change();
        CloseBackupDatabases();
        SetFaultHook([](const QString& s) { return s == "rename in loaddata.mdb.restoring" || s == "put back settings.mdb"; });
        LibZipComponent z;
        z.ZipFilename = job.archive;
        const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
        SetFaultHook(nullptr);
        QCOMPARE(r.code, int(restorecode::PutBackFailed));
        QCOMPARE(r.description, QString("loaddata.mdb.restoring: Input/output error; putting the originals back failed: "
                                        "settings.mdb: Input/output error. The databases will be put back as they were "
                                        "before the restore at the next start; the program ends now without opening them."));
        QVERIFY(QFileInfo::exists(app().DataFolder + "/" + SetRecordName()));

        QCOMPARE(InitApp({}), InitResult::Ok);
        QCOMPARE(job.data.prompter.texts(), QStringList({"The restore from " + QDir::toNativeSeparators(job.archive)
                                                    + " was interrupted. The databases were put back as they were "
                                                      "before it; nothing was restored."}));
        QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='working'").toString(), QString("Bob"));
        QCOMPARE(app().SettingsDB.scalar("SELECT value1 FROM settings WHERE \"Option\"='CFMperRun'").toString(),
                 QString("120"));
        QCOMPARE(leftovers(), QStringList());
        ReleaseInstanceLock();
    }

    // The last file cannot be put in place: the ones already replaced go back.
    void replacingFailsHalfwayPutsTheOldSetBack()
    {
        Job job;
        job.change();
        CloseBackupDatabases();
        const auto before = snapshot();
        QVERIFY(QFile::remove(app().DataFolder + "/loaddata.mdb"));
        QVERIFY(QDir().mkpath(app().DataFolder + "/loaddata.mdb/blocked"));
        LibZipComponent z;
        z.ZipFilename = job.archive;
        const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
        QCOMPARE(r.code, int(restorecode::ReplaceFailed));
        for (const char* f : {"settings.mdb", "names.mdb", "ductftg.mdb"})
            QCOMPARE(readFile(app().DataFolder + "/" + f), before[f]);
        QCOMPARE(QDir(app().DataFolder).entryList({"*.restoring", "*.before-restore*"}, QDir::Files), QStringList());
    }

    // A write cut short by the file-size limit (in a child process, so the limit
    // touches nothing else) leaves every live file as it was.
    void writeCutShortByFileSizeLimit()
    {
        Job job;
        Transaction tx(app().JobDB);
        for (int i = 0; i < 3000; ++i)
            app().JobDB.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('77', ?, 'runout', ?)",
                             {i, QString(200, QChar('r'))});
        tx.commit();
        job.backUp(job.archive, "");
        job.change();
        CloseBackupDatabases();
        const auto before = snapshot();
        QVERIFY(QFileInfo(job.archive).size() > 0);
        const pid_t pid = fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{256 * 1024, 256 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            LibZipComponent z;
            z.ZipFilename = job.archive;
            const RestoreResult r = RestoreDatabaseFiles(z, allFiles);
            _exit(r.code == ZIP_ER_WRITE && r.description.contains("Nothing was restored") ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(snapshot(), before);
        QCOMPARE(QDir(app().DataFolder).entryList({"*.restoring"}, QDir::Files), QStringList());
        ReopenBackupDatabases();
    }

    void entryNamesNeverBecomePaths()
    {
        Job job;
        const QString outside = QDir::tempPath() + "/plenara-restore-escape-" + QString::number(getpid());
        makeArchive(job.archive, {{"../x", "escaped"}, {outside, "escaped"}, {"loaddata.mdb", job.backedUp["loaddata.mdb"]}});
        LibZipComponent z;
        z.ZipFilename = job.archive;
        QCOMPARE(job.restore(z, {"loaddata.mdb"}).code, 0);
        QVERIFY(!QFile::exists(QFileInfo(app().DataFolder).path() + "/x"));
        QVERIFY(!QFile::exists(app().DataFolder + "/x"));
        QVERIFY(!QFile::exists(outside));
    }
};

QTEST_GUILESS_MAIN(TestRestore)
#include "testrestore.moc"
