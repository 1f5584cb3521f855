/*
 * Runs the startup window that offers to import an older installation's job and settings databases
 * into the data folder before startup goes on. The constructor builds an upgrade panel and a
 * hidden browse panel and tries the older data folders for one it accepts. Typing, Enter and
 * double-clicks in the tree all go through takeFolder, which sets m_folder and refreshes the file
 * labels and the Import button through Dir1_Change and enableImport. An import or the "not an
 * upgrade" button sets m_done and closes the window; closeEvent then runs the startup
 * continuation, while closing without m_done ends the program.
 */
#include "DatabaseImportWindow.h"
#include "core/AppState.h"
#include "core/DatabaseSet.h"
#include "core/DbFailure.h"
#include "core/ErrorLog.h"
#include "core/Prompter.h"
#include "core/Schema.h"
#include "core/Startup.h"
#include "gui/common/ProductInfo.h"
#include "jobinfo/OldInstallImport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace plenara {

namespace {

// Shown when either needed file is missing from the chosen folder, and when an import fails with
// no more specific cause.
const QString importError = QStringLiteral(
    "There was an Error Importing Databases, Please click BROWSE and select the folder where loaddata.mdb exists.");
// Indexed like m_listing. Slots 0 and 1 are the upgrade panel's labels and slots 3 and 2 the
// browse panel's, so each panel shows both names for the same m_folder; the import click checks
// only slots 0 and 1.
const QString fileNames[4] = {QStringLiteral("loaddata.mdb"), QStringLiteral("settings.mdb"),
                              QStringLiteral("settings.mdb"), QStringLiteral("loaddata.mdb")};

// Builds a word-wrapped label whose colour is spliced into its style sheet; for example, colour
// "red" with bold gives "color: red; font-weight: bold;".
QLabel* coloured(const QString& text, const char* colour, QWidget* parent, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    l->setStyleSheet(QStringLiteral("color: %1;%2").arg(QLatin1String(colour), bold ? QStringLiteral(" font-weight: bold;") : QString()));
    return l;
}

// Where the replaced files are kept: beside each file, which is in the data folder
// unless the data folder's name is a link to it.
QString keptWhere(const ReplacedContent& here)
{
    // For each database file, says whether it is the data folder's own file or one that a link in
    // the data folder points to; the answer goes into the replace question.
    const QDir folder(app().DataFolder);
    QStringList places;
    bool linked = false;
    // An empty file path adds nothing. A path equal to the data folder's file name counts as in
    // the data folder; any other path sets linked and names the folder the file really lies in.
    const auto add = [&](const QString& file, const QString& name, const QString& what) {
        if (file.isEmpty())
            return;
        const QString path = folder.filePath(name);
        if (file == path) {
            places << what + QStringLiteral(" in the data folder");
            return;
        }
        linked = true;
        places << what + QStringLiteral(" in ") + QDir::toNativeSeparators(QFileInfo(file).absolutePath())
                         + QStringLiteral(", where the link ") + QDir::toNativeSeparators(path)
                         + QStringLiteral(" leads");
    };
    add(here.jobFile, DbFileName(DbFile::Job), QStringLiteral("the job database"));
    add(here.settingsFile, DbFileName(DbFile::Settings), QStringLiteral("the settings database"));
    // With no linked file the short wording is enough; otherwise each place is listed, joined with
    // ", and ".
    if (!linked)
        return QStringLiteral("the replaced files are kept in the data folder under a dated name");
    return QStringLiteral("the replaced files are kept under a dated name beside the files they replace: ")
           + places.join(QStringLiteral(", and "));
}

// The question before an import replaces what the data folder holds already.
QString replaceQuestion(const ReplacedContent& here, const QString& from)
{
    // A negative savedJobs stands for an unreadable job database, so the count is replaced by a
    // sentence saying it is unknown.
    QString holds;
    if (here.savedJobs > 0)
        holds = here.savedJobs == 1 ? QStringLiteral("1 saved job") : QStringLiteral("%1 saved jobs").arg(here.savedJobs);
    else if (here.savedJobs == 0)
        holds = QStringLiteral("no saved jobs");
    else
        holds = QStringLiteral("a job database that cannot be read, so how many saved jobs it holds is not known");
    // ", but" only follows "no saved jobs": with 0 jobs and changed settings the text reads "no
    // saved jobs, but its settings were changed…", while 3 jobs give "3 saved jobs, and its
    // settings…".
    const QString joined = here.savedJobs == 0 ? QStringLiteral(", but ") : QStringLiteral(", and ");
    if (here.settings == ReplacedContent::Changed)
        holds += joined + QStringLiteral("its settings were changed from those of a new installation");
    else if (here.settings == ReplacedContent::Unreadable)
        holds += joined + QStringLiteral("a settings database that cannot be read");
    // Only a count of exactly 0 narrows the replacement to "its settings"; an unreadable job
    // database (negative count) is still said to be replaced along with the settings.
    return QStringLiteral("The data folder ") + QDir::toNativeSeparators(app().DataFolder)
           + QStringLiteral(" already holds ") + holds + QStringLiteral(". Importing replaces ")
           + (here.savedJobs == 0 ? QStringLiteral("its settings") : QStringLiteral("the saved jobs and the settings"))
           + QStringLiteral(" with those of the older installation in ") + QDir::toNativeSeparators(from)
           + QStringLiteral("; ") + keptWhere(here) + QStringLiteral(".\r\n\r\nImport and replace them?");
}

// A null style keeps the platform look. Buttons made with no parent get one when they are added to
// a layout.
QPushButton* button(const QString& text, const char* style, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    if (style)
        b->setStyleSheet(QLatin1String(style));
    return b;
}

} // namespace

// Most child widgets are created without a parent and take the window as their parent once their
// layouts are set on it.
frmDatabases::frmDatabases(std::function<void()> continueStartup, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_continue(std::move(continueStartup)), m_pnlUpgrade(new QGroupBox(QStringLiteral("Notice for UPGRADES Only"), this)),
      m_pnlImport(new QWidget(m_pnlUpgrade)), m_pnlBrowse(new QWidget(this)), m_pnlPath(new QLabel(QStringLiteral("N/A"))),
      m_dirBox(new QLineEdit), m_dirTree(new QTreeView), m_dirModel(new QFileSystemModel(this)),
      m_browse(button(QStringLiteral("Browse..."), "color: rgb(0,128,0);", nullptr)),
      m_ok(button(QStringLiteral("Click Here to Select Folder for Database Import"),
                  "color: white; background-color: rgb(0,128,0); padding: 6px;", nullptr)),
      m_import(button(QStringLiteral("Click Here to Import Databases"), "color: grey; padding: 6px;", nullptr)),
      m_notUpgrade(button(QStringLiteral("Click Here if this is NOT an Upgrade...You do NOT want to Import Old Jobs"),
                          "color: white; background-color: rgb(192,0,0); padding: 8px;", this))
{
    setObjectName(QStringLiteral("frmDatabases"));
    setWindowTitle(QStringLiteral("Plenara - Upgrade Database Import"));
    auto* layout = new QVBoxLayout(this);

    // The upgrade panel: the notice, then the import panel or what stands in its way.
    m_pnlUpgrade->setObjectName(QStringLiteral("pnlUpgrade"));
    auto* up = new QVBoxLayout(m_pnlUpgrade);
    up->addWidget(coloured(QStringLiteral("If you are UPGRADING a Previously Installed Version of this Program AND you "
                                          "want to Import Your Old Jobs and Settings:"),
                           "black", m_pnlUpgrade, true));
    // Stands in for the import panel when the data folder cannot be written; only one of the two
    // is made visible at the end of the constructor.
    auto* blocked = new QWidget(m_pnlUpgrade);
    blocked->setObjectName(QStringLiteral("pnlBlocked"));
    auto* bl = new QVBoxLayout(blocked);
    bl->addWidget(coloured(QStringLiteral("The data folder %1 cannot be written by you, so nothing can be imported into it.")
                               .arg(QDir::toNativeSeparators(app().DataFolder)),
                           "red", blocked));
    bl->addWidget(coloured(QStringLiteral("1.) Shut Down the Program Now"), "red", blocked));
    bl->addWidget(coloured(QStringLiteral("2.) Next, make the data folder (or the folder that holds it) writable for you"),
                           "red", blocked));
    bl->addWidget(coloured(QStringLiteral("3.) Finally, restart the program."), "red", blocked));
    up->addWidget(blocked);

    m_pnlImport->setObjectName(QStringLiteral("pnlDataBaseImport"));
    auto* imp = new QVBoxLayout(m_pnlImport);
    imp->setContentsMargins(0, 0, 0, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(coloured(QStringLiteral("Database Folder:"), "rgb(0,128,0)", m_pnlImport, true), 0);
    m_pnlPath->setObjectName(QStringLiteral("pnlPath"));
    m_pnlPath->setFrameShape(QFrame::StyledPanel);
    m_pnlPath->setFrameShadow(QFrame::Sunken);
    m_pnlPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pathRow->addWidget(m_pnlPath, 1);
    m_browse->setObjectName(QStringLiteral("cmdBrowse"));
    pathRow->addWidget(m_browse);
    imp->addLayout(pathRow);
    auto* found = new QHBoxLayout;
    found->addWidget(new QLabel(QStringLiteral("Database Files Found:"), m_pnlImport));
    // The four labels start disabled and empty; Dir1_Change fills in the text of those whose file
    // the folder holds.
    for (int i = 0; i < 4; ++i) {
        m_listing[i] = coloured(QString(), "rgb(0,100,0)", nullptr, true);
        m_listing[i]->setObjectName(QStringLiteral("FileListing%1").arg(i));
        m_listing[i]->setEnabled(false);
    }
    found->addWidget(m_listing[0]);
    found->addWidget(m_listing[1]);
    found->addStretch(1);
    imp->addLayout(found);
    m_import->setObjectName(QStringLiteral("cmdImportDatabases"));
    m_import->setEnabled(false);
    imp->addWidget(m_import);
    imp->addWidget(new QLabel(QStringLiteral("If you cannot import your old jobs and settings, write to ") + SupportEmail()
                                  + QStringLiteral(" for help."),
                              m_pnlImport));
    up->addWidget(m_pnlImport);
    up->addStretch(1);
    layout->addWidget(m_pnlUpgrade, 1);

    // The browse panel: a folder typed or picked in the tree.
    m_pnlBrowse->setObjectName(QStringLiteral("pnlBrowse"));
    auto* br = new QVBoxLayout(m_pnlBrowse);
    br->addWidget(new QLabel(QStringLiteral("Database Folder Locator:"), m_pnlBrowse));
    br->addWidget(new QLabel(QStringLiteral("Double-Click the folder below to Select the folder...."), m_pnlBrowse));
    m_dirBox->setObjectName(QStringLiteral("Dir1"));
    br->addWidget(m_dirBox);
    // The model lists only folders from the file-system root, and every column but the name is
    // hidden, so the tree reads as a plain folder picker.
    m_dirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    m_dirModel->setRootPath(QDir::rootPath());
    m_dirTree->setModel(m_dirModel);
    for (int c = 1; c < m_dirModel->columnCount(); ++c)
        m_dirTree->hideColumn(c);
    m_dirTree->setHeaderHidden(true);
    br->addWidget(m_dirTree, 1);
    auto* found2 = new QHBoxLayout;
    found2->addWidget(new QLabel(QStringLiteral("Database Files Found:"), m_pnlBrowse));
    found2->addWidget(m_listing[3]);
    found2->addWidget(m_listing[2]);
    found2->addStretch(1);
    br->addLayout(found2);
    br->addWidget(new QLabel(QStringLiteral("Double-Click the folder above to Select the folder...."), m_pnlBrowse));
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    br->addWidget(m_ok);
    // Starts hidden; Browse and the OK button swap it with the upgrade panel.
    m_pnlBrowse->hide();
    layout->addWidget(m_pnlBrowse, 1);

    m_notUpgrade->setObjectName(QStringLiteral("cmdNotUpgrade"));
    layout->addWidget(m_notUpgrade);

    connect(m_browse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(m_import, &QPushButton::clicked, this, [this] { cmdImportDatabases_Click(); });
    connect(m_notUpgrade, &QPushButton::clicked, this, [this] { cmdNotUpgrade_Click(); });
    // A folder typed into the box counts as it is typed, Enter or not; the box is
    // left as the user types it.
    connect(m_dirBox, &QLineEdit::textEdited, this, [this](const QString& text) { takeFolder(text, false); });
    // Enter and a double-click accept the folder and write its full path into the box, and the
    // refused flag is ignored; a path that is refused there keeps the previous folder. textEdited
    // fires only on the user's typing, so takeFolder's setText does not loop back into it.
    connect(m_dirBox, &QLineEdit::returnPressed, this, [this] {
        bool refused = false;
        DatabaseLocationCheck(refused, m_dirBox->text());
    });
    connect(m_dirTree, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
        bool refused = false;
        DatabaseLocationCheck(refused, m_dirModel->filePath(i));
    });

    // Form_Load: the newest earlier data folder that exists.
    QCoreApplication::processEvents();
    // Takes the first candidate that takeFolder accepts, in the order OlderDataFolders returns
    // them. If none is accepted the path label keeps "N/A" and Import stays disabled.
    for (const QString& candidate : OlderDataFolders(app().DataFolder)) {
        bool refused = true;
        DatabaseLocationCheck(refused, candidate);
        if (!refused) {
            m_pnlPath->setText(QDir::toNativeSeparators(m_folder));
            break;
        }
    }
    // Standing in for the administrator test: whoever can write the data folder may import.
    const bool canWrite = CanWriteDataFolder(app().DataFolder);
    m_pnlImport->setVisible(canWrite);
    blocked->setVisible(!canWrite);

    // The size is fixed at no less than 720×460, or at the layout's size hint if that is larger,
    // and the window is centred on its screen.
    resize(720, 460);
    setFixedSize(sizeHint().expandedTo(QSize(720, 460)));
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

// Sets the out flag to true when the folder is refused.
void frmDatabases::DatabaseLocationCheck(bool& LocationError, const QString& PathCheck)
{
    LocationError = !takeFolder(PathCheck, true);
}

// A path is refused when it is empty, missing or unreadable. Typing (showInBox false) then clears
// m_folder so Import greys out; a picked or entered folder leaves the current one as it is. An
// accepted folder is stored as an absolute path, and the tree selects it when the model knows it.
bool frmDatabases::takeFolder(const QString& path, bool showInBox)
{
    const QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable()) {
        // A folder typed half-way is no folder: nothing would be imported from it.
        if (!showInBox) {
            m_folder.clear();
            Dir1_Change();
        }
        return false;
    }
    m_folder = dir.absolutePath();
    if (showInBox)
        m_dirBox->setText(m_folder);
    const QModelIndex i = m_dirModel->index(m_folder);
    if (i.isValid())
        m_dirTree->setCurrentIndex(i);
    Dir1_Change();
    return true;
}

void frmDatabases::Dir1_Change()
{
    // Each label shows its file name only when the folder holds that file, so the import click can
    // test for an empty label.
    for (int i = 0; i < 4; ++i)
        m_listing[i]->setText(FolderHasFile(m_folder, fileNames[i]) ? fileNames[i] : QString());
    enableImport();
}

void frmDatabases::enableImport()
{
    // Import is enabled for any chosen folder, whether or not the files are there; the click
    // checks the labels.
    if (m_folder.isEmpty()) {
        // Nothing can be imported from a folder that is not there (yet).
        m_import->setEnabled(false);
        m_import->setStyleSheet(QStringLiteral("color: grey; padding: 6px;"));
        return;
    }
    // Already enabled: the green style is not set again.
    if (m_import->isEnabled())
        return;
    m_import->setEnabled(true);
    m_import->setStyleSheet(QStringLiteral("color: white; background-color: rgb(0,128,0); padding: 6px;"));
}

void frmDatabases::cmdBrowse_Click()
{
    m_pnlBrowse->show();
    m_pnlUpgrade->hide();
}

void frmDatabases::cmdOK_Click()
{
    m_pnlBrowse->hide();
    m_pnlUpgrade->show();
}

void frmDatabases::cmdImportDatabases_Click()
{
    // Both loaddata.mdb (slot 0) and settings.mdb (slot 1) must have been found.
    if (m_listing[1]->text().isEmpty() || m_listing[0]->text().isEmpty()) {
        Message(importError, Icon::None);
        return;
    }
    // Saved jobs or settings of this data folder go only on the user's word; a link
    // to no database is refused before anything is asked.
    const ReplacedContent here = WhatImportWouldReplace(app().DataFolder);
    if (!here.cannotReplace.isEmpty()) {
        Message(here.cannotReplace, Icon::Exclamation);
        return;
    }
    if (here.worthAsking() && Ask(replaceQuestion(here, m_folder), Buttons::YesNo, Icon::Question) != Answer::Yes)
        return;
    ImportOutcome outcome;
    // Any exception becomes an outcome carrying a reason, so it is reported by the checks below
    // and does not leave the click handler.
    try {
        outcome = ImportOldDatabases(m_folder);
    } catch (...) {
        outcome.reason = QStringLiteral("Unknown failure");
    }
    // The checks run in a fixed order and the first one that matches decides the message; each
    // early one returns with the data folder as it was.
    if (!outcome.cannotReplace.isEmpty()) {
        Message(outcome.cannotReplace, Icon::Exclamation);
        return;
    }
    if (!outcome.heldTarget.isEmpty()) {
        Message(outcome.heldTarget
                    + QStringLiteral(". Close the program that uses it, then click the import button again. Nothing "
                                     "was imported."),
                Icon::Exclamation);
        return;
    }
    if (!outcome.foreignFile.isEmpty()) {
        Message(QStringLiteral("The file ") + QDir::toNativeSeparators(outcome.foreignFile) +
                    QStringLiteral(" is not a job or settings database of this program (") + outcome.reason +
                    QStringLiteral("). Nothing was imported."),
                Icon::Exclamation);
        return;
    }
    if (!outcome.busyFile.isEmpty()) {
        Message(QStringLiteral("The file ") + QDir::toNativeSeparators(outcome.busyFile) + QLatin1Char(' ')
                    + DbFailurePredicate(DbFailure::Busy, Step::Read)
                    + QStringLiteral(", so it cannot be read now. Close the program that uses it, then click the "
                                     "import button again. Nothing was imported."),
                Icon::Exclamation);
        return;
    }
    if (!outcome.damagedFile.isEmpty()) {
        Message(QStringLiteral("The file ") + QDir::toNativeSeparators(outcome.damagedFile) + QLatin1Char(' ')
                    + DbFailurePredicate(DbFailure::Damaged, Step::Read) + QStringLiteral(" (") + outcome.reason
                    + QStringLiteral("), so it cannot be imported. Nothing was imported."),
                Icon::Exclamation);
        return;
    }
    // A stuck import is logged and the program ends at once; the message says the folder is
    // restored at the next start.
    if (outcome.stuck) {
        LogError(QStringLiteral("3000"), outcome.reason, QStringLiteral("Plenara"), QStringLiteral("frmDatabases"),
                 QStringLiteral("cmdImportDatabases_Click()"));
        Message(QStringLiteral("The import could not put the databases in place, nor put the old ones back: ")
                    + outcome.reason
                    + QStringLiteral(". The data folder will be put back as it was before the import at the next "
                                     "start; the program ends now."),
                Icon::Critical);
        AppExit();
        return;
    }
    // Any other failure is logged under the same code and shown with the generic error.
    if (!outcome.ok) {
        LogError(QStringLiteral("3000"), outcome.reason, QStringLiteral("Plenara"), QStringLiteral("frmDatabases"),
                 QStringLiteral("cmdImportDatabases_Click()"));
        Message(importError, Icon::None);
        return;
    }
    // The kept-files note is added only when the import reports files it set aside; the window
    // then closes as the other button does.
    Message(QStringLiteral("Old Job & Setup Databases Imported Successfully!")
                + (outcome.kept.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + ReplacedFilesKeptText(outcome.kept)),
            Icon::None);
    cmdNotUpgrade_Click();
}

// Writes the setting, clears the finished-import record, hides the window and sets m_done before
// close, so that closeEvent continues startup instead of ending the program.
void frmDatabases::cmdNotUpgrade_Click()
{
    // The setting is written last: after an import, only once both files stand.
    WriteNoShowDatabaseDialog(true);
    ForgetFinishedImport();
    hide();
    QCoreApplication::processEvents();
    m_done = true;
    close();
}

void frmDatabases::closeEvent(QCloseEvent* event)
{
    // The close is always accepted. The continuation is moved out and cleared before it runs, so a
    // second close cannot start it again.
    event->accept();
    if (!m_done) {
        // Closed without an answer: the program ends; nothing is open yet.
        AppExit();
        return;
    }
    if (m_continue) {
        auto next = std::move(m_continue);
        m_continue = nullptr;
        next();
    }
}

} // namespace plenara
