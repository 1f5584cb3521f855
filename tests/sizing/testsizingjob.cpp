// A whole job sized the way the report recomputes it: every system's totals, then
// every duct's friction rate, diameter, round size, velocity, final size and
// rectangular side. The sizing keeps the job's rows in memory between calls; this
// test holds every value it writes (and every value it must leave alone) against
// figures worked out by hand, and makes sure that the copy in memory follows every
// change to the rows, however it is made.
#include "core/Database.h"
#include "core/Numbers.h"
#include "core/Schema.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"
#include "sizing/SystemPressures.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QSqlField>
#include <QtTest>
#include <map>

using namespace plenara;
using namespace plenara::test;

namespace {

// System Alpha: runout 4 on trunk 3 on trunk 2 (122 ft), runout 5 on trunk 2
// (108 ft), runout 22 below a zone (8 ft), return runout 7 (65 ft, with 10 ft of
// junction TEL) and return runout 8 without a length (0 ft): 122 + 65 = 187.
// System Basement: runouts of 105 and 120.5 ft (longest 120); its return runout has
// no fittings, so its return trunks stand in (65 and 80 ft): 120 + 80 = 200. Its
// ASP is empty and its FR stale: both become those its ducts are sized with.
const char* const twoSystems = R"(
Node | Parent | Tag        | Name     | ESP | CPL | ASP | FR  | Length | ftgtel | pipeTEL | PipePosTEL | totalcalctel | CFM    | rfactor | DuctWidth
0    | ~      | load       | Job      | ~   | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~            | ~      | ~       | ~
1    | 0      | system     | Alpha    | 0.8 | 0.3 | 0.5 | ~   | ~      | ~      | ~       | ~          | ~            | 1200   | ~       | ~
2    | 1      | trunk      | T1       | ~   | ~   | ~   | ~   | 20     | 30     | ~       | ~          | ~            | 400    | 1       | 8
3    | 2      | trunk      | T2       | ~   | ~   | ~   | ~   | 10     | 15     | ~       | ~          | ~            | 250    | 1.39    | 8
4    | 3      | runout     | R1       | ~   | ~   | ~   | ~   | ~      | 40     | 12      | 5          | ~            | 100    | 1       | 8
5    | 2      | runout     | R2       | ~   | ~   | ~   | ~   | ~      | 60     | 10      | 8          | ~            | 150    | 1.65    | 6
6    | 1      | returntnk  | RT1      | ~   | ~   | ~   | ~   | 15     | 20     | ~       | ~          | ~            | 500    | 1       | 10
7    | 6      | ReturnRout | RR1      | ~   | ~   | ~   | ~   | ~      | 25     | 6       | 4          | 10           | 200    | 1.76    | 8
8    | 6      | ReturnRout | RR2      | ~   | ~   | ~   | ~   | ~      | 25     | ~       | 4          | ~            | ~      | 1       | 8
20   | 1      | zone       | Z        | ~   | ~   | ~   | ~   | ~      | ~      | ~       | ~          | ~            | ~      | ~       | ~
21   | 20     | trunk      | T3       | ~   | ~   | ~   | ~   | 5      | 5      | ~       | ~          | ~            | 60     | 1       | 6
22   | 21     | runout     | R3       | ~   | ~   | ~   | ~   | ~      | 1      | 1       | 1          | ~            | 60 CFM | 0       | 6
10   | 0      | system     | Basement | 0.6 | 0.2 | ~   | 0.1 | ~      | ~      | ~       | ~          | ~            | 900    | ~       | ~
11   | 10     | trunk      | T4       | ~   | ~   | ~   | ~   | 30.5   | 20     | ~       | ~          | ~            | 300    | 1       | 8
12   | 11     | runout     | R4       | ~   | ~   | ~   | ~   | ~      | 50     | 25      | 10         | ~            | 120    | 1       | 6
13   | 11     | runout     | R5       | ~   | ~   | ~   | ~   | ~      | 50     | 30      | 20.5       | ~            | 180    | 1.39    | 8
14   | 10     | returntnk  | RT2      | ~   | ~   | ~   | ~   | 40     | 25     | ~       | ~          | ~            | 350    | 1       | 10
15   | 14     | returntnk  | RT3      | ~   | ~   | ~   | ~   | 10     | 5      | ~       | ~          | ~            | 350    | 1       | 10
16   | 15     | ReturnRout | RR3      | ~   | ~   | ~   | ~   | ~      | ~      | 10      | 10         | ~            | abc    | 1       | 8
)";

// The chain of one duct as the report runs it, its results written to the row.
void sizeDuct(int node)
{
    // Reads the tag, airflow, material factor and duct height of one node in the working job. The
    // tag alone picks the velocity limit, and the strings that hold the airflow and the factor are
    // passed on as they are.
    Db& db = app().JobDB;
    const Row r = db.first(QStringLiteral("SELECT Tag, CFM, rfactor, DuctWidth FROM nodes WHERE Job='working' AND Node=?"),
                           {node});
    const QString tag = r.value(0).toString();
    const SettingsCache& c = app().cache;
    // Tags other than trunk, runout and returntnk fall to the last branch, so each ReturnRout row
    // is held to MaxRaRoomVel.
    const int maxVel = tag == QLatin1String("trunk")       ? c.MaxSaMainVel
                       : tag == QLatin1String("runout")    ? c.MaxSaRoomVel
                       : tag == QLatin1String("returntnk") ? c.MaxRaMainVel
                                                           : c.MaxRaRoomVel;
    // The sizing functions take a node key, so node 4 becomes "n4".
    const QString key = QStringLiteral("n%1").arg(node);
    const QString cfm = r.value(1).toString();
    // Called before the diameter so that the friction rate for this key is computed first; the
    // expected table holds the totaltel this walk writes, and the returned rate is not used here.
    CalcFrictionRate(key);
    // LeadingNumber turns the stored factor, such as "1.39", into a number. Node 22 has factor 0,
    // and the expected table keeps it at zeros, as it does nodes 8 and 16, whose airflow is empty
    // or "abc".
    const double d = CalcDuctDiameter(key, cfm, LeadingNumber(r.value(2)));
    // The raw diameter is rounded up to a whole inch. velocity stays 0 unless the branch below
    // runs.
    double roundSize = RoundUpTo(d, 0), velocity = 0;
    int finalSize = 0, width = 0;
    // When D is 0, the velocity, final size and width all stay 0, and all four columns are written
    // as "0".
    if (d > 0) {
        velocity = RoundHalfEven(LeadingNumber(cfm) / CalcRoundDuctArea(roundSize));
        double dia = roundSize;
        // The copy dia is passed on, so roundSize, which is written as DuctDia, is left as
        // computed, whatever SizeForMaxVelocity does with its argument. The airflow goes through
        // ToInt16 before it is compared with maxVel.
        finalSize = SizeForMaxVelocity(ToInt16(LeadingNumber(cfm)), dia, maxVel);
        // The width comes from the stored duct height and the final size, looked up in the
        // conversion rows of heights 6, 8 and 10 that init inserts.
        width = GetRectSide(ToInt16(r.value(3)), finalSize);
    }
    // The four results are written as text: DuctDia gets the round size, Velocity the velocity,
    // ductdianew the final size and ductlength the width.
    db.exec(QStringLiteral("UPDATE nodes SET DuctDia=?, Velocity=?, ductdianew=?, ductlength=? WHERE Job='working' "
                           "AND Node=?"),
            {NumText(roundSize), NumText(velocity), NumText(finalSize), NumText(width), node});
}

// Every trunk and runout of both systems, in tree order within each system. Nodes 0, 1, 10 and the
// zone 20 are not sized.
const int ducts[] = {2, 3, 4, 5, 6, 7, 8, 21, 22, 11, 12, 13, 14, 15, 16};

void sizeJob()
{
    // All of the job's writes commit together. CalcSystemTELs runs first so that the system totals
    // exist before any duct's friction rate is worked out.
    Transaction tx(app().JobDB);
    CalcSystemTELs();
    for (int node : ducts)
        sizeDuct(node);
    tx.commit();
}

using Table = std::map<qint64, std::map<QString, QVariant>>; // rowid -> column -> value

// Snapshots the whole nodes table keyed by rowid. Column names are lowercased so that set() and
// compareTables match whatever case the schema uses.
Table readTable()
{
    Table t;
    // rowid is selected first as rid, so the inner loop starts at column 1 and skips it.
    for (const Row& r : app().JobDB.rows(QStringLiteral("SELECT rowid AS rid, * FROM nodes ORDER BY rowid"))) {
        auto& row = t[r.value(0).toLongLong()];
        for (int i = 1; i < r.count(); ++i)
            row[r.fieldName(i).toLower()] = r.value(i);
    }
    return t;
}

// Maps a node number to its rowid, the key readTable uses.
qint64 rowidOf(int node)
{
    return app().JobDB.scalar(QStringLiteral("SELECT rowid FROM nodes WHERE Node=?"), {node}).toLongLong();
}

// What sizing must write, worked out by hand; every other value stays as it was.
Table expectedAfterSizing(Table t)
{
    // Lowercases the column the same way readTable does, so that "TotalSATEL" lands on the key
    // already in the snapshot.
    auto set = [&](int node, const char* column, const QVariant& v) { t[rowidOf(node)][QString::fromLatin1(column).toLower()] = v; };
    // Path TELs: TotalSATEL / TotalRATEL from the system pass, totaltel from the
    // friction rate's walk.
    const struct { int node; const char* column; double tel; } paths[] = {
        {4, "TotalSATEL", 122}, {5, "TotalSATEL", 108}, {22, "TotalSATEL", 8}, {7, "TotalRATEL", 65},
        {8, "TotalRATEL", 0},   {12, "TotalSATEL", 105}, {13, "TotalSATEL", 120.5}, {16, "TotalRATEL", 0},
        {14, "TotalRATEL", 65}, {15, "TotalRATEL", 80},
    };
    // Each path duct gets the same figure in its TotalSATEL or TotalRATEL column and in totaltel.
    for (const auto& p : paths) {
        set(p.node, p.column, p.tel);
        set(p.node, "totaltel", p.tel);
    }
    set(1, "totaltel", 187.0);
    set(1, "TotalSATEL", 122.0);
    set(1, "TotalRATEL", 65.0);
    set(1, "FR", QStringLiteral("0.267")); // 0.5 * 100 / 187, at 3 decimals
    set(10, "ASP", QStringLiteral("0.4"));
    set(10, "FR", QStringLiteral("0.2")); // 0.4 * 100 / 200
    set(10, "totaltel", 200.0);
    set(10, "TotalSATEL", 120.0);
    set(10, "TotalRATEL", 80.0);
    // Friction rates 0.2674 (Alpha) and 0.2 (Basement); round size, velocity, final
    // size at 900 / 700 fpm, and the side for the duct height.
    const struct { int node; const char *dia, *vel, *final, *width; } sizes[] = {
        {2, "8", "1145", "10", "11"}, {3, "7", "935", "8", "7"},   {4, "5", "733", "5", "3"},
        {5, "6", "764", "6", "5"},    {6, "9", "1131", "12", "12"}, {7, "7", "748", "8", "7"},
        {8, "0", "0", "0", "0"},      {21, "4", "687", "4", "3"},  {22, "0", "0", "0", "0"},
        {11, "8", "859", "8", "7"},   {12, "6", "611", "6", "5"},  {13, "7", "673", "7", "6"},
        {14, "8", "1002", "10", "9"}, {15, "8", "1002", "10", "9"}, {16, "0", "0", "0", "0"},
    };
    // Values go in as strings because sizeDuct writes them through NumText.
    for (const auto& s : sizes) {
        set(s.node, "DuctDia", QString::fromLatin1(s.dia));
        set(s.node, "Velocity", QString::fromLatin1(s.vel));
        set(s.node, "ductdianew", QString::fromLatin1(s.final));
        set(s.node, "ductlength", QString::fromLatin1(s.width));
    }
    // Every column not set above keeps its value from before sizing, so any stray write shows up
    // as a mismatch.
    return t;
}

// Compares every column of every row. A rowid or column missing from actual makes at() throw
// std::out_of_range rather than fail a QVERIFY2.
void compareTables(const Table& actual, const Table& expected)
{
    // Matching row counts catch rows that were added or deleted.
    QCOMPARE(actual.size(), expected.size());
    for (const auto& [rowid, columns] : expected) {
        const auto& got = actual.at(rowid);
        const QString node = columns.at(QStringLiteral("node")).toString();
        for (const auto& [column, want] : columns) {
            const QVariant have = got.at(column);
            // Two values match when both are null, when the stored one is a double equal to the
            // wanted value, or when their text is the same. So 187.0 matches a stored 187, and
            // "0.267" must match as text.
            const bool same = (have.isNull() && want.isNull())
                || (!have.isNull() && !want.isNull() && have.typeId() == QMetaType::Double
                    && have.toDouble() == want.toDouble())
                || (!have.isNull() && !want.isNull() && have.toString() == want.toString());
            QVERIFY2(same, qPrintable(QStringLiteral("node %1 %2: '%3', wanted '%4'")
                                          .arg(node, column, have.toString(), want.toString())));
        }
    }
}

} // namespace

class TestSizingJob : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyWrittenValue();
    void sizingAgainChangesNothing();
    void snapshotFollowsChanges_data();
    void snapshotFollowsChanges();

private:
    std::unique_ptr<DataRoot> m_root;
};

void TestSizingJob::init()
{
    m_root = std::make_unique<DataRoot>();
    m_root->openAll();
    for (int w : {6, 8, 10})
        InsertConversionRow(w);
    InsertNodes(QString::fromUtf8(twoSystems));
}

void TestSizingJob::cleanup()
{
    m_root.reset();
}

// The expected table is built from the rows before sizing, so the check covers both what sizing
// writes and what it must leave alone. The last three lines check the unrounded rates: Alpha 0.5 *
// 100 / 187 = 0.2674 and Basement (0.6 - 0.2) * 100 / 200 = 0.2.
void TestSizingJob::everyWrittenValue()
{
    const Table expected = expectedAfterSizing(readTable());
    sizeJob();
    compareTables(readTable(), expected);
    QCOMPARE(CalcFrictionRate(QStringLiteral("n4")), 0.2674);
    QCOMPARE(CalcFrictionRate(QStringLiteral("n16")), 0.2);
    QCOMPARE(systemPressures().SystemFR, 0.4 * 100 / 200);
}

// Sizing twice must write the same values. The second part nulls every total first, so the rerun
// has to restore them, not trust what it held from before.
void TestSizingJob::sizingAgainChangesNothing()
{
    sizeJob();
    const Table once = readTable();
    sizeJob();
    compareTables(readTable(), once);
    // Also when the totals were written by someone else in between.
    app().JobDB.exec(QStringLiteral("UPDATE nodes SET totaltel=NULL, TotalSATEL=NULL, TotalRATEL=NULL"));
    sizeJob();
    compareTables(readTable(), once);
}

// longest is system Alpha's longest TEL after the change, and checks names rows to verify. Edit:
// runout 4's pipeTEL goes from 12 to 22, so its path goes 122 -> 132 and the total 132 + 65 = 197.
// Remove and move: runout 4 leaves Alpha, so its longest supply is runout 5's 108, and 108 + 65 =
// 173.
void TestSizingJob::snapshotFollowsChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("longest");
    QTest::addColumn<QString>("checks");
    QTest::newRow("length edited") << "edit" << 197 << "4.totaltel=132";
    QTest::newRow("runout added") << "add" << 195 << "9.totaltel=130; 4.totaltel=122";
    QTest::newRow("runout removed") << "remove" << 173 << "5.totaltel=108";
    QTest::newRow("runout moved to another system") << "move" << 173 << "5.totaltel=108";
    QTest::newRow("total overwritten elsewhere") << "overwrite" << 187 << "4.totaltel=122; 5.totaltel=108";
    QTest::newRow("own writes rolled back") << "rollback" << 187 << "4.totaltel=122; 7.totaltel=65";
    QTest::newRow("job reopened after a change") << "reopen" << 197 << "4.totaltel=132";
    QTest::newRow("change through another connection") << "other" << 197 << "4.totaltel=132";
    QTest::newRow("table rebuilt on the same connection") << "rebuild" << 197 << "4.totaltel=132";
}

// The first call fills the in-memory copy of the job's rows at 187. The change is then made, and
// the second call must reflect it rather than the copy.
void TestSizingJob::snapshotFollowsChanges()
{
    QFETCH(QString, change);
    QFETCH(int, longest);
    QFETCH(QString, checks);
    Db& db = app().JobDB;
    if (change == QLatin1String("rollback")) {
        // Sizing inside a transaction that its caller then abandons.
        {
            // The transaction is destroyed without commit, so the totaltel written inside it rolls
            // back. The null checked below proves this, and the later call must still give 187.
            Transaction tx(db);
            QCOMPARE(CalcLongestTEL(QStringLiteral("n1")), 187);
        }
        QVERIFY(NodeValue(4, QStringLiteral("totaltel")).isNull());
    } else {
        QCOMPARE(CalcLongestTEL(QStringLiteral("n1")), 187);
    }
    if (change == QLatin1String("edit"))
        db.exec(QStringLiteral("UPDATE nodes SET pipeTEL='22' WHERE Node=4"));
    else if (change == QLatin1String("add"))
        InsertNodes(QStringLiteral("Node | Parent | Tag | Name | pipeTEL | PipePosTEL | ftgtel\n9 | 2 | runout | R9 | 100 | 0 | 0"));
    else if (change == QLatin1String("remove"))
        db.exec(QStringLiteral("DELETE FROM nodes WHERE Node=4"));
    else if (change == QLatin1String("move"))
        db.exec(QStringLiteral("UPDATE nodes SET Parent=11 WHERE Node=4"));
    else if (change == QLatin1String("overwrite"))
        db.exec(QStringLiteral("UPDATE nodes SET totaltel=5"));
    else if (change == QLatin1String("rebuild")) {
        // Dropping the table drops whatever watched it.
        db.exec(QStringLiteral("CREATE TABLE nodes_copy AS SELECT * FROM nodes"));
        db.exec(QStringLiteral("DROP TABLE nodes"));
        db.exec(QStringLiteral("ALTER TABLE nodes_copy RENAME TO nodes"));
        // This edit comes after the rebuild, so it must still reach the sizing although the table
        // it first read is gone.
        db.exec(QStringLiteral("UPDATE nodes SET pipeTEL='22' WHERE Node=4"));
    } else if (change == QLatin1String("reopen") || change == QLatin1String("other")) {
        // For "reopen", the test's own connection is closed while a second connection edits and is
        // then opened again. For "other", it stays open while the second connection edits.
        const QString path = db.path();
        if (change == QLatin1String("reopen"))
            db.close();
        {
            // The scope closes Other before the final call, so the edit is committed by then.
            Db other(QStringLiteral("Other"));
            QCOMPARE(other.open(path, false), 0);
            other.exec(QStringLiteral("UPDATE nodes SET pipeTEL='22' WHERE Node=4"));
        }
        if (change == QLatin1String("reopen"))
            QCOMPARE(db.open(path, false), 0);
    }
    // The result must match the changed rows. For "overwrite", every totaltel was set to 5, yet
    // 187 must come back and the checks expect the true totals.
    QCOMPARE(CalcLongestTEL(QStringLiteral("n1")), longest);
    CheckRows(checks);
}

QTEST_GUILESS_MAIN(TestSizingJob)
#include "testsizingjob.moc"
