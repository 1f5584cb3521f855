#pragma once
// Total effective lengths (TEL) over the working rows: the path of one runout up to
// its system, the longest supply and return path of a system (stored with every
// path on the way), the recomputation of every system, and the ducts above a node.
// Keys are tree keys ("n12") or bare node numbers; the caller's key is never
// changed. Nothing here traps a failure. A cyclic parent chain is logged as a
// malformed job and gives 0.
#include <QString>
#include <QtGlobal>

namespace plenara {

// Adds the supply path from the node up to its system to tel (a runout's own
// length, distance and fittings replace what tel held) and returns it; 0 when the
// node is not a supply trunk or runout, or has no row.
double CalcSupplyTEL(QString key, double& tel, bool includeLength);
// The return twin; a return runout missing its length, distance or fittings ends
// the walk at once.
double CalcReturnTEL(QString key, double& tel, bool includeLength);
// Longest supply path plus longest return path of the system; stores every path in
// its row's totaltel (empty for a path over a length too large to be held). Return trunks stand in when no return runout gives a length;
// otherwise their totaltel is emptied.
int CalcLongestTEL(QString key);
// For every system: TotalSATEL and TotalRATEL of its rows, and totaltel,
// TotalSATEL, TotalRATEL, CPL, ASP and FR of the system row as its page shows them (FR
// empty when it has no friction rate, FrictionRateOf); the four totals empty when
// a length on its paths is too large to be held.
void CalcSystemTELs();
// Adds the fittings (and, past the first node or when asked, the length) of the
// node and every duct above it up to its system to total and returns it. A stored
// length too large to be held reads as 0 and sets unreadable.
double SumUpstreamTEL(QString key, double& total, bool includeLength, bool* unreadable = nullptr);
// Writes a duct's Length (the straight length the walks add) into its working row,
// keeping the walks' copy of the job current so that the next walk need not read
// the whole job again. Nothing when the node has no row.
void StoreLength(QString key, double length);
// Stores in parenttel of every runout of the key's system the TEL of the ducts
// above it (the return runouts' own length counted).
void UpdateParentTEL(QString key);

// Why a duct whose path passes 32767 ft cannot be loaded, sized or recalculated,
// and what the user can do: goes after the duct's name.
QString PathTooLongText();

namespace sizing {
class JobSnapshot;
struct Longest;
// CalcLongestTEL on a snapshot the caller already holds.
int LongestTEL(JobSnapshot& snap, qint64 node, const QString& label);
// The same, with the first stored length on the system's paths that cannot be read
// (the system then has no known longest path).
Longest LongestPath(JobSnapshot& snap, qint64 node, const QString& label);
} // namespace sizing

} // namespace plenara
