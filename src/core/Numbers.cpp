#include "Numbers.h"
#include "Errors.h"

#include <algorithm>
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
// The leading number of a text as it is written: what strtod reads (sign, digits,
// one point, an exponent; blanks skipped), and the same as decimal digits scaled by
// a power of ten, so that it can be rounded as a person reads it.
struct WrittenNumber {
    std::string num;     // for strtod; empty when the text starts with no number
    bool negative = false;
    std::string digits;  // every digit, the point left out
    long exponent = 0;   // the value is digits x 10^exponent
};

// Exponents beyond this are past any double; they only have to stay finite here.
constexpr long ExponentBound = 100000;

WrittenNumber writtenNumber(const QString& text)
{
    WrittenNumber w;
    std::string& num = w.num;
    int i = 0;
    const int n = text.size();
    auto skip = [&] { while (i < n && isSkipped(text[i])) ++i; };
    skip();
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        w.negative = text[i] == QLatin1Char('-');
        num += char(text[i++].toLatin1());
    }
    bool digits = false, point = false;
    long fraction = 0;
    for (;; ++i) {
        skip();
        if (i >= n)
            break;
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            num += char(c.toLatin1());
            w.digits += char(c.toLatin1());
            digits = true;
            if (point)
                ++fraction;
        } else if (c == QLatin1Char('.') && !point) {
            num += '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits)
        return {};
    long exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E') || text[i] == QLatin1Char('d')
                  || text[i] == QLatin1Char('D'))) {
        int j = i + 1;
        std::string exp = "e";
        while (j < n && isSkipped(text[j])) ++j;
        bool below = false;
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) {
            below = text[j] == QLatin1Char('-');
            exp += char(text[j++].toLatin1());
        }
        bool expDigits = false;
        while (j < n && text[j].isDigit() && text[j].unicode() < 128) {
            exp += char(text[j].toLatin1());
            exponent = std::min(ExponentBound, exponent * 10 + (text[j].unicode() - '0'));
            ++j;
            expDigits = true;
        }
        if (expDigits)
            num += exp;
        else
            exponent = 0;
        if (below)
            exponent = -exponent;
    }
    w.exponent = exponent - fraction;
    return w;
}

// The leading number as strtod reads it: infinite when a double cannot hold it.
double leadingValue(const QString& text)
{
    const WrittenNumber w = writtenNumber(text);
    return w.num.empty() ? 0.0 : std::strtod(w.num.c_str(), nullptr);
}

// digits x 10^exponent / divisor, rounded half-even to whole units of 10^-decimals:
// the digits of that whole number, computed on the decimal digits themselves, so
// that an exact half is a half (no binary leftover tips it either way).
std::string roundedUnits(const std::string& digits, long exponent, qint64 divisor, int decimals)
{
    long shift = exponent + decimals; // the units are digits x 10^shift / divisor
    std::string n = digits;
    if (shift > 0) {
        n.append(size_t(shift), '0');
        shift = 0;
    }
    std::string q;
    q.reserve(n.size());
    __int128 rem = 0;
    for (char c : n) {
        const __int128 cur = rem * 10 + (c - '0');
        q.push_back(char('0' + int(cur / divisor)));
        rem = cur % divisor;
    }
    // The units are (q + rem / divisor) x 10^shift: keep q's digits above the shift,
    // and compare what is dropped with a half.
    int beyondHalf = 0; // -1 below, 0 exactly a half, 1 above
    if (shift == 0) {
        const __int128 twice = rem * 2;
        beyondHalf = twice < divisor ? -1 : twice > divisor ? 1 : 0;
    } else {
        const size_t drop = size_t(-shift);
        std::string low = q.size() >= drop ? q.substr(q.size() - drop) : std::string(drop - q.size(), '0') + q;
        q = q.size() > drop ? q.substr(0, q.size() - drop) : std::string("0");
        const int c = low.compare(std::string("5") + std::string(drop - 1, '0'));
        beyondHalf = c < 0 ? -1 : c > 0 ? 1 : rem > 0 ? 1 : 0;
    }
    const bool odd = (q.back() - '0') % 2 == 1;
    if (beyondHalf > 0 || (beyondHalf == 0 && odd)) {
        int k = int(q.size()) - 1;
        while (k >= 0 && q[size_t(k)] == '9')
            q[size_t(k--)] = '0';
        if (k < 0)
            q.insert(q.begin(), '1');
        else
            ++q[size_t(k)];
    }
    const size_t first = q.find_first_not_of('0');
    return first == std::string::npos ? std::string() : q.substr(first);
}

// Whole units of 10^-decimals written as a decimal number without trailing zeros.
QString plainText(bool negative, const std::string& units, int decimals)
{
    if (units.empty())
        return QStringLiteral("0");
    std::string all = units;
    if (all.size() <= size_t(decimals))
        all.insert(0, size_t(decimals) + 1 - all.size(), '0');
    std::string whole = all.substr(0, all.size() - size_t(decimals));
    std::string fraction = all.substr(all.size() - size_t(decimals));
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    QString out = QString::fromLatin1(negative ? "-" : "") + QString::fromLatin1(whole);
    if (!fraction.empty())
        out += QLatin1Char('.') + QString::fromLatin1(fraction);
    // Past 15 whole digits no one writes it out: the shortest text, as NumText, so
    // that it keeps within a text column.
    if (whole.size() > 15)
        return NumText(std::strtod(out.toLatin1().constData(), nullptr));
    return out;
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

int DecimalsOf(const QString& text)
{
    const WrittenNumber w = writtenNumber(text);
    return w.num.empty() ? 0 : int(std::clamp(-w.exponent, 0L, ExponentBound));
}

QString DecimalQuotient(const QString& number, int shift, qint64 divisor, int decimals)
{
    const WrittenNumber w = writtenNumber(number);
    if (divisor <= 0)
        return {};
    if (w.num.empty())
        return QStringLiteral("0");
    decimals = std::max(decimals, 0);
    const long exponent = std::clamp(w.exponent + shift, -ExponentBound, ExponentBound);
    return plainText(w.negative, roundedUnits(w.digits, exponent, divisor, decimals), decimals);
}

QString DecimalText(double x, int decimals)
{
    if (!std::isfinite(x))
        return {};
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return DecimalQuotient(QString::fromLatin1(buf), 0, 1, decimals);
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
