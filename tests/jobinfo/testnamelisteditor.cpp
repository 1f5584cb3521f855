// The "Names" tab without its window. Faults guarded: a list rewritten by a delete
// and inserts outside one transaction (a failure part-way loses the list), a list
// shown that no longer matches its table after a failure (the next click would store
// the failed change), roworder values with gaps or out of list order, a button that
// writes when its condition does not hold, and a wrong message or icon.
#include "support/TreeFixture.h"
#include "core/Database.h"
#include "jobinfo/NameListEditor.h"
#include "tree/ItemCommands.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::Icon)

namespace {
void seed(const QString& table, const QStringList& names)
{
    app().NamesDB.exec(QString("DELETE FROM %1").arg(quoteId(table)));
    // Stored out of order and with gaps: the list follows roworder.
    for (int i = names.size() - 1; i >= 0; --i)
        app().NamesDB.exec(QString("INSERT INTO %1 (Name, roworder) VALUES (?, ?)").arg(quoteId(table)),
                           {names[i], (i + 1) * 10});
}

// "name@order" for every row of the table, in rowid order.
QStringList stored(const QString& table)
{
    QStringList out;
    for (const Row& r : app().NamesDB.rows(QString("SELECT Name, roworder FROM %1 ORDER BY roworder").arg(quoteId(table))))
        out << r.value(0).toString() + "@" + r.value(1).toString();
    return out;
}

QStringList numbered(const QStringList& names)
{
    QStringList out;
    for (int i = 0; i < names.size(); ++i)
        out << names[i] + "@" + QString::number(i + 1);
    return out;
}

int totalChanges()
{
    return app().NamesDB.scalar("SELECT total_changes()").toInt();
}
} // namespace

class TestNameListEditor : public QObject {
    Q_OBJECT
private slots:
    void choosingAList();
    void buttons_data();
    void buttons();
    void failedRewriteKeepsTheList_data();
    void failedRewriteKeepsTheList();
    void unreadableListRefusesEveryButton();
    void trunkFlagsStayWithTheirName();
    void newNodeTakesTheEditedName();
};

void TestNameListEditor::choosingAList()
{
    DataRoot root;
    root.openAll();
    const auto& choices = NameListChoices();
    QStringList captions, tables;
    for (const NameListChoice& c : choices) {
        captions << c.caption;
        tables << c.table;
        seed(c.table, {QString("first of ") + c.table, "second"});
    }
    QCOMPARE(captions, QStringList({"Return Runout", "Return Trunk", "System", "Supply Trunk", "Supply Runout"}));
    QCOMPARE(tables, QStringList({"ReturnRout", "returntnk", "system", "trunk", "runout"}));
    NameListEditor e;
    for (int i = 0; i < 5; ++i) {
        e.choose(i);
        QCOMPARE(e.table(), tables[i]);
        QCOMPARE(e.names(), QStringList({"first of " + tables[i], "second"}));
        QCOMPARE(e.currentRow(), 1);
        QCOMPARE(e.nameText, "first of " + tables[i]);
    }
    // An empty list: no current row, and the name text stays as it was.
    seed("system", {});
    e.nameText = "typed";
    e.choose(2);
    QVERIFY(e.names().isEmpty());
    QCOMPARE(e.currentRow(), 0);
    QCOMPARE(e.nameText, QString("typed"));
    e.setCurrentRow(0);
    QCOMPARE(e.nameText, QString());
}

void TestNameListEditor::buttons_data()
{
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("names"); // the list afterwards
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Icon>("icon");

    const QStringList abc = {"A", "B", "C"};
    const QString blank = "The name cannot be blank!";
    const QString noRow = "You must select a row to update!";
    const Icon none = Icon::None, warn = Icon::Exclamation;
    QTest::newRow("up from row 3") << abc << 3 << "" << "up" << QStringList({"A", "C", "B"}) << 2 << "" << none;
    QTest::newRow("up on row 1") << abc << 1 << "" << "up" << abc << 1 << "" << none;
    QTest::newRow("up without a row") << abc << 0 << "" << "up" << abc << 0 << "" << none;
    QTest::newRow("down from row 1") << abc << 1 << "" << "down" << QStringList({"B", "A", "C"}) << 2 << "" << none;
    QTest::newRow("down on the last row") << abc << 3 << "" << "down" << abc << 3 << "" << none;
    QTest::newRow("add") << abc << 2 << "D" << "add" << QStringList({"A", "B", "C", "D"}) << 2 << "" << none;
    QTest::newRow("add a name twice") << abc << 2 << "A" << "add" << QStringList({"A", "B", "C", "A"}) << 2 << ""
                                      << none;
    QTest::newRow("add as typed") << abc << 1 << " D " << "add" << QStringList({"A", "B", "C", " D "}) << 1 << ""
                                  << none;
    QTest::newRow("add to an empty list") << QStringList() << 0 << "D" << "add" << QStringList({"D"}) << 0 << ""
                                          << none;
    QTest::newRow("add blank") << abc << 2 << "" << "add" << abc << 2 << blank << warn;
    QTest::newRow("update") << abc << 2 << "X" << "update" << QStringList({"A", "X", "C"}) << 2
                            << "Database Updated Successfully." << none;
    QTest::newRow("update without a row") << abc << 0 << "X" << "update" << abc << 0 << noRow << warn;
    QTest::newRow("update blank") << abc << 2 << "" << "update" << abc << 2 << blank << warn;
    QTest::newRow("delete") << abc << 2 << "" << "delete" << QStringList({"A", "C"}) << 2 << "" << none;
    QTest::newRow("delete the last row") << abc << 3 << "" << "delete" << QStringList({"A", "B"}) << 2 << "" << none;
    QTest::newRow("delete the only name") << QStringList({"A"}) << 1 << "" << "delete" << QStringList() << 0 << ""
                                          << none;
    QTest::newRow("delete without a row") << abc << 0 << "" << "delete" << abc << 0 << noRow << warn;
}

void TestNameListEditor::buttons()
{
    QFETCH(QStringList, start);
    QFETCH(int, row);
    QFETCH(QString, text);
    QFETCH(QString, button);
    QFETCH(QStringList, names);
    QFETCH(int, rowAfter);
    QFETCH(QString, message);
    QFETCH(Icon, icon);
    DataRoot root;
    root.openAll();
    seed("trunk", start);
    NameListEditor e;
    e.choose(3);
    e.setCurrentRow(row);
    e.nameText = text;
    const int changesBefore = totalChanges();
    const bool wrote = button == "up"       ? e.moveUp()
                       : button == "down"   ? e.moveDown()
                       : button == "add"    ? e.add()
                       : button == "update" ? e.update()
                                            : e.remove();
    QCOMPARE(e.names(), names);
    QCOMPARE(e.currentRow(), rowAfter);
    // A button whose condition fails writes nothing: the table keeps its old numbering.
    QCOMPARE(wrote, names != start || button == "update" && message.startsWith("Database"));
    if (wrote)
        QCOMPARE(stored("trunk"), numbered(names));
    else
        QCOMPARE(totalChanges(), changesBefore);
    QCOMPARE(root.prompter.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(root.prompter.shown[0].icon, icon);
        QCOMPARE(root.prompter.shown[0].buttons, Buttons::Ok);
    }
}

void TestNameListEditor::failedRewriteKeepsTheList_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("update") << "update";
    QTest::newRow("add") << "add";
    QTest::newRow("delete") << "delete";
}

void TestNameListEditor::failedRewriteKeepsTheList()
{
    QFETCH(QString, button);
    DataRoot root;
    root.openAll();
    seed("runout", {"A", "B", "C"});
    NameListEditor e;
    e.choose(4);
    e.setCurrentRow(2);
    e.nameText = "Bad";
    // Some inserts pass before the refused one, after the delete: all must be undone.
    for (const char* when : {"INSERT", "UPDATE"})
        app().NamesDB.exec(QString("CREATE TRIGGER refuse%1 BEFORE %1 ON runout WHEN NEW.Name='Bad' OR NEW.Name='C' "
                                   "AND NEW.roworder=2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(when));
    // Meanwhile the table changed behind the list shown.
    app().NamesDB.exec("INSERT INTO runout (Name, roworder) VALUES ('Z', 40)");
    const QStringList before = stored("runout");
    const bool wrote = button == "update" ? e.update() : button == "add" ? e.add() : e.remove();
    QVERIFY(!wrote);
    QCOMPARE(stored("runout"), before);
    QCOMPARE(root.prompter.texts(), QStringList{"The list was not changed. The name list database refused the change. The error log "
                                                   "holds the details."});
    QCOMPARE(root.prompter.shown[0].icon, Icon::Exclamation);
    // The list shown is the table again, so the next click starts from what is stored.
    QCOMPARE(e.names(), QStringList({"A", "B", "C", "Z"}));
    QCOMPARE(e.currentRow(), 2);
    QVERIFY(ErrorLogText().contains("frmSetup"));
    // The connection is out of the failed transaction: the next change commits.
    app().NamesDB.exec("DROP TRIGGER refuseINSERT");
    app().NamesDB.exec("DROP TRIGGER refuseUPDATE");
    e.nameText = "Y";
    QVERIFY(e.update());
    QCOMPARE(stored("runout"), numbered({"A", "Y", "C", "Z"}));
}

// A list that could not be read is not an empty list: no button may rewrite the
// table from it.
void TestNameListEditor::unreadableListRefusesEveryButton()
{
    DataRoot root;
    root.openAll();
    seed("runout", {"A", "B", "C"});
    app().NamesDB.exec("ALTER TABLE runout RENAME TO runout_away");
    NameListEditor e;
    e.choose(4);
    QVERIFY(!e.readable());
    QCOMPARE(e.unreadableText(),
             QString("The name list database lacks a table that this program reads. The error log holds the details."));
    app().NamesDB.exec("ALTER TABLE runout_away RENAME TO runout");
    const int changes = totalChanges();
    e.nameText = "D";
    QVERIFY(!e.add());
    QVERIFY(!e.update());
    QVERIFY(!e.remove());
    QVERIFY(!e.moveUp());
    QVERIFY(!e.moveDown());
    QCOMPARE(totalChanges(), changes);
    QCOMPARE(stored("runout"), QStringList({"A@10", "B@20", "C@30"}));
    QVERIFY(root.prompter.shown.isEmpty());
    e.choose(4);
    QVERIFY(e.readable());
    e.nameText = "D";
    QVERIFY(e.add());
    QCOMPARE(stored("runout"), numbered({"A", "B", "C", "D"}));
}

void TestNameListEditor::trunkFlagsStayWithTheirName()
{
    DataRoot root;
    root.openAll();
    Db& n = app().NamesDB;
    n.exec("INSERT INTO trunk (Name, roworder, AutoChkwall, AutoChkfloor, AutoChkceil) VALUES ('Wall', 1, 1, 0, 0)");
    n.exec("INSERT INTO trunk (Name, roworder, AutoChkwall, AutoChkfloor, AutoChkceil) VALUES ('Floor', 2, 0, 1, 0)");
    n.exec("INSERT INTO trunk (Name, roworder, AutoChkwall, AutoChkfloor, AutoChkceil) VALUES ('Ceil', 3, 0, 0, 1)");
    NameListEditor e;
    e.choose(3);
    e.setCurrentRow(3);
    QVERIFY(e.moveUp());
    e.setCurrentRow(3);
    e.nameText = "Floor Trunk";
    QVERIFY(e.update());
    e.setCurrentRow(1);
    QVERIFY(e.remove());
    e.nameText = "New";
    QVERIFY(e.add());
    auto flags = [&] {
        QStringList out;
        for (const Row& r : n.rows("SELECT roworder, Name, AutoChkwall, AutoChkfloor, AutoChkceil FROM trunk ORDER BY roworder"))
            out << QString("%1 %2 %3%4%5").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                              r.value(3).toString(), r.value(4).toString());
        return out;
    };
    // The renamed row keeps its flags; the deleted one's are gone; a new name has none.
    QCOMPARE(flags(), QStringList({"1 Ceil 001", "2 Floor Trunk 010", "3 New "}));
}

void TestNameListEditor::newNodeTakesTheEditedName()
{
    TreeJob t;
    t.build(SampleJob({"n1", "n4"}));
    seed("trunk", {"Main Trunk", "Attic Trunk"});
    NameListEditor e;
    e.choose(3);
    e.setCurrentRow(2);
    QVERIFY(e.moveUp());
    t.select("n1");
    AddTrunk();
    QCOMPARE(t.node("n5")->text(), QString("Attic Trunk"));
    // With the list emptied the command keeps its own default text.
    e.setCurrentRow(1);
    QVERIFY(e.remove());
    QVERIFY(e.remove());
    t.select("n1");
    AddTrunk();
    QCOMPARE(t.node("n6")->text(), QString("trunkn6"));
    QCOMPARE(t.mismatch(), QString());
}

QTEST_GUILESS_MAIN(TestNameListEditor)
#include "testnamelisteditor.moc"
