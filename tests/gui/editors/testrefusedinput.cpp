// Refused inputs of the duct editors on the real main window, offscreen, with
// scripted answers. Guards against: a value the program refused (a number past
// 32767, a fitting TEL sum past 32767, a database another program holds) that stays
// in the box and in the editor and is stored by the next save, here the save of the
// node switch or of the job; a failed edit telling raw SQL in the status bar; an
// input that writes nothing (a runout's room, its fitting quantity) refused because
// another program is writing the job.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Numbers.h"
#include "core/Startup.h"
#include "gui/common/NumberBoxes.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/SystemPage.h"
#include "gui/editors/TrunkPage.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/JobStore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// A resumed job: system 1 (ESP 0.6, CPL 0.1, blower 1000 CFM) with the supply trunk
// 2 over the runouts 3 and 4 and the branch 9 with runout 10, the return trunk 5
// over the return runouts 6 and 7 and the branch 11 with return runout 12, and the
// supply trunk 8. A trunk's length counts in the TEL of the runouts of its branch. The fitting lists of 4, 7 and 8 add up to 40000 ft (a job
// from elsewhere: the add refuses such a list), their stored ftgtel is 0.
const char* const job = R"(
Node | Parent | Tag        | Name          | unsaved | Expanded | ESP | CPL | CFM  | Length | Run | ftgtel | pipeTEL | PipePosTEL | ductposition | roomname | DuctWidth | roomloads
0    | ~      | load       | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~      | ~   | ~      | ~       | ~          | ~            | ~        | ~         | ~
1    | 0      | system     | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~      | ~   | ~      | ~       | ~          | ~            | ~        | ~         | ~
2    | 1      | trunk      | Supply ST- 01 | 0       | 1        | ~   | ~   | 200  | 20     | 20  | 30     | ~       | ~          | ~            | ~        | 8         | ~
3    | 2      | runout     | Bed SR-02     | 0       | 0        | ~   | ~   | 120  | ~      | ~   | 10     | 20      | 10         | 2            | Bed      | 8         | ~
4    | 2      | runout     | Hall SR-01    | 0       | 0        | ~   | ~   | 80   | ~      | ~   | 0      | 10      | 5          | 1            | Hall     | 8         | ~
5    | 1      | returntnk  | Return RT- 01 | 0       | 1        | ~   | ~   | ~    | 10     | 10  | 0      | ~       | ~          | ~            | ~        | 8         | ~
6    | 5      | ReturnRout | Grille RR-01  | 0       | 0        | ~   | ~   | 200  | ~      | ~   | 20     | 10      | 5          | 1            | Den      | 8         | ~
7    | 5      | ReturnRout | Grille RR-02  | 0       | 0        | ~   | ~   | 150  | ~      | ~   | 0      | 10      | 15         | 2            | Hall     | 8         | ~
8    | 1      | trunk      | Attic ST- 02  | 0       | 1        | ~   | ~   | 100  | 10     | 10  | 0      | ~       | ~          | ~            | ~        | 8         | ~
9    | 2      | trunk      | Branch ST- 03 | 0       | 1        | ~   | ~   | 90   | 10     | 10  | 0      | ~       | ~          | ~            | ~        | 8         | ~
10   | 9      | runout     | Den SR-01     | 0       | 0        | ~   | ~   | 90   | ~      | ~   | 0      | 10      | 5          | 1            | Den      | 8         | ~
11   | 5      | returntnk  | Return RT- 02 | 0       | 1        | ~   | ~   | ~    | 10     | 10  | 0      | ~       | ~          | ~            | ~        | 8         | ~
12   | 11     | ReturnRout | Grille RR-03  | 0       | 0        | ~   | ~   | 90   | ~      | ~   | 0      | 10      | 5          | 1            | Bath     | 8         | ~
)";

// Two list rows of 20000 ft each, with the list's cells for the node.
QString overList(int node)
{
    const QString row = node == 7 ? QStringLiteral("1\t4-A\tx\t20000\t20000\t4\t0") : QStringLiteral("1\t3-A\tx\t20000\t20000\t6");
    return row + QStringLiteral("\r\n") + row;
}

// A second connection to the job database that holds a read lock until released,
// as another program reading the job does: our writes cannot be committed.
struct Holder {
    Db db{"holder"};
    explicit Holder(const QString& path)
    {
        db.open(path, false);
        db.exec("BEGIN");
        db.scalar("SELECT count(*) FROM nodes");
    }
    ~Holder() { db.exec("ROLLBACK"); }
};

// A stored value as text ("~" for Null).
QString rowText(int node, const QString& column)
{
    const QVariant v = NodeValue(node, column);
    if (v.isNull())
        return QStringLiteral("~");
    return v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
}

QString savedText(const QString& job, int node, const QString& column)
{
    const QVariant v = app().JobDB.scalar(
        QStringLiteral("SELECT %1 FROM nodes WHERE Job=? AND Node=?").arg(quoteId(column)), {job, node});
    return v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString();
}

void paste(QLineEdit* e, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}

// The editor field behind an input box of a page.
QString fieldOf(QWidget* shown, const QString& control)
{
    if (auto* s = qobject_cast<SystemPage*>(shown))
        return s->logic().fpDS3[3];
    auto* page = qobject_cast<DuctPage*>(shown);
    if (control == QLatin1String("cmbduct(0)"))
        return dynamic_cast<TrunkPage*>(page)        ? static_cast<TrunkPage*>(page)->editor().material
               : dynamic_cast<RunoutPage*>(page)     ? static_cast<RunoutPage*>(page)->editor().material
                                                     : static_cast<ReturnRunoutPage*>(page)->editor().material;
    if (auto* t = dynamic_cast<TrunkPage*>(page)) {
        const TrunkEditor& e = t->editor();
        if (control == QLatin1String("cD1(7)"))
            return e.length;
        if (control == QLatin1String("cD1(0)"))
            return e.manualCfm;
        if (control == QLatin1String("fpDS3(11)"))
            return e.ductHeight;
        return e.family().quantity();
    }
    const RunoutEditorBase& e = dynamic_cast<RunoutPage*>(page)
                                    ? static_cast<const RunoutEditorBase&>(static_cast<RunoutPage*>(page)->editor())
                                    : static_cast<ReturnRunoutPage*>(page)->editor();
    if (control == QLatin1String("fpDS3(0)"))
        return e.distance;
    if (control == QLatin1String("fpDS3(2)") || control == QLatin1String("fpDS3(8)"))
        return e.length;
    if (control == QLatin1String("fpDS3(4)"))
        return e.cfm;
    if (control == QLatin1String("fpDS3(5)"))
        return e.position;
    return e.ductHeight;
}

} // namespace

class TestRefusedInput : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedOverflowThenNodeSwitch();
    void refusedInputIsTakenBack_data();
    void refusedInputIsTakenBack();
    void inputWritingNothingTakenWhileBusy_data();
    void inputWritingNothingTakenWhileBusy();

private:
    DuctPage* page() const { return qobject_cast<DuctPage*>(m_window->editorArea()->currentWidget()); }
    EditorPage* shownPage() const { return qobject_cast<EditorPage*>(m_window->editorArea()->currentWidget()); }
    // A real click on the node's row of the tree.
    void clickNode(int node)
    {
        DesignTreeView* v = m_window->treeView();
        const QModelIndex i = m_window->treeModel()->indexOf(m_window->tree()->find(QStringLiteral("n%1").arg(node)));
        v->scrollTo(i);
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    }
    std::unique_ptr<DataRoot> m_root;
    std::unique_ptr<frmMain> m_window;
    int m_saves = 0;
};

void TestRefusedInput::initTestCase()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_root = std::make_unique<DataRoot>();
    OpenDataWithWorkingJob(*m_root, QString::fromLatin1(job));
    for (int node : {4, 7, 8})
        app().JobDB.exec("UPDATE nodes SET roomloads=? WHERE Node=?", {overList(node), node});
    // A busy database fails after a short wait here rather than the program's few seconds.
    app().JobDB.scalar("PRAGMA busy_timeout=100");
    m_window = ResumeInMainWindow(*m_root);
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestRefusedInput::cleanupTestCase()
{
    m_window.reset();
    m_root.reset();
}

void TestRefusedInput::refusedInputIsTakenBack_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("kind");
    struct Box {
        const char* name;
        int node;
        const char* control;
        const char* column;
    };
    // Every input box of the three pages (and the material), with the column it is
    // stored in.
    const Box boxes[] = {
        {"supply runout distance", 3, "fpDS3(0)", "PipePosTEL"},
        {"supply runout length", 3, "fpDS3(2)", "pipeTEL"},
        {"supply runout CFM", 3, "fpDS3(4)", "CFM"},
        {"supply runout position", 3, "fpDS3(5)", "ductposition"},
        {"supply runout height", 3, "fpDS3(3)", "DuctWidth"},
        {"supply runout material", 3, "cmbduct(0)", "rfactor"},
        {"return runout distance", 6, "fpDS3(0)", "PipePosTEL"},
        {"return runout length", 6, "fpDS3(8)", "pipeTEL"},
        {"return runout CFM", 6, "fpDS3(4)", "CFM"},
        {"return runout position", 6, "fpDS3(5)", "ductposition"},
        {"return runout height", 6, "fpDS3(11)", "DuctWidth"},
        {"return runout material", 6, "cmbduct(0)", "rfactor"},
        {"supply trunk length", 2, "cD1(7)", "Run"},
        {"supply trunk typed CFM", 2, "cD1(0)", "mancfmsa"},
        {"supply trunk height", 2, "fpDS3(11)", "DuctWidth"},
        {"supply trunk material", 2, "cmbduct(0)", "rfactor"},
        {"return trunk length", 5, "cD1(7)", "Run"},
        {"return trunk quantity", 5, "fpDS4(0)", "parenttel"},
        {"return trunk height", 5, "fpDS3(11)", "DuctWidth"},
        {"system ESP", 1, "fpDS3_3", "ESP"},
    };
    for (const Box& b : boxes) {
        const QString control = QString::fromLatin1(b.control);
        const bool material = control == QLatin1String("cmbduct(0)");
        // Busy: an ordinary value that the database cannot take.
        QTest::addRow("%s, database busy", b.name)
            << b.node << control << b.column << (material ? "Duct Board" : "15") << "busy";
        // Past 32767: every length, distance, airflow and height, and the return
        // runout's position (its junction counts positions in 16 bits).
        const bool position = control == QLatin1String("fpDS3(5)");
        if (!material && b.node != 1 && control != QLatin1String("fpDS4(0)") && (!position || b.node == 6))
            QTest::addRow("%s, above 32767", b.name) << b.node << control << b.column << "40000" << "overflow";
    }
    // A stored fitting list past 32767 ft: every input whose change adds up the list
    // (the supply runout's distance and length, every return runout input, the
    // trunk's length).
    const Box listed[] = {
        {"supply runout distance", 4, "fpDS3(0)", "PipePosTEL"},
        {"supply runout length", 4, "fpDS3(2)", "pipeTEL"},
        {"return runout distance", 7, "fpDS3(0)", "PipePosTEL"},
        {"return runout length", 7, "fpDS3(8)", "pipeTEL"},
        {"return runout CFM", 7, "fpDS3(4)", "CFM"},
        {"return runout position", 7, "fpDS3(5)", "ductposition"},
        {"return runout height", 7, "fpDS3(11)", "DuctWidth"},
        {"supply trunk length", 8, "cD1(7)", "Run"},
    };
    for (const Box& b : listed)
        QTest::addRow("%s, fitting TEL sum above 32767", b.name) << b.node << b.control << b.column << "12" << "list";
}

void TestRefusedInput::refusedInputIsTakenBack()
{
    QFETCH(int, node);
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, kind);
    clickNode(node);
    EditorPage* p = shownPage();
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n%1").arg(node));
    if (control == QLatin1String("cD1(0)")) { // the typed airflow takes input under "CFM Entry"
        auto* t = static_cast<TrunkPage*>(p);
        if (!t->entryBox()->isChecked())
            QTest::mouseClick(t->entryBox(), Qt::LeftButton, {}, QPoint(5, t->entryBox()->height() / 2));
        QVERIFY(t->manualBox()->isEnabled());
        paste(t->manualBox()->lineEdit(), QStringLiteral("300"));
    }
    const bool material = control == QLatin1String("cmbduct(0)");
    QLineEdit* box = material ? p->findChild<QComboBox*>(QStringLiteral("cmbduct(0)"))->lineEdit()
                              : p->findChild<CalcBox*>(control)->lineEdit();
    QVERIFY(box);
    QComboBox* nameBox = p->findChild<QComboBox*>(QStringLiteral("cmbName"));
    const QString shown = box->text();
    const QString field = fieldOf(p, control);
    const QString stored = rowText(node, column);
    const QString name = nameBox->currentText();
    m_root->prompter.shown.clear();

    if (kind == QLatin1String("busy")) {
        Holder holder(app().JobDB.path());
        paste(box, value);
    } else {
        paste(box, value);
    }

    // Box, field and row keep the last accepted value; the user was told.
    QCOMPARE(box->text(), shown);
    QCOMPARE(fieldOf(p, control), field);
    QCOMPARE(rowText(node, column), stored);
    QCOMPARE(nameBox->currentText(), name);
    const QString status = m_window->statusBar()->currentMessage();
    if (kind == QLatin1String("busy")) {
        QVERIFY2(status.contains(QStringLiteral("The job database is in use by another program. Close the other program "
                                                "and try again.")),
                 qPrintable(status));
        QVERIFY2(!status.contains(QStringLiteral("RELEASE")) && !status.contains(QStringLiteral("locked")),
                 qPrintable(status));
    } else {
        QCOMPARE(m_root->prompter.shown.size(), 1);
        QVERIFY2(m_root->prompter.texts().first().contains(QStringLiteral("32767")),
                 qPrintable(m_root->prompter.texts().first()));
    }

    // Neither the node switch's save nor the job's stores the refused value.
    clickNode(node == 1 ? 2 : 1);
    QCOMPARE(p->txtID(), QStringLiteral("n%1").arg(node)); // kept until another duct of its kind
    QCOMPARE(rowText(node, column), stored);
    const QString saved = QStringLiteral("R-%1").arg(++m_saves);
    m_window->editors()->setJobNumber(saved);
    m_root->prompter.answers = {Answer::Ok};
    QVERIFY(SaveJob());
    QCOMPARE(savedText(saved, node, column), stored == QLatin1String("~") ? QString() : stored);
    clickNode(node);
    QCOMPARE(box->text(), shown);
}

void TestRefusedInput::inputWritingNothingTakenWhileBusy_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("box"); // "room" or "quantity"
    QTest::addColumn<QString>("value");
    QTest::newRow("supply runout room") << 3 << "room" << "Study";
    QTest::newRow("return runout room") << 6 << "room" << "Study";
    QTest::newRow("supply runout quantity") << 3 << "quantity" << "3";
    QTest::newRow("return runout quantity") << 6 << "quantity" << "3";
}

void TestRefusedInput::inputWritingNothingTakenWhileBusy()
{
    QFETCH(int, node);
    QFETCH(QString, box);
    QFETCH(QString, value);
    clickNode(node);
    auto* p = qobject_cast<RunoutPageBase*>(page());
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n%1").arg(node));
    const bool room = box == QLatin1String("room");
    QLineEdit* edit = room ? p->roomBox() : p->quantityBox()->lineEdit();
    const RunoutEditorBase& e = node == 3 ? static_cast<const RunoutEditorBase&>(static_cast<RunoutPage*>(p)->editor())
                                          : static_cast<ReturnRunoutPage*>(p)->editor();
    auto field = [&] { return room ? e.room : e.family().quantity(); };
    const QString stored = rowText(node, "roomname");
    m_window->statusBar()->clearMessage();
    {
        Writer writer(app().JobDB.path());
        paste(edit, value);
        // Taken at once: box and field hold it; the row is left to the next save.
        QCOMPARE(edit->text(), value);
        QCOMPARE(field(), value);
        QCOMPARE(rowText(node, "roomname"), stored);
        QVERIFY2(m_window->statusBar()->currentMessage().isEmpty(), qPrintable(m_window->statusBar()->currentMessage()));
        if (room)
            QVERIFY2(m_window->tree()->find(p->txtID())->text().contains(value),
                     qPrintable(m_window->tree()->find(p->txtID())->text()));
    }
    // The node switch's save stores the room.
    clickNode(1);
    QCOMPARE(rowText(node, "roomname"), room ? value : stored);
}

void TestRefusedInput::typedOverflowThenNodeSwitch()
{
    clickNode(3);
    auto* p = qobject_cast<RunoutPage*>(page());
    QVERIFY(p);
    const int logged = ErrorLogText().size();
    QLineEdit* distance = p->input(0)->lineEdit();
    m_root->prompter.shown.clear();
    distance->setFocus();
    distance->selectAll();
    QTest::keyClicks(distance, QStringLiteral("40000"));
    // 4, 40, 400 and 4000 are taken one key at a time; 40000 ft makes the system's
    // longest TEL overflow and is taken back.
    QCOMPARE(m_root->prompter.texts(), QStringList{QStringLiteral("Overflow\r\nNumbers above 32767 cannot be used here.")});
    QCOMPARE(distance->text(), QStringLiteral("4000"));
    QCOMPARE(p->editor().distance, QStringLiteral("4000"));
    QCOMPARE(p->shown(3)->text(), QStringLiteral("4050")); // 4000 + 20 + the trunk's 30 ft of fittings
    QCOMPARE(p->shown(1)->text(), QStringLiteral("4050"));
    QCOMPARE(m_window->statusBar()->currentMessage(), QStringLiteral("Not done: Overflow"));

    clickNode(1);
    QCOMPARE(rowText(3, "PipePosTEL"), QStringLiteral("4000"));
    QCOMPARE(rowText(3, "TEL"), QStringLiteral("4050"));
    // The system and the other runouts still load; the job check finds nothing broken.
    QCOMPARE(page() ? page()->txtID() : m_window->editorArea()->currentWidget()->objectName(), QStringLiteral("frmSystem"));
    clickNode(6);
    QCOMPARE(page()->txtID(), QStringLiteral("n6"));
    QVERIFY2(!ErrorLogText().mid(logged).contains(QStringLiteral("LoadNode(")), qPrintable(ErrorLogText().mid(logged)));
}

QTEST_MAIN(TestRefusedInput)
#include "testrefusedinput.moc"
