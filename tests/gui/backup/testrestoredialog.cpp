// The restore dialog must offer exactly the groups an archive holds, say when it
// needs a password (the box red while empty), say why a file that is no readable
// archive lists nothing, tell damage as one sentence naming the entry, keep a file
// name with "&" as it is, restore through the all-or-nothing run and reload the
// program afterwards, keep the live files on a wrong password with the caret in
// the password box, answer no button, no close box and no Escape while the
// databases are closed, name each file while it extracts, and end the program with
// the databases closed when the old files cannot be put back. On the main window,
// a restore that leaves the job database alone must keep the open job and what was
// typed on the customer page, one that replaces it must ask first about unsaved
// work, a restored job without a customer row must not show "working" as its
// number, a restored job from an archive that does not record which saved job it
// came from must not take another saved job's number typed in Job# as its own, and
// restored name lists must reach the duct page on screen.
#include "support/ArchiveBytes.h"
#include "support/JobFixtures.h"
#include "support/NodeRows.h"
#include "support/TreeFixture.h"
#include "backup/BackupDatabases.h"
#include "backup/BackupSettings.h"
#include "backup/BackupState.h"
#include "backup/LibZipComponent.h"
#include "core/DatabaseSet.h"
#include "gui/backup/ProgressPanel.h"
#include "gui/backup/RestoreDialog.h"
#include "gui/jobinfo/CustInfoEditor.h"
#include "gui/jobinfo/JobListWidget.h"
#include "gui/jobinfo/OpenJobDialog.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/SystemPage.h"
#include "gui/reports/ReportForm.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/Dispatcher.h"
#include "tree/JobStore.h"
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <stdexcept>
#include <zip.h>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::Answer)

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

// The restore dialog over the real main window, on a fresh job.
struct OnMain {
    DataRoot root;
    QTemporaryDir dir;
    std::unique_ptr<frmMain> w;
    Chooser* chooser;
    std::unique_ptr<frmRestore> dlg;
    // atStart writes what the data folder holds when the program starts; a job
    // left open there is resumed.
    explicit OnMain(const std::function<void()>& atStart = {})
    {
        root.openAll();
        mainHooks() = DefaultMainHooks();
        if (atStart)
            atStart();
        root.prompter.answers = {Answer::Yes};
        w = std::make_unique<frmMain>();
        w->load();
        w->show();
        root.prompter.answers.clear();
        root.prompter.shown.clear();
        auto c = std::make_unique<Chooser>();
        chooser = c.get();
        dlg = std::make_unique<frmRestore>(w.get(), std::make_unique<LibZipComponent>(), std::move(c));
    }
    ~OnMain() { mainHooks() = DefaultMainHooks(); }
    frmCustInfo* cust() const { return dynamic_cast<frmCustInfo*>(w->editors()->editor("frmCustInfo")); }
    // A backup of these files of the data folder as they stand.
    QString backUp(const QStringList& files)
    {
        CloseBackupDatabases();
        LibZipComponent z;
        z.ZipFilename = dir.path() + "/a.pbk";
        z.BaseFolder = app().DataFolder;
        for (const QString& f : files)
            z.AddFilesToProcess("\\" + f);
        [&] { QCOMPARE(z.Zip(), 0); }();
        ReopenBackupDatabases();
        return z.ZipFilename;
    }
    // The user types into the customer page and stays on it.
    void type(const QString& name, const QString& number)
    {
        QTest::mouseClick(cust()->box(0), Qt::LeftButton);
        QTest::keyClicks(cust()->box(0), name);
        QTest::mouseClick(cust()->jobNumberBox(), Qt::LeftButton);
        QTest::keyClicks(cust()->jobNumberBox(), number);
    }
    // A press on the tree node of key.
    void click(const QString& key)
    {
        const QRect r = w->treeView()->visualRect(w->treeModel()->indexOf(w->tree()->find(key)));
        QTest::mouseClick(w->treeView()->viewport(), Qt::LeftButton, {}, r.center());
    }
    void restore(const QString& archive)
    {
        chooser->answers << archive;
        dlg->show();
        QTest::mouseClick(dlg->vbtexport(4), Qt::LeftButton);
        QTest::mouseClick(dlg->vbtexport(0), Qt::LeftButton);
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
            QTest::keyClick(d.dlg.get(), Qt::Key_Escape);
            checkedDuringRun = checkedDuringRun && d.dlg->isVisible();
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
                 QStringList({"Error: the password provided is not correct (or \\settings.mdb is damaged). Aborting "
                              "restore."}));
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

    // A restore that leaves the job database alone leaves the open job, its tree and
    // what the user typed on the customer page as they were; one that replaces it
    // asks first when the open job holds work, and No replaces nothing.
    void openJobKeptOrReplaced_data()
    {
        QTest::addColumn<QString>("groups"); // "setup": settings and names; "all"
        QTest::addColumn<Answer>("answer");  // to the question about the open job's work
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("replaced");
        const QString work = "The open job has changes that are not saved. Restoring \"Job Files\" replaces every "
                             "job, the open one included, and those changes will be lost. Go on?";
        const QString sure = "Are you sure you wish to begin the restore? This will replace all selected data with "
                             "the backup.";
        QTest::newRow("settings and names only")
            << "setup" << Answer::Yes << QStringList{sure, "Restore completed!"} << false;
        QTest::newRow("job files, No") << "all" << Answer::No << QStringList{work, "Aborted."} << false;
        QTest::newRow("job files, Yes")
            << "all" << Answer::Yes << QStringList{work, sure, "Restore completed!"} << true;
    }
    void openJobKeptOrReplaced()
    {
        QFETCH(QString, groups);
        QFETCH(Answer, answer);
        QFETCH(QStringList, said);
        QFETCH(bool, replaced);
        OnMain m;
        m.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
        // The backup: company "Backed Co", a saved customer row of job B-1.
        app().SettingsDB.exec("INSERT INTO company (Company) VALUES ('Backed Co')");
        app().JobDB.exec("INSERT INTO custdata (Job, Name, tempjob) VALUES ('working', 'Backed Customer', 'B-1')");
        const QStringList setup = {"settings.mdb", "names.mdb"};
        const QString archive = m.backUp(groups == "setup" ? setup : setup + QStringList{"ductftg.mdb", "loaddata.mdb"});
        app().SettingsDB.exec("UPDATE company SET Company='Later Co'");
        app().JobDB.exec("DELETE FROM custdata");
        m.w->tree()->remove(m.w->tree()->find("n2")); // the tree as the user left it
        m.type("Typed Customer", "T-1");
        // What is typed is in the file key by key; No leaves the file as it is now.
        const QByteArray jobFile = readFile(app().DataFolder + "/loaddata.mdb");
        m.root.prompter.answers = {answer, Answer::Yes, Answer::Ok};
        m.restore(archive);
        QCOMPARE(m.root.prompter.texts(), said);
        QVERIFY(app().JobDB.isOpen());
        if (said.last() != "Aborted.")
            QCOMPARE(backupState().CompanyName, QString("Backed Co"));
        frmCustInfo* c = m.cust();
        QCOMPARE(c->box(0)->text(), QString(replaced ? "Backed Customer" : "Typed Customer"));
        QCOMPARE(c->jobNumberBox()->text(), QString(replaced ? "B-1" : "T-1"));
        QCOMPARE(bool(m.w->tree()->find("n2")), replaced);
        QCOMPARE(m.w->tree()->selected()->key(), QString("custinfo"));
        QCOMPARE(m.w->editorArea()->currentWidget(), static_cast<QWidget*>(c));
        if (!replaced && groups == "all")
            QCOMPARE(readFile(app().DataFolder + "/loaddata.mdb"), jobFile);
        // The close box still asks about the work in hand.
        m.dlg->close();
        m.root.prompter.shown.clear();
        m.root.prompter.answers = {Answer::Cancel};
        QVERIFY(!m.w->close());
        QCOMPARE(m.root.prompter.texts(), QStringList{"Would you like to save the current job?"});
    }

    // A restored fitting catalogue reaches the duct page on screen, which keeps its
    // node; the tree stays as the user left it.
    void catalogueReachesThePageOnScreen()
    {
        OnMain m;
        {
            Db catalogue("catalogue");
            QVERIFY(catalogue.open(app().DataFolder + "/ductftg.mdb", false) == 0);
            catalogue.exec("INSERT INTO trunk (ID, \"Group\", subtype, Description, GridDesc, EL, pict, bigpict) "
                           "VALUES (1, 7, 1, 'Restored Elbow', 'Elbows', 5, 1, 1)");
            const QString archive = m.backUp({"ductftg.mdb"});
            catalogue.exec("DELETE FROM trunk");
            m.chooser->answers << archive;
        }
        m.w->tree()->remove(m.w->tree()->find("n2"));
        NodeClick(m.w->tree()->find("n3"));
        const auto groups = [&m] {
            auto* list = m.w->editorArea()->currentWidget()->findChild<QComboBox*>("cmbduct(1)");
            QStringList out;
            for (int i = 0; list && i < list->count(); ++i)
                out << list->itemText(i);
            return out.join("|");
        };
        QVERIFY(!groups().contains("Restored Elbow"));
        m.dlg->show();
        QTest::mouseClick(m.dlg->vbtexport(4), Qt::LeftButton);
        QVERIFY(m.dlg->chkBackup(1)->isChecked() && !m.dlg->chkBackup(2)->isEnabled());
        m.root.prompter.answers = {Answer::Yes, Answer::Ok};
        QTest::mouseClick(m.dlg->vbtexport(0), Qt::LeftButton);
        QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
        QCOMPARE(m.w->editors()->activeEditor()->txtID(), QString("n3"));
        QVERIFY2(groups().contains("Restored Elbow"), qPrintable(groups()));
        QVERIFY(!m.w->tree()->find("n2"));
    }

    // A restored name list reaches the duct page on screen, which keeps its node.
    void namesReachTheDuctPageOnScreen()
    {
        OnMain m;
        const QStringList tables = {"trunk", "returntnk", "runout", "ReturnRout"};
        for (const QString& t : tables)
            app().NamesDB.exec(QString("INSERT INTO %1 (Name, roworder) VALUES ('Restored Name', 99)").arg(t));
        const QString archive = m.backUp({"settings.mdb", "names.mdb"});
        for (const QString& t : tables)
            app().NamesDB.exec(QString("DELETE FROM %1 WHERE Name='Restored Name'").arg(t));
        NodeClick(m.w->tree()->find("n3"));
        const auto names = [&m] {
            auto* box = m.w->editorArea()->currentWidget()->findChild<QComboBox*>("cmbName");
            QStringList out;
            for (int i = 0; box && i < box->count(); ++i)
                out << box->itemText(i);
            return box ? out : QStringList{"<no name list>"};
        };
        QCOMPARE(names(), QStringList());
        m.root.prompter.answers = {Answer::Yes, Answer::Ok};
        m.restore(archive);
        QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
        QCOMPARE(m.w->editors()->activeEditor()->txtID(), QString("n3"));
        QVERIFY2(names().contains("Restored Name"), qPrintable(names().join('|')));
    }

    // Damage found by Browse or by the restore is one sentence naming the entry or
    // the part of the archive that is wrong, inside the restore's error frame;
    // nothing is restored, and an archive that could not be listed is not said to
    // be without a password. A restore that does not fit the disk names the room
    // kept free.
    void damageToldInTheErrorFrame_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("said");
        const QString frame = "Restore error.\r\nError number: 21\r\nError description: The archive is damaged: ";
        const QString nothing = " Nothing was restored: the databases are as they were.";
        QTest::newRow("local header's CRC, on Browse")
            << "header" << frame + "\\settings.mdb does not match the archive's list of contents.";
        QTest::newRow("local header's time, AES, on Browse")
            << "time" << frame + "\\settings.mdb does not match the archive's list of contents.";
        QTest::newRow("place of the list of contents, on Browse")
            << "offset" << frame + "its end record does not point to its list of contents.";
        QTest::newRow("AES authentication code, on Restore")
            << "code" << frame + "\\settings.mdb fails its authentication code." + nothing;
        QTest::newRow("AES salt of a later entry, on Restore")
            << "salt" << frame + "\\names.mdb fails the password check that \\settings.mdb passed (or it has "
                                 "another password)." + nothing;
        QTest::newRow("more than the disk holds, on Restore")
            << "space" << "Restore error.\r\nError number: 565\r\nError description: The chosen files need "
                          "1073741824.0 MB, and 64.0 MB more are kept free on the disk of the data folder so that the "
                          "program can go on working, but the disk has ";
    }
    void damageToldInTheErrorFrame()
    {
        QFETCH(QString, damage);
        QFETCH(QString, said);
        Dialog d;
        const bool aes = damage == "code" || damage == "time" || damage == "salt";
        const QString archive = d.backUp("a.pbk", aes ? "right" : "");
        QByteArray bytes = readFile(archive);
        const int local = LocalHeaderOf(bytes, "settings.mdb");
        if (damage == "header")
            bytes[local + 14] = char(bytes[local + 14] ^ 1);
        if (damage == "time")
            bytes[local + 10] = char(bytes[local + 10] ^ 4);
        if (damage == "offset") {
            const int end = int(bytes.lastIndexOf(QByteArray("PK\x05\x06", 4)));
            const quint32 listAt = GetLE(bytes, end + 16, 4);
            PutLE32(bytes, end + 16, listAt & (listAt - 1)); // its lowest bit set cleared
        }
        if (damage == "code") { // the last ten bytes of an AES entry
            const auto [data, size] = StoredDataOf(bytes, "settings.mdb");
            bytes[data + size - 3] = char(bytes[data + size - 3] ^ 0x55);
        }
        if (damage == "salt") {
            const int data = StoredDataOf(bytes, "names.mdb").first;
            bytes[data] = char(bytes[data] ^ 0x55);
        }
        if (damage == "space")
            MakeBomb(archive, "loaddata.mdb", readFile(app().DataFolder + "/loaddata.mdb").left(100), quint64(1) << 50);
        else {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        app().SettingsDB.exec("INSERT INTO company (Company) VALUES ('Live Co')");
        d.chooser->answers << archive;
        d.dlg->show();
        QTest::mouseClick(d.dlg->vbtexport(4), Qt::LeftButton);
        const QByteArray live = readFile(app().DataFolder + "/settings.mdb"); // Browse keeps its folder there
        const QByteArray liveJob = readFile(app().DataFolder + "/loaddata.mdb");
        const bool onBrowse = QTest::currentDataTag() && QString(QTest::currentDataTag()).endsWith("on Browse");
        QCOMPARE(d.dlg->vbtexport(0)->isEnabled(), !onBrowse);
        if (onBrowse)
            QVERIFY2(!d.dlg->lblPW()->text().contains("password protected"), qPrintable(d.dlg->lblPW()->text()));
        if (!onBrowse) {
            if (aes)
                QTest::keyClicks(d.dlg->txtPWBox(), "right");
            d.job.data.prompter.answers = {Answer::Yes, Answer::Yes, Answer::Ok};
            QTest::mouseClick(d.dlg->vbtexport(0), Qt::LeftButton);
        }
        QVERIFY2(d.job.data.prompter.texts().last().startsWith(said), qPrintable(d.job.data.prompter.texts().last()));
        if (!said.startsWith("Restore error.\r\nError number: 565"))
            QCOMPARE(d.job.data.prompter.texts().last(), said);
        QVERIFY(app().SettingsDB.isOpen());
        QCOMPARE(readFile(app().DataFolder + "/settings.mdb"), live);
        QCOMPARE(readFile(app().DataFolder + "/loaddata.mdb"), liveJob);
        d.dlg->grab().save(QString("/tmp/plenara-restore-%1.png").arg(damage));
    }

    // An AES entry that fails the password check with the right password opened
    // none before it: the password may be wrong, or that entry damaged. Nothing is
    // restored and the caret waits in the password box.
    void firstEntryFailingThePasswordCheck()
    {
        Dialog d;
        const QString archive = d.backUp("a.pbk", "right");
        QByteArray bytes = readFile(archive);
        const int data = StoredDataOf(bytes, "settings.mdb").first;
        bytes[data + 16] = char(bytes[data + 16] ^ 0x55); // its password check
        {
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        d.browse(archive);
        const auto before = QList<QByteArray>{readFile(app().DataFolder + "/settings.mdb"),
                                              readFile(app().DataFolder + "/loaddata.mdb")};
        d.dlg->show();
        d.dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d.dlg.get()));
        QTest::keyClicks(d.dlg->txtPWBox(), "right");
        d.job.data.prompter.answers = {Answer::Yes, Answer::Yes, Answer::Ok};
        QTest::mouseClick(d.dlg->vbtexport(0), Qt::LeftButton);
        QCOMPARE(d.job.data.prompter.texts().last(),
                 QString("Error: the password provided is not correct (or \\settings.mdb is damaged). Aborting restore."));
        QCOMPARE(QApplication::focusWidget(), d.dlg->txtPWBox());
        QCOMPARE((QList<QByteArray>{readFile(app().DataFolder + "/settings.mdb"),
                                    readFile(app().DataFolder + "/loaddata.mdb")}),
                 before);
    }

    // The last folder cannot be stored (the disk is full): Browse lists the archive
    // all the same and logs the failed write, so that the backup that would free
    // the disk can be restored.
    void browseOnAFullDisk()
    {
        OnMain m;
        const QString archive = m.backUp({"settings.mdb", "names.mdb"});
        for (const char* when : {"INSERT", "UPDATE"})
            app().SettingsDB.exec(QString("CREATE TEMP TRIGGER full_%1 BEFORE %1 ON main.settings "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")
                                      .arg(when));
        m.chooser->answers << archive;
        m.dlg->show();
        QTest::mouseClick(m.dlg->vbtexport(4), Qt::LeftButton);
        QCOMPARE(m.root.prompter.texts(), QStringList());
        QVERIFY(ErrorLogText().contains("Form: frmRestore - Procedure: vbtexport_Click(4)"));
        QVERIFY(ErrorLogText().contains("database or disk is full"));
        QCOMPARE(m.dlg->lblFile()->text(), QString("a.pbk"));
        QVERIFY(m.dlg->chkBackup(0)->isChecked() && m.dlg->vbtexport(0)->isEnabled());
        m.root.prompter.answers = {Answer::Yes, Answer::Ok};
        QTest::mouseClick(m.dlg->vbtexport(0), Qt::LeftButton);
        QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
    }

    // An empty -wal and -shm beside the job database, which SQLite leaves there and
    // never reads in rollback mode, are no sign of another program: the restore goes
    // through, every time.
    void emptyWalBesideTheJobDatabase()
    {
        OnMain m([] {
            for (const char* beside : {"-wal", "-shm"}) {
                QFile f(app().DataFolder + "/loaddata.mdb" + beside);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        });
        const QString archive = m.backUp({"loaddata.mdb"});
        QVERIFY(QFileInfo::exists(app().DataFolder + "/loaddata.mdb-wal"));
        m.chooser->answers << archive;
        m.dlg->show();
        for (int run = 0; run < 2; ++run) {
            m.root.prompter.shown.clear();
            m.root.prompter.answers = {Answer::Yes, Answer::Yes, Answer::Ok};
            if (run == 0)
                QTest::mouseClick(m.dlg->vbtexport(4), Qt::LeftButton);
            QTest::mouseClick(m.dlg->vbtexport(0), Qt::LeftButton);
            QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
        }
    }

    // Restore speaks of changes not saved only when the open job differs from its
    // saved copy: a click on a node and a run of the reports write rows but change
    // nothing; a name or an ESP typed after the save is a change, and so is a duct
    // renamed and left, which sets no entry of its own, and a load system typed on
    // the page on screen; an ESP typed and then saved, or dropped by opening a saved
    // job without saving, is not, nor a name typed and typed back, key by key
    // written into the rows as it is.
    void unsavedChangesOnlyWhenThereAreSome_data()
    {
        QTest::addColumn<QString>("after"); // what follows the save
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("saved") << "saved" << false;
        QTest::newRow("saved and opened") << "opened" << false;
        QTest::newRow("a name typed after the save") << "typed" << true;
        QTest::newRow("an ESP typed after the save") << "ESP" << true;
        QTest::newRow("an ESP typed and saved") << "ESP, saved" << false;
        QTest::newRow("an ESP typed, a saved job opened without saving") << "ESP, opened" << false;
        QTest::newRow("a duct pressed after the save") << "duct pressed" << false;
        QTest::newRow("a duct renamed after the save, its page left") << "duct renamed" << true;
        QTest::newRow("a duct's name typed and typed back") << "duct renamed back" << false;
        QTest::newRow("a load system typed after the save") << "load system" << true;
        QTest::newRow("a name typed and typed back") << "typed back" << false;
    }
    void unsavedChangesOnlyWhenThereAreSome()
    {
        QFETCH(QString, after);
        QFETCH(bool, unsaved);
        OnMain m;
        m.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
        const QString archive = m.backUp({"loaddata.mdb"});
        m.type("Saved Customer", "J-1");
        m.root.prompter.answers = {Answer::Ok};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m.root.prompter.texts(), QStringList{"Saved job J-1 successfully!"});
        if (after == "opened")
            QVERIFY(LoadJob("J-1")); // as File > Open does
        m.click("n1");
        QCOMPARE(m.w->editors()->activeEditor()->formName(), QString("frmSystem"));
        frmReports reports(m.w.get(), [](const ReportChoice&, ReportOutput, QWidget*) {});
        QVERIFY(reports.Form_Load());
        QTest::mouseClick(reports.vaBtn1(0), Qt::LeftButton);
        if (after.startsWith("ESP")) {
            QLineEdit* esp = static_cast<SystemPage*>(m.w->editorArea()->currentWidget())->fpDS3(3)->lineEdit();
            QTest::mouseClick(esp, Qt::LeftButton);
            esp->selectAll();
            QTest::keyClicks(esp, "0.7");
            QTest::keyClick(esp, Qt::Key_Tab);
        }
        if (after == "ESP, saved") {
            m.root.prompter.answers = {Answer::Ok};
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(m.root.prompter.texts().last(), QString("Saved job J-1 successfully!"));
        }
        if (after == "ESP, opened") {
            ActiveBar1_ToolClick("mnuFileOpen");
            frmOpen* open = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<frmOpen*>(top); d && d->isVisible())
                    open = d;
            QVERIFY(open);
            JobListWidget* list = open->jobList();
            for (int r = 0; r < list->model()->rowCount(); ++r)
                if (list->model()->at(r).job == "J-1")
                    list->grid()->setCurrentIndex(list->model()->index(r, 1));
            m.root.prompter.answers = {Answer::No};
            QPointer<frmOpen> guard(open);
            QTest::mouseClick(open->openButton(), Qt::LeftButton);
            QCOMPARE(m.root.prompter.texts().last(), QString("Would you like to save the current job?"));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!guard);
        }
        // A key typed at the end of a box, and taken back when the row says so.
        const auto typeAtEnd = [](QLineEdit* box, bool back) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, "x");
            if (back)
                QTest::keyClick(box, Qt::Key_Backspace);
        };
        if (after == "load system")
            typeAtEnd(m.w->editorArea()->currentWidget()->findChild<QComboBox*>("cmbduct0")->lineEdit(), false);
        if (after.startsWith("duct")) {
            m.click("n3");
            QCOMPARE(m.w->editors()->activeEditor()->formName(), QString("frmTrunk"));
        }
        if (after == "duct renamed") {
            QLineEdit* name = m.w->editorArea()->currentWidget()->findChild<QComboBox*>("cmbName")->lineEdit();
            QTest::mouseClick(name, Qt::LeftButton);
            name->selectAll();
            QTest::keyClicks(name, "Attic");
            m.click("n1");
            QCOMPARE(NodeText(3, "Name"), QString("Attic"));
        }
        if (after == "duct renamed back")
            typeAtEnd(m.w->editorArea()->currentWidget()->findChild<QComboBox*>("cmbName")->lineEdit(), true);
        if (after == "typed") {
            m.click("custinfo");
            QTest::mouseClick(m.cust()->box(0), Qt::LeftButton);
            QTest::keyClicks(m.cust()->box(0), " Jr");
        }
        if (after == "typed back") {
            m.click("custinfo");
            typeAtEnd(m.cust()->box(0), true);
        }
        m.root.prompter.shown.clear();
        m.root.prompter.answers = {Answer::No};
        m.restore(archive);
        const QString question =
            unsaved ? "The open job has changes that are not saved. Restoring \"Job Files\" replaces every job, the "
                      "open one included, and those changes will be lost. Go on?"
                    : "Restoring \"Job Files\" replaces every saved job and the open one with the jobs of the backup. "
                      "Go on?";
        QCOMPARE(m.root.prompter.texts(), (QStringList{question, "Aborted."}));
    }

    // A job without a customer row has no job number: after a restore, and when it
    // is resumed at start-up, Job# is empty as in a new job, so that Save asks for
    // one; never the rows' own key "working".
    void jobWithoutCustomerRowNumber_data()
    {
        QTest::addColumn<bool>("restored");
        QTest::addColumn<QString>("number");
        QTest::newRow("resumed at start") << false << "";
        QTest::newRow("restored") << true << "";
    }
    void jobWithoutCustomerRowNumber()
    {
        QFETCH(bool, restored);
        QFETCH(QString, number);
        std::unique_ptr<OnMain> m;
        if (restored) {
            m = std::make_unique<OnMain>();
            const QString archive = m->backUp({"loaddata.mdb"}); // the fresh job: nodes, no customer row
            m->w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m->w.get()));
            m->type("Typed Customer", "T-1");
            m->root.prompter.answers = {Answer::Yes, Answer::Yes, Answer::Ok};
            m->restore(archive);
            QCOMPARE(m->root.prompter.texts().last(), QString("Restore completed!"));
        } else {
            m = std::make_unique<OnMain>([] {
                writeJob("working");
                app().JobDB.exec("DELETE FROM custdata WHERE Job='working'");
            });
        }
        QVERIFY(m->w->tree()->find("n1"));
        QCOMPARE(m->cust()->jobNumberBox()->text(), number);
    }

    // An archive made before the job database recorded which saved job the working
    // rows came from (no table JobOrigin, or one without a row): the restored open
    // job H3-100 of Okafor takes its own number as its origin, so Job# retyped to
    // Kim's saved job KIM-0502 and Ctrl+S names Kim's job, No the default, and No
    // saves nothing; its own number asks the routine question.
    void restoredArchiveWithoutOrigin_data()
    {
        QTest::addColumn<QString>("origin"); // in the archive: "no table", "no row"
        QTest::addColumn<QString>("typed");  // into Job#; empty: left as restored
        QTest::addColumn<QString>("question");
        const QString kim = "Job KIM-0502 is another saved job, the job of customer Kim, Ann. Do you want to "
                            "replace it with this job?";
        QTest::newRow("no table, another job's number") << "no table" << "KIM-0502" << kim;
        QTest::newRow("table without a row, another job's number") << "no row" << "KIM-0502" << kim;
        QTest::newRow("no table, its own number")
            << "no table" << "" << "Job H3-100 already exists. Do you want to overwrite it?";
    }
    void restoredArchiveWithoutOrigin()
    {
        QFETCH(QString, origin);
        QFETCH(QString, typed);
        QFETCH(QString, question);
        OnMain m;
        m.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
        for (const auto& [job, customer] : {std::pair{"H3-100", "Okafor, Grace"}, std::pair{"KIM-0502", "Kim, Ann"}}) {
            writeJob(job);
            app().JobDB.exec("UPDATE custdata SET Name=?, tempjob=? WHERE Job=?", {customer, job, job});
        }
        QVERIFY(LoadJob("H3-100")); // as File > Open does
        app().JobDB.exec(origin == "no table" ? "DROP TABLE JobOrigin" : "DELETE FROM JobOrigin");
        const QString archive = m.backUp({"loaddata.mdb"});
        m.root.prompter.answers = {Answer::Yes, Answer::Yes, Answer::Ok};
        m.restore(archive);
        QCOMPARE(m.root.prompter.texts().last(), QString("Restore completed!"));
        m.dlg->close();
        QLineEdit* box = m.cust()->jobNumberBox();
        QCOMPARE(box->text(), QString("H3-100"));
        if (!typed.isEmpty()) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, typed);
        }
        const QString target = typed.isEmpty() ? QString("H3-100") : typed;
        const QStringList kept = dump("nodes", target);
        m.root.prompter.shown.clear();
        m.root.prompter.answers = {Answer::No};
        m.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.w.get()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(m.root.prompter.texts(), QStringList{question});
        QCOMPARE(m.root.prompter.shown[0].buttons,
                 question.contains("another") ? Buttons::YesNoDefaultNo : Buttons::YesNo);
        QCOMPARE(dump("nodes", target), kept);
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
