/*
 * Shows a trunk on the shared duct page around a TrunkEditor built from the given configuration.
 * The length and typed-airflow inputs read the editor's values and hand edits to its change
 * handlers. The shown boxes 1, 3, 4 and 8 display the total TEL, the length copy, the fitting TEL
 * and the airflow. The two check boxes pass their clicks to chkDuct_Click, and refreshOwn() puts
 * the editor's enable and check state back on screen.
 */
#include "TrunkPage.h"
#include "FormRow.h"
#include "gui/common/NumberBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>

namespace plenara {

TrunkPage::TrunkPage(const TrunkEditorConfig& config, const QString& title, QWidget* parent)
    : DuctPage(std::make_unique<TrunkEditor>(config), {title, QStringLiteral("fpDS3(11)")}, parent),
      m_primary(new QCheckBox(QStringLiteral("Primary Trunk"), this)),
      m_entry(new QCheckBox(QStringLiteral("CFM Entry"), this))
{
    TrunkEditor& e = editor();
    m_length = addInput(
        QStringLiteral("cD1(7)"), [&e] { return e.length; }, [&e](const QString& t) { e.Length_Change(t); });
    m_manual = addInput(
        QStringLiteral("cD1(0)"), [&e] { return e.manualCfm; }, [&e](const QString& t) { e.ManualCfm_Change(t); });
    addShown(1, [&e] { return e.totalTel; });
    addShown(3, [&e] { return e.lengthCopy; });
    addShown(4, [&e] { return e.ftgTel; });
    addShown(8, [&e] { return e.cfm; });
    m_primary->setObjectName(QStringLiteral("chkDuct(0)"));
    m_entry->setObjectName(QStringLiteral("chkDuct(1)"));
    // Index 0 is Primary Trunk and index 1 is CFM Entry, matching the chkDuct(i) object names. The
    // lambda passes that index and the new check state to the editor.
    for (int i : {0, 1})
        connect(i == 0 ? m_primary : m_entry, &QCheckBox::clicked, this, [this, &e, i](bool on) {
            enterOther([&] { e.chkDuct_Click(i, on); }, [] { return QString(); });
        });

    auto* airflow = new QGroupBox(QStringLiteral("Airflow and Length"), this);
    auto* al = new QFormLayout(airflow);
    al->addRow(QStringLiteral("Duct Type"), materialBox());
    al->addRow(QStringLiteral("Trunk Length"), WithUnit(m_length, QStringLiteral("ft"), this));
    al->addRow(m_primary);
    al->addRow(m_entry, WithUnit(m_manual, QStringLiteral("CFM"), this));
    al->addRow(QStringLiteral("Trunk CFM"), WithUnit(shown(8), QStringLiteral("CFM"), this));

    // On a return trunk the fitting line reads "Total Ftg. TEL"; the supply trunk uses "Ftg. TEL".
    const bool returnSide = config.duct.kind == DuctKind::ReturnTrunk;
    auto* totals = feetGroup(QStringLiteral("Total Effective Length"),
                             {{QStringLiteral("Trunk Length"), 3},
                              {returnSide ? QStringLiteral("Total Ftg. TEL") : QStringLiteral("Ftg. TEL"), 4},
                              {QStringLiteral("Total Trunk TEL"), 1}});
    layOut({airflow, totals}, 1);
}

void TrunkPage::refreshOwn()
{
    const TrunkEditor& e = editor();
    // The typed-airflow box is enabled only as the editor says. Both check boxes show the editor's
    // flags, whatever the click itself left them at.
    m_manual->setEnabled(e.manualEnabled);
    m_primary->setChecked(e.primary);
    m_entry->setChecked(e.cfmEntry);
}

} // namespace plenara
