/*
 * Creates the fitting family's widgets, parented to the page, and connects their user signals
 * directly to FittingFamily slots. refresh redraws every widget from the family; it runs once at
 * construction and again each time the family emits changed. The group list is rebuilt only when
 * its labels differ from the family's groups. Its signals are blocked during the refill, so the
 * refill is not reported as a change.
 */
#include "FittingFamilyView.h"
#include "DropDown.h"
#include "FittingGrid.h"
#include "FittingPickerWidget.h"
#include "HotSpotPicture.h"
#include "editors/FittingFamily.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace plenara {

FittingFamilyView::FittingFamilyView(FittingFamily& family, QWidget* page)
    : QObject(page), m_family(family), m_picker(new FittingPickerWidget(family.picker(), page)),
      m_label(new QLabel(page)), m_groups(new DropDown(page, true)), m_groupPicture(new HotSpotPicture(page)),
      m_fittingPicture(new HotSpotPicture(page)), m_add(new QPushButton(QStringLiteral("Add"), page)),
      m_remove(new QPushButton(QStringLiteral("Remove"), page)), m_grid(new FittingGrid(page))
{
    m_label->setObjectName(QStringLiteral("lblType"));
    m_groups->setObjectName(QStringLiteral("cmbduct(1)"));
    // The group text may name a group the list does not hold; the user only picks.
    m_groups->lineEdit()->setReadOnly(true);
    m_groups->setInsertPolicy(QComboBox::NoInsert);
    m_groups->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box sizes itself to hold about thirty characters.
    m_groups->setMinimumContentsLength(30);
    m_groupPicture->setObjectName(QStringLiteral("FXImage1"));
    m_fittingPicture->setObjectName(QStringLiteral("FXImage2"));
    m_fittingPicture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_add->setObjectName(QStringLiteral("vbtrun(1)"));
    m_remove->setObjectName(QStringLiteral("vbtrun(2)"));
    m_add->setToolTip(QStringLiteral("Add the selected fitting to the list"));
    m_remove->setToolTip(QStringLiteral("Remove the fitting row last clicked"));

    connect(&family, &FittingFamily::changed, this, &FittingFamilyView::refresh);
    // activated fires only on a user's choice, not on the setCurrentIndex calls in refresh.
    connect(m_groups, &QComboBox::activated, &family, &FittingFamily::groupChosen);
    connect(m_groupPicture, &HotSpotPicture::hotSpotClicked, &family, &FittingFamily::FXImage1_HotSpotClick);
    connect(m_add, &QPushButton::clicked, &family, &FittingFamily::addFitting);
    connect(m_remove, &QPushButton::clicked, &family, &FittingFamily::removeFitting);
    connect(m_grid, &FittingGrid::rowPressed, &family, &FittingFamily::vsIL_MouseDown);
    connect(m_grid, &FittingGrid::rowClicked, &family, &FittingFamily::vsIL_Click);
    refresh();
}

void FittingFamilyView::refresh()
{
    m_label->setText(m_family.lblType());
    {
        const QSignalBlocker block(m_groups);
        // The list is the same only if its count and every label match; each item's data holds the
        // group's firstId.
        bool same = m_groups->count() == m_family.groups().size();
        for (int i = 0; same && i < m_groups->count(); ++i)
            same = m_groups->itemText(i) == m_family.groups()[i].label;
        if (!same) {
            m_groups->clear();
            for (const GroupEntry& g : m_family.groups())
                m_groups->addItem(g.label, g.firstId);
        }
        // findText gives -1 when the group text is not in the list, so no item is current, and
        // setEditText still shows the text.
        m_groups->setCurrentIndex(m_groups->findText(m_family.groupText(), Qt::MatchExactly));
        m_groups->setEditText(m_family.groupText());
    }
    const QString form = m_family.member().form;
    m_groupPicture->setPicture(m_family.groupPicture(), m_family.hotSpotMap(), form);
    // The fitting picture is shown without a hot spot map.
    m_fittingPicture->setPicture(m_family.fittingPicture(), QString(), form);
    // The grid shows the family's list with the row last clicked.
    m_grid->show(m_family.list(), m_family.ClickedFittingRow());
}

} // namespace plenara
