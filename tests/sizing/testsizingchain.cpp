// The one sizing chain of the four duct kinds. Faults it guards against: a duct
// that cannot be sized keeping the velocity, final size and width of an earlier
// airflow; a diameter below 0.1 inch dividing by a zero area; an airflow or height
// above 32767 wrapping or ending in an unhandled overflow; a kind sized against
// another kind's velocity limit or taking its width from the wrong diameter; a Duct
// Width of 0 at a height above 0 without its reason, or sent to a taller height
// that reaches the size no better.
#include "core/Schema.h"
#include "sizing/SizingChain.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::DuctKind)

namespace {

// ESP 0.5, CPL 0.25 and one runout path of 300 feet: friction rate 0.0833.
// System 5 has no runouts, so no friction rate.
const char* const job = R"(
Node | Parent | Tag     | Name  | ESP | CPL  | Length | ftgtel | pipeTEL | PipePosTEL
0    | ~      | load    | Job   | ~   | ~    | ~      | ~      | ~       | ~
1    | 0      | system  | Main  | 0.5 | 0.25 | ~      | ~      | ~       | ~
2    | 1      | trunk   | T     | ~   | ~    | 20     | 0      | ~       | ~
3    | 2      | runout  | R     | ~   | ~    | ~      | 100    | 150     | 50
5    | 0      | system  | Empty | 0.5 | 0.1  | ~      | ~      | ~       | ~
6    | 5      | trunk   | T2    | ~   | ~    | 20     | 0      | ~       | ~
)";

void setAllLimits(int v)
{
    SettingsCache& c = app().cache;
    c.MaxSaMainVel = c.MaxSaRoomVel = c.MaxRaMainVel = c.MaxRaRoomVel = v;
}

} // namespace

class TestSizingChain : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void chain_data();
    void chain();
    void eachKindItsOwnLimit();
    void widthAlone_data();
    void widthAlone();
    void widthZeroExplained_data();
    void widthZeroExplained();
    void rawDiameterReachedByATallerHeight();

private:
    std::unique_ptr<DataRoot> m_root;
};

void TestSizingChain::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
    InsertNodes(QString::fromLatin1(job));
    // Height 8 of the conversion table: sides 9, 10, 11 and 13 hold 9.3, 9.8, 10.2 and 11.1.
    InsertConversionRow(8);
}

void TestSizingChain::cleanup()
{
    m_root.reset();
}

void TestSizingChain::chain_data()
{
    QTest::addColumn<DuctKind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("cfm");
    QTest::addColumn<double>("rf");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("limit");
    // round | velocity | final | width | refused
    QTest::addColumn<QString>("want");

    const auto st = DuctKind::SupplyTrunk, sr = DuctKind::SupplyRunout, rt = DuctKind::ReturnTrunk,
               rr = DuctKind::ReturnRunout;
    // 300 CFM: D 8.85, Round 9, 679 fpm.
    QTest::newRow("at the limit: final = round, width for D") << st << "n2" << "300" << 1.0 << "8" << 679
                                                              << "9|679|9|9|";
    QTest::newRow("one over the limit: enlarged, width for final") << st << "n2" << "300" << 1.0 << "8" << 678
                                                                   << "9|679|10|11|";
    // 350 CFM: D 9.42, Round 10, 641 fpm; side for D is 10, for 10 inches 11.
    QTest::newRow("supply runout: width for D") << sr << "n2" << "350" << 1.0 << "8" << 900 << "10|641|10|10|";
    QTest::newRow("return trunk: width for D") << rt << "n2" << "350" << 1.0 << "8" << 900 << "10|641|10|10|";
    QTest::newRow("return runout: width for final") << rr << "n2" << "350" << 1.0 << "8" << 900 << "10|641|10|11|";
    QTest::newRow("enlarged to 11: width for 11") << st << "n2" << "350" << 1.0 << "8" << 640 << "10|641|11|13|";
    QTest::newRow("height 0: width 0") << st << "n2" << "300" << 1.0 << "0" << 900 << "9|679|9|0|";
    for (DuctKind k : {st, sr, rt, rr}) {
        const QByteArray n = QByteArray::number(int(k));
        QTest::newRow("D = 0, no friction rate " + n) << k << "n6" << "300" << 1.0 << "8" << 900 << "0||||";
        QTest::newRow("airflow 0 " + n) << k << "n2" << "0" << 1.0 << "8" << 900 << "0||||";
        QTest::newRow("D below 0.1: round 0, no division " + n) << k << "n2" << "0.001" << 1.0 << "8" << 900
                                                                 << "0||||";
    }
    QTest::newRow("airflow not a number") << st << "n2" << "abc" << 1.0 << "8" << 900 << "0||||";
    QTest::newRow("unknown material (factor 0)") << st << "n2" << "300" << 0.0 << "8" << 900 << "0||||";
    QTest::newRow("no key") << st << "Text1" << "300" << 1.0 << "8" << 900 << "0||||";
    QTest::newRow("airflow above 32767 refused") << st << "n2" << "40000" << 1.0 << "8" << 900 << "0||||refused";
    QTest::newRow("airflow 32767 sized") << rr << "n2" << "32767" << 1.0 << "8" << 2000 << "58|1785|58|0|";
    QTest::newRow("height above 32767 refused") << st << "n2" << "300" << 1.0 << "40000" << 900
                                                << "9|679|9||refused";
}

void TestSizingChain::chain()
{
    QFETCH(DuctKind, kind);
    QFETCH(QString, key);
    QFETCH(QString, cfm);
    QFETCH(double, rf);
    QFETCH(QString, height);
    QFETCH(int, limit);
    QFETCH(QString, want);
    setAllLimits(limit);
    const DuctSizeResult r = SizeDuct({kind, key, cfm, rf, height});
    const QString got = QStringList{r.roundSize, r.velocity, r.finalSize, r.ductWidth,
                                    r.refusal.isEmpty() ? QString() : QStringLiteral("refused")}
                            .join(QLatin1Char('|'));
    QCOMPARE(got, want);
    QCOMPARE(r.sized, !r.velocity.isEmpty());
}

void TestSizingChain::eachKindItsOwnLimit()
{
    SettingsCache& c = app().cache;
    c.MaxSaMainVel = 678;
    c.MaxSaRoomVel = 679;
    c.MaxRaMainVel = 400;
    c.MaxRaRoomVel = 900;
    // 300 CFM at Round 9 runs 679 fpm: only the supply trunk and return trunk grow.
    QCOMPARE(SizeDuct({DuctKind::SupplyTrunk, "n2", "300", 1.0, "8"}).finalSize, QStringLiteral("10"));
    QCOMPARE(SizeDuct({DuctKind::SupplyRunout, "n2", "300", 1.0, "8"}).finalSize, QStringLiteral("9"));
    QCOMPARE(SizeDuct({DuctKind::ReturnTrunk, "n2", "300", 1.0, "8"}).finalSize, QStringLiteral("12"));
    QCOMPARE(SizeDuct({DuctKind::ReturnRunout, "n2", "300", 1.0, "8"}).finalSize, QStringLiteral("9"));
}

void TestSizingChain::widthAlone_data()
{
    QTest::addColumn<DuctKind>("kind");
    QTest::addColumn<QString>("round");
    QTest::addColumn<QString>("final");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("want");
    // 350 CFM: D 9.42 gives side 10; 10 inches 11; 11 inches 13.
    QTest::newRow("final = round: fresh D") << DuctKind::SupplyTrunk << "10" << "10" << "8" << "10";
    QTest::newRow("final larger: final") << DuctKind::SupplyTrunk << "10" << "11" << "8" << "13";
    QTest::newRow("return runout: final") << DuctKind::ReturnRunout << "10" << "10" << "8" << "11";
    QTest::newRow("unsized: empty") << DuctKind::SupplyTrunk << "0" << "" << "8" << "";
    QTest::newRow("height refused: empty") << DuctKind::SupplyTrunk << "10" << "10" << "99999" << "";
}

void TestSizingChain::widthAlone()
{
    QFETCH(DuctKind, kind);
    QFETCH(QString, round);
    QFETCH(QString, final);
    QFETCH(QString, height);
    QFETCH(QString, want);
    QString refusal;
    QCOMPARE(DuctWidthText({kind, "n2", "350", 1.0, height}, round, final, &refusal), want);
    QCOMPARE(refusal.isEmpty(), height != QLatin1String("99999"));
}

void TestSizingChain::widthZeroExplained_data()
{
    QTest::addColumn<QString>("sides"); // the conversion table's rows
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("final"); // the return runout's width matches it
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("said");
    // Across 48 in., a duct 8 in. high reaches 19.6 in. round, 10 in. 22.3 and 20 in. 33.1.
    const QString raise = "No duct 8 in. high reaches this size in the conversion table; raise the Duct Height.";
    const QString none = "No duct of any height reaches this size in the conversion table; split the airflow over "
                         "more than one duct.";
    QTest::newRow("a taller height reaches it") << "8,10,20" << "8" << "30" << "0" << raise;
    QTest::newRow("height typed with a fraction") << "8,10,20" << "8.4" << "30" << "0" << raise;
    QTest::newRow("no height reaches it") << "8,10,20" << "8" << "34" << "0" << none;
    QTest::newRow("the highest height") << "8,10,20" << "20" << "34" << "0" << none;
    QTest::newRow("above the table's heights")
        << "8,10,20" << "61" << "12" << "0"
        << "The conversion table has no duct 61 in. high: its heights go from 8 to 20 in. Choose a Duct Height "
           "in that range.";
    QTest::newRow("between two of its heights")
        << "8,10,20" << "9" << "12" << "0"
        << "The conversion table has no duct 9 in. high: its heights go from 8 to 20 in. Choose a Duct Height "
           "in that range.";
    QTest::newRow("a table of one height")
        << "8" << "10" << "12" << "0"
        << "The conversion table has no duct 10 in. high: its only height is 8 in. Choose that Duct Height.";
    QTest::newRow("an empty table") << "" << "8" << "12" << "0"
                                    << "The conversion table holds no rows, so no Duct Width can be found.";
    // A duct without a height keeps its 0 unsaid; a width found, or none computed, says nothing.
    QTest::newRow("height 0") << "8,10,20" << "0" << "30" << "0" << "";
    QTest::newRow("height empty") << "8,10,20" << "" << "30" << "0" << "";
    QTest::newRow("width found") << "8,10,20" << "8" << "12" << "13" << "";
    QTest::newRow("not sized") << "8,10,20" << "8" << "" << "" << "";
}

void TestSizingChain::widthZeroExplained()
{
    QFETCH(QString, sides);
    QFETCH(QString, height);
    QFETCH(QString, final);
    QFETCH(QString, width);
    QFETCH(QString, said);
    app().DuctConvDB.exec("DELETE FROM diaconv");
    for (const QString& side : sides.split(',', Qt::SkipEmptyParts))
        InsertConversionRow(side.toInt());
    QCOMPARE(WidthUnreachedText({DuctKind::ReturnRunout, "n2", "350", 1.0, height}, final, final, width), said);
}

// A supply trunk not enlarged takes its width from its raw diameter D, not from its
// Round Size an inch above it: a taller height that reaches D but not the Round
// Size sends the user to raise the Duct Height, not to split the airflow.
void TestSizingChain::rawDiameterReachedByATallerHeight()
{
    setAllLimits(5000); // never enlarged
    app().DuctConvDB.exec("DELETE FROM diaconv");
    InsertConversionRow(8);      // reaches 19.6 in. round
    InsertConversionRow(20, 18); // reaches 20.7 in. round
    const double tallest = Huebscher(20, 18);
    const DuctSizeInput in{DuctKind::SupplyTrunk, "n2", "2450", 1.0, "8"};
    const DuctSizeResult r = SizeDuct(in);
    QVERIFY2(r.diameter > Huebscher(8, 48) && r.diameter <= tallest && r.roundSize.toDouble() > tallest,
             qPrintable(QStringLiteral("D %1, Round Size %2").arg(r.diameter).arg(r.roundSize)));
    QCOMPARE(r.finalSize, r.roundSize);
    QCOMPARE(r.ductWidth, QString("0"));
    QCOMPARE(WidthUnreachedText(in, r.roundSize, r.finalSize, r.ductWidth),
             QString("No duct 8 in. high reaches this size in the conversion table; raise the Duct Height."));
}

QTEST_GUILESS_MAIN(TestSizingChain)
#include "testsizingchain.moc"
