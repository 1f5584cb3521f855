// The reference data that ships with the program: every size it prints rests on the
// conversion table and every total effective length on the fitting catalogue. These
// cases open the files the build made, as the program finds them, and check what
// the program reads from them: the columns, the pictures and hot-spot maps, the
// calculated junctions and their breakpoints, the conversion table against the
// published figures, and that no text could break the grids (TAB, CR, LF).
#include "support/TestSupport.h"
#include "core/AppState.h"
#include "core/DataFolder.h"
#include "core/Database.h"
#include "core/HotSpotMap.h"
#include "core/Schema.h"
#include "core/Startup.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QtTest>
#include <cmath>

using namespace plenara;

// Qt Test runs initTestCase first, then each private slot as a case, with each _data slot feeding
// rows to the slot of the same name. Most cases read the three shipped files through the member
// connections opened in initTestCase, while the first-start and manual-install cases build a fresh
// data root of their own.
class TestReferenceData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void columnsRead_data();
    void columnsRead();
    void diaconvAddressedByPosition();
    void catalogueRows_data();
    void catalogueRows();
    void namesDistinctAcrossTables();
    void pictures_data();
    void pictures();
    void docalcOnlyOnJunctions();
    void junctionBreakpoints_data();
    void junctionBreakpoints();
    void everyBreakpointHasItsFitting();
    void sharperTurnIsLonger_data();
    void sharperTurnIsLonger();
    void diaconvRows();
    void publishedEquivalents_data();
    void publishedEquivalents();
    void nameLists_data();
    void nameLists();
    void noGridBreakingText_data();
    void noGridBreakingText();
    void firstStartFindsTheShippedData();
    void manualReadsBack();
    void manualInstalledOnce();

private:
    // Maps a file to its member connection. Any value other than Conv and Fitting falls to the
    // names connection, so a bad int from a data column would silently read the names file.
    Db& db(DbFile file);
    // Set once in initTestCase and read later by the picture and manual cases, which look for
    // their files under this folder rather than under a test data root.
    QString m_dir;
    Db m_conv{QStringLiteral("test-conv")};
    Db m_ftg{QStringLiteral("test-ftg")};
    Db m_names{QStringLiteral("test-names")};
};

Db& TestReferenceData::db(DbFile file)
{
    switch (file) {
    case DbFile::Conv: return m_conv;
    case DbFile::Fitting: return m_ftg;
    default: return m_names;
    }
}

// Runs once before every case. A missing file fails with its full path in the message, and open
// must return 0, so no later case runs against a connection that failed to open.
void TestReferenceData::initTestCase()
{
    m_dir = ReferenceDataDir();
    for (DbFile f : {DbFile::Conv, DbFile::Fitting, DbFile::Names}) {
        const QString path = m_dir + QLatin1Char('/') + DbFileName(f);
        QVERIFY2(QFileInfo::exists(path), qPrintable(path));
        QCOMPARE(db(f).open(path, true), 0);
    }
}

// The file travels through the data table as an int and is cast back with DbFile(file) in
// columnsRead. The eleven catalogue columns are shared by the four fitting tables, and only
// ReturnRout adds docalc.
void TestReferenceData::columnsRead_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    const QStringList fitting = {"ID",      "Group", "subtype", "Description", "Downstream Branches", "GridDesc",
                                 "FtgDesc", "EL",    "pict",    "bigpict",     "hot"};
    const int ftg = int(DbFile::Fitting), names = int(DbFile::Names);
    QTest::newRow("trunk fittings") << ftg << "trunk" << fitting;
    QTest::newRow("runout fittings") << ftg << "runout" << fitting;
    QTest::newRow("return trunk fittings") << ftg << "returntnk" << fitting;
    QTest::newRow("return runout fittings") << ftg << "ReturnRout" << (fitting + QStringList{"docalc"});
    QTest::newRow("junction breakpoints")
        << ftg << "returntnkcalc" << QStringList{"ID", "Group1", "subtype", "cfm1cfm2", "branchel", "trunkel"};
    QTest::newRow("conversion table") << int(DbFile::Conv) << "diaconv" << QStringList{"width"};
    // The eight plain name lists need only Name and roworder. The trunk list is added separately
    // because it also carries the three AutoChk columns.
    for (const char* t : {"system", "zone", "runout", "window", "runoutftg", "floor", "returntnk", "ReturnRout"})
        QTest::newRow(qPrintable(QStringLiteral("names %1").arg(QLatin1String(t))))
            << names << QString::fromLatin1(t) << QStringList{"Name", "roworder"};
    QTest::newRow("names trunk")
        << names << "trunk" << QStringList{"Name", "roworder", "AutoChkwall", "AutoChkfloor", "AutoChkceil"};
}

// Only missing columns fail; extra ones are allowed. An empty column list is read as the table
// being absent, which is reported before any column is checked.
void TestReferenceData::columnsRead()
{
    QFETCH(int, file);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QStringList have = db(DbFile(file)).columns(table);
    QVERIFY2(!have.isEmpty(), qPrintable(table + QStringLiteral(" is missing")));
    // Both sides are lowered, so a stored "group" still satisfies "Group"; the check is on
    // spelling, not on case.
    for (QString& h : have)
        h = h.toLower();
    for (const QString& c : columns)
        QVERIFY2(have.contains(c.toLower()), qPrintable(table + QStringLiteral(" lacks ") + c));
}

void TestReferenceData::diaconvAddressedByPosition()
{
    // The look-up reads the 48 columns after `width` by position.
    const QStringList cols = m_conv.columns(QStringLiteral("diaconv"));
    // Index 0 must be width, so index h holds the equivalent diameter for height h; one extra or
    // missing column would shift every look-up by one.
    QCOMPARE(cols.size(), 1 + DiaconvColumns);
    QCOMPARE(cols.first(), QStringLiteral("width"));
}

void TestReferenceData::catalogueRows_data()
{
    QTest::addColumn<QString>("table");
    // One row per fitting table; pictures_data reuses this list so both cases cover the same
    // tables.
    for (const QString& t : FittingTables())
        QTest::newRow(qPrintable(t)) << t;
}

void TestReferenceData::catalogueRows()
{
    QFETCH(QString, table);
    // Only ReturnRout has a docalc column. For every other table ret is false, so the condition
    // below becomes !(false), which is true, and EL is always checked without docalc being read.
    const bool ret = table == QLatin1String("ReturnRout");
    const auto rows = m_ftg.rows(QStringLiteral("select * from %1 order by ID").arg(quoteId(table)));
    QVERIFY(!rows.empty());
    QSet<int> ids;
    for (const Row& r : rows) {
        const QString label = r.value("Group").toString() + u'-' + r.value("subtype").toString();
        // IDs must be unique within the table; the label names the offending fitting as
        // Group-subtype.
        QVERIFY2(!ids.contains(r.value("ID").toInt()), qPrintable(label));
        ids.insert(r.value("ID").toInt());
        for (const char* c : {"subtype", "Description", "Downstream Branches", "GridDesc", "FtgDesc", "pict", "bigpict", "hot"})
            QVERIFY2(!r.value(c).toString().trimmed().isEmpty(), qPrintable(label + QStringLiteral(" has no ") + c));
        // A calculated junction takes its lengths from the breakpoints, not from EL.
        if (!(ret && r.value("docalc").toBool()))
            QVERIFY2(r.value("EL").toDouble() > 0, qPrintable(label));
    }

    // Each group picture is one group: one number, one label, one hot-spot map,
    // with its fittings lettered A, B, C... in the order the picker lists them.
    QSet<int> groupNumbers;
    // Rows are grouped by their group picture file. Each group is then walked in subtype order,
    // which is the order the picker lists them.
    const auto groups = m_ftg.rows(QStringLiteral("select distinct bigpict from %1 order by bigpict").arg(quoteId(table)));
    for (const Row& g : groups) {
        const QString bigpict = g.value(0).toString();
        const auto members = m_ftg.rows(
            QStringLiteral("select * from %1 where bigpict = ? order by subtype").arg(quoteId(table)), {bigpict});
        QVERIFY(!members.empty());
        const Row& first = members.front();
        // A group number may appear only once among the groups of this table; two pictures
        // claiming group 6 would fail here.
        QVERIFY2(!groupNumbers.contains(first.value("Group").toInt()), qPrintable(bigpict));
        groupNumbers.insert(first.value("Group").toInt());
        for (int i = 0; i < int(members.size()); ++i) {
            const Row& m = members[i];
            // The i-th member must carry letter 'A'+i. For example, members A, B, C pass, while A,
            // C fails at i=1 because 'B' is expected.
            QCOMPARE(m.value("subtype").toString(), QString(QChar(u'A' + i)));
            // Every member must match the first in these four fields, so one hot-spot map serves
            // the whole group.
            for (const char* c : {"Group", "GridDesc", "Description", "hot"})
                QVERIFY2(m.value(c) == first.value(c), qPrintable(bigpict + QStringLiteral(": ") + c));
        }
    }
}

void TestReferenceData::namesDistinctAcrossTables()
{
    // All pictures share one folder: two fittings with one pict would share a picture.
    // Group numbers are kept distinct across the catalogue, so "6-A" names one fitting.
    QSet<QString> picts, groups;
    QSet<int> numbers;
    for (const QString& t : FittingTables()) {
        for (const Row& r : m_ftg.rows(QStringLiteral("select pict from %1").arg(quoteId(t)))) {
            // Names are compared lowered, so two picts that differ only in case count as the same
            // file.
            const QString p = r.value(0).toString().toLower();
            QVERIFY2(!picts.contains(p), qPrintable(t + QStringLiteral(": ") + p));
            picts.insert(p);
        }
        for (const Row& r : m_ftg.rows(QStringLiteral("select distinct bigpict from %1").arg(quoteId(t)))) {
            const QString g = r.value(0).toString().toLower();
            QVERIFY2(!groups.contains(g), qPrintable(t + QStringLiteral(": ") + g));
            groups.insert(g);
        }
        for (const Row& r : m_ftg.rows(QStringLiteral("select distinct \"Group\" from %1").arg(quoteId(t)))) {
            QVERIFY2(!numbers.contains(r.value(0).toInt()), qPrintable(t + QStringLiteral(": group ") + r.value(0).toString()));
            numbers.insert(r.value(0).toInt());
        }
    }
}

void TestReferenceData::pictures_data()
{
    // Reuses the table list so every catalogue table has its pictures checked.
    catalogueRows_data();
}

void TestReferenceData::pictures()
{
    QFETCH(QString, table);
    // The group picture is opened by its stored name as is, a member picture gets ".bmp" appended,
    // and the hot-spot map is read from the hsp subfolder.
    const QString bmp = m_dir + QStringLiteral("/bmp/");
    const auto groups = m_ftg.rows(QStringLiteral("select distinct bigpict from %1 order by bigpict").arg(quoteId(table)));
    for (const Row& g : groups) {
        const QString bigpict = g.value(0).toString();
        const QImage groupImage(bmp + bigpict);
        QVERIFY2(!groupImage.isNull(), qPrintable(bigpict));
        const auto members = m_ftg.rows(
            QStringLiteral("select * from %1 where bigpict = ? order by subtype").arg(quoteId(table)), {bigpict});
        QSet<QString> picts;
        // Each member's small picture must load as an image; its pict name is collected to check
        // the map against.
        for (const Row& m : members) {
            const QString pict = m.value("pict").toString();
            QVERIFY2(!QImage(bmp + pict + QStringLiteral(".bmp")).isNull(), qPrintable(pict));
            picts.insert(pict);
        }

        // Only the first member's map is loaded, which relies on catalogueRows having shown that
        // every member of a group shares the same hot value.
        const QString hot = members.front().value("hot").toString();
        HotSpotMap map;
        // load returns false on failure, and errorString then gives the reason shown in the
        // failure message.
        QVERIFY2(map.load(bmp + QStringLiteral("hsp/") + hot), qPrintable(map.errorString()));
        QSet<QString> named;
        // Each region must name a member, appear once, and lie inside the group picture's
        // rectangle. Together with the set comparison below, this means each fitting has exactly
        // one clickable region.
        for (const HotSpot& s : map.regions()) {
            QVERIFY2(picts.contains(s.name), qPrintable(hot + QStringLiteral(" names ") + s.name));
            QVERIFY2(!named.contains(s.name), qPrintable(hot + QStringLiteral(" names twice ") + s.name));
            named.insert(s.name);
            QVERIFY2(QRectF(groupImage.rect()).contains(s.bounds()), qPrintable(hot + QStringLiteral(": ") + s.name));
            // A click in the middle of a fitting's drawing picks that fitting.
            QCOMPARE(map.nameAt(s.bounds().center()), s.name);
        }
        // Equal sets also catch a fitting that has a picture but no region in the map.
        QCOMPARE(named, picts);
    }
}

// Exactly the five fittings of group 6 are flagged for calculation, listed in Group then subtype
// order. No docalc value may be null, so each row is explicitly on or off.
void TestReferenceData::docalcOnlyOnJunctions()
{
    QStringList calc;
    for (const Row& r : m_ftg.rows(QStringLiteral("select * from ReturnRout where docalc order by \"Group\", subtype")))
        calc << r.value("Group").toString() + u'-' + r.value("subtype").toString();
    QCOMPARE(calc, (QStringList{"6-A", "6-B", "6-C", "6-D", "6-E"}));
    QCOMPARE(m_ftg.scalar(QStringLiteral("select count(*) from ReturnRout where docalc is null")).toInt(), 0);
}

void TestReferenceData::junctionBreakpoints_data()
{
    QTest::addColumn<QString>("subtype");
    for (const char* s : {"A", "B", "C", "D", "E"})
        QTest::newRow(qPrintable(QStringLiteral("6-%1").arg(QLatin1String(s)))) << QString::fromLatin1(s);
}

void TestReferenceData::junctionBreakpoints()
{
    QFETCH(QString, subtype);
    const auto rows = m_ftg.rows(
        QStringLiteral("select * from returntnkcalc where Group1 = ? and subtype = ? order by ID"), {6, subtype});
    // At least two breakpoints are needed, since interpolation needs a pair. The last ratio may
    // not exceed 1, with 1e-9 allowed for a stored floating-point 1.0.
    QVERIFY(rows.size() >= 2);
    const double first = rows.front().value("cfm1cfm2").toDouble();
    QVERIFY(first > 0);
    QVERIFY(rows.back().value("cfm1cfm2").toDouble() <= 1.0 + 1e-9);
    // Rows are taken in ID order. For example, ratios 0.3 then 0.4 pass the step check, while 0.3
    // then 0.5 fail it. Within each step, branchel must fall strictly and trunkel must rise
    // strictly.
    for (size_t i = 1; i < rows.size(); ++i) {
        const Row& a = rows[i - 1];
        const Row& b = rows[i];
        const QString at = QStringLiteral("ID %1").arg(b.value("ID").toInt());
        // The interpolation takes the step as exactly one tenth.
        QVERIFY2(std::abs(b.value("cfm1cfm2").toDouble() - a.value("cfm1cfm2").toDouble() - 0.1) < 1e-9, qPrintable(at));
        // A larger share of the flow: an easier branch, a harder run through the trunk.
        QVERIFY2(b.value("branchel").toDouble() < a.value("branchel").toDouble(), qPrintable(at));
        // With the strict monotonic checks above, the positivity loop below only needs to catch
        // values at or below zero at the ends.
        QVERIFY2(b.value("trunkel").toDouble() > a.value("trunkel").toDouble(), qPrintable(at));
    }
    for (const Row& r : rows)
        QVERIFY(r.value("trunkel").toDouble() > 0 && r.value("branchel").toDouble() > 0);
}

void TestReferenceData::everyBreakpointHasItsFitting()
{
    // Group1 in the breakpoint table is matched against Group in ReturnRout. A breakpoint with no
    // matching fitting, or one whose fitting is not flagged docalc, fails with its ID.
    for (const Row& r : m_ftg.rows(QStringLiteral("select * from returntnkcalc order by ID"))) {
        const Row f = m_ftg.first(QStringLiteral("select * from ReturnRout where \"Group\" = ? and subtype = ?"),
                                  {r.value("Group1"), r.value("subtype")});
        QVERIFY2(!f.isEmpty() && f.value("docalc").toBool(), qPrintable(QStringLiteral("ID %1").arg(r.value("ID").toInt())));
    }
}

// Each row pairs two fittings from the same table by pict name, with the gentler one first; its
// equivalent length must be strictly smaller.
void TestReferenceData::sharperTurnIsLonger_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("gentler");
    QTest::addColumn<QString>("sharper");
    QTest::newRow("trunk elbow 45 against 90") << "trunk" << "ftg03a" << "ftg03b";
    QTest::newRow("trunk radius against square elbow") << "trunk" << "ftg03b" << "ftg03e";
    QTest::newRow("trunk vanes against none") << "trunk" << "ftg03c" << "ftg03e";
    QTest::newRow("trunk offset 45 against 90") << "trunk" << "ftg04c" << "ftg04e";
    QTest::newRow("plenum straight against side") << "trunk" << "ftg01a" << "ftg01c";
    QTest::newRow("plenum side against side and elbow") << "trunk" << "ftg01c" << "ftg01d";
    QTest::newRow("plenum side against bullhead") << "trunk" << "ftg01c" << "ftg01e";
    QTest::newRow("take-off shoe against square collar") << "runout" << "ftg02c" << "ftg02d";
    QTest::newRow("branch elbow 45 against 90") << "runout" << "ftg05a" << "ftg05c";
    QTest::newRow("branch gored 45 against 90") << "runout" << "ftg05b" << "ftg05d";
    QTest::newRow("branch smooth against gored 90") << "runout" << "ftg05c" << "ftg05d";
    QTest::newRow("boot straight against angle") << "runout" << "ftg07a" << "ftg07b";
    QTest::newRow("boot angle against 90") << "runout" << "ftg07b" << "ftg07c";
    QTest::newRow("ceiling box straight against side") << "runout" << "ftg07d" << "ftg07e";
    QTest::newRow("return plenum straight against side") << "returntnk" << "ftg10a" << "ftg10b";
    QTest::newRow("return elbow 45 against 90") << "returntnk" << "ftg11a" << "ftg11b";
    QTest::newRow("return radius against square elbow") << "returntnk" << "ftg11b" << "ftg11e";
    QTest::newRow("return offset 45 against 90") << "returntnk" << "ftg12c" << "ftg12d";
    QTest::newRow("grille box straight against side") << "ReturnRout" << "ftg08a" << "ftg08b";
    QTest::newRow("grille box side against floor turn") << "ReturnRout" << "ftg08b" << "ftg08c";
    QTest::newRow("return branch 45 against 90") << "ReturnRout" << "ftg09a" << "ftg09c";
}

void TestReferenceData::sharperTurnIsLonger()
{
    QFETCH(QString, table);
    QFETCH(QString, gentler);
    QFETCH(QString, sharper);
    // The table name is spliced in through quoteId, while the pict name is bound as a parameter.
    const QString sql = QStringLiteral("select EL from %1 where pict = ?").arg(quoteId(table));
    const QVariant a = m_ftg.scalar(sql, {gentler});
    const QVariant b = m_ftg.scalar(sql, {sharper});
    // Both values must be valid before they are compared, so a pict name absent from the table
    // fails here instead of comparing two empty values.
    QVERIFY(a.isValid() && b.isValid());
    QVERIFY2(a.toDouble() < b.toDouble(), qPrintable(QStringLiteral("%1 against %2").arg(a.toDouble()).arg(b.toDouble())));
}

void TestReferenceData::diaconvRows()
{
    // Rows are sorted by width, and each width must equal its index plus one, so widths run 1, 2,
    // 3 and so on with no gap. At least 60 rows are required.
    const auto rows = m_conv.rows(QStringLiteral("select * from diaconv order by width"));
    QVERIFY(rows.size() >= 60);
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& r = rows[i];
        const int w = r.value(0).toInt();
        QCOMPARE(w, i + 1);
        for (int h = 1; h <= DiaconvColumns; ++h) {
            const QString at = QStringLiteral("%1 x %2").arg(w).arg(h);
            QVERIFY2(!r.value(h).isNull(), qPrintable(at));
            const double v = r.value(h).toDouble();
            // Huebscher's equation to one decimal.
            const double de = 1.30 * std::pow(double(w) * h, 0.625) / std::pow(double(w + h), 0.25);
            // floor(de*10+0.5)/10 rounds half up to one decimal. For example, at 6 x 6: 36^0.625 ≈
            // 9.391 and 12^0.25 ≈ 1.861, so de ≈ 6.559, which gives 65.59+0.5, floored to 66, so
            // 6.6 is expected.
            QVERIFY2(std::abs(v - std::floor(de * 10 + 0.5) / 10) < 1e-9, qPrintable(at));
            // Never smaller than a lower rectangle; at one decimal, neighbours of a
            // narrow width may be equal, and the look-up then takes the lower side.
            if (h > 1)
                QVERIFY2(v >= r.value(h - 1).toDouble(), qPrintable(at));
            // Symmetry is checkable only for widths that also exist as a column. The value at
            // width w, height h must equal row h-1 (width h) at column w; for example, 10 x 3 must
            // equal 3 x 10.
            if (w <= DiaconvColumns)
                QVERIFY2(v == rows[h - 1].value(w).toDouble(), qPrintable(at + QStringLiteral(" is not symmetric")));
        }
        // Within a row, the widest column must exceed the first, so a row cannot be flat
        // throughout.
        QVERIFY(r.value(DiaconvColumns).toDouble() > r.value(1).toDouble());
    }
}

void TestReferenceData::publishedEquivalents_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<double>("de");
    QTest::newRow("6 x 6") << 6 << 6 << 6.6;
    QTest::newRow("10 x 3") << 10 << 3 << 5.7;
    QTest::newRow("10 x 6") << 10 << 6 << 8.4;
    QTest::newRow("10 x 8") << 10 << 8 << 9.8;
    QTest::newRow("10 x 10") << 10 << 10 << 10.9;
    QTest::newRow("12 x 8") << 12 << 8 << 10.7;
    QTest::newRow("12 x 12") << 12 << 12 << 13.1;
}

// Both orientations are read, so each published figure checks two cells. QCOMPARE on doubles
// compares fuzzily, so 5.7 read back from storage still matches the literal.
void TestReferenceData::publishedEquivalents()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(double, de);
    // Read as the sizing reads it: the row of one side, the column at the other's position.
    for (const auto& [side, other] : {std::pair{a, b}, std::pair{b, a}}) {
        // The column index is the other side itself, because index 0 holds width. For 10 x 3, this
        // reads the width-10 row at column 3 and the width-3 row at column 10, and both must be
        // 5.7.
        const Row r = m_conv.first(QStringLiteral("select * from diaconv where width = ?"), {side});
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value(other).toDouble(), de);
    }
}

void TestReferenceData::nameLists_data()
{
    QTest::addColumn<QString>("table");
    for (const QString& t : NameListTables())
        QTest::newRow(qPrintable(t)) << t;
}

// roworder must run 1, 2, 3 with no gap or repeat. Names must be non-empty, carry no leading or
// trailing spaces, and be unique ignoring case.
void TestReferenceData::nameLists()
{
    QFETCH(QString, table);
    const auto rows = m_names.rows(QStringLiteral("select * from %1 order by roworder").arg(quoteId(table)));
    QVERIFY(!rows.empty());
    QSet<QString> seen;
    for (int i = 0; i < int(rows.size()); ++i) {
        QCOMPARE(rows[i].value("roworder").toInt(), i + 1);
        const QString name = rows[i].value("Name").toString();
        QVERIFY(!name.isEmpty());
        QCOMPARE(name, name.trimmed());
        QVERIFY2(!seen.contains(name.toLower()), qPrintable(name));
        seen.insert(name.toLower());
    }
}

void TestReferenceData::noGridBreakingText_data()
{
    QTest::addColumn<int>("file");
    QTest::newRow("ductconv.mdb") << int(DbFile::Conv);
    QTest::newRow("ductftg.mdb") << int(DbFile::Fitting);
    QTest::newRow("names.mdb") << int(DbFile::Names);
}

// Every table is listed from SQLite's schema table, so a table missing from any hand-kept list is
// still scanned.
void TestReferenceData::noGridBreakingText()
{
    QFETCH(int, file);
    Db& d = db(DbFile(file));
    const auto tables = d.rows(QStringLiteral("select name from sqlite_master where type = 'table'"));
    QVERIFY(!tables.empty());
    for (const Row& t : tables) {
        const QString table = t.value(0).toString();
        for (const Row& r : d.rows(QStringLiteral("select * from %1").arg(quoteId(table)))) {
            // Each column is read as text. A TAB, CR or LF anywhere fails with the table, column
            // and value in the message.
            for (int c = 0; c < r.count(); ++c) {
                const QString v = r.value(c).toString();
                QVERIFY2(!v.contains(u'\t') && !v.contains(u'\r') && !v.contains(u'\n'),
                         qPrintable(table + QStringLiteral(".") + r.fieldName(c) + QStringLiteral(": ") + v));
            }
        }
    }
}

void TestReferenceData::firstStartFindsTheShippedData()
{
    // A contractor's first start on an empty data root: the shipped files are copied
    // into the data folder and the program opens them, pictures included.
    test::DataRoot root;
    // An empty argument list on a fresh data root must reach Ok. The copies are then compared with
    // the shipped files opened in initTestCase, by row counts and by the first trunk name.
    QCOMPARE(InitApp({}), InitResult::Ok);
    AppState& a = app();
    for (const QString& t : FittingTables())
        QVERIFY2(a.FittingDB.scalar(QStringLiteral("select count(*) from %1").arg(quoteId(t))).toInt() > 0, qPrintable(t));
    QCOMPARE(a.FittingDB.scalar(QStringLiteral("select count(*) from returntnkcalc")).toInt(),
             m_ftg.scalar(QStringLiteral("select count(*) from returntnkcalc")).toInt());
    QCOMPARE(a.DuctConvDB.scalar(QStringLiteral("select count(*) from diaconv")).toInt(),
             m_conv.scalar(QStringLiteral("select count(*) from diaconv")).toInt());
    QCOMPARE(a.NamesDB.first(QStringLiteral("select * from trunk order by roworder")).value("Name"),
             m_names.first(QStringLiteral("select * from trunk order by roworder")).value("Name"));
    for (const Row& r : a.FittingDB.rows(QStringLiteral("select * from ReturnRout"))) {
        // Pictures are checked under the test data root, not under the shipped folder, so this
        // proves they were copied.
        const QString bmp = root.folder() + QStringLiteral("/bmp/");
        QVERIFY(QFileInfo::exists(bmp + r.value("pict").toString() + QStringLiteral(".bmp")));
        QVERIFY(QFileInfo::exists(bmp + r.value("bigpict").toString()));
        QVERIFY(QFileInfo::exists(bmp + QStringLiteral("hsp/") + r.value("hot").toString()));
    }
    // The first start may show no prompt and write nothing to the error log.
    QVERIFY(root.prompter.shown.isEmpty());
    QVERIFY(test::ErrorLogText().isEmpty());
    // Closes what InitApp opened and drops the instance lock it took, before the data root goes
    // out of scope.
    CloseDatabases();
    ReleaseInstanceLock();
}

namespace {
QString pdfText(const QString& path)
{
    QProcess p;
    // pdftotext writes the layout text to standard output ("-"). A run longer than 60 seconds or a
    // nonzero exit gives an empty string, which manualReadsBack reports as "pdftotext read
    // nothing".
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Lines joined, so that a phrase may wrap; ligatures ("ﬂ") read as their letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC).simplified();
}
} // namespace

// The manual the Help menu opens is built from its text at every build: a PDF whose
// text reads back, with each chapter a new user needs.
void TestReferenceData::manualReadsBack()
{
    // The manual is read from the shipped folder, the copy the build produced.
    const QString text = pdfText(m_dir + QStringLiteral("/Plenara_Manual.pdf"));
    QVERIFY2(!text.isEmpty(), "pdftotext read nothing");
    for (const char* heading : {"Plenara User Manual", "Setting up", "The design tree", "Entering and sizing ducts",
                                "The airflow snapshots", "Reports and PDF", "Backup and restore"})
        QVERIFY2(text.contains(QLatin1String(heading)), heading);
    // The formula must read back exactly, including the multiplication sign, which survives the KC
    // normalization applied in pdfText.
    QVERIFY(text.contains(QStringLiteral("FR = ASP × 100 / TEL")));
    // A new runout or trunk takes its inputs from the one shown last: the manual says
    // so where it tells how to add one, and how to type over a box's text.
    for (const char* said :
         {"A new supply runout starts with the Room, the distance, the length, the Duct Height and the Duct Type of the "
          "supply runout shown last, even when a trunk or system page was shown since",
          // the list TestReturnRunoutPage::newRunoutWithJunction checks
          "A new return runout starts with the Room, the Duct Type and the Duct Height of the return runout shown "
          "last, even when a trunk or system page was shown since; its distance, length, airflow and fitting list "
          "start empty, and its position is the next after the highest of its system's return runouts",
          "Type over its Room when it serves another room",
          "A new supply trunk starts with the Duct Type, the Duct Height and the fitting picked in the Fittings box of "
          "the supply trunk shown last",
          "check these boxes and replace what does not fit", "move into it with Tab, which selects its whole text"})
        QVERIFY2(text.contains(QLatin1String(said)), said);
    // The link to the load program is not kept with the job: how a job opened again
    // is linked again, and that the relink asks before it changes a box.
    for (const char* said : {"A job opened again is linked again by Import, then that job and Select",
                             "the relink asks before it changes a box"})
        QVERIFY2(text.contains(QLatin1String(said)), said);
}

// The first start puts the manual into the data folder; a copy already there is
// the user's and stays.
void TestReferenceData::manualInstalledOnce()
{
    test::DataRoot root;
    const QString shipped = m_dir + QStringLiteral("/Plenara_Manual.pdf");
    const QString installed = root.file(QStringLiteral("Plenara_Manual.pdf"));
    // On a fresh root, the manual is missing and gets copied; its bytes must equal the shipped
    // file.
    InstallMissingDataFiles();
    QFile a(shipped), b(installed);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), a.readAll());
    b.close();

    // Truncate leaves only the new line in the file, so the comparison below would catch even a
    // partial overwrite by the second install.
    QVERIFY(b.open(QIODevice::WriteOnly | QIODevice::Truncate));
    b.write("%PDF-1.4 the contractor's own manual\n");
    b.close();
    // A second install finds the file present and leaves it as it is, so the user's text reads
    // back unchanged.
    InstallMissingDataFiles();
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), QByteArray("%PDF-1.4 the contractor's own manual\n"));
}

QTEST_MAIN(TestReferenceData)
#include "testreferencedata.moc"
