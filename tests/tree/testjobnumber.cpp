// The one job-number rule and the load-program link as the job store keeps them.
// Guards against: a number holding a quote or a control character (a NUL cut the
// saved job's number and its message short) being saved because the box's own check
// only ran when the box lost the focus; the exit's Yes taking such a number; a save
// that reported success although the editor on screen could not write its row; and
// a link to the previous customer's load-program job surviving New Job and Open.
#include "support/EditorRecorder.h"
#include "support/JobFixtures.h"
#include "support/TestSupport.h"
#include "core/DesignTree.h"
#include "core/Errors.h"
#include "tree/JobStore.h"
#include "tree/NodeSelection.h"
#include "tree/TreeState.h"

#include <QtTest>

using namespace plenara;
using namespace plenara::test;

Q_DECLARE_METATYPE(plenara::Answer)

namespace {

struct Fixture {
    DataRoot root;
    DesignTree tree;
    RecordingHost host;
    Fixture()
    {
        root.openAll();
        app().tree = &tree;
        writeJob("working");
        root.prompter.answers = {Answer::Yes};
        FlagGuard g(treeState().SuppressEvents);
        MakeTree();
        root.prompter.shown.clear();
    }
    ScriptedPrompter& prompter() { return root.prompter; }
    int savedRows() const
    {
        return app().JobDB.scalar("SELECT count(*) FROM nodes WHERE Job<>'working' COLLATE BINARY").toInt();
    }
};

// Throws from SaveNode, as the customer editor does when its row cannot be written.
class FailingEditor : public RecordingEditor {
public:
    using RecordingEditor::RecordingEditor;
    void SaveNode() override { throw PlenaraError(err::Database, QStringLiteral("disk I/O error")); }
};

const QString symbol = "Job Number cannot this symbol.";
const QString blank = "You must enter a job number before saving!";
const QString reserved = "You cannot use the job number 'working'. It is reserved in the program.";

} // namespace

class TestJobNumber : public QObject {
    Q_OBJECT
private slots:
    void rule_data();
    void rule();
    void saveRefusesBeforeWriting_data();
    void saveRefusesBeforeWriting();
    void exitYesRefuses();
    void failedEditorSaveStopsTheSave();
    void linkEndsWithNewJobAndOpen();
};

void TestJobNumber::rule_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("fault");
    QTest::newRow("plain") << "12-3" << int(JobNumberFault::None);
    QTest::newRow("inner blank") << "12 3" << int(JobNumberFault::None);
    QTest::newRow("apostrophe") << "12'3" << int(JobNumberFault::Symbol);
    QTest::newRow("double quote") << "12\"3" << int(JobNumberFault::Symbol);
    QTest::newRow("NUL") << QString("12") + QChar(0) + "3" << int(JobNumberFault::Symbol);
    QTest::newRow("tab") << "12\t3" << int(JobNumberFault::Symbol);
    QTest::newRow("line break") << "12\n" << int(JobNumberFault::Symbol);
    QTest::newRow("DEL") << QString("12") + QChar(0x7f) << int(JobNumberFault::Symbol);
    QTest::newRow("empty") << "" << int(JobNumberFault::Blank);
    QTest::newRow("blanks") << "   " << int(JobNumberFault::Blank);
    QTest::newRow("working") << "working" << int(JobNumberFault::Reserved);
    QTest::newRow("WoRkInG with blanks") << " WoRkInG " << int(JobNumberFault::Reserved);
    QTest::newRow("working2") << "working2" << int(JobNumberFault::None);
}

void TestJobNumber::rule()
{
    QFETCH(QString, number);
    QFETCH(int, fault);
    QCOMPARE(int(CheckJobNumber(number)), fault);
}

void TestJobNumber::saveRefusesBeforeWriting_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("boxAfter");
    QTest::newRow("apostrophe") << "12'3" << symbol << "";
    QTest::newRow("double quote") << "12\"3" << symbol << "";
    QTest::newRow("NUL") << QString("77") + QChar(0) + "8" << symbol << "";
    QTest::newRow("blank") << " " << blank << " ";
    QTest::newRow("Working") << "Working" << reserved << "Working";
}

void TestJobNumber::saveRefusesBeforeWriting()
{
    QFETCH(QString, number);
    QFETCH(QString, message);
    QFETCH(QString, boxAfter);
    Fixture f;
    // The customer editor is on screen: a refused number must not even reach its row.
    f.host.showEditor(f.host.editor("frmCustInfo"));
    f.host.log.clear();
    const QStringList before = dump("custdata", "working");
    f.host.job = number;
    QVERIFY(!SaveJob());
    QCOMPARE(f.prompter().texts(), QStringList({message}));
    QCOMPARE(f.host.job, boxAfter);
    QCOMPARE(f.host.log, QStringList({"FocusJobNumber"}));
    QCOMPARE(f.savedRows(), 0);
    QCOMPARE(dump("custdata", "working"), before);
}

void TestJobNumber::exitYesRefuses()
{
    Fixture f;
    int exits = 0;
    app().appExit = [&exits] { ++exits; };
    f.host.job = "A\"B";
    f.prompter().answers = {Answer::Yes};
    bool cancel = false;
    CheckExit(cancel);
    QVERIFY(cancel);
    QCOMPARE(exits, 0);
    QCOMPARE(f.prompter().texts(), QStringList({"Would you like to save the current job?", symbol}));
    QCOMPARE(f.savedRows(), 0);
    QCOMPARE(count("nodes", "working"), 7);
}

void TestJobNumber::failedEditorSaveStopsTheSave()
{
    Fixture f;
    FailingEditor failing("frmCustInfo", f.host.log);
    f.host.showEditor(&failing);
    f.host.job = "55";
    QVERIFY(!SaveJob());
    const QStringList said = f.prompter().texts();
    QCOMPARE(said.size(), 1);
    QVERIFY2(said[0].startsWith("Job 55 was not saved.") && said[0].contains("disk I/O error"), qPrintable(said[0]));
    QCOMPARE(f.savedRows(), 0);
    QVERIFY(ErrorLogText().contains("SaveJob()"));
    f.host.active = nullptr;
}

void TestJobNumber::linkEndsWithNewJobAndOpen()
{
    Fixture f;
    CopyJob("working", "J-1");
    treeState().CalorinJob = "C-9";
    treeState().CalorinTempJob = "";
    QVERIFY(LoadJob("J-1"));
    QCOMPARE(treeState().CalorinJob, QString());
    QCOMPARE(treeState().CalorinTempJob, QString());

    treeState().CalorinTempJob = "T-4";
    f.prompter().answers = {Answer::Yes};
    NewJob();
    QCOMPARE(treeState().CalorinTempJob, QString());
    QCOMPARE(treeState().CalorinJob, QString());

    // A job that is not there keeps the job and its link.
    treeState().CalorinJob = "C-9";
    QVERIFY(!LoadJob("missing"));
    QCOMPARE(treeState().CalorinJob, QString("C-9"));

    // Resuming an interrupted job links it to the load program's open job.
    insertFullRow("custdata", "working", 2, {{"tempjob", "J-100"}});
    QVERIFY(LoadJob("working"));
    QCOMPARE(treeState().CalorinTempJob, QString("J-100"));
    QCOMPARE(f.host.job, QString("J-100"));
}

QTEST_MAIN(TestJobNumber)
#include "testjobnumber.moc"
