#pragma once
// The sizing formulas applied to one duct: the design friction rate of its system,
// the round diameter, the rounding helpers, the round duct's area, the enlarging to
// a velocity limit and the rectangular side from the conversion table. Nothing here
// traps a failure; the caller's key is never changed.
#include <QString>
#include <vector>

namespace plenara {

// Friction rate of the key's system (in. w.c. per 100 ft) rounded to 4 decimals, or
// 0 when it has none (FrictionRateOf). Sets SystemESP, SystemCPL, SystemASP and
// (with a TEL) SystemFR.
double CalcFrictionRate(QString key);
// What the key's system rests on and stores as a number too large to be held (it
// has no friction rate then): its "ESP" or "CPL" (column), or a length on one of its
// paths (the duct's name and the caption of the length's box); all empty otherwise.
struct UnreadableValue {
    QString column;
    QString duct, box;
    bool isEmpty() const { return column.isEmpty() && box.isEmpty(); }
};
UnreadableValue UnreadableSystemValue(const QString& key);
// The length alone: the first on the paths of the key's system that cannot be read.
UnreadableValue UnreadablePathLength(const QString& key);
// Why a diameter is 0, as flags: every one that holds.
enum NoDiameter {
    NoSystemRow = 1,  // the key lies in no system with a row
    NoPathLength = 2, // the system's longest TEL is 0 or less
    NoPressure = 4,   // the ASP is 0 or less: losses at or above the ESP
    NoFriction = 8,   // a positive ASP whose friction rate rounds to 0
    NoAirflow = 16,   // the airflow is not above 0
    NoMaterial = 32,  // a roughness factor of 0 or less (an unknown material)
};
// Why the key's system has no friction rate, as the flags NoSystemRow, NoPathLength,
// NoPressure and NoFriction; 0 when it has one.
int NoFrictionRate(const QString& key);
// Whether a system has a friction rate, decided once for its page, its stored row,
// its ducts' sizes and its paper: ASP x 100 / TEL rounded half-even to 3 decimals,
// on the decimal value of the ASP as its page shows it (AspText), is above 0. An
// exact half is a half: an ASP of 0.00009 over 18 ft (0.0005) has none. Nor has a
// rate that no number holds.
struct FrictionRate {
    int none = 0;      // NoPathLength, NoPressure or NoFriction; 0 when there is a rate
    QString text;      // at 3 decimals, as shown, stored and printed; empty when none
    double sizing = 0; // at 4 decimals, what the ducts are sized with; 0 when none
};
FrictionRate FrictionRateOf(const QString& asp, qint64 tel);
// Round diameter in inches, 2 decimals, from the airflow text (read by its leading
// number) and the material's roughness factor. 0 (the duct stays unsized) without a
// friction rate, or when the airflow or the factor is not above 0; why, in why.
double CalcDuctDiameter(QString key, const QString& cfm, double rf, int* why = nullptr);
// Area of a round duct in square feet.
double CalcRoundDuctArea(double dia);
// The whole-inch size at which the velocity is within maxVel, growing dia an inch at
// a time; dia ends at the diameter that passed. 0 (dia unchanged) when dia, cfm or
// maxVel is not above 0, or when no size up to MaxDuctSize passes.
int SizeForMaxVelocity(int cfm, double& dia, int maxVel);
// Rounds up when the part beyond the kept place is at least a tenth of it.
double RoundUpTo(double x, double digits);
// Rounds halves up.
double RoundTo(double x, double digits);
// The other side (1 to 48) of the smallest rectangle with one side `side` that is at
// least as large as the round duct; 0 when side is 0, has no row, or is too small.
int GetRectSide(int side, double dia);
// The sides above 0 the conversion table has rows for, lowest first.
std::vector<int> RectSides();

// No duct is enlarged past this many inches.
constexpr int MaxDuctSize = 240;

} // namespace plenara
