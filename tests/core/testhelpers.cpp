// Fitting lists are stored as grid text in one column: a lost TAB or an extra
// line ending would shift every cell of a duct's fittings after a save and load.
#include "core/FileNames.h"
#include "core/GridText.h"
#include "core/TextTests.h"
#include "core/DesignTree.h"

#include <QtTest>

using namespace plenara;

namespace {
// Builds a grid of cols columns from the rows given; with no rows only the header row exists.
TextGrid grid(int cols, const QList<QStringList>& rows)
{
    TextGrid g(cols);
    for (const QStringList& r : rows)
        g.addRow(r);
    return g;
}
} // namespace

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    // Cells are joined by TAB and rows by CR LF with nothing after the last row; an empty grid
    // gives empty text, and three empty cells still give two TABs.
    void gridToText_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two rows, no trailing CR LF")
            << 3 << QList<QStringList>{{"a", "b", "c"}, {"d", "e", "f"}} << "a\tb\tc\r\nd\te\tf";
        QTest::newRow("header only") << 3 << QList<QStringList>{} << "";
        QTest::newRow("empty cells keep their TABs") << 3 << QList<QStringList>{{"", "", ""}} << "\t\t";
    }
    void gridToText()
    {
        QFETCH(int, cols);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, expected);
        QCOMPARE(GridToText(grid(cols, rows), false), expected);
    }

    // With the flag set the header names come first, as one more line in the same TAB and CR LF
    // form.
    void headerIncludedWithFlag()
    {
        TextGrid g(2, {"Qty", "Type"});
        g.addRow({"1", "2-A"});
        QCOMPARE(GridToText(g, true), QString("Qty\tType\r\n1\t2-A"));
    }

    // Only rows whose second cell is -1 are written, in grid order; a 0 there drops the row, and
    // with no such row the result is an empty string.
    void checkedRows()
    {
        const TextGrid g = grid(3, {{"r1", "-1", "x"}, {"r2", "-1", "y"}, {"r3", "0", "z"}});
        QCOMPARE(CheckedRowsToText(g, false), QString("r1\t-1\tx\r\nr2\t-1\ty"));
        QCOMPARE(CheckedRowsToText(grid(3, {{"r1", "0", "x"}}), false), QString());
        QCOMPARE(CheckedRowsToText(grid(2, {{"a", "-1"}, {"b", "0"}, {"c", "-1"}}), false), QString("a\t-1\r\nc\t-1"));
    }

    // rowCount counts the header row, so one data row gives 2; new text replaces the data rows,
    // and a row number of 2 means the second data row.
    void textToGrid()
    {
        TextGrid g = grid(3, {{"old", "old", "old"}});
        TextToGrid(g, QString());
        QCOMPARE(g.rowCount(), 2); // empty text keeps the rows
        TextToGrid(g, "a\tb\tc\r\nd\te\tf");
        QCOMPARE(g.rowCount(), 3);
        QCOMPARE(g.text(2, 2), QString("f"));
        TextToGrid(g, "x\ty\tz\r\n");
        QCOMPARE(g.rowCount(), 3); // a trailing CR LF gives an empty last row
        QCOMPARE(g.text(2, 0), QString());
        // Round trip of a fitting list.
        const TextGrid list = grid(6, {{"2", "1-A", "Plenum take-off", "35", "70", "12"}, {"1", "3-B", "Elbow", "10", "10", "31"}});
        TextGrid back(6);
        TextToGrid(back, GridToText(list, false));
        QCOMPARE(GridToText(back, false), GridToText(list, false));
    }

    void textHelpers()
    {
        QCOMPARE(BlankIfEqual("abc", "abc"), QString());
        QCOMPARE(BlankIfEqual("abc", "ABC"), QString("abc"));
        QVERIFY(AllPartsFilled(""));
        QVERIFY(AllPartsFilled("a|b"));
        QVERIFY(!AllPartsFilled("|a"));
        QVERIFY(!AllPartsFilled("a|"));
        QVERIFY(!AllPartsFilled("a||b"));
        QVERIFY(!AllPartsFilled("|"));
        QCOMPARE(SanitizeFilename("A/B: C?"), QString("AB C"));
        QCOMPARE(SanitizeFilename("x\\y*z\"<>|"), QString("xyz"));
    }

    // NodeExists finds a node only by its key in the tree it is given, not by its caption or other
    // names, and finds nothing when no tree is passed.
    void nodeExists()
    {
        DesignTree tree;
        tree.add(nullptr, "custinfo", "1. Customer Information");
        QVERIFY(NodeExists("custinfo", &tree));
        QVERIFY(!NodeExists("n5", &tree));
        QVERIFY(!NodeExists("txtID", &tree));
        QVERIFY(!NodeExists("custinfo")); // no tree plugged in
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "testhelpers.moc"
