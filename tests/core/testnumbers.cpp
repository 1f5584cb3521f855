// Every stored number passes through these helpers, so a fault here would show up
// as a wrong duct size or a lost value. Cases follow how the Windows-era program
// read and wrote numbers: leading number, halves to even, 15 significant digits.
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Version.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace plenara;

class TestNumbers : public QObject {
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void storedValues();
    void at15_data();
    void at15();
    void roundHalfEven_data();
    void roundHalfEven();
    void toInt16_data();
    void toInt16();
    void numText_data();
    void numText();
    void computedText_data();
    void computedText();
    void decimalText_data();
    void decimalText();
    void decimalsOf_data();
    void decimalsOf();
    void versionDigits_data();
    void versionDigits();
};

// LeadingNumber reads a stored text, TypedNumber a typed one: both skip leading whitespace, drop
// blanks inside ("1 2 3" is 123) and stop at the first character that cannot continue the number
// (a comma, a second point, letters); no digits read as 0.
void TestNumbers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("typed"); // TypedNumber
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty") << "" << 0.0 << 0.0;
    QTest::newRow("plain") << "110" << 110.0 << 110.0;
    QTest::newRow("decimal") << "0.25" << 0.25 << 0.25;
    QTest::newRow("leading blanks") << "  12.5" << 12.5 << 12.5;
    QTest::newRow("tab and line feed") << "\t\n7" << 7.0 << 7.0;
    QTest::newRow("blanks inside") << "1 2 3" << 123.0 << 123.0;
    QTest::newRow("trailing text") << "110 CFM" << 110.0 << 110.0;
    QTest::newRow("no number") << "abc" << 0.0 << 0.0;
    QTest::newRow("half typed") << "." << 0.0 << 0.0;
    QTest::newRow("minus") << "-4.5" << -4.5 << -4.5;
    QTest::newRow("comma is not a separator") << "1,5" << 1.0 << 1.0;
    QTest::newRow("exponent") << "1.5E2" << 150.0 << 150.0;
    QTest::newRow("second point ends") << "1.2.3" << 1.2 << 1.2;
    QTest::newRow("point first") << ".5" << 0.5 << 0.5;
    // Past what a double holds: a stored text reads 0 as before, a typed one is
    // infinite so that every range refuses it.
    QTest::newRow("400 nines") << QString(400, QLatin1Char('9')) << 0.0 << inf;
    QTest::newRow("minus 400 nines") << QStringLiteral("-") + QString(400, QLatin1Char('9')) << 0.0 << -inf;
    QTest::newRow("exponent past a double") << "1e400" << 0.0 << inf;
    // 300 nines still fit a double and round to 1e300.
    QTest::newRow("300 nines") << QString(300, QLatin1Char('9')) << 1e300 << 1e300;
    // Below the smallest double both read 0, not an infinity.
    QTest::newRow("below the smallest double") << "1e-400" << 0.0 << 0.0;
}

void TestNumbers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(double, typed);
    QCOMPARE(LeadingNumber(text), expected);
    QCOMPARE(TypedNumber(text), typed);
}

void TestNumbers::storedValues()
{
    QCOMPARE(LeadingNumber(QVariant()), 0.0);
    QCOMPARE(LeadingNumber(QVariant(QString())), 0.0);
    QCOMPARE(LeadingNumber(QVariant(42)), 42.0);
    // A stored double reads as its 15-digit text would.
    QCOMPARE(LeadingNumber(QVariant(0.1 + 0.2)), 0.3);
    // Whole numbers too: 15 digits stay, a 16th is rounded away (compared exactly,
    // not within QCOMPARE's tolerance).
    QVERIFY(LeadingNumber(QVariant(999999999999999.0)) == 999999999999999.0);
    QVERIFY(LeadingNumber(QVariant(1234567890123456.0)) == 1234567890123460.0);
    QVERIFY(LeadingNumber(QVariant(-1234567890123456.0)) == -1234567890123460.0);
    // Only a null value and an empty text count as empty; the text "0" and the integer 0 are
    // values.
    QVERIFY(IsEmptyValue(QVariant()));
    QVERIFY(IsEmptyValue(QVariant(QString(""))));
    QVERIFY(!IsEmptyValue(QVariant(QString("0"))));
    QVERIFY(!IsEmptyValue(QVariant(0)));
}

// Whole numbers below 10^15 skip the text round trip; on either side of that bound
// the value must be what 15 significant digits make of it.
void TestNumbers::at15_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("expected");
    QTest::newRow("zero") << 0.0 << 0.0;
    // The sign of a zero must come through.
    QTest::newRow("negative zero") << -0.0 << -0.0;
    QTest::newRow("whole") << 42.0 << 42.0;
    QTest::newRow("negative whole") << -42.0 << -42.0;
    QTest::newRow("fifteen digits") << 123456789012345.0 << 123456789012345.0;
    QTest::newRow("10^15 - 1") << 999999999999999.0 << 999999999999999.0;
    QTest::newRow("-(10^15 - 1)") << -999999999999999.0 << -999999999999999.0;
    // Not whole, so it goes through 15 significant digits and rounds up to exactly 1e15.
    QTest::newRow("just below 10^15, not whole") << 999999999999999.875 << 1e15;
    QTest::newRow("-(just below 10^15), not whole") << -999999999999999.875 << -1e15;
    QTest::newRow("10^15") << 1e15 << 1e15;
    QTest::newRow("-10^15") << -1e15 << -1e15;
    // 1000000000000001 has 16 digits; 15 keep 100000000000000, giving 1e15.
    QTest::newRow("10^15 + 1") << 1000000000000001.0 << 1e15;
    QTest::newRow("-(10^15 + 1)") << -1000000000000001.0 << -1e15;
    // The 16th digit 6 rounds the 15th up, giving 1000000000000010.
    QTest::newRow("10^15 + 6") << 1000000000000006.0 << 1000000000000010.0;
    // 2^53 is 9007199254740992; 15 digits keep 900719925474099, so the last digit becomes 0.
    QTest::newRow("2^53") << 9007199254740992.0 << 9007199254740990.0;
    QTest::newRow("fraction") << 0.1 + 0.2 << 0.3;
    QTest::newRow("negative fraction") << -(0.1 + 0.2) << -0.3;
    QTest::newRow("half") << 2.5 << 2.5;
}

void TestNumbers::at15()
{
    QFETCH(double, x);
    QFETCH(double, expected);
    const double got = At15(x);
    // Exactly, sign of zero included: QCOMPARE allows a tolerance.
    QVERIFY2(got == expected && std::signbit(got) == std::signbit(expected),
             qPrintable(QString::number(got, 'g', 17) + QLatin1String(" != ") + QString::number(expected, 'g', 17)));
}

// Ties go to the even last digit: 0.125 to 0.12, 2.5 to 2, 3.5 to 4, -2.5 to -2. The friction rate
// 0.5*100/600 is 0.08333…, which gives 0.0833.
void TestNumbers::roundHalfEven_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.125 to 2") << 0.125 << 2 << 0.12;
    QTest::newRow("0.135 to 2") << 0.135 << 2 << 0.14;
    QTest::newRow("2.5 to 0") << 2.5 << 0 << 2.0;
    QTest::newRow("3.5 to 0") << 3.5 << 0 << 4.0;
    QTest::newRow("-2.5 to 0") << -2.5 << 0 << -2.0;
    QTest::newRow("friction rate") << 0.5 * 100 / 600 << 4 << 0.0833;
    QTest::newRow("diameter") << 5.70449 << 2 << 5.7;
}

void TestNumbers::roundHalfEven()
{
    QFETCH(double, x);
    QFETCH(int, decimals);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(x, decimals), expected);
}

// The value is rounded half to even first, then checked against -32768 to 32767; 32767.5 rounds to
// 32768 and throws. Overflow rows leave expected unused.
void TestNumbers::toInt16_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("overflow");
    QTest::newRow("150.5 to even") << 150.5 << 150 << false;
    QTest::newRow("151.5 to even") << 151.5 << 152 << false;
    QTest::newRow("largest") << 32767.0 << 32767 << false;
    QTest::newRow("smallest") << -32768.0 << -32768 << false;
    QTest::newRow("32767.5 overflows") << 32767.5 << 0 << true;
    QTest::newRow("40000 overflows") << 40000.0 << 0 << true;
}

void TestNumbers::toInt16()
{
    QFETCH(double, x);
    QFETCH(int, expected);
    QFETCH(bool, overflow);
    if (overflow) {
        QVERIFY_THROWS_EXCEPTION(PlenaraError, ToInt16(x));
    } else {
        QCOMPARE(int(ToInt16(x)), expected);
    }
}

// NumText writes up to 15 significant digits, so 0.1 + 0.2 shows 0.3 and 1/3 shows fifteen 3s.
void TestNumbers::numText_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sum shows 0.3") << 0.1 + 0.2 << "0.3";
    QTest::newRow("whole") << 70.0 << "70";
    QTest::newRow("half") << 52.5 << "52.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
    QTest::newRow("negative") << -0.25 << "-0.25";
}

void TestNumbers::numText()
{
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(NumText(x), expected);
}

// A computed value reads as a person writes it, where NumText keeps the leftover.
void TestNumbers::computedText_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    // 0.8 - 0.71 holds a leftover in the double; ComputedText drops it and writes 0.09.
    QTest::newRow("0.8 - 0.71") << 0.8 - 0.71 << "0.09";
    QTest::newRow("0.8 - 0.86") << 0.8 - 0.86 << "-0.06";
    QTest::newRow("100.1 - 100") << 100.1 - 100 << "0.1";
    QTest::newRow("0.6 - 0.54") << 0.6 - 0.54 << "0.06";
    // The rows fit ten significant digits: 1/3 gives ten 3s and 12345678901 loses its eleventh
    // digit, giving 12345678900.
    QTest::newRow("third") << 1.0 / 3 << "0.3333333333";
    QTest::newRow("whole past ten digits") << 12345678901.0 << "12345678900";
    QTest::newRow("negative zero") << -0.0 << "0";
    // An overflowed value and NaN both give an empty text.
    QTest::newRow("past a double") << 1e307 * 100 << "";
    QTest::newRow("not a number") << std::nan("") << "";
}

void TestNumbers::computedText()
{
    QFETCH(double, x);
    QFETCH(QString, expected);
    QCOMPARE(ComputedText(x), expected);
    if (!expected.isEmpty())
        QCOMPARE(AtComputed(x), LeadingNumber(expected));
}

void TestNumbers::decimalText_data()
{
    // A text and a shift and divisor for DecimalQuotient; or, with divisor 0, the
    // double of the text's difference "a-b" for DecimalText.
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("divisor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // The doubles' difference is not exactly 0.0000091; DecimalText rounds it at 7 decimals to
    // that text.
    QTest::newRow("0.8 - 0.7999909 at 7") << "0.8-0.7999909" << 0 << 0 << 7 << "0.0000091";
    QTest::newRow("0.8 - 0.8000000001 at 10") << "0.8-0.8000000001" << 0 << 0 << 10 << "-0.0000000001";
    QTest::newRow("0.8 - 0.71 at 2") << "0.8-0.71" << 0 << 0 << 2 << "0.09";
    // A zero difference is written without a minus.
    QTest::newRow("0.8 - 0.8 at 1, no minus") << "0.8-0.8" << 0 << 0 << 1 << "0";
    QTest::newRow("0.00001 - 0 at 5") << "0.00001-0" << 0 << 0 << 5 << "0.00001";
    QTest::newRow("1000000.8 - 0.7 at 1") << "1000000.8-0.7" << 0 << 0 << 1 << "1000000.1";
    // On the decimal digits: an exact half is a half.
    QTest::newRow("0.00009 x 100 / 18 at 3: half of 0.001") << "0.00009" << 2 << 18 << 3 << "0";
    QTest::newRow("0.0000901 x 100 / 18 at 3") << "0.0000901" << 2 << 18 << 3 << "0.001";
    QTest::newRow("0.0000901 x 100 / 18 at 4") << "0.0000901" << 2 << 18 << 4 << "0.0005";
    QTest::newRow("0.0015 at 3, half to even up") << "0.0015" << 0 << 1 << 3 << "0.002";
    QTest::newRow("0.0125 at 3, half to even down") << "0.0125" << 0 << 1 << 3 << "0.012";
    // 0.09 × 100 / 144 is 0.0625, a half, so it goes to the even 0.062.
    QTest::newRow("0.09 x 100 / 144 at 3") << "0.09" << 2 << 144 << 3 << "0.062";
    QTest::newRow("0.0000091 x 100 / 18 at 4") << "0.0000091" << 2 << 18 << 4 << "0.0001";
    QTest::newRow("a third at 4") << "1" << 0 << 3 << 4 << "0.3333";
    // 9.9996 at 3 decimals carries to 10.000, written as 10 with no trailing zeros.
    QTest::newRow("carry into a new digit") << "9.9996" << 0 << 1 << 3 << "10";
    QTest::newRow("exponent form read") << "5.055555556e-05" << 0 << 1 << 5 << "0.00005";
    QTest::newRow("whole number") << "250" << 2 << 200 << 3 << "125";
    QTest::newRow("below 0") << "-0.06" << 2 << 80 << 3 << "-0.075";
    QTest::newRow("a little below 0 rounds to 0") << "-0.0000000001" << 2 << 80 << 3 << "0";
    QTest::newRow("fifteen whole digits written out") << "123456789012345.6" << 0 << 1 << 0 << "123456789012346";
    QTest::newRow("past fifteen whole digits as NumText") << "1e300" << 0 << 1 << 3 << "1e+300";
    QTest::newRow("no number") << "abc" << 0 << 1 << 3 << "0";
    QTest::newRow("divisor 0") << "1" << 0 << -1 << 3 << "";
}

void TestNumbers::decimalText()
{
    QFETCH(QString, number);
    QFETCH(int, shift);
    QFETCH(int, divisor);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    // Divisor 0 rows hold "a-b": the text before the first '-' is a and the rest is b, so a must
    // not be negative.
    if (divisor == 0) {
        const double a = LeadingNumber(number.section(QLatin1Char('-'), 0, 0));
        const double b = LeadingNumber(number.section(QLatin1Char('-'), 1));
        QCOMPARE(DecimalText(a - b, decimals), expected);
        return;
    }
    // A negative divisor in the table reaches DecimalQuotient as 0, since 0 in the table selects
    // the DecimalText path above; that row expects an empty text.
    QCOMPARE(DecimalQuotient(number, shift, divisor < 0 ? 0 : divisor, decimals), expected);
}

// The major number takes two digits and the minor and revision one each: 17.1.0 gives "1710",
// 8.2.5 gives "0825".
void TestNumbers::versionDigits_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("17.1.0") << 17 << 1 << 0 << "1710";
    QTest::newRow("8.2.5") << 8 << 2 << 5 << "0825";
}

void TestNumbers::versionDigits()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, revision);
    QFETCH(QString, expected);
    QCOMPARE(VersionDigits(major, minor, revision), expected);
}

// Counts digits after the point, less the exponent, never below 0: "5e-05" gives 0 + 5 = 5,
// "1.25e1" gives 2 - 1 = 1, and "1.5E3" gives 1 - 3, held at 0. A typed trailing zero counts.
void TestNumbers::decimalsOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decimals");
    QTest::newRow("seven") << "0.7999909" << 7;
    QTest::newRow("trailing zero typed") << "0.80" << 2;
    QTest::newRow("whole") << "12" << 0;
    QTest::newRow("point only") << "3." << 0;
    QTest::newRow("exponent") << "5e-05" << 5;
    QTest::newRow("exponent and fraction") << "1.25e1" << 1;
    QTest::newRow("exponent past the fraction") << "1.5E3" << 0;
    QTest::newRow("minus") << "-0.5" << 1;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("no number") << "abc" << 0;
}

void TestNumbers::decimalsOf()
{
    QFETCH(QString, text);
    QFETCH(int, decimals);
    QCOMPARE(DecimalsOf(text), decimals);
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "testnumbers.moc"
