// A restore or an import in a process of its own, so that a test can stop it at a
// fault point (PLENARA_FAULT_AT) and start the program afresh after it.
// Arguments: "restore-all" or "restore-job" and the archive, or "import" and the
// older installation's folder. Exits with 0 when the set was replaced.
#include "backup/LibZipComponent.h"
#include "backup/RestoreRun.h"
#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Startup.h"
#include "jobinfo/OldInstallImport.h"

#include <QCoreApplication>
#include <cstdio>

using namespace plenara;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3)
        return 64;
    app().DataFolder = DataFolderPath();
    if (!AcquireInstanceLock())
        return 65;
    QString failure;
    if (args[1] == QLatin1String("import")) {
        const ImportOutcome out = ImportOldDatabases(args[2]);
        failure = out.ok ? QString() : out.reason;
    } else {
        LibZipComponent zip;
        zip.ZipFilename = args[2];
        const bool all = args[1] == QLatin1String("restore-all");
        const RestoreResult r = RestoreDatabaseFiles(zip, RestoreFiles({all, all, true}));
        failure = r.code == 0 ? QString() : r.description;
    }
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "%s\n", qPrintable(failure));
    return 1;
}
