// The sizing formulas of one duct. A fault here is a wrong duct size on every
// report, so the cases are the worked figures of the Manual D procedure, the
// rounding boundaries, and the inputs that once hung or crashed the sizing: a
// material without a factor, an empty or half-typed airflow box, a velocity limit
// of 0.
#include "core/AppState.h"
#include "core/Database.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "core/Schema.h"
#include "sizing/DuctSize.h"
#include "sizing/SystemPressures.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// ESP 0.5, CPL 0.25 and one runout path of 300 feet: friction rate 0.0833.
const char* const job300 = R"(
Node | Parent | Tag     | Name  | ESP | CPL  | Length | ftgtel | pipeTEL | PipePosTEL
0    | ~      | load    | Job   | ~   | ~    | ~      | ~      | ~       | ~
1    | 0      | system  | Main  | 0.5 | 0.25 | ~      | ~      | ~       | ~
2    | 1      | trunk   | T     | ~   | ~    | 20     | 0      | ~       | ~
3    | 2      | runout  | R     | ~   | ~    | ~      | 100    | 150     | 50
4    | 0      | trunk   | Stray | ~   | ~    | 10     | 10     | ~       | ~
5    | 0      | system  | Empty | 0.5 | 0.1  | ~      | ~      | ~       | ~
6    | 0      | system  | Choke | 0.3 | 0.3  | ~      | ~      | ~       | ~
7    | 6      | runout  | C     | ~   | ~    | ~      | 10     | 10      | 10
)";

// Widths 6, 8 and 10 get every column, width 7 gets no row at all, and width 12 is the one short
// row; the rectSide cases for a missing side and for empty columns rest on exactly this set.
void insertDiaconv(const QList<int>& widths)
{
    // Width 12 has its columns past 20 empty: an empty column never matches.
    for (int w : widths)
        InsertConversionRow(w, w == 12 ? 20 : DiaconvColumns);
}

} // namespace

// QtTest runs each private slot as a test and feeds a slot the rows of the _data slot with the
// same name. Each slot that reads the job opens its own DataRoot and inserts job300 again before
// it calls the sizing.
class TestDuctSize : public QObject {
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void roundDuctArea_data();
    void roundDuctArea();
    void sizeForMaxVelocity_data();
    void sizeForMaxVelocity();
    void frictionRate();
    void frictionRateWithoutSystem_data();
    void frictionRateWithoutSystem();
    void frictionRateAtTheEdge_data();
    void frictionRateAtTheEdge();
    void ductDiameter_data();
    void ductDiameter();
    void ductDiameterFailsOnBadKey();
    void rectSide_data();
    void rectSide();
};

// RoundUpTo keeps the given number of decimals and goes up only when the first digit past them is
// not 0. So 7.09 at 0 digits sees the 0 and stays 7, 7.1 sees the 1 and becomes 8, and 1.2309 at 2
// digits sees the 0 after 1.23. RoundTo goes to the nearest value with halves upward, so 2.5 gives
// 3 and -2.5 gives -2.
void TestDuctSize::rounding_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("digits");
    QTest::addColumn<double>("expected");
    QTest::newRow("up 7.1") << true << 7.1 << 0.0 << 8.0;
    QTest::newRow("up 7.09") << true << 7.09 << 0.0 << 7.0;
    QTest::newRow("up 7.05") << true << 7.05 << 0.0 << 7.0;
    QTest::newRow("up 7") << true << 7.0 << 0.0 << 7.0;
    QTest::newRow("up 1.2309") << true << 1.2309 << 2.0 << 1.23;
    QTest::newRow("up 1.231") << true << 1.231 << 2.0 << 1.24;
    // The same rule at the bottom of the range: 0.05 has 0 as its first decimal, so a tiny
    // computed size goes to 0, not to 1.
    QTest::newRow("up 0.05 gives size 0") << true << 0.05 << 0.0 << 0.0;
    // These three are the raw diameters of the ductDiameter rows, so the whole-inch sizes 6, 6 and
    // 10 there come from this rule.
    QTest::newRow("up 5.7") << true << 5.7 << 0.0 << 6.0;
    QTest::newRow("up 6.09") << true << 6.09 << 0.0 << 6.0;
    QTest::newRow("up 9.93") << true << 9.93 << 0.0 << 10.0;
    QTest::newRow("to 2.344") << false << 2.344 << 2.0 << 2.34;
    // As a double, 1.005 lies slightly below 1.005, and 1.005 x 100 rounded as a binary value
    // gives 100. The expected 1.01 pins RoundTo to the decimal value as written.
    QTest::newRow("to 1.005 (the 15-digit step)") << false << 1.005 << 2.0 << 1.01;
    QTest::newRow("to 57.456") << false << 57.456 << 2.0 << 57.46;
    QTest::newRow("to 2.5 halves up") << false << 2.5 << 0.0 << 3.0;
    QTest::newRow("to -2.5 towards the floor") << false << -2.5 << 0.0 << -2.0;
}

void TestDuctSize::rounding()
{
    QFETCH(bool, up);
    QFETCH(double, x);
    QFETCH(double, digits);
    QFETCH(double, expected);
    QCOMPARE(up ? RoundUpTo(x, digits) : RoundTo(x, digits), expected);
}

// CalcRoundDuctArea turns a diameter in inches into an area. QCOMPARE on doubles allows only a
// relative difference of about one part in 10^12, so any change to the formula's constants fails
// these rows. A diameter of 0 gives 0 and no error.
void TestDuctSize::roundDuctArea_data()
{
    QTest::addColumn<double>("dia");
    QTest::addColumn<double>("expected");
    QTest::newRow("5 inches") << 5.0 << 0.13641493055555555;
    QTest::newRow("6 inches") << 6.0 << 0.1964375;
    QTest::newRow("0") << 0.0 << 0.0;
}

void TestDuctSize::roundDuctArea()
{
    QFETCH(double, dia);
    QFETCH(double, expected);
    QCOMPARE(CalcRoundDuctArea(dia), expected);
}

// SizeForMaxVelocity takes dia by reference and adds one inch at a time until the velocity of cfm
// through it, rounded half to even to a whole number, is at most maxVel. It returns that diameter
// rounded half to even and leaves dia at the grown size. For example, 100 CFM gives 733 at 5
// inches, which is over 600, so dia grows to 6, where 509 passes and 6 is returned.
void TestDuctSize::sizeForMaxVelocity_data()
{
    QTest::addColumn<int>("cfm");
    QTest::addColumn<double>("dia");
    QTest::addColumn<int>("maxVel");
    QTest::addColumn<int>("expected");
    QTest::addColumn<double>("diaAfter");
    QTest::newRow("733 at 5, 509 at 6") << 100 << 5.0 << 600 << 6 << 6.0;
    QTest::newRow("1018 at 6, 748 at 7, 573 at 8") << 200 << 6.0 << 700 << 8 << 8.0;
    QTest::newRow("within the limit at once") << 100 << 6.0 << 600 << 6 << 6.0;
    // No growth happens here, so dia keeps its 6.5 and only the return value is rounded: 6.5 goes
    // down to 6 and 7.5 up to 8, each to the even neighbour.
    QTest::newRow("fraction kept, 6.5 gives 6") << 50 << 6.5 << 900 << 6 << 6.5;
    QTest::newRow("fraction kept, 7.5 gives 8") << 50 << 7.5 << 900 << 8 << 7.5;
    // Velocities that round to the limit pass.
    QTest::newRow("900.4 passes") << 100 << 4.51150359776735 << 900 << 5 << 4.51150359776735;
    // 900.5 rounds to the even 900 and passes at the first size, and 4.64 inches is returned as 5.
    QTest::newRow("900.5 rounds to 900, passes") << 106 << 4.64461932961915 << 900 << 5 << 4.64461932961915;
    // 901.5 rounds to 902, which is above 900, so one inch is added: dia ends at 5.898 and 6 is
    // returned.
    QTest::newRow("901.5 rounds to 902, grows") << 118 << 4.89775649621031 << 900 << 6 << 5.89775649621031;
    // Each failing case returns 0, and diaAfter shows dia left as it came in, even after growth up
    // to the cap fails a limit of 1 at 32767 CFM.
    QTest::newRow("diameter 0") << 100 << 0.0 << 900 << 0 << 0.0;
    QTest::newRow("airflow 0") << 0 << 6.0 << 900 << 0 << 6.0;
    QTest::newRow("negative airflow") << -100 << 6.0 << 900 << 0 << 6.0;
    // These never ended: no velocity is at or below a limit of 0.
    QTest::newRow("limit 0") << 100 << 6.0 << 0 << 0 << 6.0;
    QTest::newRow("negative limit") << 100 << 6.0 << -700 << 0 << 6.0;
    QTest::newRow("no size up to the cap passes") << 32767 << 6.0 << 1 << 0 << 6.0;
    QTest::newRow("infinite diameter") << 100 << qInf() << 900 << 0 << qInf();
}

// dia must be a named variable, because the call writes the grown diameter back into it and the
// second check reads it.
void TestDuctSize::sizeForMaxVelocity()
{
    QFETCH(int, cfm);
    QFETCH(double, dia);
    QFETCH(int, maxVel);
    QFETCH(int, expected);
    QFETCH(double, diaAfter);
    QCOMPARE(SizeForMaxVelocity(cfm, dia, maxVel), expected);
    QCOMPARE(dia, diaAfter);
}

void TestDuctSize::frictionRate()
{
    DataRoot root;
    root.openAll();
    InsertNodes(QString::fromUtf8(job300));
    // A runout, its bare number, its trunk and the system itself all lead to system 1, so each key
    // gives the same rate. SystemFR is reset to 0 first, so every pass must write it again.
    for (const QString& key : {QStringLiteral("n3"), QStringLiteral("3"), QStringLiteral("n2"), QStringLiteral("n1")}) {
        systemPressures().SystemFR = 0;
        QCOMPARE(CalcFrictionRate(key), 0.0833);
        QCOMPARE(systemPressures().SystemESP, 0.5);
        QCOMPARE(systemPressures().SystemCPL, 0.25);
        QCOMPARE(systemPressures().SystemASP, 0.25);
        QCOMPARE(systemPressures().SystemFR, 0.25 * 100 / 300);
    }
    // The walk stores the path on the way.
    QCOMPARE(NodeValue(3, QStringLiteral("totaltel")).toDouble(), 300.0);
}

// Each key reaches a rate of 0 by a different route: no system above trunk 4, no row 99, a key
// that is no node number (returned as 0, not raised), system 5 with no runout to give a longest
// TEL, and system 6, whose equal ESP and CPL of 0.3 leave an ASP of 0.
void TestDuctSize::frictionRateWithoutSystem_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("expected");
    QTest::newRow("a trunk under the root") << "n4" << 0.0;
    QTest::newRow("no such node") << "n99" << 0.0;
    QTest::newRow("nothing loaded") << "Text1" << 0.0;
    QTest::newRow("a system without runouts") << "n5" << 0.0;
    QTest::newRow("losses eat the pressure") << "n7" << 0.0;
}

void TestDuctSize::frictionRateWithoutSystem()
{
    QFETCH(QString, key);
    QFETCH(double, expected);
    DataRoot root;
    root.openAll();
    InsertNodes(QString::fromUtf8(job300));
    // The marker 42 is a value no sizing here produces, so any write to SystemFR shows in the
    // check below.
    systemPressures().SystemFR = 42;
    QCOMPARE(CalcFrictionRate(key), expected);
    // SystemFR is only set with a longest TEL.
    if (key != QLatin1String("n7"))
        QCOMPARE(systemPressures().SystemFR, 42.0);
}

// Each row sets system 1's ESP and CPL and runout 3's TEL. The rate is ASP x 100 / TEL, decided at
// 3 decimals with halves going to the even digit. For 0.79991, the ASP is 0.00009 and 0.00009 x
// 100 / 18 = 0.0005 exactly, which goes down to 0.000 and gives NoFriction. For 0.7999099, the ASP
// is 0.0000901 and the rate 0.00050055, which shows as 0.001 and sizes at 0.0005.
void TestDuctSize::frictionRateAtTheEdge_data()
{
    QTest::addColumn<QString>("esp");
    QTest::addColumn<QString>("cpl");
    QTest::addColumn<int>("tel");
    QTest::addColumn<QString>("shown"); // the rate at 3 decimals; empty: none
    QTest::addColumn<double>("sizing"); // CalcFrictionRate, 4 decimals
    QTest::addColumn<int>("none");
    QTest::newRow("0.5 less 0.25 over 300 ft") << "0.5" << "0.25" << 300 << "0.083" << 0.0833 << 0;
    // A binary leftover of ESP - CPL (9.000000000036e-06) once sized these at 0.0001.
    QTest::newRow("0.8 less 0.7999909 over 18 ft") << "0.8" << "0.7999909" << 18 << "" << 0.0 << int(NoFriction);
    QTest::newRow("0.8 less 0.799991 over 18 ft") << "0.8" << "0.799991" << 18 << "" << 0.0 << int(NoFriction);
    QTest::newRow("half of 0.001 rounds to the even 0")
        << "0.8" << "0.79991" << 18 << "" << 0.0 << int(NoFriction);
    QTest::newRow("just above half of 0.001") << "0.8" << "0.7999099" << 18 << "0.001" << 0.0005 << 0;
    // 0.001 x 100 / 80 = 0.00125: halves to even at 4 decimals too.
    QTest::newRow("half-way at 4 decimals") << "0.8" << "0.799" << 80 << "0.001" << 0.0012 << 0;
    // A CPL above the ESP leaves a negative ASP, which is reported as NoPressure rather than
    // NoFriction.
    QTest::newRow("0.8 less 0.8000000001") << "0.8" << "0.8000000001" << 18 << "" << 0.0 << int(NoPressure);
}

// One decision for the page, the sizing and the paper: the rate the page shows at
// 3 decimals, from the ASP as its box reads, is above 0; the ducts are sized with it
// at 4 decimals.
void TestDuctSize::frictionRateAtTheEdge()
{
    QFETCH(QString, esp);
    QFETCH(QString, cpl);
    QFETCH(int, tel);
    QFETCH(QString, shown);
    QFETCH(double, sizing);
    QFETCH(int, none);
    DataRoot root;
    root.openAll();
    InsertNodes(QString::fromUtf8(job300));
    app().JobDB.exec("UPDATE nodes SET ESP=?, CPL=? WHERE Node=1", {esp, cpl});
    // With ftgtel and PipePosTEL at 0, and trunk 2 adding no fittings, pipeTEL alone becomes the
    // runout's path and so the longest TEL of the system.
    app().JobDB.exec("UPDATE nodes SET ftgtel=0, PipePosTEL=0, pipeTEL=? WHERE Node=3", {tel});
    QCOMPARE(CalcFrictionRate(QStringLiteral("n3")), sizing);
    QCOMPARE(NoFrictionRate(QStringLiteral("n3")), none);
    // FrictionRateOf works from the ASP text and the TEL alone, with no node. It must agree with
    // CalcFrictionRate and NoFrictionRate on the same job in its shown text, its sizing rate and
    // its reason for no rate.
    const FrictionRate rate = FrictionRateOf(AspText(esp, cpl), tel);
    QCOMPARE(rate.text, shown);
    QCOMPARE(rate.sizing, sizing);
    QCOMPARE(rate.none, none);
    // The diameter is positive exactly when the page shows a rate, so no duct is sized from a rate
    // that the page reports as none.
    QCOMPARE(CalcDuctDiameter(QStringLiteral("n3"), QStringLiteral("300"), 1.0) > 0, !shown.isEmpty());
}

void TestDuctSize::ductDiameter_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<double>("rf");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("roundSize");
    QTest::newRow("100 CFM metal") << "n3" << "100" << 1.0 << 5.7 << 6.0;
    QTest::newRow("100 CFM duct board") << "n3" << "100" << 1.39 << 6.09 << 6.0;
    QTest::newRow("400 CFM metal") << "n3" << "400" << 1.0 << 9.93 << 10.0;
    QTest::newRow("bare node number") << "3" << "400" << 1.0 << 9.93 << 10.0;
    // Only the leading number of the box is read, after any spaces, so " 100 CFM" and "100." both
    // size as 100.
    QTest::newRow("leading number of the box") << "n3" << " 100 CFM" << 1.0 << 5.7 << 6.0;
    QTest::newRow("half-typed box") << "n3" << "100." << 1.0 << 5.7 << 6.0;
    // These raised an error or divided by zero; the duct now stays unsized.
    QTest::newRow("empty box") << "n3" << "" << 1.0 << 0.0 << 0.0;
    QTest::newRow("text box") << "n3" << "abc" << 1.0 << 0.0 << 0.0;
    QTest::newRow("lone point") << "n3" << "." << 1.0 << 0.0 << 0.0;
    QTest::newRow("negative airflow") << "n3" << "-100" << 1.0 << 0.0 << 0.0;
    QTest::newRow("unknown material") << "n3" << "100" << 0.0 << 0.0 << 0.0;
    QTest::newRow("negative factor") << "n3" << "100" << -1.39 << 0.0 << 0.0;
    QTest::newRow("infinite factor") << "n3" << "100" << qInf() << 0.0 << 0.0;
    QTest::newRow("factor not a number") << "n3" << "100" << qQNaN() << 0.0 << 0.0;
    QTest::newRow("airflow beyond a double") << "n3" << "1e999" << 1.0 << 0.0 << 0.0;
    // Here the job, not the inputs, leaves the duct unsized: there is no system above trunk 4, no
    // runout under system 5, and an ASP of 0 in system 6.
    QTest::newRow("no system") << "n4" << "100" << 1.0 << 0.0 << 0.0;
    QTest::newRow("no longest TEL") << "n5" << "100" << 1.0 << 0.0 << 0.0;
    QTest::newRow("friction rate 0") << "n7" << "100" << 1.0 << 0.0 << 0.0;
}

void TestDuctSize::ductDiameter()
{
    QFETCH(QString, key);
    QFETCH(QString, cfm);
    QFETCH(double, rf);
    QFETCH(double, expected);
    QFETCH(double, roundSize);
    DataRoot root;
    root.openAll();
    InsertNodes(QString::fromUtf8(job300));
    // The copy lets the last check prove that the key text comes back as it went in, whether a
    // bare number or prefixed with n.
    const QString keyBefore = key;
    const double d = CalcDuctDiameter(key, cfm, rf);
    QCOMPARE(d, expected);
    QCOMPARE(RoundUpTo(d, 0), roundSize);
    QCOMPARE(key, keyBefore);
}

// CalcFrictionRate returns 0 for a key such as Text1, but CalcDuctDiameter raises PlenaraError for
// a key that is not a node number.
void TestDuctSize::ductDiameterFailsOnBadKey()
{
    DataRoot root;
    root.openAll();
    InsertNodes(QString::fromUtf8(job300));
    // A key that is no node number reaches the caller's trap.
    QVERIFY_THROWS_EXCEPTION(PlenaraError, CalcDuctDiameter(QStringLiteral("custinfo"), QStringLiteral("100"), 1.0));
}

// GetRectSide looks in the conversion row for the given side and returns the smallest other side
// whose equivalent diameter is at least dia. A diameter of 9.8 is met by column 8 exactly, and
// 9.81 needs column 9. It returns 0 for side 0, for a side with no row, or when no column in the
// row reaches the diameter.
void TestDuctSize::rectSide_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<double>("dia");
    QTest::addColumn<int>("expected");
    QTest::newRow("exact match takes that column") << 10 << 9.8 << 8;
    QTest::newRow("just above a column") << 10 << 9.81 << 9;
    QTest::newRow("small diameter") << 8 << 3.0 << 2;
    QTest::newRow("side 0") << 0 << 6.0 << 0;
    QTest::newRow("no row for the side") << 7 << 6.0 << 0;
    QTest::newRow("diameter above the row") << 8 << 99.0 << 0;
    QTest::newRow("empty columns never match") << 12 << 20.0 << 0;
}

void TestDuctSize::rectSide()
{
    QFETCH(int, side);
    QFETCH(double, dia);
    QFETCH(int, expected);
    DataRoot root;
    root.openAll();
    insertDiaconv({6, 8, 10, 12});
    QCOMPARE(Huebscher(10, 8), 9.8); // the published figure
    QCOMPARE(GetRectSide(side, dia), expected);
}

QTEST_GUILESS_MAIN(TestDuctSize)
#include "testductsize.moc"
