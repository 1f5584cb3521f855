#include "TrunkEditor.h"
#include "core/AppState.h"
#include "tree/TreeState.h"
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"

namespace plenara {

namespace {

bool checked(const QVariant& v)
{
    return !IsEmptyValue(v) && LeadingNumber(v) != 0;
}

} // namespace

TrunkEditorConfig TrunkEditorConfig::supplyTrunk()
{
    TrunkEditorConfig c;
    c.duct.formName = QStringLiteral("frmTrunk");
    c.duct.namesTable = QStringLiteral("trunk");
    c.duct.kind = DuctKind::SupplyTrunk;
    c.manualCheckColumn = QStringLiteral("mancfmcksa");
    c.manualCfmColumn = QStringLiteral("mancfmsa");
    c.totalTelColumn = QStringLiteral("Height");
    c.sumBelow = [](const QString& key, QString* unreadable) {
        double running = 0;
        return SumTrunkCFM(key, running, unreadable);
    };
    return c;
}

TrunkEditorConfig TrunkEditorConfig::returnTrunk()
{
    TrunkEditorConfig c;
    c.duct.formName = QStringLiteral("frmreturntnk");
    c.duct.namesTable = QStringLiteral("returntnk");
    c.duct.kind = DuctKind::ReturnTrunk;
    c.manualCheckColumn = QStringLiteral("mancfmckra");
    c.manualCfmColumn = QStringLiteral("mancfmra");
    c.sumBelow = [](const QString& key, QString* unreadable) {
        double running = 0;
        return SumReturnTrunkCFM(key, running, unreadable);
    };
    c.quantityColumn = QStringLiteral("parenttel");
    c.refreshesAllSystems = true;
    c.lengthCopyAsNumber = true;
    c.heightCommitReplays = true;
    return c;
}

TrunkEditor::TrunkEditor(const TrunkEditorConfig& config)
    : FittedDuctEditor(config.duct, config.quantityColumn.isEmpty() ? Writes::Nothing : Writes::Rows),
      m_trunk(config)
{
    for (QString* f : {&length, &manualCfm, &lengthCopy, &ftgTel, &totalTel, &m_airflowUnreadable})
        keep(*f);
    for (bool* f : {&manualEnabled, &primary, &cfmEntry})
        keep(*f);
}

TrunkEditor::~TrunkEditor() = default;

QString TrunkEditor::systemCfm() const
{
    QString cfmText;
    try {
        cfmText = GetSystemCFM(txtID());
    } catch (const PlenaraError& e) {
        // A system whose blower airflow was never entered gives 0.
        if (e.number() != err::InvalidUseOfNull)
            throw;
    }
    // Not shown, and the trunk not sized, when the system's airflow cannot be read.
    if (PastDouble(cfmText)) {
        m_airflowUnreadable = QStringLiteral("The system's stored CFM is too large a number to hold, so this Primary "
                                             "Trunk is not sized. Type a new CFM on the system's page.");
        return {};
    }
    m_airflowUnreadable.clear();
    // An older row may hold a longer text than the trunk's column keeps.
    return cfmText.isEmpty() ? QStringLiteral("0") : Taken(cfmText);
}

QString TrunkEditor::runoutSum() const
{
    QString runout;
    const double sum = m_trunk.sumBelow(txtID(), &runout);
    if (!runout.isEmpty()) {
        m_airflowUnreadable =
            UnreadableRunoutCfmText(runout, QStringLiteral("the trunk's airflow")) + QStringLiteral(" The trunk is not sized.");
        return {};
    }
    m_airflowUnreadable.clear();
    return ComputedText(sum);
}

void TrunkEditor::CalcTEL()
{
    QStringList cells;
    for (int r = 1; r < m_family->list().rowCount(); ++r)
        if (!m_family->list().isCalculated(r))
            cells << m_family->list().text(r, 4);
    const std::optional<int> sum = FittingTelSum(cells);
    if (!sum)
        throw PlenaraError(err::Overflow, TelSumTooLargeText());
    ftgTel = QString::number(*sum);
    if (length.isEmpty() && unreadable(QStringLiteral("Run"))) {
        // No total from a length that cannot be read.
        lengthCopy.clear();
        totalTel.clear();
    } else {
        lengthCopy = m_trunk.lengthCopyAsNumber ? NumText(LeadingNumber(length)) : length;
        totalTel = ComputedText(LeadingNumber(ftgTel) + LeadingNumber(lengthCopy));
    }
    changed();
}

void TrunkEditor::TrunkCfm_Change(const QString& text)
{
    cfm = text;
    RunSizingChain();
}

void TrunkEditor::listChanged(bool removal)
{
    Q_UNUSED(removal)
    // The new fitting TEL reaches the row before the trunk is sized, so that the
    // friction rate is that of the list on screen; then as a change of "Trunk CFM".
    if (!treeState().SuppressEvents && !app().LoadingNode)
        SaveNode();
    RunSizingChain();
}

void TrunkEditor::Length_Change(const QString& text)
{
    // The trunk's row, the runouts' upstream lengths and the system's totals change
    // together or not at all (handle).
    handle(QStringLiteral("cD1_Change(7)"), [&] {
        RefuseNegative(text);
        RefuseAbove16Bit(text);
        length = Taken(text);
        // The new length reaches the row first, so that the path lengths and the
        // friction rate below are those of the length on screen.
        CalcTEL();
        if (!treeState().SuppressEvents && !app().LoadingNode) {
            if (hasNode() && !treeState().RemovingItem && app().tree && app().tree->find(txtID()))
                StoreLength(txtID(), LeadingNumber(lengthCopy));
            SaveNode();
        }
        refreshPathTels(true);
        RunSizingChain();
    });
}

void TrunkEditor::refreshPathTels(bool lengthChanged)
{
    if (m_trunk.refreshesAllSystems) {
        CalcSystemTELs();
        return;
    }
    UpdateParentTEL(txtID());
    if (lengthChanged)
        CalcFrictionRate(txtID());
}

void TrunkEditor::DuctHeight_Commit(const QString& text)
{
    // The committed height is sized first, so that the row never holds a width of
    // another height; the return trunk then shows its fitting again and saves.
    DuctHeight_Change(text);
    if (m_trunk.heightCommitReplays)
        handle(QStringLiteral("fpDS3_Commit()"), [&] { m_family->replaySelection(); });
}

bool TrunkEditor::unreadableInput() const
{
    return DuctEditor::unreadableInput() || (cfmEntry && unreadable(m_trunk.manualCfmColumn) && manualCfm.isEmpty()) ||
           (!cfmEntry && !m_airflowUnreadable.isEmpty());
}

void TrunkEditor::ManualCfm_Change(const QString& text)
{
    handle(QStringLiteral("cD1_Change(0)"), [&] {
        RefuseNegative(text);
        RefuseAbove16Bit(text);
        manualCfm = Taken(text);
        if (!treeState().SuppressEvents && !app().LoadingNode)
            SaveNode();
        refreshPathTels(false);
        TrunkCfm_Change(manualCfm);
    });
}

void TrunkEditor::chkDuct_Click(int index, bool isChecked)
{
    handle(QStringLiteral("chkDuct_Click()"), [&] {
        if (index == 0)
            primary = isChecked;
        else
            cfmEntry = isChecked;
        if (primary) {
            // "Primary Trunk" prevails: "CFM Entry" cannot be checked beside it.
            cfmEntry = false;
            manualEnabled = false;
            manualCfm = QStringLiteral("0");
            TrunkCfm_Change(systemCfm());
        } else if (!cfmEntry) {
            const QString sum = runoutSum();
            manualEnabled = false;
            manualCfm = QStringLiteral("0");
            TrunkCfm_Change(sum);
        } else {
            primary = false;
            manualEnabled = true;
            m_airflowUnreadable.clear();
            TrunkCfm_Change(manualCfm);
        }
    });
}

void TrunkEditor::applyAirflowSource()
{
    if (!primary && !cfmEntry) {
        manualEnabled = false;
        manualCfm = QStringLiteral("0");
        cfm = runoutSum();
    }
    if (primary) {
        manualEnabled = false;
        cfmEntry = false;
        cfm = systemCfm();
    }
    if (cfmEntry) {
        primary = false;
        manualEnabled = true;
        m_airflowUnreadable.clear();
        cfm = manualCfm;
    }
}

void TrunkEditor::fillFromRow(const Row& row, bool saved)
{
    FittingFamily& f = *m_family;
    f.resetList();
    if (saved) {
        f.setGroupText(Text(row, QStringLiteral("ductGroupID")));
        const QVariant type = row.value(QStringLiteral("Type"));
        if (!type.isNull())
            f.picker().setSelectedID(Text(type));
        length = StoredNumber(row, QStringLiteral("Run"), QStringLiteral("Trunk Length"));
        if (!m_trunk.totalTelColumn.isEmpty())
            totalTel = Text(row, m_trunk.totalTelColumn);
        ftgTel = Text(row, QStringLiteral("ftgtel"));
        lengthCopy = Text(row, QStringLiteral("Length"));
        // The walks' copy of a length that cannot be read is not replaced by 0.
        if (unreadable(QStringLiteral("Run")))
            keepStoredWhileEmpty(QStringLiteral("Length"));
        fillSizes(row, true);
        f.list().fromText(Text(row, QStringLiteral("roomloads")));
        f.listLoaded();
        primary = checked(row.value(QStringLiteral("SHGC")));
        cfmEntry = checked(row.value(m_trunk.manualCheckColumn));
        if (cfmEntry)
            manualCfm = StoredNumber(row, m_trunk.manualCfmColumn, QStringLiteral("CFM Entry airflow"));
    } else {
        // A new trunk keeps the material, the picked fitting, the quantity and the
        // Duct Height of the trunk shown before; its own values start empty.
        f.setSelectedTel(QString());
        totalTel.clear();
        lengthCopy.clear();
        ftgTel.clear();
        length = QStringLiteral("0");
        manualCfm = QStringLiteral("0");
        primary = false;
        cfmEntry = false;
        fillSizes(row, false);
    }
    applyAirflowSource();
}

void TrunkEditor::RecomputeOnLoad()
{
    CalcTEL();
    DuctEditor::RecomputeOnLoad();
}

QList<QPair<QString, QVariant>> TrunkEditor::columnsToWrite() const
{
    const FittingPicker& p = m_family->picker();
    QList<QPair<QString, QVariant>> cols = {
        {QStringLiteral("ductGroupID"), m_family->groupText()},
        {QStringLiteral("TEL"), lengthCopy},
        {QStringLiteral("DDIndex"), int(ToInt16(double(p.SelectedIndex())))},
        {QStringLiteral("Type"), p.SelectedID()},
        {QStringLiteral("Construction"), p.SelectionText()},
        {QStringLiteral("ftgtel"), ftgTel},
        {QStringLiteral("Run"), NumberToWrite(QStringLiteral("Run"), length)},
        {QStringLiteral("Length"), NumberToWrite(QStringLiteral("Length"), lengthCopy)},
    };
    if (!m_trunk.totalTelColumn.isEmpty())
        cols.append({m_trunk.totalTelColumn, totalTel.isEmpty() && unreadable(QStringLiteral("Run"))
                                                 ? QVariant()
                                                 : QVariant(LeadingNumber(totalTel))});
    if (!m_trunk.quantityColumn.isEmpty())
        cols.append({m_trunk.quantityColumn, LeadingNumber(m_family->quantity())});
    cols += sizeColumns();
    cols += {
        {QStringLiteral("roomloads"), m_family->list().toText()},
        {QStringLiteral("SHGC"), primary ? 1 : 0},
        {m_trunk.manualCheckColumn, cfmEntry ? QStringLiteral("1") : QStringLiteral("0")},
        {m_trunk.manualCfmColumn, manualCfm},
    };
    return cols;
}

} // namespace plenara
