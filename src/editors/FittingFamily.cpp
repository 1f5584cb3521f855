/*
 * Drives a duct editor's fitting picker, group list, pictures and fitting list for one of four
 * form configurations held in a static table. Form_Load fills the picker and group list and shows
 * the first group's pictures. Group entries, hot spots and list rows select a fitting by setting
 * the picker's ID, and the picker's SelectionChanged signal runs dd_SelectionChanged, which sets
 * the label, quantity, EL text and pictures and asks the host to save. Adds and removals run
 * inside a job-database transaction and end in afterListChange, which has the host recompute TEL,
 * react and save.
 */
#include "FittingFamily.h"
#include "core/AppState.h"
#include "tree/TreeState.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "core/Trap.h"

#include <QFileInfo>
#include <optional>

namespace plenara {

namespace {

using R = FamilyMember::Resize;

// Looked up by exact form name through FamilyMember::of; supplyTrunk returns the first entry, so
// the entries' order matters.
const FamilyMember members[] = {
    {QStringLiteral("frmTrunk"), QStringLiteral("trunk"), QStringLiteral("fpDS3(1)"), QStringLiteral("Qty. of Fittings"),
     6, 5, false, false, false, R::Grid, false},
    {QStringLiteral("frmRunout"), QStringLiteral("runout"), QStringLiteral("fpDS3(1)"),
     QStringLiteral("Quantity of Fittings"), 6, 5, false, false, true, R::None, false},
    {QStringLiteral("frmreturntnk"), QStringLiteral("returntnk"), QStringLiteral("fpDS4(0)"),
     QStringLiteral("Qty. of Fittings"), 6, 5, false, false, false, R::Picker, false},
    {QStringLiteral("frmReturnRout"), QStringLiteral("ReturnRout"), QStringLiteral("fpDS3(6)"),
     QStringLiteral("Quantity of Fittings"), 7, 6, true, true, false, R::None, true},
};

bool nodeShown(const QString& key)
{
    // Text1 and txtID count as no node shown, as does an empty key.
    return key != QLatin1String("Text1") && key != QLatin1String("txtID") && !key.isEmpty();
}

std::optional<qint64> idOf(const QString& text)
{
    // Text that does not start with a number gives no ID, so such a cell or picker value selects
    // nothing.
    if (!StartsWithNumber(text))
        return std::nullopt;
    return qint64(LeadingNumber(text));
}

// A picture that is not there is shown empty; the log says which file was missing.
QString picture(const QString& path, const QString& form, const QString& label)
{
    if (!QFileInfo::exists(path))
        LogError(QStringLiteral("53"), QStringLiteral("File not found: ") + path, QStringLiteral("Plenara"), form, label);
    // The path is returned even when the file is missing, so the picture field still holds the
    // expected path.
    return path;
}

} // namespace

const FamilyMember* FamilyMember::of(const QString& form)
{
    for (const FamilyMember& m : members)
        if (m.form == form)
            return &m;
    return nullptr;
}

const FamilyMember& FamilyMember::supplyTrunk()
{
    return members[0];
}

FittingFamily::FittingFamily(const FamilyMember& member, FittingFamilyHost& host, QObject* parent)
    : QObject(parent), m_member(member), m_host(host), m_catalogue(member.table), m_list(member.columns)
{
    connect(&m_picker, &FittingPicker::SelectionChanged, this, &FittingFamily::dd_SelectionChanged);
}

bool FittingFamily::Form_Load()
{
    const bool ok = Trap(m_member.form, QStringLiteral("Form_Load()"), false, [&] {
        // With suppressWholeLoad set, events stay suppressed over the picker setup too; otherwise
        // only from the group scan on.
        std::optional<FlagGuard> whole;
        if (m_member.suppressWholeLoad)
            whole.emplace(treeState().SuppressEvents);
        m_picker.setup(m_member.table, QStringLiteral("ID"), QStringLiteral("Type Selection"),
                       QStringLiteral("Description|Group|Subtype|Downstream Branches"),
                       QStringLiteral("Number Selection"), QStringLiteral("Group|Subtype|Downstream Branches"));
        FlagGuard suppress(treeState().SuppressEvents);
        const QStringList groups = m_catalogue.groups();
        // The previous group list is kept when the catalogue has no groups; otherwise it is
        // rebuilt from scratch.
        if (!groups.isEmpty())
            m_groups.clear();
        for (const QString& g : groups) {
            const std::optional<FittingRecord> first = m_catalogue.groupFirst(g);
            // A group with no row passing groupFirst's case-insensitive match gets no entry.
            if (!first)
                continue;
            // Only the first group that yields an entry sets the group text and pictures shown
            // after the load.
            if (m_groups.isEmpty()) {
                m_groupText = first->groupLabel();
                showGroupPictures(*first, QStringLiteral("Form_Load()"));
                showFittingPicture(*first, QStringLiteral("Form_Load()"));
            }
            m_groups.append({first->groupLabel(), first->ID});
        }
        return true;
    });
    emit changed();
    return ok;
}

void FittingFamily::showGroupPictures(const FittingRecord& r, const QString& label)
{
    m_groupPicture = picture(GroupPicturePath(r), m_member.form, label);
    m_hotSpotMap = picture(HotSpotMapPath(r), m_member.form, label);
}

void FittingFamily::showFittingPicture(const FittingRecord& r, const QString& label)
{
    m_fittingPicture = picture(FittingPicturePath(r), m_member.form, label);
}

void FittingFamily::dd_SelectionChanged(const QString& id)
{
    TrapVoid(m_member.form, QStringLiteral("dd_SelectionChanged()"), [&] {
        // Reset first, so an empty or unknown ID leaves no fitting selected for addFitting.
        m_selectedFittingId = 0;
        // An empty ID or the IDText value means nothing is selected; that case saves only outside
        // suppressed events and loading.
        if (id.isEmpty() || id == QLatin1String("IDText")) {
            m_label = nothingSelected();
            emit changed();
            if (!treeState().SuppressEvents && !app().LoadingNode)
                m_host.SaveNode();
            return;
        }
        const std::optional<qint64> number = idOf(id);
        const std::optional<FittingRecord> r = number ? m_catalogue.byId(*number) : std::nullopt;
        // The parsed number is kept even when no catalogue row has it; addFitting then finds no
        // row and adds nothing.
        m_selectedFittingId = number.value_or(0);
        if (r) {
            m_label = r->label();
            m_quantity = QStringLiteral("1");
            // EL shows "NA" only for a member with elNotAvailableForCalc and a fitting flagged
            // docalc; otherwise the catalogue EL as text.
            m_elText = (m_member.elNotAvailableForCalc && r->docalc) ? QStringLiteral("NA") : NumText(r->EL);
            showFittingPicture(*r, QStringLiteral("dd_SelectionChanged()"));
            showGroupPictures(*r, QStringLiteral("dd_SelectionChanged()"));
            m_groupText = r->groupLabel();
        }
        emit changed();
        // Unlike the empty-selection case, this call does not check SuppressEvents or LoadingNode.
        m_host.SaveNode();
    });
}

void FittingFamily::groupChosen(int entry)
{
    TrapVoid(m_member.form, QStringLiteral("cmbduct_Click(1)"), [&] {
        if (entry < 0 || entry >= m_groups.size())
            return;
        // A group entry selects its first fitting in subtype, ID order, as recorded by Form_Load.
        m_picker.setSelectedID(QString::number(m_groups[entry].firstId));
    });
}

void FittingFamily::FXImage1_HotSpotClick(const QString& name)
{
    TrapVoid(m_member.form, QStringLiteral("FXImage1_HotSpotClick()"), [&] {
        // The hot spot name up to its first dot is the fitting's pict, so "elbow.bmp" looks up
        // "elbow".
        const QString pict = name.section(QLatin1Char('.'), 0, 0);
        const std::optional<FittingRecord> r = m_catalogue.byPict(pict);
        if (!r)
            return;
        showFittingPicture(*r, QStringLiteral("FXImage1_HotSpotClick()"));
        m_picker.setSelectedID(QString::number(r->ID));
    });
}

void FittingFamily::addFitting()
{
    TrapVoid(m_member.form, QStringLiteral("vbtrun_Click(1)"), [&] {
        if (m_member.addNeedsNode && !nodeShown(m_host.nodeKey()))
            return;
        // The rows an add writes (the node, its siblings' junction values, the
        // system's totals) change together; a refusal keeps what was written before it.
        Transaction tx(app().JobDB);
        // The inner lambda lets each refusal return early yet still reach the commit below, so
        // rows written before a refusal are kept.
        [&] {
            // Runs before the selection check, so the host's beforeAdd runs even when no fitting
            // is selected.
            m_host.beforeAdd();
            if (m_selectedFittingId <= 0) {
                Message(QStringLiteral("Please select fitting."), Icon::None);
                return;
            }
            if (const std::optional<FittingRecord> r = m_catalogue.byId(m_selectedFittingId)) {
                // Calculated fittings go to the host only on members with at least 7 columns;
                // elsewhere they are added as plain rows with the EL text.
                if (r->docalc && m_member.columns >= 7) {
                    if (!m_host.addCalculated(*r))
                        return;
                } else {
                    const QStringList row = FittingList::makeRow(*r, m_quantity, m_member.columns, m_elText);
                    // Refuses a row that would push the list's TEL sum past the 32767-foot limit.
                    if (!m_list.sumFitsWith(row)) {
                        Message(QStringLiteral("The fittings' TEL may not exceed 32767 feet. The fitting was not added."),
                                Icon::Exclamation);
                        return;
                    }
                    m_list.addRow(row);
                }
            }
            // Also reached when the ID has no catalogue row, so TEL is recomputed and the node
            // saved with the list unchanged.
            afterListChange(false);
        }();
        tx.commit();
    });
}

void FittingFamily::removeFitting()
{
    TrapVoid(m_member.form, QStringLiteral("vbtrun_Click(2)"), [&] {
        if (m_list.rowCount() <= 1 || !m_list.isFittingRow(m_clickedRow)) {
            Message(QStringLiteral("You must select a row to update!"), Icon::Exclamation);
            return;
        }
        Transaction tx(app().JobDB);
        // A calculated row is first offered to the host and is removed from the list here unless
        // removeCalculated returns true.
        if (!(m_list.isCalculated(m_clickedRow) && m_host.removeCalculated(m_clickedRow)))
            m_list.removeRow(m_clickedRow);
        afterListChange(true);
        tx.commit();
    });
}

void FittingFamily::afterListChange(bool removal)
{
    // Emitted before and after the host's work, so views see the edited list and then the
    // recomputed TEL.
    emit changed();
    m_host.CalcTEL();
    m_host.listChanged(removal);
    m_host.SaveNode();
    emit changed();
}

void FittingFamily::vsIL_MouseDown(int row)
{
    // Stored for removeFitting and, on members with clickUsesPressedRow, for vsIL_Click in place
    // of its own row.
    m_clickedRow = row;
    emit changed();
}

void FittingFamily::vsIL_Click(int row)
{
    TrapVoid(m_member.form, QStringLiteral("vsIL_Click()"), [&] {
        if (m_member.clickUsesPressedRow)
            row = m_clickedRow;
        if (!m_list.isFittingRow(row))
            return;
        // The ID in the member's idCell column selects that fitting in the picker when the
        // catalogue has it.
        const std::optional<qint64> id = idOf(m_list.text(row, m_member.idCell));
        if (!id)
            return;
        if (const std::optional<FittingRecord> r = m_catalogue.byId(*id))
            m_picker.setSelectedID(QString::number(r->ID));
    });
}

} // namespace plenara
