// The exposure-diversity chart layout. Guards against: the 1.3 and 1.5 limits
// tested as "at least" instead of "above", hour 20 counted in the average, a
// division that goes wrong when every load is 0, status labels shown for a node
// that is neither system nor zone, and the chart missing its series or scale.
// Without a load provider the start ends in its logged failure.
#include "ReportJob.h"
#include "reports/ReportRun.h"
#include "reports/arAEDReport.h"

#include <QTest>

// Registers HourlyLoads as a metatype so that status_data can add it as a column and status can
// fetch it with QFETCH.
Q_DECLARE_METATYPE(plenara::HourlyLoads)

using namespace plenara;
using namespace plenara::report;
using namespace plenara::test;

namespace {

// Returns loads that are v everywhere except index 12, which the rows below treat as hour 20. With
// v 1000 the average is 1000 whatever hour 20 holds, so the second argument alone sets the peak.
HourlyLoads flat(double v, double hour20)
{
    HourlyLoads l;
    l.fill(v);
    l[12] = hour20;
    return l;
}

} // namespace

class TestAedReport : public QObject {
    Q_OBJECT
private slots:
    void status_data()
    {
        QTest::addColumn<HourlyLoads>("loads");
        QTest::addColumn<QString>("excursion");
        QTest::addColumn<QString>("flagStart");
        QTest::addColumn<bool>("adequate");
        // Hours 8 to 19 at 1000 make the average 1000; hour 20 sets the peak alone.
        QTest::newRow("peak exactly 1.3 x") << flat(1000, 1300) << "0 btuh" << "No AED Flag." << true;
        // A peak of exactly 1.5 times the average must fail, and the excursion is the part above
        // 1.3 times: 1500 − 1300 = 200.
        QTest::newRow("peak exactly 1.5 x") << flat(1000, 1500) << "200 btuh" << "This application has glass areas that produce relatively" << false;
        // 1600 − 1300 = 300, and "above 1.5" chooses the "large" wording instead of "relatively".
        QTest::newRow("above 1.5 x") << flat(1000, 1600) << "300 btuh" << "This application has glass areas that produce large" << false;
        // Every load is 0, so average and peak are both 0. The row expects a zero excursion and
        // the no-flag result instead of a failed division.
        QTest::newRow("all zero") << flat(0, 0) << "0 btuh" << "No AED Flag." << true;
    }
    void status()
    {
        QFETCH(HourlyLoads, loads);
        const AedStatus s = EvaluateAed(loads);
        // The bool converts to 0 or 1, so the expected average is 1000 for the rows built on 1000
        // and 0 for the all-zero row.
        QCOMPARE(s.average, 1000.0 * (loads[0] != 0));
        QTEST(s.excursion, "excursion");
        QFETCH(QString, flagStart);
        // Only the opening words are compared; on a mismatch the whole flag is printed.
        QVERIFY2(s.flag.startsWith(flagStart), qPrintable(s.flag));
        QTEST(s.adequate, "adequate");
    }

    void chartAndLabelsOfASystem()
    {
        ReportJob j;
        j.rows(QStringLiteral("Node|Parent|Tag|Name\n1|~|system|Alpha"));
        QString asked;
        // The provider records which node it was asked for and answers with a 1600 peak over 1000.
        // That gives the 300 btuh excursion checked below.
        auto report = std::make_shared<arAEDReport>([&](const QString& node, HourlyLoads& l) {
            asked = node;
            l = flat(1000, 1600);
        });
        report->RptNode = QStringLiteral("1");
        const Document d = LayOut(report);
        QCOMPARE(ErrorLogText(), QString());
        // The provider receives the bare RptNode value, not a tree key with an "n" prefix.
        QCOMPARE(asked, QStringLiteral("1"));
        QCOMPARE(d.find(0, QStringLiteral("Label4"))->text, QStringLiteral("Alpha"));
        QCOMPARE(d.find(0, QStringLiteral("lblAEDStatus"))->text,
                 QStringLiteral("System does NOT have Adequate Exposure Diversity."));
        QCOMPARE(d.find(0, QStringLiteral("lblAEDExcursion"))->text, QStringLiteral("300 btuh"));
        QCOMPARE(d.find(0, QStringLiteral("MSChart1/Title"))->text, QStringLiteral("AED Graph"));
        QCOMPARE(d.find(0, QStringLiteral("MSChart1/XTitle"))->text, QStringLiteral("Hour"));
        QCOMPARE(d.find(0, QStringLiteral("MSChart1/YTitle"))->text, QStringLiteral("BTU/Hr"));
        QStringList hours;
        for (const PageItem* it : d.findAll(0, QStringLiteral("MSChart1/XLabel")))
            hours << it->text;
        QCOMPARE(hours.first(), QStringLiteral("8"));
        QCOMPARE(hours.last(), QStringLiteral("20"));
        // One x label for each hour from 8 to 20 gives 13 labels.
        QCOMPARE(hours.size(), 13);
        QStringList legend;
        for (const PageItem* it : d.findAll(0, QStringLiteral("MSChart1/Legend")))
            legend << it->text;
        QCOMPARE(legend, QStringList({"AED Curve", "DAL", "1.3", "1.5"}));
        // Twelve segments per series over the thirteen hours; the flat lines stay level.
        QCOMPARE(int(d.findAll(0, QStringLiteral("MSChart1/Series1")).size()), 12);
        for (const PageItem* seg : d.findAll(0, QStringLiteral("MSChart1/Series3")))
            QCOMPARE(seg->line.y1(), seg->line.y2());
        const auto curve = d.findAll(0, QStringLiteral("MSChart1/Series1"));
        // Page y grows downward, so a last segment that ends higher than it starts shows hour 20's
        // 1600 above the 1000 before it.
        QVERIFY(curve.back()->line.y2() < curve.back()->line.y1()); // hour 20 rises
    }

    void otherKindsHideTheStatus()
    {
        ReportJob j;
        j.rows(QStringLiteral("Node|Parent|Tag|Name\n1|~|system|Alpha\n2|1|trunk|Main"));
        // Node 2 is a trunk, which is neither a system nor a zone.
        auto report = std::make_shared<arAEDReport>([](const QString&, HourlyLoads& l) { l = flat(1, 1); });
        report->RptNode = QStringLiteral("2");
        const Document d = LayOut(report);
        QCOMPARE(d.find(0, QStringLiteral("Label4"))->text, QStringLiteral("Main"));
        QVERIFY(!d.find(0, QStringLiteral("lblAEDStatus")));
        QVERIFY(!d.find(0, QStringLiteral("Label5")));
        // With the status hidden, the chart carries one legend entry instead of the four a system
        // gets.
        QCOMPARE(d.find(0, QStringLiteral("MSChart1/Legend"))->text, QStringLiteral("Hourly Fenestration Load Curve"));
    }

    void withoutProviderTheStartIsLogged()
    {
        ReportJob j;
        j.rows(QStringLiteral("Node|Parent|Tag|Name\n1|~|zone|Upstairs"));
        // Built without a load provider, so the start fails. The labels still come out: the zone
        // name and kind are set, and the flag keeps its placeholder text.
        auto report = std::make_shared<arAEDReport>();
        report->RptNode = QStringLiteral("1");
        const Document d = LayOut(report);
        QCOMPARE(d.find(0, QStringLiteral("Label4"))->text, QStringLiteral("Upstairs"));
        QCOMPARE(d.find(0, QStringLiteral("lblAEDStatus"))->text, QStringLiteral("Zone"));
        QCOMPARE(d.find(0, QStringLiteral("lblAEDFlag"))->text, QStringLiteral("SHOWMYSTATUSHERE"));
        QVERIFY(ErrorLogText().contains(QStringLiteral("Form: arAEDReport - Procedure: ReportStart()")));
    }
};

// Runs every private slot in order of declaration. Each data function feeds its test one row at a
// time.
QTEST_MAIN(TestAedReport)
#include "testaedreport.moc"
