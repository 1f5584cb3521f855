// The duct surface-area estimator. Faults guarded: a wrong factor or a result left
// stale after a box changes, a floor area taken from the smaller figure, and a number
// of returns outside one to five accepted (or one and five refused).
#include "gui/common/NumberBoxes.h"
#include "gui/reports/DuctEstimator.h"
#include "core/Numbers.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
// Types a new text over the box's text, as a user does.
void retype(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}
} // namespace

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
    retype(d.cD(3), "3");
    QCOMPARE(d.cD(4)->text(), QString("225"));
    retype(d.cD(2), "1234.5");
    QCOMPARE(d.cD(4)->text(), QString("185.175"));
    QCOMPARE(d.cD(1)->text(), QString("405"));
    retype(d.cD(0), "0");
    QCOMPARE(d.cD(1)->text(), QString("0"));
    // A result from the drop-down calculator counts as a change too.
    d.calc(0)->showCalculator();
    QVERIFY(d.calc(0)->popup());
    for (const char* key : {"C", "2", "0", "0", "0", "Enter"})
        d.calc(0)->popup()->press(key);
    QCOMPARE(d.cD(0)->text(), QString("2000"));
    QCOMPARE(d.cD(1)->text(), QString("540"));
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
    retype(d.cD(3), returns);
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
