/*
 * Sums airflow by walking working rows of the nodes table through their Parent links. childrenOf
 * reads one level of children, and sumBelow walks trunks depth first on a heap stack, tracking
 * seen nodes and a step limit. The supply and return wrappers differ only in the tags they follow,
 * and the system sum adds each zone separately. The room functions read the room kept in a
 * runout's includedCfm grid and total the CFM of every runout that takes a room.
 */
#include "AirflowSums.h"
#include "JobSnapshot.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/GridText.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"

#include <QSet>
#include <limits>
#include <vector>

namespace plenara {

namespace {

// hasNode is false when the Node column is null or not a whole number; node is then 0.
struct Child {
    QString tag;
    qint64 node = 0;
    bool hasNode = false;
    QVariant cfm;
    QString name;
};

std::vector<Child> childrenOf(qint64 node)
{
    std::vector<Child> out;
    const auto rows = app().JobDB.rows(
        QStringLiteral("SELECT Tag, Node, CFM, Name FROM nodes WHERE Job='working' AND Parent=? ORDER BY rowid"), {node});
    out.reserve(rows.size());
    for (const Row& r : rows) {
        Child c;
        c.tag = r.value(0).toString();
        bool ok = false;
        c.node = r.value(1).toLongLong(&ok);
        // The null check is separate from ok, so that a null Node is never taken as node 0.
        c.hasNode = ok && !r.value(1).isNull();
        c.cfm = r.value(2);
        c.name = r.value(3).toString();
        out.push_back(std::move(c));
    }
    return out;
}

// The descent of the sums, one frame per trunk, kept on the heap so that no chain
// of trunks can exhaust the stack. Each frame returns its own runouts' airflow plus
// the shared running total, which its parent then takes as the running total.
double sumBelow(qint64 start, double& runningTotal, const QLatin1String trunkTag, const QLatin1String runoutTag,
                const QString& label, QString* unreadable)
{
    struct Frame {
        std::vector<Child> children;
        size_t next = 0;
        double own = 0;
    };
    // Kept so that a failed walk puts runningTotal back and discards every partial sum.
    const double startTotal = runningTotal;
    // The start node counts as seen, so a trunk that points back to it stops the walk.
    QSet<qint64> seen{start};
    std::vector<Frame> stack;
    stack.push_back(Frame{childrenOf(start)});
    // Counts the frames pushed; passing MaxWalkSteps stops deep or cyclic chains.
    int steps = 1;
    while (true) {
        Frame& f = stack.back();
        if (f.next < f.children.size()) {
            const Child& c = f.children[f.next++];
            if (c.tag == trunkTag) {
                if (!c.hasNode || seen.contains(c.node) || ++steps > MaxWalkSteps) {
                    sizing::LogMalformed(label);
                    runningTotal = startTotal;
                    return 0;
                }
                seen.insert(c.node);
                std::vector<Child> grandChildren = childrenOf(c.node);
                stack.push_back(Frame{std::move(grandChildren)});
            } else if (c.tag == runoutTag && !IsEmptyValue(c.cfm)) {
                // The name is set only while unreadable is still empty, so it keeps the first
                // runout found.
                if (unreadable && unreadable->isEmpty() && PastDouble(c.cfm))
                    *unreadable = c.name;
                f.own = LeadingNumber(c.cfm) + f.own;
            }
            continue;
        }
        // A node without children gives the running total unchanged.
        const double result = f.children.empty() ? runningTotal : f.own + runningTotal;
        stack.pop_back();
        if (stack.empty())
            return result;
        runningTotal = result;
    }
}

} // namespace

double SumTrunkCFM(QString key, double& runningTotal, QString* unreadable)
{
    return sumBelow(KeyNumber(key), runningTotal, QLatin1String("trunk"), QLatin1String("runout"),
                    QStringLiteral("SumTrunkCFM()"), unreadable);
}

double SumReturnTrunkCFM(QString key, double& runningTotal, QString* unreadable)
{
    return sumBelow(KeyNumber(key), runningTotal, QLatin1String("returntnk"), QLatin1String("ReturnRout"),
                    QStringLiteral("SumReturnTrunkCFM()"), unreadable);
}

// Each zone starts its own running total at 0, so the sum of one zone never feeds the next. Only
// the value each zone returns is added to the total.
double SumSystemSupplyCFM(const QString& key, QString* unreadable)
{
    double running = 0;
    double total = SumTrunkCFM(key, running, unreadable);
    for (const Child& c : childrenOf(KeyNumber(key))) {
        if (c.tag != QLatin1String("zone") || !c.hasNode)
            continue;
        double zoneRunning = 0;
        total += SumTrunkCFM(QString::number(c.node), zoneRunning, unreadable);
    }
    return total;
}

QString UnreadableRunoutCfmText(const QString& runout, const QString& what)
{
    return QStringLiteral("The stored CFM of %1 is too large a number to hold, so %2 cannot be added up. Type a "
                          "new CFM on the page of %1.")
        .arg(runout, what);
}

std::optional<LoadRoom> GivenRoom(const QVariant& includedCfm, int alnode)
{
    if (alnode <= 0 || IsEmptyValue(includedCfm))
        return std::nullopt;
    // Seven columns, matching the row that GivenRoomText writes. Row 0 is not read.
    TextGrid kept(7);
    TextToGrid(kept, includedCfm.toString());
    for (int r = 1; r < kept.rowCount(); ++r) {
        // A return row keeps no load job: it is no supply runout's room.
        if (kept.text(r, 1) != QLatin1String("-1") || kept.text(r, 5).isEmpty() ||
            kept.text(r, 6) != QString::number(alnode))
            continue;
        // The first matching row wins: its column 5 gives the job and column 0 the name.
        return LoadRoom{kept.text(r, 5), alnode, kept.text(r, 0)};
    }
    return std::nullopt;
}

QString GivenRoomText(const LoadRoom& room, const QString& required, const QString& share, const QString& balance)
{
    QStringList cells = {room.name,  QStringLiteral("-1"), required, share,
                         balance, room.job, QString::number(room.node)};
    // Each cell goes through GridCellText before the cells are joined with tabs.
    for (QString& c : cells)
        c = GridCellText(c);
    return cells.join(QLatin1Char('\t'));
}

bool TakesRoom(int alnode, const std::optional<LoadRoom>& given, const LoadRoom& listed)
{
    if (alnode <= 0 || alnode != listed.node)
        return false;
    // given holds grid texts, so the listed job and name go through GridCellText before comparing.
    // Without a kept room, a matching node alone is enough.
    return !given || (given->job == GridCellText(listed.job) && given->name == GridCellText(listed.name));
}

std::optional<double> RunoutShare(const QVariant& cfm)
{
    if (PastDouble(cfm))
        return std::nullopt;
    // LeadingNumber turns an empty CFM into 0.
    return LeadingNumber(cfm);
}

QString RunoutShareText(const QVariant& cfm)
{
    const std::optional<double> share = RunoutShare(cfm);
    return share ? NumText(*share) : QString();
}

std::vector<RunoutOnRoom> RunoutsOnRoom(const LoadRoom& room)
{
    std::vector<RunoutOnRoom> out;
    const auto rows = app().JobDB.rows(
        QStringLiteral("SELECT Node, CFM, Name, includedCfm FROM nodes WHERE Job='working' AND AlNode=? "
                       "ORDER BY rowid"),
        {room.node});
    for (const Row& r : rows) {
        // Rows are selected by AlNode, then filtered by each row's own kept room, so that a job
        // sharing node numbers does not count.
        if (!TakesRoom(room.node, GivenRoom(r.value(3), room.node), room))
            continue;
        out.push_back({r.value(0).toLongLong(), r.value(2).toString(), RunoutShare(r.value(1))});
    }
    return out;
}

double SumLinkedRunoutCFM(const LoadRoom& room, qint64 exceptNode, QString* unreadable)
{
    double total = 0;
    for (const RunoutOnRoom& r : RunoutsOnRoom(room)) {
        if (r.node == exceptNode)
            continue;
        if (!r.share) {
            if (unreadable && unreadable->isEmpty())
                *unreadable = r.name;
            // Once one share is unreadable the total stays infinite, since adding finite shares to
            // infinity leaves it infinite. The loop still runs on, but only the first name is
            // kept.
            total = std::numeric_limits<double>::infinity();
            continue;
        }
        total += *r.share;
    }
    return total;
}

} // namespace plenara
