// The page frame of every report. Guards against: a caption that keeps a bare
// " - Job: " or " - Customer: ", company separators dropped when fields are empty,
// a city line with stray separators, the header or the "Page n" footer missing from
// a later page, a company name typed but not applied left off the page, and the
// header read from the stored rows when the pages hold other text.
#include "ReportJob.h"
#include "core/Editor.h"
#include "core/Version.h"
#include "jobinfo/CompanyData.h"
#include "reports/ReportAssembly.h"
#include "reports/ReportRun.h"

#include <QTest>

using namespace plenara;
using namespace plenara::report;
using namespace plenara::test;

namespace {

// Builds report pages with nothing chosen, or with a small set of systems, and checks the frame
// around them: the document title, the company, customer and city lines in the header, and the
// footer's version and page number. Each test fills a ReportJob's texts, calls AssembleReports and
// then LayOut, and reads named items back with the local text helper. AssembleReports is never
// handed the job, so the texts reach the pages through state shared with it, and each test builds
// a fresh job. TypedCompany stands in for a company screen whose boxes hold text that was typed
// but never applied; one test sets it with SetCompanyBoxes and clears it again.
class TypedCompany : public CompanyBoxes {
public:
    CompanyData data;
    CompanyData companyBoxes() const override { return data; }
};

// Looks up a named item on one page, the first by default, and returns "<missing>" when there is
// none, so an absent label fails a QCOMPARE with a readable value instead of dereferencing null.
QString text(const Document& d, const QString& name, int page = 0)
{
    const PageItem* it = d.find(page, name);
    return it ? it->text : QStringLiteral("<missing>");
}

} // namespace

class TestPageFrame : public QObject {
    Q_OBJECT
private slots:
    // An empty job number or customer drops its whole " - Job: " or " - Customer: " part, so no
    // bare label is left behind; only the base caption stands when both are empty.
    void caption_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("caption");
        QTest::newRow("both empty") << "" << "" << "Plenara Report";
        QTest::newRow("job only") << "1234" << "" << "Plenara Report - Job: 1234";
        QTest::newRow("customer only") << "" << "Smith" << "Plenara Report - Customer: Smith";
        QTest::newRow("both") << "1234" << "Smith" << "Plenara Report - Job: 1234 - Customer: Smith";
    }
    void caption()
    {
        QFETCH(QString, job);
        QFETCH(QString, customer);
        QFETCH(QString, caption);
        ReportJob j;
        j.texts.jobNumber = job;
        j.texts.customerName = customer;
        // Choosing nothing lays out the frame alone, and the document's title is the caption being
        // checked.
        QCOMPARE(LayOut(AssembleReports({})).title, caption);
    }

    void cityLine_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("line");
        // The comma travels with the state, not with the city: without a state no comma appears,
        // and without a city the line still starts with ", ".
        QTest::newRow("no state") << "Springfield" << "" << "62701" << "Springfield 62701";
        QTest::newRow("no zip") << "Springfield" << "IL" << "" << "Springfield, IL";
        QTest::newRow("no city") << "" << "IL" << "62701" << ", IL 62701";
        QTest::newRow("all") << "Springfield" << "IL" << "62701" << "Springfield, IL 62701";
    }
    void cityLine()
    {
        QFETCH(QString, city);
        QFETCH(QString, state);
        QFETCH(QString, zip);
        ReportJob j;
        j.texts.city = city;
        j.texts.state = state;
        j.texts.zip = zip;
        // QTEST compares the laid-out "lblcity" text with this row's "line" column.
        QTEST(text(LayOut(AssembleReports({})), QStringLiteral("lblcity")), "line");
    }

    void companySeparatorsStandWhenFieldsAreEmpty()
    {
        ReportJob j;
        Document d = LayOut(AssembleReports({}));
        // With every company field empty the separators still stand: address, " - ", city, ", ",
        // state, " ", zip gives " - ,  ".
        QCOMPARE(text(d, QStringLiteral("lblcaddress")), QStringLiteral(" - ,  "));
        QCOMPARE(text(d, QStringLiteral("lblcphone")), QStringLiteral(" - "));

        j.texts.companyAddress = QStringLiteral("12 Elm St");
        j.texts.companyCity = QStringLiteral("Dayton");
        j.texts.companyState = QStringLiteral("OH");
        j.texts.companyZip = QStringLiteral("45402");
        j.texts.companyPhone = QStringLiteral("555-0100");
        j.texts.companyEmail = QStringLiteral("hvac@example.com");
        // The layout is built again because d still holds the pages made from the empty texts.
        d = LayOut(AssembleReports({}));
        QCOMPARE(text(d, QStringLiteral("lblcaddress")), QStringLiteral("12 Elm St - Dayton, OH 45402"));
        QCOMPARE(text(d, QStringLiteral("lblcphone")), QStringLiteral("555-0100 - hvac@example.com"));
    }

    // A frame with nothing chosen is one page: header, empty body, footer.
    void frameOnlyPageCarriesHeaderAndFooter()
    {
        ReportJob j;
        j.texts.companyName = QStringLiteral("Cool & Warm Air");
        j.texts.customerName = QStringLiteral("Smith");
        j.texts.address1 = QStringLiteral("4 Oak Rd");
        j.texts.homePhone = QStringLiteral("555-0199");
        j.texts.salesConsultant = QStringLiteral("Pat");
        j.texts.jobNumber = QStringLiteral("1234");
        j.texts.date = QStringLiteral("5/14/2024");
        const Document d = LayOut(AssembleReports({}));
        QCOMPARE(d.pageCount(), 1);
        QCOMPARE(text(d, QStringLiteral("lblcompany")), QStringLiteral("Cool & Warm Air"));
        QCOMPARE(text(d, QStringLiteral("lblname")), QStringLiteral("Smith"));
        QCOMPARE(text(d, QStringLiteral("lbladdress")), QStringLiteral("4 Oak Rd"));
        QCOMPARE(text(d, QStringLiteral("lblphone")), QStringLiteral("555-0199"));
        QCOMPARE(text(d, QStringLiteral("lbleng")), QStringLiteral("Pat"));
        QCOMPARE(text(d, QStringLiteral("lblproposal")), QStringLiteral("1234"));
        QCOMPARE(text(d, QStringLiteral("lbldate")), QStringLiteral("5/14/2024"));
        QCOMPARE(text(d, QStringLiteral("Label4")),
                 QStringLiteral("Kestrum Plenara Report Version %1.%2.%3").arg(VersionMajor).arg(VersionMinor).arg(VersionRevision));
        QCOMPARE(text(d, QStringLiteral("lblPgNum")), QStringLiteral("Page 1"));
        // The header stands at the top margin, the footer against the bottom one.
        QCOMPARE(d.find(0, QStringLiteral("Line2"))->line.y1(), 360 + 2010);
        QCOMPARE(d.find(0, QStringLiteral("lblPgNum"))->rect.top(), 15840 - 360 - 450 + 90);
    }

    // Without a test source the header reads the pages' boxes: typed company text
    // that was never applied, and the customer row of the open job.
    void headerReadsTheBoxesAppliedOrNot()
    {
        ReportJob j;
        // Clearing the text source makes the header fall back to the stored company row, the
        // company boxes and the job database.
        SetReportTextSource({});
        WriteCompanyRow(CompanyData{QStringLiteral("Stored Name")});
        InsertRows(app().JobDB, QStringLiteral("custdata"), QStringLiteral(R"(
            Job|tempjob|Name|City|State|Zip|Date
            working|77|Jones|Akron|OH|44308|2024-05-14
        )"));
        TypedCompany typed;
        typed.data.Company = QStringLiteral("Typed Not Applied");
        // The boxes are registered by pointer to a local object, so they are cleared right after
        // layout, before typed goes out of scope and before any later layout reads them.
        SetCompanyBoxes(&typed);
        const Document d = LayOut(AssembleReports({}));
        SetCompanyBoxes(nullptr);
        QCOMPARE(text(d, QStringLiteral("lblcompany")), QStringLiteral("Typed Not Applied"));
        QCOMPARE(text(d, QStringLiteral("lblname")), QStringLiteral("Jones"));
        QCOMPARE(text(d, QStringLiteral("lblcity")), QStringLiteral("Akron, OH 44308"));
        // The job number shown comes from the tempjob column, 77, not from the Job column.
        QCOMPARE(text(d, QStringLiteral("lblproposal")), QStringLiteral("77"));
        QCOMPARE(text(d, QStringLiteral("lbldate")), QStringLiteral("5/14/2024"));
        QCOMPARE(d.title, QStringLiteral("Plenara Report - Job: 77 - Customer: Jones"));
        // Without the settings screen the stored row stands in.
        QCOMPARE(text(LayOut(AssembleReports({})), QStringLiteral("lblcompany")), QStringLiteral("Stored Name"));
    }

    void everyPageHasTheHeaderAndItsNumber()
    {
        ReportJob j;
        // Two systems with these choices give four pages. Each of them must repeat the company
        // header and number itself in order, from "Page 1" to "Page 4".
        j.twoSystems();
        j.texts.companyName = QStringLiteral("Acme");
        const Document d = LayOut(AssembleReports({true, true, {1, 10}}));
        QCOMPARE(d.pageCount(), 4);
        for (int p = 0; p < 4; ++p) {
            QCOMPARE(text(d, QStringLiteral("lblcompany"), p), QStringLiteral("Acme"));
            QCOMPARE(text(d, QStringLiteral("lblPgNum"), p), QStringLiteral("Page %1").arg(p + 1));
        }
    }
};

QTEST_MAIN(TestPageFrame)
#include "testpageframe.moc"
