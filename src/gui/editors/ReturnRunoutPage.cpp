/*
 * Builds the return runout page on top of RunoutPageBase. Its config names the page and the length
 * box. It adds read-only fields for the junction's flow ratio, the hidden junction ID and the
 * calculated branch TEL. It then lays out a "Runout" group, with the snapshot button beside the
 * room box and the ratio beside the position, and a group of TEL totals.
 */
#include "ReturnRunoutPage.h"
#include "FormRow.h"
#include "gui/common/NumberBoxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plenara {

ReturnRunoutPage::ReturnRunoutPage(QWidget* parent)
    : RunoutPageBase(std::make_unique<ReturnRunoutEditor>(),
                     {{QStringLiteral("Return Runout"), QStringLiteral("fpDS3(11)")}, QStringLiteral("fpDS3(8)")},
                     parent)
{
    // The lambdas keep a reference to the editor that was handed to the base as a unique_ptr, so
    // they read its current values each time they run.
    ReturnRunoutEditor& e = editor();
    addShown(8, [&e] { return e.cfmRatio; });
    addShown(11, [&e] { return e.group6Id; })->hide(); // the junction fitting's ID
    addShown(12, [&e] { return e.calcBranchTel; });
    snapshotButton()->setToolTip(QStringLiteral("Rooms of the load calculation served by this return"));

    auto* run = new QGroupBox(QStringLiteral("Runout"), this);
    auto* rl = new QFormLayout(run);
    auto* roomRow = new QHBoxLayout;
    roomRow->addWidget(roomBox(), 1);
    roomRow->addWidget(snapshotButton());
    rl->addRow(QStringLiteral("Room"), roomRow);
    rl->addRow(QStringLiteral("Duct Type"), materialBox());
    rl->addRow(QStringLiteral("CFM"), WithUnit(cfmBox(), QStringLiteral("CFM"), this));
    // A position number and a flow ratio are short; the row keeps the page narrow.
    positionBox()->lineEdit()->setMinimumWidth(WidthForText(positionBox()->lineEdit(), QStringLiteral("000")));
    shown(8)->setMinimumWidth(WidthForText(shown(8), QStringLiteral("0.00")));
    auto* posRow = new QHBoxLayout;
    posRow->addWidget(positionBox(), 1);
    posRow->addWidget(new QLabel(QStringLiteral("Ratio"), this));
    posRow->addWidget(shown(8), 1);
    rl->addRow(positionLabel(), posRow);
    rl->addRow(QStringLiteral("Distance on Trunk"), WithUnit(distanceBox(), QStringLiteral("ft"), this));
    rl->addRow(QStringLiteral("Length of Runout"), WithUnit(lengthBox(), QStringLiteral("ft"), this));

    // Each total pairs a caption with the index of a shown field: 12 is added here, and 3, 4 and 1
    // are added by the base.
    auto* totals = feetGroup(QStringLiteral("Total Effective Length"), {{QStringLiteral("Trunk and Runout TEL"), 3},
                                                                        {QStringLiteral("Calc. Branch TEL"), 12},
                                                                        {QStringLiteral("Total Ftg. TEL"), 4},
                                                                        {QStringLiteral("Total TEL"), 1}});
    layOut({run, totals}, 2);
}

} // namespace plenara
