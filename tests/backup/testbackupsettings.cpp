// The default backup password must never stand in the settings database: it goes
// to the secret store and the row holds only a marker; a plain password left by an
// older or restored settings database is moved out on the first load; a secret the
// store cannot give leaves protection on with empty boxes. Save Default twice still
// leaves one row per option.
#include "support/TestSupport.h"
#include "backup/BackupSettings.h"
#include "backup/KeychainStore.h"
#include "backup/SecretStore.h"
#include "core/Database.h"

#include <QElapsedTimer>
#include <QMap>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

struct FakeStore : SecretStore {
    QMap<QString, QString> secrets;
    bool available = true;
    bool read(const QString& key, QString& secret) override
    {
        if (!available || !secrets.contains(key))
            return false;
        secret = secrets[key];
        return true;
    }
    bool write(const QString& key, const QString& secret) override
    {
        if (available)
            secrets[key] = secret;
        return available;
    }
    bool remove(const QString& key) override
    {
        secrets.remove(key);
        return available;
    }
};

int rows(const QString& option)
{
    return app().SettingsDB.scalar("SELECT count(*) FROM settings WHERE Form='backup' AND \"Option\"=?", {option}).toInt();
}

void setPasswordRow(const QString& value)
{
    app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('backup', 'password', ?)", {value});
}

} // namespace

class TestBackupSettings : public QObject {
    Q_OBJECT
private slots:
    void loadPassword_data()
    {
        QTest::addColumn<QString>("row");      // "-" for no row
        QTest::addColumn<QString>("secret");   // "-" for none in the store
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("missing");
        const QString marker = PasswordMarker();
        QTest::newRow("no row") << "-" << "-" << true << false << "" << false;
        QTest::newRow("empty row") << "" << "-" << true << false << "" << false;
        QTest::newRow("marker and its secret") << marker << "pw" << true << true << "pw" << false;
        QTest::newRow("marker, secret gone") << marker << "-" << true << true << "" << true;
        QTest::newRow("marker, no store running") << marker << "pw" << false << true << "" << true;
        QTest::newRow("plain password moves to the store") << "old pw" << "-" << true << true << "old pw" << false;
        QTest::newRow("plain password, no store running") << "old pw" << "-" << false << true << "old pw" << false;
    }
    void loadPassword()
    {
        QFETCH(QString, row);
        QFETCH(QString, secret);
        QFETCH(bool, available);
        QFETCH(bool, protect);
        QFETCH(QString, password);
        QFETCH(bool, missing);
        DataRoot root;
        root.openAll();
        FakeStore store;
        if (secret != "-")
            store.secrets[BackupPasswordKey()] = secret;
        store.available = available;
        if (row != "-")
            setPasswordRow(row);
        const BackupDefaults d = LoadBackupDefaults(store);
        QCOMPARE(d.protect, protect);
        QCOMPARE(d.password, password);
        QCOMPARE(d.secretMissing, missing);
        // Whatever happened, no password stands in the database.
        const QString stored = ReadSettingValue("backup", "password");
        QVERIFY(stored.isEmpty() || stored == PasswordMarker());
        if (row == "old pw" && available)
            QCOMPARE(store.secrets.value(BackupPasswordKey()), QString("old pw"));
    }

    void saveDefaultTwiceKeepsOneRowEach()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        QVERIFY(SaveBackupDefaults(store, true, "first", true, true, false));
        QVERIFY(SaveBackupDefaults(store, true, "second", false, true, true));
        for (const char* o : {"password", "span", "verify", "saveto"})
            QCOMPARE(rows(o), 1);
        QCOMPARE(ReadSettingValue("backup", "span"), QString("0"));
        QCOMPARE(ReadSettingValue("backup", "saveto"), QString("xpcdburn"));
        QCOMPARE(ReadSettingValue("backup", "password"), PasswordMarker());
        QCOMPARE(store.secrets.value(BackupPasswordKey()), QString("second"));
        const BackupDefaults d = LoadBackupDefaults(store);
        QVERIFY(d.protect);
        QCOMPARE(d.password, QString("second"));

        // Protection off: the row and the secret go.
        QVERIFY(SaveBackupDefaults(store, false, "", true, false, false));
        QCOMPARE(rows("password"), 0);
        QVERIFY(store.secrets.isEmpty());
        QVERIFY(!LoadBackupDefaults(store).protect);

        // A store that keeps nothing is reported; the rows are written all the same.
        store.available = false;
        QVERIFY(!SaveBackupDefaults(store, true, "x", true, true, false));
        QCOMPARE(ReadSettingValue("backup", "password"), PasswordMarker());
    }

    // Without a desktop keyring (no session bus here) the real store answers in
    // time that it has nothing, and keeps nothing.
    void desktopStoreWithoutAKeyring()
    {
        DataRoot root;
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        KeychainStore store(3000);
        QElapsedTimer t;
        t.start();
        QString secret = "untouched";
        QVERIFY(!store.write(BackupPasswordKey(), "pw"));
        QVERIFY(!store.read(BackupPasswordKey(), secret));
        QCOMPARE(secret, QString("untouched"));
        QVERIFY(t.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestBackupSettings)
#include "testbackupsettings.moc"
