#include "Numbers.h"
#include "Errors.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace plenara {

namespace {
bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
} // namespace

namespace {
// The leading number as strtod reads it: infinite when a double cannot hold it.
double leadingValue(const QString& text)
{
    // Collect sign, digits, one point and an exponent, skipping blanks anywhere.
    std::string num;
    int i = 0;
    const int n = text.size();
    auto skip = [&] { while (i < n && isSkipped(text[i])) ++i; };
    skip();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        num += char(text[i++].toLatin1());
    bool digits = false, point = false;
    for (;; ++i) {
        skip();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            num += char(c.toLatin1());
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            num += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E') || text[i] == QLatin1Char('d')
                  || text[i] == QLatin1Char('D'))) {
        int j = i + 1;
        std::string exp = "e";
        while (j < n && isSkipped(text[j])) ++j;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+')))
            exp += char(text[j++].toLatin1());
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            exp += char(text[j++].toLatin1());
            expDigits = true;
        }
        if (expDigits)
            num += exp;
    }
    return std::strtod(num.c_str(), nullptr);
}
} // namespace

double LeadingNumber(const QString& text)
{
    const double v = leadingValue(text);
    return std::isfinite(v) ? v : 0.0;
}

double TypedNumber(const QString& text)
{
    return leadingValue(text);
}

bool StartsWithNumber(const QVariant& value)
{
    if (IsEmptyValue(value))
        return false;
    if (value.typeId() != QMetaType::QString)
        return true;
    const QString t = value.toString();
    int i = 0;
    while (i < t.size() && isSkipped(t[i]))
        ++i;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    if (i < t.size() && t[i] == QLatin1Char('.'))
        ++i;
    return i < t.size() && t[i].isDigit() && t[i].unicode() < 128;
}

bool IsEmptyValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    return value.typeId() == QMetaType::QString && value.toString().isEmpty();
}

double LeadingNumber(const QVariant& value)
{
    if (IsEmptyValue(value))
        return 0.0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return At15(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return double(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? -1.0 : 0.0;
    default:
        return LeadingNumber(value.toString());
    }
}

double RoundHalfEven(double x)
{
    return std::nearbyint(x); // default rounding mode is to nearest, ties to even
}

double RoundHalfEven(double x, int decimals)
{
    const double p = std::pow(10.0, decimals);
    return RoundHalfEven(At15(At15(x) * p)) / p;
}

std::int16_t ToInt16(double x)
{
    const double r = RoundHalfEven(x);
    if (!std::isfinite(r) || r < -32768.0 || r > 32767.0)
        throw PlenaraError(err::Overflow, QStringLiteral("Overflow"));
    return std::int16_t(r);
}

std::int16_t ToInt16(const QVariant& value)
{
    return ToInt16(LeadingNumber(value));
}

namespace {
constexpr double tenTo(int n)
{
    double p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// The value as its text of Digits significant digits reads back.
template <int Digits>
double atDigits(double x)
{
    if (!std::isfinite(x) || x == 0.0)
        return x;
    // A whole number of at most Digits digits reads back unchanged. Most values are
    // whole, and the text round trip is costly.
    constexpr double wholeBelow = tenTo(Digits);
    if (std::abs(x) < wholeBelow && x == std::trunc(x))
        return x;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*e", Digits - 1, x);
    return std::strtod(buf, nullptr);
}

// A computed value is shown, stored and printed at 10 significant digits: far more
// than any entry of a duct design carries, and far fewer than the 15 at which the
// leftovers of a subtraction (0.0900000000000001) still show.
constexpr int ComputedDigits = 10;
} // namespace

double At15(double x)
{
    return atDigits<15>(x);
}

QString NumText(double x)
{
    if (x == 0.0)
        return QStringLiteral("0");
    return QString::number(x, 'g', 15);
}

double AtComputed(double x)
{
    return atDigits<ComputedDigits>(x);
}

QString ComputedText(double x)
{
    if (!std::isfinite(x))
        return {};
    return NumText(AtComputed(x));
}

QString FitNumberText(const QString& typed, int width)
{
    if (typed.size() <= width)
        return typed;
    const double v = TypedNumber(typed);
    return std::isfinite(v) ? NumText(v) : typed;
}

bool PastDouble(const QVariant& value)
{
    if (IsEmptyValue(value))
        return false;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return !std::isfinite(value.toDouble());
    case QMetaType::QString:
        return !std::isfinite(leadingValue(value.toString()));
    default:
        return false;
    }
}

} // namespace plenara
