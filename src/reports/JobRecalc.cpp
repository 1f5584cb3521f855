#include "JobRecalc.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Trap.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/JobSnapshot.h"
#include "sizing/Junction.h"
#include "sizing/PathLengths.h"
#include "sizing/SizingChain.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace plenara {

using namespace sizing;

namespace {

const QString formName = QStringLiteral("frmReports");
const QString loadLabel = QStringLiteral("Form_Load()");

struct Pass {
    const char* tag;
    DuctKind kind;
    // Trunks take their airflow from these columns; runouts keep their own.
    const char* manualFlag = nullptr;
    const char* manualCfm = nullptr;
};

const Pass passes[] = {
    {"trunk", DuctKind::SupplyTrunk, "mancfmcksa", "mancfmsa"},
    {"returntnk", DuctKind::ReturnTrunk, "mancfmckra", "mancfmra"},
    {"runout", DuctKind::SupplyRunout},
    {"ReturnRout", DuctKind::ReturnRunout},
};

struct DuctRow {
    qint64 rowid = 0;
    qint64 node = 0;
    QVariant cfm, primary, manualFlag, manualCfm, rfactor, height;
    QString name; // as the breakdown shows it
};

// A duct the sizing left without a size with nothing refused: why (NoDiameter flags).
struct NoSize {
    qint64 system = 0;
    QString duct, logged; // as the notice and the log name it
    DuctKind kind = DuctKind::SupplyTrunk;
    QString cfm;
    int why = 0;
};

// What the run tells its caller: the row it is on, and the ducts left unsized.
struct Progress {
    QHash<qint64, QString> systemNames;
    QString current; // the row being worked on; empty between rows
    QStringList unsized;
    std::vector<NoSize> noSize;

    // Names as the tree shows them, without the blank a system's stored name ends in.
    QString describe(const QString& name, qint64 system) const
    {
        const QString in = ToldName(systemNames.value(system));
        return in.isEmpty() ? ToldName(name) : ToldName(name) + QStringLiteral(" in ") + in;
    }
};

// The ducts without a friction rate, a line each; where a system has several, one
// line for them all, naming the system and their count, and a line of its own only
// for a duct that has a reason besides. Each line is logged too.
void tellNoSize(const std::vector<ReportSystem>& systems, Progress& progress)
{
    constexpr int systemReasons = NoPathLength | NoPressure | NoFriction;
    QHash<qint64, int> count;
    QHash<qint64, int> reasons;
    for (const NoSize& n : progress.noSize)
        if (n.why & systemReasons) {
            ++count[n.system];
            reasons[n.system] = n.why & systemReasons;
        }
    QStringList lines;
    auto tell = [&lines](const QString& who, const QString& logged, const QString& why) {
        LogError(QString::number(err::NoSize), logged + QStringLiteral(": ") + why, QStringLiteral("Plenara"), formName,
                 loadLabel);
        lines << who + QStringLiteral(": ") + why;
    };
    for (const ReportSystem& system : systems) {
        if (count.value(system.node) < 2)
            continue;
        const QString name = ToldName(system.name);
        const QString who = QStringLiteral("%1 ducts in %2").arg(count.value(system.node)).arg(name);
        const QString why = NoSizeText(DuctKind::SupplyTrunk, QString(), reasons.value(system.node), name);
        tell(who, QStringLiteral("%1 (node %2)").arg(who).arg(system.node), why);
        count.remove(system.node); // told once
    }
    for (const NoSize& n : progress.noSize) {
        const int why = reasons.contains(n.system) && !count.contains(n.system) ? n.why & ~systemReasons : n.why;
        QStringList text;
        if (const QString t = NoSizeText(n.kind, n.cfm, why); !t.isEmpty())
            text << t;
        if ((why & NoAirflow) && LeadingNumber(n.cfm) < 0)
            text << AirflowBelowZeroText(n.cfm);
        if (why & NoMaterial)
            text << UnknownMaterialText(QString());
        if (!text.isEmpty())
            tell(n.duct, n.logged, text.join(QLatin1Char(' ')));
    }
    progress.unsized = lines + progress.unsized;
}

// The failure being handled in plain words; call it from a catch handler.
QString currentFailure()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return PlainReason(e);
    } catch (...) {
        return QStringLiteral("an unexpected failure");
    }
}

// The job database's failure being handled, in the user's words; empty for a
// failure of another kind. Call it from a catch handler.
QString databaseFailure()
{
    try {
        throw;
    } catch (const std::exception& e) {
        if (DbFailureOf(e) != DbFailure::None)
            return failureText(DbFile::Job);
    } catch (...) {
    }
    return {};
}

// A row's name as the breakdown prints it: the prefix, a blank and the name.
QString itemName(const QVariant& prefix, const QVariant& name)
{
    const QString p = prefix.isNull() ? QString() : prefix.toString();
    const QString n = name.isNull() ? QString() : name.toString();
    return p.isEmpty() ? n : p + QLatin1Char(' ') + n;
}

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// A check box stored as a number, read as the trunk editors read it: any value but
// 0 is ticked (an older database may hold -1 for True).
bool flagSet(const QVariant& v)
{
    return !IsEmptyValue(v) && LeadingNumber(v) != 0;
}

std::vector<DuctRow> readRows(const Pass& pass)
{
    const QString flag = pass.manualFlag ? quoteId(QString::fromLatin1(pass.manualFlag)) : QStringLiteral("NULL");
    const QString manual = pass.manualCfm ? quoteId(QString::fromLatin1(pass.manualCfm)) : QStringLiteral("NULL");
    QSqlQuery q(app().JobDB.handle());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT rowid, Node, CFM, SHGC, %1, %2, rfactor, DuctWidth, nameprefix, Name "
                                       "FROM nodes WHERE Job=? AND Tag=? ORDER BY Name")
                            .arg(flag, manual);
    if (!q.prepare(sql))
        RaiseSqlError(q.lastError(), sql);
    q.addBindValue(QStringLiteral("working"));
    q.addBindValue(QString::fromLatin1(pass.tag));
    if (!q.exec())
        RaiseSqlError(q.lastError(), sql);
    std::vector<DuctRow> out;
    while (q.next()) {
        if (q.value(0).isNull() || q.value(1).isNull())
            continue;
        DuctRow r;
        r.rowid = q.value(0).toLongLong();
        r.node = q.value(1).toLongLong();
        r.cfm = q.value(2);
        r.primary = q.value(3);
        r.manualFlag = q.value(4);
        r.manualCfm = q.value(5);
        r.rfactor = q.value(6);
        r.height = q.value(7);
        r.name = itemName(q.value(8), q.value(9));
        out.push_back(std::move(r));
    }
    if (q.lastError().isValid())
        RaiseSqlError(q.lastError(), sql);
    return out;
}

// The trunk's airflow as its editor shows it: the system's blower airflow for the
// Primary Trunk (it wins over CFM Entry), the typed airflow for CFM Entry, else the
// sum of the runouts below it. A sum over a runout's airflow that cannot be read is
// none: notice says why.
QString trunkAirflow(const Pass& pass, const DuctRow& r, const QVariant& systemCfm, QString& notice)
{
    if (flagSet(r.primary))
        return text(systemCfm);
    if (flagSet(r.manualFlag))
        return text(r.manualCfm);
    double total = 0;
    QString runout;
    const QString key = QString::number(r.node);
    const double sum = pass.kind == DuctKind::SupplyTrunk ? SumTrunkCFM(key, total, &runout)
                                                          : SumReturnTrunkCFM(key, total, &runout);
    if (!runout.isEmpty()) {
        notice = UnreadableRunoutCfmText(runout, QStringLiteral("the trunk's airflow")) +
                 QStringLiteral(" The trunk is not sized.");
        return {};
    }
    return ComputedText(sum);
}

void runPass(const Pass& pass, const std::vector<ReportSystem>& systems, const QHash<int, QVariant>& systemCfm,
             Progress& progress)
{
    std::vector<DuctRow> rows = readRows(pass);
    // Rows of other systems wait for their own system's turn.
    QHash<qint64, std::vector<const DuctRow*>> bySystem;
    JobSnapshot& snap = JobSnapshot::fresh();
    for (const DuctRow& r : rows) {
        bool malformed = false;
        const qint64 system = snap.systemOf(r.node, malformed);
        if (malformed)
            LogMalformed(loadLabel);
        else if (system > 0)
            bySystem[system].push_back(&r);
    }
    const bool trunk = pass.manualFlag != nullptr;
    static PreparedQuery writeTrunk(QStringLiteral(
        "UPDATE nodes SET CFM=?, DuctDia=?, Velocity=?, ductdianew=?, ductlength=? WHERE rowid=?"));
    static PreparedQuery writeRunout(
        QStringLiteral("UPDATE nodes SET DuctDia=?, Velocity=?, ductdianew=?, ductlength=? WHERE rowid=?"));
    Db& db = app().JobDB;
    for (const ReportSystem& system : systems) {
        auto it = bySystem.constFind(system.node);
        if (it == bySystem.constEnd())
            continue;
        for (const DuctRow* r : *it) {
            const QString duct = progress.describe(r->name, system.node);
            // The log names the duct as the form's notice does, with its node.
            const QString logged = QStringLiteral("%1 (node %2)").arg(duct).arg(r->node);
            progress.current = duct;
            QString cfm;
            DuctSizeInput input;
            DuctSizeResult size;
            bool ok = true;
            // A duct that cannot be sized is logged and left as it was; the rest go on.
            try {
                QString sumNotice;
                cfm = trunk ? trunkAirflow(pass, *r, systemCfm.value(system.node), sumNotice) : text(r->cfm);
                // An empty factor is Metal, as the editors read it.
                const double rf = IsEmptyValue(r->rfactor) ? 1.0 : LeadingNumber(r->rfactor);
                input = {pass.kind, QStringLiteral("n%1").arg(r->node), cfm, rf, text(r->height)};
                if (sumNotice.isEmpty())
                    size = SizeDuct(input);
                else
                    size.notice = sumNotice;
            } catch (...) {
                if (app().DebugMode)
                    throw;
                LogException(formName, loadLabel, logged);
                progress.unsized << duct + QStringLiteral(": ") + currentFailure();
                ok = false;
            }
            if (!ok) {
                progress.current.clear();
                continue;
            }
            // Each duct left without its full size is named to the user and logged,
            // so that the log keeps them once the form's notice is closed.
            auto unsized = [&](int number, const QString& why) {
                LogError(QString::number(number), logged + QStringLiteral(": ") + why,
                         QStringLiteral("Plenara"), formName, loadLabel);
                progress.unsized << duct + QStringLiteral(": ") + why;
            };
            if (!size.refusal.isEmpty())
                unsized(err::Overflow, size.refusal);
            if (!size.notice.isEmpty())
                unsized(err::Overflow, size.notice);
            if (!size.sized && size.refusal.isEmpty() && size.notice.isEmpty())
                progress.noSize.push_back({system.node, duct, logged, pass.kind, cfm, size.noDiameter});
            const QString unreached = WidthUnreachedText(input, size.roundSize, size.finalSize, size.ductWidth);
            if (!unreached.isEmpty())
                unsized(err::NoDuctWidth, unreached);
            if (trunk)
                writeTrunk
                    .run(db, {std::isfinite(TypedNumber(cfm)) ? cfm : QString(), size.roundSize, size.velocity,
                              size.finalSize, size.ductWidth, r->rowid})
                    .finish();
            else
                writeRunout.run(db, {size.roundSize, size.velocity, size.finalSize, size.ductWidth, r->rowid}).finish();
            progress.current.clear();
        }
    }
}

// After the path sums failed: the duct whose path is too long for them (beyond the
// 16-bit whole feet the longest paths are kept in), or empty when none is.
QString overlongPath(const Progress& progress)
{
    JobSnapshot& snap = JobSnapshot::fresh();
    for (const Row& r : app().JobDB.rows(
             QStringLiteral("SELECT Node, Tag, nameprefix, Name FROM nodes WHERE Job='working' AND Tag IN "
                            "('runout','ReturnRout','returntnk') ORDER BY Name"))) {
        const QString node = r.value(0).toString();
        const QString tag = r.value(1).toString();
        double tel = 0;
        const double path = tag == QLatin1String("runout") ? CalcSupplyTEL(node, tel, false)
                                                           : CalcReturnTEL(node, tel, tag == QLatin1String("returntnk"));
        if (std::abs(RoundHalfEven(path)) > 32767) {
            bool malformed = false;
            return progress.describe(itemName(r.value(2), r.value(3)), snap.systemOf(r.value(0).toLongLong(), malformed));
        }
    }
    return {};
}

} // namespace

std::vector<ReportSystem> ReportSystems()
{
    std::vector<ReportSystem> out;
    for (const Row& r : app().JobDB.rows(
             QStringLiteral("SELECT Name, Node FROM nodes WHERE Job=? AND Tag=? ORDER BY Name"),
             {QStringLiteral("working"), QStringLiteral("system")}))
        out.push_back({r.value(0).toString(), r.value(1).toInt()});
    return out;
}

RecalcResult RecalculateJob()
{
    RecalcResult result;
    Progress progress;
    bool pathTooLong = false;
    result.ok = Trap(formName, loadLabel, false, [&progress, &pathTooLong] {
        Db& db = app().JobDB;
        Transaction tx(db);
        std::vector<ReportSystem> systems;
        QHash<int, QVariant> systemCfm;
        for (const Row& r : db.rows(
                 QStringLiteral("SELECT Name, Node, CFM FROM nodes WHERE Job=? AND Tag=? ORDER BY Name"),
                 {QStringLiteral("working"), QStringLiteral("system")})) {
            if (r.value(1).isNull())
                continue;
            systems.push_back({r.value(0).toString(), r.value(1).toInt()});
            if (!systemCfm.contains(systems.back().node)) {
                systemCfm.insert(systems.back().node, r.value(2));
                progress.systemNames.insert(systems.back().node, systems.back().name);
            }
        }
        // The junction lengths enter the return paths; a tree change since the last
        // editor visit, or a job of an earlier version, may have left them stale.
        for (const Row& r : db.rows(
                 QStringLiteral("SELECT Node, nameprefix, Name FROM nodes WHERE Job=? AND Tag=? ORDER BY Node"),
                 {QStringLiteral("working"), QStringLiteral("returntnk")})) {
            if (r.value(0).isNull())
                continue;
            // Only trunks in a system: rows outside every system are left alone.
            bool malformed = false;
            const qint64 node = r.value(0).toLongLong();
            const qint64 system = JobSnapshot::fresh().systemOf(node, malformed);
            if (malformed || system <= 0)
                continue;
            progress.current = progress.describe(itemName(r.value(1), r.value(2)), system);
            RecomputeJunctions(QString::number(node));
        }
        progress.current.clear();
        try {
            CalcSystemTELs();
        } catch (const PlenaraError& e) {
            // Only a sum past the 16-bit range names a duct; the search must not
            // replace the failure being reported.
            if (e.number() == err::Overflow) {
                try {
                    progress.current = overlongPath(progress);
                    pathTooLong = !progress.current.isEmpty();
                } catch (...) {
                }
            }
            throw;
        }
        for (const Pass& pass : passes)
            runPass(pass, systems, systemCfm, progress);
        tellNoSize(systems, progress);
        tx.commit();
        return true;
    }, [&result] { result.failure = databaseFailure(); });
    if (!result.ok) {
        JobSnapshot::invalidate(); // it may hold values that were undone
        result.stoppedAt = progress.current;
        if (pathTooLong)
            result.why = PathTooLongText();
        return result;
    }
    result.unsized = progress.unsized;
    return result;
}

} // namespace plenara
