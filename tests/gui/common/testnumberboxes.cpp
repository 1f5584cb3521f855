// The editors' input boxes. Faults they guard against: a calculator that commits a
// half-done sum or commits on Escape, a division by zero or a number too large to
// hold written into a box, a box that reports the program's own settings as the
// user's change (or, for the plain number box, one that does not), letters typed
// into a number box, and a calculator opening beyond the screen's edge (no window
// manager moves a pop-up back).
#include "gui/common/NumberBoxes.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace plenara;

class TestNumberBoxes : public QObject {
    Q_OBJECT
private slots:
    void typingReportsChange();
    void calculator_data();
    void calculator();
    void popupButtonsAndEnterCommit();
    void escapeAndErrorsCommitNothing_data();
    void escapeAndErrorsCommitNothing();
    void numberBoxReportsEveryChange();
    void calculatorStaysOnScreen_data();
    void calculatorStaysOnScreen();
};

void TestNumberBoxes::typingReportsChange()
{
    CalcBox box;
    box.show();
    QSignalSpy changed(&box, &CalcBox::changed);
    QTest::keyClicks(box.lineEdit(), "1x2.5");
    QCOMPARE(box.text(), QStringLiteral("12.5")); // the letter is refused
    QCOMPARE(box.value(), 12.5);
    QCOMPARE(changed.count(), 4);
    box.setText(QStringLiteral("7"));
    QCOMPARE(changed.count(), 4); // the program's setting is no change
    QCOMPARE(box.value(), 7.0);
}

void TestNumberBoxes::calculator_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::newRow("starts from the box") << "0.5" << "-0.25\r" << "0.25";
    QTest::newRow("left to right") << "" << "2+3*4\r" << "20";
    QTest::newRow("equals then more") << "" << "10/4=+1\r" << "3.5";
    QTest::newRow("0.1 + 0.2 shows 0.3") << "" << "0.1+0.2\r" << "0.3";
    QTest::newRow("0.8 - 0.71 shows 0.09") << "" << "0.8-0.71\r" << "0.09";
    QTest::newRow("0.8 - 0.71 - 0.09 is 0") << "" << "0.8-0.71-0.09\r" << "0";
    QTest::newRow("an entry keeps its 15 digits") << "" << "0.123456789012345\r" << "0.123456789012345";
    QTest::newRow("second operator replaces the first") << "" << "6+*2\r" << "12";
    QTest::newRow("clear") << "99" << "c5\r" << "5";
}

void TestNumberBoxes::calculator()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, result);
    CalcBox box;
    box.setText(start);
    box.show();
    QSignalSpy committed(&box, &CalcBox::committed);
    QSignalSpy changed(&box, &CalcBox::changed);
    box.showCalculator();
    QVERIFY(box.popup());
    QTest::keyClicks(box.popup(), keys);
    QCOMPARE(box.text(), result);
    QVERIFY(!box.popup());
    QCOMPARE(committed.count(), 1);
    QCOMPARE(changed.count(), 0);
}

void TestNumberBoxes::popupButtonsAndEnterCommit()
{
    CalcBox box;
    box.setText(QStringLiteral("3"));
    box.show();
    QSignalSpy committed(&box, &CalcBox::committed);
    QTest::mouseClick(box.button(), Qt::LeftButton);
    CalcPopup* p = box.popup();
    QVERIFY(p && p->isVisible());
    QCOMPARE(p->display(), QStringLiteral("3"));
    for (const char* k : {"key\u00d7", "key4", "key="})
        p->findChild<QPushButton*>(QString::fromUtf8(k))->click();
    QCOMPARE(p->display(), QStringLiteral("12"));
    QCOMPARE(box.text(), QStringLiteral("3")); // "=" alone commits nothing
    QCOMPARE(committed.count(), 0);
    p->findChild<QPushButton*>(QStringLiteral("keyEnter"))->click();
    QCOMPARE(box.text(), QStringLiteral("12"));
    QCOMPARE(committed.count(), 1);
}

void TestNumberBoxes::escapeAndErrorsCommitNothing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("error");
    QTest::newRow("division by zero") << "/0\r" << "Cannot divide by 0";
    // Read as 0 these would be committed as 0 or 8.
    QTest::newRow("an entry past a double") << "c" + QString(400, QLatin1Char('9')) + "\r" << "Too large to hold";
    QTest::newRow("a result past a double")
        << "c" + QString(300, QLatin1Char('9')) + "*" + QString(300, QLatin1Char('9')) + "\r" << "Too large to hold";
}

void TestNumberBoxes::escapeAndErrorsCommitNothing()
{
    QFETCH(QString, keys);
    QFETCH(QString, error);
    CalcBox box;
    box.setText(QStringLiteral("8"));
    box.show();
    QSignalSpy committed(&box, &CalcBox::committed);
    box.showCalculator();
    QTest::keyClicks(box.popup(), "+1");
    QTest::keyClick(box.popup(), Qt::Key_Escape);
    QVERIFY(!box.popup());
    QCOMPARE(box.text(), QStringLiteral("8"));
    box.showCalculator();
    QTest::keyClicks(box.popup(), keys);
    QVERIFY(box.popup());
    QCOMPARE(box.popup()->display(), error);
    QTest::keyClicks(box.popup(), "5\r"); // nothing but clear leaves the error
    QCOMPARE(box.text(), QStringLiteral("8"));
    QTest::keyClicks(box.popup(), "c5\r");
    QCOMPARE(box.text(), QStringLiteral("5"));
    QCOMPARE(committed.count(), 1);
}

void TestNumberBoxes::numberBoxReportsEveryChange()
{
    NumberBox box;
    box.show();
    QSignalSpy changed(&box, &NumberBox::changed);
    box.setText(QStringLiteral("300"));
    QCOMPARE(changed.count(), 1);
    QTest::keyClicks(&box, "5");
    QCOMPARE(changed.count(), 2);
    QCOMPARE(box.value(), 3005.0);
    box.setText(QStringLiteral("12abc")); // a stored text: read by its leading number
    QCOMPARE(box.value(), 12.0);
}

// Places relative to the screen's available area: a box (60 x 20) at anchor's
// place, its calculator (350 x 166) wanted under the box's right end.
void TestNumberBoxes::calculatorStaysOnScreen_data()
{
    QTest::addColumn<QPoint>("box");      // from the area's top left; negative: from its bottom right
    QTest::addColumn<QPoint>("expected"); // likewise
    QTest::newRow("room below") << QPoint(400, 100) << QPoint(110, 120);
    QTest::newRow("no room below: above the box") << QPoint(400, -30) << QPoint(110, -196);
    QTest::newRow("near the left side") << QPoint(10, 100) << QPoint(0, 120);
    QTest::newRow("beyond the right side") << QPoint(-20, 100) << QPoint(-350, 120);
}

void TestNumberBoxes::calculatorStaysOnScreen()
{
    QFETCH(QPoint, box);
    QFETCH(QPoint, expected);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    auto at = [&room](QPoint p) {
        return QPoint(p.x() < 0 ? room.right() + 1 + p.x() : room.left() + p.x(),
                      p.y() < 0 ? room.bottom() + 1 + p.y() : room.top() + p.y());
    };
    const QSize size(350, 166);
    const QRect anchor(at(box), QSize(60, 20));
    const QPoint wanted(anchor.right() + 1 - size.width(), anchor.bottom() + 1);
    const QPoint place = CalculatorPlace(size, wanted, anchor, screen);
    QCOMPARE(place, at(expected));
    QVERIFY(room.contains(QRect(place, size)));
}

QTEST_MAIN(TestNumberBoxes)
#include "testnumberboxes.moc"
