#include "TrunkPage.h"
#include "DuctPageLayout.h"
#include "FittingFamilyView.h"
#include "FittingGrid.h"
#include "FittingPickerWidget.h"
#include "HotSpotPicture.h"
#include "NumberBoxes.h"
#include "core/Trap.h"

#include <QCheckBox>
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

TrunkPage::TrunkPage(const TrunkEditorConfig& config, const QString& title, QWidget* parent)
    : EditorPage(config.duct.formName, parent), m_editor(config), m_name(new QComboBox(this)), m_material(new QComboBox(this)),
      m_length(new CalcBox(this)), m_manual(new CalcBox(this)), m_quantity(new CalcBox(this)),
      m_height(new CalcBox(this)), m_primary(new QCheckBox(QStringLiteral("Primary Trunk"), this)),
      m_entry(new QCheckBox(QStringLiteral("CFM Entry"), this))
{
    m_editor.Form_Load();
    m_view = new FittingFamilyView(m_editor.family(), this);

    // Shown values: fpdsinput(0) to (8).
    for (int i = 0; i < 9; ++i) {
        m_boxes[i] = new NumberBox(this);
        m_boxes[i]->setObjectName(QStringLiteral("fpdsinput(%1)").arg(i));
        m_boxes[i]->setReadOnly(true);
        m_boxes[i]->setFocusPolicy(Qt::ClickFocus);
    }
    m_name->setObjectName(QStringLiteral("cmbName"));
    m_name->setEditable(true);
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_material->setObjectName(QStringLiteral("cmbduct(0)"));
    m_material->setEditable(true);
    m_material->setInsertPolicy(QComboBox::NoInsert);
    m_material->addItems(DuctEditor::Materials);
    m_length->setObjectName(QStringLiteral("cD1(7)"));
    m_manual->setObjectName(QStringLiteral("cD1(0)"));
    const FamilyMember& member = m_editor.family().member();
    m_quantity->setObjectName(member.quantityBox);
    m_height->setObjectName(QStringLiteral("fpDS3(11)"));
    m_primary->setObjectName(QStringLiteral("chkDuct(0)"));
    m_entry->setObjectName(QStringLiteral("chkDuct(1)"));

    auto* heading = new QLabel(title, this);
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
    side->addRow(member.quantityCaption, m_quantity);
    side->addRow(QStringLiteral("Selected Fitting TEL"), WithUnit(m_boxes[0], QStringLiteral("ft"), this));
    side->addRow(m_view->addButton());
    side->addRow(m_view->removeButton());
    fl->addLayout(side, 2, 2, 2, 1);
    fl->setColumnStretch(0, 1);
    fl->setColumnStretch(1, 4);
    fl->setRowStretch(3, 1);

    auto* airflow = new QGroupBox(QStringLiteral("Airflow and Length"), this);
    auto* al = new QFormLayout(airflow);
    al->addRow(QStringLiteral("Duct Type"), m_material);
    al->addRow(QStringLiteral("Trunk Length"), WithUnit(m_length, QStringLiteral("ft"), this));
    al->addRow(m_primary);
    al->addRow(m_entry, WithUnit(m_manual, QStringLiteral("CFM"), this));
    al->addRow(QStringLiteral("Trunk CFM"), WithUnit(m_boxes[8], QStringLiteral("CFM"), this));

    auto* totals = new QGroupBox(QStringLiteral("Total Effective Length"), this);
    auto* tl = new QFormLayout(totals);
    tl->addRow(QStringLiteral("Trunk Length"), WithUnit(m_boxes[3], QStringLiteral("ft"), this));
    const bool returnSide = config.duct.kind == DuctKind::ReturnTrunk;
    tl->addRow(returnSide ? QStringLiteral("Total Ftg. TEL") : QStringLiteral("Ftg. TEL"),
               WithUnit(m_boxes[4], QStringLiteral("ft"), this));
    tl->addRow(QStringLiteral("Total Trunk TEL"), WithUnit(m_boxes[1], QStringLiteral("ft"), this));

    auto* size = DuctSizeGroup(this, m_boxes[2], m_boxes[5], m_boxes[6], m_height, m_boxes[7]);

    LayOutDuctPage(this, heading, m_name, fittings, {airflow, totals, size}, 1, m_view->grid());

    // The user's actions go to the editor.
    connect(m_name, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_refreshing)
            m_editor.cmbName_Change(t);
    });
    connect(m_material, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (!m_refreshing)
            m_editor.cmbduct0_Change(t);
    });
    auto calc = [this](CalcBox* box, auto handler, auto commit) {
        auto run = [this, box](auto h) {
            return [this, box, h] {
                if (!m_refreshing)
                    (m_editor.*h)(box->text());
            };
        };
        connect(box, &CalcBox::changed, this, run(handler));
        connect(box, &CalcBox::committed, this, run(commit));
    };
    calc(m_length, &TrunkEditor::Length_Change, &TrunkEditor::Length_Change);
    calc(m_manual, &TrunkEditor::ManualCfm_Change, &TrunkEditor::ManualCfm_Change);
    calc(m_quantity, &TrunkEditor::Quantity_Change, &TrunkEditor::Quantity_Change);
    calc(m_height, &TrunkEditor::DuctHeight_Change, &TrunkEditor::DuctHeight_Commit);
    connect(m_primary, &QCheckBox::clicked, this, [this](bool on) { m_editor.chkDuct_Click(0, on); });
    connect(m_entry, &QCheckBox::clicked, this, [this](bool on) { m_editor.chkDuct_Click(1, on); });

    m_editor.setChangeListener([this] { refresh(); });
    m_editor.setStatusListener([this](const QString& t) { tellStatus(t); });
    connect(&m_editor.family(), &FittingFamily::changed, this, &TrunkPage::refresh);
    refresh();
}

NumberBox* TrunkPage::shown(int index) const
{
    return index >= 0 && index < 9 ? m_boxes[index] : nullptr;
}

void TrunkPage::tellStatus(const QString& text)
{
    TellStatus(this, text);
}

void TrunkPage::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const TrunkEditor& e = m_editor;
    ShowNames(m_name, e.names(), e.name());
    if (m_material->currentText() != e.material)
        m_material->setEditText(e.material);
    SetIfDifferent(m_length->lineEdit(), e.length);
    SetIfDifferent(m_manual->lineEdit(), e.manualCfm);
    m_manual->setEnabled(e.manualEnabled);
    SetIfDifferent(m_quantity->lineEdit(), e.family().quantity());
    SetIfDifferent(m_height->lineEdit(), e.ductHeight);
    m_primary->setChecked(e.primary);
    m_entry->setChecked(e.cfmEntry);
    const QString values[9] = {e.family().selectedTel(), e.totalTel, e.roundSize, e.lengthCopy, e.ftgTel,
                               e.velocity, e.finalSize, e.ductWidth, e.cfm};
    for (int i = 0; i < 9; ++i)
        SetIfDifferent(m_boxes[i], values[i]);
    m_refreshing = false;
}

void TrunkPage::LoadNode(QString& key)
{
    m_editor.LoadNode(key);
    m_view->grid()->layoutColumns();
}

void TrunkPage::SaveNode()
{
    m_editor.SaveNode();
}

void TrunkPage::PopNames()
{
    m_editor.PopNames();
}

QString TrunkPage::txtID() const
{
    return m_editor.txtID();
}

void TrunkPage::RefreshLayout()
{
    m_view->picker()->RefreshLayout();
}

} // namespace plenara
