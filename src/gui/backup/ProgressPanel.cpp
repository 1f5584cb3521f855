/*
 * Builds the panel shown over the backup and restore dialogs while an archive is worked on: a bold
 * title, the step text, the file in hand, the overall count and a bar from 0 to 100. Each update
 * sets its text or value and then repaints at once, while clicks and keys stay queued.
 */
#include "ProgressPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace plenara {

namespace {

// Only painting: the run holds the databases closed, so no click may get through.
void repaintNow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

ProgressPanel::ProgressPanel(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frameProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignCenter);
        // Plain text, so a file name holding "<" or "&" shows exactly as it is written.
        m_labels[i]->setTextFormat(Qt::PlainText);
        m_labels[i]->setObjectName(QStringLiteral("lblInProgress%1").arg(i));
    }
    m_labels[0]->setText(title);
    QFont bold = m_labels[0]->font();
    bold.setBold(true);
    m_labels[0]->setFont(bold);
    m_labels[1]->setText(QStringLiteral("Processing file:"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pb"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    // Index 3 stands under index 1, index 2 under index 3.
    layout->addWidget(m_labels[0]);
    layout->addSpacing(8);
    layout->addWidget(m_labels[1]);
    layout->addWidget(m_labels[3]);
    layout->addWidget(m_labels[2]);
    layout->addWidget(m_bar);
    layout->addStretch(1);
}

void ProgressPanel::setStep(const QString& text)
{
    m_labels[1]->setText(text);
    repaintNow();
}

void ProgressPanel::fileStatus(const QString& name)
{
    m_labels[3]->setText(name);
    repaintNow();
}

void ProgressPanel::globalStatus(qint64 total, qint64 done, int percent)
{
    // The bar keeps to its range: a percent of 130 shows as 100 and one of -5 as 0.
    m_bar->setValue(qBound(0, percent, 100));
    // For example, a total of 10 and 3 done reads "3 of 10 completed."
    m_labels[2]->setText(QString::number(done) + QStringLiteral(" of ") + QString::number(total)
                         + QStringLiteral(" completed."));
    repaintNow();
}

} // namespace plenara
