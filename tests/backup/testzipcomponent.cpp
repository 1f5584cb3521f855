// The archive component must give back exactly what it was given: entries in the
// order added under their plain names, AES-256 on every entry written with a
// password, traditionally encrypted archives of the zip command read too, a
// damaged byte or an AES authentication code that does not match caught by a test
// with data and told as damage to the entry, a wrong password reported as reason
// 106, and no partial file left behind by a failed extraction or an abort. A cut
// short archive, a name twice, a wrong password that slips past its check and a
// full disk are each told as what they are, and an entry that yields more than it
// declares (or declares nothing) is stopped there.
#include "support/ArchiveBytes.h"
#include "backup/LibZipComponent.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace plenara;
using namespace plenara::test;

namespace {

struct Recorder : ZipEvents {
    QStringList log;
    ZipComponent* abortOn = nullptr; // sets the abort flag at the first skip
    int abortAtPercent = -1;
    ZipComponent* component = nullptr;
    void FileStatus(const QString& name) override { log << "file " + name; }
    void GlobalStatus(qint64 total, qint64 done, int percent) override
    {
        log << QString("global %1 %2 %3").arg(done).arg(total).arg(percent);
        if (component && abortAtPercent >= 0 && percent >= abortAtPercent)
            component->Abort = true;
    }
    void SkippingFile(const QString& name, bool encrypted, int reason) override
    {
        log << QString("skip %1 %2 %3").arg(name).arg(encrypted).arg(reason);
        if (abortOn)
            abortOn->Abort = true;
    }
};

QByteArray content(int size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator g(seed);
    // Half random, half repeated text: something to compress and something not.
    for (int i = 0; i < size; ++i)
        b[i] = i % 2 ? char(g.generate() & 0xff) : char('a' + i % 7);
    return b;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QStringList names = {"settings.mdb", "names.mdb", "ductftg.mdb", "loaddata.mdb"};

struct Folder {
    QTemporaryDir dir;
    QString src, out, archive;
    Folder()
    {
        src = dir.path() + "/data";
        out = dir.path() + "/out";
        QDir().mkpath(src);
        QDir().mkpath(out);
        archive = dir.path() + "/backup.pbk";
        for (int i = 0; i < names.size(); ++i)
            writeFile(src + "/" + names[i], content(20000 + 70000 * i, i + 1));
    }
    void setUp(LibZipComponent& z, const QString& password = {}) const
    {
        z.ZipFilename = archive;
        z.BaseFolder = src;
        z.Password = password;
        for (const QString& n : names)
            z.AddFilesToProcess("\\" + n);
    }
    QList<QPair<QString, QString>> targets(const QStringList& which = names) const
    {
        QList<QPair<QString, QString>> t;
        for (const QString& n : which)
            t << qMakePair("\\" + n, out + "/" + n);
        return t;
    }
};

QList<int> encryptionMethods(const QString& archive)
{
    QList<int> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        out << st.encryption_method;
    }
    zip_discard(z);
    return out;
}

} // namespace

class TestZipComponent : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "";
        QTest::newRow("with a password") << "s3cret &Ü";
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        Folder f;
        LibZipComponent z;
        Recorder rec;
        z.setEvents(&rec);
        f.setUp(z, password);
        QCOMPARE(z.Zip(), 0);
        QCOMPARE(rec.log.first(), QString("file \\settings.mdb"));
        QVERIFY(rec.log.contains("file \\loaddata.mdb"));
        QCOMPARE(rec.log.last(), QString("global 4 4 100"));

        int result = -1;
        const QList<ZipEntry> list = z.ListZipContents(result);
        QCOMPARE(result, 0);
        QStringList listed;
        for (const ZipEntry& e : list) {
            listed << e.name;
            QCOMPARE(e.encrypted, !password.isEmpty());
        }
        QCOMPARE(listed, names); // stored plain, in the order added
        QCOMPARE(encryptionMethods(f.archive),
                 QList<int>(4, password.isEmpty() ? ZIP_EM_NONE : ZIP_EM_AES_256));

        QCOMPARE(z.TestZipFile(true), 0);
        rec.log.clear();
        QCOMPARE(z.Unzip(f.targets()), 0);
        for (const QString& n : names)
            QCOMPARE(readFile(f.out + "/" + n), readFile(f.src + "/" + n));
        QCOMPARE(rec.log.last(), QString("global 4 4 100"));
    }

    void wrongOrMissingPassword_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("abort");
        QTest::addColumn<int>("result");
        QTest::newRow("wrong, aborted") << "nope" << true << int(zipcode::Aborted);
        QTest::newRow("missing, aborted") << "" << true << int(zipcode::Aborted);
        QTest::newRow("wrong, left to go on") << "nope" << false << int(zipcode::FilesSkipped);
    }
    void wrongOrMissingPassword()
    {
        QFETCH(QString, given);
        QFETCH(bool, abort);
        QFETCH(int, result);
        Folder f;
        LibZipComponent z;
        f.setUp(z, "right");
        QCOMPARE(z.Zip(), 0);
        Recorder rec;
        rec.abortOn = abort ? &z : nullptr;
        z.setEvents(&rec);
        z.Password = given;
        QCOMPARE(z.Unzip(f.targets()), result);
        QCOMPARE(rec.log.filter("skip").first(), QString("skip \\settings.mdb 1 106"));
        QCOMPARE(rec.log.filter("skip").size(), abort ? 1 : 4);
        QVERIFY(QDir(f.out).isEmpty());
    }

    // An AES entry whose salt or password-check bytes are damaged fails the password
    // check as a wrong password would. For the first entry the user is asked for
    // the password again (reason 106); once an entry has opened with the password,
    // a later one that fails the check is damaged (or has another password), and
    // nothing is extracted.
    void passwordCheckFailing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("at"); // in the entry's stored data: 0 the salt, 16 the password check
        QTest::newRow("first entry's salt") << "settings.mdb" << 0;
        QTest::newRow("first entry's password check") << "settings.mdb" << 16;
        QTest::newRow("later entry's salt") << "names.mdb" << 0;
        QTest::newRow("later entry's password check") << "names.mdb" << 16;
    }
    void passwordCheckFailing()
    {
        QFETCH(QString, entry);
        QFETCH(int, at);
        Folder f;
        LibZipComponent z;
        f.setUp(z, "right");
        QCOMPARE(z.Zip(), 0);
        QByteArray bytes = readFile(f.archive);
        const int data = StoredDataOf(bytes, entry.toUtf8()).first;
        bytes[data + at] = char(bytes[data + at] ^ 0x20);
        writeFile(f.archive, bytes);
        Recorder rec;
        rec.abortOn = &z;
        z.setEvents(&rec);
        const bool first = entry == "settings.mdb";
        for (bool extract : {true, false}) {
            rec.log.clear();
            const int code = extract ? z.Unzip(f.targets()) : z.TestZipFile(true);
            QCOMPARE(code, first ? int(zipcode::Aborted) : int(zipcode::Damaged));
            QCOMPARE(rec.log.filter("skip"), first ? QStringList{"skip \\settings.mdb 1 106"} : QStringList());
            if (!first)
                QCOMPARE(z.GetErrorDescription(ResultCode, code),
                         QString("The archive is damaged: \\names.mdb fails the password check that \\settings.mdb "
                                 "passed (or it has another password)"));
        }
        QVERIFY(!QFile::exists(f.out + "/names.mdb"));
    }

    void traditionalEncryptionFromZipCommand()
    {
        if (QStandardPaths::findExecutable("zip").isEmpty())
            QSKIP("the zip command is not installed");
        Folder f;
        QProcess p;
        p.setWorkingDirectory(f.src);
        p.start("zip", {"-q", "-P", "old pass", f.archive, "settings.mdb", "loaddata.mdb"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(encryptionMethods(f.archive), QList<int>({ZIP_EM_TRAD_PKWARE, ZIP_EM_TRAD_PKWARE}));
        LibZipComponent z;
        z.ZipFilename = f.archive;
        int result = -1;
        const auto list = z.ListZipContents(result);
        QCOMPARE(list.size(), 2);
        QVERIFY(list[0].encrypted);
        z.Password = "old pass";
        QCOMPARE(z.Unzip(f.targets({"loaddata.mdb", "settings.mdb"})), 0);
        QCOMPARE(readFile(f.out + "/loaddata.mdb"), readFile(f.src + "/loaddata.mdb"));
        QCOMPARE(readFile(f.out + "/settings.mdb"), readFile(f.src + "/settings.mdb"));
    }

    // A damaged byte, and an AES entry's authentication code that does not match,
    // are caught by a test with data (the backup's verification) and by extracting,
    // told as damage to the entry.
    void damageCaughtByTestWithData_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("what"); // empty: whatever the data shows
        QTest::newRow("compressed byte") << "" << "byte" << "";
        QTest::newRow("compressed byte, AES") << "s3cret" << "byte" << "";
        QTest::newRow("authentication code, AES") << "s3cret" << "code" << "fails its authentication code";
    }
    void damageCaughtByTestWithData()
    {
        QFETCH(QString, password);
        QFETCH(QString, damage);
        QFETCH(QString, what);
        Folder f;
        LibZipComponent z;
        f.setUp(z, password);
        QCOMPARE(z.Zip(), 0);
        QByteArray bytes = readFile(f.archive);
        // Inside the last (largest) entry's data, far from every header.
        const auto [data, size] = StoredDataOf(bytes, "loaddata.mdb");
        const int at = damage == "code" ? data + size - 3 : data + size / 2;
        bytes[at] = char(bytes[at] ^ 0x55);
        writeFile(f.archive, bytes);
        QCOMPARE(z.TestZipFile(false), 0);
        for (bool extract : {false, true}) {
            const int code = extract ? z.Unzip(f.targets()) : z.TestZipFile(true);
            QCOMPARE(code, int(zipcode::Damaged));
            const QString said = z.GetErrorDescription(ResultCode, code);
            QVERIFY2(said.startsWith("The archive is damaged: \\loaddata.mdb "), qPrintable(said));
            if (!what.isEmpty())
                QCOMPARE(said, "The archive is damaged: \\loaddata.mdb " + what);
        }
        QVERIFY(!QFile::exists(f.out + "/loaddata.mdb")); // the cut-short file is gone
    }

    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("not an archive") << "garbage" << int(ZIP_ER_NOZIP);
        QTest::newRow("no such archive") << "missing" << int(ZIP_ER_NOENT);
        QTest::newRow("entry not in the archive") << "entry" << int(zipcode::EntryMissing);
        QTest::newRow("target cannot be created") << "nofolder" << int(ZIP_ER_WRITE);
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(int, result);
        Folder f;
        LibZipComponent z;
        f.setUp(z);
        QCOMPARE(z.Zip(), 0);
        auto targets = f.targets();
        if (kind == "garbage")
            writeFile(f.archive, "this is no zip file at all, just text that is long enough");
        if (kind == "missing")
            QFile::remove(f.archive);
        if (kind == "entry")
            targets << qMakePair(QString("\\other.mdb"), f.out + "/other.mdb");
        if (kind == "nofolder")
            targets[2].second = f.out + "/gone/ductftg.mdb";
        QCOMPARE(z.Unzip(targets), result);
        if (kind == "nofolder") // what was written before the failure is the caller's to clear
            QCOMPARE(QDir(f.out).entryList(QDir::Files), QStringList({"names.mdb", "settings.mdb"}));
        if (kind != "entry" && kind != "nofolder")
            QVERIFY(QDir(f.out).isEmpty());
    }

    void fileThatCannotBeAddedFailsTheZip()
    {
        Folder f;
        LibZipComponent z;
        f.setUp(z);
        QFile::remove(f.src + "/names.mdb");
        QCOMPARE(z.Zip(), int(ZIP_ER_OPEN));
        QVERIFY(z.GetErrorDescription(ResultCode, ZIP_ER_OPEN).contains("\\names.mdb"));
        QVERIFY(!QFile::exists(f.archive));
    }

    void abortWhileWritingLeavesNoArchive()
    {
        Folder f;
        LibZipComponent z;
        Recorder rec;
        rec.component = &z;
        rec.abortAtPercent = 30;
        z.setEvents(&rec);
        f.setUp(z);
        QCOMPARE(z.Zip(), int(zipcode::Aborted));
        QVERIFY(!QFile::exists(f.archive));
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), QStringList());
    }

    // What Browse and the restore say of an archive that is not whole.
    void damagedArchivesNamedAsSuch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("cut short") << "truncated" << int(zipcode::Truncated)
                                   << "The archive is incomplete or damaged: its end is missing";
        QTest::newRow("an entry name twice") << "duplicate" << int(zipcode::DuplicateEntry)
                                             << "The archive holds an entry name twice (it is damaged or was altered): "
                                                "\\loaddata.mdb";
        QTest::newRow("no archive at all") << "text" << int(ZIP_ER_NOZIP) << "Not a backup archive (not a ZIP file)";
        QTest::newRow("a local header's time") << "time" << int(zipcode::Damaged)
                                               << "The archive is damaged: \\loaddata.mdb does not match the "
                                                  "archive's list of contents";
        // A bit of the list's place in the end record cleared or set: the end is
        // there, it points elsewhere.
        for (const char* way : {"lowered", "raised"})
            QTest::newRow(qPrintable(QString("the list's place %1").arg(way)))
                << QString("offset %1").arg(way) << int(zipcode::Damaged)
                << "The archive is damaged: its end record does not point to its list of contents";
    }
    void damagedArchivesNamedAsSuch()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        QFETCH(QString, description);
        Folder f;
        LibZipComponent z;
        f.setUp(z);
        z.FilesToProcess = {"\\ductftg.mdb", "\\loaddata.mdb"};
        QFile::copy(f.src + "/loaddata.mdb", f.src + "/loaddata.mdX");
        if (kind == "duplicate")
            z.AddFilesToProcess("\\loaddata.mdX");
        QCOMPARE(z.Zip(), 0);
        QByteArray bytes = readFile(f.archive);
        if (kind == "truncated")
            bytes.truncate(bytes.size() / 2);
        if (kind == "duplicate")
            bytes.replace("loaddata.mdX", "loaddata.mdb");
        if (kind == "text")
            bytes = "Dear customer, this is a letter.";
        if (kind == "time")
            bytes[LocalHeaderOf(bytes, "loaddata.mdb") + 10] ^= 0x04;
        if (kind.startsWith("offset")) {
            const int end = int(bytes.lastIndexOf(QByteArray("PK\x05\x06", 4)));
            const quint32 listAt = GetLE(bytes, end + 16, 4);
            quint32 bit = 16;
            while (bool(listAt & bit) != kind.endsWith("lowered"))
                bit <<= 1;
            PutLE32(bytes, end + 16, listAt ^ bit);
        }
        writeFile(f.archive, bytes);
        int result = 0;
        z.ListZipContents(result);
        QCOMPARE(result, code);
        QCOMPARE(z.GetErrorDescription(ResultCode, result), description);
        QCOMPARE(z.Unzip(f.targets({"loaddata.mdb"})), code);
        QCOMPARE(z.GetErrorDescription(ResultCode, code), description);
        QVERIFY(QDir(f.out).isEmpty());
    }

    // One wrong traditional password in 256 passes the one-byte check of the entry's
    // header; only its data then shows the password wrong.
    void wrongTraditionalPasswordPassingItsCheck()
    {
        if (QStandardPaths::findExecutable("zip").isEmpty())
            QSKIP("the zip command is not installed");
        Folder f;
        QProcess p;
        p.setWorkingDirectory(f.src);
        p.start("zip", {"-q", "-P", "right", f.archive, "settings.mdb"});
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitCode(), 0);
        const QString wrong = PasswordPassingCheck(f.archive);
        QVERIFY(!wrong.isEmpty());
        LibZipComponent z;
        Recorder rec;
        z.setEvents(&rec);
        z.ZipFilename = f.archive;
        z.Password = wrong;
        QCOMPARE(z.Unzip(f.targets({"settings.mdb"})), int(zipcode::PasswordMayBeWrong));
        const QString said = z.GetErrorDescription(ResultCode, zipcode::PasswordMayBeWrong);
        QVERIFY2(said.startsWith("The archive is damaged: \\settings.mdb "), qPrintable(said));
        QVERIFY2(said.endsWith(" (or the password given is wrong)"), qPrintable(said));
        QVERIFY(rec.log.filter("skip").isEmpty());
        QVERIFY(QDir(f.out).isEmpty());
    }

    // A disk that takes no more is said once: the component's text, then the
    // system's reason (a file-size limit in a child stands in for a full disk).
    void writeErrorSaidOnce()
    {
        Folder f;
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{64 * 1024, 64 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            LibZipComponent z;
            f.setUp(z);
            const int code = z.Zip();
            const QByteArray said = QByteArray::number(code) + ' ' + z.GetErrorDescription(ResultCode, code).toUtf8();
            [[maybe_unused]] const auto n = write(fds[1], said.constData(), size_t(said.size()));
            _exit(0);
        }
        close(fds[1]);
        QByteArray said;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            said.append(buf, int(n));
        close(fds[0]);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QCOMPARE(QString::fromUtf8(said), QString("%1 Write error: File too large").arg(ZIP_ER_WRITE));
        QVERIFY(!QFile::exists(f.archive));
    }

    // An entry that says it is 4 KB (or empty) but unpacks to 2 MB stops at its word.
    void entryLongerThanDeclaredIsStopped_data()
    {
        QTest::addColumn<bool>("extract");
        QTest::addColumn<int>("declared");
        QTest::newRow("extracting") << true << 4096;
        QTest::newRow("testing") << false << 4096;
        QTest::newRow("extracting, declared empty") << true << 0;
        QTest::newRow("testing, declared empty") << false << 0;
    }
    void entryLongerThanDeclaredIsStopped()
    {
        QFETCH(bool, extract);
        QFETCH(int, declared);
        Folder f;
        writeFile(f.src + "/loaddata.mdb", QByteArray(2 * 1024 * 1024, 'x'));
        LibZipComponent z;
        f.setUp(z);
        QCOMPARE(z.Zip(), 0);
        QByteArray bytes = readFile(f.archive);
        DeclareSize(bytes, "loaddata.mdb", quint32(declared));
        writeFile(f.archive, bytes);
        qint64 largest = 0;
        struct Sizes : ZipEvents {
            QString path;
            qint64* largest;
            void GlobalStatus(qint64, qint64, int) override
            {
                *largest = qMax(*largest, QFileInfo(path).size());
            }
        } sizes;
        sizes.path = f.out + "/loaddata.mdb";
        sizes.largest = &largest;
        z.setEvents(&sizes);
        const int code = extract ? z.Unzip(f.targets({"loaddata.mdb"})) : z.TestZipFile(true);
        QCOMPARE(code, int(ZIP_ER_INCONS));
        QCOMPARE(z.GetErrorDescription(ResultCode, code),
                 QString("The archive is damaged: \\loaddata.mdb holds more data than it declares"));
        QVERIFY2(largest <= declared, qPrintable(QString::number(largest)));
        QVERIFY(!QFile::exists(sizes.path));
    }

    void entryNamesInAnyForm()
    {
        QVERIFY(SameEntry("\\SETTINGS.MDB", "settings.mdb"));
        QVERIFY(SameEntry("/settings.mdb", "\\settings.mdb"));
        QVERIFY(!SameEntry("../settings.mdb", "settings.mdb"));
        QCOMPARE(ShownEntryName("settings.mdb"), QString("\\settings.mdb"));
    }
};

QTEST_GUILESS_MAIN(TestZipComponent)
#include "testzipcomponent.moc"
