// The backup dialog's options must follow their rules: the stored defaults come
// back at load (a missing secret leaves protection on with empty boxes and says
// so once), the password boxes mask and unmask as the contractor types, the
// options panel will not close on two different or an empty password, Save
// Default keeps the secret out of the database, and while a run holds the
// databases closed no button, no close box and no Escape answers; the progress
// panel names each file while the archive is written and while it is verified.
#include "support/TestSupport.h"
#include "backup/BackupSettings.h"
#include "backup/SecretStore.h"
#include "core/Database.h"
#include "core/FileOps.h"
#include "tree/Dispatcher.h"
#include "backup/XorrisoBurner.h"
#include "gui/backup/BackupDialog.h"
#include "gui/backup/ProgressPanel.h"
#include "backup/LibZipComponent.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// FakeStore keeps the secrets in a map in memory. read reports false for a key it does not hold,
// which is the case of a secret that cannot be had. write and remove always report success.
struct FakeStore : SecretStore {
    QMap<QString, QString> secrets;
    bool read(const QString& key, QString& secret) override
    {
        if (!secrets.contains(key))
            return false;
        // The key is known to be present here, so operator[] inserts nothing.
        secret = secrets[key];
        return true;
    }
    bool write(const QString& key, const QString& secret) override
    {
        secrets[key] = secret;
        return true;
    }
    bool remove(const QString& key) override
    {
        secrets.remove(key);
        return true;
    }
};

struct NoChooser : FileChooser {
    // answer is the path that saveFile returns. It is empty by default, so a test that never sets
    // it gets no target.
    QString answer;
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return answer; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
};

// libzip, with a look at the dialog while it writes.
struct WatchedZip : LibZipComponent {
    // during runs just before the real Zip and after runs just after it, whatever the result; each
    // is skipped when empty.
    std::function<void()> during;
    std::function<void()> after;
    int Zip() override
    {
        if (during)
            during();
        // The code from LibZipComponent goes back unchanged, so the dialog sees the real outcome.
        const int code = LibZipComponent::Zip();
        if (after)
            after();
        return code;
    }
};

// True only when all four databases of app() are open; used after a failure to show that each one
// was reopened.
bool allDatabasesOpen()
{
    AppState& a = app();
    return a.FittingDB.isOpen() && a.SettingsDB.isOpen() && a.NamesDB.isOpen() && a.JobDB.isOpen();
}

// Inserts one settings row under Form 'backup', with the option and its value bound as parameters.
// An existing row is not replaced.
void addRow(const QString& option, const QString& value)
{
    app().SettingsDB.exec("INSERT INTO settings (Form, \"Option\", value1) VALUES ('backup', ?, ?)", {option, value});
}

} // namespace

class TestBackupDialog : public QObject {
    Q_OBJECT
private slots:
    void defaultsAtLoad_data()
    {
        // rows: option=value pairs joined by ";"; secret: what the store holds
        QTest::addColumn<QString>("rows");
        // Each row string is split on ";" and each pair at its first "=". So "password=" stores an
        // empty value and "span=0;verify=0" stores two rows. box is the text expected in both
        // password boxes; message is the one prompt expected, or empty for none.
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("protect");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("span");
        QTest::addColumn<bool>("spanEnabled");
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("toCD");
        QTest::addColumn<QString>("message");
        const QString marker = PasswordMarker();
        QTest::newRow("no rows") << "" << "" << false << "disabled" << true << true << true << false << "";
        QTest::newRow("empty password row") << "password=" << "" << false << "disabled" << true << true << true << false << "";
        // With the marker stored and the secret in the store, protection is on and both boxes hold
        // the secret, masked.
        QTest::newRow("stored secret") << "password=" + marker << "pw" << true << "pw" << true << true << true << false << "";
        // The marker is stored but the store has no entry: protection stays on, the boxes stay
        // empty and one message says so.
        QTest::newRow("secret not to be had") << "password=" + marker << "" << true << "" << true << true << true << false
                                              << "The default backup password could not be read from the desktop's "
                                                 "password store. Please type it in the Options.";
        QTest::newRow("span and verify off") << "span=0;verify=0" << "" << false << "disabled" << false << true << false
                                             << false << "";
        // With the CD destination, span comes out unticked and disabled even though the span row
        // says 1.
        QTest::newRow("CD destination") << "saveto=xpcdburn;span=1" << "" << false << "disabled" << false << false << true
                                        << true << "";
        // A span value that is not a number stops the reading, so the verify=0 and saveto rows
        // after it are ignored and every default stands.
        QTest::newRow("span not a number stops the loading") << "span=x;verify=0;saveto=xpcdburn" << "" << false
                                                             << "disabled" << true << true << true << false << "";
    }
    void defaultsAtLoad()
    {
        QFETCH(QString, rows);
        QFETCH(QString, secret);
        QFETCH(bool, protect);
        QFETCH(QString, box);
        QFETCH(bool, span);
        QFETCH(bool, spanEnabled);
        QFETCH(bool, verify);
        QFETCH(bool, toCD);
        QFETCH(QString, message);
        // Rows that expect the CD choice are skipped where IsXP() reports false.
        if (toCD && !IsXP())
            QSKIP("CD burning (xorriso) is not available here");
        DataRoot root;
        root.openAll();
        FakeStore store;
        // An empty secret column means the store holds no entry at all, not an empty one.
        if (!secret.isEmpty())
            store.secrets[BackupPasswordKey()] = secret;
        for (const QString& r : rows.split(';', Qt::SkipEmptyParts))
            addRow(r.section('=', 0, 0), r.section('=', 1));
        // The zip argument is empty: only loading is tested here.
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        QCOMPARE(dlg.chkPW()->isChecked(), protect);
        QCOMPARE(dlg.txtPW(0)->text(), box);
        QCOMPARE(dlg.txtPW(1)->text(), box);
        QCOMPARE(dlg.txtPW(0)->isEnabled(), protect);
        QCOMPARE(dlg.txtPW(0)->echoMode(), protect ? QLineEdit::Password : QLineEdit::Normal);
        QCOMPARE(dlg.chkSpan()->isChecked(), span);
        QCOMPARE(dlg.chkSpan()->isEnabled(), spanEnabled);
        QCOMPARE(dlg.chkVerify()->isChecked(), verify);
        QCOMPARE(dlg.optSave(1)->isChecked(), toCD);
        QCOMPARE(root.prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // The options panel, Frame2, must not be shown at load.
        QVERIFY(!dlg.Frame2()->isVisibleTo(&dlg));
    }

    void storedDisabledAsksTheQuestion()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        // Yes is queued for the warning question. Afterwards protection is on, the box is empty
        // and unmasked, and the stored row holds the marker in place of "disabled".
        addRow("password", "disabled"); // a plain password that reads like the marker of the off state
        root.prompter.answers.push_back(Answer::Yes);
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        QCOMPARE(root.prompter.shown.size(), 1);
        QVERIFY(root.prompter.texts().first().startsWith("Warning: this option will set a password"));
        QVERIFY(dlg.chkPW()->isChecked());
        QCOMPARE(dlg.txtPW(0)->text(), QString());
        QCOMPARE(dlg.txtPW(0)->echoMode(), QLineEdit::Normal);
        QCOMPARE(ReadSettingValue("backup", "password"), PasswordMarker());
    }

    void tickingProtectionByHand()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        // No is queued before the first click and leaves protection off with "disabled" in the
        // box. The second click, answered Yes, turns it on with an empty, enabled box.
        root.prompter.answers.push_back(Answer::No);
        dlg.chkPW()->click();
        QVERIFY(!dlg.chkPW()->isChecked());
        QCOMPARE(dlg.txtPW(0)->text(), QString("disabled"));
        root.prompter.answers.push_back(Answer::Yes);
        dlg.chkPW()->click();
        QVERIFY(dlg.chkPW()->isChecked());
        QVERIFY(dlg.txtPW(0)->isEnabled());
        QCOMPARE(dlg.txtPW(0)->text(), QString());
    }

    void maskRules()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        store.secrets[BackupPasswordKey()] = "pw";
        addRow("password", PasswordMarker());
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        dlg.show();
        QLineEdit* box = dlg.txtPW(0);
        // The box starts masked because it holds the stored secret.
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        box->clear();
        QTest::keyClick(box, Qt::Key_A);
        QCOMPARE(box->echoMode(), QLineEdit::Normal); // typing into an empty box shows it
        QTest::keyClick(box, Qt::Key_B);
        QCOMPARE(box->echoMode(), QLineEdit::Normal);
        // A FocusOut event is sent straight to the box, so the masking rule is checked without
        // moving real focus.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(box, &out);
        QCOMPARE(box->echoMode(), QLineEdit::Password); // leaving it with text masks it
        dlg.txtPW(1)->clear();
        QCoreApplication::sendEvent(dlg.txtPW(1), &out);
        QCOMPARE(dlg.txtPW(1)->echoMode(), QLineEdit::Password); // empty: stays as it was
    }

    void optionsPanelClosesOnlyOnGoodPasswords_data()
    {
        // The rows are two different passwords, two empty ones and a matching pair. message is the
        // prompt expected after the protection question; it is empty when the panel must close.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("message");
        QTest::newRow("different") << "a" << "b" << "Error: passwords do not match. Please correct or disable them.";
        QTest::newRow("empty") << "" << "" << BackupRun::EmptyPasswordMessage();
        QTest::newRow("same") << "a" << "a" << "";
    }
    void optionsPanelClosesOnlyOnGoodPasswords()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, message);
        DataRoot root;
        root.openAll();
        FakeStore store;
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        dlg.show();
        // vbtexport(4) toggles the options panel. Its first click shows Frame2 and Frame3 and
        // hides vbtexport(0).
        dlg.vbtexport(4)->click();
        QVERIFY(dlg.Frame2()->isVisible());
        QVERIFY(dlg.Frame3()->isVisible());
        QVERIFY(!dlg.vbtexport(0)->isVisible());
        root.prompter.answers.push_back(Answer::Yes);
        dlg.chkPW()->click();
        dlg.txtPW(0)->setText(first);
        dlg.txtPW(1)->setText(second);
        dlg.vbtexport(4)->click();
        // mid(1) drops the protection question raised by the chkPW click; what is left is the
        // refusal, if there is one.
        QCOMPARE(root.prompter.texts().mid(1), message.isEmpty() ? QStringList() : QStringList{message});
        // On a refusal the toggle stays checked and the panel stays open; on good passwords both
        // close.
        QCOMPARE(dlg.vbtexport(4)->isChecked(), !message.isEmpty());
        QCOMPARE(dlg.Frame2()->isVisible(), !message.isEmpty());
    }

    void saveDefaultKeepsTheSecretOutOfTheDatabase()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        // The answers are queued in the order the prompts come: the protection question first,
        // then the prompts of the two Save Default runs. The last text shown must be "Saved.".
        root.prompter.answers = {Answer::Yes, Answer::Yes, Answer::Ok, Answer::Yes};
        dlg.chkPW()->click();
        dlg.txtPW(0)->setText("s3cret");
        dlg.txtPW(1)->setText("s3cret");
        dlg.chkVerify()->setChecked(false);
        dlg.vbtexport_Click(6);
        // Saving a second time must not add rows: four rows under 'backup' after both runs.
        dlg.vbtexport_Click(6); // twice: still one row each
        QCOMPARE(root.prompter.texts().last(), QString("Saved."));
        QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings WHERE Form='backup'").toInt(), 4);
        // The database holds only the marker; the secret itself goes to the store under
        // BackupPasswordKey().
        QCOMPARE(ReadSettingValue("backup", "password"), PasswordMarker());
        QCOMPARE(ReadSettingValue("backup", "verify"), QString("0"));
        QCOMPARE(store.secrets.value(BackupPasswordKey()), QString("s3cret"));
        // The next showing gets it back.
        frmBackup again(nullptr, {}, std::make_unique<NoChooser>(), &store);
        // A new dialog over the same store gets the secret back into the confirm box and the
        // verify choice back from the settings.
        QCOMPARE(again.txtPW(1)->text(), QString("s3cret"));
        QVERIFY(!again.chkVerify()->isChecked());
    }

    void saveDefaultRefusesBadPasswords()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        root.prompter.answers.push_back(Answer::Yes);
        dlg.chkPW()->click();
        // The first Save Default, with both boxes empty, is refused with the empty-password
        // message. The second, with only the first box filled, is refused with the mismatch
        // message. Neither one writes a row.
        dlg.vbtexport_Click(6);
        dlg.txtPW(0)->setText("a");
        dlg.vbtexport_Click(6);
        QCOMPARE(root.prompter.texts().mid(1),
                 QStringList({BackupRun::EmptyPasswordMessage(),
                              "Error: supplied passwords do not match. Please correct them or disable password protection."}));
        QCOMPARE(app().SettingsDB.scalar("SELECT count(*) FROM settings WHERE Form='backup'").toInt(), 0);
    }

    void nothingAnswersWhileTheDatabasesAreClosed()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        QTemporaryDir out;
        auto zip = std::make_unique<WatchedZip>();
        WatchedZip* watched = zip.get();
        auto chooser = std::make_unique<NoChooser>();
        chooser->answer = out.path() + "/b.pbk";
        frmBackup dlg(nullptr, std::move(zip), std::move(chooser), &store);
        dlg.show();
        bool checked = false;
        // These checks run inside Zip, while the run holds the databases closed. close() must
        // return false, the dialog must stay visible, and buttons 1 and 4 must be disabled.
        watched->during = [&] {
            checked = dlg.running() && !app().JobDB.isOpen() && !dlg.vbtexport(1)->isEnabled()
                      && !dlg.vbtexport(4)->isEnabled() && !dlg.close() && dlg.isVisible();
            // Calling vbtexport_Click directly gets past the disabled button, so the handler
            // itself must ignore it while running.
            dlg.vbtexport_Click(1); // a click that got through does nothing
            QTest::keyClick(&dlg, Qt::Key_Escape);
            checked = checked && dlg.isVisible();
        };
        // The whole run, during included, ends before click() returns, so checked is final on the
        // next line.
        dlg.vbtexport(0)->click();
        QVERIFY(checked);
        QCOMPARE(root.prompter.texts(), QStringList({"Backup completed and verified successfully!"}));
        QVERIFY(!dlg.running() && dlg.vbtexport(1)->isEnabled() && app().JobDB.isOpen());
        // Once the run has ended, the dialog closes normally.
        QVERIFY(dlg.close());
    }

    // With the data folder's disk full, Backup says why and what to do: the last
    // folder that cannot be stored stops nothing, the compaction leaves no copy, no
    // archive is made, and once there is room again the next click backs up.
    void backupOnAFullDataDisk()
    {
        DataRoot root;
        // A small disk of 8 << 20 bytes (8 MiB) is mounted at the data folder. Where it cannot be
        // mounted, the test is skipped with the reason given.
        SmallDisk disk(root.folder(), 8 << 20);
        if (!disk.mounted())
            QSKIP(qPrintable(disk.why()));
        root.openAll();
        FakeStore store;
        QTemporaryDir out;
        auto chooser = std::make_unique<NoChooser>();
        chooser->answer = out.path() + "/b.pbk";
        frmBackup dlg(nullptr, {}, std::move(chooser), &store);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The disk is filled only after the dialog is shown, so loading the defaults is not
        // affected.
        QVERIFY(disk.fill());
        QTest::mouseClick(dlg.vbtexport(0), Qt::LeftButton);
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Error compacting databases! ductftg.mdb could not be compacted in the data folder "
                             + root.folder() + ": the disk is full. Free some disk space and try again."});
        // No file or folder with "-compacted" in its name may be left in the data folder.
        QCOMPARE(QDir(root.folder()).entryList({"*-compacted*"}, QDir::Files | QDir::Dirs), QStringList());
        QVERIFY(!QFileInfo::exists(out.path() + "/b.pbk"));
        // After the refusal the dialog is idle, Backup can be clicked again and the job database
        // is open.
        QVERIFY(!dlg.running() && dlg.vbtexport(0)->isEnabled() && app().JobDB.isOpen());

        disk.unfill();
        // The earlier prompt is cleared so that the second run's success message is compared
        // alone.
        root.prompter.shown.clear();
        QTest::mouseClick(dlg.vbtexport(0), Qt::LeftButton);
        QCOMPARE(root.prompter.texts(), QStringList({"Backup completed and verified successfully!"}));
        // A successful run stores the target's folder, with a trailing slash, as lastloc.
        QCOMPARE(ReadSettingValue("backup", "lastloc"), out.path() + "/");
    }

    // A database that another program is in the middle of writing is never replaced
    // by its compacted copy: Backup and Compact and Repair stop at it, name it and
    // say what to do, no archive is made, every database is open again, and the
    // other program's commit lands in the file the program reads.
    void compactionLeavesAFileAnotherProgramWrites_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("command"); // "Backup", or "Compact and Repair"
        QTest::addColumn<QString>("change");  // what the other program has written, not yet committed
        QTest::addColumn<QString>("check");   // reads the committed change back
        // Both changes write the same marker text, which check reads back after the commit.
        const QString job = "INSERT INTO custdata (Job, Name) VALUES ('24010', 'HOLDER-COMMITTED')";
        const QString jobCheck = "SELECT Name FROM custdata WHERE Job='24010'";
        const QString setting =
            "INSERT INTO settings (Form, \"Option\", value1) VALUES ('holder', 'row', 'HOLDER-COMMITTED')";
        const QString settingCheck = "SELECT value1 FROM settings WHERE Form='holder'";
        // Each command runs against both databases, which gives four rows.
        for (const QString command : {"Backup", "Compact and Repair"}) {
            QTest::newRow(qPrintable(command + ", the job database"))
                << "loaddata.mdb" << command << job << jobCheck;
            QTest::newRow(qPrintable(command + ", the settings database"))
                << "settings.mdb" << command << setting << settingCheck;
        }
    }
    void compactionLeavesAFileAnotherProgramWrites()
    {
        QFETCH(QString, file);
        QFETCH(QString, command);
        QFETCH(QString, change);
        QFETCH(QString, check);
        DataRoot root;
        root.openAll();
        FakeStore store;
        QTemporaryDir out;
        auto chooser = std::make_unique<NoChooser>();
        chooser->answer = out.path() + "/b.pbk";
        frmBackup dlg(nullptr, {}, std::move(chooser), &store);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QString live = root.file(file);
        // WriterProcess holds a write transaction open in another process. BEGIN IMMEDIATE
        // followed by the uncommitted change leaves a journal beside the file.
        WriterProcess holder(live, {"BEGIN IMMEDIATE", change});
        QVERIFY(holder.holds());
        // The message names this journal as the sign that the file is held.
        QVERIFY(QFileInfo::exists(live + "-journal"));
        FileIdentity before;
        // The file's identity is taken first, so the check after the refusal can show the file was
        // never replaced.
        QVERIFY(IdentityOf(live, before));

        // Compact and Repair shows told as it is; Backup puts "Error compacting databases! "
        // before it.
        const QString told = file + " could not be compacted in the data folder " + root.folder()
                             + ": another program holds " + live + " open (" + file
                             + "-journal stands beside it). Close the program that uses it, then try again.";
        if (command == "Backup") {
            QTest::mouseClick(dlg.vbtexport(0), Qt::LeftButton);
            QCOMPARE(root.prompter.texts(), QStringList{"Error compacting databases! " + told});
            QVERIFY(!dlg.running() && dlg.vbtexport(0)->isEnabled());
        } else {
            // Compact and Repair is run through the toolbar command, not through the dialog.
            ActiveBar1_ToolClick("mnuFileCRDB");
            QCOMPARE(root.prompter.texts(), QStringList{told});
        }
        // The output folder must stay empty, hidden files included.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(QDir(root.folder()).entryList({"*-compacted*"}, QDir::Files | QDir::Dirs), QStringList());
        QVERIFY(allDatabasesOpen());
        FileIdentity after;
        QVERIFY(IdentityOf(live, after));
        // An equal identity shows the live file was never swapped for a compacted copy.
        QVERIFY(after == before);

        // After the commit, the change must be read through the program's own handle, so the
        // program still reads the file the other process wrote.
        QVERIFY(holder.commit());
        Db& db = file == "loaddata.mdb" ? app().JobDB : app().SettingsDB;
        QCOMPARE(db.scalar(check).toString(), QString("HOLDER-COMMITTED"));
    }

    // A backup that fails says why in the words every other refusal uses: a
    // settings database another program holds, a folder this user may not write
    // in, a database that cannot be read into the archive, each named. No archive
    // is made and every database is open again.
    void failedBackupToldWithItsCause_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("told"); // <data> the data folder, <out> the target's folder
        QTest::newRow("the settings database held by another program")
            << "held settings"
            << "The backup could not be made: The settings database is in use by another program. Close the other "
               "program and try again.";
        QTest::newRow("a target folder without write permission")
            << "folder"
            << "Backup creation error.\r\nError number: 12\r\nError description: Cannot create a temporary file: "
               "Permission denied\r\n<out>/locked: this user may not write there. Give this user permission to write "
               "there, then try again.";
        // The archive is written from copies of the databases made for it.
        QTest::newRow("a database that cannot be read into the archive")
            << "database"
            << "Backup creation error.\r\nError number: 11\r\nError description: Cannot open file: \\loaddata.mdb: "
               "Permission denied\r\n<data>/backupsnapshot/loaddata.mdb: this user may not read the file. Give this "
               "user permission to read it, then try again.";
    }
    void failedBackupToldWithItsCause()
    {
        QFETCH(QString, how);
        QFETCH(QString, told);
        DataRoot root;
        root.openAll();
        FakeStore store;
        QTemporaryDir out;
        // The target sits in its own subfolder, locked, so that folder's permissions can be
        // changed without touching out.
        const QString target = out.path() + "/locked/b.pbk";
        QVERIFY(QDir().mkpath(out.path() + "/locked"));
        auto zip = std::make_unique<WatchedZip>();
        WatchedZip* watched = zip.get();
        auto chooser = std::make_unique<NoChooser>();
        chooser->answer = target;
        std::unique_ptr<WithoutPermissionOverride> asAnyUser;
        QString job;
        if (how == "folder")
            QVERIFY(QFile::setPermissions(out.path() + "/locked", QFile::ReadOwner | QFile::ExeOwner));
        if (how != "held settings") {
            // during runs inside Zip. It names loaddata.mdb under the BaseFolder, takes all
            // permissions from it on the database row, and creates a WithoutPermissionOverride
            // that lives until after runs.
            zip->during = [&] {
                job = watched->BaseFolder + "/loaddata.mdb";
                if (how == "database")
                    QFile::setPermissions(job, {});
                asAnyUser = std::make_unique<WithoutPermissionOverride>();
            };
            // after drops the override and gives the owner read and write on that file again.
            zip->after = [&] {
                asAnyUser.reset();
                QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner);
            };
        }
        std::unique_ptr<WriterProcess> holder;
        // On this row another process holds an exclusive transaction on settings.mdb before the
        // dialog opens; the zip hooks are left unset.
        if (how == "held settings") {
            holder = std::make_unique<WriterProcess>(root.file("settings.mdb"), QStringList{"BEGIN EXCLUSIVE"});
            QVERIFY(holder->holds());
        }
        frmBackup dlg(nullptr, std::move(zip), std::move(chooser), &store);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::mouseClick(dlg.vbtexport(0), Qt::LeftButton);
        // The lock is dropped once the run has ended; the checks that follow look at the outcome.
        holder.reset();
        // <data> and <out> are replaced with the real folders before the comparison.
        QCOMPARE(root.prompter.texts(), QStringList{told.replace("<data>", root.folder()).replace("<out>", out.path())});
        QCOMPARE(QDir(out.path() + "/locked").entryList(QDir::Files | QDir::Hidden), QStringList());
        QVERIFY(allDatabasesOpen());
        QVERIFY(!dlg.running() && dlg.vbtexport(0)->isEnabled());
        // The owner gets read, write and execute on the locked folder again at the end of the
        // test.
        QFile::setPermissions(out.path() + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // While the new archive is verified, the panel says so and names each file.
    void progressNamesTheFileWhileVerifying()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        QTemporaryDir out;
        auto chooser = std::make_unique<NoChooser>();
        chooser->answer = out.path() + "/b.pbk";
        frmBackup dlg(nullptr, {}, std::move(chooser), &store);
        dlg.show();
        QStringList seen; // "step | file" while the panel shows
        QTimer look;
        // A timer with a zero interval fires whenever the event loop turns during the run. It
        // records the step label and the file label while the panel is visible.
        QObject::connect(&look, &QTimer::timeout, [&] {
            ProgressPanel* p = dlg.frameProgress();
            if (p->isVisible())
                seen << p->label(1)->text() + " | " + p->label(3)->text();
        });
        look.start(0);
        dlg.vbtexport(0)->click();
        look.stop();
        QCOMPARE(root.prompter.texts(), QStringList({"Backup completed and verified successfully!"}));
        // Each of the four databases must have been seen both while written and while verified.
        for (const char* f : {"\\settings.mdb", "\\names.mdb", "\\ductftg.mdb", "\\loaddata.mdb"}) {
            QVERIFY2(seen.contains(QString("Backing up file: | ") + f), qPrintable(seen.join('\n')));
            QVERIFY2(seen.contains(QString("Verifying file: | ") + f), qPrintable(seen.join('\n')));
        }
    }

    void screenshot()
    {
        DataRoot root;
        root.openAll();
        FakeStore store;
        frmBackup dlg(nullptr, {}, std::make_unique<NoChooser>(), &store);
        dlg.show();
        // The dialog must fit within 1280x800.
        QVERIFY(dlg.width() <= 1280 && dlg.height() <= 800);
        dlg.grab().save("/tmp/plenara-backup.png");
        dlg.vbtexport(4)->click();
        dlg.grab().save("/tmp/plenara-backup-options.png");
        dlg.vbtexport(4)->click();
        // The progress panel is driven by hand: GlobalStatus(4, 3, 76) must show "3 of 4
        // completed." and set the bar to 76.
        dlg.showProgress(true);
        dlg.setStep("Backing up file:");
        dlg.FileStatus("\\loaddata.mdb");
        dlg.GlobalStatus(4, 3, 76);
        QCOMPARE(dlg.frameProgress()->label(2)->text(), QString("3 of 4 completed."));
        QCOMPARE(dlg.frameProgress()->bar()->value(), 76);
        dlg.grab().save("/tmp/plenara-backup-progress.png");
    }
};

QTEST_MAIN(TestBackupDialog)
#include "testbackupdialog.moc"
