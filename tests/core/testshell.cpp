// The Help menu's documents open from the data folder; an Internet shortcut must
// only ever open a web address, never start a program named in the file.
#include "support/TestSupport.h"
#include "core/Shell.h"

#include <QFile>
#include <QtTest>

using namespace plenara;

namespace {
struct RecordingShell : Shell {
    QList<QUrl> opened;
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
    bool startProgram(const QString&, const QStringList&) override { return true; }
};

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
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("opened"); // empty: nothing opens
        QTest::newRow("manual") << "/Plenara_Manual.pdf" << QByteArray("%PDF") << "file";
        QTest::newRow("web shortcut") << "/Kestrum Software.url"
                                      << QByteArray("[InternetShortcut]\r\nURL=https://example.com/updates\r\n")
                                      << "https://example.com/updates";
        QTest::newRow("shortcut to a program") << "/Kestrum Software Updates.url"
                                               << QByteArray("[InternetShortcut]\nURL=file:///usr/bin/xterm\n") << "";
        QTest::newRow("missing shortcut") << "/none.url" << QByteArray() << "";
    }
    void opensDataFolderFiles()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, opened);
        test::DataRoot root;
        RecordingShell shell;
        app().shell = &shell;
        if (!content.isEmpty())
            writeFile(root.folder() + file, content);
        ShellOpenDataFile(file);
        if (opened.isEmpty()) {
            QVERIFY(shell.opened.isEmpty());
        } else {
            QCOMPARE(shell.opened.size(), 1);
            const QUrl expected = opened == "file" ? QUrl::fromLocalFile(root.folder() + file) : QUrl(opened);
            QCOMPARE(shell.opened[0], expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestShell)
#include "testshell.moc"
