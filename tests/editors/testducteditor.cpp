// The editor frame shared by the duct editors. Faults it guards against: a load
// that finds no row, or fails half-way, leaving the previous key in txtID so that
// the next save writes the emptied editor into another node; a never-saved node
// inheriting and storing the sizes of the node shown before; sizes of a saved node
// that depend on the node shown before; a failed save that is silent or says no
// more than a statement or a fragment with nothing to do; saves that
// slip past their guards; a material typed in another case dividing by zero; a
// fitting TEL sum that wraps past 32767; the name list losing the typed name.
#include "core/Database.h"
#include "core/DesignTree.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Schema.h"
#include "editors/DuctEditor.h"
#include "support/EditorJob.h"
#include "tree/TreeState.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 (ESP 0.5, CPL 0.25, one 300 ft path: friction rate 0.0833) with a saved
// trunk 2 and a runout; trunk 4 was never saved; trunk 5 takes the system's airflow,
// which is Null in system 6.
const char* const job = R"(
Node | Parent | Tag    | Name     | unsaved | ESP | CPL  | CFM | Length | ftgtel | pipeTEL | PipePosTEL | DuctDia | Velocity | ductdianew | DuctWidth | ductlength | rfactor | SHGC
0    | ~      | load   | Job      | ~       | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~        | ~          | ~         | ~          | ~       | ~
1    | 0      | system | Main     | 0       | 0.5 | 0.25 | 800 | ~      | ~      | ~       | ~          | ~       | ~        | ~          | ~         | ~          | ~       | ~
2    | 1      | trunk  | Saved    | 0       | ~   | ~    | 300 | 20     | 0      | ~       | ~          | 99      | 1        | 99         | 8         | 77         | 1.39    | 0
3    | 2      | runout | R        | 0       | ~   | ~    | ~   | ~      | 100    | 150     | 50         | ~       | ~        | ~          | ~         | ~          | ~       | ~
4    | 1      | trunk  | New      | 1       | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~        | ~          | ~         | ~          | ~       | ~
6    | 0      | system | NoCFM    | 0       | 0.5 | 0.1  | ~   | ~      | ~      | ~       | ~          | ~       | ~        | ~          | ~         | ~          | ~       | ~
5    | 6      | trunk  | Primary  | ~       | ~   | ~    | ~   | ~      | ~      | ~       | ~          | ~       | ~        | ~          | ~         | ~          | ~       | 1
)";

// A duct editor reduced to the frame: its airflow is the row's CFM, or the system's
// for a primary trunk (which fails on a Null system airflow, as the trunk's does).
class FrameDuct : public DuctEditor {
public:
    FrameDuct() : DuctEditor({QStringLiteral("frmTrunk"), QStringLiteral("trunk"), DuctKind::SupplyTrunk}) {}
    int replays = 0;

protected:
    void fillFromRow(const Row& row, bool saved) override
    {
        fillSizes(row, saved);
        cfm = LeadingNumber(row.value(QStringLiteral("SHGC"))) == 1 ? GetSystemCFM(txtID())
                                                                     : Text(row, QStringLiteral("CFM"));
    }
    QList<QPair<QString, QVariant>> columnsToWrite() const override { return sizeColumns(); }
    void ReplaySelection() override
    {
        ++replays;
        DuctEditor::ReplaySelection();
    }
};

// The columns a duct editor writes, "~" for Null.
QString rowText(int node)
{
    QStringList out;
    for (const char* c : {"unsaved", "Name", "CFM", "rfactor", "DuctDia", "Velocity", "ductdianew", "DuctWidth", "ductlength"})
        out << NodeText(node, QString::fromLatin1(c));
    return out.join(QLatin1Char('|'));
}

} // namespace

class TestDuctEditor : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void getRf_data();
    void getRf();
    void materialForRf_data();
    void materialForRf();
    void fittingTelSum_data();
    void fittingTelSum();
    void loadSavedRow();
    void loadNeverSavedStartsEmpty();
    void loadWithoutRowWritesNothing();
    void failingLoadWritesNothing();
    void saveGuards_data();
    void saveGuards();
    void failedSaveIsLoggedAndTold_data();
    void failedSaveIsLoggedAndTold();
    void nameFollowsTree();
    void popNames_data();
    void popNames();
    void chainRefusesHugeAirflow();

private:
    std::unique_ptr<EditorJob> m_job;
    QStringList m_status;
};

void TestDuctEditor::init()
{
    m_job = std::make_unique<EditorJob>(job, EditorJob::Reference::Empty);
    InsertConversionRow(8);
    m_status.clear();
}

void TestDuctEditor::cleanup()
{
    m_job.reset();
}

void TestDuctEditor::getRf_data()
{
    QTest::addColumn<QString>("material");
    QTest::addColumn<double>("rf");
    QTest::newRow("Metal") << "Metal" << 1.0;
    QTest::newRow("Duct Board") << "Duct Board" << 1.39;
    QTest::newRow("Duct Liner") << "Duct Liner" << 1.65;
    QTest::newRow("Wire Helix") << "Wire Helix" << 1.76;
    QTest::newRow("small letters") << "metal" << 0.0;
    QTest::newRow("trailing blank") << "Metal " << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void TestDuctEditor::getRf()
{
    QFETCH(QString, material);
    QFETCH(double, rf);
    QCOMPARE(DuctEditor::getRf(material), rf);
}

void TestDuctEditor::materialForRf_data()
{
    QTest::addColumn<QVariant>("rfactor");
    QTest::addColumn<QString>("material");
    QTest::newRow("Null is metal") << QVariant() << "Metal";
    QTest::newRow("1.39") << QVariant(1.39) << "Duct Board";
    QTest::newRow("1.76 as text") << QVariant(QStringLiteral("1.76")) << "Wire Helix";
    QTest::newRow("unknown 1.5") << QVariant(1.5) << "Metal";
}

void TestDuctEditor::materialForRf()
{
    QFETCH(QVariant, rfactor);
    QFETCH(QString, material);
    QCOMPARE(DuctEditor::MaterialForRf(rfactor), material);
}

void TestDuctEditor::fittingTelSum_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<int>("sum"); // -1: refused
    QTest::newRow("2.5 and 2.5 give 4") << QStringList{"2.5", "2.5"} << 4;
    QTest::newRow("1.5 and 1.5 give 4") << QStringList{"1.5", "1.5"} << 4;
    QTest::newRow("52.5 and 10 give 62") << QStringList{"52.5", "10"} << 62;
    QTest::newRow("empty and text count 0") << QStringList{"", "NA", "7"} << 7;
    QTest::newRow("32767 fits") << QStringList{"32000", "767"} << 32767;
    QTest::newRow("past 32767 refused") << QStringList{"32000", "768"} << -1;
    // Never 0 for a cell too large a number to hold.
    QTest::newRow("past a double refused") << QStringList{"1" + QString(399, '0'), "7"} << -1;
}

void TestDuctEditor::fittingTelSum()
{
    QFETCH(QStringList, cells);
    QFETCH(int, sum);
    const auto got = DuctEditor::FittingTelSum(cells);
    QCOMPARE(got.value_or(-1), sum);
}

void TestDuctEditor::loadSavedRow()
{
    FrameDuct e;
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    QCOMPARE(e.txtID(), QStringLiteral("n2"));
    QCOMPARE(e.name(), QStringLiteral("Saved"));
    QCOMPARE(e.material, QStringLiteral("Duct Board"));
    QCOMPARE(e.replays, 1);
    QVERIFY(!app().LoadingNode);
    // The stored sizes (99, 1, 99, 77) are replaced by those of its inputs: 300 CFM of
    // duct board at 0.0833 in./100 ft gives D 9.5, Round 10, 550 fpm.
    QCOMPARE(QStringList({e.roundSize, e.velocity, e.finalSize, e.ductWidth}),
             QStringList({"10", "550", "10", "10"}));
    QCOMPARE(rowText(2), QStringLiteral("0|Saved|300|1.39|10|550|10|8|10"));
}

void TestDuctEditor::loadNeverSavedStartsEmpty()
{
    FrameDuct e;
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    e.DuctHeight_Change(QStringLiteral("10"));
    key = QStringLiteral("n4");
    e.LoadNode(key);
    // Inputs come along (material, height); sizes of trunk 2 do not.
    QCOMPARE(e.txtID(), QStringLiteral("n4"));
    QCOMPARE(QStringList({e.roundSize, e.velocity, e.finalSize, e.ductWidth}), QStringList({"0", "", "", ""}));
    QCOMPARE(rowText(4), QStringLiteral("0|New||1.39|0|||10|"));
    QCOMPARE(rowText(2).section(QLatin1Char('|'), 7, 7), QStringLiteral("10"));
}

void TestDuctEditor::loadWithoutRowWritesNothing()
{
    FrameDuct e;
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    const QString before = rowText(2);
    const int rows = app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes")).toInt();
    m_job->tree.add(m_job->tree.find(QStringLiteral("n1")), QStringLiteral("n9"), QStringLiteral("No row"));
    key = QStringLiteral("n9");
    e.LoadNode(key);
    QCOMPARE(e.txtID(), NodeEditor::NoNode);
    QCOMPARE(e.replays, 1);
    e.cmbduct0_Change(QStringLiteral("Wire Helix"));
    e.SaveNode();
    QCOMPARE(rowText(2), before);
    QCOMPARE(app().JobDB.scalar(QStringLiteral("SELECT count(*) FROM nodes")).toInt(), rows);
}

void TestDuctEditor::failingLoadWritesNothing()
{
    FrameDuct e;
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    const QString saved2 = rowText(2);
    key = QStringLiteral("n5");
    e.LoadNode(key);
    QCOMPARE(e.txtID(), NodeEditor::NoNode);
    QVERIFY(!app().LoadingNode);
    QVERIFY2(ErrorLogText().contains(QStringLiteral("Form: frmTrunk - Procedure: LoadNode(n5)")), qPrintable(ErrorLogText()));
    e.SaveNode();
    QVERIFY(NodeValue(5, QStringLiteral("unsaved")).isNull());
    QCOMPARE(rowText(2), saved2);
}

void TestDuctEditor::saveGuards_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("removing");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("suppress");
    QTest::addColumn<bool>("written");
    QTest::newRow("node shown") << "n4" << false << false << false << true;
    QTest::newRow("SuppressEvents is no guard of the save") << "n4" << false << false << true << true;
    QTest::newRow("RemovingItem") << "n4" << true << false << false << false;
    QTest::newRow("LoadingNode") << "n4" << false << true << false << false;
    QTest::newRow("Text1") << "Text1" << false << false << false << false;
    QTest::newRow("txtID") << "txtID" << false << false << false << false;
}

void TestDuctEditor::saveGuards()
{
    QFETCH(QString, key);
    QFETCH(bool, removing);
    QFETCH(bool, loading);
    QFETCH(bool, suppress);
    QFETCH(bool, written);
    FrameDuct e;
    {
        // Show node 4, then undo its first save to see whether the guarded one writes.
        QString k = QStringLiteral("n4");
        e.LoadNode(k);
        app().JobDB.exec(QStringLiteral("UPDATE nodes SET unsaved=1 WHERE Node=4"));
    }
    if (key != QLatin1String("n4")) {
        QString k = key;
        e.LoadNode(k); // no row for these keys: nothing is loaded
    }
    FlagGuard r(treeState().RemovingItem, removing), l(app().LoadingNode, loading), s(treeState().SuppressEvents, suppress);
    e.SaveNode();
    QCOMPARE(LeadingNumber(NodeValue(4, QStringLiteral("unsaved"))) == 0, written);
}

void TestDuctEditor::failedSaveIsLoggedAndTold_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("said");
    QTest::newRow("refused by the database")
        << false << "Not taken. The job database refused the change. The error log holds the details.";
    QTest::newRow("another program holds the file")
        << true << "Not taken. The job database is in use by another program. Close the other program and try again.";
}

void TestDuctEditor::failedSaveIsLoggedAndTold()
{
    QFETCH(bool, busy);
    QFETCH(QString, said);
    FrameDuct e;
    e.setStatusListener([this](const QString& t) { m_status << t; });
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    const QString before = rowText(2);
    Db other(QStringLiteral("other"));
    if (busy) {
        QCOMPARE(other.open(app().JobDB.path(), false), 0);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } else {
        app().JobDB.exec(QStringLiteral("CREATE TRIGGER nosave BEFORE UPDATE ON nodes WHEN old.Node=2 "
                                        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    }
    e.cmbduct0_Change(QStringLiteral("Metal"));
    if (busy)
        other.exec(QStringLiteral("ROLLBACK"));
    QCOMPARE(rowText(2), before);
    QCOMPARE(m_status, QStringList{said});
    QVERIFY(ErrorLogText().contains(QStringLiteral("Form: frmTrunk - Procedure: ")));
    // The refused change is taken back: the editor keeps what the row holds, and the
    // next save that works does not store the refused material.
    QCOMPARE(e.material, QStringLiteral("Duct Board"));
    app().JobDB.exec(QStringLiteral("DROP TRIGGER IF EXISTS nosave"));
    e.SaveNode();
    QCOMPARE(NodeValue(2, QStringLiteral("rfactor")).toDouble(), 1.39);
}

void TestDuctEditor::nameFollowsTree()
{
    FrameDuct e;
    e.cmbName_Change(QStringLiteral("Before any node")); // no node: nothing to rename, no failure
    QVERIFY(ErrorLogText().isEmpty());
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    e.cmbName_Change(QStringLiteral("ST-01 Main"));
    QCOMPARE(m_job->tree.find(QStringLiteral("n2"))->text(), QStringLiteral("ST-01 Main"));
    // The row takes the name at once, as it takes a number at every key.
    QCOMPARE(NodeValue(2, QStringLiteral("Name")).toString(), QStringLiteral("ST-01 Main"));
    QVERIFY(!e.hasUnwrittenEntries());
}

void TestDuctEditor::popNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("name");
    QTest::newRow("typed name kept") << "Mine" << QStringList{"Plenum", "Main"} << "Mine";
    QTest::newRow("empty box takes the first") << "" << QStringList{"Plenum", "Main"} << "Plenum";
    QTest::newRow("empty table keeps the text") << "Mine" << QStringList{} << "Mine";
}

void TestDuctEditor::popNames()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, table);
    QFETCH(QString, name);
    // roworder, not insertion order, gives the list's order.
    for (int i = table.size() - 1; i >= 0; --i)
        app().NamesDB.exec(QStringLiteral("INSERT INTO trunk (Name, roworder) VALUES (?, ?)"), {table[i], i + 1});
    FrameDuct e;
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    e.cmbName_Change(typed);
    e.PopNames();
    QCOMPARE(e.names(), table);
    QCOMPARE(e.name(), name);
    QCOMPARE(m_job->tree.find(QStringLiteral("n2"))->text(), name);
}

void TestDuctEditor::chainRefusesHugeAirflow()
{
    FrameDuct e;
    QString key = QStringLiteral("n2");
    e.LoadNode(key);
    e.cfm = QStringLiteral("40000");
    e.RunSizingChain();
    QCOMPARE(m_job->root.prompter.shown.size(), 1);
    QVERIFY(m_job->root.prompter.shown.first().text.contains(QStringLiteral("32767")));
    QCOMPARE(m_job->root.prompter.shown.first().icon, Icon::Exclamation);
    QCOMPARE(rowText(2), QStringLiteral("0|Saved|40000|1.39|0|||8|"));
}

QTEST_GUILESS_MAIN(TestDuctEditor)
#include "testducteditor.moc"
