// The archive component's events must reach the contractor as the right prompt
// in each dialog: the disk prompts (full disk while writing, another disk, the
// first disk), what OK and Cancel answer, the skip messages, and the wrong
// password that aborts a restore. A fake component raises the events.
#include "support/TestSupport.h"
#include "gui/backup/BackupDialog.h"
#include "gui/backup/RestoreDialog.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// Every archive operation of FakeZip reports 0 and does nothing. The two helpers raise the
// InsertDisk and SkippingFile events through events() straight away, so the dialog's handlers run
// without any archive on disk.
struct FakeZip : ZipComponent {
    int Zip() override { return 0; }
    int TestZipFile(bool) override { return 0; }
    QList<ZipEntry> ListZipContents(int& result) override { result = 0; return {}; }
    int Unzip(const QList<QPair<QString, QString>>&) override { return 0; }
    // goOn is passed by reference, so the handler's answer lands in the caller's flag, which
    // diskPrompts compares with the goOn column.
    void disk(int n, bool& goOn) { events()->InsertDisk(n, goOn); }
    void skip(const QString& name, bool encrypted, int reason) { events()->SkippingFile(name, encrypted, reason); }
};

// NoChooser answers every file question with an empty string; these tests never browse.
struct NoChooser : FileChooser {
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace

class TestArchiveEvents : public QObject {
    Q_OBJECT
private slots:
    // backup picks frmBackup or frmRestore. writing sets CurrentOperation to Zipping or Unzipping.
    // disk is the number sent with the event, and ok is the one answer queued for the prompter.
    // texts lists every prompt expected, in order, and goOn is the flag expected back.
    void diskPrompts_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("writing");
        QTest::addColumn<int>("disk");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("goOn");
        const QString full = "The current disk is full. Please remove it and label it disk 1, then insert a new disk.";
        QTest::newRow("backup, disk full, OK") << true << true << 2 << true << QStringList{full} << true;
        // Cancel on a full disk shows a second message after the prompt and leaves the flag false.
        QTest::newRow("backup, disk full, Cancel") << true << true << 2 << false
                                                   << QStringList{full, "Backup cancelled."} << false;
        QTest::newRow("backup, another disk") << true << false << 3 << true
                                              << QStringList{"A different disk is required.\r\nPlease insert disk 3, then click OK."}
                                              << true;
        // For restore, disk 0 asks for the first disk and names no number.
        QTest::newRow("restore, first disk, Cancel") << false << false << 0 << false
                                                     << QStringList{"Please insert the first disk, then click OK."} << false;
        QTest::newRow("restore, another disk") << false << false << 2 << true
                                               << QStringList{"Another disk is required.\r\nPlease insert disk 2, then click OK."}
                                               << true;
    }
    void diskPrompts()
    {
        QFETCH(bool, backup);
        QFETCH(bool, writing);
        QFETCH(int, disk);
        QFETCH(bool, ok);
        QFETCH(QStringList, texts);
        QFETCH(bool, goOn);
        DataRoot root;
        root.openAll();
        // fake keeps a raw pointer because the ownership of zip moves into the dialog; the pointer
        // stays valid while dlg lives, which is to the end of the test.
        auto zip = std::make_unique<FakeZip>();
        FakeZip* fake = zip.get();
        std::unique_ptr<QDialog> dlg;
        if (backup)
            dlg = std::make_unique<frmBackup>(nullptr, std::move(zip), std::make_unique<NoChooser>());
        else
            dlg = std::make_unique<frmRestore>(nullptr, std::move(zip), std::make_unique<NoChooser>());
        // Clearing here leaves texts() holding only the prompts raised by the event below.
        root.prompter.shown.clear();
        root.prompter.answers.push_back(ok ? Answer::Ok : Answer::Cancel);
        fake->CurrentOperation = writing ? ZipOperation::Zipping : ZipOperation::Unzipping;
        // flag starts false, so on the OK rows the handler itself must set it to true.
        bool flag = false;
        fake->disk(disk, flag);
        QCOMPARE(root.prompter.texts(), texts);
        // Only the first prompt's buttons and icon are checked; on the Cancel row the second
        // message is compared by its text alone.
        QCOMPARE(root.prompter.shown.first().buttons, Buttons::OkCancel);
        QCOMPARE(root.prompter.shown.first().icon, Icon::Information);
        QCOMPARE(flag, goOn);
    }

    void skippedFiles_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("aborted");
        const QString plain = "Skipping file: \\names.mdb\r\nReason: ";
        // Reason 106 on an encrypted entry during a restore is the only row that aborts. Its
        // message names the entry, and the fake's Abort flag must come back true.
        QTest::newRow("restore, wrong password") << false << true << 106
                                                 << "Error: the password provided is not correct (or \\names.mdb is "
                                                    "damaged). Aborting restore."
                                                 << true;
        // The same reason on an unencrypted entry is only a skip notice: plain followed by the
        // reason's text.
        QTest::newRow("restore, 106 on a plain entry") << false << false << 106
                                                       << plain + "The password given does not open the file" << false;
        QTest::newRow("restore, other reason") << false << true << 7 << plain + "CRC error: the data is damaged (or the password is wrong)"
                                               << false;
        QTest::newRow("backup, 106") << true << true << 106 << plain + "The password given does not open the file" << false;
    }
    void skippedFiles()
    {
        QFETCH(bool, backup);
        QFETCH(bool, encrypted);
        QFETCH(int, reason);
        QFETCH(QString, text);
        QFETCH(bool, aborted);
        DataRoot root;
        root.openAll();
        auto zip = std::make_unique<FakeZip>();
        FakeZip* fake = zip.get();
        std::unique_ptr<QDialog> dlg;
        if (backup)
            dlg = std::make_unique<frmBackup>(nullptr, std::move(zip), std::make_unique<NoChooser>());
        else
            dlg = std::make_unique<frmRestore>(nullptr, std::move(zip), std::make_unique<NoChooser>());
        root.prompter.shown.clear();
        fake->skip("\\names.mdb", encrypted, reason);
        QCOMPARE(root.prompter.texts(), QStringList{text});
        // Abort is read back from the fake, where the handler sets it on the aborting row.
        QCOMPARE(fake->Abort, aborted);
    }
};

QTEST_MAIN(TestArchiveEvents)
#include "testarchiveevents.moc"
