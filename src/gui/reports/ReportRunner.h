#pragma once
// Assembles the chosen reports and shows them in the preview or prints them.
#include "reports/ReportChoice.h"

class QWidget;

namespace plenara {

enum class ReportOutput { Preview, Print };

void RunReports(const ReportChoice& choice, ReportOutput output, QWidget* parent);

} // namespace plenara
