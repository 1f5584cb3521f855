// The backup run must never lose the archive a contractor already has, nor a
// database: a failed, cancelled or unverified run leaves the old archive as it was
// and no partial file behind (and clears what an earlier run left of the same
// target); no archive is written into the data folder or over the load program's
// database; the password is set (or cleared) on every run; the databases are open
// again after every outcome; the default name and the last folder are right; a
// failure is told with its cause and what to do; and a backup to CD is staged in an
// emptied folder, burned into an image file with xorriso, read back and verified,
// with the staging folder gone afterwards. Each database in an archive is one
// committed state although another program commits into it while the archive is
// written, and the verification opens each database of the archive and checks it.
#include "support/TestSupport.h"
#include "backup/BackupRun.h"
#include "backup/BackupSettings.h"
#include "backup/FileChooser.h"
#include "backup/LibZipComponent.h"
#include "backup/XorrisoBurner.h"
#include "backup/BackupState.h"
#include "core/Errors.h"
#include "core/Database.h"
#include "core/FileOps.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

struct Chooser : FileChooser {
    QStringList answers;
    QStringList asked; // "folder|name|filter"
    QString saveFile(const QString&, const QString& folder, const QString& name, const QString& filter) override
    {
        asked << folder + "|" + name + "|" + filter;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
};

struct View : BackupView {
    QStringList log;
    std::function<void(const QString&)> onStep;
    void showProgress(bool shown) override { log << (shown ? "shown" : "hidden"); }
    void setStep(const QString& text) override
    {
        log << text;
        if (onStep)
            onStep(text);
    }
};

struct AbortAt : ZipEvents {
    ZipComponent* zip = nullptr;
    void GlobalStatus(qint64, qint64, int percent) override
    {
        if (percent >= 10)
            zip->Abort = true;
    }
};

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Data in the job database that no archive packs below its size.
void addNoise(int bytes)
{
    QByteArray noise(bytes, Qt::Uninitialized);
    for (char& c : noise)
        c = char(QRandomGenerator::global()->generate());
    app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES ('working', ?)", {noise});
}

// Every table's rows, in order, as text: what a database holds, whatever its bytes.
QStringList rowsOf(const QString& path)
{
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows-of");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery tables(db);
            tables.exec("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
            while (tables.next()) {
                QSqlQuery q(db);
                q.exec("SELECT * FROM \"" + tables.value(0).toString() + "\" ORDER BY rowid");
                while (q.next()) {
                    QStringList row{tables.value(0).toString()};
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i).toString();
                    rows << row.join('|');
                }
            }
        }
    }
    QSqlDatabase::removeDatabase("rows-of");
    return rows;
}

// The first line of SQLite's integrity check of the file, or why it could not run.
QString integrityOf(const QString& path)
{
    QString result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "integrity-of");
        db.setDatabaseName(path);
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        QSqlQuery q(db);
        if (!db.open())
            result = db.lastError().text();
        else if (!q.exec("PRAGMA integrity_check") || !q.next())
            result = q.lastError().text();
        else
            result = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("integrity-of");
    return result;
}

struct Run {
    DataRoot root;
    QTemporaryDir out;
    Chooser chooser;
    View view;
    LibZipComponent zip;
    BackupRun run{zip, chooser, view};
    // Unopened, the data folder is empty until open() (a small disk mounted on it
    // first, say).
    explicit Run(bool opened = true)
    {
        if (opened)
            open();
    }
    void open()
    {
        root.openAll();
        backupState().CompanyName = "Ace Heating";
        run.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    }
    QString path(const QString& name) const { return out.path() + "/" + name; }
    QStringList entries(const QString& archive, bool* encrypted = nullptr)
    {
        LibZipComponent z;
        z.ZipFilename = archive;
        int code = 0;
        QStringList names;
        for (const ZipEntry& e : z.ListZipContents(code)) {
            names << e.name;
            if (encrypted)
                *encrypted = e.encrypted;
        }
        return names;
    }
    bool allOpen() const
    {
        return app().JobDB.isOpen() && app().SettingsDB.isOpen() && app().NamesDB.isOpen() && app().FittingDB.isOpen();
    }
    // Takes an entry out of an archive into the output folder; its path, or empty.
    QString extract(const QString& archive, const QString& entry)
    {
        LibZipComponent z;
        z.ZipFilename = archive;
        const QString to = path("x-" + entry);
        return z.Unzip({qMakePair(entry, to)}) == 0 ? to : QString();
    }
    // Nothing of the copies the archive was made from is left.
    bool noCopiesLeft() const { return !QFileInfo::exists(root.file("backupsnapshot")); }
};

} // namespace

class TestBackupRun : public QObject {
    Q_OBJECT
private slots:
    void defaultNameAndLastFolder_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks and odd characters") << "Ace / Heating: Co?*\"<>|\\" << "AceHeatingCo-03042026-050607";
        QTest::newRow("no company name") << "" << "-03042026-050607";
    }
    void defaultNameAndLastFolder()
    {
        QFETCH(QString, company);
        QFETCH(QString, name);
        Run r;
        backupState().CompanyName = company;
        QDir().mkpath(r.path("AB"));
        r.chooser.answers << r.path("AB/AB");
        BackupOptions o;
        o.verify = false;
        r.run.run(o);
        QCOMPARE(r.chooser.asked.first(), "|" + name + "|Backup Files (*.pbk)");
        QCOMPARE(ReadSettingValue("backup", "lastloc"), r.path("AB") + "/");
        QCOMPARE(r.root.prompter.texts(), QStringList({"Backup completed successfully!"}));
        // The next run starts in that folder.
        r.chooser.answers << QString();
        r.run.run(o);
        QVERIFY(r.chooser.asked.last().startsWith(r.path("AB") + "/|"));
    }

    void backupHoldsTheTickedGroupsInOrder_data()
    {
        QTest::addColumn<QList<bool>>("groups");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("all") << QList<bool>{true, true, true}
                             << QStringList{"settings.mdb", "names.mdb", "ductftg.mdb", "loaddata.mdb"};
        QTest::newRow("setup and jobs") << QList<bool>{true, false, true}
                                        << QStringList{"settings.mdb", "names.mdb", "loaddata.mdb"};
        QTest::newRow("tables") << QList<bool>{false, true, false} << QStringList{"ductftg.mdb"};
    }
    void backupHoldsTheTickedGroupsInOrder()
    {
        QFETCH(QList<bool>, groups);
        QFETCH(QStringList, entries);
        Run r;
        app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES ('working', 'Ada')");
        r.chooser.answers << r.path("b.pbk");
        BackupOptions o;
        for (int i = 0; i < 3; ++i)
            o.groups[i] = groups[i];
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(), QStringList({"Backup completed and verified successfully!"}));
        QCOMPARE(r.view.log, QStringList({"shown", "Compacting databases...", "Backing up file:", "Verifying file:", "hidden"}));
        QCOMPARE(r.entries(r.path("b.pbk")), entries);
        QVERIFY(r.allOpen());
        QCOMPARE(QDir(r.out.path()).entryList(QDir::Files), QStringList({"b.pbk"}));
        QVERIFY(r.noCopiesLeft());
        // What was written holds the data folder's databases as they stand after
        // compaction.
        for (const QString& e : entries) {
            const QString x = r.extract(r.path("b.pbk"), e);
            QVERIFY(!x.isEmpty());
            QCOMPARE(rowsOf(x), rowsOf(r.root.file(e)));
        }
    }

    // Another program commits into the job database in a tight loop while the
    // archive is written, each transaction changing a counter row and every tenth
    // node row of 100 saved jobs (rows kept at their size, or grown): the archived
    // job database is sound and every row holds the state of one and the same
    // committed transaction. The writing of the archive is held halfway through the
    // job database until two more transactions have committed.
    void archiveHoldsOneCommittedState_data()
    {
        QTest::addColumn<QString>("grow");
        QTest::newRow("rows updated at the same size") << "";
        QTest::newRow("rows that grow") << "growing.";
    }
    void archiveHoldsOneCommittedState()
    {
        QFETCH(QString, grow);
        Run r;
        app().JobDB.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59999) "
                         "INSERT INTO nodes (Job, Node, Tag, Name) SELECT CAST(1000 + i / 600 AS TEXT), i % 600, "
                         "'runout', '000000' || hex(randomblob(87)) FROM n");
        app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES ('9999', '000000')");
        QVERIFY(QFileInfo(r.root.file("loaddata.mdb")).size() > 13 << 20);
        const QStringList transaction = {
            "UPDATE custdata SET Name = printf('%06d', CAST(Name AS INTEGER) + 1) WHERE Job = '9999'",
            "UPDATE nodes SET Name = (SELECT Name FROM custdata WHERE Job = '9999') || substr(Name, 7) || '" + grow
                + "' WHERE Node % 10 = 0"};

        // It begins once the compaction has put its copy in place.
        std::unique_ptr<LoopingWriter> writer;
        r.view.onStep = [&](const QString& step) {
            if (step != "Backing up file:")
                return;
            writer = std::make_unique<LoopingWriter>(r.root.file("loaddata.mdb"), transaction);
            QVERIFY(writer->waitForCommits(1));
        };
        struct Halfway : ZipEvents {
            ZipComponent* zip = nullptr;
            std::function<bool()> meanwhile;
            QString file;
            int held = 0;
            bool committed = false;
            void FileStatus(const QString& name) override { file = name; }
            void GlobalStatus(qint64, qint64, int percent) override
            {
                if (zip->CurrentOperation == ZipOperation::Zipping && file == "\\loaddata.mdb" && percent >= 87
                    && !held++)
                    committed = meanwhile();
            }
        } halfway;
        halfway.zip = &r.zip;
        halfway.meanwhile = [&] { return writer && writer->waitForCommits(2); };
        r.zip.setEvents(&halfway);
        r.chooser.answers << r.path("b.pbk");
        r.run.run(BackupOptions());
        QVERIFY(writer);
        QVERIFY(writer->stop() >= 3);
        QCOMPARE(r.root.prompter.texts(), QStringList({"Backup completed and verified successfully!"}));
        QVERIFY(halfway.committed);
        QVERIFY(r.allOpen());
        QVERIFY(r.noCopiesLeft());

        const QString job = r.extract(r.path("b.pbk"), "loaddata.mdb");
        QVERIFY(!job.isEmpty());
        QCOMPARE(integrityOf(job), QString("ok"));
        // Every tenth row as the transaction of the counter left it (none: as the
        // fixture made it), every other as it was: "<counter> <length>: <rows>".
        QStringList states;
        int counter = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "archived");
            db.setDatabaseName(job);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT CAST(Name AS INTEGER) FROM custdata WHERE Job = '9999'") && q.next());
            counter = q.value(0).toInt();
            QVERIFY(q.exec("SELECT CAST(substr(Name, 1, 6) AS INTEGER), length(Name), COUNT(*) FROM nodes "
                           "GROUP BY 1, 2 ORDER BY 1, 2"));
            while (q.next())
                states << QString("%1 %2: %3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toInt());
        }
        QSqlDatabase::removeDatabase("archived");
        QVERIFY(counter >= 0);
        QCOMPARE(states.join("; "), counter == 0 ? QString("0 180: 60000")
                                                 : QString("0 180: 54000; %1 %2: 6000")
                                                       .arg(counter)
                                                       .arg(180 + grow.size() * counter));
    }

    void passwordIsSetOnEveryRun()
    {
        Run r;
        BackupOptions o;
        o.protect = true;
        o.password = "pw";
        r.chooser.answers << r.path("a.pbk") << r.path("b.pbk");
        r.run.run(o);
        o.protect = false;
        r.run.run(o);
        bool encrypted = false;
        r.entries(r.path("a.pbk"), &encrypted);
        QVERIFY(encrypted);
        r.entries(r.path("b.pbk"), &encrypted);
        QVERIFY(!encrypted);
    }

    void refusedBeforeAnythingIsTouched_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("no group") << 0 << "You must select at least one item to back up!";
        QTest::newRow("empty password") << 1 << BackupRun::EmptyPasswordMessage();
        QTest::newRow("save dialog cancelled") << 2 << "";
        QTest::newRow("overwrite cancelled") << 3 << "Would you like to overwrite the existing file?";
        QTest::newRow("no recordable drive") << 4 << "Error: No Recordable Drive found.";
    }
    void refusedBeforeAnythingIsTouched()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        Run r;
        BackupOptions o;
        if (kind == 0)
            o.groups[0] = o.groups[1] = o.groups[2] = false;
        if (kind == 1)
            o.protect = true;
        if (kind == 3) {
            QFile f(r.path("old.pbk"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
            r.chooser.answers << r.path("old.pbk");
            r.root.prompter.answers.push_back(Answer::Cancel);
        }
        if (kind == 4) {
            o.toCD = true;
            WriteSettingValue("backup", "cddevice", "/nonexistent/folder/image.iso");
        }
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(r.view.log, QStringList()); // nothing compacted, no panel
        QVERIFY(r.allOpen());
        bool found = true;
        ReadSettingValue("backup", "lastloc", &found);
        QVERIFY(!found);
        if (kind == 3)
            QCOMPARE(readFile(r.path("old.pbk")), QByteArray("old"));
    }

    void overwriteNoAsksForAnotherFile()
    {
        Run r;
        QFile f(r.path("old.pbk"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        r.chooser.answers << r.path("old.pbk") << r.path("new.pbk");
        r.root.prompter.answers.push_back(Answer::No);
        BackupOptions o;
        o.verify = false;
        r.run.run(o);
        QCOMPARE(r.chooser.asked.size(), 2);
        QCOMPARE(readFile(r.path("old.pbk")), QByteArray("old"));
        QVERIFY(QFile::exists(r.path("new.pbk")));
    }

    void failedRunKeepsTheOldArchive()
    {
        Run r;
        QFile f(r.path("old.pbk"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old archive");
        f.close();
        AbortAt abort;
        abort.zip = &r.zip;
        r.zip.setEvents(&abort);
        r.chooser.answers << r.path("old.pbk");
        r.root.prompter.answers.push_back(Answer::Yes);
        r.run.run(BackupOptions());
        QCOMPARE(r.root.prompter.texts(), QStringList({"Would you like to overwrite the existing file?"}));
        QCOMPARE(readFile(r.path("old.pbk")), QByteArray("old archive"));
        QCOMPARE(QDir(r.out.path()).entryList(QDir::Files), QStringList({"old.pbk"}));
        QVERIFY(r.allOpen());
    }

    void compactionFailureLeavesDatabasesOpen()
    {
        Run r;
        QVERIFY(QDir().mkpath(r.root.file("names-compacted.mdb/x")));
        r.chooser.answers << r.path("b.pbk");
        r.run.run(BackupOptions());
        QCOMPARE(r.root.prompter.texts(),
                 QStringList{"Error compacting databases! names.mdb could not be compacted in the data folder "
                             + r.root.folder()
                             + ": names-compacted.mdb stands in the way and cannot be removed (is a directory). "
                               "Remove it and try again."});
        QVERIFY(!QFile::exists(r.path("b.pbk")));
        QVERIFY(r.allOpen());
    }

    // No archive lands on a live database or replaces a folder: every target in the
    // data folder or a folder below it, however it is reached, a folder (the data
    // folder itself among them) and the load program's job database, there or not
    // yet, are refused before anything is compacted or closed, and the save dialog
    // comes back. A link as the file itself only has the link replaced.
    void targetOnADatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("loadProgram"); // made when it is calorin.mdb
        QTest::addColumn<QString>("why");         // "data", "folder", "load", or "" when taken
        const QString calorin = "<out>/calorin.mdb";
        QTest::newRow("the job database itself") << "<data>/loaddata.mdb" << calorin << "data";
        QTest::newRow("a new name in the data folder") << "<data>/mine.pbk" << calorin << "data";
        QTest::newRow("a folder below it") << "<data>/bmp/mine.pbk" << calorin << "data";
        QTest::newRow("the data folder through a link") << "<out>/link/loaddata.mdb" << calorin << "data";
        QTest::newRow("the data folder through ..")
            << "<out>/../" + QString("<dataname>") + "/settings.mdb" << calorin << "data";
        QTest::newRow("the data folder itself") << "<data>" << calorin << "folder";
        QTest::newRow("another folder") << "<out>/folder" << calorin << "folder";
        QTest::newRow("the load program's database") << calorin << calorin << "load";
        QTest::newRow("the load program's database, not there yet") << "<out>/later.mdb" << "<out>/later.mdb" << "load";
        QTest::newRow("a link to a database as the file") << "<out>/linked.pbk" << calorin << "";
    }
    void targetOnADatabaseIsRefused()
    {
        QFETCH(QString, target);
        QFETCH(QString, loadProgram);
        QFETCH(QString, why);
        Run r;
        const QString data = r.root.folder();
        QDir().mkpath(data + "/bmp");
        QDir().mkpath(r.path("folder"));
        QVERIFY(QFile::link(data, r.path("link")));
        QVERIFY(QFile::link(data + "/loaddata.mdb", r.path("linked.pbk")));
        app().CalorinPath = loadProgram.replace("<out>", r.out.path());
        const bool made = loadProgram.endsWith("calorin.mdb");
        if (made) {
            QFile calorin(app().CalorinPath);
            QVERIFY(calorin.open(QIODevice::WriteOnly));
            calorin.write("the load program's jobs");
        }
        // Reached from the output folder, two levels up and down into the data folder.
        const QString relative = QDir(r.out.path()).relativeFilePath(data);
        target.replace("<out>/../<dataname>", r.out.path() + "/" + relative);
        target.replace("<data>", data).replace("<out>", r.out.path());
        const QByteArray job = readFile(r.root.file("loaddata.mdb"));
        const QByteArray settings = readFile(r.root.file("settings.mdb"));
        r.chooser.answers << target << QString();
        r.root.prompter.answers = {Answer::Yes};
        BackupOptions o;
        o.verify = false;
        r.run.run(o);
        if (!why.isEmpty()) {
            const QString text =
                why == "load" ? "A backup cannot be saved as " + target
                                    + ": that is the load program's job database. Please choose another file."
                : why == "folder"
                    ? "A backup cannot be saved as " + target + ": that is a folder. Please choose a file name."
                    : "A backup cannot be saved in the data folder " + data
                          + " or a folder below it: it holds the databases themselves, and the backup could replace "
                            "one of them. Please choose another folder.";
            QCOMPARE(r.root.prompter.texts(), QStringList{text});
            QCOMPARE(r.root.prompter.shown[0].icon, Icon::Exclamation);
            QCOMPARE(r.chooser.asked.size(), 2); // the save dialog came back
            QCOMPARE(r.view.log, QStringList()); // nothing compacted or closed
            QCOMPARE(readFile(app().CalorinPath), made ? QByteArray("the load program's jobs") : "<missing>");
            QVERIFY(QFileInfo(r.path("folder")).isDir() && QDir(r.path("folder")).isEmpty());
        } else {
            QCOMPARE(r.root.prompter.texts(), QStringList({"Would you like to overwrite the existing file?",
                                                           "Backup completed successfully!"}));
            QVERIFY(!QFileInfo(target).isSymLink());
            QCOMPARE(r.entries(target).size(), 4);
        }
        QCOMPARE(readFile(r.root.file("settings.mdb")).size(), settings.size());
        QVERIFY(readFile(r.root.file("loaddata.mdb")).startsWith("SQLite format 3"));
        if (!why.isEmpty()) {
            QCOMPARE(readFile(r.root.file("loaddata.mdb")), job);
            QCOMPARE(readFile(r.root.file("settings.mdb")), settings);
        }
        QVERIFY(r.allOpen());
    }

    // What an interrupted run left of the very target goes; nothing else does.
    void partialsOfTheTargetGo()
    {
        Run r;
        const QStringList gone = {"b.pbk.partial", "b.pbk.partial.Ab3dE9"};
        const QStringList kept = {"c.pbk.partial.Ab3dE9", "b.pbk.partial.notes", "b.pbk.partial.Ab3dE9x", "b.pbk.part"};
        for (const QString& name : gone + kept) {
            QFile f(r.path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("left over");
        }
        r.chooser.answers << r.path("b.pbk");
        BackupOptions o;
        o.verify = false;
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(), QStringList({"Backup completed successfully!"}));
        QStringList expected = kept + QStringList{"b.pbk"};
        expected.sort();
        QCOMPARE(QDir(r.out.path()).entryList(QDir::Files), expected);
    }

    // A verification that fails keeps the old archive and leaves nothing new: an
    // entry whose data fails its checksum, or a database that is damaged although the
    // checksums match the bytes that were read (the verification opens each database
    // of the archive and checks it), named.
    void failedVerificationKeepsTheOldArchive_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("the archive's bytes") << "archive" << "Error: file could not be successfully verified!";
        QTest::newRow("a database read into the archive")
            << "database"
            << "Error: file could not be successfully verified!\r\nloaddata.mdb in the archive is damaged (its "
               "integrity check failed). Make the backup again.";
    }
    void failedVerificationKeepsTheOldArchive()
    {
        QFETCH(QString, damage);
        QFETCH(QString, told);
        struct Damaging : LibZipComponent {
            QString damage;
            // The job database as it is read into the archive: a page in its middle
            // overwritten.
            int Zip() override
            {
                if (damage == "database") {
                    QFile f(BaseFolder + "/loaddata.mdb");
                    if (f.open(QIODevice::ReadWrite)) {
                        const QByteArray head = f.read(100);
                        const int pageSize = quint8(head[16]) << 8 | quint8(head[17]);
                        f.seek(f.size() / pageSize / 2 * pageSize);
                        f.write(QByteArray(16, '\xff'));
                    }
                }
                return LibZipComponent::Zip();
            }
            int TestZipFile(bool checkData) override
            {
                if (damage == "archive") {
                    QByteArray bytes = readFile(ZipFilename);
                    const int name = int(bytes.indexOf("loaddata.mdb"));
                    const int extra = uchar(bytes[name - 2]) | uchar(bytes[name - 1]) << 8;
                    const int at = name + 12 + extra + 20; // inside the entry's data
                    bytes[at] = char(bytes[at] ^ 0x5a);
                    QFile f(ZipFilename);
                    if (f.open(QIODevice::WriteOnly))
                        f.write(bytes);
                }
                return LibZipComponent::TestZipFile(checkData);
            }
        } zip;
        zip.damage = damage;
        Run r;
        app().JobDB.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1999) "
                         "INSERT INTO nodes (Job, Node, Tag, Name) SELECT '1000', i, 'runout', hex(randomblob(20)) "
                         "FROM n");
        BackupRun run(zip, r.chooser, r.view);
        QFile old(r.path("old.pbk"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old archive");
        old.close();
        r.chooser.answers << r.path("old.pbk");
        r.root.prompter.answers = {Answer::Yes};
        run.run(BackupOptions());
        QCOMPARE(r.root.prompter.texts(), QStringList({"Would you like to overwrite the existing file?", told}));
        QCOMPARE(r.root.prompter.shown[1].icon, Icon::Exclamation);
        QCOMPARE(readFile(r.path("old.pbk")), QByteArray("old archive"));
        QCOMPARE(QDir(r.out.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"old.pbk"}));
        QVERIFY(r.allOpen());
        QVERIFY(r.noCopiesLeft());
        QCOMPARE(integrityOf(r.root.file("loaddata.mdb")), QString("ok"));
    }

    // The copies the archive is made from lie in the data folder: when the disk is
    // full there, the backup says so and makes no archive, the compaction is done
    // all the same, and nothing of the copies is left; once there is room again the
    // next backup goes through.
    void copyThatCannotBeMadeIsTold()
    {
        Run r(false);
        SmallDisk disk(r.root.folder(), 8 << 20);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        r.open();
        addNoise(1 << 20);
        const qint64 job = QFileInfo(r.root.file("loaddata.mdb")).size();
        // Room for the job database's compacted copy, not for a copy of it as well.
        r.view.onStep = [&](const QString& step) {
            if (step == "Compacting databases...")
                QVERIFY(disk.fill(job * 3 / 2));
        };
        r.chooser.answers << r.path("b.pbk") << r.path("b.pbk");
        r.run.run(BackupOptions());
        QCOMPARE(r.root.prompter.texts(),
                 QStringList{"The backup could not be made: a copy of loaddata.mdb could not be made in "
                             + r.root.file("backupsnapshot") + ": the disk is full. Free some disk space and try "
                             "again."});
        QCOMPARE(r.root.prompter.shown[0].icon, Icon::Exclamation);
        QVERIFY(!QFileInfo::exists(r.path("b.pbk")));
        QVERIFY(r.noCopiesLeft());
        QCOMPARE(QDir(r.root.folder()).entryList({"*-compacted*"}), QStringList());
        QVERIFY(r.allOpen());

        disk.unfill();
        r.view.onStep = nullptr;
        r.root.prompter.shown.clear();
        r.run.run(BackupOptions());
        QCOMPARE(r.root.prompter.texts(), QStringList({"Backup completed and verified successfully!"}));
        QVERIFY(r.noCopiesLeft());
        QVERIFY(r.allOpen());
    }

    // A staging folder left by an interrupted run is emptied first: only this run's
    // archive goes onto the medium.
    void cdBurnsOnlyThisRunsArchive()
    {
        if (QStandardPaths::findExecutable("xorriso").isEmpty())
            QSKIP("xorriso is not installed");
        Run r;
        const QString image = r.path("cd.iso");
        WriteSettingValue("backup", "cddevice", image);
        QDir().mkpath(r.root.file("cdstaging"));
        for (const char* stale : {"Old-01012026-000000.pbk", "AceHeating-03042026-050607.pbk.partial"}) {
            QFile f(r.root.file(QString("cdstaging/") + stale));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("half an archive of an interrupted run");
        }
        BackupOptions o;
        o.toCD = true;
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(), QStringList({"Please reinsert the CD for verification, then click OK.",
                                                       "Backup completed and verified successfully!"}));
        XorrisoBurner b(image);
        b.Initialise(0);
        QVERIFY(b.HasRecordableDrive());
        QVERIFY(b.ReadBack("AceHeating-03042026-050607.pbk", r.path("this.pbk")));
        QVERIFY(!b.ReadBack("Old-01012026-000000.pbk", r.path("stale.pbk")));
        QVERIFY(!b.ReadBack("AceHeating-03042026-050607.pbk.partial", r.path("stale.partial")));
        QVERIFY(!QFileInfo::exists(r.root.file("cdstaging")));
    }

    void cdBackupOnAnImageFile()
    {
        if (QStandardPaths::findExecutable("xorriso").isEmpty())
            QSKIP("xorriso is not installed");
        Run r;
        const QString image = r.path("cd.iso");
        WriteSettingValue("backup", "cddevice", image);
        BackupOptions o;
        o.toCD = true;
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(), QStringList({"Please reinsert the CD for verification, then click OK.",
                                                       "Backup completed and verified successfully!"}));
        QVERIFY(!QFileInfo::exists(r.root.file("cdstaging")));
        // A second backup adds a session; the first archive is still on the medium.
        r.run.clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(1, 2, 3)); };
        r.run.run(o);
        XorrisoBurner b(image);
        b.Initialise(0);
        QVERIFY(b.HasRecordableDrive());
        QVERIFY(b.ReadBack("AceHeating-03042026-050607.pbk", r.path("first.pbk")));
        QVERIFY(b.ReadBack("AceHeating-03052026-010203.pbk", r.path("second.pbk")));
        QCOMPARE(r.entries(r.path("first.pbk")).size(), 4);
        QVERIFY(r.allOpen());
    }

    // A recorder that cannot be made (no xorriso) fails the run through its trap:
    // logged under the button's label when the log can be written, told on screen
    // either way, the databases open.
    void recorderFailureIsToldAndTheDatabasesStayOpen_data()
    {
        QTest::addColumn<bool>("logWritable");
        QTest::newRow("the log written") << true;
        QTest::newRow("the log cannot be written") << false;
    }
    void recorderFailureIsToldAndTheDatabasesStayOpen()
    {
        QFETCH(bool, logWritable);
        Run r;
        if (!logWritable)
            QVERIFY(QDir().mkpath(r.root.file("error.log"))); // a folder where the log would go
        r.run.makeBurner = []() -> std::unique_ptr<cSimpleCDBurner> {
            struct Missing : XorrisoBurner {
                void Initialise(quintptr) override
                {
                    throw PlenaraError(47601, "Failed to instantiate CDBurn implementation", "plenara.cSimpleCDBurner");
                }
            };
            return std::make_unique<Missing>();
        };
        BackupOptions o;
        o.toCD = true;
        r.run.run(o);
        const QString told = "The backup could not be made: Failed to instantiate CDBurn implementation.";
        QCOMPARE(r.root.prompter.texts(),
                 QStringList{logWritable ? told + " The error log " + r.root.file("error.log") + " holds the details."
                                         : told});
        if (logWritable)
            QVERIFY(ErrorLogText().contains("Form: frmBackup - Procedure: vbtexport_Click(0) - Errnum: 47601"));
        QVERIFY(r.allOpen());
    }

    // The last folder cannot be stored: the backup goes on and the failed write is
    // logged.
    void lastFolderThatCannotBeStoredIsLogged()
    {
        Run r;
        for (const char* when : {"INSERT", "UPDATE"})
            app().SettingsDB.exec(QString("CREATE TEMP TRIGGER full_%1 BEFORE %1 ON main.settings "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                                      .arg(when));
        r.chooser.answers << r.path("b.pbk");
        BackupOptions o;
        o.verify = false;
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(), QStringList({"Backup completed successfully!"}));
        QCOMPARE(r.entries(r.path("b.pbk")).size(), 4);
        bool found = true;
        ReadSettingValue("backup", "lastloc", &found);
        QVERIFY(!found);
        QVERIFY(ErrorLogText().contains("Form: frmBackup - Procedure: vbtexport_Click(0)"));
        QVERIFY(ErrorLogText().contains("database or disk is full"));
        QVERIFY(r.allOpen());
    }

    // A step on the target that fails says why and what to do, leaves the older
    // archive as it was and no unfinished file, or names the one it cannot remove.
    void failedStepOnTheTargetIsTold_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("cause");   // the last line(s) of the message; <stick> for its folder
        QTest::addColumn<QStringList>("left"); // on the stick afterwards
        QTest::newRow("stick full while the archive is written")
            << "full" << "<stick>: the disk is full. Free some disk space and try again." << QStringList{"b.pbk"};
        QTest::newRow("stick made read-only before the archive goes in place")
            << "read-only"
            << "<stick>: the disk or folder is read-only. Make it writable and try again.\r\nThe unfinished file "
               "<stick>/b.pbk.partial could not be removed; delete it."
            << QStringList{"b.pbk", "b.pbk.partial"};
        // Nothing was ever written there: no unfinished file is spoken of.
        QTest::newRow("stick read-only from the start")
            << "read-only from the start"
            << "<stick>: the disk or folder is read-only. Make it writable and try again." << QStringList{"b.pbk"};
        QTest::newRow("stick gone before the archive goes in place")
            << "gone" << "<stick>: the disk or folder is gone. Reconnect the disk and try again." << QStringList{};
        QTest::newRow("archive cannot be put in place")
            << "fault" << "<stick>: the disk could not be read or written. Check the disk and try again."
            << QStringList{"b.pbk"};
    }
    void failedStepOnTheTargetIsTold()
    {
        QFETCH(QString, how);
        QFETCH(QString, cause);
        QFETCH(QStringList, left);
        Run r;
        const QString stick = r.path("stick");
        std::unique_ptr<SmallDisk> disk;
        if (how == "full" || how.startsWith("read-only")) {
            disk = std::make_unique<SmallDisk>(stick, 512 << 10);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
        }
        QVERIFY(QDir().mkpath(stick));
        QFile old(stick + "/b.pbk");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old archive");
        old.close();
        if (how == "full") {
            addNoise(768 << 10); // more than the stick holds
        }
        if (how == "read-only from the start")
            QVERIFY(disk->setReadOnly(true));
        SetFaultHook([&](const QString& step) {
            if (step != "put in place b.pbk")
                return how == "fault" && step == "rename over b.pbk";
            if (how == "read-only")
                disk->setReadOnly(true);
            if (how == "gone")
                QDir().rename(stick, r.path("unplugged"));
            return false;
        });
        r.chooser.answers << stick + "/b.pbk";
        r.root.prompter.answers = {Answer::Yes};
        r.run.run(BackupOptions());
        SetFaultHook(nullptr);
        if (disk)
            disk->setReadOnly(false);
        const QStringList texts = r.root.prompter.texts();
        QCOMPARE(texts.size(), 2);
        QCOMPARE(texts[0], QString("Would you like to overwrite the existing file?"));
        if (how == "read-only" || how == "gone" || how == "fault")
            QVERIFY2(texts[1].startsWith(
                         "Backup creation error.\r\nError number: 2\r\nError description: The archive could not be put "
                         "in place as " + stick + "/b.pbk\r\n"),
                     qPrintable(texts[1]));
        QVERIFY2(texts[1].startsWith("Backup creation error.\r\n"), qPrintable(texts[1]));
        QVERIFY2(texts[1].endsWith("\r\n" + cause.replace("<stick>", stick)), qPrintable(texts[1]));
        QCOMPARE(QDir(stick).entryList(QDir::Files | QDir::Hidden), left);
        QCOMPARE(readFile((how == "gone" ? r.path("unplugged") : stick) + "/b.pbk"), QByteArray("old archive"));
        QVERIFY(r.allOpen());
    }

    // A burn that fails gives the recorder's own reason and what to do.
    void cdBurnFailureTakesTheNotBurnedPath_data()
    {
        QTest::addColumn<QString>("recorder");
        QTest::addColumn<QString>("reason"); // a part of what xorriso said
        QTest::newRow("a folder as the recorder") << "folder" << "Is a directory";
        QTest::newRow("a disc too small for the backup") << "small" << "exceeds free space on media";
    }
    void cdBurnFailureTakesTheNotBurnedPath()
    {
        QFETCH(QString, recorder);
        QFETCH(QString, reason);
        if (QStandardPaths::findExecutable("xorriso").isEmpty())
            QSKIP("xorriso is not installed");
        Run r;
        std::unique_ptr<SmallDisk> disk;
        if (recorder == "small") {
            disk = std::make_unique<SmallDisk>(r.path("disc"), 256 << 10);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->why()));
            addNoise(512 << 10); // more than the disc holds
            WriteSettingValue("backup", "cddevice", r.path("disc/cd.iso"));
        } else {
            QVERIFY(QDir().mkpath(r.path("adirectory")));
            WriteSettingValue("backup", "cddevice", r.path("adirectory"));
        }
        BackupOptions o;
        o.toCD = true;
        r.run.run(o);
        const QStringList texts = r.root.prompter.texts();
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith("Warning: files not burned to CD successfully!\r\nThe recorder said: "),
                 qPrintable(texts[0]));
        QVERIFY2(texts[0].contains(reason), qPrintable(texts[0]));
        QVERIFY2(texts[0].endsWith("\r\nCheck that the recorder holds a writable disc with room for the backup, then "
                                   "try again."),
                 qPrintable(texts[0]));
        QVERIFY(!QFileInfo::exists(r.root.file("cdstaging")));
        QVERIFY(r.allOpen());
    }

    // The staging folder lies in the data folder: when it cannot be made there, the
    // message says why, and nothing is burned.
    void cdStagingFolderThatCannotBeMadeIsTold()
    {
        if (QStandardPaths::findExecutable("xorriso").isEmpty())
            QSKIP("xorriso is not installed");
        Run r;
        WriteSettingValue("backup", "cddevice", r.path("cd.iso"));
        SmallDisk disk(r.root.folder(), 1 << 20);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        QVERIFY(disk.setReadOnly(true));
        BackupOptions o;
        o.toCD = true;
        r.run.run(o);
        QCOMPARE(r.root.prompter.texts(),
                 QStringList({"The backup could not be made: The CD staging folder cannot be made. "
                              + QDir::toNativeSeparators(r.root.file("cdstaging"))
                              + ": the disk or folder is read-only. Make it writable and try again."}));
        QVERIFY(!QFileInfo::exists(r.path("cd.iso")));
        QVERIFY(r.allOpen());
    }
};

QTEST_GUILESS_MAIN(TestBackupRun)
#include "testbackuprun.moc"
