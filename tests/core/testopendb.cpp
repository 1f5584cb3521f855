// A damaged or missing database must never crash the program or lose the file a
// contractor's jobs are in: repair keeps the damaged original, compaction keeps
// every row, and every database is open again whatever happened.
#include "support/TestSupport.h"
#include "core/Database.h"
#include "core/OpenDb.h"
#include "core/Schema.h"

#include <QDir>
#include <QFile>
#include <QtTest>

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

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({"*-compacted.mdb", "*-newcompacteddb*", "*.part"}, QDir::Files | QDir::Dirs);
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
    }
    void missingFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, loadingNode);
        QFETCH(QString, message);
        test::DataRoot root;
        const QString path = name.isEmpty() ? QString() : root.file(name);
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
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Error: database " + path + " corrupted, automatic repair failed! Please call technical support."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        QVERIFY(app().exitRequested);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), garbage); // the file is left as it was
        QVERIFY(leftovers(root.folder()).isEmpty());
    }

    void truncatedFileIsRepaired()
    {
        test::DataRoot root;
        const QString path = root.file("loaddata.mdb");
        makeJobFile(path, 2000);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray whole = f.readAll();
        f.close();
        QVERIFY(f.resize(whole.size() * 2 / 3));

        Db db("x");
        QVERIFY(!OpenDB(db, path, DbAccess::ReadWrite)); // repaired: the first open failed
        QVERIFY(db.isOpen());
        QVERIFY(db.tableExists("nodes"));
        QVERIFY(db.scalar("SELECT count(*) FROM nodes").toInt() > 0);
        QCOMPARE(db.scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QVERIFY(root.prompter.shown.isEmpty());
        QVERIFY(leftovers(root.folder()).isEmpty());
        // The damaged original stays beside it under a time-stamped name.
        const QStringList kept = QDir(root.folder()).entryList({"loaddata.mdb.damaged-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(QFileInfo(root.file(kept[0])).size(), qint64(whole.size() * 2 / 3));
        db.close();
        QVERIFY(OpenDB(db, path, DbAccess::ReadWrite));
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

    void compactionKeepsEveryRow_data()
    {
        QTest::addColumn<QString>("obstacle"); // what an earlier run left in the folder
        QTest::addColumn<bool>("ok");
        QTest::newRow("clean folder") << "" << true;
        QTest::newRow("stale copy from an interrupted run") << "file" << true;
        QTest::newRow("copy name taken by a folder") << "folder" << false;
    }
    void compactionKeepsEveryRow()
    {
        QFETCH(QString, obstacle);
        QFETCH(bool, ok);
        test::DataRoot root;
        makeJobFile(root.file("loaddata.mdb"), 50);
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
        }

        QCOMPARE(DBCompact(), ok);
        for (Db* db : {&a.FittingDB, &a.SettingsDB, &a.NamesDB, &a.JobDB, &a.DuctConvDB})
            QVERIFY2(db->isOpen(), qPrintable(db->handleName()));
        QCOMPARE(a.JobDB.scalar("SELECT count(*) FROM nodes").toInt(), 50);
        QCOMPARE(a.SettingsDB.scalar("SELECT value1 FROM settings").toString(), QString("95"));
        QCOMPARE(a.NamesDB.scalar("SELECT Name FROM runout").toString(), QString("Bedroom"));
        QCOMPARE(test::ErrorLogText().contains("Procedure: DBCompact()"), !ok);
        if (ok)
            QVERIFY(leftovers(root.folder()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOpenDb)
#include "testopendb.moc"
