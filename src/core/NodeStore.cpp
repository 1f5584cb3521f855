/*
 * Keeps the nodes rows of the working job in step with the design tree, and answers questions
 * about them. Questions that need a node's system go through systemRow, which climbs the Parent
 * column one query per step until it reaches a row tagged system. Each getter first checks that
 * the job has any row, and returns 0 or empty text when it has none. GetNextNodeID, AddNodeToDB
 * and DeleteNodeFromDB hand their throwing twins to Trap, with nullopt or false as the fallback
 * result.
 */
#include "NodeStore.h"
#include "AppState.h"
#include "Errors.h"
#include "ErrorLog.h"
#include "Numbers.h"
#include "Trap.h"
#include "DesignTree.h"

#include <QSet>

namespace plenara {

namespace {

const QString modMain = QStringLiteral("modMain");

// Walks from the node up through Parent over the rows that one query gives, until
// a row tagged system. Returns that row, or an empty record when the chain breaks.
// A chain longer than any job or returning to a visited node is malformed.
Row systemRow(Db& db, const QString& job, const QString& key, bool excludeLoad, const QString& label)
{
    // With excludeLoad, a row tagged load is not found, so a chain through one breaks as if the
    // row were missing.
    const QString sql = excludeLoad
        ? QStringLiteral("SELECT * FROM nodes WHERE Job=? AND Tag<>'load' AND Node=? LIMIT 1")
        : QStringLiteral("SELECT * FROM nodes WHERE Job=? AND Node=? LIMIT 1");
    // A key that is no number throws TypeMismatch here, before any query; "n12" starts the walk at
    // 12.
    QVariant node = KeyNumber(key);
    QSet<qlonglong> seen;
    for (int step = 0; step < MaxWalkSteps; ++step) {
        // A Null Parent means the top was reached without a system row. The result is empty, and
        // nothing is logged.
        if (node.isNull() || !node.isValid())
            return Row();
        const qlonglong n = node.toLongLong();
        // A cycle ends the walk early: with node 5 whose Parent is 7 and node 7 whose Parent is 5,
        // the walk stops at the second visit of 5.
        if (seen.contains(n))
            break;
        seen.insert(n);
        const Row r = db.first(sql, {job, n});
        if (r.isEmpty())
            return Row();
        if (r.value(QStringLiteral("Tag")).toString() == QLatin1String("system"))
            return r;
        node = r.value(QStringLiteral("Parent"));
    }
    // Both a cycle and a walk of MaxWalkSteps rows land here. They are logged as a malformed job,
    // with label naming the caller.
    LogError(QString::number(err::MalformedJob), QStringLiteral("malformed job"), QStringLiteral("modMain"), modMain,
             label);
    return Row();
}

bool anyWorkingRow(Db& db, bool excludeLoad)
{
    return db.scalar(excludeLoad ? QStringLiteral("SELECT 1 FROM nodes WHERE Job='working' AND Tag<>'load' LIMIT 1")
                                 : QStringLiteral("SELECT 1 FROM nodes WHERE Job='working' LIMIT 1"))
        .isValid();
}

QString textOrThrowIfNull(const QVariant& v)
{
    // Null raises InvalidUseOfNull. So for the getters that use this, a missing row gives empty
    // text but a Null column throws.
    if (v.isNull())
        throw PlenaraError(err::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    return v.toString();
}

void deleteRows(Db& db, const TreeNode* node)
{
    // mid(1) drops the key's first character, and KeyNumber then drops one more leading n if there
    // is one.
    const int n = KeyNumber(node->key().mid(1));
    if (node->tag() == QLatin1String("system")) {
        db.exec(QStringLiteral("DELETE FROM IVDSettings WHERE job='working' AND node=?"), {n});
        db.exec(QStringLiteral("DELETE FROM IVDAreas WHERE job='working' AND node=?"), {n});
    }
    // Descendants are found through the tree's children, not through the Parent column, and their
    // rows go before their parent's.
    for (const TreeNode* c : node->children())
        deleteRows(db, c);
    db.exec(QStringLiteral("DELETE FROM nodes WHERE Job='working' AND Node=?"), {n});
}

} // namespace

QString StripN(const QString& key)
{
    return key.startsWith(QLatin1Char('n')) ? key.mid(1) : key;
}

int KeyNumber(const QString& key)
{
    bool ok = false;
    const int n = StripN(key).trimmed().toInt(&ok);
    if (!ok)
        throw PlenaraError(err::TypeMismatch, QStringLiteral("Invalid node key '%1'").arg(key));
    return n;
}

int NextNodeID()
{
    const QVariant max = app().JobDB.scalar(QStringLiteral("SELECT Max(Node) FROM nodes WHERE Job='working'"));
    // An empty job gives a Null maximum, which LeadingNumber reads as 0, so the first node is 1. A
    // maximum of 32767 leaves no number free.
    const double next = LeadingNumber(max) + 1;
    if (next > 32767)
        throw PlenaraError(err::NoNodeNumber, QStringLiteral("The job has no free node number left"));
    return int(next);
}

std::optional<int> GetNextNodeID()
{
    return Trap(modMain, QStringLiteral("GetNextNodeID()"), std::optional<int>(),
                [] { return std::optional<int>(NextNodeID()); });
}

void WriteNodeRow(const TreeNode* node)
{
    const int number = KeyNumber(node->key().mid(1));
    QVariant parent;
    // A node without a tree parent gets a Null Parent, and so roomnum 0.
    if (node->parent())
        parent = KeyNumber(node->parent()->key().mid(1));
    const QString tag = node->tag();
    // Taken before the insert, so the new row does not count toward its own number.
    const int roomnum = GetNextRoomNum(tag, parent);
    QVariant ductposition;
    if (tag == QLatin1String("ReturnRout") || tag == QLatin1String("runout"))
        ductposition = roomnum;
    // The stored name is the tree text, a blank and the prefix: text "Trunk", tag trunk and
    // roomnum 3 give "Trunk ST- 03".
    app().JobDB.exec(QStringLiteral("INSERT INTO nodes (Job, Node, Parent, Tag, roomnum, Name, ductposition, "
                                    "Expanded, unsaved) VALUES ('working', ?, ?, ?, ?, ?, ?, ?, 1)"),
                     {number, parent, tag, roomnum, node->text() + QLatin1Char(' ') + NodeNamePrefix(tag, roomnum),
                      ductposition, node->expanded() ? 1 : 0});
}

bool AddNodeToDB(const TreeNode* node)
{
    return Trap(modMain, QStringLiteral("AddNodeToDB()"), false, [node] {
        WriteNodeRow(node);
        return true;
    });
}

void DeleteNodeRows(const TreeNode* node)
{
    Transaction tx(app().JobDB);
    deleteRows(app().JobDB, node);
    // Commit comes only after every delete, so a throw from deleteRows never reaches it.
    tx.commit();
}

bool DeleteNodeFromDB(const TreeNode* node)
{
    return Trap(modMain, QStringLiteral("DeleteNodeFromDB()"), false, [node] {
        DeleteNodeRows(node);
        return true;
    });
}

int GetSystemID(const QString& key)
{
    if (key == QLatin1String("Text1") || key == QLatin1String("txtID"))
        return 0;
    Db& db = app().JobDB;
    if (!anyWorkingRow(db, true))
        return 0;
    const Row r = systemRow(db, QStringLiteral("working"), key, true, QStringLiteral("GetSystemID()"));
    // The system row's own Node. For a system key that is the key's own number, since the walk
    // starts there.
    return r.isEmpty() ? 0 : r.value(QStringLiteral("Node")).toInt();
}

QString GetLoadSystemName(const QString& key, const QString& job)
{
    Db& db = app().CalorinDB;
    // The same gate as anyWorkingRow, but on CalorinDB and for the job passed in.
    if (!db.scalar(QStringLiteral("SELECT 1 FROM nodes WHERE Job=? AND Tag<>'load' LIMIT 1"), {job}).isValid())
        return {};
    const Row r = systemRow(db, job, key, true, QStringLiteral("GetLoadSystemName()"));
    return r.isEmpty() ? QString() : textOrThrowIfNull(r.value(QStringLiteral("Name")));
}

QString GetLinkedSystemNode(const QString& key)
{
    Db& db = app().JobDB;
    if (!anyWorkingRow(db, true))
        return {};
    const Row r = systemRow(db, QStringLiteral("working"), key, true, QStringLiteral("GetLinkedSystemNode()"));
    // toString gives empty text for a Null column, so unlike the name and CFM getters, these two
    // never throw on Null.
    return r.isEmpty() ? QString() : r.value(QStringLiteral("QueltoSystemNode")).toString();
}

QString GetLinkedSystemName(const QString& key)
{
    Db& db = app().JobDB;
    if (!anyWorkingRow(db, true))
        return {};
    const Row r = systemRow(db, QStringLiteral("working"), key, true, QStringLiteral("GetLinkedSystemName()"));
    return r.isEmpty() ? QString() : r.value(QStringLiteral("QueltoSystemName")).toString();
}

QString GetSystemCFM(const QString& key)
{
    Db& db = app().JobDB;
    if (!anyWorkingRow(db, false))
        return {};
    const Row r = systemRow(db, QStringLiteral("working"), key, false, QStringLiteral("GetSystemCFM()"));
    return r.isEmpty() ? QString() : textOrThrowIfNull(r.value(QStringLiteral("CFM")));
}

QString GetNodeTag(const QString& key)
{
    // The gate comes before KeyNumber, so an empty job gives empty text even for a key that is no
    // number.
    if (!anyWorkingRow(app().JobDB, false))
        return {};
    const Row r = app().JobDB.first(QStringLiteral("SELECT Tag FROM nodes WHERE Job='working' AND Node=? LIMIT 1"),
                                    {KeyNumber(key)});
    return r.isEmpty() ? QString() : textOrThrowIfNull(r.value(0));
}

QString ToldName(const QString& stored)
{
    return stored.trimmed();
}

QString GetNodeName(const QString& key)
{
    if (!anyWorkingRow(app().JobDB, false))
        return {};
    const Row r = app().JobDB.first(QStringLiteral("SELECT Name FROM nodes WHERE Job='working' AND Node=? LIMIT 1"),
                                    {KeyNumber(key)});
    return r.isEmpty() ? QString() : textOrThrowIfNull(r.value(0));
}

int GetNextRoomNum(const QString& tag, const QVariant& parentNode)
{
    if (parentNode.isNull() || !parentNode.isValid())
        return 0;
    // The parent's number, read as text, is walked up to its system.
    const int system = GetSystemID(parentNode.toString());
    Db& db = app().JobDB;
    double largest = 0;
    const auto rows = db.rows(
        QStringLiteral("SELECT Node, roomnum, ductposition FROM nodes WHERE Job='working' AND Tag=? ORDER BY roomnum"),
        {tag});
    for (const Row& r : rows) {
        QVariant value;
        // Runout rows count across all systems when their roomnum is set, and it is their
        // ductposition that is compared.
        if (tag == QLatin1String("runout")) {
            if (IsEmptyValue(r.value(1)))
                continue;
            value = r.value(2);
        } else {
            // Other tags count only rows in the parent's system, with one walk per row:
            // ductposition for ReturnRout, roomnum otherwise.
            if (GetSystemID(r.value(0).toString()) != system)
                continue;
            value = tag == QLatin1String("ReturnRout") ? r.value(2) : r.value(1);
            if (IsEmptyValue(value))
                continue;
        }
        if (!IsEmptyValue(value) && LeadingNumber(value) >= largest)
            largest = LeadingNumber(value);
    }
    // Largest plus one: trunk roomnums 1 and 3 in the system give 4, and no rows give 1. ToInt16
    // throws Overflow past 32767.
    return ToInt16(largest + 1);
}

QString NodeNamePrefix(const QString& tag, int n)
{
    const QString num = QString::number(n);
    // trunk and returntnk put a blank before the padding zero: 9 gives "ST- 09", while 10 gives
    // "ST-10".
    if (tag == QLatin1String("runout"))
        return n < 10 ? QStringLiteral("SR-0") + num : QStringLiteral("SR-") + num;
    if (tag == QLatin1String("trunk"))
        return n < 10 ? QStringLiteral("ST- 0") + num : QStringLiteral("ST-") + num;
    if (tag == QLatin1String("ReturnRout"))
        return n < 10 ? QStringLiteral("RR-0") + num : QStringLiteral("RR-") + num;
    if (tag == QLatin1String("returntnk"))
        return n < 10 ? QStringLiteral("RT- 0") + num : QStringLiteral("RT-") + num;
    return {};
}

} // namespace plenara
