// The settings screen's own rows without its window. Faults guarded: a flag or path
// that follows a write that failed (a busy database, a refusing trigger), a second
// row added for an option stored in another letter case, a schedule box that writes
// another box's option, a company write that adds a second row, and a report header
// that reads the stored company row while the screen holds other text.
#include "support/TestSupport.h"
#include "core/Database.h"
#include "core/Trap.h"
#include "jobinfo/CompanyData.h"
#include "jobinfo/SetupSettings.h"
#include "tree/TreeState.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
// Counts the setting's rows with the option compared without regard to letter case, so a second
// row stored as "tabletdrag" beside "TabletDrag" raises the count.
int settingsRows(const QString& option)
{
    return app().SettingsDB.scalar("SELECT count(*) FROM settings WHERE \"Option\"=? COLLATE NOCASE", {option}).toInt();
}

// The column name is spliced into the SQL text by arg() and only the option is bound, so col must
// be a plain column name such as value1 or Form.
QVariant column(const QString& option, const QString& col)
{
    return app().SettingsDB.scalar(QString("SELECT %1 FROM settings WHERE \"Option\"=? COLLATE NOCASE").arg(col),
                                   {option});
}

// Stands in for the screen's company boxes: companyBoxes() returns whatever the test put in data,
// which is text typed but not yet applied.
class FakeBoxes : public CompanyBoxes {
public:
    CompanyData data;
    CompanyData companyBoxes() const override { return data; }
};
} // namespace

class TestSetupSettings : public QObject {
    Q_OBJECT
private slots:
    void tabletDrag_data();
    void tabletDrag();
    void failedWriteKeepsTheFlag_data();
    void failedWriteKeepsTheFlag();
    void calorinPath();
    void scheduleNumbers_data();
    void scheduleNumbers();
    void companyRow();
    void companyOnScreen();
};

// An empty value inserts no row. "other case" stores Form and Option in other letter cases and
// must still read as on. "another owner" has the right option under Form backup, so it must not
// count.
void TestSetupSettings::tabletDrag_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("value"); // empty: no row
    QTest::addColumn<bool>("flag");
    QTest::newRow("no row") << "" << "" << "" << false;
    QTest::newRow("on") << "frmSetup" << "TabletDrag" << "1" << true;
    QTest::newRow("off") << "frmSetup" << "TabletDrag" << "0" << false;
    QTest::newRow("other case") << "FRMSETUP" << "tabletdrag" << "1" << true;
    QTest::newRow("another owner") << "backup" << "TabletDrag" << "1" << false;
}

void TestSetupSettings::tabletDrag()
{
    QFETCH(QString, form);
    QFETCH(QString, option);
    QFETCH(QString, value);
    QFETCH(bool, flag);
    DataRoot root;
    root.openAll();
    if (!value.isEmpty())
        app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES (?, ?, ?)", {form, option, value});
    QCOMPARE(ReadTabletDrag(), flag);
    const int before = app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt();
    // True only when a row was inserted under frmSetup in any letter case. Only then is the
    // existing row edited rather than a new one added.
    const bool ownRow = !value.isEmpty() && form.compare("frmSetup", Qt::CaseInsensitive) == 0;

    // Storing the opposite flag and then the original one makes the test pass through an actual
    // change. Example: in "another owner", before is 1 and ownRow is false, so the table must end
    // with 2 rows. In "other case", ownRow is true and the count stays 1.
    StoreTabletDrag(!flag);
    QCOMPARE(treeState().TabletDrag, !flag);
    QCOMPARE(ReadTabletDrag(), !flag);
    StoreTabletDrag(flag);
    QCOMPARE(treeState().TabletDrag, flag);
    // The option's own row is edited in whatever case it is stored; only a missing one is added.
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), before + (ownRow ? 0 : 1));
    // Both Form and Option are matched without regard to case, so the row found may be the one
    // inserted as FRMSETUP/tabletdrag.
    QCOMPARE(app().SettingsDB
                 .scalar("SELECT value1 FROM settings WHERE Form='frmSetup' COLLATE NOCASE AND \"Option\"='TabletDrag' "
                         "COLLATE NOCASE")
                 .toString(),
             QString(flag ? "1" : "0"));
}

void TestSetupSettings::failedWriteKeepsTheFlag_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("reason");
    QTest::newRow("another program holds the file")
        << true << "The settings database is in use by another program. Close the other program and try again.";
    QTest::newRow("refused by the database")
        << false << "The settings database refused the change. The error log holds the details.";
}

// The write is made to fail in one of two ways. When busy, a second connection holds the file.
// Otherwise, triggers abort every insert and update. Each way expects its own failureText message.
void TestSetupSettings::failedWriteKeepsTheFlag()
{
    QFETCH(bool, busy);
    QFETCH(QString, reason);
    DataRoot root;
    root.openAll();
    Db& s = app().SettingsDB;
    // Seeds the CalorinPath row and the in-memory path with the same old value, so a failed store
    // can be shown to leave both untouched.
    s.exec("INSERT INTO settings (Form, \"Option\", value1, value2) VALUES ('frmSetup', 'CalorinPath', '/old/loaddata.mdb', NULL)");
    app().CalorinPath = "/old/loaddata.mdb";
    Db other("other");
    if (busy) {
        QCOMPARE(other.open(root.file("settings.mdb"), false), 0);
        // BEGIN IMMEDIATE takes SQLite's write lock on the other connection, so writes from
        // SettingsDB fail while it is held.
        other.exec("BEGIN IMMEDIATE");
    } else {
        // Two triggers are needed. TabletDrag has no row, so its store is an insert. CalorinPath
        // already has a row, so its store is an update.
        s.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END");
        s.exec("CREATE TRIGGER refuse2 BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    // catch (...) accepts any thrown type; the test checks only the message recorded for the
    // settings file.
    try {
        StoreTabletDrag(true);
        QFAIL("the write did not fail");
    } catch (...) {
        QCOMPARE(failureText(DbFile::Settings), reason);
    }
    QVERIFY(!treeState().TabletDrag);
    QVERIFY_THROWS_EXCEPTION(std::exception, StoreCalorinPath("/new/loaddata.mdb"));
    QCOMPARE(app().CalorinPath, QString("/old/loaddata.mdb"));
    if (busy)
        other.exec("ROLLBACK");
    else
        s.exec("DROP TRIGGER refuse");
    // Nothing was written, and the connection writes again once the file is free.
    QCOMPARE(settingsRows("TabletDrag"), 0);
    QCOMPARE(column("CalorinPath", "value1").toString(), QString("/old/loaddata.mdb"));
    if (!busy)
        s.exec("DROP TRIGGER refuse2");
    // The same connection s writes here after the lock or the insert trigger is gone, and the flag
    // follows the write.
    StoreTabletDrag(true);
    QVERIFY(treeState().TabletDrag);
}

void TestSetupSettings::calorinPath()
{
    DataRoot root;
    root.openAll();
    // The row the start-up made has no value2.
    app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'calorinpath', '/a/loaddata.mdb')");
    StoreCalorinPath("/home/me/jobs/other name.mdb");
    QCOMPARE(app().CalorinPath, QString("/home/me/jobs/other name.mdb"));
    QCOMPARE(settingsRows("CalorinPath"), 1);
    QCOMPARE(column("CalorinPath", "value1").toString(), QString("/home/me/jobs/other name.mdb"));
    QCOMPARE(column("CalorinPath", "value2").toString(), QString("Path Set"));
    QCOMPARE(CalorinPathFilter(), QString("Calorin Data File (loaddata.mdb)"));
}

void TestSetupSettings::scheduleNumbers_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("option");
    QTest::newRow("supply trunk") << 10 << "SysSaSch";
    QTest::newRow("supply branch") << 11 << "RoomSaSch";
    QTest::newRow("return trunk") << 12 << "SysRaSch";
    QTest::newRow("return branch") << 13 << "RoomRaSch";
}

// Storing 7 and then 8 checks that the second write overwrites the first. A table-wide count of 1
// shows that no other box's option was written.
void TestSetupSettings::scheduleNumbers()
{
    QFETCH(int, box);
    QFETCH(QString, option);
    DataRoot root;
    root.openAll();
    QCOMPARE(ScheduleOption(box), option);
    StoreScheduleNumber(box, 7);
    StoreScheduleNumber(box, 8);
    QCOMPARE(settingsRows(option), 1);
    QCOMPARE(column(option, "value1").toString(), QString("8"));
    QCOMPARE(column(option, "Form").toString(), QString("frmSetup"));
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 1);
}

void TestSetupSettings::companyRow()
{
    DataRoot root;
    root.openAll();
    // Before any write, ReadCompanyRow() reports no row. After a write, its value() is compared
    // whole.
    QVERIFY(!ReadCompanyRow());
    CompanyData d;
    for (int i = 0; i < CompanyData::FieldCount; ++i)
        d.setField(i, QString("f%1 & 'q'").arg(i));
    WriteCompanyRow(d);
    QCOMPARE(ReadCompanyRow().value(), d);
    QCOMPARE(app().SettingsDB.scalar("SELECT email FROM company").toString(), QString("f7 & 'q'"));
    d.Company = "Second";
    WriteCompanyRow(d);
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM company").toInt(), 1);
    // A Null column reads as empty text.
    app().SettingsDB.exec("UPDATE company SET City=NULL");
    QCOMPARE(ReadCompanyRow()->City, QString());
    QCOMPARE(ReadCompanyRow()->Company, QString("Second"));
}

// With boxes set, their data replaces the stored row entirely, even a City left empty. Clearing
// them with nullptr falls back to the stored row.
void TestSetupSettings::companyOnScreen()
{
    DataRoot root;
    root.openAll();
    QCOMPARE(CompanyOnScreen(), CompanyData{});
    app().SettingsDB.exec("INSERT INTO company (Company, City) VALUES ('Stored Co', 'Springfield')");
    QCOMPARE(CompanyOnScreen().Company, QString("Stored Co"));
    FakeBoxes boxes;
    boxes.data.Company = "Typed, not applied";
    SetCompanyBoxes(&boxes);
    QCOMPARE(CompanyOnScreen().Company, QString("Typed, not applied"));
    QCOMPARE(CompanyOnScreen().City, QString());
    SetCompanyBoxes(nullptr);
    QCOMPARE(CompanyOnScreen().City, QString("Springfield"));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSetupSettings)
#include "testsetupsettings.moc"
