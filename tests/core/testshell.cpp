// The Help menu's documents open from the data folder; an Internet shortcut must
// only ever open a web address, never start a program named in the file. A document
// that cannot be opened is told with its name and the reason, never passed over in
// silence.
#include "support/TestSupport.h"
#include "core/Shell.h"

#include <QFile>
#include <QtTest>

using namespace plenara;

namespace {
// Records every address passed to openUrl and answers with `opens`, so a test sees what would have
// opened and can make the open fail.
struct RecordingShell : Shell {
    QList<QUrl> opened;
    bool opens = true; // false: no program is set up for the document
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return opens;
    }
    // Reports success without recording anything, so only the addresses passed to openUrl appear
    // in `opened`.
    bool startProgram(const QString&, const QStringList&) override { return true; }
};

// On failure, QVERIFY returns from this helper only. The failure is still recorded against the
// running test.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}
} // namespace

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void opensDataFolderFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: the file is missing
        QTest::addColumn<bool>("opens");         // whether the desktop has a program for it
        QTest::addColumn<QString>("opened");     // empty: nothing opens
        QTest::addColumn<QString>("told");       // the reason told, empty: nothing
        // This row uses CRLF line ends, while the program-shortcut row uses bare LF, so both
        // styles are read.
        const QByteArray web = "[InternetShortcut]\r\nURL=https://example.com/updates\r\n";
        // "file" in the opened column means the local-file URL of the written file, built from the
        // data folder in opensDataFolderFiles.
        QTest::newRow("manual") << "/Plenara_Manual.pdf" << QByteArray("%PDF") << true << "file" << "";
        QTest::newRow("web shortcut") << "/Kestrum Software.url" << web << true << "https://example.com/updates" << "";
        QTest::newRow("shortcut to a program")
            << "/Kestrum Software Updates.url" << QByteArray("[InternetShortcut]\nURL=file:///usr/bin/xterm\n") << true
            << "" << "\"Kestrum Software Updates.url\" could not be opened: the shortcut holds no web address.";
        QTest::newRow("shortcut without an address")
            << "/Kestrum Software.url" << QByteArray("[InternetShortcut]\n") << true << ""
            << "\"Kestrum Software.url\" could not be opened: the shortcut holds no web address.";
        // %1 is replaced with the data folder path before the comparison.
        QTest::newRow("missing manual") << "/Plenara_Manual.pdf" << QByteArray() << true << ""
                                        << "\"Plenara_Manual.pdf\" could not be opened: the file is not in the data "
                                           "folder %1.";
        QTest::newRow("missing shortcut") << "/Kestrum Software Updates.url" << QByteArray() << true << ""
                                          << "\"Kestrum Software Updates.url\" could not be opened: the file is not "
                                             "in the data folder %1.";
        // The open is still attempted, so the file URL is recorded; the reason is told because
        // openUrl returned false.
        QTest::newRow("no viewer") << "/Plenara_Manual.pdf" << QByteArray("%PDF") << false << "file"
                                   << "\"Plenara_Manual.pdf\" could not be opened: no program on this computer is "
                                      "set up to open it. It is at %1/Plenara_Manual.pdf.";
        QTest::newRow("no browser") << "/Kestrum Software.url" << web << false << "https://example.com/updates"
                                    << "\"Kestrum Software.url\" could not be opened: no web browser could be "
                                       "started for https://example.com/updates.";
    }
    void opensDataFolderFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(bool, opens);
        QFETCH(QString, opened);
        QFETCH(QString, told);
        test::DataRoot root;
        RecordingShell shell;
        shell.opens = opens;
        // The shell points at a local object, so it is cleared before any QCOMPARE can return
        // early and leave it dangling.
        app().shell = &shell;
        // An empty content column leaves the file unwritten, which is how the missing rows are
        // made.
        if (!content.isEmpty())
            writeFile(root.folder() + file, content);
        ShellOpenDataFile(file);
        app().shell = nullptr;
        if (opened.isEmpty()) {
            QVERIFY(shell.opened.isEmpty());
        } else {
            QCOMPARE(shell.opened.size(), 1);
            // "file" becomes, for example, QUrl::fromLocalFile(folder + "/Plenara_Manual.pdf");
            // any other value is parsed as a URL.
            const QUrl expected = opened == "file" ? QUrl::fromLocalFile(root.folder() + file) : QUrl(opened);
            QCOMPARE(shell.opened[0], expected);
        }
        if (told.isEmpty()) {
            QVERIFY(root.prompter.shown.isEmpty());
        } else {
            // Exactly one message is expected, with %1 filled by the data folder when the text has
            // one.
            QCOMPARE(root.prompter.texts(), QStringList{told.contains("%1") ? told.arg(root.folder()) : told});
            // Every reason this test tells carries the exclamation icon.
            QCOMPARE(root.prompter.shown[0].icon, Icon::Exclamation);
        }
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "testshell.moc"
