#include "RestoreRun.h"
#include "ZipComponent.h"
#include "core/AppState.h"
#include "core/CheckTables.h"
#include "core/DesignTree.h"
#include "core/Editor.h"
#include "core/Numbers.h"
#include "core/OurDatabase.h"
#include "core/Schema.h"
#include "core/SettingsRows.h"
#include "core/Startup.h"
#include "core/Trap.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace plenara {

namespace {

DbFile kindOf(const QString& file)
{
    if (file == QLatin1String("settings.mdb"))
        return DbFile::Settings;
    if (file == QLatin1String("names.mdb"))
        return DbFile::Names;
    if (file == QLatin1String("ductftg.mdb"))
        return DbFile::Fitting;
    return DbFile::Job;
}

Db* handleOf(const QString& file)
{
    AppState& a = app();
    switch (kindOf(file)) {
    case DbFile::Settings: return &a.SettingsDB;
    case DbFile::Names: return &a.NamesDB;
    case DbFile::Fitting: return &a.FittingDB;
    default: return &a.JobDB;
    }
}

const QString nothingRestored = QStringLiteral(" Nothing was restored: the databases are as they were.");

RestoreResult failure(int code, const QString& what)
{
    return {code, what + nothingRestored};
}

bool renameOver(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Keeps the live file under a second name without it ever leaving its own.
bool keepAside(const QString& live, const QString& aside)
{
    QFile::remove(aside);
    if (::link(QFile::encodeName(live).constData(), QFile::encodeName(aside).constData()) == 0)
        return true;
    return QFile::copy(live, aside);
}

} // namespace

QStringList RestoreFiles(const QList<bool>& ticked)
{
    static const QList<QStringList> groups = {{QStringLiteral("settings.mdb"), QStringLiteral("names.mdb")},
                                              {QStringLiteral("ductftg.mdb")},
                                              {QStringLiteral("loaddata.mdb")}};
    QStringList out;
    for (int i = 0; i < groups.size() && i < ticked.size(); ++i)
        if (ticked[i])
            out << groups[i];
    return out;
}

RestoreResult RestoreDatabaseFiles(ZipComponent& zip, const QStringList& files)
{
    const QString folder = app().DataFolder;
    QList<QPair<QString, QString>> targets;
    QStringList temps;
    for (const QString& f : files) {
        const QString live = folder + QLatin1Char('/') + f;
        if (handleOf(f)->isOpen())
            return failure(restorecode::DatabasesOpen, QStringLiteral("%1 is still open.").arg(f));
        // A journal beside a live file may hold changes not yet in it; the file is
        // only replaced once SQLite itself has dealt with it.
        for (const char* suffix : {"-wal", "-journal"})
            if (QFileInfo::exists(live + QLatin1String(suffix)))
                return failure(restorecode::LeftoverJournal,
                               QStringLiteral("%1%2 stands beside the database; start the program again so that "
                                              "the database can settle it, then restore.")
                                   .arg(f, QLatin1String(suffix)));
        const QString temp = live + QStringLiteral(".restoring");
        targets << qMakePair(f, temp);
        temps << temp;
    }
    struct Cleanup {
        QStringList paths;
        ~Cleanup()
        {
            for (const QString& p : paths)
                QFile::remove(p);
        }
    } cleanup{temps};
    for (const QString& t : temps)
        QFile::remove(t);

    const int code = zip.Unzip(targets);
    if (code == zipcode::Aborted || code == zipcode::DiskCancelled)
        return {code, {}}; // the user was told, or stopped it
    if (code != 0 && code != zipcode::FilesSkipped)
        return failure(code, zip.GetErrorDescription(ResultCode, code) + QLatin1Char('.'));
    for (int i = 0; i < files.size(); ++i) {
        if (!QFileInfo::exists(temps[i]))
            return failure(restorecode::NotExtracted, QStringLiteral("\\%1 was not extracted.").arg(files[i]));
        const QString reason = NotOurDatabaseReason(temps[i], kindOf(files[i]), files[i]);
        if (!reason.isEmpty())
            return failure(restorecode::NotOurs, reason + QLatin1Char('.'));
    }

    // Every file passed: put them in place. Each live file keeps a second name
    // until all are in, so that any failure puts the old set back.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    QStringList asides, replaced;
    bool ok = true;
    QString why;
    for (int i = 0; i < files.size() && ok; ++i) {
        const QString live = folder + QLatin1Char('/') + files[i];
        const QString aside = live + QStringLiteral(".before-restore-") + stamp;
        const bool hadLive = QFileInfo::exists(live);
        if (hadLive && !keepAside(live, aside)) {
            ok = false;
            why = QStringLiteral("%1 could not be kept aside").arg(files[i]);
            break;
        }
        asides << (hadLive ? aside : QString());
        if (!renameOver(temps[i], live)) {
            ok = false;
            why = QStringLiteral("%1 could not be replaced: %2").arg(files[i], QString::fromLocal8Bit(std::strerror(errno)));
            break;
        }
        replaced << live;
    }
    if (!ok) {
        for (int i = 0; i < asides.size(); ++i) {
            const QString live = folder + QLatin1Char('/') + files[i];
            if (!replaced.contains(live)) {
                // Never replaced: the second name is only a link to the live file.
                if (!asides[i].isEmpty())
                    QFile::remove(asides[i]);
            } else if (!asides[i].isEmpty()) {
                renameOver(asides[i], live);
            } else {
                QFile::remove(live);
            }
        }
        return failure(restorecode::ReplaceFailed, why + QLatin1Char('.'));
    }
    for (const QString& a : asides)
        if (!a.isEmpty())
            QFile::remove(a);
    return {0, {}};
}

void ReloadAfterRestore()
{
    TrapVoid(QStringLiteral("frmRestore"), QStringLiteral("ReloadAfterRestore()"), [] {
        AppState& a = app();
        ReadSettingsCache(); // makes the CalorinPath row when the restored file lacks it
        CheckTables();
        ReadSettingsCache(); // the rows the check added
        const Row company = a.SettingsDB.first(QStringLiteral("SELECT Company FROM company LIMIT 1"));
        a.CompanyName = company.isEmpty() ? QString() : company.value(0).toString();
        const std::optional<QVariant> drag =
            ReadSettingsRow(a.SettingsDB, QStringLiteral("frmSetup"), QStringLiteral("tabletdrag"));
        a.TabletDrag = drag && !IsEmptyValue(*drag) && LeadingNumber(*drag) == 1;

        // What the pages show came from the old files: nothing of it is saved, and
        // every page starts afresh.
        FlagGuard suppress(a.SuppressEvents);
        a.CalorinTempJob.clear();
        a.CalorinJob.clear();
        if (a.editors)
            a.editors->reloadEditors();
        const bool working = a.JobDB.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job='working' LIMIT 1")).isValid();
        if (a.tree) {
            if (working) {
                LoadJob(QStringLiteral("working"));
            } else {
                if (a.editors)
                    a.editors->setJobNumber(QString());
                MakeTree();
                if (TreeNode* cust = a.tree->find(QStringLiteral("custinfo"))) {
                    a.tree->select(cust);
                    NodeClick(cust);
                }
            }
        }
        if (a.editors)
            if (Editor* setup = a.editors->editor(QStringLiteral("frmSetup"))) {
                QString key = QStringLiteral("setup");
                setup->LoadNode(key);
            }
    });
}

} // namespace plenara
