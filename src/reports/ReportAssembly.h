#pragma once
// Puts the chosen reports into one document: the page frame holds one sub-report
// per chosen report of each chosen system (all design-data pages first, then all
// breakdowns, systems in list order), with a page break between two of them.
#include "ReportChoice.h"
#include "arMainReport.h"

#include <memory>

namespace plenara {

std::shared_ptr<arMainReport> AssembleReports(const ReportChoice& choice);

} // namespace plenara
