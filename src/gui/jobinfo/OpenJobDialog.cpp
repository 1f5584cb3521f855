/*
 * Wraps a JobListWidget over the job database and three buttons, all routed through vaOpen_Click
 * by index; a double-click on a row counts as Open. The list is filled once when the dialog is
 * built and again at each search. Opening first calls SettleOpenJob, then hides, loads and closes;
 * deleting drops the current row only when the delete reports success, without reading the list
 * again. The dialog deletes itself on close, so the pointer showOpen returns must not be used
 * after that.
 */
#include "OpenJobDialog.h"
#include "JobListWidget.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Prompter.h"
#include "core/Trap.h"
#include "jobinfo/SavedJobs.h"
#include "tree/JobStore.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace plenara {

namespace {

// The object name of the dialog and the form name of each trapped call in the error log.
const QString openForm = QStringLiteral("frmOpen");

// Called inside the catch of a failed fill.
QString jobListFailure()
{
    // Worded as a read of the job database, with its file name.
    return QStringLiteral("The job list could not be read. ")
           + failureText(DbFile::Job, Naming::WithFileName, Step::Read);
}

} // namespace

frmOpen::frmOpen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_list(new JobListWidget(app().JobDB, openForm, jobListFailure, this)),
      m_open(new QPushButton(QStringLiteral("&Open"), this)),
      m_delete(new QPushButton(QStringLiteral("Delete"), this)), m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(openForm);
    setWindowTitle(QStringLiteral("Plenara - File Open"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_open->setObjectName(QStringLiteral("vaOpen1"));
    m_delete->setObjectName(QStringLiteral("vaOpen3"));
    m_cancel->setObjectName(QStringLiteral("vaOpen2"));
    buttons->addWidget(m_open);
    buttons->addWidget(m_delete);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    m_open->setDefault(true);
    resize(560, 480);
    // Fixed at 560 by 480.
    setFixedSize(size());

    connect(m_open, &QPushButton::clicked, this, [this] { vaOpen_Click(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { vaOpen_Click(2); });
    connect(m_delete, &QPushButton::clicked, this, [this] { vaOpen_Click(3); });
    connect(m_list, &JobListWidget::rowDoubleClicked, this, [this] { vaOpen_Click(1); });

    // Filled before it is shown, with Customer checked and the box empty.
    m_list->fill();
}

frmOpen* frmOpen::showOpen(QWidget* parent)
{
    auto* d = new frmOpen(parent);
    // Other windows take no input while it is open, yet show() does not block, so showOpen returns
    // at once.
    d->setWindowModality(Qt::ApplicationModal);
    if (QScreen* s = d->screen())
        d->move(s->availableGeometry().center() - d->rect().center());
    d->show();
    return d;
}

void frmOpen::vaOpen_Click(int index)
{
    switch (index) {
    // No button of this dialog sends 0; the widget's Search fills the list itself.
    case 0: m_list->fill(); break;
    case 1: openCurrent(); break;
    case 2: close(); break;
    case 3: deleteCurrent(); break;
    default: break;
    }
}

void frmOpen::openCurrent()
{
    if (!m_list->hasCurrentJob())
        return;
    // Read before settling, so the failure message can name the job.
    const QString job = m_list->currentJob();
    // Unsaved work is offered for saving first; Cancel keeps the dialog.
    bool settled = false;
    try {
        settled = SettleOpenJob();
    } catch (...) {
        // In debug mode the failure goes on to the caller and the dialog stays.
        if (app().DebugMode)
            throw;
        const QString reason = failureText(DbFile::Job, Naming::WithFileName);
        LogException(openForm, QStringLiteral("vaOpen_Click(1)"));
        Message(JobNotOpenedText(job, reason), Icon::Exclamation);
        return;
    }
    if (!settled)
        return;
    // Hidden while the job loads, and closed, and so deleted, only after LoadJob returns.
    hide();
    LoadJob(job);
    close();
}

void frmOpen::deleteCurrent()
{
    if (!m_list->hasCurrentJob())
        return;
    const QString job = m_list->currentJob();
    // Only a true result removes the row and reports the deletion.
    if (!Trap(openForm, QStringLiteral("vaOpen_Click(3)"), false, [&] { return DeleteSavedJob(job); }))
        return;
    m_list->removeCurrentRow();
    Message(QStringLiteral("Deleted job."), Icon::Information);
}

} // namespace plenara
