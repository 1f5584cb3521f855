// The fitting picker finds the fitting under a click through the group picture's
// hot-spot map. A misread map would pick the wrong fitting or none, so these cases
// pin the file format: which region a point falls in, and which lines are refused.
#include "core/HotSpotMap.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace plenara;

class TestHotSpotMap : public QObject {
    Q_OBJECT
private slots:
    void nameAt_data();
    void nameAt();
    void malformed_data();
    void malformed();
    void roundTrip();
    void loadFile();
};

// A rect line is name, x, y, width, height, and covers x up to but not including x plus width:
// "rect a 10 10 20 20" holds (10,10) but not (30,15), since 10+20 is 30.
void TestHotSpotMap::nameAt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QString>("expected");
    const QString one = QStringLiteral("rect a 10 10 20 20\n");
    QTest::newRow("inside a rectangle") << one << QPointF(15, 15) << "a";
    QTest::newRow("top left corner belongs") << one << QPointF(10, 10) << "a";
    QTest::newRow("right edge does not") << one << QPointF(30, 15) << "";
    QTest::newRow("bottom edge does not") << one << QPointF(15, 30) << "";
    QTest::newRow("outside") << one << QPointF(5, 5) << "";
    const QString two = QStringLiteral("rect a 0 0 50 50\nrect b 0 0 100 100\n");
    // The regions overlap at (10,10); the one written first in the file is the one reported.
    QTest::newRow("first region in file order wins") << two << QPointF(10, 10) << "a";
    QTest::newRow("later region where the first ends") << two << QPointF(60, 60) << "b";
    const QString tri = QStringLiteral("poly t 0 0 40 0 0 40\n");
    QTest::newRow("inside a polygon") << tri << QPointF(5, 5) << "t";
    // The polygon is the triangle (0,0), (40,0), (0,40); (30,30) has x+y of 60, past the slant
    // where x+y is 40, so it falls outside.
    QTest::newRow("beyond the polygon's slant") << tri << QPointF(30, 30) << "";
    QTest::newRow("comments, blank lines, CR LF")
        << QStringLiteral("# group 1\r\n\r\n  rect a 0 0 10 10\r\n") << QPointF(5, 5) << "a";
    QTest::newRow("tabs between fields") << QStringLiteral("rect\ta\t0\t0\t10\t10") << QPointF(5, 5) << "a";
    QTest::newRow("name with an ending") << QStringLiteral("rect ftg01a.1 0 0 10 10") << QPointF(1, 1) << "ftg01a.1";
    QTest::newRow("negative coordinates") << QStringLiteral("rect a -10 -10 20 20") << QPointF(-5, -5) << "a";
    // The rect spans 0.5 to 0.5+1.5, that is 2.0, so 1.9 lies inside.
    QTest::newRow("decimal coordinates") << QStringLiteral("rect a 0.5 0.5 1.5 1.5") << QPointF(1.9, 1.9) << "a";
    // An empty map still parses without error and finds no region at any point.
    QTest::newRow("empty map") << QString() << QPointF(1, 1) << "";
}

// The parse must succeed, with the parser's message shown if it does not; a point in no region
// gives an empty name.
void TestHotSpotMap::nameAt()
{
    QFETCH(QString, text);
    QFETCH(QPointF, point);
    QFETCH(QString, expected);
    HotSpotMap map;
    QVERIFY2(map.parse(text), qPrintable(map.errorString()));
    QCOMPARE(map.nameAt(point), expected);
}

// A rect needs exactly four numbers with width and height above zero; a poly needs an even count
// of numbers making at least three points; numbers must be finite, use a dot for decimals and
// carry no trailing text.
void TestHotSpotMap::malformed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");
    QTest::newRow("unknown kind") << "circle a 1 2 3" << 1;
    QTest::newRow("rect short of a number") << "rect a 1 2 3" << 1;
    QTest::newRow("rect with one too many") << "rect a 1 2 3 4 5" << 1;
    QTest::newRow("not a number") << "rect a 1 2 x 4" << 1;
    QTest::newRow("comma decimal") << "rect a 1 2 3,5 4" << 1;
    QTest::newRow("number with trailing text") << "rect a 1 2 3px 4" << 1;
    QTest::newRow("not a finite number") << "rect a 1 2 inf 4" << 1;
    QTest::newRow("zero width") << "rect a 0 0 0 10" << 1;
    QTest::newRow("negative height") << "rect a 0 0 10 -1" << 1;
    QTest::newRow("polygon of two points") << "poly a 0 0 1 1" << 1;
    QTest::newRow("polygon with a lone x") << "poly a 0 0 1 1 2 2 3" << 1;
    QTest::newRow("kind without a name") << "rect" << 1;
    QTest::newRow("bad line after good ones") << "# map\nrect a 0 0 1 1\nrect b" << 3;
}

void TestHotSpotMap::malformed()
{
    QFETCH(QString, text);
    QFETCH(int, line);
    HotSpotMap map;
    // A failed parse keeps none of the lines read before the bad one, and its message starts with
    // the line number and a colon.
    QVERIFY(!map.parse(text));
    QVERIFY(map.isEmpty());
    QVERIFY2(map.errorString().startsWith(QStringLiteral("line %1:").arg(line)), qPrintable(map.errorString()));
}

// add takes a name, a rectangle and a polygon; toText must give text that parses back to the same
// regions, in the same order.
void TestHotSpotMap::roundTrip()
{
    HotSpotMap map;
    map.add({QStringLiteral("ftg01a"), QRectF(4, 4, 96, 114), {}});
    map.add({QStringLiteral("ftg01b"), {}, QPolygonF{QPointF(104, 4), QPointF(200, 4), QPointF(150, 118)}});
    HotSpotMap back;
    QVERIFY2(back.parse(map.toText()), qPrintable(back.errorString()));
    QCOMPARE(back.regions().size(), 2);
    QCOMPARE(back.regions().at(0).name, QStringLiteral("ftg01a"));
    QCOMPARE(back.regions().at(0).rect, QRectF(4, 4, 96, 114));
    QCOMPARE(back.regions().at(1).polygon, map.regions().at(1).polygon);
    QCOMPARE(back.nameAt(QPointF(50, 50)), QStringLiteral("ftg01a"));
    QCOMPARE(back.nameAt(QPointF(150, 20)), QStringLiteral("ftg01b"));
    // (105,117) lies right of the rectangle, which ends at x 100, and left of the triangle's left
    // edge, which at that height is near x 150, so no region is found.
    QCOMPARE(back.nameAt(QPointF(105, 117)), QString());
}

// The good file holds one valid rect; the bad file's rect is one number short.
void TestHotSpotMap::loadFile()
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("grp.hsp"));
    const QString bad = dir.filePath(QStringLiteral("bad.hsp"));
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("rect ftg01a 0 0 10 10\n");
    f.close();
    QFile b(bad);
    QVERIFY(b.open(QIODevice::WriteOnly));
    b.write("rect ftg01a 0 0 10\n");
    b.close();

    HotSpotMap map;
    QVERIFY2(map.load(good), qPrintable(map.errorString()));
    QCOMPARE(map.nameAt(QPointF(5, 5)), QStringLiteral("ftg01a"));

    // A failed load leaves nothing of the earlier map behind.
    QVERIFY(!map.load(bad));
    QVERIFY(map.isEmpty());
    QVERIFY(map.errorString().contains(QStringLiteral("bad.hsp")));

    // A file that does not exist also fails, leaves the map empty and sets a message.
    QVERIFY(!map.load(dir.filePath(QStringLiteral("missing.hsp"))));
    QVERIFY(map.isEmpty());
    QVERIFY(!map.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestHotSpotMap)
#include "testhotspotmap.moc"
