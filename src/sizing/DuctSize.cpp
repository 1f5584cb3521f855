#include "DuctSize.h"
#include "JobSnapshot.h"
#include "PathLengths.h"
#include "SystemPressures.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Schema.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <vector>

namespace plenara {

using namespace sizing;

namespace {

// The system row of the key; nullptr when the key lies in no system.
const SnapRow* systemRow(JobSnapshot& s, const QString& key, const QString& label)
{
    bool malformed = false;
    const qint64 system = s.systemOfKey(key, malformed);
    if (malformed)
        LogMalformed(label);
    // 0 is the answer for "no system"; the root's row is never a system.
    return system > 0 ? s.row(system) : nullptr;
}

// The system's friction rate from its row's ESP and CPL, as its page decides it.
FrictionRate frictionRate(JobSnapshot& s, const SnapRow* row, const QString& label, int* tel = nullptr)
{
    if (!row)
        return {};
    SystemPressures& a = systemPressures();
    a.SystemESP = row->num(ESP);
    a.SystemCPL = row->num(CPL);
    const QString asp = AspText(row->v[ESP], row->v[CPL]);
    a.SystemASP = LeadingNumber(asp);
    const Longest path = LongestPath(s, row->node, label);
    const int longest = path.tel;
    if (tel)
        *tel = longest;
    FrictionRate rate = FrictionRateOf(asp, longest);
    // An ESP, CPL or path length past what a double holds reads as 0: no friction
    // rate from it.
    if (path.unreadable || PastDouble(row->v[ESP]) || PastDouble(row->v[CPL]) || asp.isEmpty()) {
        const int none = rate.none ? rate.none : NoFriction;
        rate = {};
        rate.none = none;
        return rate;
    }
    if (longest > 0) {
        const double fr = a.SystemASP * 100 / longest;
        if (std::isfinite(fr))
            a.SystemFR = fr;
    }
    return rate;
}

// The conversion table in memory: the chain asks it once per duct. Kept while the
// handle's connection, its change count and the file's data version stay the same.
class ConvTable {
public:
    static ConvTable& fresh()
    {
        static ConvTable t;
        static PreparedQuery stamp(
            QStringLiteral("SELECT total_changes(), (SELECT data_version FROM pragma_data_version)"));
        Db& db = app().DuctConvDB;
        QSqlQuery& q = stamp.run(db);
        const QString now = q.next() ? q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() : QString();
        q.finish();
        const QString connection = db.handle().connectionName();
        if (!t.m_loaded || now != t.m_stamp || connection != t.m_connection) {
            t.load(db);
            t.m_stamp = now;
            t.m_connection = connection;
        }
        return t;
    }

    // The rows whose width equals the side, in table order; each holds the 48
    // values after width, by position.
    std::vector<const std::vector<QVariant>*> rowsOf(int side) const
    {
        std::vector<const std::vector<QVariant>*> out;
        auto it = m_bySide.find(side);
        if (it != m_bySide.end())
            for (int index : *it)
                out.push_back(&m_rows[size_t(index)]);
        return out;
    }

    std::vector<int> sides() const
    {
        std::vector<int> out;
        for (auto it = m_bySide.begin(); it != m_bySide.end(); ++it)
            if (it.key() > 0)
                out.push_back(it.key());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    void load(Db& db)
    {
        m_loaded = false;
        m_rows.clear();
        m_bySide.clear();
        for (const Row& r : db.rows(QStringLiteral("SELECT * FROM diaconv ORDER BY rowid"))) {
            const QVariant width = r.value(QStringLiteral("width"));
            bool ok = false;
            const double w = width.toDouble(&ok);
            // Only a whole number matches "width = side".
            if (width.isNull() || !ok || w != std::floor(w) || std::abs(w) > 32767)
                continue;
            const int first = r.indexOf(QStringLiteral("width")) + 1;
            std::vector<QVariant> values;
            for (int h = 1; h <= DiaconvColumns && first + h - 1 < r.count(); ++h)
                values.push_back(r.value(first + h - 1));
            m_bySide[int(w)].push_back(int(m_rows.size()));
            m_rows.push_back(std::move(values));
        }
        m_loaded = true;
    }

    bool m_loaded = false;
    QString m_stamp;
    QString m_connection;
    std::vector<std::vector<QVariant>> m_rows;
    QHash<int, std::vector<int>> m_bySide;
};

// floor of x*10^digits + add, the sum taken at 15 significant digits.
double roundWith(double x, double digits, double add)
{
    const double p = std::pow(10.0, digits);
    const double t = At15(x * p + add);
    return std::floor(t) / p;
}

} // namespace

double CalcFrictionRate(QString key)
{
    JobSnapshot& s = JobSnapshot::fresh();
    const QString label = QStringLiteral("CalcFrictionRate()");
    return frictionRate(s, systemRow(s, key, label), label).sizing;
}

namespace {

// The length of the system's paths that cannot be read, as its duct and box.
UnreadableValue unreadableLength(JobSnapshot& s, qint64 system)
{
    const UnreadableLength length = LongestPath(s, system, QStringLiteral("CalcDuctDiameter()")).unreadable;
    if (!length)
        return {};
    // Only a damaged job comes here: its name is read when it is told.
    const auto names = app().JobDB.rows(
        QStringLiteral("SELECT Name FROM nodes WHERE Job='working' AND Node=? ORDER BY rowid LIMIT 1"), {length.node});
    const QString duct = names.empty() ? QStringLiteral("node %1").arg(length.node) : names.front().value(0).toString();
    switch (length.col) {
    case PipeTEL:
        return {{}, duct, QStringLiteral("Length of Runout")};
    case PipePosTEL:
        return {{}, duct, QStringLiteral("Distance on Trunk")};
    case TotalCalcTEL:
        return {{}, duct, QStringLiteral("Calc. Branch TEL")};
    case FtgTEL:
        return {{}, duct, QStringLiteral("fitting TEL")};
    case Cfm:
        return {{}, duct, QStringLiteral("CFM")};
    case Position:
        return {{}, duct, QStringLiteral("Position on Trunk")};
    default:
        return {{}, duct, QStringLiteral("Trunk Length")};
    }
}

} // namespace

UnreadableValue UnreadableSystemValue(const QString& key)
{
    JobSnapshot& s = JobSnapshot::fresh();
    // A malformed chain is logged by the sizing that follows, once.
    bool malformed = false;
    const qint64 system = s.systemOfKey(key, malformed);
    const SnapRow* row = system > 0 ? s.row(system) : nullptr;
    if (!row)
        return {};
    if (PastDouble(row->v[ESP]))
        return {QStringLiteral("ESP")};
    if (PastDouble(row->v[CPL]))
        return {QStringLiteral("CPL")};
    return unreadableLength(s, system);
}

UnreadableValue UnreadablePathLength(const QString& key)
{
    JobSnapshot& s = JobSnapshot::fresh();
    bool malformed = false;
    const qint64 system = s.systemOfKey(key, malformed);
    return system > 0 && s.row(system) ? unreadableLength(s, system) : UnreadableValue{};
}

FrictionRate FrictionRateOf(const QString& asp, qint64 tel)
{
    FrictionRate r;
    if (tel <= 0) {
        r.none = NoPathLength;
        return r;
    }
    if (!(LeadingNumber(asp) > 0)) {
        r.none = NoPressure;
        return r;
    }
    // On the ASP's decimal digits: 0.00009 x 100 / 18 is 0.0005 exactly, a half. A
    // rate no number holds is none either.
    const QString shown = DecimalQuotient(asp, 2, tel, 3);
    if (!(LeadingNumber(shown) > 0) || !std::isfinite(LeadingNumber(asp) * 100 / tel)) {
        r.none = NoFriction;
        return r;
    }
    r.text = shown;
    r.sizing = LeadingNumber(DecimalQuotient(asp, 2, tel, 4));
    return r;
}

int NoFrictionRate(const QString& key)
{
    JobSnapshot& s = JobSnapshot::fresh();
    const QString label = QStringLiteral("CalcFrictionRate()");
    const SnapRow* row = systemRow(s, key, label);
    if (!row)
        return NoSystemRow;
    return frictionRate(s, row, label).none;
}

double CalcDuctDiameter(QString key, const QString& cfm, double rf, int* why)
{
    JobSnapshot& s = JobSnapshot::fresh();
    const QString label = QStringLiteral("CalcDuctDiameter()");
    const SnapRow* row = systemRow(s, key, label);
    if (why)
        *why = 0;
    if (!row) {
        if (why)
            *why = NoSystemRow;
        return 0;
    }
    const FrictionRate rate = frictionRate(s, row, label);
    const double fr = rate.sizing;
    const double q = LeadingNumber(cfm);
    if (why)
        *why = rate.none | (q > 0 ? 0 : NoAirflow) | (rf > 0 ? 0 : NoMaterial);
    // A material the editors do not know has factor 0: no size rather than a division
    // by 0; an input that is not a finite number gives no size either.
    if (!std::isfinite(fr) || !std::isfinite(q) || !std::isfinite(rf))
        return 0;
    if (fr > 0 && q > 0 && rf > 0) {
        const double d = std::pow(q, 0.4) * 0.55 / std::pow(fr / rf, 0.2);
        return std::isfinite(d) ? RoundHalfEven(d, 2) : 0;
    }
    return 0;
}

double CalcRoundDuctArea(double dia)
{
    const double d = At15(dia);
    return (d / 2) * (d / 2) * 3.143 / 144;
}

int SizeForMaxVelocity(int cfm, double& dia, int maxVel)
{
    // A limit of 0 or less would never be met.
    if (!std::isfinite(dia) || At15(dia) <= 0 || cfm <= 0 || maxVel <= 0)
        return 0;
    double d = dia;
    double v = RoundHalfEven(cfm / CalcRoundDuctArea(d));
    for (;;) {
        const int result = ToInt16(d);
        if (v <= maxVel) {
            dia = d;
            return result;
        }
        d = At15(d) + 1;
        if (d > MaxDuctSize)
            return 0;
        v = RoundHalfEven(cfm / CalcRoundDuctArea(d));
    }
}

double RoundUpTo(double x, double digits)
{
    return roundWith(x, digits, 0.9);
}

double RoundTo(double x, double digits)
{
    return roundWith(x, digits, 0.5);
}

int GetRectSide(int side, double dia)
{
    if (side == 0)
        return 0;
    int result = 0;
    for (const std::vector<QVariant>* row : ConvTable::fresh().rowsOf(side)) {
        for (int h = 1; h <= int(row->size()); ++h) {
            const QVariant& v = (*row)[size_t(h - 1)];
            if (!IsEmptyValue(v) && LeadingNumber(v) >= dia) {
                result = h;
                break;
            }
        }
    }
    return result;
}

std::vector<int> RectSides()
{
    return ConvTable::fresh().sides();
}

} // namespace plenara
