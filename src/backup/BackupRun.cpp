#include "BackupRun.h"
#include "BackupArchive.h"
#include "BackupDatabases.h"
#include "BackupSettings.h"
#include "CdBurner.h"
#include "FileChooser.h"
#include "XorrisoBurner.h"
#include "ZipComponent.h"
#include "BackupState.h"
#include "core/AppState.h"
#include "core/DbFailure.h"
#include "core/ErrorLog.h"
#include "core/FileOps.h"
#include "core/DbCompact.h"
#include "core/RawDb.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "tree/NodeSelection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace plenara {

namespace {

const QString frmBackup = QStringLiteral("frmBackup");

// What an interrupted or failed run left of this very target: "<target>.partial"
// and the archive library's "<target>.partial.XXXXXX". Nothing else of the folder.
// The result: those that could not be removed.
QStringList removePartials(const QString& target)
{
    const QFileInfo t(target);
    const QString partial = t.fileName() + QStringLiteral(".partial");
    QStringList stay;
    if (!RemoveFile(target + QStringLiteral(".partial")))
        stay << target + QStringLiteral(".partial");
    static const QRegularExpression suffix(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    const QDir dir = t.absoluteDir();
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(partial) && suffix.match(name.mid(partial.size())).hasMatch()
            && !RemoveFile(dir.filePath(name)))
            stay << dir.filePath(name);
    return stay;
}

// The failure being handled (call it inside a catch) as the user reads it: a
// database's in the classifier's words, any other in its own, with the error log
// named when the entry went in.
QString failedRunText(bool logged)
{
    QString told;
    bool database = false;
    try {
        throw;
    } catch (const PlenaraError& e) {
        database = e.dbFailure() != DbFailure::None;
        // The settings database is the only one the run itself reads and writes.
        told = database ? failureText(DbFile::Settings) : e.description();
    } catch (...) {
        told = failureText(DbFile::Settings);
    }
    if (!told.endsWith(QLatin1Char('.')))
        told += QLatin1Char('.');
    if (!database && logged)
        told += QStringLiteral(" The error log ") + ErrorLogPath() + QStringLiteral(" holds the details.");
    return QStringLiteral("The backup could not be made: ") + told;
}

bool silentCode(int code)
{
    return code == zipcode::DiskCancelled || code == zipcode::FilesSkipped || code == zipcode::Aborted;
}

QString creationError(int code, const QString& description)
{
    return QStringLiteral("Backup creation error.\r\nError number: ") + QString::number(code)
           + QStringLiteral("\r\nError description: ") + description;
}

// The folder in the data folder that holds the copies an archive is made from, and
// the databases its verification takes out of it again. Ours alone: what an
// interrupted run left there goes first, and all of it goes after every outcome.
struct CopiesFolder {
    const QString path = app().DataFolder + QStringLiteral("/backupsnapshot");
    CopiesFolder() { QDir(path).removeRecursively(); }
    ~CopiesFolder() { QDir(path).removeRecursively(); }
    CopiesFolder(const CopiesFolder&) = delete;
    CopiesFolder& operator=(const CopiesFolder&) = delete;

    // Makes the folder; empty when it stands, else what the user is told.
    QString make() const
    {
        // mkdir itself, for the cause when it fails.
        if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0 || QFileInfo(path).isDir())
            return {};
        const int e = errno;
        LogError(QString::number(err::Database),
                 QStringLiteral("Cannot make the folder %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(e))),
                 QStringLiteral("Plenara"), frmBackup, QStringLiteral("vbtexport_Click(0)"));
        return QStringLiteral("The backup could not be made: ") + FileFailureSentences(e, path);
    }
    QString file(const QString& entry) const { return path + QLatin1Char('/') + PlainEntryName(entry); }
    void clear(const QStringList& entries) const
    {
        for (const QString& entry : entries)
            RemoveFile(file(entry));
    }
};

// Each database of the archive taken out of it, one at a time, into the copies'
// folder and checked whole by SQLite: the checksums only say that the archive holds
// the bytes that were read. False with why naming the file that fails.
bool databasesSound(ZipComponent& zip, const QStringList& entries, const CopiesFolder& copies, QString& why)
{
    for (const QString& entry : entries) {
        const QString out = copies.file(entry);
        const int code = zip.Unzip({qMakePair(entry, out)});
        const bool sound = code == 0 && IntegrityOk(out);
        RemoveFile(out);
        if (code != 0) {
            why = QStringLiteral("%1 could not be taken out of the archive to be checked: %2")
                      .arg(PlainEntryName(entry), zip.ErrorSentence(code));
            return false;
        }
        if (!sound) {
            why = QStringLiteral("%1 in the archive is damaged (its integrity check failed). Make the backup again.")
                      .arg(PlainEntryName(entry));
            return false;
        }
    }
    return true;
}

} // namespace

BackupRun::BackupRun(ZipComponent& zip, FileChooser& chooser, BackupView& view)
    : clock([] { return QDateTime::currentDateTime(); }),
      makeBurner([] { return std::make_unique<XorrisoBurner>(ReadSettingValue(QStringLiteral("backup"), QStringLiteral("cddevice"))); }),
      m_zip(zip), m_chooser(chooser), m_view(view)
{
}

QString BackupRun::EmptyPasswordMessage()
{
    return QStringLiteral("Error: the password is empty. Please type a password or disable password protection.");
}

// The save dialog until the user settles on a file; false when he cancels.
bool BackupRun::chooseTarget(QString& path)
{
    const QString folder = ReadSettingValue(QStringLiteral("backup"), QStringLiteral("lastloc"));
    const QString name = DefaultBackupName(backupState().CompanyName, clock());
    for (;;) {
        path = m_chooser.saveFile(QStringLiteral("Select backup file location"), folder, name,
                                  BackupSaveFilter(app().DebugMode));
        if (path.isEmpty())
            return false;
        const QString refused = RefusedBackupTarget(path, app().DataFolder, app().CalorinPath);
        if (!refused.isEmpty()) {
            Message(refused, Icon::Exclamation);
            continue;
        }
        if (!QFileInfo::exists(path))
            break;
        const Answer a = Ask(QStringLiteral("Would you like to overwrite the existing file?"), Buttons::YesNoCancel,
                             Icon::Question);
        if (a == Answer::Yes)
            break; // the old archive stays until the new one is complete
        if (a != Answer::No)
            return false;
    }
    // The folder is a convenience: a write that fails (a full disk) is logged and the
    // backup goes on, as the restore's Browse does.
    TrapVoid(frmBackup, QStringLiteral("vbtexport_Click(0)"), [&] {
        WriteSettingValue(QStringLiteral("backup"), QStringLiteral("lastloc"), FolderOfFile(path));
    });
    return true;
}

void BackupRun::run(const BackupOptions& options)
{
    // The archive holds what the page on screen shows.
    if (!SaveActiveEditorFirst(QStringLiteral("No backup was made.")))
        return;
    QString temp;
    try {
        runSteps(options, temp);
    } catch (...) {
        if (!temp.isEmpty())
            QFile::remove(temp);
        m_view.showProgress(false);
        if (app().DebugMode) {
            ReopenBackupDatabases();
            throw;
        }
        // Told whether or not the log can be written (a full data disk).
        const bool logged = LogException(frmBackup, QStringLiteral("vbtexport_Click(0)"));
        Message(failedRunText(logged), Icon::Exclamation);
    }
    // Whatever happened, the databases are open again (opening is idempotent).
    ReopenBackupDatabases();
}

void BackupRun::runSteps(const BackupOptions& options, QString& temp)
{
    if (!options.groups[0] && !options.groups[1] && !options.groups[2]) {
        Message(QStringLiteral("You must select at least one item to back up!"), Icon::Exclamation);
        return;
    }
    if (options.protect && options.password.isEmpty()) {
        Message(EmptyPasswordMessage(), Icon::Exclamation);
        return;
    }

    QString target;
    std::unique_ptr<cSimpleCDBurner> burner;
    QString cdName;
    if (!options.toCD) {
        if (!chooseTarget(target))
            return;
    } else {
        burner = makeBurner();
        burner->Initialise(0);
        if (!burner->HasRecordableDrive()) {
            Message(QStringLiteral("Error: No Recordable Drive found."), Icon::Exclamation);
            return;
        }
        cdName = DefaultBackupName(backupState().CompanyName, clock()) + QStringLiteral(".pbk");
        // What an interrupted run left there is never burned with this one.
        burner->ClearStagingArea();
        const QString staging = burner->BurnStagingAreaFolder();
        if (staging.isEmpty())
            throw PlenaraError(75, QStringLiteral("The CD staging folder cannot be made. ") + burner->FailureReason());
        target = staging + QLatin1Char('/') + cdName;
    }
    struct Staging {
        cSimpleCDBurner* b;
        ~Staging()
        {
            if (b)
                b->ClearStagingArea();
        }
    } staging{burner.get()};

    m_view.showProgress(true);
    m_view.setStep(QStringLiteral("Compacting databases..."));
    // Another program may commit into a database while the archive is written, and
    // a file read without a lock is then torn: the archive is made from copies that
    // the compaction keeps, under the same names, each one committed state.
    QStringList entries;
    for (int g = 0; g < BackupGroupCount; ++g)
        if (options.groups[g])
            entries << BackupGroupFiles(g);
    const CopiesFolder copies;
    if (const QString told = copies.make(); !told.isEmpty()) {
        Message(told, Icon::Exclamation);
        m_view.showProgress(false);
        return;
    }
    KeptCopies keep{copies.path, entries, {}};
    QString why;
    if (!DBCompact(&why, &keep)) {
        Message(QStringLiteral("Error compacting databases! ")
                    + (why.isEmpty() ? QStringLiteral("Call technical support.") : why),
                Icon::None);
        m_view.showProgress(false);
        return;
    }
    if (!keep.failure.isEmpty()) {
        Message(QStringLiteral("The backup could not be made: ") + keep.failure, Icon::Exclamation);
        m_view.showProgress(false);
        return;
    }

    m_view.setStep(QStringLiteral("Backing up file:"));
    CloseBackupDatabases();

    m_zip.BaseFolder = copies.path;
    m_zip.SpanMultipleDisks = options.span ? 1 : 0;
    m_zip.Password = options.protect ? options.password : QString(); // set on every run
    m_zip.FilesToProcess.clear();
    for (const QString& f : entries)
        m_zip.AddFilesToProcess(QLatin1Char('\\') + f);
    if (m_zip.FilesToProcess.isEmpty()) {
        Message(QStringLiteral("No files selected to backup!"), Icon::Exclamation);
        m_view.showProgress(false);
        return;
    }

    // The archive is written beside its target and only put in place once complete.
    temp = target + QStringLiteral(".partial");
    removePartials(target);
    m_zip.ZipFilename = temp;

    // The message of a failed step, once what the step left of the archive on the
    // target is gone: the older archive stays as it was, and a file that cannot be
    // removed is named.
    auto fail = [&](QString text, Icon icon) {
        if (!temp.isEmpty()) {
            for (const QString& f : removePartials(target))
                text += QStringLiteral("\r\nThe unfinished file ") + QDir::toNativeSeparators(f)
                        + QStringLiteral(" could not be removed; delete it.");
            temp.clear();
        }
        Message(text, icon);
    };
    const QString targetFolder = QFileInfo(target).absolutePath();

    const int code = m_zip.Zip();
    // The room they took is free for the verification.
    copies.clear(entries);
    if (code == 0) {
        auto putInPlace = [&]() {
            if (!PutInPlace(temp, target)) {
                const int e = errno;
                fail(creationError(2, QStringLiteral("The archive could not be put in place as ") + target)
                         + QStringLiteral("\r\n") + FileFailureSentences(e, targetFolder),
                     Icon::None);
                return false;
            }
            temp.clear();
            return true;
        };
        if (burner) {
            if (!putInPlace())
                return m_view.showProgress(false);
            if (!burner->Burn(cdName)) {
                QString text = QStringLiteral("Warning: files not burned to CD successfully!");
                QString reason = burner->FailureReason();
                if (!reason.isEmpty())
                    text += QStringLiteral("\r\nThe recorder said: ") + reason
                            + (reason.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."));
                Message(text
                            + QStringLiteral("\r\nCheck that the recorder holds a writable disc with room for the "
                                             "backup, then try again."),
                        Icon::Exclamation);
                QFile::remove(target);
                m_view.showProgress(false);
                return;
            }
        }
        if (options.verify) {
            QTemporaryDir readBack;
            QString tested = temp;
            if (burner) {
                Message(QStringLiteral("Please reinsert the CD for verification, then click OK."), Icon::Exclamation);
                tested = readBack.path() + QLatin1Char('/') + cdName;
                burner->ReadBack(cdName, tested);
            }
            m_zip.ZipFilename = tested;
            if (!QFileInfo::exists(tested)) {
                fail(QStringLiteral("Error: backup file not present!"), Icon::Exclamation);
            } else {
                m_view.setStep(QStringLiteral("Verifying file:"));
                QString unsound; // what the checksums cannot see
                if (m_zip.TestZipFile(true) == 0 && databasesSound(m_zip, entries, copies, unsound)) {
                    if (burner || putInPlace())
                        Message(QStringLiteral("Backup completed and verified successfully!"), Icon::None);
                } else {
                    fail(QStringLiteral("Error: file could not be successfully verified!")
                             + (unsound.isEmpty() ? QString() : QStringLiteral("\r\n") + unsound),
                         Icon::Exclamation);
                }
            }
        } else if (burner || putInPlace()) {
            Message(QStringLiteral("Backup completed successfully!"), Icon::None);
        }
    } else if (!silentCode(code)) {
        QString text = creationError(code, m_zip.GetErrorDescription(ResultCode, code));
        // What the system refused: the archive beside its target, or a database being read.
        if (const int e = m_zip.LastSystemError()) {
            const QString refused = m_zip.LastRefusedFile();
            text += QStringLiteral("\r\n")
                    + (refused.startsWith(temp) ? FileFailureSentences(e, targetFolder)
                                                : FileReadFailureSentences(e, refused));
        }
        fail(text, Icon::None);
    }
    if (!temp.isEmpty())
        removePartials(target); // a cancelled archive never replaces the old one
    temp.clear();
    m_view.showProgress(false);
}

} // namespace plenara
