#pragma once
// The report engine: runs a layout's events, lays its sections out and cuts the
// result into pages. The events and the flattening run once; laying the same run
// out for another paper only cuts the pages again (and raises the footer events).
#include "PageModel.h"
#include "Report.h"

#include <memory>

namespace plenara::report {

class ReportRun {
public:
    explicit ReportRun(std::shared_ptr<Report> report);
    ~ReportRun();

    Document layOut(const PageGeometry& geometry = PageGeometry::Letter());
    Report& report() { return *m_report; }

    struct Flow;

private:
    void prepare();

    std::shared_ptr<Report> m_report;
    std::unique_ptr<Flow> m_flow;
    bool m_prepared = false;
};

// Runs and lays out a report on US Letter in one step.
Document LayOut(std::shared_ptr<Report> report, const PageGeometry& geometry = PageGeometry::Letter());

} // namespace plenara::report
