/*
 * Drives the xorriso command-line program to burn a backup file from a staging folder under the
 * data folder onto a recorder or an image file, and to read one back. Initialise finds the
 * program, and HasRecordableDrive then sets m_drive, which Burn and ReadBack both require, so
 * calls must come in that order. Every run keeps xorriso's merged output in m_output, which
 * FailureReason later parses into a short cause.
 */
#include "XorrisoBurner.h"
#include "core/AppState.h"
#include "core/DbFailure.h"
#include "core/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>

namespace plenara {

// True only when an executable named xorriso is found on the search path.
bool IsXP()
{
    return !QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty();
}

XorrisoBurner::XorrisoBurner(QString target) : m_target(std::move(target)) {}

void XorrisoBurner::Initialise(quintptr)
{
    // Initialise must come first: run and HasRecordableDrive depend on m_program, and an empty
    // result throws instead of leaving the burner half set up.
    m_program = QStandardPaths::findExecutable(QStringLiteral("xorriso"));
    if (m_program.isEmpty())
        throw PlenaraError(47601, QStringLiteral("Failed to instantiate CDBurn implementation"),
                           QStringLiteral("plenara.cSimpleCDBurner"));
}

// Runs xorriso to its end, pumping events so that the progress panel repaints.
int XorrisoBurner::run(const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Names are taken as they are, never as patterns.
    p.start(m_program, QStringList{QStringLiteral("-disk_pattern"), QStringLiteral("off"),
                                   QStringLiteral("-iso_rr_pattern"), QStringLiteral("off")}
                           + args);
    if (!p.waitForStarted()) {
        m_output = p.errorString();
        return -1;
    }
    // Polls every 50 ms. User input is excluded, so clicks wait until xorriso ends. Events are not
    // pumped when no application object exists.
    while (!p.waitForFinished(50))
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_output = QString::fromLocal8Bit(p.readAll());
    // A crash or kill gives -1, the same as a failure to start.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString XorrisoBurner::address() const
{
    // A device by its path; a file (an image) as xorriso's pseudo-drive.
    return m_drive.startsWith(QLatin1String("/dev/")) ? m_drive : QStringLiteral("stdio:") + m_drive;
}

bool XorrisoBurner::HasRecordableDrive()
{
    if (m_program.isEmpty())
        return false;
    // A configured device path must already exist. An image file need not exist yet, only its
    // folder.
    if (!m_target.isEmpty()) {
        const QFileInfo fi(m_target);
        const bool usable = m_target.startsWith(QLatin1String("/dev/")) ? fi.exists()
                                                                         : QFileInfo(fi.absolutePath()).isDir();
        m_drive = usable ? fi.absoluteFilePath() : QString();
        return usable;
    }
    // The exit code is ignored: the device list is read from whatever output the run left.
    run({QStringLiteral("-devices")});
    // "0  -dev '/dev/sr0' rwrw-- :  'maker' 'model'": the first one that can be written.
    static const QRegularExpression line(QStringLiteral("-dev '([^']+)' (\\S+)"));
    auto it = line.globalMatch(m_output);
    while (it.hasNext()) {
        const auto m = it.next();
        // The second capture is the permission field. For example, "rwrw--" contains 'w', so
        // '/dev/sr0' is chosen, while "r-r---" is passed over.
        if (m.captured(2).contains(QLatin1Char('w'))) {
            m_drive = m.captured(1);
            return true;
        }
    }
    return false;
}

QString XorrisoBurner::RecorderDriveLetter()
{
    return m_drive;
}

QString XorrisoBurner::BurnStagingAreaFolder()
{
    const QString folder = app().DataFolder + QStringLiteral("/cdstaging");
    if (QFileInfo(folder).isDir())
        return folder;
    // mkdir itself, for the cause when it fails: the data folder is always there.
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return folder;
    // On failure, m_output holds errno's sentences for the folder and the return is empty. Burn
    // clears m_output afterwards.
    m_output = FileFailureSentences(errno, folder);
    return {};
}

bool XorrisoBurner::Burn(const QString& fileName)
{
    const QString staging = BurnStagingAreaFolder();
    const QString file = staging + QLatin1Char('/') + fileName;
    // Cleared so that any text set by the checks below means the burn is refused before xorriso
    // runs.
    m_output.clear();
    if (staging.isEmpty())
        m_output = QStringLiteral("the staging folder cannot be made");
    else if (m_drive.isEmpty())
        m_output = QStringLiteral("no recorder was found");
    else if (fileName.contains(QLatin1Char('/')) || !QFileInfo(file).isFile())
        m_output = QStringLiteral("the backup is not in the staging folder");
    if (!m_output.isEmpty())
        return false;
    // -map puts the staged file at /fileName on the medium, and -commit writes it as a session.
    // Only exit code 0 counts as success.
    return run({QStringLiteral("-dev"), address(), QStringLiteral("-map"), file, QLatin1Char('/') + fileName,
                QStringLiteral("-commit")})
           == 0;
}

bool XorrisoBurner::ReadBack(const QString& name, const QString& target)
{
    if (m_drive.isEmpty())
        return false;
    // Success needs both a zero exit and a regular file at target afterwards.
    return run({QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"), address(),
                QStringLiteral("-extract"), QLatin1Char('/') + name, target})
               == 0
           && QFileInfo(target).isFile();
}

QString XorrisoBurner::FailureReason() const
{
    // "libburn : SORRY : Failed to open device (a pseudo-drive) : Is a directory"
    static const QRegularExpression failure(QStringLiteral("^\\S+ : (?:FATAL|FAILURE|SORRY|MISHAP) : (.+)$"),
                                            QRegularExpression::MultilineOption);
    QStringList said;
    for (auto it = failure.globalMatch(m_output); it.hasNext();)
        said << it.next().captured(1).trimmed();
    // With no tagged message, the last line of the trimmed output is returned. Empty output gives
    // an empty string.
    if (said.isEmpty()) {
        const QStringList lines = m_output.trimmed().split(QLatin1Char('\n'));
        return lines.last().trimmed();
    }
    // Several tagged messages are joined with "; " in the order xorriso printed them.
    return said.join(QStringLiteral("; "));
}

void XorrisoBurner::ClearStagingArea()
{
    // Removes the cdstaging folder with all its contents. The next BurnStagingAreaFolder call
    // makes it again.
    QDir(app().DataFolder + QStringLiteral("/cdstaging")).removeRecursively();
}

} // namespace plenara
