#pragma once
// The return snapshot (frmSnapshotRa): a return runout takes any number of rooms,
// each ticked room its whole Required CFM. Column 4 holds the room's remainder
// (Required less CFM this Runout) and colours the row; the runout's airflow is the
// sum of CFM this Runout, with its decimals, and is written to Runoutcfm (rounded
// once) at every tick or airflow, never at the opening. Save Selections keeps the
// ticked rows in includedCfm, from which the next opening restores the ticks by
// room name; a kept room no longer listed by that name is named by notice(). With
// no room ticked it changes nothing of the runout unless a room it held was
// unticked in the window (keepsRoomWithoutTick).
//
// A CFM typed on the runout's page since is what the runout carries: while the
// grid holds the rooms and shares it opened with, the Installed box reads that CFM
// (as the system's total counts it), each room's balance counts its share scaled
// to it, and a line says by how much it differs from the shares. A tick or an
// airflow in the window gives the runout the rooms' sum again; taken back, the
// window and the runout's record are as they opened.
#include "CfmSnapshot.h"

#include <QList>
#include <QPair>
#include <optional>
#include <vector>

namespace plenara {

class ReturnSnapshot : public CfmSnapshot {
public:
    explicit ReturnSnapshot(SnapshotRunout& runout);

    // Re-balances, colours, fills the totals and the room list, writes Runoutcfm
    // (when write: a tick, an airflow) and shows the system's installed return
    // airflow: the CFM of each return runout given rooms, this one's from the grid
    // once written. False: the runout's airflow would leave the 16-bit range
    // (told), nothing written.
    bool UpdateGrid(bool write);

    // A room name as includedCfm keeps it: without TAB, CR and LF.
    static QString StoredName(const QString& name);
    // The notice of stored rooms the load calculation no longer lists by name.
    static QString NotListedText(const QString& runout, const QStringList& rooms);
    // Stored rooms the load job lists, by name, under another load system than this
    // runout's.
    static QString OtherSystemText(const QString& runout, const QStringList& rooms, const QString& system,
                                   const QString& listing);
    // The line of a runout carrying other than the sum of its rooms' shares (given);
    // parts: each room's name and its share scaled to what the runout carries, in
    // grid order (none where the shares cannot be scaled).
    static QString CarriesText(const QString& runout, double carries, double given,
                               const QList<QPair<QString, double>>& parts);

protected:
    void fillRow(QStringList& cells) override;
    void restoreTicks() override;
    void afterFill() override;
    bool tickChanged(int row) override;
    bool airflowChanged(int row) override;
    // The edit was put back: the grid is as it was, and so is the row.
    void afterRefusedEdit() override { UpdateGrid(false); }
    bool save() override;
    void openingPutBack() override { m_wrote = false; }
    bool followRunoutCfm() override;

private:
    // The ticks and shares are those the window opened with.
    bool asOpened() const;

    bool m_wrote = false; // this opening wrote the runout's Runoutcfm
    // The runout's CFM as stored, where the system's total counts it (a snapshot
    // gave it rooms); none where it does not or cannot be read.
    std::optional<double> m_cfm;
    // Reads m_cfm; gives the row's Runoutcfm.
    QVariant readRunoutCfm();
    QVariant m_openingRunoutcfm;
    std::vector<double> m_openingShares; // per row: its share when ticked, else -1
    // The rooms given that are not listed by name, with their shares, as stored.
    QList<QPair<QString, double>> m_unlisted;
};

} // namespace plenara
