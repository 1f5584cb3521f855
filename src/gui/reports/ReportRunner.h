#pragma once
// Assembles the chosen reports and shows them in the preview or prints them.
#include "reports/ReportChoice.h"

#include <memory>

class QWidget;

namespace plenara {

namespace report {
class Report;
}

enum class ReportOutput { Preview, Print };

void RunReports(const ReportChoice& choice, ReportOutput output, QWidget* parent);

// Runs one report and shows it in the modal preview or prints it through the print
// dialog (which also prints to a PDF file); the preview's own Print button takes the
// same way. Only the pages the dialog chose are drawn, and as many copies as asked
// when the printer cannot make them. The file output is written whole or not at all;
// a failed file or printer is told. A report that closes itself from its start event
// shows nothing. On US Letter unless the dialog picks another paper, for which the
// pages are cut again.
void ShowReport(std::shared_ptr<report::Report> report, ReportOutput output, QWidget* parent);

} // namespace plenara
