// Refused inputs of the duct editors on the real main window, offscreen, with
// scripted answers. Guards against: a value the program refused (a number past
// 32767, a fitting TEL sum past 32767, a database another program holds) that stays
// in the box and in the editor and is stored by the next save, here the save of the
// node switch or of the job; a number too large to hold (400 nines) taken as 0; a
// rule's own bounds taken or refused wrongly; a put-back that could not be written
// told as if the box kept its start; a refusal line that stays after a later entry
// is taken; a failed edit telling raw SQL in the status bar; an input that writes
// nothing (a runout's room, its fitting quantity) refused because another program
// is writing the job; a page whose path passes 32767 ft showing the values of an
// earlier visit or taking a value it never stores, its message giving another
// reason than its line, and its line outliving the path's mend; a page whose node
// could not be loaded showing the node shown before, saying nothing, or taking
// entries (a name, an airflow) that go nowhere; a refused entry that stays in its
// box while the line says what the box keeps.
#include "support/ResumedJob.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/NodeStore.h"
#include "core/Numbers.h"
#include "core/Startup.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/editors/ReturnRunoutPage.h"
#include "gui/editors/RunoutPage.h"
#include "gui/editors/SystemPage.h"
#include "gui/editors/TrunkPage.h"
#include "gui/mainwindow/DesignTreeModel.h"
#include "gui/mainwindow/DesignTreeView.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "sizing/AirflowSums.h"
#include "sizing/DuctSize.h"
#include "sizing/PathLengths.h"
#include "sizing/SizingChain.h"
#include "sizing/SystemPressures.h"
#include "tree/ItemCommands.h"
#include "tree/TreeClipboard.h"
#include "tree/JobStore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <optional>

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

// A number past what a double holds, as an older copy may have stored it.
const QString pastDouble = QStringLiteral("1") + QString(399, QLatin1Char('0'));

// The message of an entry that makes a path or fitting sum pass 32767 ft.
const QString sumMessage = QStringLiteral("A path or fitting sum would come to more than 32767 ft.");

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
        return s->logic().fpDS3[size_t(control.mid(6).toInt())];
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
    if (control == QLatin1String("fpDS3(1)") || control == QLatin1String("fpDS3(6)"))
        return e.family().quantity();
    return e.ductHeight;
}

} // namespace

class TestRefusedInput : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedInputIsTakenBack_data();
    void refusedInputIsTakenBack();
    void inputWritingNothingTakenWhileBusy_data();
    void inputWritingNothingTakenWhileBusy();
    void boundsOfTheRules_data();
    void boundsOfTheRules();
    void refusalLineGoesWhenALaterEntryIsTaken_data();
    void refusalLineGoesWhenALaterEntryIsTaken();
    void prefixOfARefusedEntryIsNotKept();
    void numberLongerThanItsColumn_data();
    void numberLongerThanItsColumn();
    void totalPastADoubleIsRefused_data();
    void totalPastADoubleIsRefused();
    void storedNumberPastADouble();
    void storedLengthPastADouble_data();
    void storedLengthPastADouble();
    void airflowSourcePastADouble();
    void storedFittingTelPastADouble();
    void trunkLengthAbove32767BeforeASubTrunk();
    void pagesOfAPathPast32767();
    void failedLoadShowsNothingAndTakesNothing_data();
    void failedLoadShowsNothingAndTakesNothing();

private:
    // The system page shows the TEL and FR of the rows as they stand.
    void checkSystemTelAndFr();
    // The value entered into the box as the entry says (the calculator's own box);
    // more: typed on after what the box holds.
    void enter(QLineEdit* box, CalcBox* calc, const QString& entry, const QString& value, bool more = false);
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
    // Clicks the node and gives its page and the page's calculator box named control;
    // null when either is missing.
    CalcBox* showCalcBox(int node, const QString& control, NodeEditorPage*& page)
    {
        clickNode(node);
        page = qobject_cast<NodeEditorPage*>(shownPage());
        return page ? page->findChild<CalcBox*>(control) : nullptr;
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
    // Every box holds a value: the trunks take a typed airflow, the system's losses
    // add up to its CPL.
    app().JobDB.exec("UPDATE nodes SET mancfmcksa='1', mancfmsa='300' WHERE Node=2");
    app().JobDB.exec("UPDATE nodes SET mancfmckra='1', mancfmra='300' WHERE Node=5");
    app().JobDB.exec("UPDATE nodes SET sp5='0.1', sp6='0', sp7='0', sp8='0', sp9='0', sp10='0', sp11='0', sp12='0', "
                     "sp13='0', sp14='0', sp15='0', sp16='0' WHERE Node=1");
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
    QTest::addColumn<QString>("entry"); // typed, pasted, calculator
    // What the user enters; "busy": 15 while another program reads the job, "busy
    // writer": while it writes; "4000|0": the job is read by another program from
    // the second part on.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("end");   // refused, taken, unchanged, in effect (the put-back failed)
    QTest::addColumn<QString>("shows"); // a taken value: the box's text at the end
    QTest::addColumn<QString>("line");  // what the status line says at the end ("%1": the value kept)
    enum Flag { Minus = 1, Path = 2, WritesNothing = 4, NoRange = 8, Material = 16, Height = 32 };
    struct Box {
        const char* name;
        int node;
        const char* control;
        const char* column; // empty: not stored
        int flags;
    };
    // Every input box of the four duct pages and the system page, with the column
    // it is stored in.
    const Box boxes[] = {
        {"supply runout distance", 3, "fpDS3(0)", "PipePosTEL", Path},
        {"supply runout length", 3, "fpDS3(2)", "pipeTEL", Path},
        {"supply runout CFM", 3, "fpDS3(4)", "CFM", 0},
        {"supply runout position", 3, "fpDS3(5)", "ductposition", Minus},
        {"supply runout height", 3, "fpDS3(3)", "DuctWidth", Height},
        {"supply runout quantity", 3, "fpDS3(1)", "", WritesNothing},
        {"return runout distance", 6, "fpDS3(0)", "PipePosTEL", Path},
        {"return runout length", 6, "fpDS3(8)", "pipeTEL", Path},
        {"return runout CFM", 6, "fpDS3(4)", "CFM", 0},
        {"return runout position", 6, "fpDS3(5)", "ductposition", Minus},
        {"return runout height", 6, "fpDS3(11)", "DuctWidth", Height},
        {"return runout quantity", 6, "fpDS3(6)", "", WritesNothing},
        {"supply trunk length", 2, "cD1(7)", "Run", Path},
        {"supply trunk typed CFM", 2, "cD1(0)", "mancfmsa", 0},
        {"supply trunk height", 2, "fpDS3(11)", "DuctWidth", Height},
        {"supply trunk quantity", 2, "fpDS3(1)", "", WritesNothing},
        {"return trunk length", 5, "cD1(7)", "Run", Path},
        {"return trunk typed CFM", 5, "cD1(0)", "mancfmra", 0},
        {"return trunk height", 5, "fpDS3(11)", "DuctWidth", Height},
        {"return trunk quantity", 5, "fpDS4(0)", "parenttel", 0},
        {"system ESP", 1, "fpDS3_3", "ESP", Minus | NoRange},
        {"system blower CFM", 1, "fpDS3_4", "CFM", 0},
        {"system DX coil loss", 1, "fpDS3_5", "sp5", Minus | NoRange},
        {"system heating coil loss", 1, "fpDS3_6", "sp6", Minus | NoRange},
        {"system hot water coil loss", 1, "fpDS3_7", "sp7", Minus | NoRange},
        {"system heat exchanger loss", 1, "fpDS3_8", "sp8", Minus | NoRange},
        {"system low efficiency filter loss", 1, "fpDS3_9", "sp9", Minus | NoRange},
        {"system high efficiency filter loss", 1, "fpDS3_10", "sp10", Minus | NoRange},
        {"system electronic filter loss", 1, "fpDS3_11", "sp11", Minus | NoRange},
        {"system humidifier loss", 1, "fpDS3_12", "sp12", Minus | NoRange},
        {"system supply outlet loss", 1, "fpDS3_13", "sp13", Minus | NoRange},
        {"system return grille loss", 1, "fpDS3_14", "sp14", Minus | NoRange},
        {"system balancing damper loss", 1, "fpDS3_15", "sp15", Minus | NoRange},
        {"system other device loss", 1, "fpDS3_16", "sp16", Minus | NoRange},
        {"supply runout material", 3, "cmbduct(0)", "rfactor", Material},
        {"return runout material", 6, "cmbduct(0)", "rfactor", Material},
        {"supply trunk material", 2, "cmbduct(0)", "rfactor", Material},
    };
    const QString above = QStringLiteral("Not taken: numbers above 32767 cannot be used here; the box keeps %1.");
    const QString sum = QStringLiteral("Not taken: a path or fitting sum would come to more than 32767 ft; the box keeps %1.");
    const QString below = QStringLiteral("Not taken: a value below 0 cannot be used here; the box keeps %1.");
    const QString busy = QStringLiteral("Not taken: the box keeps %1. The job database is in use by another program. Close the other "
                                        "program and try again.");
    const QString rejected = QStringLiteral("Only digits and one decimal point are taken here.");
    const QString tooLarge = QStringLiteral("Not taken: the number is too large to be held; the box keeps %1.");
    const QString belowLowest = QStringLiteral("Not taken: numbers below -32768 cannot be used here; the box keeps %1.");
    // Past what a double holds, and just within it.
    const QString nines400(400, QLatin1Char('9'));
    const QString nines300(300, QLatin1Char('9'));
    for (const Box& b : boxes) {
        if (b.flags & Material) { // a text, pasted: the database busy
            QTest::addRow("%s, pasted, database busy", b.name)
                << b.node << b.control << b.column << "pasted" << "busy" << "refused" << "" << busy;
            QTest::addRow("%s, pasted, database being written", b.name)
                << b.node << b.control << b.column << "pasted" << "busy writer" << "refused" << "" << busy;
            continue;
        }
        for (const char* entry : {"typed", "pasted", "calculator"}) {
            const QString e = QString::fromLatin1(entry);
            const bool calculator = e == QLatin1String("calculator");
            auto named = [&](const char* label, const QString& value, const char* end, const QString& shows,
                             const QString& line) {
                QTest::addRow("%s, %s %s", b.name, entry, label)
                    << b.node << b.control << b.column << e << value << end << shows << line;
            };
            auto row = [&](const char* value, const char* end, const QString& shows, const QString& line) {
                named(value, QString::fromLatin1(value), end, shows, line);
            };
            if (b.flags & NoRange)
                row("40000", "taken", "40000", {});
            else
                row("40000", "refused", {}, above);
            // 400 nines: the calculator says it cannot hold them and commits nothing;
            // a box refuses them as past its range, or as too large to hold. Typing
            // them into a box without a range is left to the ESP alone: each of the
            // 309 nines before the refusal is a change of its own.
            if (calculator)
                named("400 nines", nines400, "unchanged", {}, {});
            else if (!(b.flags & NoRange))
                named("400 nines", nines400, "refused", {}, above);
            else if (e == QLatin1String("pasted") || b.control == QLatin1String("fpDS3_3"))
                named("400 nines", nines400, "refused", {}, tooLarge);
            if ((b.flags & Minus) && e == QLatin1String("pasted"))
                named("-400 nines", QStringLiteral("-") + nines400, "refused", {},
                      b.flags & NoRange ? tooLarge : belowLowest);
            // 300 nines are a number like any other where no range applies.
            // Longer than the column's 50 characters: stored and shown as the number.
            if ((b.flags & NoRange) && e == QLatin1String("pasted"))
                named("300 nines", nines300, "taken", QStringLiteral("1e+300"), {});
            if ((b.flags & NoRange) && calculator && b.control == QLatin1String("fpDS3_3"))
                named("300 nines", nines300, "taken", QStringLiteral("1e+300"), {});
            // A number within range that makes a path's sum pass 32767 ft.
            if (b.flags & Path)
                row("32760", "refused", {}, sum);
            if (b.flags & Minus)
                row("-20", "taken", "-20", {});
            else
                row("-20", "refused", {}, below);
            row(".5", "taken", e == QLatin1String("calculator") ? "0.5" : ".5", {});
            if (e != QLatin1String("calculator")) { // the calculator gives numbers only
                for (const char* half : {".", "-", "-."})
                    row(half, "unchanged", {}, {});
                if (e == QLatin1String("typed")) // the comma is not taken, and said so
                    row("12,5", "taken", "125",
                        b.flags & Height ? QStringLiteral("The conversion table has no duct 125 in. high: its heights go "
                                                          "from 1 to 60 in. Choose a Duct Height in that range.\n") +
                                               rejected
                                         : rejected);
                else
                    row("12,5", "unchanged", {}, rejected);
            }
            if (b.flags & WritesNothing)
                row("busy", "taken", "15", {});
            else
                row("busy", "refused", {}, busy);
            if (e == QLatin1String("pasted")) {
                if (b.flags & WritesNothing)
                    row("busy writer", "taken", "15", {});
                else
                    row("busy writer", "refused", {}, busy);
            }
        }
    }
    // A stored fitting list past 32767 ft: every input whose change adds up the list
    // (the supply runout's distance and length, every return runout input, the
    // trunk's length).
    const Box listed[] = {
        {"supply runout distance", 4, "fpDS3(0)", "PipePosTEL", 0},
        {"supply runout length", 4, "fpDS3(2)", "pipeTEL", 0},
        {"return runout distance", 7, "fpDS3(0)", "PipePosTEL", 0},
        {"return runout length", 7, "fpDS3(8)", "pipeTEL", 0},
        {"return runout CFM", 7, "fpDS3(4)", "CFM", 0},
        {"return runout position", 7, "fpDS3(5)", "ductposition", 0},
        {"return runout height", 7, "fpDS3(11)", "DuctWidth", 0},
        {"supply trunk length", 8, "cD1(7)", "Run", 0},
    };
    for (const Box& b : listed)
        QTest::addRow("%s, pasted, fitting TEL sum above 32767", b.name)
            << b.node << b.control << b.column << "pasted" << "12" << "refused" << "" << sum;
    // Keys taken, then one refused while another program reads the job, so that the
    // put-back to the edit's start cannot be written either: what the taken keys
    // stored stays in effect, and the line says so.
    struct PutBack {
        const char* name;
        int node;
        const char* control;
        const char* column;
        const char* value; // taken | typed while the job is read
        const char* why;   // empty: the database busy
    };
    const PutBack putBacks[] = {
        {"supply runout distance", 3, "fpDS3(0)", "PipePosTEL", "25|5", ""},
        {"supply runout position", 3, "fpDS3(5)", "ductposition", "4000|0", "numbers above 32767 cannot be used here"},
        {"return runout CFM", 6, "fpDS3(4)", "CFM", "250|5", ""},
        {"supply trunk length", 2, "cD1(7)", "Run", "25|5", ""},
        {"return trunk typed CFM", 5, "cD1(0)", "mancfmra", "350|5", ""},
        {"system ESP", 1, "fpDS3_3", "ESP", "0.5|5", ""},
        {"system blower CFM", 1, "fpDS3_4", "CFM", "4000|0", "numbers above 32767 cannot be used here"},
    };
    for (const PutBack& b : putBacks) {
        const QString taken = QString::fromLatin1(b.value).section(QLatin1Char('|'), 0, 0);
        const QString line =
            *b.why ? QStringLiteral("Not taken: %1; %2 is in effect now.").arg(QString::fromLatin1(b.why), taken)
                   : QStringLiteral("Not taken: %1 is in effect now. The job database is in use by another program. "
                                    "Close the other program and try again.")
                         .arg(taken);
        QTest::addRow("%s, typed %s, put-back not written", b.name, b.value)
            << b.node << b.control << b.column << "typed" << b.value << "in effect" << taken << line;
    }
}

// A snapshot of every working row, values as the program shows them.
static QString allRows()
{
    QStringList out;
    for (const Row& r : app().JobDB.rows("SELECT * FROM nodes WHERE Job='working' ORDER BY Node, rowid")) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) {
            const QVariant v = r.value(i);
            cells << (v.isNull() ? QStringLiteral("~") : v.typeId() == QMetaType::Double ? NumText(v.toDouble()) : v.toString());
        }
        out << cells.join(QLatin1Char('|'));
    }
    return out.join(QLatin1Char('\n'));
}

void TestRefusedInput::enter(QLineEdit* box, CalcBox* calc, const QString& entry, const QString& value, bool more)
{
    const int messages = int(m_root->prompter.shown.size());
    if (entry == QLatin1String("pasted")) {
        paste(box, value);
    } else if (entry == QLatin1String("typed")) {
        box->setFocus();
        if (!more)
            box->selectAll();
        for (const QChar c : value) {
            // A message box takes the keys typed after it came up.
            if (m_root->prompter.shown.size() > messages)
                return;
            QTest::keyClick(box, c.toLatin1());
        }
    } else {
        QTest::mouseClick(calc->button(), Qt::LeftButton);
        CalcPopup* popup = calc->popup();
        QVERIFY(popup);
        // Cleared, then the value as a calculation: "-20" is 0 - 20.
        const QString keys = QStringLiteral("C") + (value.startsWith(QLatin1Char('-')) ? QStringLiteral("0") + value : value);
        for (const QChar c : keys)
            QTest::keyClick(popup, c.toLatin1());
        QTest::keyClick(popup, Qt::Key_Return);
        if (calc->popup()) { // a number it cannot hold: it says so and commits nothing
            QCOMPARE(popup->display(), CalcPopup::TooLargeText());
            QTest::keyClick(popup, Qt::Key_Escape);
        }
        QVERIFY(!calc->popup());
        return;
    }
}

// The page's line: a system whose losses reach its ESP (as its row holds them) says
// first that it has no friction rate.
static QString withFriction(int node, const QString& line)
{
    if (node != 1 || LeadingNumber(rowText(1, "ESP")) > LeadingNumber(rowText(1, "CPL")))
        return line;
    const QString friction = NoFrictionRateLineOf(NoPressure);
    return line.isEmpty() ? friction : friction + QLatin1Char('\n') + line;
}

void TestRefusedInput::checkSystemTelAndFr()
{
    auto* s = qobject_cast<SystemPage*>(shownPage());
    QVERIFY(s);
    QCOMPARE(s->txtID(), QStringLiteral("n1"));
    const int tel = CalcLongestTEL(QStringLiteral("n1"));
    QVERIFY(tel > 0);
    const QString asp = AspText(rowText(1, "ESP"), rowText(1, "CPL"));
    QCOMPARE(s->fptduct(1)->text(), QString::number(tel));
    QCOMPARE(s->fptduct(2)->text(), asp);
    // No friction rate, rather than one of 0 or below, where the losses reach the ESP.
    QCOMPARE(s->fptduct(3)->text(), FrictionRateOf(asp, tel).text);
}

void TestRefusedInput::refusedInputIsTakenBack()
{
    QFETCH(int, node);
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QFETCH(QString, end);
    QFETCH(QString, shows);
    QFETCH(QString, line);
    clickNode(node);
    auto* p = qobject_cast<NodeEditorPage*>(shownPage());
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n%1").arg(node));
    const bool material = control == QLatin1String("cmbduct(0)");
    CalcBox* calc = material ? nullptr : p->findChild<CalcBox*>(control);
    QLineEdit* box = material ? p->findChild<QComboBox*>(QStringLiteral("cmbduct(0)"))->lineEdit() : calc->lineEdit();
    QVERIFY(box);
    QVERIFY(box->isEnabled());
    QComboBox* nameBox = p->findChild<QComboBox*>(QStringLiteral("cmbName"));
    const QString start = box->text();
    QVERIFY(!start.isEmpty());
    if (calc) {
        // Entered once more, so that every row computed from it is current.
        for (const QString& v : {QStringLiteral("0"), start}) {
            paste(box, v);
            QTest::keyClick(box, Qt::Key_Return);
        }
        QCOMPARE(box->text(), start);
    }
    const QString field = fieldOf(p, control);
    QCOMPARE(field, start);
    const QString rows = allRows();
    const QString stored = rowText(node, column);
    const QString name = nameBox->currentText();
    m_root->prompter.shown.clear();

    const bool busy = value.startsWith(QLatin1String("busy"));
    const QString typed = busy ? (material ? QStringLiteral("Duct Board") : QStringLiteral("15")) : value;
    const bool inEffect = end == QLatin1String("in effect");
    // An overflow has its message; its last sentence is the line's reason.
    QString overflowSaid;
    for (const char* reason : {"numbers above 32767 cannot be used here", "numbers below -32768 cannot be used here"})
        if ((end == QLatin1String("refused") || inEffect) && line.contains(QLatin1String(reason)))
            overflowSaid = QString::fromLatin1(reason).left(1).toUpper() + QString::fromLatin1(reason).mid(1) + '.';
    if (line.contains(QStringLiteral("path or fitting sum")))
        overflowSaid = sumMessage; // the whole message, in the line's words
    const bool overflow = !overflowSaid.isEmpty();
    {
        std::optional<Holder> holder;
        std::optional<Writer> writer;
        if (value == QLatin1String("busy"))
            holder.emplace(app().JobDB.path());
        else if (value == QLatin1String("busy writer"))
            writer.emplace(app().JobDB.path());
        const QStringList parts = typed.split(QLatin1Char('|'));
        enter(box, calc, entry, parts.first());
        if (parts.size() > 1) {
            QCOMPARE(fieldOf(p, control), parts.first());
            holder.emplace(app().JobDB.path());
            enter(box, calc, entry, parts.last(), true);
        }
        if (!line.isEmpty() && end != QLatin1String("refused") && !inEffect) // said before the edit ends
            QCOMPARE(p->statusLine()->text(), withFriction(node, line));
        // The box shows what it keeps at once, before the edit ends, message or not.
        if (end == QLatin1String("refused") || inEffect)
            QCOMPARE(box->text(), inEffect ? shows : start);
        QTest::keyClick(box, Qt::Key_Return); // the edit ends
    }

    QCOMPARE(m_root->prompter.shown.size(), overflow ? 1 : 0);
    if (inEffect) {
        // The value taken before the refusal stays in box, field and row, and the
        // line says so; then back to where the row began.
        QCOMPARE(box->text(), shows);
        QCOMPARE(fieldOf(p, control), shows);
        QCOMPARE(LeadingNumber(rowText(node, column)), LeadingNumber(shows));
        QCOMPARE(p->statusLine()->text(), withFriction(node, line));
        if (overflow)
            QCOMPARE(m_root->prompter.texts().first(),
                     overflowSaid == sumMessage ? sumMessage : QStringLiteral("Overflow\r\n") + overflowSaid);
        paste(box, start);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(fieldOf(p, control), start);
        QCOMPARE(rowText(node, column), stored);
        return;
    }
    if (end == QLatin1String("taken")) {
        QCOMPARE(box->text(), shows);
        QCOMPARE(fieldOf(p, control), shows);
        if (!column.isEmpty() && !busy)
            QCOMPARE(LeadingNumber(rowText(node, column)), LeadingNumber(shows));
        if (!line.endsWith(QLatin1String("Only digits and one decimal point are taken here.")))
            QCOMPARE(p->statusLine()->text(), withFriction(node, QString()));
        // The system's TEL and FR are those of the rows as they now stand.
        if (node != 1)
            clickNode(1);
        checkSystemTelAndFr();
        if (node != 1) {
            clickNode(node);
            p = qobject_cast<NodeEditorPage*>(shownPage());
            box = p->findChild<CalcBox*>(control)->lineEdit();
        }
        // Back to where the row began, for the next row of the table.
        paste(box, start);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(fieldOf(p, control), start);
        return;
    }

    // Box, field, name and every row (the system's TEL and FR, the other runouts'
    // paths) hold the values from before the edit; the status line says why.
    QCOMPARE(box->text(), start);
    QCOMPARE(fieldOf(p, control), field);
    QCOMPARE(nameBox->currentText(), name);
    QCOMPARE(allRows(), rows);
    if (QString(QTest::currentDataTag()).endsWith(QStringLiteral("fitting TEL sum above 32767"))) {
        // Its load could not add up the list either, and said so first.
        QCOMPARE(p->statusLine()->text(),
                 nameBox->currentText() + QStringLiteral(": The fittings add up to more than 32767 ft of equivalent length. "
                                                         "The fitting TEL is not changed.\n") +
                     line.arg(start));
    } else {
        QCOMPARE(p->statusLine()->text(), withFriction(node, end == QLatin1String("refused") ? line.arg(start) : QString()));
    }
    if (overflow) {
        // The message gives the line's reason.
        if (overflowSaid == sumMessage)
            QCOMPARE(m_root->prompter.texts().first(), sumMessage);
        else
            QVERIFY2(m_root->prompter.texts().first().endsWith(QStringLiteral("\r\n") + overflowSaid),
                     qPrintable(m_root->prompter.texts().first()));
        QCOMPARE(box->selectedText(), start); // a further key replaces it
    }
    if (end != QLatin1String("refused"))
        return;

    // Neither the node switch's save nor the job's stores the refused value.
    clickNode(node == 1 ? 2 : 1);
    QCOMPARE(rowText(node, column), stored);
    const QString saved = QStringLiteral("R-%1").arg(++m_saves);
    m_window->editors()->setJobNumber(saved);
    m_root->prompter.answers = {Answer::Ok};
    QVERIFY(SaveJob());
    if (!column.isEmpty())
        QCOMPARE(savedText(saved, node, column), stored == QLatin1String("~") ? QString() : stored);
    clickNode(node);
    QCOMPARE(box->text(), start);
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

void TestRefusedInput::boundsOfTheRules_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value"); // typed
    QTest::addColumn<bool>("taken");
    // One box per rule: 0 to 32767 (a runout's airflow), -32768 to 32767 (a
    // runout's position), the blower's 0 to 32767; a number is rounded as the
    // sizing rounds it, halves to even.
    struct Bound {
        const char* rule;
        int node;
        const char* control;
        const char* column;
        const char* value;
        bool taken;
    };
    const Bound bounds[] = {
        {"airflow", 3, "fpDS3(4)", "CFM", "32767", true},
        {"airflow", 3, "fpDS3(4)", "CFM", "32767.4", true},
        {"airflow", 3, "fpDS3(4)", "CFM", "32767.5", false},
        {"airflow", 3, "fpDS3(4)", "CFM", "32768", false},
        {"airflow", 3, "fpDS3(4)", "CFM", "0", true},
        {"position", 3, "fpDS3(5)", "ductposition", "32767", true},
        {"position", 3, "fpDS3(5)", "ductposition", "32768", false},
        {"position", 3, "fpDS3(5)", "ductposition", "-32768", true},
        {"position", 3, "fpDS3(5)", "ductposition", "-32768.5", true},
        {"position", 3, "fpDS3(5)", "ductposition", "-32769", false},
        {"blower", 1, "fpDS3_4", "CFM", "32767", true},
        {"blower", 1, "fpDS3_4", "CFM", "32768", false},
        {"blower", 1, "fpDS3_4", "CFM", "0", true},
    };
    for (const Bound& b : bounds)
        QTest::addRow("%s %s", b.rule, b.value) << b.node << b.control << b.column << b.value << b.taken;
}

void TestRefusedInput::boundsOfTheRules()
{
    QFETCH(int, node);
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, taken);
    NodeEditorPage* p = nullptr;
    CalcBox* calc = showCalcBox(node, control, p);
    QVERIFY(calc);
    QLineEdit* box = calc->lineEdit();
    const QString start = box->text();
    const QString stored = rowText(node, column);
    m_root->prompter.shown.clear();
    enter(box, calc, QStringLiteral("typed"), value);
    QTest::keyClick(box, Qt::Key_Return);
    if (taken) {
        QCOMPARE(box->text(), value);
        QCOMPARE(fieldOf(p, control), value);
        QCOMPARE(LeadingNumber(rowText(node, column)), LeadingNumber(value));
        QCOMPARE(m_root->prompter.shown.size(), 0);
        // A size the airflow cannot have may be noticed; nothing was refused.
        QVERIFY2(!p->statusLine()->text().contains(QStringLiteral("Not taken")), qPrintable(p->statusLine()->text()));
        paste(box, start);
        QTest::keyClick(box, Qt::Key_Return);
    } else {
        const QString reason = value.startsWith(QLatin1Char('-')) ? QStringLiteral("numbers below -32768 cannot be used here")
                                                                  : QStringLiteral("numbers above 32767 cannot be used here");
        QCOMPARE(m_root->prompter.texts(), QStringList{QStringLiteral("Overflow\r\n") + reason.left(1).toUpper() +
                                                        reason.mid(1) + QLatin1Char('.')});
        QCOMPARE(box->text(), start);
        QCOMPARE(p->statusLine()->text().section(QLatin1Char('\n'), -1),
                 QStringLiteral("Not taken: %1; the box keeps %2.").arg(reason, start));
    }
    QCOMPARE(fieldOf(p, control), start);
    QCOMPARE(rowText(node, column), stored);
}

void TestRefusedInput::refusalLineGoesWhenALaterEntryIsTaken_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("refused"); // pasted
    QTest::addColumn<QString>("later");   // typed into the same box
    QTest::newRow("runout airflow past 16 bits") << 3 << "fpDS3(4)" << "40000" << "100";
    QTest::newRow("ESP too large to hold") << 1 << "fpDS3_3" << QString(400, QLatin1Char('9')) << "0.5";
    QTest::newRow("trunk length, database busy") << 2 << "cD1(7)" << "busy" << "25";
}

void TestRefusedInput::refusalLineGoesWhenALaterEntryIsTaken()
{
    QFETCH(int, node);
    QFETCH(QString, control);
    QFETCH(QString, refused);
    QFETCH(QString, later);
    NodeEditorPage* p = nullptr;
    CalcBox* calc = showCalcBox(node, control, p);
    QVERIFY(calc);
    QLineEdit* box = calc->lineEdit();
    const QString start = box->text();
    m_root->prompter.answers = {Answer::Ok};
    {
        std::optional<Holder> holder;
        if (refused == QLatin1String("busy"))
            holder.emplace(app().JobDB.path());
        paste(box, refused == QLatin1String("busy") ? QStringLiteral("15") : refused);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QVERIFY2(p->statusLine()->text().startsWith(QStringLiteral("Not taken")), qPrintable(p->statusLine()->text()));
    m_root->prompter.shown.clear();
    enter(box, calc, QStringLiteral("typed"), later);
    QCOMPARE(fieldOf(p, control), later);
    QCOMPARE(p->statusLine()->text(), QString());
    paste(box, start);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(fieldOf(p, control), start);
}

void TestRefusedInput::prefixOfARefusedEntryIsNotKept()
{
    // Runout 10 lies 30000 ft along its branch; its length is 18 ft.
    app().JobDB.exec("UPDATE nodes SET PipePosTEL=30000, pipeTEL='18' WHERE Node=10");
    clickNode(10);
    auto* p = qobject_cast<RunoutPage*>(page());
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n10"));
    QLineEdit* length = p->lengthBox()->lineEdit();
    QCOMPARE(length->text(), QStringLiteral("18"));
    for (const QString& v : {QStringLiteral("0"), QStringLiteral("18")}) {
        paste(length, v);
        QTest::keyClick(length, Qt::Key_Return);
    }
    const QString rows = allRows();
    const QString tel = rowText(1, "TEL");
    const QString fr = rowText(1, "FR");
    m_root->prompter.shown.clear();
    // 3, 30 and 300 are taken; 3000 makes the path pass 32767 ft.
    enter(length, p->lengthBox(), QStringLiteral("typed"), QStringLiteral("30000"));
    QCOMPARE(m_root->prompter.texts(), QStringList{sumMessage});
    QCOMPARE(length->text(), QStringLiteral("18"));
    QCOMPARE(length->selectedText(), QStringLiteral("18"));
    QCOMPARE(p->editor().length, QStringLiteral("18"));
    QCOMPARE(allRows(), rows);
    QCOMPARE(rowText(1, "TEL"), tel);
    QCOMPARE(rowText(1, "FR"), fr);
    QCOMPARE(p->statusLine()->text(),
             QStringLiteral("Not taken: a path or fitting sum would come to more than 32767 ft; the box keeps 18."));

    // The node switch keeps it; the system and the other runouts still load.
    const int logged = ErrorLogText().size();
    clickNode(1);
    QCOMPARE(rowText(10, "pipeTEL"), QStringLiteral("18"));
    clickNode(6);
    QCOMPARE(page()->txtID(), QStringLiteral("n6"));
    QVERIFY2(!ErrorLogText().mid(logged).contains(QStringLiteral("LoadNode(")), qPrintable(ErrorLogText().mid(logged)));
    app().JobDB.exec("UPDATE nodes SET PipePosTEL=5, pipeTEL='10' WHERE Node=10");
}

// Boxes whose columns hold 50 characters: a number pasted with a longer text is
// stored as its shortest text, the box shows that, and the runout's name is built
// from it; a text that fits is stored as typed.
void TestRefusedInput::numberLongerThanItsColumn_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("stored"); // the box's text and its columns' at the end
    QTest::addColumn<QStringList>("columns");
    const QString zeros(400, QLatin1Char('0'));
    const QString pointZeros = QStringLiteral(".") + zeros;
    QTest::newRow("supply runout CFM") << 3 << "fpDS3(4)" << zeros + "50" << "50" << QStringList{"CFM"};
    QTest::newRow("supply runout CFM, 50. and zeros") << 3 << "fpDS3(4)" << "50" + pointZeros << "50"
                                                       << QStringList{"CFM"};
    QTest::newRow("supply runout CFM that fits") << 3 << "fpDS3(4)" << QString(48, QLatin1Char('0')) + "50"
                                                  << QString(48, QLatin1Char('0')) + "50" << QStringList{"CFM"};
    QTest::newRow("supply runout length") << 3 << "fpDS3(2)" << zeros + "25" << "25" << QStringList{"pipeTEL"};
    QTest::newRow("supply runout position") << 3 << "fpDS3(5)" << zeros + "3" << "3" << QStringList{"ductposition"};
    QTest::newRow("supply runout height") << 3 << "fpDS3(3)" << zeros + "10" << "10" << QStringList{"DuctWidth"};
    QTest::newRow("return runout CFM") << 6 << "fpDS3(4)" << zeros + "50" << "50" << QStringList{"CFM", "RoomCFM"};
    QTest::newRow("supply trunk length") << 2 << "cD1(7)" << zeros + "25" << "25" << QStringList{"TEL"};
    QTest::newRow("supply trunk typed CFM") << 2 << "cD1(0)" << zeros + "250" << "250"
                                            << QStringList{"mancfmsa", "CFM"};
    QTest::newRow("return trunk length") << 5 << "cD1(7)" << "25" + pointZeros << "25" << QStringList{"TEL"};
    QTest::newRow("return trunk typed CFM") << 5 << "cD1(0)" << zeros + "250" << "250"
                                            << QStringList{"mancfmra", "CFM"};
    QTest::newRow("system ESP") << 1 << "fpDS3_3" << zeros + "0.5" << "0.5" << QStringList{"ESP"};
    QTest::newRow("system ESP, 300 nines") << 1 << "fpDS3_3" << QString(300, QLatin1Char('9')) << "1e+300"
                                           << QStringList{"ESP"};
    QTest::newRow("system blower CFM") << 1 << "fpDS3_4" << zeros + "900" << "900" << QStringList{"CFM"};
    QTest::newRow("system loss") << 1 << "fpDS3_9" << "0.05" + QString(400, QLatin1Char('0')) << "0.05"
                                 << QStringList{"sp9"};
}

void TestRefusedInput::numberLongerThanItsColumn()
{
    QFETCH(int, node);
    QFETCH(QString, control);
    QFETCH(QString, pasted);
    QFETCH(QString, stored);
    QFETCH(QStringList, columns);
    NodeEditorPage* p = nullptr;
    CalcBox* calc = showCalcBox(node, control, p);
    QVERIFY(calc);
    const QString start = calc->text();
    QComboBox* nameBox = p->findChild<QComboBox*>(QStringLiteral("cmbName"));
    const int nameBefore = int(nameBox->currentText().size());
    m_root->prompter.shown.clear();

    paste(calc->lineEdit(), pasted);
    QCOMPARE(calc->text(), stored);
    QCOMPARE(fieldOf(p, control), stored);
    QTest::keyClick(calc->lineEdit(), Qt::Key_Return);
    QCOMPARE(calc->text(), stored);
    QVERIFY(m_root->prompter.shown.isEmpty());
    for (const QString& column : columns)
        QCOMPARE(rowText(node, column), stored);
    // No text column of the row holds more than its 50 characters.
    const Row row = app().JobDB.first("SELECT * FROM nodes WHERE Job='working' AND Node=?", {node});
    for (const char* c : {"CFM", "TEL", "DuctWidth", "pipeTEL", "mancfmsa", "mancfmra", "ESP", "sp9", "CPL", "ASP", "FR"})
        QVERIFY2(row.value(QString::fromLatin1(c)).toString().size() <= 50, c);
    // The runout's name is built from the stored text.
    QCOMPARE(rowText(node, "Name"), nameBox->currentText());
    if (control == QLatin1String("fpDS3(4)") && node != 1)
        QVERIFY2(nameBox->currentText().endsWith(QStringLiteral("-%1 CFM").arg(stored)),
                 qPrintable(nameBox->currentText()));
    if (control == QLatin1String("fpDS3(5)"))
        QVERIFY2(nameBox->currentText().startsWith(QStringLiteral("Bed SR-03-")), qPrintable(nameBox->currentText()));
    QVERIFY(nameBox->currentText().size() <= nameBefore + 60);

    paste(calc->lineEdit(), start);
    QTest::keyClick(calc->lineEdit(), Qt::Key_Return);
    QCOMPARE(fieldOf(p, control), start);
}

// On the system page, an entry after which CPL, ASP or FR would be past what a
// double holds is refused on the line, never shown as 0 or "inf".
void TestRefusedInput::totalPastADoubleIsRefused_data()
{
    QTest::addColumn<QStringList>("boxes"); // pasted in turn; the last is refused
    QTest::addColumn<QString>("line");
    const QString big = "1" + QString(308, '0');
    QTest::newRow("a loss: FR") << QStringList{"fpDS3_5=" + big}
                                << "Not taken: FR would be too large to be held; the box keeps 0.1.";
    QTest::newRow("ESP: FR") << QStringList{"fpDS3_3=" + big}
                             << "Not taken: FR would be too large to be held; the box keeps 0.6.";
}

void TestRefusedInput::totalPastADoubleIsRefused()
{
    QFETCH(QStringList, boxes);
    QFETCH(QString, line);
    NodeEditorPage* p = nullptr;
    QVERIFY(showCalcBox(1, "fpDS3_3", p));
    auto* s = qobject_cast<SystemPage*>(p);
    QVERIFY(s);
    QStringList starts;
    for (const QString& b : boxes)
        starts << s->findChild<CalcBox*>(b.section('=', 0, 0))->text();
    const QString rows = allRows();
    m_root->prompter.shown.clear();
    QString totals;
    for (const QString& b : boxes) {
        CalcBox* box = s->findChild<CalcBox*>(b.section('=', 0, 0));
        totals = s->fptduct(0)->text() + '|' + s->fptduct(2)->text() + '|' + s->fptduct(3)->text();
        paste(box->lineEdit(), b.section('=', 1));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    CalcBox* last = s->findChild<CalcBox*>(boxes.last().section('=', 0, 0));
    QCOMPARE(p->statusLine()->text(), line);
    QCOMPARE(last->text(), starts.last());
    QCOMPARE(s->fptduct(0)->text() + '|' + s->fptduct(2)->text() + '|' + s->fptduct(3)->text(), totals);
    QVERIFY(!totals.contains("inf"));
    QVERIFY(m_root->prompter.shown.isEmpty());
    // Back to where the rows began.
    for (int i = 0; i < boxes.size() - 1; ++i) {
        CalcBox* box = s->findChild<CalcBox*>(boxes[i].section('=', 0, 0));
        paste(box->lineEdit(), starts[i]);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    QCOMPARE(allRows(), rows);
}

// A stored number past what a double holds (400 digits from an older copy): its box
// shows empty with the line naming it; the system's ducts (for a system value) or
// the duct are not sized and say why; leaving the page keeps the stored text; a new
// value replaces it.
void TestRefusedInput::storedNumberPastADouble()
{
    const QString& digits = pastDouble;
    const QString esp = rowText(1, "ESP");
    const QString cfm = rowText(10, "CFM");
    // Written while another node's page is shown, as an older copy left them.
    clickNode(2);
    app().JobDB.exec("UPDATE nodes SET ESP=? WHERE Node=1", {digits});
    app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=10", {digits});

    // A runout of the system: not sized, and the line says why.
    clickNode(3);
    QCOMPARE(page()->txtID(), QString("n3"));
    QCOMPARE(page()->shown(2)->text(), QString("0"));
    QVERIFY2(page()->statusLine()->text().contains(UnreadableSystemValueText("ESP")),
             qPrintable(page()->statusLine()->text()));
    // The system: the box is empty, no ASP or FR.
    NodeEditorPage* p = nullptr;
    CalcBox* espBox = showCalcBox(1, "fpDS3_3", p);
    QVERIFY(espBox);
    QCOMPARE(espBox->text(), QString());
    QVERIFY2(p->statusLine()->text().startsWith("The stored ESP is too large a number to hold, so its box is empty"),
             qPrintable(p->statusLine()->text()));
    auto* s = qobject_cast<SystemPage*>(p);
    QCOMPARE(s->fptduct(2)->text(), QString());
    QCOMPARE(s->fptduct(3)->text(), QString());
    // The runout with the unreadable airflow: its box empty, not sized, told.
    CalcBox* cfmBox = showCalcBox(10, "fpDS3(4)", p);
    QVERIFY(cfmBox);
    QCOMPARE(cfmBox->text(), QString());
    QVERIFY2(p->statusLine()->text().contains("The stored CFM is too large a number to hold, so its box is empty "
                                              "and the duct is not sized. Type a new CFM."),
             qPrintable(p->statusLine()->text()));
    QCOMPARE(page()->shown(2)->text(), QString("0"));
    // Leaving the pages wrote no empty box over the stored texts.
    clickNode(3);
    QCOMPARE(rowText(1, "ESP"), digits);
    QCOMPARE(rowText(10, "CFM"), digits);

    // New values replace them; the lines go.
    espBox = showCalcBox(1, "fpDS3_3", p);
    paste(espBox->lineEdit(), esp);
    QTest::keyClick(espBox->lineEdit(), Qt::Key_Return);
    QCOMPARE(rowText(1, "ESP"), esp);
    // Only the runout's airflow is left to mend.
    QCOMPARE(p->statusLine()->text(), UnreadableRunoutCfmText(rowText(10, "Name"), "the Supply Side airflow"));
    checkSystemTelAndFr();
    cfmBox = showCalcBox(10, "fpDS3(4)", p);
    paste(cfmBox->lineEdit(), cfm);
    QTest::keyClick(cfmBox->lineEdit(), Qt::Key_Return);
    QCOMPARE(rowText(10, "CFM"), cfm);
    QVERIFY(LeadingNumber(page()->shown(2)->text()) > 0);
    QVERIFY2(!p->statusLine()->text().contains("too large to be held"), qPrintable(p->statusLine()->text()));
}

// A length or position from an older copy that is too large a number to hold: its
// box empty and told (never "inf"), the system left unsized when the length is on a
// path (never sized as from 0), the row kept until a new value is typed.
void TestRefusedInput::storedLengthPastADouble_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("column"); // the box's column, then its copies
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("onPath");
    QTest::newRow("supply runout length") << 3 << "pipeTEL" << "fpDS3(2)" << "Length of Runout" << true;
    QTest::newRow("supply runout distance") << 3 << "PipePosTEL" << "fpDS3(0)" << "Distance on Trunk" << true;
    QTest::newRow("return runout length") << 6 << "pipeTEL" << "fpDS3(8)" << "Length of Runout" << true;
    QTest::newRow("return runout distance") << 6 << "PipePosTEL" << "fpDS3(0)" << "Distance on Trunk" << true;
    // Trunk 2's length is on the path of Den SR-01, below its branch; the walks add
    // its copy, Length.
    QTest::newRow("trunk length") << 2 << "Run,Length" << "cD1(7)" << "Trunk Length" << true;
    QTest::newRow("trunk length, its copy readable") << 2 << "Run" << "cD1(7)" << "Trunk Length" << false;
    QTest::newRow("runout position") << 3 << "ductposition" << "fpDS3(5)" << "Position on Trunk" << false;
    // A return runout's airflow and position enter its trunk's junction lengths.
    QTest::newRow("return runout CFM") << 12 << "CFM" << "fpDS3(4)" << "CFM" << true;
    QTest::newRow("return runout position") << 12 << "ductposition" << "fpDS3(5)" << "Position on Trunk" << true;
}

void TestRefusedInput::storedLengthPastADouble()
{
    QFETCH(int, node);
    QFETCH(QString, column);
    QFETCH(QString, control);
    QFETCH(QString, box);
    QFETCH(bool, onPath);
    const QString& digits = pastDouble;
    const QStringList columns = column.split(',');
    const QString before = rowText(node, columns.first());
    clickNode(8);
    for (const QString& c : columns)
        app().JobDB.exec(QStringLiteral("UPDATE nodes SET %1=? WHERE Node=?").arg(c), {digits, node});

    NodeEditorPage* p = nullptr;
    CalcBox* calc = showCalcBox(node, control, p);
    QVERIFY(calc);
    QCOMPARE(calc->text(), QString());
    QVERIFY2(p->statusLine()->text().contains(QStringLiteral("The stored %1 is too large a number to hold, so its box "
                                                             "is empty")
                                                  .arg(box)),
             qPrintable(p->statusLine()->text()));
    for (QLineEdit* e : p->findChildren<QLineEdit*>())
        QVERIFY2(!e->text().contains("inf") && e->text().size() < 50, qPrintable(e->text()));
    // A runout's own length is told once, by its box's line.
    const QString name = rowText(node, "Name");
    if (node != 2)
        QVERIFY2(!p->statusLine()->text().contains(UnreadableLengthText(name, box)),
                 qPrintable(p->statusLine()->text()));
    // Den SR-01, at the end of the longest path: not sized when the length is on a path.
    clickNode(10);
    QCOMPARE(page()->txtID(), QString("n10"));
    if (onPath) {
        QCOMPARE(page()->shown(2)->text(), QString("0"));
        QVERIFY2(page()->statusLine()->text().contains(UnreadableLengthText(name, box)),
                 qPrintable(page()->statusLine()->text()));
        auto* s = qobject_cast<SystemPage*>((clickNode(1), shownPage()));
        QVERIFY(s);
        QCOMPARE(s->fptduct(1)->text(), QString());
        QCOMPARE(s->fptduct(3)->text(), QString());
        QVERIFY2(s->statusLine()->text().contains(UnreadableLengthText(name, box)),
                 qPrintable(s->statusLine()->text()));
    } else {
        QVERIFY(LeadingNumber(page()->shown(2)->text()) > 0);
    }
    // Leaving the pages wrote nothing over the stored values.
    for (const QString& c : columns)
        QVERIFY2(PastDouble(NodeValue(node, c)), qPrintable(c));

    // A new value replaces them: the line goes, the ducts are sized again.
    calc = showCalcBox(node, control, p);
    paste(calc->lineEdit(), before);
    QTest::keyClick(calc->lineEdit(), Qt::Key_Return);
    for (const QString& c : columns)
        QCOMPARE(rowText(node, c), before);
    QVERIFY2(!p->statusLine()->text().contains("too large a number"), qPrintable(p->statusLine()->text()));
    clickNode(10);
    QVERIFY(LeadingNumber(page()->shown(2)->text()) > 0);
    clickNode(1);
    checkSystemTelAndFr();
}

// An airflow a trunk takes from elsewhere that is too large a number to hold: the
// runouts' sum over such a runout, a Primary Trunk's system airflow. Its box empty,
// the trunk not sized, the line saying which value to mend; the system's sums too.
void TestRefusedInput::airflowSourcePastADouble()
{
    const QString& digits = pastDouble;
    const QString runoutCfm = rowText(10, "CFM");
    const QString systemCfm = rowText(1, "CFM");
    clickNode(8);
    app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=10", {digits});
    const QString runout = rowText(10, "Name");

    // Branch ST- 03 sums Den SR-01.
    clickNode(9);
    auto* t = qobject_cast<TrunkPage*>(page());
    QVERIFY(t);
    QCOMPARE(t->shown(8)->text(), QString());
    QCOMPARE(t->shown(2)->text(), QString("0"));
    const QString sumLine = UnreadableRunoutCfmText(runout, "the trunk's airflow");
    QVERIFY2(t->statusLine()->text().contains(sumLine), qPrintable(t->statusLine()->text()));
    // The system's Supply Side does not add it up as 0 either.
    clickNode(1);
    auto* s = qobject_cast<SystemPage*>(shownPage());
    QVERIFY(s);
    QCOMPARE(s->fptduct(4)->text(), QString());
    QVERIFY2(s->statusLine()->text().contains(UnreadableRunoutCfmText(runout, "the Supply Side airflow")),
             qPrintable(s->statusLine()->text()));
    app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=10", {runoutCfm});
    clickNode(9);
    QCOMPARE(t->shown(8)->text(), runoutCfm);
    QVERIFY(LeadingNumber(t->shown(2)->text()) > 0);

    // Branch ST- 03 as a Primary Trunk of a system whose airflow cannot be read.
    clickNode(10);
    app().JobDB.exec("UPDATE nodes SET SHGC=1 WHERE Node=9");
    app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=1", {digits});
    clickNode(9);
    QCOMPARE(t->shown(8)->text(), QString());
    QCOMPARE(t->shown(2)->text(), QString("0"));
    QVERIFY2(t->statusLine()->text().contains("The system's stored CFM is too large a number to hold"),
             qPrintable(t->statusLine()->text()));
    clickNode(10);
    QVERIFY(PastDouble(NodeValue(1, "CFM")));
    app().JobDB.exec("UPDATE nodes SET CFM=? WHERE Node=1", {systemCfm});
    clickNode(9);
    QCOMPARE(t->shown(8)->text(), systemCfm);
    QVERIFY(LeadingNumber(t->shown(2)->text()) > 0);
    clickNode(10);
    app().JobDB.exec("UPDATE nodes SET SHGC=0 WHERE Node=9");
}

// A fitting TEL stored past what a number holds: the system unsized and told until
// the duct's page adds its fittings up again, which its own page then shows at once.
void TestRefusedInput::storedFittingTelPastADouble()
{
    const QString& digits = pastDouble;
    clickNode(10);
    app().JobDB.exec("UPDATE nodes SET ftgtel=? WHERE Node=3", {digits});
    clickNode(8);
    clickNode(10);
    QCOMPARE(page()->shown(2)->text(), QString("0"));
    const QString line = UnreadableLengthText(rowText(3, "Name"), "fitting TEL");
    QVERIFY2(page()->statusLine()->text().contains(line), qPrintable(page()->statusLine()->text()));
    clickNode(3);
    QCOMPARE(page()->txtID(), QString("n3"));
    QVERIFY2(!page()->statusLine()->text().contains("too large a number"), qPrintable(page()->statusLine()->text()));
    QVERIFY(LeadingNumber(page()->shown(2)->text()) > 0);
    QCOMPARE(rowText(3, "ftgtel"), QString("0")); // the sum of its (empty) fitting list
    clickNode(10);
    QVERIFY(LeadingNumber(page()->shown(2)->text()) > 0);
    QVERIFY2(!page()->statusLine()->text().contains("too large a number"), qPrintable(page()->statusLine()->text()));
}

void TestRefusedInput::trunkLengthAbove32767BeforeASubTrunk()
{
    // The branch 9 has no sub-trunk: no path sum overflows yet, the rule alone refuses.
    clickNode(9);
    auto* p = qobject_cast<TrunkPage*>(page());
    QVERIFY(p);
    QCOMPARE(p->txtID(), QStringLiteral("n9"));
    QLineEdit* length = p->lengthBox()->lineEdit();
    m_root->prompter.shown.clear();
    enter(length, p->lengthBox(), QStringLiteral("typed"), QStringLiteral("40000"));
    QCOMPARE(m_root->prompter.texts(), QStringList{QStringLiteral("Overflow\r\nNumbers above 32767 cannot be used here.")});
    QCOMPARE(length->text(), QStringLiteral("10"));
    QCOMPARE(p->statusLine()->text(), QStringLiteral("Not taken: numbers above 32767 cannot be used here; the box keeps 10."));
    for (const char* column : {"Run", "Length", "Height"})
        QVERIFY2(LeadingNumber(rowText(9, column)) < 100, column);

    // A sub-trunk and a runout under it load and size; so do the system and the others.
    const int logged = ErrorLogText().size();
    m_window->tree()->select(m_window->tree()->find(QStringLiteral("n9")));
    AddTrunk();
    const QString sub = m_window->tree()->selected()->key();
    AddRunout();
    QCOMPARE(m_window->tree()->selected()->parent()->key(), sub);
    QCOMPARE(page()->txtID(), m_window->tree()->selected()->key());
    for (int node : {1, 3, 6}) {
        clickNode(node);
        QCOMPARE(shownPage()->txtID(), QStringLiteral("n%1").arg(node));
    }
    QVERIFY2(!ErrorLogText().mid(logged).contains(QStringLiteral("Overflow")), qPrintable(ErrorLogText().mid(logged)));

    // An older job with such a length: the runouts below it cannot be sized, and
    // their page says why and what to do.
    app().JobDB.exec("UPDATE nodes SET Length=40000 WHERE Node=9");
    clickNode(10);
    auto* runout = qobject_cast<RunoutPage*>(page());
    QVERIFY(runout);
    QCOMPARE(runout->statusLine()->text(),
             rowText(10, "Name") + QStringLiteral(": its path is longer than the program can add up (above 32767 ft). "
                            "Shorten a length or distance on it."));
    QVERIFY(ErrorLogText().mid(logged).contains(QStringLiteral("LoadNode(n10)")));
    app().JobDB.exec("UPDATE nodes SET Length=10 WHERE Node=9");
    clickNode(1);
}

void TestRefusedInput::pagesOfAPathPast32767()
{
    // Runout 3 lies so far along its trunk that the system's TEL comes to 32757 ft;
    // its copy under the branch 9 adds the trunk's 20 ft and passes 32767 ft.
    clickNode(3); // its row as its page writes it
    clickNode(2);
    app().JobDB.exec("UPDATE nodes SET PipePosTEL=32000 WHERE Node=3"); // the longest path
    const int tel = CalcLongestTEL(QStringLiteral("n1"));
    app().JobDB.exec("UPDATE nodes SET PipePosTEL=? WHERE Node=3", {32000 + 32757 - tel});
    clickNode(1);
    auto* s = qobject_cast<SystemPage*>(shownPage());
    QVERIFY(s);
    QCOMPARE(s->fptduct(1)->text(), QStringLiteral("32757"));
    QVERIFY(!s->fptduct(3)->text().isEmpty());
    m_window->tree()->select(m_window->tree()->find(QStringLiteral("n3")));
    CopyNode();
    TreeNode* branch = m_window->tree()->find(QStringLiteral("n9"));
    const std::vector<TreeNode*> before = branch->children();
    m_window->tree()->select(branch);
    PasteNode();
    TreeNode* copy = nullptr;
    for (TreeNode* c : branch->children())
        if (std::find(before.begin(), before.end(), c) == before.end())
            copy = c;
    QVERIFY(copy);
    QCOMPARE(copy->tag(), QStringLiteral("runout"));
    const int copied = KeyNumber(copy->key());
    const QString tooLong = QStringLiteral(": its path is longer than the program can add up (above 32767 ft). "
                                           "Shorten a length or distance on it.");
    const QString notTaken = QStringLiteral("Not taken: a path or fitting sum would come to more than 32767 ft; the box keeps %1.");

    // The system shows what is stored, no TEL or FR, and why.
    clickNode(1);
    QCOMPARE(s->txtID(), QStringLiteral("n1"));
    const QString notice = rowText(1, "Name") + tooLong;
    QCOMPARE(s->statusLine()->text(), notice);
    // The boxes that do not show the stored value (ASP: ESP less CPL; TEL and FR
    // empty), as "box=text".
    auto notStored = [&] {
        QStringList off;
        auto check = [&](const QString& box, const QString& text, const QString& want) {
            if (text != want)
                off << box + QLatin1Char('=') + text;
        };
        for (int k = 3; k <= 16; ++k) {
            const QString column = k == 3 ? QStringLiteral("ESP") : k == 4 ? QStringLiteral("CFM") : QStringLiteral("sp%1").arg(k);
            check(column, s->fpDS3(k)->lineEdit()->text(), rowText(1, column));
        }
        check(QStringLiteral("CPL"), s->fptduct(0)->text(), rowText(1, "CPL"));
        check(QStringLiteral("ASP"), s->fptduct(2)->text(), QStringLiteral("0.5"));
        check(QStringLiteral("TEL"), s->fptduct(1)->text(), QString());
        check(QStringLiteral("FR"), s->fptduct(3)->text(), QString());
        return off.join(QStringLiteral(", "));
    };
    QCOMPARE(notStored(), QString());
    const QString rows = allRows();

    // ESP typed or pasted, a loss typed: refused and said on the line alone, with no
    // message box to take the keys that follow; the box shows the stored value at once.
    QLineEdit* esp = s->fpDS3(3)->lineEdit();
    m_root->prompter.shown.clear();
    esp->setFocus();
    esp->selectAll();
    QTest::keyClicks(esp, QStringLiteral(".3"));
    QCOMPARE(esp->text(), QStringLiteral("0.6"));
    QCOMPARE(s->statusLine()->text(), notice + QLatin1Char('\n') + notTaken.arg(QStringLiteral("0.6")));
    QTest::keyClick(esp, Qt::Key_Tab);
    QCOMPARE(notStored(), QString());
    paste(esp, QStringLiteral("0.25"));
    QCOMPARE(esp->text(), QStringLiteral("0.6"));
    QTest::keyClick(esp, Qt::Key_Tab);
    QCOMPARE(notStored(), QString());
    QLineEdit* loss = s->fpDS3(7)->lineEdit();
    loss->setFocus();
    loss->selectAll();
    QTest::keyClicks(loss, QStringLiteral("0"));
    QCOMPARE(loss->text(), rowText(1, "sp7"));
    QCOMPARE(s->statusLine()->text(), notice + QLatin1Char('\n') + notTaken.arg(rowText(1, "sp7")));
    QTest::keyClick(loss, Qt::Key_Tab);
    QCOMPARE(m_root->prompter.texts(), QStringList());
    QCOMPARE(notStored(), QString());
    QCOMPARE(allRows(), rows);
    clickNode(2);
    clickNode(1);
    QCOMPARE(notStored(), QString());
    QCOMPARE(s->statusLine()->text(), notice);
    // The node switch's save stored what the page shows: no TEL or FR either.
    QCOMPARE(rowText(1, "ESP"), QStringLiteral("0.6"));
    QCOMPARE(rowText(1, "TEL"), QString());
    QCOMPARE(rowText(1, "FR"), QString());

    // The copy's page: an airflow is refused and the notice stays; the room is taken
    // and stored as before.
    clickNode(copied);
    auto* r = qobject_cast<RunoutPage*>(page());
    QVERIFY(r);
    QCOMPARE(r->txtID(), copy->key());
    QCOMPARE(r->statusLine()->text(), r->nameBox()->currentText() + tooLong);
    const QString name = r->nameBox()->currentText();
    QCOMPARE(r->distanceBox()->lineEdit()->text(), rowText(copied, "PipePosTEL"));
    QCOMPARE(r->cfmBox()->lineEdit()->text(), QStringLiteral("120"));
    m_root->prompter.shown.clear();
    paste(r->cfmBox()->lineEdit(), QStringLiteral("100"));
    QTest::keyClick(r->cfmBox()->lineEdit(), Qt::Key_Tab);
    QCOMPARE(m_root->prompter.texts(), QStringList{sumMessage});
    QCOMPARE(r->cfmBox()->lineEdit()->text(), QStringLiteral("120"));
    QCOMPARE(rowText(copied, "CFM"), QStringLiteral("120"));
    QCOMPARE(r->statusLine()->text(), name + tooLong + QLatin1Char('\n') + notTaken.arg(QStringLiteral("120")));
    r->roomBox()->setFocus();
    r->roomBox()->selectAll();
    QTest::keyClicks(r->roomBox(), QStringLiteral("Study"));
    QCOMPARE(r->editor().room, QStringLiteral("Study"));
    clickNode(1);
    QCOMPARE(rowText(copied, "roomname"), QStringLiteral("Study"));

    // A distance that would bring the path back, while another program writes the
    // job (its reads still go through): the save is refused, the distance put back
    // at once, and the path's notice stays.
    clickNode(copied);
    QCOMPARE(r->statusLine()->text(), r->nameBox()->currentText() + tooLong);
    m_root->prompter.shown.clear();
    QLineEdit* distance = r->distanceBox()->lineEdit();
    const QString far = distance->text();
    const QString rowsNow = allRows();
    {
        Writer writer(app().JobDB.path());
        writer.db.exec("UPDATE nodes SET Expanded=Expanded WHERE Node=0");
        distance->setFocus();
        distance->selectAll();
        QTest::keyClick(distance, Qt::Key_5);
        QCOMPARE(distance->text(), far);
        QCOMPARE(r->statusLine()->text(),
                 r->nameBox()->currentText() + tooLong + QStringLiteral("\nNot taken: the box keeps ") + far +
                     QStringLiteral(". The job database is in use by another program. Close the other program and "
                                    "try again."));
        QTest::keyClick(distance, Qt::Key_Tab);
    }
    QCOMPARE(allRows(), rowsNow);
    QCOMPARE(r->editor().distance, far);
    QCOMPARE(m_root->prompter.texts(), QStringList());

    // Once it is free, the distance is taken; the page is sized again and the
    // notice goes with it.
    QCOMPARE(r->statusLine()->text().section(QLatin1Char('\n'), 0, 0), r->nameBox()->currentText() + tooLong);
    distance->setFocus();
    distance->selectAll();
    QTest::keyClick(distance, Qt::Key_5);
    QTest::keyClick(distance, Qt::Key_Tab);
    QCOMPARE(m_root->prompter.texts(), QStringList());
    QCOMPARE(rowText(copied, "PipePosTEL"), QStringLiteral("5"));
    QCOMPARE(r->statusLine()->text(), QString());
    QVERIFY(LeadingNumber(r->shown(2)->text()) > 0);
    QCOMPARE(r->shown(2)->text(), rowText(copied, "DuctDia"));
    clickNode(1);
    QCOMPARE(s->statusLine()->text(), QString());
    checkSystemTelAndFr();
}

void TestRefusedInput::failedLoadShowsNothingAndTakesNothing_data()
{
    QTest::addColumn<int>("shown");    // the node on screen before
    QTest::addColumn<int>("node");     // the node whose load fails
    QTest::addColumn<QString>("input"); // a box typed into afterwards
    // The boxes that hold a node's own values, which must be empty.
    QTest::addColumn<QStringList>("ownBoxes");
    QTest::addColumn<QString>("kind"); // what the line calls the node: "duct", "system"
    const QStringList sizes = {"fpdsinput(1)", "fpdsinput(2)", "fpdsinput(3)", "fpdsinput(4)",
                               "fpdsinput(5)", "fpdsinput(6)", "fpdsinput(7)"};
    QTest::newRow("supply runout") << 3 << 10 << "fpDS3(4)"
                                   << sizes + QStringList{"fpDS3(0)", "fpDS3(2)", "fpDS3(4)", "fpText1"} << "duct";
    QTest::newRow("return runout") << 6 << 12 << "fpDS3(4)"
                                   << sizes + QStringList{"fpDS3(0)", "fpDS3(8)", "fpDS3(4)", "fpText1", "fpdsinput(8)",
                                                          "fpdsinput(12)"}
                                   << "duct";
    QTest::newRow("supply trunk") << 2 << 8 << "cD1(7)" << sizes + QStringList{"fpdsinput(8)"} << "duct";
    QTest::newRow("return trunk") << 5 << 11 << "cD1(7)" << sizes + QStringList{"fpdsinput(8)"} << "duct";
    QStringList system;
    for (int k = 3; k <= 16; ++k)
        system << QStringLiteral("fpDS3_%1").arg(k);
    for (int k = 0; k < 8; ++k)
        system << QStringLiteral("fptduct%1").arg(k);
    QTest::newRow("system") << 1 << 1 << "fpDS3_3" << system << "system";
}

void TestRefusedInput::failedLoadShowsNothingAndTakesNothing()
{
    QFETCH(int, shown);
    QFETCH(int, node);
    QFETCH(QString, input);
    QFETCH(QStringList, ownBoxes);
    QFETCH(QString, kind);
    const QString noNode = QStringLiteral("Not taken: no %1 is loaded here").arg(kind);
    DesignTree* tree = m_window->tree();
    const QString key = QStringLiteral("n%1").arg(node);
    const QString shownName = tree->find(QStringLiteral("n%1").arg(shown))->text();
    const QString name = tree->find(key)->text();
    clickNode(shown);
    QCOMPARE(shownPage()->txtID(), QStringLiteral("n%1").arg(shown));
    // The information page writes nothing: only the load meets the held database
    // (a page that cannot write keeps the press from opening anything).
    clickNode(0);
    const QString rows = allRows();
    m_root->prompter.shown.clear();
    const QString notice = name + QStringLiteral(" could not be loaded, and this page takes no entry until it is. "
                                                 "The job database is in use by another program. Close the other "
                                                 "program and try again.");
    NodeEditorPage* p = nullptr;
    // The boxes of the page that show something, as "box=text".
    auto showing = [&] {
        QStringList out;
        for (const QString& box : ownBoxes) {
            QLineEdit* e = p->findChild<QLineEdit*>(box);
            if (!e)
                if (auto* c = p->findChild<CalcBox*>(box))
                    e = c->lineEdit();
            if (!e)
                out << box + QStringLiteral(" missing");
            else if (!e->text().isEmpty())
                out << box + QLatin1Char('=') + e->text();
        }
        if (auto* grid = p->findChild<QTableWidget*>(QStringLiteral("vsIL")); grid && grid->rowCount() > 0)
            out << QStringLiteral("vsIL rows=%1").arg(grid->rowCount());
        return out.join(QStringLiteral(", "));
    };
    QComboBox* nameBox = nullptr;
    {
        Writer held(app().JobDB.path(), "BEGIN EXCLUSIVE");
        clickNode(node);
        QCOMPARE(tree->selected()->key(), key);
        p = qobject_cast<NodeEditorPage*>(shownPage());
        QVERIFY(p);
        QCOMPARE(p->txtID(), NodeEditor::NoNode);
        nameBox = p->findChild<QComboBox*>(QStringLiteral("cmbName"));
        QCOMPARE(nameBox->currentText(), QString());
        QCOMPARE(showing(), QString());
        if (auto* s = qobject_cast<SystemPage*>(p))
            QCOMPARE(s->loadSystemBox()->currentText(), SystemEditor::SelectSystem);
        QCOMPARE(p->statusLine()->text(), notice);
    }
    // The database is free again: every entry is refused until the node is loaded.
    CalcBox* box = p->findChild<CalcBox*>(input);
    QVERIFY(box);
    const QString kept = box->lineEdit()->text();
    box->lineEdit()->setFocus();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), QStringLiteral("66"));
    QCOMPARE(box->lineEdit()->text(), kept);
    // A box that keeps its design text (a new page's Trunk Length reads 0) says so.
    QCOMPARE(p->statusLine()->text(), notice + QLatin1Char('\n') + noNode +
                                          (kept.isEmpty() ? QString() : QStringLiteral("; the box keeps ") + kept) + '.');
    QTest::keyClick(box->lineEdit(), Qt::Key_Tab);
    QCOMPARE(box->lineEdit()->text(), kept);
    if (auto* room = p->findChild<QLineEdit*>(QStringLiteral("fpText1"))) {
        room->setFocus();
        QTest::keyClicks(room, QStringLiteral("Study"));
        QCOMPARE(room->text(), QString());
    }
    // Typing a name renames no tree node and stays nowhere.
    nameBox->lineEdit()->setFocus();
    QTest::keyClicks(nameBox->lineEdit(), QStringLiteral("Den"));
    QCOMPARE(nameBox->currentText(), QString());
    QCOMPARE(p->statusLine()->text(), notice + QLatin1Char('\n') + noNode + '.');
    QCOMPARE(tree->find(key)->text(), name);
    QCOMPARE(tree->find(QStringLiteral("n%1").arg(shown))->text(), shownName);
    QCOMPARE(showing(), QString());
    QCOMPARE(allRows(), rows);
    QCOMPARE(m_root->prompter.shown.size(), 0);

    // Clicked again, the node loads.
    clickNode(node);
    QCOMPARE(shownPage()->txtID(), key);
    QCOMPARE(nameBox->currentText(), name);
    QVERIFY2(!p->statusLine()->text().contains(QStringLiteral("could not be loaded")), qPrintable(p->statusLine()->text()));
    QVERIFY(!showing().isEmpty());
}

QTEST_MAIN(TestRefusedInput)
#include "testrefusedinput.moc"
