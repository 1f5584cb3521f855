#include "DuctSize.h"
#include "JobSnapshot.h"
#include "PathLengths.h"
#include "core/AppState.h"
#include "core/Database.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Schema.h"

#include <cmath>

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

double frictionRate(JobSnapshot& s, const SnapRow* row, const QString& label)
{
    if (!row)
        return 0;
    AppState& a = app();
    a.SystemESP = row->num(ESP);
    a.SystemCPL = row->num(CPL);
    a.SystemASP = a.SystemESP - a.SystemCPL;
    const int tel = LongestTEL(s, row->node, label);
    if (tel <= 0)
        return 0;
    a.SystemFR = a.SystemASP * 100 / tel;
    return RoundHalfEven(a.SystemFR, 4);
}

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
    return frictionRate(s, systemRow(s, key, label), label);
}

double CalcDuctDiameter(QString key, const QString& cfm, double rf)
{
    JobSnapshot& s = JobSnapshot::fresh();
    const QString label = QStringLiteral("CalcDuctDiameter()");
    const SnapRow* row = systemRow(s, key, label);
    if (!row)
        return 0;
    const double fr = frictionRate(s, row, label);
    const double q = LeadingNumber(cfm);
    // A material the editors do not know has factor 0: no size rather than a division by 0.
    if (fr > 0 && q > 0 && rf > 0)
        return RoundHalfEven(std::pow(q, 0.4) * 0.55 / std::pow(fr / rf, 0.2), 2);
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
    if (At15(dia) <= 0 || cfm <= 0 || maxVel <= 0)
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
    const auto rows = app().DuctConvDB.rows(QStringLiteral("SELECT * FROM diaconv WHERE width = ?"), {side});
    int result = 0;
    for (const Row& r : rows) {
        // The 48 columns after width, by position.
        const int first = r.indexOf(QStringLiteral("width")) + 1;
        for (int h = 1; h <= DiaconvColumns && first + h - 1 < r.count(); ++h) {
            const QVariant v = r.value(first + h - 1);
            if (!IsEmptyValue(v) && LeadingNumber(v) >= dia) {
                result = h;
                break;
            }
        }
    }
    return result;
}

} // namespace plenara
