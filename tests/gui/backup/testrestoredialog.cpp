// The restore dialog must offer exactly the groups an archive holds, say when it
// needs a password (the box red while empty), say why a file that is no readable
// archive lists nothing, keep a file name with "&" as it is, restore through the
// all-or-nothing run and reload the program afterwards, keep the live files on a
// wrong password with the caret in the password box, answer no button and no
// close box while the databases are closed, name each file while it extracts, and
// end the program with the databases closed when the old files cannot be put back.
#include "support/TreeFixture.h"
#include "backup/BackupDatabases.h"
#include "backup/BackupSettings.h"
#include "backup/LibZipComponent.h"
#include "core/DatabaseSet.h"
#include "gui/backup/ProgressPanel.h"
#include "gui/backup/RestoreDialog.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <stdexcept>
#include <zip.h>

using namespace plenara;
using namespace plenara::test;

namespace {

struct Chooser : FileChooser {
    QStringList answers;
    int asked = 0;
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override
    {
        ++asked;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

// libzip, with a look at the dialog while it extracts.
struct WatchedZip : LibZipComponent {
    std::function<void()> during;
    int Unzip(const QList<QPair<QString, QString>>& targets) override
    {
        if (during)
            during();
        return LibZipComponent::Unzip(targets);
    }
};

void makeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& entries, const QString& encryptFirst = {})
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(z);
    QList<QByteArray> keep;
    for (const auto& e : entries) {
        keep << e.second;
        zip_source_t* s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        const zip_int64_t i = zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE);
        if (!encryptFirst.isEmpty() && i == 0)
            zip_file_set_encryption(z, 0, ZIP_EM_AES_256, encryptFirst.toUtf8().constData());
    }
    QCOMPARE(zip_close(z), 0);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Dialog {
    TreeJob job;
    QTemporaryDir dir;
    Chooser* chooser;
    WatchedZip* zip;
    std::unique_ptr<frmRestore> dlg;
    Dialog()
    {
        job.build(SampleJob({"n1", "n4"}));
        auto c = std::make_unique<Chooser>();
        chooser = c.get();
        auto z = std::make_unique<WatchedZip>();
        zip = z.get();
        dlg = std::make_unique<frmRestore>(nullptr, std::move(z), std::move(c));
    }
    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // A real backup of the data folder as it stands.
    QString backUp(const QString& name, const QString& password = {})
    {
        CloseBackupDatabases();
        LibZipComponent z;
        z.ZipFilename = path(name);
        z.BaseFolder = app().DataFolder;
        z.Password = password;
        for (const char* f : {"settings.mdb", "names.mdb", "ductftg.mdb", "loaddata.mdb"})
            z.AddFilesToProcess(QString("\\") + f);
        [&] { QCOMPARE(z.Zip(), 0); }();
        ReopenBackupDatabases();
        return path(name);
    }
    void browse(const QString& file)
    {
        chooser->answers << file;
        dlg->vbtexport_Click(4);
    }
};

} // namespace

class TestRestoreDialog : public QObject {
    Q_OBJECT
private slots:
    void atOpenOnlyBrowseAndClose()
    {
        Dialog d;
        QVERIFY(!d.dlg->vbtexport(0)->isEnabled());
        QVERIFY(!d.dlg->vbtexport(2)->isEnabled());
        QVERIFY(d.dlg->vbtexport(4)->isEnabled());
        QVERIFY(!d.dlg->groupsFrame()->isEnabled());
        QCOMPARE(d.dlg->lblFile()->text(), QString("Click Browse... to select a source file."));
    }

    void browseLoopsAndKeepsTheFolder()
    {
        Dialog d;
        QDir().mkpath(d.path("AB"));
        const QString file = d.path("AB/A&B.pbk");
        makeArchive(file, {{"LOADDATA.MDB", "x"}});
        d.chooser->answers << d.path("AB/nothere.pbk");
        d.browse(file);
        QCOMPARE(d.chooser->asked, 2);
        QCOMPARE(ReadSettingValue("restore", "lastloc"), d.path("AB") + "/");
        QCOMPARE(d.dlg->lblFile()->text(), QString("A&B.pbk"));
        QVERIFY(d.dlg->lblFile()->isEnabled());
        // Only the group found is offered; Select All ticks nothing more.
        QVERIFY(!d.dlg->chkBackup(0)->isEnabled());
        QVERIFY(d.dlg->chkBackup(2)->isEnabled() && d.dlg->chkBackup(2)->isChecked());
        d.dlg->vbtexport_Click(3);
        d.dlg->vbtexport_Click(2);
        QVERIFY(!d.dlg->chkBackup(0)->isChecked() && !d.dlg->chkBackup(1)->isChecked());
        QVERIFY(d.dlg->chkBackup(2)->isChecked());
        d.dlg->vbtexport_Click(3);
        d.dlg->vbtexport_Click(0);
        QCOMPARE(d.job.data.prompter.texts(), QStringList({"You must select at least one item to restore!"}));
        d.dlg->show();
        d.dlg->grab().save("/tmp/plenara-restore.png");
    }

    void browseCancelledChangesNothing()
    {
        Dialog d;
        d.dlg->vbtexport_Click(4);
        bool found = true;
        ReadSettingValue("restore", "lastloc", &found);
        QVERIFY(!found);
        QVERIFY(d.job.data.prompter.texts().isEmpty());
    }

    void encryptedEntryAsksForThePassword()
    {
        Dialog d;
        makeArchive(d.path("a.pbk"), {{"settings.mdb", "s"}, {"loaddata.mdb", "j"}}, "pw");
        d.browse(d.path("a.pbk"));
        QVERIFY(d.dlg->PasswordReqd());
        QVERIFY(d.dlg->passwordFrame()->isEnabled());
        QCOMPARE(d.dlg->lblPW()->text(), QString("File is password protected."));
        const auto base = [&] { return d.dlg->txtPWBox()->palette().color(QPalette::Base); };
        QCOMPARE(base(), QColor(192, 0, 0));
        d.dlg->show();
        QTest::keyClick(d.dlg->txtPWBox(), Qt::Key_X);
        QVERIFY(base() != QColor(192, 0, 0));
        QTest::keyClick(d.dlg->txtPWBox(), Qt::Key_Backspace);
        QCOMPARE(base(), QColor(192, 0, 0));
        d.dlg->grab().save("/tmp/plenara-restore-password.png");
    }

    void unreadableArchiveSaysWhy_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        QTest::newRow("not a zip") << QByteArray("plain text, no archive at all here") << "Error number: 19";
        // The end record of a second disk: what a split archive's last part looks like.
        QByteArray split("PK\x05\x06\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 22);
        QTest::newRow("split over disks") << split << "split over several disks";
    }
    void unreadableArchiveSaysWhy()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        Dialog d;
        QFile f(d.path("bad.pbk"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        d.browse(d.path("bad.pbk"));
        QCOMPARE(d.job.data.prompter.texts().size(), 1);
        QVERIFY(d.job.data.prompter.texts().first().startsWith("Restore error.\r\n"));
        QVERIFY2(d.job.data.prompter.texts().first().contains(text), qPrintable(d.job.data.prompter.texts().first()));
        QVERIFY(!d.dlg->vbtexport(0)->isEnabled());
    }

    void restoreAnsweredNoIsAborted()
    {
        Dialog d;
        d.browse(d.backUp("a.pbk"));
        d.dlg->vbtexport_Click(0);
        QCOMPARE(d.job.data.prompter.texts().last(), QString("Aborted."));
        QVERIFY(app().JobDB.isOpen());
    }

    void restoreAndReload()
    {
        Dialog d;
        d.browse(d.backUp("a.pbk"));
        app().JobDB.exec("DELETE FROM nodes WHERE Job='working' AND Node=4");
        d.job.tree.remove(d.job.tree.find("n4"));
        bool checkedDuringRun = false;
        d.zip->during = [&] {
            checkedDuringRun = d.dlg->running() && !d.dlg->vbtexport(1)->isEnabled() && !d.dlg->close()
                               && !app().JobDB.isOpen();
        };
        d.job.data.prompter.answers = {Answer::Yes, Answer::Ok};
        d.dlg->show();
        d.dlg->vbtexport_Click(0);
        QVERIFY(checkedDuringRun);
        QCOMPARE(d.job.data.prompter.texts().last(), QString("Restore completed!"));
        QVERIFY(!d.dlg->running() && d.dlg->vbtexport(1)->isEnabled());
        QCOMPARE(d.job.mismatch(), QString());
        QVERIFY(d.job.tree.find("n4")); // the tree shows the restored job
    }

    void wrongPasswordKeepsTheLiveFiles()
    {
        Dialog d;
        const QString archive = d.backUp("a.pbk", "right");
        app().JobDB.exec("UPDATE nodes SET Name='changed' WHERE Job='working'");
        const QByteArray live = readFile(app().DataFolder + "/loaddata.mdb");
        d.browse(archive);
        d.dlg->show();
        d.dlg->activateWindow();
        d.dlg->txtPWBox()->setText("wrong");
        d.job.data.prompter.answers = {Answer::Yes, Answer::Ok};
        d.dlg->vbtexport_Click(0);
        QCOMPARE(d.job.data.prompter.texts().mid(1),
                 QStringList({"Error: the password provided is not correct. Aborting restore."}));
        QCOMPARE(readFile(app().DataFolder + "/loaddata.mdb"), live);
        QVERIFY(app().JobDB.isOpen());
        QCOMPARE(QApplication::focusWidget(), d.dlg->txtPWBox());
        // The right password restores.
        d.dlg->txtPWBox()->setText("right");
        d.job.data.prompter.answers = {Answer::Yes, Answer::Ok};
        d.dlg->vbtexport_Click(0);
        QCOMPARE(d.job.data.prompter.texts().last(), QString("Restore completed!"));
        QVERIFY(!app().JobDB.scalar("SELECT 1 FROM nodes WHERE Name='changed'").isValid());
    }

    // While the files are extracted, the panel names each one.
    void progressNamesTheFileWhileRestoring()
    {
        Dialog d;
        d.browse(d.backUp("a.pbk"));
        d.dlg->show();
        QStringList seen; // "step | file" while the panel shows
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            ProgressPanel* p = d.dlg->frameProgress();
            if (p->isVisible())
                seen << p->label(1)->text() + " | " + p->label(3)->text();
        });
        look.start(0);
        d.job.data.prompter.answers = {Answer::Yes, Answer::Ok};
        d.dlg->vbtexport_Click(0);
        look.stop();
        QCOMPARE(d.job.data.prompter.texts().last(), QString("Restore completed!"));
        for (const char* f : {"\\settings.mdb", "\\names.mdb", "\\ductftg.mdb", "\\loaddata.mdb"})
            QVERIFY2(seen.contains(QString("Processing file: | ") + f), qPrintable(seen.join('\n')));
    }

    // Files that could be neither put in place nor put back: the program ends with
    // the databases closed, and its next start puts the old ones back.
    void putBackThatFailsEndsTheProgram()
    {
        Dialog d;
        d.browse(d.backUp("a.pbk"));
        SetFaultHook([](const QString& s) { return s == "rename in loaddata.mdb.restoring" || s == "put back names.mdb"; });
        d.job.data.prompter.answers = {Answer::Yes, Answer::Ok};
        d.dlg->vbtexport_Click(0);
        SetFaultHook(nullptr);
        QCOMPARE(d.job.data.prompter.texts().last(),
                 QString("Restore error.\r\nError number: 566\r\nError description: loaddata.mdb.restoring: Input/output "
                         "error; putting the originals back failed: names.mdb: Input/output error. The databases will be "
                         "put back as they were before the restore at the next start; the program ends now without "
                         "opening them."));
        QVERIFY(app().exitRequested);
        QVERIFY(!app().JobDB.isOpen() && !app().SettingsDB.isOpen());
        QVERIFY(QFileInfo::exists(app().DataFolder + "/" + SetRecordName()));
    }

    // A failure inside a button's action is logged under the dialog's button array;
    // the panel goes, the databases open again and the dialog answers as before.
    void failedActionIsLoggedAndTheDatabasesReopen()
    {
        Dialog d;
        d.browse(d.backUp("a.pbk"));
        const QByteArray live = readFile(app().DataFolder + "/loaddata.mdb");
        d.zip->during = [] { throw std::runtime_error("the drive went away"); };
        d.job.data.prompter.answers = {Answer::Yes};
        d.dlg->show();
        d.dlg->vbtexport_Click(0);
        QVERIFY(ErrorLogText().contains("Form: frmRestore - Procedure: vbtexport_Click(0)"));
        QVERIFY(ErrorLogText().contains("the drive went away"));
        QVERIFY(!d.dlg->running() && !d.dlg->frameProgress()->isVisible() && d.dlg->vbtexport(0)->isEnabled());
        QVERIFY(app().JobDB.isOpen() && app().SettingsDB.isOpen());
        QCOMPARE(readFile(app().DataFolder + "/loaddata.mdb"), live);
        QVERIFY(d.dlg->close());
    }
};

QTEST_MAIN(TestRestoreDialog)
#include "testrestoredialog.moc"
