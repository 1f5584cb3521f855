/*
 * Drives the supply runout editor on the shared runout base: runoutConfig gives the base its form,
 * names table and duct kind, and fillFromRow either loads a saved row or carries the previous
 * runout's inputs over to a new one. computeTels derives the three TEL texts from the fitting list
 * and the path. react runs CalcTEL before the sizing chain when TELs changed, and listChanged runs
 * only the chain; CalcTEL and RunSizingChain each end in SaveNode, which stores the columns
 * columnsToWrite gives.
 */
#include "RunoutEditor.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "sizing/PathLengths.h"
#include "tree/TreeLookups.h"

namespace plenara {

namespace {

RunoutEditorConfig runoutConfig()
{
    RunoutEditorConfig c;
    c.duct.formName = QStringLiteral("frmRunout");
    c.duct.namesTable = QStringLiteral("runout");
    c.duct.kind = DuctKind::SupplyRunout;
    c.lengthBox = 2;
    return c;
}

} // namespace

RunoutEditor::RunoutEditor() : RunoutEditorBase(runoutConfig())
{
    keep(distanceCaption);
    keep(roomNode);
}

RunoutEditor::~RunoutEditor() = default;

void RunoutEditor::computeTels()
{
    QStringList cells;
    // Row 0 is skipped, and the fifth cell (index 4) of each fitting row is its TEL.
    for (int r = 1; r < m_family->list().rowCount(); ++r)
        cells << m_family->list().text(r, 4);
    const std::optional<int> sum = FittingTelSum(cells);
    // No sum means the fitting TELs overflowed; the throw comes before any box is assigned, so all
    // three keep their previous text.
    if (!sum)
        throw PlenaraError(err::Overflow, TelSumTooLargeText());
    ftgTel = QString::number(*sum);
    // A length that cannot be read gives no path.
    const std::optional<double> path = pathTel();
    trunkRunoutTel = path ? ComputedText(*path) : QString();
    // The total is the fitting sum plus the path, so a sum of 40 and a path of 85.5 give 125.5; an
    // unreadable path blanks both boxes.
    totalTel = path ? ComputedText(*sum + *path) : QString();
}

void RunoutEditor::CalcTEL()
{
    computeTels();
    changed();
    SaveNode();
}

void RunoutEditor::RunSizingChain()
{
    const DuctSizeResult r = SizeDuct(chainInput());
    applySize(r);
    PopDuctInfo();
    changed();
    // The refusal is only shown after applySize, PopDuctInfo and changed have run, and SaveNode
    // follows whether or not sizing was refused.
    if (!r.refusal.isEmpty())
        Message(r.refusal, Icon::Exclamation);
    SaveNode();
}

void RunoutEditor::react(bool tels)
{
    if (tels)
        CalcTEL(); // saves first, so that the friction rate sees the new path
    RunSizingChain();
}

void RunoutEditor::listChanged(bool removal)
{
    Q_UNUSED(removal)
    // CalcTEL has stored the new fitting TEL; the runout is sized as after a new
    // airflow.
    RunSizingChain();
}

void RunoutEditor::setCaptions()
{
    const QString trunk = GetParentName(txtID());
    distanceCaption = QStringLiteral("Distance on ") + trunk;
    positionCaption = QStringLiteral("Position on ") + trunk;
}

void RunoutEditor::fillFromRow(const Row& row, bool saved)
{
    FittingFamily& f = *m_family;
    f.resetList();
    // Only a saved row fills material, fitting, lengths, room and the fitting list; otherwise the
    // shown inputs stay and just the derived values are reset.
    if (saved) {
        material = MaterialForRf(row.value(QStringLiteral("rfactor")));
        const QVariant type = row.value(QStringLiteral("Type"));
        if (!IsEmptyValue(type))
            f.picker().setSelectedID(Text(type));
        f.setGroupText(Text(row, QStringLiteral("ductGroupID")));
        cfm = StoredNumber(row, QStringLiteral("CFM"), QStringLiteral("CFM"));
        length = StoredNumber(row, QStringLiteral("pipeTEL"), QStringLiteral("Length of Runout"));
        distance = StoredNumber(row, QStringLiteral("PipePosTEL"), QStringLiteral("Distance on Trunk"));
        fillSizes(row, true);
        totalTel = Text(row, QStringLiteral("runouttel"));
        room = Text(row, QStringLiteral("roomname"));
        position = StoredNumber(row, QStringLiteral("ductposition"), QStringLiteral("Position on Trunk"));
        roomNode = Text(row, QStringLiteral("AlNode"));
        // The list is filled from its stored text before listLoaded is told, so the family sees
        // the complete list.
        f.list().fromText(Text(row, QStringLiteral("roomloads")));
        f.listLoaded();
    } else {
        // A new runout keeps the inputs of the runout shown before (material,
        // fitting, distance, length, height, room); its own values start empty.
        position = Text(row, QStringLiteral("ductposition"));
        cfm = Text(row, QStringLiteral("CFM"));
        roomNode.clear();
        trunkRunoutTel.clear();
        ftgTel.clear();
        totalTel.clear();
        fillSizes(row, false);
    }
    // Captions are set on both paths because they name the parent trunk found from txtID.
    setCaptions();
}

void RunoutEditor::RecomputeOnLoad()
{
    // Both paths take CalcTEL's lengths, so a value never jumps at the first edit.
    computeTels();
    DuctEditor::RecomputeOnLoad();
}

QList<QPair<QString, QVariant>> RunoutEditor::columnsToWrite() const
{
    const FittingPicker& p = m_family->picker();
    QList<QPair<QString, QVariant>> cols = {
        {QStringLiteral("TEL"), trunkRunoutTel},
        {QStringLiteral("runouttel"), totalTel},
        {QStringLiteral("nameprefix"), QStringLiteral("")},
        {QStringLiteral("DDIndex"), int(ToInt16(double(p.SelectedIndex())))},
        {QStringLiteral("Type"), p.SelectedID()},
        {QStringLiteral("Construction"), p.SelectionText()},
        {QStringLiteral("pipeTEL"), length},
        {QStringLiteral("ftgtel"), ftgTel},
        {QStringLiteral("PipePosTEL"), NumberToWrite(QStringLiteral("PipePosTEL"), distance)},
        {QStringLiteral("roomname"), room},
        {QStringLiteral("roomloads"), m_family->list().toText()},
        {QStringLiteral("ductGroupID"), m_family->groupText()},
        {QStringLiteral("ductposition"), position},
    };
    // The sizing columns are appended after the runout's own, so each save writes both sets
    // together.
    cols += sizeColumns();
    return cols;
}

} // namespace plenara
