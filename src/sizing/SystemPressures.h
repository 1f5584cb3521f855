#pragma once
// The pressures of the system last sized or shown: its external static pressure,
// the component pressure losses, what is left for the ducts and the design friction
// rate. One instance; it is put back to zero with the core's state (ResetAppState()).
#include <QString>
#include <QStringList>
#include <QVariant>

namespace plenara {

struct SystemPressures {
    double SystemESP = 0, SystemCPL = 0, SystemASP = 0, SystemFR = 0;
};

SystemPressures& systemPressures();

// A system's component losses (CPL, their sum) and available static pressure (ASP =
// ESP - CPL) as its page shows them, its row stores them and its paper prints them:
// rounded to the most decimals typed in the ESP and the losses, so that no binary
// leftover shows, in plain decimal notation (0.8 - 0.7999909 is "0.0000091", never
// "9.1e-06"). The empty text when no number holds the value. The page, the sizing
// and the recalculation all take the ASP from here, so that they decide alike
// whether the system has a friction rate (FrictionRateOf).
QString CplText(const QString& esp, const QStringList& losses);
// ESP - CPL is exact at the decimals of the two texts, and those of a CPL from
// CplText are no more than its losses': rounding to them is rounding to the losses'.
QString AspText(const QString& esp, const QString& cpl);
// The same from the stored values of a system's row.
QString AspText(const QVariant& esp, const QVariant& cpl);
// A stored CPL as the page shows it and the row keeps it: in plain decimal notation
// at the decimals it is written with (an older "1e-05" reads "0.00001"); empty
// stays empty.
QString PressureText(const QVariant& stored);

} // namespace plenara
