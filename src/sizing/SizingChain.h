#pragma once
// The sizing chain of one duct, the same for the four duct kinds, for the editors
// and for the report's whole-job recalculation alike.
//
// Inputs (DuctSizeInput): the duct's kind, its tree key (its system gives the
// friction rate), the airflow text, the material's roughness factor and the text of
// the chosen rectangular height.
// Steps:
//   1. D = CalcDuctDiameter(key, airflow, rf): 0 without a friction rate, an airflow
//      above 0 or a known material.
//   2. Round Size = RoundUpTo(D, 0).
//   3. Only when the airflow and the Round Size are both above 0 is the duct sized:
//      Velocity = airflow / area of the Round Size (whole feet per minute, halves to
//      even); Final Size = the Round Size enlarged an inch at a time up to the kind's
//      velocity limit (MaxVelocityFor); Duct Width = the rectangle's other side for
//      the Duct Height (DuctWidthText).
//   4. A duct that is not sized shows Round Size "0" and empty Velocity, Final Size
//      and Duct Width, so that no size of an earlier airflow survives.
// The kinds' own guards (the supply trunk's D > 0, the runouts' airflow > 0, the
// return runout's Round Size > 0, the return trunk sizing at any D) all come down
// to step 3 once an unsized duct is cleared; what is left of their differences is
// the velocity limit and where the width comes from (widthFromFinal).
// An airflow or a height outside the 16-bit range is refused: the result says why
// in `refusal` and the duct (or its width) stays unsized. Nothing here traps; the
// sizing services' own failures reach the caller.
#include <QString>

namespace plenara {

enum class DuctKind { SupplyTrunk, SupplyRunout, ReturnTrunk, ReturnRunout };

// The velocity limit in feet per minute the kind is enlarged to (settings cache).
int MaxVelocityFor(DuctKind kind);
// The return runout always takes its width from the Final Size; the others from the
// Final Size only when it was enlarged, else from the unrounded diameter.
bool WidthFromFinal(DuctKind kind);

struct DuctSizeInput {
    DuctKind kind = DuctKind::SupplyTrunk;
    QString key;        // "n12" or "12"
    QString cfm;        // the airflow box, read by its leading number
    double rf = 1.0;    // getRf of the material; 0 leaves the duct unsized
    QString ductHeight; // the Duct Height box, read by its leading number
};

struct DuctSizeResult {
    bool sized = false;
    double diameter = 0; // D, unrounded (2 decimals)
    QString roundSize = QStringLiteral("0");
    QString velocity, finalSize, ductWidth;
    QString refusal; // not empty: why an input was refused (a message for the user)
    // Not empty: the duct is not sized because a stored value it rests on (its
    // airflow, or its system's ESP or CPL) is too large a number to hold.
    QString notice;
    int noDiameter = 0; // why D is 0 (NoDiameter flags of sizing/DuctSize.h)
};

DuctSizeResult SizeDuct(const DuctSizeInput& in);

// The Duct Width alone, from the sizes shown: the Final Size when it is larger than
// the Round Size (or always, by the kind), else a freshly computed D. Empty when
// the Final Size or Round Size shows no size; `refusal` is set for a height
// outside the 16-bit range.
QString DuctWidthText(const DuctSizeInput& in, const QString& roundSize, const QString& finalSize,
                      QString* refusal = nullptr);

// The line for a duct whose stored airflow, or whose system's stored ESP or CPL
// ("ESP", "CPL"), is too large a number to hold.
QString UnreadableAirflowText();
QString UnreadableSystemValueText(const QString& column);
// The line for every duct of a system with a length on its paths (the box of duct)
// that is too large a number to hold.
QString UnreadableLengthText(const QString& duct, const QString& box);
// Either line for the key's system, as every duct of it is told: empty when all it
// rests on can be read.
QString UnreadableSystemText(const QString& key);
// Why the key's system (a system's own key) has no friction rate and so no duct of it
// a size, said of the system itself, with what gives it one; empty when it has one.
QString NoFrictionRateLine(const QString& key);
// That line from the flags of NoFrictionRate (or FrictionRateOf): the system's page
// and its design-data page give the same words.
QString NoFrictionRateLineOf(int noFriction);
// Why a duct of the kind has no size yet and what gives it one, from the flags of
// its zero diameter (NoDiameter); empty when none holds that the page does not
// already tell (an unknown material, an airflow below 0 have their own words).
// `system` names its system where the words do ("Its system", or the system's name).
QString NoSizeText(DuctKind kind, const QString& cfm, int noDiameter,
                   const QString& system = QStringLiteral("Its system"));
// The part of it that is the system's: why the system has no friction rate and what
// gives it one (NoPathLength, NoPressure, NoFriction), the system named as `system`
// ("This system"); empty when none of them holds.
QString NoFrictionRateText(int noDiameter, const QString& system);
// The words of a duct left unsized by an airflow below 0, and by a material none of
// the four (factor 0): `which` is the text typed, in quotes, or empty where only the
// stored factor is known.
QString AirflowBelowZeroText(const QString& cfm);
QString UnknownMaterialText(const QString& which);

// Messages of the refusals.
QString AirflowTooLargeText(const QString& cfm);
QString HeightTooLargeText(const QString& height);

// Why the sizes shown end in a Duct Width of 0 at a Duct Height above 0, and what to
// do: a taller height of the conversion table reaches the size (raise the height),
// the table has no row for the height (its heights, lowest to highest), or no
// height reaches it. Empty for any other width (one found, none computed, a height
// of 0, where 0 is the width's own answer).
QString WidthUnreachedText(const DuctSizeInput& in, const QString& roundSize, const QString& finalSize,
                           const QString& ductWidth);

} // namespace plenara
