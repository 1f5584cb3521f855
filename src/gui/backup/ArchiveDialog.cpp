/*
 * Builds the frame that the backup and restore dialogs share. A stacked widget holds the dialog's
 * page and a progress panel, and the zip component's status events are sent on to that panel.
 * Every button of the numbered array is wired to vbtexport_Click, which drops clicks while
 * m_running is set and traps failures under the form's name. A failure first lets the subclass
 * undo its work in clickFailed, then is rethrown to the trap. While a run is going, both the close
 * box and reject do nothing.
 */
#include "ArchiveDialog.h"
#include "DialogFileChooser.h"
#include "ProgressPanel.h"
#include "backup/LibZipComponent.h"
#include "core/Prompter.h"
#include "core/Trap.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace plenara {

// A null zip or chooser is replaced by a LibZipComponent or a DialogFileChooser. The component is
// then given this dialog as its event sink, so FileStatus and GlobalStatus arrive here.
ArchiveDialog::ArchiveDialog(const QString& formName, const QString& title, const QString& progressTitle,
                             QWidget* parent, std::unique_ptr<ZipComponent> zip, std::unique_ptr<FileChooser> chooser)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_formName(formName), m_zip(zip ? std::move(zip) : std::make_unique<LibZipComponent>()),
      m_chooser(chooser ? std::move(chooser) : std::make_unique<DialogFileChooser>(this))
{
    setObjectName(formName);
    setWindowTitle(title);
    m_zip->setEvents(this);

    auto* outer = new QVBoxLayout(this);
    m_cover = new QStackedWidget(this);
    outer->addWidget(m_cover);
    m_page = new QWidget(m_cover);
    m_pageLayout = new QVBoxLayout(m_page);
    m_cover->addWidget(m_page);
    // The page was added first, so it is what the stack shows until showProgress(true) switches to
    // this panel.
    m_progress = new ProgressPanel(progressTitle, m_cover);
    m_cover->addWidget(m_progress);
}

ArchiveDialog::~ArchiveDialog() = default;

QLabel* ArchiveDialog::titleLabel(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont big = title->font();
    // The title is one and a half times the default size: a 8 pt font becomes 12 pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    title->setFont(big);
    return title;
}

QPushButton* ArchiveDialog::addButton(int index, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QStringLiteral("vbtexport%1").arg(index));
    b->setAutoDefault(false);
    // The index is captured by value, so each button reports its own slot to vbtexport_Click.
    connect(b, &QPushButton::clicked, this, [this, index] { vbtexport_Click(index); });
    // The index must lie within the seven slots of m_buttons; the slot is what vbtexport(i) later
    // returns.
    m_buttons[size_t(index)] = b;
    return b;
}

void ArchiveDialog::addGroupBoxes(QWidget* frame, QBoxLayout* layout)
{
    for (int i = 0; i < BackupGroupCount; ++i) {
        QCheckBox* c = new QCheckBox(BackupGroupCaption(i), frame);
        c->setObjectName(QStringLiteral("chkBackup%1").arg(i));
        c->setToolTip(BackupGroupTip());
        layout->addWidget(c);
        m_chkBackup[size_t(i)] = c;
    }
}

void ArchiveDialog::vbtexport_Click(int index)
{
    // A click that arrives while a run holds the databases closed is dropped without being trapped
    // or logged.
    if (m_running)
        return;
    TrapVoid(m_formName, QStringLiteral("vbtexport_Click(%1)").arg(index), [&] {
        try {
            buttonClick(index);
        } catch (...) {
            // The subclass puts things right before the rethrow, so the trap logs the failure only
            // after that repair.
            clickFailed();
            throw;
        }
    });
}

void ArchiveDialog::showProgress(bool shown)
{
    // The cast gives both branches of the conditional one pointer type.
    m_cover->setCurrentWidget(shown ? static_cast<QWidget*>(m_progress) : m_page);
    // Nothing under the panel answers while the databases are closed.
    m_page->setEnabled(!shown);
}

void ArchiveDialog::FileStatus(const QString& name)
{
    TrapVoid(m_formName, QStringLiteral("AZip_FileStatus()"), [&] { m_progress->fileStatus(name); });
}

void ArchiveDialog::GlobalStatus(qint64 total, qint64 done, int percent)
{
    TrapVoid(m_formName, QStringLiteral("AZip_GlobalStatus()"),
             [&] { m_progress->globalStatus(total, done, percent); });
}

void ArchiveDialog::showSkipped(const QString& name, int reason)
{
    // The component's text for the reason is looked up under SkipReason, after the file's name.
    Message(QStringLiteral("Skipping file: ") + name + QStringLiteral("\r\nReason: ")
                + m_zip->GetErrorDescription(SkipReason, reason),
            Icon::None);
}

void ArchiveDialog::closeEvent(QCloseEvent* event)
{
    // While running, the close box is ignored, so the dialog cannot close in the middle of a run.
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void ArchiveDialog::reject()
{
    // Escape reaches reject; it is ignored while running, for the same reason as the close box.
    if (!m_running)
        QDialog::reject();
}

} // namespace plenara
