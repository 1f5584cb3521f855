// The velocity and airflow boxes without their window. Faults guarded: a maximum
// velocity of 0 or less that makes the sizing loop for ever, an empty, alphabetic or
// out-of-range text that the next start-up cannot read, a row and a cache that part
// ways when a write fails, a box that shows a stored value the start-up refused as if
// it were in use, a new limit that the next sizing does not apply, and of two rows of
// one option in different letter case, one written and the other read back.
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/Database.h"
#include "core/Startup.h"
#include "jobinfo/VelocityLimits.h"
#include "sizing/DuctSize.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
QVariant storedValue(const QString& option)
{
    return app().SettingsDB.scalar("SELECT value1 FROM settings WHERE Form='frmSetup' AND \"Option\"=?", {option});
}

// Box 2 is the supply trunks' maximum velocity.
constexpr int SupplyTrunkMax = 2;
} // namespace

class TestVelocityLimits : public QObject {
    Q_OBJECT
private slots:
    void typedText_data();
    void typedText();
    void missingRowIsCreated();
    void duplicateRowsInAnotherCase();
    void failedWriteKeepsBoth();
    void refusedKeyPutsBackTheStart_data();
    void refusedKeyPutsBackTheStart();
    void firstStartShowsTheSeeds();
    void refusedStoredValueShowsTheValueInUse();
    void sizingUsesTheNewLimit_data();
    void sizingUsesTheNewLimit();
};

void TestVelocityLimits::typedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("cache"); // 0: refused, 900 kept
    QTest::addColumn<QString>("stored"); // value1 of a taken text; empty: as typed
    QTest::newRow("whole") << "1000" << 1000 << QString();
    QTest::newRow("half down to even") << "700.5" << 700 << QString();
    QTest::newRow("half up to even") << "701.5" << 702 << QString();
    QTest::newRow("blanks kept as typed") << " 950 " << 950 << QString();
    QTest::newRow("largest") << "32767" << 32767 << QString();
    QTest::newRow("smallest") << "0.51" << 1 << QString();
    QTest::newRow("empty") << "" << 0 << QString();
    QTest::newRow("letters") << "fast" << 0 << QString();
    QTest::newRow("number then letters") << "7x" << 0 << QString();
    QTest::newRow("out of range") << "40000" << 0 << QString();
    QTest::newRow("rounds out of range") << "32767.5" << 0 << QString();
    QTest::newRow("zero") << "0" << 0 << QString();
    QTest::newRow("rounds to zero") << "0.5" << 0 << QString();
    QTest::newRow("negative") << "-900" << 0 << QString();
    QTest::newRow("two points") << "9.0.0" << 0 << QString();
    // value1 keeps 255 characters: a longer text is stored as its number.
    QTest::newRow("400 zeros then 950") << QString(400, '0') + "950" << 950 << "950";
    QTest::newRow("950. then 400 zeros") << "950." + QString(400, '0') << 950 << "950";
    QTest::newRow("255 characters as typed") << QString(252, '0') + "950" << 950 << QString();
}

void TestVelocityLimits::typedText()
{
    QFETCH(QString, typed);
    QFETCH(int, cache);
    QFETCH(QString, stored);
    if (stored.isEmpty())
        stored = typed;
    DataRoot root;
    root.openAll();
    CheckTables();
    ReadSettingsCache();
    QCOMPARE(app().cache.MaxSaMainVel, 900);
    const VelocityChange c = StoreVelocity(SupplyTrunkMax, typed);
    QCOMPARE(c.stored, cache != 0);
    if (cache) {
        QCOMPARE(storedValue("MaxSaMainVel").toString(), stored);
        QCOMPARE(c.storedText, stored);
        QCOMPARE(app().cache.MaxSaMainVel, cache);
        QVERIFY(c.note.isEmpty());
        // What was stored is what the next start-up reads.
        app().cache = SettingsCache{};
        ReadSettingsCache();
        QCOMPARE(app().cache.MaxSaMainVel, cache);
    } else {
        QCOMPARE(storedValue("MaxSaMainVel").toString(), QString("900"));
        QCOMPARE(app().cache.MaxSaMainVel, 900);
        QCOMPARE(c.note, QString("Not stored: enter a number from 1 to 32767. 900 is kept."));
    }
    QVERIFY(ErrorLogText().isEmpty());
}

void TestVelocityLimits::missingRowIsCreated()
{
    DataRoot root;
    root.openAll();
    QVERIFY(StoreVelocity(6, "95").stored);
    QCOMPARE(app().cache.CFMperRun, 95);
    QCOMPARE(storedValue("CFMperRun").toString(), QString("95"));
    QVERIFY(StoreVelocity(6, "120").stored);
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 1);
    // An index outside the thirteen boxes does nothing.
    QVERIFY(!StoreVelocity(13, "5").stored);
    QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings").toInt(), 1);
}

// An older settings table may hold one option twice, in another letter case. The
// first row in table order is the option: the start reads it, the box writes it, and
// what was written is what the box and the next start read back.
void TestVelocityLimits::duplicateRowsInAnotherCase()
{
    DataRoot root;
    root.openAll();
    CheckTables();
    Db& s = app().SettingsDB;
    s.exec("DELETE FROM settings WHERE \"Option\"='MaxSaMainVel' COLLATE NOCASE");
    s.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('FRMSETUP', 'maxsamainvel', '800'), "
           "('frmSetup', 'MaxSaMainVel', '950')");
    ReadSettingsCache();
    QCOMPARE(app().cache.MaxSaMainVel, 800);
    QCOMPARE(FillVelocityBox(SupplyTrunkMax)->text, QString("800"));

    QVERIFY(StoreVelocity(SupplyTrunkMax, "1000").stored);
    QCOMPARE(FillVelocityBox(SupplyTrunkMax)->text, QString("1000"));
    app().cache = SettingsCache{};
    ReadSettingsCache();
    QCOMPARE(app().cache.MaxSaMainVel, 1000);
    QCOMPARE(s.scalar("SELECT group_concat(value1, ',') FROM (SELECT value1 FROM settings WHERE \"Option\"="
                      "'MaxSaMainVel' COLLATE NOCASE ORDER BY rowid)")
                 .toString(),
             QString("1000,950"));
}

void TestVelocityLimits::failedWriteKeepsBoth()
{
    DataRoot root;
    root.openAll();
    CheckTables();
    ReadSettingsCache();
    app().SettingsDB.exec("CREATE TRIGGER refuse BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const VelocityChange c = StoreVelocity(10, "800");
    QVERIFY(!c.stored);
    QCOMPARE(c.note, QString("Not stored: The settings database refused the change. The error log holds the details. 700 is kept."));
    QCOMPARE(app().cache.MaxRaRoomVel, 700);
    QCOMPARE(storedValue("MaxRaRoomVel").toString(), QString("700"));
    QVERIFY(ErrorLogText().contains("fpDuct_Change(10)"));
}

// A refused key puts the value the edit started with back in effect; it writes the
// row only when a value typed before it is in effect.
void TestVelocityLimits::refusedKeyPutsBackTheStart_data()
{
    QTest::addColumn<QString>("before"); // stored before the refused key; empty: nothing
    QTest::addColumn<int>("writes");
    QTest::addColumn<bool>("putBackFails");
    QTest::newRow("start in effect") << "" << 0 << false;
    QTest::newRow("typed value in effect") << "950" << 1 << false;
    QTest::newRow("put-back cannot be written") << "950" << 0 << true;
}

void TestVelocityLimits::refusedKeyPutsBackTheStart()
{
    QFETCH(QString, before);
    QFETCH(int, writes);
    QFETCH(bool, putBackFails);
    DataRoot root;
    root.openAll();
    CheckTables();
    ReadSettingsCache();
    if (!before.isEmpty())
        QVERIFY(StoreVelocity(SupplyTrunkMax, before, "900").stored);
    if (putBackFails)
        app().SettingsDB.exec("CREATE TRIGGER refuse BEFORE UPDATE ON settings BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const int changes = app().SettingsDB.scalar("SELECT total_changes()").toInt();
    const VelocityChange c = StoreVelocity(SupplyTrunkMax, before + "x", "900");
    QVERIFY(!c.stored);
    QCOMPARE(app().SettingsDB.scalar("SELECT total_changes()").toInt() - changes, writes);
    if (putBackFails) {
        // The value the edit stored stays in effect, in the row and the cache alike.
        QVERIFY(!c.restored);
        QCOMPARE(c.note, QString("Not stored: The settings database refused the change. The error log holds the "
                                 "details. 950 is in effect now."));
        QCOMPARE(storedValue("MaxSaMainVel").toString(), QString("950"));
        QCOMPARE(app().cache.MaxSaMainVel, 950);
        return;
    }
    QVERIFY(c.restored);
    QCOMPARE(c.note, QString("Not stored: enter a number from 1 to 32767. 900 is kept."));
    QCOMPARE(storedValue("MaxSaMainVel").toString(), QString("900"));
    QCOMPARE(app().cache.MaxSaMainVel, 900);
}

void TestVelocityLimits::firstStartShowsTheSeeds()
{
    DataRoot root;
    root.openAll();
    // The cache is read before the missing rows are added, as at a first start.
    ReadSettingsCache();
    CheckTables();
    QStringList shown;
    for (int i = 0; i < 13; ++i)
        shown << FillVelocityBox(i).value().text;
    QCOMPARE(shown, QString("650 450 900 900 700 600 110 500 500 700 700 600 500").split(' '));
    for (int i = 0; i < 13; ++i)
        QVERIFY(FillVelocityBox(i)->note.isEmpty());
    const SettingsCache& c = app().cache;
    QCOMPARE(QList<int>({c.MaxSaMainVel, c.MaxSaRoomVel, c.MaxRaMainVel, c.MaxRaRoomVel, c.CFMperRun}),
             QList<int>({900, 900, 700, 700, 110}));
    QCOMPARE(VelocityBoxes()[6].unit, "CFM");
}

void TestVelocityLimits::refusedStoredValueShowsTheValueInUse()
{
    DataRoot root;
    root.openAll();
    app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'maxsamainvel', '-1')");
    app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('frmSetup', 'MaxSaRoomVel', '850.5')");
    ReadSettingsCache();
    const VelocityFill refused = FillVelocityBox(SupplyTrunkMax).value();
    QCOMPARE(refused.text, QString("900"));
    QCOMPARE(refused.note, QString("The stored value \"-1\" is not a number from 1 to 32767; 900 is in use."));
    QCOMPARE(FillVelocityBox(3)->text, QString("850.5"));
    QCOMPARE(app().cache.MaxSaRoomVel, 850);
    // No row: the box is left as it is.
    QVERIFY(!FillVelocityBox(0));
}

void TestVelocityLimits::sizingUsesTheNewLimit_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("before"); // whole-inch size under the first start's limit
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("after");
    // 1000 CFM from 12 inches: 15 in. at 900 FPM, 17 at 700, 14 at 1000.
    QTest::newRow("supply trunk") << 2 << 15 << "1000" << 14;
    QTest::newRow("supply runout") << 3 << 15 << "1000" << 14;
    QTest::newRow("return trunk") << 9 << 17 << "1000" << 14;
    QTest::newRow("return runout") << 10 << 17 << "1000" << 14;
}

void TestVelocityLimits::sizingUsesTheNewLimit()
{
    QFETCH(int, box);
    QFETCH(int, before);
    QFETCH(QString, limit);
    QFETCH(int, after);
    DataRoot root;
    root.openAll();
    ReadSettingsCache();
    CheckTables();
    const SettingsCache& c = app().cache;
    auto limitOf = [&](int b) {
        return b == 2 ? c.MaxSaMainVel : b == 3 ? c.MaxSaRoomVel : b == 9 ? c.MaxRaMainVel : c.MaxRaRoomVel;
    };
    double dia = 12;
    QCOMPARE(SizeForMaxVelocity(1000, dia, limitOf(box)), before);
    QVERIFY(StoreVelocity(box, limit).stored);
    dia = 12;
    QCOMPARE(SizeForMaxVelocity(1000, dia, limitOf(box)), after);
}

QTEST_GUILESS_MAIN(TestVelocityLimits)
#include "testvelocitylimits.moc"
