#pragma once
// The supply snapshot (frmSnapshot): a supply runout takes one room. A tick takes
// CFMperRun or the room's remaining balance (nothing when the room has no balance
// left), and every applied tick or airflow writes AlNode and Runoutcfm of the
// runout at once. An unticked row only resets its own airflow; the stored link is
// cleared only when that row is the runout's current room. A room's Installed CFM
// is the airflow its runouts carry, their CFM (a CFM typed on a runout's page counts
// at once); a room given less or more than it requires is coloured.
#include "CfmSnapshot.h"

#include <QMap>

namespace plenara {

class SupplySnapshot : public CfmSnapshot {
public:
    explicit SupplySnapshot(SnapshotRunout& runout);

    static QString OneRoomText();
    // The notice of a runout whose room is not listed as it was given: the room is
    // gone, its number lists another room (or a room of another load job), or the
    // runout keeps no more than a room number that is not listed.
    static QString GivenText(const QString& runout, const LoadRoom& given);
    static QString RenumberedText(const QString& runout, const LoadRoom& given, const QString& listed);
    static QString NodeNotListedText(const QString& runout, int node);
    // The room is listed by its name under another number.
    static QString OtherNumberText(const QString& runout, const LoadRoom& given);
    // The load job lists the room under another load system than this runout's.
    static QString OtherSystemText(const QString& runout, const LoadRoom& given, const QString& system,
                                   const QString& listing);

    // Applies the row (Row above 0) to the current choice and the stored link, then
    // re-balances every row. False: refused (a message was shown), nothing written.
    bool UpdateGrid(int row);

protected:
    void fillRow(QStringList& cells) override;
    void restoreTicks() override;
    void afterFill() override;
    bool tickChanged(int row) override;
    bool airflowChanged(int row) override { return UpdateGrid(row); }
    void afterRefusedEdit() override { UpdateGrid(0); }
    bool save() override;
    bool followRunoutCfm() override;

private:
    // The airflow the other runouts on the row's room carry plus cfm fits 16 bits,
    // and every one of them reads (else told).
    bool roomTotalFits(int row, int cfm) const;
    // The row's room as the runout is given it (GivenRoomText).
    QString givenText(int row) const;
    // The row's Installed CFM from the other runouts and the row's own share.
    void countInstalled(int row);

    // The rows whose Installed CFM cannot be added up, with the runout whose CFM is
    // too large a number to hold, in grid order.
    QMap<int, QString> m_unreadable;
};

} // namespace plenara
