#include "RunoutPage.h"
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

RunoutPage::RunoutPage(QWidget* parent)
    : EditorPage(QStringLiteral("frmRunout"), parent), m_name(new QComboBox(this)), m_material(new QComboBox(this)),
      m_room(new QLineEdit(this)), m_distanceLabel(new QLabel(this)), m_positionLabel(new QLabel(this)),
      m_snapshot(new QPushButton(QStringLiteral("..."), this))
{
    m_editor.Form_Load();
    m_view = new FittingFamilyView(m_editor.family(), this);

    for (int i = 0; i < 8; ++i) {
        m_boxes[i] = new NumberBox(this);
        m_boxes[i]->setObjectName(QStringLiteral("fpdsinput(%1)").arg(i));
        m_boxes[i]->setReadOnly(true);
        m_boxes[i]->setFocusPolicy(Qt::ClickFocus);
    }
    for (int i = 0; i < 6; ++i) {
        m_inputs[i] = new CalcBox(this);
        m_inputs[i]->setObjectName(QStringLiteral("fpDS3(%1)").arg(i));
    }
    m_name->setObjectName(QStringLiteral("cmbName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_material->setObjectName(QStringLiteral("cmbduct(0)"));
    m_material->setEditable(true);
    m_material->setInsertPolicy(QComboBox::NoInsert);
    m_material->addItems(DuctEditor::Materials);
    m_room->setObjectName(QStringLiteral("fpText1"));
    m_distanceLabel->setObjectName(QStringLiteral("Label1(0)"));
    m_positionLabel->setObjectName(QStringLiteral("Label1(11)"));

    m_snapshot->setObjectName(QStringLiteral("vbtrun(0)"));
    m_snapshot->setToolTip(QStringLiteral("Rooms of the load calculation served by this runout"));
    m_snapshot->setFixedWidth(m_snapshot->fontMetrics().horizontalAdvance(QStringLiteral(" ... ")) + 12);

    auto* title = new QLabel(QStringLiteral("Supply Runout"), this);
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    title->setFont(f);

    auto* fittings = new QGroupBox(QStringLiteral("Fittings"), this);
    auto* fl = new QGridLayout(fittings);
    fl->addWidget(m_view->picker(), 0, 0, 1, 3);
    fl->addWidget(m_view->lblType(), 1, 0, 1, 3);
    fl->addWidget(m_view->groupList(), 2, 0, 1, 2);
    fl->addWidget(m_view->fittingPicture(), 3, 0);
    fl->addWidget(m_view->groupPicture(), 3, 1);
    auto* side = new QFormLayout;
    side->addRow(QStringLiteral("Quantity of Fittings"), m_inputs[1]);
    side->addRow(QStringLiteral("Selected Fitting TEL"), WithUnit(m_boxes[0], QStringLiteral("ft"), this));
    side->addRow(m_view->addButton());
    side->addRow(m_view->removeButton());
    fl->addLayout(side, 2, 2, 2, 1);
    fl->setColumnStretch(0, 1);
    fl->setColumnStretch(1, 4);
    fl->setRowStretch(3, 1);

    auto* runout = new QGroupBox(QStringLiteral("Runout"), this);
    auto* rl = new QFormLayout(runout);
    rl->addRow(QStringLiteral("Room"), m_room);
    rl->addRow(QStringLiteral("Duct Type"), m_material);
    rl->addRow(m_distanceLabel, WithUnit(m_inputs[0], QStringLiteral("ft"), this));
    rl->addRow(QStringLiteral("Lgth of Runout"), WithUnit(m_inputs[2], QStringLiteral("ft"), this));
    rl->addRow(QStringLiteral("CFM"), WithUnit(m_inputs[4], QStringLiteral("CFM"), this, m_snapshot));
    rl->addRow(m_positionLabel, m_inputs[5]);

    auto* totals = new QGroupBox(QStringLiteral("Total Effective Length"), this);
    auto* tl = new QFormLayout(totals);
    tl->addRow(QStringLiteral("Trunk and Runout TEL"), WithUnit(m_boxes[3], QStringLiteral("ft"), this));
    tl->addRow(QStringLiteral("Total Ftg. TEL"), WithUnit(m_boxes[4], QStringLiteral("ft"), this));
    tl->addRow(QStringLiteral("Total TEL"), WithUnit(m_boxes[1], QStringLiteral("ft"), this));

    auto* size = DuctSizeGroup(this, m_boxes[2], m_boxes[5], m_boxes[6], m_inputs[3], m_boxes[7]);

    LayOutDuctPage(this, title, m_name, fittings, {runout, totals, size}, 1, m_view->grid());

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
    using Handler = void (RunoutEditor::*)(const QString&);
    const Handler handlers[6] = {&RunoutEditor::Distance_Change, &RunoutEditor::Quantity_Change,
                                 &RunoutEditor::Length_Change,   &RunoutEditor::DuctHeight_Change,
                                 &RunoutEditor::Cfm_Change,      &RunoutEditor::Position_Change};
    for (int i = 0; i < 6; ++i) {
        CalcBox* box = m_inputs[i];
        const Handler h = handlers[i];
        auto run = [this, box, h] {
            if (!m_refreshing)
                (m_editor.*h)(box->text());
        };
        connect(box, &CalcBox::changed, this, run);
        connect(box, &CalcBox::committed, this, run);
    }
    m_snapshot->setCheckable(true);
    connect(m_snapshot, &QPushButton::clicked, this, [this](bool down) { m_snapshotLink.clicked(down); });

    m_editor.setChangeListener([this] { refresh(); });
    m_editor.setStatusListener([this](const QString& t) { tellStatus(t); });
    connect(&m_editor.family(), &FittingFamily::changed, this, &RunoutPage::refresh);
    refresh();
}

CalcBox* RunoutPage::input(int index) const
{
    return index >= 0 && index < 6 ? m_inputs[index] : nullptr;
}

NumberBox* RunoutPage::shown(int index) const
{
    return index >= 0 && index < 8 ? m_boxes[index] : nullptr;
}

void RunoutPage::tellStatus(const QString& text)
{
    TellStatus(this, text);
}

void RunoutPage::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const RunoutEditor& e = m_editor;
    ShowNames(m_name, e.names(), e.name());
    if (m_material->currentText() != e.material)
        m_material->setEditText(e.material);
    SetIfDifferent(m_room, e.room);
    // A long trunk name is cut short rather than widening the column; the tip
    // shows it whole.
    for (auto [label, caption] : {std::pair{m_distanceLabel, e.distanceCaption}, {m_positionLabel, e.positionCaption}}) {
        const int room = label->fontMetrics().horizontalAdvance(QStringLiteral("Distance on Supply ST- 01"));
        label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight, room));
        label->setToolTip(caption);
    }
    const QString inputs[6] = {e.distance, e.family().quantity(), e.length, e.ductHeight, e.cfm, e.position};
    for (int i = 0; i < 6; ++i)
        SetIfDifferent(m_inputs[i]->lineEdit(), inputs[i]);
    const QString values[8] = {e.family().selectedTel(), e.totalTel, e.roundSize, e.trunkRunoutTel,
                               e.ftgTel,                 e.velocity, e.finalSize, e.ductWidth};
    for (int i = 0; i < 8; ++i)
        SetIfDifferent(m_boxes[i], values[i]);
    m_refreshing = false;
}

void RunoutPage::LoadNode(QString& key)
{
    m_editor.LoadNode(key);
    m_snapshotLink.loaded();
    m_view->grid()->layoutColumns();
}

void RunoutPage::SaveNode()
{
    m_editor.SaveNode();
}

void RunoutPage::PopNames()
{
    m_editor.PopNames();
}

QString RunoutPage::txtID() const
{
    return m_editor.txtID();
}

void RunoutPage::RefreshLayout()
{
    m_view->picker()->RefreshLayout();
}

} // namespace plenara
