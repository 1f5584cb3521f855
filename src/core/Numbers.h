#pragma once
// The one set of number helpers. Stored values are read by their leading number,
// whole numbers are 16-bit with halves to even, and doubles are written as their
// shortest text of at most 15 significant digits. Nothing else parses numbers.
#include <QString>
#include <QVariant>
#include <cstdint>

namespace plenara {

// The number at the start of a text: blanks, tabs and line feeds are skipped, a point
// is the decimal separator, an exponent is allowed; no number at the start gives 0.
double LeadingNumber(const QString& text);
// The same for a text the user entered, except that a number too large for a double
// to hold (a paste of 400 nines) gives an infinity of its sign, never 0, so that no
// range test takes it for 0.
double TypedNumber(const QString& text);
// The same for a stored value: Null and empty read 0; a stored double is taken at 15
// significant digits, as its text would be.
double LeadingNumber(const QVariant& value);
// True when the text (or stored value) begins with a number, blanks skipped.
bool StartsWithNumber(const QVariant& value);
// True when a stored value is Null or the empty text.
bool IsEmptyValue(const QVariant& value);

// Rounds to the nearest whole number, halves to the even neighbour.
double RoundHalfEven(double x);
// Rounds to d decimals, halves to even, on the value taken at 15 significant digits.
double RoundHalfEven(double x, int decimals);
// Converts to a 16-bit integer, halves to even; out of range raises an overflow error.
std::int16_t ToInt16(double x);
// The same for a stored value read by its leading number.
std::int16_t ToInt16(const QVariant& value);

// The value at 15 significant digits (as its text would read back).
double At15(double x);
// Shortest text of at most 15 significant digits: 0.1 + 0.2 gives "0.3".
QString NumText(double x);
// A value the program computed, at ComputedDigits significant digits: what is left of
// binary arithmetic below them is dropped (0.8 - 0.71 is 0.09).
double AtComputed(double x);
// The text of a value the program computed, as a person writes it: 0.8 - 0.71 gives
// "0.09", 100.1 - 100 gives "0.1"; a value a double cannot hold gives the empty text.
// Typed and stored values keep their 15 digits through NumText.
QString ComputedText(double x);
// A typed number's text as a text column of width characters keeps it: the text
// itself when it fits, else the number's shortest text ("50" for 400 zeros and
// "50"). A text too large to hold stays as it is for the caller to refuse.
QString FitNumberText(const QString& typed, int width);
// The decimals a number's text is written with: "0.7999909" 7, "0.80" 2, "12" 0,
// "5e-05" 5; 0 when it starts with no number.
int DecimalsOf(const QString& text);
// The value of a number's text times 10^shift over divisor (above 0), rounded half-
// even to `decimals` places on its decimal digits as written, so that an exact half
// is one (0.0005 to 3 places is 0), in plain decimal notation without trailing
// zeros: "0.0000091", never "9.1e-06"; a value past 15 whole digits (1e+300) as
// NumText writes it. A text with no number reads 0; the empty text for a divisor
// of 0 or less.
QString DecimalQuotient(const QString& number, int shift, qint64 divisor, int decimals);
// A computed value at 15 significant digits, rounded half-even to `decimals` places
// and written as DecimalQuotient writes it: 0.8 - 0.7999909 to 7 places is
// "0.0000091". The empty text for a value a double cannot hold.
QString DecimalText(double x, int decimals);
// True when a stored value begins with a number past what a double holds (400
// digits brought in from elsewhere); Null, empty and non-numeric texts are not.
bool PastDouble(const QVariant& value);

} // namespace plenara
