#include "ReturnSnapshot.h"

#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Prompter.h"
#include "editors/NodeEditor.h"

#include <QHash>

namespace plenara {

ReturnSnapshot::ReturnSnapshot(SnapshotRunout& runout) : CfmSnapshot(SnapshotConfig::returnSide(), runout) {}

QString ReturnSnapshot::StoredName(const QString& name)
{
    return GridCellText(name);
}

void ReturnSnapshot::fillRow(QStringList& cells)
{
    cells[ThisRunout] = QStringLiteral("0");
    cells[Installed] = QStringLiteral("0");
}

QString ReturnSnapshot::NotListedText(const QString& runout, const QStringList& rooms)
{
    return QStringLiteral("%1 was given %2, which this load calculation does not list.").arg(runout, ListText(rooms));
}

QString ReturnSnapshot::OtherSystemText(const QString& runout, const QStringList& rooms, const QString& system,
                                        const QString& listing)
{
    // Rooms are taken back by name: another system's room of that name may be
    // another room.
    return QStringLiteral("%1 was given %2, which this system's load system %3 does not list; the load calculation "
                          "lists %4 under %5.")
        .arg(runout, ListText(rooms), system,
             rooms.size() == 1 ? QStringLiteral("a room of that name") : QStringLiteral("rooms of those names"),
             listing);
}

void ReturnSnapshot::restoreTicks()
{
    const QVariant stored = app().JobDB.scalar(
        QStringLiteral("SELECT includedCfm FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(m_key)});
    if (IsEmptyValue(stored))
        return;
    TextGrid kept(7, Headers);
    TextToGrid(kept, stored.toString());
    QStringList missing;
    for (int k = 1; k < kept.rowCount(); ++k) {
        if (kept.text(k, Include) != QLatin1String("-1"))
            continue;
        const QString name = StoredName(kept.text(k, Room));
        bool found = false;
        for (int row = 1; row < m_grid.rowCount(); ++row) {
            if (StoredName(m_grid.text(row, Room)) == name) {
                setCell(row, Include, QStringLiteral("-1"));
                setCell(row, ThisRunout, kept.text(k, ThisRunout));
                found = true;
            }
        }
        if (!found && !missing.contains(name))
            missing << name;
    }
    if (missing.isEmpty())
        return;
    // A room another load system of the load job lists (the runout was moved to
    // another system, or the load job has no such system now) is told as such.
    QStringList nowhere, systems;
    QHash<QString, QStringList> bySystem;
    for (const QString& name : missing) {
        const QString other = otherListingSystem(name, 0);
        if (other.isEmpty()) {
            nowhere << name;
            continue;
        }
        if (!systems.contains(other))
            systems << other;
        bySystem[other] << name;
    }
    const QString runout = runoutName();
    QStringList lines;
    if (!nowhere.isEmpty())
        lines << NotListedText(runout, nowhere);
    for (const QString& system : systems)
        lines << OtherSystemText(runout, bySystem.value(system), m_loadSystem, system);
    m_notice = lines.join(QLatin1Char(' '));
}

void ReturnSnapshot::afterFill()
{
    m_wrote = false;
    fpText1 = m_runout.cfmText();
    // The opening shows what the ticks give and writes nothing.
    UpdateGrid(false);
}

bool ReturnSnapshot::UpdateGrid(bool write)
{
    double required = 0, installed = 0;
    QStringList rooms;
    for (int r = 1; r < m_grid.rowCount(); ++r) {
        const double req = LeadingNumber(m_grid.text(r, Required));
        const double take = LeadingNumber(m_grid.text(r, ThisRunout));
        const double left = RoundHalfEven(req - take, 2);
        setCell(r, Installed, ComputedText(left == 0 ? 0 : left));
        // With their decimals: only Runoutcfm is kept whole.
        required += req;
        installed += take;
        if (ticked(r))
            rooms << m_grid.text(r, Room);
    }
    recolour();
    const double whole = RoundHalfEven(installed);
    if (whole > 32767 || whole < -32768) {
        Message(TooLargeText(), Icon::Exclamation);
        return false;
    }
    fpText2 = rooms.join(QStringLiteral(", "));
    fpText4 = ComputedText(required);
    // With no room listed the runout keeps what it has, and the box says so.
    if (!canSave())
        return true;
    fpText1 = ComputedText(installed);
    if (NodeEditor::IsNoNode(m_key) || !ownsRunout())
        return true;
    if (write) {
        writeRunoutRow(QStringLiteral("Runoutcfm=?"), {int(whole)});
        m_wrote = true;
    }
    // Each runout by the airflow it carries; this one, once the window wrote its
    // rooms, by what they give it (its CFM at Save Selections).
    QString who;
    const double system = m_wrote ? GetRAInstalledCFM(GetSystemID(m_key), KeyNumber(m_key), &who) + installed
                                  : GetRAInstalledCFM(GetSystemID(m_key), -1, &who);
    fpText3 = ComputedText(system);
    m_sumsNotice = who.isEmpty() ? QString()
                                 : UnreadableRunoutCfmText(who, QStringLiteral("the Total System Installed CFM"));
    return true;
}

bool ReturnSnapshot::tickChanged(int row)
{
    setCell(row, ThisRunout, ticked(row) ? m_grid.text(row, Required) : QStringLiteral("0"));
    return UpdateGrid(true);
}

bool ReturnSnapshot::airflowChanged(int row)
{
    // Only ticked rooms are kept in includedCfm; an airflow on an unticked row would
    // count now and be gone at the next opening.
    if (!ticked(row))
        setCell(row, ThisRunout, QStringLiteral("0"));
    return UpdateGrid(true);
}

bool ReturnSnapshot::save()
{
    if (!ToStoredCfm(LeadingNumber(fpText1)))
        return false;
    const bool shown = m_runout.txtID() == m_key;
    // With no room ticked the rooms, the airflow and includedCfm stay as they are.
    if (!keepsRoomWithoutTick()) {
        // A value the editor refused would leave the selection and the editor's row
        // disagreeing: the window stays open.
        if (shown && (!m_runout.setCfm(fpText1) || !m_runout.setRoom(fpText2)))
            return false;
        TextGrid kept(7, Headers);
        for (int r = 1; r < m_grid.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 7; ++c)
                cells << StoredName(m_grid.text(r, c));
            kept.addRow(cells);
        }
        // Nothing ticked is the empty text, not Null.
        QString selection = CheckedRowsToText(kept, false);
        if (selection.isNull())
            selection = QStringLiteral("");
        writeRunoutRow(QStringLiteral("includedCfm=?"), {selection});
    }
    if (shown) {
        m_runout.PopDuctInfo();
        m_runout.PopNames();
        m_runout.SaveNode();
    }
    return true;
}

} // namespace plenara
