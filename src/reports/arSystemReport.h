#pragma once
// One system's design-data page: blower data, component losses, ASP, TEL and the
// design friction rate, from the system's stored row.
#include "Report.h"

namespace plenara {

class arSystemReport : public report::Report {
public:
    arSystemReport();

    void ActiveReport_ReportStart() override;

    report::Label* Label4; // page title
    report::Label *lblESP, *lblCFM;
    report::Label* lbl[19]; // lbl1 to lbl18 (index 0 unused)
    report::Line* Line4;
    report::Label* Label68; // footnote
    report::Label* lblFRWhy; // why there is no friction rate, below FR; empty when there is one
};

// FR as the page prints it: empty when the column is empty or the ASP and TEL the
// page prints give no friction rate (FrictionRateOf, as on the system page); else
// rounded to three places, halves to even, in plain decimal notation.
QString FrictionRateText(const QVariant& fr, const QVariant& asp, double tel);

} // namespace plenara
