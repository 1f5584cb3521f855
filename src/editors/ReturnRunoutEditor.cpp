/*
 * The return runout editor: it sets up the shared runout base for the return runout kind and works
 * out the runout's fitting TEL, total TEL, duct size and flow ratio. It also ties a calculated
 * branch fitting to its trunk's junction values. Most value changes go through runoutChain. It
 * saves the row so the trunk's junction recompute reads current sibling values, recomputes the
 * junctions and TELs, sizes the duct and saves again. Adding or removing a calculated fitting
 * writes Group6ID and the branch's calc columns in one transaction with the list change. A load
 * recomputes the parent trunk's junctions first (beforeRead), fills the fields from the row, then
 * recomputes the TELs and size without saving.
 */
#include "ReturnRunoutEditor.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "sizing/Junction.h"
#include "sizing/PathLengths.h"
#include "tree/TreeLookups.h"

namespace plenara {

namespace {

RunoutEditorConfig returnRunoutConfig()
{
    RunoutEditorConfig c;
    c.duct.formName = QStringLiteral("frmReturnRout");
    c.duct.namesTable = QStringLiteral("ReturnRout");
    c.duct.kind = DuctKind::ReturnRunout;
    c.lengthBox = 8;
    c.sortsOnRename = true;
    return c;
}

} // namespace

ReturnRunoutEditor::ReturnRunoutEditor() : RunoutEditorBase(returnRunoutConfig())
{
    // The values these fields hold at this point become their design values, and a refused change
    // puts them back to their last accepted values.
    for (QString* f : {&cfmRatio, &group6Id, &calcBranchTel})
        keep(*f);
    cfm = QStringLiteral("1");
    m_family->setQuantity(QStringLiteral("1"));
}

ReturnRunoutEditor::~ReturnRunoutEditor() = default;

QString ReturnRunoutEditor::OneJunctionOnlyText()
{
    return QStringLiteral("Only one Branch Fitting from Group 6A - 6E allowed per Return Branch Run");
}

void ReturnRunoutEditor::recomputeJunction(const QString& trunk)
{
    if (!trunk.isEmpty())
        RecomputeJunctions(trunk);
}

void ReturnRunoutEditor::CalcTEL()
{
    const FittingList& list = m_family->list();
    QStringList cells;
    // Row 0 is skipped. A calculated row adds no cell to the sum and instead brings the trunk's
    // junctions up to date, once per such row. Every other row contributes its column 4.
    for (int r = 1; r < list.rowCount(); ++r) {
        if (list.isCalculated(r))
            recomputeJunction(trunkKey());
        else
            cells << list.text(r, 4);
    }
    const std::optional<int> sum = FittingTelSum(cells);
    // A sum past what FittingTelSum can hold refuses the whole entry as an overflow, so the TEL
    // fields keep their previous values.
    if (!sum)
        throw PlenaraError(err::Overflow, TelSumTooLargeText());
    ftgTel = QString::number(*sum);
    // Without a loaded node there is no stored calc TEL to read, so the branch counts as 0.
    calcBranchTel = hasNode() ? ComputedText(GetTotalCalcTEL(txtID())) : QStringLiteral("0");
    // A length that cannot be read gives no path.
    const std::optional<double> path = pathTel();
    trunkRunoutTel = path ? ComputedText(*path) : QString();
    // Example: cells "10" and "25" give a sum of 35, a path of 40 and calcBranchTel "12", so
    // totalTel is 35 + 40 + 12 = 87. With no path, both path fields go empty.
    totalTel = path ? ComputedText(*sum + *path + LeadingNumber(calcBranchTel)) : QString();
    changed();
}

void ReturnRunoutEditor::runoutChain()
{
    // The junction recompute reads every sibling's airflow and position from the rows.
    SaveNode();
    recomputeJunction(trunkKey());
    CalcTEL();
    // An airflow of 0 leaves the duct unsized, as every chain does.
    const DuctSizeResult r = SizeDuct(chainInput());
    // The refusal text is copied before the page is refreshed, so the message appears over values
    // that are already updated.
    applySize(r);
    const QString refusal = r.refusal;
    // Without a node the ratio cannot be read and keeps its shown value.
    cfmRatio = hasNode() ? ComputedText(GetCfmRatio(txtID())) : cfmRatio;
    PopDuctInfo();
    changed();
    if (!refusal.isEmpty())
        Message(refusal, Icon::Exclamation);
    // The second save stores what the sizing and the TEL just computed.
    SaveNode();
}

void ReturnRunoutEditor::react(bool tels)
{
    // Computing the TELs first lets runoutChain's first save write the fresh fitting TEL before
    // the junctions read the rows. The runout is then saved once more at the end.
    if (tels)
        CalcTEL();
    runoutChain();
    if (tels)
        SaveNode();
}

void ReturnRunoutEditor::DuctHeight_Change(const QString& text)
{
    // The height must be 0 or more and fit in 16 bits.
    take(ductHeight, text, QStringLiteral("fpDS3_Change(11)"), Rule::NotNegative16Bit, false);
}

void ReturnRunoutEditor::cmbduct0_Change(const QString& text)
{
    take(material, text, QStringLiteral("cmbduct_Change(0)"), Rule::Any, false);
}

bool ReturnRunoutEditor::FindCalTel() const
{
    // True when any list row after row 0 shows "NA" in column 5. addCalculated uses it to refuse a
    // second calculated fitting.
    const FittingList& list = m_family->list();
    bool found = false;
    for (int r = 1; r < list.rowCount(); ++r)
        if (list.text(r, 5) == QLatin1String("NA"))
            found = true;
    return found;
}

QString ReturnRunoutEditor::GetCalTel() const
{
    const FittingList& list = m_family->list();
    for (int r = 1; r < list.rowCount(); ++r) {
        const QString cell = list.text(r, 6);
        // Returns the first column-6 cell whose leading number is above 0. Example: cells "0",
        // "abc", "7" give "7". With no such cell the result is "0". columnsToWrite stores it as
        // GetDDID.
        if (cell != QLatin1String("0") && StartsWithNumber(cell) && LeadingNumber(cell) > 0)
            return cell;
    }
    return QStringLiteral("0");
}

void ReturnRunoutEditor::DelCalcBranch(const QString& key)
{
    // Clears the calc columns of the node's first working row (the lowest rowid), then clears the
    // matching page fields.
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET branchelcalc='0', cfmratio='', runouttkcalc='0', "
                                    "trunkelcalc='0', Group6ID='0', totalcalctel='0' WHERE rowid=(SELECT rowid "
                                    "FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1)"),
                     {KeyNumber(key)});
    calcBranchTel = QStringLiteral("0");
    group6Id = QStringLiteral("0");
    cfmRatio = QStringLiteral("0");
    changed();
}

void ReturnRunoutEditor::beforeAdd()
{
    // Even an add that is refused rewrites the trunk's flow ratios.
    const QString trunk = trunkKey();
    if (!trunk.isEmpty())
        UpdateCfmRatios(trunk);
}

bool ReturnRunoutEditor::addCalculated(const FittingRecord& r)
{
    // The message is shown and nothing is written or added.
    if (FindCalTel()) {
        Message(OneJunctionOnlyText(), Icon::None);
        return false;
    }
    Transaction tx(app().JobDB);
    // Group6ID is stored before the junction recompute so that the recompute sees this branch's
    // fitting. Column 6 of the new row carries the same ID, which GetCalTel reads back.
    group6Id = QString::number(r.ID);
    SetGroup6ID(txtID(), int(r.ID));
    recomputeJunction(trunkKey());
    m_family->list().addRow({m_family->quantity(), r.typeText(), r.FtgDesc, QStringLiteral("Calculated"),
                             QStringLiteral("Calculated"), m_family->selectedTel(), QString::number(r.ID)});
    // The commit comes only after the list row is in place, so the database writes and the list
    // change go together.
    tx.commit();
    return true;
}

bool ReturnRunoutEditor::removeCalculated(int row)
{
    if (!hasNode())
        return true;
    Transaction tx(app().JobDB);
    // The calc columns are cleared before the junction recompute so that the trunk no longer
    // counts this branch.
    DelCalcBranch(txtID());
    m_family->list().removeRow(row);
    recomputeJunction(trunkKey());
    tx.commit();
    return true;
}

void ReturnRunoutEditor::listChanged(bool removal)
{
    // Additions and removals are handled the same way.
    Q_UNUSED(removal)
    // As a change of the Duct Height box: the whole runout chain.
    Transaction tx(app().JobDB);
    runoutChain();
    tx.commit();
}

void ReturnRunoutEditor::beforeRead(const QString& key)
{
    // The load shows the ratio and junction TEL of the trunk as it stands now.
    recomputeJunction(GetParentID(key));
}

void ReturnRunoutEditor::fillFromRow(const Row& row, bool saved)
{
    // The list is reset first, so an unsaved node shows no fittings left over from the runout
    // shown before.
    FittingFamily& f = *m_family;
    f.resetList();
    if (saved) {
        const QVariant type = row.value(QStringLiteral("Type"));
        if (!IsEmptyValue(type))
            f.picker().setSelectedID(Text(type));
        f.list().fromText(Text(row, QStringLiteral("roomloads")));
        f.listLoaded();
        f.setGroupText(Text(row, QStringLiteral("ductGroupID")));
        // Stored numbers go through StoredNumber, so a value a double cannot hold shows as an
        // empty box and is reported in the notice.
        cfm = StoredNumber(row, QStringLiteral("CFM"), QStringLiteral("CFM"));
        distance = StoredNumber(row, QStringLiteral("PipePosTEL"), QStringLiteral("Distance on Trunk"));
        length = StoredNumber(row, QStringLiteral("pipeTEL"), QStringLiteral("Length of Runout"));
        group6Id = Text(row, QStringLiteral("Group6ID"));
        // An empty Group6ID is taken as 0, the value used for "no calculated fitting".
        if (group6Id.isEmpty())
            group6Id = QStringLiteral("0");
        calcBranchTel = Text(row, QStringLiteral("totalcalctel"));
        ftgTel = Text(row, QStringLiteral("ftgtel"));
        totalTel = Text(row, QStringLiteral("runouttel"));
        room = Text(row, QStringLiteral("roomname"));
        fillSizes(row, true);
        position = StoredNumber(row, QStringLiteral("ductposition"), QStringLiteral("Position on Trunk"));
        cfmRatio = Text(row, QStringLiteral("cfmratio"));
    } else {
        // A new runout keeps the inputs of the runout shown before (material, fitting,
        // group, height, room); its junction and computed values start empty, so that
        // nothing of another runout enters its trunk's junctions or its system's TEL.
        position = Text(row, QStringLiteral("ductposition"));
        cfm = Text(row, QStringLiteral("CFM"));
        distance = Text(row, QStringLiteral("PipePosTEL"));
        length = Text(row, QStringLiteral("pipeTEL"));
        group6Id = QStringLiteral("0");
        calcBranchTel = QStringLiteral("0");
        cfmRatio.clear();
        trunkRunoutTel.clear();
        ftgTel.clear();
        totalTel.clear();
        fillSizes(row, false);
    }
    // The caption names the parent trunk, e.g. "Position on" followed by the trunk's name.
    positionCaption = QStringLiteral("Position on ") + GetParentName(txtID());
}

void ReturnRunoutEditor::RecomputeOnLoad()
{
    // Both paths take CalcTEL's lengths, so a value never jumps at the first edit.
    CalcTEL();
    // Unlike runoutChain, this saves nothing and shows no refusal message.
    applySize(SizeDuct(chainInput()));
}

QList<QPair<QString, QVariant>> ReturnRunoutEditor::columnsToWrite() const
{
    const FittingPicker& p = m_family->picker();
    QList<QPair<QString, QVariant>> cols = {
        {QStringLiteral("TEL"), trunkRunoutTel},
        {QStringLiteral("Group6ID"), group6Id},
        {QStringLiteral("pipeTEL"), length},
        {QStringLiteral("DDIndex"), int(ToInt16(double(p.SelectedIndex())))},
        {QStringLiteral("Type"), p.SelectedID()},
        {QStringLiteral("GetDDID"), GetCalTel()},
        {QStringLiteral("Construction"), p.SelectionText()},
        {QStringLiteral("ftgtel"), ftgTel},
        {QStringLiteral("PipePosTEL"), NumberToWrite(QStringLiteral("PipePosTEL"), distance)},
        {QStringLiteral("roomname"), room},
        {QStringLiteral("RoomCFM"), cfm},
        {QStringLiteral("roomloads"), m_family->list().toText()},
        {QStringLiteral("runouttel"), totalTel},
        {QStringLiteral("ductGroupID"), m_family->groupText()},
        {QStringLiteral("ductposition"), position},
        {QStringLiteral("cfmratio"), cfmRatio},
    };
    // The size columns shared with the base editor follow the runout's own columns.
    cols += sizeColumns();
    return cols;
}

} // namespace plenara
