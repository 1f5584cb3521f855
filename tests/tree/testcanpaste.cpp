// Where a cut, copied or dragged node may go. Faults guarded: a node pasted into
// itself or its own subtree (which copied without end), a zone or trunk pasted
// where it mixes zoned and unzoned layouts, and refusal texts that drift.
#include "support/TreeFixture.h"
#include "tree/TreeClipboard.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {
// The job tree, one node per line with key, tag and text, one space of indent per depth: n1 is an
// unzoned system holding a return trunk and a supply trunk with a runout, fittings and a
// sub-trunk; n10 is a zoned system; n15 is empty; n16 mixes a zone and a trunk. That makes 19
// rows, n0 to n18, the count pasteShowsRefusal expects to remain after a refusal.
const char* const job = R"(n0 load 2. Plenara
 n1 system Unzoned
  n2 returntnk RT
   n3 ReturnRout RR
  n4 trunk ST
   n5 runout SR
    n6 window W
   n7 runoutftg RF
   n8 floor F
   n9 trunk SubT
 n10 system Zoned
  n11 zone Z
   n12 trunk ZT
    n13 runout ZR
  n14 returntnk ZRT
 n15 system Empty
 n16 system ZoneAndTrunk
  n17 zone Z2
  n18 trunk T2
)";
const QString convert = "Convert the destination system into a zoned system before pasting a zone.";
const QString rooms = "Rooms cannot be pasted directly into the system on a zoned system. Paste into a zone instead.";
const QString inSystem = "Items can only be pasted in a system.";
const QString self = "Sorry, an item cannot be pasted onto itself or onto an item under it.";
// The refusal names the source's tag as it stands in the tree, not its caption: n8 has the tag
// floor, so pasting it onto a return trunk says "for a floor".
QString invalid(const char* tag)
{
    return QString("Sorry, that is not a valid destination for a %1.").arg(tag);
}
} // namespace

class TestCanPaste : public QObject {
    Q_OBJECT
private slots:
    void canPaste_data();
    void canPaste();
    void missingNode();
    void pasteShowsRefusal_data();
    void pasteShowsRefusal();
};

void TestCanPaste::canPaste_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message"); // empty: allowed

    // zone
    QTest::newRow("zone -> empty system") << "n11" << "n15" << "";
    QTest::newRow("zone -> zoned system") << "n11" << "n10" << "";
    // A zone goes into a system with no rooms or one that is already zoned, but an unzoned system
    // that holds a trunk gets the convert request instead of a plain refusal.
    QTest::newRow("zone -> unzoned system with trunk") << "n11" << "n1" << convert;
    QTest::newRow("zone -> system with trunk and zone") << "n11" << "n16" << invalid("zone");
    QTest::newRow("zone -> zone") << "n11" << "n17" << invalid("zone");
    QTest::newRow("zone -> trunk") << "n11" << "n4" << invalid("zone");
    // trunk
    QTest::newRow("trunk -> unzoned system") << "n4" << "n15" << "";
    QTest::newRow("trunk -> its own system") << "n4" << "n1" << "";
    // A system that holds any zone counts as zoned here, so n16 refuses a trunk with the rooms
    // message even though it also holds trunk n18.
    QTest::newRow("trunk -> zoned system") << "n4" << "n10" << rooms;
    QTest::newRow("trunk -> system with trunk and zone") << "n4" << "n16" << rooms;
    QTest::newRow("trunk -> zone") << "n4" << "n11" << "";
    QTest::newRow("trunk -> zone of mixed system") << "n12" << "n17" << "";
    // Whether a trunk may sit under a trunk depends on the destination's system: n12, from the
    // zoned system, is allowed under n9 in the unzoned one, while n12 and n18 refuse n4.
    QTest::newRow("trunk -> trunk in unzoned system") << "n12" << "n9" << "";
    QTest::newRow("trunk -> trunk in zoned system") << "n4" << "n12" << invalid("trunk");
    QTest::newRow("trunk -> trunk of mixed system") << "n4" << "n18" << invalid("trunk");
    QTest::newRow("trunk -> return trunk") << "n4" << "n2" << invalid("trunk");
    QTest::newRow("trunk -> runout") << "n9" << "n13" << invalid("trunk");
    // The rows below expect the self text even where the pair would otherwise be refused by tag,
    // as with a zone onto its own trunk (compare "zone -> trunk" above), so the subtree check
    // comes before the tag rules.
    QTest::newRow("trunk -> itself") << "n4" << "n4" << self;
    QTest::newRow("trunk -> its sub-trunk") << "n4" << "n9" << self;
    QTest::newRow("trunk -> its runout") << "n4" << "n5" << self;
    QTest::newRow("zone -> its own trunk") << "n11" << "n12" << self;
    // runout, window, fittings
    QTest::newRow("runout -> trunk") << "n5" << "n9" << "";
    QTest::newRow("runout -> trunk in zoned system") << "n5" << "n12" << "";
    // The source's current parent is a valid destination and is not taken for the source's own
    // subtree.
    QTest::newRow("runout -> its own trunk") << "n5" << "n4" << "";
    QTest::newRow("runout -> itself") << "n5" << "n5" << self;
    QTest::newRow("runout -> its window") << "n5" << "n6" << self;
    QTest::newRow("runout -> return trunk") << "n5" << "n2" << invalid("runout");
    QTest::newRow("runout -> zone") << "n5" << "n11" << invalid("runout");
    QTest::newRow("runout -> system") << "n5" << "n1" << invalid("runout");
    QTest::newRow("window -> runout") << "n6" << "n13" << "";
    QTest::newRow("window -> trunk") << "n6" << "n4" << invalid("window");
    QTest::newRow("runout fittings -> trunk") << "n7" << "n12" << "";
    QTest::newRow("runout fittings -> runout") << "n7" << "n5" << invalid("runoutftg");
    QTest::newRow("trunk fittings -> trunk") << "n8" << "n9" << "";
    QTest::newRow("trunk fittings -> return trunk") << "n8" << "n2" << invalid("floor");
    // return side
    QTest::newRow("return trunk -> empty system") << "n2" << "n15" << "";
    QTest::newRow("return trunk -> zoned system") << "n2" << "n10" << "";
    QTest::newRow("return trunk -> return trunk") << "n14" << "n2" << "";
    QTest::newRow("return trunk -> supply trunk") << "n2" << "n4" << invalid("returntnk");
    QTest::newRow("return trunk -> zone") << "n2" << "n11" << invalid("returntnk");
    QTest::newRow("return trunk -> itself") << "n2" << "n2" << self;
    QTest::newRow("return runout -> return trunk") << "n3" << "n14" << "";
    QTest::newRow("return runout -> supply trunk") << "n3" << "n4" << invalid("ReturnRout");
    QTest::newRow("return runout -> return runout") << "n3" << "n3" << self;
    // outside any system
    QTest::newRow("runout -> root") << "n5" << "n0" << inSystem;
    QTest::newRow("trunk -> customer") << "n4" << "custinfo" << inSystem;
    QTest::newRow("trunk -> setup") << "n4" << "setup" << inSystem;
    QTest::newRow("system -> system") << "n1" << "n15" << invalid("system");
}

void TestCanPaste::canPaste()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    TreeJob t;
    t.build(job);
    // The sentinel shows that CanPaste writes the message only when it refuses: an allowed paste
    // must leave it untouched.
    QString got = "untouched";
    const bool ok = CanPaste(t.node(source), t.node(destination), got);
    QCOMPARE(ok, message.isEmpty());
    QCOMPARE(got, message.isEmpty() ? QString("untouched") : message);
}

void TestCanPaste::missingNode()
{
    TreeJob t;
    t.build(job);
    QString got = "untouched";
    // A null source or destination is refused without writing any message.
    QVERIFY(!CanPaste(nullptr, t.node("n4"), got));
    QVERIFY(!CanPaste(t.node("n5"), nullptr, got));
    QCOMPARE(got, QString("untouched"));
}

void TestCanPaste::pasteShowsRefusal_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut trunk onto its sub-trunk") << "cut" << "n4" << "n9" << self;
    QTest::newRow("copy trunk onto itself") << "copy" << "n4" << "n4" << self;
    QTest::newRow("copy runout onto root") << "copy" << "n5" << "n0" << inSystem;
    QTest::newRow("cut trunk onto zoned system") << "cut" << "n4" << "n10" << rooms;
}

void TestCanPaste::pasteShowsRefusal()
{
    QFETCH(QString, mode);
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(QString, message);
    TreeJob t;
    t.build(job);
    t.select(source);
    // Cut or copy puts the selected source on the clipboard, then the paste targets the
    // destination that is selected next.
    mode == "cut" ? CutNode() : CopyNode();
    t.select(destination);
    PasteNode();
    // Exactly one refusal, shown as a warning; the row count and the tree-to-rows match prove that
    // a refused cut did not remove the source.
    QCOMPARE(t.data.prompter.texts(), QStringList{message});
    QCOMPARE(t.data.prompter.shown[0].icon, Icon::Exclamation);
    QCOMPARE(t.workingRows(), 19);
    QCOMPARE(t.mismatch(), QString());
}

QTEST_GUILESS_MAIN(TestCanPaste)
#include "testcanpaste.moc"
