/*
 * Holds the one shared SystemPressures instance and turns a system's pressure texts into the CPL,
 * ASP and stored-CPL texts its page shows. Each result is rounded to the most decimals among its
 * inputs (DecimalsOf, DecimalText). Stored QVariants are first made into text, so stored values
 * and typed text take the same path.
 */
#include "SystemPressures.h"
#include "core/AppState.h"
#include "core/Numbers.h"

#include <algorithm>

namespace plenara {

SystemPressures& systemPressures()
{
    static SystemPressures pressures;
    // Runs once, on the first call: it registers a reset that puts the instance back to all zeros
    // with the app state, and the comma operator lets that registration initialise a static bool.
    static const bool resetWithApp = (OnResetAppState([] { pressures = SystemPressures{}; }), true);
    (void)resetWithApp;
    return pressures;
}

QString CplText(const QString& esp, const QStringList& losses)
{
    // The ESP's decimals count as well, so for ESP "0.5" and losses "0.1" and "0.25" the decimals
    // are 2 and the sum 0.35 shows as "0.35".
    int decimals = DecimalsOf(esp);
    double sum = 0;
    for (const QString& loss : losses) {
        decimals = std::max(decimals, DecimalsOf(loss));
        sum += LeadingNumber(loss);
    }
    return DecimalText(sum, decimals);
}

QString AspText(const QString& esp, const QString& cpl)
{
    return DecimalText(LeadingNumber(esp) - LeadingNumber(cpl), std::max(DecimalsOf(esp), DecimalsOf(cpl)));
}

namespace {
// A stored value's text; a stored double as its 15-digit text.
QString storedText(const QVariant& v)
{
    if (IsEmptyValue(v))
        return {};
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float ? NumText(v.toDouble()) : v.toString();
}
} // namespace

QString AspText(const QVariant& esp, const QVariant& cpl)
{
    return AspText(storedText(esp), storedText(cpl));
}

QString PressureText(const QVariant& stored)
{
    const QString text = storedText(stored);
    // Dividing by 1 at the text's own decimals rewrites a stored "1e-05" as "0.00001".
    return text.isEmpty() ? text : DecimalQuotient(text, 0, 1, DecimalsOf(text));
}

} // namespace plenara
