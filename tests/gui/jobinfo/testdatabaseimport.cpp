// The start-up import window of an older installation, as the first start of a new
// version meets it. Guards against: start-up work running while the window is open
// (and a second first start replacing files under the first), an import that does
// not bring the old databases up to the current layout with every row, the setting
// written before the files stand, a foreign file taken in, a failed import leaving
// half the files replaced, and a closed window letting the program run on.
#include "support/OldInstallFixture.h"
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "gui/jobinfo/DatabaseImportWindow.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/StartupFlow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

frmDatabases* importWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmDatabases*>(top); d && d->isVisible())
            return d;
    return nullptr;
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString storedSetting()
{
    QSettings s(QStringLiteral("murtsek"));
    return s.value(SettingsSection() + "/NoShowDatabaseDialog").toString();
}

// The first start: the hand-over with the setting missing.
struct FirstStart {
    DataRoot root;
    QString old;
    FirstStart(bool withOld = true)
    {
        old = OlderDataFolder(root.folder(), VersionMajor - 1);
        if (withOld) {
            WriteOldInstall(old);
            WriteOldInstall(OlderDataFolder(root.folder(), VersionMajor - 2), "Older Customer");
        }
        QDir(root.folder()).removeRecursively();
        QSettings(QStringLiteral("murtsek")).clear();
    }
    ~FirstStart()
    {
        delete RunningMainWindow();
        delete importWindow();
        ReleaseInstanceLock();
    }
};

} // namespace

class TestDatabaseImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void handOver_data();
    void handOver();
    void importUpgradesTheOldDatabases();
    void notAnUpgrade();
    void closingEndsTheProgram();
    void browseToAFolder();
    void missingFileOrForeignFileImportsNothing();
    void failedImportLeavesEverythingAsItWas();
    void screenshot();
};

void TestDatabaseImport::handOver_data()
{
    QTest::addColumn<bool>("noShow");
    QTest::newRow("setting missing or False") << false;
    QTest::newRow("setting True") << true;
}

void TestDatabaseImport::handOver()
{
    QFETCH(bool, noShow);
    FirstStart start;
    WriteNoShowDatabaseDialog(noShow);
    HandOver({});
    QCOMPARE(importWindow() != nullptr, !noShow);
    QCOMPARE(RunningMainWindow() != nullptr, noShow);
    if (!noShow) {
        // Nothing of the start-up ran while the window is open, but the instance is ours.
        QVERIFY(!app().JobDB.isOpen());
        QVERIFY(!QFileInfo::exists(start.root.file("loaddata.mdb")));
        QVERIFY(QFileInfo::exists(start.root.file("plenara.lock")));
    }
}

void TestDatabaseImport::importUpgradesTheOldDatabases()
{
    FirstStart start;
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QString("Plenara - Upgrade Database Import"));
    QVERIFY(d->importPanel()->isVisible());
    QCOMPARE(d->pathLabel()->text(), QDir::toNativeSeparators(start.old));
    QCOMPARE(d->fileListing(0)->text(), QString("loaddata.mdb"));
    QCOMPARE(d->fileListing(1)->text(), QString("settings.mdb"));
    QVERIFY(d->importButton()->isEnabled());
    start.root.prompter.answers = {Answer::Ok};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QCOMPARE(start.root.prompter.texts(), QStringList({"Old Job & Setup Databases Imported Successfully!"}));
    QCOMPARE(storedSetting(), QString("True"));
    QVERIFY(!importWindow());
    QPointer<frmMain> w = RunningMainWindow();
    QVERIFY(w && w->isVisible());
    // The start-up check brought the old layout up to date and kept every row.
    Db& job = app().JobDB;
    QCOMPARE(job.scalar("SELECT count(*) FROM nodes WHERE Job='OLD-1'").toInt(), 3);
    QCOMPARE(job.scalar("SELECT CFM FROM nodes WHERE Job='OLD-1' AND Node=1").toString(), QString("1200"));
    QCOMPARE(job.scalar("SELECT Name FROM custdata WHERE Job='OLD-1'").toString(), QString("Old Customer"));
    QCOMPARE(job.scalar("SELECT count(*) FROM intloads WHERE Job='OLD-1'").toInt(), 1);
    for (const char* c : {"tempjob", "SalesConsultant", "email"})
        QVERIFY2(FieldExists(job, "custdata", c), c);
    QVERIFY(FieldExists(job, "nodes", "TotalSATEL"));
    QCOMPARE(app().cache.MaxSaMainVel, 850);
    QCOMPARE(app().SettingsDB.scalar("SELECT Company FROM company").toString(), QString("Old Heating Co"));
    QVERIFY(FieldExists(app().SettingsDB, "company", "consultant"));
}

void TestDatabaseImport::notAnUpgrade()
{
    FirstStart start;
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QTest::mouseClick(d->notUpgradeButton(), Qt::LeftButton);
    QVERIFY(start.root.prompter.shown.isEmpty());
    QCOMPARE(storedSetting(), QString("True"));
    QVERIFY(RunningMainWindow());
    QCOMPARE(app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job='OLD-1'").toInt(), 0);
    QVERIFY(!app().exitRequested);
}

void TestDatabaseImport::closingEndsTheProgram()
{
    FirstStart start;
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    d->close();
    QVERIFY(app().exitRequested);
    QVERIFY(!RunningMainWindow());
    QCOMPARE(storedSetting(), QString());
    QVERIFY(!app().JobDB.isOpen());
}

void TestDatabaseImport::browseToAFolder()
{
    FirstStart start(false);
    const QString elsewhere = start.root.root() + "/backup copy";
    WriteOldInstall(elsewhere, "Browsed Customer");
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QCOMPARE(d->pathLabel()->text(), QString("N/A"));
    QVERIFY(!d->importButton()->isEnabled());
    QTest::mouseClick(d->browseButton(), Qt::LeftButton);
    QVERIFY(d->browsePanel()->isVisible());
    QVERIFY(!d->upgradePanel()->isVisible());
    // A folder that is not there is refused.
    d->folderBox()->setText(start.root.root() + "/nowhere");
    QTest::keyClick(d->folderBox(), Qt::Key_Return);
    QCOMPARE(d->fileListing(3)->text(), QString());
    d->folderBox()->setText(elsewhere);
    QTest::keyClick(d->folderBox(), Qt::Key_Return);
    QCOMPARE(d->fileListing(3)->text(), QString("loaddata.mdb"));
    QCOMPARE(d->fileListing(2)->text(), QString("settings.mdb"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    QVERIFY(d->upgradePanel()->isVisible());
    QCOMPARE(d->pathLabel()->text(), QString("N/A"));
    start.root.prompter.answers = {Answer::Ok};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QCOMPARE(start.root.prompter.texts(), QStringList({"Old Job & Setup Databases Imported Successfully!"}));
    QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='OLD-1'").toString(), QString("Browsed Customer"));
}

void TestDatabaseImport::missingFileOrForeignFileImportsNothing()
{
    FirstStart start;
    QFile::remove(start.old + "/settings.mdb");
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QCOMPARE(d->fileListing(1)->text(), QString());
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QCOMPARE(start.root.prompter.texts(),
             QStringList({"There was an Error Importing Databases, Please click BROWSE and select the folder where "
                          "loaddata.mdb exists."}));
    // A settings file that is no settings database of ours.
    {
        Db foreign("foreign");
        foreign.open(start.old + "/settings.mdb", false);
        foreign.exec("CREATE TABLE photos (id INTEGER)");
    }
    bool refused = true;
    d->DatabaseLocationCheck(refused, start.old);
    QVERIFY(!refused);
    start.root.prompter.shown.clear();
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QCOMPARE(start.root.prompter.shown.size(), 1);
    QVERIFY2(start.root.prompter.texts()[0].contains("is not a job or settings database of this program"),
             qPrintable(start.root.prompter.texts()[0]));
    QVERIFY(d->isVisible());
    QVERIFY(!QFileInfo::exists(start.root.file("loaddata.mdb")));
    QVERIFY(!QFileInfo::exists(start.root.file("settings.mdb")));
    QCOMPARE(storedSetting(), QString());
    QVERIFY(!RunningMainWindow());
}

void TestDatabaseImport::failedImportLeavesEverythingAsItWas()
{
    FirstStart start;
    // The data folder already holds this version's databases.
    QDir().mkpath(start.root.folder());
    start.root.openAll();
    CloseDatabases();
    const QByteArray jobBefore = bytes(start.root.file("loaddata.mdb"));
    const QByteArray settingsBefore = bytes(start.root.file("settings.mdb"));
    QDir().mkpath(start.root.file("settings.mdb.before-import/blocker"));
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QCOMPARE(start.root.prompter.texts(),
             QStringList({"There was an Error Importing Databases, Please click BROWSE and select the folder where "
                          "loaddata.mdb exists."}));
    QVERIFY(ErrorLogText().contains("cmdImportDatabases_Click()"));
    QCOMPARE(bytes(start.root.file("loaddata.mdb")), jobBefore);
    QCOMPARE(bytes(start.root.file("settings.mdb")), settingsBefore);
    QCOMPARE(storedSetting(), QString());
    QVERIFY(d->isVisible());
    QVERIFY(!RunningMainWindow());
}

void TestDatabaseImport::screenshot()
{
    FirstStart start;
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QCoreApplication::processEvents();
    d->grab().save("/tmp/plenara-databases.png");
    d->cmdBrowse_Click();
    QCoreApplication::processEvents();
    d->grab().save("/tmp/plenara-databases-browse.png");
    QVERIFY(d->width() <= 1280 && d->height() <= 800);
}

QTEST_MAIN(TestDatabaseImport)
#include "testdatabaseimport.moc"
