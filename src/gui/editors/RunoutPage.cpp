/*
 * Builds the supply runout page on top of RunoutPageBase. The distance caption is a label of its
 * own that the editor rewrites, and the snapshot button sits after the CFM unit. The totals group
 * lists three TEL fields.
 */
#include "RunoutPage.h"
#include "FormRow.h"
#include "gui/common/NumberBoxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plenara {

RunoutPage::RunoutPage(QWidget* parent)
    : RunoutPageBase(std::make_unique<RunoutEditor>(),
                     {{QStringLiteral("Supply Runout"), QStringLiteral("fpDS3(3)")}, QStringLiteral("fpDS3(2)")},
                     parent),
      m_distanceLabel(new QLabel(this))
{
    m_distanceLabel->setObjectName(QStringLiteral("Label1(0)"));
    // The caption names the trunk, so it wraps at a fixed width.
    WrapCaption(m_distanceLabel);
    snapshotButton()->setToolTip(QStringLiteral("Rooms of the load calculation served by this runout"));

    auto* runout = new QGroupBox(QStringLiteral("Runout"), this);
    auto* rl = new QFormLayout(runout);
    rl->addRow(QStringLiteral("Room"), roomBox());
    rl->addRow(QStringLiteral("Duct Type"), materialBox());
    rl->addRow(m_distanceLabel, WithUnit(distanceBox(), QStringLiteral("ft"), this));
    rl->addRow(QStringLiteral("Lgth of Runout"), WithUnit(lengthBox(), QStringLiteral("ft"), this));
    rl->addRow(QStringLiteral("CFM"), WithUnit(cfmBox(), QStringLiteral("CFM"), this, snapshotButton()));
    rl->addRow(positionLabel(), positionBox());

    auto* totals = feetGroup(QStringLiteral("Total Effective Length"), {{QStringLiteral("Trunk and Runout TEL"), 3},
                                                                        {QStringLiteral("Total Ftg. TEL"), 4},
                                                                        {QStringLiteral("Total TEL"), 1}});
    layOut({runout, totals}, 1);
}

// The base sets the room and position caption first; this page then adds the distance caption,
// which the editor derives.
void RunoutPage::refreshOwn()
{
    RunoutPageBase::refreshOwn();
    m_distanceLabel->setText(editor().distanceCaption);
}

} // namespace plenara
