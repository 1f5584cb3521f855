// The pages' status line, as the user sees it. Faults it guards against: a line that
// grows or shrinks with what it says (the page moves under the next click), a text
// that runs past the line's two lines or out of its width unseen, a cut text without
// "…" or without the whole text as its tooltip, and a text read whole by the program
// while the line paints something else.
#include "support/PaintedText.h"
#include "gui/common/StatusLine.h"

#include <QVBoxLayout>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

class TestStatusLine : public QObject {
    Q_OBJECT
private slots:
    void paintsTwoLinesAtMost_data();
    void paintsTwoLinesAtMost();
};

namespace {
const QString kept = QStringLiteral("Not taken: the box keeps 20.");
const QString why = QStringLiteral("The job database refused the change.");
const QString details = QStringLiteral("The error log holds the details.");
const QChar cut(0x2026);
} // namespace

void TestStatusLine::paintsTwoLinesAtMost_data()
{
    // The line is as wide as kept + " " + why needs. A line expected with "…" at its
    // end stands for the whole rest of the text, painted cut.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("painted");
    QTest::newRow("nothing") << QString() << QStringList();
    QTest::newRow("one line") << kept << QStringList{kept};
    QTest::newRow("two paragraphs") << kept + "\n" + details << QStringList{kept, details};
    QTest::newRow("wrapped onto the second line")
        << kept + " " + why + " " + details << QStringList{kept + " " + why, details};
    const QString rest = details + " " + details + " " + details;
    QTest::newRow("too long for two lines") << kept + " " + why + " " + rest << QStringList{kept + " " + why, rest + cut};
    QTest::newRow("a third paragraph") << kept + "\n" + why + "\n" + rest << QStringList{kept, why + " " + rest + cut};
}

void TestStatusLine::paintsTwoLinesAtMost()
{
    QFETCH(QString, text);
    QFETCH(QStringList, painted);
    // The line laid out at the top of a page, as the pages hold it.
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto& line = *new StatusLine(&page);
    layout->addWidget(&line);
    layout->addStretch(1);
    const QFontMetrics fm = line.fontMetrics();
    // Its two margins, and less than a word to spare.
    page.resize(fm.horizontalAdvance(kept + " " + why) + 4 + fm.horizontalAdvance(QStringLiteral("m")), 200);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const int height = line.height();
    QVERIFY(height >= 2 * fm.lineSpacing());

    line.setText(text);
    QCOMPARE(line.text(), text);
    QCoreApplication::processEvents();
    QCOMPARE(line.height(), height); // whatever it says

    const QStringList shown = PaintedTexts(&line);
    QCOMPARE(shown.size(), painted.size());
    bool elided = false;
    for (int i = 0; i < shown.size(); ++i) {
        QVERIFY2(fm.horizontalAdvance(shown[i]) <= line.width() - 4, qPrintable(shown[i]));
        if (!painted[i].endsWith(cut)) {
            QCOMPARE(shown[i], painted[i]);
            continue;
        }
        elided = true;
        QVERIFY2(shown[i].endsWith(cut) && painted[i].startsWith(shown[i].chopped(1)), qPrintable(shown[i]));
    }
    QCOMPARE(line.shownText(), shown.join('\n'));
    // A cut text shows whole as the tooltip.
    if (elided)
        QCOMPARE(line.toolTip(), text);
    if (text.isEmpty())
        QCOMPARE(line.toolTip(), QString());

    // A larger font: still two of its lines high, still two lines at most.
    QFont larger = line.font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    page.setFont(larger);
    QCoreApplication::processEvents();
    QVERIFY(line.height() >= 2 * line.fontMetrics().lineSpacing());
    const QStringList again = PaintedTexts(&line);
    QVERIFY(again.size() <= 2);
    for (const QString& l : again)
        QVERIFY2(line.fontMetrics().horizontalAdvance(l) <= line.width() - 4, qPrintable(l));
}

QTEST_MAIN(TestStatusLine)
#include "teststatusline.moc"
