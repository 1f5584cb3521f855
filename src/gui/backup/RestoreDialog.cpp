/*
 * Runs the restore dialog in two steps. Browse picks an archive, lists it through the zip
 * component, enables and ticks only the groups whose key file it holds, and notes whether any
 * entry is encrypted. Restore then asks for confirmation, saves the open editor, closes the
 * databases, extracts the ticked groups and reopens them. Between the two steps the dialog keeps
 * the chosen archive path and the password flag. While a restore runs, the zip component's disk
 * and skipped-file events arrive here and are answered with prompts.
 */
#include "RestoreDialog.h"
#include "backup/BackupDatabases.h"
#include "backup/BackupSettings.h"
#include "backup/RestoreRun.h"
#include "core/AppState.h"
#include "core/BusyCursor.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace plenara {

namespace {

// Passed to every trap and log call, so that recorded failures name this dialog.
const QString formName = QStringLiteral("frmRestore");

// Lines end in CR-LF: code 11 with "Disk full" gives the heading, "Error number: 11" and "Error
// description: Disk full" on three lines.
QString restoreError(int code, const QString& description)
{
    return QStringLiteral("Restore error.\r\nError number: ") + QString::number(code)
           + QStringLiteral("\r\nError description: ") + description;
}

} // namespace

// The groups, the password frame and the Restore, Select All and Select None buttons start
// disabled, because nothing is known until a listing succeeds.
frmRestore::frmRestore(QWidget* parent, std::unique_ptr<ZipComponent> zip, std::unique_ptr<FileChooser> chooser)
    : ArchiveDialog(formName, QStringLiteral("Plenara - Restore"), QStringLiteral("Restore in progress... please wait."),
                    parent, std::move(zip), std::move(chooser))
{
    QVBoxLayout* layout = pageLayout();
    layout->addWidget(titleLabel(QStringLiteral("Restore"), page()));

    auto* source = new QGroupBox(QStringLiteral("Source File"), page());
    auto* sl = new QHBoxLayout(source);
    m_lblFile = new QLabel(QStringLiteral("Click Browse... to select a source file."), source);
    m_lblFile->setObjectName(QStringLiteral("lblFile"));
    m_lblFile->setFrameShape(QFrame::Box);
    m_lblFile->setTextFormat(Qt::PlainText); // a file name shows as it is, "&" included
    m_lblFile->setEnabled(false);
    m_lblFile->setMinimumWidth(280);
    sl->addWidget(m_lblFile, 1);

    // The indexes are the ones buttonClick switches on: 0 Restore, 1 Close, 2 Select All, 3 Select
    // None, 4 Browse.
    const char* captions[] = {"&Restore", "&Close", "Select &All", "Select &None", "&Browse..."};
    for (int i = 0; i < 5; ++i)
        addButton(i, QString::fromLatin1(captions[i]));
    sl->addWidget(vbtexport(4));
    layout->addWidget(source);

    m_groups = new QGroupBox(QStringLiteral("Restore the following:"), page());
    auto* gl = new QVBoxLayout(m_groups);
    gl->addWidget(new QLabel(QStringLiteral("(only options selected when the backup was made will be available)"), m_groups));
    addGroupBoxes(m_groups, gl);
    for (QCheckBox* c : groupBoxes())
        c->setEnabled(false);
    m_groups->setEnabled(false);
    layout->addWidget(m_groups);

    m_passwordFrame = new QGroupBox(QStringLiteral("Password Protection"), page());
    auto* pl = new QGridLayout(m_passwordFrame);
    m_lblPW = new QLabel(QStringLiteral("File is not password protected."), m_passwordFrame);
    m_lblPWBox = new QLabel(QStringLiteral("Password:"), m_passwordFrame);
    m_txtPWBox = new QLineEdit(m_passwordFrame);
    m_txtPWBox->setObjectName(QStringLiteral("txtPWBox"));
    m_txtPWBox->setEchoMode(QLineEdit::Password);
    m_lblPWBox->setBuddy(m_txtPWBox);
    pl->addWidget(m_lblPW, 0, 0, 1, 2);
    pl->addWidget(m_lblPWBox, 1, 0);
    pl->addWidget(m_txtPWBox, 1, 1);
    for (QWidget* w : {static_cast<QWidget*>(m_passwordFrame), static_cast<QWidget*>(m_lblPW),
                       static_cast<QWidget*>(m_lblPWBox)})
        w->setEnabled(false);
    // Recolours the box on every change, so that it shows red exactly while it is empty.
    connect(m_txtPWBox, &QLineEdit::textChanged, this, [this] {
        TrapVoid(formName, QStringLiteral("txtPWBox_KeyUp()"), [this] { colourPasswordBox(); });
    });
    layout->addWidget(m_passwordFrame);

    auto* row = new QHBoxLayout;
    row->addWidget(vbtexport(0));
    row->addWidget(vbtexport(2));
    row->addWidget(vbtexport(3));
    row->addStretch(1);
    row->addWidget(vbtexport(1));
    for (int i : {0, 2, 3})
        vbtexport(i)->setEnabled(false);
    layout->addLayout(row);

    // The dialog is fixed at its size hint and cannot be resized.
    setFixedSize(sizeHint());
}

frmRestore::~frmRestore() = default;

// Any ticked box counts, whether enabled or not; with none ticked the result is false.
bool frmRestore::BoxesChecked() const
{
    for (QCheckBox* c : groupBoxes())
        if (c->isChecked())
            return true;
    return false;
}

// Empty text gives a dark red base; otherwise the application's base colour for a line edit is put
// back, so retyping undoes the red.
void frmRestore::colourPasswordBox()
{
    QPalette p = m_txtPWBox->palette();
    p.setColor(QPalette::Base, m_txtPWBox->text().isEmpty() ? QColor(192, 0, 0)
                                                            : QApplication::palette(m_txtPWBox).color(QPalette::Base));
    m_txtPWBox->setPalette(p);
}

// Select All ticks only the enabled boxes, so groups the archive lacks stay unticked; Select None
// clears every box.
void frmRestore::buttonClick(int index)
{
    switch (index) {
    case 0: restore(); break;
    case 1: close(); break;
    case 2:
        for (QCheckBox* c : groupBoxes())
            if (c->isEnabled())
                c->setChecked(true);
        break;
    case 3:
        for (QCheckBox* c : groupBoxes())
            c->setChecked(false);
        break;
    case 4: browse(); break;
    default: break;
    }
}

// Undoes the run's set-up when a click fails: hides the panel and reopens the databases that
// restore closed.
void frmRestore::clickFailed()
{
    showProgress(false);
    ReopenBackupDatabases();
}

void frmRestore::browse()
{
    const QString folder = ReadSettingValue(QStringLiteral("restore"), QStringLiteral("lastloc"));
    QString chosen;
    // The dialog opens again for as long as the choice is not an existing file; cancelling returns
    // with the previous archive and boxes untouched.
    do {
        chosen = chooser().openFile(QStringLiteral("Select restore file location"), folder,
                                     RestoreOpenFilter(app().DebugMode));
        if (chosen.isEmpty())
            return;
    } while (!QFileInfo(chosen).isFile());
    // The folder is a convenience: a write that fails (a full disk) is logged and
    // the archive listed all the same, so that the backup that would free the disk
    // can still be restored.
    TrapVoid(formName, QStringLiteral("vbtexport_Click(4)"), [&] {
        WriteSettingValue(QStringLiteral("restore"), QStringLiteral("lastloc"), FolderOfFile(chosen));
    });

    // The password flag and every box are reset before the listing, so nothing from an earlier
    // archive carries over.
    m_archive = chosen;
    m_passwordReqd = false;
    for (QCheckBox* c : groupBoxes()) {
        c->setEnabled(false);
        c->setChecked(false);
    }
    m_lblFile->setText(QFileInfo(chosen).fileName());
    m_lblFile->setEnabled(true);

    int code = 0;
    QList<ZipEntry> entries;
    {
        // The wait cursor covers only the listing and is gone before any message appears.
        WaitCursor busy;
        zip().ZipFilename = chosen;
        entries = zip().ListZipContents(code);
    }
    // On failure the boxes stay disabled and unticked, although the new path is already kept in
    // the archive member.
    if (code != 0) {
        // Nothing is known of the archive's password.
        showPasswordFrame(false, QStringLiteral("Not known: the file could not be listed."));
        Message(restoreError(code, zip().ErrorSentence(code)), Icon::None);
        return;
    }
    // One encrypted entry is enough to require the password. Each entry is compared with every
    // group's key file, and the first match enables and ticks that group; an entry that matches no
    // key file changes nothing.
    for (const ZipEntry& e : entries) {
        if (e.encrypted)
            m_passwordReqd = true;
        for (int g = 0; g < BackupGroupCount; ++g)
            if (SameEntry(e.name, BackupGroupKeyFile(g))) {
                chkBackup(g)->setEnabled(true);
                chkBackup(g)->setChecked(true);
                break;
            }
    }
    showPasswordFrame(m_passwordReqd, m_passwordReqd ? QStringLiteral("File is password protected.")
                                                     : QStringLiteral("File is not password protected."));
    m_groups->setEnabled(true);
    for (int i : {0, 2, 3})
        vbtexport(i)->setEnabled(true);
}

void frmRestore::showPasswordFrame(bool enabled, const QString& text)
{
    for (QWidget* w : {static_cast<QWidget*>(m_passwordFrame), static_cast<QWidget*>(m_lblPW),
                       static_cast<QWidget*>(m_lblPWBox), static_cast<QWidget*>(m_txtPWBox)})
        w->setEnabled(enabled);
    m_lblPW->setText(text);
    if (enabled)
        colourPasswordBox();
    else
        m_txtPWBox->setPalette(QApplication::palette(m_txtPWBox));
}

void frmRestore::restore()
{
    if (!BoxesChecked()) {
        Message(QStringLiteral("You must select at least one item to restore!"), Icon::Exclamation);
        return;
    }
    // The open job goes with the job database ("Job Files"): it is asked about
    // first, and changes not saved are named only when there are some. A job that
    // cannot be read is not replaced unasked.
    if (chkBackup(2)->isChecked()) {
        bool work = false, changed = false;
        try {
            // Differences from the saved job are looked for only when the open job has work.
            work = WorkingJobHasWork();
            changed = work && WorkingJobDiffersFromSaved();
        } catch (...) {
            // In debug mode the failure is thrown on instead of being reported.
            if (app().DebugMode)
                throw;
            const QString reason = failureText(DbFile::Job, Naming::Plain, Step::Read);
            LogException(formName, QStringLiteral("vbtexport_Click(0)"));
            Message(QStringLiteral("The open job could not be read. ") + reason +
                        QStringLiteral("\r\n\r\nNothing was restored."),
                    Icon::Exclamation);
            return;
        }
        // The job question comes only when the open job has work; the changed flag picks its
        // wording.
        if (work
            && Ask(changed ? QStringLiteral("The open job has changes that are not saved. Restoring \"Job Files\" "
                                            "replaces every job, the open one included, and those changes will be "
                                            "lost. Go on?")
                           : QStringLiteral("Restoring \"Job Files\" replaces every saved job and the open one with "
                                            "the jobs of the backup. Go on?"),
                   Buttons::YesNo, Icon::Question)
                   != Answer::Yes) {
            Message(QStringLiteral("Aborted."), Icon::Exclamation);
            return;
        }
    }
    if (Ask(QStringLiteral("Are you sure you wish to begin the restore? This will replace all selected data with "
                           "the backup."),
            Buttons::YesNo, Icon::Question)
        != Answer::Yes) {
        Message(QStringLiteral("Aborted."), Icon::Exclamation);
        return;
    }
    // The page on screen is shown again from the restored files: what it holds is
    // written first.
    if (!SaveActiveEditorFirst(QStringLiteral("Nothing was restored.")))
        return;
    FlagGuard running(runningFlag());
    // Cleared on each run; SkippingFile or a possibly wrong password set it again.
    m_focusPassword = false;
    // The databases are closed before extraction writes over their files, and they are reopened
    // once the archive work ends.
    CloseBackupDatabases();
    showProgress(true);
    zip().ZipFilename = m_archive;
    zip().Password = m_passwordReqd ? m_txtPWBox->text() : QString(); // set on every run
    QList<bool> ticked;
    // The ticked flags follow the order of the group boxes, which RestoreFiles turns into the file
    // names to extract.
    for (QCheckBox* c : groupBoxes())
        ticked << c->isChecked();
    const QStringList files = RestoreFiles(ticked);
    const RestoreResult r = RestoreDatabaseFiles(zip(), files);
    // Aborted and DiskCancelled get no message here: either the user declined a prompt or
    // SkippingFile has already explained why.
    if (r.code == 0)
        Message(QStringLiteral("Restore completed!"), Icon::Information);
    else if (r.code != zipcode::Aborted && r.code != zipcode::DiskCancelled)
        Message(restoreError(r.code, r.description), Icon::None);
    // Checked after the message, so the error is seen before the application exits.
    if (r.code == restorecode::PutBackFailed) {
        // The files are neither the old set nor the new one: nothing may open them
        // and nothing is saved. The next start puts the old set back.
        app().exitRequested = true;
        AppExit();
        return;
    }
    if (r.code == zipcode::PasswordMayBeWrong)
        m_focusPassword = true;
    // The databases are reopened before the panel is hidden, and views are reloaded only after a
    // success.
    ReopenBackupDatabases();
    showProgress(false);
    if (r.code == 0)
        ReloadAfterRestore(files);
    // The focus moves only once the panel is gone and the box is visible again.
    if (m_focusPassword)
        m_txtPWBox->setFocus(Qt::OtherFocusReason);
}

// goOn changes only when the user answers OK; on Cancel it keeps the value the component passed
// in. Disk 0 asks for the first disk, and disk 3 asks for "disk 3".
void frmRestore::InsertDisk(int disk, bool& goOn)
{
    TrapVoid(formName, QStringLiteral("AZip_InsertDisk()"), [&] {
        const QString text = disk == 0 ? QStringLiteral("Please insert the first disk, then click OK.")
                                       : QStringLiteral("Another disk is required.\r\nPlease insert disk ")
                                             + QString::number(disk) + QStringLiteral(", then click OK.");
        if (Ask(text, Buttons::OkCancel, Icon::Information) == Answer::Ok)
            goOn = true;
    });
}

void frmRestore::SkippingFile(const QString& name, bool encrypted, int reason)
{
    TrapVoid(formName, QStringLiteral("AZip_SkippingFile()"), [&] {
        // Only an encrypted entry skipped for a wrong password stops the restore; every other skip
        // is passed to showSkipped.
        if (encrypted && reason == zipcode::WrongPassword) {
            // The check that failed cannot tell a wrong password from damage to the
            // entry's own check bytes.
            Message(QStringLiteral("Error: the password provided is not correct (or %1 is damaged). Aborting restore.")
                        .arg(name),
                    Icon::Exclamation);
            // Tells the zip component to stop the run.
            zip().Abort = true;
            // The box is under the progress panel now; it takes the focus once the panel goes.
            m_focusPassword = true;
            m_txtPWBox->setFocus(Qt::OtherFocusReason);
            return;
        }
        showSkipped(name, reason);
    });
}

} // namespace plenara
