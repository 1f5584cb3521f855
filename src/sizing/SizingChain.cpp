/*
 * Sizes one duct and words each reason it cannot be sized. SizeDuct refuses airflow or system
 * values it cannot read, then takes the diameter from the airflow and the friction rate and rounds
 * it up to the Round Size. It derives the velocity from that size and enlarges it to the kind's
 * maximum velocity to get the Final Size. Last it converts that size to a rectangle width at the
 * stored height. The text builders read the bit flags in noDiameter, and each set flag adds one
 * sentence. DuctWidthText and WidthUnreachedText repeat the width step from sizes already shown.
 */
#include "SizingChain.h"
#include "DuctSize.h"
#include "core/AppState.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace plenara {

namespace {

// A whole number in the 16-bit range, halves to even; false when it is outside.
bool wholeInt16(double x, int& out)
{
    // Example: 32767.4 gives 32767, but 32767.5 rounds half to even to 32768 and is refused;
    // -32768.5 rounds to -32768 and passes.
    const double r = RoundHalfEven(x);
    if (r < -32768 || r > 32767)
        return false;
    out = int(r);
    return true;
}

// The round size the rectangle is to match: the Final Size when it was enlarged (or
// always, by the kind), else the unrounded diameter.
bool matchesFinal(DuctKind kind, double roundSize, double finalSize)
{
    // Example: Round Size 8 and Final Size 10 take 10; with both at 10 the width follows the
    // unrounded diameter instead. Return runouts always take the Final Size.
    return WidthFromFinal(kind) || roundSize < finalSize;
}

QString widthFor(const DuctSizeInput& in, double roundSize, double finalSize, double d, QString* refusal)
{
    int height = 0;
    // A height outside the 16-bit range sets the refusal, when asked for one, and leaves the width
    // empty.
    if (!wholeInt16(LeadingNumber(in.ductHeight), height)) {
        if (refusal)
            *refusal = HeightTooLargeText(in.ductHeight);
        return {};
    }
    return NumText(GetRectSide(height, matchesFinal(in.kind, roundSize, finalSize) ? finalSize : d));
}

} // namespace

// Each kind reads its own cached maximum velocity; a value outside the four kinds gives 0.
int MaxVelocityFor(DuctKind kind)
{
    const SettingsCache& c = app().cache;
    switch (kind) {
    case DuctKind::SupplyTrunk:
        return c.MaxSaMainVel;
    case DuctKind::SupplyRunout:
        return c.MaxSaRoomVel;
    case DuctKind::ReturnTrunk:
        return c.MaxRaMainVel;
    case DuctKind::ReturnRunout:
        return c.MaxRaRoomVel;
    }
    return 0;
}

bool WidthFromFinal(DuctKind kind)
{
    return kind == DuctKind::ReturnRunout;
}

QString AirflowTooLargeText(const QString& cfm)
{
    return QStringLiteral("The airflow ") + cfm.trimmed() +
           QStringLiteral(" CFM is too large: a duct carries at most 32767 CFM. The duct is not sized.");
}

QString HeightTooLargeText(const QString& height)
{
    return QStringLiteral("The duct height ") + height.trimmed() +
           QStringLiteral(" in. is too large: at most 32767 in. The duct width is not computed.");
}

// Only the path-length, pressure and friction bits are worded here; with none of them set the text
// is empty.
QString NoFrictionRateText(int noDiameter, const QString& system)
{
    QStringList why;
    if (noDiameter & NoPathLength)
        why << system + QStringLiteral(" has no path length yet (its longest TEL is 0): give a supply or return "
                                       "runout of the system its length and fittings.");
    if (noDiameter & NoPressure)
        why << system + QStringLiteral("'s component losses (CPL) are at or above its external static pressure "
                                       "(ESP), so its friction rate is at or below 0: on the system page lower the "
                                       "losses or raise the ESP.");
    if (noDiameter & NoFriction)
        why << system + QStringLiteral("'s friction rate rounds to 0, too little static pressure being left for its "
                                       "path length: on the system page lower the losses or raise the ESP.");
    return why.join(QLatin1Char(' '));
}

// Reasons come in a fixed order: no system row, then the friction rate, then the airflow.
QString NoSizeText(DuctKind kind, const QString& cfm, int noDiameter, const QString& system)
{
    QStringList why;
    if (noDiameter & NoSystemRow)
        why << QStringLiteral("The duct lies in no system with a row in the job, so it has no friction rate: move it "
                              "into a system.");
    if (const QString friction = NoFrictionRateText(noDiameter, system); !friction.isEmpty())
        why << friction;
    // An airflow below 0 has words of its own.
    if ((noDiameter & NoAirflow) && LeadingNumber(cfm) >= 0)
        why << (kind == DuctKind::SupplyRunout || kind == DuctKind::ReturnRunout
                    ? QStringLiteral("Its airflow is 0: enter its CFM.")
                    : QStringLiteral("Its airflow is 0: add runouts with airflow below it, tick Primary Trunk (it "
                                     "takes the system's CFM) or tick CFM Entry and enter its CFM."));
    if (why.isEmpty())
        return {};
    return QStringLiteral("No size yet. ") + why.join(QLatin1Char(' '));
}

QString AirflowBelowZeroText(const QString& cfm)
{
    return QStringLiteral("The airflow ") + cfm.trimmed() + QStringLiteral(" CFM is below 0. The duct is not sized.");
}

QString UnknownMaterialText(const QString& which)
{
    return QStringLiteral("Unknown duct material") + (which.isEmpty() ? QString() : QLatin1Char(' ') + which) +
           QStringLiteral(": the duct is not sized. Choose Metal, Duct Board, Duct Liner or Wire Helix.");
}

QString WidthUnreachedText(const DuctSizeInput& in, const QString& roundSize, const QString& finalSize,
                           const QString& ductWidth)
{
    int height = 0;
    // Only a width that is present and reads 0, at a whole height above 0, gets an explanation.
    if (ductWidth.isEmpty() || LeadingNumber(ductWidth) != 0 || !wholeInt16(LeadingNumber(in.ductHeight), height) ||
        height <= 0)
        return {};
    const std::vector<int> sides = RectSides();
    if (sides.empty())
        return QStringLiteral("The conversion table holds no rows, so no Duct Width can be found.");
    // RectSides is searched as ascending, and its front and back are named as the lowest and
    // highest heights.
    if (!std::binary_search(sides.begin(), sides.end(), height)) {
        if (sides.front() == sides.back())
            return QStringLiteral("The conversion table has no duct %1 in. high: its only height is %2 in. Choose "
                                  "that Duct Height.")
                .arg(height)
                .arg(sides.front());
        return QStringLiteral("The conversion table has no duct %1 in. high: its heights go from %2 to %3 in. "
                              "Choose a Duct Height in that range.")
            .arg(height)
            .arg(sides.front())
            .arg(sides.back());
    }
    const double round = LeadingNumber(roundSize);
    const double final = LeadingNumber(finalSize);
    // The same size choice as widthFor; when the Final Size is not taken, the diameter is computed
    // again from the airflow.
    const double s = matchesFinal(in.kind, round, final) ? final : CalcDuctDiameter(in.key, in.cfm, in.rf);
    // Only heights taller than the stored one are tried; the first one that reaches the size gives
    // the advice to raise the height.
    for (auto it = std::upper_bound(sides.begin(), sides.end(), height); it != sides.end(); ++it)
        if (GetRectSide(*it, s) > 0)
            return QStringLiteral("No duct %1 in. high reaches this size in the conversion table; raise the Duct "
                                  "Height.")
                .arg(height);
    return QStringLiteral("No duct of any height reaches this size in the conversion table; split the airflow over "
                          "more than one duct.");
}

QString UnreadableAirflowText()
{
    return QStringLiteral("The stored airflow (of a Primary Trunk: the system's CFM) is too large a number to hold: "
                          "the duct is not sized. Type a new CFM.");
}

QString UnreadableSystemValueText(const QString& column)
{
    // CPL has no box of its own, so its advice points to the loss boxes.
    return QStringLiteral("The system's stored %1 is too large a number to hold: its ducts are not sized. ").arg(column) +
           (column == QLatin1String("CPL") ? QStringLiteral("Type a value into a loss box on the system's page.")
                                           : QStringLiteral("Type a new %1 on the system's page.").arg(column));
}

QString UnreadableLengthText(const QString& duct, const QString& box)
{
    // These two boxes are computed, so opening the duct's page stores them again; any other box
    // must be typed anew.
    const bool computed = box == QLatin1String("fitting TEL") || box == QLatin1String("Calc. Branch TEL");
    return QStringLiteral("The stored %1 of %2 is too large a number to hold, so the system's path lengths cannot "
                          "be added up and its ducts are not sized. ")
               .arg(box, ToldName(duct)) +
           (computed ? QStringLiteral("Open the page of %1: it adds up its fittings again.").arg(ToldName(duct))
                     : QStringLiteral("Type a new %1 on the page of %2.").arg(box, ToldName(duct)));
}

QString UnreadableSystemText(const QString& key)
{
    const UnreadableValue v = UnreadableSystemValue(key);
    if (v.isEmpty())
        return {};
    // An empty column means the unreadable value is a length on a path, not a column of the system
    // row.
    return v.column.isEmpty() ? UnreadableLengthText(v.duct, v.box) : UnreadableSystemValueText(v.column);
}

QString NoFrictionRateLine(const QString& key)
{
    // An unreadable value takes precedence over the friction-rate reasons.
    if (QString why = UnreadableSystemText(key); !why.isEmpty())
        return why;
    return NoFrictionRateLineOf(NoFrictionRate(key));
}

QString NoFrictionRateLineOf(int noFriction)
{
    const QString why = NoFrictionRateText(noFriction, QStringLiteral("This system"));
    return why.isEmpty() ? QString() : QStringLiteral("No duct of this system has a size. ") + why;
}

DuctSizeResult SizeDuct(const DuctSizeInput& in)
{
    DuctSizeResult r;
    // Never sized as from 0 when what the size rests on cannot be read.
    if (!std::isfinite(TypedNumber(in.cfm))) {
        r.notice = UnreadableAirflowText();
        return r;
    }
    if (QString why = UnreadableSystemText(in.key); !why.isEmpty()) {
        r.notice = std::move(why);
        return r;
    }
    const double q = LeadingNumber(in.cfm);
    int cfm = 0;
    if (!wholeInt16(q, cfm)) {
        r.refusal = AirflowTooLargeText(in.cfm);
        return r;
    }
    r.diameter = CalcDuctDiameter(in.key, in.cfm, in.rf, &r.noDiameter);
    const double round = RoundUpTo(r.diameter, 0);
    r.roundSize = ComputedText(round);
    // With no airflow or no diameter, the Round Size is still shown but the result is not sized.
    if (q <= 0 || round <= 0)
        return r;
    r.sized = true;
    // The velocity is the airflow over the area of the Round Size.
    r.velocity = ComputedText(RoundHalfEven(q / CalcRoundDuctArea(round)));
    double working = round; // enlarged by the search; the Round Size stays as shown
    const int final = SizeForMaxVelocity(cfm, working, MaxVelocityFor(in.kind));
    r.finalSize = ComputedText(final);
    // widthFor may set the refusal while the sizes above stay filled in.
    r.ductWidth = widthFor(in, round, final, r.diameter, &r.refusal);
    return r;
}

QString DuctWidthText(const DuctSizeInput& in, const QString& roundSize, const QString& finalSize, QString* refusal)
{
    const double round = LeadingNumber(roundSize);
    const double final = LeadingNumber(finalSize);
    if (round <= 0 || final <= 0)
        return {};
    // When the Final Size is matched, widthFor ignores d, so 0 stands there and no diameter is
    // computed.
    const double d = matchesFinal(in.kind, round, final) ? 0 : CalcDuctDiameter(in.key, in.cfm, in.rf);
    return widthFor(in, round, final, d, refusal);
}

} // namespace plenara
