// Start-up on a fresh machine, on an older installation and beside a running
// instance: a contractor's first start must need no manual step, an old job
// database must gain what it lacks without losing a row, and a second instance
// must not touch any file.
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/Database.h"
#include "core/Schema.h"
#include "core/SettingsRows.h"
#include "core/Startup.h"

#include <QDir>
#include <QLockFile>
#include <QtTest>

using namespace plenara;

namespace {

// The schema of a file as SQLite holds it, to tell whether a run changed anything.
QString schemaText(Db& db)
{
    // Rows are ordered by name and those with NULL sql are skipped, so two snapshots compare equal
    // only when no table, index or trigger with SQL text was added or changed.
    QStringList out;
    for (const Row& r : db.rows("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY name"))
        out << r.value(0).toString();
    return out.join('\n');
}

// Checks only that each table and column named by SchemaTables exists, not types or extra columns.
// Each failure message names the missing table or table.column.
void verifyFullSchema(Db& db, DbFile file)
{
    for (const TableDef& t : SchemaTables(file)) {
        QVERIFY2(db.tableExists(t.name), qPrintable(DbFileName(file) + ": " + t.name));
        for (const ColumnDef& c : t.columns)
            QVERIFY2(FieldExists(db, t.name, c.name), qPrintable(t.name + "." + c.name));
    }
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this after every test function; without it, the next test's InitApp would find
    // the lock still held and return SecondInstance.
    void cleanup() { ReleaseInstanceLock(); }

    void firstStartCreatesEveryDatabase()
    {
        test::EmptyShare share;
        test::DataRoot root;
        // An empty argument list means no command-line switch.
        QCOMPARE(InitApp({}), InitResult::Ok);
        AppState& a = app();
        for (Db* db : {&a.DuctConvDB, &a.JobDB, &a.NamesDB, &a.SettingsDB, &a.FittingDB})
            QVERIFY2(db->isOpen(), qPrintable(db->handleName()));
        QVERIFY(a.DuctConvDB.isReadOnly());
        QVERIFY(a.FittingDB.isReadOnly());
        verifyFullSchema(a.JobDB, DbFile::Job);
        verifyFullSchema(a.SettingsDB, DbFile::Settings);
        verifyFullSchema(a.NamesDB, DbFile::Names);
        verifyFullSchema(a.FittingDB, DbFile::Fitting);
        verifyFullSchema(a.DuctConvDB, DbFile::Conv);
        // A first start on an empty folder shows nothing and logs nothing.
        QVERIFY(root.prompter.shown.isEmpty());
        QVERIFY(test::ErrorLogText().isEmpty());

        // The CalorinPath row, then the eighteen seeds in their order.
        const auto rows = a.SettingsDB.rows("SELECT Form, \"Option\", value1 FROM settings ORDER BY rowid");
        // 19 rows: one CalorinPath row followed by the eighteen seeds.
        QCOMPARE(int(rows.size()), 19);
        QCOMPARE(rows[0].value(1).toString(), QString("CalorinPath"));
        QString expectedPath = a.DataFolder;
        // QString::replace changes every occurrence, e.g. "/x/Plenara" becomes "/x/Calorin", then
        // "/loaddata.mdb" is appended.
        expectedPath.replace("Plenara", "Calorin");
        QCOMPARE(rows[0].value(2).toString(), expectedPath + "/loaddata.mdb");
        const QStringList options = {"BaseBoardBTU", "MinSaMainVel", "MinSaRoomVel", "TargetSaMainVel",
                                     "TargetSaRoomVel", "MaxSaMainVel", "MaxSaRoomVel", "TargetRaMainVel",
                                     "TargetRaRoomVel", "MinRaMainVel", "MinRaRoomVel", "MaxRaMainVel",
                                     "MaxRaRoomVel", "CFMperRun", "SysSaSch", "RoomSaSch", "RoomRaSch", "SysRaSch"};
        const QStringList values = {"510", "650", "450", "700", "600", "900", "900", "600", "500",
                                    "500", "500", "700", "700", "110", "1", "2", "4", "3"};
        for (int i = 0; i < options.size(); ++i) {
            QCOMPARE(rows[i + 1].value(0).toString(), QString("frmSetup"));
            QCOMPARE(rows[i + 1].value(1).toString(), options[i]);
            QCOMPARE(rows[i + 1].value(2).toString(), values[i]);
        }
        // The cache was read before the seeds went in: this start runs on the fallbacks.
        QCOMPARE(a.cache.MinSaMainVel, 700);
        QCOMPARE(a.cache.TargetRaMainVel, 700);
        QCOMPARE(a.cache.CFMperRun, 110);

        // A second start adds nothing and changes no schema.
        const QString settingsBefore = schemaText(a.SettingsDB), jobBefore = schemaText(a.JobDB);
        // Closing and releasing makes the second InitApp reopen the files and not refuse itself as
        // a second instance.
        CloseDatabases();
        ReleaseInstanceLock();
        QCOMPARE(InitApp({}), InitResult::Ok);
        // Still 19: a start adds only the seeds that are missing.
        QCOMPARE(a.SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 19);
        QCOMPARE(schemaText(a.SettingsDB), settingsBefore);
        QCOMPARE(schemaText(a.JobDB), jobBefore);
        QCOMPARE(a.cache.MinSaMainVel, 650); // now read from the seeded row
    }

    // A statement the database refuses at the start is told by its cause; the
    // statement and the driver's text go to the error log only.
    void refusedStatementIsToldInWords()
    {
        test::EmptyShare share;
        test::DataRoot root;
        root.openAll();
        // The trigger aborts every insert into settings, so the start's first seed insert is
        // refused.
        app().SettingsDB.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'no'); END");
        // Closed so that InitApp opens the file, trigger included, itself.
        CloseDatabases();
        QCOMPARE(InitApp({}), InitResult::Failed);
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Plenara could not start: the database refused the request. The error log holds the "
                             "details."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::Critical);
        // The log entry carries the procedure, the error number and the refused statement; the
        // prompt carries none of these.
        QVERIFY(test::ErrorLogText().contains("Procedure: InitApp() - Errnum: 3000 - Errdesc: INSERT INTO settings"));
        CloseDatabases();
    }

    void secondInstanceTouchesNoFile()
    {
        test::EmptyShare share;
        test::DataRoot root;
        // tryLock(0) takes the lock without waiting; InitApp must then find it held by this
        // process's QLockFile.
        QLockFile other(root.folder() + "/plenara.lock");
        QVERIFY(other.tryLock(0));
        QCOMPARE(InitApp({}), InitResult::SecondInstance);
        QCOMPARE(root.prompter.texts(),
                 QStringList{"You cannot run more than one instance of the Plenara program at once."});
        QCOMPARE(root.prompter.shown[0].icon, Icon::None);
        // No database file was made, so the lock is checked before any database is created.
        QVERIFY(QDir(root.folder()).entryList({"*.mdb"}, QDir::Files).isEmpty());
        QVERIFY(!app().JobDB.isOpen());
    }

    void seedsCountCaseVariantsOfTheirOwnerOnly()
    {
        test::DataRoot root;
        root.openAll();
        Db& s = app().SettingsDB;
        // 'cfmperrun' under frmSetup must count as the CFMperRun seed, while 'MaxSaMainVel' under
        // 'backup' must not count as the frmSetup seed.
        s.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'cfmperrun', '95')");
        s.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('backup', 'MaxSaMainVel', '1')");
        CheckTables();
        QCOMPARE(s.scalar("SELECT count(*) FROM settings WHERE \"Option\"='CFMperRun'").toInt(), 1);
        // The value 95 shows the user's row was kept and no seed with 110 was added beside it.
        QCOMPARE(s.scalar("SELECT value1 FROM settings WHERE \"Option\"='CFMperRun'").toString(), QString("95"));
        QCOMPARE(s.scalar("SELECT count(*) FROM settings WHERE Form='frmSetup' AND \"Option\"='MaxSaMainVel'").toInt(), 1);
        // 19 = the 2 inserted rows plus 17 seeds, since CFMperRun was already present.
        QCOMPARE(s.scalar("SELECT count(*) FROM settings").toInt(), 19);
        QVERIFY(test::ErrorLogText().isEmpty());
    }

    // A settings table of an older layout compares with letter case; its rows may
    // spell owner or option otherwise. The start-up must read, keep and seed the same
    // rows the settings screen shows.
    void settingsRowsInAnotherCase_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("velocity");
        QTest::addColumn<QString>("path");
        QTest::newRow("owner in capitals") << "FRMSETUP" << "MaxSaMainVel" << "CalorinPath";
        QTest::newRow("options in lower case") << "frmSetup" << "maxsamainvel" << "calorinpath";
        QTest::newRow("both") << "frmsetup" << "MAXSAMAINVEL" << "CALORINPATH";
    }
    void settingsRowsInAnotherCase()
    {
        QFETCH(QString, form);
        QFETCH(QString, velocity);
        QFETCH(QString, path);
        test::EmptyShare share;
        test::DataRoot root;
        {
            // The block scope closes `old` before InitApp opens the same file.
            Db old("old");
            QVERIFY(old.open(root.file("settings.mdb"), false) == 0);
            // Declared without a collation, these columns compare with SQLite's default binary,
            // case-sensitive rule.
            old.exec("CREATE TABLE settings (Form TEXT(50), \"Option\" TEXT(50), value1 TEXT(255), value2 TEXT(255), "
                     "value3 TEXT(255))");
            old.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES (?, ?, '1200')", {form, velocity});
            old.exec("INSERT INTO settings (Form, \"Option\", value1, value2) VALUES (?, ?, '/jobs/loaddata.mdb', "
                     "'Path Set')",
                     {form, path});
        }
        QCOMPARE(InitApp({}), InitResult::Ok);
        AppState& a = app();
        // 1200 is read through the differently spelled owner or option.
        QCOMPARE(a.cache.MaxSaMainVel, 1200);
        QCOMPARE(a.CalorinPath, QString("/jobs/loaddata.mdb"));
        Db& s = a.SettingsDB;
        // No second row beside the old ones: the seeds and the path row count them.
        for (const char* option : {"MaxSaMainVel", "CalorinPath"})
            QCOMPARE(s.scalar("SELECT count(*) FROM settings WHERE \"Option\"=? COLLATE NOCASE", {QString(option)})
                         .toInt(),
                     1);
        // 19 = the 2 old rows plus the 17 seeds other than MaxSaMainVel; the old path row serves
        // as CalorinPath.
        QCOMPARE(s.scalar("SELECT count(*) FROM settings").toInt(), 19);
        // What the screen writes is what the next start reads.
        WriteSettingsRow(s, "frmSetup", "MaxSaMainVel", "1000");
        ReadSettingsCache();
        QCOMPARE(a.cache.MaxSaMainVel, 1000);
        // value_or(QVariant()) turns a missing row into an empty string, so a miss fails the
        // comparison rather than crashing.
        QCOMPARE(ReadSettingsRow(s, "FrmSetup", "maxSAmainvel").value_or(QVariant()).toString(), QString("1000"));
        QCOMPARE(s.scalar("SELECT count(*) FROM settings").toInt(), 19);
        QVERIFY(test::ErrorLogText().isEmpty());
    }

    void settingsCache_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("expected");
        // MaxSaMainVel falls back to 900 whenever the stored value is rejected.
        QTest::newRow("present") << QVariant("850") << 850;
        QTest::newRow("missing") << QVariant() << 900;
        // 850.5 rounds half to even, giving 850; likewise 0.5 gives 0, which is refused like zero,
        // while 0.51 gives 1.
        QTest::newRow("fraction to even") << QVariant("850.5") << 850;
        QTest::newRow("not a number") << QVariant("fast") << 900;
        QTest::newRow("empty") << QVariant("") << 900;
        QTest::newRow("out of range") << QVariant("40000") << 900;
        QTest::newRow("zero") << QVariant("0") << 900;
        QTest::newRow("negative") << QVariant("-5") << 900;
        QTest::newRow("rounds to zero") << QVariant("0.5") << 900;
        QTest::newRow("rounds to one") << QVariant("0.51") << 1;
    }
    void settingsCache()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, expected);
        test::DataRoot root;
        root.openAll();
        // An invalid variant means no MaxSaMainVel row is written at all.
        if (stored.isValid())
            app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'MaxSaMainVel', ?)",
                                  {stored});
        app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'MaxRaRoomVel', NULL)");
        ReadSettingsCache();
        QCOMPARE(app().cache.MaxSaMainVel, expected);
        // MaxRaRoomVel falls back to 700, not 900: each option has its own fallback.
        QCOMPARE(app().cache.MaxRaRoomVel, 700); // a Null value keeps the fallback
        QCOMPARE(app().cache.TargetSaMainVel, 800);
    }

    void calorinPathRowKeepsAnEmptyValue()
    {
        test::DataRoot root;
        root.openAll();
        app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'CalorinPath', '')");
        ReadSettingsCache();
        QCOMPARE(app().CalorinPath, QString());
        // A count of one means the empty path row was read as it is, with no second CalorinPath
        // row added.
        QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 1);
    }

    void oldDatabasesAreUpgradedOnce()
    {
        test::DataRoot root;
        AppState& a = app();
        // A job database of an older installation: few node columns (CFM present,
        // TEL missing), no intloads, custdata without tempjob, ivdsettings without DDIndex.
        QVERIFY(a.JobDB.open(root.file("loaddata.mdb"), false) == 0);
        a.JobDB.exec("CREATE TABLE nodes (Job TEXT, Node INTEGER, Parent INTEGER, Tag TEXT, Name TEXT, CFM TEXT(50))");
        a.JobDB.exec("CREATE TABLE custdata (Job TEXT, Name TEXT)");
        a.JobDB.exec("CREATE TABLE IVDAreas (job TEXT, node INTEGER)");
        a.JobDB.exec("CREATE TABLE ivdsettings (job TEXT, node INTEGER)");
        // The trailing spaces in Name are checked after the upgrade, so text must come through
        // exactly as stored.
        a.JobDB.exec("INSERT INTO nodes VALUES ('working', 0, NULL, 'load', '2. Plenara ', '')");
        a.JobDB.exec("INSERT INTO nodes VALUES ('17', 1, 0, 'system', 'Basement ', '1200')");
        a.JobDB.exec("INSERT INTO custdata VALUES ('17', 'Smith')");
        QVERIFY(a.SettingsDB.open(root.file("settings.mdb"), false) == 0);
        // value1 starts as TEXT(50); the upgrade must widen it to TEXT(255) without losing the
        // 850.
        a.SettingsDB.exec("CREATE TABLE settings (Form TEXT(50), \"Option\" TEXT(50), value1 TEXT(50), value2 TEXT(50), value3 TEXT(50))");
        a.SettingsDB.exec("CREATE TABLE company (Company TEXT)");
        // defaults has no autoupd column; the upgrade must give the existing row 1 in it.
        a.SettingsDB.exec("CREATE TABLE defaults (leftwidth FLOAT, shadedd TEXT(50))");
        a.SettingsDB.exec("INSERT INTO settings VALUES ('frmSetup', 'MaxSaMainVel', '850', NULL, NULL)");
        a.SettingsDB.exec("INSERT INTO defaults VALUES (3000, 'x')");

        CheckTables();
        QCOMPARE(test::ErrorLogText(), QString());
        verifyFullSchema(a.JobDB, DbFile::Job);
        verifyFullSchema(a.SettingsDB, DbFile::Settings);
        QCOMPARE(FieldType(a.SettingsDB, "settings", "value1"), QString("TEXT(255)"));
        QCOMPARE(FieldType(a.SettingsDB, "defaults", "shadedd"), QString("TEXT(255)"));
        QCOMPARE(FieldType(a.JobDB, "intloads", "job"), QString("TEXT(50)"));
        // Nothing was lost on the way.
        QCOMPARE(a.JobDB.scalar("SELECT Name FROM nodes WHERE Job='17' AND Node=1").toString(), QString("Basement "));
        QCOMPARE(a.JobDB.scalar("SELECT CFM FROM nodes WHERE Job='17'").toString(), QString("1200"));
        QCOMPARE(a.JobDB.scalar("SELECT Name FROM custdata").toString(), QString("Smith"));
        QCOMPARE(a.SettingsDB.scalar("SELECT value1 FROM settings WHERE \"Option\"='MaxSaMainVel'").toString(), QString("850"));
        QCOMPARE(a.SettingsDB.scalar("SELECT leftwidth FROM defaults").toDouble(), 3000.0);
        QCOMPARE(a.SettingsDB.scalar("SELECT autoupd FROM defaults").toInt(), 1);
        // 18 = the old MaxSaMainVel row plus the 17 other seeds; CheckTables alone adds no
        // CalorinPath row.
        QCOMPARE(a.SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 18); // 17 seeds beside the old row

        const QString job = schemaText(a.JobDB), settings = schemaText(a.SettingsDB);
        // Run a second time, the check changes no schema, adds no row and logs nothing.
        CheckTables();
        QCOMPARE(schemaText(a.JobDB), job);
        QCOMPARE(schemaText(a.SettingsDB), settings);
        QCOMPARE(a.SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 18);
        QCOMPARE(test::ErrorLogText(), QString());
    }

    // An older settings database may lack whole tables (defaults, company): the
    // check makes them and still upgrades both databases.
    void oldDatabasesWithoutWholeTablesAreUpgraded()
    {
        test::DataRoot root;
        AppState& a = app();
        // Only nodes, custdata and settings exist; every other table must be made by the check.
        QVERIFY(a.JobDB.open(root.file("loaddata.mdb"), false) == 0);
        a.JobDB.exec("CREATE TABLE nodes (Job TEXT, Node INTEGER, Parent INTEGER, Tag TEXT, Name TEXT, CFM TEXT(50))");
        a.JobDB.exec("CREATE TABLE custdata (Job TEXT, Name TEXT)");
        a.JobDB.exec("INSERT INTO nodes VALUES ('17', 1, 0, 'system', 'Basement ', '1200')");
        QVERIFY(a.SettingsDB.open(root.file("settings.mdb"), false) == 0);
        a.SettingsDB.exec("CREATE TABLE settings (Form TEXT(50), \"Option\" TEXT(50), value1 TEXT(50), value2 TEXT(50), value3 TEXT(50))");

        CheckTables();
        QCOMPARE(test::ErrorLogText(), QString());
        verifyFullSchema(a.JobDB, DbFile::Job);
        verifyFullSchema(a.SettingsDB, DbFile::Settings);
        QCOMPARE(a.JobDB.scalar("SELECT CFM FROM nodes WHERE Job='17'").toString(), QString("1200"));
    }

    void intloadsWithoutJobColumnIsLoggedAndEndsTheCheck()
    {
        test::DataRoot root;
        root.openAll();
        // Table names in SQLite ignore case, so intloads replaces IntLoads.
        app().JobDB.exec("DROP TABLE IntLoads");
        app().JobDB.exec("CREATE TABLE intloads (node INTEGER)");
        CheckTables();
        // The missing job column is logged under the check's form and procedure.
        QVERIFY(test::ErrorLogText().contains("Form: Check Tables - Procedure: MDIForm_Load()"));
        // The column is not added: the check stops at this table.
        QVERIFY(!FieldExists(app().JobDB, "intloads", "job"));
    }

    void debugSwitch_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("message");
        // Matching is case-sensitive ("/DEBUGNO" gives no message) but also finds the switch
        // inside a word ("x/debugnoy").
        QTest::newRow("switch") << QStringList{"plenara", "/debugno"} << true;
        QTest::newRow("other case") << QStringList{"plenara", "/DEBUGNO"} << false;
        QTest::newRow("inside a word") << QStringList{"plenara", "x/debugnoy"} << true;
        QTest::newRow("none") << QStringList{"plenara"} << false;
    }
    void debugSwitch()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, message);
        test::DataRoot root;
        // Set true first, because DebugMode must end false in every row, even with no switch.
        app().DebugMode = true;
        int relayouts = 0;
        // The callback counts relayouts; it must run once, and only when the switch is found.
        CheckDebugSwitch(args, [&] { ++relayouts; });
        QVERIFY(!app().DebugMode);
        QCOMPARE(relayouts, message ? 1 : 0);
        QCOMPARE(root.prompter.texts(),
                 message ? QStringList{"Debugging mode disabled by command line argument."} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "teststartup.moc"
