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

void SupplySnapshot::fillRow(QStringList& cells)
{
    cells[Installed] = QString::number(SumLinkedRunoutCFM(ToInt16(LeadingNumber(cells[NodeCol]))));
}

void SupplySnapshot::restoreTicks()
{
    const Row r = app().JobDB.first(
        QStringLiteral("SELECT AlNode, Runoutcfm FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(m_key)});
    if (r.isEmpty())
        return;
    const double alnode = LeadingNumber(r.value(0));
    if (alnode <= 0)
        return;
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (m_grid.text(row, NodeCol) == NumText(alnode)) {
            setCell(row, ThisRunout, NumText(LeadingNumber(r.value(1))));
            setCell(row, Include, QStringLiteral("-1"));
        }
    }
}

void SupplySnapshot::afterFill()
{
    fpText1 = m_runout.cfmText();
    UpdateGrid(0);
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        if (ticked(row)) {
            fpText2 = m_grid.text(row, Room);
            fpText3 = m_grid.text(row, NodeCol);
        }
    }
}

bool SupplySnapshot::roomTotalFits(int alnode, int cfm) const
{
    const QVariant others = app().JobDB.scalar(
        QStringLiteral("SELECT TOTAL(Runoutcfm) FROM nodes WHERE Job='working' AND AlNode=? AND Node<>?"),
        {alnode, KeyNumber(m_key)});
    if (others.toDouble() + cfm > 32767) {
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
                SaveRunoutCFM(0, 0);
            }
        } else {
            const std::optional<int> cfm = ToStoredCfm(LeadingNumber(m_grid.text(row, ThisRunout)));
            if (!cfm)
                return false;
            const int alnode = ToInt16(LeadingNumber(node));
            if (!roomTotalFits(alnode, *cfm))
                return false;
            fpText3 = node;
            fpText1 = m_grid.text(row, ThisRunout);
            fpText2 = m_grid.text(row, Room);
            SaveRunoutCFM(*cfm, alnode);
        }
        setCell(row, Installed, QString::number(SumLinkedRunoutCFM(ToInt16(LeadingNumber(node)))));
    }
    for (int r = 1; r < m_grid.rowCount(); ++r)
        setCell(r, Balance,
                NumText(LeadingNumber(m_grid.text(r, Required)) - LeadingNumber(m_grid.text(r, Installed))));
    recolour();
    return true;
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

bool SupplySnapshot::save()
{
    const std::optional<int> cfm = ToStoredCfm(LeadingNumber(fpText1));
    if (!cfm)
        return false;
    const int alnode = ToInt16(LeadingNumber(fpText3));
    if (alnode > 0 && !roomTotalFits(alnode, *cfm))
        return false;
    // The editor is closed over when it loads another node; should it show another
    // runout all the same, only the link of ours is written.
    const bool shown = m_runout.txtID() == m_key;
    if (shown) {
        m_runout.setRoomNode(fpText3);
        // A value the editor refused would leave the link and the editor's row
        // disagreeing: the window stays open.
        if (!m_runout.setCfm(fpText1) || !m_runout.setRoom(fpText2))
            return false;
    }
    SaveRunoutCFM(*cfm, alnode);
    if (shown) {
        m_runout.PopDuctInfo();
        m_runout.PopNames();
        m_runout.SaveNode();
    }
    return true;
}

} // namespace plenara
