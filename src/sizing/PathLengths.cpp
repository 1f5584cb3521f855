#include "PathLengths.h"
#include "DuctSize.h"
#include "JobSnapshot.h"
#include "SystemPressures.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"

#include <QSet>

namespace plenara {

using namespace sizing;

namespace {

bool parentOf(const SnapRow& r, qint64& parent)
{
    bool ok = !r.parent.isNull();
    parent = ok ? r.parent.toLongLong(&ok) : 0;
    return ok;
}

// The first stored length on a path that cannot be read, kept once.
void noteUnreadable(UnreadableLength* unreadable, const SnapRow& r, Col col)
{
    if (unreadable && !*unreadable && col != ColCount)
        *unreadable = {r.node, col};
}

// The supply or return path from start up to the first node that is not a trunk.
// On a cyclic chain: malformed set, tel as given, 0. A length too large to be held
// reads as 0 here and is named in unreadable.
double pathWalk(JobSnapshot& s, qint64 start, double& tel, bool includeLength, bool returnSide, bool& malformed,
                UnreadableLength* unreadable = nullptr)
{
    const QLatin1String trunkTag = returnSide ? QLatin1String("returntnk") : QLatin1String("trunk");
    const QLatin1String runoutTag = returnSide ? QLatin1String("ReturnRout") : QLatin1String("runout");
    const double startTel = tel;
    QSet<qint64> seen;
    qint64 cur = start;
    bool withLength = includeLength;
    for (int step = 0;; ++step) {
        if (step >= MaxWalkSteps || seen.contains(cur)) {
            malformed = true;
            tel = startTel;
            return 0;
        }
        seen.insert(cur);
        const SnapRow* r = s.row(cur);
        if (!r)
            return step == 0 ? 0 : tel;
        if (r->tag == trunkTag) {
            noteUnreadable(unreadable, *r, withLength ? r->pastDouble({Length, FtgTEL}) : r->pastDouble({FtgTEL}));
            tel = withLength ? r->num(Length) + tel + r->num(FtgTEL) : r->num(FtgTEL) + tel;
            withLength = true;
        } else if (r->tag == runoutTag) {
            if (returnSide) {
                // A return runout without its length, distance or fittings is on no path.
                if (IsEmptyValue(r->v[PipeTEL]) || IsEmptyValue(r->v[PipePosTEL]) || IsEmptyValue(r->v[FtgTEL]))
                    return tel;
                noteUnreadable(unreadable, *r, r->pastDouble({PipeTEL, PipePosTEL, FtgTEL, TotalCalcTEL}));
                // The trunk's junction lengths rest on the airflow and position of
                // every return runout on it.
                qint64 trunk = 0;
                if (unreadable && !*unreadable && parentOf(*r, trunk))
                    *unreadable = s.unreadableJunction(trunk);
                tel = r->num(PipeTEL) + r->num(PipePosTEL) + r->num(FtgTEL) + r->num(TotalCalcTEL);
            } else {
                noteUnreadable(unreadable, *r, r->pastDouble({PipeTEL, PipePosTEL, FtgTEL}));
                tel = r->num(PipeTEL) + r->num(PipePosTEL) + r->num(FtgTEL);
            }
            withLength = false;
        } else {
            return step == 0 ? 0 : tel;
        }
        qint64 parent = 0;
        if (!parentOf(*r, parent))
            return tel;
        cur = parent;
    }
}

double upstreamWalk(JobSnapshot& s, qint64 start, double& total, bool includeLength, bool& malformed,
                    UnreadableLength* unreadable = nullptr)
{
    const double startTotal = total;
    QSet<qint64> seen;
    qint64 cur = start;
    bool withLength = includeLength;
    for (int step = 0;; ++step) {
        if (step >= MaxWalkSteps || seen.contains(cur)) {
            malformed = true;
            total = startTotal;
            return 0;
        }
        seen.insert(cur);
        const SnapRow* r = s.row(cur);
        if (!r || r->tag == QLatin1String("system") || r->tag == QLatin1String("load"))
            return total;
        noteUnreadable(unreadable, *r, withLength ? r->pastDouble({Length, FtgTEL}) : r->pastDouble({FtgTEL}));
        total = withLength ? r->num(FtgTEL) + total + r->num(Length) : r->num(FtgTEL) + total;
        withLength = true;
        qint64 parent = 0;
        if (!parentOf(*r, parent))
            return total;
        cur = parent;
    }
}

// One pass over a kind's rows of a system: each row's path goes into col, and the
// longest path (as a 16-bit whole number) into max. A path over a length that cannot
// be read is stored empty, and the first such length named in unreadable.
void pass(JobSnapshot& s, SnapshotWriter& w, const std::vector<int>& rows, bool returnSide, bool includeLength,
          Col col, int& max, bool& malformed, UnreadableLength& unreadable)
{
    for (int index : rows) {
        double tel = 0;
        UnreadableLength own;
        const double path = pathWalk(s, s.at(index).node, tel, includeLength, returnSide, malformed, &own);
        if (own) {
            if (!unreadable)
                unreadable = own;
            w.setText(index, col, QString());
            continue;
        }
        w.setNumber(index, col, path);
        if (max < path)
            max = ToInt16(path);
    }
}

// The supply and return maxima of one system, each path stored in col (supply) and
// returnCol (return side). With clearTrunks, a return trunk that does not stand in
// for the return path loses the path it held: the breakdown prints that column, and a
// length of an earlier layout must not stay on it.
void systemMaxima(JobSnapshot& s, SnapshotWriter& w, qint64 system, Col supplyCol, Col returnCol, int& supplyMax,
                  int& returnMax, bool& malformed, UnreadableLength& unreadable, bool clearTrunks = false)
{
    const SystemRows& rows = s.rowsOf(system);
    supplyMax = 0;
    returnMax = 0;
    pass(s, w, rows.runouts, false, false, supplyCol, supplyMax, malformed, unreadable);
    pass(s, w, rows.returnRouts, true, false, returnCol, returnMax, malformed, unreadable);
    if (returnMax == 0)
        pass(s, w, rows.returnTnks, true, true, returnCol, returnMax, malformed, unreadable);
    else if (clearTrunks)
        for (int index : rows.returnTnks)
            if (!IsEmptyValue(s.at(index).v[returnCol]))
                w.setText(index, returnCol, QString());
}

} // namespace

Longest sizing::LongestPath(JobSnapshot& s, qint64 node, const QString& label)
{
    if (!s.row(node))
        return {};
    auto memo = s.longestMemo().find(node);
    if (memo != s.longestMemo().end())
        return *memo;
    bool malformed = s.hasMalformedRows();
    int supplyMax = 0, returnMax = 0;
    Longest result;
    SnapshotWriter w(s);
    systemMaxima(s, w, node, TotalTEL, TotalTEL, supplyMax, returnMax, malformed, result.unreadable, true);
    w.commit();
    if (malformed)
        LogMalformed(label);
    result.tel = ToInt16(double(supplyMax) + double(returnMax));
    s.longestMemo().insert(node, result);
    return result;
}

int sizing::LongestTEL(JobSnapshot& s, qint64 node, const QString& label)
{
    return LongestPath(s, node, label).tel;
}

QString PathTooLongText()
{
    return QStringLiteral("its path is longer than the program can add up (above 32767 ft). "
                          "Shorten a length or distance on it.");
}

double CalcSupplyTEL(QString key, double& tel, bool includeLength)
{
    const qint64 node = KeyNumber(key);
    bool malformed = false;
    const double result = pathWalk(JobSnapshot::fresh(), node, tel, includeLength, false, malformed);
    if (malformed)
        LogMalformed(QStringLiteral("CalcSupplyTEL()"));
    return result;
}

double CalcReturnTEL(QString key, double& tel, bool includeLength)
{
    const qint64 node = KeyNumber(key);
    bool malformed = false;
    const double result = pathWalk(JobSnapshot::fresh(), node, tel, includeLength, true, malformed);
    if (malformed)
        LogMalformed(QStringLiteral("CalcReturnTEL()"));
    return result;
}

int CalcLongestTEL(QString key)
{
    const qint64 node = KeyNumber(key);
    return LongestTEL(JobSnapshot::fresh(), node, QStringLiteral("CalcLongestTEL()"));
}

void CalcSystemTELs()
{
    JobSnapshot& s = JobSnapshot::fresh();
    if (s.systems().empty())
        return;
    bool malformed = s.hasMalformedRows();
    SnapshotWriter w(s);
    for (int index : s.systems()) {
        int supplyMax = 0, returnMax = 0;
        UnreadableLength unreadable;
        systemMaxima(s, w, s.at(index).node, TotalSATEL, TotalRATEL, supplyMax, returnMax, malformed, unreadable);
        if (unreadable) {
            // Its longest path is not known: no totals and no friction rate.
            for (Col c : {TotalTEL, TotalRATEL, TotalSATEL, FR})
                w.setText(index, c, QString());
            continue;
        }
        const int total = ToInt16(double(supplyMax) + double(returnMax));
        w.setNumber(index, TotalTEL, total);
        w.setNumber(index, TotalRATEL, returnMax);
        w.setNumber(index, TotalSATEL, supplyMax);
        // The rate its page shows and its ducts are sized with, or none: never one of
        // an earlier calculation.
        const SnapRow& r = s.at(index);
        if (PastDouble(r.v[ESP]) || PastDouble(r.v[CPL])) {
            w.setText(index, FR, QString());
            continue;
        }
        if (!IsEmptyValue(r.v[CPL]))
            w.setText(index, CPL, PressureText(r.v[CPL]));
        const QString asp = AspText(r.v[ESP], r.v[CPL]);
        // A stored CPL and ASP read as the page shows them (an older ASP may be "9e-06").
        if (!asp.isEmpty() && !(IsEmptyValue(r.v[ASP]) && IsEmptyValue(r.v[ESP]) && IsEmptyValue(r.v[CPL])))
            w.setText(index, ASP, asp);
        w.setText(index, FR, asp.isEmpty() ? QString() : FrictionRateOf(asp, total).text);
    }
    w.commit();
    if (malformed)
        LogMalformed(QStringLiteral("CalcSystemTELs()"));
}

double SumUpstreamTEL(QString key, double& total, bool includeLength, bool* unreadable)
{
    const qint64 node = KeyNumber(key);
    bool malformed = false;
    UnreadableLength found;
    const double result = upstreamWalk(JobSnapshot::fresh(), node, total, includeLength, malformed, &found);
    if (unreadable)
        *unreadable = bool(found);
    if (malformed)
        LogMalformed(QStringLiteral("SumUpstreamTEL()"));
    return result;
}

void StoreLength(QString key, double length)
{
    JobSnapshot& s = JobSnapshot::fresh();
    const SnapRow* row = s.row(KeyNumber(key));
    if (!row)
        return;
    SnapshotWriter w(s);
    w.setNumber(s.indexOf(row), Length, length);
    w.commit();
    // Every longest path may run through the duct.
    s.longestMemo().clear();
}

void UpdateParentTEL(QString key)
{
    JobSnapshot& s = JobSnapshot::fresh();
    bool malformed = false;
    const qint64 system = s.systemOfKey(key, malformed);
    if (malformed) {
        LogMalformed(QStringLiteral("UpdateParentTEL()"));
        return;
    }
    if (system <= 0)
        return;
    const SystemRows& rows = s.rowsOf(system);
    Db& db = app().JobDB;
    Transaction tx(db);
    auto store = [&](const std::vector<int>& list, bool includeLength) {
        for (int index : list) {
            double total = 0;
            UnreadableLength unreadable;
            const double tel = upstreamWalk(s, s.at(index).node, total, includeLength, malformed, &unreadable);
            db.exec(QStringLiteral("UPDATE nodes SET parenttel=? WHERE rowid=?"),
                    {unreadable ? QVariant() : QVariant(tel), s.at(index).rowid});
        }
    };
    store(rows.runouts, false);
    store(rows.returnRouts, true);
    tx.commit();
    if (malformed)
        LogMalformed(QStringLiteral("UpdateParentTEL()"));
}

} // namespace plenara
