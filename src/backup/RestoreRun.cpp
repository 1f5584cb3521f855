#include "RestoreRun.h"
#include "ZipComponent.h"
#include "BackupState.h"
#include "core/AppState.h"
#include "core/DatabaseSet.h"
#include "core/DbJournal.h"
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
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStorageInfo>

#include <memory>
#include <vector>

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

// Room kept free on the data folder's disk beyond the restored files.
constexpr qint64 FreeSpaceMargin = 64LL * 1024 * 1024;

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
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
        if (handleOf(f)->isOpen())
            return failure(restorecode::DatabasesOpen, QStringLiteral("%1 is still open.").arg(f));
        // A link stays a link: the file it leads to is replaced in its own folder.
        const QString live = folder + QLatin1Char('/') + f;
        const BrokenLink link = BrokenDatabaseLink(live);
        if (link.kind != BrokenLink::None)
            return failure(restorecode::ReplaceFailed, BrokenLinkSentence(live, link) + QLatin1Char('.'));
        temps << DatabasePlace(live) + QStringLiteral(".restoring");
        targets << qMakePair(f, temps.last());
    }
    // What a crash left beside a live file is settled first; a file another
    // program is writing is refused, and from here until the set is in place no
    // other program begins to write one (its commit would go into a file that is
    // replaced).
    std::vector<std::unique_ptr<WriterLock>> locks;
    for (const QString& f : files) {
        locks.push_back(std::make_unique<WriterLock>(folder + QLatin1Char('/') + f));
        if (locks.back()->held()) {
            QString held = HeldDatabaseClause(locks.back()->place(), locks.back()->stays());
            held[0] = held[0].toUpper();
            return failure(restorecode::LeftoverJournal,
                           held + QStringLiteral(". Close the program that uses it, then restore again."));
        }
    }

    // What the chosen files declare must fit, before anything is written.
    int code = 0;
    const QList<ZipEntry> entries = zip.ListZipContents(code);
    if (code != 0)
        return failure(code, zip.ErrorSentence(code));
    // Each file lands on the disk its name leads to: a database that is a link may
    // lie on another disk than the data folder.
    QMap<QString, qint64> neededOn;   // a disk's root, the bytes to land there
    QMap<QString, QString> folderOn;  // a disk's root, a folder of it for the words
    for (const ZipEntry& e : entries) {
        for (const QString& f : files)
            if (SameEntry(e.name, f)) {
                const QString place = QFileInfo(DatabasePlace(folder + QLatin1Char('/') + f)).absolutePath();
                const QString root = QStorageInfo(place).rootPath();
                neededOn[root] += e.size;
                if (!folderOn.contains(root) || place == folder)
                    folderOn[root] = place;
            }
    }
    for (auto it = neededOn.cbegin(); it != neededOn.cend(); ++it) {
        const QString on = folderOn.value(it.key());
        const qint64 available = QStorageInfo(on).bytesAvailable();
        if (available >= 0 && it.value() > available - FreeSpaceMargin)
            return failure(restorecode::NoSpace,
                           QStringLiteral("The chosen files need %1, and %2 more are kept free on the disk of %3 so "
                                          "that the program can go on working, but the disk has %4 free. Make room "
                                          "on that disk, then restore again.")
                               .arg(megabytes(it.value()), megabytes(FreeSpaceMargin),
                                    on == folder ? QStringLiteral("the data folder") : QDir::toNativeSeparators(on),
                                    megabytes(qMax<qint64>(0, available))));
    }

    struct Cleanup {
        QStringList paths;
        ZipComponent& zip;
        ~Cleanup()
        {
            zip.CheckEntry = nullptr;
            for (const QString& p : paths)
                QFile::remove(p);
        }
    } cleanup{temps, zip};
    for (const QString& t : temps)
        QFile::remove(t);
    // An entry's head must be a database of the length it declares before a byte
    // of it is written.
    zip.CheckEntry = [](const QString& name, const QByteArray& head, qint64 size) {
        return DatabaseHeadReason(head, size, PlainEntryName(name));
    };
    code = zip.Unzip(targets);
    if (code == zipcode::Aborted || code == zipcode::DiskCancelled)
        return {code, {}}; // the user was told, or stopped it
    if (code == zipcode::EntryRefused)
        return failure(restorecode::NotOurs, zip.LastDetail() + QLatin1Char('.'));
    if (code != 0 && code != zipcode::FilesSkipped)
        return failure(code, zip.ErrorSentence(code));
    QList<SetFile> set;
    for (int i = 0; i < files.size(); ++i) {
        if (!QFileInfo::exists(temps[i]))
            return failure(restorecode::NotExtracted, QStringLiteral("\\%1 was not extracted.").arg(files[i]));
        const QString reason = NotOurDatabaseReason(temps[i], kindOf(files[i]), files[i]);
        if (!reason.isEmpty())
            return failure(restorecode::NotOurs, reason + QLatin1Char('.'));
        set << SetFile{files[i], files[i] + QStringLiteral(".restoring")};
    }

    // Every file passed: they replace the live ones as one set.
    const SetOutcome outcome = ReplaceDatabaseSet(SetOperation::Restore, zip.ZipFilename, set);
    switch (outcome.state) {
    case SetOutcome::Done:
        return {0, {}};
    case SetOutcome::Unchanged:
    case SetOutcome::PutBack:
        return failure(restorecode::ReplaceFailed, outcome.reason + QLatin1Char('.'));
    case SetOutcome::Stuck:
        break;
    }
    return {restorecode::PutBackFailed,
            outcome.reason
                + QStringLiteral(". The databases will be put back as they were before the restore at the next start; "
                                 "the program ends now without opening them.")};
}

namespace {

// The restored job database replaces the open job: every page starts afresh from
// it, and nothing the pages showed of the old job is saved.
void reloadJob()
{
    AppState& a = app();
    FlagGuard suppress(treeState().SuppressEvents);
    treeState().CalorinTempJob.clear();
    treeState().CalorinJob.clear();
    if (a.editors)
        a.editors->reloadEditors();
    const bool working = a.JobDB.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job='working' LIMIT 1")).isValid();
    if (!a.tree)
        return;
    if (working) {
        LoadJob(QStringLiteral("working"));
        // The restored job is linked again by the user, as an opened one is: the
        // number it was saved under need not be a load job's.
        treeState().CalorinTempJob.clear();
        treeState().CalorinJob.clear();
        // Without a customer row the job has no number yet, as a new job has none.
        const bool customer =
            a.JobDB.scalar(QStringLiteral("SELECT 1 FROM custdata WHERE Job='working' LIMIT 1")).isValid();
        if (!customer && a.editors)
            a.editors->setJobNumber(QString());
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

// The node page on screen (not the customer page), or nullptr.
Editor* shownNodePage()
{
    AppState& a = app();
    Editor* shown = a.editors ? a.editors->activeEditor() : nullptr;
    if (!shown || !a.tree || shown->formName() == QLatin1String("frmCustInfo"))
        return nullptr;
    const QString key = shown->txtID();
    return key.startsWith(QLatin1Char('n')) && a.tree->find(key) ? shown : nullptr;
}

} // namespace

void ReloadAfterRestore(const QStringList& files)
{
    TrapVoid(QStringLiteral("frmRestore"), QStringLiteral("ReloadAfterRestore()"), [&] {
        AppState& a = app();
        ReadSettingsCache(); // makes the CalorinPath row when the restored file lacks it
        CheckTables();
        ReadSettingsCache(); // the rows the check added
        const Row company = a.SettingsDB.first(QStringLiteral("SELECT Company FROM company LIMIT 1"));
        backupState().CompanyName = company.isEmpty() ? QString() : company.value(0).toString();
        const std::optional<QVariant> drag =
            ReadSettingsRow(a.SettingsDB, QStringLiteral("frmSetup"), QStringLiteral("tabletdrag"));
        treeState().TabletDrag = drag && !IsEmptyValue(*drag) && LeadingNumber(*drag) == 1;

        const auto restored = [&files](const char* file) { return files.contains(QLatin1String(file)); };
        if (restored("loaddata.mdb")) {
            reloadJob();
        } else if (Editor* shown = shownNodePage()) {
            // The open job stays as it is; the page on screen shows its node again
            // under the restored limits, catalogue and name lists. What it held was
            // written before the restore, and is not written again now.
            const QString key = shown->txtID();
            if (restored("ductftg.mdb") && a.editors)
                a.editors->reloadNodeEditors();
            ShowPageAfterTreeChange(a.tree->find(key));
        } else if (restored("ductftg.mdb") && a.editors) {
            a.editors->reloadNodeEditors();
        }
        if ((restored("settings.mdb") || restored("names.mdb")) && a.editors)
            if (Editor* setup = a.editors->editor(QStringLiteral("frmSetup"))) {
                QString key = QStringLiteral("setup");
                setup->LoadNode(key);
            }
    });
}

} // namespace plenara
