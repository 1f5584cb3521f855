// The start-up import window of an older installation, as the first start of a new
// version meets it. Guards against: start-up work running while the window is open
// (and a second first start replacing files under the first), an import that does
// not bring the old databases up to the current layout with every row, the setting
// written before the files stand, a foreign file taken in, a failed import leaving
// half the files replaced, a folder typed without Enter ignored, an old database
// that is in use or damaged called foreign, an import that cannot be put back
// letting the program run on, a closed window letting the program run on, saved
// jobs or changed settings of the data folder replaced unasked or not kept, a job
// database that cannot be read said to hold no saved jobs, files kept beside the
// file a link leads to said to be kept in the data folder, a link to no database
// answered with the Browse message, and an import that went in before a kill
// offered again as if it had not happened.
#include "support/DatabaseSetChild.h"
#include "support/OldInstallFixture.h"
#include "support/TestSupport.h"
#include "core/CheckTables.h"
#include "core/DatabaseSet.h"
#include "core/SettingsRows.h"
#include "core/Startup.h"
#include "core/Version.h"
#include "gui/jobinfo/CustInfoEditor.h"
#include "gui/jobinfo/DatabaseImportWindow.h"
#include "gui/mainwindow/About.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "gui/mainwindow/StartupFlow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::Answer)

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

// This version's data folder after the program ran on it and was closed; then, with
// the program gone, the saved jobs and the supply trunks' velocity limit given.
void RunOnceThenStore(ScriptedPrompter& prompter, const QStringList& savedJobs, const QString& maxSaMainVel)
{
    WriteNoShowDatabaseDialog(true);
    HandOver({});
    QPointer<frmMain> w = RunningMainWindow();
    QVERIFY(w);
    QVERIFY(w->close());
    delete w;
    ReleaseInstanceLock();
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.texts().join('/')));
    Db job("store-jobs"), settings("store-settings");
    QCOMPARE(job.open(app().DataFolder + "/loaddata.mdb", false), 0);
    for (const QString& number : savedJobs) {
        job.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES (?, 0, 'load', '2. Plenara')", {number});
        job.exec("INSERT INTO custdata (Job, Name) VALUES (?, ?)", {number, "Customer " + number});
    }
    QCOMPARE(settings.open(app().DataFolder + "/settings.mdb", false), 0);
    if (!maxSaMainVel.isEmpty())
        WriteSettingsRow(settings, "frmSetup", "MaxSaMainVel", maxSaMainVel);
    // The next start, with the per-user setting lost.
    const QString folder = app().DataFolder;
    ResetAppState();
    app().DataFolder = folder;
    app().prompter = &prompter;
    QSettings(QStringLiteral("murtsek")).clear();
}

// The saved jobs of a job database file, in order.
QStringList savedJobs(const QString& path)
{
    Db db("saved-jobs");
    if (db.open(path, true) != 0)
        return {"<cannot open>"};
    QStringList out;
    for (const Row& r : db.rows("SELECT DISTINCT Job FROM nodes WHERE Job<>'working' ORDER BY Job"))
        out << r.value(0).toString();
    return out;
}

QString maxSaMainVel(const QString& settingsPath)
{
    Db db("max-vel");
    if (db.open(settingsPath, true) != 0)
        return "<cannot open>";
    return ReadSettingsRow(db, "frmSetup", "MaxSaMainVel").value_or(QVariant("<none>")).toString();
}

// The files of the data folder that an import keeps, by name.
QStringList keptFiles(const QString& folder)
{
    return QDir(folder).entryList({"*.replaced-by-import-*"}, QDir::Files);
}

// Nothing imported: nothing kept, the setting not written, and the window still
// offers the import.
void stillOffered(frmDatabases* d, const QString& folder)
{
    QCOMPARE(keptFiles(folder), QStringList());
    QCOMPARE(storedSetting(), QString());
    QVERIFY(d->isVisible());
    QVERIFY(!RunningMainWindow());
}

} // namespace

class TestDatabaseImport : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void handOver_data();
    void handOver();
    void importUpgradesTheOldDatabases();
    void importedJobInProgressKeepsItsOrigin();
    void notAnUpgrade();
    void closingEndsTheProgram();
    void browseToAFolder();
    void missingFileOrForeignFileImportsNothing();
    void failedImportLeavesEverythingAsItWas();
    void typedFolderTakenWithoutEnter();
    void typedNonFolderTurnsImportOff_data();
    void typedNonFolderTurnsImportOff();
    void refusalsSayWhy_data();
    void refusalsSayWhy();
    void importThatCannotBePutBackEndsTheProgram();
    void replacingSavedJobsOrSettingsAsksFirst_data();
    void replacingSavedJobsOrSettingsAsksFirst();
    void jobDatabaseUnreadableOrALink_data();
    void jobDatabaseUnreadableOrALink();
    void importThatWentInBeforeAKillIsTold();
    void supportAddressIsTheAboutBoxs();
    void screenshot();
};

void TestDatabaseImport::handOver_data()
{
    QTest::addColumn<bool>("noShow");
    QTest::addColumn<bool>("lockBlocked"); // a folder where the lock file belongs
    QTest::newRow("setting missing or False") << false << false;
    QTest::newRow("setting True") << true << false;
    QTest::newRow("setting missing, lock file cannot be made") << false << true;
    QTest::newRow("setting True, lock file cannot be made") << true << true;
}

void TestDatabaseImport::handOver()
{
    QFETCH(bool, noShow);
    QFETCH(bool, lockBlocked);
    FirstStart start;
    WriteNoShowDatabaseDialog(noShow);
    if (lockBlocked)
        QVERIFY(QDir().mkpath(start.root.file("plenara.lock")));
    HandOver({});
    QCOMPARE(importWindow() != nullptr, !noShow && !lockBlocked);
    QCOMPARE(RunningMainWindow() != nullptr, noShow && !lockBlocked);
    if (lockBlocked) {
        // Either way the start says what stands in the way, not that another copy runs.
        QCOMPARE(start.root.prompter.texts(),
                 QStringList{"Plenara cannot start: its lock file " + start.root.file("plenara.lock")
                             + " is a folder, not a file. Move it out of the data folder " + start.root.folder()
                             + " and start the program again."});
        QVERIFY(!app().JobDB.isOpen());
        return;
    }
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

// The older installation was left with a job in progress, job OLD-1 opened, beside
// saved job OLD-2 of another customer; its job database does not record which
// saved job the working rows came from. Imported and resumed, the job keeps OLD-1
// as its own: Job# retyped to OLD-2 and Ctrl+S names OLD-2's customer, No the
// default, and No saves nothing.
void TestDatabaseImport::importedJobInProgressKeepsItsOrigin()
{
    FirstStart start;
    {
        Db old("old-in-progress");
        QCOMPARE(old.open(QDir(start.old).filePath("loaddata.mdb"), false), 0);
        old.exec("ALTER TABLE custdata ADD COLUMN tempjob TEXT");
        old.exec("INSERT INTO nodes SELECT 'working', Node, Parent, Tag, Name, nameprefix, Expanded, CFM FROM nodes "
                 "WHERE Job='OLD-1'");
        old.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('working', 'Old Customer', 'OLD-1'), "
                 "('OLD-2', 'Second Customer', 'OLD-2')");
        old.exec("INSERT INTO nodes (Job, Node, Tag, Name) VALUES ('OLD-2', 0, 'load', '2. Plenara')");
    }
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    start.root.prompter.answers = {Answer::Ok, Answer::Yes};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QVERIFY(start.root.prompter.texts().last().startsWith("There appears to have been a job in progress"));
    QPointer<frmMain> w = RunningMainWindow();
    QVERIFY(w && w->isVisible());
    auto* cust = dynamic_cast<frmCustInfo*>(w->editors()->editor("frmCustInfo"));
    QLineEdit* box = cust->jobNumberBox();
    QCOMPARE(box->text(), QString("OLD-1"));
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, "OLD-2");
    start.root.prompter.shown.clear();
    start.root.prompter.answers = {Answer::No};
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(start.root.prompter.texts(),
             QStringList{"Job OLD-2 is another saved job, the job of customer Second Customer. Do you want to replace "
                         "it with this job?"});
    QCOMPARE(start.root.prompter.shown[0].buttons, Buttons::YesNoDefaultNo);
    // OLD-2 is still its one root, not the open job.
    QCOMPARE(app().JobDB.scalar("SELECT group_concat(Tag) FROM nodes WHERE Job='OLD-2'").toString(), QString("load"));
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
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    SetFaultHook([](const QString& step) { return step == "keep settings.mdb"; });
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    SetFaultHook(nullptr);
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

// A folder typed into the folder box counts without Enter: typed, then OK and
// Import clicked, it is the folder imported from.
void TestDatabaseImport::typedFolderTakenWithoutEnter()
{
    FirstStart start(false);
    const QString elsewhere = start.root.root() + "/typed copy";
    WriteOldInstall(elsewhere, "Typed Customer");
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QTest::mouseClick(d->browseButton(), Qt::LeftButton);
    QTest::keyClicks(d->folderBox(), elsewhere);
    QCOMPARE(d->folderBox()->text(), elsewhere);
    QCOMPARE(d->fileListing(3)->text(), QString("loaddata.mdb"));
    QTest::mouseClick(d->okButton(), Qt::LeftButton);
    start.root.prompter.answers = {Answer::Ok};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QCOMPARE(start.root.prompter.texts(), QStringList({"Old Job & Setup Databases Imported Successfully!"}));
    QCOMPARE(app().JobDB.scalar("SELECT Name FROM custdata WHERE Job='OLD-1'").toString(), QString("Typed Customer"));
}

// A good folder typed, then changed into one that is no folder: nothing can be
// imported from it, so the Import button is off again.
void TestDatabaseImport::typedNonFolderTurnsImportOff_data()
{
    QTest::addColumn<bool>("emptied");
    QTest::newRow("a letter added") << false;
    QTest::newRow("box emptied") << true;
}

void TestDatabaseImport::typedNonFolderTurnsImportOff()
{
    QFETCH(bool, emptied);
    FirstStart start(false);
    const QString elsewhere = start.root.root() + "/typed copy";
    WriteOldInstall(elsewhere, "Typed Customer");
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QTest::mouseClick(d->browseButton(), Qt::LeftButton);
    QTest::keyClicks(d->folderBox(), elsewhere);
    QVERIFY(d->importButton()->isEnabled());
    if (emptied) {
        d->folderBox()->selectAll();
        QTest::keyClick(d->folderBox(), Qt::Key_Backspace);
    } else {
        QTest::keyClicks(d->folderBox(), "x");
    }
    QCOMPARE(d->fileListing(3)->text(), QString());
    QVERIFY(!d->importButton()->isEnabled());
    QVERIFY(!d->importButton()->styleSheet().contains("background-color"));
}

// Why an old database is not imported, word for word.
void TestDatabaseImport::refusalsSayWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("in use") << "locked"
                            << "The file <old>/loaddata.mdb is in use by another program, so it cannot be read now. "
                               "Close the program that uses it, then click the import button again. Nothing was imported.";
    // A database of the data folder that another program is writing is never
    // replaced under it.
    QTest::newRow("data folder's database in use")
        << "held target"
        << "Another program holds <data>/loaddata.mdb open (loaddata.mdb-journal stands beside it). Close the "
           "program that uses it, then click the import button again. Nothing was imported.";
    QTest::newRow("damaged") << "damaged"
                             << "The file <old>/loaddata.mdb is damaged (it fails SQLite's integrity check), so it "
                                "cannot be imported. Nothing was imported.";
    QTest::newRow("not ours") << "foreign"
                              << "The file <old>/loaddata.mdb is not a job or settings database of this program (it is "
                                 "not a database). Nothing was imported.";
}

void TestDatabaseImport::refusalsSayWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    FirstStart start;
    const QString file = start.old + "/loaddata.mdb";
    QSqlDatabase holder;
    if (kind == "locked") { // an earlier version of the program writing its jobs
        holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(file);
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
        QVERIFY(QSqlQuery(holder).exec("UPDATE custdata SET City='Newtown'"));
    }
    if (kind == "held target") { // a database of the data folder with a write under way
        QVERIFY(QDir().mkpath(start.root.folder()));
        QVERIFY(QFile::copy(file, start.root.file("loaddata.mdb")));
        holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
        holder.setDatabaseName(start.root.file("loaddata.mdb"));
        QVERIFY(holder.open());
        QVERIFY(QSqlQuery(holder).exec("BEGIN IMMEDIATE"));
        QVERIFY(QSqlQuery(holder).exec("CREATE TABLE holder (x)"));
    }
    if (kind == "damaged") { // the pages after the first overwritten
        QByteArray b = bytes(file);
        b.replace(4096, b.size() - 4096, QByteArray(b.size() - 4096, '\x5a'));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    if (kind == "foreign") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Dear contractor, this is a letter.");
    }
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    if (kind == "held target")
        start.root.prompter.answers = {Answer::Yes};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    if (holder.isValid()) {
        QSqlQuery(holder).exec("ROLLBACK");
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
    }
    QStringList texts = start.root.prompter.texts();
    // Its saved jobs are replaced only on the user's word, asked first.
    if (kind == "held target") {
        QCOMPARE(texts.size(), 2);
        QVERIFY2(texts[0].contains("saved job"), qPrintable(texts[0]));
        texts.removeFirst();
    }
    QCOMPARE(texts,
             QStringList{message.replace("<old>", QDir::toNativeSeparators(start.old))
                             .replace("<data>", QDir::toNativeSeparators(start.root.folder()))});
    QCOMPARE(start.root.prompter.shown.last().icon, Icon::Exclamation);
    QVERIFY(d->isVisible());
    QCOMPARE(QFileInfo::exists(start.root.file("loaddata.mdb")), kind == "held target");
    QCOMPARE(storedSetting(), QString());
}

// An import that can neither finish nor put the old files back says so and ends
// the program; the next start puts the data folder back.
void TestDatabaseImport::importThatCannotBePutBackEndsTheProgram()
{
    FirstStart start;
    QDir().mkpath(start.root.folder());
    start.root.openAll();
    app().JobDB.exec("INSERT INTO custdata (Job, Name) VALUES ('7', 'This Version')");
    CloseDatabases();
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    SetFaultHook([](const QString& s) { return s == "rename in settings.mdb.import" || s == "put back loaddata.mdb"; });
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    SetFaultHook(nullptr);
    QCOMPARE(start.root.prompter.texts(),
             QStringList({"The import could not put the databases in place, nor put the old ones back: "
                          "settings.mdb.import: Input/output error; putting the originals back failed: loaddata.mdb: "
                          "Input/output error. The data folder will be put back as it was before the import at the next "
                          "start; the program ends now."}));
    QVERIFY(app().exitRequested);
    QVERIFY(!RunningMainWindow());
    QCOMPARE(storedSetting(), QString());
    delete importWindow();
    ReleaseInstanceLock();

    // The next start.
    const QString folder = start.root.folder();
    ResetAppState();
    app().DataFolder = folder;
    app().prompter = &start.root.prompter;
    start.root.prompter.shown.clear();
    HandOver({});
    QCOMPARE(start.root.prompter.texts(),
             QStringList({"The import of the older installation's databases from " + QDir::toNativeSeparators(start.old)
                          + " was interrupted. The data folder is as it was before it."}));
    QVERIFY(importWindow());
    Db job("check");
    QCOMPARE(job.open(start.root.file("loaddata.mdb"), true), 0);
    QCOMPARE(job.scalar("SELECT Name FROM custdata").toString(), QString("This Version"));
}

// A data folder that holds saved jobs or changed settings is replaced only on the
// user's Yes, and what it held is kept under a dated name and named; one the
// program ran on without a job saved or a setting changed is replaced unasked, as
// an empty one is (importUpgradesTheOldDatabases).
void TestDatabaseImport::replacingSavedJobsOrSettingsAsksFirst_data()
{
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<QString>("maxVel"); // the supply trunks' velocity limit stored, or none
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("holds"); // what the question says the folder holds; empty: no question
    QTest::newRow("nothing saved or changed") << QStringList() << "" << Answer::Yes << "";
    const QString both = "2 saved jobs, and its settings were changed from those of a new installation";
    QTest::newRow("saved jobs and a changed limit, No") << QStringList{"100", "900"} << "1000" << Answer::No << both;
    QTest::newRow("saved jobs and a changed limit, Yes") << QStringList{"100", "900"} << "1000" << Answer::Yes << both;
    QTest::newRow("one saved job, Yes") << QStringList{"900"} << "" << Answer::Yes << "1 saved job";
    QTest::newRow("a changed limit only, Yes")
        << QStringList() << "1000" << Answer::Yes
        << "no saved jobs, but its settings were changed from those of a new installation";
}

void TestDatabaseImport::replacingSavedJobsOrSettingsAsksFirst()
{
    QFETCH(QStringList, jobs);
    QFETCH(QString, maxVel);
    QFETCH(Answer, answer);
    QFETCH(QString, holds);
    FirstStart start;
    RunOnceThenStore(start.root.prompter, jobs, maxVel);
    const QString folder = start.root.folder();
    const QByteArray jobBefore = bytes(folder + "/loaddata.mdb");
    const QByteArray settingsBefore = bytes(folder + "/settings.mdb");
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    start.root.prompter.answers = {answer, Answer::Ok};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QStringList said = start.root.prompter.texts();
    if (!holds.isEmpty()) {
        QVERIFY(!said.isEmpty());
        QCOMPARE(said.takeFirst(),
                 "The data folder " + QDir::toNativeSeparators(folder) + " already holds " + holds
                     + ". Importing replaces " + (jobs.isEmpty() ? "its settings" : "the saved jobs and the settings")
                     + " with those of the older installation in " + QDir::toNativeSeparators(start.old)
                     + "; the replaced files are kept in the data folder under a dated name.\r\n\r\n"
                       "Import and replace them?");
        QCOMPARE(start.root.prompter.shown[0].buttons, Buttons::YesNo);
        QCOMPARE(start.root.prompter.shown[0].icon, Icon::Question);
    }
    if (answer == Answer::No) {
        // Nothing changed, and the window still offers the import.
        QCOMPARE(said, QStringList());
        QCOMPARE(bytes(folder + "/loaddata.mdb"), jobBefore);
        QCOMPARE(bytes(folder + "/settings.mdb"), settingsBefore);
        stillOffered(d, folder);
        return;
    }
    // What the folder held is kept under a dated name, and the success says where.
    const QStringList kept = keptFiles(folder);
    QCOMPARE(kept.size(), 2);
    const QString keptJob = folder + "/" + kept[0];
    const QString keptSettings = folder + "/" + kept[1];
    QVERIFY2(QRegularExpression("^loaddata\\.mdb\\.replaced-by-import-\\d{8}-\\d{6}$").match(kept[0]).hasMatch(),
             qPrintable(kept[0]));
    QCOMPARE(kept[1], "settings" + kept[0].mid(8));
    QCOMPARE(said, QStringList{"Old Job & Setup Databases Imported Successfully!\r\n\r\nThe databases that the import "
                               "replaced were kept as "
                               + QDir::toNativeSeparators(keptJob) + " and " + QDir::toNativeSeparators(keptSettings)
                               + "."});
    QCOMPARE(bytes(keptJob), jobBefore);
    QCOMPARE(bytes(keptSettings), settingsBefore);
    QCOMPARE(savedJobs(keptJob), jobs);
    QCOMPARE(maxSaMainVel(keptSettings), maxVel.isEmpty() ? QString("900") : maxVel);
    // The older installation's jobs and settings are the program's now.
    QCOMPARE(storedSetting(), QString("True"));
    QVERIFY(RunningMainWindow());
    QCOMPARE(savedJobs(folder + "/loaddata.mdb"), QStringList{"OLD-1"});
    QCOMPARE(app().cache.MaxSaMainVel, 850);
    QCOMPARE(app().SettingsDB.scalar("SELECT Company FROM company").toString(), QString("Old Heating Co"));
}

// A job database the import cannot read is never said to hold no saved jobs; one
// that is a link is replaced where the link leads, and what it held is kept there
// and said to be; a link that leads to no database is refused unasked, in the
// start's words, and nothing is made where it leads.
void TestDatabaseImport::jobDatabaseUnreadableOrALink_data()
{
    QTest::addColumn<QString>("jobFile");
    QTest::addColumn<QString>("holds"); // what the question says the folder holds; empty: no question
    const QString changed = ", and its settings were changed from those of a new installation";
    QTest::newRow("a letter in its place")
        << "letter" << "a job database that cannot be read, so how many saved jobs it holds is not known" + changed;
    QTest::newRow("a link") << "link" << "2 saved jobs" + changed;
    QTest::newRow("a link to a file that was removed") << "removed" << "";
}

void TestDatabaseImport::jobDatabaseUnreadableOrALink()
{
    QFETCH(QString, jobFile);
    QFETCH(QString, holds);
    FirstStart start;
    RunOnceThenStore(start.root.prompter, {"100", "900"}, "1000");
    const QString folder = start.root.folder();
    const QString job = folder + "/loaddata.mdb";
    const QString drive = start.root.root() + "/drive/jobs", real = drive + "/real.mdb";
    if (jobFile == "letter") {
        QFile f(job);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Dear contractor, this is a letter.");
    } else {
        QVERIFY(QDir().mkpath(drive) && QFile::rename(job, real) && QFile::link(real, job));
        if (jobFile == "removed")
            QVERIFY(QFile::remove(real));
    }
    const QString place = jobFile == "letter" ? job : real;
    const QByteArray jobBefore = bytes(place);
    const QByteArray settingsBefore = bytes(folder + "/settings.mdb");
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    start.root.prompter.answers = {Answer::Yes, Answer::Ok};
    QTest::mouseClick(d->importButton(), Qt::LeftButton);
    QStringList said = start.root.prompter.texts();
    const auto shown = [](const QString& path) { return QDir::toNativeSeparators(path); };
    if (jobFile == "removed") {
        QCOMPARE(said, QStringList{"The database " + shown(job) + " is a link to " + shown(real)
                                   + ", but there is no database there. Nothing was imported. Reconnect the drive that "
                                     "holds it or put the database back at " + shown(real)
                                   + ", and click the import button again; or remove the link " + shown(job)
                                   + " to import the older installation's database in its place."});
        QCOMPARE(start.root.prompter.shown[0].icon, Icon::Exclamation);
        QVERIFY(QFileInfo(job).isSymLink());
        QCOMPARE(QDir(drive).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(bytes(folder + "/settings.mdb"), settingsBefore);
        stillOffered(d, folder);
        return;
    }
    const QString keptIn = jobFile == "link" ? "kept under a dated name beside the files they replace: the job database in "
                                                   + shown(drive) + ", where the link " + shown(job)
                                                   + " leads, and the settings database in the data folder"
                                             : "kept in the data folder under a dated name";
    QVERIFY(!said.isEmpty());
    QCOMPARE(said.takeFirst(), "The data folder " + shown(folder) + " already holds " + holds
                                   + ". Importing replaces the saved jobs and the settings with those of the older "
                                     "installation in " + shown(start.old) + "; the replaced files are " + keptIn
                                   + ".\r\n\r\nImport and replace them?");
    // Kept where the question said, and named so.
    const QStringList kept = keptFiles(QFileInfo(place).absolutePath());
    QCOMPARE(kept.size(), jobFile == "link" ? 1 : 2);
    const QString keptJob = QFileInfo(place).absolutePath() + "/" + kept[0];
    const QString keptSettings = folder + "/" + keptFiles(folder).last();
    QVERIFY2(kept[0].startsWith(QFileInfo(place).fileName() + ".replaced-by-import-"), qPrintable(kept[0]));
    QCOMPARE(said, QStringList{"Old Job & Setup Databases Imported Successfully!\r\n\r\nThe databases that the import "
                               "replaced were kept as " + shown(keptJob) + " and " + shown(keptSettings) + "."});
    QCOMPARE(bytes(keptJob), jobBefore);
    QCOMPARE(bytes(keptSettings), settingsBefore);
    QCOMPARE(QFileInfo(job).isSymLink(), jobFile == "link");
    QCOMPARE(savedJobs(job), QStringList{"OLD-1"});
    QVERIFY(RunningMainWindow());
}

// Killed once both files went in, before the per-user setting was written: the next
// start says that the import was done and where the replaced files are kept, and
// goes on with the imported databases instead of offering the import again.
void TestDatabaseImport::importThatWentInBeforeAKillIsTold()
{
    FirstStart start;
    RunOnceThenStore(start.root.prompter, {"100", "900"}, "1000");
    const QString folder = start.root.folder();
    const QByteArray jobBefore = bytes(folder + "/loaddata.mdb");
    QTemporaryDir before;
    QVERIFY(QFile::copy(folder + "/loaddata.mdb", before.filePath("loaddata.mdb")));
    QVERIFY(QFile::copy(folder + "/settings.mdb", before.filePath("settings.mdb")));
    // The import in a process of its own, stopped at each point in turn until the
    // one at which its files count as in.
    ChildRun run;
    for (int k = 1; !run.point.endsWith(" mark the import done"); ++k) {
        QVERIFY2(k < 100, qPrintable(run.point));
        if (k > 1) { // the folder as it was, for the next try
            QVERIFY(TakeInstanceLock() == LockState::Taken);
            QVERIFY(SettleInterruptedSet());
            ClearStaleTemporaries();
            ReleaseInstanceLock();
            start.root.prompter.shown.clear();
            QCOMPARE(bytes(folder + "/loaddata.mdb"), jobBefore);
        }
        run = RunDatabaseSetChild(DATABASE_SET_CHILD, start.root.root(), "import", start.old, k);
        QCOMPARE(run.exitCode, FaultExitCode);
    }
    QCOMPARE(savedJobs(folder + "/loaddata.mdb"), QStringList{"OLD-1"});

    HandOver({});
    QVERIFY(!importWindow());
    const QStringList kept = keptFiles(folder);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(start.root.prompter.texts(),
             QStringList{"The import of the older installation's databases from " + QDir::toNativeSeparators(start.old)
                         + " was done before the program stopped: the data folder holds that installation's jobs and "
                           "settings, and the import is not offered again.\r\n\r\nThe databases that the import "
                           "replaced were kept as "
                         + QDir::toNativeSeparators(folder + "/" + kept[0]) + " and "
                         + QDir::toNativeSeparators(folder + "/" + kept[1]) + "."});
    QCOMPARE(start.root.prompter.shown[0].icon, Icon::Information);
    QCOMPARE(bytes(folder + "/" + kept[0]), jobBefore);
    QCOMPARE(savedJobs(folder + "/" + kept[0]), QStringList({"100", "900"}));
    QCOMPARE(maxSaMainVel(folder + "/" + kept[1]), QString("1000"));
    QCOMPARE(storedSetting(), QString("True"));
    QVERIFY(RunningMainWindow());
    QCOMPARE(app().cache.MaxSaMainVel, 850);
    QCOMPARE(savedJobs(folder + "/loaddata.mdb"), QStringList{"OLD-1"});

    // Told once: the start after it says nothing of it.
    QPointer<frmMain> w = RunningMainWindow();
    QVERIFY(w->close());
    delete w;
    ReleaseInstanceLock();
    ResetAppState();
    app().DataFolder = folder;
    app().prompter = &start.root.prompter;
    start.root.prompter.shown.clear();
    HandOver({});
    QVERIFY(RunningMainWindow());
    QVERIFY2(start.root.prompter.shown.isEmpty(), qPrintable(start.root.prompter.texts().join('/')));
    QCOMPARE(keptFiles(folder), kept);
}

// A user who cannot import writes to the one support address the About box gives.
void TestDatabaseImport::supportAddressIsTheAboutBoxs()
{
    FirstStart start;
    HandOver({});
    frmDatabases* d = importWindow();
    QVERIFY(d);
    QPointer<frmAbout> about = frmAbout::showAbout(nullptr);
    const auto addresses = [](QWidget* w) {
        static const QRegularExpression address(QStringLiteral("[\\w.+-]+@[\\w-]+(\\.[\\w-]+)+"));
        QSet<QString> found;
        for (QLabel* l : w->findChildren<QLabel*>())
            for (auto it = address.globalMatch(l->text()); it.hasNext();)
                found << it.next().captured();
        return found;
    };
    const QSet<QString> ours = addresses(about);
    QCOMPARE(ours.size(), 1);
    QCOMPARE(addresses(d), ours);
    delete about;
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
