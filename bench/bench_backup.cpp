// Backing up and restoring a data folder whose job database holds about 50 MB.
// The backup (the archive written from the four database files; compaction and
// verification are not part of it) may take at most 1.5 times as long as the zip
// command writing the same files at the same compression level, and at most 1.3
// times as long again with a password. Restoring the unencrypted archive (every
// file extracted, checked and put in place) may take at most 2 times as long as
// extracting it with unzip. The program prints the three ratios.
#include "backup/BackupDatabases.h"
#include "backup/LibZipComponent.h"
#include "backup/RestoreRun.h"
#include "support/BenchHarness.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

using namespace plenara;

namespace {

const QStringList files = {"settings.mdb", "names.mdb", "ductftg.mdb", "loaddata.mdb"};
QString archiveDir;

// Node rows with the texts and numbers a real job holds, until the file is ~50 MB.
void setUpDataFolder(const QString& root)
{
    UseBenchDataFolder(root);
    OpenBenchDatabase(app().JobDB, DbFile::Job);
    OpenBenchDatabase(app().SettingsDB, DbFile::Settings);
    OpenBenchDatabase(app().NamesDB, DbFile::Names);
    OpenBenchDatabase(app().FittingDB, DbFile::Fitting);
    Db& db = app().JobDB;
    QRandomGenerator g(7);
    const char* rooms[] = {"Kitchen", "Living", "Master Bed", "Bed 2", "Bath", "Den", "Hall", "Laundry"};
    for (int batch = 0; QFileInfo(db.path()).size() < 50 * 1024 * 1024 && batch < 1000; ++batch) {
        Transaction tx(db);
        for (int i = batch * 10000; i < (batch + 1) * 10000; ++i)
            db.exec(QStringLiteral("INSERT INTO nodes (Job, Node, Parent, Tag, Name, CFM, Length, ftgtel, DuctDia, "
                                   "Velocity, roomloads) VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
                    {QString::number(1000 + i / 400), i % 400, i % 400 ? QVariant(i % 400 / 10) : QVariant(), QStringLiteral("runout"),
                     QStringLiteral("%1 SR-%2-%3 CFM").arg(QLatin1String(rooms[i % 8])).arg(i % 40).arg(g.bounded(40, 400)),
                     QString::number(g.bounded(40, 400)), 5.0 + g.bounded(55.0), QString::number(g.bounded(10, 120)),
                     g.bounded(4, 14), g.bounded(300, 900),
                     QStringLiteral("%1\t%2\t%3\r\n").arg(g.bounded(1000, 30000)).arg(g.bounded(1000, 30000))
                         .arg(QLatin1String(rooms[i % 8])).repeated(3)});
        tx.commit();
    }
    CloseBackupDatabases();
    app().DuctConvDB.close();
}

QString archive(const char* name)
{
    return archiveDir + QLatin1Char('/') + QLatin1String(name);
}

void zipWith(const QString& password, const QString& path)
{
    LibZipComponent z;
    z.ZipFilename = path;
    z.BaseFolder = app().DataFolder;
    z.Password = password;
    for (const QString& f : files)
        z.AddFilesToProcess(QLatin1Char('\\') + f);
    if (z.Zip() != 0)
        std::fprintf(stderr, "zip failed\n");
}

void run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setWorkingDirectory(app().DataFolder);
    p.start(program, args);
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
}

void BM_Backup(benchmark::State& state)
{
    for (auto _ : state)
        zipWith({}, archive("plain.pbk"));
}

void BM_BackupWithPassword(benchmark::State& state)
{
    for (auto _ : state)
        zipWith(QStringLiteral("a password of some length"), archive("pw.pbk"));
}

void BM_ZipCommand(benchmark::State& state)
{
    for (auto _ : state) {
        QFile::remove(archive("zip.zip"));
        run(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-%1").arg(LibZipComponent::CompressionLevel),
                                               archive("zip.zip")} + files);
    }
}

void BM_Restore(benchmark::State& state)
{
    for (auto _ : state) {
        LibZipComponent z;
        z.ZipFilename = archive("plain.pbk");
        const RestoreResult r = RestoreDatabaseFiles(z, files);
        if (r.code != 0)
            std::fprintf(stderr, "restore failed: %s\n", qPrintable(r.description));
    }
}

void BM_UnzipCommand(benchmark::State& state)
{
    const QString out = archiveDir + QStringLiteral("/unzipped");
    for (auto _ : state)
        run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), archive("plain.pbk"), QStringLiteral("-d"), out});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qapp(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        std::printf("the zip and unzip commands are needed for the comparison\n");
        return 1;
    }
    QTemporaryDir dir;
    QTemporaryDir archives;
    archiveDir = archives.path();
    setUpDataFolder(dir.path());
    zipWith({}, archive("plain.pbk"));
    std::printf("job database: %.1f MB\n", QFileInfo(app().DataFolder + QStringLiteral("/loaddata.mdb")).size() / 1048576.0);

    using Fn = void (*)(benchmark::State&);
    const std::pair<const char*, Fn> all[] = {{"Backup", BM_Backup}, {"BackupWithPassword", BM_BackupWithPassword},
                                              {"ZipCommand", BM_ZipCommand}, {"Restore", BM_Restore},
                                              {"UnzipCommand", BM_UnzipCommand}};
    for (const auto& [name, fn] : all)
        Repeated(benchmark::RegisterBenchmark(name, fn))->Iterations(1)->UseRealTime();
    MedianCollector collector;
    RunBenchmarks(argc, argv, collector);
    collector.ratio("backup / zip command", "Backup", "ZipCommand", 1.5);
    collector.ratio("backup with a password / without", "BackupWithPassword", "Backup", 1.3);
    collector.ratio("restore / unzip command", "Restore", "UnzipCommand", 2);
    ResetAppState();
    return 0;
}
