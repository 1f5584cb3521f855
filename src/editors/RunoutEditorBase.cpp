/*
 * Builds runout names from the name's head, a padded position, the room and the airflow, and
 * handles the inputs that both runout editors share. Each numeric change goes through take, which
 * checks the text against its rule, stores it and runs the subclass's react inside handle. pathTel
 * adds the distance, the length and the trunk's upstream TEL, and gives none when any part cannot
 * be read. Room_Change and PopDuctInfo rename the runout and may re-sort its siblings.
 */
#include "RunoutEditorBase.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "sizing/PathLengths.h"
#include "tree/TreeLookups.h"

namespace plenara {

QString RunoutPositionName(const QString& name, const QString& position)
{
    // LeadingNumber("3") is 3, below 10, so the pad is "-0" and the result ends "-03"; "12" gets
    // "-12".
    const QString pad = LeadingNumber(position) < 10 ? QStringLiteral("-0") : QStringLiteral("-");
    const int dash = name.indexOf(QLatin1Char('-'));
    // Without a dash the whole name is the head, so "Main SR" and "Main SR-07" both become "Main
    // SR" before the new position.
    const QString base = dash < 0 ? name : name.left(dash);
    return base + pad + position;
}

QString RunoutDisplayName(const QString& name, const QString& position, const QString& room, const QString& cfm)
{
    return RunoutPositionName(name, position) + QLatin1Char('-') + room + QLatin1Char('-') + cfm + QStringLiteral(" CFM");
}

RunoutEditorBase::RunoutEditorBase(const RunoutEditorConfig& config)
    : FittedDuctEditor(config.duct), m_runout(config)
{
    for (QString* f : {&room, &distance, &length, &position, &trunkRunoutTel, &ftgTel, &totalTel, &positionCaption})
        keep(*f);
}

RunoutEditorBase::~RunoutEditorBase() = default;

QString RunoutEditorBase::trunkKey() const
{
    return hasNode() ? GetParentID(txtID()) : QString();
}

std::optional<double> RunoutEditorBase::pathTel() const
{
    double upstream = 0;
    // An empty box counts as unknown only when its stored column (PipePosTEL or pipeTEL) cannot be
    // read.
    bool unknown = (distance.isEmpty() && unreadable(QStringLiteral("PipePosTEL"))) ||
                   (length.isEmpty() && unreadable(QStringLiteral("pipeTEL")));
    const QString trunk = trunkKey();
    if (!trunk.isEmpty()) {
        bool above = false;
        // SumUpstreamTEL sets above when a length above the trunk cannot be read; the path then
        // gets no TEL rather than a short one.
        SumUpstreamTEL(trunk, upstream, false, &above);
        unknown = unknown || above;
    }
    if (unknown)
        return std::nullopt;
    // For example, a distance of 20, a length of 12 and 35 upstream give 67.
    return LeadingNumber(distance) + LeadingNumber(length) + upstream;
}

void RunoutEditorBase::PopDuctInfo()
{
    if (app().LoadingNode)
        return;
    setName(RunoutDisplayName(name(), position, room, cfm));
    // Only the runout's parent's children are re-sorted, and only when the configuration asks for
    // it and a tree exists.
    if (m_runout.sortsOnRename && app().tree)
        if (TreeNode* n = app().tree->find(txtID()); n && n->parent())
            app().tree->setSorted(n->parent(), true);
    changed();
}

bool RunoutEditorBase::take(QString& field, const QString& text, const QString& label, Rule rule, bool tels)
{
    // The row, the rows its change recomputes and its sizes go in together or not
    // at all (handle).
    return handle(label, [&] {
        if (rule == Rule::NotNegative16Bit) {
            RefuseNegative(text);
            RefuseAbove16Bit(text);
        } else if (rule == Rule::Position16Bit) {
            RefuseOutside(text, -32768, 32767);
        }
        // Only Rule::Any stores the text as typed; the other rules store Taken's form of it.
        field = rule == Rule::Any ? text : Taken(text);
        // tels is true only for a distance or length change.
        react(tels);
    });
}

void RunoutEditorBase::Distance_Change(const QString& text)
{
    take(distance, text, QStringLiteral("fpDS3_Change(0)"), Rule::NotNegative16Bit, true);
}

void RunoutEditorBase::Length_Change(const QString& text)
{
    take(length, text, QStringLiteral("fpDS3_Change(%1)").arg(m_runout.lengthBox), Rule::NotNegative16Bit, true);
}

bool RunoutEditorBase::Cfm_Change(const QString& text)
{
    return take(cfm, text, QStringLiteral("fpDS3_Change(4)"), Rule::NotNegative16Bit, false);
}

void RunoutEditorBase::Position_Change(const QString& text)
{
    // Position is checked against the signed 16-bit range, so unlike distance, length and airflow
    // it may be negative.
    take(position, text, QStringLiteral("fpDS3_Change(5)"), Rule::Position16Bit, false);
}

bool RunoutEditorBase::Room_Change(const QString& text)
{
    // A new name for the tree, and both into the row at once.
    return takeText(QStringLiteral("fpText1_Change()"), [&] {
        // The room is set before PopDuctInfo so that the new name carries it.
        room = text;
        PopDuctInfo();
    });
}

} // namespace plenara
