#include "RunoutEditor.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "sizing/PathLengths.h"
#include "tree/TreeLookups.h"

namespace plenara {

QString RunoutDisplayName(const QString& name, const QString& position, const QString& room, const QString& cfm)
{
    const QString pad = LeadingNumber(position) < 10 ? QStringLiteral("-0") : QStringLiteral("-");
    const int dash = name.indexOf(QLatin1Char('-'));
    const QString base = dash < 0 ? name : name.left(dash);
    return base + pad + position + QLatin1Char('-') + room + QLatin1Char('-') + cfm + QStringLiteral(" CFM");
}

namespace {

DuctEditorConfig runoutConfig()
{
    DuctEditorConfig c;
    c.formName = QStringLiteral("frmRunout");
    c.namesTable = QStringLiteral("runout");
    c.kind = DuctKind::SupplyRunout;
    return c;
}

} // namespace

RunoutEditor::RunoutEditor()
    : DuctEditor(runoutConfig()),
      m_family(std::make_unique<FittingFamily>(*FamilyMember::of(QStringLiteral("frmRunout")), *this))
{
}

RunoutEditor::~RunoutEditor() = default;

void RunoutEditor::PopDuctInfo()
{
    if (app().LoadingNode)
        return;
    setName(RunoutDisplayName(name(), position, room, cfm));
    changed();
}

void RunoutEditor::computeTels()
{
    QStringList cells;
    for (int r = 1; r < m_family->list().rowCount(); ++r)
        cells << m_family->list().text(r, 4);
    const std::optional<int> sum = FittingTelSum(cells);
    if (!sum)
        throw PlenaraError(err::Overflow, TelSumTooLargeText());
    ftgTel = QString::number(*sum);
    // The ducts above the take-off: the parent trunk's fittings, then every duct
    // further up with its length; the distance stands for the parent's length.
    double upstream = 0;
    const QString parent = hasNode() ? GetParentID(txtID()) : QString();
    if (!parent.isEmpty())
        SumUpstreamTEL(parent, upstream, false);
    const double path = LeadingNumber(distance) + LeadingNumber(length) + upstream;
    trunkRunoutTel = NumText(path);
    totalTel = NumText(*sum + path);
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
    if (!r.refusal.isEmpty())
        Message(r.refusal, Icon::Exclamation);
    SaveNode();
}

void RunoutEditor::react(const QString& label, bool tels)
{
    handle(label, [&] {
        // The row, with its new lengths, and its sizes go in together or not at all.
        Transaction tx(app().JobDB);
        if (tels)
            CalcTEL(); // saves first, so that the friction rate sees the new path
        RunSizingChain();
        tx.commit();
    });
}

void RunoutEditor::Distance_Change(const QString& text)
{
    distance = text;
    react(QStringLiteral("fpDS3_Change(0)"), true);
}

void RunoutEditor::Length_Change(const QString& text)
{
    length = text;
    react(QStringLiteral("fpDS3_Change(2)"), true);
}

void RunoutEditor::Cfm_Change(const QString& text)
{
    cfm = text;
    react(QStringLiteral("fpDS3_Change(4)"), false);
}

void RunoutEditor::Position_Change(const QString& text)
{
    position = text;
    react(QStringLiteral("fpDS3_Change(5)"), false);
}

void RunoutEditor::Room_Change(const QString& text)
{
    handle(QStringLiteral("fpText1_Change()"), [&] {
        room = text;
        PopDuctInfo();
    });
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
    if (saved) {
        material = MaterialForRf(row.value(QStringLiteral("rfactor")));
        const QVariant type = row.value(QStringLiteral("Type"));
        if (!IsEmptyValue(type))
            f.picker().setSelectedID(Text(type));
        f.setGroupText(Text(row, QStringLiteral("ductGroupID")));
        cfm = Text(row, QStringLiteral("CFM"));
        length = Text(row, QStringLiteral("pipeTEL"));
        distance = Text(row, QStringLiteral("PipePosTEL"));
        fillSizes(row, true);
        totalTel = Text(row, QStringLiteral("runouttel"));
        room = Text(row, QStringLiteral("roomname"));
        position = Text(row, QStringLiteral("ductposition"));
        roomNode = Text(row, QStringLiteral("AlNode"));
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
    setCaptions();
}

void RunoutEditor::RecomputeOnLoad()
{
    // Both paths take CalcTEL's lengths, so a value never jumps at the first edit.
    computeTels();
    DuctEditor::RecomputeOnLoad();
}

void RunoutEditor::ReplaySelection()
{
    m_family->replaySelection();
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
        {QStringLiteral("PipePosTEL"), LeadingNumber(distance)},
        {QStringLiteral("roomname"), room},
        {QStringLiteral("roomloads"), m_family->list().toText()},
        {QStringLiteral("ductGroupID"), m_family->groupText()},
        {QStringLiteral("ductposition"), position},
    };
    cols += sizeColumns();
    return cols;
}

} // namespace plenara
