#include "ReturnRunoutPage.h"
#include "DuctPageLayout.h"
#include "FittingFamilyView.h"
#include "FittingGrid.h"
#include "FittingPickerWidget.h"
#include "HotSpotPicture.h"
#include "NumberBoxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

namespace plenara {

ReturnRunoutPage::ReturnRunoutPage(QWidget* parent)
    : EditorPage(QStringLiteral("frmReturnRout"), parent), m_name(new QComboBox(this)),
      m_material(new QComboBox(this)), m_room(new QLineEdit(this)), m_distance(new CalcBox(this)),
      m_length(new CalcBox(this)), m_cfm(new CalcBox(this)), m_position(new CalcBox(this)),
      m_quantity(new CalcBox(this)), m_height(new CalcBox(this)),
      m_snapshot(new QPushButton(QStringLiteral("..."), this)), m_positionLabel(new QLabel(this))
{
    m_editor.Form_Load();
    m_view = new FittingFamilyView(m_editor.family(), this);

    for (int i = 0; i < 13; ++i) {
        m_boxes[i] = new NumberBox(this);
        m_boxes[i]->setObjectName(QStringLiteral("fpdsinput(%1)").arg(i));
        m_boxes[i]->setReadOnly(true);
        m_boxes[i]->setFocusPolicy(Qt::ClickFocus);
    }
    m_boxes[11]->hide(); // the junction fitting's ID
    m_name->setObjectName(QStringLiteral("cmbName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_material->setObjectName(QStringLiteral("cmbduct(0)"));
    m_material->setEditable(true);
    m_material->setInsertPolicy(QComboBox::NoInsert);
    m_material->addItems(DuctEditor::Materials);
    m_room->setObjectName(QStringLiteral("fpText1"));
    m_distance->setObjectName(QStringLiteral("fpDS3(0)"));
    m_length->setObjectName(QStringLiteral("fpDS3(8)"));
    m_cfm->setObjectName(QStringLiteral("fpDS3(4)"));
    m_position->setObjectName(QStringLiteral("fpDS3(5)"));
    m_quantity->setObjectName(QStringLiteral("fpDS3(6)"));
    m_height->setObjectName(QStringLiteral("fpDS3(11)"));
    m_snapshot->setObjectName(QStringLiteral("vbtrun(0)"));
    m_snapshot->setToolTip(QStringLiteral("Rooms of the load calculation served by this return"));
    m_positionLabel->setObjectName(QStringLiteral("Label1(11)"));

    auto* heading = new QLabel(QStringLiteral("Return Runout"), this);
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    heading->setFont(f);

    // Fittings: picker across, the group list, the pictures with the buttons.
    auto* fittings = new QGroupBox(QStringLiteral("Fittings"), this);
    auto* fl = new QGridLayout(fittings);
    fl->addWidget(m_view->picker(), 0, 0, 1, 3);
    fl->addWidget(m_view->lblType(), 1, 0, 1, 3);
    fl->addWidget(m_view->groupList(), 2, 0, 1, 2);
    fl->addWidget(m_view->fittingPicture(), 3, 0);
    fl->addWidget(m_view->groupPicture(), 3, 1);
    auto* side = new QFormLayout;
    side->addRow(QStringLiteral("Quantity of Fittings"), m_quantity);
    side->addRow(QStringLiteral("Selected Fitting TEL"), WithUnit(m_boxes[0], QStringLiteral("ft"), this));
    side->addRow(m_view->addButton());
    side->addRow(m_view->removeButton());
    fl->addLayout(side, 2, 2, 2, 1);
    fl->setColumnStretch(0, 1);
    fl->setColumnStretch(1, 4);
    fl->setRowStretch(3, 1);

    auto* run = new QGroupBox(QStringLiteral("Runout"), this);
    auto* rl = new QFormLayout(run);
    auto* roomRow = new QHBoxLayout;
    roomRow->addWidget(m_room, 1);
    roomRow->addWidget(m_snapshot);
    rl->addRow(QStringLiteral("Room"), roomRow);
    rl->addRow(QStringLiteral("Duct Type"), m_material);
    rl->addRow(QStringLiteral("CFM"), WithUnit(m_cfm, QStringLiteral("CFM"), this));
    auto* posRow = new QHBoxLayout;
    posRow->addWidget(m_position, 1);
    posRow->addWidget(new QLabel(QStringLiteral("Ratio"), this));
    posRow->addWidget(m_boxes[8], 1);
    rl->addRow(m_positionLabel, posRow);
    rl->addRow(QStringLiteral("Distance on Trunk"), WithUnit(m_distance, QStringLiteral("ft"), this));
    rl->addRow(QStringLiteral("Length of Runout"), WithUnit(m_length, QStringLiteral("ft"), this));

    auto* totals = new QGroupBox(QStringLiteral("Total Effective Length"), this);
    auto* tl = new QFormLayout(totals);
    tl->addRow(QStringLiteral("Trunk and Runout TEL"), WithUnit(m_boxes[3], QStringLiteral("ft"), this));
    tl->addRow(QStringLiteral("Calc. Branch TEL"), WithUnit(m_boxes[12], QStringLiteral("ft"), this));
    tl->addRow(QStringLiteral("Total Ftg. TEL"), WithUnit(m_boxes[4], QStringLiteral("ft"), this));
    tl->addRow(QStringLiteral("Total TEL"), WithUnit(m_boxes[1], QStringLiteral("ft"), this));

    auto* size = DuctSizeGroup(this, m_boxes[2], m_boxes[5], m_boxes[6], m_height, m_boxes[7]);

    LayOutDuctPage(this, heading, m_name, fittings, {run, totals, size}, 2, m_view->grid());

    // The user's actions go to the editor.
    connect(m_name, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_refreshing)
            m_editor.cmbName_Change(t);
    });
    connect(m_material, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_refreshing)
            m_editor.cmbduct0_Change(t);
    });
    connect(m_room, &QLineEdit::textEdited, this, [this](const QString& t) { m_editor.Room_Change(t); });
    auto calc = [this](CalcBox* box, auto handler) {
        auto run = [this, box, handler] {
            if (!m_refreshing)
                (m_editor.*handler)(box->text());
        };
        connect(box, &CalcBox::changed, this, run);
        connect(box, &CalcBox::committed, this, run);
    };
    calc(m_distance, &ReturnRunoutEditor::Distance_Change);
    calc(m_length, &ReturnRunoutEditor::Length_Change);
    calc(m_cfm, &ReturnRunoutEditor::Cfm_Change);
    calc(m_position, &ReturnRunoutEditor::Position_Change);
    calc(m_quantity, &ReturnRunoutEditor::Quantity_Change);
    calc(m_height, &ReturnRunoutEditor::DuctHeight_Change);
    m_snapshot->setCheckable(true);
    connect(m_snapshot, &QPushButton::clicked, this, [this](bool down) { m_snapshotLink.clicked(down); });

    m_editor.setChangeListener([this] { refresh(); });
    m_editor.setStatusListener([this](const QString& t) { tellStatus(t); });
    connect(&m_editor.family(), &FittingFamily::changed, this, &ReturnRunoutPage::refresh);
    refresh();
}

NumberBox* ReturnRunoutPage::shown(int index) const
{
    return index >= 0 && index < 13 ? m_boxes[index] : nullptr;
}

void ReturnRunoutPage::tellStatus(const QString& text)
{
    TellStatus(this, text);
}

void ReturnRunoutPage::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const ReturnRunoutEditor& e = m_editor;
    ShowNames(m_name, e.names(), e.name());
    if (m_material->currentText() != e.material)
        m_material->setEditText(e.material);
    SetIfDifferent(m_room, e.room);
    SetIfDifferent(m_distance->lineEdit(), e.distance);
    SetIfDifferent(m_length->lineEdit(), e.length);
    SetIfDifferent(m_cfm->lineEdit(), e.cfm);
    SetIfDifferent(m_position->lineEdit(), e.position);
    SetIfDifferent(m_quantity->lineEdit(), e.family().quantity());
    SetIfDifferent(m_height->lineEdit(), e.ductHeight);
    m_positionLabel->setText(e.positionCaption);
    const QString values[13] = {e.family().selectedTel(), e.totalTel, e.roundSize, e.trunkRunoutTel, e.ftgTel,
                                e.velocity, e.finalSize, e.ductWidth, e.cfmRatio, QString(), QString(),
                                e.group6Id, e.calcBranchTel};
    for (int i = 0; i < 13; ++i)
        SetIfDifferent(m_boxes[i], values[i]);
    m_refreshing = false;
}

void ReturnRunoutPage::LoadNode(QString& key)
{
    m_editor.LoadNode(key);
    m_snapshotLink.loaded();
    m_view->grid()->layoutColumns();
}

void ReturnRunoutPage::SaveNode()
{
    m_editor.SaveNode();
}

void ReturnRunoutPage::PopNames()
{
    m_editor.PopNames();
}

QString ReturnRunoutPage::txtID() const
{
    return m_editor.txtID();
}

void ReturnRunoutPage::RefreshLayout()
{
    m_view->picker()->RefreshLayout();
}

} // namespace plenara
