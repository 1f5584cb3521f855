/*
 * Builds a modal dialog with report check boxes, a checkable list of systems and three buttons.
 * Form_Load must run before exec: it saves the page on screen, recalculates the whole job, and
 * only then fills the system list. When it returns false the caller does not show the form.
 * Preview and Print pass choice() to the runner, which is RunReports unless a test supplies its
 * own, and the form stays open afterwards. Close rejects it.
 */
#include "ReportForm.h"
#include "core/Prompter.h"
#include "reports/JobRecalc.h"
#include "tree/MainHooks.h"
#include "tree/NodeSelection.h"
#include "core/BusyCursor.h"
#include "core/ErrorLog.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace plenara {

frmReports::frmReports(QWidget* parent, Runner runner) : QDialog(parent), m_runner(std::move(runner))
{
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(QStringLiteral("Plenara - Report Generator"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    // The numbers in the object names are the indexes that chkReport maps back to the boxes.
    auto box = [this](int index, const QString& caption, bool checked) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QStringLiteral("chkReport(%1)").arg(index));
        c->setChecked(checked);
        return c;
    };
    // The cover sheet is shown but always unchecked and disabled. The summary form is checked but
    // hidden. choice() reads neither of them.
    m_cover = box(6, QStringLiteral("Cover Sheet"), false);
    m_cover->setEnabled(false);
    m_summaries = box(0, QStringLiteral("System Summary Reports"), true);
    m_breakdowns = box(4, QStringLiteral("System Load Breakdowns"), true);
    m_summaryForm = box(8, QStringLiteral("System Summary Form"), true);
    m_summaryForm->hide();

    auto* label = new QLabel(QStringLiteral("Systems:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstsys"));
    label->setBuddy(m_list);

    auto* left = new QVBoxLayout;
    left->addWidget(m_cover);
    left->addWidget(m_summaries);
    left->addWidget(m_breakdowns);
    left->addWidget(m_summaryForm);
    left->addSpacing(6);
    left->addWidget(label);
    left->addWidget(m_list, 1);

    auto* right = new QVBoxLayout;
    const QString captions[] = {QStringLiteral("Preview Reports"), QStringLiteral("Print Reports"), QStringLiteral("Close")};
    for (int i = 0; i < 3; ++i) {
        m_buttons[i] = new QPushButton(captions[i], this);
        m_buttons[i]->setObjectName(QStringLiteral("vaBtn1(%1)").arg(i));
        // With auto-default off, Enter in the list does not start a preview.
        m_buttons[i]->setAutoDefault(false);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        right->addWidget(m_buttons[i]);
    }
    right->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    resize(480, 320);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

QCheckBox* frmReports::chkReport(int index) const
{
    switch (index) {
    case 0:
        return m_summaries;
    case 4:
        return m_breakdowns;
    case 6:
        return m_cover;
    case 8:
        return m_summaryForm;
    }
    return nullptr;
}

bool frmReports::Form_Load()
{
    // The paper shows what the page on screen holds, and the page then shows what
    // the recalculation wrote.
    if (!SaveActiveEditorFirst(QStringLiteral("No report was made.")))
        return false;
    // The wait cursor is scoped to the recalculation alone, so the messages below show the
    // ordinary pointer.
    RecalcResult recalc;
    {
        WaitCursor wait;
        recalc = RecalculateJob();
    }
    if (recalc)
        ShowPageAfterTreeChange(nullptr);
    // The text depends on what the result holds. For example, with stoppedAt "Supply 2", an empty
    // why and failure "A duct has no length.", the message ends "It stopped at Supply 2. A duct
    // has no length. Nothing in the job was changed." With neither why nor failure, it points to
    // the error log.
    if (!recalc) {
        QString where;
        const QString stopped = recalc.stoppedAt.isEmpty()
                                    ? QString()
                                    : QStringLiteral("It stopped at ") + recalc.stoppedAt + QStringLiteral(". ");
        if (!recalc.why.isEmpty())
            where = QStringLiteral("It stopped at ") + recalc.stoppedAt + QStringLiteral(": ") + recalc.why +
                    QStringLiteral(" Nothing in the job was changed.");
        else if (!recalc.failure.isEmpty())
            where = stopped + recalc.failure + QStringLiteral(" Nothing in the job was changed.");
        else
            where = stopped + QStringLiteral("Nothing in the job was changed; the error log holds the reason: ") +
                    ErrorLogPath();
        Message(QStringLiteral("The job could not be recalculated, so no report can be made. ") + where,
                Icon::Exclamation);
        return false;
    }
    // A successful recalculation can still leave ducts unsized. They are reported once, and the
    // form goes on.
    if (!recalc.unsized.isEmpty()) {
        // Named here, once: the report itself shows such a duct only without its size.
        // All of them, in a list that scrolls where the screen has no room.
        MessageList(QStringLiteral("These ducts could not be sized, so the report shows them without a full size:"),
                    recalc.unsized,
                    QStringLiteral("The error log lists them too, with their node numbers: ") + ErrorLogPath(),
                    Icon::Exclamation);
    }
    m_list->clear();
    // Each system's node number is kept in the user role, and every system starts checked.
    for (const ReportSystem& s : ReportSystems()) {
        auto* item = new QListWidgetItem(s.name, m_list);
        item->setData(Qt::UserRole, s.node);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    m_list->setEnabled(true);
    // With no systems, a placeholder row holding node -1 is shown, unchecked. The list is
    // disabled, and both system reports are unchecked and disabled, so the choice asks for
    // nothing.
    if (m_list->count() == 0) {
        auto* item = new QListWidgetItem(QStringLiteral("No systems found."), m_list);
        item->setData(Qt::UserRole, -1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->setEnabled(false);
        for (QCheckBox* c : {m_summaries, m_breakdowns}) {
            c->setChecked(false);
            c->setEnabled(false);
        }
    }
    return true;
}

ReportChoice frmReports::choice() const
{
    ReportChoice c;
    c.systemSummaries = m_summaries->isChecked();
    c.breakdowns = m_breakdowns->isChecked();
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        const int node = item->data(Qt::UserRole).toInt();
        // The -1 test keeps the placeholder out even if it were checked.
        if (item->checkState() == Qt::Checked && node != -1)
            c.systems << node;
    }
    return c;
}

void frmReports::vaBtn1_Click(int index)
{
    switch (index) {
    case 0:
    case 1:
        // Without a runner, Preview and Print do nothing. The form is passed as the parent of the
        // report windows.
        if (m_runner)
            m_runner(choice(), index == 0 ? ReportOutput::Preview : ReportOutput::Print, this);
        break;
    case 2:
        reject();
        break;
    }
}

} // namespace plenara
