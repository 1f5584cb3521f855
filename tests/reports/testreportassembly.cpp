// The chosen reports put into one document and written to PDF. Guards against:
// pages in the wrong order, a page break missing between two reports or one left
// after the last (an empty page), an unticked system printed anyway, reports
// dropped past some count, and a PDF that lacks the texts, its title or US
// Letter pages.
#include "ReportJob.h"
#include "reports/ReportAssembly.h"
#include "reports/ReportRenderer.h"
#include "reports/ReportRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace plenara;
using namespace plenara::report;
using namespace plenara::test;

namespace {

// The page titles of the document, one per page ("?" for a page without one).
QStringList pageTitles(const Document& d)
{
    QStringList out;
    for (int p = 0; p < d.pageCount(); ++p) {
        QString title = QStringLiteral("?");
        // A page keeps the last Label4 text ending in " Design Data" or " Breakdown"; other Label4
        // texts are ignored, so a page with neither keeps "?".
        for (const PageItem& it : d.pages[size_t(p)].items)
            if (it.name == QLatin1String("Label4") && it.kind == ItemKind::Text &&
                (it.text.endsWith(QLatin1String(" Design Data")) || it.text.endsWith(QLatin1String(" Breakdown"))))
                title = it.text;
        out << title;
    }
    return out;
}

// Returns the tool's standard output only. If the tool has not finished after 60 s, it returns a
// marker text instead, which fails the callers' checks and is printed by QVERIFY2.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReportAssembly : public QObject {
    Q_OBJECT
private slots:
    // Each row picks the report kinds and the ticked systems (nodes 1 and 10), then lists the
    // expected page titles: all design-data pages first, then all breakdowns, each in system
    // order.
    void documentOrder_data()
    {
        QTest::addColumn<bool>("summaries");
        QTest::addColumn<bool>("breakdowns");
        QTest::addColumn<QList<int>>("systems");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("both, both systems")
            << true << true << QList<int>{1, 10}
            << QStringList{"Alpha Design Data", "Bravo Design Data", "Alpha Breakdown", "Bravo Breakdown"};
        QTest::newRow("only breakdowns") << false << true << QList<int>{1, 10}
                                         << QStringList{"Alpha Breakdown", "Bravo Breakdown"};
        QTest::newRow("Bravo unticked") << true << true << QList<int>{1}
                                        << QStringList{"Alpha Design Data", "Alpha Breakdown"};
        // With nothing chosen the document still has one page, and that page carries no title.
        QTest::newRow("no report kind") << false << false << QList<int>{1, 10} << QStringList{"?"};
        QTest::newRow("no system") << true << true << QList<int>{} << QStringList{"?"};
    }
    void documentOrder()
    {
        QFETCH(bool, summaries);
        QFETCH(bool, breakdowns);
        QFETCH(QList<int>, systems);
        ReportJob j;
        j.twoSystems();
        // The options are passed as {summaries, breakdowns, systems}; the returned container is
        // laid out and also inspected directly below.
        const auto container = AssembleReports({summaries, breakdowns, systems});
        const Document d = LayOut(container);
        QTEST(pageTitles(d), "titles");

        // Sub-reports SubRp0.. at 60 twips apart, a break after each but the last.
        QStringList controls;
        for (const auto& c : container->Detail.controls())
            controls << QStringLiteral("%1@%2").arg(c->kind() == ControlKind::PageBreak ? QStringLiteral("break") : c->Name)
                            .arg(c->Top);
        QStringList want;
        // There is one sub-report per ticked system for each chosen kind, so both kinds with
        // systems {1, 10} give n = 4.
        const int n = int((summaries ? systems.size() : 0) + (breakdowns ? systems.size() : 0));
        // For n = 4 the expected list is SubRp0@0, break@60, SubRp1@60, break@120, SubRp2@120,
        // break@180, SubRp3@180. Each break shares the Top of the sub-report after it, and n = 0
        // expects no controls at all.
        for (int k = 0; k < n; ++k) {
            want << QStringLiteral("SubRp%1@%2").arg(k).arg(60 * k);
            if (k < n - 1)
                want << QStringLiteral("break@%1").arg(60 * (k + 1));
        }
        QCOMPARE(controls, want);
    }

    // 200 systems with both reports: 400 sub-reports, none dropped.
    void noCapOnTheNumberOfReports()
    {
        ReportJob j;
        QString rows = QStringLiteral("Node|Parent|Tag|Name\n");
        QList<int> systems;
        for (int i = 1; i <= 200; ++i) {
            // Each row is a system node i named S plus i padded to three digits, so i = 7 gives
            // S007.
            rows += QStringLiteral("%1|~|system|S%2\n").arg(i).arg(i, 3, 10, QLatin1Char('0'));
            systems << i;
        }
        j.rows(rows);
        const Document d = LayOut(AssembleReports({true, true, systems}));
        // Two reports per system give 200 + 200 = 400 pages; page index 399 is the last one, and
        // its printed number counts from 1.
        QCOMPARE(d.pageCount(), 400);
        QCOMPARE(d.find(399, QStringLiteral("lblPgNum"))->text, QStringLiteral("Page 400"));
        // The last page is S200's breakdown because every breakdown follows all design-data pages.
        QCOMPARE(pageTitles(d).last(), QStringLiteral("S200 Breakdown"));
    }

    void pdfHoldsThePagesOnUsLetter()
    {
        ReportJob j;
        j.twoSystems();
        // The ampersands in these texts are checked both in the PDF's title metadata and on every
        // page.
        j.texts.companyName = QStringLiteral("Cool & Warm Air");
        j.texts.customerName = QStringLiteral("Smith & Sons");
        j.texts.jobNumber = QStringLiteral("1234");
        const Document d = LayOut(AssembleReports({true, true, {1, 10}}));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
        QVERIFY(WritePdf(d, pdf));

        const QString info = run(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Plenara Report - Job: 1234 - Customer: Smith & Sons"))),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\b"))), qPrintable(info));
        // 612 x 792 points at 72 points per inch is 8.5 x 11 inches.
        QVERIFY2(info.contains(QStringLiteral("612 x 792 pts (letter)")), qPrintable(info));

        // Extracts the text of page n alone (-f and -l are both n) with its layout kept; the
        // trailing "-" sends it to standard output.
        auto page = [&](int n) {
            return run(QStringLiteral("pdftotext"),
                       {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                        QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        };
        const QString p1 = page(1), p2 = page(2), p3 = page(3), p4 = page(4);
        for (const QString& p : {p1, p2, p3, p4}) {
            QVERIFY2(p.contains(QStringLiteral("Cool & Warm Air")), qPrintable(p));
            QVERIFY(p.contains(QStringLiteral("Smith & Sons")));
        }
        // The expected page order is Alpha design data, Bravo design data, Alpha breakdown, Bravo
        // breakdown.
        QVERIFY2(p1.contains(QStringLiteral("Alpha Design Data")) && p1.contains(QStringLiteral("0.083")), qPrintable(p1));
        QVERIFY(p1.contains(QStringLiteral("Page 1")));
        QVERIFY2(p2.contains(QStringLiteral("Bravo Design Data")) && p2.contains(QStringLiteral("0.25")), qPrintable(p2));
        QVERIFY2(p3.contains(QStringLiteral("Alpha Breakdown")) && p3.contains(QStringLiteral("SR-01 Bath")), qPrintable(p3));
        QVERIFY(p3.contains(QStringLiteral("8 x 10")));
        QVERIFY2(p4.contains(QStringLiteral("Bravo Breakdown")) && p4.contains(QStringLiteral("Page 4")), qPrintable(p4));
    }

    void unwritablePdfIsLogged()
    {
        ReportJob j;
        // Default options are used; only the failed write and its log entry matter here.
        const Document d = LayOut(AssembleReports({}));
        // The directory under /proc does not exist, so the write must fail and WritePdf must log
        // the failure under its own name.
        QVERIFY(!WritePdf(d, QStringLiteral("/proc/plenara-no-such-dir/job.pdf")));
        QVERIFY(ErrorLogText().contains(QStringLiteral("WritePdf()")));
    }
};

QTEST_MAIN(TestReportAssembly)
#include "testreportassembly.moc"
