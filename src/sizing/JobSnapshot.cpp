#include "JobSnapshot.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <bit>
#include <memory>

namespace plenara::sizing {

namespace {

// Must follow the order of `Col`: `write()` picks its UPDATE statement by the column's index into
// this array.
const char* const colNames[ColCount] = {"pipeTEL", "PipePosTEL", "ftgtel", "Length", "totalcalctel", "totaltel",
                                        "TotalSATEL", "TotalRATEL", "ESP", "CPL", "ASP", "FR", "CFM", "ductposition"};

// Every column above plus the identity columns: a change of any of them can change
// what the walks give or what they would write. An editor that writes its whole row
// again with the same values changes nothing here, and neither does a rename (a
// runout is renamed at every airflow edit): the rows' Name order decides only the
// order of the writes, never a result.
const QString upsertTriggerSql = [] {
    // CFM and ductposition are left out here; they are watched only on return runouts, by
    // `plenara_sizing_ret`.
    const QStringList cols = {"Job", "Node", "Parent", "Tag", "pipeTEL", "PipePosTEL", "ftgtel", "Length",
                              "totalcalctel", "totaltel", "TotalSATEL", "TotalRATEL", "ESP", "CPL", "ASP", "FR"};
    QStringList changed;
    // IS NOT compares Nulls as values, so a change from Null to a number also fires the trigger.
    for (const QString& c : cols)
        changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(c);
    return QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS plenara_sizing_upd AFTER UPDATE OF %1 ON nodes "
                          "WHEN %2 BEGIN UPDATE plenara_sizing_stamp SET v = total_changes(); END")
        .arg(cols.join(QStringLiteral(", ")), changed.join(QStringLiteral(" OR ")));
}();

// Tags match without regard to case: "Runout" and "runout" are the same kind.
bool sameTag(const QString& a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// One snapshot serves the whole process.
JobSnapshot& instance()
{
    static JobSnapshot s;
    return s;
}

// Starts true, so the first `fresh()` loads.
bool invalidated = true;

struct Stamp {
    QVariant value;
    QVariant dataVersion;
};

// The stamp of the open job, or nothing when the triggers are not (or no longer) there.
// It is read before every sizing step, so its statements are the cheap forms: an
// IN list, or the pragma as a table, cost the statement several times over.
std::optional<Stamp> readStamp(Db& db)
{
    // The stamp counts only when all four triggers exist. A PlenaraError from either statement,
    // such as a missing stamp table, reads as no stamp.
    static PreparedQuery stampQuery(QStringLiteral(
        "SELECT v, (SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND (name='plenara_sizing_ins' "
        "OR name='plenara_sizing_del' OR name='plenara_sizing_upd' OR name='plenara_sizing_ret')) "
        "FROM temp.plenara_sizing_stamp"));
    static PreparedQuery versionQuery(QStringLiteral("PRAGMA data_version"));
    try {
        QSqlQuery& q = stampQuery.run(db);
        std::optional<Stamp> out;
        if (q.next() && q.value(1).toInt() == 4)
            out = Stamp{q.value(0), {}};
        q.finish();
        if (!out)
            return out;
        // data_version changes when another connection commits to the file, which the temporary
        // triggers cannot see.
        QSqlQuery& v = versionQuery.run(db);
        if (!v.next()) {
            v.finish();
            return std::nullopt;
        }
        out->dataVersion = v.value(0);
        v.finish();
        return out;
    } catch (const PlenaraError&) {
        return std::nullopt;
    }
}

// The guards on each statement let a repeat run add only what is missing and keep the stamp table
// at one row.
void installTriggers(Db& db)
{
    db.exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS plenara_sizing_stamp (v INTEGER)"));
    db.exec(QStringLiteral("INSERT INTO plenara_sizing_stamp (v) SELECT 0 WHERE NOT EXISTS "
                           "(SELECT 1 FROM plenara_sizing_stamp)"));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS plenara_sizing_ins AFTER INSERT ON nodes "
                           "BEGIN UPDATE plenara_sizing_stamp SET v = total_changes(); END"));
    db.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS plenara_sizing_del AFTER DELETE ON nodes "
                           "BEGIN UPDATE plenara_sizing_stamp SET v = total_changes(); END"));
    db.exec(upsertTriggerSql);
    db.exec(QStringLiteral(
        "CREATE TEMP TRIGGER IF NOT EXISTS plenara_sizing_ret AFTER UPDATE OF CFM, ductposition ON nodes "
        "WHEN NEW.Tag='ReturnRout' AND (OLD.CFM IS NOT NEW.CFM OR OLD.ductposition IS NOT NEW.ductposition) "
        "BEGIN UPDATE plenara_sizing_stamp SET v = total_changes(); END"));
}

} // namespace

double SnapRow::num(Col c) const
{
    return LeadingNumber(v[c]);
}

// Columns are tried in the order given: with both bits set, `{Cfm, Position}` gives Cfm.
Col SnapRow::pastDouble(std::initializer_list<Col> cols) const
{
    if (pastDoubleBits)
        for (Col c : cols)
            if (pastDoubleBits & (1u << c))
                return c;
    return ColCount;
}

void SnapRow::setValue(Col c, const QVariant& value)
{
    // Only the lengths the walks add are asked for.
    constexpr unsigned lengths =
        1u << PipeTEL | 1u << PipePosTEL | 1u << FtgTEL | 1u << Length | 1u << TotalCalcTEL | 1u << Cfm | 1u << Position;
    // Any column outside `lengths`, such as ESP or CPL, never keeps a bit; its own value is tested
    // with `PastDouble` where it is read.
    v[c] = value;
    if ((lengths & (1u << c)) && PastDouble(value))
        pastDoubleBits |= 1u << c;
    else
        pastDoubleBits &= ~(1u << c);
}

JobSnapshot& JobSnapshot::fresh()
{
    JobSnapshot& s = instance();
    // Reloads when `invalidate()` was called, when the last load had no stamp, or when the stamp
    // has moved.
    if (invalidated || !s.m_valid || !s.stampMatches())
        s.load();
    return s;
}

void JobSnapshot::invalidate()
{
    invalidated = true;
    // Clearing `m_valid` too forces a reload even if the stamp happens to match.
    instance().m_valid = false;
}

bool JobSnapshot::stampMatches()
{
    Db& db = app().JobDB;
    // A new connection has none of the old temporary triggers or stamp, so its stamp proves
    // nothing.
    if (!db.isOpen() || db.handle().connectionName() != m_connection)
        return false;
    const std::optional<Stamp> s = readStamp(db);
    return s && s->value == m_stamp && s->dataVersion == m_dataVersion;
}

// Called after this process's own commit. The triggers moved the stamp, but the rows already hold
// the written values, so adopting the new stamp avoids a reload.
void JobSnapshot::restamp()
{
    const std::optional<Stamp> s = readStamp(app().JobDB);
    if (!s) {
        invalidate();
        return;
    }
    m_stamp = s->value;
    m_dataVersion = s->dataVersion;
}

void JobSnapshot::load()
{
    m_valid = false;
    m_rows.clear();
    m_first.clear();
    m_firstNonLoad.clear();
    m_system.clear();
    m_bySystem.clear();
    m_systems.clear();
    m_longest.clear();
    m_unreadableJunction.clear();
    m_malformedRows = false;

    Db& db = app().JobDB;
    std::optional<Stamp> stamp = readStamp(db);
    // With no stamp the triggers are installed and the stamp is read again; if it is still
    // missing, the rows load but `m_valid` stays false, and the next `fresh()` loads again.
    if (!stamp) {
        installTriggers(db);
        stamp = readStamp(db);
    }

    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral(
        "SELECT rowid, Node, Parent, Tag, pipeTEL, PipePosTEL, ftgtel, Length, totalcalctel, totaltel, TotalSATEL, "
        "TotalRATEL, ESP, CPL, ASP, FR, CFM, ductposition FROM nodes WHERE Job='working' ORDER BY Name, rowid");
    if (!db.isOpen() || !q.exec(sql)) {
        // Let the database layer raise the failure in its own words.
        db.rows(sql);
        throw PlenaraError(err::Database, QStringLiteral("Cannot read the job's rows"));
    }
    std::vector<bool> tagNull;
    bool hasNonLoad = false;
    while (q.next()) {
        SnapRow r;
        r.rowid = q.value(0).toLongLong();
        const QVariant tag = q.value(3);
        r.tag = tag.toString();
        // As the store's queries see it: Tag<>'load' leaves out Null tags too.
        const bool nonLoad = !tag.isNull() && !sameTag(r.tag, "load");
        hasNonLoad = hasNonLoad || nonLoad;
        const QVariant node = q.value(1);
        bool ok = !node.isNull();
        r.node = ok ? node.toLongLong(&ok) : 0;
        if (!ok)
            continue; // a row without a number is found by no walk
        r.parent = q.value(2);
        for (int c = 0; c < ColCount; ++c)
            r.setValue(Col(c), q.value(4 + c));
        // Only the first such runout per parent trunk, in Name order, is kept.
        if (r.tag == QLatin1String("ReturnRout") && !r.parent.isNull())
            if (const Col c = r.pastDouble({Cfm, Position}); c != ColCount) {
                UnreadableLength& first = m_unreadableJunction[r.parent.toLongLong()];
                if (!first)
                    first = {r.node, c};
            }
        m_rows.push_back(std::move(r));
        tagNull.push_back(tag.isNull());
    }

    // Each node maps to its lowest rowid, not its first in Name order. Node 7 with rowid 12 (Name
    // "A") and rowid 5 (Name "B") maps to the rowid 5 row.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const SnapRow& r = m_rows[size_t(i)];
        auto keepFirst = [&](QHash<qint64, int>& map) {
            auto it = map.find(r.node);
            if (it == map.end())
                map.insert(r.node, i);
            else if (m_rows[size_t(*it)].rowid > r.rowid)
                *it = i;
        };
        keepFirst(m_first);
        if (!tagNull[size_t(i)] && !sameTag(r.tag, "load"))
            keepFirst(m_firstNonLoad);
    }
    // Must be set before the loop below: `systemOf` returns 0 at once while it is false.
    m_hasNonLoad = hasNonLoad;

    // Rows with a Null tag, and tags other than system, runout, ReturnRout and returntnk, join no
    // list.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const SnapRow& r = m_rows[size_t(i)];
        if (tagNull[size_t(i)])
            continue;
        if (sameTag(r.tag, "system")) {
            m_systems.push_back(i);
            continue;
        }
        std::vector<int> SystemRows::*list = nullptr;
        if (sameTag(r.tag, "runout"))
            list = &SystemRows::runouts;
        else if (sameTag(r.tag, "ReturnRout"))
            list = &SystemRows::returnRouts;
        else if (sameTag(r.tag, "returntnk"))
            list = &SystemRows::returnTnks;
        if (!list)
            continue;
        bool malformed = false;
        const qint64 sys = systemOf(r.node, malformed);
        if (malformed) {
            m_malformedRows = true;
            continue;
        }
        if (sys > 0) // rows in no system belong to no system's passes
            (m_bySystem[sys].*list).push_back(i);
    }

    m_connection = db.handle().connectionName();
    m_stamp = stamp ? stamp->value : QVariant();
    m_dataVersion = stamp ? stamp->dataVersion : QVariant();
    m_valid = bool(stamp);
    invalidated = !m_valid;
}

const SnapRow* JobSnapshot::row(qint64 node) const
{
    auto it = m_first.find(node);
    return it == m_first.end() ? nullptr : &m_rows[size_t(*it)];
}

// Climbs parents through each node's first non-load row and memoizes every node it passed with the
// answer. For example, 30 → 20 → 10, where 10 is tagged "system", stores 10 for all three. A
// cycle, or running out of `MaxWalkSteps`, leaves -1, which is stored and later read back from the
// memo as malformed.
qint64 JobSnapshot::systemOf(qint64 node, bool& malformed)
{
    if (!m_hasNonLoad)
        return 0;
    std::vector<qint64> path;
    QSet<qint64> seen;
    qint64 cur = node;
    qint64 result = -1;
    for (int step = 0; step < MaxWalkSteps; ++step) {
        auto memo = m_system.find(cur);
        if (memo != m_system.end()) {
            result = *memo;
            break;
        }
        if (seen.contains(cur))
            break; // a cycle: malformed
        seen.insert(cur);
        path.push_back(cur);
        auto it = m_firstNonLoad.find(cur);
        if (it == m_firstNonLoad.end()) {
            result = 0;
            break;
        }
        const SnapRow& r = m_rows[size_t(*it)];
        // Here the tag must be exactly "system", case included.
        if (r.tag == QLatin1String("system")) {
            result = r.node;
            break;
        }
        bool ok = !r.parent.isNull();
        const qint64 parent = ok ? r.parent.toLongLong(&ok) : 0;
        if (!ok) {
            result = 0;
            break;
        }
        cur = parent;
    }
    for (qint64 p : path)
        m_system.insert(p, result);
    if (result < 0) {
        malformed = true;
        return 0;
    }
    return result;
}

qint64 JobSnapshot::systemOfKey(const QString& key, bool& malformed)
{
    // Both keys name no node and lie in no system.
    if (key == QLatin1String("Text1") || key == QLatin1String("txtID") || !m_hasNonLoad)
        return 0;
    return systemOf(KeyNumber(key), malformed);
}

const SystemRows& JobSnapshot::rowsOf(qint64 system) const
{
    // A system with no duct rows gets this shared empty set.
    static const SystemRows none;
    auto it = m_bySystem.find(system);
    return it == m_bySystem.end() ? none : *it;
}

SnapshotWriter::SnapshotWriter(JobSnapshot& snap) : m_snap(snap) {}

SnapshotWriter::~SnapshotWriter()
{
    // The cached rows already hold the undone values, so the whole snapshot is dropped.
    if (m_tx) {
        delete m_tx; // not committed: undone
        JobSnapshot::invalidate();
    }
}

void SnapshotWriter::setNumber(int index, Col col, double value)
{
    const QVariant& stored = m_snap.at(index).v[col];
    // Compares bits: -0.0 and 0.0 count as different. A stored text such as "3.5" is rewritten as
    // a double.
    if (stored.typeId() == QMetaType::Double && std::bit_cast<quint64>(stored.toDouble()) == std::bit_cast<quint64>(value))
        return;
    write(index, col, QVariant(value));
}

void SnapshotWriter::setText(int index, Col col, const QString& value)
{
    const QVariant& stored = m_snap.at(index).v[col];
    if (stored.typeId() == QMetaType::QString && stored.toString() == value)
        return;
    write(index, col, QVariant(value));
}

void SnapshotWriter::write(int index, Col col, const QVariant& value)
{
    Db& db = app().JobDB;
    // The transaction begins at the first write only, so a writer that writes nothing opens none.
    if (!m_tx)
        m_tx = new Transaction(db);
    SnapRow& r = m_snap.at(index);
    // One prepared UPDATE per column, in `colNames` order, built on first use.
    static std::vector<PreparedQuery> updates = [] {
        std::vector<PreparedQuery> out;
        for (const char* name : colNames)
            out.emplace_back(QStringLiteral("UPDATE nodes SET %1=? WHERE rowid=?").arg(quoteId(QString::fromLatin1(name))));
        return out;
    }();
    updates[size_t(col)].run(db, {value, r.rowid}).finish();
    // The cached row changes only after the UPDATE succeeded; a raised error leaves it as it was.
    r.setValue(col, value);
    m_wrote = true;
}

void SnapshotWriter::commit()
{
    if (!m_tx)
        return;
    // `m_tx` is cleared first so the destructor never deletes it again; the `unique_ptr` frees it
    // whether the commit succeeds or throws.
    std::unique_ptr<Transaction> tx(m_tx);
    m_tx = nullptr;
    try {
        tx->commit();
    } catch (...) {
        JobSnapshot::invalidate();
        throw;
    }
    m_snap.restamp();
}

QSqlQuery& PreparedQuery::run(Db& db, const QVariantList& binds)
{
    if (!db.isOpen())
        RaiseNotOpen();
    const QString connection = db.handle().connectionName();
    // A statement prepared on an earlier connection cannot run on the current one.
    if (!m_query || connection != m_connection) {
        m_query.reset();
        m_connection.clear();
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        if (!q.prepare(m_sql))
            RaiseSqlError(q.lastError(), m_sql);
        m_query.emplace(std::move(q));
        m_connection = connection;
    }
    QSqlQuery& q = *m_query;
    // Binds are positional and replace those of the previous run.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        // Prepare again next time: the statement may be stale after a schema change.
        m_query.reset();
        RaiseSqlError(e, m_sql);
    }
    return q;
}

void LogMalformed(const QString& label)
{
    LogError(QString::number(err::MalformedJob), QStringLiteral("malformed job"), QStringLiteral("modMain"),
             QStringLiteral("modMain"), label);
}

} // namespace plenara::sizing
