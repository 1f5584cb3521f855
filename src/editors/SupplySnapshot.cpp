#include "SupplySnapshot.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "sizing/AirflowSums.h"

namespace plenara {

SupplySnapshot::SupplySnapshot(SnapshotRunout& runout) : CfmSnapshot(SnapshotConfig::supply(), runout) {}

QString SupplySnapshot::OneRoomText()
{
    return QStringLiteral("Only one room can be selected per runout, please uncheck other room");
}

namespace {

// A balance as the grid shows it: to two decimals, so that a room served in full
// (86.5 of 86.5, 110 + 32.6 of 142.6) reads 0 and is not coloured; never "-0".
// None where the Installed CFM cannot be added up.
QString balanceText(double required, const QString& installed)
{
    if (installed.isEmpty())
        return {};
    const double b = RoundHalfEven(required - LeadingNumber(installed), 2);
    return ComputedText(b == 0 ? 0 : b);
}

QString installedWhat(const QString& room)
{
    return QStringLiteral("the Installed CFM of %1").arg(room);
}

} // namespace

void SupplySnapshot::fillRow(QStringList& cells)
{
    const LoadRoom room{m_loadJob, int(LeadingNumber(cells[NodeCol])), cells[Room]};
    cells[Installed] = ComputedText(SumLinkedRunoutCFM(room));
}

QString SupplySnapshot::GivenText(const QString& runout, const LoadRoom& given)
{
    return QStringLiteral("%1 was given %2 (load job %3), which this load calculation does not list.")
        .arg(runout, given.name, given.job);
}

QString SupplySnapshot::RenumberedText(const QString& runout, const LoadRoom& given, const QString& listed)
{
    return QStringLiteral("%1 was given %2 (load job %3); the load calculation now lists %4 under that room's number: "
                          "tick it if it is the same room.")
        .arg(runout, given.name, given.job, listed);
}

QString SupplySnapshot::OtherNumberText(const QString& runout, const LoadRoom& given)
{
    return QStringLiteral("%1 was given %2 (load job %3); the load calculation now lists %2 under another number: "
                          "tick it if it is the same room.")
        .arg(runout, given.name, given.job);
}

QString SupplySnapshot::OtherSystemText(const QString& runout, const LoadRoom& given, const QString& system,
                                        const QString& listing)
{
    return QStringLiteral("%1 was given %2 (load job %3), which this system's load system %4 does not list: the load "
                          "calculation lists it under %5.")
        .arg(runout, given.name, given.job, system, listing);
}

QString SupplySnapshot::NodeNotListedText(const QString& runout, int node)
{
    return QStringLiteral("%1 was given the room numbered %2, which this load calculation does not list.")
        .arg(runout)
        .arg(node);
}

void SupplySnapshot::restoreTicks()
{
    const Row r = app().JobDB.first(QStringLiteral("SELECT AlNode, Runoutcfm, CFM, includedCfm FROM nodes WHERE "
                                                   "Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
                                    {KeyNumber(m_key)});
    if (r.isEmpty())
        return;
    const double stored = LeadingNumber(r.value(0));
    if (stored <= 0)
        return;
    const int alnode = stored > 32767 ? 0 : int(stored);
    const std::optional<LoadRoom> given = GivenRoom(r.value(3), alnode);
    int sameNumber = 0; // the row listed under the runout's room number
    bool taken = false;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (m_grid.text(row, NodeCol) != NumText(stored))
            continue;
        if (!sameNumber)
            sameNumber = row;
        if (TakesRoom(alnode, given, listedRoom(row))) {
            setCell(row, ThisRunout, RunoutShareText(r.value(2)));
            setCell(row, Include, QStringLiteral("-1"));
            taken = true;
        }
    }
    if (taken)
        return;
    // The room the runout was given is not listed as it was given: the runout is
    // left without a tick, and the stored link stands until the user changes it.
    if (!given) {
        m_notice = NodeNotListedText(runoutName(), int(stored));
        return;
    }
    int sameName = 0; // the room listed by its name under another number
    for (int row = 1; row < m_grid.rowCount() && !sameName; ++row)
        if (GridCellText(m_grid.text(row, Room)) == given->name && row != sameNumber)
            sameName = row;
    if (sameNumber && GridCellText(m_grid.text(sameNumber, Room)) == given->name)
        m_notice = RenumberedText(runoutName(), *given, m_grid.text(sameNumber, Room));
    else if (sameName)
        m_notice = OtherNumberText(runoutName(), *given);
    else if (sameNumber)
        m_notice = RenumberedText(runoutName(), *given, m_grid.text(sameNumber, Room));
    else if (const QString other = given->job == m_loadJob ? otherListingSystem(given->name, alnode) : QString();
             !other.isEmpty())
        m_notice = OtherSystemText(runoutName(), *given, m_loadSystem, other);
    else
        m_notice = GivenText(runoutName(), *given);
}

void SupplySnapshot::afterFill()
{
    // A room whose Installed CFM could not be added up: which runout's CFM stops it.
    m_unreadable.clear();
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (!m_grid.text(row, Installed).isEmpty())
            continue;
        QString who;
        SumLinkedRunoutCFM(listedRoom(row), -1, &who);
        m_unreadable.insert(row, who);
    }
    fpText1 = m_runout.cfmText();
    UpdateGrid(0);
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (ticked(row)) {
            fpText2 = m_grid.text(row, Room);
            fpText3 = m_grid.text(row, NodeCol);
        }
    }
}

QString SupplySnapshot::givenText(int row) const
{
    return GivenRoomText(listedRoom(row), m_grid.text(row, Required), m_grid.text(row, ThisRunout),
                         m_grid.text(row, Balance));
}

bool SupplySnapshot::roomTotalFits(int row, int cfm) const
{
    // Only the runouts that take this very room count, by the airflow they carry; one
    // given a room of another load job under the same number does not.
    QString who;
    const double others = SumLinkedRunoutCFM(listedRoom(row), KeyNumber(m_key), &who);
    if (!who.isEmpty()) {
        Message(UnreadableRunoutCfmText(who, installedWhat(m_grid.text(row, Room))), Icon::Exclamation);
        return false;
    }
    if (RoundHalfEven(others + cfm) > 32767) {
        Message(TooLargeText(), Icon::Exclamation);
        return false;
    }
    return true;
}

bool SupplySnapshot::UpdateGrid(int row)
{
    if (row > 0) {
        const QString node = m_grid.text(row, NodeCol);
        if (!ticked(row)) {
            setCell(row, ThisRunout, QStringLiteral("0"));
            // Only the runout's current room holds the link; another unticked row
            // must not clear it.
            if (!fpText3.isEmpty() && fpText3 != QLatin1String("0") && fpText3 == node) {
                fpText3 = QStringLiteral("0");
                fpText2.clear();
                SaveRunoutCFM(0, 0, QString());
            }
        } else {
            const std::optional<int> cfm = ToStoredCfm(LeadingNumber(m_grid.text(row, ThisRunout)));
            if (!cfm)
                return false;
            const int alnode = ToInt16(LeadingNumber(node));
            if (!roomTotalFits(row, *cfm))
                return false;
            fpText3 = node;
            fpText1 = m_grid.text(row, ThisRunout);
            fpText2 = m_grid.text(row, Room);
            SaveRunoutCFM(*cfm, alnode, givenText(row));
        }
        countInstalled(row);
    }
    for (int r = 1; r < m_grid.rowCount(); ++r)
        setCell(r, Balance, balanceText(LeadingNumber(m_grid.text(r, Required)), m_grid.text(r, Installed)));
    QStringList lines;
    for (auto it = m_unreadable.cbegin(); it != m_unreadable.cend(); ++it)
        lines << UnreadableRunoutCfmText(it.value(), installedWhat(m_grid.text(it.key(), Room)));
    m_sumsNotice = lines.join(QLatin1Char('\n'));
    recolour();
    return true;
}

void SupplySnapshot::countInstalled(int row)
{
    // The airflow the other runouts carry, and this runout's as the row shows it.
    const double own = ticked(row) ? LeadingNumber(m_grid.text(row, ThisRunout)) : 0;
    QString who;
    const double others = SumLinkedRunoutCFM(listedRoom(row), KeyNumber(m_key), &who);
    setCell(row, Installed, ComputedText(others + own));
    m_unreadable.remove(row);
    if (!who.isEmpty())
        m_unreadable.insert(row, who);
}

bool SupplySnapshot::tickChanged(int row)
{
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        if (r != row && ticked(r)) {
            Message(OneRoomText());
            setCell(row, Include, QStringLiteral("0"));
            return true;
        }
    }
    const double balance = LeadingNumber(m_grid.text(row, Balance));
    const int perRun = app().cache.CFMperRun;
    // A room with nothing left to give gives nothing.
    setCell(row, ThisRunout,
            balance >= perRun ? QString::number(perRun) : balance <= 0 ? QStringLiteral("0") : NumText(balance));
    return UpdateGrid(row);
}

bool SupplySnapshot::followRunoutCfm()
{
    const QString now = m_runout.cfmText();
    const QString shown = fpText1;
    // Once a tick or an airflow here chose the runout's airflow, that is what Save
    // Selections gives it.
    if (now == shown || shown != openingCfmBox())
        return false;
    fpText1 = now;
    followOpeningCfmBox(shown, now);
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (!ticked(row) || m_grid.text(row, NodeCol) != fpText3)
            continue;
        // The room counts what the runout carries, as at the next opening.
        setCell(row, ThisRunout, RunoutShareText(now));
        countInstalled(row);
    }
    UpdateGrid(0);
    return true;
}

bool SupplySnapshot::save()
{
    const std::optional<int> cfm = ToStoredCfm(LeadingNumber(fpText1));
    if (!cfm)
        return false;
    const int alnode = ToInt16(LeadingNumber(fpText3));
    int room = 0; // the ticked row of that room
    for (int r = 1; r < m_grid.rowCount() && alnode > 0; ++r)
        if (ticked(r) && m_grid.text(r, NodeCol) == fpText3)
            room = r;
    if (room && !roomTotalFits(room, *cfm))
        return false;
    // An untick of the room held cleared the link at once.
    const bool keepRoom = !room && keepsRoomWithoutTick();
    // The editor is closed over when it loads another node; should it show another
    // runout all the same, only the link of ours is written.
    const bool shown = m_runout.txtID() == m_key;
    if (shown) {
        if (!keepRoom)
            m_runout.setRoomNode(fpText3);
        // A value the editor refused would leave the link and the editor's row
        // disagreeing: the window stays open.
        if (!m_runout.setCfm(fpText1) || (!keepRoom && !m_runout.setRoom(fpText2)))
            return false;
    }
    if (!keepRoom)
        SaveRunoutCFM(*cfm, alnode, room ? givenText(room) : QString());
    if (shown) {
        m_runout.PopDuctInfo();
        m_runout.PopNames();
        m_runout.SaveNode();
    }
    return true;
}

} // namespace plenara
