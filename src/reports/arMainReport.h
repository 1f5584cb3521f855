#pragma once
// The page frame of every job report: company and customer block in the page
// header, version text and page number in the footer. The report assembly adds
// the system pages to its Detail section as sub-reports.
#include "Report.h"

namespace plenara {

class arMainReport : public report::Report {
public:
    arMainReport();

    void ActiveReport_ReportStart() override;
    void PageFooter_BeforePrint() override;

    report::Label *lblcompany, *lblcaddress, *lblcphone;
    report::Label *lblname, *lbladdress, *lblcity, *lblphone;
    report::Label *Label1, *lbleng, *Label2, *lblproposal, *Label3, *lbldate;
    report::Line* Line2;
    report::Label *Label4, *lblPgNum;
};

// "Kestrum Plenara Report Version 17.1.0".
QString ReportVersionText();

} // namespace plenara
