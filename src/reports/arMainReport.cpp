/*
 * Builds the page frame shared by every job report. The constructor lays out the page header, with
 * the company block in the left half, the customer block in the right half and three caption and
 * value rows under them, plus a two-label footer. ActiveReport_ReportStart fills the header and
 * footer captions once from the current report texts. PageFooter_BeforePrint refreshes the page
 * number each time a footer prints.
 */
#include "arMainReport.h"
#include "ReportTexts.h"
#include "core/TextTests.h"
#include "core/Trap.h"
#include "core/Version.h"

namespace plenara {

using namespace report;

namespace {

const QColor Blue(0, 0, 255);

// Every label made here is bold and blue. The default caption stands only until
// ActiveReport_ReportStart overwrites it; the three row captions keep theirs.
Label* label(Section& s, const char* name, int left, int top, int width, int height, double size, Align a,
             const char* caption = "Label1")
{
    Label* l = s.add<Label>(QString::fromLatin1(name));
    l->Left = left;
    l->Top = top;
    l->width = width;
    l->Height = height;
    l->Alignment = a;
    l->Font.size = size;
    l->Font.bold = true;
    l->ForeColor = Blue;
    l->Caption = QString::fromLatin1(caption);
    return l;
}

} // namespace

// Built from the three version numbers, joined by dots.
QString ReportVersionText()
{
    return QStringLiteral("Kestrum Plenara Report Version %1.%2.%3")
        .arg(VersionMajor)
        .arg(VersionMinor)
        .arg(VersionRevision);
}

arMainReport::arMainReport() : Report(QStringLiteral("arMainReport"))
{
    PrintWidth = 11490;
    // Integer halving gives 5745, so each column is 5745 wide and the right one ends exactly at
    // PrintWidth.
    constexpr int half = 11490 / 2;
    PageHeader.Height = 2070;
    Section& h = PageHeader;
    lblcompany = label(h, "lblcompany", 0, 60, half, 360, 14.5, Align::Center);
    lblcaddress = label(h, "lblcaddress", 0, 450, half, 270, 10, Align::Center);
    lblcphone = label(h, "lblcphone", 0, 720, half, 270, 10, Align::Center);
    lblname = label(h, "lblname", half, 60, half, 270, 9.75, Align::Center);
    lbladdress = label(h, "lbladdress", half, 330, half, 270, 10, Align::Center);
    lblcity = label(h, "lblcity", half, 600, half, 270, 10, Align::Center);
    lblphone = label(h, "lblphone", half, 870, half, 270, 10, Align::Center);
    // Captions end about a quarter of the page in; the values start just right of them.
    Label1 = label(h, "Label1", 0, 1140, 2790, 270, 10, Align::Right, "Sales Consultant:");
    lbleng = label(h, "lbleng", 2880, 1140, 5400, 270, 10, Align::Left);
    Label2 = label(h, "Label2", 0, 1410, 2790, 270, 10, Align::Right, "Job#:");
    lblproposal = label(h, "lblproposal", 2880, 1410, 5400, 270, 10, Align::Left);
    Label3 = label(h, "Label3", 0, 1680, 2790, 270, 10, Align::Right, "Date:");
    lbldate = label(h, "lbldate", 2880, 1680, 5400, 270, 10, Align::Left);
    Line2 = h.add<Line>(QStringLiteral("Line2"));
    Line2->X1 = 0;
    Line2->X2 = 11490;
    // The rule spans the full print width and sits inside the 2070 header height.
    Line2->Y1 = Line2->Y2 = 2010;

    PageFooter.Height = 450;
    Label4 = label(PageFooter, "Label4", 0, 90, half, 270, 10, Align::Left);
    // Set for each page in PageFooter_BeforePrint, so the caption given here never prints.
    lblPgNum = label(PageFooter, "lblPgNum", half, 90, half, 270, 10, Align::Right);
}

void arMainReport::ActiveReport_ReportStart()
{
    TrapVoid(moduleName(), QStringLiteral("ReportStart()"), [this] {
        const ReportTexts t = CurrentReportTexts();
        Caption = ReportCaption(t.jobNumber, t.customerName);

        // The separators stand whatever parts are empty.
        lblcompany->Caption = t.companyName;
        lblcaddress->Caption = t.companyAddress + QStringLiteral(" - ") + t.companyCity + QStringLiteral(", ") +
                               t.companyState + QStringLiteral(" ") + t.companyZip;
        lblcphone->Caption = t.companyPhone + QStringLiteral(" - ") + t.companyEmail;

        lblproposal->Caption = t.jobNumber;
        lblname->Caption = t.customerName;
        lbladdress->Caption = t.address1;
        // Unlike the company line, each separator here is joined to its part and passed to
        // BlankIfEqual together with the bare separator.
        lblcity->Caption = t.city + BlankIfEqual(QStringLiteral(", ") + t.state, QStringLiteral(", ")) +
                           BlankIfEqual(QStringLiteral(" ") + t.zip, QStringLiteral(" "));
        lblphone->Caption = t.homePhone;
        lbleng->Caption = t.salesConsultant;
        lbldate->Caption = t.date;

        Label4->Caption = ReportVersionText();
    });
}

void arMainReport::PageFooter_BeforePrint()
{
    // Read when the footer prints, so each page shows its own number.
    lblPgNum->Caption = QStringLiteral("Page ") + QString::number(pageNumber());
}

} // namespace plenara
