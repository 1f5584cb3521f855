#pragma once
// Airflow sums over the working rows: a trunk's airflow from the runouts below it,
// and the airflow that supply runouts already take from a load-calculation room.
// The caller's key is never changed; nothing here traps a failure. A cyclic chain of
// trunks is logged as a malformed job and gives 0.
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace plenara {

// runningTotal plus the airflow of the supply runouts below the node, through every
// level of supply trunks. runningTotal is shared by the whole descent: it ends as
// what it was plus the airflow below the node's sub-trunks. A stored airflow too
// large a number to hold reads as 0 here; unreadable gets the first such runout's
// name.
double SumTrunkCFM(QString key, double& runningTotal, QString* unreadable = nullptr);
// The same over return trunks and return runouts.
double SumReturnTrunkCFM(QString key, double& runningTotal, QString* unreadable = nullptr);
// The supply runouts' airflow below a system: SumTrunkCFM of the system plus that of
// each of its zones, whose trunks SumTrunkCFM alone does not enter.
double SumSystemSupplyCFM(const QString& key, QString* unreadable = nullptr);
// Why a sum (what: "the trunk's airflow") is not shown: the runout's stored CFM.
QString UnreadableRunoutCfmText(const QString& runout, const QString& what);

// A room of the load calculation as a snapshot lists it: the load job read, the
// room's node in that job and its name.
struct LoadRoom {
    QString job;
    int node = 0;
    QString name;
};

// The room a supply runout was given, as includedCfm keeps it: one row in the return
// side's form (Room, "-1", Required CFM, CFM this Runout, Balance CFM, load job,
// node). Nothing when no room is kept for the node alnode: a row saved before rooms
// were kept, or one kept for another node.
std::optional<LoadRoom> GivenRoom(const QVariant& includedCfm, int alnode);
// That row for the room, with the grid's texts of the three airflow cells.
QString GivenRoomText(const LoadRoom& room, const QString& required, const QString& share, const QString& balance);
// A supply runout with AlNode alnode, which was given the room given (if kept),
// takes the listed room as its own: the node agrees and, where the room was kept,
// its load job and name too. Two load jobs made from one template share numbers and
// names, so the node alone is not enough where more is known.
bool TakesRoom(int alnode, const std::optional<LoadRoom>& given, const LoadRoom& listed);
// The airflow a supply runout carries to the room it was given: its CFM, an empty
// CFM carrying none. Runoutcfm keeps what the snapshot wrote and is not read: a CFM
// typed on the runout's page since counts as typed. Nothing when the CFM is too large
// a number to hold.
std::optional<double> RunoutShare(const QVariant& cfm);
// That airflow as CFM this Runout shows it; empty for nothing.
QString RunoutShareText(const QVariant& cfm);

// A working row that takes its airflow from a room.
struct RunoutOnRoom {
    qint64 node = 0;
    QString name;
    std::optional<double> share; // RunoutShare
};
std::vector<RunoutOnRoom> RunoutsOnRoom(const LoadRoom& room);
// The airflow of the rows that take the room, but the row exceptNode's. Not finite
// when one's CFM is too large a number to hold: unreadable then gets its name.
double SumLinkedRunoutCFM(const LoadRoom& room, qint64 exceptNode = -1, QString* unreadable = nullptr);

} // namespace plenara
