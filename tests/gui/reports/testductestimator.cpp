// The duct surface-area estimator. Faults guarded: a wrong factor or a result left
// stale after a box changes, a floor area taken from the smaller figure, and a number
// of returns outside one to five accepted (or one and five refused).
#include "gui/reports/DuctEstimator.h"
#include "core/Numbers.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

class TestDuctEstimator : public QObject {
    Q_OBJECT
private slots:
    void areas();
    void returnsRange_data();
    void returnsRange();
};

void TestDuctEstimator::areas()
{
    DataRoot root;
    frmDuctEst empty;
    QCOMPARE(empty.cD(0)->text(), QString());
    QCOMPARE(empty.cD(3)->text(), QString("1"));
    QCOMPARE(empty.cD(1)->text(), QString("0"));
    QCOMPARE(empty.cD(4)->text(), QString("0"));

    frmDuctEst d(std::make_pair(1500.0, 1200.0));
    QCOMPARE(d.cD(0)->text(), QString("1500"));
    QCOMPARE(d.cD(2)->text(), QString("1500"));
    QCOMPARE(d.cD(1)->text(), QString("405"));
    QCOMPARE(d.cD(4)->text(), QString("75"));
    QTest::keyClicks(d.cD(3), "\b3");
    QCOMPARE(d.cD(4)->text(), QString("225"));
    d.cD(2)->setText("1234.5");
    QCOMPARE(d.cD(4)->text(), QString("185.175"));
    QCOMPARE(d.cD(1)->text(), QString("405"));
    d.cD(0)->setText("0");
    QCOMPARE(d.cD(1)->text(), QString("0"));
    d.grab().save("/tmp/ductestimator.png");

    QCOMPARE(frmDuctEst(std::make_pair(900.0, 2000.0)).cD(0)->text(), QString("2000"));
}

void TestDuctEstimator::returnsRange_data()
{
    QTest::addColumn<QString>("returns");
    QTest::addColumn<bool>("closes");
    QTest::newRow("one") << "1" << true;
    QTest::newRow("five") << "5" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("negative") << "-2" << false;
    QTest::newRow("six") << "6" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDuctEstimator::returnsRange()
{
    QFETCH(QString, returns);
    QFETCH(bool, closes);
    DataRoot root;
    frmDuctEst d(std::make_pair(2000.0, 2000.0));
    d.show();
    d.cD(3)->setText(returns);
    d.vaBtn1_Click(4);
    if (closes) {
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.supplyArea(), QString("540"));
        QCOMPARE(d.returnArea(), NumText(returns.toDouble() * 2000 * 0.05));
        QCOMPARE(root.prompter.texts(), QStringList());
    } else {
        QVERIFY(d.isVisible());
        QCOMPARE(d.supplyArea(), QString());
        QCOMPARE(root.prompter.texts(),
                 QStringList{"Error: number of returns must be between one and five (if there are more that five "
                             "returns, use five as the input)."});
        QCOMPARE(root.prompter.shown.value(0).icon, Icon::Exclamation);
    }
}

QTEST_MAIN(TestDuctEstimator)
#include "testductestimator.moc"
