/*
 * Computes the junction figures of the return runouts that hang from one return trunk. runoutsOf
 * reads the trunk's working rows, and updateCfmRatios writes each runout's cfmratio from the
 * airflow at and beyond its position. CalcJunctionEL then interpolates branchelcalc and
 * trunkelcalc from the fitting catalogue by that ratio. UpdateRunoutTrunkEL sums those into
 * runouttkcalc and totalcalctel, so it must run after CalcJunctionEL, which is the order
 * RecomputeJunctions keeps. Every writer skips rows whose stored value already matches.
 */
#include "Junction.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "sizing/JobSnapshot.h"

#include <vector>

namespace plenara {

namespace {

// One return runout row as read; the columns stay as QVariant so an empty value can be told from a
// number, while rowid addresses the UPDATEs and node finds the row in the sizing snapshot.
struct Runout {
    qint64 rowid = 0;
    QVariant position; // ductposition
    QVariant cfm;
    QVariant group6;
    QVariant cfmratio;
    QVariant branchel;
    QVariant trunkel;
    QVariant runouttk;
    QVariant totalcalc;
    qint64 node = 0;
};

// Position sorts by ductposition, then rowid; Node sorts by the node number, then rowid.
enum class Order { Position, Node };

// The unary "+" keeps SQLite on the (Job, Parent) index: by the tag's index, or in
// the node index's order, each trunk would read the rows of the whole job.
std::vector<Runout> runoutsOf(qint64 trunk, Order order)
{
    const QString sql = order == Order::Position
        ? QStringLiteral("SELECT rowid, ductposition, CFM, Group6ID, cfmratio, branchelcalc, trunkelcalc, "
                         "runouttkcalc, totalcalctel, Node FROM nodes "
                         "WHERE Job='working' AND +Tag='ReturnRout' AND Parent=? ORDER BY ductposition, rowid")
        : QStringLiteral("SELECT rowid, ductposition, CFM, Group6ID, cfmratio, branchelcalc, trunkelcalc, "
                         "runouttkcalc, totalcalctel, Node FROM nodes "
                         "WHERE Job='working' AND +Tag='ReturnRout' AND Parent=? ORDER BY +Node, rowid");
    std::vector<Runout> out;
    // The value indices follow the SELECT list, so a change to that list must change these indices
    // too.
    for (const Row& r : app().JobDB.rows(sql, {trunk}))
        out.push_back(Runout{r.value(0).toLongLong(), r.value(1), r.value(2), r.value(3), r.value(4), r.value(5),
                             r.value(6), r.value(7), r.value(8), r.value(9).toLongLong()});
    return out;
}

// An empty position compares with nothing, and so does one too large a number to
// hold (its system is told unsized for it).
bool placed(const Runout& r)
{
    return !IsEmptyValue(r.position) && !PastDouble(r.position);
}

int positionOf(const Runout& r)
{
    // An unplaced runout counts as position 0, so its ratio is taken over the placed runouts at
    // position 0 or above, which do not include itself.
    return placed(r) ? ToInt16(r.position) : 0;
}

// Unplaced runouts fall in neither this range nor the one of before.
bool atOrBeyond(const Runout& r, int p)
{
    return placed(r) && ToInt16(r.position) >= p;
}

bool before(const Runout& r, int p)
{
    return placed(r) && ToInt16(r.position) < p;
}

// A placed runout is inside its own sum. Example: positions 1, 2 and 3 with 100, 200 and 300 CFM
// give 500 at position 2.
double cfmFrom(const std::vector<Runout>& runouts, int p)
{
    double sum = 0;
    for (const Runout& r : runouts)
        if (!IsEmptyValue(r.cfm) && atOrBeyond(r, p))
            sum += LeadingNumber(r.cfm);
    return sum;
}

// Strictly before the position. Example: positions 1, 2 and 3 with trunkel 5, 7 and 9 give 12 at
// position 3 and 0 at position 1.
double trunkElBefore(const std::vector<Runout>& runouts, int p)
{
    double sum = 0;
    for (const Runout& r : runouts)
        if (!IsEmptyValue(r.trunkel) && before(r, p))
            sum += LeadingNumber(r.trunkel);
    return sum;
}

// The stored value already reads as this number: the row need not be written again.
// Every editor change recomputes the whole trunk several times; writing only what
// changed keeps that cheap.
bool holds(const QVariant& stored, double value)
{
    // Exact equality, so callers pass the value rounded the same way it was stored.
    return !IsEmptyValue(stored) && StartsWithNumber(stored) && LeadingNumber(stored) == value;
}

bool isTrue(const QVariant& v)
{
    // "true" in any case counts as true; any other value counts as true when its leading number is
    // not 0.
    if (v.typeId() == QMetaType::QString && v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    return LeadingNumber(v) != 0;
}

void updateCfmRatios(qint64 trunk)
{
    // No runouts means no transaction and no writes.
    const std::vector<Runout> runouts = runoutsOf(trunk, Order::Position);
    if (runouts.empty())
        return;
    Db& db = app().JobDB;
    Transaction tx(db);
    for (const Runout& r : runouts) {
        // Example: 200 CFM at position 2 over 500 CFM gives 0.4, rounded half to even to 2
        // decimals; without its own CFM, or with no positive sum, the runout gets "1.0".
        const double s = cfmFrom(runouts, positionOf(r));
        const QString ratio = s > 0 && !IsEmptyValue(r.cfm) ? ComputedText(RoundHalfEven(LeadingNumber(r.cfm) / s, 2))
                                                           : QStringLiteral("1.0");
        // The comparison is by text, so a stored value that reads the same number in another form
        // is written over once.
        if (!IsEmptyValue(r.cfmratio) && r.cfmratio.toString() == ratio)
            continue;
        db.exec(QStringLiteral("UPDATE nodes SET cfmratio=? WHERE rowid=?"), {ratio, r.rowid});
    }
    tx.commit();
}

// One row of the junction table: x is the airflow ratio, b the branch and t the trunk equivalent
// length.
struct Breakpoint {
    double x, b, t;
};

// Branch and trunk equivalent lengths at ratio r, by the breakpoints in ID order.
void interpolate(std::vector<Breakpoint> bp, double r, double& branch, double& trunk)
{
    // bp is taken by value because the 0 patching below changes it; the caller never passes it
    // empty.
    const size_t n = bp.size();
    for (size_t t = 0; t < n;) {
        // A ratio at or below the current breakpoint, or at or above the last one, takes that
        // breakpoint's lengths unchanged, with no extrapolation.
        if (r <= bp[t].x || r >= bp[n - 1].x) {
            const Breakpoint& k = r <= bp[t].x ? bp[t] : bp[n - 1];
            branch = k.b;
            trunk = k.t;
            return;
        }
        if (r <= bp[t + 1].x) {
            Breakpoint& lo = bp[t];
            Breakpoint& hi = bp[t + 1];
            // A 0 marks a breakpoint without that value: the lower one stands in.
            if (hi.t == 0)
                hi.t = lo.t;
            if (hi.b == 0)
                hi.b = lo.b;
            // The table's ratios are 0.1 apart.
            const double w = 1 - 10 * (hi.x - r);
            trunk = hi.t == lo.t ? lo.t : lo.t + w * (hi.t - lo.t);
            branch = hi.b == lo.b ? lo.b : lo.b + w * (hi.b - lo.b);
            return;
        }
        ++t;
    }
}

} // namespace

void UpdateCfmRatios(QString trunkKey)
{
    updateCfmRatios(KeyNumber(trunkKey));
}

double SumCfmFrom(QString trunkKey, int position)
{
    return cfmFrom(runoutsOf(KeyNumber(trunkKey), Order::Position), position);
}

double SumTrunkELBefore(QString trunkKey, int position)
{
    return trunkElBefore(runoutsOf(KeyNumber(trunkKey), Order::Position), position);
}

// The ratios are brought up to date first, because the runouts read afterwards take their cfmratio
// from the rows just written.
void CalcJunctionEL(QString trunkKey)
{
    const qint64 trunk = KeyNumber(trunkKey);
    Db& db = app().JobDB;
    Transaction tx(db);
    updateCfmRatios(trunk);
    for (const Runout& r : runoutsOf(trunk, Order::Node)) {
        // Only runouts with a positive junction fitting ID are computed; the others keep what they
        // hold.
        if (IsEmptyValue(r.group6) || LeadingNumber(r.group6) <= 0)
            continue;
        const Row fitting = app().FittingDB.first(QStringLiteral("SELECT * FROM ReturnRout WHERE ID=?"),
                                                  {int(ToInt16(r.group6))});
        // A fitting row that is missing, or whose docalc is not true, leaves the runout's stored
        // lengths as they are.
        if (fitting.isEmpty() || !isTrue(fitting.value(QStringLiteral("docalc"))))
            continue;
        std::vector<Breakpoint> bp;
        // The breakpoints come from the fitting's Group and subtype, in ID order; interpolate
        // takes that order as the order of ratios.
        for (const Row& b : app().FittingDB.rows(
                 QStringLiteral("SELECT cfm1cfm2, branchel, trunkel FROM returntnkcalc WHERE Group1 = ? AND "
                                "subtype = ? ORDER BY ID"),
                 {fitting.value(QStringLiteral("Group")), fitting.value(QStringLiteral("subtype"))}))
            bp.push_back({LeadingNumber(b.value(0)), LeadingNumber(b.value(1)), LeadingNumber(b.value(2))});
        if (bp.empty())
            continue;
        double branch = 0, trunkEl = 0;
        interpolate(bp, LeadingNumber(r.cfmratio), branch, trunkEl);
        // Both lengths are stored rounded half to even, and the row is rewritten only when either
        // one differs.
        if (holds(r.branchel, RoundHalfEven(branch)) && holds(r.trunkel, RoundHalfEven(trunkEl)))
            continue;
        db.exec(QStringLiteral("UPDATE nodes SET branchelcalc=?, trunkelcalc=? WHERE rowid=?"),
                {RoundHalfEven(branch), RoundHalfEven(trunkEl), r.rowid});
    }
    tx.commit();
}

// Example: positions 1, 2 and 3 with trunkel 5, 7 and 9, and a junction at position 3 with
// branchel 4, give runouttkcalc 12 and totalcalctel 16. A runout with a Group6ID of 0 gets "0" in
// both columns.
double UpdateRunoutTrunkEL(QString trunkKey)
{
    const std::vector<Runout> runouts = runoutsOf(KeyNumber(trunkKey), Order::Position);
    if (runouts.empty())
        return 0;
    Db& db = app().JobDB;
    Transaction tx(db);
    // totalcalctel enters the return paths: it goes through the sizing's copy of the
    // job, so that the copy stays current instead of being read again whole.
    sizing::JobSnapshot& snap = sizing::JobSnapshot::fresh();
    sizing::SnapshotWriter w(snap);
    bool pathsChanged = false;
    for (const Runout& r : runouts) {
        const bool junction = LeadingNumber(r.group6) != 0;
        const double before = junction ? trunkElBefore(runouts, positionOf(r)) : 0;
        const double total = junction ? before + LeadingNumber(r.branchel) : 0;
        const QVariant tk = junction ? QVariant(before) : QVariant(QStringLiteral("0"));
        const QVariant tt = junction ? QVariant(total) : QVariant(QStringLiteral("0"));
        if (!holds(r.runouttk, before))
            db.exec(QStringLiteral("UPDATE nodes SET runouttkcalc=? WHERE rowid=?"), {tk, r.rowid});
        if (holds(r.totalcalc, total))
            continue;
        const sizing::SnapRow* row = snap.row(r.node);
        // The snapshot is written only when its row for the node is this very row; otherwise the
        // value goes straight to the database.
        if (row && row->rowid == r.rowid) {
            if (junction)
                w.setNumber(snap.indexOf(row), sizing::TotalCalcTEL, total);
            else
                w.setText(snap.indexOf(row), sizing::TotalCalcTEL, tt.toString());
        } else {
            db.exec(QStringLiteral("UPDATE nodes SET totalcalctel=? WHERE rowid=?"), {tt, r.rowid});
        }
        pathsChanged = true;
    }
    w.commit();
    // Return paths add totalcalctel, so the memoized longest paths are dropped only when a total
    // changed.
    if (pathsChanged)
        snap.longestMemo().clear();
    tx.commit();
    return 0;
}

void RecomputeJunctions(QString trunkKey)
{
    // The outer transaction holds both steps, so the totals never rest on lengths that are half
    // rewritten.
    Transaction tx(app().JobDB);
    CalcJunctionEL(trunkKey);
    UpdateRunoutTrunkEL(trunkKey);
    tx.commit();
}

double GetCfmRatio(QString key)
{
    // When a node has several working rows, the one with the lowest rowid is read; a ratio that is
    // not above 0 reads as 0.
    const Row r = app().JobDB.first(
        QStringLiteral("SELECT cfmratio FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(key)});
    if (r.isEmpty() || IsEmptyValue(r.value(0)) || LeadingNumber(r.value(0)) <= 0)
        return 0;
    return LeadingNumber(r.value(0));
}

double GetTotalCalcTEL(QString key)
{
    const Row r = app().JobDB.first(
        QStringLiteral("SELECT totalcalctel FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"),
        {KeyNumber(key)});
    if (r.isEmpty() || IsEmptyValue(r.value(0)))
        return 0;
    return LeadingNumber(r.value(0));
}

void SetGroup6ID(QString key, int id)
{
    // The ID is stored as text, in only the lowest-rowid working row of the node.
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET Group6ID=? WHERE rowid=(SELECT rowid FROM nodes WHERE "
                                    "Job='working' AND Node=? ORDER BY rowid LIMIT 1)"),
                     {QString::number(id), KeyNumber(key)});
}

} // namespace plenara
