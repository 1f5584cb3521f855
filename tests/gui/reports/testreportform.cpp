// The report form. Faults guarded: systems listed out of name order, unchecked or
// with the wrong node; the empty job's list offering reports it cannot make; the
// buttons handing the report run other choices than the form shows; a failed
// recalculation that still shows the form, does not name the row it stopped at, or
// does not say what to do when the job database failed (another program holding it);
// ducts left unsized by a refused airflow or height, or without a width for their
// height, without a word; and a notice whose "the error log lists them all" finds
// ducts missing from the log.
#include "gui/reports/ReportForm.h"
#include "sizing/SizingChain.h"
#include "support/NodeRows.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace plenara;
using namespace plenara::test;

namespace {

const char* const job = R"(
Node | Parent | Tag    | Name    | ESP | CPL | CFM
0    | ~      | load   | Job     | ~   | ~   | ~
4    | 0      | system | Upstairs| 0.5 | 0.2 | 800
1    | 0      | system | Basement| 0.5 | 0.2 | 1200
2    | 1      | trunk  | T       | ~   | ~   | ~
)";

struct Run {
    ReportChoice choice;
    ReportOutput output;
};

QStringList entries(const frmReports& f)
{
    QStringList out;
    for (int i = 0; i < f.lstsys()->count(); ++i) {
        const QListWidgetItem* it = f.lstsys()->item(i);
        out << QStringLiteral("%1:%2:%3").arg(it->text()).arg(it->data(Qt::UserRole).toInt()).arg(it->checkState() == Qt::Checked);
    }
    return out;
}

} // namespace

class TestReportForm : public QObject {
    Q_OBJECT
private slots:
    void listsSystemsAndRunsChoice();
    void noSystems();
    void failedRecalculation_data();
    void failedRecalculation();
    void unsizedDuctsTold();
    void everyUnsizedDuctLogged();
};

void TestReportForm::listsSystemsAndRunsChoice()
{
    DataRoot root;
    root.openAll();
    InsertNodes(job);
    QList<Run> runs;
    frmReports f(nullptr, [&](const ReportChoice& c, ReportOutput o, QWidget*) { runs.append({c, o}); });
    QVERIFY(f.Form_Load());
    QCOMPARE(f.windowTitle(), QString("Plenara - Report Generator"));
    QCOMPARE(entries(f), QStringList({"Basement:1:1", "Upstairs:4:1"}));
    QVERIFY(f.chkReport(0)->isChecked() && f.chkReport(0)->isEnabled());
    QVERIFY(f.chkReport(4)->isChecked() && f.chkReport(4)->isEnabled());
    QVERIFY(!f.chkReport(6)->isChecked() && !f.chkReport(6)->isEnabled());
    QCOMPARE(f.chkReport(6)->text(), QString("Cover Sheet"));
    QVERIFY(f.chkReport(8)->isHidden());
    CheckRows("2.CFM=0; 2.DuctDia=0"); // the load recalculated the job
    f.show();
    f.grab().save("/tmp/reportform.png");

    QTest::mouseClick(f.vaBtn1(0), Qt::LeftButton);
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].output, ReportOutput::Preview);
    QVERIFY(runs[0].choice.systemSummaries && runs[0].choice.breakdowns);
    QCOMPARE(runs[0].choice.systems, QList<int>({1, 4}));

    f.lstsys()->item(0)->setCheckState(Qt::Unchecked);
    f.chkReport(0)->setChecked(false);
    QTest::mouseClick(f.vaBtn1(1), Qt::LeftButton);
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs[1].output, ReportOutput::Print);
    QVERIFY(!runs[1].choice.systemSummaries && runs[1].choice.breakdowns);
    QCOMPARE(runs[1].choice.systems, QList<int>({4}));
    QVERIFY(f.isVisible()); // the form stays for further choices

    QTest::mouseClick(f.vaBtn1(2), Qt::LeftButton);
    QVERIFY(!f.isVisible());
    QCOMPARE(runs.size(), 2);
}

void TestReportForm::noSystems()
{
    DataRoot root;
    root.openAll();
    QList<Run> runs;
    frmReports f(nullptr, [&](const ReportChoice& c, ReportOutput o, QWidget*) { runs.append({c, o}); });
    QVERIFY(f.Form_Load());
    QCOMPARE(entries(f), QStringList{"No systems found.:-1:0"});
    QVERIFY(!f.lstsys()->isEnabled());
    for (int i : {0, 4})
        QVERIFY(!f.chkReport(i)->isChecked() && !f.chkReport(i)->isEnabled());
    f.vaBtn1_Click(0);
    QCOMPARE(runs.size(), 1);
    QVERIFY(runs[0].choice.systems.isEmpty());
    QVERIFY(!runs[0].choice.systemSummaries && !runs[0].choice.breakdowns);
}

void TestReportForm::failedRecalculation_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("why"); // after "... no report can be made. "
    const QString refused =
        QStringLiteral("The job database refused the change. The error log holds the details. Nothing in the job was "
                       "changed.");
    QTest::newRow("a row that cannot be written")
        << "CREATE TRIGGER fail BEFORE UPDATE OF CFM ON nodes BEGIN SELECT RAISE(ABORT, 'locked'); END"
        << "It stopped at T in Basement. " + refused;
    // The reason is the path, and the user can mend it.
    QTest::newRow("a path too long to add up")
        << "INSERT INTO nodes (Job, Node, Parent, Tag, Name, nameprefix, pipeTEL) "
           "VALUES ('working', 3, 2, 'runout', 'Den', 'SR-01', 40000)"
        << "It stopped at SR-01 Den in Basement: its path is longer than the program can add up (above 32767 ft). "
           "Shorten a length or distance on it. Nothing in the job was changed.";
    QTest::newRow("no one row") << "CREATE TRIGGER fail BEFORE UPDATE OF totaltel ON nodes "
                                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"
                                << refused;
    // Another program's write lock: the user learns to close it and try again.
    QTest::newRow("job database held") << "held"
                                       << "The job database is in use by another program. Close the other program "
                                          "and try again. Nothing in the job was changed.";
}

void TestReportForm::failedRecalculation()
{
    QFETCH(QString, fault);
    QFETCH(QString, why);
    DataRoot root;
    root.openAll();
    InsertNodes(job);
    Db other("other");
    if (fault == "held") {
        QCOMPARE(other.open(app().JobDB.path(), false), 0);
        other.exec("BEGIN EXCLUSIVE");
    } else {
        app().JobDB.exec(fault);
    }
    frmReports f(nullptr, [](const ReportChoice&, ReportOutput, QWidget*) { QFAIL("no report after a failure"); });
    QVERIFY(!f.Form_Load());
    if (other.isOpen())
        other.exec("ROLLBACK");
    QCOMPARE(root.prompter.texts(), QStringList{"The job could not be recalculated, so no report can be made. " + why});
    CheckRows("2.CFM=null; 1.totaltel=null");
}

// Ducts the sizing refuses print unsized, and a duct the conversion table gives no
// width prints 0 wide: the form names them, once, with the reason.
void TestReportForm::unsizedDuctsTold()
{
    DataRoot root;
    root.openAll();
    InsertConversionRow(1); // 1 in. high reaches 5.5 in. round; the job's 8 in. has no row
    InsertConversionRow(20);
    InsertNodes(job);
    InsertNodes(R"(
Node | Parent | Tag        | Name | nameprefix | CFM   | rfactor | DuctWidth | pipeTEL | PipePosTEL | ftgtel
3    | 2      | runout     | Den  | SR-01      | 40000 | 1       | 8         | 20      | 10         | 0
5    | 2      | runout     | Hall | SR-02      | 100   | 1       | 40000     | 20      | 10         | 0
8    | 2      | runout     | Bath | SR-03      | 200   | 1       | 1         | 20      | 10         | 0
6    | 4      | returntnk  | RT   | ~          | ~     | 1       | 8         | ~       | ~          | 0
7    | 6      | ReturnRout | Bed  | RR-01      | 200   | 1       | 8         | 20      | 10         | 0
)");
    frmReports f(nullptr, [](const ReportChoice&, ReportOutput, QWidget*) {});
    QVERIFY(f.Form_Load());
    const QString notInTable = "The conversion table has no duct 8 in. high: its heights go from 1 to 20 in. Choose "
                               "a Duct Height in that range.";
    QCOMPARE(root.prompter.texts(),
             QStringList{"These ducts could not be sized, so the report shows them without a full size:\r\n\r\n"
                         "T in Basement: " + AirflowTooLargeText("40300") + "\r\n"
                         "RT in Upstairs: " + notInTable + "\r\n"
                         "SR-03 Bath in Basement: No duct 1 in. high reaches this size in the conversion table; "
                         "raise the Duct Height.\r\n"
                         "SR-01 Den in Basement: " + AirflowTooLargeText("40000") + "\r\n"
                         "SR-02 Hall in Basement: " + HeightTooLargeText("40000") + "\r\n"
                         "RR-01 Bed in Upstairs: " + notInTable + "\r\n\r\n"
                         "The error log lists them too, with their node numbers: " + root.file("error.log")});
    CheckRows("8.DuctWidth=1; 8.ductlength=0; 6.ductlength=0; 7.ductlength=0");
    QCOMPARE(root.prompter.shown.first().icon, Icon::Exclamation);
    QCOMPARE(f.lstsys()->count(), 2);
}

// Many unsized ducts: the notice lists every one and says where the error log is;
// the log holds each once per recalculation, named as the notice names it (system
// and duct name) with its node, and its reason.
void TestReportForm::everyUnsizedDuctLogged()
{
    DataRoot root;
    root.openAll();
    InsertConversionRow(8);
    InsertConversionRow(20);
    InsertNodes(job);
    QString rows = "Node | Parent | Tag | Name | nameprefix | CFM | rfactor | DuctWidth | pipeTEL | PipePosTEL | ftgtel\n";
    // Above the table's heights, and 8 in. high for an airflow only a taller duct carries.
    for (int node = 10; node < 28; ++node)
        rows += QStringLiteral("%1 | 2 | runout | R%1 | SR-%1 | %2 | 1 | %3 | 20 | 10 | 0\n")
                    .arg(node)
                    .arg(node < 20 ? 200 : 2500)
                    .arg(node < 20 ? 61 : 8);
    InsertNodes(rows);
    const QString above = "The conversion table has no duct 61 in. high: its heights go from 8 to 20 in. Choose a "
                          "Duct Height in that range.";
    const QString taller = "No duct 8 in. high reaches this size in the conversion table; raise the Duct Height.";
    for (int run = 1; run <= 2; ++run) {
        root.prompter.shown.clear();
        frmReports f(nullptr, [](const ReportChoice&, ReportOutput, QWidget*) {});
        QVERIFY(f.Form_Load());
        QCOMPARE(root.prompter.texts().size(), 1);
        const QStringList lines = root.prompter.texts().first().split("\r\n");
        QCOMPARE(lines.size(), 18 + 4);
        QCOMPARE(lines.last(), "The error log lists them too, with their node numbers: " + root.file("error.log"));
        QVERIFY2(lines.contains("SR-10 R10 in Basement: " + above), qPrintable(lines.join('\n')));
        QVERIFY2(lines.contains("SR-27 R27 in Basement: " + taller), qPrintable(lines.join('\n')));
        const QString log = ErrorLogText();
        for (int node = 10; node < 28; ++node) {
            const QString entry = QStringLiteral("Errdesc: SR-%1 R%1 in Basement (node %1): %2 - Source: Plenara")
                                      .arg(node)
                                      .arg(node < 20 ? above : taller);
            QVERIFY2(log.count(entry) == run, qPrintable(QStringLiteral("%1 x%2 in:\n%3").arg(entry).arg(run).arg(log)));
        }
        QCOMPARE(log.count("Form: frmReports - Procedure: Form_Load()"), 18 * run);
    }
}

QTEST_MAIN(TestReportForm)
#include "testreportform.moc"
