// What a node's page tells and where, and what it writes. Guards against: a refused
// entry told in the main window's status bar, far from the box (it belongs on the
// page's own line); a failed save of the node being left that nobody sees; a bar
// message about an earlier node that stays while another node is shown; a name, a
// room or a load-program system typed on a page that the file's row does not hold
// until the page is left, so that a crash loses it; such a text that could not be
// written taken back or lost without a word.
#include "support/PaintedText.h"
#include "support/ResumedJob.h"
#include "support/TestSupport.h"
#include "core/AppState.h"
#include "core/DesignTree.h"
#include "gui/common/NodeEditorPage.h"
#include "gui/common/NumberBoxes.h"
#include "gui/common/StatusLine.h"
#include "gui/mainwindow/EditorArea.h"
#include "gui/mainwindow/MainWindow.h"
#include "tree/NodeSelection.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QStatusBar>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

// System 1 with its supply trunk 2 and the supply trunk 3, each sized through a
// runout (a duct without a size has a line of its own), and the return trunk 6
// over the return runout 7.
const char* const job = R"(
Node | Parent | Tag        | Name          | unsaved | Expanded | ESP | CPL | CFM  | Run | Length | pipeTEL | PipePosTEL | roomname | ductposition
0    | ~      | load       | 2. Plenara    | 0       | 1        | ~   | ~   | ~    | ~   | ~      | ~       | ~          | ~        | ~
1    | 0      | system     | Basement      | 0       | 1        | 0.6 | 0.1 | 1000 | ~   | ~      | ~       | ~          | ~        | ~
2    | 1      | trunk      | Supply ST- 01 | 0       | 1        | ~   | ~   | ~    | 20  | 20     | ~       | ~          | ~        | ~
3    | 1      | trunk      | Supply ST- 02 | 0       | 1        | ~   | ~   | ~    | 10  | 10     | ~       | ~          | ~        | ~
4    | 2      | runout     | Bed SR-01     | 0       | 0        | ~   | ~   | 100  | ~   | ~      | 20      | 10         | Den      | 1
5    | 3      | runout     | Den SR-02     | 0       | 0        | ~   | ~   | 100  | ~   | ~      | 20      | 10         | Den      | 2
6    | 1      | returntnk  | Return RT- 01 | 0       | 1        | ~   | ~   | ~    | 10  | 10     | ~       | ~          | ~        | ~
7    | 6      | ReturnRout | Grille RR-01  | 0       | 0        | ~   | ~   | 200  | ~   | ~      | 10      | 5          | Hall     | 1
)";

// The page's box of that name, or the text box of the drop-down of that name.
QWidget* textBox(QWidget* page, const QString& name)
{
    QWidget* w = page->findChild<QWidget*>(name);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->lineEdit();
    return w;
}

QString textOf(QWidget* box)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    return edit ? edit->text() : QString();
}

// A click into the box and the text typed over what it holds.
void typeOver(QWidget* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

QVariant stored(int node, const QString& column)
{
    Db other("other");
    if (other.open(app().JobDB.path(), true) != 0)
        return QStringLiteral("<not opened>");
    return other.scalar("SELECT " + quoteId(column) + " FROM nodes WHERE Job='working' AND Node=?", {node});
}

// The job resumed on an active main window showing the page of the node (page is
// null when no page shows or the window does not become active).
std::unique_ptr<frmMain> showNodePage(DataRoot& root, int node, NodeEditorPage*& page, QSize size = QSize(1280, 800))
{
    OpenDataWithWorkingJob(root, QString::fromLatin1(job));
    auto window = ResumeInMainWindow(root, size);
    window->activateWindow();
    page = nullptr;
    if (!QTest::qWaitForWindowActive(window.get()))
        return window;
    NodeClick(window->tree()->find(QStringLiteral("n%1").arg(node)));
    page = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    return window;
}

} // namespace

class TestPageStatus : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8()); }
    void refusedEntryIsToldOnThePage_data();
    void refusedEntryIsToldOnThePage();
    void typedTextSurvivesAKill_data();
    void typedTextSurvivesAKill();
    void typedTextNotWrittenIsKept_data();
    void typedTextNotWrittenIsKept();
    void typedNumberWhileHeldIsRefusedAtOnce_data();
    void typedNumberWhileHeldIsRefusedAtOnce();
};

void TestPageStatus::refusedEntryIsToldOnThePage_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("kept");
    QTest::newRow("trunk page") << "n2" << "cD1(7)" << "20";
    QTest::newRow("system page") << "n1" << "fpDS3_3" << "0.6";
}

void TestPageStatus::refusedEntryIsToldOnThePage()
{
    QFETCH(QString, node);
    QFETCH(QString, box);
    QFETCH(QString, kept);
    DataRoot root;
    OpenDataWithWorkingJob(root, QString::fromLatin1(job));
    auto window = ResumeInMainWindow(root);
    NodeClick(window->tree()->find(node));
    auto* page = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    QVERIFY(page);
    auto* input = page->findChild<CalcBox*>(box);
    QVERIFY(input);
    app().JobDB.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON nodes "
                     "BEGIN SELECT RAISE(ABORT, 'disk refused the write'); END");
    input->lineEdit()->setFocus();
    input->lineEdit()->selectAll();
    QTest::keyClicks(input->lineEdit(), "9");
    QTest::keyClick(input->lineEdit(), Qt::Key_Return);
    const QString line = page->statusLine()->text();
    QCOMPARE(line, QStringLiteral("Not taken: the box keeps %1. The job database refused the change. The error log holds the details.").arg(kept));
    QCOMPARE(window->statusBar()->currentMessage(), QString());

    // The save of the node being left fails: the bar says so, and the page stays.
    QVERIFY(!NodeClick(window->tree()->find("n3")));
    const QString bar = window->statusBar()->currentMessage();
    QVERIFY2(bar.startsWith("Not saved: ") && bar.contains("The job database refused the change. The error log holds the details."), qPrintable(bar));
    QCOMPARE(window->editorArea()->currentWidget(), static_cast<QWidget*>(page));
    QCOMPARE(page->txtID(), node);

    // With its saves working the next node shows, and the earlier message goes. A
    // page's line is its own node's: the next node starts with nothing told.
    app().JobDB.exec("DROP TRIGGER refuse");
    QVERIFY(NodeClick(window->tree()->find("n3")));
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    auto* next = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    QVERIFY(next);
    QCOMPARE(next->txtID(), QString("n3"));
    QCOMPARE(next->statusLine()->text(), QString());
}

// Typed on a node's page, the page still on screen: the file's working row holds
// the text at once (read by another connection), and the program killed there and
// started again shows it on the page of the resumed job.
void TestPageStatus::typedTextSurvivesAKill_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("name"); // the row's Name after the typing
    QTest::newRow("supply runout room") << 4 << "fpText1" << "Zzroom" << "roomname" << "Bed SR-01-Zzroom-100 CFM";
    QTest::newRow("return runout room") << 7 << "fpText1" << "Zzroom" << "roomname" << "Grille RR-01-Zzroom-200 CFM";
    QTest::newRow("trunk name") << 2 << "cmbName" << "Zztrunk" << "Name" << "Zztrunk";
    QTest::newRow("runout name") << 4 << "cmbName" << "Zzrunout" << "Name" << "Zzrunout";
    QTest::newRow("system name") << 1 << "cmbName" << "Zzsystem" << "Name" << "Zzsystem";
    QTest::newRow("Select System") << 1 << "cmbduct0" << "Zzload" << "QueltoSystemName" << "Basement";
}

void TestPageStatus::typedTextSurvivesAKill()
{
    QFETCH(int, node);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, column);
    QFETCH(QString, name);
    DataRoot root;
    NodeEditorPage* page = nullptr;
    auto window = showNodePage(root, node, page);
    QVERIFY(page);
    const QString key = QStringLiteral("n%1").arg(node);
    QWidget* input = textBox(page, box);
    QVERIFY(input);
    typeOver(input, typed);
    QCOMPARE(textOf(input), typed);
    QCOMPARE(window->editorArea()->currentWidget(), page);
    QCOMPARE(stored(node, column).toString(), typed);
    QCOMPARE(stored(node, "Name").toString(), name);
    QCOMPARE(page->statusLine()->text(), QString());

    window = KillAndResume(window, root);
    NodeClick(window->tree()->find(key));
    page = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    QVERIFY(page);
    QCOMPARE(textOf(textBox(page, box)), typed);
    QCOMPARE(window->tree()->find(key)->text(), name);
}

// Another program holds the job database while a text is typed: every key shows
// at once and is painted before the next, however long the other program holds
// on; the line says that the text is not saved and what to do, and the row keeps
// what it held. Ctrl+S then names the cause. Once the database is free the page
// stores the whole text by itself, without another key (or Ctrl+S stores it at
// once), and the line goes.
void TestPageStatus::typedTextNotWrittenIsKept_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("save"); // Ctrl+S right after the release
    QTest::newRow("trunk name") << 2 << "cmbName" << "Name" << false;
    QTest::newRow("supply runout room") << 4 << "fpText1" << "roomname" << false;
    QTest::newRow("return runout room") << 7 << "fpText1" << "roomname" << false;
    QTest::newRow("system name") << 1 << "cmbName" << "Name" << false;
    QTest::newRow("Select System") << 1 << "cmbduct0" << "QueltoSystemName" << false;
    QTest::newRow("supply runout room, Ctrl+S") << 4 << "fpText1" << "roomname" << true;
    QTest::newRow("system name, Ctrl+S") << 1 << "cmbName" << "Name" << true;
}

void TestPageStatus::typedTextNotWrittenIsKept()
{
    QFETCH(int, node);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(bool, save);
    DataRoot root;
    OpenDataWithWorkingJob(root, QString::fromLatin1(job));
    auto window = ResumeInMainWindow(root, QSize(1024, 700));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    window->editors()->setJobNumber("W8");
    NodeClick(window->tree()->find(QStringLiteral("n%1").arg(node)));
    auto* page = qobject_cast<NodeEditorPage*>(window->editorArea()->currentWidget());
    QVERIFY(page);
    auto* input = qobject_cast<QLineEdit*>(textBox(page, box));
    QVERIFY(input);
    typeOver(input, "Zz");
    QCOMPARE(stored(node, column).toString(), QString("Zz"));
    QFile::remove(root.file("error.log"));
    root.prompter.shown.clear();

    auto held = std::make_unique<WriterProcess>(root.file("loaddata.mdb"), QStringList{"BEGIN EXCLUSIVE"});
    QVERIFY(held->holds());
    PaintWatch watch(input);
    QString typed = "Zz";
    QElapsedTimer clock;
    clock.start();
    for (const QChar c : QStringLiteral("yxwvutsrqp")) {
        QTest::keyClick(input, c.toLatin1());
        typed += c;
        QCOMPARE(textOf(input), typed);
        QCoreApplication::processEvents(); // the window paints what the key changed
        QCOMPARE(watch.painted(), typed);
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 1000, qPrintable(QStringLiteral("ten keys took %1 ms").arg(took)));
    QCOMPARE(window->editorArea()->currentWidget(), page);
    const QString line = "Not saved: the job database is in use by another program. The page keeps what you typed "
                         "and stores it by itself once the database is free; close the other program.";
    QCOMPARE(page->statusLine()->text(), line);
    QVERIFY(page->hasUnsavedEdits());
    if (qEnvironmentVariableIsSet("PLENARA_SHOTS"))
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            window->resize(size);
            QCoreApplication::processEvents();
            window->grab().save(qEnvironmentVariable("PLENARA_SHOTS") +
                                QStringLiteral("/typing-held-n%1-%2.png").arg(node).arg(size.width()));
        }
    // Logged once, when the text first failed.
    QCOMPARE(ErrorLogText().count("Procedure: SaveNode()"), 1);

    // Ctrl+S while it is held names the cause; the page keeps the text.
    QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(root.prompter.texts(), QStringList{"Job W8 was not saved. The job database is in use by another program. "
                                                "Close the other program and try again."});
    QCOMPARE(textOf(input), typed);
    QCOMPARE(page->statusLine()->text(), line);

    held.reset();
    QCOMPARE(stored(node, column).toString(), QString("Zz")); // no try since the release yet
    if (save) {
        QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(root.prompter.texts().last(), QString("Saved job W8 successfully!"));
        QCOMPARE(page->statusLine()->text(), QString());
        QCOMPARE(app().JobDB.scalar("SELECT " + quoteId(column) + " FROM nodes WHERE Job='W8' AND Node=?", {node})
                     .toString(),
                 typed);
    }
    // Within two seconds of the release, with no further key.
    QTRY_COMPARE_WITH_TIMEOUT(stored(node, column).toString(), typed, 2000);
    QCOMPARE(page->statusLine()->text(), QString());
    QVERIFY(!page->hasUnsavedEdits());
    QCOMPARE(textOf(input), typed);
}

// Another program holds the job database while digits are typed into a number
// box: each key is refused at once (not after the seconds a command waits), says
// what the box keeps and why, and the box shows the value in effect; the row keeps
// it. A number is never left waiting for a later write: once the database is free
// the next key is taken and written.
void TestPageStatus::typedNumberWhileHeldIsRefusedAtOnce_data()
{
    QTest::addColumn<int>("node");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("before"); // typed and taken before the other program took the database
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("first"); // what the first refusal says is kept
    QTest::newRow("supply runout CFM") << 4 << "fpDS3(4)" << "CFM" << "" << "100" << "the box keeps 100";
    QTest::newRow("return runout CFM") << 7 << "fpDS3(4)" << "CFM" << "" << "200" << "the box keeps 200";
    QTest::newRow("trunk length") << 2 << "cD1(7)" << "Run" << "" << "20" << "the box keeps 20";
    QTest::newRow("system ESP") << 1 << "fpDS3_3" << "ESP" << "" << "0.6" << "the box keeps 0.6";
    // The edit's first value cannot be put back either: what is in effect is said.
    QTest::newRow("supply runout CFM, edit begun before") << 4 << "fpDS3(4)" << "CFM" << "5" << "1005"
                                                         << "1005 is in effect now";
}

void TestPageStatus::typedNumberWhileHeldIsRefusedAtOnce()
{
    QFETCH(int, node);
    QFETCH(QString, box);
    QFETCH(QString, column);
    QFETCH(QString, before);
    QFETCH(QString, kept);
    QFETCH(QString, first);
    DataRoot root;
    NodeEditorPage* page = nullptr;
    auto window = showNodePage(root, node, page);
    QVERIFY(page);
    auto* input = page->findChild<CalcBox*>(box);
    QVERIFY(input);
    QLineEdit* edit = input->lineEdit();
    // A key at the end of what the box shows, as a user adds a digit.
    auto typeAtEnd = [edit](const QString& keys) {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClicks(edit, keys);
    };
    typeAtEnd(before);
    QCOMPARE(edit->text(), kept);
    QCOMPARE(stored(node, column).toString(), kept);

    auto held = std::make_unique<WriterProcess>(root.file("loaddata.mdb"), QStringList{"BEGIN EXCLUSIVE"});
    QVERIFY(held->holds());
    const QString why = "The job database is in use by another program. Close the other program and try again.";
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < 10; ++k) {
        typeAtEnd(QString::number((k + 1) % 10));
        QCOMPARE(page->statusLine()->text(),
                 QStringLiteral("Not taken: %1. ").arg(k == 0 ? first : "the box keeps " + kept) + why);
        QCOMPARE(edit->text(), kept);
    }
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 1000, qPrintable(QStringLiteral("ten keys took %1 ms").arg(took)));
    QVERIFY(!page->hasUnsavedEdits());
    if (qEnvironmentVariableIsSet("PLENARA_SHOTS"))
        for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
            window->resize(size);
            QCoreApplication::processEvents();
            window->grab().save(qEnvironmentVariable("PLENARA_SHOTS") +
                                QStringLiteral("/number-held-n%1-%2.png").arg(node).arg(size.width()));
        }

    held.reset();
    QCOMPARE(stored(node, column).toString(), kept);
    typeAtEnd("7");
    QCOMPARE(edit->text(), kept + "7");
    QCOMPARE(stored(node, column).toString(), kept + "7");
    QCOMPARE(page->statusLine()->text(), QString());
}

QTEST_MAIN(TestPageStatus)
#include "testpagestatus.moc"
