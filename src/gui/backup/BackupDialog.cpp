/*
 * Runs the backup dialog. The groups page, with every group checked, can be covered by an options
 * panel holding the password, spanning, verify and location settings. Saved defaults are loaded
 * from the secret store into the options. The password boxes show the placeholder "disabled" while
 * protection is off, are unmasked while typing and masked once they lose focus with text. Backup
 * checks that the passwords match, then hands options() to BackupRun while the running flag is
 * held. Save Default writes the options back through SaveBackupDefaults. The zip component's disk
 * requests and skipped files are answered with prompts.
 */
#include "BackupDialog.h"
#include "ProgressPanel.h"
#include "backup/BackupSettings.h"
#include "backup/SecretStore.h"
#include "core/AppState.h"
#include "backup/XorrisoBurner.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "core/Trap.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace plenara {

namespace {

const QString formName = QStringLiteral("frmBackup");
// The placeholder the password boxes hold while protection is off. chkPW_Click asks its warning
// only when a box still holds this text.
const QString disabledText = QStringLiteral("disabled");

void setMasked(QLineEdit* box, bool on)
{
    box->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

} // namespace

frmBackup::frmBackup(QWidget* parent, std::unique_ptr<ZipComponent> zip, std::unique_ptr<FileChooser> chooser,
                     SecretStore* store)
    : ArchiveDialog(formName, QStringLiteral("Plenara - Backup"), QStringLiteral("Backup in progress... please wait."),
                    parent, std::move(zip), std::move(chooser)),
      m_store(store ? store : &CurrentSecretStore())
{
    // The base class is already built here, so zip() and chooser() refer to the components it
    // chose.
    m_run = std::make_unique<BackupRun>(this->zip(), this->chooser(), *this);
    QVBoxLayout* layout = pageLayout();

    // The title and the groups, or the options panel over them.
    m_top = new QStackedWidget(page());
    auto* groupsPage = new QWidget(m_top);
    auto* gl = new QVBoxLayout(groupsPage);
    gl->setContentsMargins(0, 0, 0, 0);
    QLabel* title = titleLabel(QStringLiteral("Backup"), groupsPage);
    title->setObjectName(QStringLiteral("lbl0"));
    gl->addWidget(title);
    auto* frame1 = new QGroupBox(QStringLiteral("Include:"), groupsPage);
    frame1->setObjectName(QStringLiteral("Frame1"));
    addGroupBoxes(frame1, new QVBoxLayout(frame1));
    // Every group starts checked; Select All and Select None change them later.
    for (QCheckBox* c : groupBoxes())
        c->setChecked(true);
    gl->addWidget(frame1);
    gl->addStretch(1);
    m_top->addWidget(groupsPage);

    m_frame2 = new QGroupBox(QStringLiteral("Options"), m_top);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    auto* ol = new QVBoxLayout(m_frame2);
    m_chkPW = new QCheckBox(QStringLiteral("Password protect backup"), m_frame2);
    ol->addWidget(m_chkPW);
    auto* pwGrid = new QGridLayout;
    const char* pwCaptions[2] = {"Password:", "Confirm Password:"};
    for (int i = 0; i < 2; ++i) {
        m_lblPW[i] = new QLabel(QString::fromLatin1(pwCaptions[i]), m_frame2);
        m_txtPW[i] = new QLineEdit(m_frame2);
        m_txtPW[i]->setObjectName(QStringLiteral("txtPW%1").arg(i));
        m_txtPW[i]->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
        // The filter routes the box's key presses and focus loss to eventFilter, which switches
        // its masking.
        m_txtPW[i]->installEventFilter(this);
        m_lblPW[i]->setBuddy(m_txtPW[i]);
        pwGrid->addWidget(m_lblPW[i], i, 0);
        pwGrid->addWidget(m_txtPW[i], i, 1);
    }
    ol->addLayout(pwGrid);
    m_chkSpan = new QCheckBox(QStringLiteral("Automatically use multiple disks if necessary"), m_frame2);
    m_chkSpan->setChecked(true);
    m_chkVerify = new QCheckBox(QStringLiteral("Verify backup after writing (warning: very slow on floppy disks)"), m_frame2);
    m_chkVerify->setChecked(true);
    ol->addWidget(m_chkSpan);
    ol->addWidget(m_chkVerify);
    ol->addWidget(new QLabel(QStringLiteral("Backup location:"), m_frame2));
    m_optSave[0] = new QRadioButton(QStringLiteral("Show \"Save\" dialog"), m_frame2);
    m_optSave[1] = new QRadioButton(QStringLiteral("CD burning"), m_frame2);
    m_optSave[0]->setChecked(true);
    ol->addWidget(m_optSave[0]);
    ol->addWidget(m_optSave[1]);
    ol->addStretch(1);
    m_top->addWidget(m_frame2);
    layout->addWidget(m_top, 1);

    // The button row: Backup, Select All, Select None (or Save Default over them),
    // then Options and Close, which stay usable.
    auto* row = new QHBoxLayout;
    m_buttonRow = new QStackedWidget(page());
    auto* runButtons = new QWidget(m_buttonRow);
    auto* rl = new QHBoxLayout(runButtons);
    rl->setContentsMargins(0, 0, 0, 0);
    // The captions take indexes 0 to 4, which are the cases of buttonClick. Index 5 is never
    // created here, and Save Default takes 6.
    const char* captions[] = {"&Backup", "&Close", "Select &All", "Select &None", "&Options"};
    for (int i = 0; i < 5; ++i)
        addButton(i, QString::fromLatin1(captions[i]));
    // Options is checkable, and its checked state tells buttonClick(4) which way to switch.
    vbtexport(4)->setCheckable(true);
    rl->addWidget(vbtexport(0));
    rl->addWidget(vbtexport(2));
    rl->addWidget(vbtexport(3));
    m_buttonRow->addWidget(runButtons);
    m_frame3 = new QWidget(m_buttonRow);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    auto* f3 = new QHBoxLayout(m_frame3);
    f3->setContentsMargins(0, 0, 0, 0);
    f3->addWidget(addButton(6, QStringLiteral("Save Default"), m_frame3));
    f3->addStretch(1);
    m_buttonRow->addWidget(m_frame3);
    row->addWidget(m_buttonRow, 1);
    // Options and Close sit outside m_buttonRow, so they stay usable while Save Default covers the
    // run buttons.
    row->addWidget(vbtexport(4));
    row->addWidget(vbtexport(1));
    layout->addLayout(row);

    // toggled also fires on setChecked calls from code, so Form_Load's changes to the box run
    // chkPW_Click too.
    connect(m_chkPW, &QCheckBox::toggled, this, [this] { chkPW_Click(); });
    // Only the CD button is connected. Because the two radio buttons are exclusive, checking
    // either one toggles it, so either choice reaches optSave_Click.
    connect(m_optSave[1], &QRadioButton::toggled, this, [this] { optSave_Click(); });

    Form_Load();
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
}

frmBackup::~frmBackup() = default;

void frmBackup::Form_Load()
{
    TrapVoid(formName, QStringLiteral("Form_Load()"), [this] {
        const BackupDefaults d = LoadBackupDefaults(*m_store);
        // Without stored defaults, protection is off, which puts the placeholder into both boxes.
        if (!d.anyRows) {
            m_chkPW->setChecked(false);
            chkPW_Click();
        } else {
            if (!d.protect) {
                m_chkPW->setChecked(false);
                chkPW_Click();
            } else {
                // The stored password fills both boxes, so passwordsDiffer is false. The text is
                // not the placeholder, so chkPW_Click enables the boxes without its warning.
                for (QLineEdit* b : m_txtPW) {
                    b->setText(d.password);
                    setMasked(b, true);
                }
                // setChecked(true) on a box already checked emits no toggled signal, so
                // chkPW_Click is called directly.
                if (m_chkPW->isChecked())
                    chkPW_Click();
                else
                    m_chkPW->setChecked(true);
                if (d.secretMissing)
                    Message(QStringLiteral("The default backup password could not be read from the desktop's "
                                           "password store. Please type it in the Options."),
                            Icon::Exclamation);
            }
            // A value that is not a whole number stops the loading here.
            auto whole = [](const QVariant& v) {
                if (!StartsWithNumber(v))
                    throw PlenaraError(err::TypeMismatch, QStringLiteral("Type mismatch"));
                // A whole number turns the box on when it is not 0; for example "1" checks it and
                // "0" clears it.
                return ToInt16(v) != 0;
            };
            // A value that is not stored leaves the box as the constructor set it.
            if (d.span.isValid())
                m_chkSpan->setChecked(whole(d.span));
            if (d.verify.isValid())
                m_chkVerify->setChecked(whole(d.verify));
            // The stored location is compared ignoring case; any other text leaves the radio
            // buttons as they are.
            if (d.saveto.compare(QLatin1String("saveas"), Qt::CaseInsensitive) == 0)
                m_optSave[0]->setChecked(true);
            else if (d.saveto.compare(QLatin1String("xpcdburn"), Qt::CaseInsensitive) == 0)
                m_optSave[1]->setChecked(true);
        }
        // CD burning is offered where xorriso is installed.
        if (IsXP()) {
            m_optSave[1]->setEnabled(true);
        } else {
            // When IsXP() is false, the CD choice is disabled and the Save dialog forced. If CD
            // was checked, its toggle runs optSave_Click, which checks and enables spanning again.
            m_optSave[1]->setEnabled(false);
            m_optSave[0]->setChecked(true);
        }
    });
}

void frmBackup::chkPW_Click()
{
    TrapVoid(formName, QStringLiteral("chkPW_Click()"), [this] {
        auto enable = [this](bool on) {
            for (int i = 0; i < 2; ++i) {
                m_lblPW[i]->setEnabled(on);
                m_txtPW[i]->setEnabled(on);
            }
        };
        // Turning protection on while the box holds a real password enables the boxes without
        // asking.
        if (m_chkPW->isChecked() && m_txtPW[0]->text() != disabledText) {
            enable(true);
        } else if (m_chkPW->isChecked()) {
            // Protection was switched on from the placeholder, so the user must confirm the
            // warning first.
            if (Ask(QStringLiteral("Warning: this option will set a password that will be REQUIRED to restore from "
                                   "this backup.\r\nAre you sure you wish to enable password protection?"),
                    Buttons::YesNo, Icon::Critical)
                == Answer::Yes) {
                enable(true);
                // The placeholder is cleared, and the boxes are left unmasked so the first typing
                // is visible.
                for (QLineEdit* b : m_txtPW) {
                    b->clear();
                    setMasked(b, false);
                }
            } else {
                m_chkPW->setChecked(false); // runs this again: the disabled state
            }
        } else {
            // Protection is off: the boxes are disabled and show the placeholder in plain text.
            enable(false);
            for (QLineEdit* b : m_txtPW) {
                b->setText(disabledText);
                setMasked(b, false);
            }
        }
    });
}

void frmBackup::optSave_Click()
{
    TrapVoid(formName, QStringLiteral("optSave_Click()"), [this] {
        const bool cd = m_optSave[1]->isChecked();
        // CD burning clears and locks spanning. Switching back to the Save dialog checks spanning
        // again, even if it had been cleared before.
        m_chkSpan->setChecked(!cd);
        m_chkSpan->setEnabled(!cd);
    });
}

bool frmBackup::eventFilter(QObject* watched, QEvent* event)
{
    for (QLineEdit* box : m_txtPW) {
        if (watched != box)
            continue;
        // Typing into an empty box shows what is typed; leaving a box with text masks it.
        if (event->type() == QEvent::KeyPress && box->text().isEmpty())
            TrapVoid(formName, QStringLiteral("txtPW_KeyPress()"), [box] { setMasked(box, false); });
        else if (event->type() == QEvent::FocusOut && !box->text().isEmpty())
            TrapVoid(formName, QStringLiteral("txtPW_LostFocus()"), [box] { setMasked(box, true); });
    }
    // The base result is returned, so these events still reach the boxes.
    return QDialog::eventFilter(watched, event);
}

bool frmBackup::passwordsDiffer() const
{
    // With protection off, both boxes hold the placeholder, so they compare equal.
    return m_txtPW[0]->text() != m_txtPW[1]->text();
}

bool frmBackup::emptyPassword() const
{
    // An empty first box counts only while protection is checked.
    return m_chkPW->isChecked() && m_txtPW[0]->text().isEmpty();
}

BackupOptions frmBackup::options() const
{
    BackupOptions o;
    for (int i = 0; i < BackupGroupCount; ++i)
        o.groups[i] = chkBackup(i)->isChecked();
    o.protect = m_chkPW->isChecked();
    // The placeholder is never passed on: without protection, the password is empty.
    o.password = o.protect ? m_txtPW[0]->text() : QString();
    o.span = m_chkSpan->isChecked();
    o.verify = m_chkVerify->isChecked();
    o.toCD = m_optSave[1]->isChecked();
    return o;
}

void frmBackup::buttonClick(int index)
{
    switch (index) {
    case 0: {
        // Mismatched passwords stop the backup before the running flag is set.
        if (m_chkPW->isChecked() && passwordsDiffer()) {
            Message(QStringLiteral("Error: passwords do not match. Please correct or disable them."),
                    Icon::Exclamation);
            return;
        }
        // The running flag is held while run works, so vbtexport_Click, closeEvent and reject
        // ignore input until it returns.
        FlagGuard running(runningFlag());
        m_run->run(options());
        break;
    }
    case 1:
        close();
        break;
    case 2:
    case 3:
        for (QCheckBox* c : groupBoxes())
            c->setChecked(index == 2);
        break;
    case 4:
        // Options pressed in shows the options panel and puts Save Default over the run buttons.
        if (vbtexport(4)->isChecked()) {
            m_top->setCurrentWidget(m_frame2);
            m_buttonRow->setCurrentWidget(m_frame3);
        } else if (passwordsDiffer()) {
            // Leaving the options is refused by pressing the button back in, so the panel stays up
            // until the passwords agree and are not empty.
            vbtexport(4)->setChecked(true);
            Message(QStringLiteral("Error: passwords do not match. Please correct or disable them."),
                    Icon::Exclamation);
        } else if (emptyPassword()) {
            vbtexport(4)->setChecked(true);
            Message(BackupRun::EmptyPasswordMessage(), Icon::Exclamation);
        } else {
            m_top->setCurrentIndex(0);
            m_buttonRow->setCurrentIndex(0);
        }
        break;
    case 6: {
        if (m_chkPW->isChecked()) {
            if (passwordsDiffer()) {
                Message(QStringLiteral("Error: supplied passwords do not match. Please correct them or disable "
                                       "password protection."),
                        Icon::Critical);
                return;
            }
            if (emptyPassword()) {
                Message(BackupRun::EmptyPasswordMessage(), Icon::Exclamation);
                return;
            }
            if (Ask(QStringLiteral("Warning: this option will set a password that will be REQUIRED to restore "
                                   "from this backup.\r\nYou are saving this password as default. It will apply "
                                   "to all future backups until it is disabled, and there will be no more "
                                   "warnings.\r\nAre you sure you wish to enable password protection?"),
                    Buttons::YesNo, Icon::Critical)
                != Answer::Yes) {
                // Declining the warning turns protection off before saving, so the defaults are
                // written without protection.
                m_chkPW->setChecked(false);
                chkPW_Click();
            }
        }
        // The text of the first box is saved as it stands, so with protection off it is the
        // placeholder. A false result means the secret store did not keep the password.
        const bool kept = SaveBackupDefaults(*m_store, m_chkPW->isChecked(), m_txtPW[0]->text(),
                                             m_chkSpan->isChecked(), m_chkVerify->isChecked(),
                                             m_optSave[1]->isChecked());
        if (!kept)
            Message(QStringLiteral("The password could not be kept in the desktop's password store: it will be "
                                   "asked for at each backup."),
                    Icon::Exclamation);
        // "Saved." follows even after the store's failure message.
        Message(QStringLiteral("Saved."), Icon::Information);
        break;
    }
    default:
        break;
    }
}

void frmBackup::setStep(const QString& text)
{
    frameProgress()->setStep(text);
}

void frmBackup::InsertDisk(int disk, bool& goOn)
{
    TrapVoid(formName, QStringLiteral("AZip_InsertDisk()"), [&] {
        // While zipping, the full disk is labelled one number lower: a request for disk 3 asks to
        // label the current one disk 2.
        const QString text = zip().CurrentOperation == ZipOperation::Zipping
                                 ? QStringLiteral("The current disk is full. Please remove it and label it disk ")
                                       + QString::number(disk - 1) + QStringLiteral(", then insert a new disk.")
                                 : QStringLiteral("A different disk is required.\r\nPlease insert disk ")
                                       + QString::number(disk) + QStringLiteral(", then click OK.");
        // goOn is set only on OK; Cancel leaves it as the caller passed it and tells the user the
        // backup was cancelled.
        if (Ask(text, Buttons::OkCancel, Icon::Information) == Answer::Ok)
            goOn = true;
        else
            Message(QStringLiteral("Backup cancelled."), Icon::Exclamation);
    });
}

void frmBackup::SkippingFile(const QString& name, bool, int reason)
{
    // The middle flag is ignored; every skipped file is reported with the component's reason.
    TrapVoid(formName, QStringLiteral("AZip_SkippingFile()"), [&] { showSkipped(name, reason); });
}

} // namespace plenara
