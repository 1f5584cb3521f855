#include "ReportRunner.h"

namespace plenara {

void RunReports(const ReportChoice& choice, ReportOutput output, QWidget* parent)
{
    Q_UNUSED(choice) Q_UNUSED(output) Q_UNUSED(parent)
}

} // namespace plenara
